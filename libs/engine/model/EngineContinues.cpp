/*
 * Keeps the tabs to continue with as jump objects below the context's top object and writes them
 * to a JSON file. AddContinue records one jump for each call, SaveContinues turns the recorded
 * jumps into file entries, and RemoveAllContinues empties the list without touching the file.
 * Saving leaves the recorded list as it is. Without a top object for the context, all three do
 * nothing.
 */
#include "model/EngineContinues.h"

#include "model/EngineChartsWorkspace.h"
#include "model/EngineJumpDescriptions.h"
#include "sql/EngineConnectionStore.h"
#include "store/EngineContext.h"
#include "store/EngineDataFiles.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"
#include "cc_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The file of the charts workspace that holds the object; empty for any other object.
QString WorkspaceFileOf(TDeverirHandle object)
{
  // The walk starts at the object itself, so a workspace yields its own path, and it ends when an
  // object has no parent.
  for (; object; object = ParentOf(object))
    if (ObjectTypeOf(object) == ChartsType::Workspace)
      return ReadText(object, WorkspaceProp::Path);
  return {};
}

QJsonObject ContinueToJson(TDeverirHandle context, TDeverirHandle jump)
{
  const TDeverirHandle object = ReadHandle(jump, JumpProp::HolderPath);
  QJsonObject entry{{u"name"_s, ReadText(jump, JumpProp::Name)},
                    {u"path"_s, ObjectKeyPath(context, object)},
                    {u"objectType"_s, ObjectTypeOf(object)},
                    {u"formType"_s, ReadPlain<int32_t>(jump, JumpProp::FormType).value_or(0)},
                    {u"formLevel"_s, ReadPlain<int32_t>(jump, JumpProp::FormLevel).value_or(0)}};
  // The key is left out, not written empty, for an object outside a charts workspace.
  if (const QString file = WorkspaceFileOf(object); !file.isEmpty())
    entry.insert(u"workspace"_s, file);
  return entry;
}

} // namespace

QString ContinuesFile() { return EngineDataFolder() + u"/continues.json"_s; }

void AddContinue(TDeverirHandle context, const char* name, TDeverirHandle hCMObject, int32_t formType,
                 int32_t formLevel)
{
  const TDeverirHandle top = ContextObject(context);
  if (!top || !ObjectExists(hCMObject))
    return;
  RegisterJumpTypes();
  TObjectWriter list(top);
  TObjectWriter jump(list.NewChild(ContextProp::Continues, int32_t(TObjectType::JumpContinue)));
  jump.Set(JumpProp::Name, QString::fromUtf8(name ? name : ""));
  // The jump only refers to the object, which may be gone by the time the list is saved;
  // SaveContinues checks for that.
  jump.Set(JumpProp::HolderPath, THandleRef{hCMObject});
  jump.Set(JumpProp::SerializedObjectType, ObjectTypeOf(hCMObject));
  jump.Set(JumpProp::FormType, formType);
  jump.Set(JumpProp::FormLevel, formLevel);
}

void RemoveAllContinues(TDeverirHandle context)
{
  if (const TDeverirHandle top = ContextObject(context)) {
    TObjectWriter list(top);
    RemoveAllObjects(context, list.Accessor(), ContextProp::Continues, false);
  }
}

// An object gone since it was recorded is left out; a file that cannot be written leaves the
// one of the last save.
void SaveContinues(TDeverirHandle context)
{
  const TDeverirHandle top = ContextObject(context);
  if (!top)
    return;
  // With nothing recorded the array stays empty and is still written, so the tabs of an earlier
  // save do not come back.
  QJsonArray tabs;
  for (const TDeverirHandle jump : ReadChildren(top, ContextProp::Continues))
    if (ObjectExists(ReadHandle(jump, JumpProp::HolderPath)))
      tabs.append(ContinueToJson(context, jump));
  const QString path = ContinuesFile();
  QDir().mkpath(QFileInfo(path).absolutePath());
  // QSaveFile writes to a temporary file that replaces the old one only in commit.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(QJsonDocument(QJsonObject{{u"version"_s, 1}, {u"tabs"_s, tabs}}).toJson());
    file.commit();
  }
}

} // namespace Engine
