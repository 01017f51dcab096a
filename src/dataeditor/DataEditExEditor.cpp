/*
 * Lets a cell's value be picked in a pop-up instead of typed. InstallDataEditExEditors hooks the
 * grid's delegate, whose request leads to ShowDataEditExEditor; DataEditExEditorType decides there
 * between a tick list, a calendar and a time field. The editor is filled from the cell and given a
 * TDataEditCellField, through which the picked text goes back into the dataset. That field
 * remembers the dataset, column and row from the moment of opening, so a later move of the grid's
 * current cell does not redirect the write.
 */
#include "dataeditor/DataEditExEditor.h"

#include "dataeditor/DataEditFrame.h"
#include "dataeditor/SideEditorPane.h"
#include "dataset/CCDataset.h"
#include "grid/DeverirGrid.h"
#include "widgets/ExEditor.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSize>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

namespace {

// The frame keeps the size of the last SET editor the user resized under this property.
constexpr const char* SetEditorSizeProperty = "DeverirSetEditorSize";

// The cell OK writes into, as long as the frame still shows its dataset.
class TDataEditCellField : public QObject, public IExEditorField {
public:
  TDataEditCellField(TDataEditFrame& frame, int column, int row, QObject* parent)
      : QObject(parent), FFrame(&frame), FDataset(frame.CCDatasetForDisplay()), FColumn(column), FRow(row)
  {
  }

  bool SetAsString(const QString& text, QString& error) override
  {
    // The remembered dataset is compared with the one shown before it is used, since the frame may
    // have switched datasets, or gone, while the pop-up was open.
    if (!FFrame || FFrame->CCDatasetForDisplay() != FDataset || !FDataset) {
      error = u"The data the value was picked for is no longer shown."_s;
      return false;
    }
    // SetCellText answers with an error text; an empty one means the value was taken.
    error = FDataset->SetCellText(FColumn, FRow, text);
    if (!error.isEmpty())
      return false;
    // The write bypasses the grid's own editor, so the grid and the side pane are refreshed by
    // hand.
    FFrame->NGrid()->viewport()->update();
    FFrame->SidePane()->SetEditor(true);
    return true;
  }

private:
  QPointer<TDataEditFrame> FFrame;
  // A plain pointer, kept to recognise the dataset; it must not be followed before it matches the
  // frame's current one.
  TCCDataset* FDataset;
  int FColumn;
  int FRow;
};

// The cell's date and time as the dataset writes them (ISO, "T" or a blank between date and
// time); today and now for NULL or a text that reads as neither.
std::pair<QDate, QTime> CellDateTime(const QString& text)
{
  const QDateTime now = QDateTime::currentDateTime();
  QString iso = text.trimmed();
  // Position 10 follows a ten-character date: "2024-05-01 10:20:30" becomes "2024-05-01T10:20:30".
  if (iso.size() > 10 && iso.at(10) == u' ')
    iso[10] = u'T';
  if (const QDateTime both = QDateTime::fromString(iso, Qt::ISODateWithMs); both.isValid())
    return {both.date(), both.time()};
  // A date without a time starts at midnight, not at the present time.
  if (const QDate date = QDate::fromString(iso, Qt::ISODate); date.isValid())
    return {date, QTime(0, 0)};
  // "10:20:30" reads neither as a date and time nor as a date, so it gets here and is paired with
  // today.
  if (const QTime time = QTime::fromString(iso, Qt::ISODateWithMs); time.isValid())
    return {now.date(), time};
  return {now.date(), now.time()};
}

} // namespace

QList<bool> SetMembersChecked(const QStringList& members, const QString& text)
{
  const QStringList present = text.split(u',');
  QList<bool> checked;
  for (const QString& member : members)
    checked.append(!text.isEmpty() && present.contains(member, Qt::CaseInsensitive));
  return checked;
}

