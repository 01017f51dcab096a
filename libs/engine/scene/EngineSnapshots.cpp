#include "scene/EngineSnapshots.h"

#include "scene/EngineDashboard.h"
#include "scene/EngineDiagramPainter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

constexpr int32_t ThumbnailType = 1;
constexpr int32_t PreviewType = 2;

// The sizes the pictures are laid out at; the program scales them to what it shows. Each is drawn
// at twice its pixels, so that it stays sharp on a screen of two device pixels per logical pixel.
constexpr QSize ChartPictureSize(320, 200);
constexpr QSize PreviewPictureSize(800, 500);
constexpr int PictureDensity = 2;

QString SnapshotFolder()
{
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/deverir-dravent/snapshots"_s;
}

QString Hashed(const QString& text)
{
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// The colours a dark snapshot is drawn in: the dark theme's plot and text.
DiagramPainter::TTheme DarkTheme()
{
  DiagramPainter::TTheme theme;
  theme.Dark = true;
  theme.Background = QColor(0x28, 0x28, 0x28);
  theme.Foreground = QColor(0xF0, 0xF0, 0xF0);
  return theme;
}

// The dark picture lies beside the light one.
QString DarkPicturePath(const QString& lightPath) { return lightPath.chopped(4) + u"-dark.png"_s; }

// The picture of the theme the program shows (told through dv_setThemeStyle).
QString ShownPicturePath(const QString& lightPath)
{
  return lightPath.isEmpty() || DashboardThemeStyle() != DVChartThemeStyleDark ? lightPath
                                                                                : DarkPicturePath(lightPath);
}

// The text of a picture that names what it was drawn of.
constexpr auto DrawnOfKey = "Drawn-Of";

QString DrawnOf(const QString& key) { return key.isEmpty() ? QString() : Hashed(key); }

// Each picture is replaced whole, so that a reader never sees half of one.
bool WritePicture(const QString& path, const TChartScene& scene, const QSize& size,
                  const DiagramPainter::TTheme& theme, const QString& key)
{
  if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
    return false;
  QImage image(size * PictureDensity, QImage::Format_ARGB32_Premultiplied);
  image.fill(theme.Background);
  if (!key.isEmpty())
    image.setText(QLatin1StringView(DrawnOfKey), DrawnOf(key));
  {
    QPainter painter(&image);
    painter.scale(PictureDensity, PictureDensity);
    DiagramPainter::PaintScene(painter, QRectF(QPointF(0, 0), QSizeF(size)), scene, theme);
  }
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

// A snapshot in both themes, so that the program shows the one of its theme, even after a switch.
bool WritePictures(const QString& lightPath, const TChartScene& scene, const QSize& size, const QString& key = {})
{
  const bool light = WritePicture(lightPath, scene, size, DiagramPainter::PrintTheme(), key);
  return WritePicture(lightPath.isEmpty() ? lightPath : DarkPicturePath(lightPath), scene, size, DarkTheme(),
                      key) &&
         light;
}

QString LightWorkspacePath(const QString& workspaceFile, int32_t snapshotType)
{
  if (workspaceFile.isEmpty() || (snapshotType != ThumbnailType && snapshotType != PreviewType))
    return {};
  const QString absolute = QFileInfo(workspaceFile).absoluteFilePath();
  return SnapshotFolder() + u'/' + Hashed(absolute) +
         (snapshotType == ThumbnailType ? u"/workspace-thumbnail.png"_s : u"/workspace-preview.png"_s);
}

QString LightChartPath(const QString& workspaceFile, const QString& chartName)
{
  if (workspaceFile.isEmpty() || chartName.isEmpty())
    return {};
  const QString absolute = QFileInfo(workspaceFile).absoluteFilePath();
  return SnapshotFolder() + u'/' + Hashed(absolute) + u"/chart-"_s + Hashed(chartName) + u".png"_s;
}

} // namespace

QString WorkspaceSnapshotPath(const QString& workspaceFile, int32_t snapshotType)
{
  return ShownPicturePath(LightWorkspacePath(workspaceFile, snapshotType));
}

QString ChartSnapshotPath(const QString& workspaceFile, const QString& chartName)
{
  return ShownPicturePath(LightChartPath(workspaceFile, chartName));
}

bool IsChartSnapshotOf(const QString& path, const QString& key)
{
  QImageReader reader(path);
  return !QFileInfo::exists(path) || reader.text(QLatin1StringView(DrawnOfKey)) == DrawnOf(key);
}

bool WriteChartSnapshot(const QString& workspaceFile, const QString& chartName, const TChartScene& scene,
                        bool firstChart, const QString& key)
{
  // The chart's own picture comes last: once it is new, so are the workspace's it goes into.
  bool written = true;
  if (firstChart) {
    written = WritePictures(LightWorkspacePath(workspaceFile, ThumbnailType), scene, ChartPictureSize);
    written = WritePictures(LightWorkspacePath(workspaceFile, PreviewType), scene, PreviewPictureSize) && written;
  }
  return WritePictures(LightChartPath(workspaceFile, chartName), scene, ChartPictureSize, key) && written;
}

} // namespace Engine
