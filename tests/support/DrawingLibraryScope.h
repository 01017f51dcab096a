// The drawing library loaded for one test and unloaded when the test ends, passed or not.
#pragma once

#include "engine/LibQDrawing.h"

class TDrawingLibraryScope {
public:
  TDrawingLibraryScope() { LoadLibQDrawing(); }
  ~TDrawingLibraryScope() { UnloadLibQDrawing(); }
  TDrawingLibraryScope(const TDrawingLibraryScope&) = delete;
  TDrawingLibraryScope& operator=(const TDrawingLibraryScope&) = delete;
};