std::optional<TExEditorType> DataEditExEditorType(const TDataEditFrame& frame, int column)
{
  const TCCDataset* dataset = frame.CCDatasetForDisplay();
  if (!dataset || column < 0 || column >= dataset->FieldCount())
    return std::nullopt;
  const TFieldInfo& info = dataset->FieldInfos().at(column);
  // A SET is known by its database type and not by Kind, so it is tested before the switch.
  if (info.FieldType == DatasetFieldTypeSet)
    return TExEditorType::eeSet;
  switch (info.Kind) {
  case TFieldKind::DateTime:
    return TExEditorType::eeDateTime;
  case TFieldKind::Date:
    return TExEditorType::eeDate;
  case TFieldKind::Time:
    return TExEditorType::eeTime;
  default:
    return std::nullopt;
  }
}

TExEditorForm* ShowDataEditExEditor(TDataEditFrame& frame)
{
  TCCDataset* dataset = frame.CCDatasetForDisplay();
  TDeverirGrid* grid = frame.NGrid();
  const QModelIndex cell = grid->currentIndex();
  // The order matters: the cell is asked whether it is editable only after the dataset and the
  // index are known to be valid.
  if (!dataset || !dataset->Active() || dataset->ReadOnly() || !cell.isValid() ||
      !dataset->CellIsEditable(cell.column(), cell.row()))
    return nullptr;
  const std::optional<TExEditorType> kind = DataEditExEditorType(frame, cell.column());
  if (!kind)
    return nullptr;
  const bool isNull = dataset->CellIsNull(cell.column(), cell.row());
  const QString text = isNull ? QString() : dataset->StringData(cell.column(), cell.row());
  TExEditorForm* editor = nullptr;
  if (*kind == TExEditorType::eeSet) {
    editor = new TExEditorCanResizeForm(grid);
    editor->SetExEditorType(TExEditorType::eeSet);
    const QStringList members = grid->ColumnPickList(cell.column());
    // The members come from the grid's pick list for the column, so an empty pick list gives an
    // empty tick list. The result has one entry per member, which keeps checked.at(i) in range.
    const QList<bool> checked = SetMembersChecked(members, text);
    editor->CheckListBox()->clear();
    for (int i = 0; i < members.size(); ++i) {
      auto* item = new QListWidgetItem(members.at(i), editor->CheckListBox());
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(checked.at(i) ? Qt::Checked : Qt::Unchecked);
    }
    // Without a stored size the property reads as an invalid QSize with negative sides, and the
    // editor keeps its default size.
    if (const QSize size = frame.property(SetEditorSizeProperty).toSize(); size.width() > 0 && size.height() > 0)
      editor->resize(size);
    // The frame is held weakly because the editor may close after the frame has gone.
    editor->OnExEditorCloseProcedure = [frame = QPointer<TDataEditFrame>(&frame)](TExEditorForm* sender) {
      if (frame)
        frame->setProperty(SetEditorSizeProperty, sender->size());
    };
  } else {
    editor = new TExEditorForm(grid);
    editor->SetExEditorType(*kind);
    // NULL was turned into an empty text above, so it ends up as today and now.
    const auto [date, time] = CellDateTime(text);
    editor->MonthCalendar()->setSelectedDate(date);
    editor->DateTimePicker()->setTime(time);
  }
  editor->setObjectName(u"DataEditValueEditor"_s);
  editor->SetEditField(new TDataEditCellField(frame, cell.column(), cell.row(), editor));
  const QRect rect = grid->visualRect(cell);
  const QPoint corner = grid->viewport()->mapToGlobal(rect.topLeft());
  // The pop-up starts at the cell's lower left corner: a cell at (200, 300) on screen and 24 high
  // gives (200, 324).
  editor->Popup(corner.x(), corner.y() + rect.height(), QRect(corner, rect.size()));
  return editor;
}

void InstallDataEditExEditors(TDataEditFrame& frame)
{
  TDeverirGridDelegate* delegate = frame.NGrid()->CellDelegate();
  delegate->HasValuePicker = [&frame](const QModelIndex& index) {
    return DataEditExEditorType(frame, index.column()).has_value();
  };
  // The frame is the context object, so the connection ends with it and the captured reference is
  // not used afterwards.
  QObject::connect(delegate, &TDeverirGridDelegate::ValuePickerRequested, &frame, [&frame] {
    // The typed text is left; the picked value replaces it.
    frame.NGrid()->CancelEditor();
    ShowDataEditExEditor(frame);
  });
}
