// Charts workspaces of cloud projects named by URIs of this program, for the project's members:
//
//   deverir://bi@workspace/<projectUuid>/<objectUuid>?cloud=<cloud>&name=<name>
//
// <cloud> is "public" for the public cloud, else the private cloud's address ("https://host:port");
// <name> is the workspace's name when the URI was made, for the reader's eyes only. Opening such a
// URI opens the workspace from the user's own account of that cloud; a URI never adds a cloud,
// never reaches an address the user has not set up, and a cloud that is not signed in is asked to
// be signed in to first. A workspace on this computer only (a file) has no such URI: nobody else
// could open it.
//
// Threads: making a URI, any thread; opening one waits for the service: callers use workers.
#pragma once

#include "cc_engine.h"

#include <QString>

namespace Engine {

// The URI of a charts workspace of a cloud project; empty for anything else.
QString CloudWorkspaceUri(TDeverirHandle workspace, const QString& scheme);
// Whether the text is a URI of this program that names a cloud workspace (well formed or not).
bool IsCloudWorkspaceUri(const QString& uri);
// Opens the workspace the URI names in the running program; false, with the reason shown through
// the program's error callback, when it cannot be.
bool OpenCloudWorkspaceUri(TDeverirHandle context, const QString& uri);

} // namespace Engine
