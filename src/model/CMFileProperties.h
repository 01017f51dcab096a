// The property numbers that saved queries and profiles, charts workspaces and snippets give their
// files alike: names, group, size, times, path and the cloud copy's bookkeeping. A kind derives
// from it and numbers its own properties from 21 on.
#pragma once

#include <cstdint>

struct TCMFileProperties {
  enum TFileProperty : int32_t {
    pnOldName = 0,
    pnName = 1,
    pnDisplayName = 2,
    pnVirtualGroup = 3,
    pnFileSize = 4,
    pnCreateTime = 5,
    pnModifyTime = 6,
    pnAccessTime = 7,
    pnPath = 8,
    pnIsCloudObject = 9,
    pnCloudCreatedUser = 10,
    pnCloudModifiedUser = 11,
    pnCloudCreatedUnixTimestamp = 12,
    pnCloudModifiedUnixTimestamp = 13,
    pnCloudFileSizeInByte = 14,
    pnCloudObjectUUID = 16,
    pnCloudModifiedUserUUID = 17,
    pnCloudExistInServer = 19,
    pnCloudSyncStatus = 20,
  };
};
