/*
 * Shows a statement history as a grouped tree under a panel of counters and a filter. SetHistory
 * copies the core library's items into entries, and ShowEntries hands them to the model, restores
 * the selection, then refreshes counters and filter. The model owns which groups are open;
 * SyncExpansion pushes that state into the tree, so a change goes to the model first and to the
 * view after. Mouse events caught on the tree's viewport set the hover, pressed and hot group
 * state, which the delegate reads back while painting. The delegate and RowHeight both measure
 * with Indent and the header's section widths, so a change to one needs the other.
 */
#include "dataeditor/HistoryPane.h"

#include "forms/DeverirLabel.h"
#include "forms/VTFilterFrame.h"
#include "model/CMTableViewForm.h"
#include "theme/ThemePalette.h"
#include "widgets/PopupEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// These are unscaled sizes; each use passes them through ScaleValue.
constexpr int InfoHeight = 84;
constexpr int Indent = 14;
constexpr int BarWidth = 4;

// Draws the rows: the toggle area with a closed group's expand mark and the bar joining an open
// group, the text (error rows red and wrapped) and the "..." button of a hovered cell.
class THistoryDelegate : public QStyledItemDelegate {
public:
  explicit THistoryDelegate(THistoryPane* pane) : QStyledItemDelegate(pane), FPane(pane) {}

  // The style draws only the row's panel here; the text is left to PaintText, which wraps or
  // shortens it. In the query column the text starts after the toggle area, in the others at the
  // cell's edge plus 2 pixels. The button is painted last so that it lies over the text.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    opt.text.clear();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    painter->save();
    QRect textRect = option.rect.adjusted(2, 0, -2, 0);
    if (index.column() == THistoryModel::hcQuery) {
      PaintToggleArea(painter, option, index, style);
      textRect.setLeft(option.rect.left() + ScaleValue(widget, Indent));
    }
    PaintText(painter, opt, index, textRect);
    if (index.column() != THistoryModel::hcTimestamp && FPane->MouseOver(index))
      PaintButton(painter, opt, index, style);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // The width is the standard one, but the height comes from the pane, which judges the whole
    // row, so each column of a row reports the same height.
    return {QStyledItemDelegate::sizeHint(option, index).width(), FPane->RowHeight(index)};
  }

