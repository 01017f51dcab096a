// A call made on another thread's event loop, waited for: a test service's server is made, and
// goes, on the thread it serves on.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <functional>

// Runs body on thread (which must be running) and returns when it has run. The carrier of the
// call lives on that thread and goes with it.
inline void RunOnThreadAndWait(QThread& thread, const std::function<void()>& body)
{
  auto* carrier = new QObject;
  carrier->moveToThread(&thread);
  QMetaObject::invokeMethod(
    carrier,
    [carrier, &body] {
      body();
      carrier->deleteLater();
    },
    Qt::BlockingQueuedConnection);
}
