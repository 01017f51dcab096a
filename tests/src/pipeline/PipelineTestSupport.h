// What the pipeline designer's tests read alike: a workspace's data source by name and a stage's
// text as the pipeline holds it.
#pragma once

#include "engine/CCDeverir.h"
#include "model/CMAggregationPipeline.h"
#include "pipeline/PipelineDesignFrame.h"

#include <QString>

// The data source of the workspace's form service called name; nil when there is none.
inline TDeverirHandle DataSourceNamed(TDeverirHandle service, const QString& name)
{
  for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(service, true); ++i) {
    const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(service, i, true);
    if (CCDeverir->chartsWorkspaceFormObtainDataSourceName(service, source) == name)
      return source;
  }
  return 0;
}

// The text of the frame's stage at index, read from the pipeline object.
inline QString StageMQL(const TAggregationPipelineDesignFrame& frame, int index)
{
  TCMAggregationPipeline_MONGODB pipeline;
  pipeline.setCCHandle(frame.PipelineHandle());
  TCMAggregationPipelineStage_MONGODB stage;
  {
    const TCMReadAccess access(pipeline);
    stage.setCCHandle(pipeline.GetStage(index));
  }
  const TCMReadAccess access(stage);
  return stage.GetMQL();
}
