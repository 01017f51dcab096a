/*
 * Presents a result held in the core library as rows, columns and editable cells, keeping only
 * column descriptions, a row count and row marks of its own. The caller sets a handle and then
 * calls Open, which builds the column infos and fields that later calls check columns against. A
 * cell write goes to the core under the edit holder, the core's edit error is read next, and only
 * an accepted write touches the modified flag. Marks are keyed by row number, so SyncRowCount and
 * DeleteRow renumber them before they signal the shift. After a save, AfterPostAll brings marks,
 * row count and modified flag back in line.
 */
#include "dataset/CCDataset.h"

#include "dataset/CCBlobStream.h"
#include "dataset/KestrField.h"
#include "engine/CCDeverir.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// The relational kinds whose binary and decimal floating-point columns are float cells.
bool HasFloatCells(TCCConnType connType)
{
  // A kind missing from this list gets no separator handling from IsFloatCell. MongoDB falls to
  // the default on purpose of the flow: IsFloatCell judges it by each cell's value type before it
  // asks here.
  switch (connType) {
  case ccMYSQL:
  case ccPGSQL:
  case ccORA:
  case ccSQLITE:
  case ccMSSQL:
  case ccMARIADB:
  case ccODBC:
    return true;
  default:
    return false;
  }
}

// A float text as the core library takes it: "." as the decimal separator, no grouping.
QString InvariantFloatText(const QString& text, QChar decimalSeparator, QChar thousandSeparator)
{
  // With "," as decimal and "." as thousand separator, "1.234,5" becomes "1234.5": the "." is
  // dropped and the "," turned into ".". The grouping test comes first, so a character set as both
  // separators is dropped.
  QString invariant;
  invariant.reserve(text.size());
  for (const QChar c : text) {
    if (c == thousandSeparator)
      continue;
    invariant.append(decimalSeparator != u'.' && c == decimalSeparator ? QChar(u'.') : c);
  }
  return invariant;
}

} // namespace

TCCDataset::TCCDataset(TCCDeverir& deverir, QObject* parent) : QObject(parent), FDeverir(deverir) {}

// Defaulted here and not in the header, because the header only forward-declares TKestrField and
// the unique_ptr elements of FFields need the complete type to be destroyed.
TCCDataset::~TCCDataset() = default;

void TCCDataset::SetCCHandle(TDeverirHandle handle)
{
  // Only the handle and the connection kind change here. Field infos, row count and marks still
  // describe the previous result until Open or Close runs.
  FCCHandle = handle;
  FConnType = handle != 0 ? FDeverir.obtainDatasetConnType(handle) : ccUnknown;
}

void TCCDataset::SetReadOnly(bool readOnly)
{
  if (FReadOnly == readOnly)
    return;
  FReadOnly = readOnly;
  emit ReadOnlyChanged(readOnly);
}

void TCCDataset::SetDisablePostAll(bool disable)
{
  // Calls nest: true, true, false leaves the count at 1, so PostAll stays suppressed until one
  // more false. A surplus false at zero is ignored, so it cannot cancel a later true.
  if (disable)
    ++FDisablePostAll;
  else if (FDisablePostAll > 0)
    --FDisablePostAll;
}

