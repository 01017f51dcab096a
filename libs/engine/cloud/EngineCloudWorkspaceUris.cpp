/*
 * Makes URIs for charts workspaces of cloud projects and opens the workspace that such a URI
 * names. Both directions name a cloud through the same function, so a URI made for an instance
 * finds that instance again by plain text comparison. Opening parses the URI, looks for the cloud
 * among the user's own, then leaves the opening to the jump code; a failure on the way is shown as
 * a URI error and answered with false.
 */
#include "cloud/EngineCloudWorkspaceUris.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudErrors.h"
#include "cloud/EngineCloudJumps.h"
#include "cloud/EngineCloudObjects.h"
#include "model/EngineChartsWorkspace.h"
#include "sql/EngineConnectionUris.h"
#include "store/EngineCallbacks.h"
#include "store/EngineCommandManager.h"
#include "store/EngineObjectStore.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

constexpr QStringView WorkspaceUriHost = u"workspace";
constexpr QStringView PublicCloudUriName = u"public";

// The service's UUIDs as a URI may carry them: letters, digits, dashes and underscores.
bool IsWorkspaceUriUuid(const QString& text)
{
  // A slash does not match, so an accepted UUID stays one segment of the path; an empty text fails
  // because at least one character is needed.
  static const QRegularExpression uuid(u"^[A-Za-z0-9_-]{1,64}$"_s);
  return uuid.match(text).hasMatch();
}

// How a URI names the cloud: "public", or the private cloud's address.
QString UriCloudName(const QString& cloudInstanceUuid)
{
  if (cloudInstanceUuid == QLatin1StringView(PublicCloudInstanceUuid))
    return PublicCloudUriName.toString();
  // An instance that is not found gives an empty name, which the maker of a URI takes as a reason
  // to make none.
  const std::optional<TCloudInstance> instance = CloudInstanceOf(cloudInstanceUuid);
  return instance ? instance->Address : QString();
}

// The user's own cloud that the URI's name stands for; empty when none is set up here.
QString CloudInstanceNamedInUri(const QString& name)
{
  for (const TDeverirHandle hCloud : ListedCloudObjects()) {
    // The comparison is exact, so case, port and a trailing slash of an address count. An empty
    // name could match an instance without one; the caller refuses an empty cloud before it comes
    // here.
    const QString uuid = CloudInstanceUuidOf(hCloud);
    if (!uuid.isEmpty() && UriCloudName(uuid) == name)
      return uuid;
  }
  return {};
}

// Returns false so that a caller can show the reason and leave in one statement.
bool RefuseWorkspaceUri(const QString& message)
{
  ShowUriError(message);
  return false;
}

} // namespace

QString CloudWorkspaceUri(TDeverirHandle workspace, const QString& scheme)
{
  if (!workspace || ObjectTypeOf(workspace) != ChartsType::Workspace ||
      !ReadPlain<bool>(workspace, WorkspaceProp::IsCloudObject).value_or(false))
    return {};
  const QString objectUuid = ReadText(workspace, WorkspaceProp::CloudObjectUUID);
  // The project and the cloud are sought among the ancestors, and a workspace lacking either ends
  // with an empty text at the check below.
  const TDeverirHandle project = AncestorOf(workspace, TAncestorKind::Project);
  const QString projectUuid = project ? ReadText(project, ProjectProp::CloudProjectUUID) : QString();
  const QString cloud = UriCloudName(CloudInstanceUuidOf(AncestorOf(workspace, TAncestorKind::Cloud)));
  // A workspace made here that waits for its first upload has no UUID of the service yet.
  if (!IsWorkspaceUriUuid(objectUuid) || !IsWorkspaceUriUuid(projectUuid) || cloud.isEmpty())
    return {};
  QUrlQuery query;
  query.addQueryItem(u"cloud"_s, cloud);
  query.addQueryItem(u"name"_s, ReadText(workspace, WorkspaceProp::Name));
  QUrl url;
  // An empty scheme stands for the program's usual one.
  url.setScheme(scheme.isEmpty() ? u"deverir"_s : scheme);
  url.setUserName(u"bi"_s);
  url.setHost(WorkspaceUriHost.toString());
  url.setPath(u'/' + projectUuid + u'/' + objectUuid);
  url.setQuery(query);
  return url.toString(QUrl::FullyEncoded);
}

bool IsCloudWorkspaceUri(const QString& uri)
{
  // Only scheme and host decide; path and query are left for the opening to judge, so a malformed
  // URI still gets its own error message.
  const QString text = uri.trimmed();
  return IsOwnProgramUri(text) && QUrl(text).host().compare(WorkspaceUriHost, Qt::CaseInsensitive) == 0;
}

bool OpenCloudWorkspaceUri(TDeverirHandle context, const QString& uri)
{
  const QUrl url(uri.trimmed(), QUrl::StrictMode);
  // "/p1/o1" loses its first slash and splits into "p1" and "o1"; a trailing slash would give a
  // third, empty part and be refused. The size is tested before the parts are indexed, and that
  // order must stay.
  const QStringList parts = url.path().mid(1).split(u'/');
  const QString cloud = QUrlQuery(url).queryItemValue(u"cloud"_s, QUrl::FullyDecoded);
  if (!url.isValid() || parts.size() != 2 || !IsWorkspaceUriUuid(parts[0]) || !IsWorkspaceUriUuid(parts[1]) ||
      cloud.isEmpty())
    return RefuseWorkspaceUri(u"The Deverir URI does not name a BI workspace of a cloud project."_s);
  const QString cloudInstanceUuid = CloudInstanceNamedInUri(cloud);
  // The text is localised before the cloud's name is put in, so the lookup sees the pattern with
  // its %1.
  if (cloudInstanceUuid.isEmpty())
    return RefuseWorkspaceUri(LocaliseText(u"The BI workspace is in the cloud \"%1\", which is not one of your cloud "
                                           u"accounts. Add it in Manage Cloud and sign in to open the workspace."_s)
                                .arg(cloud));
  // The reason is fetched through the last error ticket right after the failure, before another
  // cloud call can replace it.
  if (!JumpOpenCloudWorkspace(context, cloudInstanceUuid, parts[0], parts[1]))
    return RefuseWorkspaceUri(RetrieveCloudError(LastCloudErrorTicket()));
  return true;
}

} // namespace Engine
