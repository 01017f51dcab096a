/*
 * Reads the properties of MySQL and MariaDB objects into cached fields and turns those fields into
 * info texts and list-column values. Most behaviour sits in family classes; the kind classes hand
 * them property numbers and columns at construction. For a table, fetchProperties has to run
 * first: it fills the caches and registers their addresses with addObjectInfoDict, and
 * formatToStringHandle, RowsAreEstimated and ColumnValue then work from the caches. A format call
 * returns false for a number it does not treat, and a column lookup returns an empty optional for
 * a column it does not know.
 */
#include "model/CMDbObjects_MYSQL.h"

#include "model/CMColumnValues.h"

#include "core/SizeDateTexts.h"

using namespace Qt::StringLiterals;

namespace {

// The numbers a kind gives its databases' lists of sequences, tables, views, functions and events.
template <class TSchema>
constexpr TCMMySqlSchemaNumbers SchemaNumbersOf()
{
  // Filled by position, so the order must follow TCMMySqlSchemaNumbers: sequence, table, view,
  // function, event. All five are int32_t, so a swapped pair would compile and give one list the
  // number of another.
  return {TSchema::pnSequences, TSchema::pnTables, TSchema::pnViews, TSchema::pnFunctions, TSchema::pnEvents};
}
constexpr TCMMySqlSchemaNumbers MySqlSchemaNumbers = SchemaNumbersOf<TCMSchema_MYSQL>();
constexpr TCMMySqlSchemaNumbers MariaDbSchemaNumbers = SchemaNumbersOf<TCMSchema_MARIADB>();

// The spelling's case does not matter, since RowsAreEstimated compares without regard to it:
// innodb here matches an engine read as InnoDB.
constexpr const char* MySqlEstimatingEngines[] = {"innodb", "ndbcluster"};
constexpr const char* MariaDbEstimatingEngines[] = {"InnoDB", "ColumnStore", "Spider", "CONNECT"};

// Also filled by position: thirteen property numbers, the engine list, then fifteen detail
// columns, in the order TCMMySqlTableKind declares them. A swap within either run compiles and
// shows one value in another's place. Tables keep a reference to this object, so it must live as
// long as they do.
const TCMMySqlTableKind MySqlTableKind{TCMTable_MYSQL::pnRowFormat,
                                       TCMTable_MYSQL::pnCreateTime,
                                       TCMTable_MYSQL::pnUpdateTime,
                                       TCMTable_MYSQL::pnIndexLength,
                                       TCMTable_MYSQL::pnDataLength,
                                       TCMTable_MYSQL::pnRows,
                                       TCMTable_MYSQL::pnRowsLastUpdate,
                                       TCMTable_MYSQL::pnMaxDataLength,
                                       TCMTable_MYSQL::pnDataFree,
                                       TCMTable_MYSQL::pnCheckTime,
                                       TCMTable_MYSQL::pnCreateOptions,
                                       TCMTable_MYSQL::pnDimensionalRoleType,
                                       TCMTable_MYSQL::pnDataVaultComponentType,
                                       MySqlEstimatingEngines,
                                       loTableGroupMYSQL,
                                       loTableRowsMYSQL,
                                       loTableDataLengthMYSQL,
                                       loTableIndexLengthMYSQL,
                                       loTableMaxDataLengthMYSQL,
                                       loTableDataFreeMYSQL,
                                       loTableTypeMYSQL,
                                       loTableRowFormatMYSQL,
                                       loTableUpdateTimeMYSQL,
                                       loTableCreateTimeMYSQL,
                                       loTableAutoIncValueMYSQL,
                                       loTableCheckTimeMYSQL,
                                       loTableCollationMYSQL,
                                       loTableCreateOptionsMYSQL,
                                       loTableCommentMYSQL};

// The same order as above with MariaDB's numbers and columns. The engine lists differ as well: a
// Spider table counts as estimated here but not for MySQL, an ndbcluster table the other way
// round.
const TCMMySqlTableKind MariaDbTableKind{TCMTable_MARIADB::pnRowFormat,
                                         TCMTable_MARIADB::pnCreateTime,
                                         TCMTable_MARIADB::pnUpdateTime,
                                         TCMTable_MARIADB::pnIndexLength,
                                         TCMTable_MARIADB::pnDataLength,
                                         TCMTable_MARIADB::pnRows,
                                         TCMTable_MARIADB::pnRowsLastUpdate,
                                         TCMTable_MARIADB::pnMaxDataLength,
                                         TCMTable_MARIADB::pnDataFree,
                                         TCMTable_MARIADB::pnCheckTime,
                                         TCMTable_MARIADB::pnCreateOptions,
                                         TCMTable_MARIADB::pnDimensionalRoleType,
                                         TCMTable_MARIADB::pnDataVaultComponentType,
                                         MariaDbEstimatingEngines,
                                         loTableGroupMARIADB,
                                         loTableRowsMARIADB,
                                         loTableDataLengthMARIADB,
                                         loTableIndexLengthMARIADB,
                                         loTableMaxDataLengthMARIADB,
                                         loTableDataFreeMARIADB,
                                         loTableTypeMARIADB,
                                         loTableRowFormatMARIADB,
                                         loTableUpdateTimeMARIADB,
                                         loTableCreateTimeMARIADB,
                                         loTableAutoIncValueMARIADB,
                                         loTableCheckTimeMARIADB,
                                         loTableCollationMARIADB,
                                         loTableCreateOptionsMARIADB,
                                         loTableCommentMARIADB};

const TCMMySqlViewColumns MySqlViewColumns{loViewGroupMYSQL, loViewCheckOptionMYSQL, loViewDefinerMYSQL,
                                           loViewSecurityTypeMYSQL, loViewIsUpdatableMYSQL};
const TCMMySqlViewColumns MariaDbViewColumns{loViewGroupMARIADB, loViewCheckOptionMARIADB, loViewDefinerMARIADB,
                                             loViewSecurityTypeMARIADB, loViewIsUpdatableMARIADB};

// The last-update note of a view's rows: nothing until the rows were counted at a known time.
QString ViewRowsText(uint64_t rows, TDateTime lastUpdate)
{
  // Zero stands for no known time. The false sits where tables pass RowsAreEstimated(), so a
  // view's count is not presented as an estimate.
  return lastUpdate == 0 ? QString() : RowCountText(rows, lastUpdate, false);
}

// The text is for reading, while the variant keeps the exact number: 1500 bytes go through
// FormatKiloBytes for display but stay 1500 as a uint64_t, so code that uses the value does not
// depend on the text.
TCMColumnValue SizeColumn(uint64_t bytes) { return {FormatKiloBytes(int64_t(bytes)), QVariant::fromValue(bytes)}; }
TCMColumnValue NumberColumn(uint64_t value) { return {QString::number(value), QVariant::fromValue(value)}; }

// The property numbers both kinds share.

const TCMViewNumbers MySqlFamilyViewNumbers{
  .VirtualGroup = TCMMySqlFamilyView::pnVirtualGroup,
  .Keys = {{vkDefinition, TCMMySqlFamilyView::pnDefinition},
           {vkSQLSecurity, TCMMySqlFamilyView::pnSQLSecurity},
           {vkDefiner, TCMMySqlFamilyView::pnDefiner},
           {vkViewAlgorithm, TCMMySqlFamilyView::pnViewAlgorithm},
           {vkCheckOption, TCMMySqlFamilyView::pnCheckOption},
           {vkIsUpdatable, TCMMySqlFamilyView::pnIsUpdatable},
           {vkRows, TCMMySqlFamilyView::pnRows},
           {vkRowsLastUpdate, TCMMySqlFamilyView::pnRowsLastUpdate}},
};

// The virtual flag has no entry here because its number comes from each kind's own table; the
// table field's constructor takes it separately.
const TCMTableFieldNumbers MySqlFamilyTableFieldNumbers{
  .Keys = {{fkFieldType, TCMMySqlFamilyTableField::pnFieldType},
           {fkLength, TCMMySqlFamilyTableField::pnLength},
           {fkDecimals, TCMMySqlFamilyTableField::pnDecimals},
           {fkIsNullable, TCMMySqlFamilyTableField::pnIsNullable},
           {fkComment, TCMMySqlFamilyTableField::pnComment},
           {fkDefaultValue, TCMMySqlFamilyTableField::pnDefaultValue}},
  .DefaultValueType = TCMMySqlFamilyTableField::pnDefaultValueType,
};

// Serves both kinds although it names the MariaDB class: TCMCheck_MYSQL builds its enum from the
// same MySqlFamilyCheck.tbl and adds its own entries after it.
const TCMCheckNumbers MySqlFamilyCheckNumbers{.Keys = {{ckExpression, TCMCheck_MARIADB::pnExpression}}};

} // namespace

