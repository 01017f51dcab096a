// A message box drawn inside a window: it covers its parent with the dimming overlay and shows
// in the middle a 330-wide panel with an optional error icon, an optional bold title, the
// message and an optional coloured button that runs the host's procedure.
//
// Main thread only; the host creates it once, then for every message calls
// PrepareShowOnParent, SetupControls and makes it visible.
#pragma once

#include "theme/OverlayPanel.h"

#include <QString>

#include <functional>

class QLabel;
class TDeverirColorButton;

class TOverlayDialogPanel : public TOverlayPanel {
  Q_OBJECT
public:
  explicit TOverlayDialogPanel(QWidget* owner);

  QWidget* InnerPanel() const { return FPanel; }
  QLabel* ImgError() const { return FImgError; }
  QLabel* Title() const { return FTitle; }
  QLabel* Msg() const { return FMsg; }
  TDeverirColorButton* Button() const { return FButton; }
  bool CanClose() const { return FCanClose; }
  void SetCanClose(bool value) { FCanClose = value; }

  void PrepareShowOnParent();
  void SetupControls(bool isError, const QString& title, const QString& msg, const QString& AButtonCaption,
                     std::function<void()> AButtonOnClick);
  // The whole showing of a message: over the parent, on top, the button running the host's
  // procedure and then closing the panel when it may close.
  void ShowMessage(bool isError, const QString& title, const QString& msg, const QString& AButtonCaption,
                   std::function<void()> AButtonOnClick);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void LayoutControls(const QString& title, const QString& msg);
  void CentrePanel();

  QWidget* FPanel;
  QLabel* FImgError;
  QLabel* FTitle;
  QLabel* FMsg;
  TDeverirColorButton* FButton;
  bool FCanClose = true;
  std::function<void()> FButtonActionProc;
  // What the panel shows, laid out again when the window's size changes.
  QString FTitleText;
  QString FMsgText;
};
