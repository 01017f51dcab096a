/*
 * Paints a table's title row and row-label column, and turns mouse events over titles into popup
 * presses, column moves and hints. The style draws each title's background; icon, texts, button
 * and marker bar are then placed by the same spacings that TitleRowHeight adds up, so the two must
 * change together. Column contents are asked from the host's callbacks at each paint and not kept
 * here. A press on the actions button holds its column until ResetSortingPopup, and a press
 * elsewhere on a movable title arms a column move that the following mouse events carry out.
 */
#include "grid/DeverirGridHeader.h"

#include <QSet>

#include "core/KestrUtils.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include "ThemeImages.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QSet>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionHeader>
#include <QToolTip>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// The glyphs' side and the actions button's, at 96 pixels per inch.
constexpr int GlyphSide = 16;

// The suffix goes after the dark variant's name. 96 pixels per inch or less gets none, 120 and 144
// get "_150", and anything above 144 gets "_200".
QString DensityName(const QString& base, bool dark, int pixelsPerInch)
{
  QString name = DarkResourceName(base, dark);
  if (pixelsPerInch > 144)
    name += u"_200"_s;
  else if (pixelsPerInch > 96)
    name += u"_150"_s;
  return name;
}

// Any category outside 0 to 2, negative ones included, ends at the glyph for other types, so a
// host may answer freely.
TGridGlyph TypeGlyph(int category)
{
  switch (category) {
  case 0:
    return TGridGlyph::DatatypeString;
  case 1:
    return TGridGlyph::DatatypeNumber;
  case 2:
    return TGridGlyph::DatatypeDateTime;
  default:
    return TGridGlyph::DatatypeOthers;
  }
}

// The caption of a column: the first line of its header text (the rest is the type line's).
QString CaptionOf(const QString& text) { return text.section(u'\n', 0, 0); }

} // namespace

// Each glyph has one slot, which holds the picture for the last theme and density asked. A widget
// that differs in either replaces it. A null image counts as not made, so a picture that failed to
// load is tried again at the next call.
QImage TGridGlyphs::Glyph(TGridGlyph glyph, const QWidget* widget)
{
  TSlot& slot = FSlots.at(size_t(glyph));
  const bool dark = DrawsDark(widget);
  const int pixelsPerInch = ImagePixelsPerInch(widget);
  if (slot.Image.isNull() || slot.Dark != dark || slot.PixelsPerInch != pixelsPerInch) {
    slot.Image = ThemeImages::ResourceImage(ThemeImages::TImageModule::Program,
                                            DensityName(GridGlyphName(glyph), dark, pixelsPerInch));
    slot.Dark = dark;
    slot.PixelsPerInch = pixelsPerInch;
  }
  return slot.Image;
}

// Fresh slots hold null images, which makes the next Glyph call load again.
void TGridGlyphs::Clear() { FSlots = {}; }

// Host and glyph cache are kept as references, so both must outlive the header.
TDeverirGridHeader::TDeverirGridHeader(TGridTitleHost& host, TGridGlyphs& glyphs, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), FHost(host), FGlyphs(glyphs)
{
  setMouseTracking(true);
  // QTableView turns these two on only for the headers it creates itself; a header made separately
  // has to ask for them.
  setSectionsClickable(true);
  setHighlightSections(true);
}

int TDeverirGridHeader::Scaled(int value) const { return ScaleValue(this, value); }

// Measured with the header's plain font, not CaptionFont, so the row keeps its height when
// captions turn bold.
int TDeverirGridHeader::TextHeight() const { return fontMetrics().boundingRect(u"Wg"_s).height(); }

void TDeverirGridHeader::SetHeaderInfos(TGridHeaderInfos infos)
{
  if (FHeaderInfos == infos)
    return;
  FHeaderInfos = infos;
  // The infos decide the row's height, so the layout has to ask for the size hint again; a repaint
  // alone would draw the new lines into the old height.
  updateGeometry();
  viewport()->update();
}

