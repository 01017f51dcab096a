// Where single objects live: a holder's file, the key under which its settings are kept, and a
// workspace's snapshot pictures.
#include "model/EngineChartsWorkspace.h"
#include "sql/EngineConnectionStore.h"
#include "store/EngineContext.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineMongoDbObjects.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "scene/EngineSnapshots.h"
#include "store/EngineTexts.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

void SetAnswer(char** out, const QString& text)
{
  if (out)
    *out = text.isEmpty() ? nullptr : DuplicateText(text.toUtf8());
}

// The file behind a connection: an SQLite connection's database, a document folder; nothing
// for a connection to a server.
QString ServerFile(TDeverirHandle server)
{
  if (ServerKindOfType(ObjectTypeOf(server)) == TServerKind::MongoDb)
    return MongoDbDocumentFolder(server);
  TConnectionSettings settings;
  QString error;
  return ServerKindOfType(ObjectTypeOf(server)) == TServerKind::Sqlite &&
             ServerConnectionSettings(server, QString(), settings, error)
           ? settings.DatabasePath
           : QString();
}

QString HolderFile(TDeverirHandle context, TDeverirHandle holder)
{
  const int32_t type = ObjectTypeOf(holder);
  // The user's settings and connections lie in one folder; the local project is its file.
  if (holder == ContextObject(context))
    return QFileInfo(ConnectionStoreFile()).path();
  if (holder == ContextLocalProjectOf(context))
    return ConnectionStoreFile();
  if (IsServerType(type))
    return ServerFile(holder);
  // An SQLite database: the attached one's own file, the main one's the connection's.
  if (type == ObjectTypeNumber::Schema_SQLITE) {
    const QString file = ReadText(holder, SqliteProp::SchemaFile);
    return file.isEmpty() ? ServerFile(ServerOf(holder)) : file;
  }
  return {};
}

} // namespace

void ObtainFilePath(TDeverirHandle context, TDeverirHandle hCMHolder, char** path)
{
  SetAnswer(path, ContextObject(context) && hCMHolder ? HolderFile(context, hCMHolder) : QString());
}

// The connection store keeps each object's settings under its connection by this path.
void ObtainRegKey(TDeverirHandle context, TDeverirHandle hCMBase, char** key)
{
  SetAnswer(key, ObjectKeyPath(context, hCMBase));
}

void ObtainSnapshotPath(TDeverirHandle context, TDeverirHandle hCMBase, int32_t snapshotType, char** path)
{
  const bool isWorkspace = ContextObject(context) && ObjectTypeOf(hCMBase) == ChartsType::Workspace;
  const QString file = isWorkspace ? ReadText(hCMBase, WorkspaceProp::Path) : QString();
  SetAnswer(path, WorkspaceSnapshotPath(file, snapshotType));
}

} // namespace Engine
