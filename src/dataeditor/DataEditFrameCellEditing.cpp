// TDataEditFrame: editing a cell beyond typing. The "..." button of date, time and SET columns
// drops a picker out of the cell; F2 while a cell is edited carries the edit over to the text side
// editor. The host's cell colours, by column and by the type of a cell's value.
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/SideEditorPane.h"

#include "dataset/CCDataset.h"
#include "grid/DeverirGrid.h"
#include "theme/ThemeStyle.h"
#include "widgets/ExEditor.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimeEdit>

namespace {

// The cell a picker writes: through the grid's model, so that the edit is cached like a typed one
// and a value the database's rules refuse is named in the picker.
class TGridCellField : public QObject, public IExEditorField {
public:
  TGridCellField(TDeverirGrid* grid, const QPersistentModelIndex& cell, QObject* parent)
      : QObject(parent), FGrid(grid), FCell(cell)
  {
  }
  bool SetAsString(const QString& text, QString& error) override
  {
    if (!FGrid || !FCell.isValid() || !FGrid->model()) {
      error = QStringLiteral("The cell is no longer shown.");
      return false;
    }
    if (FGrid->model()->setData(FCell, text, Qt::EditRole))
      return true;
    error = FGrid->LastCellMessage().isEmpty() ? QStringLiteral("Not a valid value: ") + text
                                               : FGrid->LastCellMessage();
    return false;
  }

private:
  QPointer<TDeverirGrid> FGrid;
  QPersistentModelIndex FCell;
};

// The picker of a column: by its field's kind, or the set picker; none for other columns.
std::optional<TExEditorType> PickerOf(const TFieldInfo& info)
{
  if (info.FieldType == DatasetFieldTypeSet)
    return TExEditorType::eeSet;
  switch (info.Kind) {
  case TFieldKind::Date:
    return TExEditorType::eeDate;
  case TFieldKind::Time:
    return TExEditorType::eeTime;
  case TFieldKind::DateTime:
    return TExEditorType::eeDateTime;
  default:
    return std::nullopt;
  }
}

// Closes the grid's cell editor, its text written into the cell when it was changed; false when
// the cell refused it. An editor left as it opened writes nothing: the empty text of a NULL cell
// is no value.
bool TakeCellEditorText(TDeverirGrid& grid)
{
  if (!grid.IsEditing())
    return true;
  if (!grid.CellDelegate()->EditorModified()) {
    grid.CancelEditor();
    return true;
  }
  return grid.PostEditor();
}

} // namespace

void TDataEditFrame::SetGridButton()
{
  const int columns = FGrid->model() ? FGrid->model()->columnCount() : 0;
  for (int column = 0; column < columns; ++column)
    FGrid->SetColumnEditButton(column, false);
  if (!FDataset || FDataset->ReadOnly())
    return;
  for (int column = 0; column < columns; ++column)
    FGrid->SetColumnEditButton(column, HasCellPicker(column));
}

bool TDataEditFrame::HasCellPicker(int column) const
{
  if (!FDataset || FDataset->ReadOnly() || column < 0 || column >= FDataset->FieldCount())
    return false;
  const TFieldInfo& info = FDataset->FieldInfos().at(column);
  return info.Editable && PickerOf(info).has_value();
}

TExEditorForm* TDataEditFrame::NGridEditButtonClick()
{
  const QPersistentModelIndex cell(FGrid->currentIndex());
  const QRect rect = FGrid->visualRect(cell);
  return ShowCellPicker(cell, QRect(FGrid->viewport()->mapToGlobal(rect.topLeft()), rect.size()));
}

