/*
 * Keeps the program's callbacks for the whole process and carries work to the main thread.
 * PostToMain stores the work in a table and gives the program only a handle; the program later
 * passes that handle to EeRunFunction, which runs it. Until a queue is registered, a Qt timer on
 * the application object does this instead.
 */
#include "EECallbacks.h"

#include "EEHandles.h"
#include "ee_engine.h"

#include <QCoreApplication>
#include <QTimer>

namespace Ee {

namespace {

std::mutex& CallbacksLock()
{
  static std::mutex lock;
  return lock;
}

TProcessCallbacks& Registered()
{
  static TProcessCallbacks callbacks;
  return callbacks;
}

THandleTable<std::function<void()>>& PendingFunctions()
{
  static THandleTable<std::function<void()>> table;
  return table;
}

} // namespace

TProcessCallbacks ProcessCallbacks()
{
  // Returns a copy, so the callbacks are called after the lock is released and may themselves
  // register or ask for callbacks.
  std::lock_guard guard(CallbacksLock());
  return Registered();
}

void ReportError(const QString& message)
{
  if (const TEEErrorCallback popError = ProcessCallbacks().PopError)
    popError(nullptr, message.toUtf8().constData());
}

void PostToMain(std::function<void()> work)
{
  if (const TEERunOnMainCallback runOnMain = ProcessCallbacks().RunOnMain) {
    runOnMain(PendingFunctions().Add(std::make_shared<std::function<void()>>(std::move(work))));
    return;
  }
  QTimer::singleShot(0, QCoreApplication::instance(), std::move(work));
}

} // namespace Ee

namespace Engine {

void EeRegisterCallbacks(TEEErrorCallback popError, TEEDragFormatCallback dragFormat,
                         TEEDropSnippetCallback dropSnippet, TEERunOnMainCallback runOnMain)
{
  std::lock_guard guard(Ee::CallbacksLock());
  Ee::Registered() = {popError, dragFormat, dropSnippet, runOnMain};
}

void EeRunFunction(TDeverirHandle function)
{
  // Taken out of the table before it runs, so a handle works once; a second call finds nothing.
  if (const std::shared_ptr<std::function<void()>> work = Ee::PendingFunctions().Remove(function))
    (*work)();
}

} // namespace Engine
