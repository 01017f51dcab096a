/*
 * Holds the charts as rows, narrows them by name, paints them and takes the clicks on their ticks.
 * Entries come in through the model's merge, pass the filter and reach the delegate through the
 * item roles. A click goes the other way: the delegate calls setData, the filter hands it on to
 * the model, and the model only emits a signal. The rows change with the next merge.
 */
#include "workspace/DashboardChartList.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The room around the thumbnail's box, at 96 pixels per inch.
constexpr int ItemPadding = 5;
constexpr int TickSide = 16;
constexpr int TickOffset = 4;

} // namespace

// --- Model ---------------------------------------------------------------------------------

int TDashboardChartListModel::RowOf(TDeverirHandle chart, int from) const
{
  // The caller passes the first row that is not settled yet, so rows already in place are not
  // looked at again.
  for (int row = from; row < FEntries.size(); ++row)
    if (FEntries[row].Chart == chart)
      return row;
  return -1;
}

// Works with single row changes instead of a model reset, which would drop selections. From A B C
// to C A D: B is removed, C moves from row 1 to row 0, A is then in place, and D is inserted at
// row 2.
void TDashboardChartListModel::SetEntries(const QList<TEntry>& entries)
{
  // Charts no longer listed leave first, from the end.
  for (int row = FEntries.size() - 1; row >= 0; --row) {
    const TDeverirHandle chart = FEntries[row].Chart;
    if (std::none_of(entries.begin(), entries.end(), [chart](const TEntry& entry) { return entry.Chart == chart; })) {
      // Going from the end, a removal shifts only rows that were already checked.
      beginRemoveRows({}, row, row);
      FEntries.removeAt(row);
      endRemoveRows();
    }
  }
  for (int row = 0; row < entries.size(); ++row) {
    // The rows above this one already match the new entries, so a chart that stays is found here
    // or further down.
    const int at = RowOf(entries[row].Chart, row);
    if (at < 0) {
      beginInsertRows({}, row, row);
      FEntries.insert(row, entries[row]);
      endInsertRows();
      continue;
    }
    if (at != row) {
      // The move is always upwards, so the destination Qt expects, the row to insert before, is
      // also the final row. A move down would need one more.
      beginMoveRows({}, at, at, {}, row);
      FEntries.move(at, row);
      endMoveRows();
    }
    TEntry& kept = FEntries[row];
    // Images are compared by content, so a thumbnail made anew with the same pixels causes no
    // repaint. The handle needs no comparison, as the row was found by it.
    if (kept.Name != entries[row].Name || kept.Used != entries[row].Used || kept.Thumbnail != entries[row].Thumbnail) {
      kept = entries[row];
      emit dataChanged(index(row), index(row));
    }
  }
}

int TDashboardChartListModel::rowCount(const QModelIndex& parent) const
{
  // A list has no children: views ask with a valid parent too, and must get 0.
  return parent.isValid() ? 0 : int(FEntries.size());
}

QVariant TDashboardChartListModel::data(const QModelIndex& index, int role) const
{
  // Also turns down indexes of another model and rows past the end, so the access below stays in
  // range.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const TEntry& entry = FEntries[index.row()];
  switch (role) {
  case Qt::DisplayRole:
  case Qt::ToolTipRole:
    return entry.Name;
  case Qt::DecorationRole:
    return entry.Thumbnail;
  case Qt::CheckStateRole:
    return entry.Used ? Qt::Checked : Qt::Unchecked;
  case ChartRole:
    // Stored as the type that SelectedCharts reads back with toULongLong.
    return QVariant::fromValue<qulonglong>(entry.Chart);
  default:
    return {};
  }
}

Qt::ItemFlags TDashboardChartListModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable |
         Qt::ItemNeverHasChildren;
}

bool TDashboardChartListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (role != Qt::CheckStateRole ||
      !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return false;
  // FEntries is left alone and no dataChanged is sent, so the tick stays as it was until
  // SetEntries brings the new state.
  emit UsedToggled(FEntries[index.row()].Chart, value.value<Qt::CheckState>() == Qt::Checked);
  return true;
}

// --- Search ----------------------------------------------------------------------------------

TDashboardChartListFilter::TDashboardChartListFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
  setFilterCaseSensitivity(Qt::CaseInsensitive);
  setFilterRole(Qt::DisplayRole);
}

// --- Delegate --------------------------------------------------------------------------------

QRect TDashboardChartListDelegate::TickRect(const QRect& itemRect)
{
  // Painting and hit testing both use this place: an item at (100, 10) has its tick at (104, 14).
  return {itemRect.topLeft() + QPoint(TickOffset, TickOffset), QSize(TickSide, TickSide)};
}

QSize TDashboardChartListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
  // With a font 16 pixels high this is 160 by 181: 150 + 16 + 3 * 5, for the room above the
  // picture, between picture and name, and under the name. It does not depend on the index, which
  // the view's uniform sizes rely on.
  return {ThumbnailSide + 2 * ItemPadding, ThumbnailSide + option.fontMetrics.height() + 3 * ItemPadding};
}

void TDashboardChartListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
  QStyleOptionViewItem panel = option;
  initStyleOption(&panel, index);
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // Only the background with its selection and hover look comes from the style here; picture, name
  // and tick are painted separately on top.
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);

  const QRect box(option.rect.left() + (option.rect.width() - ThumbnailSide) / 2, option.rect.top() + ItemPadding,
                  ThumbnailSide, ThumbnailSide);
  const QImage thumbnail = index.data(Qt::DecorationRole).value<QImage>();
  if (!thumbnail.isNull()) {
    // A snapshot fills the box as far as it is shrunk to fit; a placeholder stands at its own size.
    const QSize shown = thumbnail.deviceIndependentSize().toSize().boundedTo(box.size());
    // Sizes are in logical pixels: an image of 300 by 200 at ratio 2 counts as 150 by 100 and is
    // drawn 25 below the box's top. Width and height are bounded separately, so proportions are
    // kept only for an image that fits the box.
    const QRect target(box.left() + (box.width() - shown.width()) / 2, box.top() + (box.height() - shown.height()) / 2,
                       shown.width(), shown.height());
    painter->drawImage(target, thumbnail);
  }
  const QRect caption(option.rect.left() + ItemPadding, box.bottom() + ItemPadding,
                      option.rect.width() - 2 * ItemPadding, option.fontMetrics.height());
  const QPalette::ColorRole textRole =
    option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
  const QString name =
    option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, caption.width());
  style->drawItemText(painter, caption, Qt::AlignCenter, option.palette, option.state & QStyle::State_Enabled, name,
                      textRole);

  const bool used = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
  if (used || option.state & QStyle::State_MouseOver) {
    // The style's own check box, drawn in the theme's text and window colours, so that the tick
    // stands out in either theme.
    QStyleOptionViewItem tick = option;
    tick.rect = TickRect(option.rect);
    // The state is built anew, so that the item's selected and hover flags do not reach the check
    // box.
    tick.state = (option.state & QStyle::State_Enabled) | (used ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &tick, painter, widget);
  }
}

bool TDashboardChartListDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                              const QStyleOptionViewItem& option, const QModelIndex& index)
{
  if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress &&
      event->type() != QEvent::MouseButtonDblClick)
    return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  // Anything but the left button on the tick is left to the view, which then selects or drags as
  // usual.
  if (mouse->button() != Qt::LeftButton || !TickRect(option.rect).contains(mouse->position().toPoint()))
    return false;
  // The press and the double click on the tick are taken, so that neither selects nor adds.
  if (event->type() != QEvent::MouseButtonRelease)
    return true;
  const bool used = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
  // The new state is the opposite of the one shown; the model turns it into UsedToggled.
  return model->setData(index, used ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// --- View ------------------------------------------------------------------------------------

TDashboardChartListView::TDashboardChartListView(QWidget* parent) : QListView(parent)
{
  setViewMode(QListView::IconMode);
  setFlow(QListView::LeftToRight);
  // Icon mode wraps by default; without wrapping the charts stay in one row that scrolls sideways.
  setWrapping(false);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setSpacing(8);
  setUniformItemSizes(true);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The empty tick box of the chart under the pointer.
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  // Has to follow setMovement, which switches dragging off for static items.
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setDefaultDropAction(Qt::CopyAction);
  setItemDelegate(new TDashboardChartListDelegate(this));
  // One row of thumbnails with their names, and the scroll bar under them.
  QStyleOptionViewItem option;
  // Supplies the font metrics that sizeHint reads.
  initViewItemOption(&option);
  // The scroll bar's height is always reserved, so the strip does not cut off the names when the
  // bar appears.
  setFixedHeight(itemDelegate()->sizeHint(option, {}).height() + 2 * spacing() + 2 * frameWidth() +
                 horizontalScrollBar()->sizeHint().height());
}

void TDashboardChartListView::SetEmptyText(const QString& text)
{
  if (FEmptyText == text)
    return;
  FEmptyText = text;
  viewport()->update();
}

QList<TDeverirHandle> TDashboardChartListView::SelectedCharts() const
{
  // There is no selection model until a model is set.
  QModelIndexList rows = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
  // The selection model gives indexes in the order of its ranges, not of the rows.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QList<TDeverirHandle> charts;
  for (const QModelIndex& row : rows)
    charts << TDeverirHandle(row.data(TDashboardChartListModel::ChartRole).toULongLong());
  return charts;
}

void TDashboardChartListView::mouseDoubleClickEvent(QMouseEvent* event)
{
  // On the tick the event is handled as a press, so the release after it reaches the delegate as a
  // click and asks for another toggle.
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && TDashboardChartListDelegate::TickRect(visualRect(index)).contains(event->position().toPoint()))
    mousePressEvent(event);
  else
    QListView::mouseDoubleClickEvent(event);
}

void TDashboardChartListView::paintEvent(QPaintEvent* event)
{
  QListView::paintEvent(event);
  // The row count is the filter's, so the text also shows when the search hides every chart.
  if (!model() || model()->rowCount(rootIndex()) > 0 || FEmptyText.isEmpty())
    return;
  QPainter painter(viewport());
  style()->drawItemText(&painter, viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, palette(), isEnabled(),
                        FEmptyText, QPalette::PlaceholderText);
}
