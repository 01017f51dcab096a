// A soft assert for invariants of the program's own making: where one is found broken, the
// program logs the file, the line and the condition and recovers through the given action
// instead of going on with bad state or crashing.
//
//   DEVERIR_ASSERT(index < std::size(table), return 0);
//
// Tests make every failed assert fatal (SetAssertsFatal), so that a broken invariant fails the
// test that met it.
#pragma once

#include <QtGlobal>

// Logs a failed assert with qWarning; when asserts are fatal, ends the process with qFatal.
void DeverirAssertFailed(const char* condition, const char* file, int line);
void SetAssertsFatal(bool fatal);
bool AssertsFatal();

#define DEVERIR_ASSERT(cond, action)                                                                                   \
  if (Q_LIKELY(cond)) {                                                                                                \
  } else {                                                                                                             \
    DeverirAssertFailed(#cond, __FILE__, __LINE__);                                                                    \
    action;                                                                                                            \
  }                                                                                                                    \
  do {                                                                                                                 \
  } while (false)
