/*
 * Passes requests to open a workspace to the installed handler, or records them while there is
 * none.
 */
#include "shell/ShellWorkspaceRequests.h"

namespace {

TWorkspaceRequestHandler& Handler()
{
  static TWorkspaceRequestHandler handler;
  return handler;
}

QList<TWorkspaceRequest>& Recorded()
{
  static QList<TWorkspaceRequest> requests;
  return requests;
}

} // namespace

// Installing a handler does not replay recorded requests; TakeRecordedWorkspaceRequests has to
// fetch them.
void SetWorkspaceRequestHandler(TWorkspaceRequestHandler handler) { Handler() = std::move(handler); }

QList<TWorkspaceRequest> TakeRecordedWorkspaceRequests() { return std::exchange(Recorded(), {}); }

void RequestWorkspace(const TWorkspaceRequest& request)
{
  // Neither file nor object: {"", 0, 5} is dropped despite its FollowUp.
  if (request.Path.isEmpty() && request.Workspace == 0)
    return;
  if (Handler())
    Handler()(request);
  else
    Recorded().append(request);
}

void OpenStartupWorkspaceForm(const QString& path) { RequestWorkspace({path, 0, 0}); }
