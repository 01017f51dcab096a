#include "cloud/EngineCloudShares.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudErrors.h"
#include "cloud/EngineCloudObjects.h"
#include "cloud/EngineCloudPending.h"
#include "services/EngineSnippetForm.h"
#include "sql/EngineConnectionStore.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "sql/EngineSnippets.h"
#include "sql/EngineTableOperations.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The stored object and its children without the properties that hold secrets, nor the flags
// that say such a secret is saved.
QJsonObject WithoutSecrets(QJsonObject json)
{
  const int32_t type = json.value(u"type"_s).toInt();
  QJsonObject properties = json.value(u"properties"_s).toObject();
  for (const QString& key : properties.keys()) {
    const int32_t property = key.toInt();
    if (!IsSecretProperty(type, property))
      continue;
    properties.remove(key);
    if (const int32_t flag = SecretSaveFlag(type, property); flag >= 0)
      properties.remove(QString::number(flag));
  }
  json.insert(u"properties"_s, properties);
  QJsonObject children = json.value(u"objects"_s).toObject();
  for (auto list = children.begin(); list != children.end(); ++list) {
    QJsonArray items = list.value().toArray();
    for (auto item = items.begin(); item != items.end(); ++item)
      *item = WithoutSecrets(item->toObject());
    list.value() = items;
  }
  if (!children.isEmpty())
    json.insert(u"objects"_s, children);
  return json;
}

// The single object of an upload, or nothing with its refusal as the thread's last error.
std::optional<TCloudUploadResult> UploadNewObject(const QString& cloudInstanceUuid, const QString& projectUuid,
                                                  const TCloudChange& change)
{
  const std::optional<QList<TCloudUploadResult>> results = UploadCloudChanges(cloudInstanceUuid, projectUuid, {change});
  if (!results || results->isEmpty())
    return std::nullopt;
  if (!results->first().Ok) {
    SetLastCloudErrorTicket(FileCloudError(results->first().Message));
    return std::nullopt;
  }
  return results->first();
}

// A new snippet object of the project with the values.
std::optional<TCloudUploadResult> UploadSnippetValues(const QString& cloudInstanceUuid, const QString& projectUuid,
                                                      const TSnippetValues& values)
{
  return UploadNewObject(cloudInstanceUuid, projectUuid,
                         {QString(), u"snippet"_s, values.Name, 0, SnippetFileText(values)});
}

// A new snippet saved into a project of a cloud account goes to the service first. A refusal for
// the plan's quota is told to the program as "DeverirCloudSaveFileQuotaExceeded" (the cloud as
// subject, the service's message as user information); any other refusal says why in error.
int32_t UploadSavedSnippet(TDeverirHandle context, TDeverirHandle snippet, TDeverirHandle project, QString& error,
                           TCloudSnippetObject& made)
{
  const TDeverirHandle cloud = ParentOf(project);
  const QString uuid = CloudInstanceUuidOf(cloud);
  if (uuid.isEmpty()) {
    error = u"The cloud account of the project is not known."_s;
    return CC_DESIGN_FORM_SAVE_FAILED;
  }
  // Saved as new, the snippet is the user's own even when it began as a duplicate of a preset.
  TSnippetValues values = ReadSnippetValues(snippet);
  values.IsPreset = false;
  if (const std::optional<TCloudUploadResult> result =
        UploadSnippetValues(uuid, ReadText(project, ProjectProp::CloudProjectUUID), values)) {
    made = {result->ObjectUuid, result->Revision};
    return CC_DESIGN_FORM_SAVE_OK;
  }
  const QString message = PeekCloudError(LastCloudErrorTicket());
  if (LastCloudFailureCode() == u"quota_exceeded"_s) {
    const QByteArray info = message.toUtf8();
    NotificationPostToContext(context, "DeverirCloudSaveFileQuotaExceeded", cloud, const_cast<char*>(info.constData()));
  } else {
    error = u"The snippet could not be saved to the project: %1"_s.arg(message);
  }
  return CC_DESIGN_FORM_SAVE_FAILED;
}

// An edited snippet of a cloud project waits for upload as its snippet file's text.
void KeepCloudSnippetChange(TDeverirHandle context, TDeverirHandle snippet)
{
  const TSnippetValues values = ReadSnippetValues(snippet);
  KeepCloudObjectChange(context, snippet, values.Name, SnippetFileText(values));
}

// The snippet values of a version's name and file text; false, with the reason as the thread's
// last cloud error, for a text that is no snippet.
bool CloudSnippetValues(const QString& name, const QByteArray& content, TSnippetValues& values)
{
  QString error;
  if (!ParseSnippetFile(content, values, error)) {
    SetLastCloudErrorTicket(
      FileCloudError(u"The cloud service's version of the snippet \"%1\" cannot be read: %2"_s.arg(name, error)));
    return false;
  }
  values.Name = name;
  return true;
}

// A save's result; a failed one leaves its reason as the thread's last cloud error.
bool CloudSnippetSaved(int32_t result, const QString& error)
{
  if (result == CC_DESIGN_FORM_SAVE_OK)
    return true;
  SetLastCloudErrorTicket(FileCloudError(error));
  return false;
}

