/*
 * Shows a table of records that mirrors the rows, cells and column headers held by the core
 * library, and keeps both sides in step. A header read rebuilds the columns, fetches the shared
 * combo box choices and only then reads the rows, so that numbered choices can be turned into
 * text. An edit runs from the delegate through the model's setData to the view, which writes the
 * cell's node and notifies the core library. FControlChangeEnabled is switched off while the code
 * itself changes rows, and FGeneration makes late fetch results from earlier columns drop out. Row
 * operations, clipboard actions and keys are handled by the view on top of this.
 */
#include "controls/ControlGridView.h"

#include "core/DeverirTheme.h"
#include "core/FormRoutines.h"
#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/ImageLoadFunctions.h"
#include "theme/ThemedControls.h"
#include "widgets/ExEditor.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace {

// Parsing and formatting share these patterns, so a text made by FieldTextOf is accepted again by
// ParseField for the same column type.
const QString DateTimePattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString DatePattern = QStringLiteral("yyyy-MM-dd");
const QString TimePattern = QStringLiteral("HH:mm:ss");

// A field's value from text; nothing (an invalid variant with ok false) when it does not fit.
QVariant ParseField(TCMControlGridDataType type, const QString& text, bool& ok)
{
  // Empty text fits each type: it gives an invalid variant with ok true, which clears the field.
  // Callers must look at ok, not at the variant, to tell a cleared field from a refused text.
  ok = true;
  if (text.isEmpty())
    return {};
  // Numbers cross with "." and nothing else, whatever the user's locale.
  QLocale c = QLocale::c();
  // Without this option a grouped number such as "1,234" would be read as 1234; with it the text
  // is refused.
  c.setNumberOptions(QLocale::RejectGroupSeparator);
  switch (type) {
  case ControlGridDataTypeDouble: {
    const double value = c.toDouble(text.trimmed(), &ok);
    return ok ? QVariant(value) : QVariant();
  }
  case ControlGridDataTypeInt: {
    // Fractions do not fit an integer column: "12.5" fails here and leaves ok false, it is not
    // rounded.
    const qlonglong value = c.toLongLong(text.trimmed(), &ok);
    return ok ? QVariant(value) : QVariant();
  }
  // No text is refused for a boolean: "1" and "true" in any case give true, and whatever else is
  // not empty gives false with ok still true.
  case ControlGridDataTypeBoolean:
    return QVariant(text == u'1' || text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0);
  case ControlGridDataTypeDateTime: {
    // The patterns are tried from the most exact down. "2024-03-05 14:30:10" fits the first,
    // "2024-03-05 14:30" the second, and "2024-03-05" the third, which becomes the start of that
    // day.
    QDateTime value = QDateTime::fromString(text.trimmed(), DateTimePattern);
    if (!value.isValid())
      value = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
    // The pop-out editor leaves out a time of midnight.
    if (!value.isValid())
      value = QDate::fromString(text.trimmed(), DatePattern).startOfDay();
    ok = value.isValid();
    return ok ? QVariant(value) : QVariant();
  }
  case ControlGridDataTypeDate: {
    const QDate value = QDate::fromString(text.trimmed(), DatePattern);
    ok = value.isValid();
    return ok ? QVariant(value) : QVariant();
  }
  case ControlGridDataTypeTime: {
    // Seconds may be left out, so "09:15" is stored as 09:15:00 and comes back from FieldTextOf as
    // "09:15:00".
    QTime value = QTime::fromString(text.trimmed(), TimePattern);
    if (!value.isValid())
      value = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm"));
    ok = value.isValid();
    return ok ? QVariant(value) : QVariant();
  }
  default:
    return QVariant(text);
  }
}

// The counterpart of ParseField, equally free of the user's locale. An invalid variant gives empty
// text, which ParseField reads back as an empty field.
QString FieldTextOf(TCMControlGridDataType type, const QVariant& value)
{
  if (!value.isValid())
    return {};
  switch (type) {
  case ControlGridDataTypeDouble:
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as "0.3". The full
    // value stays in the field until the text is written back.
    return QString::number(value.toDouble(), 'g', 15);
  case ControlGridDataTypeBoolean:
    return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  case ControlGridDataTypeDateTime:
    return value.toDateTime().toString(DateTimePattern);
  case ControlGridDataTypeDate:
    return value.toDate().toString(DatePattern);
  case ControlGridDataTypeTime:
    return value.toTime().toString(TimePattern);
  default:
    return value.toString();
  }
}

} // namespace

// The records --------------------------------------------------------------------------------------

TControlGridModel::TControlGridModel(QObject* parent) : QAbstractTableModel(parent) {}

TControlGridModel::~TControlGridModel() = default;

// Drops all records together with the columns without touching the handles the view holds for
// them, so the view calls ReleaseHandles first, while the records can still be walked.
void TControlGridModel::Reset(const QList<TColumn>& columns)
{
  beginResetModel();
  FColumns = columns;
  FRecords.clear();
  ColumnChoices.clear();
  endResetModel();
}

// A row outside the table is moved to the nearest end: with 3 records, -1 inserts at 0 and 10
// appends at 3. The clamp comes first because beginInsertRows must name the real position.
void TControlGridModel::InsertRecord(int row, TRecord record)
{
  row = std::clamp(row, 0, rowCount());
  beginInsertRows({}, row, row);
  FRecords.insert(FRecords.begin() + row, std::move(record));
  endInsertRows();
}

// Hands the record over to the caller, who still has its handles to release. The row must exist;
// there is no range check here.
TControlGridModel::TRecord TControlGridModel::TakeRecord(int row)
{
  beginRemoveRows({}, row, row);
  TRecord record = std::move(FRecords[size_t(row)]);
  FRecords.erase(FRecords.begin() + row);
  endRemoveRows();
  return record;
}

// The record at from ends at position to.
void TControlGridModel::MoveRecord(int from, int to)
{
  if (from == to)
    return;
  // Qt names the destination as the row before which the record goes, counted before the move.
  // Moving 1 to 3 therefore announces 4, while moving 3 to 1 announces 1. The insert below runs
  // after the erase and uses the plain target.
  beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
  TRecord record = std::move(FRecords[size_t(from)]);
  FRecords.erase(FRecords.begin() + from);
  FRecords.insert(FRecords.begin() + to, std::move(record));
  endMoveRows();
}

// Accepts the handle of a row or of one of its cells and searches the records in order; -1 when
// none has it. Asynchronous results use it to find their row again, since row numbers shift with
// inserts, moves and removals.
int TControlGridModel::RowOf(TDeverirHandle handle) const
{
  for (size_t row = 0; row < FRecords.size(); ++row) {
    const TCMControlTabularViewRow* node = FRecords[row].Row.get();
    if (!node)
      continue;
    if (node->CCHandle() == handle)
      return int(row);
    for (const auto& cell : node->CellTexts_Cache)
      if (cell.Handle == handle)
        return int(row);
  }
  return -1;
}

// Gives -1 for a handle that is not a cell of this row, which includes the row's own handle. The
// position in the cell cache equals the column number.
int TControlGridModel::ColumnOfCell(int row, TDeverirHandle cell) const
{
  const TCMControlTabularViewRow* node = FRecords[size_t(row)].Row.get();
  if (!node)
    return -1;
  for (size_t i = 0; i < node->CellTexts_Cache.size(); ++i)
    if (node->CellTexts_Cache[i].Handle == cell)
      return int(i);
  return -1;
}

QString TControlGridModel::FieldText(int row, int column) const
{
  return FieldTextOf(FColumns.at(column).DataType, FieldValue(row, column));
}

