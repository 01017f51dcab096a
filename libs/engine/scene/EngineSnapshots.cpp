#include "scene/EngineSnapshots.h"

#include "scene/EngineDiagramPainter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

constexpr int32_t ThumbnailType = 1;
constexpr int32_t PreviewType = 2;

// The sizes the pictures are drawn at; the program scales them to what it shows.
constexpr QSize ChartPictureSize(320, 200);
constexpr QSize PreviewPictureSize(800, 500);

QString SnapshotFolder()
{
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/deverir-dravent/snapshots"_s;
}

QString Hashed(const QString& text)
{
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Each picture is replaced whole, so that a reader never sees half of one.
bool WritePicture(const QString& path, const TChartScene& scene, const QSize& size)
{
  if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
    return false;
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  const DiagramPainter::TTheme theme = DiagramPainter::PrintTheme();
  image.fill(theme.Background);
  {
    QPainter painter(&image);
    DiagramPainter::PaintScene(painter, QRectF(QPointF(0, 0), QSizeF(size)), scene, theme);
  }
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

} // namespace

QString WorkspaceSnapshotPath(const QString& workspaceFile, int32_t snapshotType)
{
  if (workspaceFile.isEmpty() || (snapshotType != ThumbnailType && snapshotType != PreviewType))
    return {};
  const QString absolute = QFileInfo(workspaceFile).absoluteFilePath();
  return SnapshotFolder() + u'/' + Hashed(absolute) +
         (snapshotType == ThumbnailType ? u"/workspace-thumbnail.png"_s : u"/workspace-preview.png"_s);
}

QString ChartSnapshotPath(const QString& workspaceFile, const QString& chartName)
{
  if (workspaceFile.isEmpty() || chartName.isEmpty())
    return {};
  const QString absolute = QFileInfo(workspaceFile).absoluteFilePath();
  return SnapshotFolder() + u'/' + Hashed(absolute) + u"/chart-"_s + Hashed(chartName) + u".png"_s;
}

bool WriteChartSnapshot(const QString& workspaceFile, const QString& chartName, const TChartScene& scene,
                        bool firstChart)
{
  bool written = WritePicture(ChartSnapshotPath(workspaceFile, chartName), scene, ChartPictureSize);
  if (firstChart) {
    written = WritePicture(WorkspaceSnapshotPath(workspaceFile, ThumbnailType), scene, ChartPictureSize) && written;
    written = WritePicture(WorkspaceSnapshotPath(workspaceFile, PreviewType), scene, PreviewPictureSize) && written;
  }
  return written;
}

} // namespace Engine
