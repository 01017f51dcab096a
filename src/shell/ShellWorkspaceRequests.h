// Where the shell sends its requests to open a workspace: the start page's open of a workspace
// file or object, and the core library's jumps. The workspace window installs the handler that
// carries them out; until it does, each request is kept, so nothing the user asked for is lost
// and the requests can be looked at. Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QList>
#include <QString>

#include <functional>

struct TWorkspaceRequest {
  QString Path;                 // the workspace file; empty for a workspace object
  TDeverirHandle Workspace = 0; // the workspace object; nil for a file
  TDeverirHandle FollowUp = 0;  // what to show once it is open; nil for nothing
  bool operator==(const TWorkspaceRequest&) const = default;
};

using TWorkspaceRequestHandler = std::function<void(const TWorkspaceRequest& request)>;

// Installs (or, with an empty handler, removes) the handler that opens workspaces.
void SetWorkspaceRequestHandler(TWorkspaceRequestHandler handler);
// The requests made while no handler was installed, in order; the list is emptied.
QList<TWorkspaceRequest> TakeRecordedWorkspaceRequests();

// Opens the workspace file in a workspace window. An empty path asks for nothing.
void OpenStartupWorkspaceForm(const QString& path);
// Opens a workspace file or object in the current workspace window, the core library's jumps.
void RequestWorkspace(const TWorkspaceRequest& request);