private:
  void PaintToggleArea(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                       QStyle* style) const
  {
    const THistoryModel* model = FPane->Model();
    const int indent = ScaleValue(option.widget, Indent);
    const QRect area(option.rect.left(), option.rect.top(), indent, option.rect.height());
    if (model->IsGroup(index) && !model->IsGroupOpen(index)) {
      QStyleOption branch;
      // The mark is held to one normal row height from the top, so it would stay level with the
      // first line in a taller row.
      branch.rect = QRect(area.left(), area.top(), indent, std::min(area.height(), FPane->DefaultNodeHeight()));
      branch.palette = option.palette;
      branch.state = QStyle::State_Children | QStyle::State_Item | QStyle::State_Enabled;
      style->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, option.widget);
      return;
    }
    // The bar belongs to children and to the head of an open group; another top-level row gets
    // nothing.
    const bool child = index.parent().isValid();
    if (!child && !model->IsGroupOpen(index))
      return;
    const QModelIndex group = model->GroupOf(index);
    const int bar = ScaleValue(option.widget, BarWidth);
    // The bar is centred in the toggle area: at a scale of 1 it starts (14 - 4) / 2 = 5 pixels
    // from the left and is 4 wide. It fills the full height of the middle rows, so the pieces join
    // into one line. Only the head's top and the last child's bottom are cut short, by one bar
    // width, which sets neighbouring groups apart.
    QRect band(area.left() + (indent - bar) / 2, area.top(), bar, area.height());
    if (!child)
      band.setTop(band.top() + bar);
    else if (index.row() == model->rowCount(group) - 1)
      band.setBottom(band.bottom() - bar);
    // The validity test comes first so that an empty hot group can't count as a match.
    const bool hot = FPane->HotGroup().isValid() && FPane->HotGroup() == group;
    painter->fillRect(band, ThemeQColor(hot ? TThemeColor::HistoryGroupBarHot : TThemeColor::HistoryGroupBar));
  }

  void PaintText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                 const QRect& rect) const
  {
    const bool error = index.data(THistoryModel::IsErrorRole).toBool();
    // The error colour set below replaces this one even on a selected row.
    QColor colour = option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                : QPalette::Text);
    if (error)
      colour = ThemeQColor(TThemeColor::HistoryErrorText);
    painter->setPen(colour);
    painter->setFont(option.font);
    const QString text = FPane->Model()->CellText(index);
    // Error text wraps from the top of the cell, and RowHeight makes room for at most four lines
    // of it; what goes beyond the rectangle is clipped.
    if (error) {
      painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
      return;
    }
    // Other rows are one line high, so line breaks become spaces before the text is shortened:
    // "SELECT *\nFROM t" is drawn as "SELECT * FROM t", with an ellipsis when the column is too
    // narrow.
    const QString line = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(line, Qt::ElideRight, rect.width()));
  }

  void PaintButton(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   QStyle* style) const
  {
    const QRect square = FPane->ButtonRect(index);
    const bool hot = FPane->ButtonHot(index);
    // The pressed look needs both the mouse button down and the mouse over this button, so
    // dragging off it raises it again.
    const bool pressed = hot && FPane->ButtonPressed();
    // The dark theme paints its own button: the full square in the border colour, then the face
    // one pixel inside it, which leaves a one-pixel frame. Otherwise the style draws a normal push
    // button.
    if (IsDarkTheme()) {
      painter->fillRect(square, ThemeQColor(TThemeColor::Border));
      painter->fillRect(square.adjusted(1, 1, -1, -1),
                        ThemeQColor(pressed ? TThemeColor::ButtonFacePressed
                                    : hot   ? TThemeColor::ButtonFaceHot
                                            : TThemeColor::ButtonFace));
      painter->setPen(ThemeQColor(TThemeColor::Text));
      const int inset = ScaleValue(option.widget, 4);
      painter->drawText(square.adjusted(inset, inset, -inset, -inset), Qt::AlignCenter | Qt::TextWordWrap,
                        QStringLiteral("..."));
      return;
    }
    QStyleOptionButton button;
    button.rect = square;
    button.palette = option.palette;
    button.text = QStringLiteral("...");
    button.state = QStyle::State_Enabled | (pressed ? QStyle::State_Sunken : QStyle::State_Raised);
    if (hot)
      button.state |= QStyle::State_MouseOver;
    style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
  }

  THistoryPane* FPane;
};

QString FilterItemText(int filter)
{
  // The texts stand in the order of THistoryFilter and are indexed by its values without a range
  // check, so a new filter needs its text at the same position.
  static const char* const texts[] = {"All", "SELECT", "INSERT", "UPDATE", "DELETE", "Errors"};
  return QString::fromLatin1(texts[filter]);
}

} // namespace

THistoryPane::THistoryPane(QWidget* parent) : QWidget(parent), FModel(new THistoryModel(this))
{
  setObjectName(QStringLiteral("HistoryPane"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // BuildInfo must run before FInfo is added to the layout and before the filter's signal is
  // connected further down.
  BuildInfo();
  layout->addWidget(FInfo);
  FFrame = new TVTFilterFrame(this);
  FFrame->setObjectName(QStringLiteral("FHistoryVTFrame"));
  FFrame->UseTextFilter = false;
  layout->addWidget(FFrame, 1);
  QTreeView* tree = Tree();
  tree->setModel(FModel);
  tree->setItemDelegate(new THistoryDelegate(this));
  // The tree's own branch marks and indentation are switched off because the delegate draws them
  // inside the query column. Users can't expand items through the tree either, while setExpanded
  // from SyncExpansion still works.
  tree->setRootIsDecorated(false);
  tree->setIndentation(0);
  tree->setItemsExpandable(false);
  tree->setExpandsOnDoubleClick(false);
  // Error rows can be taller than the rest, so the tree must ask for each row's height.
  tree->setUniformRowHeights(false);
  // Without tracking, move events would come only while a button is held, and neither the hover
  // button nor the hot bar would follow the mouse.
  tree->setMouseTracking(true);
  tree->viewport()->setMouseTracking(true);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  tree->header()->setSectionsMovable(false);
  tree->header()->setStretchLastSection(false);
  // Key presses are handled on the tree itself and mouse events on its viewport, so both need the
  // filter.
  tree->installEventFilter(this);
  tree->viewport()->installEventFilter(this);
  // The tree's own expand and collapse requests are undone: groups follow the toggle area only.
  connect(tree, &QTreeView::expanded, this, [this] { SyncExpansion(); });
  connect(tree, &QTreeView::collapsed, this, [this] { SyncExpansion(); });
  connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& position) {
    // The menu runs modally and is deleted when exec returns. A click on empty space yields no
    // menu.
    if (const std::unique_ptr<QMenu> menu = MakeContextMenu(tree->indexAt(position)))
      menu->exec(tree->viewport()->mapToGlobal(position));
  });
  // This is connected only after BuildInfo has filled the box: adding the first item already
  // changes the current index, and ApplyFilter needs the tree, which doesn't exist at that point.
  connect(FFilter, &QComboBox::currentIndexChanged, this, &THistoryPane::ApplyFilter);
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this, &THistoryPane::ApplyTheme);
  ApplyTheme();
}

