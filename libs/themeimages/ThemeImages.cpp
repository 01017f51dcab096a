#include "ThemeImages.h"

#include "IconThemeCache.h"
#include "ThemeDrawings.h"
#include "RenderedImageStore.h"
#include "ProductInfo.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTextStream>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace ThemeImages {

namespace {

using enum TImageModule;
using enum TImageGlyph;

constexpr TImageRow TableRows[] = {
#define DEVERIR_IMAGE(module, key, iconName, glyph, size) TImageRow{module, key, iconName, glyph, size},
#include "ImageTable.inc"
#undef DEVERIR_IMAGE
};

// The themes searched, in order: the explicit theme first, then what it inherits, then the
// fallbacks every desktop has.
constexpr QStringView LightThemes[] = {u"Papirus", u"breeze", u"Adwaita", u"hicolor"};
constexpr QStringView DarkThemes[] = {u"Papirus-Dark", u"breeze-dark", u"Papirus", u"Adwaita", u"hicolor"};

struct TThemeDir {
  QString Name;
  QString Path;
  int Size = 0;
  bool Scalable = false;
  // The sizes its pictures are drawn for: a scalable directory's MinSize to MaxSize, a threshold
  // directory's Size give or take its Threshold, a fixed one's Size alone.
  int MinSize = 0;
  int MaxSize = 0;
};

struct TTheme {
  QStringList Inherits;
  QList<TThemeDir> Dirs;
  // The theme's icon cache when it is up to date: the lookup then asks the file system nothing.
  std::shared_ptr<const TIconThemeCache> Cache;
};

QStringList IconBaseDirs()
{
  QStringList dirs{QDir::homePath() + u"/.icons"_s};
  dirs += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"icons"_s, QStandardPaths::LocateDirectory);
  return dirs;
}

// What index.theme says of one directory.
struct TDirEntry {
  int Size = 0;
  bool Scalable = false;
  bool Threshold = false;
  std::optional<int> MinSize;
  std::optional<int> MaxSize;
  int ThresholdSize = 2;
  bool OtherScale = false;
};

// index.theme: the directory list, each directory's size and type, and the inherited themes.
// Directories of a scale other than 1 hold the same pictures for denser screens; an SVG is drawn
// at the size asked anyway, so they are skipped, and so are directories the theme lists but does
// not install (most of hicolor's), which could never hold an icon: the icon cache lists the
// installed ones, else each is looked for.
TTheme ReadTheme(const QString& root)
{
  QFile file(root + u"/index.theme"_s);
  TTheme theme;
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return theme;
  if (auto cache = std::make_shared<const TIconThemeCache>(root); cache->IsValid())
    theme.Cache = std::move(cache);
  QStringList directories;
  QHash<QString, TDirEntry> entries;
  QString group;
  TDirEntry* entry = nullptr;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      group = line.mid(1, line.size() - 2);
      entry = group == u"Icon Theme"_s ? nullptr : &entries[group];
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0 || line.startsWith(u'#'))
      continue;
    const QStringView key = QStringView(line).left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    if (!entry) {
      if (key == u"Inherits")
        theme.Inherits = value.split(u',', Qt::SkipEmptyParts);
      else if (key == u"Directories")
        directories = value.split(u',', Qt::SkipEmptyParts);
    } else if (key == u"Size") {
      entry->Size = value.toInt();
    } else if (key == u"Type") {
      entry->Scalable = value == u"Scalable"_s;
      entry->Threshold = value == u"Threshold"_s;
    } else if (key == u"MinSize") {
      entry->MinSize = value.toInt();
    } else if (key == u"MaxSize") {
      entry->MaxSize = value.toInt();
    } else if (key == u"Threshold") {
      entry->ThresholdSize = value.toInt();
    } else if (key == u"Scale") {
      entry->OtherScale = value != u"1"_s;
    }
  }
  const QStringList cached = theme.Cache ? theme.Cache->Directories() : QStringList();
  const QSet<QString> installed(cached.cbegin(), cached.cend());
  for (const QString& dir : directories) {
    const TDirEntry found = entries.value(dir);
    const QString path = root + u'/' + dir;
    if (found.OtherScale || !(theme.Cache ? installed.contains(dir) : QFileInfo(path).isDir()))
      continue;
    // A scalable directory without bounds serves every size, as its pictures were drawn to scale.
    const int least = found.Scalable    ? found.MinSize.value_or(1)
                      : found.Threshold ? found.Size - found.ThresholdSize
                                        : found.Size;
    const int most = found.Scalable    ? found.MaxSize.value_or(std::numeric_limits<int>::max())
                     : found.Threshold ? found.Size + found.ThresholdSize
                                       : found.Size;
    theme.Dirs.append(TThemeDir{dir, path, found.Size, found.Scalable, least, most});
  }
  return theme;
}

