// What a form reads from a drop or the clipboard: the private items of this process with their
// kind, a text and local files.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class QMimeData;

class TCustomDropTarget {
public:
  QList<void*> Items;
  int32_t CustomDropType = -1;
  QString Text;
  QStringList Files;

  // Whether the data offers anything a target reads.
  static bool HasValidFormat(const QMimeData* data);
  // Clears, then reads; true when items or a text were read (files alone do not count).
  bool ReadData(const QMimeData* data);
  void Clear();
  // Reads the items and files of the clipboard (not its text); non-zero when items were read.
  int PasteFromClipboard();

private:
  bool ReadItems(const QMimeData* data);
  void ReadFiles(const QMimeData* data);
};