void TCCDataset::Open()
{
  // Closing first means a call without a handle leaves the dataset empty and inactive, not showing
  // the previous result.
  Close();
  if (FCCHandle == 0)
    return;
  const int32_t columns = FDeverir.obtainNumberOfColumns(FCCHandle);
  QList<QString> names;
  QList<QString> coreNames;
  for (int32_t i = 0; i < columns; ++i) {
    QString name = FDeverir.obtainFieldDisplayNameAtIndex(FCCHandle, i);
    coreNames.append(name);
    // The core's row id column is shown as ROWID for Oracle and SQLite. CoreName keeps the name
    // the core gave, and the rename comes before UniqueFieldNames so that it works on the names as
    // shown.
    if ((FConnType == ccORA || FConnType == ccSQLITE) && name == u"DEVERIR_ROWID"_s)
      name = u"ROWID"_s;
    names.append(name);
  }
  // Needs the complete list of names, which is why the columns are walked once for names and again
  // for the infos.
  const QList<QString> unique = UniqueFieldNames(names);
  for (int32_t i = 0; i < columns; ++i) {
    TFieldInfo info;
    info.FieldName = names.at(i);
    info.CoreName = coreNames.at(i);
    // A name made from the position alone, "field0" for the first column, so it does not depend on
    // what the result calls its columns.
    info.FieldNameOrigMy = u"field"_s + QString::number(i);
    info.UniqueName = unique.at(i);
    info.FieldType = FDeverir.obtainFieldTypeAtIndex(FCCHandle, i);
    info.FieldLength = FDeverir.obtainFieldLength(FCCHandle, i);
    info.Editable = FDeverir.obtainFieldIsEditable(FCCHandle, i);
    // FieldKindOf also receives info.Size to fill in. Quick mode and report mode are read here, so
    // changing either on an open dataset has no effect on its fields until the next Open.
    info.Kind = FieldKindOf(FConnType, info.FieldType, info.FieldLength, FQuickMode, FForReport, info.Size);
    FFieldInfos.append(info);
  }
  // One entry is pushed for each column, so an index into FFields is the column number, as Field
  // expects.
  for (int32_t i = 0; i < columns; ++i)
    FFields.push_back(CreateKestrField(*this, i, FFieldInfos.at(i).Kind));
  // Has to follow the creation of the fields, since it reaches them through Field and changes them
  // in place.
  AdjustFieldsByType();
  FRecordCount = FDeverir.obtainNumberOfRows(FCCHandle);
  FActive = true;
  // Rows shown anew (a collection's level after a change) may come with edits already pending.
  SetModified(FDeverir.obtainDatasetIsChanged(FCCHandle));
}

void TCCDataset::AdjustFieldsByType()
{
  for (int32_t i = 0; i < FieldCount(); ++i) {
    const TCMDatasetFieldType type = FFieldInfos.at(i).FieldType;
    // The cast gives nil both for a column without a field and for a field of another class, so
    // the one test below skips both.
    auto* field = dynamic_cast<TKestrCustomDateTimeField*>(Field(i));
    // The range test relies on the order of the enum: the date and time types must stay together
    // between DatasetFieldTypeDate and DatasetFieldTypeDateTimeWithTimeZone.
    if (!field || field->DataType() != TKestrCustomDateTimeField::ftDateTime || type < DatasetFieldTypeDate ||
        type > DatasetFieldTypeDateTimeWithTimeZone)
      continue;
    const bool withZone = type == DatasetFieldTypeTimeWithTimeZone || type == DatasetFieldTypeDateTimeWithTimeZone;
    field->DateTimeType = withZone ? dttTimestampTZ : dttTimestamp;
    // The flag is set only on the Oracle field class; other zoned fields carry the zone in
    // DateTimeType alone.
    if (withZone && dynamic_cast<TKestrDateTimeFieldOra*>(field))
      field->HasTimeZone = true;
  }
}

void TCCDataset::Close()
{
  // Forgets this object's view of the result but keeps the handle and the holder, and cancels
  // nothing in the core library. Edits pending there show up again when Open reads the changed
  // state.
  FFields.clear();
  FFieldInfos.clear();
  FMarks.clear();
  FRecordCount = 0;
  FActive = false;
  SetModified(false);
}

TCCRecordInfo TCCDataset::RecordInfo(int64_t row) const
{
  // Looks the row up without adding it, so asking about an unmarked row leaves FMarks as small as
  // it was.
  const auto mark = FMarks.find(row);
  if (mark != FMarks.end())
    return mark->second;
  TCCRecordInfo info;
  info.RecordIndex = row;
  return info;
}

QList<int64_t> TCCDataset::MarkedRows() const
{
  QList<int64_t> rows;
  for (const auto& [row, info] : FMarks)
    rows.append(row);
  return rows;
}

TKestrField* TCCDataset::Field(int32_t column) const
{
  return column >= 0 && size_t(column) < FFields.size() ? FFields.at(size_t(column)).get() : nullptr;
}

int64_t TCCDataset::GetRecordInfoDataSize(int32_t column, int64_t row) const
{
  if (!FActive || column < 0 || column >= FieldCount())
    return 0;
  // Row numbers are 64-bit here but narrowed to 32 bits for the core's cell calls, here and in the
  // other cell methods, so rows must fit in an int32_t.
  return FDeverir.obtainRawDataSize(FCCHandle, column, int32_t(row));
}