class TIconLookup {
public:
  QString Find(const QString& iconName, int pixelSize, bool dark)
  {
    std::lock_guard lock(FMutex);
    const QString key = iconName + u'|' + QString::number(pixelSize) + u'|' + QString::number(dark);
    if (const auto it = FFound.constFind(key); it != FFound.cend())
      return *it;
    QString path;
    for (const QString& themeName : SearchOrder(dark)) {
      path = FindInTheme(Theme(themeName), iconName, pixelSize);
      if (!path.isEmpty())
        break;
    }
    FFound.insert(key, path);
    return path;
  }

private:
  const TTheme& Theme(const QString& name)
  {
    if (const auto it = FThemes.constFind(name); it != FThemes.cend())
      return *it;
    TTheme theme;
    for (const QString& base : IconBaseDirs()) {
      const QString root = base + u'/' + name;
      if (QFileInfo::exists(root + u"/index.theme"_s)) {
        theme = ReadTheme(root);
        break;
      }
    }
    return *FThemes.insert(name, theme);
  }

  QStringList SearchOrder(bool dark)
  {
    QStringList order;
    QStringList pending;
    for (const QStringView name :
         dark ? std::span<const QStringView>(DarkThemes) : std::span<const QStringView>(LightThemes))
      pending.append(name.toString());
    while (!pending.isEmpty()) {
      const QString name = pending.takeFirst();
      if (order.contains(name))
        continue;
      order.append(name);
      pending = Theme(name).Inherits + pending;
    }
    return order;
  }

  // Of the theme's directories that hold the icon: one whose pictures are drawn for the size
  // asked (a scalable one within its sizes, a fixed one of that size), else the one drawn for the
  // nearest size at or above it, else for the nearest below it; among equals the first listed,
  // and in one directory an SVG before a PNG. A scalable directory meant for large sizes is thus
  // no answer for a small one: its detail would blur. Without a cache the directories are tried
  // best first, so the first file found is the answer.
  static QString FindInTheme(const TTheme& theme, const QString& iconName, int pixelSize)
  {
    const auto rank = [pixelSize](const TThemeDir& dir) {
      if (dir.MinSize <= pixelSize && pixelSize <= dir.MaxSize)
        return 0;
      return dir.MinSize > pixelSize ? 1 + dir.MinSize - pixelSize : 100000 + pixelSize - dir.MaxSize;
    };
    if (theme.Cache)
      return FindInCache(theme, iconName, rank);
    QList<const TThemeDir*> order;
    order.reserve(theme.Dirs.size());
    for (const TThemeDir& dir : theme.Dirs)
      order.append(&dir);
    std::stable_sort(order.begin(), order.end(),
                     [&rank](const TThemeDir* a, const TThemeDir* b) { return rank(*a) < rank(*b); });
    for (const TThemeDir* dir : order)
      for (const QString& ext : {u".svg"_s, u".png"_s})
        if (const QString file = dir->Path + u'/' + iconName + ext; QFileInfo::exists(file))
          return file;
    return {};
  }

  template <typename TRank>
  static QString FindInCache(const TTheme& theme, const QString& iconName, const TRank& rank)
  {
    const QHash<QString, uint16_t> holders = theme.Cache->Find(iconName);
    const TThemeDir* best = nullptr;
    uint16_t bestKinds = 0;
    for (const TThemeDir& dir : theme.Dirs) {
      const uint16_t kinds = holders.value(dir.Name) & (TIconThemeCache::Svg | TIconThemeCache::Png);
      if (kinds && (!best || rank(dir) < rank(*best))) {
        best = &dir;
        bestKinds = kinds;
      }
    }
    if (!best)
      return {};
    return best->Path + u'/' + iconName + (bestKinds & TIconThemeCache::Svg ? u".svg"_s : u".png"_s);
  }

