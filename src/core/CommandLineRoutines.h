// What a command line names that other parts of the program act on: a workspace file to open,
// and the URIs the shell may open on the program's behalf.
#pragma once

#include <QString>
#include <QStringList>

// The workspace file, as an absolute path, that a command line of one ".qbi" or ".qcharts" path
// names; empty for any other command line. It opens in a workspace window, at start or when a
// later start hands it over.
QString WorkspacePathOfCommandLine(const QStringList& arguments);

// Whether the shell may open a URI that the core library says belongs to another program: only
// web addresses (http, https) go out, so that no other handler, this program included, runs
// from a command line.
bool IsShellOpenableUri(const QString& uri);
