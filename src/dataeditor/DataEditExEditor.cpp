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
    if (!FFrame || FFrame->CCDatasetForDisplay() != FDataset || !FDataset) {
      error = u"The data the value was picked for is no longer shown."_s;
      return false;
    }
    error = FDataset->SetCellText(FColumn, FRow, text);
    if (!error.isEmpty())
      return false;
    FFrame->NGrid()->viewport()->update();
    FFrame->SidePane()->SetEditor(true);
    return true;
  }

private:
  QPointer<TDataEditFrame> FFrame;
  TCCDataset* FDataset;
  int FColumn;
  int FRow;
};

// The cell's date and time; today and now for NULL or a text that reads as neither.
std::pair<QDate, QTime> CellDateTime(const QString& text)
{
  const QDateTime now = QDateTime::currentDateTime();
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty())
    return {now.date(), now.time()};
  const QString datePart = trimmed.section(u' ', 0, 0);
  const QString timePart = trimmed.section(u' ', 1, 1);
  const QDate date = QDate::fromString(datePart, u"yyyy-MM-dd"_s);
  const QTime time = QTime::fromString((date.isValid() ? timePart : datePart).section(u'.', 0, 0), u"HH:mm:ss"_s);
  if (!date.isValid() && !time.isValid())
    return {now.date(), now.time()};
  return {date.isValid() ? date : now.date(), time.isValid() ? time : QTime(0, 0)};
}

// The digits after the seconds' point of a time text; empty when there are none.
QString FractionOf(const QString& text)
{
  const QString time = text.trimmed().section(u' ', 1, 1);
  return time.contains(u'.') ? time.section(u'.', 1).trimmed() : QString();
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
    const QList<bool> checked = SetMembersChecked(members, text);
    editor->CheckListBox()->clear();
    for (int i = 0; i < members.size(); ++i) {
      auto* item = new QListWidgetItem(members.at(i), editor->CheckListBox());
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(checked.at(i) ? Qt::Checked : Qt::Unchecked);
    }
    if (const QSize size = frame.property(SetEditorSizeProperty).toSize(); size.width() > 0 && size.height() > 0)
      editor->resize(size);
    editor->OnExEditorCloseProcedure = [frame = QPointer<TDataEditFrame>(&frame)](TExEditorForm* sender) {
      if (frame)
        frame->setProperty(SetEditorSizeProperty, sender->size());
    };
  } else {
    editor = new TExEditorForm(grid);
    editor->SetExEditorType(*kind);
    const auto [date, time] = CellDateTime(text);
    editor->MonthCalendar()->setSelectedDate(date);
    editor->DateTimePicker()->setTime(time);
    editor->TimeParts().FractionalSeconds = FractionOf(text);
  }
  editor->setObjectName(u"DataEditValueEditor"_s);
  editor->SetEditField(new TDataEditCellField(frame, cell.column(), cell.row(), editor));
  const QRect rect = grid->visualRect(cell);
  const QPoint corner = grid->viewport()->mapToGlobal(rect.topLeft());
  editor->Popup(corner.x(), corner.y() + rect.height(), QRect(corner, rect.size()));
  return editor;
}

void InstallDataEditExEditors(TDataEditFrame& frame)
{
  TDeverirGridDelegate* delegate = frame.NGrid()->CellDelegate();
  delegate->HasValuePicker = [&frame](const QModelIndex& index) {
    return DataEditExEditorType(frame, index.column()).has_value();
  };
  QObject::connect(delegate, &TDeverirGridDelegate::ValuePickerRequested, &frame, [&frame] {
    // The typed text is left; the picked value replaces it.
    frame.NGrid()->CancelEditor();
    ShowDataEditExEditor(frame);
  });
}
