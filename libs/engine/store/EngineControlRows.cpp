// The rows of grid views: added, removed, moved and duplicated as the program asks, and copied
// and pasted through the clipboard. A copy hands out the rows as text (one line per row, cells
// apart by tabs) and, beside it, a number under which the engine keeps the rows' values as they
// were, so that a paste into a grid of the same columns takes them whole even when a value holds
// a tab or a line break. A number the engine did not hand out, or one kept for other columns,
// counts as none and the text is read instead.
//
// Every entry acts only on a grid-view node that the service holds in use; the pane hears about
// every change of the rows, and a paste or a duplication asks the program to read the view again.
#include "store/EngineControls.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <QStringList>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

using TRowTexts = QList<QStringList>;

bool IsGridInUse(TDeverirHandle service, TDeverirHandle view)
{
  return ControlKindOf(view) == TControlKind::GridView && ControlUseCount(service, view) > 0;
}

TObjectList ListOf(TDeverirHandle node, int32_t property)
{
  const std::optional<TPropertyValue> value = ReadControl(node, property);
  const TObjectList* list = value ? std::get_if<TObjectList>(&*value) : nullptr;
  return list ? *list : TObjectList{};
}

void TellPane(TDeverirHandle view, bool refresh)
{
  TDeverirHandle context = 0;
  if (const std::shared_ptr<TControlPane> pane = ControlPaneOf(view, &context))
    pane->RowsChanged(view);
  if (refresh)
    PostControlNotice(context, "CMControlRefresh", ControlRootOf(view), view);
}

// A cell's value as the clipboard carries it: a tick as 1 or 0, a combo box's number in decimals.
QString CellText(TDeverirHandle cell)
{
  const auto text = [cell](int32_t property) {
    const std::optional<TPropertyValue> value = ReadControl(cell, property);
    const QString* found = value ? std::get_if<QString>(&*value) : nullptr;
    return found ? *found : QString();
  };
  switch (ControlKindOf(cell)) {
  case TControlKind::Label:
    return text(ControlProp::Description);
  case TControlKind::Edit:
    return text(EditProp::Text);
  case TControlKind::CheckBox:
    return ReadControl(cell, CheckProp::Checked) == std::optional<TPropertyValue>(true) ? u"1"_s : u"0"_s;
  case TControlKind::ComboBox: {
    if (ReadControl(cell, ComboProp::ValueType) == std::optional<TPropertyValue>(int32_t(1)))
      return text(ComboProp::StringValue);
    const std::optional<TPropertyValue> value = ReadControl(cell, ComboProp::IntValue);
    const int64_t* number = value ? std::get_if<int64_t>(&*value) : nullptr;
    return QString::number(number ? *number : 0);
  }
  default:
    return {};
  }
}

// Writes a clipboard value into a cell; labels keep theirs, and a number that is none is left out.
void SetCellText(TDeverirHandle cell, const QString& text)
{
  switch (ControlKindOf(cell)) {
  case TControlKind::Edit:
    WriteControl(cell, {{EditProp::Text, text}});
    break;
  case TControlKind::CheckBox:
    WriteControl(cell, {{CheckProp::Checked, text == u"1"_s || text.compare(u"true"_s, Qt::CaseInsensitive) == 0}});
    break;
  case TControlKind::ComboBox: {
    if (ReadControl(cell, ComboProp::ValueType) == std::optional<TPropertyValue>(int32_t(1))) {
      WriteControl(cell, {{ComboProp::StringValue, text}});
      break;
    }
    bool ok = false;
    const int64_t number = text.trimmed().toLongLong(&ok);
    if (ok)
      WriteControl(cell, {{ComboProp::IntValue, number}});
    break;
  }
  default:
    break;
  }
}

QStringList RowTexts(TDeverirHandle row)
{
  QStringList texts;
  for (const TDeverirHandle cell : ListOf(row, TableRowProp::Cells))
    texts.append(CellText(cell));
  return texts;
}