QByteArray TCCDataset::ReadRecordInfoData(int32_t column, int64_t row, int64_t offset, int64_t maxBytes,
                                          QString* error) const
{
  QByteArray bytes;
  // A closed dataset, a column out of range or a maxBytes of zero or less gives a null array and
  // no error text. The error is written only when the core's read fails, so a caller that reuses
  // the string clears it first.
  if (!FActive || column < 0 || column >= FieldCount() || maxBytes <= 0)
    return bytes;
  if (!FDeverir.readRawData(FCCHandle, column, int32_t(row), offset, maxBytes, bytes) && error)
    *error = u"The bytes of the cell in column \"%1\" could not be read."_s.arg(FFieldInfos.at(column).FieldName);
  return bytes;
}

QString TCCDataset::SetRecordInfoData(int32_t column, int64_t row, const QByteArray& bytes)
{
  // Only a read-only dataset answers with a reason. Without a holder, when closed, or for a column
  // out of range, nothing is written and the answer is empty.
  if (FCMHolder == 0 || FReadOnly || !FActive || column < 0 || column >= FieldCount())
    return FReadOnly ? ReadOnlyReason() : QString();
  // A non-nil pointer with no bytes is an empty value, not NULL.
  FDeverir.updateCellInDataset(FCCHandle, FCMHolder, column, int32_t(row), bytes.isNull() ? "" : bytes.constData(),
                               bytes.size());
  // The core keeps the refusal of the last edit, so it is read straight after the write, before
  // another edit can replace it.
  const QString refused = FDeverir.obtainDatasetEditError(FCCHandle);
  if (refused.isEmpty())
    SetModified(FDeverir.obtainDatasetIsChanged(FCCHandle));
  return refused;
}

std::unique_ptr<TCCBlobStream> TCCDataset::CreateBlobStream(int32_t column, int64_t row, QIODevice::OpenMode mode)
{
  return std::make_unique<TCCBlobStream>(*this, column, row, mode);
}

bool TCCDataset::CellExists(int32_t column, int64_t row) const
{
  if (!FActive)
    return false;
  // False from the core can mean a row not loaded yet. For a collection the row and column bounds
  // decide instead, so a document without the field still counts as a cell.
  if (FDeverir.obtainDataIsExist(FCCHandle, column, int32_t(row)))
    return true;
  // A collection holds all its documents: a field one of them lacks is read, as missing.
  return FConnType == ccMONGODB && column >= 0 && column < FieldCount() && row >= 0 && row < FRecordCount;
}

bool TCCDataset::CellIsNull(int32_t column, int64_t row) const
{
  return FActive && FDeverir.obtainDataIsNull(FCCHandle, column, int32_t(row));
}

TCMDatasetValueType TCCDataset::CellValueType(int32_t column, int64_t row) const
{
  return FActive ? FDeverir.obtainValueTypeAtIndex(FCCHandle, column, int32_t(row)) : DatasetValueTypeDefault;
}

bool TCCDataset::CellIsValid(int32_t column, int64_t row) const
{
  return FActive && FDeverir.obtainDataIsValid(FCCHandle, column, int32_t(row));
}

TCMFieldTypeCategory TCCDataset::GetFieldTypeCategory(int32_t column) const
{
  if (column < 0 || column >= FieldCount())
    return FieldTypeCategoryOthers;
  return FDeverir.obtainFieldTypeCategory(FFieldInfos.at(column).FieldType);
}

bool TCCDataset::IsFloatCell(int32_t column, int64_t row) const
{
  if (column < 0 || column >= FieldCount())
    return false;
  if (FConnType == ccMONGODB) {
    // Without a row there is no value to ask about, so a negative row is never passed on and a
    // collection answers false.
    const TCMDatasetValueType held = row < 0 ? DatasetValueTypeDefault : CellValueType(column, row);
    return held == DatasetValueTypeDouble || held == DatasetValueTypeDecimal128;
  }
  if (!HasFloatCells(FConnType))
    return false;
  const TCMDatasetFieldType type = FFieldInfos.at(column).FieldType;
  return type == DatasetFieldTypeDouble || type == DatasetFieldTypeFloat;
}