void TDeverirGridHeader::SetHeaderCustomControlHeight(int height)
{
  if (FCustomControlHeight == height)
    return;
  FCustomControlHeight = height;
  updateGeometry();
  viewport()->update();
}

// Needs a repaint but no new geometry, because TextHeight does not depend on the caption's weight.
void TDeverirGridHeader::SetHeaderBoldTitle(bool bold)
{
  FBoldTitle = bold;
  viewport()->update();
}

QFont TDeverirGridHeader::CaptionFont() const
{
  QFont caption = font();
  if (FBoldTitle)
    caption.setWeight(QFont::DemiBold);
  return caption;
}

void TDeverirGridHeader::SetSortingPopup(bool on)
{
  FSortingPopup = on;
  ResetSortingPopup();
}

// Adds up the lines that DrawTitleLines places. At 96 pixels per inch with a text height of 15, a
// caption alone gives 5 + 15 + 2 + 2 = 24; the type and comment lines add 17 each, for 58; a band
// of 100 adds 101 more, for 159.
int TDeverirGridHeader::TitleRowHeight() const
{
  const int th = TextHeight();
  int height = Scaled(5) + th + Scaled(2);
  if (FHeaderInfos.testFlag(TGridHeaderInfo::FieldTypeString))
    height += th + Scaled(2);
  if (FHeaderInfos.testFlag(TGridHeaderInfo::Comment))
    height += th + Scaled(2);
  if (FHeaderInfos.testFlag(TGridHeaderInfo::CustomControl))
    height += Scaled(1) + Scaled(FCustomControlHeight);
  return height + Scaled(2);
}

// Only the band itself is taken off, so the extra pixel and the bottom spacing stay with the
// texts: a row of 159 with a band of 100 leaves 59.
int TDeverirGridHeader::TitleTextAreaHeight() const
{
  return TitleRowHeight() - (FHeaderInfos.testFlag(TGridHeaderInfo::CustomControl) ? Scaled(FCustomControlHeight) : 0);
}

// The band lies against the bottom of the row and spans the whole header, not a single column.
QRect TDeverirGridHeader::CustomControlBand() const
{
  if (!FHeaderInfos.testFlag(TGridHeaderInfo::CustomControl))
    return {};
  const int height = Scaled(FCustomControlHeight);
  return QRect(0, TitleRowHeight() - height, width(), height);
}

int TDeverirGridHeader::TitleTextMargin() const { return Scaled(5); }

int TDeverirGridHeader::TitleTextTopMargin() const { return Scaled(2); }

// Right to left the icon stands at the other end of the title, and TitleTrailingWidth keeps its
// room instead. At 96 pixels per inch the icon takes 16 + 3 = 19 pixels.
int TDeverirGridHeader::TitleLeadingWidth() const
{
  // The type icon leads the caption unless it leads the type line.
  const bool iconBeforeCaption = FHeaderInfos.testFlag(TGridHeaderInfo::FieldTypeIcon) &&
                                 !FHeaderInfos.testFlag(TGridHeaderInfo::FieldTypeString) && !isRightToLeft();
  return iconBeforeCaption ? Scaled(GlyphSide) + Scaled(3) : 0;
}

// The first case that holds decides and widths are not added up, since button and marker share one
// place. The button is asked before the marker because it replaces the marker under the mouse.
int TDeverirGridHeader::TitleTrailingWidth(int column, bool withButton) const
{
  if (isRightToLeft() && FHeaderInfos.testFlag(TGridHeaderInfo::FieldTypeIcon))
    return Scaled(GlyphSide);
  if (withButton && FSortingPopup && (column == FMouseOverColumn || column == FSortingPopupColumn))
    return Scaled(GlyphSide);
  if (FHost.GetBtnParams && FHost.GetBtnParams(column) != TSortMarker::None)
    return Scaled(GlyphSide) + Scaled(2);
  return 0;
}

QRect TDeverirGridHeader::SectionRect(int column) const
{
  return QRect(sectionViewportPosition(column), 0, sectionSize(column), height());
}

