#include "model/CMChartsFileServer.h"

#include "model/ConnectionKinds.h"

namespace {

// The connection properties the file server reads that no key of the connection maps.
namespace Sv {
constexpr int32_t VirtualGroup = 8;
constexpr int32_t CloudCreatedUser = 17, CloudModifiedUser = 18;
constexpr int32_t CloudCreatedUnixTimestamp = 20, CloudModifiedUnixTimestamp = 21, CloudFileSizeInByte = 22;
} // namespace Sv

} // namespace

// Only what the data source's lists show: no settings lines, label colour, model, times, starred,
// hidden or remarks.
void TCMChartsFileServer::fetchProperties()
{
  FName_Cache = Name();
  FDisplayName_Cache = DisplayName();
  FPath_Cache = GetPath();
  FVirtualGroupHandle_Cache = readObject(Sv::VirtualGroup, -1);
  fetchServiceProvider();
  fetchServerSettingsCache();
  FEdition_Cache = GetMappedIntProperty(svkEdition);
  FServerVersionStr_Cache = GetMappedStringProperty(svkServerVersionStr);
  FIsCloudObject_Cache = GetIsCloudObject();
  FCloudCreatedUser_Cache = readString(Sv::CloudCreatedUser, -1);
  FCloudModifiedUser_Cache = readString(Sv::CloudModifiedUser, -1);
  FCloudCreatedUnixTimestamp_Cache = readInt64(Sv::CloudCreatedUnixTimestamp, -1);
  FCloudModifiedUnixTimestamp_Cache = readInt64(Sv::CloudModifiedUnixTimestamp, -1);
  FCloudFileSizeInByte_Cache = readInt64(Sv::CloudFileSizeInByte, -1);
  FCloudSyncStatus_Cache = GetCloudSyncStatus();
  FSourceFile_Cache = SourceFile();
  FFileType_Cache = FileType();
}

// The icon of the file's kind, open or closed alike; -1 for a kind outside the import types.
int32_t TCMChartsFileServer::GetImageIndex() { return GetFileTypeImageIndex(FFileType_Cache); }
