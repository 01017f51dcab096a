/*
 * Tracks running operations in one registry, guarded by a single mutex, from StartOperation until
 * FinishOperation erases the entry. The Begin and End functions are thin wrappers over that pair.
 * Cancelling sets a mark that the work can poll and calls the hook with the mutex released;
 * HooksRunning and HookDone hold FinishOperation back until such calls return.
 */
#include "store/EngineOperations.h"

#include "store/EngineContext.h"
#include "store/EngineNotifications.h"
#include "cc_engine.h"

#include <QList>

#include <condition_variable>
#include <map>
#include <mutex>

namespace Engine {

namespace {

struct TOperation {
  TDeverirHandle Context = 0;
  QString Name;
  TDeverirHandle Subject = 0;
  bool Cancelled = false;
  std::function<void()> CancelHook;
  // Hooks of this operation running now, outside the lock; the operation ends after them.
  int HooksRunning = 0;
};

struct TOperations {
  std::mutex Lock;
  std::condition_variable HookDone;
  std::map<int32_t, TOperation> Running;
  int32_t LastId = 0;
};

TOperations& Operations()
{
  static TOperations operations;
  return operations;
}

// The operation of the context; nil when it is not running or belongs to another context.
TOperation* RunningOf(TOperations& operations, TDeverirHandle context, int32_t id)
{
  const auto it = operations.Running.find(id);
  return it != operations.Running.end() && it->second.Context == context ? &it->second : nullptr;
}

// Runs the operation's hook with the registry unlocked; the operation stays until it returns.
void RunHook(TOperations& operations, std::unique_lock<std::mutex>& lock, int32_t id)
{
  // Needs the lock held and id running, as at() throws otherwise. Counting the hook before
  // unlocking keeps FinishOperation from erasing the entry, so the second at() still finds it.
  TOperation& operation = operations.Running.at(id);
  if (!operation.CancelHook)
    return;
  // A copy, because SetOperationCancelHook may replace the stored hook while this one runs
  // unlocked.
  const std::function<void()> hook = operation.CancelHook;
  ++operation.HooksRunning;
  lock.unlock();
  hook();
  lock.lock();
  --operations.Running.at(id).HooksRunning;
  operations.HookDone.notify_all();
}

// Marks the operation and runs its hook; a cancel repeated asks again (a statement that had not
// started when the first request came may have started since).
void Cancel(TOperations& operations, std::unique_lock<std::mutex>& lock, int32_t id)
{
  operations.Running.at(id).Cancelled = true;
  RunHook(operations, lock, id);
}

TDeverirHandle ContextOfOperation(int32_t id)
{
  TOperations& operations = Operations();
  const std::lock_guard lock(operations.Lock);
  const auto it = operations.Running.find(id);
  return it != operations.Running.end() ? it->second.Context : 0;
}

} // namespace

int32_t StartOperation(TDeverirHandle context, const QString& name, TDeverirHandle subject)
{
  if (ContextObject(context) == 0)
    return 0;
  int32_t id = 0;
  {
    TOperations& operations = Operations();
    const std::lock_guard lock(operations.Lock);
    // The first identifier is 1, so 0 is left to mean a failed start.
    id = ++operations.LastId;
    operations.Running[id] = TOperation{context, name, subject, false, {}};
  }
  // Posted after the lock is released, so that code the notice might run on this thread could call
  // back into the registry.
  NotificationPostToContext(context, "CSOperationBegin", subject, nullptr);
  return id;
}

void FinishOperation(int32_t id)
{
  // Declared outside the block so that the hook and whatever it captured are destroyed after the
  // lock is released.
  TOperation ended;
  {
    TOperations& operations = Operations();
    std::unique_lock lock(operations.Lock);
    // Looks the id up on each wake, since another finishing call may have erased it meanwhile;
    // this one then returns below without a second CSOperationEnd. A hook that finished its own
    // operation would wait here for itself.
    operations.HookDone.wait(lock, [&] {
      const auto it = operations.Running.find(id);
      return it == operations.Running.end() || it->second.HooksRunning == 0;
    });
    const auto it = operations.Running.find(id);
    if (it == operations.Running.end())
      return;
    ended = std::move(it->second);
    operations.Running.erase(it);
  }
  NotificationPostToContext(ended.Context, "CSOperationEnd", ended.Subject, nullptr);
}

void SetOperationCancelHook(int32_t id, std::function<void()> hook)
{
  TOperations& operations = Operations();
  std::unique_lock lock(operations.Lock);
  const auto it = operations.Running.find(id);
  if (it == operations.Running.end())
    return;
  it->second.CancelHook = std::move(hook);
  // A cancel that came before the hook found nothing to run and left only the mark; the request is
  // passed on now, on the thread that sets the hook.
  if (it->second.Cancelled)
    RunHook(operations, lock, id);
}

bool OperationCancelled(int32_t id)
{
  TOperations& operations = Operations();
  const std::lock_guard lock(operations.Lock);
  const auto it = operations.Running.find(id);
  return it != operations.Running.end() && it->second.Cancelled;
}

int32_t BeginOperation(TDeverirHandle context) { return StartOperation(context, QString(), 0); }

int32_t BeginNamedOperation(TDeverirHandle context, const char* operationName, TDeverirHandle operationSubject)
{
  return StartOperation(context, QString::fromUtf8(operationName ? operationName : ""), operationSubject);
}

void EndOperation(TDeverirHandle context, int32_t operationID)
{
  // An unknown operation has context 0, so without the first test a context of 0 would match it.
  // The lookup releases the mutex before FinishOperation takes it again.
  if (context != 0 && ContextOfOperation(operationID) == context)
    FinishOperation(operationID);
}

uint8_t IsOperationCancelled(TDeverirHandle context, int32_t operationID)
{
  TOperations& operations = Operations();
  const std::lock_guard lock(operations.Lock);
  const TOperation* operation = RunningOf(operations, context, operationID);
  return operation && operation->Cancelled ? 1 : 0;
}

void CancelOperation(TDeverirHandle context, int32_t operationID)
{
  TOperations& operations = Operations();
  std::unique_lock lock(operations.Lock);
  if (RunningOf(operations, context, operationID))
    Cancel(operations, lock, operationID);
}

// The subject must match exactly: 0 cancels the context's operations that were begun without a
// subject, not all of them.
void CancelAllOperation(TDeverirHandle context, TDeverirHandle operationSubject)
{
  TOperations& operations = Operations();
  std::unique_lock lock(operations.Lock);
  QList<int32_t> ids;
  for (const auto& [id, operation] : operations.Running)
    if (operation.Context == context && operation.Subject == operationSubject)
      ids.append(id);
  // The lock is let go while a hook runs, so the list is taken first and each id looked up again.
  for (const int32_t id : ids)
    if (operations.Running.contains(id))
      Cancel(operations, lock, id);
}

int32_t QueryNamedOperationID(TDeverirHandle context, const char* operationName, TDeverirHandle operationSubject)
{
  const QString name = QString::fromUtf8(operationName ? operationName : "");
  TOperations& operations = Operations();
  const std::lock_guard lock(operations.Lock);
  // Goes by ascending identifier, so the oldest match wins. The empty-name test keeps a null or
  // empty name from matching operations started by BeginOperation, which have no name.
  for (const auto& [id, operation] : operations.Running)
    if (operation.Context == context && operation.Subject == operationSubject && !name.isEmpty() &&
        operation.Name == name)
      return id;
  return 0;
}

} // namespace Engine
