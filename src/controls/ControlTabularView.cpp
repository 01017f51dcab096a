/*
 * Shows a tabular node in a tree and carries the user's edits, sorting and focus back out. A
 * refresh through objectToControl releases the old handles, resets the table from the column
 * headers, and then reads the rows at once or, when columns need choices fetched, after the last
 * of those fetches. The tree and delegate work with indexes of the sorting proxy while the table
 * counts in the node's order, so an index is mapped before it reaches the table. Fetch results
 * come back through StartFetch, which drops them once the table has been reset. The view holds its
 * handles with the frame from reading them until ReleaseHandles.
 */
#include "controls/ControlTabularView.h"

#include "core/FormRoutines.h"
#include "core/TextRoutines.h"
#include "engine/CCDeverir.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

// Equal texts answer false both ways, and the proxy's stable sort then leaves those rows in the
// node's order.
bool TControlTabularSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
  return CompareTextNatural(left.data(TControlTabularModel::SortTextRole).toString(),
                            right.data(TControlTabularModel::SortTextRole).toString()) < 0;
}

void TControlTabularTree::paintEvent(QPaintEvent* event)
{
  QTreeView::paintEvent(event);
  if (model() && model()->rowCount() > 0)
    return;
  // The painter opens on the viewport, since a scroll area's paint event belongs to it and not to
  // the tree itself.
  QPainter painter(viewport());
  QFont font = painter.font();
  font.setPointSizeF(font.pointSizeF() + 1);
  painter.setFont(font);
  painter.setPen(QColor(0xAC, 0xAC, 0xAC));
  painter.drawText(viewport()->rect(), Qt::AlignCenter, tr("No items"));
}

// The delegate ------------------------------------------------------------------------------------

TControlTabularDelegate::TControlTabularDelegate(TControlTabularView* view) : QStyledItemDelegate(view), FView(view) {}

namespace {

// Takes an index of the proxy or of the table; one that is not the proxy's, an invalid one
// included, comes back unchanged.
QModelIndex TabularSource(const QModelIndex& index)
{
  const auto* sorted = qobject_cast<const QSortFilterProxyModel*>(index.model());
  return sorted ? sorted->mapToSource(index) : index;
}

// Nil tells the delegate to fall back on Qt's standard editing. The kind check is what makes the
// cast valid. The row owns the cell and may replace it when it is read again, so look it up for
// each use and don't keep the pointer.
const TCMControlComboBox* TabularCombo(const TControlTabularModel& table, const QModelIndex& source)
{
  if (table.CellKind(source.row(), source.column()) != ControlKindComboBox)
    return nullptr;
  return static_cast<const TCMControlComboBox*>(table.Cell(source.row(), source.column()));
}

} // namespace

QWidget* TControlTabularDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
  const QModelIndex source = TabularSource(index);
  if (!TabularCombo(*FView->Table(), source))
    return QStyledItemDelegate::createEditor(parent, option, index);
  auto* editor = new QComboBox(parent);
  editor->setObjectName(QStringLiteral("TabularComboEditor"));
  // A choice counts at once, while the list may still be open.
  connect(editor, &QComboBox::activated, this,
          [this, editor] { emit const_cast<TControlTabularDelegate*>(this)->commitData(editor); });
  // Filling does not commit anything: Qt emits activated for the user's choice, not for changes
  // made by code. The box may still be empty when it is returned, if the choices have to be
  // fetched first.
  FView->FillChoices(editor, source);
  return editor;
}

// Runs when the view opens the editor and again from FillChoices when fetched choices arrive, so
// it must cope with a list that is still empty.
void TControlTabularDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  auto* combo = qobject_cast<QComboBox*>(editor);
  const TCMControlComboBox* cell = combo ? TabularCombo(*FView->Table(), TabularSource(index)) : nullptr;
  if (!cell) {
    QStyledItemDelegate::setEditorData(editor, index);
    return;
  }
  // The value is looked up among the items' data, not used as a position: with choices valued 10
  // and 20, a cell holding 20 selects index 1, and one holding 30 gets -1, which leaves nothing
  // selected. FillChoices stores the data as qlonglong, the type searched for here.
  if (cell->ValueType_Cache == ControlComboBoxValueTypeInt)
    combo->setCurrentIndex(combo->findData(QVariant::fromValue<qlonglong>(cell->IntValue_Cache)));
  else if (combo->isEditable())
    combo->setCurrentText(cell->StringValue_Cache);
  else
    combo->setCurrentIndex(combo->findText(cell->StringValue_Cache));
}

void TControlTabularDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
  auto* combo = qobject_cast<QComboBox*>(editor);
  const TCMControlComboBox* cell = combo ? TabularCombo(*FView->Table(), TabularSource(index)) : nullptr;
  if (!cell) {
    QStyledItemDelegate::setModelData(editor, model, index);
    return;
  }
  // A box with nothing selected has no data to send, so -1 goes out as the value for no choice.
  // The role tells the table that it gets a value and not a text.
  if (cell->ValueType_Cache == ControlComboBoxValueTypeInt)
    model->setData(index, combo->currentIndex() < 0 ? QVariant::fromValue<qlonglong>(-1) : combo->currentData(),
                   TControlTabularModel::ChoiceValueRole);
  else
    model->setData(index, combo->currentText(), Qt::EditRole);
}

void TControlTabularDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
  QStyledItemDelegate::initStyleOption(option, index);
  // Every string contains the empty one, so without the first test an empty search box would mark
  // all cells.
  if (!Highlight.isEmpty() && option->text.contains(Highlight, Qt::CaseInsensitive))
    option->backgroundBrush = option->palette.brush(QPalette::Inactive, QPalette::Highlight);
}

// The view ----------------------------------------------------------------------------------------

TControlTabularView::TControlTabularView(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : QWidget(parent), TControlWidget(frame, handle, std::make_unique<TCMControlTabularView>()),
      FDescriptionLabel(new TLabel(this)), FSearchBox(new QLineEdit(this)), FTree(new TControlTabularTree(this)),
      FTable(new TControlTabularModel(this)), FSorted(new TControlTabularSortModel(this)),
      FDelegate(new TControlTabularDelegate(this))
{
  // Plain text keeps a description that looks like markup from being rendered as such.
  FDescriptionLabel->setTextFormat(Qt::PlainText);
  FTable->ControlService = frame.ControlService();
  FSorted->setSourceModel(FTable);
  FSearchBox->setObjectName(QStringLiteral("TabularSearchBox"));
  FSearchBox->setPlaceholderText(tr("Search"));
  FSearchBox->setClearButtonEnabled(true);
  FTree->setObjectName(QStringLiteral("TabularTree"));
  FTree->setModel(FSorted);
  FTree->setItemDelegate(FDelegate);
  FTree->setRootIsDecorated(false);
  FTree->setUniformRowHeights(true);
  FTree->setAllColumnsShowFocus(true);
  FTree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                         QAbstractItemView::EditKeyPressed);
  FTree->header()->setSectionsClickable(true);
  FTree->header()->setSortIndicatorShown(false);
  // The last column would otherwise stretch and lose the width AdjustColumnWidths gives it.
  FTree->header()->setStretchLastSection(false);
  connect(FTree->header(), &QHeaderView::sectionClicked, this, &TControlTabularView::ClickHeader);
  // Must follow setModel, which gives the tree a new selection model; a connection made earlier
  // would listen to the old one.
  connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { ReportFocus(current); });
  // The search box marks the matching cells; it hides no row.
  connect(FSearchBox, &QLineEdit::textChanged, this, [this](const QString& text) {
    FDelegate->Highlight = text;
    // The delegate reads Highlight while painting, so a new text shows only after a repaint.
    FTree->viewport()->update();
  });
  auto* layout = NewColumnLayout(this);
  layout->addWidget(FDescriptionLabel);
  layout->addWidget(FSearchBox);
  layout->addWidget(FTree, 1);
  resize(frame.Scaled(400), frame.Scaled(400));
}

