/*
 * Shows a modal folder dialog and hands the chosen folders back through paths. The flags decide
 * which dialog is used, what it lists and whether several folders can be picked, while empty texts
 * leave the dialog's own defaults. The result is true only when the dialog was accepted; otherwise
 * paths is left empty.
 */
#include "theme/FolderPicker.h"

#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QTreeView>

bool PickFolders(const QString& defaultFolder, QStringList& paths, unsigned char flags, const QString& title,
                 const QString& fileNameLabel, const QString& okButtonLabel, QWidget* parent)
{
  paths.clear();
  QFileDialog dialog(parent ? parent : QApplication::activeWindow());
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Several folders can be picked only in Qt's own dialog, and only its side bar can be
  // emptied; the desktop's dialog serves every other case.
  const bool multiSelect = flags & pfAllowMultiSelect;
  QFileDialog::Options options = QFileDialog::ShowDirsOnly;
  if (multiSelect || (flags & pfHidePinnedPlaces))
    options |= QFileDialog::DontUseNativeDialog;
  if (flags & pfNoDereferenceLinks)
    options |= QFileDialog::DontResolveSymlinks;
  dialog.setOptions(options);
  if (flags & pfForceShowHidden)
    dialog.setFilter(dialog.filter() | QDir::Hidden | QDir::System);
  if (flags & pfHidePinnedPlaces)
    dialog.setSidebarUrls({});
  if (!title.isEmpty())
    dialog.setWindowTitle(title);
  if (!defaultFolder.isEmpty())
    dialog.setDirectory(defaultFolder);
  if (!fileNameLabel.isEmpty())
    dialog.setLabelText(QFileDialog::FileName, fileNameLabel);
  if (!okButtonLabel.isEmpty())
    dialog.setLabelText(QFileDialog::Accept, okButtonLabel);
  if (multiSelect) {
    // Directory mode lets the views select a single folder, so their selection mode is widened by
    // hand. This relies on multi-select having forced Qt's own dialog above, as a desktop dialog
    // has no such child views to change.
    for (auto* view : dialog.findChildren<QAbstractItemView*>())
      if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  }
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // An accepted dialog that reports no files still returns true with paths empty, so test the list
  // before taking its first entry.
  const QStringList chosen = dialog.selectedFiles();
  if (multiSelect)
    paths = chosen;
  else if (!chosen.isEmpty())
    paths.append(chosen.first());
  return true;
}