QString TCCDataset::DisplayText(int32_t column, int64_t row) const
{
  if (!FActive)
    return {};
  QString text = FDeverir.obtainDisplayData(FCCHandle, column, int32_t(row));
  // The core's text has "." as decimal point, so "1.5" is shown as "1,5" when the separator is
  // ",". No grouping is added; SetCellText turns the separator back when the text is written.
  if (FDecimalSeparator != u'.' && IsFloatCell(column, row))
    text.replace(u'.', FDecimalSeparator);
  return text;
}

QString TCCDataset::StringData(int32_t column, int64_t row) const
{
  return FActive ? FDeverir.obtainStringData(FCCHandle, column, int32_t(row)) : QString();
}

QString TCCDataset::ObtainMinifiedStringData(int32_t columnIndex, int32_t rowIndex) const
{
  return FDeverir.obtainMinifiedStringData(FCCHandle, columnIndex, rowIndex);
}

void TCCDataset::ObtainBFileDirectoryAndFileName(int32_t columnIndex, int32_t rowIndex, QString& dir,
                                                 QString& name) const
{
  FDeverir.obtainBFileDirectoryAndFileName(FCCHandle, columnIndex, rowIndex, dir, name);
}

void TCCDataset::UpdateBFileDirectoryAndFileName(int32_t columnIndex, int32_t rowIndex, const QString& directoryName,
                                                 const QString& fileName)
{
  FDeverir.updateBFileDirectoryAndFileName(FCCHandle, columnIndex, rowIndex, directoryName.toUtf8(), fileName.toUtf8());
}

TCMDatasetValueType TCCDataset::GetCellValueType(int32_t colNo, int32_t rowNo) const
{
  // Takes 1-based numbers and passes 0-based ones: column 1, row 1 asks for cell 0, 0. The test
  // keeps a number below 1 from reaching the core as a negative index.
  return colNo < 1 || rowNo < 1 ? DatasetValueTypeDefault
                                : FDeverir.obtainValueTypeAtIndex(FCCHandle, colNo - 1, rowNo - 1);
}

bool TCCDataset::GetCellDataIsExist(int32_t colNo, int32_t rowNo) const
{
  return colNo >= 1 && rowNo >= 1 && FDeverir.obtainDataIsExist(FCCHandle, colNo - 1, rowNo - 1);
}

bool TCCDataset::GetCellDataIsValid(int32_t colNo, int32_t rowNo) const
{
  return colNo >= 1 && rowNo >= 1 && FDeverir.obtainDataIsValid(FCCHandle, colNo - 1, rowNo - 1);
}

// The core's column list changes while FFieldInfos and FFields keep the old one, so column numbers
// do not match again until Open has run. The same holds for the two collapse calls.
void TCCDataset::ExpandDocumentField(int32_t columnIndex) { FDeverir.expandDocumentField(FCCHandle, columnIndex); }

void TCCDataset::CollapseDocumentField(int32_t columnIndex) { FDeverir.collapseDocumentField(FCCHandle, columnIndex); }

void TCCDataset::CollapseAllDocumentFields() { FDeverir.collapseAllDocumentFields(FCCHandle); }

bool TCCDataset::GetDocumentFieldIsExpanded(int32_t columnIndex) const
{
  return FDeverir.obtainDocumentFieldIsExpanded(FCCHandle, columnIndex);
}

TDeverirHandle TCCDataset::ExpandArrayCellAsArrayDataset(int32_t columnIndex, int32_t rowIndex) const
{
  return FDeverir.expandArrayCellAsArrayDataset(FCCHandle, columnIndex, rowIndex, false);
}

void TCCDataset::CollapseArrayDatasetAt(TDeverirHandle targetDataset) const
{
  FDeverir.collapseArrayDatasetAt(FCCHandle, targetDataset);
}

QString TCCDataset::ObtainFullPathForArrayDataset(int32_t columnIndex, int32_t rowIndex) const
{
  return FDeverir.obtainFullPathForArrayDataset(FCCHandle, columnIndex, rowIndex);
}

int32_t TCCDataset::ObtainStackedDatasetsCount() const { return FDeverir.obtainStackedDatasetsCount(FCCHandle); }

TDeverirHandle TCCDataset::ObtainStackedDatasetAtIndex(int32_t index) const
{
  return FDeverir.obtainStackedDatasetAtIndex(FCCHandle, index);
}