// The handles go back while the frame reference and the lists are still there. Fetches still
// running find their pointer to the view cleared and do nothing.
TControlTabularView::~TControlTabularView() { ReleaseHandles(); }

void TControlTabularView::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  const uint32_t indentBefore = IndentLevel;
  const QSize sizeBefore = size();
  auto& node = static_cast<TCMControlTabularView&>(Model());
  {
    const TCMReadAccess access(node);
    node.fetchProperties();
    IndentLevel = node.IndentLevel();
    SizeType = node.SizeType();
    DescriptionPosition = node.DescriptionPosition();
    VerticalSizeType = node.VerticalSizeType();
    FSelectionType = node.SelectionType();
    // Has to come before ReadColumns, which appends to the column handles and relies on finding
    // that list empty.
    ReleaseHandles();
    if (!ReadColumns(node))
      ReadRows();
  }
  switch (FSelectionType) {
  case ControlGridSelectionTypeCell:
    FTree->setSelectionBehavior(QAbstractItemView::SelectItems);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    break;
  case ControlGridSelectionTypeRow:
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    break;
  // The tree can still move its current cell in this mode, so ReportFocus checks the selection
  // type itself.
  default:
    FTree->setSelectionMode(QAbstractItemView::NoSelection);
    break;
  }
  setEnabled(ParentEnabled(this));
  FDescriptionLabel->setEnabled(isEnabled());
  FDescriptionLabel->setText(Model().Description_Cache);
  FDescriptionLabel->setVisible(!FDescriptionLabel->text().isEmpty());
  // Stays disabled while choices are on their way; the last fetch enables it. If all of them
  // finished at once, the count is already 0 here.
  FTree->setEnabled(FPendingFetches == 0);
  AdjustColumnWidths();
  if (layoutParent && (IndentLevel != indentBefore || size() != sizeBefore))
    FFrame.RequestParentLayout(this);
}

// One header wrapper reads every header in turn; a header whose cells are combo boxes has its
// column's choices fetched before the rows are shown. False when nothing is fetched.
bool TControlTabularView::ReadColumns(TCMControlTabularView& node)
{
  const uint32_t count = node.ColumnHeadersCount();
  QStringList titles;
  QList<TDeverirHandle> choiceNodes;
  FColumnSizes.clear();
  TCMControlTabularViewColumnHeader header;
  for (uint32_t i = 0; i < count; ++i) {
    const TDeverirHandle handle = node.GetColumnHeader(int32_t(i));
    header.setCCHandle(handle);
    const TCMReadAccess access(header);
    titles.append(header.Description());
    FColumnSizes.append(header.SizeType());
    const TDeverirHandle info = header.AdditionalCellInfoControl();
    // A 0 marks a column without a fetch and keeps the list in step with the columns. For three
    // headers with a combo in the middle the list is {0, info, 0}, and 3 - 2 = 1 fetch is pending.
    choiceNodes.append(TCMControlBase::KindOf(info) == ControlKindComboBox ? info : 0);
    FColumnHandles.append(handle);
  }
  // Reset moves the generation on, so it must come before StartFetch notes it; otherwise the new
  // fetches would count as outdated.
  FTable->Reset(titles);
  for (const TDeverirHandle handle : FColumnHandles)
    FFrame.HoldObjectHandle(handle, this);
  // Counted before any starts: a fetch may finish at once.
  FPendingFetches = int(choiceNodes.size() - choiceNodes.count(0));
  if (FPendingFetches == 0)
    return false;
  for (int column = 0; column < choiceNodes.size(); ++column) {
    if (!choiceNodes.at(column))
      continue;
    StartFetch(choiceNodes.at(column), [this, column](const TControlChoices& choices) {
      FTable->SetColumnChoices(column, choices);
      // With two fetches the first result takes the count from 2 to 1 and returns; the second
      // takes it to 0 and reads the rows.
      if (--FPendingFetches > 0)
        return;
      ReadRows();
      FTree->setEnabled(true);
    });
  }
  return true;
}