// Leaves the field untouched when the text does not fit its type. It does not call OnFieldChanged,
// so loading a cell through it causes no write back to the node; only setData announces an edit.
bool TControlGridModel::SetFieldText(int row, int column, const QString& text)
{
  bool ok = false;
  const QVariant value = ParseField(FColumns.at(column).DataType, text, ok);
  if (ok)
    SetFieldValue(row, column, value);
  return ok;
}

void TControlGridModel::SetFieldValue(int row, int column, const QVariant& value)
{
  QVariantList& values = FRecords[size_t(row)].Values;
  // The list may be shorter than the column needs, so it is filled up with empty values before the
  // assignment.
  while (values.size() <= column)
    values.append(QVariant());
  values[column] = value;
  emit dataChanged(index(row, column), index(row, column));
}

TControlChoices TControlGridModel::Choices(int row, int column) const
{
  // A list kept by the record wins over the one shared by the whole column, even when the record's
  // own list is empty. With neither, the result is an empty list.
  const auto& own = FRecords[size_t(row)].Choices;
  if (const auto it = own.find(column); it != own.end())
    return *it;
  return ColumnChoices.value(column);
}

int TControlGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FRecords.size()); }

int TControlGridModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TControlGridModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid())
    return {};
  const bool tick = FColumns.at(index.column()).DataType == ControlGridDataTypeBoolean;
  // Boolean fields answer only with a check state and no text, so the cell shows a bare tick box;
  // an empty field counts as unticked.
  if (tick && role == Qt::CheckStateRole)
    return FieldValue(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
  // Display and editing use the same text, so an editor starts with exactly what the cell shows
  // and what ParseField accepts.
  if (!tick && (role == Qt::DisplayRole || role == Qt::EditRole))
    return FieldText(index.row(), index.column());
  return {};
}

// A field takes only a text of its column's type, and announces only a real change.
bool TControlGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (!index.isValid())
    return false;
  const int row = index.row();
  const int column = index.column();
  // The text and the value are both taken before the write: the text decides whether anything
  // really changed, the value goes to OnFieldChanged so that a cancel can restore it. Typing "7.0"
  // over 7 in a double column is accepted but not announced, as both read "7".
  const QString before = FieldText(row, column);
  const QVariant oldValue = FieldValue(row, column);
  bool ok = false;
  if (role == Qt::CheckStateRole && FColumns.at(column).DataType == ControlGridDataTypeBoolean) {
    SetFieldValue(row, column, value.value<Qt::CheckState>() == Qt::Checked);
    ok = true;
  } else if (role == Qt::EditRole) {
    ok = SetFieldText(row, column, value.toString());
  }
  if (ok && before != FieldText(row, column) && OnFieldChanged)
    OnFieldChanged(row, column, oldValue);
  return ok;
}

Qt::ItemFlags TControlGridModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A boolean field is toggled in place through the check state and is not editable, so no text
  // editor opens for it.
  if (FColumns.at(index.column()).DataType == ControlGridDataTypeBoolean)
    return result | Qt::ItemIsUserCheckable;
  return result | Qt::ItemIsEditable;
}

QVariant TControlGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  // Other sections and roles, such as the row numbers of the vertical header, come from the base
  // class.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FColumns.size())
    return FColumns.at(section).Title;
  return QAbstractTableModel::headerData(section, orientation, role);
}

// The delegate ------------------------------------------------------------------------------------

TControlGridDelegate::TControlGridDelegate(TControlGridView* view) : QStyledItemDelegate(view), FView(view) {}

namespace {

// Decided per cell from the kind of its node, not from the column. A record without a row node, or
// with fewer cells than the grid has columns, gives false, and the caller may then use the plain
// editors.
bool IsComboCell(const TControlGridModel& model, const QModelIndex& index)
{
  const TCMControlTabularViewRow* row = model.Record(index.row()).Row.get();
  return row && size_t(index.column()) < row->CellTexts_Cache.size() &&
         row->CellTexts_Cache[size_t(index.column())].Kind == ControlKindComboBox;
}

} // namespace

QWidget* TControlGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
  const TCMControlGridDataType type = FView->Records()->Columns().at(index.column()).DataType;
  // Combo cells are excluded below even in a date or time column, so their list of choices takes
  // precedence over the pop-out editor.
  const bool temporal =
    type == ControlGridDataTypeDateTime || type == ControlGridDataTypeDate || type == ControlGridDataTypeTime;
  if (temporal && !IsComboCell(*FView->Records(), index)) {
    auto* edit = new QLineEdit(parent);
    QAction* pick = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
    pick->setText(QStringLiteral("..."));
    pick->setObjectName(QStringLiteral("GridDatePick"));
    // The row may move or vanish while the editor is open. A persistent index follows the cell and
    // turns invalid with it, which OpenDateEditor checks.
    const QPersistentModelIndex cell(index);
    connect(pick, &QAction::triggered, FView, [view = FView, cell] { view->OpenDateEditor(cell); });
    return edit;
  }
  if (!IsComboCell(*FView->Records(), index))
    return QStyledItemDelegate::createEditor(parent, option, index);
  auto* editor = new QComboBox(parent);
  editor->setObjectName(QStringLiteral("GridComboEditor"));
  editor->setEditable(true);
  // Picking an entry writes it to the model at once, without waiting for the editor to close. The
  // const_cast is needed because createEditor is const while commitData is a non-const signal.
  connect(editor, &QComboBox::activated, this,
          [this, editor] { emit const_cast<TControlGridDelegate*>(this)->commitData(editor); });
  FView->FillChoices(editor, index);
  return editor;
}

void TControlGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  // A combo box is set by its text rather than by an entry, so a value missing from the list, or a
  // list not yet fetched, still shows the field's present content.
  if (auto* combo = qobject_cast<QComboBox*>(editor))
    combo->setCurrentText(index.data(Qt::EditRole).toString());
  else
    QStyledItemDelegate::setEditorData(editor, index);
}

void TControlGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
  // Free text typed into the combo box goes through setData like a picked entry, and is refused
  // there if it does not fit the column type.
  if (auto* combo = qobject_cast<QComboBox*>(editor))
    model->setData(index, combo->currentText(), Qt::EditRole);
  else
    QStyledItemDelegate::setModelData(editor, model, index);
}

// The view ----------------------------------------------------------------------------------------