QString TCCDataset::ObtainStackedDatasetDescription(TDeverirHandle stackedDataset) const
{
  return FDeverir.obtainStackedDatasetDescription(stackedDataset);
}

bool TCCDataset::ObtainStackedDatasetIsRoot() const { return FDeverir.obtainStackedDatasetIsRoot(FCCHandle); }

int32_t TCCDataset::ObtainRootColumnFromStackedDataset(int32_t currentColumnIndex) const
{
  return FDeverir.obtainRootColumnFromStackedDataset(FCCHandle, currentColumnIndex);
}

int32_t TCCDataset::ObtainRootRowFromStackedDataset(int32_t currentRowIndex) const
{
  return FDeverir.obtainRootRowFromStackedDataset(FCCHandle, currentRowIndex);
}

int32_t TCCDataset::ObtainColumnAtDatasetFromStackedDataset(TDeverirHandle atDataset) const
{
  return FDeverir.obtainColumnAtDatasetFromStackedDataset(FCCHandle, atDataset);
}

int32_t TCCDataset::ObtainRowAtDatasetFromStackedDataset(TDeverirHandle atDataset) const
{
  return FDeverir.obtainRowAtDatasetFromStackedDataset(FCCHandle, atDataset);
}

// Answers the root's handle without adopting it. This object keeps its own handle until the caller
// passes the root to SetCCHandle and calls Open.
TDeverirHandle TCCDataset::RestoreAsRootDataset() const { return FDeverir.restoreAsRootDataset(FCCHandle); }

QString TCCDataset::EditError() const { return FDeverir.obtainDatasetEditError(FCCHandle); }

void TCCDataset::SyncModified() { SetModified(FDeverir.obtainDatasetIsChanged(FCCHandle)); }

void TCCDataset::Search(STSearchDatasetInfo* searchDatasetInfo) const
{
  FDeverir.searchDataset(FCCHandle, searchDatasetInfo);
}

void TCCDataset::SearchAndReplace(STSearchDatasetInfo* searchDatasetInfo, bool isReplaceAll) const
{
  // Changes cells in the core without updating the modified flag here, so SyncModified has to
  // follow once the replacing is done.
  FDeverir.searchAndReplaceDataset(FCCHandle, searchDatasetInfo, isReplaceAll);
}

bool TCCDataset::LoadRows(int64_t first, int64_t count) const
{
  // Touches no member of this object, which lets it run on a worker. The rows it brings in count
  // here only after SyncRowCount has run on the main thread.
  return FCCHandle != 0 && FDeverir.loadRowsInDataset(FCCHandle, first, count);
}

int64_t TCCDataset::Generation() const { return FCCHandle != 0 ? FDeverir.obtainDatasetGeneration(FCCHandle) : 0; }

bool TCCDataset::RowsFollow() const { return FCCHandle != 0 && FDeverir.obtainDatasetRowsFollow(FCCHandle); }

int32_t TCCDataset::RowCountState() const
{
  return FCCHandle != 0 ? FDeverir.obtainDatasetRowCountState(FCCHandle) : 0;
}

void TCCDataset::SyncRowCount()
{
  if (!FActive)
    return;
  const int64_t count = FDeverir.obtainNumberOfRows(FCCHandle);
  if (count == FRecordCount)
    return;
  // AfterPostAll returns at once for a read-only dataset, so the count is stored and the reset
  // signalled here as well.
  if (count < FRecordCount) {
    // Rows went away under their numbers: only a full re-read shows which.
    FRecordCount = count;
    AfterPostAll(false);
    emit DataReset();
    return;
  }
  // The rows read since come before the added rows, which move down with their marks.
  int64_t added = 0;
  // Added rows form the last block of the result, so their number alone tells where that block
  // starts.
  for (const auto& [row, info] : FMarks)
    added += info.Inserted ? 1 : 0;
  // With 100 rows, the last one added, and a core count of 150, first is 99 and grown is 50. The
  // added row's mark moves from 99 to 149 and RowsInserted reports 99 to 148.
  const int64_t first = FRecordCount - added;
  const int64_t grown = count - FRecordCount;
  // Built as a separate map, because moving keys within FMarks could overwrite the mark of a row
  // not moved yet.
  std::map<int64_t, TCCRecordInfo> marks;
  for (const auto& [row, info] : FMarks) {
    const int64_t index = row >= first ? row + grown : row;
    marks[index] = info;
    marks[index].RecordIndex = index;
  }
  FMarks = std::move(marks);
  FRecordCount = count;
  // Signalled last, so a listener that asks for marks or the row count already gets the new
  // numbering.
  emit RowsInserted(first, first + grown - 1);
}

