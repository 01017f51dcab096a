/*
 * Shows name and value lines in a two-column table, names in column 0 and values in column 1, and
 * edits them in place. The grid handles keys, mouse and the current cell, the model holds the
 * lines, and the delegate picks the editor for a cell. The delegate offers an editor's key presses
 * to GridKey first, so the shortcuts also work while a cell is being edited. Keys that insert or
 * delete a line go through ChangeRows, which closes the open editor before the rows shift. A blank
 * line is temporary: InsertRow fills it instead of adding another, and Escape or moving to another
 * row removes it.
 */
#include "widgets/DeverirValueListEditor.h"

#include "core/MessageBoxes.h"
#include "widgets/DeverirColorPicker.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <cstdlib>

namespace {

// Drop-downs for rows with a pick list, a text box with a "..." button for colour rows.
class TValueListDelegate : public QStyledItemDelegate {
public:
  explicit TValueListDelegate(TDeverirValueListEditor* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const TItemProp* prop = FGrid->Model()->RowProp(index.row());
    const TEditStyle style = prop ? prop->EditStyle : TEditStyle::esSimple;
    const QStringList entries = FGrid->PickList(index.row());
    // An ellipsis row gets the text box even when it has entries, since the colour button needs a
    // line edit to sit in.
    if (index.column() == 1 && style != TEditStyle::esEllipsis && !entries.isEmpty()) {
      auto* combo = new QComboBox(parent);
      combo->addItems(entries);
      combo->setMaxVisibleItems(8);
      return combo;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      if (prop && prop->MaxLength > 0)
        edit->setMaxLength(prop->MaxLength);
      if (prop && !prop->EditMask.isEmpty())
        edit->setInputMask(prop->EditMask);
      if (index.column() == 1 && style == TEditStyle::esEllipsis) {
        QAction* more = edit->addAction(QStringLiteral("..."), QLineEdit::TrailingPosition);
        more->setToolTip(tr("Pick a colour"));
        // The row number is copied because the index is only borrowed for this call. The button
        // keeps acting on that number for as long as the editor lives.
        const int row = index.row();
        QObject::connect(more, &QAction::triggered, FGrid, [grid = FGrid, row] { grid->ShowColorPicker(row); });
      }
    }
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    // Text that is not among the entries gives -1, which leaves the drop-down with nothing
    // selected.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
      combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
    else
      QStyledItemDelegate::setEditorData(editor, index);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
  {
    if (auto* combo = qobject_cast<QComboBox*>(editor))
      model->setData(index, combo->currentText());
    else
      QStyledItemDelegate::setModelData(editor, model, index);
  }

  // The editor leaves a row's check box or colour swatch uncovered.
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override
  {
    // The base class sets the full cell first, then the left edge moves in by one row height, 18
    // pixels for an 18-pixel row. Only the validity of the role counts, so an unchecked box is
    // left free too.
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    if (index.data(Qt::CheckStateRole).isValid() || index.data(Qt::DecorationRole).isValid())
      editor->setGeometry(editor->geometry().adjusted(option.rect.height(), 0, 0, 0));
  }

  bool eventFilter(QObject* object, QEvent* event) override
  {
    // The grid must see the key before the base class, which would take Escape to close the
    // editor. Returning true swallows the key for the editor as well.
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress && FGrid->GridKey(static_cast<QKeyEvent*>(event), editor))
      return true;
    return QStyledItemDelegate::eventFilter(object, event);
  }

private:
  TDeverirValueListEditor* FGrid;
};

} // namespace