// The snippet and its file take a version's name and file text.
bool TakeCloudSnippetContent(TDeverirHandle snippet, const QString& name, const QByteArray& content)
{
  TSnippetValues values;
  QString error;
  TDeverirHandle added = 0;
  return CloudSnippetValues(name, content, values) &&
         CloudSnippetSaved(SaveSnippetValues(values, ParentOf(snippet), snippet, added, error), error);
}

// The project's snippet of the service's object, its file in the project's folder; the one the
// project lists under the UUID when a save brought it first.
TDeverirHandle NewCloudSnippet(TDeverirHandle project, const QString& objectUuid, const QString& name,
                               const QByteArray& content)
{
  TSnippetValues values;
  QString error;
  TDeverirHandle saved = 0;
  return CloudSnippetValues(name, content, values) &&
             CloudSnippetSaved(SaveCloudSnippetValues(values, project, objectUuid, 0, saved, error), error)
           ? saved
           : 0;
}

const bool SavedSnippetsUploaded = (SetCloudSnippetHooks(&UploadSavedSnippet, &KeepCloudSnippetChange), true);

// The keeper of snippets' deletes: a cloud project's snippet leaves through the service, the
// user's own ones are left to the ordinary delete.
std::optional<bool> DeleteKeptSnippet(TDeverirHandle context, TDeverirHandle snippet, QString& error)
{
  if (!ReadPlain<bool>(snippet, SnippetProp::IsCloudObject).value_or(false))
    return std::nullopt;
  return DeleteSnippetFromItsProject(context, snippet, error);
}

const bool CloudSnippetDeleteKept =
  (RegisterObjectKeeperOperations(ObjectTypeNumber::Snippet, {&DeleteKeptSnippet, nullptr}), true);

namespace S = SnippetProp;
const bool SnippetKindTold =
  (RegisterCloudSyncKind({u"snippet"_s,
                          ObjectTypeNumber::Snippet,
                          {ProjectProp::Snippets, S::IsCloudObject, S::CloudObjectUUID, S::CloudRevision,
                           S::CloudSyncStatus, S::CloudExistInServer, S::CloudModifiedUser, S::CloudModifiedUserUUID,
                           S::CloudModifiedUnixTimestamp, S::ModifyTime},
                          &TakeCloudSnippetContent, &NewCloudSnippet, &PostSnippetsFetched}),
   true);

} // namespace

QJsonObject ConnectionWithoutSecrets(TDeverirHandle server)
{
  const QJsonObject stored = ConnectionToJson(server);
  return stored.isEmpty() ? stored : WithoutSecrets(stored);
}

std::optional<TCloudUploadResult> UploadConnectionCopy(const QString& cloudInstanceUuid, const QString& projectUuid,
                                                       TDeverirHandle server)
{
  const QJsonObject settings = ConnectionWithoutSecrets(server);
  if (settings.isEmpty()) {
    SetLastCloudErrorTicket(FileCloudError(u"The connection to copy is not known."_s));
    return std::nullopt;
  }
  return UploadNewObject(cloudInstanceUuid, projectUuid,
                         {QString(), u"connection"_s, ObjectNameOf(server), 0,
                          QJsonDocument(settings).toJson(QJsonDocument::Compact)});
}

std::optional<TCloudUploadResult> UploadSnippetCopy(const QString& cloudInstanceUuid, const QString& projectUuid,
                                                    TDeverirHandle snippet)
{
  if (ObjectTypeOf(snippet) != ObjectTypeNumber::Snippet) {
    SetLastCloudErrorTicket(FileCloudError(u"The snippet to copy is not known."_s));
    return std::nullopt;
  }
  const TSnippetValues values = ReadSnippetValues(snippet);
  if (values.IsPreset) {
    SetLastCloudErrorTicket(FileCloudError(u"The preset snippet \"%1\" cannot be copied."_s.arg(values.Name)));
    return std::nullopt;
  }
  return UploadSnippetValues(cloudInstanceUuid, projectUuid, values);
}

// A cloud project's snippet leaves the service before it leaves here, so that the next sync does
// not bring it back; one the service never had only leaves the pending uploads.
bool DeleteSnippetFromItsProject(TDeverirHandle context, TDeverirHandle snippet, QString& error)
{
  if (!ReadPlain<bool>(snippet, SnippetProp::IsCloudObject).value_or(false))
    return DeleteSnippet(context, snippet, error);
  const TDeverirHandle project = ParentOf(snippet);
  const QString uuid = CloudInstanceUuidOf(ParentOf(project));
  if (const int32_t revision = ReadPlain<int32_t>(snippet, SnippetProp::CloudRevision).value_or(0); revision > 0) {
    if (!IsCloudSignedIn(uuid)) {
      error = u"Sign in to the cloud account to delete \"%1\"."_s.arg(ReadText(snippet, SnippetProp::Name));
      return false;
    }
    if (!DeleteCloudObject(uuid, ReadText(project, ProjectProp::CloudProjectUUID),
                           ReadText(snippet, SnippetProp::CloudObjectUUID), revision)) {
      error = PeekCloudError(LastCloudErrorTicket());
      return false;
    }
  }
  DropCloudSyncItem(context, snippet);
  return DeleteSnippet(context, snippet, error);
}

} // namespace Engine
