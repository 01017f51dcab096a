// Operations: long work of an engine context tracked under an identifier, optionally with a name
// and a subject (the handle of the object the work is about). Identifiers count up from 1 and are
// never reused. Starting and finishing an operation post "CSOperationBegin" and "CSOperationEnd"
// to the context with its subject (on the calling thread). A cancel marks the operation and runs
// its cancel hook, which asks the work to stop (every cancel asks again); the work itself ends
// the operation, which waits for a hook still running.
//
// Threads: every function may be called from any thread. A cancel hook runs on the cancelling
// thread, unlocked; it must only ask (cancel a job, set a flag), never wait for the work, which
// may be waiting to finish its operation.
#pragma once

#include "DeverirAbi.h"

#include <QString>

#include <functional>

namespace Engine {

// The new operation's identifier; 0 for a context that is not usable.
int32_t StartOperation(TDeverirHandle context, const QString& name, TDeverirHandle subject);
// Ends the operation (an unknown identifier does nothing).
void FinishOperation(int32_t id);
// Gives the operation the hook its cancel runs; one that was cancelled already runs it at once.
void SetOperationCancelHook(int32_t id, std::function<void()> hook);
bool OperationCancelled(int32_t id);

// An operation for the length of a scope.
class TOperationScope {
public:
  TOperationScope(TDeverirHandle context, const QString& name, TDeverirHandle subject)
      : FId(StartOperation(context, name, subject))
  {}
  ~TOperationScope() { FinishOperation(FId); }
  TOperationScope(const TOperationScope&) = delete;
  TOperationScope& operator=(const TOperationScope&) = delete;

  int32_t Id() const { return FId; }
  bool Cancelled() const { return OperationCancelled(FId); }

private:
  const int32_t FId;
};

} // namespace Engine
