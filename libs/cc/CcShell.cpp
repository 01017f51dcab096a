// The shell's lists and object URIs. The recent workspace files are the engine's (kept across
// runs); fetching them tells the program's observers that the list is ready to read again.
//
// Object URIs: the engine resolves no object from a URI and writes none for an object (it keeps
// no shared connections or cloud objects that a URI could name), so no object supports one and
// no URI is generated. A "deverir://" URI that names this program is taken and recorded like
// the command that opens it; any other text is refused with an error that says why, as is
// every URI asked for under a feature (the engine serves no on-premises cloud server).
#include "cc_exports.h"

#include "engine/EngineCallbacks.h"
#include "engine/EngineCommandManager.h"
#include "engine/EngineContext.h"
#include "engine/EngineNotifications.h"
#include "engine/EngineRecents.h"
#include "engine/EngineVectors.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcShellCommands, "deverir.engine.commands", QtWarningMsg)

const char* const NotOwnUriError = "The text is not a Deverir URI that Deverir Dravent can open.";
const char* const FeatureUriError = "The Deverir URI cannot be used for this feature.";

void ReportError(const char* message)
{
  if (const auto popError = Engine::Callbacks().PopError)
    popError(nullptr, 0, Engine::LocaliseText(QString::fromUtf8(message)).toUtf8().constData());
}

} // namespace

CC_EXPORT_obtainRecentChartsWorkspaces
{
  if (!workspaces)
    return;
  *workspaces = 0;
  if (Engine::ContextObject(context) == 0)
    return;
  *workspaces = Engine::PtrVectorCreate();
  for (const TDeverirHandle workspace : Engine::RecentChartsWorkspaces(context))
    Engine::PtrVectorAppend(*workspaces, workspace);
}

CC_EXPORT_addRecentChartsWorkspace
{
  return path && Engine::AddRecentChartsWorkspace(context, QString::fromUtf8(path));
}

CC_EXPORT_removeAllRecents
{
  if (Engine::RemoveAllRecents(context))
    Engine::NotificationPostToContext(context, "OrvantaRecentListFetched", Engine::ContextObject(context), nullptr);
}

CC_EXPORT_isSupportDeverirURI { return 0; }
CC_EXPORT_generateURI {}

CC_EXPORT_handleURIForFeatures
{
  (void)userInfo;
  if (Engine::ContextObject(context) == 0 || !uri)
    return 0;
  const QString text = QString::fromUtf8(uri).trimmed();
  if (!Engine::IsOwnProgramUri(text)) {
    ReportError(NotOwnUriError);
    return 0;
  }
  if (features && Engine::StrVectorCount(features) > 0) {
    ReportError(FeatureUriError);
    return 0;
  }
  qCInfo(lcShellCommands, "open object \"%s\": recorded, not carried out", qUtf8Printable(text));
  return 1;
}