  std::mutex FMutex;
  QHash<QString, TTheme> FThemes;
  QHash<QString, QString> FFound;
};

TIconLookup& Lookup()
{
  static TIconLookup lookup;
  return lookup;
}

// The store ThemeIcon answers from and adds to; none until the program opens one.
std::mutex StoreMutex;
std::shared_ptr<TRenderedImageStore> Store;

std::shared_ptr<TRenderedImageStore> CurrentStore()
{
  std::lock_guard lock(StoreMutex);
  return Store;
}

// A file's path, size and time of last change as one line; a missing file has a line of its own.
// Read with stat for the time to the nanosecond: QFileInfo gives milliseconds, in local time.
QByteArray FileStamp(const QString& path)
{
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0)
    return path.toUtf8() + " -\n";
  return path.toUtf8() + ' ' + QByteArray::number(qint64(status.st_size)) + ' ' +
         QByteArray::number(qint64(status.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(status.st_mtim.tv_nsec)) +
         '\n';
}

int DevicePixels(int logicalSize, qreal ratio) { return qRound(logicalSize * ratio); }

QImage TransparentImage(int width, int height)
{
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QImage RenderFile(const QString& path, int pixelSize)
{
  if (path.endsWith(u".svg"_s)) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
      return {};
    QImage image = TransparentImage(pixelSize, pixelSize);
    QPainter painter(&image);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(0, 0, pixelSize, pixelSize));
    return image;
  }
  const QImage source(path);
  if (source.isNull())
    return {};
  QImage image = TransparentImage(pixelSize, pixelSize);
  const QImage scaled = source.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter painter(&image);
  painter.drawImage((pixelSize - scaled.width()) / 2, (pixelSize - scaled.height()) / 2, scaled);
  return image;
}

// Pictures rendered from icon files, by file and size: the first window alone asks for the same
// few icons dozens of times, and each request would parse its SVG file anew. Callers get a
// shared copy that detaches when they draw on it.
QImage RenderFileOnce(const QString& path, int pixelSize)
{
  static std::mutex mutex;
  static QHash<QString, QImage> rendered;
  const QString key = QString::number(pixelSize) + u'|' + path;
  {
    std::lock_guard lock(mutex);
    if (const auto it = rendered.constFind(key); it != rendered.cend())
      return *it;
  }
  const QImage image = RenderFile(path, pixelSize);
  std::lock_guard lock(mutex);
  rendered.insert(key, image);
  return image;
}

QStringView LastWord(QStringView name)
{
  const qsizetype at = name.lastIndexOf(u'_');
  return at < 0 ? QStringView() : name.mid(at + 1);
}

QColor NamedColor(QStringView word)
{
  static const QHash<QString, QColor> colors{
    {u"Blue"_s, QColor(0x42, 0x85, 0xf4)},   {u"Green"_s, QColor(0x43, 0xa0, 0x47)},
    {u"Grey"_s, QColor(0x9e, 0x9e, 0x9e)},   {u"Orange"_s, QColor(0xfb, 0x8c, 0x00)},
    {u"Purple"_s, QColor(0x8e, 0x44, 0xad)}, {u"Red"_s, QColor(0xe5, 0x39, 0x35)},
    {u"Yellow"_s, QColor(0xfd, 0xd8, 0x35)}};
  return colors.value(word.toString(), QColor(0x9e, 0x9e, 0x9e));
}

// The colour of a state badge, invalid when the word names no state.
QColor BadgeColor(QStringView word)
{
  static const QHash<QString, QColor> colors{
    {u"Error"_s, QColor(0xe5, 0x39, 0x35)},   {u"Pending"_s, QColor(0xfb, 0x8c, 0x00)},
    {u"Ready"_s, QColor(0x43, 0xa0, 0x47)},   {u"Conflict"_s, QColor(0xfd, 0xd8, 0x35)},
    {u"Warning"_s, QColor(0xfd, 0xd8, 0x35)}, {u"New"_s, QColor(0x43, 0xa0, 0x47)}};
  return colors.value(word.toString());
}