TDeverirValueListEditor::TDeverirValueListEditor(QWidget* parent)
    : QTableView(parent), FModel(new TValueListModel(this))
{
  // The model comes before the header calls, because resizeSection ignores a column that does not
  // exist yet.
  setModel(FModel);
  setItemDelegate(new TValueListDelegate(this));
  resize(306, 300);
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->resizeSection(0, 150);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(18);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  connect(FModel, &TValueListModel::KeyRefused, this, [](const QString& message) { ShowErrorBox(message); });
  // CurrentChanged opens an editor whenever the current cell moves. ChangeRows has to suspend this
  // while rows shift.
  setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

void TDeverirValueListEditor::AddObject(IAttributeObject* object, bool sorted)
{
  FModel->Reload([&](TValueListAttributes& attributes) { attributes.AddObject(object, sorted); });
}

void TDeverirValueListEditor::RemoveObject(IAttributeObject* object)
{
  FModel->Reload([&](TValueListAttributes& attributes) { attributes.RemoveObject(object); });
}

void TDeverirValueListEditor::BeginUpdate() { Attributes().BeginUpdate(); }

void TDeverirValueListEditor::EndUpdate()
{
  FModel->Reload([](TValueListAttributes& attributes) { attributes.EndUpdate(); });
}

// Keeps the rule that keyAdd implies keyEdit; the old options tell which of the two was changed.
// With both set, passing keyAdd alone means keyEdit was taken away, so both go. With none set,
// passing keyAdd alone turns keyEdit on too.
void TDeverirValueListEditor::SetKeyOptions(TKeyOptions options)
{
  if (FKeyOptions.testFlag(TKeyOption::keyEdit) && !options.testFlag(TKeyOption::keyEdit))
    options.setFlag(TKeyOption::keyAdd, false);
  if (!FKeyOptions.testFlag(TKeyOption::keyAdd) && options.testFlag(TKeyOption::keyAdd))
    options.setFlag(TKeyOption::keyEdit);
  FKeyOptions = options;
  FModel->SetKeysEditable(options.testFlag(TKeyOption::keyEdit));
  Attributes().Strings().SetKeyUnique(options.testFlag(TKeyOption::keyUnique));
  if (!options.testFlag(TKeyOption::keyEdit) && currentIndex().column() == 0)
    setCurrentIndex(currentIndex().siblingAtColumn(1));
}

int TDeverirValueListEditor::InsertRow(const QString& key, const QString& value, bool append)
{
  const int current = currentIndex().row();
  if (FModel->IsBlankLine(current))
    return FModel->WriteLine(current, key, value) ? current : -1;
  const int row = append || current < 0 ? FModel->LineCount() : current;
  return FModel->InsertLine(row, key, value) ? row : -1;
}

// Returns an empty string on success and an error text for a bad row. Removing a line can move the
// current cell and so reach currentChanged; FDeleting keeps that from starting a second deletion.
QString TDeverirValueListEditor::DeleteRow(int row)
{
  if (FDeleting)
    return {};
  if (row < 0 || row >= FModel->LineCount())
    return tr("Grid index out of range");
  const QScopedValueRollback<bool> deleting(FDeleting, true);
  FModel->DeleteLine(row);
  return {};
}

// Escape works in stages: first it undoes the typing, then it removes a blank line, and otherwise
// it returns false so that the key gets its default handling.
bool TDeverirValueListEditor::RestoreCurrentRow(QWidget* editor)
{
  if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && edit->isModified()) {
    const QString cell = currentIndex().data(Qt::EditRole).toString();
    // Cleared by hand because setText is skipped when the typed text ended up equal to the cell.
    // Otherwise the next Escape would stop here again.
    edit->setModified(false);
    if (edit->text() != cell) {
      edit->setText(cell);
      edit->selectAll();
    }
    return true;
  }
  const int row = currentIndex().row();
  if (!FModel->IsBlankLine(row))
    return false;
  DeleteCurrentRow(editor);
  return true;
}

void TDeverirValueListEditor::DeleteCurrentRow(QWidget* editor)
{
  const int row = currentIndex().row();
  ChangeRows(editor, [this, row] { DeleteRow(row); });
}