void SetRowTexts(TDeverirHandle row, const QStringList& texts)
{
  const TObjectList cells = ListOf(row, TableRowProp::Cells);
  for (size_t i = 0; i < cells.size() && qsizetype(i) < texts.size(); ++i)
    SetCellText(cells[i], texts.at(qsizetype(i)));
}

// A new row of the view at index (past the end: appended), with one cell per column: a combo box
// where the column offers choices, a check box for a Boolean column, an edit otherwise.
TDeverirHandle InsertRow(TDeverirHandle view, int32_t index)
{
  const int64_t count = int64_t(ListOf(view, TableProp::Rows).size());
  const TDeverirHandle row = AddTableRow(view, index < 0 || index > count ? -1 : index);
  for (const TDeverirHandle header : ListOf(view, TableProp::ColumnHeaders)) {
    const std::optional<TPropertyValue> info = ReadControl(header, ColumnHeaderProp::AdditionalCellInfoControl);
    const THandleRef* choices = info ? std::get_if<THandleRef>(&*info) : nullptr;
    if (choices && ControlKindOf(choices->Handle) == TControlKind::ComboBox) {
      const std::optional<TPropertyValue> valueType = ReadControl(choices->Handle, ComboProp::ValueType);
      AddTableCell(row, TControlKind::ComboBox, {{ComboProp::ValueType, valueType.value_or(int32_t(0))}});
    } else if (ReadControl(header, ColumnHeaderProp::DataType) == std::optional<TPropertyValue>(int32_t(3))) {
      AddTableCell(row, TControlKind::CheckBox, {});
    } else {
      AddTableCell(row, TControlKind::Edit, {});
    }
  }
  return row;
}

QList<int32_t> Indexes(TDeverirHandle vector)
{
  QList<int32_t> indexes;
  const int64_t count = IntVectorCount(vector);
  for (int64_t i = 0; i < count; ++i)
    indexes.append(IntVectorItem(vector, i));
  return indexes;
}

// The rows at the indexes that exist, in the order given.
TObjectList RowsAt(TDeverirHandle view, const QList<int32_t>& indexes)
{
  const TObjectList rows = ListOf(view, TableProp::Rows);
  TObjectList picked;
  for (const int32_t index : indexes)
    if (index >= 0 && size_t(index) < rows.size())
      picked.push_back(rows[size_t(index)]);
  return picked;
}

// Text lines: CR LF or LF ends a line, a tab parts the cells; a last empty line is no row.
TRowTexts ParseRows(const QString& text)
{
  QStringList lines = QString(text).replace(u"\r\n"_s, u"\n"_s).split(u'\n');
  if (!lines.isEmpty() && lines.constLast().isEmpty())
    lines.removeLast();
  TRowTexts rows;
  for (const QString& line : std::as_const(lines))
    rows.append(line.split(u'\t'));
  return rows;
}

// Rows copied under a number, kept for the latest copies only.
struct TKeptRows {
  int32_t ID = 0;
  qsizetype Columns = 0;
  TRowTexts Rows;
};

class TClipboardRows {
public:
  int32_t Keep(qsizetype columns, TRowTexts rows)
  {
    const std::lock_guard lock(FLock);
    // Numbers stay positive; -1 is the program's "none".
    FNextID = FNextID == INT32_MAX ? 1 : FNextID + 1;
    FKept.push_back({FNextID, columns, std::move(rows)});
    if (FKept.size() > KeptCopies)
      FKept.pop_front();
    return FNextID;
  }
  std::optional<TRowTexts> Find(int32_t id, qsizetype columns)
  {
    const std::lock_guard lock(FLock);
    const auto it = std::find_if(FKept.begin(), FKept.end(), [id](const TKeptRows& kept) { return kept.ID == id; });
    if (it == FKept.end() || it->Columns != columns)
      return std::nullopt;
    return it->Rows;
  }

private:
  static constexpr size_t KeptCopies = 16;
  std::mutex FLock;
  std::deque<TKeptRows> FKept;
  int32_t FNextID = 0;
};