TControlGridView::TControlGridView(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent)
    : QWidget(parent), TControlWidget(frame, handle, std::make_unique<TCMControlGridView>()),
      FDescriptionLabel(new TLabel(this)), FGrid(new QTableView(this)), FModel(new TControlGridModel(this)),
      FButtonPanel(new QWidget(this)), FPopupMenu(new QMenu(this))
{
  FDescriptionLabel->setTextFormat(Qt::PlainText);
  FGrid->setObjectName(QStringLiteral("GridViewGrid"));
  FGrid->setModel(FModel);
  FGrid->setItemDelegate(new TControlGridDelegate(this));
  FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  FGrid->horizontalHeader()->setStretchLastSection(false);
  FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + frame.Scaled(4));
  FGrid->installEventFilter(this);
  FGrid->setContextMenuPolicy(Qt::DefaultContextMenu);
  // The only way from the model back to the view. The model calls it from setData after a real
  // change, not when the view loads fields itself.
  FModel->OnFieldChanged = [this](int row, int column, const QVariant& oldValue) {
    FieldChanged(row, column, oldValue);
  };
  // Must follow setModel, which gives the grid a new selection model; a connection made earlier
  // would be tied to the old one. An invalid index arrives here as row -1.
  connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            CurrentRowChanged(current.row(), previous.row());
          });

  FAddButton = MakeButton(QStringLiteral("BB2_ADD"), Translate(QStringLiteral("Add")));
  FDeleteButton = MakeButton(QStringLiteral("BB2_DELETE"), Translate(QStringLiteral("Remove")));
  FMoveUpButton = MakeButton(QStringLiteral("BB2_UP"), Translate(QStringLiteral("Move Up")));
  FMoveDownButton = MakeButton(QStringLiteral("BB2_DOWN"), Translate(QStringLiteral("Move Down")));
  connect(FAddButton, &QToolButton::clicked, this, &TControlGridView::Add);
  connect(FDeleteButton, &QToolButton::clicked, this, &TControlGridView::Delete);
  connect(FMoveUpButton, &QToolButton::clicked, this, [this] { MoveRow(-1); });
  connect(FMoveDownButton, &QToolButton::clicked, this, [this] { MoveRow(+1); });
  auto* buttons = NewRowLayout(FButtonPanel);
  for (QToolButton* button : {FAddButton, FDeleteButton, FMoveUpButton, FMoveDownButton})
    buttons->addWidget(button);
  buttons->addStretch(1);

  // The order of these four actions matters: the context menu handler reaches Paste (Insert) and
  // Duplicate by their positions 2 and 3. A new entry placed before them would shift which ones
  // are hidden.
  QAction* copy = FPopupMenu->addAction(Translate(QStringLiteral("Copy")), this, &TControlGridView::CopySelection);
  copy->setObjectName(QStringLiteral("GridCopy"));
  FPopupMenu->addAction(Translate(QStringLiteral("Paste")), this, [this] { PasteSelection(true); })
    ->setObjectName(QStringLiteral("GridPaste"));
  FPopupMenu
    ->addAction(Translate(QStringLiteral("Paste")) + QStringLiteral(" (") + Translate(QStringLiteral("Insert")) +
                  QStringLiteral(")"),
                this, &TControlGridView::PasteInsert)
    ->setObjectName(QStringLiteral("GridPasteInsert"));
  FPopupMenu->addAction(Translate(QStringLiteral("Duplicate")), this, &TControlGridView::Duplicate)
    ->setObjectName(QStringLiteral("GridDuplicate"));

  auto* layout = NewColumnLayout(this);
  layout->addWidget(FDescriptionLabel);
  layout->addWidget(FGrid, 1);
  layout->addWidget(FButtonPanel);
  resize(frame.Scaled(400), frame.Scaled(250));
}

TControlGridView::~TControlGridView()
{
  // Results still on their way find another generation.
  ++FGeneration;
  // The callback captures this view, while the model is a child that lives on until the base class
  // destroys its children. It is cut here so that nothing calls into a half-destroyed view.
  FModel->OnFieldChanged = nullptr;
  // The model still exists at this point, and its records are needed to know which handles to give
  // back.
  ReleaseHandles();
}

QToolButton* TControlGridView::MakeButton(const QString& image, const QString& hint)
{
  auto* button = new QToolButton(FButtonPanel);
  button->setObjectName(image);
  button->setAutoRaise(true);
  button->setToolTip(hint);
  // LoadButtonImages reads the name back from this property each time the node is read, and turns
  // it into the resource name for the current theme.
  button->setProperty("image", image);
  button->setFixedSize(FFrame.Scaled(24), FFrame.Scaled(22));
  return button;
}

void TControlGridView::LoadButtonImages()
{
  for (QToolButton* button : {FAddButton, FDeleteButton, FMoveUpButton, FMoveDownButton}) {
    const QString image = button->property("image").toString();
    TImageLoadFunctions::LoadImageFromResourceName(this, button, ThemedResourceName(image), false, false);
  }
}

// Rebuilds the whole grid from its node: properties, columns, then rows, either directly or after
// the column choices have arrived. Widths, button states and the padding are set last, and the
// parent is asked for a new layout only if it was requested and the indent or size differs.
void TControlGridView::objectToControl(bool layoutParent, bool refreshChildList)
{
  (void)refreshChildList;
  const uint32_t indentBefore = IndentLevel;
  const QSize sizeBefore = size();
  // Rebuilding moves the grid's current row. With the flag off, those moves are not reported to
  // the core library as if the user had made them.
  FControlChangeEnabled = false;
  auto& node = static_cast<TCMControlGridView&>(Model());
  QList<TDeverirHandle> choiceNodes;
  {
    const TCMReadAccess access(node);
    node.fetchProperties();
    setEnabled(ParentEnabled(this));
    IndentLevel = node.IndentLevel();
    SizeType = node.SizeType();
    DescriptionPosition = node.DescriptionPosition();
    VerticalSizeType = node.VerticalSizeType();
    FSupportCopyAndPasteRow = node.SupportCopyAndPasteRow();
    // The buttons in the order the node first names them; repeated and unknown ones are ignored.
    FButtons.clear();
    QToolButton* const byValue[] = {FAddButton, FDeleteButton, FMoveUpButton, FMoveDownButton};
    const uint32_t count = node.IncludeButtonsCount();
    for (uint32_t i = 0; i < count; ++i) {
      const int32_t value = node.GetIncludeButton(int32_t(i));
      // The check keeps the array access in range and drops repeats: values 2, 0, 2, 9 leave Move
      // Up and Add.
      if (value >= 0 && value < 4 && !FButtons.contains(byValue[value]))
        FButtons.append(byValue[value]);
    }
    // Taken before ReconstructColumns resets the model, while the widths still belong to the old
    // columns.
    FLastColumnsWidth.clear();
    for (int column = 0; column < FModel->columnCount(); ++column)
      FLastColumnsWidth.append(FGrid->columnWidth(column));
    choiceNodes = ReconstructColumns(node);
    // With fetches pending the grid stays without rows for now; the last column result reads them
    // in StartColumnFetches.
    if (FPendingFetches == 0)
      ReloadRows();
  }
  for (QToolButton* button : {FAddButton, FDeleteButton, FMoveUpButton, FMoveDownButton}) {
    button->setEnabled(isEnabled());
    // FButtons decides only which buttons show. Their places come from the layout built in the
    // constructor, so the order named by the node does not move them.
    button->setVisible(FButtons.contains(button));
  }
  LoadButtonImages();
  // Blocks input while the rows are not there yet; the last column fetch enables the grid again.
  FGrid->setEnabled(FPendingFetches == 0 && isEnabled());
  FControlChangeEnabled = true;
  // Started once the node's bracket is closed: a result may come back at once and read the rows.
  StartColumnFetches(choiceNodes);
  AdjustColumnWidths();
  // Widths the user set stay while the number of columns does.
  if (FLastColumnsWidth.size() == FModel->columnCount())
    for (int column = 0; column < FLastColumnsWidth.size(); ++column)
      FGrid->setColumnWidth(column, FLastColumnsWidth.at(column));
  FDescriptionLabel->setEnabled(isEnabled());
  FDescriptionLabel->setText(Model().Description_Cache);
  FDescriptionLabel->setVisible(!FDescriptionLabel->text().isEmpty());
  FButtonPanel->setVisible(!FButtons.isEmpty());
  const int padding = FDescriptionLabel->isVisibleTo(this) ? 1 : 0;
  layout()->setContentsMargins(padding, padding, padding, padding);
  if (layoutParent && (IndentLevel != indentBefore || size() != sizeBefore))
    FFrame.RequestParentLayout(this);
}