// An open editor would be moved with its row; it closes first and the current cell's editor
// opens again once the rows stand.
void TDeverirValueListEditor::ChangeRows(QWidget* editor, const std::function<void()>& change)
{
  // Closing does not write the editor's text back. MayAddRow has already committed it before an
  // insertion; a deletion lets it go.
  if (editor)
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  // With the triggers off, moving the current cell inside change opens no editor halfway. A nested
  // call finds NoEditTriggers, restores just that and opens nothing, so the outermost call opens
  // the one editor at the end.
  const EditTriggers triggers = editTriggers();
  setEditTriggers(NoEditTriggers);
  change();
  setEditTriggers(triggers);
  if (triggers.testFlag(CurrentChanged) && currentIndex().isValid())
    edit(currentIndex(), CurrentChanged, nullptr);
}

// A line may be added only while the current one has a key. The open editor is committed first so
// that a key still being typed counts. Since that happens even when the answer is no, GridKey
// tests this condition last.
bool TDeverirValueListEditor::MayAddRow(QWidget* editor)
{
  if (!FKeyOptions.testFlag(TKeyOption::keyAdd))
    return false;
  if (editor)
    commitData(editor);
  const int row = currentIndex().row();
  return row >= 0 && row < FModel->LineCount() && !Attributes().Strings().Key(row).isEmpty();
}

void TDeverirValueListEditor::GoToRow(int row)
{
  // A refused insertion arrives as -1 and is ignored. Without a current cell the column is -1 too,
  // so it is raised to 0.
  if (row >= 0)
    setCurrentIndex(FModel->index(row, std::max(0, currentIndex().column())));
}

// Returns true when the key is used up; both callers pass it on to their base class otherwise. The
// editor is null when the key came to the grid itself.
bool TDeverirValueListEditor::GridKey(const QKeyEvent* event, QWidget* editor)
{
  // Other flags, such as the keypad one, are dropped, so that Down on the numeric keypad still
  // counts as unmodified.
  const Qt::KeyboardModifiers modifiers =
    event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const QModelIndex current = currentIndex();
  switch (event->key()) {
  case Qt::Key_Escape:
    return modifiers == Qt::NoModifier && RestoreCurrentRow(editor);
  case Qt::Key_Up:
    if (modifiers != Qt::ControlModifier)
      return false;
    GoToRow(0);
    return true;
  case Qt::Key_Down:
    if (modifiers == Qt::ControlModifier) {
      GoToRow(FModel->rowCount() - 1);
      return true;
    }
    // A drop-down list moves through its own entries.
    if (modifiers != Qt::NoModifier || qobject_cast<QComboBox*>(editor) || current.row() != FModel->rowCount() - 1 ||
        !MayAddRow(editor))
      return false;
    ChangeRows(editor, [this] { GoToRow(InsertRow(QString(), QString(), true)); });
    return true;
  case Qt::Key_Insert:
    if (modifiers != Qt::NoModifier || !MayAddRow(editor))
      return false;
    ChangeRows(editor, [this] { GoToRow(InsertRow(QString(), QString(), false)); });
    return true;
  case Qt::Key_Delete:
    // Plain Delete is left alone, so that it still removes characters in an open editor.
    if (modifiers != Qt::ControlModifier || !FKeyOptions.testFlag(TKeyOption::keyDelete) || FModel->LineCount() == 0)
      return false;
    DeleteCurrentRow(editor);
    return true;
  case Qt::Key_Space: {
    const QModelIndex cell = current.siblingAtColumn(1);
    if (modifiers != Qt::NoModifier || current.column() != 1 || !(FModel->flags(cell) & Qt::ItemIsUserCheckable))
      return false;
    // A partially checked box counts as not checked and becomes checked.
    const bool checked = cell.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    FModel->setData(cell, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
  }
  default:
    return false;
  }
}

void TDeverirValueListEditor::keyPressEvent(QKeyEvent* event)
{
  if (!GridKey(event))
    QTableView::keyPressEvent(event);
}

// Leaving a blank row deletes it; the rows below move up, the cell that was asked for with them.
void TDeverirValueListEditor::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
  // A move within the row keeps a blank line, and so does losing the current cell altogether.
  // During a deletion the move is only a consequence of it.
  if (FDeleting || !previous.isValid() || !current.isValid() || current.row() == previous.row() ||
      !FModel->IsBlankLine(previous.row())) {
    QTableView::currentChanged(current, previous);
    return;
  }
  ChangeRows(nullptr, [&] {
    // The base class runs while both indexes still match the rows; the deletion then shifts them.
    // Going from blank row 2 to row 5 ends on row 4.
    QTableView::currentChanged(current, previous);
    DeleteRow(previous.row());
  });
}

