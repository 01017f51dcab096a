// The drawing context of a pipeline designer's diagram in object form: a view-library context
// over the handle the core library gives (aggregationPipelineFormGetQAPContext), which it neither
// creates nor frees: the handle belongs to the core library's form service. Main thread only.
#pragma once

#include "engine/VFContext.h"

class TQAPContext : public TVFContext {
public:
  TQAPContext(QObject* owner, TDeverirHandle handle) : TVFContext(owner, handle) {}
};
