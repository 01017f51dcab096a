/*
 * Keeps ThemeImages' rendered icons in a cache file between starts: opening begins the noting, and
 * either keeping or closing ends it.
 */
#include "icons/StoredThemeIcons.h"

#include "ThemeImages.h"

#include <QStandardPaths>
#include <QtDebug>

using namespace Qt::StringLiterals;

QString StoredThemeIconsFile()
{
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/deverir-dravent/rendered-icons"_s;
}

void OpenStoredThemeIcons() { ThemeImages::UseRenderedImageStore(StoredThemeIconsFile()); }

void KeepStoredThemeIcons()
{
  // A failed save only logs a warning; the noting stops either way.
  if (!ThemeImages::SaveRenderedImageStore())
    qWarning().noquote() << "The rendered icons could not be kept in" << StoredThemeIconsFile();
  ThemeImages::StopRenderedImageStore();
}

void CloseStoredThemeIcons() { ThemeImages::StopRenderedImageStore(); }
