// The image widget, the cache of picture files its frame keeps, and the control images.
#include "controls/ControlWidgets.h"

#include "core/DeverirTheme.h"
#include "core/KestrUtils.h"
#include "engine/LibCF.h"
#include "engine/ResourceLibraries.h"
#include "icons/ImageRoutines.h"
#include "icons/ImageCollections.h"
#include "theme/ThemePalette.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

// Control images -----------------------------------------------------------------------------------

namespace {

// Gives numbered image types their pictures and shows one of them, or a picture file, in a widget.
// A refresh copies the model's values, then either has CreateGlyphImage make the picture or goes
// through LoadImageFile. A file is first sought in the cache by path and scale; on a miss it is
// read on the spot or handed to OnLoadPicture, and PictureLoaded stores and shows a result that
// still fits the widget. The scale of the shown picture is remembered, so a move to a screen of
// another density can replace it.
enum class TGlyphSource { None, Collection, Program, Charts };

// Source says where Name is looked up: in the image collection or in one of two resource modules.
// Name is null while Source is None, so Source has to be tested first.
struct TControlGlyph {
  TGlyphSource Source = TGlyphSource::None;
  const char* Name = nullptr;
};

// The picture of every image type from 0 to 100, by the type's value.
const std::array<TControlGlyph, 101> ControlGlyphs = [] {
  // Types not assigned below (0, 1, 29 to 34, 57 and 58) keep the source None and yield no
  // picture.
  std::array<TControlGlyph, 101> glyphs{};
  const auto collection = [&](int kind, const char* name) { glyphs[kind] = {TGlyphSource::Collection, name}; };
  const char* const charts[] = {"OV_Charts_Bar_Vertical",
                                "OV_Charts_Bar_Vertical_Stacked",
                                "OV_Charts_Bar_Horizontal",
                                "OV_Charts_Bar_Horizontal_Stacked",
                                "OV_Charts_Line",
                                "OV_Charts_LineBar",
                                "OV_Charts_LineBar_Stacked",
                                "OV_Charts_Area",
                                "OV_Charts_Area_Stacked",
                                "OV_Charts_Waterfall",
                                "OV_Charts_Tornado",
                                "OV_Charts_Pie",
                                "OV_Charts_Donut",
                                "OV_Charts_Scatter",
                                "OV_Charts_Heatmap",
                                "OV_Charts_TreeMap",
                                "OV_Charts_Value",
                                "OV_Charts_Trend",
                                "OV_Charts_KPI",
                                "OV_Charts_Gauge",
                                "OV_Charts_Table",
                                "OV_Charts_PivotTable",
                                "OV_Charts_Control"};
  collection(2, "OV_Unknown");
  collection(3, "OV_Information");
  collection(4, "OV_Warning");
  collection(5, "OV_DataSource");
  // The array's order fixes the numbers: "OV_Charts_Pie" at index 11 becomes type 17. The count is
  // written out here, so a changed list needs a changed count and must stay clear of type 35.
  for (int i = 0; i < 23; ++i)
    collection(6 + i, charts[i]);
  collection(35, "TB_New");
  collection(36, "TB_Delete");
  collection(37, "TB_Design");
  glyphs[38] = {TGlyphSource::Charts, "CHARTS_COLOR_SERIES_PALETTES"};
  const char* const tables[] = {
    "OV_Table",      "OV_Table_Dimension", "OV_Table_Fact",   "OV_Table_Outrigger",   "OV_Table_Hub",
    "OV_Table_Link", "OV_Table_Satellite", "OV_Table_Bridge", "OV_Table_PointInTime", "OV_Table_Reference",
    "OV_View",       "OV_Function",        "OV_Proceduce",    "OV_Materialized_View", "OV_Sequence"};
  // Fills 39 to 53; "OV_View" at index 10 becomes type 49.
  for (int i = 0; i < 15; ++i)
    collection(39 + i, tables[i]);
  collection(54, "TB_Text_Style");
  collection(55, "OV_Database_On");
  collection(56, "OV_Schema_On");
  const char* const servers[] = {"OV_Model_Hybrid_Green",
                                 "OV_Model_Physical_Green",
                                 "OV_MySQL_On",
                                 "OV_PostgreSQL_On",
                                 "OV_Oracle_On",
                                 "OV_SQLite_On",
                                 "OV_SQLserver_On",
                                 "OV_MariaDB_On",
                                 "OV_MongoDB_On",
                                 "OV_Amazon_Redshift_On",
                                 "OV_Huawei_Cloud_GaussDB_On",
                                 "OV_openGauss_On",
                                 "OV_OceanBase_On",
                                 "OV_Snowflake_On",
                                 "OV_Dameng_On",
                                 "OV_Model_Logical_Green",
                                 "OV_Model_Conceptual_Green"};
  // Fills 59 to 75, in the same order as the outlines below.
  for (int i = 0; i < 17; ++i)
    collection(59 + i, servers[i]);
  const char* const outlines[] = {"INFO_PANE_MODEL_HYBRID",    "INFO_PANE_MODEL_PHYSICAL",  "INFO_PANE_CONN_MYSQL",
                                  "INFO_PANE_CONN_POSTGRESQL", "INFO_PANE_CONN_ORACLE",     "INFO_PANE_CONN_SQLITE",
                                  "INFO_PANE_CONN_SQLSERVER",  "INFO_PANE_CONN_MARIADB",    "INFO_PANE_CONN_MONGODB",
                                  "INFO_PANE_CONN_AMAZON",     "INFO_PANE_CONN_HUAWEI",     "INFO_PANE_CONN_OPENGAUSS",
                                  "INFO_PANE_CONN_OCEANBASE",  "INFO_PANE_CONN_SNOWFLAKE",  "INFO_PANE_CONN_DAMENG",
                                  "INFO_PANE_MODEL_LOGICAL",   "INFO_PANE_MODEL_CONCEPTUAL"};
  // Fills 76 to 92. Each outline stands 17 above its coloured counterpart: MySQL is 61 in the one
  // list and 78 in the other, so the two lists must keep the same order.
  for (int i = 0; i < 17; ++i)
    glyphs[76 + i] = {TGlyphSource::Program, outlines[i]};
  collection(93, "TB_Interaction_Highlight");
  collection(94, "TB_Interaction_Filter");
  collection(95, "TB_Interaction_None");
  collection(96, "OV_Model_Primary_Key");
  collection(97, "OV_Foreign_Key");
  glyphs[98] = {TGlyphSource::Charts, "CHARTS_PARAMETERS"};
  collection(99, "TB_Rotate_Left");
  collection(100, "TB_Rotate_Right");
  return glyphs;
}();

// Returns null for a number outside the table, which callers must test. The pointer leads into the
// constant table and is not to be freed.
const TControlGlyph* ControlGlyphOf(int32_t kind)
{
  return kind >= 0 && kind < int32_t(ControlGlyphs.size()) ? &ControlGlyphs[size_t(kind)] : nullptr;
}

// An alignment glyph of the program's own: three bars of different lengths against the edge they
// align to.
QPixmap DrawnAlignGlyph(int32_t kind, int size, const QColor& colour)
{
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  // This and the next line rely on six consecutive type numbers, the three vertical ones first;
  // the remainder by 3 then gives the position within either group.
  const bool vertical = kind <= ControlImageTypeAlignVerticalBottom;
  const int position = (kind - ControlImageTypeAlignVerticalTop) % 3; // start, centre, end
  // At size 16 the bars are 12, 8 and 10 long and 2 thick. Centred they start at 2, 4 and 3;
  // against the far edge at 3, 7 and 5, which leaves one pixel free.
  const int lengths[] = {size * 3 / 4, size / 2, size * 5 / 8};
  const int thickness = std::max(2, size / 8);
  for (int i = 0; i < 3; ++i) {
    const int offset = position == 0 ? 1 : position == 1 ? (size - lengths[i]) / 2 : size - 1 - lengths[i];
    // Multiplying before dividing keeps the rounding from adding up: size 24 gives 2, 8 and 15.
    const int across = 2 + i * (size - 4) / 3;
    if (vertical)
      painter.drawRect(across, offset, thickness, lengths[i]);
    else
      painter.drawRect(offset, across, lengths[i], thickness);
  }
  return pixmap;
}

} // namespace

