// The theme icons the program rendered, kept between runs in the user's cache folder, so that a
// start shows the icons it showed last time without searching the icon themes or rendering their
// files again. Only a cache: a file that cannot be read is rendered anew, one that cannot be
// written costs the next start that time.
#pragma once

#include <QString>

QString StoredThemeIconsFile();
// From now on the icons rendered are kept; those of the last run are used where still valid.
void OpenStoredThemeIcons();
// Writes what was rendered since the file was read or last written.
void SaveStoredThemeIcons();
// Writes, and keeps nothing more.
void CloseStoredThemeIcons();
