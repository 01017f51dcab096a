/*
 * Turns the dashboard library's callback into calls of a workspace's event properties, and opens
 * links from dashboards. The constructor enters the object in a set of live workspaces before it
 * registers itself as the callback's user data, and the destructor takes it out. The callback
 * looks the pointer up there first, so a message for a destroyed workspace is dropped.
 */
#include "workspace/DVWorkspace.h"

#include "engine/LibDV.h"

#include <QDesktopServices>
#include <QUrl>

#include <mutex>
#include <set>

using namespace Qt::StringLiterals;

namespace {

std::set<const void*>& LiveWorkspaces()
{
  static std::set<const void*> live;
  return live;
}

} // namespace

// The library's callback is registered before the view context registers its own, as the
// handle is set before the context's part is made.
TDVWorkspace::TDVWorkspace(QObject* owner, TDeverirHandle DVWorkspaceHandle) : TVFContext(owner, DVWorkspaceHandle)
{
  LiveWorkspaces().insert(static_cast<const void*>(this));
  LibDV::dv_workspaceRegisterCallback(DVWorkspaceHandle, static_cast<void*>(this), DVWorkspaceCallback);
  OnActiveDiagramChange = nullptr;
}

TDVWorkspace::~TDVWorkspace() { LiveWorkspaces().erase(static_cast<const void*>(this)); }

// Only the address is compared, so a pointer to a destroyed object may be asked about.
bool TDVWorkspace::IsLiveWorkspace(const void* user) { return user && LiveWorkspaces().contains(user); }

void TDVWorkspace::HandleDVCallback(int32_t message, uint64_t param1, void* param2)
{
  switch (message) {
  case 0: {
    const auto* record = reinterpret_cast<const TDVEditObjectPropertyInfo*>(param1);
    if (record && OnEditDiagramObjectProperty) {
      // The handler gets a copy, so its fields stay the same if the library reuses the record
      // meanwhile.
      const TDVEditObjectPropertyInfo copy = *record;
      OnEditDiagramObjectProperty(copy);
    }
    break;
  }
  case 1:
    if (OnEndEditDiagramObjectProperty)
      OnEndEditDiagramObjectProperty();
    break;
  case 2:
    // The mode is the low 32 bits of param1: 0x100000002 gives 2.
    if (OnDiagramModeEnd)
      OnDiagramModeEnd(static_cast<int32_t>(param1 & 0xFFFFFFFFu), param2);
    break;
  case 3:
    if (OnOpenURL)
      OnOpenURL(reinterpret_cast<const char*>(param1));
    break;
  default:
    break;
  }
}

void DVWorkspaceCallback(void* userData, int32_t message, uint64_t param1, void* param2)
{
  if (TDVWorkspace::IsLiveWorkspace(userData))
    static_cast<TDVWorkspace*>(userData)->HandleDVCallback(message, param1, param2);
}

bool IsOpenableDashboardURL(const QString& url)
{
  const QUrl parsed(url, QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  return parsed.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !parsed.host().isEmpty();
}

bool OpenDashboardURL(const char* url)
{
  // A null url becomes an empty text, which has no scheme and is refused.
  const QString text = url ? QString::fromUtf8(url) : QString();
  return IsOpenableDashboardURL(text) && QDesktopServices::openUrl(QUrl(text, QUrl::StrictMode));
}
