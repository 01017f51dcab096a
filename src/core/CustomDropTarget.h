// What a form reads from a drop or the clipboard: the private items of this process with their
// kind, a text, local files, and the virtual files of a drop: contents offered without a local
// path (a file of a web page or a mail), named and read into memory streams the target owns only
// by the drop itself, so that reading a drag while it moves stays cheap.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QBuffer;
class QMimeData;

// One virtual file of a drop: its name and its whole content positioned at 0.
struct TVirtualFile {
  QString Name;
  std::unique_ptr<QBuffer> Stream;
};

class TCustomDropTarget {
public:
  TCustomDropTarget();
  ~TCustomDropTarget();
  TCustomDropTarget(const TCustomDropTarget&) = delete;
  TCustomDropTarget& operator=(const TCustomDropTarget&) = delete;

  QList<void*> Items;
  int32_t CustomDropType = -1;
  QString Text;
  QStringList Files;
  std::vector<TVirtualFile> VirtualFiles;

  // Whether the data offers anything a target reads.
  static bool HasValidFormat(const QMimeData* data);
  // Clears, then reads the items, the text and the local files; true when items or a text were
  // read (files alone do not count). Virtual files are left to the drop.
  bool ReadData(const QMimeData* data);
  // What a drop does before its target acts when it uses virtual files: reads the data, then the
  // virtual files with their names and contents. Their names alone do not change the result.
  bool Drop(const QMimeData* data);
  void Clear();
  // Reads the items and files of the clipboard (not its text or virtual files); non-zero when
  // items were read.
  int PasteFromClipboard();

private:
  bool ReadItems(const QMimeData* data);
  void ReadFiles(const QMimeData* data);
  void ReadVirtualFiles(const QMimeData* data);
};
