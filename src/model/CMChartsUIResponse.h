// A question that the core library asks the user (a notification carries its handle) and its
// answers. Short-lived wrappers: the workspace window reads the response inside one read
// bracket, and each action through one action wrapper whose handle it sets per action. Not
// registered; no row in the object-type table.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMObject.h"

class TCMChartsUIResponse : public TCMObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/UIResponse.tbl"
#include "model/PropertyMembers.inc"
};

class TCMChartsUIResponseAction : public TCMObject {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/UIResponseAction.tbl"
#include "model/PropertyMembers.inc"
};
