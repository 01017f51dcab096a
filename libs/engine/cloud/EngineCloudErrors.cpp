/*
 * Keeps error texts in one process-wide map under a mutex, keyed by ticket, and the last ticket of
 * each thread in a thread-local slot. Filing a text does not touch that slot: callers set it
 * themselves, and reading or discarding a text leaves it as it was.
 */
#include "cloud/EngineCloudErrors.h"

#include <map>
#include <mutex>

namespace Engine {

namespace {

struct TErrorQueue {
  std::mutex Lock;
  int32_t LastTicket = 0;
  std::map<int32_t, QString> Messages;
};

TErrorQueue& Queue()
{
  static TErrorQueue queue;
  return queue;
}

thread_local int32_t ThreadLastTicket = 0;

} // namespace

// After INT32_MAX comes 1; if 1 and 2 still hold texts, the new ticket is 3.
int32_t FileCloudError(const QString& message)
{
  TErrorQueue& queue = Queue();
  const std::lock_guard lock(queue.Lock);
  // Tickets stay positive: after the largest the numbering starts again, past tickets still held.
  do
    queue.LastTicket = queue.LastTicket == INT32_MAX ? 1 : queue.LastTicket + 1;
  while (queue.Messages.contains(queue.LastTicket));
  queue.Messages.emplace(queue.LastTicket, message);
  return queue.LastTicket;
}

QString RetrieveCloudError(int32_t ticket)
{
  TErrorQueue& queue = Queue();
  const std::lock_guard lock(queue.Lock);
  const auto found = queue.Messages.find(ticket);
  if (found == queue.Messages.end())
    return QString();
  // Moved out before the erase, which destroys the entry and invalidates the iterator.
  QString message = std::move(found->second);
  queue.Messages.erase(found);
  return message;
}

QString PeekCloudError(int32_t ticket)
{
  TErrorQueue& queue = Queue();
  const std::lock_guard lock(queue.Lock);
  const auto found = queue.Messages.find(ticket);
  return found == queue.Messages.end() ? QString() : found->second;
}

void DiscardCloudError(int32_t ticket)
{
  TErrorQueue& queue = Queue();
  const std::lock_guard lock(queue.Lock);
  queue.Messages.erase(ticket);
}

int32_t LastCloudErrorTicket() { return ThreadLastTicket; }

void SetLastCloudErrorTicket(int32_t ticket) { ThreadLastTicket = ticket; }

} // namespace Engine
