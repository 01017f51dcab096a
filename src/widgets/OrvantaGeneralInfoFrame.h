// The general information page of the chart and dashboard designers: a wide "Present" button,
// the object's title with either a "Refresh Data" button (live data, with an auto-refresh
// drop-down where the host offers one) or the text "Archived Data", and the object's information
// rows in an embedded object information pane. The host hands over what to show and receives the
// two button clicks; the page decides nothing about the object. Main thread only.
#pragma once

#include "model/CMObject.h"
#include "theme/ColorButton.h"

#include <QFrame>
#include <QPixmap>

#include <functional>

class QLabel;
class QToolButton;
class TChartsObjectInfoFrame;

// The colour button of "Present": a picture left of the caption, the two centred together.
class TCustomPresentButton : public TDeverirColorButton {
  Q_OBJECT
public:
  explicit TCustomPresentButton(QWidget* parent = nullptr);

  const QPixmap& Bitmap() const { return FBitmap; }
  void SetBitmap(const QPixmap& bitmap)
  {
    FBitmap = bitmap;
    update();
  }
  // The caption led by as many spaces as the picture is wide, so the picture fits at its left.
  void SetButtonCaption(const QString& caption);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QPixmap FBitmap;
};

class TOrvantaGeneralInfoFrame : public QFrame {
  Q_OBJECT
public:
  using TClickEvent = std::function<void(QObject* sender)>;

  explicit TOrvantaGeneralInfoFrame(QWidget* parent = nullptr);

  TClickEvent PresentButtonOnClickEvent;
  TClickEvent RefreshDataOnClickEvent;
  QToolButton* GeneralRefreshDataButton() const { return FGeneralRefreshDataButton; }
  TChartsObjectInfoFrame* InfoFrame() const { return FInfoFrame; }
  TCustomPresentButton* PresentButton() const { return FPresentButton; }

  void PrepareShow();
  void ApplyTheme();
  // One object: its title, whether its data is live (the refresh button) or archived, whether
  // auto refresh is offered, and its information lines, which stay the caller's.
  void UpdateInfo(const QString& title, bool isRefreshData, bool allowAutoRefresh, const TCMInfoLines& objectInfos);
  // Lays out the title row; again after the host changed the refresh button's caption.
  void UpdateControlPosition();

  // What the page shows.
  QString TitleText() const;
  bool IsArchivedDataShown() const;
  bool IsRefreshButtonShown() const;
  int TitlePanelHeight() const;
  // The height that shows the button, the title and every information row whole.
  int NeededHeight() const;

  // The title as it fits the width in the font: whole when it fits, else cut and ended with
  // "...", keeping at least ten characters.
  static QString FitTitle(const QString& title, const QFontMetrics& metrics, int width);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void laGeneralRefreshDataClick();
  void laGeneralRefreshDataMouseMove(const QPoint& point);
  void laGeneralRefreshDataMouseLeave();

  QString FTitle; // whole; the label shows it cut to fit

  QWidget* plGeneralTop;
  QWidget* plGeneralBorder;
  QWidget* plGeneralTitle;
  QLabel* laGeneralTitle;
  QLabel* laGeneralRefreshData;
  QLabel* laGeneralArchivedData;
  QWidget* plGeneralClient;
  TCustomPresentButton* FPresentButton = nullptr;
  QToolButton* FGeneralRefreshDataButton;
  TChartsObjectInfoFrame* FInfoFrame = nullptr;
};
