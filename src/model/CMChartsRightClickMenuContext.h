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
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/RightClickMenuContext.tbl"
#include "PropertyEnumerators.inc"
  };

  uint32_t ActionsCount() { return readListCount(pnActions); }
  TDeverirHandle GetAction(int64_t index) { return readObject(pnActions, index); }
};

class TCMChartsRightClickMenuAction : public TCMObject {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/RightClickMenuAction.tbl"
#include "PropertyEnumerators.inc"
  };

  QString Description() { return GetStringProperty(pnDescription); }
  int32_t Indent() { return GetIntProperty(pnIndent); }
  bool Checked() { return GetBoolProperty(pnChecked); }
  TCMChartsRightClickMenuActionType ActionType()
  {
    return TCMChartsRightClickMenuActionType(GetIntProperty(pnActionType));
  }
  TDeverirHandle Info() { return GetObjectProperty(pnInfo); }
};

class TCMChartsRightClickMenuActionColorInfo : public TCMObject {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/charts/RightClickMenuActionColorInfo.tbl"
#include "PropertyEnumerators.inc"
  };

  int32_t R() { return GetIntProperty(pnR); }
  void SetR(int32_t value) { SetIntProperty(pnR, value); }
  int32_t G() { return GetIntProperty(pnG); }
  void SetG(int32_t value) { SetIntProperty(pnG, value); }
  int32_t B() { return GetIntProperty(pnB); }
  void SetB(int32_t value) { SetIntProperty(pnB, value); }
  // An opacity from 0 to 1.
  double A() { return GetDoubleProperty(pnA); }
};
