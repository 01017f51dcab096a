/*
 * Helpers that load a picture within a size limit, tell whether a file is newer than when last
 * seen, word a status line about listed objects and supply mouse cursors. The status line takes
 * the per-kind counts that a separate pass over the objects produces. A view's cursor number is
 * first translated into the program's own numbering, and that number then selects a standard
 * shape, a cursor painted here or a picture from the resources, with the plain arrow when nothing
 * matches.
 */
#include "widgets/ChartsWorkspaceUtilities.h"

#include "core/Localization.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "model/CMChartsDataSource.h"
#include "model/CMChartsParameter.h"

#include "CursorDrawings.h"
#include "ThemeImages.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <cmath>

using namespace Qt::StringLiterals;

// The image is written only on success, so a caller keeps its earlier picture when the file is
// missing, cannot be opened or does not decode.
bool LoadScaledImageFromFile(QImage& image, const QString& fileName, double maxWidth, double maxHeight)
{
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
    return false;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  QImageReader reader(&file);
  QImage picture = reader.read();
  if (picture.isNull())
    return false;
  // Each side gets its own factor and is only ever shrunk: 400 x 100 within 200 x 200 becomes 200
  // x 100, the height untouched.
  const double factorH = picture.height() > maxHeight ? maxHeight / picture.height() : 1.0;
  const double factorW = picture.width() > maxWidth ? maxWidth / picture.width() : 1.0;
  if (factorH != 1.0 || factorW != 1.0)
    picture = picture.scaled(int(std::lround(picture.width() * factorW)), int(std::lround(picture.height() * factorH)),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  image = picture;
  return true;
}

// Packs local time into 32 bits, the date in the upper half and the time in the lower. 2024-03-15
// 10:30:20 gives 0x586F for the date and 0x53CA for the time. The year has seven bits counted from
// 1980, hence the limit of 2107; an invalid date or a year outside the range gives -1. Seconds are
// halved to fit five bits, so times within the same two-second step come out equal.
int32_t DosDateTimeOf(const QDateTime& moment)
{
  const QDateTime local = moment.toLocalTime();
  const QDate date = local.date();
  const QTime time = local.time();
  if (!date.isValid() || date.year() < 1980 || date.year() > 2107)
    return -1;
  const uint32_t dosDate = uint32_t((date.year() - 1980) << 9 | date.month() << 5 | date.day());
  const uint32_t dosTime = uint32_t(time.hour() << 11 | time.minute() << 5 | time.second() / 2);
  return int32_t(dosDate << 16 | dosTime);
}

// Without a file, age stays at knownAge. With one, age takes the file's time even when changed
// stays false, as it does for a file of the same or an older time.
void ObtainFileState(const QString& fileName, int32_t knownAge, bool& exists, bool& changed, int32_t& age)
{
  exists = false;
  changed = false;
  age = knownAge;
  const QFileInfo info(fileName);
  if (fileName.isEmpty() || !info.isFile())
    return;
  exists = true;
  age = DosDateTimeOf(info.lastModified());
  // The test for 0 keeps the -1 of a time that cannot be packed from counting as a change.
  changed = age >= 0 && age > knownAge;
}

// The two numberings overlap, so a number must be translated just once: 38 becomes 5, but 5 taken
// as input means crNo. Numbers without a rule here pass through unchanged.
int DVCursorToCursor(int cursor)
{
  switch (cursor) {
  case 5:
    return crNo;
  case 32:
    return 3;
  case 33:
    return 4;
  case 34:
    return crSizeNS;
  case 35:
    return crSizeWE;
  case 36:
    return crSizeNESW;
  case 37:
    return crSizeNWSE;
  case 38:
    return 5;
  case 39:
    return 6;
  case 64:
    return 13;
  case 65:
    return 11;
  case 66:
    return 25;
  case 69:
    return 14;
  case 70:
    return 15;
  case 71:
    return 37;
  case 72:
    return 38;
  case 73:
    return 39;
  case 74:
    return 16;
  case 75:
    return 17;
  case 76:
    return 19;
  case 77:
    return 20;
  case 78:
    return 18;
  case 79:
    return 21;
  case 80:
    return 22;
  case 81:
    return 23;
  case 82:
    return 32;
  case 83:
    return 24;
  case 84:
    return 33;
  case 85:
    return 34;
  default:
    break;
  }
  // Two runs keep their order and are shifted as a whole: 40 to 47 become 46 to 53, and 86 to 88
  // become 43 to 45.
  if (cursor >= 40 && cursor <= 47)
    return cursor + 6;
  if (cursor >= 86 && cursor <= 88)
    return cursor - 43;
  return cursor;
}

namespace {

// The number goes in after translation, because the lookup needs the phrase with its placeholder.
// Zero takes the plural.
QString CountText(int count, const char16_t* singular, const char16_t* plural)
{
  return Translate(QString::fromUtf16(count == 1 ? singular : plural)).replace(u"%s"_s, QString::number(count));
}

} // namespace

// The first matching cast decides, so each entry is counted once; a null entry matches none and
// counts as unknown.
TObjectListCounts CountObjectsByKind(const QList<TCMChartsObject*>& objects)
{
  TObjectListCounts counts;
  for (TCMChartsObject* object : objects) {
    if (dynamic_cast<TCMChartsDataSource*>(object))
      ++counts.DataSources;
    else if (dynamic_cast<TCMChartsChart*>(object))
      ++counts.Charts;
    else if (dynamic_cast<TCMChartsDashboard*>(object))
      ++counts.Dashboards;
    else if (dynamic_cast<TCMChartsParameter*>(object))
      ++counts.Parameters;
    else
      ++counts.Unknown;
  }
  return counts;
}

// A selection takes precedence over counts and filters. Otherwise, with All set, the kinds that
// occur are listed, as in " 1 data source, 3 charts"; without it, the kinds whose filter is down
// are listed even at zero, as in " 0 charts". Unknown items have no filter of their own and so
// appear only under All.
QString ObjectListStatusText(int selectedCount, const TObjectListCounts& counts, const TObjectListFilters& filters)
{
  if (selectedCount == 1)
    return u" "_s + Translate(u"%s item selected"_s).replace(u"%s"_s, u"1"_s);
  if (selectedCount > 1)
    return u" "_s + Translate(u"%s items selected"_s).replace(u"%s"_s, QString::number(selectedCount));
  struct TPart {
    int Count;
    bool Down;
    const char16_t* Singular;
    const char16_t* Plural;
  };
  const TPart parts[] = {
    {counts.DataSources, filters.DataSource, u"%s data source", u"%s data sources"},
    {counts.Charts, filters.Chart, u"%s chart", u"%s charts"},
    {counts.Dashboards, filters.Dashboard, u"%s dashboard", u"%s dashboards"},
    {counts.Parameters, filters.Parameter, u"%s parameter", u"%s parameters"},
    {counts.Unknown, false, u"%s unknown item", u"%s unknown items"},
  };
  QStringList texts;
  for (const TPart& part : parts)
    if (filters.All ? part.Count != 0 : part.Down)
      texts.append(CountText(part.Count, part.Singular, part.Plural));
  return u" "_s + texts.join(Translate(u", "_s));
}

namespace {

// A magnifying glass with a plus (zoom in) or a minus (zoom out) in its lens, black on white as
// pointers are; its hot spot is the lens's centre.
QCursor MagnifierCursor(bool zoomIn)
{
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(12, 12);
  // The wider white stroke goes first and leaves a light rim around the black handle, which keeps
  // it visible on dark ground.
  painter.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(19, 19), QPointF(28, 28));
  painter.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(19, 19), QPointF(28, 28));
  painter.setPen(QPen(Qt::black, 2));
  painter.setBrush(Qt::white);
  // Drawn after the handle, so that the filled lens covers the handle's inner end.
  painter.drawEllipse(centre, 9, 9);
  painter.setPen(QPen(Qt::black, 2));
  painter.drawLine(QPointF(8, 12), QPointF(16, 12));
  if (zoomIn)
    painter.drawLine(QPointF(12, 8), QPointF(12, 16));
  // Painting has to be finished before the cursor takes the pixmap.
  painter.end();
  return QCursor(picture, 12, 12);
}

