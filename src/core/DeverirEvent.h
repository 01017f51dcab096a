// An event object: signalled or not, waited for by any thread. An automatic-reset event lets
// one waiter through per Set and is unsignalled again after it; a manual-reset event stays
// signalled until Reset.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

enum class TEventReset { Automatic, Manual };

class TDeverirEvent {
public:
  TDeverirEvent(TEventReset reset, bool initialState) : FReset(reset), FSignalled(initialState) {}
  TDeverirEvent(const TDeverirEvent&) = delete;
  TDeverirEvent& operator=(const TDeverirEvent&) = delete;

  void SetEvent();
  void ResetEvent();
  // True once the event is signalled, false when timeoutMs passed first; an automatic-reset
  // event is unsignalled again by the wait that succeeded.
  bool WaitFor(int64_t timeoutMs);

private:
  const TEventReset FReset;
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FSignalled;
};
