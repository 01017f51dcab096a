// The open connections a form service reads through, kept between its reads.
//
// A pool holds, per database (per equal settings), up to a bound of executors (each the one
// owner of one connection, EngineConnections.h), opened on first need and kept open until the
// pool is cleared. Reads of one database run in parallel on as many of them as are free; SQLite
// files are opened for reading only, so any number of readers may share a file. A caller leases
// an executor for the time of its work and gives it back when the lease ends; a lease whose work
// failed is dropped instead, so that the next read connects anew (a server that went away, a
// connection in a bad state).
//
// Threads: every member may be called from any thread. Acquire waits while every executor of the
// database is leased; Clear waits for no lease and closes the idle executors.
#pragma once

#include "sql/EngineConnections.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine {

class TConnectionPool {
public:
  // A few executors per database: enough for the charts of a dashboard to read at once.
  static int DefaultBound();

  explicit TConnectionPool(int bound = DefaultBound());
  ~TConnectionPool();
  TConnectionPool(const TConnectionPool&) = delete;
  TConnectionPool& operator=(const TConnectionPool&) = delete;

  class TLease {
  public:
    TLease() = default;
    TLease(TLease&& other) noexcept;
    TLease& operator=(TLease&& other) noexcept;
    ~TLease();

    explicit operator bool() const { return FExecutor != nullptr; }
    TConnectionExecutor& Executor() const { return *FExecutor; }
    // The executor goes with the lease instead of back to the pool.
    void Drop() { FDrop = true; }

  private:
    friend class TConnectionPool;
    void Return();
    TConnectionPool* FPool = nullptr;
    TConnectionSettings FSettings;
    std::unique_ptr<TConnectionExecutor> FExecutor;
    bool FDrop = false;
    int FGeneration = 0;
  };

  // An executor open on the settings' database for the caller alone until the lease ends; an
  // empty lease and the driver's error when no connection could be opened.
  TLease Acquire(const TConnectionSettings& settings, QString& error);
  // Closes every idle executor, after waiting for the leased ones to come back.
  void Clear();
  // The database's file was replaced: its idle executors close now and its leased ones when
  // they come back, so that the next read opens the new file.
  void Forget(const TConnectionSettings& settings);
  // Whether a connection is open (idle or leased) on a database that match accepts.
  bool IsOpen(const std::function<bool(const TConnectionSettings&)>& match);
  // Forget for every database that match accepts: their idle executors close now, their leased
  // ones when they come back.
  void ForgetMatching(const std::function<bool(const TConnectionSettings&)>& match);
  int Bound() const { return FBound; }

private:
  struct TDatabase {
    TConnectionSettings Settings;
    std::vector<std::unique_ptr<TConnectionExecutor>> Idle;
    int Leased = 0;
    int Generation = 0; // counts the times the database was forgotten
  };
  TDatabase& DatabaseOf(const TConnectionSettings& settings);
  void Give(const TConnectionSettings& settings, std::unique_ptr<TConnectionExecutor> executor, bool drop,
            int generation);

  const int FBound;
  std::mutex FLock;
  std::condition_variable FReturned;
  std::vector<TDatabase> FDatabases;
};

} // namespace Engine
