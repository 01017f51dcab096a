// How the form-service forms hand a step back to the main thread: at once when the caller is
// the main thread (their preparation relies on that), otherwise through the thread center,
// queued or waited for. Without a thread center a step from another thread is dropped.
#pragma once

#include <functional>

class QObject;

void QueueStepInMainThread(std::function<void()> step);
void SynchronizeStepInMainThread(const std::function<void()>& step);
// Runs step on the main thread once the repaints already requested are done (a new tab shows
// before its work starts), and only while owner lives.
void QueueStepAfterPendingPaints(QObject* owner, std::function<void()> step);
// Runs step on a timer of the owner's that fires on the event loop's next turn, so that the timers
// and input that waited meanwhile are served before it; an owner gone before takes it along.
void QueueStepOnNextTurn(QObject* owner, std::function<void()> step);