void TCCDataset::SetModified(bool modified)
{
  // Signals only on a real change, so the edit methods can call this after each write without
  // flooding listeners.
  if (FModified == modified)
    return;
  FModified = modified;
  emit ModifiedChanged(modified);
}

TCCRecordInfo& TCCDataset::MarkRow(int64_t row)
{
  // Creates the mark if the row has none. The caller sets a flag on it at once, since MarkedRows
  // lists each entry of FMarks, even one with no flag.
  TCCRecordInfo& info = FMarks[row];
  info.RecordIndex = row;
  return info;
}

void TCCDataset::DropMarkIfEmpty(int64_t row)
{
  const auto mark = FMarks.find(row);
  // Keeps FMarks to rows that still carry a flag; a row that is also added or deleted keeps its
  // mark when Editing goes.
  if (mark != FMarks.end() && !mark->second.Editing && !mark->second.Inserted && !mark->second.Deleted)
    FMarks.erase(mark);
}

QString TCCDataset::SetCollectionCellText(int32_t column, int64_t row, TCMDatasetValueType valueType,
                                          const QString& text)
{
  // Checks neither holder, read-only state nor column, so a caller makes sure of them first, as
  // SetCellText and SetCellNull do.
  FDeverir.setCellValueInDataset(FCCHandle, FCMHolder, column, int32_t(row), valueType, TCCTextArg(text));
  const QString refused = FDeverir.obtainDatasetEditError(FCCHandle);
  if (refused.isEmpty())
    SetModified(true);
  return refused;
}

QString TCCDataset::SetCellText(int32_t column, int64_t row, const QString& text)
{
  if (FCMHolder == 0 || FReadOnly || !FActive || column < 0 || column >= FieldCount())
    return FReadOnly ? ReadOnlyReason() : QString();
  if (FConnType == ccMONGODB) {
    // The text stands for a value of the type the cell holds; a number in the user's form.
    const TCMDatasetValueType held = FDeverir.obtainValueTypeAtIndex(FCCHandle, column, int32_t(row));
    // Only doubles and decimals have their separators rewritten. In a string cell "1,234" is plain
    // text, and dropping its comma would change the value.
    const bool number = held == DatasetValueTypeDouble || held == DatasetValueTypeDecimal128;
    return SetCollectionCellText(column, row, DatasetValueTypeDefault,
                                 number ? InvariantFloatText(text, FDecimalSeparator, FThousandSeparator) : text);
  }
  // No row is needed here: collections have returned above, and for the other kinds the column's
  // type decides.
  const QString value = IsFloatCell(column) ? InvariantFloatText(text, FDecimalSeparator, FThousandSeparator) : text;
  FDeverir.updateCellInDataset(FCCHandle, FCMHolder, column, int32_t(row), value);
  const QString refused = FDeverir.obtainDatasetEditError(FCCHandle);
  // A cell given back its value as read leaves nothing pending.
  if (refused.isEmpty())
    SetModified(FDeverir.obtainDatasetIsChanged(FCCHandle));
  return refused;
}

QString TCCDataset::SetCellNull(int32_t column, int64_t row)
{
  if (FCMHolder == 0 || FReadOnly || !FActive || column < 0 || column >= FieldCount())
    return FReadOnly ? ReadOnlyReason() : QString();
  if (FConnType == ccMONGODB)
    return SetCollectionCellText(column, row, DatasetValueTypeNull, QString());
  // The nil pointer is what says NULL. SetRecordInfoData also passes size 0 for an empty value,
  // but with a pointer that is not nil.
  FDeverir.updateCellInDataset(FCCHandle, FCMHolder, column, int32_t(row), nullptr, 0);
  const QString refused = FDeverir.obtainDatasetEditError(FCCHandle);
  if (refused.isEmpty())
    SetModified(FDeverir.obtainDatasetIsChanged(FCCHandle));
  return refused;
}

