// The drawing library of the data-profiling diagrams.
#include "qdrawing_exports.h"

#include "engine/EngineTexts.h"

QDRAWING_EXPORT_qdraw_freeString { Engine::FreeText(text); }
