// What the file a workspace was read from became on disk, told by "DeverirCloudFileUpdated" as
// its pointer value: changed, gone (deleted or moved away), or back as it was when it was read.
// Shared by the engine and the program.
#pragma once

#include <stdint.h>

enum TCMWorkspaceFileChange : int32_t {
  WorkspaceFileChanged = 0,
  WorkspaceFileRemoved = 1,
  WorkspaceFileRestored = 2,
};