TClipboardRows& ClipboardRows()
{
  static TClipboardRows rows;
  return rows;
}

// What a paste brings: the kept rows of a known number, else the text's.
TRowTexts PastedRows(TDeverirHandle view, const char* text, int32_t id)
{
  const qsizetype columns = qsizetype(ListOf(view, TableProp::ColumnHeaders).size());
  if (std::optional<TRowTexts> kept = ClipboardRows().Find(id, columns))
    return *kept;
  return ParseRows(text ? QString::fromUtf8(text) : QString());
}

// Row-removal brackets open per service and view: the pane hears once, when the last closes.
std::mutex RemovalsLock;
std::map<std::pair<TDeverirHandle, TDeverirHandle>, int> Removals;

bool InRemoval(TDeverirHandle service, TDeverirHandle view)
{
  const std::lock_guard lock(RemovalsLock);
  return Removals.contains({service, view});
}

void MoveRow(TDeverirHandle service, TDeverirHandle view, int32_t index, int32_t direction)
{
  if (!IsGridInUse(service, view))
    return;
  const int64_t count = int64_t(ListOf(view, TableProp::Rows).size());
  const int64_t target = int64_t(index) + direction;
  if (index < 0 || index >= count || target < 0 || target >= count)
    return;
  {
    TObjectWriter writer(view);
    ReorderValue(writer.Accessor(), TableProp::Rows, TPropertyKind::Objects, index, target);
  }
  TellPane(view, false);
}

} // namespace

TDeverirHandle ControlRowAdd(TDeverirHandle, TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t index)
{
  if (!IsGridInUse(hCMControlService, hCMObject))
    return 0;
  const TDeverirHandle row = InsertRow(hCMObject, index);
  TellPane(hCMObject, false);
  return row;
}

void ControlRowBeginRemove(TDeverirHandle, TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  if (!IsGridInUse(hCMControlService, hCMObject))
    return;
  const std::lock_guard lock(RemovalsLock);
  ++Removals[{hCMControlService, hCMObject}];
}

void ControlRowRemove(TDeverirHandle, TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t index)
{
  if (!IsGridInUse(hCMControlService, hCMObject) || index < 0 ||
      size_t(index) >= ListOf(hCMObject, TableProp::Rows).size())
    return;
  {
    TObjectWriter writer(hCMObject);
    RemoveObjectAt(0, writer.Accessor(), TableProp::Rows, index, false);
  }
  if (!InRemoval(hCMControlService, hCMObject))
    TellPane(hCMObject, false);
}

void ControlRowEndRemove(TDeverirHandle, TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  {
    const std::lock_guard lock(RemovalsLock);
    const auto it = Removals.find({hCMControlService, hCMObject});
    // An end without its begin changes nothing.
    if (it == Removals.end() || --it->second > 0)
      return;
    Removals.erase(it);
  }
  TellPane(hCMObject, false);
}

void ControlRowMoveUp(TDeverirHandle, TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t index)
{
  MoveRow(hCMControlService, hCMObject, index, -1);
}

void ControlRowMoveDown(TDeverirHandle, TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t index)
{
  MoveRow(hCMControlService, hCMObject, index, +1);
}

// The copies stand together after the last of the rows copied, in the order listed.
void ControlDuplicateGridViewRows(TDeverirHandle, TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                  TDeverirHandle rowIndexes, int32_t /*currentRowIndex*/)
{
  if (!IsGridInUse(hCMControlService, hCMObject))
    return;
  const QList<int32_t> indexes = Indexes(rowIndexes);
  const TObjectList rows = RowsAt(hCMObject, indexes);
  if (rows.empty())
    return;
  int32_t at = *std::max_element(indexes.begin(), indexes.end()) + 1;
  for (const TDeverirHandle row : rows)
    SetRowTexts(InsertRow(hCMObject, at++), RowTexts(row));
  TellPane(hCMObject, true);
}