// Schemas.

TCMMySqlFamilySchema::TCMMySqlFamilySchema(const TCMMySqlSchemaNumbers& numbers)
    : TCMSchema(TCMSchemaNumbers{
        .SavedQueries = true,
        .Backups = true,
        .Reports = true,
        .TableProfiles = true,
        .Charset = pnCharset,
        .Collation = pnCollation,
        .AsDatabase = true,
        .Lists =
          {
            {TCMSchemaList::Sequence, numbers.Sequence},
            {TCMSchemaList::Table, numbers.Table},
            {TCMSchemaList::View, numbers.View},
            {TCMSchemaList::Function, numbers.Function},
            {TCMSchemaList::Event, numbers.Event},
            {TCMSchemaList::TableImportProfile, pnTableImportProfiles},
            {TCMSchemaList::TableExportProfile, pnTableExportProfiles},
            {TCMSchemaList::ViewExportProfile, pnViewExportProfiles},
            {TCMSchemaList::BackupProfile, pnBackupProfiles},
            {TCMSchemaList::TableVGroup, pnTableVirtualGroups},
            {TCMSchemaList::ViewVGroup, pnViewVirtualGroups},
            {TCMSchemaList::FunctionVGroup, pnFunctionVirtualGroups},
            {TCMSchemaList::EventVGroup, pnEventVirtualGroups},
          },
      })
{}