// This is the rectangle a press is tested against, so it must agree with the one
// DrawButtonOrMarker paints. QRect::right() is the last pixel inside, hence the + 1: a title at 0
// that is 100 wide gets its button at x = 100 - 16 - 5 = 79 and y = 4 at 96 pixels per inch.
QRect TDeverirGridHeader::SortingPopupButtonRect(int column) const
{
  const QRect cell = SectionRect(column);
  const int side = Scaled(GlyphSide);
  return QRect(cell.right() + 1 - side - TitleTextMargin(), cell.top() + TitleTextTopMargin() + Scaled(2), side, side);
}

// To be called by the host when it is done with the menu. Until then FSortingPopupColumn stays
// set, mouseMoveEvent keeps moves from the base class, and each further release emits
// SortingPopupClick again.
void TDeverirGridHeader::ResetSortingPopup()
{
  if (!FSortingPopup)
    return;
  FSortingPopupColumn = -1;
  FSortingPopupPoint = QPoint(-1, -1);
  viewport()->update();
}

// The title row's height comes from the header's lines, not from its sections' texts, and a
// horizontal header's hint is asked for its height only: the sections are not measured (the
// base class measures up to two hundred of them each time a column's width changes).
QSize TDeverirGridHeader::sizeHint() const { return QSize(length(), TitleRowHeight()); }

// An unassigned GetBtnParams counts as no marker. The three filter markers share one glyph, so a
// sort direction that comes with a filter is not drawn.
std::optional<TGridGlyph> TDeverirGridHeader::MarkerGlyph(int column) const
{
  switch (FHost.GetBtnParams ? FHost.GetBtnParams(column) : TSortMarker::None) {
  case TSortMarker::Down:
    return TGridGlyph::Descending;
  case TSortMarker::Up:
    return TGridGlyph::Ascending;
  case TSortMarker::Filter:
  case TSortMarker::FilterDown:
  case TSortMarker::FilterUp:
    return TGridGlyph::Filter;
  case TSortMarker::None:
    break;
  }
  return std::nullopt;
}

void TDeverirGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
  // An invalid rectangle has no area to draw in, so the host is not asked about the column at all.
  if (!rect.isValid())
    return;
  // The section's frame and background as the style draws them, then the title's own lines.
  // The option tells the style whether the section is under the mouse or held down.
  QStyleOptionHeader option;
  initStyleOptionForIndex(&option, logicalIndex);
  option.rect = rect;
  if (selectionModel() && selectionModel()->isColumnSelected(logicalIndex, rootIndex()))
    option.state |= QStyle::State_On;
  painter->save();
  // CE_HeaderSection covers frame and background only. The style's own label is left out because
  // DrawTitleLines writes the texts; drawing the whole header control would put the caption there
  // twice.
  style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
  painter->restore();
  painter->save();
  // Icon and button have fixed sizes, so in a column narrower than they are they would run into
  // the neighbouring titles without this clip.
  painter->setClipRect(rect);
  // DrawTypeIcon calls FieldTypeCategory without a check of its own, and calling an empty
  // std::function throws, so the test has to stay here.
  if (FHeaderInfos.testFlag(TGridHeaderInfo::FieldTypeIcon) && FHost.FieldTypeCategory)
    DrawTypeIcon(*painter, rect, logicalIndex);
  DrawTitleLines(*painter, rect, logicalIndex);
  DrawButtonOrMarker(*painter, rect, logicalIndex);
  // The bar takes the last two scaled pixels of the text area, which puts it above the band when a
  // control is hosted and at the row's bottom otherwise.
  if (const QColor bar = MarkerColorOf ? MarkerColorOf(logicalIndex) : QColor(); bar.isValid())
    painter->fillRect(QRect(rect.left(), rect.top() + TitleTextAreaHeight() - Scaled(2), rect.width(), Scaled(2)), bar);
  if (FHeaderInfos.testFlag(TGridHeaderInfo::CustomControl)) {
    // A line between the title's texts and the band of the hosted control.
    const int bandTop = rect.top() + TitleRowHeight() - Scaled(FCustomControlHeight);
    painter->fillRect(QRect(rect.left(), bandTop - 1, rect.width(), 1), palette().color(QPalette::Mid));
  }
  painter->restore();
}

