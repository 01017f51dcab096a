// A BI workspace file (charts workspace) as object lists show it before it is opened: a file
// object with its icon and type text by cloud state, its list columns and ordering, and what the
// program needs to know about the file: whether it is external or a sample, its version text,
// its target directory, the objects in it that this version does not know, and whether this
// version can use it. The workspace window sets the compatibility caches; this class only
// initialises and shows them.
#pragma once

#include "PropertyNumbers.h"
#include "engine/CMChartsTypes.h"
#include "model/CMFile.h"
#include "model/CMFileProperties.h"

class TCMChartsWorkspace : public TCMFile, public TCMFileProperties {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/ChartsWorkspace.tbl"
#include "model/PropertyMembers.inc"

  TCMChartsWorkspace();

  QString FWorkspaceVersionStr_Cache;
  TCMJsonForwardCompatibleState FCompatibleState_Cache = JsonForwardCompatibleStateCompatible;
  QString FIncompatibleError_Cache;

  // Local 42; in the cloud 61 in conflict, 87 pending, 94 otherwise.
  int32_t GetImageIndex() override;
  QString GetImage64Str() override; // "CHARTS_64"
  bool GetCanRename() override;
  // "BI Workspace", followed by " (Conflict)" or " (Pending)" for such a cloud object.
  QString GetObjectTypeString() override;
  void fetchProperties() override;
  QString getDetailViewValue(TLvMainColumn ALvMainColumn) override;
  // 0 against anything but a BI workspace; texts in natural order.
  int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn) override;
  // The compatibility line (partly or fully incompatible, with the explanation), then the
  // general lines.
  void getObjectInfo(TCMInfoLines& AInfo) override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
};