THistoryPane::~THistoryPane() = default;

QTreeView* THistoryPane::Tree() const { return FFrame->VTree; }

void THistoryPane::BuildInfo()
{
  FInfo = new QWidget(this);
  FInfo->setObjectName(QStringLiteral("PanelHistoryInfo"));
  FInfo->setFixedHeight(ScaleValue(this, InfoHeight));
  // The name is the widget's object name, and the label is a child of FInfo, placed later by
  // LayoutInfo instead of a layout.
  const auto label = [this](const char* name, const QString& text) {
    auto* made = new TDeverirLabel(FInfo);
    made->setObjectName(QString::fromLatin1(name));
    made->setText(text);
    return made;
  };
  FLeftLabel = label("FHistoryLeftLabel", QStringLiteral("SELECT Statements:\nINSERT Statements:\nUPDATE "
                                                         "Statements:\nDELETE Statements:"));
  // One label holds four numbers, one per line, in the order of the lines in FLeftLabel;
  // ShowCounts must keep to that order. The two values on the right are separate labels because
  // the error count changes colour on its own.
  FLeftValue = label("FHistoryLeftValue", QStringLiteral("0\n0\n0\n0"));
  FRightLabel = label("FHistoryRightLabel", QStringLiteral("Total Queries:\nErrors:"));
  FCountValue = label("FHistoryCountValue", QStringLiteral("0"));
  FErrorValue = label("FHistoryErrorValue", QStringLiteral("0"));
  FFilterLabel = label("FHistoryFilterLabel", QStringLiteral("Show: "));
  FFilter = new QComboBox(FInfo);
  FFilter->setObjectName(QStringLiteral("FHistoryFilterComboBox"));
  // Each item carries its filter number as data, which ApplyFilter reads back.
  for (int filter = hfAll; filter <= hfErrors; ++filter)
    FFilter->addItem(FilterItemText(filter), filter);
  FFilter->setCurrentIndex(hfAll);
}

// Places the labels from left to right, each from the right edge of the one before, and fixes the
// filter to the panel's bottom right corner. The 1 is added because QRect's right() is the last
// pixel inside: at a scale of 1, a label at 16 with a width of 122 has right() 137, so the next
// starts at 137 + 1 + 8 = 146.
void THistoryPane::LayoutInfo()
{
  const auto s = [this](int value) { return ScaleValue(this, value); };
  const QFontMetrics metrics = FLeftLabel->fontMetrics();
  const auto textWidth = [&metrics](const QString& text) {
    return metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, text).width();
  };
  const int top = s(8);
  FLeftLabel->setGeometry(s(16), top, textWidth(FLeftLabel->text()) + s(2), FInfo->height() - s(16));
  // The width is that of ten digits, so growing counters don't move the labels to their right.
  FLeftValue->setGeometry(FLeftLabel->geometry().right() + 1 + s(8), top,
                          textWidth(QStringLiteral("0000000000")) + s(2), FLeftLabel->height());
  FRightLabel->setGeometry(FLeftValue->geometry().right() + 1 + s(60), top, textWidth(FRightLabel->text()) + s(2),
                           FLeftLabel->height());
  const int valueLeft = FRightLabel->geometry().right() + 1 + s(8);
  FCountValue->setGeometry(valueLeft, top, s(256), metrics.height());
  // The error value sits one text line below the total, level with the second line of FRightLabel.
  FErrorValue->setGeometry(valueLeft, top + metrics.height(), s(256), metrics.height());
  FFilter->setGeometry(FInfo->width() - s(8) - s(80), FInfo->height() - s(8) - s(22), s(80), s(22));
  const int labelWidth = textWidth(FFilterLabel->text()) + s(2);
  FFilterLabel->setGeometry(FFilter->x() - s(4) - labelWidth, FFilter->y() + s(2), labelWidth, metrics.height());
}

