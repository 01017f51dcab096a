// The engine tests' charts-workspace form service over a workspace file (the bundled sample),
// opened and fetched.
#pragma once

#include "services/EngineChartsFormService.h"
#include "cc_engine.h"

#include "support/SampleWorkspace.h"

#include <gtest/gtest.h>

#include <memory>

namespace Engine {

// Creates the service in the context (handle: its handle), opens it and fetches the workspace
// file at path.
inline void OpenChartsService(TDeverirHandle context, const QString& path, TDeverirHandle& handle,
                              std::shared_ptr<TChartsWorkspaceService>& service)
{
  handle = CreateFormService(context, FormTypeChartsWorkspace);
  service = std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(handle));
  ASSERT_TRUE(service);
  service->Open();
  service->PrepareExternalFileSource(path, 0);
  ASSERT_TRUE(service->Fetch()) << service->LastError().toStdString();
}

// The same over the bundled sample.
inline void OpenSampleChartsService(TDeverirHandle context, TDeverirHandle& handle,
                                    std::shared_ptr<TChartsWorkspaceService>& service)
{
  OpenChartsService(context, SamplePath(), handle, service);
}

} // namespace Engine