// The icon sits on the type line when that is shown, else on the caption's line, matching the
// choice TitleLeadingWidth makes.
void TDeverirGridHeader::DrawTypeIcon(QPainter& painter, const QRect& rect, int column) const
{
  const int th = TextHeight();
  const int side = Scaled(GlyphSide);
  int y = rect.top() + TitleTextTopMargin();
  if (FHeaderInfos.testFlag(TGridHeaderInfo::FieldTypeString))
    y += th + Scaled(2);
  // Centres the icon on the text line. The difference turns negative for small fonts: a text
  // height of 12 and a side of 16 lift the icon by 2 pixels.
  y += Scaled(3) + (th - side) / 2;
  // Moved one scaled pixel outward from the text margin. Left to right at 96 pixels per inch the
  // icon covers 4 to 19 and the text beside it starts at 5 + 19 = 24.
  const int x = isRightToLeft() ? rect.right() + 1 + Scaled(1) - side - TitleTextMargin()
                                : rect.left() + TitleTextMargin() - Scaled(1);
  const QImage icon = FGlyphs.Glyph(TypeGlyph(FHost.FieldTypeCategory(column)), this);
  if (!icon.isNull())
    painter.drawImage(QRect(x, y, side, side), icon);
}

void TDeverirGridHeader::DrawTitleLines(QPainter& painter, const QRect& rect, int column) const
{
  const int th = TextHeight();
  const int margin = TitleTextMargin();
  const TDeverirTheme theme = DrawsDark(this) ? themeDark : themeWindows;
  // A model without an alignment for the column yields 0, which leaves no horizontal bits and lets
  // the header's default alignment apply below.
  const Qt::Alignment alignment =
    Qt::Alignment(model() ? model()->headerData(column, orientation(), Qt::TextAlignmentRole).toInt() : 0);
  const Qt::Alignment horizontal = (alignment & Qt::AlignHorizontal_Mask)
                                     ? (alignment & Qt::AlignHorizontal_Mask)
                                     : (defaultAlignment() & Qt::AlignHorizontal_Mask);
  // Cuts the text with the painter's current font metrics, so the font has to be set before the
  // call.
  const auto drawLine = [&](const QRect& line, const QString& text, const QColor& color) {
    painter.setPen(color);
    painter.drawText(line, int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine),
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, line.width()));
  };
  const QString caption = model() ? CaptionOf(model()->headerData(column, orientation()).toString()) : QString();
  // Starts with no width, and the right edge is set next. For a 100 pixel title at 0 with a marker
  // and no leading icon, the caption runs from 5 to 99 - 5 - 18 = 76, which is 72 pixels.
  QRect captionRect(rect.left() + margin + TitleLeadingWidth(), rect.top() + TitleTextTopMargin() + Scaled(3), 0, th);
  captionRect.setRight(rect.right() - margin - TitleTrailingWidth(column));
  painter.save();
  painter.setFont(CaptionFont());
  // The caption in the host's colour for it, else in the grid's own text colour: a grid coloured
  // dark in the light theme has dark title cells too.
  const std::optional<QColor> hostColor =
    FHost.ObtainCustomTitleFontColor ? FHost.ObtainCustomTitleFontColor(column) : std::nullopt;
  drawLine(captionRect, caption,
           hostColor               ? *hostColor
           : parentWidget()        ? parentWidget()->palette().color(QPalette::Text)
                                   : palette().color(QPalette::ButtonText));
  painter.restore();
  // The type and comment lines answer "--" where the host has nothing for a column.
  int top = rect.top() + TitleTextTopMargin() + Scaled(3) + th + Scaled(2);
  if (FHeaderInfos.testFlag(TGridHeaderInfo::FieldTypeString)) {
    QString type = FHost.ObtainCustomHeaderFieldType ? FHost.ObtainCustomHeaderFieldType(column) : QString();
    // An unassigned callback leaves the line blank instead, though the row keeps the line's height
    // either way.
    if (type.isEmpty() && FHost.ObtainCustomHeaderFieldType)
      type = u"--"_s;
    QRect line(rect.left() + margin, top, rect.width() - 2 * margin, th);
    // Room for the icon is taken from the side where DrawTypeIcon puts it, so the text does not
    // run under it.
    if (FHeaderInfos.testFlag(TGridHeaderInfo::FieldTypeIcon))
      (isRightToLeft() ? line.setRight(line.right() - Scaled(GlyphSide) - Scaled(3))
                       : line.setLeft(line.left() + Scaled(GlyphSide) + Scaled(3)));
    drawLine(line, type, ThemeQColor(TThemeColor::GridTitleTypeText, theme));
    // Moves on only when the type line is shown; without it the comment takes the place right
    // below the caption.
    top += th + Scaled(2);
  }
  if (FHeaderInfos.testFlag(TGridHeaderInfo::Comment)) {
    const std::optional<QString> comment =
      FHost.ObtainCustomTitleHints ? FHost.ObtainCustomTitleHints(column) : std::nullopt;
    QString text = comment.value_or(QString());
    if (text.isEmpty() && FHost.ObtainCustomTitleHints)
      text = u"--"_s;
    drawLine(QRect(rect.left() + margin, top, rect.width() - 2 * margin, th), text,
             ThemeQColor(TThemeColor::GridTitleCommentText, theme));
  }
}

