// What a form drags or copies: its items in the private format with their kind, a text and
// files. The items stay registered, and so readable by a target of this process, while the
// source lives.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <Qt>

#include <cstdint>

class QMimeData;
class QObject;

class TCustomDropSource {
public:
  TCustomDropSource() = default;
  ~TCustomDropSource();
  TCustomDropSource(const TCustomDropSource&) = delete;
  TCustomDropSource& operator=(const TCustomDropSource&) = delete;

  void SetItems(const QList<void*>& items);
  const QList<void*>& Items() const { return FItems; }
  int32_t CustomDropType = 0;
  QString Text;
  QStringList Files;

  // The formats on offer: the private block when there are items, the text when there is one,
  // the files as URLs.
  QMimeData* CreateMimeData() const;
  // Runs the drag from dragSource; the drop action the target took.
  Qt::DropAction Execute(QObject* dragSource, Qt::DropActions actions) const;
  // True when at least one format went to the clipboard.
  bool CopyToClipboard() const;
  // As CopyToClipboard, marked for the desktop's file managers as cut: the files are to be moved
  // when pasted.
  bool CutToClipboard() const;

private:
  void ReleaseIds();

  QList<void*> FItems;
  QList<uint64_t> FIds;
};
