/*
 * Lays out and paints the chips of a collection frame, with their captions and pictures, and the
 * placeholder. A chip decides little itself: mouse and key events go to the frame when there is
 * one, while the chip keeps only selection, entry and layout state. Captions and pictures let the
 * mouse through to the chip, so they are told of hovering through EnterHover and LeaveHover, and
 * the chip's leaveEvent ends it. Adding or hiding pictures and resizing all end in PlaceContent,
 * whose sums must match those of ObtainDecorationWidth, or a chip sized by MeasuredWidth would not
 * fit its caption.
 */
#include "chart/CollectionFrameItem.h"

#include "chart/CollectionFrame.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Colours are kept as TColor and turned into QColor only where they are painted.
struct TItemPalette {
  TColor Fill;
  TColor Text;
  TColor Border;
};

// The chip colours of the style: at rest, for errors, for objects not in use.
TItemPalette ItemPalette(const TDeverirCollectionItem& item)
{
  switch (item.FStyle) {
  case cfMetric:
    // An error outranks not in use: a metric chip with both flags is red. The other styles ignore
    // both flags.
    if (item.FIsError)
      return {RGB(250, 59, 50), clWhite, RGB(160, 20, 15)};
    if (item.FIsUnused)
      return {ThemeColor(TThemeColor::CollectionUnusedMetric), ThemeColor(TThemeColor::CollectionUnusedMetricText),
              RGB(5, 108, 163)};
    return {RGB(56, 173, 237), clWhite, RGB(5, 108, 163)};
  case cfSort:
    return {ThemeColor(item.IsSelected() ? TThemeColor::CollectionSortChipSelected : TThemeColor::CollectionSortChip),
            RGB(27, 131, 251), RGB(27, 131, 251)};
  // The field colours stand after the switch, so the function returns a value on every path.
  case cfDefault:
    break;
  }
  return {ThemeColor(TThemeColor::CollectionFieldChip), ThemeColor(TThemeColor::CollectionFieldChipText),
          RGB(116, 189, 229)};
}

// The screen cursor of a hovered part: set while hovered when the part asks for one.
void EnterHoverCursor(Qt::CursorShape cursor)
{
  if (cursor != Qt::ArrowCursor)
    QApplication::setOverrideCursor(cursor);
}

// Override cursors form one stack for the whole application, so each push by EnterHoverCursor
// needs exactly one pop here. The shape only tells whether there was a push, so a part's
// HoveringCursor must not change between the arrow and another shape while it is hovered.
void LeaveHoverCursor(Qt::CursorShape cursor)
{
  if (cursor != Qt::ArrowCursor && QApplication::overrideCursor())
    QApplication::restoreOverrideCursor();
}

} // namespace

// --- The caption ------------------------------------------------------------------------------

TDeverirCollectionItemLabel::TDeverirCollectionItemLabel(QWidget* parent) : QWidget(parent)
{
  // Presses go to the chip underneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Stays hidden until the first setText, so a chip without a caption shows none.
  hide();
}

void TDeverirCollectionItemLabel::setText(const QString& text)
{
  // Comes before the comparison because the first text may be empty and so equal to the initial
  // FText; the caption must still become visible.
  show();
  if (FText == text)
    return;
  FText = text;
  update();
}

// Measuring and painting both start from this font, so the bold face is counted in the widths. The
// underline is added only when painting.
QFont TDeverirCollectionItemLabel::TextFont() const
{
  QFont textFont = font();
  textFont.setBold(IsBold);
  return textFont;
}

int TDeverirCollectionItemLabel::ObtainTextHeight() const { return QFontMetrics(TextFont()).height(); }

int TDeverirCollectionItemLabel::ObtainTextWidth() const { return QFontMetrics(TextFont()).horizontalAdvance(FText); }

void TDeverirCollectionItemLabel::EnterHover()
{
  IsHovering = true;
  EnterHoverCursor(HoveringCursor);
  if (UnderlineWhenHovering)
    update();
}

