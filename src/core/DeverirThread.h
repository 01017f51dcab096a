// A worker of the thread center. Subclass it and override Execute, or let the center wrap a
// closure. The center owns every worker it started and frees it on the main thread after its
// body has ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class TDeverirThread {
public:
  TDeverirThread() = default;
  virtual ~TDeverirThread();
  TDeverirThread(const TDeverirThread&) = delete;
  TDeverirThread& operator=(const TDeverirThread&) = delete;

  // Runs on the main thread once the body has ended, before the center frees the worker.
  std::function<void(TDeverirThread* sender)> OnTerminate;

  // Asks the body to stop; a body stops early only where it looks at Terminated.
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  bool Finished() const { return FFinished; }
  // The system's id of the running thread; 0 until the worker has begun (Start does not wait
  // for it, so that starting a worker never holds up the main thread).
  uint32_t ThreadID() const { return FThreadID; }
  // The worker's number in this process, known once Start has returned: from 1, never reused
  // (until 2^32 workers have run).
  uint32_t Number() const { return FNumber; }
  // The scheduling niceness the body runs at (0 normal, higher is lower priority); set before
  // the thread starts. A raise the system refuses leaves the thread at normal priority.
  void SetNiceness(int niceness) { FNiceness = niceness; }

  // True in the body of a worker that was asked to stop; false outside any worker.
  static bool CurrentThreadTerminated();

protected:
  virtual void Execute() = 0;

private:
  friend class TDeverirThreadCenter;
  // Starts the body; afterBody runs on the worker when the body has ended, before Finished.
  void Start(std::function<void()> afterBody);
  void Join();
  // Lets a worker that has not ended run on alone: its after-body step is skipped and it frees
  // itself when its body ends. False when it had already ended.
  bool Abandon();

  std::thread FThread;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::atomic<uint32_t> FThreadID{0};
  // Held while the body's end is handed on, so that an abandon comes wholly before or after it.
  std::mutex FEndLock;
  bool FAbandoned = false;
  uint32_t FNumber = 0;
  // The form the worker was started for (StartThreadForForm), else 0.
  uint32_t FFormID = 0;
  int FNiceness = 0;
};

// A worker over a closure.
class TDeverirAnonymousThread final : public TDeverirThread {
public:
  explicit TDeverirAnonymousThread(std::function<void()> proc) : FProc(std::move(proc)) {}

protected:
  void Execute() override { FProc(); }

private:
  std::function<void()> FProc;
};