// Without key editing the key column is only a label for its value.
QModelIndex TDeverirValueListEditor::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
  const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
  return next.column() == 0 && !FKeyOptions.testFlag(TKeyOption::keyEdit) ? next.siblingAtColumn(1) : next;
}

void TDeverirValueListEditor::mousePressEvent(QMouseEvent* event)
{
  const QModelIndex hit = indexAt(event->position().toPoint());
  // Only a left press on the name of an existing line can start a row drag; -1 means none.
  // FMoveTarget stays -1 until the mouse has moved far enough, which tells a drag from a click.
  FMoveRow = RowMoving && event->button() == Qt::LeftButton && hit.isValid() && hit.column() == 0 &&
                 hit.row() < FModel->LineCount()
               ? hit.row()
               : -1;
  FMoveTarget = -1;
  FMovePressPoint = event->position().toPoint();
  if (!hit.isValid() || hit.column() != 0 || FKeyOptions.testFlag(TKeyOption::keyEdit)) {
    QTableView::mousePressEvent(event);
    return;
  }
  // A click on a name selects its value.
  const QPointF onValue(columnViewportPosition(1) + 4, event->position().y());
  // The copy keeps the height of the click but lies 4 pixels inside the value column.
  // FMovePressPoint keeps the real position for the drag distance.
  QMouseEvent moved(event->type(), onValue, viewport()->mapToGlobal(onValue), event->button(), event->buttons(),
                    event->modifiers());
  QTableView::mousePressEvent(&moved);
}

int TDeverirValueListEditor::MoveTargetAt(int y) const
{
  const int row = rowAt(y);
  return row < 0 || row >= FModel->LineCount() ? FModel->LineCount() - 1 : row;
}

bool TDeverirValueListEditor::MoveRow(int from, int to)
{
  // moveRows wants the row to insert before, counted before the move. Moving 1 to 3 therefore
  // passes 4, while moving 3 to 1 passes 1.
  if (from == to || !FModel->moveRows(QModelIndex(), from, 1, QModelIndex(), to > from ? to + 1 : to))
    return false;
  setCurrentIndex(FModel->index(to, currentIndex().isValid() ? currentIndex().column() : 1));
  if (OnRowMoved)
    OnRowMoved(from, to);
  return true;
}

void TDeverirValueListEditor::mouseMoveEvent(QMouseEvent* event)
{
  // During a row drag the base class gets no moves, as it would extend or change the selection.
  if (FMoveRow < 0 || !(event->buttons() & Qt::LeftButton)) {
    QTableView::mouseMoveEvent(event);
    return;
  }
  const int y = event->position().toPoint().y();
  // The distance matters only until the first target is set; after that the mouse may come back
  // near the start.
  if (FMoveTarget < 0 && std::abs(y - FMovePressPoint.y()) < QApplication::startDragDistance())
    return;
  FMoveTarget = MoveTargetAt(y);
  viewport()->update();
}

void TDeverirValueListEditor::mouseReleaseEvent(QMouseEvent* event)
{
  const int from = FMoveRow;
  const int to = FMoveTarget;
  // The drag state is cleared before the base class and MoveRow run, so that repaints and handlers
  // they cause see no drag.
  FMoveRow = FMoveTarget = -1;
  QTableView::mouseReleaseEvent(event);
  if (to < 0)
    return;
  viewport()->update();
  MoveRow(from, to);
}

