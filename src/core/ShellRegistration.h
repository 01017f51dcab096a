// Registers the program with the desktop for the current user: as an application that opens
// workspace files (".qbi", ".qcharts") and as the handler of the "deverir", "deverir+biworkspace"
// and "deverirbi" URL schemes, whose links it receives as "-uri" followed by the link.
//
// Each registration writes the entries of the settings store under "SOFTWARE\Classes\" and the
// desktop's own files below $XDG_DATA_HOME: desktop entries in "applications" and the workspace
// file types in "mime/packages". Without force, the commands already there (another program's
// or an older copy's) are kept; names and type lists are always rewritten. Nothing is removed.
// Each answers true when the settings and the desktop's files are all in place. Main thread.
#pragma once

#include <QString>

// "DeverirDravent3.exe": the name of the application's key and of its "Open with" entries.
QString GetRegisteredExeName();
// "Deverir Dravent 3".
QString GetFriendlyAppName();

bool RegisterOpenWithList(bool force);
bool RegisterUrlProtocols(bool force);

// One argument of a desktop entry's Exec line that passes text through unchanged: quoted, with
// the characters the desktop would interpret escaped.
QString DesktopExecArgument(const QString& text);