QString AddScaleSuffix(const QString& name, double scale)
{
  // The larger limit is tested first, since a scale above 1.5 is also above 1.0. Exactly 1.5 takes
  // "_150", as 1.25 does, and 1.0 or less takes the plain name.
  if (scale > 1.5)
    return name + QStringLiteral("_200");
  if (scale > 1.0)
    return name + QStringLiteral("_150");
  return name;
}

int GlyphKindToImageIndex(int32_t kind, bool on)
{
  const TControlGlyph* glyph = ControlGlyphOf(kind);
  // A picture from the resources has no index in the collection, so it gives -1 just as an unknown
  // type does, or a collection module that does not exist.
  if (!glyph || glyph->Source != TGlyphSource::Collection || !ImageCollection16x16Module)
    return -1;
  QString name = QString::fromLatin1(glyph->Name);
  // The text style glyph has its own picture while on and a dark variant named apart.
  if (kind == ControlImageTypeTextStyle && on)
    name = QStringLiteral("TB_Text_Style_On");
  else if (kind == ControlImageTypeTextStyle && IsDarkTheme())
    name = QStringLiteral("TB_Text_Style_DM");
  return ImageCollection16x16Module->ImageCollection16x16.IndexOf(name);
}

// A null image stands for every failure here: a number outside the table, a type without a
// picture, a name not found or resource data that cannot be read. Callers test isNull.
QImage CreateGlyphImage(int32_t kind, bool on, double scale)
{
  const TControlGlyph* glyph = ControlGlyphOf(kind);
  if (!glyph)
    return {};
  switch (glyph->Source) {
  case TGlyphSource::Collection: {
    const int index = GlyphKindToImageIndex(kind, on);
    if (index < 0)
      return {};
    // Collection pictures are drawn for the exact scale, 20 pixels at 1.25, while the resource
    // pictures below come in the steps of AddScaleSuffix.
    return ImageCollection16x16Module->ImageCollection16x16.Draw(index, int(std::lround(16 * scale)), IsDarkTheme());
  }
  case TGlyphSource::Program:
  case TGlyphSource::Charts: {
    // Resource pictures come at their natural size, never in a dark variant.
    const TResourceModule module =
      glyph->Source == TGlyphSource::Program ? TResourceModule::Program : TResourceModule::ResCharts;
    return QImage::fromData(ResourceData(module, AddScaleSuffix(QString::fromLatin1(glyph->Name), scale)));
  }
  case TGlyphSource::None:
    break;
  }
  return {};
}