// The title under the mouse shows the button in place of its marker. Once the mouse has left, a
// column whose button was pressed keeps the button only if it has no marker to show.
void TDeverirGridHeader::DrawButtonOrMarker(QPainter& painter, const QRect& rect, int column) const
{
  const std::optional<TGridGlyph> marker = MarkerGlyph(column);
  std::optional<TGridGlyph> glyph = marker;
  if (FSortingPopup && (column == FMouseOverColumn || (column == FSortingPopupColumn && !marker)))
    glyph = TGridGlyph::MoreActions;
  if (!glyph)
    return;
  const int side = Scaled(GlyphSide);
  const QRect button(rect.right() + 1 - side - TitleTextMargin(), rect.top() + TitleTextTopMargin() + Scaled(2), side,
                     side);
  if (FSortingPopup && button.contains(mapFromGlobal(QCursor::pos()))) {
    // The button under the cursor stands out from the title.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeQColor(TThemeColor::GridTitleButtonHot, DrawsDark(this) ? themeDark : themeWindows));
    // The highlight reaches two scaled pixels past the glyph on each side, 20 by 20 around a glyph
    // of 16.
    painter.drawRoundedRect(button.adjusted(-Scaled(2), -Scaled(2), Scaled(2), Scaled(2)), Scaled(2), Scaled(2));
  }
  const QImage image = FGlyphs.Glyph(*glyph, this);
  if (!image.isNull())
    painter.drawImage(button, image);
}

void TDeverirGridHeader::mousePressEvent(QMouseEvent* event)
{
  const int column = logicalIndexAt(event->position().toPoint());
  // logicalIndexAt answers -1 beyond the last title, so the column is checked before its button
  // rectangle is asked for.
  if (FSortingPopup && event->button() == Qt::LeftButton && column >= 0 &&
      SortingPopupButtonRect(column).contains(event->position().toPoint())) {
    // The actions button is pressed: the title is not clicked.
    FSortingPopupColumn = column;
    FSortingPopupPoint = mapToGlobal(SortingPopupButtonRect(column).bottomLeft());
    viewport()->update();
    // The base class does not see this press, so it neither clicks the section nor starts a resize
    // or move.
    return;
  }
  const int x = event->position().toPoint().x();
  FTitleMoveStarted = false;
  // Armed only for a left press on a movable title away from the grips. With -1, mouseMoveEvent
  // hands everything to the base class, which keeps resizing as it is.
  FTitlePressX = sectionsMovable() && event->button() == Qt::LeftButton && column >= 0 && !OnSectionGrip(x) ? x : -1;
  QHeaderView::mousePressEvent(event);
}