void TDeverirCollectionItemLabel::LeaveHover()
{
  IsHovering = false;
  LeaveHoverCursor(HoveringCursor);
  if (UnderlineWhenHovering)
    update();
}

void TDeverirCollectionItemLabel::paintEvent(QPaintEvent*)
{
  if (FText.isEmpty())
    return;
  QPainter painter(this);
  QFont textFont = TextFont();
  textFont.setUnderline(IsHovering && UnderlineWhenHovering);
  painter.setFont(textFont);
  painter.setPen(ColorRefToQColor(FontColor));
  // Without the end ellipsis the full text is drawn and is cut at the widget's edge.
  const QString shown =
    EllipsisPosition == epEndEllipsis ? painter.fontMetrics().elidedText(FText, Qt::ElideRight, width()) : FText;
  painter.drawText(rect(), Qt::AlignVCenter | HorizontalAlignment | Qt::TextSingleLine, shown);
}

// --- Pictures ---------------------------------------------------------------------------------

TDeverirCollectionItemImage::TDeverirCollectionItemImage(TDeverirCollectionItemImagePanel* panel)
    : QLabel(panel), FParentPanel(panel)
{
  setAlignment(Qt::AlignCenter);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Keeps the panel's x and centres it vertically by FParentHeight: in a chip 24 high, a picture 14
// high gets its top at 5. Nothing else moves here; the caption and the neighbouring pictures
// follow at the chip's next PlaceContent.
void TDeverirCollectionItemImage::UpdateSize(int newWidth, int newHeight)
{
  if ((newWidth == FDefaultWidth && newHeight == FDefaultHeight) || !FParentPanel)
    return;
  FParentPanel->setGeometry(FParentPanel->x(), (FParentPanel->FParentHeight - newHeight) / 2, newWidth, newHeight);
  resize(newWidth, newHeight);
}

void TDeverirCollectionItemImage::EnterHover()
{
  IsHovering = true;
  EnterHoverCursor(HoveringCursor);
}

void TDeverirCollectionItemImage::LeaveHover()
{
  IsHovering = false;
  LeaveHoverCursor(HoveringCursor);
}

// Qt's parent chain owns both: the chip deletes the panel, and the panel its picture.
TDeverirCollectionItemImagePanel::TDeverirCollectionItemImagePanel(QWidget* chip)
    : QWidget(chip), FImage(new TDeverirCollectionItemImage(this))
{
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// --- The chip ---------------------------------------------------------------------------------

TDeverirCollectionItem::TDeverirCollectionItem(TDeverirCollectionFrame* frame, TDeverirCollectionFrameStyle style)
    : QWidget(nullptr), FStyle(style), FFrame(frame), FLabel(new TDeverirCollectionItemLabel(this))
{
  // Tab and clicks both give focus, but focusInEvent reports only the Tab kind to the frame.
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  // Moves without a button held reach the frame, whose captions and pictures take a hover look.
  setMouseTracking(true);
}

void TDeverirCollectionItem::SetCaption(const QString& caption)
{
  FLabel->setText(caption);
}

void TDeverirCollectionItem::SetSelected(bool selected)
{
  if (FIsSelected == selected)
    return;
  FIsSelected = selected;
  update();
}

// The first visibleCount panels of the list are the shown ones, and any after them are hidden
// leftovers that are used again before a new one is made. After three pictures and HideAllImages,
// the next call takes panel 0. Only size and position are reset, so a reused picture keeps its
// former content and cursor until the caller sets them.
TDeverirCollectionItemImage* TDeverirCollectionItem::AddImage(QList<TDeverirCollectionItemImagePanel*>& panels,
                                                            int& visibleCount)
{
  TDeverirCollectionItemImagePanel* panel = panels.value(visibleCount);
  if (!panel) {
    panel = new TDeverirCollectionItemImagePanel(this);
    panels.append(panel);
  }
  const int side = ScaleValue(this, 16);
  panel->FParentHeight = height();
  panel->setGeometry(panel->x(), (height() - side) / 2, side, side);
  panel->Image()->FDefaultWidth = panel->Image()->FDefaultHeight = side;
  panel->Image()->setGeometry(0, 0, side, side);
  panel->show();
  // Must precede PlaceContent, which places only the counted panels.
  ++visibleCount;
  PlaceContent();
  return panel->Image();
}

TDeverirCollectionItemImage* TDeverirCollectionItem::AddLeftImage()
{
  return AddImage(FLeftImagePanels, FVisibleLeftImageCount);
}

TDeverirCollectionItemImage* TDeverirCollectionItem::AddRightImage()
{
  return AddImage(FRightImagePanels, FVisibleRightImageCount);
}

// Panels are hidden and kept for AddImage, so a picture pointer handed out earlier stays valid but
// may later serve another picture.
void TDeverirCollectionItem::HideAllImages()
{
  for (int i = 0; i < FVisibleLeftImageCount; ++i)
    FLeftImagePanels.at(i)->hide();
  for (int i = 0; i < FVisibleRightImageCount; ++i)
    FRightImagePanels.at(i)->hide();
  FVisibleLeftImageCount = FVisibleRightImageCount = 0;
  PlaceContent();
}

// The width a chip needs beside its caption text. The arrow counts as one more picture on the
// right. Unscaled, with one picture of 16 on each side and the arrow: 16 + 16 + 4 + 11 + 8 = 55,
// plus one FImageSpacing between the right picture and the arrow, plus both paddings.
int TDeverirCollectionItem::ObtainDecorationWidth() const
{
  const auto panelsWidth = [](const QList<TDeverirCollectionItemImagePanel*>& panels, int count) {
    int sum = 0;
    for (int i = 0; i < count; ++i)
      sum += panels.at(i)->width();
    return sum;
  };
  const int n = FVisibleLeftImageCount;
  int m = FVisibleRightImageCount;
  int width = FLeftPadding + panelsWidth(FLeftImagePanels, n) + panelsWidth(FRightImagePanels, m);
  if (n > 1)
    width += (n - 1) * FImageSpacing;
  if (n > 0)
    width += ScaleValue(this, 4);
  if (FShowArrow) {
    width += ScaleValue(this, 11);
    ++m;
  }
  if (m > 0)
    width += ScaleValue(this, 8);
  if (m > 1)
    width += (m - 1) * FImageSpacing;
  return width + FRightPadding;
}

bool TDeverirCollectionItem::IsOnDropDownArrow(int x) const
{
  // Unscaled, a chip 100 wide answers to x from 82 on, which covers the arrow that DrawArrow puts
  // at 84 to 92.
  return DropDownMenu && FShowArrow && x > width() - ScaleValue(this, 19);
}

int TDeverirCollectionItem::MeasuredWidth(int minWidth, int maxWidth) const
{
  const int wanted = ObtainLabelTextWidth() + ObtainDecorationWidth();
  // std::clamp needs its lower bound not above the upper one, so the minimum wins: 80 and 50 give
  // 80.
  return std::clamp(wanted, minWidth, std::max(minWidth, maxWidth));
}

// Without labels the custom control fills the chip; with them the caption lies below it. For
// example, with height 60, text 14, border spacing 3, control edge 1 and label spacing 2, M is 4,
// the control is 38 high and the caption starts at 4 + 38 + 1 + 2 = 45.
void TDeverirCollectionItem::ArrangeDefaultContent()
{
  const int M = SelectionBorderSpacing + CustomControlBorderEdge;
  FLabel->setVisible(FLabelsShown);
  if (!FLabelsShown) {
    if (FCustomDrawControl) {
      FCustomDrawControl->setGeometry(rect().adjusted(M, M, -M, -M));
      // A disabled control handles no mouse or keyboard input, so it only serves as the chip's
      // picture.
      FCustomDrawControl->setEnabled(false);
      FCustomDrawControl->show();
    }
    return;
  }
  const int textHeight = FLabel->ObtainTextHeight();
  int labelTop = height() - textHeight - SelectionBorderSpacing;
  if (FCustomDrawControl) {
    const int controlHeight =
      height() - SelectionBorderSpacing - textHeight - ControlLabelSpacing - M + CustomControlBorderEdge;
    FCustomDrawControl->setGeometry(M, M, width() - 2 * M, std::max(0, controlHeight));
    FCustomDrawControl->setEnabled(false);
    FCustomDrawControl->show();
    labelTop = M + controlHeight + CustomControlBorderEdge + ControlLabelSpacing;
  }
  FLabel->setGeometry(SelectionBorderSpacing, labelTop, FLabelWidth, textHeight);
  // A caption too wide for its label shows its beginning; centred, it could lose both ends.
  FLabel->HorizontalAlignment = FLabelWidth < FLabel->ObtainTextWidth() ? Qt::AlignLeft : Qt::AlignHCenter;
}

// Pictures take the two sides and the caption gets the rest. Unscaled, with width 120, paddings of
// 5 and one picture of 16 on each side: the caption runs from 5 + 4 + 16 = 25 to 120 - 16 - 5 - 8
// = 91, and the right picture from 99 to 115.
void TDeverirCollectionItem::PlaceContent()
{
  if (FStyle == cfDefault) {
    ArrangeDefaultContent();
    return;
  }
  const int n = FVisibleLeftImageCount;
  int m = FVisibleRightImageCount;
  int left = FLeftPadding;
  int right = width();
  if (n > 0) {
    left += ScaleValue(this, 4) + (n - 1) * FImageSpacing;
    for (int i = 0; i < n; ++i)
      left += FLeftImagePanels.at(i)->width();
  }
  for (int i = 0; i < m; ++i)
    right -= FRightImagePanels.at(i)->width();
  const bool arrow = FStyle == cfMetric && FShowArrow;
  if (arrow) {
    right -= ScaleValue(this, 11);
    ++m;
  }
  right -= FRightPadding;
  if (m > 0)
    right -= ScaleValue(this, 8);
  if (m > 1)
    right -= (m - 1) * FImageSpacing;
  int x = FLeftPadding;
  for (int i = 0; i < n; ++i) {
    TDeverirCollectionItemImagePanel* panel = FLeftImagePanels.at(i);
    panel->move(x, (height() - panel->height()) / 2);
    // QRect::right() is the last column inside the rectangle, hence the extra 1.
    x = panel->geometry().right() + 1 + FImageSpacing;
  }
  FLabel->setGeometry(left, 0, std::max(0, right - left), height());
  // Steps back over the gap that was taken off right above, so the right pictures begin beyond it.
  x = right + (FStyle != cfMetric || m > 0 ? ScaleValue(this, 8) : 0);
  for (int i = 0; i < FVisibleRightImageCount; ++i) {
    TDeverirCollectionItemImagePanel* panel = FRightImagePanels.at(i);
    panel->move(x, (height() - panel->height()) / 2);
    x = panel->geometry().right() + 1 + FImageSpacing;
  }
}

void TDeverirCollectionItem::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  // UpdateSize centres by this stored height, so it has to follow the chip.
  for (const auto* panels : {&FLeftImagePanels, &FRightImagePanels})
    for (TDeverirCollectionItemImagePanel* panel : *panels)
      panel->FParentHeight = height();
  PlaceContent();
}

void TDeverirCollectionItem::DrawArrow(QPainter& painter, const QColor& colour) const
{
  const int s2 = ScaleValue(this, 2);
  const int s4 = ScaleValue(this, 4);
  painter.setPen(QPen(colour, s2, Qt::SolidLine, Qt::FlatCap));
  painter.setBrush(Qt::NoBrush);
  switch (FArrowDirection) {
  // Two strokes meeting at the bottom: unscaled in a chip 100 by 24, from (84, 11) and (92, 11) to
  // (88, 15).
  case arDown: {
    const int cx = width() - ScaleValue(this, 8);
    const int cy = height() / 2 + ScaleValue(this, 1);
    const int s8 = ScaleValue(this, 8);
    painter.drawLine(cx - s8, cy - s2, cx - s4, cy + s2);
    painter.drawLine(cx, cy - s2, cx - s4, cy + s2);
    break;
  }
  case arLeft:
  case arRight: {
    const int cx = width() / 2;
    const int cy = height() / 2;
    // The sign turns the arrow: a positive tip puts the meeting point right of the middle, a
    // negative one left.
    const int tip = FArrowDirection == arLeft ? -s2 : s2;
    painter.drawLine(cx - tip, cy - s4, cx + tip, cy);
    painter.drawLine(cx + tip, cy, cx - tip, cy + s4);
    break;
  }
  case arTop:
    break;
  }
}

void TDeverirCollectionItem::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const TItemPalette colours = ItemPalette(*this);
  const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
  // Only the default style uses this; a metric chip shows selection by its border and a sort chip
  // by its fill.
  const bool marked = FIsSelected || FIsEntered;
  switch (FStyle) {
  case cfMetric: {
    const qreal radius = ScaleValue(this, 10) / 2.0;
    painter.setPen(FIsSelected ? QPen(ColorRefToQColor(colours.Border), 2) : Qt::NoPen);
    painter.setBrush(ColorRefToQColor(colours.Fill));
    painter.drawRoundedRect(bounds, radius, radius);
    if (FShowArrow)
      DrawArrow(painter, ColorRefToQColor(colours.Text));
    break;
  }
  case cfSort: {
    const qreal radius = ScaleValue(this, 10) / 2.0;
    painter.setPen(QPen(ColorRefToQColor(colours.Border), 1));
    painter.setBrush(ColorRefToQColor(colours.Fill));
    painter.drawRoundedRect(bounds, radius, radius);
    break;
  }
  case cfDefault:
    if (marked)
      painter.fillRect(rect(), ColorRefToQColor(colours.Fill));
    break;
  }
  // Drawn last so that the chip's fill cannot cover the drop mark.
  if (FIsDragOver) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), ScaleValue(this, 2)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
  // The caption paints after the chip, in the chip's text colour.
  FLabel->FontColor = colours.Text;
}

