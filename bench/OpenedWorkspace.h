// A workspace file opened by a charts-workspace form service of the engine's own, in a context of
// its own, for the benchmarks that work on the engine directly; all of it goes with the object.
#pragma once

#include "services/EngineChartsFormService.h"
#include "store/EngineContext.h"
#include "services/EngineFormServices.h"

#include <QString>

#include <memory>

struct TOpenedWorkspace {
  TDeverirHandle Context = 0;
  TDeverirHandle Handle = 0;
  std::shared_ptr<Engine::TChartsWorkspaceService> Service;
  // Why the file could not be opened; empty when it was.
  QString Error;

  explicit TOpenedWorkspace(const QString& path)
  {
    Context = Engine::ContextCreate(0);
    Handle = Engine::CreateFormService(Context, Engine::FormTypeChartsWorkspace);
    Service = std::dynamic_pointer_cast<Engine::TChartsWorkspaceService>(Engine::FindFormService(Handle));
    Service->Open();
    Service->PrepareExternalFileSource(path, 0);
    if (!Service->Fetch())
      Error = Service->LastError();
  }
  ~TOpenedWorkspace()
  {
    Service.reset();
    Engine::DeleteFormService(Handle);
    Engine::ContextRelease(Context);
  }
  TOpenedWorkspace(const TOpenedWorkspace&) = delete;
  TOpenedWorkspace& operator=(const TOpenedWorkspace&) = delete;
};
