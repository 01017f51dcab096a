/*
 * Holds the termination mark in an atomic, so any thread may ask while the main thread sets it
 * directly or through Qt's aboutToQuit signal.
 */
#include "core/ApplicationTermination.h"

#include <QCoreApplication>

#include <atomic>

namespace {

std::atomic<bool> Terminating{false};

} // namespace

bool RestartRequested = false;

void WatchApplicationTermination()
{
  // Needs an existing application object, because the signal is connected on its instance.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                   [] { SetApplicationTerminating(true); });
}

void SetApplicationTerminating(bool terminating) { Terminating = terminating; }

bool ApplicationTerminating() { return Terminating; }