TExEditorForm* TDataEditFrame::ShowCellPicker(const QPersistentModelIndex& cell, const QRect& anchor)
{
  if (!FDataset || !cell.isValid() || cell.column() >= FDataset->FieldCount())
    return nullptr;
  const std::optional<TExEditorType> type = PickerOf(FDataset->FieldInfos().at(cell.column()));
  if (!type)
    return nullptr;
  // Text typed into the cell goes in first, so that the picker starts from it.
  if (!TakeCellEditorText(*FGrid))
    return nullptr;
  auto* editor = *type == TExEditorType::eeSet ? new TExEditorCanResizeForm(this) : new TExEditorForm(this);
  editor->setObjectName(QStringLiteral("CellPicker"));
  editor->SetExEditorType(*type);
  editor->SetEditField(new TGridCellField(FGrid, cell, editor));
  const bool isNull = FDataset->CellIsNull(cell.column(), cell.row());
  const QString text = isNull ? QString() : FDataset->StringData(cell.column(), cell.row());
  if (*type == TExEditorType::eeSet) {
    const QStringList ticked = text.split(u',', Qt::SkipEmptyParts);
    for (const QString& value : FGrid->ColumnPickList(cell.column())) {
      auto* item = new QListWidgetItem(value, editor->CheckListBox());
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(ticked.contains(value) ? Qt::Checked : Qt::Unchecked);
    }
  } else {
    // The cell's date and time, or today and now for an empty cell or a text that is none.
    const QDateTime now = QDateTime::currentDateTime();
    // A date and time as typed may part them with a blank instead of the "T".
    QString iso = text;
    if (iso.size() > 10 && iso.at(10) == u' ')
      iso[10] = u'T';
    QDateTime value = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (*type == TExEditorType::eeDate && QDate::fromString(text, Qt::ISODate).isValid())
      value = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
    editor->MonthCalendar()->setSelectedDate(value.isValid() ? value.date() : now.date());
    editor->DateTimePicker()->setTime(value.isValid() ? value.time() : time.isValid() ? time : now.time());
  }
  editor->Popup(anchor.left(), anchor.bottom() + 1 + ScaleValue(this, 1), anchor);
  return editor;
}

void TDataEditFrame::EditCellInTextEditor()
{
  // Text typed into the cell goes in first, so that the text editor starts from it.
  if (!TakeCellEditorText(*FGrid))
    return;
  FSidePane->SetShowActiveEditor(aetText);
  FSidePane->SetEditor(true);
  QPlainTextEdit* text = FSidePane->TextEditor();
  if (!text->isVisibleTo(this) || !text->isEnabled())
    return;
  text->setFocus();
  text->moveCursor(QTextCursor::End);
}

void TDataEditFrame::UpdateColorValueType(TCMDatasetValueType oldType, TCMDatasetValueType newType, const QColor& color,
                                          bool refreshUI)
{
  QMap<TCMDatasetValueType, QColor> colors = FGrid->ValueTypeColors();
  if (oldType != DatasetValueTypeDefault)
    colors.remove(oldType);
  if (newType != DatasetValueTypeDefault)
    colors.insert(newType, color);
  FGrid->SetValueTypeColors(colors);
  RefreshCellColors(refreshUI);
}

void TDataEditFrame::SetValueTypeColors(const QList<TCMDatasetValueType>& types, const QList<QColor>& colors,
                                        bool refreshUI)
{
  QMap<TCMDatasetValueType, QColor> map;
  if (types.size() == colors.size())
    for (qsizetype i = 0; i < types.size(); ++i)
      if (types.at(i) != DatasetValueTypeDefault && !map.contains(types.at(i)))
        map.insert(types.at(i), colors.at(i));
  FGrid->SetValueTypeColors(map);
  RefreshCellColors(refreshUI);
}

void TDataEditFrame::SetColumnColors(const QList<int>& columns, const QList<QColor>& colors, bool refreshUI)
{
  QMap<int, QColor> map;
  // A column named twice takes its last colour.
  if (columns.size() == colors.size())
    for (qsizetype i = 0; i < columns.size(); ++i)
      map.insert(columns.at(i), colors.at(i));
  FGrid->SetColumnColors(map);
  RefreshCellColors(refreshUI);
}

void TDataEditFrame::ResetAllValueTypeColors(bool refreshUI)
{
  FGrid->SetValueTypeColors({});
  RefreshCellColors(refreshUI);
}

void TDataEditFrame::ResetAllColumnColors(bool refreshUI)
{
  FGrid->SetColumnColors({});
  RefreshCellColors(refreshUI);
}

void TDataEditFrame::RefreshCellColors(bool refreshUI)
{
  if (!refreshUI)
    return;
  FGrid->viewport()->update();
  FGrid->FrozenView()->viewport()->update();
  FGrid->UpdateInplaceEditorColor();
}