// One header wrapper per column; a column whose header names a combo box has its choices fetched
// before the rows are read: the combo box nodes by column, nil for the others.
QList<TDeverirHandle> TControlGridView::ReconstructColumns(TCMControlGridView& node)
{
  // Has to come before the model's Reset, which throws away the records that say which handles are
  // held.
  ReleaseHandles();
  // From here on, results of fetches started for the previous columns are ignored, so they can
  // neither fill the new columns nor count down the new FPendingFetches.
  ++FGeneration;
  QList<TControlGridModel::TColumn> columns;
  QList<TDeverirHandle> choiceNodes;
  FColumnSizes.clear();
  const uint32_t count = node.ColumnHeadersCount();
  // One wrapper is pointed at each header in turn. Its read bracket sits inside the loop body and
  // closes before the next handle is set.
  TCMControlGridViewColumnHeader header;
  for (uint32_t i = 0; i < count; ++i) {
    const TDeverirHandle handle = node.GetColumnHeader(int32_t(i));
    header.setCCHandle(handle);
    const TCMReadAccess access(header);
    TControlGridModel::TColumn column;
    column.Title = header.Description();
    const int32_t type = header.DataType();
    // The number comes from the node and later selects how text is parsed, so a value outside the
    // known range is treated as text.
    column.DataType = type >= ControlGridDataTypeString && type <= ControlGridDataTypeTime
                        ? TCMControlGridDataType(type)
                        : ControlGridDataTypeString;
    column.Handle = handle;
    columns.append(column);
    FColumnSizes.append(header.SizeType());
    const TDeverirHandle info = header.AdditionalCellInfoControl();
    choiceNodes.append(TCMControlBase::KindOf(info) == ControlKindComboBox ? info : 0);
    FColumnHandles.append(handle);
  }
  FModel->Reset(columns);
  for (const TDeverirHandle handle : std::as_const(FColumnHandles))
    FFrame.HoldObjectHandle(handle, this);
  // Counted before any starts: a fetch may finish at once.
  FPendingFetches = int(choiceNodes.size() - choiceNodes.count(0));
  // The list keeps one entry per column, so its positions are column numbers. With entries 0, 7,
  // 0, 9 the count above is 4 - 2 = 2 fetches.
  return choiceNodes;
}

// Starts one fetch per column with a combo box node. The rows are read once, by whichever result
// arrives last, because a cell that stores only a number needs the column's list to find its text.
void TControlGridView::StartColumnFetches(const QList<TDeverirHandle>& choiceNodes)
{
  const QPointer<TControlGridView> self(this);
  const uint64_t generation = FGeneration;
  for (int column = 0; column < choiceNodes.size(); ++column) {
    if (!choiceNodes.at(column))
      continue;
    StartControlFetch(choiceNodes.at(column), [self, generation, column](const TStringItems& items) {
      // The view may be gone, or its columns rebuilt, by the time the result comes; either way the
      // result is dropped before it touches the model or the counter.
      if (!self || self->FGeneration != generation)
        return;
      TControlChoices choices;
      for (const TStringItem& item : items)
        choices.append({item.Text, item.Object});
      self->FModel->ColumnChoices.insert(column, choices);
      // Results may come in any order, so the counter, not the column number, tells when all lists
      // are present.
      if (--self->FPendingFetches > 0)
        return;
      self->FControlChangeEnabled = false;
      {
        auto& grid = static_cast<TCMControlGridView&>(self->Model());
        // ReloadRows expects an open read bracket, and the one in objectToControl has been closed
        // before the fetches started.
        const TCMReadAccess access(grid);
        self->ReloadRows();
      }
      self->FGrid->setEnabled(self->isEnabled());
      self->FControlChangeEnabled = true;
    });
  }
}

// Reads every row again; the caller holds a read bracket on the node.
void TControlGridView::ReloadRows()
{
  // Taken from the end, so the remaining row numbers stay valid and nothing has to be shifted. The
  // records go one by one because each one's handles must be released.
  for (int row = FModel->rowCount() - 1; row >= 0; --row)
    DropRowHandles(FModel->TakeRecord(row));
  auto& node = static_cast<TCMControlGridView&>(Model());
  const int32_t focused = node.FocusedRowIndex();
  const uint32_t count = node.RowsCount();
  for (uint32_t i = 0; i < count; ++i) {
    // The record goes into the model first: AnnounceRow looks up its row by handle and writes
    // fields in place, which needs the record to be there already.
    FModel->InsertRecord(int(i), ReadRecord(node.GetRow(int32_t(i)), int(i)));
    AnnounceRow(FModel->Record(int(i)));
  }
  // The node's focused row is forced into range: with 5 rows, -1 selects row 0 and 9 selects row
  // 4. An empty grid gets no current cell.
  if (count > 0)
    FGrid->setCurrentIndex(FModel->index(std::clamp(focused, 0, int(count) - 1), 0));
}

// Builds a detached record with one empty value for each column. The fields are filled later by
// AnnounceRow, once the record is in the model.
TControlGridModel::TRecord TControlGridView::ReadRecord(TDeverirHandle rowHandle, int row)
{
  (void)row;
  TControlGridModel::TRecord record;
  record.Row = std::make_unique<TCMControlTabularViewRow>(false);
  record.Row->setCCHandle(rowHandle);
  {
    const TCMReadAccess access(*record.Row);
    record.Row->fetchProperties();
  }
  for (int column = 0; column < FModel->columnCount(); ++column)
    record.Values.append(QVariant());
  return record;
}

// Holds the row's handle and those of all its cells, including cells beyond the last column, and
// loads the fields that have a column. DropRowHandles releases the same set, so a change to one
// needs the same change in the other.
void TControlGridView::AnnounceRow(const TControlGridModel::TRecord& record)
{
  const int row = FModel->RowOf(record.Row->CCHandle());
  for (size_t column = 0; column < record.Row->CellTexts_Cache.size(); ++column) {
    FFrame.HoldObjectHandle(record.Row->CellTexts_Cache[column].Handle, this);
    if (int(column) < FModel->columnCount())
      LoadCellIntoField(row, int(column));
  }
  FFrame.HoldObjectHandle(record.Row->CCHandle(), this);
}

void TControlGridView::DropRowHandles(const TControlGridModel::TRecord& record)
{
  if (!record.Row)
    return;
  for (const auto& cell : record.Row->CellTexts_Cache)
    FFrame.ReleaseObjectHandle(cell.Handle);
  FFrame.ReleaseObjectHandle(record.Row->CCHandle());
}

// Gives back the row, cell and column handles but keeps the records. Calling it again while
// records remain would release theirs twice, so it is followed by a model reset or the end of the
// view.
void TControlGridView::ReleaseHandles()
{
  for (int row = 0; row < FModel->rowCount(); ++row)
    DropRowHandles(FModel->Record(row));
  for (const TDeverirHandle handle : std::as_const(FColumnHandles))
    FFrame.ReleaseObjectHandle(handle);
  FColumnHandles.clear();
}

void TControlGridView::AdjustColumnWidths()
{
  for (int column = 0; column < FColumnSizes.size(); ++column) {
    int width = 20;
    switch (FColumnSizes.at(column)) {
    case ControlSizeTypeTiny:
      width = FFrame.Scaled(50);
      break;
    case ControlSizeTypeSmall:
      width = FFrame.Scaled(100);
      break;
    case ControlSizeTypeNormal:
      width = FFrame.Scaled(200);
      break;
    case ControlSizeTypeLarge:
      width = FFrame.Scaled(300);
      break;
    case ControlSizeTypeAuto: {
      const int title = FGrid->horizontalHeader()->fontMetrics().horizontalAdvance(FModel->Columns().at(column).Title);
      // The title's width plus room around it, more for the first column, but never under the
      // minimum. If Scaled leaves numbers as they are, a title 100 wide gives 145 in column 0 and
      // 130 elsewhere, and one 10 wide gives 55 and 50.
      width = std::max(FFrame.Scaled(50), title + FFrame.Scaled(column == 0 ? 45 : 30));
      break;
    }
    default:
      break;
    }
    FGrid->setColumnWidth(column, width);
  }
}