void THistoryPane::ApplyTheme()
{
  SetPanelColor(FInfo, ThemeColor(TThemeColor::HistoryInfoPanel));
  // FErrorValue is left out because its colour depends on the count; ShowCounts sets it, which is
  // why it is called here too.
  for (QLabel* label : {FLeftLabel, FLeftValue, FRightLabel, FCountValue, FFilterLabel})
    SetTextColor(label, ThemeColor(TThemeColor::HistoryLabelText));
  ShowCounts();
}

void THistoryPane::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  LayoutInfo();
  ResizeColumns();
}

void THistoryPane::ResizeColumns()
{
  QTreeView* tree = Tree();
  const int timestamp = ScaleValue(this, 160);
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
  // Room for a vertical scroll bar is always set aside, and the result is kept from going negative
  // in a narrow pane. With a width of 1000, a scroll bar of 17 and a scale of 1, rest is 1000 - 17
  // - 160 - 5 = 818, giving 572 for the query and 245 for the message, both rounded down.
  const int rest = std::max(0, width() - scrollBar - timestamp - ScaleValue(this, 5));
  tree->header()->resizeSection(THistoryModel::hcQuery, rest * 7 / 10);
  tree->header()->resizeSection(THistoryModel::hcMessage, rest * 3 / 10);
  tree->header()->resizeSection(THistoryModel::hcTimestamp, timestamp);
  // Error rows wrap to the new widths.
  tree->doItemsLayout();
}

void THistoryPane::SetHistory(TDeverirHandle historyItems)
{
  // A null handle changes nothing: the entries shown before stay.
  if (!historyItems)
    return;
  FHistoryItems = historyItems;
  QList<THistoryEntry> entries;
  {
    // The block ends the read access to the list before the model and the view are updated from
    // the copied entries.
    TCMTableViewHistoryItems list;
    list.setCCHandle(historyItems);
    TCMReadAccess listAccess(list);
    const uint32_t count = list.GetHistoryItemsCount();
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      TCMTableViewHistoryItem item;
      item.setCCHandle(list.GetHistoryItem(i));
      TCMReadAccess itemAccess(item);
      // The values follow the field order of THistoryEntry. Query and Message are both strings, so
      // swapping them would still compile. The order of the list is kept too, since grouping
      // compares each statement with the one read before it.
      entries.append({item.CCHandle(), item.GetQuery(), item.GetQueryType(), item.GetMessage(), item.GetIsError(),
                      item.GetTimestamp()});
    }
  }
  ShowEntries(entries);
}

void THistoryPane::ShowEntries(const QList<THistoryEntry>& entries)
{
  QTreeView* tree = Tree();
  // The handle is taken out before SetEntries, because the pointer leads into the model's entries,
  // which are about to be replaced.
  const THistoryEntry* selected = FModel->OwnEntry(tree->currentIndex());
  const TDeverirHandle selectedHandle = selected ? selected->Handle : 0;
  FModel->SetEntries(entries);
  SyncExpansion();
  QModelIndex keep;
  // Looks for the statement selected before, by handle and not by row, since new entries can shift
  // rows or move a statement into a group. With no earlier selection the loop doesn't run.
  for (int row = 0; selectedHandle && row < FModel->rowCount() && !keep.isValid(); ++row) {
    const QModelIndex top = FModel->index(row, 0);
    // Child -1 stands for the top-level row itself, so the head and its children are tested in one
    // loop.
    for (int child = -1; child < FModel->rowCount(top); ++child) {
      const QModelIndex node = child < 0 ? top : FModel->index(child, 0, top);
      if (FModel->OwnEntry(node)->Handle == selectedHandle) {
        keep = node;
        break;
      }
    }
  }
  if (keep.isValid())
    tree->setCurrentIndex(keep);
  ShowCounts();
  ApplyFilter();
}

