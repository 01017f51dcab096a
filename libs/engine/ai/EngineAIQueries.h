// Saved AI Actions: named requests for the AI assistant, listed in a project's AI query list.
//
// Each action is a JSON file of the data folder ($XDG_DATA_HOME/deverir-dravent/AIActions/),
// named after it ("<name>.json"). A name that could leave the folder or hide the file (a path
// separator, a NUL character, "..", a leading dot, surrounding spaces) or an empty one is refused
// with a message that says why. Files are written whole and atomically; a file that cannot be read
// is reported (file and place), left as it is and never saved over.
//
// The actions of a cloud project are kept by its cloud service instead, where the project's other
// members see them: a new or changed one is kept as a pending upload of the cloud accounts
// (cloud/EngineCloudPending.h, kind "aiAction", its content the file's text), sent at once when
// the account is signed in and at the next upload otherwise, a conflict when it changed on the
// service meanwhile; the sync brings the service's actions down into the project, and a delete is
// done only once the service took it. Their names are unique within the project.
//
// Every change (save, rename, pin, delete) posts "ProjectObjectListFetched" with the AI query type
// as user information: the program refills its list of the project's actions and then tells the
// lists showing them ("ProjectObjectListCached").
//
// Threads: any thread; changes to the folder and the list are serialised.
#pragma once

#include "ObjectTypes.h"
#include "cc_engine.h"
#include "sql/EngineServers.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>

namespace Engine {

namespace AIQueryProp {
#define DEVERIR_PROPERTY_TABLE "properties/files/FileProperties.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/files/AIAssistantQuery.tbl"
#include "PropertyConstants.inc"
} // namespace AIQueryProp

// An action's cloud state, which the engine keeps for itself: the program reads an action as no
// cloud object.
namespace AIQueryCloudProp {
inline constexpr int32_t IsCloudObject = 1000, ObjectUuid = 1001, Revision = 1002, SyncStatus = 1003,
                         ExistInServer = 1004, ModifiedUser = 1005, ModifiedUserUuid = 1006, ModifiedTime = 1007;
} // namespace AIQueryCloudProp

// What a saved action holds, apart from where it is kept. The sets are bit sets (bit n = member n).
struct TAIQueryValues {
  QString Name;
  QString Request;
  bool Pinned = false;
  int32_t QueryType = 0;
  int32_t ResultType = 0;
  uint8_t UseCases = 0;
  uint16_t InputTypes = 0;
  // What the action's place keeps with it (a table fill's fields and records): texts, lists of
  // texts and flags. A pointer into the program's current objects is never kept.
  QJsonObject ExtraInfo;
  bool operator==(const TAIQueryValues&) const = default;
};

void RegisterAIQueryTypes();

// The folder of the saved actions (not made).
QString AIQueryFolder();
// False with the reason when the name cannot be an action's.
[[nodiscard]] bool CheckAIQueryName(const QString& name, QString& error);

// Lists the folder's actions in the project: an action still there keeps its handle. The files
// that can be read are listed even when others cannot: false then, with an error naming each file
// that could not be read and why.
[[nodiscard]] bool FetchProjectAIQueries(TDeverirHandle project, QString& error);
// Tells the program that the project's list of actions changed.
void PostAIQueriesFetched(TDeverirHandle context, TDeverirHandle project);
// An action's values as its object holds them.
TAIQueryValues ReadAIQueryValues(TDeverirHandle query);
// The texts, lists of texts and flags of a variant map value, as JSON; other entries are left out.
QJsonObject AIQueryExtraInfoJson(TDeverirHandle value);

// Writes a new action's file and lists it; nil with the reason when the name is refused, taken or
// the file cannot be written.
TDeverirHandle AddAIQuery(TDeverirHandle context, TDeverirHandle project, const TAIQueryValues& values,
                          QString& error);
// Writes the action's file again with the values (its name included: a new name moves the file).
[[nodiscard]] bool UpdateAIQuery(TDeverirHandle context, TDeverirHandle query, const TAIQueryValues& values,
                                 QString& error);
[[nodiscard]] bool RenameAIQuery(TDeverirHandle context, TDeverirHandle query, const QString& name, QString& error);
[[nodiscard]] bool PinAIQuery(TDeverirHandle context, TDeverirHandle query, bool pinned, QString& error);
// Removes the action's file and the action.
[[nodiscard]] bool DeleteAIQuery(TDeverirHandle context, TDeverirHandle query, QString& error);

// The file's text for the values, and the values of a file's text: false with the reason when the
// text is no action.
QByteArray AIQueryFileText(const TAIQueryValues& values);
[[nodiscard]] bool ParseAIQueryFile(const QByteArray& text, TAIQueryValues& values, QString& error);

} // namespace Engine
