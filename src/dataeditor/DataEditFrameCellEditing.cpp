// TDataEditFrame: editing a cell beyond typing. The "..." button of date, time, timestamp, SET and
// file columns drops a picker out of the cell; in a collection's grid it picks a date-time, and
// expands or collapses a document or opens an array. F2 while a cell is edited carries the edit
// over to the text side editor. The host's cell colours, by column and by the type of a cell's value.
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/SideEditorPane.h"

#include "dataeditor/DataEditRules.h"
#include "dataset/CCDataset.h"
#include "dataset/KestrField.h"
#include "grid/DeverirGrid.h"
#include "theme/ThemeStyle.h"
#include "widgets/DeverirComboBox.h"
#include "widgets/ExEditor.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QListWidget>
#include <QModelIndex>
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

// The picker of a column: the set or file editor by the column's type, else by its field's kind
// (a timestamp's of Oracle and SQL Server by its field's date-time type); none for other columns.
std::optional<TExEditorType> PickerOf(TCCConnType connType, const TFieldInfo& info, const TKestrField* field)
{
  if (info.FieldType == DatasetFieldTypeSet)
    return TExEditorType::eeSet;
  if (info.FieldType == DatasetFieldTypeFile)
    return TExEditorType::eeBFile;
  switch (info.Kind) {
  case TFieldKind::Date:
    return TExEditorType::eeDate;
  case TFieldKind::Time:
    return TExEditorType::eeTime;
  case TFieldKind::DateTime:
    if (const auto* dateTime = dynamic_cast<const TKestrCustomDateTimeField*>(field);
        dateTime && (connType == ccORA || connType == ccMSSQL)) {
      if (dateTime->DateTimeType == dttTimestamp)
        return TExEditorType::eeTimestamp;
      if (dateTime->DateTimeType == dttTimestampTZ)
        return TExEditorType::eeTimestampTZ;
    }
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
  UpdateCellEditButton(FGrid->currentIndex());
}

bool TDataEditFrame::HasCellPicker(int column) const
{
  if (!FDataset || FDataset->ReadOnly() || HasDocumentFields() || column < 0 || column >= FDataset->FieldCount())
    return false;
  const TFieldInfo& info = FDataset->FieldInfos().at(column);
  return info.Editable && PickerOf(CCConnType(), info, FDataset->Field(column)).has_value();
}

std::optional<TExEditorType> TDataEditFrame::CellPicker(const QModelIndex& cell) const
{
  if (!FDataset || FDataset->ReadOnly() || !cell.isValid() || cell.column() >= FDataset->FieldCount())
    return std::nullopt;
  const TFieldInfo& info = FDataset->FieldInfos().at(cell.column());
  if (!info.Editable)
    return std::nullopt;
  // A collection's cells hold values of any type: only a date-time is picked.
  if (HasDocumentFields())
    return FDataset->CellValueType(cell.column(), cell.row()) == DatasetValueTypeDateTime &&
               FDataset->CellIsEditable(cell.column(), cell.row())
             ? std::optional(TExEditorType::eeDateTime)
             : std::nullopt;
  return PickerOf(CCConnType(), info, FDataset->Field(cell.column()));
}

bool TDataEditFrame::CellExpandsOrCollapses(const QModelIndex& cell) const
{
  if (!HasDocumentFields() || !cell.isValid() || cell.column() >= FDataset->FieldCount())
    return false;
  const TCMDatasetValueType type = FDataset->CellValueType(cell.column(), cell.row());
  return type == DatasetValueTypeDocument || type == DatasetValueTypeArray;
}

void TDataEditFrame::UpdateCellEditButton(const QModelIndex& cell)
{
  // The cells of a collection's column differ: the button follows the current one.
  if (HasDocumentFields() && cell.isValid())
    FGrid->SetColumnEditButton(cell.column(), CellExpandsOrCollapses(cell) || CellPicker(cell).has_value());
}

TExEditorForm* TDataEditFrame::NGridEditButtonClick()
{
  const QPersistentModelIndex cell(FGrid->currentIndex());
  if (CellExpandsOrCollapses(cell)) {
    // The editor goes before the grid shows the rows anew.
    if (TakeCellEditorText(*FGrid))
      ExpandCollapseCell();
    return nullptr;
  }
  const QRect rect = FGrid->visualRect(cell);
  return ShowCellPicker(cell, QRect(FGrid->viewport()->mapToGlobal(rect.topLeft()), rect.size()));
}

void TDataEditFrame::ExpandCollapseCell()
{
  const QModelIndex cell = FGrid->currentIndex();
  if (!CellExpandsOrCollapses(cell))
    return;
  if (FDataset->CellValueType(cell.column(), cell.row()) == DatasetValueTypeArray)
    ExpandArrayCellAsArrayDataset();
  else if (FDataset->GetDocumentFieldIsExpanded(cell.column()))
    CollapseDocumentField(cell.column());
  else
    ExpandDocumentField(cell.column());
}

TExEditorForm* TDataEditFrame::ShowCellPicker(const QPersistentModelIndex& cell, const QRect& anchor)
{
  const std::optional<TExEditorType> type = CellPicker(cell);
  if (!type)
    return nullptr;
  if (*type == TExEditorType::eeBFile)
    return ShowBFileEditor(cell, anchor);
  // Text typed into the cell goes in first, so that the picker starts from it.
  if (!TakeCellEditorText(*FGrid))
    return nullptr;
  auto* editor = *type == TExEditorType::eeSet ? new TExEditorCanResizeForm(this) : new TExEditorForm(this);
  editor->setObjectName(QStringLiteral("CellPicker"));
  editor->SetExEditorType(*type);
  editor->SetEditField(new TGridCellField(FGrid, cell, editor));
  const bool isNull = FDataset->CellIsNull(cell.column(), cell.row());
  const QString text = isNull ? QString() : FDataset->StringData(cell.column(), cell.row());
  if (*type == TExEditorType::eeSet)
    FillSetPicker(editor, cell, text);
  else
    FillDateTimePicker(editor, cell, text);
  editor->Popup(anchor.left(), anchor.bottom() + 1 + ScaleValue(this, 1), anchor);
  return editor;
}

void TDataEditFrame::FillSetPicker(TExEditorForm* editor, const QModelIndex& cell, const QString& text)
{
  // A member written in other letters is still the member.
  const QStringList ticked = text.split(u',', Qt::SkipEmptyParts);
  for (const QString& value : FGrid->ColumnPickList(cell.column())) {
    auto* item = new QListWidgetItem(value, editor->CheckListBox());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked.contains(value, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
  }
  // The set editor opens at the size the user gave the last one.
  if (FSetPickerSize.isValid())
    editor->resize(FSetPickerSize);
  editor->OnExEditorCloseProcedure = [this](TExEditorForm* closed) { FSetPickerSize = closed->size(); };
}

void TDataEditFrame::FillDateTimePicker(TExEditorForm* editor, const QModelIndex& cell, const QString& text)
{
  const TExEditorType type = editor->ExEditorType();
  if (HasDocumentFields())
    editor->TimeParts() = CollectionDateTimeParts(text);
  else if (type == TExEditorType::eeTimestamp || type == TExEditorType::eeTimestampTZ) {
    const auto* field = static_cast<const TKestrCustomDateTimeField*>(FDataset->Field(cell.column()));
    editor->TimeParts() = TimestampParts(text, field->FSPrecision);
  }
  // The cell's date and time, or today and now for an empty cell or a text that is none.
  const QDateTime now = QDateTime::currentDateTime();
  // A date and time as typed may part them with a blank instead of the "T"; the fraction and the
  // time zone go back as they were read.
  QString iso = text.section(u' ', 0, 1);
  if (iso.size() > 10 && iso.at(10) == u' ')
    iso[10] = u'T';
  QDateTime value = QDateTime::fromString(iso, Qt::ISODateWithMs);
  if (type == TExEditorType::eeDate && QDate::fromString(text, Qt::ISODate).isValid())
    value = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
  const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
  editor->MonthCalendar()->setSelectedDate(value.isValid() ? value.date() : now.date());
  editor->DateTimePicker()->setTime(value.isValid() ? value.time() : time.isValid() ? time : now.time());
}

TExEditorForm* TDataEditFrame::ShowBFileEditor(const QPersistentModelIndex& cell, const QRect& anchor)
{
  if (!FDataset || FDataset->ReadOnly() || !cell.isValid() || cell.column() >= FDataset->FieldCount() ||
      !FDataset->FieldInfos().at(cell.column()).Editable || !TakeCellEditorText(*FGrid))
    return nullptr;
  auto* editor = new TExEditorCanResizeForm(this);
  editor->setObjectName(QStringLiteral("CellPicker"));
  editor->SetExEditorType(TExEditorType::eeBFile);
  editor->SetEditField(new TGridCellField(FGrid, cell, editor));
  TDeverirComboBox* directories = editor->DirectoryCombo();
  directories->clear();
  if (OnGetDirectoriesForBFile)
    directories->addItems(OnGetDirectoriesForBFile());
  QString directory;
  QString fileName;
  FDataset->ObtainBFileDirectoryAndFileName(cell.column(), cell.row(), directory, fileName);
  // A directory the host does not offer is still the cell's.
  if (!directory.isEmpty() && directories->findText(directory) < 0)
    directories->addItem(directory);
  directories->setCurrentText(directory);
  editor->FilePathEdit()->setText(fileName);
  editor->OnExEditorApplyForBFile = [this, cell](IExEditorField*, const QString& dir, const QString& file) {
    // The cell may have gone with the rows it belonged to.
    if (!FDataset || !cell.isValid() || cell.model() != FGrid->model())
      return;
    FDataset->UpdateBFileDirectoryAndFileName(cell.column(), cell.row(), dir, file);
    emit FDataset->CellChanged(cell.column(), cell.row());
  };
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