// The state a badge's name carries in any of its words, whatever their case ("OV_Error_Overlay",
// "PENDING_64"); invalid when no word names one.
QColor BadgeColorIn(QStringView name)
{
  for (const QStringView word : name.split(u'_')) {
    if (word.isEmpty())
      continue;
    const QColor color = BadgeColor(QString(word.first(1).toString().toUpper() + word.mid(1).toString().toLower()));
    if (color.isValid())
      return color;
  }
  return {};
}

void DrawBadge(QImage& image, const QColor& color, bool plus)
{
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal d = image.width() * 0.5;
  const QRectF r(image.width() - d, image.height() - d, d, d);
  painter.setPen(QPen(QColor(255, 255, 255, 220), std::max(1.0, d / 8)));
  painter.setBrush(color);
  painter.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
  if (plus) {
    painter.setPen(QPen(Qt::white, std::max(1.0, d / 6)));
    painter.drawLine(QPointF(r.center().x(), r.top() + d / 4), QPointF(r.center().x(), r.bottom() - d / 4));
    painter.drawLine(QPointF(r.left() + d / 4, r.center().y()), QPointF(r.right() - d / 4, r.center().y()));
  }
}

// A notification count over the whole picture: a red disc with a white rim and the number in
// white bold figures. The number is the name's trailing digits, "5P" reading "5+".
void DrawCount(QImage& image, QStringView name)
{
  qsizetype start = name.size();
  while (start > 0 && (name[start - 1].isDigit() || name[start - 1] == u'P'))
    --start;
  QString text = name.mid(start).toString();
  if (text.endsWith(u'P'))
    text.back() = u'+';
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF r(0, 0, image.width(), image.height());
  const qreal rim = std::max(1.0, image.width() / 16.0);
  painter.setPen(QPen(Qt::white, rim));
  painter.setBrush(QColor(0xe5, 0x39, 0x35));
  painter.drawEllipse(r.adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2));
  // Text needs the application's fonts; the engine, which never shows a badge, has none.
  if (!QGuiApplication::instance() || text.isEmpty())
    return;
  QFont font = painter.font();
  font.setPixelSize(std::max(1, qRound(image.height() * (text.size() > 1 ? 0.5 : 0.65))));
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(r, Qt::AlignCenter, text);
}

// Half as opaque and without colour; the image is premultiplied, so halving every channel halves
// the alpha and keeps the grey level.
void GreyOut(QImage& image)
{
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int grey = qGray(line[x]) / 2;
      line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
    }
  }
}

// The colours of a drawn picture in each theme, the light one first.
struct TSquareColors {
  QRgb Outline;
  QRgb Fill;
};
constexpr TSquareColors SquareColors[] = {{0x444444, 0xd0d0d0}, {0xdfdfdf, 0x606060}};

struct TCheckBoxColors {
  QRgb Frame;
  QRgb DisabledFrame;
  QRgb Face;
};
constexpr TCheckBoxColors CheckBoxColors[] = {{0x606060, 0xb0b0b0, 0xffffff}, {0xa0a0a0, 0x606060, 0x2b2b2b}};

struct TSplashColors {
  QRgb Top;
  QRgb Bottom;
  int DiscAlpha;
};
constexpr TSplashColors SplashColors[] = {{0x3a7bc8, 0x1b3f6b, 24}, {0x3c3f41, 0x1e1f20, 12}};

void DrawSquare(QImage& image, bool dark)
{
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = image.width();
  const TSquareColors& colors = SquareColors[dark ? 1 : 0];
  painter.setPen(QPen(QColor(colors.Outline), std::max(1.0, s / 16)));
  painter.setBrush(QColor(colors.Fill));
  painter.drawRoundedRect(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7), s / 8, s / 8);
}

std::mutex ErrorSignMutex;
TErrorSignColors ErrorSignColors[2] = {{0xFF808080u, 0xFFFFFFFFu}, {0xFF808080u, 0xFFFFFFFFu}};