// Opens a read bracket of its own because it may run from a fetch's result, long after the bracket
// in objectToControl has closed. Rows are appended, so call it once for each Reset.
void TControlTabularView::ReadRows()
{
  QList<TDeverirHandle> rows;
  {
    auto& node = static_cast<TCMControlTabularView&>(Model());
    const TCMReadAccess access(node);
    const uint32_t count = node.RowsCount();
    for (uint32_t i = 0; i < count; ++i)
      rows.append(node.GetRow(int32_t(i)));
  }
  FTable->AppendRows(rows);
  HoldHandles();
}

void TControlTabularView::HoldHandles()
{
  // Holds each handle once, to match the single release later. When a reread swaps a cell's node,
  // the new handle is added and the old one stays held until ReleaseHandles.
  for (const TDeverirHandle handle : FTable->Handles())
    if (!FHeldHandles.contains(handle)) {
      FFrame.HoldObjectHandle(handle, this);
      FHeldHandles.append(handle);
    }
}

// Every handle shown before goes out of use before the new ones come in.
void TControlTabularView::ReleaseHandles()
{
  for (const TDeverirHandle handle : std::as_const(FHeldHandles))
    FFrame.ReleaseObjectHandle(handle);
  for (const TDeverirHandle handle : std::as_const(FColumnHandles))
    FFrame.ReleaseObjectHandle(handle);
  FHeldHandles.clear();
  FColumnHandles.clear();
}

void TControlTabularView::AdjustColumnWidths()
{
  QHeaderView* header = FTree->header();
  for (int column = 0; column < FColumnSizes.size(); ++column) {
    header->setMinimumSectionSize(20);
    switch (FColumnSizes.at(column)) {
    case ControlSizeTypeTiny:
      header->resizeSection(column, FFrame.Scaled(50));
      break;
    case ControlSizeTypeSmall:
      header->resizeSection(column, FFrame.Scaled(100));
      break;
    case ControlSizeTypeNormal:
      header->resizeSection(column, FFrame.Scaled(200));
      break;
    case ControlSizeTypeLarge:
      header->resizeSection(column, FFrame.Scaled(300));
      break;
    case ControlSizeTypeAuto:
      FTree->resizeColumnToContents(column);
      break;
    default:
      break;
    }
  }
}

void TControlTabularView::RefreshControl(TDeverirHandle handle)
{
  if (FTable->RereadRow(handle)) {
    // Cells read again may be new nodes.
    HoldHandles();
    return;
  }
  if (FColumnHandles.contains(handle))
    FTable->RereadAllRows();
  HoldHandles();
}

void TControlTabularView::FetchControl()
{
  // The choices are ignored: the fetch is run for its effect on the node, which is then read again
  // in full. If the table is reset in the meantime, this reread is dropped.
  StartFetch(CCHandle(), [this](const TControlChoices&) { objectToControl(true, false); });
}

// Both guards are captured before the work starts. A fetch begun at generation 3 whose result
// arrives after a reset to 4 is ignored; otherwise it would lower FPendingFetches for the new
// columns and bring in their rows too early.
void TControlTabularView::StartFetch(TDeverirHandle node, std::function<void(const TControlChoices& choices)> done)
{
  const QPointer<TControlTabularView> self(this);
  const uint64_t generation = FTable->Generation();
  StartControlFetch(node, [self, generation, done = std::move(done)](const TStringItems& items) {
    if (!self || self->FTable->Generation() != generation)
      return;
    TControlChoices choices;
    for (const TStringItem& item : items)
      choices.append({item.Text, item.Object});
    done(choices);
  });
}

