// A virtual group: a user folder that groups objects of one kind in the tree, kept as a file
// and, in a cloud project, synchronised with the cloud.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMFile.h"

enum TCMVirtualGroupType : int32_t {
  VirtualGroupUnknown = 0,
  VirtualGroupServer = 1,
  VirtualGroupTable = 2,
  VirtualGroupView = 3,
  VirtualGroupFunction = 4,
  VirtualGroupEvent = 5,
  VirtualGroupIndex = 6,
  VirtualGroupTrigger = 7,
  VirtualGroupSQLServerBackup = 8,
  VirtualGroupQuery = 9,
  VirtualGroupReport = 10,
  VirtualGroupBackup = 11,
  VirtualGroupSchedule = 12,
  VirtualGroupModel = 13,
  VirtualGroupModelWorkspaceFile = 14,
  VirtualGroupMaterializedView = 15,
  VirtualGroupAggregationPipeline = 16,
  VirtualGroupMapReduce = 17,
  VirtualGroupGridFS = 18,
  VirtualGroupChartsWorkspace = 19,
  VirtualGroupRedisPubSub = 20,
};

class TCMVirtualGroup : public TCMFile {
public:
#define DEVERIR_PROPERTY_TABLE "properties/files/VirtualGroup.tbl"
#include "model/PropertyMembers.inc"
  TCMVirtualGroup();

  TCMVirtualGroupType FVirtualGroupType_Cache = VirtualGroupUnknown;
  int32_t FObjectsCount_Cache = 0;

  uint32_t ObjectsCount() { return GetListCountProperty(pnObjects); }

  // False for the kinds that stay local (SQL Server backups, reports, backups, schedules,
  // MapReduce, Redis pub/sub), by the cached type.
  bool GetCanSyncToCloud() const;

  int32_t GetImageIndex() override;
  QString GetImage64Str() override;
  QString GetImage64OverlayStr() override;
  bool GetCanRename() override;
  // "Virtual Group (3 Objects)".
  QString GetObjectTypeString() override;
  void fetchProperties() override;
  void getObjectInfo(TCMInfoLines& AInfo) override;
  // The size with its byte count (key 4), the effective create (5) and modify (6) times.
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
};
