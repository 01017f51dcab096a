/*
 * Shows cards whose data and pictures the host supplies through callbacks. SetItemCount hands the
 * count to the model, which asks the host for keys and contents and adds placeholder rows. In
 * layout mode UpdateItems lets LayoutCardGrid decide how many cards show and where, then positions
 * them one by one; otherwise the list view arranges them itself. The delegate paints a card from
 * the view's public fields and picture callbacks, so a change of the cell sizes needs
 * ApplyCellSize after it.
 */
#include "theme/CardGridView.h"

#include "theme/ThemePalette.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int HintHideTimeout = 60000;

// Centred in the outer rectangle, halves rounded to even.
QRect CentredIn(const QRect& outer, QSize size)
{
  // nearbyint sends a spare of 5 to an offset of 2 and a spare of 7 to 4. A size larger than the
  // outer rectangle gets a negative offset and sticks out on both sides.
  return QRect(outer.left() + int(std::nearbyint((outer.width() - size.width()) / 2.0)),
               outer.top() + int(std::nearbyint((outer.height() - size.height()) / 2.0)), size.width(), size.height());
}

// A picture from a bitmap event, else from an image-index event with its list.
struct TPicture {
  QPixmap bitmap;
  QIcon icon;
  // For an icon this is the box it is painted into; a bitmap is drawn at its own size and the
  // field only serves to place it.
  QSize size;
  bool Present() const { return !bitmap.isNull() || !icon.isNull(); }
  void Draw(QPainter& painter, QPoint at) const
  {
    if (!bitmap.isNull())
      painter.drawPixmap(at, bitmap);
    else if (!icon.isNull())
      icon.paint(&painter, QRect(at, size));
  }
};

// Asks the host for one picture of a card. A bitmap event that is set has the last word: when it
// declines, the result is empty and the index event is not asked. drawBorder is written only for
// an event of type TBitmapEvent, so callers with another event type may pass null.
template <class TBitmapEvent>
TPicture AskPicture(const TBitmapEvent& bitmapEvent, const TCustomDrawGridView::TImageIndexEvent& indexEvent,
                    const QList<QIcon>& images, QSize imageSize, const QModelIndex& item, QStyle::State state,
                    bool* drawBorder)
{
  TPicture picture;
  if (bitmapEvent) {
    bool use = false;
    QPixmap bitmap;
    if constexpr (std::is_same_v<TBitmapEvent, TCustomDrawGridView::TBitmapEvent>)
      bitmapEvent(item, state, use, bitmap, *drawBorder);
    else
      bitmapEvent(item, state, use, bitmap);
    // An event that says yes but leaves the bitmap null counts as a refusal.
    if (use && !bitmap.isNull()) {
      picture.bitmap = bitmap;
      picture.size = bitmap.deviceIndependentSize().toSize();
    }
    return picture;
  }
  if (indexEvent && !images.isEmpty()) {
    bool use = false;
    int index = -1;
    indexEvent(item, state, use, index);
    // The host's index is checked against the list, so -1 or an index past the end gives no
    // picture.
    if (use && index >= 0 && index < images.size()) {
      picture.icon = images[index];
      picture.size = imageSize;
    }
  }
  return picture;
}

class TCardDelegate : public QStyledItemDelegate {
public:
  explicit TCardDelegate(TCustomDrawGridView* view) : QStyledItemDelegate(view), FView(view) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    if (FView->UseDefaultDraw)
      return QStyledItemDelegate::sizeHint(option, index);
    // The view's grid cell is the size of a card, so the host's data never changes it.
    return FView->gridSize();
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    if (FView->UseDefaultDraw) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    PaintCard(*painter, option, index);
  }

  // The caption's editor stands where the caption is drawn, under the picture.
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override
  {
    if (FView->UseDefaultDraw) {
      QStyledItemDelegate::updateEditorGeometry(editor, option, index);
      return;
    }
    const QRect caption = CaptionArea(option.rect);
    // The editor gets at least the height it asks for, but is cut at the card's lower edge so that
    // it does not cover the card below.
    const int height = std::max(caption.height(), editor->sizeHint().height());
    editor->setGeometry(caption.left(), caption.top(), caption.width(),
                        std::min(height, option.rect.bottom() - caption.top() + 1));
  }

