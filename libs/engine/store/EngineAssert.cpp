/*
 * Keeps one process-wide atomic count of failed assertions and logs each as a warning.
 */
#include "store/EngineAssert.h"

#include <QLoggingCategory>

#include <atomic>

namespace Engine {

namespace {

Q_LOGGING_CATEGORY(lcAssert, "deverir.engine.assert", QtWarningMsg)

std::atomic<int> Failures{0};

} // namespace

void EngineAssertFailed(const char* condition, const char* file, int line)
{
  // Counted apart from logging, so filtering the category leaves the total right.
  ++Failures;
  qCWarning(lcAssert, "Engine assertion \"%s\" failed at %s:%d", condition, file, line);
}

int EngineAssertFailures() { return Failures.load(); }

} // namespace Engine
