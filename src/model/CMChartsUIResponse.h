// A question that the core library asks the user (a notification carries its handle) and its
// answers. Short-lived wrappers: the workspace window reads the response inside one read
// bracket, and each action through one action wrapper whose handle it sets per action. Not
// registered; no row in the object-type table.
#pragma once

#include "model/CMObject.h"

class TCMChartsUIResponse : public TCMObject {
public:
  enum TProperty : int32_t {
    pnResponseType = 0, // the core library's code of the kind of question
    pnTitle = 1,
    pnChartObj = 2, // the charts object the question is about
    pnMessage = 3,
    pnCheckBoxMessage = 4, // the text of an optional check box
    pnCheckBoxDefault = 5,
    pnURL = 6,
    pnDefaultActionIndex = 7,
    pnActions = 8, // TCMChartsUIResponseAction objects
  };

  int32_t ResponseType() { return GetIntProperty(pnResponseType); }
  QString Title() { return GetStringProperty(pnTitle); }
  TDeverirHandle ChartObj() { return GetObjectProperty(pnChartObj); }
  QString Message() { return GetStringProperty(pnMessage); }
  QString CheckBoxMessage() { return GetStringProperty(pnCheckBoxMessage); }
  bool CheckBoxDefault() { return GetBoolProperty(pnCheckBoxDefault); }
  QString URL() { return GetStringProperty(pnURL); }
  int32_t DefaultActionIndex() { return GetIntProperty(pnDefaultActionIndex); }
  uint32_t ActionsCount() { return GetListCountProperty(pnActions); }
  TDeverirHandle GetAction(int64_t index) { return readObject(pnActions, index); }
};

class TCMChartsUIResponseAction : public TCMObject {
public:
  enum TProperty : int32_t {
    pnDescription = 0, // the button caption
  };

  QString Description() { return GetStringProperty(pnDescription); }
};