void THistoryPane::ShowCounts()
{
  const THistoryCounts counts = CountHistory(FModel->Entries());
  FLeftValue->setText(QStringLiteral("%1\n%2\n%3\n%4").arg(counts.Select).arg(counts.Insert).arg(counts.Update).arg(counts.Delete));
  FCountValue->setText(QString::number(counts.Total));
  FErrorValue->setText(QString::number(counts.Errors));
  // The error count is in the error colour only when it isn't zero.
  SetTextColor(FErrorValue, ThemeColor(counts.Errors ? TThemeColor::HistoryErrorText : TThemeColor::HistoryLabelText));
}

// Hides the rows that don't pass the filter, testing heads and children each by their own entry.
// The selection stays if its row is still visible; otherwise it moves to the last visible one.
// ShowEntries ends with this call, so new entries are filtered as well.
void THistoryPane::ApplyFilter()
{
  QTreeView* tree = Tree();
  const int filter = FFilter->currentData().toInt();
  for (int row = 0; row < FModel->rowCount(); ++row) {
    const QModelIndex top = FModel->index(row, 0);
    tree->setRowHidden(row, {}, !HistoryEntryPasses(*FModel->OwnEntry(top), filter));
    for (int child = 0; child < FModel->rowCount(top); ++child)
      tree->setRowHidden(child, top, !HistoryEntryPasses(*FModel->OwnEntry(FModel->index(child, 0, top)), filter));
  }
  const QModelIndex current = tree->currentIndex();
  if (!current.isValid() || tree->isRowHidden(current.row(), current.parent()))
    SelectLastVisible();
  if (tree->currentIndex().isValid())
    tree->scrollTo(tree->currentIndex());
}

// Searches from the bottom for a visible top-level row. In an open group the last visible child is
// taken, in a closed one the head, as its children aren't on screen. When every row is hidden, the
// current index is left as it is.
void THistoryPane::SelectLastVisible()
{
  QTreeView* tree = Tree();
  for (int row = FModel->rowCount() - 1; row >= 0; --row) {
    if (tree->isRowHidden(row, {}))
      continue;
    QModelIndex last = FModel->index(row, 0);
    if (FModel->IsGroupOpen(last))
      for (int child = FModel->rowCount(last) - 1; child >= 0; --child)
        if (!tree->isRowHidden(child, last)) {
          // From here last no longer names the group, so the loop must end at once.
          last = FModel->index(child, 0, last);
          break;
        }
    tree->setCurrentIndex(last);
    return;
  }
}

// The height of a one-line row, also used as the side of the "..." button. At a scale of 1, a font
// height of 15 gives max(22, 19) = 22, and one of 20 gives 24.
int THistoryPane::DefaultNodeHeight() const
{
  return std::max(ScaleValue(this, 22), Tree()->fontMetrics().height() + ScaleValue(this, 4));
}

// A row is one line high unless its shown entry is an error. Then the taller of the wrapped query
// and message counts, up to the height of four lines: if four lines take 60, a query needing 90
// gives 60 + 4 = 64 at a scale of 1. The result depends on the column widths, so ResizeColumns has
// to lay the items out again.
int THistoryPane::RowHeight(const QModelIndex& node) const
{
  const int normal = DefaultNodeHeight();
  const THistoryEntry* entry = FModel->ShownEntry(node);
  if (!entry || !entry->IsError)
    return normal;
  const QFontMetrics metrics = Tree()->fontMetrics();
  const auto wrapped = [&metrics](const QString& text, int width) {
    // The width is at least 1 because a column can shrink to nothing; the large height leaves the
    // measurement unlimited downwards.
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text).height();
  };
  const QHeaderView* header = Tree()->header();
  const int query = wrapped(FModel->CellText(node.siblingAtColumn(THistoryModel::hcQuery)),
                            header->sectionSize(THistoryModel::hcQuery) - ScaleValue(this, Indent));
  const int message = wrapped(FModel->CellText(node.siblingAtColumn(THistoryModel::hcMessage)),
                              header->sectionSize(THistoryModel::hcMessage));
  // At most four lines.
  const int cap = wrapped(QStringLiteral("Wp\nWp\nWp\nWp"), ScaleValue(this, 200));
  return std::max(normal, std::min(cap, std::max(query, message)) + ScaleValue(this, 4));
}

