// The chart designer's overlay: a message the core library asks the user to see, drawn over the
// whole tab (TOverlayDialogPanel) with an optional button that runs the core library's procedure.
// The controller owns the panel, made when the first message comes: most tabs never show one.
// Main thread only.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;
class TOverlayDialogPanel;

class TChartsChartOverlay : public QObject {
  Q_OBJECT
public:
  // covered: the tab the panel lies over; it parents the controller too.
  explicit TChartsChartOverlay(QWidget* covered);

  // iconName: the system's icon identifier of the core library's response; its error icon shows
  // the panel's error image.
  void Show(const QString& title, const QString& msg, int iconName, const QString& buttonCaption,
            std::function<void()> buttonOnClick);
  // Hides the panel unless it says it may not close now.
  void Close();
  // Shown is the panel's own state: on a tab that is not the active one it is shown, though not
  // on screen, and the core library's completion must still close it.
  bool IsShowing() const;
  // Nil before the first message.
  TOverlayDialogPanel* Panel() const { return FPanel; }

private:
  QWidget* FCovered;
  TOverlayDialogPanel* FPanel = nullptr;
};