private:
  int S(int value) const { return FView->S(value); }
  QRect ImageCell(const QRect& b) const
  {
    // The cell is the default picture's width and 30 scaled pixels taller than it, so a picture of
    // default size centred in it keeps 15 free above and below at scale 1.
    const QSize imageCell(FView->DefaultImageWidth, FView->DefaultImageHeight + S(30));
    return {b.left() + (b.width() - imageCell.width()) / 2, b.top(), imageCell.width(), imageCell.height()};
  }
  QRect CaptionArea(const QRect& b) const
  {
    const QRect i = ImageCell(b);
    // The caption starts 6 scaled pixels inside the picture cell, in the free strip under the
    // picture: with a default height of 112 at scale 1 the cell ends at 142 and the caption begins
    // at 136.
    return {QPoint(i.left(), i.bottom() + 1 - S(6)), QPoint(i.right(), b.bottom())};
  }
  void PaintCard(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

  TCustomDrawGridView* FView;
};

// First settles all rectangles and asks the host for the pictures, then paints from back to front:
// background, hover and selection, picture, badge, caption. Later layers cover earlier ones, so
// the order of the painting steps matters.
void TCardDelegate::PaintCard(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  const TCustomDrawGridView& v = *FView;
  const QRect b = option.rect;
  const QRect i = ImageCell(b);
  QRect l = CaptionArea(b);
  // The caption's height over the card's full width, wider than the caption itself.
  const QRect a(QPoint(b.left(), l.top()), b.bottomRight());
  // While the caption is edited neither it nor its icon is drawn, since the editor stands in their
  // place.
  const bool editing = v.IsEditingItem(index);
  const QStyle::State state = option.state;
  const QSize defaultSize(v.DefaultImageWidth, v.DefaultImageHeight);

  bool drawBorder = true;
  const TPicture main = AskPicture(v.OnCustomDrawIconItemBitmap, v.OnCustomDrawIconItemImageIndex, v.ItemImageList,
                                   v.ItemImageSize, index, state, &drawBorder);
  const QRect frame = CentredIn(i, defaultSize);
  QSize size = main.Present() ? main.size : QSize();
  // A card without a picture gets the default size, which the dashed frame further down needs.
  if (size.width() < 1 || size.height() < 1)
    size = defaultSize;
  const QRect p = CentredIn(i, size);
  const TPicture badge = AskPicture(v.OnCustomDrawIconItemSubBitmap, v.OnCustomDrawIconItemSubImageIndex,
                                    v.ItemSubImageList, v.ItemSubImageSize, index, state, nullptr);
  // The badge hangs over the picture's lower right corner, 3 scaled pixels beyond both edges.
  const QPoint g(p.right() + 1 - badge.size.width() + S(3), p.bottom() + 1 - badge.size.height() + S(3));

  const QString caption = CardCaption(index.data(Qt::DisplayRole).toString(), option.font, l.size());
  const int textFlags = Qt::AlignHCenter | Qt::AlignTop;
  QRect c = l;
  TPicture captionIcon;
  QPoint k;
  if (!editing) {
    const QRect measured = option.fontMetrics.boundingRect(l, textFlags, caption);
    // The box is cut to the caption area when the text measures larger. The next line sets its top
    // again with whole-number division, so a spare height of 3 gives 1 and not the 2 of CentredIn.
    c = CentredIn(l, QSize(std::min(measured.width(), l.width()), std::min(measured.height(), l.height())));
    c.moveTop(l.top() + (l.height() - c.height()) / 2);
    captionIcon = AskPicture(v.OnCustomDrawIconItemCaptionIconBitmap, v.OnCustomDrawIconItemCaptionIconImageIndex,
                             v.ItemCaptionIconImageList, v.ItemCaptionIconSize, index, state, nullptr);
    if (captionIcon.Present()) {
      const QSize ks = captionIcon.size;
      // Icon and text together stay roughly centred: with the text at x 60 in a card at 0, an icon
      // 16 wide and scale 1, the icon goes to 60 - 10 - 4 = 46 and the text moves to 66. The icon
      // never starts closer than 5 scaled pixels to the card's left edge, and the text box ends at
      // least 5 before the right one.
      k = QPoint(std::max(c.left() - (ks.width() + S(4)) / 2 - S(4), b.left() + S(5)),
                 l.top() + (l.height() - ks.height()) / 2);
      c.moveLeft(k.x() + ks.width() + S(4));
      c.setRight(std::min(c.right(), b.right() - S(5)));
    }
  }

  const QColor background = v.palette().color(QPalette::Base);
  painter.fillRect(a, background);
  const bool placeholder = index.data(TCardGridModel::PlaceholderRole).toBool();
  if (!placeholder) {
    // Hover and selection are washes of one colour, with alpha 48 and 96 of 255; a card both
    // hovered and selected gets both, one over the other. Placeholders get neither.
    QColor highlight = v.palette().color(QPalette::Highlight);
    if (state & QStyle::State_MouseOver) {
      highlight.setAlpha(48);
      painter.fillRect(b, highlight);
    }
    if (state & QStyle::State_Selected) {
      highlight.setAlpha(96);
      painter.fillRect(b, highlight);
    }
  }
  if (!main.bitmap.isNull()) {
    // The frame has the default size whatever the bitmap's own, so a smaller bitmap lies on a
    // plain background inside the border. Icons are drawn without a frame.
    if (drawBorder)
      painter.fillRect(frame, background);
    main.Draw(painter, p.topLeft());
    if (drawBorder) {
      painter.setPen(ColorRefToQColor(v.ItemBorderColor));
      // drawRect with a pen of one pixel covers one pixel more than the rectangle's size, so it is
      // shrunk to stay within the frame.
      painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
  } else if (main.Present()) {
    main.Draw(painter, p.topLeft());
  } else if (v.ShowExtraItems) {
    // Reached by any card without a picture, real or placeholder, while ShowExtraItems is on.
    QPen dashed(ColorRefToQColor(v.ExtraItemBorderColor), 1);
    dashed.setDashPattern({2, 1, 2, 1});
    painter.setPen(dashed);
    painter.setBrush(background);
    painter.drawRect(p.adjusted(0, 0, -1, -1));
    // Without this reset the brush would stay set for whatever is painted next.
    painter.setBrush(Qt::NoBrush);
  }
  if (badge.Present())
    badge.Draw(painter, g);
  if (!editing) {
    if (captionIcon.Present())
      captionIcon.Draw(painter, k);
    // A busy card keeps its caption, in the colour of disabled text.
    const bool busy = v.Model()->IsBusy(index);
    painter.setPen(v.palette().color(busy ? QPalette::Disabled : QPalette::Normal, QPalette::Text));
    painter.drawText(c, textFlags, caption);
  }
}

} // namespace

