#include "core/CustomDropTarget.h"

#include "core/CustomDragData.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

// Qt answers hasText() for bare URLs too; a text is only what was offered as text.
bool OffersText(const QMimeData* data) { return data->hasFormat(QStringLiteral("text/plain")); }

} // namespace

bool TCustomDropTarget::HasValidFormat(const QMimeData* data)
{
  return data && (data->hasFormat(CustomDragFormat()) || OffersText(data) || data->hasUrls());
}

bool TCustomDropTarget::ReadData(const QMimeData* data)
{
  Clear();
  if (!data)
    return false;
  ReadFiles(data);
  bool read = false;
  if (OffersText(data)) {
    Text = data->text();
    read = true;
  }
  return ReadItems(data) || read;
}

void TCustomDropTarget::Clear()
{
  Items.clear();
  CustomDropType = -1;
  Text.clear();
  Files.clear();
}

int TCustomDropTarget::PasteFromClipboard()
{
  Items.clear();
  Files.clear();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data)
    return 0;
  ReadFiles(data);
  return ReadItems(data) ? 1 : 0;
}

// Ids that are no longer registered (their source is gone) are skipped.
bool TCustomDropTarget::ReadItems(const QMimeData* data)
{
  TCustomDragBlock block;
  if (!data->hasFormat(CustomDragFormat()) ||
      !ReadCustomDragBlock(data->data(CustomDragFormat()), DragProcessTag(), block))
    return false;
  CustomDropType = block.CustomDropType;
  for (uint64_t id : block.Ids)
    if (void* item = FindDragItem(id))
      Items.append(item);
  return true;
}

void TCustomDropTarget::ReadFiles(const QMimeData* data)
{
  for (const QUrl& url : data->urls())
    if (url.isLocalFile())
      Files.append(url.toLocalFile());
}