QPixmap LoadAlignGlyph(int32_t kind, double scale, const QColor& colour)
{
  static const char* const names[] = {"CHARTS_GLYPH_ALIGN_VERTICAL_TOP",    "CHARTS_GLYPH_ALIGN_VERTICAL_CENTER",
                                      "CHARTS_GLYPH_ALIGN_VERTICAL_BOTTOM", "CHARTS_GLYPH_ALIGN_LEFT",
                                      "CHARTS_GLYPH_ALIGN_CENTER",          "CHARTS_GLYPH_ALIGN_RIGHT"};
  if (kind < ControlImageTypeAlignVerticalTop || kind > ControlImageTypeAlignHorizonticalRight)
    return {};
  // The names must stand in the order of the type numbers, as the distance from the first
  // alignment type is the index.
  const QString name = ThemedResourceName(QString::fromLatin1(names[kind - ControlImageTypeAlignVerticalTop]));
  const QImage bitmap = QImage::fromData(ResourceData(TResourceModule::ResCharts, AddScaleSuffix(name, scale)));
  // The resource picture wins; the colour passed in counts only for the drawn substitute, which is
  // 24 pixels wide at scale 1.5.
  if (!bitmap.isNull())
    return QPixmap::fromImage(bitmap);
  return DrawnAlignGlyph(kind, int(std::lround(16 * scale)), colour);
}

// Image cache -------------------------------------------------------------------------------------

