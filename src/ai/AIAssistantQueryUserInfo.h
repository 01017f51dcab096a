// What a host hands the Ask-AI popover about the place it runs in, and what a run of a saved AI
// Action sends of it: the inputs of the SQL editor and of a designer, made as the core library's
// variants in increasing order of their kinds, and the first code block of a run's answer.
#pragma once

#include "engine/CCConnType.h"
#include "model/CMAIAssistantQuery.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <memory>

class TCMSchema;

// The configuration chosen and the object the run is for. A copy carries every field of the
// place's own class; the schema wrapper is borrowed from the registry.
class TAIAssistantQueryUserInfo {
public:
  virtual ~TAIAssistantQueryUserInfo() = default;
  virtual std::unique_ptr<TAIAssistantQueryUserInfo> Clone() const
  {
    return std::make_unique<TAIAssistantQueryUserInfo>(*this);
  }

  QString ConfigUUID;
  TDeverirHandle UsingObjectHandle = 0;
};

// A script editor: its schema, whole text, last selection, an error and its server.
class TAIAssistantQueryUserInfo_SQLEditor : public TAIAssistantQueryUserInfo {
public:
  std::unique_ptr<TAIAssistantQueryUserInfo> Clone() const override
  {
    return std::make_unique<TAIAssistantQueryUserInfo_SQLEditor>(*this);
  }

  TCMSchema* CMSchema = nullptr;
  QString Error;
  QString FullText;
  QString SelectedText;
  int64_t SelectionLength = 0;
  TCCConnType ServerConnType = ccUnknown;
  int32_t ServerServiceProvider = 0;
  QString ServerVersionStr;
};

// A designer: the designed object's schema, whether it is new, its definition and its server.
class TAIAssistantQueryUserInfo_GeneralDesign : public TAIAssistantQueryUserInfo {
public:
  std::unique_ptr<TAIAssistantQueryUserInfo> Clone() const override
  {
    return std::make_unique<TAIAssistantQueryUserInfo_GeneralDesign>(*this);
  }

  TCMSchema* CMSchema = nullptr;
  bool IsNewForm = false;
  QString OriginalDDL;
  TCCConnType ServerConnType = ccUnknown;
  int32_t ServerServiceProvider = 0;
  QString ServerVersionStr;
};

// Input kind to variant; the caller releases the values (FreeAIQueryInputs) after the run.
using TAIQueryInputs = QMap<int32_t, TDeverirHandle>;

// The inputs of the query's input types that the editor supplies. A conversion names its target
// (convertTarget: the chosen database type and version) as the server.
TAIQueryInputs AIQueryInputsOfSQLEditor(const TAIAssistantQueryUserInfo_SQLEditor& info,
                                        TCMAIAssistantQueryInputTypeSet inputTypes, bool isConvert,
                                        const QString& convertTarget);
// The inputs of the query's input types that the designer supplies, and always whether the object
// is new.
TAIQueryInputs AIQueryInputsOfGeneralDesign(const TAIAssistantQueryUserInfo_GeneralDesign& info,
                                            TCMAIAssistantQueryInputTypeSet inputTypes);
void FreeAIQueryInputs(TAIQueryInputs& inputs);

// The text with every line break CR LF, as the result editors and the hosts take it.
QString CrLfLineBreaks(QString text);

// The first code block of the answers of a run's session, its line breaks CR LF; empty for none.
QString ObtainFirstCodeBlock(TDeverirHandle session);