// The error sign: a disc filling the box but for a thin margin, crossed by two strokes of an
// eighth of the box, drawn at the image's own pixels.
void DrawErrorSign(QImage& image, bool dark)
{
  TErrorSignColors colors{};
  {
    std::lock_guard lock(ErrorSignMutex);
    colors = ErrorSignColors[dark ? 1 : 0];
  }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = image.width();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(colors.Disc));
  painter.drawEllipse(QRectF(s / 16, s / 16, s * 14 / 16, s * 14 / 16));
  painter.setPen(QPen(QColor::fromRgba(colors.Cross), s / 8, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(s * 0.34, s * 0.34), QPointF(s * 0.66, s * 0.66));
  painter.drawLine(QPointF(s * 0.66, s * 0.34), QPointF(s * 0.34, s * 0.66));
}

void DrawSwatch(QImage& image, const QColor& color)
{
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = image.width();
  painter.setPen(QPen(color.darker(130), std::max(1.0, s / 16)));
  painter.setBrush(color);
  painter.drawRoundedRect(QRectF(s * 0.125, s * 0.125, s * 0.75, s * 0.75), s / 8, s / 8);
}

// One frame of the twenty-frame loading indicator: a three-quarter ring turned by 18 degrees a frame.
void DrawSpinner(QImage& image, int frame)
{
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = image.width();
  painter.setPen(QPen(QColor(0x42, 0x85, 0xf4), std::max(1.5, s / 8), Qt::SolidLine, Qt::RoundCap));
  painter.drawArc(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6), -(frame - 1) * 18 * 16, 270 * 16);
}