// The caller must have checked that the cell is a combo box, as createEditor does, because the
// cell is cast without a test.
void TControlTabularView::FillChoices(QComboBox* editor, const QModelIndex& source)
{
  const int row = source.row();
  const int column = source.column();
  const auto* cell = static_cast<const TCMControlComboBox*>(FTable->Cell(row, column));
  const auto fill = [](QComboBox* box, const TControlChoices& choices) {
    box->clear();
    for (const auto& [text, value] : choices)
      box->addItem(text, QVariant::fromValue<qlonglong>(value));
  };
  TCMControlComboBox probe;
  const TDeverirHandle cellHandle = FTable->CellHandle(row, column);
  probe.setCCHandle(cellHandle);
  bool needFetch = false;
  {
    const TCMReadAccess access(probe);
    // Decided before the box is filled, since setEditorData picks its way of showing a text value
    // by isEditable. A cell with a number value never takes free text, which would have no value
    // to store.
    editor->setEditable(cell->ValueType_Cache == ControlComboBoxValueTypeString && probe.SelectionsType() == 1);
    needFetch = probe.NeedFetch();
  }
  // Also taken when there are no choices and none need fetching; the box is then simply empty.
  if (FTable->HasChoices(row, column) || !needFetch) {
    // The row keeps its own copy of the column's choices from its first edit on.
    const TControlChoices choices = FTable->Choices(row, column);
    if (FTable->HasColumnChoices(column))
      FTable->KeepChoices(row, column, choices);
    fill(editor, choices);
    return;
  }
  // Fetched for this cell: kept by the row that holds the cell now, shown in the editor only
  // while it still edits that cell.
  const QPointer<QComboBox> target(editor);
  editor->setProperty("cell", QVariant::fromValue<qulonglong>(cellHandle));
  StartFetch(cellHandle, [this, cellHandle, column, target, fill](const TControlChoices& choices) {
    // The row is looked up again by handle, as the cell may have been replaced or may stand
    // elsewhere by the time the result arrives.
    const int now = FTable->RowOf(cellHandle);
    if (now < 0 || FTable->CellHandle(now, column) != cellHandle)
      return;
    // Kept even if the editor has closed, so the next opening finds the choices without another
    // fetch.
    FTable->KeepChoices(now, column, choices);
    if (!target || target->property("cell").toULongLong() != cellHandle)
      return;
    fill(target, choices);
    // Adding items to an empty box can select the first one, so the cell's own value is set again
    // after filling.
    FDelegate->setEditorData(target, FSorted->mapFromSource(FTable->index(now, column)));
  });
}

// Three clicks on column 2 give ascending, descending and then -1, for which the proxy goes back
// to the node's order. A click on another column starts at ascending again.
void TControlTabularView::ClickHeader(int column)
{
  if (column < 0 || column >= FTable->columnCount())
    return;
  if (column != FSortColumn) {
    FSortColumn = column;
    FSortOrder = Qt::AscendingOrder;
  } else if (FSortOrder == Qt::AscendingOrder) {
    FSortOrder = Qt::DescendingOrder;
  } else {
    FSortColumn = -1;
    FSortOrder = Qt::AscendingOrder;
  }
  FSorted->sort(FSortColumn, FSortOrder);
  FTree->header()->setSortIndicatorShown(FSortColumn >= 0);
  FTree->header()->setSortIndicator(FSortColumn, FSortOrder);
}

void TControlTabularView::ReportFocus(const QModelIndex& current)
{
  if (FSelectionType == ControlGridSelectionTypeNo || !current.isValid())
    return;
  // The row reported is the node's and not the one on screen: if sorting puts the node's row 4 at
  // the top, focusing the top row reports 4.
  const QModelIndex source = FSorted->mapToSource(current);
  const int32_t row = FTable->RowHandle(source.row()) ? source.row() : -1;
  if (FSelectionType == ControlGridSelectionTypeRow)
    CCDeverir->controlRowFocusChanged(FFrame.ControlService(), CCHandle(), row);
  else
    CCDeverir->controlCellFocusChanged(FFrame.ControlService(), CCHandle(), row, source.column());
}

// The node's menu, or none: never the frame's.
void TControlTabularView::contextMenuEvent(QContextMenuEvent* event)
{
  PopupNodeMenu(this, event->globalPos(), TCMControlTabularView::pnMenuItems);
  // An ignored event would go on to the parent widget, which could then open its own menu.
  event->accept();
}
