// SIGTERM and SIGINT, turned into a call on the main thread, so that the program ends in order
// instead of dying where it stands. While an object lives, each such signal runs its handler
// once on the main thread's event loop; the handlers that were in place come back when it ends.
// One object at a time; main thread.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

class TTerminationSignals : public QObject {
  Q_OBJECT
public:
  explicit TTerminationSignals(std::function<void()> handler, QObject* parent = nullptr);
  ~TTerminationSignals() override;

private:
  void Drain();

  std::function<void()> FHandler;
  QSocketNotifier* FNotifier = nullptr;
};