// The check box: a 13-unit box at (1, 1) of a 16-unit canvas.
void DrawCheckBox(QImage& image, bool checked, bool enabled, bool dark)
{
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal u = image.width() / 16.0;
  const QRectF box(1.5 * u, 1.5 * u, 12 * u, 12 * u);
  const QColor accent = enabled ? QColor(0x42, 0x85, 0xf4) : QColor(0x80, 0x80, 0x80);
  const TCheckBoxColors& colors = CheckBoxColors[dark ? 1 : 0];
  const QColor frame(enabled ? colors.Frame : colors.DisabledFrame);
  painter.setPen(QPen(checked ? accent : frame, std::max(1.0, u)));
  painter.setBrush(checked ? accent : QColor(colors.Face));
  painter.drawRoundedRect(box, 2 * u, 2 * u);
  if (!checked)
    return;
  painter.setPen(
    QPen(enabled ? QColor(Qt::white) : QColor(0xd0, 0xd0, 0xd0), 1.6 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  QPainterPath mark;
  mark.moveTo(4.5 * u, 7.8 * u);
  mark.lineTo(6.8 * u, 10.2 * u);
  mark.lineTo(11.5 * u, 5 * u);
  painter.drawPath(mark);
}

// A colour with a share of white laid over it (0: the colour, 1: white).
QRgb Lightened(QRgb colour, qreal share)
{
  const auto mix = [share](int channel) { return qRound(channel + (255 - channel) * share); };
  return qRgb(mix(qRed(colour)), mix(qGreen(colour)), mix(qBlue(colour)));
}

// One row of a translucent white disc over a row of one colour: each pixel takes the share of
// white the disc's opacity gives it times how much of the pixel the disc covers, so its edge is
// smooth without a painter (whose fill of a shape this large waits for worker threads).
void LightenDiscRow(QRgb* line, int width, int y, const QPointF& centre, qreal radius, qreal opacity)
{
  const qreal dy = y + 0.5 - centre.y();
  if (std::abs(dy) >= radius)
    return;
  const qreal half = std::sqrt(radius * radius - dy * dy);
  const qreal left = centre.x() - half;
  const qreal right = centre.x() + half;
  const int first = std::max(0, int(std::floor(left)));
  const int last = std::min(width - 1, int(std::ceil(right)) - 1);
  if (first > last)
    return;
  const QRgb base = line[first];
  const QRgb inside = Lightened(base, opacity);
  for (int x = first; x <= last; ++x) {
    const qreal cover = std::clamp(std::min<qreal>(x + 1, right) - std::max<qreal>(x, left), 0.0, 1.0);
    line[x] = cover >= 1 ? inside : Lightened(base, opacity * cover);
  }
}

// The splash picture: a calm gradient with the product's chart emblem; the window writes the
// version and the notice line over its lower half, so that half stays dark in both themes.
QImage SplashImage(const TImageRow& row, qreal scale, bool dark)
{
  const int width = qRound(600 * scale);
  const int height = qRound(500 * scale);
  // Opaque, so that a window shows it by copying its rows rather than blending them.
  QImage image(width, height, QImage::Format_RGB32);
  // The vertical gradient and the soft disc at the upper right, row by row: one colour per row is
  // all the gradient takes, where a painter's gradient fill of the whole picture computes every
  // pixel and starts worker threads for it.
  const TSplashColors& colors = SplashColors[dark ? 1 : 0];
  const QColor top(colors.Top);
  const QColor bottom(colors.Bottom);
  const auto mix = [](int from, int to, qreal at) { return qRound(from + (to - from) * at); };
  const QPointF discCentre(width * 0.85, height * 0.1);
  const qreal discOpacity = colors.DiscAlpha / 255.0;
  for (int y = 0; y < height; ++y) {
    const qreal at = height > 1 ? qreal(y) / (height - 1) : 0;
    const QRgb row =
      qRgb(mix(top.red(), bottom.red(), at), mix(top.green(), bottom.green(), at), mix(top.blue(), bottom.blue(), at));
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill_n(line, width, row);
    LightenDiscRow(line, width, y, discCentre, width * 0.45, discOpacity);
  }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QImage icon = ThemeIcon(QString::fromLatin1(row.IconName), 128, true, scale);
  if (icon.isNull()) {
    const int emblem = DevicePixels(128, scale);
    icon = TransparentImage(emblem, emblem);
    DrawSquare(icon, true);
  }
  painter.drawImage(qRound(50 * scale), qRound(90 * scale), icon);
  // Text needs the application's fonts; the engine, which never draws the splash, has none.
  if (QGuiApplication::instance()) {
    QFont font = painter.font();
    font.setPixelSize(qRound(40 * scale));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0xf0, 0xf0, 0xf0));
    painter.drawText(QRectF(200 * scale, 90 * scale, 380 * scale, 128 * scale), Qt::AlignLeft | Qt::AlignVCenter,
                     ApplicationTitle.toString());
  }
  return image;
}

// A state's badge alone; a picture whose name carries no state (a selected tab, "copied") is the
// plain square with the badge in the mark's blue, never a badge of no colour, which draws black.
void DrawStateBadge(QImage& image, QStringView name, bool dark)
{
  const QColor state = BadgeColorIn(name);
  if (!state.isValid())
    DrawSquare(image, dark);
  DrawBadge(image, state.isValid() ? state : NamedColor(u"Blue"), false);
}

} // namespace

QImage GlyphImage(const TImageRow& row, QStringView name, int width, int height, bool dark)
{
  QImage image = TransparentImage(width, height);
  switch (row.Glyph) {
  case Square:
    DrawSquare(image, dark);
    break;
  case Blank:
    break;
  case Badge:
    DrawStateBadge(image, name, dark);
    break;
  case Count:
    DrawCount(image, name);
    break;
  case Swatch:
    DrawSwatch(image, NamedColor(LastWord(name)));
    break;
  case Spinner:
    DrawSpinner(image, LastWord(name).toInt());
    break;
  case CheckOn:
  case CheckOff:
  case CheckDisabledOn:
  case CheckDisabledOff:
    DrawCheckBox(image, row.Glyph == CheckOn || row.Glyph == CheckDisabledOn,
                 row.Glyph == CheckOn || row.Glyph == CheckOff, dark);
    break;
  case Splash:
    break;
  case Drawing:
    DrawOwnDrawing(image, row.Key, dark);
    break;
  case ErrorSign:
    DrawErrorSign(image, dark);
    break;
  }
  return image;
}

