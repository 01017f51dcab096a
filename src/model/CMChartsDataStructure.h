// The data-structure setting of a data source's table, view or document collection: which of its
// fields are taken and how nested arrays are flattened. Short-lived wrappers that a designer
// makes on a handle from the core library, reads inside its own bracket and frees; they are not
// registered and have no row in the object-type table.
#pragma once

#include "PropertyNumbers.h"
#include "engine/CMChartsTypes.h"
#include "model/CMObject.h"

class TCMChartsDataStructureSetting : public TCMObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/DataStructureSetting.tbl"
#include "model/PropertyMembers.inc"

  TDeverirHandle PreviewDataset() { return readVariantRef(pnPreviewDataset); }
};

class TCMChartsDataStructureField : public TCMObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/DataStructureField.tbl"
#include "model/PropertyMembers.inc"
};

class TCMChartsDataStructureFieldActionSetting : public TCMObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/DataStructureFieldActionSetting.tbl"
#include "model/PropertyMembers.inc"
};