QImage TControlImageCache::Find(const QString& path, qreal scale)
{
  // The scale is compared exactly, so one file shown at two scales takes two entries.
  for (qsizetype i = 0; i < FEntries.size(); ++i)
    if (FEntries.at(i).Path == path && FEntries.at(i).Scale == scale) {
      // The list runs from the longest unused entry to the latest used. Moving a hit to the end
      // protects it from Add, which removes from the front.
      FEntries.move(i, FEntries.size() - 1);
      return FEntries.last().Picture;
    }
  return {};
}

// Makes room before appending, so the list does not outgrow Capacity. It does not look for an
// entry with the same key; LoadImageFile asks Find before it loads.
void TControlImageCache::Add(const QString& path, qreal scale, const QImage& picture)
{
  while (FEntries.size() >= Capacity)
    FEntries.removeFirst();
  FEntries.append(TEntry{path, scale, picture});
}

// Images -------------------------------------------------------------------------------------------

TControlImage::TControlImage(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : QWidget(parent), TControlWidget(frame, handle, std::make_unique<TCMControlImage>()), FImage(new QLabel(this))
{
  // The label is later stretched over the whole widget, so centring is what spreads the spare room
  // evenly round a control image.
  FImage->setAlignment(Qt::AlignCenter);
}

// Device pixels per unscaled unit: a frame that scales 100 to 125 on a screen of ratio 2 gives
// 2.5. Dividing by 100.0 keeps the fraction.
qreal TControlImage::ScaleFactor() const { return FFrame.Scaled(100) / 100.0 * devicePixelRatioF(); }

// Find and Add must both get their key from here, or a stored picture would not be found again.
QString TControlImage::CacheKey(const QString& path)
{
  return LibCFLoadState() == lsLoaded ? ObtainExtendedFilePath(path) : path;
}

void TControlImage::paintEvent(QPaintEvent* event)
{
  QWidget::paintEvent(event);
  if (!FBorder)
    return;
  QPainter painter(this);
  painter.setPen(ThemeQColor(TThemeColor::Border));
  // A one-pixel outline reaches one pixel past the rectangle's width and height, so the rectangle
  // is made smaller to keep the right and bottom lines inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TControlImage::event(QEvent* event)
{
  const bool handled = QWidget::event(event);
  // Acts only when a picture has been shown and the factor really differs, so moving between
  // screens of equal density loads nothing.
  if (event->type() == QEvent::ScreenChangeInternal && FShownScale > 0 && ScaleFactor() != FShownScale)
    ChangeScale();
  return handled;
}

void TControlImage::ChangeScale()
{
  if (FImageType == ControlImageTypeFilePath) {
    // Forced, because the path is unchanged and LoadImageFile would otherwise take the file as
    // already shown.
    LoadImageFile(true);
    return;
  }
  const QImage picture = CreateGlyphImage(FImageType, false, ScaleFactor());
  // Without a new picture the old one and its recorded scale stay.
  if (!picture.isNull()) {
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    FImage->setPixmap(pixmap);
    FShownScale = ScaleFactor();
  }
}

void TControlImage::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  // The old indent and size are kept for the comparison at the end, which asks for a new layout
  // only if one of them changed.
  const uint32_t indent = IndentLevel;
  const QSize before = size();
  {
    // The read access ends with this block, before any picture is loaded or the parent's layout
    // requested.
    auto& model = static_cast<TCMControlImage&>(Model());
    const TCMReadAccess access(model);
    model.fetchProperties();
    IndentLevel = model.IndentLevel();
    FImagePath = model.ImagePath();
    FImageType = model.ImageType();
  }
  setEnabled(ParentEnabled(this));
  if (FImageType == ControlImageTypeFilePath) {
    LoadImageFile(false);
  } else {
    // A control image with room round it and no border; a type without a picture takes no room.
    if (std::exchange(FBorder, false))
      update();
    const qreal ratio = devicePixelRatioF();
    const QImage picture = CreateGlyphImage(FImageType, false, ScaleFactor());
    if (picture.isNull()) {
      FImage->clear();
      resize(0, 0);
    } else {
      QPixmap pixmap = QPixmap::fromImage(picture);
      pixmap.setDevicePixelRatio(ratio);
      FImage->setPixmap(pixmap);
      // The picture's device pixels are turned into widget units before the margin is added: 32
      // pixels at ratio 2 make 16, and with a scaled margin of 8 the widget is 24 wide. The label
      // takes its geometry from rect(), so the resize comes first.
      resize((QSizeF(picture.size()) / ratio).toSize() + QSize(FFrame.Scaled(8), FFrame.Scaled(8)));
      FImage->setGeometry(rect());
      FShownScale = ScaleFactor();
    }
  }
  if (layoutParent && (indent != IndentLevel || size() != before))
    FFrame.RequestParentLayout(this);
}

// Loads the file for the widget's present width, less 4: a width of 104 at ratio 2 allows 200
// device pixels. Every early return leaves the shown picture as it is.
void TControlImage::LoadImageFile(bool forced)
{
  // The longer side in device pixels.
  const int largest = int(std::lround((width() - 4) * devicePixelRatioF()));
  if (FImagePath.isEmpty())
    return;
  const QString key = CacheKey(FImagePath);
  // Show alone records the previous path, so a file that could not be read is tried again at the
  // next refresh, while one already shown is skipped unless forced.
  if (!QFileInfo(key).isFile() || (!forced && FPreviousImagePath == FImagePath) || IsFileInUse(FImagePath))
    return;
  if (ImageCaches) {
    const QImage held = ImageCaches->Find(key, ScaleFactor());
    if (!held.isNull()) {
      Show(FImagePath, held);
      return;
    }
  }
  // Without a handler the file is read and shown before this method returns. With one, the path
  // goes along so that PictureLoaded can tell an outdated result.
  if (OnLoadPicture)
    OnLoadPicture(this, FImagePath, largest);
  else
    PictureLoaded(FImagePath, ReadPicture(FImagePath, largest));
}

QImage TControlImage::ReadPicture(const QString& path, int largest, qint64 maxBytes)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
    return {};
  // One byte beyond the limit is asked for, so that data exceeding it is noticed even if the size
  // reported before was smaller.
  QByteArray data = file.read(maxBytes + 1);
  if (data.size() > maxBytes)
    return {};
  // The buffer works on data itself and does not copy it, so data must outlive the reader.
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The size is asked for before decoding, so a picture with too many pixels is refused before its
  // memory is needed; one whose size the reader cannot tell is refused too. The product is taken
  // in 64 bits, as 50000 by 50000 overflows 32.
  const QSize size = reader.size();
  if (!size.isValid() || qint64(size.width()) * size.height() > MaxPicturePixels)
    return {};
  const QImage picture = reader.read();
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
    return {};
  // Shrunk to the widget's width by its longer side; a picture that fits stays as it is.
  qreal scale = 1;
  if (largest < picture.height() && picture.height() >= picture.width())
    scale = qreal(largest) / picture.height();
  // With largest 200, a picture of 400 by 300 gets the scale 0.5 and becomes 200 by 150. A square
  // one passes both tests and gets the same scale twice.
  if (largest < picture.width() && picture.width() >= picture.height())
    scale = qreal(largest) / picture.width();
  // A widget of width 4 or less gives no usable limit, and the picture then keeps its full size.
  if (scale == 1 || largest <= 0)
    return picture;
  return picture.scaled(int(std::lround(picture.width() * scale)), int(std::lround(picture.height() * scale)),
                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TControlImage::PictureLoaded(const QString& path, const QImage& picture)
{
  // The widget may have turned to another file or to a control image since the load began; such a
  // result is neither cached nor shown. A null picture leaves the old one standing.
  if (path != FImagePath || FImageType != ControlImageTypeFilePath || picture.isNull())
    return;
  if (ImageCaches)
    ImageCaches->Add(CacheKey(path), ScaleFactor(), picture);
  Show(path, picture);
}

void TControlImage::Show(const QString& path, const QImage& picture)
{
  FImage->setGeometry(rect());
  QPixmap pixmap = QPixmap::fromImage(picture);
  // The ratio makes the label count in device pixels: a picture 200 pixels wide takes 100 units at
  // ratio 2.
  pixmap.setDevicePixelRatio(devicePixelRatioF());
  FImage->setPixmap(pixmap);
  // These two records steer later loads: the path lets an unforced refresh skip the file, and the
  // scale tells event() whether a screen change matters.
  FPreviousImagePath = path;
  FShownScale = ScaleFactor();
}
