// The folder chooser behind every browse-for-folder button: the desktop's directory dialog with
// the caller's texts, answering the chosen folders.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Flag bits of PickFolders.
enum TPickFolderFlag : unsigned char {
  pfHidePinnedPlaces = 1,   // no places in the side bar
  pfNoDereferenceLinks = 2, // a link to a folder is answered as the link itself
  pfForceShowHidden = 4,    // hidden folders are listed
  pfAllowMultiSelect = 8,   // several folders; all are answered
};

// True when the user confirmed; paths then holds the chosen folders in selection order (one
// without pfAllowMultiSelect). Empty texts keep the dialog's own; a null parent makes the active
// window the owner.
bool PickFolders(const QString& defaultFolder, QStringList& paths, unsigned char flags, const QString& title,
                 const QString& fileNameLabel, const QString& okButtonLabel, QWidget* parent);