// Cell node -> field of its own row: an edit's text, a tick, a label's description in a text
// column, a combo box's text or the text of its numbered choice (none found: the field stays).
void TControlGridView::LoadCellIntoField(int row, int column)
{
  const TCMControlTabularViewRow* node = FModel->Record(row).Row.get();
  if (!node || size_t(column) >= node->CellTexts_Cache.size() || column >= FModel->columnCount())
    return;
  const auto& cell = node->CellTexts_Cache[size_t(column)];
  const TCMControlGridDataType type = FModel->Columns().at(column).DataType;
  switch (cell.Kind) {
  case ControlKindLabel:
    if (type == ControlGridDataTypeString)
      FModel->SetFieldValue(row, column, cell.Wrapper->Description_Cache);
    break;
  case ControlKindEdit:
    // An edit's text that does not fit the column type empties the field rather than leaving an
    // old value that no longer matches the node.
    if (type != ControlGridDataTypeBoolean && !FModel->SetFieldText(row, column,
                                                                     static_cast<TCMControlEdit*>(cell.Wrapper.get())->Text_Cache))
      FModel->SetFieldValue(row, column, QVariant());
    break;
  case ControlKindCheckBox:
    if (type == ControlGridDataTypeBoolean)
      FModel->SetFieldValue(row, column, static_cast<TCMControlCheckBox*>(cell.Wrapper.get())->Checked_Cache);
    break;
  case ControlKindComboBox: {
    if (type == ControlGridDataTypeBoolean)
      break;
    const auto* combo = static_cast<TCMControlComboBox*>(cell.Wrapper.get());
    // The value type tells which of the cell's two cached values counts. Text that does not fit
    // the column leaves the field as it was.
    if (combo->ValueType_Cache == ControlComboBoxValueTypeString) {
      FModel->SetFieldText(row, column, combo->StringValue_Cache);
      break;
    }
    // The number is looked up in the row's own choices or else the column's, which is why those
    // lists are fetched first. The first match is used: with choices A = 1 and B = 2, a stored 2
    // puts "B" in the field.
    for (const auto& [text, value] : FModel->Choices(row, column))
      if (value == combo->IntValue_Cache) {
        FModel->SetFieldText(row, column, text);
        break;
      }
    break;
  }
  default:
    break;
  }
}

// Field -> cell node: labels are never written; an edit takes the field's text; a combo box its
// text and, when the text is one of its choices, that choice's number; a check box its tick.
void TControlGridView::StoreFieldInCell(int row, int column)
{
  TCMControlTabularViewRow* node = FModel->Record(row).Row.get();
  if (!node || size_t(column) >= node->CellTexts_Cache.size())
    return;
  auto& cell = node->CellTexts_Cache[size_t(column)];
  const bool tick = FModel->Columns().at(column).DataType == ControlGridDataTypeBoolean;
  const QString text = FModel->FieldText(row, column);
  switch (cell.Kind) {
  case ControlKindEdit: {
    if (tick)
      break;
    auto* edit = static_cast<TCMControlEdit*>(cell.Wrapper.get());
    const TCMReadWriteAccess access(*edit);
    edit->SetText(text);
    // The cached copy is kept equal to the node, so that a later LoadCellIntoField without a new
    // fetch does not bring back the old text.
    edit->Text_Cache = text;
    break;
  }
  case ControlKindComboBox: {
    if (tick)
      break;
    auto* combo = static_cast<TCMControlComboBox*>(cell.Wrapper.get());
    const TCMReadWriteAccess access(*combo);
    combo->SetStringValue(text);
    combo->StringValue_Cache = text;
    // A text typed freely that matches no choice is still stored as text, while the number keeps
    // its former value.
    for (const auto& [choice, value] : FModel->Choices(row, column))
      if (choice == text) {
        combo->SetIntValue(value);
        combo->IntValue_Cache = value;
        break;
      }
    break;
  }
  case ControlKindCheckBox: {
    if (!tick)
      break;
    auto* check = static_cast<TCMControlCheckBox*>(cell.Wrapper.get());
    const TCMReadWriteAccess access(*check);
    check->SetChecked(FModel->FieldValue(row, column).toBool());
    // The cache takes what the node reports after the write, not the value that was asked for.
    check->Checked_Cache = check->Checked();
    break;
  }
  default:
    break;
  }
}

// A changed field reaches its cell at once; the record is being edited from then on.
void TControlGridView::FieldChanged(int row, int column, const QVariant& oldValue)
{
  if (!FControlChangeEnabled)
    return;
  TControlGridModel::TRecord& record = FModel->Record(row);
  // Taken only at the first change of an edit, so a cancel goes back past all later changes too.
  // An inserted record keeps its status and needs no copy, because cancelling it removes the row.
  if (record.Status == RowStatusUnchanged) {
    record.Status = RowStatusModified;
    // The values before the change, for a cancel: the changed field's as it was.
    record.Before = record.Values;
    // The model already holds the new value when this runs. If {a, b} became {a, c}, the copy
    // above is {a, c}, and putting b back in column 1 makes it {a, b}.
    record.Before[column] = oldValue;
  }
  TCMControlTabularViewRow* node = record.Row.get();
  if (!node || size_t(column) >= node->CellTexts_Cache.size())
    return;
  // The node is written before the core library is told of the change, so that it finds the new
  // value there.
  StoreFieldInCell(row, column);
  CCDeverir->controlChanged(FFrame.ControlService(), node->CellTexts_Cache[size_t(column)].Handle);
  // The frame posts the edit when it flushes the changes held for widgets.
  FFrame.ActivateControlChange(
    this,
    [self = QPointer<TControlGridView>(this)] {
      if (self)
        self->Post();
    },
    ControlChangeIntervalFlush);
}

// Writes all cells of the row back to their nodes and notifies the core library of each. Cancel
// uses it after restoring the fields, since the edits had already reached the nodes.
void TControlGridView::StoreRowInModel(int row)
{
  const TCMControlTabularViewRow* node = FModel->Record(row).Row.get();
  if (!node)
    return;
  for (size_t column = 0; column < node->CellTexts_Cache.size(); ++column) {
    StoreFieldInCell(row, int(column));
    CCDeverir->controlChanged(FFrame.ControlService(), node->CellTexts_Cache[column].Handle);
  }
}

// Nothing is written here, as FieldChanged has already stored each edit in its cell. Posting only
// ends the time in which Cancel can undo the changes or take back an inserted row.
void TControlGridView::Post()
{
  const int row = FGrid->currentIndex().row();
  if (row >= 0 && row < FModel->rowCount())
    FModel->Record(row).Status = RowStatusUnchanged;
}

// What happens depends on the current record's status: an inserted row is removed again, a
// modified one gets its earlier values back, and an unchanged one is left alone.
void TControlGridView::Cancel()
{
  const int row = FGrid->currentIndex().row();
  if (row < 0 || row >= FModel->rowCount())
    return;
  TControlGridModel::TRecord& record = FModel->Record(row);
  if (record.Status == RowStatusInserted) {
    const TDeverirHandle service = FFrame.ControlService();
    CCDeverir->controlRowBeginRemove(service, CCHandle());
    CCDeverir->controlRowRemove(service, CCHandle(), row);
    CCDeverir->controlRowEndRemove(service, CCHandle());
    RemoveRecord(row);
    return;
  }
  if (record.Status != RowStatusModified)
    return;
  FControlChangeEnabled = false;
  const QVariantList before = record.Before;
  for (int column = 0; column < before.size(); ++column)
    FModel->SetFieldValue(row, column, before.at(column));
  FControlChangeEnabled = true;
  record.Status = RowStatusUnchanged;
  StoreRowInModel(row);
}

