// What the pipeline designer's tests read alike: a stage's text as the pipeline holds it.
#pragma once

#include "engine/CCDeverir.h"
#include "support/WorkspaceDataSources.h"
#include "model/CMAggregationPipeline.h"
#include "pipeline/PipelineDesignFrame.h"
#include "platform/DeverirRegistry.h"

#include <QString>

#include <gtest/gtest.h>

// The one-time hint about parameters, as the user has seen it before: a case that drives the
// window's keys or a dialog while the pipeline's parameters show meets no hint window popping up
// (which the offscreen platform makes the active window).
inline const QString ParameterHintKey = QStringLiteral("\\Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace");

inline void MarkParameterHintSeen()
{
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKey(ParameterHintKey, true));
  registry.WriteDword(QStringLiteral("ParameterTabTourHint"), 1);
}

inline void ForgetParameterHintSeen()
{
  TDeverirRegistry registry;
  if (registry.OpenKey(ParameterHintKey, false))
    registry.DeleteValue(QStringLiteral("ParameterTabTourHint"));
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