namespace {

// The row's icon for the logical size at the ratio, or our glyph when the row names no icon or no
// theme has it.
QImage RowImage(const TImageRow& row, QStringView name, int logicalSize, bool dark, qreal ratio)
{
  if (*row.IconName) {
    const QImage icon = ThemeIcon(QString::fromLatin1(row.IconName), logicalSize, dark, ratio);
    if (!icon.isNull())
      return icon;
  }
  const int pixels = DevicePixels(logicalSize, ratio);
  return GlyphImage(row, name, pixels, pixels, dark);
}

} // namespace

std::span<const TImageRow> Rows() { return TableRows; }

void UseErrorSignColors(bool dark, TErrorSignColors colors)
{
  std::lock_guard lock(ErrorSignMutex);
  ErrorSignColors[dark ? 1 : 0] = colors;
}

const TImageRow* FindCollectionRow(QStringView itemName)
{
  const TImageRow* best = nullptr;
  qsizetype bestLength = -1;
  for (const TImageRow& row : TableRows) {
    if (row.Module != Collection)
      continue;
    const QLatin1StringView key(row.Key);
    const bool whole = itemName.compare(key, Qt::CaseInsensitive) == 0;
    const bool words =
      itemName.size() > key.size() && itemName.startsWith(key, Qt::CaseInsensitive) && itemName.at(key.size()) == u'_';
    if ((whole || words) && key.size() > bestLength) {
      best = &row;
      bestLength = key.size();
    }
  }
  return best;
}

namespace {

// The resource rows by module and case-folded key, the first row of a key kept: a window asks for
// many pictures as it is built, and the table is long.
using TResourceRowIndex = QHash<std::pair<int, QString>, const TImageRow*>;

const TResourceRowIndex& ResourceRowIndex()
{
  static const TResourceRowIndex index = [] {
    TResourceRowIndex rows;
    for (const TImageRow& row : TableRows)
      if (const std::pair<int, QString> key{int(row.Module), QLatin1StringView(row.Key).toString().toCaseFolded()};
          row.Module != Collection && !rows.contains(key))
        rows.insert(key, &row);
    return rows;
  }();
  return index;
}

} // namespace

const TImageRow* FindResourceRow(TImageModule module, QStringView baseName)
{
  return ResourceRowIndex().value({int(module), baseName.toString().toCaseFolded()}, nullptr);
}

QString ThemeIconFile(const QString& iconName, int logicalSize, bool dark)
{
  return Lookup().Find(iconName, logicalSize, dark);
}

namespace {

// The icon found in the themes for the logical size and rendered at its device pixels, without the
// store.
QImage RenderedThemeIcon(const QString& iconName, int logicalSize, bool dark, qreal ratio)
{
  const QString path = ThemeIconFile(iconName, logicalSize, dark);
  return path.isEmpty() ? QImage() : RenderFileOnce(path, DevicePixels(logicalSize, ratio));
}

// What the installed icon themes hold as it stands now: where they are, and when each theme and
// its index and icon cache last changed.
QByteArray IconThemesStamp()
{
  QByteArray stamp;
  for (const QString& base : IconBaseDirs()) {
    stamp += FileStamp(base);
    for (const QString& theme : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
      const QString root = base + u'/' + theme;
      stamp += FileStamp(root) + FileStamp(root + u"/index.theme"_s) + FileStamp(root + u"/icon-theme.cache"_s);
    }
  }
  return stamp;
}

} // namespace

QImage ThemeIcon(const QString& iconName, int logicalSize, bool dark, qreal ratio)
{
  if (iconName.isEmpty() || logicalSize <= 0 || DevicePixels(logicalSize, ratio) <= 0)
    return {};
  const std::shared_ptr<TRenderedImageStore> store = CurrentStore();
  if (!store)
    return RenderedThemeIcon(iconName, logicalSize, dark, ratio);
  const QString key = iconName + u'|' + QString::number(logicalSize) + u'@' + QString::number(ratio) +
                      (dark ? u"|dark"_s : u"|light"_s);
  if (std::optional<QImage> stored = store->Find(key))
    return *std::move(stored);
  const QImage image = RenderedThemeIcon(iconName, logicalSize, dark, ratio);
  store->Insert(key, image);
  return image;
}