uint8_t ControlObtainGridViewClipboardText(TDeverirHandle, TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                           TDeverirHandle rowIndexes, char** clipboardStr)
{
  if (clipboardStr)
    *clipboardStr = nullptr;
  if (!clipboardStr || !IsGridInUse(hCMControlService, hCMObject))
    return 0;
  QString text;
  const TObjectList rows = RowsAt(hCMObject, Indexes(rowIndexes));
  for (const TDeverirHandle row : rows)
    text += RowTexts(row).join(u'\t') + u"\r\n"_s;
  *clipboardStr = DuplicateText(text.toUtf8());
  return rows.empty() ? 0 : 1;
}

void ControlObtainGridViewClipboardHandleName(TDeverirHandle, TDeverirHandle hCMControlService,
                                              TDeverirHandle hCMObject, char** name)
{
  if (!name)
    return;
  const bool rowsTravel = IsGridInUse(hCMControlService, hCMObject) &&
                          ReadControl(hCMObject, TableProp::SupportCopyAndPasteRow) ==
                            std::optional<TPropertyValue>(true);
  *name = DuplicateText(rowsTravel ? QByteArray(GridRowsClipboardFormat) : QByteArray());
}

uint8_t ControlObtainGridViewClipboardInternalData(TDeverirHandle, TDeverirHandle hCMControlService,
                                                   TDeverirHandle hCMObject, TDeverirHandle rowIndexes,
                                                   int32_t* clipboardHandleID)
{
  if (!clipboardHandleID || !IsGridInUse(hCMControlService, hCMObject))
    return 0;
  TRowTexts texts;
  for (const TDeverirHandle row : RowsAt(hCMObject, Indexes(rowIndexes)))
    texts.append(RowTexts(row));
  if (texts.isEmpty())
    return 0;
  const qsizetype columns = qsizetype(ListOf(hCMObject, TableProp::ColumnHeaders).size());
  *clipboardHandleID = ClipboardRows().Keep(columns, std::move(texts));
  return 1;
}

// The rows pasted over the listed ones, in order; rows beyond the last listed go over the rows
// after it, and past the end become new rows.
uint8_t ControlUpdateGridViewFromClipboard(TDeverirHandle, TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                           TDeverirHandle rowIndexes, const char* clipboardStr,
                                           int32_t clipboardHandleID)
{
  if (!IsGridInUse(hCMControlService, hCMObject))
    return 0;
  const TRowTexts pasted = PastedRows(hCMObject, clipboardStr, clipboardHandleID);
  QList<int32_t> targets = Indexes(rowIndexes);
  targets.removeIf([](int32_t index) { return index < 0; });
  if (pasted.isEmpty() || targets.isEmpty())
    return 0;
  while (targets.size() < pasted.size())
    targets.append(targets.constLast() + 1);
  for (qsizetype i = 0; i < pasted.size(); ++i) {
    const TObjectList rows = ListOf(hCMObject, TableProp::Rows);
    const int32_t index = targets.at(i);
    const TDeverirHandle row = size_t(index) < rows.size() ? rows[size_t(index)] : InsertRow(hCMObject, -1);
    SetRowTexts(row, pasted.at(i));
  }
  TellPane(hCMObject, true);
  return 1;
}

uint8_t ControlInsertIntoGridViewFromClipboard(TDeverirHandle, TDeverirHandle hCMControlService,
                                               TDeverirHandle hCMObject, int32_t rowIndex, const char* clipboardStr,
                                               int32_t clipboardHandleID)
{
  if (!IsGridInUse(hCMControlService, hCMObject))
    return 0;
  const TRowTexts pasted = PastedRows(hCMObject, clipboardStr, clipboardHandleID);
  if (pasted.isEmpty())
    return 0;
  const int32_t count = int32_t(ListOf(hCMObject, TableProp::Rows).size());
  int32_t at = rowIndex < 0 || rowIndex > count ? count : rowIndex;
  for (const QStringList& texts : pasted)
    SetRowTexts(InsertRow(hCMObject, at++), texts);
  TellPane(hCMObject, true);
  return 1;
}

} // namespace Engine