void TCMMySqlFamilySchema::fetchProperties()
{
  TCMSchema::fetchProperties();
  // The caches are filled before their addresses are registered. addObjectInfoDict gets a pointer
  // to the member, not its value, so the fields have to stay members of this object.
  FCharset_Cache = Charset();
  FCollation_Cache = Collation();
  addObjectInfoDict(pnCharset, &FCharset_Cache);
  addObjectInfoDict(pnCollation, &FCollation_Cache);
}

TCMSchema_MYSQL::TCMSchema_MYSQL() : TCMMySqlFamilySchema(MySqlSchemaNumbers) {}

TCMSchema_MARIADB::TCMSchema_MARIADB() : TCMMySqlFamilySchema(MariaDbSchemaNumbers) {}

// Tables.

TCMMySqlFamilyTable::TCMMySqlFamilyTable(const TCMMySqlTableKind& kind) : FKind(kind)
{
  AssignNameNumbers(*this);
  FVirtualGroupPropertyIndex = pnVirtualGroup;
}

// Depends on FEngine_Cache, so the answer means something once fetchProperties has run; before
// that the name is empty, matches nothing, and the result is false. On MySQL, InnoDB gives true
// and MyISAM false.
bool TCMMySqlFamilyTable::RowsAreEstimated() const
{
  for (const char* engine : FKind.EstimatingEngines)
    if (FEngine_Cache.compare(QLatin1StringView(engine), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

void TCMMySqlFamilyTable::fetchProperties()
{
  TCMTable::fetchProperties();
  FEngine_Cache = Engine();
  FAutoIncrement_Cache = AutoIncrement();
  FRowFormat_Cache = readString(FKind.RowFormat, -1);
  FCreateTime_Cache = readString(FKind.CreateTime, -1);
  FUpdateTime_Cache = readString(FKind.UpdateTime, -1);
  FIndexLength_Cache = readUInt64(FKind.IndexLength, -1);
  FDataLength_Cache = readUInt64(FKind.DataLength, -1);
  FRows_Cache = Rows();
  // The time arrives as text and is parsed by RowsLastUpdate(). It is not registered below, since
  // it appears as part of the row count's text.
  FRowsLastUpdate_Cache = RowsLastUpdate();
  FComment_Cache = Comment();
  FMaxDataLength_Cache = readUInt64(FKind.MaxDataLength, -1);
  FDataFree_Cache = readUInt64(FKind.DataFree, -1);
  FCheckTime_Cache = readString(FKind.CheckTime, -1);
  FCollation_Cache = Collation();
  FCreateOptions_Cache = readString(FKind.CreateOptions, -1);
  addObjectInfoDict(FKind.Rows, &FRows_Cache);
  addObjectInfoDict(pnEngine, &FEngine_Cache);
  addObjectInfoDict(pnAutoIncrement, &FAutoIncrement_Cache);
  addObjectInfoDict(FKind.RowFormat, &FRowFormat_Cache);
  addObjectInfoDict(FKind.UpdateTime, &FUpdateTime_Cache);
  addObjectInfoDict(FKind.CreateTime, &FCreateTime_Cache);
  addObjectInfoDict(FKind.CheckTime, &FCheckTime_Cache);
  addObjectInfoDict(FKind.IndexLength, &FIndexLength_Cache);
  addObjectInfoDict(FKind.DataLength, &FDataLength_Cache);
  addObjectInfoDict(FKind.MaxDataLength, &FMaxDataLength_Cache);
  addObjectInfoDict(FKind.DataFree, &FDataFree_Cache);
  addObjectInfoDict(pnCollation, &FCollation_Cache);
  addObjectInfoDict(FKind.CreateOptions, &FCreateOptions_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

bool TCMMySqlFamilyTable::formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer,
                                               QString& HandledString)
{
  // An if chain, as FKind's numbers are known at run time and cannot be case labels. The row text
  // ignores objectPointer and combines three things: the count, its time and whether the engine
  // estimates.
  if (objectEnum == FKind.Rows) {
    HandledString = RowCountText(FRows_Cache, FRowsLastUpdate_Cache, RowsAreEstimated());
    return true;
  }
  if (objectEnum == FKind.DataLength || objectEnum == FKind.DataFree || objectEnum == FKind.IndexLength ||
      objectEnum == FKind.MaxDataLength) {
    // A null result from As<uint64_t> still counts as handled, with an empty text. The size caches
    // are uint64_t members, and the type asked for here has to match them.
    const uint64_t* bytes = objectPointer.As<uint64_t>();
    HandledString = bytes ? FormatByteSizeWithBytes(int64_t(*bytes)) : QString();
    return true;
  }
  return false;
}

void TCMMySqlFamilyTable::getObjectInfo(TCMInfoLines& AInfo)
{
  // An incompatible table adds no lines, and AInfo keeps what it held.
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

std::optional<TCMColumnValue> TCMMySqlFamilyTable::ColumnValue(TLvMainColumn column)
{
  if (column == FKind.Group)
    return TextColumnValue(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  if (column == FKind.RowsColumn)
    return NumberColumn(FRows_Cache);
  if (column == FKind.DataLengthColumn)
    return SizeColumn(FDataLength_Cache);
  if (column == FKind.IndexLengthColumn)
    return SizeColumn(FIndexLength_Cache);
  if (column == FKind.MaxDataLengthColumn)
    return SizeColumn(FMaxDataLength_Cache);
  if (column == FKind.DataFreeColumn)
    return SizeColumn(FDataFree_Cache);
  if (column == FKind.AutoIncValue)
    return NumberColumn(FAutoIncrement_Cache);
  // Reached when none of the columns above matched. The list holds pointers, so the strings are
  // not copied into it, and just the matching one is turned into a column value.
  const std::pair<TLvMainColumn, const QString*> texts[] = {
    {FKind.Type, &FEngine_Cache},
    {FKind.RowFormatColumn, &FRowFormat_Cache},
    {FKind.UpdateTimeColumn, &FUpdateTime_Cache},
    {FKind.CreateTimeColumn, &FCreateTime_Cache},
    {FKind.CheckTimeColumn, &FCheckTime_Cache},
    {FKind.Collation, &FCollation_Cache},
    {FKind.CreateOptionsColumn, &FCreateOptions_Cache},
    {FKind.Comment, &FComment_Cache},
  };
  for (const auto& [textColumn, text] : texts)
    if (column == textColumn)
      return TextColumnValue(*text);
  // An empty optional says that the column is not one of this kind's, which differs from a known
  // column whose text is empty.
  return std::nullopt;
}

// Passes a namespace-scope constant because the base stores a reference; a temporary would leave
// FKind dangling.
TCMTable_MYSQL::TCMTable_MYSQL() : TCMMySqlFamilyTable(MySqlTableKind) {}

TCMTable_MARIADB::TCMTable_MARIADB() : TCMMySqlFamilyTable(MariaDbTableKind) {}

// Views.

TCMMySqlFamilyView::TCMMySqlFamilyView(const TCMMySqlViewColumns& columns)
    : TCMColumnsOfKind(MySqlFamilyViewNumbers), FColumns(columns)
{}

void TCMMySqlFamilyView::fetchProperties()
{
  TCMView::fetchProperties();
  // No property is read here, unlike in tables: the numbers went to the base through
  // MySqlFamilyViewNumbers, and this code registers the addresses of the caches.
  addObjectInfoDict(pnRows, &FRows_Cache);
  addObjectInfoDict(pnIsUpdatable, &FIsUpdatable_Cache);
  addObjectInfoDict(pnDefiner, &FDefiner_Cache);
  addObjectInfoDict(pnSQLSecurity, &FSQLSecurity_Cache);
  addObjectInfoDict(pnCheckOption, &FCheckOption_Cache);
}

bool TCMMySqlFamilyView::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum != pnRows)
    return false;
  // With a last update of 0 the text is empty and the result is still true, so a view whose rows
  // were not counted reports the entry as handled, with nothing to show.
  HandledString = ViewRowsText(FRows_Cache, FRowsLastUpdate_Cache);
  return true;
}

void TCMMySqlFamilyView::getObjectInfo(TCMInfoLines& AInfo)
{
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

std::optional<TCMColumnValue> TCMMySqlFamilyView::ColumnValue(TLvMainColumn column)
{
  if (column == FColumns.Group)
    return TextColumnValue(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  if (column == FColumns.CheckOption)
    return TextColumnValue(FCheckOption_Cache);
  if (column == FColumns.Definer)
    return TextColumnValue(FDefiner_Cache);
  if (column == FColumns.SecurityType)
    return TextColumnValue(FSQLSecurity_Cache);
  if (column == FColumns.IsUpdatable)
    return TCMColumnValue{YesNoText(FIsUpdatable_Cache), FIsUpdatable_Cache};
  return std::nullopt;
}

TCMView_MYSQL::TCMView_MYSQL() : TCMMySqlFamilyView(MySqlViewColumns) {}

TCMView_MARIADB::TCMView_MARIADB() : TCMMySqlFamilyView(MariaDbViewColumns) {}

// Index fields, triggers and checks.

TCMIndexField_MYSQL::TCMIndexField_MYSQL()
{
  AssignNameNumbers(*this);
  FOrderPropertyIndex = pnOrder;
}

TCMMySqlFamilyTrigger::TCMMySqlFamilyTrigger(int32_t timeNumber, int32_t eventNumber)
    : FTimeNumber(timeNumber), FEventNumber(eventNumber)
{
  AssignNameNumbers(*this);
}

void TCMMySqlFamilyTrigger::fetchProperties()
{
  TCMBase::fetchProperties();
  // TriggerTime and TriggerEvent read by the numbers given to the constructor, and the same
  // numbers register the caches, so a kind's texts land under its own entries.
  FTriggerTime_Cache = TriggerTime();
  FTriggerEvent_Cache = TriggerEvent();
  addObjectInfoDict(FTimeNumber, &FTriggerTime_Cache);
  addObjectInfoDict(FEventNumber, &FTriggerEvent_Cache);
}

TCMCheck_MYSQL::TCMCheck_MYSQL() : TCMCheck(MySqlFamilyCheckNumbers) {}

void TCMCheck_MYSQL::fetchProperties()
{
  TCMCheck::fetchProperties();
  FNotEnforced_Cache = NotEnforced();
  addObjectInfoDict(pnExpression, &FExpression_Cache);
  addObjectInfoDict(pnNotEnforced, &FNotEnforced_Cache);
}

TCMCheck_MARIADB::TCMCheck_MARIADB() : TCMCheck(MySqlFamilyCheckNumbers)
{
  // Registered at construction, as this class has no fetchProperties of its own. The base part is
  // already built at this point, so the address of its FExpression_Cache is valid.
  addObjectInfoDict(pnExpression, &FExpression_Cache);
}

// Table fields.

TCMMySqlFamilyTableField::TCMMySqlFamilyTableField(int32_t virtualNumber)
    : TCMTableField(MySqlFamilyTableFieldNumbers), FVirtualNumber(virtualNumber)
{}

void TCMMySqlFamilyTableField::fetchProperties()
{
  TCMTableField::fetchProperties();
  // The formatted type is registered under pnFieldType below, so that entry refers to the
  // formatted text rather than to the bare type.
  FFormattedFieldType_Cache = FetchFormattedFieldType();
  FIsVirtual_Cache = readBool(FVirtualNumber, -1);
  addObjectInfoDict(pnFieldType, &FFormattedFieldType_Cache);
  addObjectInfoDict(pnIsNullable, &FIsNullable_Cache);
  addObjectInfoDict(pnDefaultValueType, &FDefaultValueType_Cache);
  addObjectInfoDict(pnDefaultValue, &FDefaultValue_Cache);
  addObjectInfoDict(FVirtualNumber, &FIsVirtual_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

bool TCMMySqlFamilyTableField::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum == pnIsNullable) {
    // The answer is turned round: for a nullable field YesNoText gets false, so the text tells
    // whether the field refuses nulls.
    HandledString = YesNoText(!FIsNullable_Cache);
    return true;
  }
  // Both numbers give one and the same text, built from the default's type and value together,
  // whichever of the two was asked for. A change to either cache therefore shows in both entries.
  if (objectEnum == pnDefaultValueType || objectEnum == pnDefaultValue) {
    HandledString = FieldDefaultText(FDefaultValueType_Cache, FDefaultValue_Cache);
    return true;
  }
  return false;
}