void UseRenderedImageStore(const QString& filePath)
{
  // A new build of the program or of Qt may render the same icon otherwise.
  const QByteArray stamp = FileStamp(QCoreApplication::applicationFilePath()) + qVersion() + '\n' + IconThemesStamp();
  auto store = std::make_shared<TRenderedImageStore>(filePath, stamp);
  std::lock_guard lock(StoreMutex);
  Store = std::move(store);
}

bool SaveRenderedImageStore()
{
  const std::shared_ptr<TRenderedImageStore> store = CurrentStore();
  return !store || store->Save();
}

void StopRenderedImageStore()
{
  std::lock_guard lock(StoreMutex);
  Store.reset();
}

QImage CollectionItemImage(QStringView itemName, int logicalSize, bool dark, qreal ratio)
{
  QStringView name = itemName;
  if (LastWord(name) == u"DM") {
    dark = true;
    name.chop(3);
  }
  const TImageRow* row = FindCollectionRow(name);
  if (!row || logicalSize <= 0 || DevicePixels(logicalSize, ratio) <= 0)
    return {};
  QImage image = RowImage(*row, name, logicalSize, dark, ratio);
  const QStringView last = LastWord(name);
  if (last == u"Off" || last == u"Grey")
    GreyOut(image);
  else if (const QColor badge = BadgeColor(last); badge.isValid() && row->Glyph != Badge)
    DrawBadge(image, badge, last == u"New");
  return image;
}

TResourceName ParseResourceName(QStringView fullName)
{
  TResourceName name{fullName};
  if (name.Base.endsWith(u"_200")) {
    name.Scale = 2;
    name.Base.chop(4);
  } else if (name.Base.endsWith(u"_150")) {
    name.Scale = 1.5;
    name.Base.chop(4);
  }
  if (name.Base.endsWith(u"_DARK", Qt::CaseInsensitive)) {
    name.Dark = true;
    name.Base.chop(5);
  }
  return name;
}

namespace {

// The splash picture as the store kept it from an earlier start, else drawn and kept: drawing it
// takes the icon themes, the fonts and a fill of every pixel on the way to the first window. The
// key names the application's font, with which its text is drawn.
QImage StoredSplashImage(const TImageRow& row, qreal scale, bool dark)
{
  const std::shared_ptr<TRenderedImageStore> store = CurrentStore();
  if (!store || !QGuiApplication::instance())
    return SplashImage(row, scale, dark);
  const QString key = u"splash|"_s + QString::number(scale) + (dark ? u"|dark|"_s : u"|light|"_s) +
                      QGuiApplication::font().key();
  if (std::optional<QImage> stored = store->Find(key); stored && !stored->isNull()) {
    // The store keeps premultiplied pixels; the picture is opaque, so its rows are those of RGB32,
    // shown where they lie.
    auto* owner = new QImage(*std::move(stored));
    return QImage(
      owner->constBits(), owner->width(), owner->height(), owner->bytesPerLine(), QImage::Format_RGB32,
      [](void* info) { delete static_cast<QImage*>(info); }, owner);
  }
  const QImage image = SplashImage(row, scale, dark);
  store->Insert(key, image);
  return image;
}

} // namespace

QImage ResourceImage(TImageModule module, QStringView fullName, qreal ratio)
{
  const TResourceName name = ParseResourceName(fullName);
  const TImageRow* row = FindResourceRow(module, name.Base);
  if (!row)
    return {};
  if (row->Glyph == Splash)
    return StoredSplashImage(*row, name.Scale * ratio, name.Dark);
  // A white picture lies over a strong colour in both themes: the dark theme's light glyph.
  const bool dark = name.Dark || LastWord(name.Base).compare(u"WHITE", Qt::CaseInsensitive) == 0;
  return RowImage(*row, name.Base, row->Size, dark, name.Scale * ratio);
}

QByteArray ResourcePng(TImageModule module, QStringView fullName)
{
  const QImage image = ResourceImage(module, fullName);
  QByteArray data;
  if (image.isNull())
    return data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return data;
}

} // namespace ThemeImages