QRect THistoryPane::ButtonRect(const QModelIndex& node) const
{
  const QRect cell = Tree()->visualRect(node);
  const int side = DefaultNodeHeight();
  // A square in the cell's top right corner, in viewport coordinates. With right() 299 and a side
  // of 22 it starts at 278 and ends on pixel 299.
  return {cell.right() + 1 - side, cell.top(), side, side};
}

bool THistoryPane::MouseOver(const QModelIndex& node) const
{
  // FMouse keeps its last position after the mouse has left, so FMouseInside has to be tested as
  // well.
  return FMouseInside && Tree()->visualRect(node).contains(FMouse);
}

bool THistoryPane::ButtonHot(const QModelIndex& node) const
{
  return MouseOver(node) && ButtonRect(node).contains(FMouse);
}

void THistoryPane::SyncExpansion()
{
  // setExpanded emits expanded or collapsed, which are connected to this method; the flag stops it
  // from calling itself again.
  if (FSyncing)
    return;
  FSyncing = true;
  QTreeView* tree = Tree();
  for (int row = 0; row < FModel->rowCount(); ++row) {
    const QModelIndex top = FModel->index(row, 0);
    if (FModel->IsGroup(top))
      tree->setExpanded(top, FModel->IsGroupOpen(top));
  }
  FSyncing = false;
}

void THistoryPane::ToggleGroup(const QModelIndex& group)
{
  // The model must change first, because SyncExpansion copies its state to the tree. The head then
  // becomes current, so the selection isn't left on a child that closing has hidden.
  FModel->SetGroupOpen(group, !FModel->IsGroupOpen(group));
  SyncExpansion();
  Tree()->setCurrentIndex(group);
  Tree()->viewport()->update();
}

void THistoryPane::MouseMoved(const QPoint& position)
{
  FMouse = position;
  FMouseInside = true;
  QTreeView* tree = Tree();
  const QModelIndex node = tree->indexAt(position);
  QModelIndex hot;
  if (node.isValid()) {
    const QRect cell = tree->visualRect(node.siblingAtColumn(0));
    // GroupOf also returns an ordinary top-level row, so a valid hot group only means that the
    // mouse is in a toggle area. MousePressed therefore still asks IsGroup.
    if (position.x() >= cell.left() && position.x() < cell.left() + ScaleValue(this, Indent))
      hot = FModel->GroupOf(node);
  }
  FHotGroup = hot;
  // The hovered cell's button and the group bar follow the mouse.
  tree->viewport()->update();
}

// Returns true when the press toggled a group, and the event filter then keeps it from the tree. A
// press in a child's toggle area works too, because the hot group is its head.
bool THistoryPane::MousePressed(const QPoint& position)
{
  // Updates the hot group for this very position, as rows may have moved under a resting mouse.
  MouseMoved(position);
  FPressed = true;
  const QModelIndex node = Tree()->indexAt(position);
  if (!node.isValid() || !FModel->IsGroup(FHotGroup))
    return false;
  ToggleGroup(FHotGroup);
  return true;
}

void THistoryPane::MouseReleased(const QPoint& position)
{
  // Reads and clears the flag in one step, so it is reset on each way out. The second press of a
  // double click arrives as a double-click event and doesn't set it, so the release that follows
  // opens nothing.
  const bool pressed = std::exchange(FPressed, false);
  const QModelIndex node = Tree()->indexAt(position);
  Tree()->viewport()->update();
  if (!pressed || !node.isValid() || node.column() == THistoryModel::hcTimestamp || FModel->CellText(node).isEmpty())
    return;
  if (ButtonRect(node).contains(position))
    ShowHistoryItemText(node);
}

bool THistoryPane::DoubleClicked(const QPoint& position)
{
  const QModelIndex node = Tree()->indexAt(position);
  // A double click in the toggle area is left to the tree, even on a row that heads no group.
  if (FHotGroup.isValid() || !node.isValid() || node.column() == THistoryModel::hcTimestamp)
    return false;
  ShowHistoryItemText(node);
  return true;
}

TReadOnlyMemoForm* THistoryPane::MemoForm() const { return FMemoForm; }