void TDeverirCollectionItem::mousePressEvent(QMouseEvent* event)
{
  if (FFrame)
    FFrame->CollectionItemMouseDown(this, event->button(), event->modifiers(), event->position().toPoint());
  // A press on a chip is no press beside the chips.
  event->accept();
}

void TDeverirCollectionItem::mouseReleaseEvent(QMouseEvent* event)
{
  if (FFrame)
    FFrame->CollectionItemMouseUp(this, event->button(), event->position().toPoint());
  event->accept();
}

void TDeverirCollectionItem::mouseMoveEvent(QMouseEvent* event)
{
  if (FFrame)
    FFrame->CollectionItemHover(this, event->position().toPoint());
  // This call may run a whole drag, with the drop's handlers, before it returns. The chip must
  // outlive it, since the base class is called afterwards.
  if (FFrame && event->buttons() != Qt::NoButton)
    FFrame->CollectionItemMouseMove(this, event->position().toPoint(), event->buttons(), event->modifiers());
  QWidget::mouseMoveEvent(event);
}

void TDeverirCollectionItem::keyPressEvent(QKeyEvent* event)
{
  if (FFrame)
    FFrame->CollectionItemKeyDown(this, event->key(), event->modifiers());
  // Accepted whatever the key, so no key that arrives here goes on to the parent widget.
  event->accept();
}

