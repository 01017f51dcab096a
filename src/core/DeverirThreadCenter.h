// The one thread service of the program. Work that calls the core library beyond a property read
// runs on a worker started here; results come back to the main thread through Queue (later,
// without waiting) or Synchronize (waiting until it has run).
//
// Threads: StartThread, Queue and Synchronize may be called from any thread; the constructor,
// the destructor and WaitThreadsTerminate run on the main thread, where every queued and
// synchronized closure runs too, in the order of the calls. Once the center is destroyed,
// Synchronize returns without running and Queue drops the closure.
#pragma once

#include "core/DeverirThread.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>

class QObject;

class TDeverirThreadCenter {
public:
  TDeverirThreadCenter();
  ~TDeverirThreadCenter();
  TDeverirThreadCenter(const TDeverirThreadCenter&) = delete;
  TDeverirThreadCenter& operator=(const TDeverirThreadCenter&) = delete;

  // Starts a worker over the closure without waiting for it to begin; returns the worker's
  // number (TDeverirThread::Number).
  uint32_t StartThread(std::function<void()> threadProc);
  // Takes a worker over (the center frees it) and starts it; its own OnTerminate runs first
  // when its body ends.
  uint32_t StartThread(TDeverirThread* thread);
  // Starts a worker over the closure for the form of that identity, whose end waits for it
  // (WaitFormThreads).
  uint32_t StartThreadForForm(uint32_t formID, std::function<void()> threadProc);

  void Queue(std::function<void()> threadProc);
  // Queues the step to run on the main thread only while the form of that identity lives.
  void QueueForForm(uint32_t formID, std::function<void()> step);
  void Synchronize(std::function<void()> threadProc);

  // Asks every worker to stop and waits until all have ended, running meanwhile what they
  // queue and synchronize, and the workers that this starts.
  void WaitThreadsTerminate();
  // The same for at most bound: a worker still running then (blocked in a system call, say) is
  // logged and let go, so that the program can end without it; false when one was.
  bool WaitThreadsTerminate(std::chrono::milliseconds bound);
  // Asks the workers started for the form to stop and waits until they have ended, at most
  // bound, running meanwhile what workers queue and synchronize; false when one still runs.
  bool WaitFormThreads(uint32_t formID, std::chrono::milliseconds bound);
  // Runs, on the main thread, what workers have queued and synchronized so far; for waits on
  // the main thread that a worker's Synchronize could otherwise block.
  void ServeSynchronize();

private:
  struct TSyncRequest;

  bool WaitThreadsTerminateUntil(std::chrono::steady_clock::time_point deadline);
  void AbandonUnfinishedThreads();
  void OnThreadTerminate(TDeverirThread* sender);
  void Post(std::function<void()> call);
  void Wake();
  int UnfinishedCount();
  bool AskFormThreadsToStop(uint32_t formID);
  bool WorkerPostsPending();
  void FreeFinishedThreads();
  void ReleasePendingRequests();

  // One lock for the worker list and the pending requests, re-entrant for the thread that holds it.
  std::recursive_mutex FLock;
  std::condition_variable_any FWakeUp;
  uint64_t FWakeCount = 0;
  // Closures posted from workers that have not run yet: a worker may end before what it queued
  // runs, and shutting down serves those too.
  int FWorkerPosts = 0;
  bool FClosed = false;
  std::map<TDeverirThread*, std::unique_ptr<TDeverirThread>> FThreadList;
  // Workers whose end has been handled on the main thread: only these may be freed, so a worker
  // that ended first never loses its handler to another's clean-up.
  std::set<TDeverirThread*> FTerminateHandled;
  std::map<TSyncRequest*, std::shared_ptr<TSyncRequest>> FSynchronizedList;
  // Lives on the main thread; every closure the center runs there is posted to it.
  QObject* FReceiver;
};

// Created by start-up once the engine context exists; nil before and after.
extern TDeverirThreadCenter* DeverirThreadCenter;
