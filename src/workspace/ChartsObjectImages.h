// Which small image stands for a charts object of a workspace: by its kind, its chart type, its
// display status (normal, error, pending) and whether this version can read it at all. Indexes
// are positions in the shared 16-pixel image collection.
//
// Main thread; asks the core library for the display status and compatibility of the object.
#pragma once

#include "DeverirAbi.h"

class TCMBase;

// -1 for a wrapper of no charts kind or a chart of an unknown type.
int ObtainChartsObjectImageIndex(TCMBase* object, TDeverirHandle formService);
// The index for a chart type and display status, without the core library; -1 for an unknown type.
int ChartTypeImageIndex(int chartType, int displayStatus);