// With a grip of 4, a title at 100 that is 80 wide counts as grip below 104 and above 176; 104 to
// 176 belongs to moving.
bool TDeverirGridHeader::OnSectionGrip(int x) const
{
  const int column = logicalIndexAt(x);
  if (column < 0)
    return false;
  const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
  const int left = sectionViewportPosition(column);
  return x < left + grip || x > left + sectionSize(column) - grip;
}

void TDeverirGridHeader::mouseMoveEvent(QMouseEvent* event)
{
  const int column = logicalIndexAt(event->position().toPoint());
  // Repaints only when the mouse changes columns, since both the old and the new title have to
  // swap marker and button.
  if (FSortingPopup && column != FMouseOverColumn) {
    FMouseOverColumn = column;
    viewport()->update();
  }
  // The base class did not get the press on the button, so it does not get the moves that follow
  // either.
  if (FSortingPopupColumn >= 0)
    return;
  if (FTitlePressX < 0 || !event->buttons().testFlag(Qt::LeftButton)) {
    QHeaderView::mouseMoveEvent(event);
    return;
  }
  // A title starts to move once the mouse has gone 4 pixels sideways, whatever the desktop's own
  // distance for a drag. The header starts only past that distance: its first move is handed to it
  // that far out, and the mouse's own position follows at once.
  const int travelled = int(event->position().x()) - FTitlePressX;
  if (!FTitleMoveStarted) {
    // Up to 3 pixels the move is swallowed, so a slightly shaky click remains a click.
    if (std::abs(travelled) < TitleMoveDistance)
      return;
    FTitleMoveStarted = true;
    const int desktopDistance = QGuiApplication::styleHints()->startDragDistance();
    // With a press at 200, a desktop distance of 10 and the mouse at 205, the header first gets a
    // move at 210 and then the real one at 205. A mouse that has already gone the full distance
    // needs no such step.
    if (std::abs(travelled) < desktopDistance) {
      const QPointF far(FTitlePressX + (travelled < 0 ? -desktopDistance : desktopDistance), event->position().y());
      // A move event names no button of its own, but the held buttons must be passed on, as the
      // base class goes by them to continue a drag.
      QMouseEvent start(QEvent::MouseMove, far, viewport()->mapToGlobal(far), Qt::NoButton, event->buttons(),
                        event->modifiers());
      QHeaderView::mouseMoveEvent(&start);
    }
  }
  QHeaderView::mouseMoveEvent(event);
}

void TDeverirGridHeader::mouseReleaseEvent(QMouseEvent* event)
{
  // Emits wherever the mouse is by now, and leaves the column set so that the host can read it and
  // the menu's point from its slot.
  if (FSortingPopup && FSortingPopupColumn >= 0) {
    emit SortingPopupClick(FSortingPopupColumn);
    return;
  }
  FTitlePressX = -1;
  // The header moves a dragged column when the button comes up.
  FUserMoving = true;
  // The flag is on only during the base class's handling, where sectionMoved is emitted. It is
  // also on for a release that moves nothing, so it tells something only inside that signal.
  const auto moved = qScopeGuard([this] { FUserMoving = false; });
  QHeaderView::mouseReleaseEvent(event);
}

// Clears the hover only. A column held by a pressed button stays, so its title can keep the button
// while the host's menu is open.
void TDeverirGridHeader::leaveEvent(QEvent* event)
{
  if (FMouseOverColumn >= 0) {
    FMouseOverColumn = -1;
    viewport()->update();
  }
  QHeaderView::leaveEvent(event);
}