struct TDrawnCursor {
  int Number;
  const char* Name;
};

// The view picture is registered under both 10 and 41.
constexpr TDrawnCursor DrawnCursors[] = {
  {5, "CURSOR_ADD"},
  {6, "CURSOR_DELETE"},
  {9, "CURSOR_TABLE"},
  {10, "CURSOR_VIEW"},
  {41, "CURSOR_VIEW"},
  {35, "CURSOR_FUNCTION"},
  {36, "CURSOR_PROCEDURE"},
  {42, "CURSOR_SEQUENCE"},
  {28, "CURSOR_FOREIGN_KEY"},
  {12, "CURSOR_NOTE"},
  {46, "CURSOR_ROTATE_TOPLEFT"},
  {47, "CURSOR_ROTATE_TOPCENTER"},
  {48, "CURSOR_ROTATE_TOPRIGHT"},
  {49, "CURSOR_ROTATE_CENTERLEFT"},
  {50, "CURSOR_ROTATE_CENTERRIGHT"},
  {51, "CURSOR_ROTATE_BOTTOMLEFT"},
  {52, "CURSOR_ROTATE_BOTTOMCENTER"},
  {53, "CURSOR_ROTATE_BOTTOMRIGHT"},
  {11, "CURSOR_LABEL"},
  {13, "CURSOR_IMAGE"},
  {14, "CURSOR_SHAPELINE"},
  {15, "CURSOR_SHAPEARROW"},
  {16, "CURSOR_ADDSHAPERECTANGLE"},
  {17, "CURSOR_ADDSHAPEELLIPSE"},
  {43, "CURSOR_ADDSHAPETRIANGLE"},
  {44, "CURSOR_ADDSHAPERIGHTTRIANGLE"},
  {45, "CURSOR_ADDSHAPERIGHTARROW"},
  {18, "CURSOR_ADDSHAPEUSER"},
  {19, "CURSOR_ADDSHAPEDATABASE"},
  {20, "CURSOR_ADDSHAPECLOUD"},
  {21, "CURSOR_ADDSHAPETRIGGER"},
  {22, "CURSOR_ADDSHAPESERVER"},
  {23, "CURSOR_ADDSHAPEDESKTOP"},
  {32, "CURSOR_ADDSHAPELAPTOP"},
  {24, "CURSOR_ADDSHAPEMOBILE"},
  {33, "CURSOR_ADDSHAPEMAN"},
  {34, "CURSOR_ADDSHAPEWOMAN"},
  {25, "CURSOR_LAYER"},
};