// While a row is dragged a line marks where it would land: above the target row when it goes up,
// below it when it goes down.
void TDeverirValueListEditor::paintEvent(QPaintEvent* event)
{
  QTableView::paintEvent(event);
  if (FMoveRow < 0 || FMoveTarget < 0 || FMoveTarget == FMoveRow)
    return;
  // With unscrolled 18-pixel rows, dragging row 1 to 3 draws at 54 + 17 = 71, and dragging row 5
  // to 3 draws at 54.
  const int y = rowViewportPosition(FMoveTarget) + (FMoveTarget > FMoveRow ? rowHeight(FMoveTarget) - 1 : 0);
  QPainter painter(viewport());
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.drawLine(0, y, viewport()->width(), y);
}

// Each wheel step moves the top row by one; the current cell stays.
void TDeverirValueListEditor::wheelEvent(QWheelEvent* event)
{
  // Fine-grained devices send parts of a step, so the rest is carried over: three turns of 50 make
  // 150, one step of 120 with 30 left. Scrolling per item makes one scroll bar unit one row.
  FWheelRemainder += event->angleDelta().y();
  const int steps = FWheelRemainder / QWheelEvent::DefaultDeltasPerStep;
  FWheelRemainder -= steps * QWheelEvent::DefaultDeltasPerStep;
  verticalScrollBar()->setValue(verticalScrollBar()->value() - steps);
  event->accept();
}

QStringList TDeverirValueListEditor::PickList(int row) const
{
  TValueListAttributes& attributes = FModel->Attributes();
  const TValueListStrings& strings = attributes.Strings();
  if (row < 0 || row >= strings.Count() || strings.Key(row).isEmpty())
    return {};
  const TItemProp* prop = strings.FindItemProp(row);
  QStringList values = prop ? prop->PickList : QStringList();
  const TAttributeInfo type = FModel->RowType(row);
  // The callback runs even when the property has a list. The enumeration's names serve only if the
  // list is still empty afterwards.
  if (OnGetPickList)
    OnGetPickList(strings.Key(row), type.TypeName, values);
  if (values.isEmpty() && type.Kind == TAttributeKind::Enumeration)
    for (const QString& name : type.EnumNames) {
      const QString shown = attributes.OnEnumToDisplay ? attributes.OnEnumToDisplay(type.TypeName, name) : name;
      // The filter is asked about the displayed text, not the enumeration's own name.
      if (!OnAllowShowPickList || OnAllowShowPickList(shown))
        values << shown;
    }
  return values;
}

void TDeverirValueListEditor::WriteColor(int row, TColor color)
{
  // Types other than TColorAlpha lose the top byte: 0x80FF0000 is written as 0xFF0000.
  const bool withAlpha = FModel->RowType(row).TypeName == u"TColorAlpha";
  FModel->setData(FModel->index(row, 1), ColorAttributeText(withAlpha ? color : color & 0xFFFFFF, withAlpha));
}

TDeverirColorPicker* TDeverirValueListEditor::ShowColorPicker(int row)
{
  if (row < 0 || row >= FModel->LineCount())
    return nullptr;
  const TValueListStrings& strings = Attributes().Strings();
  auto* picker = new TDeverirColorPicker(this);
  // The callbacks can run long after this method has returned, so they check that the grid still
  // exists. They write to the row number given here.
  const QPointer<TDeverirValueListEditor> grid(this);
  picker->SetColorPickerCallback([grid, row](TColor color) {
    if (grid)
      grid->WriteColor(row, color);
  });
  const TItemProp* prop = strings.FindItemProp(row);
  const int defaultValue = prop ? prop->DefaultValue : 0;
  picker->SetColorPickerResetColor([grid, row, defaultValue] {
    if (grid)
      grid->WriteColor(row, static_cast<TColor>(defaultValue));
  });
  picker->SetDefaultColor(ParseColorAttribute(strings.Value(row), false));
  picker->PrepareShow();
  const QRect cell = visualRect(FModel->index(row, 1));
  // Aligns the picker's right edge with the cell's: a cell ending at 306 and a picker 200 wide put
  // its left edge at 106. The width is read after PrepareShow, so a size set there counts.
  const QPoint below = viewport()->mapToGlobal(QPoint(cell.right() + 1, cell.bottom() + 1));
  picker->Popup(below.x() - picker->width(), below.y());
  return picker;
}