bool TDeverirGridHeader::viewportEvent(QEvent* event)
{
  if (event->type() != QEvent::ToolTip)
    return QHeaderView::viewportEvent(event);
  // The hint of a title is its column's comment; the hosted-control band has none.
  const auto* help = static_cast<QHelpEvent*>(event);
  const int column = logicalIndexAt(help->pos());
  const bool inBand = FHeaderInfos.testFlag(TGridHeaderInfo::CustomControl) && help->pos().y() >= TitleTextAreaHeight();
  const std::optional<QString> hint =
    column >= 0 && !inBand && FHost.ObtainCustomTitleHints ? FHost.ObtainCustomTitleHints(column) : std::nullopt;
  // The one-pixel rectangle makes the tooltip go as soon as the mouse moves on, so a hint does not
  // linger over the next column.
  if (hint && !hint->isEmpty())
    QToolTip::showText(help->globalPos(), *hint, this, QRect(help->pos(), QSize(1, 1)));
  else
    QToolTip::hideText();
  // The base class would show the model's tooltip role; answering the event here keeps the host's
  // comment the only hint.
  return true;
}

TDeverirGridIndicator::TDeverirGridIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
  setSectionsClickable(true);
  setHighlightSections(true);
}

// Gathers what the measured width depends on, at the cost of two label lookups instead of up to
// two hundred.
TDeverirGridIndicator::TLabelsKey TDeverirGridIndicator::LabelsKey() const
{
  TLabelsKey key{model(), count(), hiddenSectionCount(), defaultSectionSize()};
  // Without a model or rows there is no first or last label to ask for, and both stay invalid
  // variants, which compare equal.
  if (key.Model && key.Count > 0) {
    key.First = key.Model->headerData(0, orientation());
    key.Last = key.Model->headerData(key.Count - 1, orientation());
  }
  key.Font = font();
  key.Style = style();
  return key;
}

QSize TDeverirGridIndicator::sizeHint() const
{
  TLabelsKey key = LabelsKey();
  // A new key holds a count of -1, which count() does not return, so the first call measures.
  if (!(key == FMeasuredKey)) {
    FMeasuredHint = MeasureLabels();
    FMeasuredKey = std::move(key);
  }
  return FMeasuredHint;
}

// As the base class, the first and the last hundred shown labels give the hint; of labels that
// differ only in their digits (row numbers of as many digits) one is measured, since the
// interface's digits are of one width.
QSize TDeverirGridIndicator::MeasureLabels() const
{
  constexpr int Sampled = 100;
  QSize hint(0, 0);
  QSet<QString> shapes;
  // Digits become zeros before the comparison: 7 and 9 share "0", while 10 becomes "00". Row
  // numbers 1 to 250 therefore cost three measurements.
  const auto measure = [&](int logical) {
    QString shape = model()->headerData(logical, orientation()).toString();
    for (QChar& c : shape)
      if (c.isDigit())
        c = u'0';
    if (!shapes.contains(shape)) {
      shapes.insert(shape);
      hint = hint.expandedTo(sectionSizeFromContents(logical));
    }
  };
  if (!model())
    return hint;
  const int sections = count();
  int logical = 0;
  // Hidden rows are passed over without counting. Where this loop stops is also the lower limit of
  // the next one.
  for (int checked = 0; checked < Sampled && logical < sections; ++logical)
    if (!isSectionHidden(logical)) {
      ++checked;
      measure(logical);
    }
  // With 250 shown rows this goes from 249 down to 150; with 130 it stops at 100, so no label is
  // looked at twice.
  for (int last = sections - 1, checked = 0; last >= std::max(logical, sections - Sampled) && checked < Sampled; --last)
    if (!isSectionHidden(last)) {
      ++checked;
      measure(last);
    }
  return hint;
}

void TDeverirGridIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
  // The header leaves a clip behind; the last pixel column is the grid's line.
  painter->save();
  QHeaderView::paintSection(painter, rect, logicalIndex);
  painter->restore();
  const QColor strip = MarkerColorOf && rect.isValid() ? MarkerColorOf(logicalIndex) : QColor();
  if (!strip.isValid())
    return;
  const int width = ScaleValue(this, 2);
  // Ends one pixel short of the right edge: in a rectangle from 0 to 29 a strip of 2 covers 27 and
  // 28.
  painter->fillRect(QRect(rect.right() - width, rect.top(), width, rect.height()), strip);
}
