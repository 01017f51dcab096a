// What a click in the hover window of a script editor asks of the form that hosts the editor,
// and the kinds of database object the hover window tells apart.
#pragma once

#include "core/DeverirOptions.h"

#include "DeverirAbi.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>

class TEEAutoCompleteMemo;

enum class TEEEvent {
  eeMainObjectActionNameNeeded,
  eeFixWithAIClicked,
  eeDBObjectClicked,
  eeDDLClicked,
  eeObjectActionMenuClicked,
  eeMainObjectActionClicked,
};

// An answer the host gives at once or later, on the main thread.
using TEEStringCallback = std::function<void(const QString& value)>;

// ExtraInfo of eeMainObjectActionNameNeeded (the name of the object's main action, empty for
// none) and eeDDLClicked (the object's DDL). An identifier the editor knows by name only (no
// object) names its table or view, and its schema where the script wrote one; the DDL is read in
// the editor's scope. OnFailure, where set, takes the reason a DDL could not be read.
struct TEEEventStringRequest {
  TDeverirHandle ObjectHandle = 0;
  TEEStringCallback Callback;
  QString SchemaName;
  QString ObjectName;
  bool IsView = false;
  TEEStringCallback OnFailure;
};

// ExtraInfo of eeFixWithAIClicked: the issue and the statement that holds it.
struct TEEEventFixWithAI {
  QString ErrorMessage;
  int64_t Position = 0;
  int64_t SQLLength = 0;
};

// ExtraInfo of eeObjectActionMenuClicked (where the menu opens) and eeMainObjectActionClicked
// (ScreenPos 0, 0).
struct TEEEventObjectActionMenu {
  TDeverirHandle ObjectHandle = 0;
  QPoint ScreenPos;
  int64_t IdentStartPos = 0;
};

// ExtraInfo of eeDBObjectClicked: the path element's object.
struct TEEEventDBObject {
  TDeverirHandle ObjectHandle = 0;
};

// The host's handler: true when it handled the event, false to leave it to the default handling.
using TEEEventsHandler = std::function<bool(TEEAutoCompleteMemo* sender, TEEEvent event, void* extraInfo)>;
// What a hover panel raises, bound to its editor.
using TEEPanelEventHandler = std::function<bool(TEEEvent event, void* extraInfo)>;

enum THoveredInfoPanelStyle : uint8_t { hipsPathLabelClickable = 1 };
using THoveredInfoPanelStyles = uint8_t;

// The kinds of object the hover window offers actions for.
enum class THoverObjectKind { Other, Schema, Table, View, MaterializedView, TableField };
THoverObjectKind HoverObjectKindOf(TDeverirHandle object);

// The name of the object's main action under an option's value; empty where there is none.
QString HoverActionName(THoverObjectKind kind, TCodeInsightAction action);
