// The data grid's cell editor as the grid sets it up: a password column edits behind "*", the
// editor takes the cell's colour inside a frame of the selection colour, and Space turns a Boolean
// cell over without an editor.
#include "grid/DeverirGrid.h"

#include "dataset/KestrField.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

TCellEditorLook TDeverirGrid::EditorLookOf(const QModelIndex& index) const
{
  TCellEditorLook look;
  const auto* field = FDataset ? dynamic_cast<const TKestrWideStringField*>(FDataset->Field(index.column())) : nullptr;
  look.Password = field && field->Password;
  look.Frame = FRowHighlight || FShowSelectionIndicator;
  look.FrameColor = palette().color(QPalette::Highlight);
  const bool edited = FDataset && (FDataset->CellIsChanged(index.column(), index.row()) ||
                                   FDataset->RecordStatus(index.row()) == drsInsert);
  look.Color = edited ? ThemeQColor(TThemeColor::GridEditedCell, DrawsDark(this) ? themeDark : themeWindows)
                      : palette().color(QPalette::Base);
  look.TopPadding = std::max(0, FRowTopPadding - ScaleValue(this, 2));
  return look;
}

QWidget* TDeverirGrid::CellEditor() const { return FDelegate->Editor(); }

bool TDeverirGrid::EditorModified() const { return state() == EditingState && FDelegate->EditorModified(); }

bool TDeverirGrid::ToggleBooleanCell(const QModelIndex& index)
{
  if (!FDataset || !FModel || !index.isValid() || index.column() >= FDataset->FieldCount() ||
      FDataset->FieldInfos().at(index.column()).Kind != TFieldKind::Boolean ||
      !FModel->flags(index).testFlag(Qt::ItemIsEditable))
    return false;
  const int column = index.column();
  const int row = index.row();
  const std::optional<QString> text =
    FDataset->CellIsNull(column, row) ? std::nullopt : std::optional<QString>(FDataset->StringData(column, row));
  const QString refused = FDataset->SetCellText(column, row, GridToggledBooleanText(text));
  if (!refused.isEmpty())
    EditRefused(index, refused, QString());
  else
    emit FModel->dataChanged(FModel->index(row, 0), FModel->index(row, FModel->columnCount() - 1));
  return true;
}
