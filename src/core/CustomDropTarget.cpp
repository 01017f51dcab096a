#include "core/CustomDropTarget.h"

#include "core/CustomDragData.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QMimeDatabase>
#include <QSet>
#include <QUrl>

namespace {

// Qt answers hasText() for bare URLs too; a text is only what was offered as text.
bool OffersText(const QMimeData* data) { return data->hasFormat(QStringLiteral("text/plain")); }

// The formats of a drop that carry a file's content: the known types of files, apart from those
// that describe the drag itself (its text, its links, its markup, a colour). Private formats of
// other programs are not files.
QStringList ContentFormats(const QMimeData* data)
{
  static const QSet<QString> dragFormats = {QStringLiteral("text/plain"), QStringLiteral("text/uri-list"),
                                            QStringLiteral("text/html"), QStringLiteral("application/x-color")};
  const QMimeDatabase types;
  QStringList formats;
  for (const QString& format : data->formats())
    if (!dragFormats.contains(format) && types.mimeTypeForName(format).isValid())
      formats.append(format);
  return formats;
}

// The names of the links that lead to no local file: the last part of each one's path, or its
// host when the path has none.
QStringList RemoteNames(const QMimeData* data)
{
  QStringList names;
  for (const QUrl& url : data->urls())
    if (!url.isLocalFile() && url.isValid()) {
      const QString name = QFileInfo(url.path()).fileName();
      names.append(name.isEmpty() ? url.host() : name);
    }
  return names;
}

// The i-th content's name: the i-th remote link's, else one its type suggests.
QString VirtualFileName(const QStringList& remoteNames, qsizetype i, const QString& format)
{
  if (i < remoteNames.size() && !remoteNames[i].isEmpty())
    return remoteNames[i];
  const QString suffix = QMimeDatabase().mimeTypeForName(format).preferredSuffix();
  return suffix.isEmpty() ? QStringLiteral("untitled") : QStringLiteral("untitled.") + suffix;
}

} // namespace

TCustomDropTarget::TCustomDropTarget() = default;
TCustomDropTarget::~TCustomDropTarget() = default;

bool TCustomDropTarget::HasValidFormat(const QMimeData* data)
{
  return data && (data->hasFormat(CustomDragFormat()) || OffersText(data) || data->hasUrls() ||
                  !ContentFormats(data).isEmpty());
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

bool TCustomDropTarget::Drop(const QMimeData* data)
{
  const bool read = ReadData(data);
  if (data)
    ReadVirtualFiles(data);
  return read;
}

void TCustomDropTarget::Clear()
{
  Items.clear();
  CustomDropType = -1;
  Text.clear();
  Files.clear();
  VirtualFiles.clear();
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

// Each content is fetched once and kept as it came, in a stream at its start.
void TCustomDropTarget::ReadVirtualFiles(const QMimeData* data)
{
  const QStringList remoteNames = RemoteNames(data);
  const QStringList formats = ContentFormats(data);
  for (qsizetype i = 0; i < formats.size(); ++i) {
    auto stream = std::make_unique<QBuffer>();
    stream->setData(data->data(formats[i]));
    stream->open(QIODevice::ReadOnly);
    VirtualFiles.push_back({VirtualFileName(remoteNames, i, formats[i]), std::move(stream)});
  }
}
