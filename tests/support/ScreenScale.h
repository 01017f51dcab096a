// Puts the program's screens at a scale of the test's choosing while it lives, through the
// program's screen-scale hook.
#pragma once

#include "forms/FormPlacement.h"

class TScreenScale {
public:
  explicit TScreenScale(float scale) : FSaved(SetScreenScaleFunc(ChosenScale)) { Chosen = scale; }
  ~TScreenScale()
  {
    SetScreenScaleFunc(FSaved);
    Chosen = 1.0f;
  }
  TScreenScale(const TScreenScale&) = delete;
  TScreenScale& operator=(const TScreenScale&) = delete;

  void Set(float scale) { Chosen = scale; }

private:
  static float ChosenScale(const QScreen*) { return Chosen; }
  static inline float Chosen = 1.0f;
  TScreenScaleFunc FSaved;
};