// Removes a row on the grid's side only; callers tell the core library themselves. The flag is off
// because taking the row out can move the current row, which must not be reported as the user's
// doing.
void TControlGridView::RemoveRecord(int row)
{
  FControlChangeEnabled = false;
  DropRowHandles(FModel->TakeRecord(row));
  FControlChangeEnabled = true;
}

void TControlGridView::RefreshControl(TDeverirHandle handle)
{
  const int row = FModel->RowOf(handle);
  // A row's own handle finds a row but no column, so only cell handles get past the check below.
  const int column = row < 0 ? -1 : FModel->ColumnOfCell(row, handle);
  if (column < 0)
    return;
  FControlChangeEnabled = false;
  TCMControlBase* cell = FModel->Record(row).Row->CellTexts_Cache[size_t(column)].Wrapper.get();
  if (cell) {
    const TCMReadAccess access(*cell);
    cell->fetchProperties();
  }
  // The cell's own row, never the record that happens to be current.
  LoadCellIntoField(row, column);
  FControlChangeEnabled = true;
  // The field was just loaded with whatever choices were known. Since the cell may now offer other
  // choices, its own list is fetched again, unless the column has a shared one.
  if (FModel->Record(row).Row->CellTexts_Cache[size_t(column)].Kind == ControlKindComboBox &&
      !FModel->HasColumnChoices(column))
    FetchRowChoices(row, column, true, false);
}

void TControlGridView::FetchControl(TDeverirHandle handle)
{
  const int row = FModel->RowOf(handle);
  const int column = row < 0 ? -1 : FModel->ColumnOfCell(row, handle);
  if (column < 0 || FModel->Record(row).Row->CellTexts_Cache[size_t(column)].Kind != ControlKindComboBox ||
      FModel->HasColumnChoices(column))
    return;
  FetchRowChoices(row, column, true, false);
}

// The choices of one combo cell, fetched after those of the earlier columns it depends on (the
// earliest first); each list is kept by the row that holds the cell when it arrives.
void TControlGridView::FetchRowChoices(int row, int column, bool refresh, bool withPriorColumns)
{
  TControlGridModel::TRecord& record = FModel->Record(row);
  // Drops the old list at once, so until the new one arrives the cell falls back on the column's
  // choices or none.
  if (refresh)
    record.Choices.remove(column);
  const auto& cells = record.Row->CellTexts_Cache;
  QList<QPair<TDeverirHandle, int>> order{{cells[size_t(column)].Handle, column}};
  {
    // Asks the cell's node whether there is anything to fetch before following the dependencies;
    // if not, no fetch is started for any column.
    TCMReading<TCMControlComboBox> probe(cells[size_t(column)].Handle);
    if (!probe.NeedFetch())
      return;
  }
  if (withPriorColumns) {
    // Remembers the columns already passed, so headers that refer to each other in a circle end
    // the walk instead of looping for ever.
    QList<int> visited{column};
    TCMControlGridViewColumnHeader header;
    for (int at = column;;) {
      header.setCCHandle(FModel->Columns().at(at).Handle);
      TDeverirHandle prior = 0;
      {
        const TCMReadAccess access(header);
        prior = header.PriorFetchColumnHeader();
      }
      const auto& columns = FModel->Columns();
      const auto found =
        std::find_if(columns.begin(), columns.end(), [prior](const auto& c) { return prior && c.Handle == prior; });
      if (found == columns.end() || visited.contains(int(found - columns.begin())))
        break;
      at = int(found - columns.begin());
      visited.append(at);
      // Putting each earlier column in front gives the order of fetching: if column 3 depends on 2
      // and 2 on 0, the list becomes 0, 2, 3. Columns whose list the row already has are not
      // fetched again, but the walk still continues through them.
      if (!record.Choices.contains(at) && size_t(at) < cells.size() && cells[size_t(at)].Kind == ControlKindComboBox)
        order.prepend({cells[size_t(at)].Handle, at});
    }
  }
  FetchChainStep(order, 0, refresh, FGeneration);
}

// One after the other, so that an earlier column's list is there before a later one is asked.
void TControlGridView::FetchChainStep(const QList<QPair<TDeverirHandle, int>>& order, int step, bool refresh,
                                      uint64_t generation)
{
  const TDeverirHandle cell = order.at(step).first;
  const int at = order.at(step).second;
  const QPointer<TControlGridView> self(this);
  StartControlFetch(cell, [self, generation, order, step, cell, at, refresh](const TStringItems& items) {
    if (!self || self->FGeneration != generation)
      return;
    // Rows may have been moved or removed while the fetch ran, so the row is looked up again by
    // the cell's handle. If the cell is gone, the rest of the chain is dropped.
    const int now = self->FModel->RowOf(cell);
    if (now < 0)
      return;
    TControlChoices choices;
    for (const TStringItem& item : items)
      choices.append({item.Text, item.Object});
    self->FModel->Record(now).Choices.insert(at, choices);
    if (step + 1 < order.size()) {
      // The next fetch starts only after this list is stored. Only the last step, the cell
      // originally asked for, goes on to update the editor and the field.
      self->FetchChainStep(order, step + 1, refresh, generation);
      return;
    }
    // An editor may have opened before its choices came. The property set by FillChoices tells
    // whether it belongs to this cell or to another one.
    if (auto* editor = self->FGrid->findChild<QComboBox*>(QStringLiteral("GridComboEditor"));
        editor && editor->property("cell").toULongLong() == cell) {
      editor->clear();
      for (const auto& [text, value] : choices)
        editor->addItem(text, QVariant::fromValue<qlonglong>(value));
      // Clearing and refilling the list disturbs the shown text, so the field's own text is put
      // back.
      editor->setCurrentText(self->FModel->FieldText(now, at));
    }
    if (refresh) {
      self->FControlChangeEnabled = false;
      // A cell that stores a number could not be shown as text until its list was there, so the
      // field is loaded once more. This is skipped when the list was only wanted for an editor,
      // where the field is already right.
      self->LoadCellIntoField(now, at);
      self->FControlChangeEnabled = true;
    }
  });
}

void TControlGridView::FillChoices(QComboBox* editor, const QModelIndex& index)
{
  const int row = index.row();
  const int column = index.column();
  const TDeverirHandle cell = FModel->Record(row).Row->CellTexts_Cache[size_t(column)].Handle;
  // Lets FetchChainStep recognise this editor when the list arrives later.
  editor->setProperty("cell", QVariant::fromValue<qulonglong>(cell));
  // Fetches only if neither the column nor the row has a list yet, and brings in the earlier
  // columns this one depends on. The present field is not reloaded, hence refresh is false.
  if (!FModel->HasColumnChoices(column) && !FModel->Record(row).Choices.contains(column))
    FetchRowChoices(row, column, false, true);
  for (const auto& [text, value] : FModel->Choices(row, column))
    editor->addItem(text, QVariant::fromValue<qlonglong>(value));
}

namespace {

// The field the pop-out editor writes: a text that does not fit keeps the editor open with a message.
class TGridDateField : public QObject, public IExEditorField {
public:
  TGridDateField(TControlGridModel* model, const QPersistentModelIndex& cell, QObject* parent)
      : QObject(parent), FModel(model), FCell(cell)
  {
  }
  bool SetAsString(const QString& text, QString& error) override
  {
    // Goes through setData like the in-cell editors, so the same type check applies and a real
    // change reaches the cell's node. If the row was removed while the editor was open, the index
    // is invalid and the value is refused.
    if (FModel && FCell.isValid() && FModel->setData(FCell, text, Qt::EditRole))
      return true;
    error = QStringLiteral("Not a valid value: ") + text;
    return false;
  }

private:
  QPointer<TControlGridModel> FModel;
  QPersistentModelIndex FCell;
};

} // namespace