QString TCCDataset::SetCellTextForMultiEdit(int32_t column, int64_t row, const QString& text)
{
  if (FCMHolder == 0 || column < 0 || column >= FieldCount())
    return {};
  QString value = text;
  if (IsFloatCell(column)) {
    // A number typed in the user's locale goes in as invariant text; a text that is no number
    // goes in as it stands.
    bool ok = false;
    const double number = QLocale().toDouble(text, &ok);
    value = ok ? QString::number(number, 'g', QLocale::FloatingPointShortest) : text;
  }
  const QString refused = SetCellText(column, row, value);
  // The row is marked only after the write was not refused, and only within the known rows, so
  // FMarks gets no entry for a row that does not exist.
  if (refused.isEmpty() && row >= 0 && row < FRecordCount)
    MarkRow(row).Editing = true;
  return refused;
}

int64_t TCCDataset::AppendRow()
{
  if (FCMHolder == 0 || FReadOnly || !FActive)
    return -1;
  // Takes in rows the core has read since, so that the new row normally lands exactly at
  // FRecordCount. This may emit RowsInserted even if the add is then refused.
  SyncRowCount();
  FDeverir.addRowToDataset(FCCHandle, FCMHolder);
  if (!FDeverir.obtainDatasetEditError(FCCHandle).isEmpty())
    return -1;
  const int64_t count = FDeverir.obtainNumberOfRows(FCCHandle);
  const int64_t row = count - 1;
  MarkRow(row).Inserted = true;
  SetModified(true);
  // With 100 known rows the new one is expected at 100. If the core now counts 121, it sits at 120
  // and a single-row RowsInserted would not describe the 20 rows before it, so listeners re-read
  // everything.
  if (row != FRecordCount) {
    // Rows read meanwhile came before the new one.
    FRecordCount = count;
    emit DataReset();
    return row;
  }
  FRecordCount = count;
  emit RowsInserted(row, row);
  return row;
}

void TCCDataset::DeleteRow(int64_t row)
{
  if (FCMHolder == 0 || FReadOnly || !FActive || row < 0 || row >= FRecordCount)
    return;
  FDeverir.deleteRowInDataset(FCCHandle, FCMHolder, int32_t(row));
  if (!FDeverir.obtainDatasetEditError(FCCHandle).isEmpty())
    return;
  SetModified(true);
  // A collection's document leaves the rows at once, pending all the same; so does an added row
  // that was never saved. Other rows stay, marked, until the save.
  const bool gone = RecordInfo(row).Inserted || FDeverir.obtainNumberOfRows(FCCHandle) < FRecordCount;
  if (!gone) {
    MarkRow(row).Deleted = true;
    return;
  }
  // The marks after the row move up.
  std::map<int64_t, TCCRecordInfo> marks;
  for (const auto& [marked, info] : FMarks) {
    if (marked == row)
      continue;
    const int64_t index = marked > row ? marked - 1 : marked;
    marks[index] = info;
    marks[index].RecordIndex = index;
  }
  FMarks = std::move(marks);
  --FRecordCount;
  emit RowsRemoved(row, row);
  // Asked again because removing an added row that was never saved can leave nothing pending,
  // while a removed document still is.
  SetModified(FDeverir.obtainDatasetIsChanged(FCCHandle));
}

void TCCDataset::ClearCell(int32_t column, int64_t row)
{
  if (FCMHolder == 0)
    return;
  FDeverir.cancelCellInDataset(FCCHandle, FCMHolder, column, int32_t(row));
  // Can only lower the modified flag: other cells may still hold edits, so it is cleared just when
  // the core reports none left.
  if (!FDeverir.obtainDatasetIsChanged(FCCHandle))
    SetModified(false);
}

TCCCellState TCCDataset::CellState(int32_t column, int64_t row) const
{
  // Filled by position, so the order must match the members of TCCCellState. An unchanged cell
  // returns early, since RestoreCell then needs no value and simply cancels the cell's edit.
  TCCCellState state{column, row, CellIsChanged(column, row), false, {}, RecordInfo(row).Editing};
  if (!state.Changed)
    return state;
  state.Null = CellIsNull(column, row);
  // Asks for at least one byte, because ReadRecordInfoData returns without asking the core when
  // maxBytes is zero or less, as it would be for an empty value.
  if (!state.Null)
    state.Bytes = ReadRecordInfoData(column, row, 0, qMax<int64_t>(1, GetRecordInfoDataSize(column, row)));
  return state;
}

