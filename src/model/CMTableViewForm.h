// The table viewer's form service and its statement history. TCMTableViewForm is the form's
// own wrapper (TCMForm); the history wrappers are made by the table viewer for the handles it
// reads from HistoryItems and GetHistoryItem. Every getter and setter runs inside a bracket
// that the caller holds.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMForm.h"
#include "model/CMObject.h"

#include <QStringList>

class TCMTableViewForm : public TCMForm {
public:
  // The table viewer's property numbers.
#define DEVERIR_PROPERTY_TABLE "properties/tableview/TableViewForm.tbl"
#include "model/PropertyMembers.inc"

  // Every element, in order; empty (never nil) without filter profiles.
  QStringList GetFilterProfileNameList() { return StringListProperty(FilterProfileNameList); }
  bool isFieldHavingForeignKey(int64_t columnIndex) { return readBool(FieldHavingForeignKey, columnIndex); }
  QStringList GetAppliedFilterFields() { return StringListProperty(AppliedFilterFields); }
  TDeverirHandle GetShortcutVariant() { return readVariantRef(ShortcutVariant); }

private:
  QStringList StringListProperty(int32_t propertyEnum);
};

// What a statement of the history did.
enum TCMTableViewHistoryQueryType : int32_t {
  hqtUnknown = 0,
  hqtSelect = 1,
  hqtInsert = 2,
  hqtUpdate = 3,
  hqtDelete = 4,
};

class TCMTableViewHistoryItems : public TCMObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/tableview/TableViewHistoryItems.tbl"
#include "model/PropertyMembers.inc"
};

class TCMTableViewHistoryItem : public TCMObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/tableview/TableViewHistoryItem.tbl"
#include "model/PropertyMembers.inc"
};
