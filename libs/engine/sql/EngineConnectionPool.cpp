/*
 * Keeps one entry per distinct settings, with its idle executors, a count of leased ones and a
 * generation, all guarded by one mutex. Acquire takes a slot in the count, then reuses an idle
 * executor or opens a new one. The lease's end leads through Return to Give, which frees the slot
 * and wakes the waiters. Forgetting raises the generation, so executors leased earlier are closed
 * on return instead of reused.
 */
#include "sql/EngineConnectionPool.h"

#include <QThread>

#include <algorithm>
#include <iterator>
#include <utility>

namespace Engine {

int TConnectionPool::DefaultBound() { return std::clamp(QThread::idealThreadCount(), 2, 4); }

// With a bound of 0 Acquire could never take a slot and would wait forever, so at least one is
// allowed.
TConnectionPool::TConnectionPool(int bound) : FBound(std::max(1, bound)) {}

TConnectionPool::~TConnectionPool() { Clear(); }

TConnectionPool::TLease::TLease(TLease&& other) noexcept
    : FPool(std::exchange(other.FPool, nullptr)), FSettings(std::move(other.FSettings)),
      FExecutor(std::move(other.FExecutor)), FDrop(other.FDrop), FGeneration(other.FGeneration)
{}

TConnectionPool::TLease& TConnectionPool::TLease::operator=(TLease&& other) noexcept
{
  if (this != &other) {
    // The lease held so far goes back first; overwriting it would leave its slot counted as leased
    // for good.
    Return();
    FPool = std::exchange(other.FPool, nullptr);
    FSettings = std::move(other.FSettings);
    FExecutor = std::move(other.FExecutor);
    FDrop = other.FDrop;
    FGeneration = other.FGeneration;
  }
  return *this;
}

TConnectionPool::TLease::~TLease() { Return(); }

void TConnectionPool::TLease::Return()
{
  if (FPool && FExecutor)
    FPool->Give(FSettings, std::move(FExecutor), FDrop, FGeneration);
  FPool = nullptr;
}

TConnectionPool::TDatabase& TConnectionPool::DatabaseOf(const TConnectionSettings& settings)
{
  const auto found = std::find_if(FDatabases.begin(), FDatabases.end(),
                                  [&](const TDatabase& database) { return database.Settings == settings; });
  if (found != FDatabases.end())
    return *found;
  // Appending may move the entries, so a reference from here holds only under the lock and until
  // the next call.
  FDatabases.push_back({settings, {}, 0, 0});
  return FDatabases.back();
}

TConnectionPool::TLease TConnectionPool::Acquire(const TConnectionSettings& settings, QString& error)
{
  TConnectionSettings wanted = settings;
  // Reads only: any number of connections may read one file at once.
  if (wanted.Kind == TConnectionKind::Sqlite)
    wanted.ReadOnly = true;
  TLease lease;
  {
    std::unique_lock guard(FLock);
    FReturned.wait(guard, [&] {
      const TDatabase& database = DatabaseOf(wanted);
      return !database.Idle.empty() || database.Leased < FBound;
    });
    TDatabase& database = DatabaseOf(wanted);
    // The slot is taken before the connection opens, so openings under way count towards the bound
    // too.
    ++database.Leased;
    lease.FGeneration = database.Generation;
    if (!database.Idle.empty()) {
      lease.FExecutor = std::move(database.Idle.back());
      database.Idle.pop_back();
    }
  }
  lease.FPool = this;
  lease.FSettings = wanted;
  if (lease.FExecutor)
    return lease;
  // Opening may take a while (a server far away): outside the lock, for this lease alone.
  lease.FExecutor = std::make_unique<TConnectionExecutor>();
  error = lease.FExecutor->Open(wanted);
  if (!error.isEmpty()) {
    // The failed executor still passes through Give when the lease is destroyed, which frees its
    // slot.
    lease.Drop();
    return {};
  }
  return lease;
}

void TConnectionPool::Give(const TConnectionSettings& settings, std::unique_ptr<TConnectionExecutor> executor,
                           bool drop, int generation)
{
  {
    const std::lock_guard guard(FLock);
    TDatabase& database = DatabaseOf(settings);
    --database.Leased;
    // An executor leased at generation 0 and returned after one Forget finds 1 here, so it is not
    // kept.
    if (!drop && generation == database.Generation)
      database.Idle.push_back(std::move(executor));
    // All are woken, since waiters may want different databases and Clear waits on the same
    // condition.
    FReturned.notify_all();
  }
  // A dropped executor closes its connection and ends its thread here, outside the lock.
  executor.reset();
}

void TConnectionPool::Forget(const TConnectionSettings& settings)
{
  // The same change as in Acquire, so that the lookup finds the entry its leases use.
  TConnectionSettings forgotten = settings;
  if (forgotten.Kind == TConnectionKind::Sqlite)
    forgotten.ReadOnly = true;
  std::vector<std::unique_ptr<TConnectionExecutor>> closing;
  {
    const std::lock_guard guard(FLock);
    TDatabase& database = DatabaseOf(forgotten);
    ++database.Generation;
    closing.swap(database.Idle);
  }
}

bool TConnectionPool::IsOpen(const std::function<bool(const TConnectionSettings&)>& match)
{
  // match runs under the lock, which is not recursive, so it must not call the pool.
  const std::lock_guard guard(FLock);
  return std::any_of(FDatabases.begin(), FDatabases.end(), [&](const TDatabase& database) {
    return (!database.Idle.empty() || database.Leased > 0) && match(database.Settings);
  });
}

void TConnectionPool::ForgetMatching(const std::function<bool(const TConnectionSettings&)>& match)
{
  std::vector<std::unique_ptr<TConnectionExecutor>> closing;
  {
    const std::lock_guard guard(FLock);
    for (TDatabase& database : FDatabases) {
      if (!match(database.Settings))
        continue;
      ++database.Generation;
      std::move(database.Idle.begin(), database.Idle.end(), std::back_inserter(closing));
      database.Idle.clear();
    }
  }
  // The executors close their connections and end their threads here, outside the lock.
}

void TConnectionPool::Clear()
{
  std::vector<TDatabase> databases;
  {
    std::unique_lock guard(FLock);
    // A thread that still holds a lease of its own would wait here forever.
    FReturned.wait(guard, [this] {
      return std::all_of(FDatabases.begin(), FDatabases.end(),
                         [](const TDatabase& database) { return database.Leased == 0; });
    });
    databases.swap(FDatabases);
  }
}

} // namespace Engine
