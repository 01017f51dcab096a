// What the pipeline designer's tests read alike: a stage's text as the pipeline holds it.
#pragma once

#include "engine/CCDeverir.h"
#include "support/WorkspaceDataSources.h"
#include "model/CMAggregationPipeline.h"
#include "pipeline/PipelineDesignFrame.h"

#include <QString>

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
