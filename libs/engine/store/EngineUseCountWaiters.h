// A use-count waiter: what the engine hands the program inside a notification's user information
// when it must not go on until the program has done the notification's work. The program takes
// a use on the posting thread (useCountWaiterBeginUse) and gives it back when its work is done
// (useCountWaiterEndUse); the engine's thread waits until every use is back. Only live waiters
// are counted: a pointer that is no live waiter is refused, never dereferenced.
//
// Threads: any; Wait must not run on the thread that gives the uses back.
#pragma once

namespace Engine {

class TUseCountWaiter {
public:
  TUseCountWaiter();
  ~TUseCountWaiter();
  TUseCountWaiter(const TUseCountWaiter&) = delete;
  TUseCountWaiter& operator=(const TUseCountWaiter&) = delete;

  // The token the user information carries.
  void* Token() { return this; }
  // True once no use is taken; false when timeoutMs passed first.
  bool Wait(int timeoutMs);
  int Uses() const;
};

} // namespace Engine