// The drawing of a cursor's resource at the highest pixel ratio of the screens, so that it stays
// sharp on a dense screen; the hot spot is in the drawing's own units.
QCursor DrawnCursor(const QString& name)
{
  const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1;
  QPixmap picture =
    QPixmap::fromImage(ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, name, ratio));
  // Makes the picture count in logical units; without it the cursor would appear enlarged on a
  // dense screen.
  picture.setDevicePixelRatio(ratio);
  const QPoint hotSpot = ThemeImages::CursorHotSpot(name.toStdString());
  return QCursor(picture, hotSpot.x(), hotSpot.y());
}

} // namespace

// An empty result means that no drawing belongs to the number, which ProgramCursor answers with
// the arrow.
QString ProgramCursorName(int cursor)
{
  for (const TDrawnCursor& drawn : DrawnCursors)
    if (drawn.Number == cursor)
      return QString::fromLatin1(drawn.Name);
  return QString();
}

// Negative numbers select standard shapes; those not listed, like 0, reach the default branch and
// end as the arrow.
QCursor ProgramCursor(int cursor)
{
  switch (cursor) {
  case -3:
    return QCursor(Qt::CrossCursor);
  case -4:
    return QCursor(Qt::IBeamCursor);
  case -6:
    return QCursor(Qt::SizeBDiagCursor);
  case -7:
    return QCursor(Qt::SizeVerCursor);
  case -8:
    return QCursor(Qt::SizeFDiagCursor);
  case -9:
    return QCursor(Qt::SizeHorCursor);
  case -10:
    return QCursor(Qt::UpArrowCursor);
  case -11:
    return QCursor(Qt::WaitCursor);
  case -12:
    return QCursor(Qt::DragMoveCursor);
  case -13:
  case -18:
    return QCursor(Qt::ForbiddenCursor);
  case -14:
    return QCursor(Qt::SplitHCursor);
  case -15:
    return QCursor(Qt::SplitVCursor);
  case -16:
    return QCursor(Qt::DragCopyCursor);
  case -17:
  case -19:
    return QCursor(Qt::BusyCursor);
  case -20:
    return QCursor(Qt::WhatsThisCursor);
  case -21:
    return QCursor(Qt::PointingHandCursor);
  case -22:
    return QCursor(Qt::SizeAllCursor);
  case -1:
    return QCursor(Qt::BlankCursor);
  // Zooming in and out of a picture.
  case 1:
  case 2: {
    // Both are painted on the first request for either and then kept. As local statics they are
    // not built before main, when no QGuiApplication exists and a QPixmap cannot be made.
    static const QCursor zoomIn = MagnifierCursor(true);
    static const QCursor zoomOut = MagnifierCursor(false);
    return cursor == 1 ? zoomIn : zoomOut;
  }
  // The hands that move a page or a diagram.
  case 3:
  case 7:
    return QCursor(Qt::OpenHandCursor);
  case 4:
  case 8:
    return QCursor(Qt::ClosedHandCursor);
  default: {
    const QString name = ProgramCursorName(cursor);
    return name.isEmpty() ? QCursor(Qt::ArrowCursor) : DrawnCursor(name);
  }
  }
}

// For example, 40 becomes 46 and shows CURSOR_ROTATE_TOPLEFT, while 32 becomes 3 and shows the
// open hand.
QCursor DVViewCursor(int32_t cursor) { return ProgramCursor(DVCursorToCursor(cursor)); }