void TDeverirCollectionItem::focusInEvent(QFocusEvent* event)
{
  QWidget::focusInEvent(event);
  // Qt turns Tab into a focus change before keyPressEvent sees it, so the chip that gains focus
  // reports the key. Focus by mouse is left out because the press is reported already.
  const Qt::FocusReason reason = event->reason();
  if (FFrame && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
    FFrame->CollectionItemFocusedByKey(this, Qt::Key_Tab,
                                       reason == Qt::BacktabFocusReason ? Qt::ShiftModifier : Qt::NoModifier);
}

// The base class would treat the double click as another press; leaving it out keeps the frame
// from getting a second mouse-down.
void TDeverirCollectionItem::mouseDoubleClickEvent(QMouseEvent* event)
{
  if (FFrame && event->button() == Qt::LeftButton)
    FFrame->CollectionItemDblClick(this);
}

void TDeverirCollectionItem::enterEvent(QEnterEvent* event)
{
  FIsEntered = true;
  update();
  QWidget::enterEvent(event);
}

void TDeverirCollectionItem::leaveEvent(QEvent* event)
{
  FIsEntered = false;
  // The one hovered part leaves its hover look: the caption, else the first hovered picture.
  if (FLabel->isVisible() && FLabel->IsHovering) {
    FLabel->LeaveHover();
  } else {
    for (const auto* panels : {&FLeftImagePanels, &FRightImagePanels})
      for (TDeverirCollectionItemImagePanel* panel : *panels)
        if (panel->isVisible() && panel->Image()->IsHovering) {
          panel->Image()->LeaveHover();
          update();
          QWidget::leaveEvent(event);
          return;
        }
  }
  update();
  QWidget::leaveEvent(event);
}

// --- The placeholder ----------------------------------------------------------------------------

TDeverirCollectionPlaceholder::TDeverirCollectionPlaceholder(QWidget* parent, TDeverirCollectionFrameStyle style)
    : QWidget(parent), FStyle(style)
{}

void TDeverirCollectionPlaceholder::SetCaption(const QString& caption)
{
  FCaption = caption;
  update();
}

int TDeverirCollectionPlaceholder::ObtainPreferredWidth() const
{
  // Must agree with the caption's left edge in paintEvent, 30 or 5 unscaled. A metric caption 60
  // wide gives 120.
  const int margin = ScaleValue(this, FStyle == cfMetric ? 30 : 5);
  return QFontMetrics(font()).horizontalAdvance(FCaption) + 2 * margin;
}

void TDeverirCollectionPlaceholder::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = ColorRefToQColor(DrawColor);
  int captionLeft = ScaleValue(this, 5);
  if (FStyle == cfMetric) {
    // A dotted rounded frame with a plus sign before the caption.
    const qreal radius = ScaleValue(this, 10) / 2.0;
    painter.setPen(QPen(colour, 1, Qt::DotLine));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    const int plus = ScaleValue(this, 8);
    // Half of the 30 kept free before the caption, so the plus sign stands in the middle of that
    // space.
    const QPoint centre(ScaleValue(this, 15), height() / 2);
    painter.setPen(QPen(colour, 1.5));
    painter.drawLine(centre - QPoint(plus / 2, 0), centre + QPoint(plus / 2, 0));
    painter.drawLine(centre - QPoint(0, plus / 2), centre + QPoint(0, plus / 2));
    captionLeft = ScaleValue(this, 30);
  }
  painter.setPen(colour);
  painter.drawText(rect().adjusted(captionLeft, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, FCaption);
}

// Accepting the press makes this widget receive the matching release, on which the click depends.
void TDeverirCollectionPlaceholder::mousePressEvent(QMouseEvent* event) { event->accept(); }

void TDeverirCollectionPlaceholder::mouseReleaseEvent(QMouseEvent* event)
{
  // The click counts on release, so moving off the placeholder before letting go cancels it. The
  // base class is called after OnClick, so the handler must not delete the placeholder directly.
  if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()) && OnClick)
    OnClick();
  QWidget::mouseReleaseEvent(event);
}
