// The theme icons a start rendered up to its first window, kept in the user's cache folder, so
// that the next start shows them without searching the icon themes or rendering their files
// again. Only a cache: a file that cannot be read is rendered anew, one that cannot be written
// costs the next start that time. Icons rendered later are not kept: the file stays the size of
// what a start needs.
#pragma once

#include <QString>

QString StoredThemeIconsFile();
// From now on the icons rendered are noted; those of the last start are used where still valid.
void OpenStoredThemeIcons();
// Writes the icons the start used when it rendered any, and notes no more.
void KeepStoredThemeIcons();
// Notes no more, writing nothing (a start that ended before its first window).
void CloseStoredThemeIcons();