// Opens under the cell, starting from its value (or today and now when it has none).
TExEditorForm* TControlGridView::OpenDateEditor(const QPersistentModelIndex& cell)
{
  if (!cell.isValid())
    return nullptr;
  const TCMControlGridDataType type = FModel->Columns().at(cell.column()).DataType;
  auto* editor = new TExEditorForm(this);
  editor->setObjectName(QStringLiteral("GridDateEditor"));
  editor->SetExEditorType(type == ControlGridDataTypeDate   ? TExEditorType::eeDate
                          : type == ControlGridDataTypeTime ? TExEditorType::eeTime
                                                            : TExEditorType::eeDateTime);
  // The field object is a child of the editor, so it lives exactly as long as the form that writes
  // through it.
  editor->SetEditField(new TGridDateField(FModel, cell, editor));
  const QVariant value = FModel->FieldValue(cell.row(), cell.column());
  const QDateTime now = QDateTime::currentDateTime();
  QDate date = now.date();
  QTime time = now.time();
  // Only the part the value has replaces today's date or the present time: a date column keeps the
  // current time in the time picker, and a time column keeps today in the calendar.
  if (value.typeId() == QMetaType::QDateTime) {
    date = value.toDateTime().date();
    time = value.toDateTime().time();
  } else if (value.typeId() == QMetaType::QDate) {
    date = value.toDate();
  } else if (value.typeId() == QMetaType::QTime) {
    time = value.toTime();
  }
  editor->MonthCalendar()->setSelectedDate(date);
  editor->DateTimePicker()->setTime(time);
  // The cell's rectangle is relative to the viewport and is turned into screen coordinates for the
  // pop-up, which goes just below the cell's lower edge.
  const QRect rect = FGrid->visualRect(cell);
  const QPoint corner = FGrid->viewport()->mapToGlobal(rect.topLeft());
  editor->Popup(corner.x(), corner.y() + rect.height() + FFrame.Scaled(1), QRect(corner, rect.size()));
  return editor;
}

// Row operations -----------------------------------------------------------------------------------

void TControlGridView::ReportFocus(int row)
{
  // Silent while the code itself moves the current row, and for row -1, when the grid has no
  // current row.
  if (FControlChangeEnabled && row >= 0)
    CCDeverir->controlRowFocusChanged(FFrame.ControlService(), CCHandle(), row);
}

// Leaving a record posts its edit.
void TControlGridView::CurrentRowChanged(int current, int previous)
{
  // The previous row number is checked against the present count, because rows may have been
  // removed since it was current.
  if (previous >= 0 && previous < FModel->rowCount() && previous != current)
    FModel->Record(previous).Status = RowStatusUnchanged;
  if (current != previous)
    ReportFocus(current);
}

void TControlGridView::AddRowAt(int index)
{
  // Ends the edit of the current record first, so that a later Cancel concerns the new row only.
  Post();
  const TDeverirHandle rowHandle = CCDeverir->controlRowAdd(FFrame.ControlService(), CCHandle(), index);
  // A row the core library did not add leaves the records as they are.
  if (!rowHandle)
    return;
  // Only the insertion is silent. The flag is on again before the current cell moves to the new
  // row, so that the core library hears of the new focus.
  FControlChangeEnabled = false;
  TControlGridModel::TRecord record = ReadRecord(rowHandle, index);
  record.Status = RowStatusInserted;
  FModel->InsertRecord(index, std::move(record));
  AnnounceRow(FModel->Record(index));
  FControlChangeEnabled = true;
  FGrid->setFocus();
  FGrid->setCurrentIndex(FModel->index(index, 0));
}

void TControlGridView::Add() { AddRowAt(FModel->rowCount()); }

// Inserts before the current row. Without a current row the index is -1, which becomes 0, so the
// new row goes to the top.
void TControlGridView::Insert() { AddRowAt(std::max(FGrid->currentIndex().row(), 0)); }

// Removes the selected rows, the highest first, or else the current one, in one removal bracket.
void TControlGridView::Delete()
{
  const int current = FGrid->currentIndex().row();
  if (current < 0 || current >= FModel->rowCount())
    return;
  const TDeverirHandle service = FFrame.ControlService();
  CCDeverir->controlRowBeginRemove(service, CCHandle());
  QList<int32_t> rows = SelectedRows();
  const bool several = rows.size() > 1;
  // With fewer than two whole rows selected the current row is the one removed, even if the
  // selected row is another.
  if (!several)
    rows = {current};
  // Going downwards keeps the remaining numbers right. For rows 1 and 3, removing 1 first would
  // turn the old row 4 into row 3 and remove the wrong one.
  std::sort(rows.begin(), rows.end(), std::greater<>());
  FGrid->clearSelection();
  for (const int32_t row : std::as_const(rows)) {
    // The core library and the grid remove the same row in the same step, so their row numbers
    // agree at each turn of the loop.
    CCDeverir->controlRowRemove(service, CCHandle(), row);
    RemoveRecord(row);
  }
  CCDeverir->controlRowEndRemove(service, CCHandle());
  if (FModel->rowCount() == 0)
    return;
  FControlChangeEnabled = false;
  // After one removal the current row stays at its number or drops to the new last one: removing
  // row 4 of 5 leaves 4 rows and selects row 3. After several, the first row becomes current. The
  // move is silent and reported once below.
  FGrid->setCurrentIndex(FModel->index(several ? 0 : std::min(current, FModel->rowCount() - 1), 0));
  FControlChangeEnabled = true;
  ReportFocus(FGrid->currentIndex().row());
}

// The current record changes places with its neighbour; the first row going up and the last going
// down change nothing.
void TControlGridView::MoveRow(int direction)
{
  Post();
  const int index = FGrid->currentIndex().row();
  const int target = index + direction;
  if (index < 0 || target < 0 || target >= FModel->rowCount())
    return;
  // The column is kept, so the focus stays in the same field of the moved record.
  const int column = std::max(FGrid->currentIndex().column(), 0);
  FControlChangeEnabled = false;
  FModel->MoveRecord(index, target);
  FGrid->setCurrentIndex(FModel->index(target, column));
  FControlChangeEnabled = true;
  // The core library is given the row's number from before the move, whereas the focus report
  // below uses the new one.
  if (direction < 0)
    CCDeverir->controlRowMoveUp(FFrame.ControlService(), CCHandle(), index);
  else
    CCDeverir->controlRowMoveDown(FFrame.ControlService(), CCHandle(), index);
  ReportFocus(target);
}

// The clipboard ------------------------------------------------------------------------------------

