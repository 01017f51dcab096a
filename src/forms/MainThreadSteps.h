// How the form-service forms hand a step back to the main thread: at once when the caller is
// the main thread (their preparation relies on that), otherwise through the thread center,
// queued or waited for. Without a thread center a step from another thread is dropped.
#pragma once

#include <functional>

void QueueStepInMainThread(std::function<void()> step);
void SynchronizeStepInMainThread(const std::function<void()>& step);
