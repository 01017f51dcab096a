// The common base of the objects of a charts workspace (data sources, charts, dashboards,
// dashboard charts, parameters and objects of kinds this version does not know), and the
// wrapper of those unknown objects.
//
// The wrappers hold no model data of their own: every value is a core-library property read by
// number inside a bracket that the caller holds. What they add are caches for the workspace's
// object list and information pane, filled by fetchProperties; the workspace window sets the
// state caches below itself (from the charts-workspace facade) before it fetches or when an
// object is selected. The caches are plain fields: a reader on another thread must not read
// them while fetchProperties runs.
#pragma once

#include "PropertyNumbers.h"
#include "engine/CMChartsTypes.h"
#include "model/CMBase.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

class TCMChartsObject : public TCMBase {
public:
  // The warning text of changes not yet applied.
  QString FPending_Cache;
  // Why the object is invalid.
  QString FError_Cache;
  // Whether this version can read the object, and why not.
  TCMJsonForwardCompatibleState FCompatibleState_Cache = JsonForwardCompatibleStateCompatible;
  QString FIncompatibleError_Cache;

  // The times as local "yyyy-mm-dd hh:nn:ss" texts (empty for none) and the remarks; empty here.
  virtual QString GetCreateTime();
  virtual QString GetModifyTime();
  virtual QString GetRemarks();
  QString CreateTime() { return GetCreateTime(); }
  QString ModifyTime() { return GetModifyTime(); }
  QString Remarks() { return GetRemarks(); }

protected:
  // Every string of a list property in index order.
  QStringList ReadStringList(int32_t listProperty);
  // The strings of a list property joined by ", "; empty for an empty list.
  QString ReadJoinedList(int32_t listProperty);
  // A Unix-time property as local time text; empty for 0.
  QString ReadTimeText(int32_t timeProperty);
  // A text property with its line breaks (CR, LF, CR LF or LF CR) made CR LF.
  QString ReadRemarks(int32_t remarksProperty);
  // The information pane's status lines, named by the image indexes of their icons: pending
  // changes, error, then partial or full incompatibility.
  void getStatusInfo(TCMInfoLines& AInfo);
  // The cached string of a registered field (the times that the core library describes as
  // numbers): true and the text for the given keys, false for any other.
  static bool FormatCachedString(int32_t objectEnum, TCMFieldPointer objectPointer, std::initializer_list<int32_t> keys,
                                 QString& HandledString);
};

// Image indexes of the status icons, which name the status lines of the information pane.
constexpr int32_t ChartsStatusPendingImageIndex = 371;
constexpr int32_t ChartsStatusErrorImageIndex = 167;
constexpr int32_t ChartsStatusPartlyIncompatibleImageIndex = 229;
constexpr int32_t ChartsStatusFullyIncompatibleImageIndex = 496;

// An object whose kind this version does not know.
class TCMChartsUnknownObject : public TCMChartsObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/UnknownObject.tbl"
#include "model/PropertyMembers.inc"

  QString FObjectTypeDisplayName_Cache;

  void fetchProperties() override;
  // Only the full-incompatibility line, with the explanation.
  void getObjectInfo(TCMInfoLines& AInfo) override;
  QString GetObjectTypeString() override;
};
