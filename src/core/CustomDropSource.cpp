/*
 * Turns a form's items, text and files into one set of MIME data for a drag or the clipboard.
 * SetItems registers the items and keeps their ids, which CreateMimeData writes into the private
 * block. The destructor gives the ids back, so a block still on the clipboard afterwards finds no
 * objects.
 */
#include "core/CustomDropSource.h"

#include "core/CustomDragData.h"

#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

// Takes data; nothing goes to the clipboard when it offers nothing.
bool PlaceOnClipboard(QMimeData* data)
{
  // The clipboard takes ownership in setMimeData; on this path nobody else does, so the data is
  // deleted here.
  if (data->formats().isEmpty()) {
    delete data;
    return false;
  }
  QGuiApplication::clipboard()->setMimeData(data);
  return true;
}

} // namespace

TCustomDropSource::~TCustomDropSource() { ReleaseIds(); }

void TCustomDropSource::SetItems(const QList<void*>& items)
{
  // The old ids go first, or they would stay registered with nothing left to release them. The
  // items themselves are not owned.
  ReleaseIds();
  FItems = items;
  for (void* item : FItems)
    FIds.append(RegisterDragItem(item));
}

QMimeData* TCustomDropSource::CreateMimeData() const
{
  auto* data = new QMimeData;
  if (!FIds.isEmpty())
    data->setData(CustomDragFormat(), BuildCustomDragBlock(DragProcessTag(), CustomDropType, FIds));
  if (!Text.isEmpty())
    data->setText(Text);
  if (!Files.isEmpty()) {
    QList<QUrl> urls;
    for (const QString& file : Files)
      urls.append(QUrl::fromLocalFile(file));
    data->setUrls(urls);
  }
  return data;
}

Qt::DropAction TCustomDropSource::Execute(QObject* dragSource, Qt::DropActions actions) const
{
  // Not deleted here: Qt disposes of the drag object after exec, and the drag owns its MIME data.
  auto* drag = new QDrag(dragSource);
  drag->setMimeData(CreateMimeData());
  return drag->exec(actions);
}

bool TCustomDropSource::CopyToClipboard() const { return PlaceOnClipboard(CreateMimeData()); }

// The cut mark of both desktop families: one for any content, the other naming the files.
bool TCustomDropSource::CutToClipboard() const
{
  QMimeData* data = CreateMimeData();
  // Checked before the mark is added, because the mark is itself a format and would make an empty
  // source look filled.
  if (!data->formats().isEmpty()) {
    data->setData(QStringLiteral("application/x-kde-cutselection"), QByteArrayLiteral("1"));
    if (!Files.isEmpty()) {
      QByteArray files = QByteArrayLiteral("cut");
      for (const QString& file : Files)
        files += '\n' + QUrl::fromLocalFile(file).toEncoded();
      data->setData(QStringLiteral("x-special/gnome-copied-files"), files);
    }
  }
  return PlaceOnClipboard(data);
}


void TCustomDropSource::ReleaseIds()
{
  for (uint64_t id : FIds)
    UnregisterDragItem(id);
  // Cleared so that SetItems starts from an empty list and FIds matches what is registered.
  FIds.clear();
}
