// The program's image collections for as long as a test needs them: made when none are, as at
// start, and released again with the holder; collections another test part made stay theirs.
#pragma once

#include "icons/ImageCollections.h"

class TImageCollectionsInUse {
public:
  TImageCollectionsInUse() : FOwned(!ImageCollection16x16)
  {
    if (FOwned)
      InitializeImageCollections();
  }
  ~TImageCollectionsInUse()
  {
    if (FOwned)
      FinalizeImageCollections();
  }
  TImageCollectionsInUse(const TImageCollectionsInUse&) = delete;
  TImageCollectionsInUse& operator=(const TImageCollectionsInUse&) = delete;

private:
  bool FOwned;
};
