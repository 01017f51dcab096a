/*
 * Keeps the id of the thread that called RecordMainThread and compares callers with it; until then
 * IsMainThread is false for every running thread.
 */
#include "core/MainThread.h"

#include <thread>

namespace {

std::thread::id& MainThreadId()
{
  static std::thread::id id;
  return id;
}

} // namespace

void RecordMainThread() { MainThreadId() = std::this_thread::get_id(); }

bool IsMainThread() { return std::this_thread::get_id() == MainThreadId(); }