void THistoryPane::ShowHistoryItemText(const QModelIndex& node)
{
  const QString text = node.data(THistoryModel::FullTextRole).toString();
  if (text.isEmpty())
    return;
  // An earlier text form is closed first, so that one is shown at a time.
  if (FMemoForm)
    FMemoForm->close();
  QTreeView* tree = Tree();
  auto* form = new TReadOnlyMemoForm(this);
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->setFont(font());
  form->Memo()->setPlainText(text);
  form->Memo()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The size is remembered on closing and given to the next form; until there is a usable one, the
  // form keeps its default size.
  form->FormCloseEvent = [this](TPopupForm* sender) { FMemoSize = sender->size(); };
  if (FMemoSize.width() > 0 && FMemoSize.height() > 0)
    form->resize(FMemoSize);
  const QRect cell = tree->visualRect(node);
  // The form's right edge lines up with the cell's: with right() 599 and a width of 400 it starts
  // at 200. The width is read here, so the resize above must come first.
  const QPoint corner = tree->viewport()->mapToGlobal(QPoint(cell.right() + 1 - form->width(), cell.top()));
  FMemoForm = form;
  form->Popup(corner.x(), corner.y() + DefaultNodeHeight());
}

void THistoryPane::CopyColumn(int column)
{
  const QModelIndex current = Tree()->currentIndex();
  if (!current.isValid())
    return;
  const QString text = FModel->CellText(current.siblingAtColumn(column));
  // An empty cell leaves the clipboard as it was.
  if (!text.isEmpty())
    QApplication::clipboard()->setText(text);
}

// The node only decides whether there is a menu; the actions use the row that is current when they
// are triggered. The last two entries appear only if their handlers are set. The caller owns the
// menu, although the pane is its parent.
std::unique_ptr<QMenu> THistoryPane::MakeContextMenu(const QModelIndex& node)
{
  if (!node.isValid())
    return nullptr;
  auto menu = std::make_unique<QMenu>(this);
  connect(menu->addAction(QStringLiteral("Copy Query")), &QAction::triggered, this,
          [this] { CopyColumn(THistoryModel::hcQuery); });
  connect(menu->addAction(QStringLiteral("Copy Message")), &QAction::triggered, this,
          [this] { CopyColumn(THistoryModel::hcMessage); });
  if (OnHistoryOpenQuery)
    connect(menu->addAction(QStringLiteral("Copy Query to New Query")), &QAction::triggered, this, [this] {
      const QModelIndex current = Tree()->currentIndex();
      if (current.isValid())
        OnHistoryOpenQuery(FModel->CellText(current.siblingAtColumn(THistoryModel::hcQuery)));
    });
  if (OnHistoryClearAll) {
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Clear All")), &QAction::triggered, this,
            [this] { OnHistoryClearAll(this); });
  }
  return menu;
}

bool THistoryPane::eventFilter(QObject* watched, QEvent* event)
{
  QTreeView* tree = Tree();
  if (watched == tree && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+C copies the query of the current row. With Alt held as well nothing is copied, but the
    // key is still consumed and doesn't reach the tree.
    if (key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier)) {
      if (!(key->modifiers() & Qt::AltModifier))
        CopyColumn(THistoryModel::hcQuery);
      return true;
    }
  }
  if (watched != tree->viewport())
    return QWidget::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::MouseMove:
    // Moves are only observed and go on to the tree, as do releases.
    MouseMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
    break;
  case QEvent::Leave:
    FMouseInside = false;
    // With the mouse gone, no bar may stay highlighted and no button may stay visible, so the
    // viewport is redrawn.
    FHotGroup = QModelIndex();
    tree->viewport()->update();
    break;
  case QEvent::MouseButtonPress:
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        MousePressed(static_cast<QMouseEvent*>(event)->position().toPoint()))
      return true;
    break;
  case QEvent::MouseButtonRelease:
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      MouseReleased(static_cast<QMouseEvent*>(event)->position().toPoint());
    break;
  case QEvent::MouseButtonDblClick:
    if (DoubleClicked(static_cast<QMouseEvent*>(event)->position().toPoint()))
      return true;
    break;
  default:
    break;
  }
  return QWidget::eventFilter(watched, event);
}
