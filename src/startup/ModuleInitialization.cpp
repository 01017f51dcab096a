#include "startup/ModuleInitialization.h"

#include "engine/LibQB.h"
#include "startup/DeverirInitialization.h"

#include <cstddef>
#include <iterator>

namespace {

struct TModuleStep {
  void (*Initialize)();
  void (*Finalize)();
};

// In start order. The query-builder library loads after start-up and is freed before it ends.
constexpr TModuleStep ModuleSteps[] = {
  {InitializeDeverir, FinalizeDeverir},
  {LoadLibQB, UnloadLibQB},
};

std::size_t InitializedCount = 0;

} // namespace

void InitializeModules()
{
  for (; InitializedCount < std::size(ModuleSteps); ++InitializedCount)
    ModuleSteps[InitializedCount].Initialize();
}

void FinalizeModules()
{
  while (InitializedCount > 0)
    ModuleSteps[--InitializedCount].Finalize();
}
