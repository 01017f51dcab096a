// The moving picture and the growing dots under the text of a loading panel (the workspace
// window's, the data source designer's over its preview): a 12-frame picture loop every 50 ms,
// and the dots ("", ".", "..", "...") changing every 10 ticks. An error stops it and leaves the
// panel up with "Error".
//
// Main thread only.
#pragma once

#include <QObject>
#include <QTimer>

class QLabel;

class TChartsLoadingAnimation : public QObject {
  Q_OBJECT
public:
  // imgLoading shows the picture; laLoading the text; laLoadingPending the dots.
  TChartsLoadingAnimation(QLabel* imgLoading, QLabel* laLoading, QLabel* laLoadingPending);

  // "Preparing", the picture and the dots; one tick at once, then every 50 ms.
  void Start();
  // The same under another text.
  void Start(const QString& caption);
  // Stops; with showError the picture and the dots go and the text reads "Error".
  void Stop(bool showError);
  bool IsRunning() const { return FTimer.isActive(); }
  int Tag() const { return FTag; }
  void Tick();

  static QString FrameName(int tag);
  // The dots of a tick that changes them; nothing for the other ticks.
  static std::optional<QString> PendingText(int tag);

private:
  QLabel* imgLoading;
  QLabel* laLoading;
  QLabel* laLoadingPending;
  QTimer FTimer;
  int FTag = 0;
};
