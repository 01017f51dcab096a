// The folder the program loads its sibling libraries from: the folder of its own executable,
// never the working folder or the system search path, so a planted library is not picked up.
#pragma once

#include <QString>

QString LibraryFolder();
// Tests load the libraries of a prepared folder; an empty path returns to the executable's.
void SetLibraryFolder(const QString& folder);