QList<int32_t> TControlGridView::SelectedRows() const
{
  QList<int32_t> rows;
  // Counts only rows whose cells are all selected. A partial range of cells gives an empty list,
  // which is how the callers tell it apart from selected rows.
  for (const QModelIndex& index : FGrid->selectionModel()->selectedRows())
    rows.append(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// True when the current cell is all there is to act on: nothing else is selected, or the selection
// is that very cell. An empty grid has no current cell and gives false.
bool TControlGridView::OnlyFocusedCell() const
{
  const QModelIndexList selected = FGrid->selectionModel()->selectedIndexes();
  return FGrid->currentIndex().isValid() &&
         (selected.isEmpty() || (selected.size() == 1 && selected.first() == FGrid->currentIndex()));
}

void TControlGridView::CopySelection()
{
  Post();
  const QModelIndex current = FGrid->currentIndex();
  if (OnlyFocusedCell()) {
    QApplication::clipboard()->setText(FModel->FieldText(current.row(), current.column()));
    return;
  }
  const QList<int32_t> rows = SelectedRows();
  if (rows.isEmpty()) {
    // A range of cells: a line per record, its selected fields apart by tabs, each line ended by CR LF.
    QMap<int, QMap<int, QString>> cells;
    // The nested maps sort by row and column whatever the order of selection. Selected cells a, b
    // in one row and c in the next give "a", tab, "b", CR LF, "c", CR LF; unselected fields
    // between them leave no gap.
    for (const QModelIndex& index : FGrid->selectionModel()->selectedIndexes())
      cells[index.row()][index.column()] = FModel->FieldText(index.row(), index.column());
    QString text;
    for (const auto& line : std::as_const(cells))
      text += QStringList(line.values()).join(u'\t') + QStringLiteral("\r\n");
    QApplication::clipboard()->setText(text);
    return;
  }
  if (FSupportCopyAndPasteRow)
    CopyRowsToClipboard();
}

// The rows' text and, under the core library's format, their 4-byte id: one clipboard content.
void TControlGridView::CopyRowsToClipboard()
{
  const QList<int32_t> rows = SelectedRows();
  const TDeverirHandle service = FFrame.ControlService();
  QString text;
  // The text and the id are obtained separately, and either one alone is enough to fill the
  // clipboard. If neither is there, its former content stays.
  const bool hasText = CCDeverir->controlObtainGridViewClipboardText(service, CCHandle(), rows, text);
  const QString name = CCDeverir->controlObtainGridViewClipboardHandleName(service, CCHandle());
  int32_t id = -1;
  const bool hasData =
    !name.isEmpty() && CCDeverir->controlObtainGridViewClipboardInternalData(service, CCHandle(), rows, id);
  if (!hasText && !hasData)
    return;
  auto* data = new QMimeData;
  if (hasData) {
    QByteArray bytes(4, '\0');
    // Written in the machine's own byte order, which ClipboardRowsID uses for reading too; the two
    // must stay alike.
    qToUnaligned<int32_t>(id, bytes.data());
    data->setData(name, bytes);
  }
  if (hasText)
    data->setText(text);
  // Both formats are set in one call, because setting the text separately would replace the rows'
  // id. The clipboard takes ownership of the data object.
  QApplication::clipboard()->setMimeData(data);
}

// The id under the format; -1 when absent or shorter than the 4 bytes it takes.
int32_t TControlGridView::ClipboardRowsID(const QString& name) const
{
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (name.isEmpty() || !data || !data->hasFormat(name))
    return -1;
  const QByteArray bytes = data->data(name);
  return bytes.size() < 4 ? -1 : qFromUnaligned<int32_t>(bytes.constData());
}

bool TControlGridView::UpdateRowsFromClipboard(bool useSelection, int rowIndex)
{
  const QString text = QApplication::clipboard()->text();
  const QString name = CCDeverir->controlObtainGridViewClipboardHandleName(FFrame.ControlService(), CCHandle());
  // With neither text nor a format name there is nothing to offer the core library, and false lets
  // PasteSelection go on to the single cell.
  if (text.isEmpty() && name.isEmpty())
    return false;
  const QList<int32_t> rows = useSelection ? SelectedRows() : QList<int32_t>{rowIndex};
  return CCDeverir->controlUpdateGridViewFromClipboard(FFrame.ControlService(), CCHandle(), rows, text,
                                                       ClipboardRowsID(name));
}

bool TControlGridView::InsertRowsFromClipboard(int rowIndex)
{
  const QString text = QApplication::clipboard()->text();
  const QString name = CCDeverir->controlObtainGridViewClipboardHandleName(FFrame.ControlService(), CCHandle());
  if (text.isEmpty() && name.isEmpty())
    return false;
  return CCDeverir->controlInsertIntoGridViewFromClipboard(FFrame.ControlService(), CCHandle(), rowIndex, text,
                                                           ClipboardRowsID(name));
}

void TControlGridView::PasteSelection(bool fromMenu)
{
  bool handled = false;
  const QModelIndexList selected = FGrid->selectionModel()->selectedIndexes();
  // Whole-table selection is recognised by count: 3 rows of 4 columns need 12 selected cells. It
  // must be told apart from chosen rows, since Ctrl+A would otherwise make the paste overwrite all
  // of them.
  const bool everyCell = FModel->rowCount() > 0 && selected.size() == FModel->rowCount() * FModel->columnCount();
  // Chosen rows are updated as such. Otherwise an empty grid gets an insert at -1, and a filled
  // one an update starting from its last row, so 3 rows pass row 2. From the keyboard this second
  // case needs all cells selected or no rows at all; from the menu, more than the focused cell.
  if (!SelectedRows().isEmpty() && !everyCell)
    handled = UpdateRowsFromClipboard(true, -1);
  else if ((fromMenu && !OnlyFocusedCell()) || (!fromMenu && (everyCell || FModel->rowCount() == 0)))
    handled = FModel->rowCount() == 0 ? InsertRowsFromClipboard(-1)
                                      : UpdateRowsFromClipboard(false, FModel->rowCount() - 1);
  if (handled)
    return;
  // Into the focused cell as a value of its field.
  const QModelIndex current = FGrid->currentIndex();
  // Also reached when the core library did not take the paste. The text must fit the column type
  // or setData leaves the field as it is.
  if (current.isValid())
    FModel->setData(current, QApplication::clipboard()->text(), Qt::EditRole);
}

void TControlGridView::PasteInsert()
{
  // Needs at least one whole row selected; the position handed on is the current row, not the
  // first selected one.
  if (!SelectedRows().isEmpty())
    InsertRowsFromClipboard(FGrid->currentIndex().row());
}

void TControlGridView::Duplicate()
{
  const QList<int32_t> rows = SelectedRows();
  if (FSupportCopyAndPasteRow && !rows.isEmpty())
    CCDeverir->controlDuplicateGridViewRows(FFrame.ControlService(), CCHandle(), rows, FGrid->currentIndex().row());
}

// Keys, focus and the context menu ---------------------------------------------------------------

bool TControlGridView::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != FGrid)
    return QWidget::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::KeyPress: {
    // Keys typed into an open cell editor go to the editor, not here.
    auto* key = static_cast<QKeyEvent*>(event);
    // Shift and keypad flags are masked out, so Ctrl with Shift and C copies too, while Ctrl with
    // Alt does not match. Escape, in contrast, must come without any modifier.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
      Cancel();
      // Returning true stops the grid from handling the key as well; the keys not treated here go
      // on to it as usual.
      return true;
    }
    if (modifiers != Qt::ControlModifier)
      break;
    if (key->key() == Qt::Key_A) {
      FGrid->selectAll();
      return true;
    }
    if (key->key() == Qt::Key_C) {
      CopySelection();
      return true;
    }
    if (key->key() == Qt::Key_V) {
      PasteSelection(false);
      return true;
    }
    break;
  }
  case QEvent::FocusOut:
    // The focus going to the grid's own editor keeps the edit open.
    if (!FGrid->isAncestorOf(QApplication::focusWidget()))
      FFrame.DeactivateControlChange(this);
    break;
  case QEvent::ContextMenu: {
    const bool rowsSelected = !SelectedRows().isEmpty();
    const QList<QAction*> actions = FPopupMenu->actions();
    // These positions follow the order in which the constructor adds the actions: 2 is Paste
    // (Insert) and 3 is Duplicate, and both do nothing without selected rows.
    actions.at(2)->setVisible(rowsSelected);
    actions.at(3)->setVisible(rowsSelected);
    // Without row support only a single cell has a menu.
    if (!FSupportCopyAndPasteRow && !OnlyFocusedCell())
      return true;
    FPopupMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }
  default:
    break;
  }
  return QWidget::eventFilter(watched, event);
}
