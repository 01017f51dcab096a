/*
 * Reports failed soft asserts, as a warning or as the end of the process, depending on one atomic
 * flag shared by all threads.
 */
#include "core/DeverirAssert.h"

#include <atomic>

namespace {

std::atomic<bool> Fatal{false};

} // namespace

void DeverirAssertFailed(const char* condition, const char* file, int line)
{
  if (Fatal)
    qFatal("DEVERIR_ASSERT: \"%s\" in %s:%d", condition, file, line);
  qWarning("DEVERIR_ASSERT: \"%s\" in %s:%d", condition, file, line);
}

void SetAssertsFatal(bool fatal) { Fatal = fatal; }

bool AssertsFatal() { return Fatal; }