void TCCDataset::RestoreCell(const TCCCellState& state)
{
  // Puts the cell back by one of three ways: cancelling the edit if it had none, writing NULL, or
  // writing the saved bytes. Null bytes are turned into an empty array so that an empty value does
  // not come back as NULL.
  if (!state.Changed)
    ClearCell(state.Column, state.Row);
  else if (state.Null)
    SetCellNull(state.Column, state.Row);
  else
    SetRecordInfoData(state.Column, state.Row, state.Bytes.isNull() ? QByteArray("") : state.Bytes);
  // The Editing mark is taken off only if the row lacked it when the state was saved. A row that
  // had it already keeps it for its earlier multi-cell edit.
  if (const auto mark = FMarks.find(state.Row); mark != FMarks.end() && !state.RowEditing) {
    mark->second.Editing = false;
    DropMarkIfEmpty(state.Row);
  }
}

void TCCDataset::CancelAll()
{
  if (FCMHolder == 0)
    return;
  FDeverir.cancelAllInDataset(FCCHandle, FCMHolder);
  FMarks.clear();
  // Read after the cancel, since dropping added rows or bringing back removed documents changes
  // the count.
  FRecordCount = FDeverir.obtainNumberOfRows(FCCHandle);
  SetModified(false);
  emit DataReset();
}

TCCDatasetRowStatusFlag TCCDataset::RecordStatus(int64_t row) const
{
  return FDeverir.obtainRowStatus(FCCHandle, int32_t(row));
}

bool TCCDataset::CellIsChanged(int32_t column, int64_t row) const
{
  return FDeverir.obtainCellIsChanged(FCCHandle, column, int32_t(row));
}

bool TCCDataset::ColumnIsChanged(int32_t column) const { return FDeverir.obtainColumnIsChanged(FCCHandle, column); }

bool TCCDataset::CellIsEditable(int32_t column, int64_t row) const
{
  return !FReadOnly && FCMHolder != 0 && FDeverir.obtainCellIsEditable(FCCHandle, column, int32_t(row));
}

int64_t TCCDataset::ModifiedRecordCount() const
{
  if (FCCHandle == 0)
    return 0;
  // Counted by the core and not from FMarks, because a plain SetCellText leaves no mark and a
  // deleted document has no row left to carry one.
  return FDeverir.obtainNumberOfPendingRecordsWithStatus(FCCHandle, drsInsert) +
         FDeverir.obtainNumberOfPendingRecordsWithStatus(FCCHandle, drsUpdate) +
         FDeverir.obtainNumberOfPendingRecordsWithStatus(FCCHandle, drsDelete);
}

// Asks the core at the moment of the call, unlike the stored modified flag, which moves only when
// a method here sets it.
bool TCCDataset::CachedUpdateContentChanged() const { return FActive && FDeverir.obtainDatasetIsChanged(FCCHandle); }

QString TCCDataset::ReadOnlyReason() const
{
  return FCCHandle != 0 ? FDeverir.obtainDatasetReadOnlyReason(FCCHandle) : QString();
}

void TCCDataset::PostAll()
{
  // A request made while suppressed is dropped, not kept for later: ending the suppression emits
  // nothing, so the caller has to ask again.
  if (!DisablePostAll())
    emit PostAllRequested();
}

void TCCDataset::AfterPostAll(bool success)
{
  if (!FActive || FReadOnly)
    return;
  // A failed save leaves the core library's row statuses as they were, and so the marks of
  // added and deleted rows; a saved dataset has none.
  if (success) {
    FMarks.clear();
  } else {
    std::map<int64_t, TCCRecordInfo> marks;
    for (const auto& [row, info] : FMarks)
      if (info.Inserted || info.Deleted)
        marks[row] = {row, false, info.Inserted, info.Deleted};
    FMarks = std::move(marks);
  }
  // Count and modified state are taken from the core after either outcome, so pending edits left
  // by a failed save keep the dataset modified.
  FRecordCount = FDeverir.obtainNumberOfRows(FCCHandle);
  SetModified(FDeverir.obtainDatasetIsChanged(FCCHandle));
  emit DataReset();
}