// Breaks the caption into the lines that fit the box, joined by line feeds, and shortens the last
// one with an ellipsis when text is left over. The caller draws the result without word wrap, so
// the breaks made here are the ones seen.
QString CardCaption(const QString& caption, const QFont& font, const QSize& box)
{
  const QFontMetrics metrics(font);
  // A box 35 high with a line spacing of 16 holds 2 lines; a box lower than one line still gets
  // one.
  const int lineCount = std::max(1, box.height() / metrics.lineSpacing());
  QTextLayout layout(caption, font);
  QTextOption wrapping;
  // A word longer than the line is broken inside, so a long name without spaces uses the further
  // lines too.
  wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(wrapping);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width must be set before the line's start and length are read, since it is what lays the
    // line out.
    line.setLineWidth(box.width());
    if (lines.size() + 1 == lineCount) {
      // Takes all the text from this line's start, not just the line, so that elidedText sees what
      // would be lost; text that fits comes back unchanged.
      lines.append(metrics.elidedText(caption.mid(line.textStart()).trimmed(), Qt::ElideRight, box.width()));
      break;
    }
    lines.append(caption.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines.join(u'\n');
}

// ---- Model -----------------------------------------------------------------------------------

TCardGridModel::TCardGridModel(QObject* parent) : TRelayedRowsModel(parent) {}

QVariant TCardGridModel::data(const QModelIndex& index, int role) const
{
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const TCardGridRow& row = Rows().at(index.row());
  // Answered before the placeholder test, because this is the one role for which a placeholder has
  // a value.
  if (role == PlaceholderRole)
    return row.Placeholder;
  if (row.Placeholder)
    return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return row.Item.caption;
  // The host may offer a text for editing that differs from the caption; without one, editing
  // starts from the caption.
  if (role == Qt::EditRole)
    return row.Item.editText.isEmpty() ? row.Item.caption : row.Item.editText;
  if (role == ItemDataRole)
    return row.Item.data;
  return {};
}

Qt::ItemFlags TCardGridModel::flags(const QModelIndex& index) const
{
  const Qt::ItemFlags flags = TRelayedRowsModel::flags(index);
  const bool card = index.isValid() && index.row() < Rows().size() && !Rows().at(index.row()).Placeholder;
  // A caption can be edited only when the host takes edits through OnEdited, the card is real and
  // it is not busy.
  return OnEdited && card && !IsBusy(index) ? flags | Qt::ItemIsEditable : flags;
}

bool TCardGridModel::IsBusy(const QModelIndex& index) const
{
  // The row is compared with the item count, so the host is never asked about a placeholder.
  return OnBusy && index.isValid() && index.row() < FItemCount && OnBusy(index.row());
}

bool TCardGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (!OnEdited || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
    return false;
  // An unchanged text is accepted without telling the host. A changed one is only passed on, not
  // stored here: the row shows it once the host's OnData returns it in a later SetCounts.
  if (value.toString() != index.data(Qt::EditRole).toString())
    OnEdited(index.row(), value.toString());
  return true;
}

// Builds the rows anew from the host's callbacks: with 3 items and 5 shown there are 3 cards and 2
// placeholders, with 7 items and 5 shown the first 5 cards. Without OnKey a card's key is its
// index, so it does not follow the card when the order changes. FItemCount keeps the full count
// even when fewer cards show.
void TCardGridModel::SetCounts(int itemCount, int shownCount)
{
  // Placeholder keys stay clear of the host's keys (indexes or addresses).
  constexpr quint64 PlaceholderKey = quint64(1) << 63;
  FItemCount = std::max(itemCount, 0);
  QList<TCardGridRow> rows;
  for (int i = 0; i < std::min(FItemCount, shownCount); ++i)
    rows.append({OnKey ? OnKey(i) : quint64(i), OnData ? OnData(i) : TCardItem{}, false});
  for (int i = FItemCount; i < shownCount; ++i)
    rows.append({PlaceholderKey | quint64(i), TCardItem{}, true});
  MoveRowsTo(rows);
}

// ---- View ------------------------------------------------------------------------------------

TCustomDrawGridView::TCustomDrawGridView(QWidget* parent)
    : QListView(parent), Margins(S(15), S(10), S(15), 0), ItemWidth(S(150)), ItemHeight(S(180)), ItemSpacing(S(10)),
      DefaultImageWidth(S(88)), DefaultImageHeight(S(112)), ItemBorderColor(ThemeColor(TThemeColor::CardBorder)),
      ExtraItemBorderColor(ThemeColor(TThemeColor::CardExtraBorder)), FModel(new TCardGridModel(this))
{
  setModel(FModel);
  setViewMode(QListView::IconMode);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setWordWrap(true);
  setUniformItemSizes(true);
  setMouseTracking(true);
  setItemDelegate(new TCardDelegate(this));
  ApplyCellSize();
}

int TCustomDrawGridView::S(int value) const { return ScaleValue(this, value); }

void TCustomDrawGridView::ApplyCellSize()
{
  if (LayoutModeOn()) {
    setGridSize(QSize(ItemWidth + ItemSpacing, ItemHeight + ItemSpacing));
    return;
  }
  const int textHeight = 2 * fontMetrics().height();
  // Outside layout mode the cell is made from the picture and room for two caption lines: at scale
  // 1 with the default picture and a font 16 high, 112 wide and 112 + 30 + 32 + 6 = 180 high.
  setGridSize(QSize(DefaultImageWidth + S(24), DefaultImageHeight + S(30) + textHeight + S(6)));
}

// Lays the cards out again from the current view size and settings. The selected card's data is
// read before SetCounts renews the rows, and the rows must exist before they can be given
// positions.
void TCustomDrawGridView::UpdateItems()
{
  if (!LayoutModeOn())
    return;
  TCardGridSettings settings;
  settings.viewSize = viewport()->size();
  settings.margins = Margins;
  settings.itemWidth = ItemWidth;
  settings.itemHeight = ItemHeight;
  settings.itemSpacing = ItemSpacing;
  settings.defaultImageWidth = DefaultImageWidth;
  settings.maxRowItems = MaxRowItems;
  settings.maxColItems = MaxColItems;
  settings.itemCount = FModel->ItemCount();
  settings.limitedItemsShown = LimitedItemsShown;
  settings.itemsAlignCenter = ItemsAlignCenter;
  settings.showExtraItems = ShowExtraItems;
  settings.fixLeftPosition = FixLeftPosition;
  settings.fixTopPosition = FixTopPosition;
  FLayout = LayoutCardGrid(settings);
  // The selected card stays selected when it is laid out again.
  const QVariant selected = currentIndex().data(TCardGridModel::ItemDataRole);
  // QListView ignores setPositionForIndex while its movement is Static, which the constructor
  // sets.
  setMovement(QListView::Free);
  ApplyCellSize();
  FModel->SetCounts(FModel->ItemCount(), FLayout.count);
  // The layout's left edge is that of the picture; taking (150 - 88) / 2 = 31 off again gives the
  // card's own edge.
  const QPoint pictureOffset((ItemWidth - DefaultImageWidth) / 2, 0);
  for (int i = 0; i < FLayout.count; ++i) {
    const QModelIndex item = FModel->index(i);
    setPositionForIndex(FLayout.ItemPosition(i) - pictureOffset, item);
    // The card is found by its data, not its row. Without a current card the value is invalid and
    // nothing is selected; if several cards carry equal data, the last of them becomes current.
    if (selected.isValid() && item.data(TCardGridModel::ItemDataRole) == selected)
      setCurrentIndex(item);
  }
  viewport()->update();
}

void TCustomDrawGridView::SetItemCount(int count)
{
  // Keeps the steps between the old and the new layout off the screen.
  setUpdatesEnabled(false);
  if (!LayoutModeOn()) {
    // Shown and item counts are equal here, so no placeholders appear.
    FModel->SetCounts(count, count);
  } else {
    // UpdateItems reads the item count from the model, so it is stored first with the old number
    // of rows; UpdateItems then sets the number the layout calls for.
    FModel->SetCounts(count, FModel->rowCount());
    UpdateItems();
  }
  setUpdatesEnabled(true);
  viewport()->update();
}

void TCustomDrawGridView::resizeEvent(QResizeEvent* event)
{
  QListView::resizeEvent(event);
  // The columns and the centring depend on the viewport's size, so the layout is computed again
  // after a resize.
  UpdateItems();
}

bool TCustomDrawGridView::viewportEvent(QEvent* event)
{
  if (event->type() != QEvent::ToolTip || UseDefaultDraw)
    return QListView::viewportEvent(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex item = indexAt(help->pos());
  // Over empty space or a placeholder a tip still open is closed, and the event counts as handled.
  if (!item.isValid() || item.data(TCardGridModel::PlaceholderRole).toBool()) {
    QToolTip::hideText();
    return true;
  }
  // The model returns the whole caption, so the tip also shows what CardCaption cut off.
  const QString text = OnInfoTip ? OnInfoTip(item) : item.data(Qt::DisplayRole).toString();
  // The tip is bound to the card's rectangle and goes when the mouse leaves it, or after a minute.
  QToolTip::showText(help->globalPos(), text, viewport(), visualRect(item), HintHideTimeout);
  return true;
}

// ---- Frame -----------------------------------------------------------------------------------

TCustomDrawGridViewFrame::TCustomDrawGridViewFrame(QWidget* parent)
    : QFrame(parent), FGridView(new TCustomDrawGridView(this))
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FGridView);
  FGridView->setFrameShape(QFrame::NoFrame);
}

// Scales in three steps rather than smoothly: 200 stays 200 at 96 and 120 DPI, becomes 300 from
// 144 and 400 from 192 upwards.
int TCustomDrawGridViewFrame::StepScaleForDPI(int value) const
{
  const int dpi = ImagePixelsPerInch(this);
  if (dpi >= 192)
    return int(std::floor(value * 2.0));
  if (dpi >= 144)
    return int(std::floor(value * 1.5));
  return value;
}

void TCustomDrawGridViewFrame::SetupForChartsWorkspace()
{
  FGridView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FGridView->UseDefaultDraw = false;
  FGridView->DefaultImageWidth = StepScaleForDPI(200);
  FGridView->DefaultImageHeight = StepScaleForDPI(200);
  FGridView->LimitedItemsShown = false;
  FGridView->ShowExtraItems = false;
  FGridView->ItemsAlignCenter = false;
  // The cell size is derived from the fields set above, so this call has to come last.
  FGridView->ApplyCellSize();
}

void TCustomDrawGridViewFrame::SetItemCount(int count) { FGridView->SetItemCount(count); }
