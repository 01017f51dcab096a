// The core library's right-click menu of a chart view: a context that lists actions, each with
// its text, indent (the menu level) and check mark, and for a colour action the colour record
// that the program writes the picked colour into before it runs the action. Wrappers are made
// on a handle with setCCHandle and read inside an access bracket.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMObject.h"

enum TCMChartsRightClickMenuActionType : int32_t {
  ChartsRightClickMenuActionTypeDefault = 0,
  ChartsRightClickMenuActionTypeColor = 1
};

class TCMChartsRightClickMenuContext : public TCMObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/RightClickMenuContext.tbl"
#include "model/PropertyMembers.inc"
};

class TCMChartsRightClickMenuAction : public TCMObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/RightClickMenuAction.tbl"
#include "model/PropertyMembers.inc"
};

class TCMChartsRightClickMenuActionColorInfo : public TCMObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/RightClickMenuActionColorInfo.tbl"
#include "model/PropertyMembers.inc"
};
