/*
 * Wraps Oracle catalog objects so that lists and info panels can show them. A wrapper's
 * fetchProperties copies values by property number from the core object into cache members, then
 * registers the address of many of those caches under the same numbers. Afterwards
 * formatToStringHandle, ColumnValue and the image methods work from the caches, so they show the
 * state of the last fetch and not later edits. Constant tables at the top give the shared base
 * classes the Oracle numbers for schemas, views, columns and checks. Raw enum values become words
 * through small range-checked functions, which the info rows and the list columns share.
 */
#include "model/CMDbObjects_ORA.h"

#include "model/CMColumnValues.h"
#include "model/CMBaseCreation.h"
#include "model/CMObjectType.h"
#include "model/CMServer.h"

#include "engine/CCDeverir.h"

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Folds three states into two: both Default and No give false, so a table whose logging was left
// at Default is shown with the same word as one set to No.
bool IsTriStateYes(TCMOracleTriStateBool value) { return value == OracleTriStateBoolYes; }

// Physical-attribute numbers whose texts the table keeps.
constexpr int32_t PhysicalAttributeRows[] = {
  TCMPhysicalAttributes_ORA::pnPercentageFree,     TCMPhysicalAttributes_ORA::pnPercentageUsed,
  TCMPhysicalAttributes_ORA::pnPercentageIncrease, TCMPhysicalAttributes_ORA::pnInitialTransactions,
  TCMPhysicalAttributes_ORA::pnMaxTransactions,    TCMPhysicalAttributes_ORA::pnInitialExtent,
  TCMPhysicalAttributes_ORA::pnNextExtent,         TCMPhysicalAttributes_ORA::pnMinExtent,
  TCMPhysicalAttributes_ORA::pnMaxExtent,          TCMPhysicalAttributes_ORA::pnFreelists,
  TCMPhysicalAttributes_ORA::pnFreelistGroups,     TCMPhysicalAttributes_ORA::pnBufferPool};

// Tells whether a number is one of the twelve storage values that TCMTable_ORA::fetchProperties
// puts into FPhysicalAttributesInfoDict. A storage property added there must also be added to the
// array, or SubObjectPropertyHandle will pass it over.
bool IsPhysicalAttributeRow(int32_t number)
{
  return std::find(std::begin(PhysicalAttributeRows), std::end(PhysicalAttributeRows), number) !=
         std::end(PhysicalAttributeRows);
}

// An empty string means that no overlay is wanted. Callers pass the comparison with
// OracleStatusValid, so "N/A" gets the error overlay just as "Invalid" does.
QString ErrorOverlay(bool valid) { return valid ? QString() : u"ERROR_OVERLAY_64"_s; }

// "A OR B" of the trigger's event flags in the order delete, insert, update.
QString OracleTriggerEvents(bool isDelete, bool isInsert, bool isUpdate)
{
  // Each set flag appends its word with a trailing " OR ", which saves working out which word
  // comes last.
  QString text;
  if (isDelete)
    text += u"DELETE OR "_s;
  if (isInsert)
    text += u"INSERT OR "_s;
  if (isUpdate)
    text += u"UPDATE OR "_s;
  // Cuts the four characters of the last " OR ". With delete and update set, "DELETE OR UPDATE OR
  // " becomes "DELETE OR UPDATE"; with no flag set the text stays empty.
  if (!text.isEmpty())
    text.chop(4);
  return text;
}

// The kind's property numbers.

const TCMSchemaNumbers OraSchemaNumbers{
  .SavedQueries = true,
  .Reports = true,
  .TableProfiles = true,
  .Lists =
    {
      {TCMSchemaList::Table, TCMSchema_ORA::pnTables},
      {TCMSchemaList::View, TCMSchema_ORA::pnViews},
      {TCMSchemaList::Function, TCMSchema_ORA::pnFunctions},
      {TCMSchemaList::DatabaseLink, TCMSchema_ORA::pnDatabaseLinks},
      {TCMSchemaList::Index, TCMSchema_ORA::pnIndexes},
      {TCMSchemaList::Java, TCMSchema_ORA::pnJavas},
      {TCMSchemaList::MaterializedView, TCMSchema_ORA::pnMaterializedViews},
      {TCMSchemaList::MaterializedViewLog, TCMSchema_ORA::pnMaterializedViewLogs},
      {TCMSchemaList::Package, TCMSchema_ORA::pnPackages},
      {TCMSchemaList::Sequence, TCMSchema_ORA::pnSequences},
      {TCMSchemaList::Synonym, TCMSchema_ORA::pnSynonyms},
      {TCMSchemaList::Trigger, TCMSchema_ORA::pnTriggers},
      {TCMSchemaList::Type, TCMSchema_ORA::pnTypes},
      {TCMSchemaList::XMLSchema, TCMSchema_ORA::pnXMLSchemas},
      {TCMSchemaList::RecycleBinObject, TCMSchema_ORA::pnRecycleBinObjects},
      {TCMSchemaList::TableImportProfile, TCMSchema_ORA::pnTableImportProfiles},
      {TCMSchemaList::TableExportProfile, TCMSchema_ORA::pnTableExportProfiles},
      {TCMSchemaList::ViewExportProfile, TCMSchema_ORA::pnViewExportProfiles},
      {TCMSchemaList::MaterializedViewExportProfile, TCMSchema_ORA::pnMaterializedViewExportProfiles},
      {TCMSchemaList::TableVGroup, TCMSchema_ORA::pnTableVirtualGroups},
      {TCMSchemaList::ViewVGroup, TCMSchema_ORA::pnViewVirtualGroups},
      {TCMSchemaList::FunctionVGroup, TCMSchema_ORA::pnFunctionVirtualGroups},
      {TCMSchemaList::IndexVGroup, TCMSchema_ORA::pnIndexVirtualGroups},
      {TCMSchemaList::TriggerVGroup, TCMSchema_ORA::pnTriggerVirtualGroups},
      {TCMSchemaList::MaterializedViewVGroup, TCMSchema_ORA::pnMaterializedViewVirtualGroups},
    },
};

// Handed to the base class by the TCMView_ORA constructor. Each key that the view kinds share is
// paired with the Oracle property number for it, so code written against the keys needs no Oracle
// numbers of its own.
const TCMViewNumbers OraViewNumbers{
  .VirtualGroup = TCMView_ORA::pnVirtualGroup,
  .Status = TCMView_ORA::pnStatus,
  .ConstraintType = TCMView_ORA::pnConstraintType,
  .Keys =
    {
      {vkComment, TCMView_ORA::pnComment},
      {vkDefinition, TCMView_ORA::pnDefinition},
      {vkTextLength, TCMView_ORA::pnTextLength},
      {vk_Type, TCMView_ORA::pnTypeText},
      {vkTypeLength, TCMView_ORA::pnTypeTextLength},
      {vkOIDText, TCMView_ORA::pnOIDText},
      {vkOIDTextLength, TCMView_ORA::pnOIDTextLength},
      {vkViewType, TCMView_ORA::pnViewType},
      {vkViewTypeOwner, TCMView_ORA::pnViewTypeOwner},
      {vkSuperviewName, TCMView_ORA::pnSuperviewName},
      {vkIsEditioningView, TCMView_ORA::pnIsEditioningView},
      {vkIsReadOnly, TCMView_ORA::pnIsReadOnly},
      {vkIsForceOnCreate, TCMView_ORA::pnIsForceOnCreate},
      {vkConstraintName, TCMView_ORA::pnConstraintName},
    },
};

// The same scheme for columns. The default value's type has a member of its own beside the key
// list, while the default value itself goes in under fkDefaultValue.
const TCMTableFieldNumbers OraTableFieldNumbers{
  .Names = {.Name = TCMTableField_ORA::pnName,
            .OldName = TCMTableField_ORA::pnOldName,
            .DisplayName = TCMTableField_ORA::pnDisplayName},
  .Keys = {{fkFieldType, TCMTableField_ORA::pnFieldType},
           {fkSize, TCMTableField_ORA::pnSize},
           {fkScale, TCMTableField_ORA::pnScale},
           {fkIsNullable, TCMTableField_ORA::pnIsNullable},
           {fkComment, TCMTableField_ORA::pnComment},
           {fkDefaultValue, TCMTableField_ORA::pnDefaultValue}},
  .DefaultValueType = TCMTableField_ORA::pnDefaultValueType,
};

// Both keys listed here are also registered as info rows in the TCMCheck_ORA constructor, so a new
// check property has to be entered in both places.
const TCMCheckNumbers OraCheckNumbers{
  .Names = {.Name = TCMCheck_ORA::pnName,
            .OldName = TCMCheck_ORA::pnOldName,
            .DisplayName = TCMCheck_ORA::pnDisplayName},
  .Keys = {{ckExpression, TCMCheck_ORA::pnExpression}, {ckIsEnabled, TCMCheck_ORA::pnIsEnabled}},
};

} // namespace

// The position in the array is the value of TCMTableType_ORA, so the words must stay in the order
// of that enum.
QString OracleTableTypeText(int32_t type)
{
  static const char* const names[] = {"Normal", "External", "Index Organized"};
  // The range test comes before the array is indexed, because callers pass a stored integer that
  // was cast to the enum unchecked. A value of 2 gives "Index Organized"; 3 or -1 gives an empty
  // string.
  return type >= 0 && type <= 2 ? QString::fromLatin1(names[type]) : QString();
}

QString OracleStatusText(int32_t status)
{
  static const char* const names[] = {"Valid", "Invalid", "N/A"};
  // The upper bound 2 belongs to the three words above; a fourth word would stay unreachable until
  // the bound is raised with it.
  return status >= 0 && status <= 2 ? QString::fromLatin1(names[status]) : QString();
}

QString OracleTriggerTargetText(int32_t type, const QString& owner, const QString& name)
{
  // A table trigger with owner HR and name EMP gives "HR.EMP". The parts are joined as they are,
  // without quoting, so the result is meant for display. Database triggers land in the default
  // branch, having neither owner nor table to show.
  switch (type) {
  case TriggerTypeTable_ORA:
  case TriggerTypeView_ORA:
    return owner + u'.' + name;
  case TriggerTypeSchema_ORA:
    return owner;
  default:
    return QString();
  }
}

// Schemas.

TCMSchema_ORA::TCMSchema_ORA() : TCMSchema(OraSchemaNumbers) {}

// Adds the current-user flag to what the base class fetches. TCMView_ORA::GetCanRename reads this
// cached flag and not the property, so views of a schema that has not been fetched yet count as
// not renamable.
void TCMSchema_ORA::fetchProperties()
{
  TCMSchema::fetchProperties();
  FIsCurrentUser_Cache = getIsCurrentUser();
}

// Physical attributes.

TCMPhysicalAttributes_ORA::TCMPhysicalAttributes_ORA()
{
  // The numbers go into base-class members because each kind numbers its properties differently;
  // the shared name accessors need them before the first read.
  FNamePropertyIndex = pnName;
  FDisplayNamePropertyIndex = pnDisplayName;
}

// Tables.

TCMTable_ORA::TCMTable_ORA()
{
  // Name numbers are filled in by a helper that takes the whole object; the virtual group number
  // is set separately.
  AssignNameNumbers(*this);
  FVirtualGroupPropertyIndex = pnVirtualGroup;
}

// Incompatibility is tested first and so wins over the status: an incompatible table gets 496 even
// when its status is not valid. Otherwise 461 stands for every status but Valid, and 455 for
// Valid.
int32_t TCMTable_ORA::GetRoleImageIndex()
{
  if (IsIncompatible())
    return 496;
  return FStatus_Cache != OracleStatusValid ? 461 : 455;
}

QString TCMTable_ORA::GetImage64OverlayStr() { return ErrorOverlay(FStatus_Cache == OracleStatusValid); }

// Reads the storage clause through a short-lived wrapper of the table's physical-attributes object
// and keeps the values as text. fetchProperties calls it, and the resulting strings are what
// FPhysicalAttributesInfoDict points to.
void TCMTable_ORA::FetchPhysicalAttributes()
{
  const std::unique_ptr<TCMBase> attributes(CreateCMBaseForHandle(PhysicalAttributes()));
  // Without a wrapper for the handle the method leaves every storage cache as it was: empty on a
  // first fetch, or holding the texts of an earlier one.
  if (!attributes)
    return;
  // Declared after the wrapper, so it is destroyed before it: the access ends while the object it
  // refers to still exists. It spans all the reads below.
  const TCMReadAccess access(*attributes);
  // Percentages, transactions and free lists are Integers; extents 64-bit.
  const auto integer = [&](int32_t property) { return QString::number(attributes->readInt(property, -1)); };
  // Extents need the 64-bit read; the plain integer read would not hold a size beyond 2147483647.
  // Both lambdas turn zero into "0", so a zero stays distinct from an empty cache.
  const auto extent = [&](int32_t property) { return QString::number(attributes->readInt64(property, -1)); };
  // The buffer pool is stored as a string already and needs no conversion.
  FBufferPool_Cache = attributes->readString(TCMPhysicalAttributes_ORA::pnBufferPool, -1);
  FInitialTransactions_Cache = integer(TCMPhysicalAttributes_ORA::pnInitialTransactions);
  FMaxTransactions_Cache = integer(TCMPhysicalAttributes_ORA::pnMaxTransactions);
  FInitialExtent_Cache = extent(TCMPhysicalAttributes_ORA::pnInitialExtent);
  FNextExtent_Cache = extent(TCMPhysicalAttributes_ORA::pnNextExtent);
  FMinExtent_Cache = extent(TCMPhysicalAttributes_ORA::pnMinExtent);
  FMaxExtent_Cache = extent(TCMPhysicalAttributes_ORA::pnMaxExtent);
  FPercentageIncrease_Cache = integer(TCMPhysicalAttributes_ORA::pnPercentageIncrease);
  FFreeLists_Cache = integer(TCMPhysicalAttributes_ORA::pnFreelists);
  FFreeListGroups_Cache = integer(TCMPhysicalAttributes_ORA::pnFreelistGroups);
  FPercentageFree_Cache = integer(TCMPhysicalAttributes_ORA::pnPercentageFree);
  FPercentageUsed_Cache = integer(TCMPhysicalAttributes_ORA::pnPercentageUsed);
}

// Works in two stages: first every cache is filled, then property numbers are tied to the
// addresses of the caches. A new property needs a read in the first stage and a row in the second,
// plus a case in formatToStringHandle if its raw value is not what should be shown.
void TCMTable_ORA::fetchProperties()
{
  TCMTable::fetchProperties();
  // The cast does not check the range, so an unknown number stays in the cache as it is;
  // OracleTableTypeText later turns it into an empty string.
  FTableType_Cache = static_cast<TCMTableType_ORA>(readInt(pnTableType, -1));
  FStatus_Cache = static_cast<TCMOracleStatus>(readInt(pnStatus, -1));
  FNumRows_Cache = readInt64(pnNumRows, -1);
  FHasLogging_Cache = static_cast<TCMOracleTriStateBool>(readInt(pnHasLogging, -1));
  FHasTableLock_Cache = readBool(pnHasTableLock, -1);
  FHasRowMovement_Cache = static_cast<TCMOracleTriStateBool>(readInt(pnHasRowMovement, -1));
  FCompression_Cache = readString(pnCompression, -1);
  FTablespaceName_Cache = readString(pnTablespaceName, -1);
  FClusterName_Cache = readString(pnClusterName, -1);
  FIOTName_Cache = readString(pnIOTName, -1);
  FIsBackedup_Cache = readBool(pnIsBackedUp, -1);
  FDegree_Cache = readInt64(pnDegree, -1);
  FInstances_Cache = readInt64(pnInstances, -1);
  FHasCache_Cache = static_cast<TCMOracleTriStateBool>(readInt(pnHasCache, -1));
  FLastAnalyzeTime_Cache = readString(pnLastAnalyzeTime, -1);
  FIsPartitioned_Cache = readBool(pnIsPartitioned, -1);
  FIOTType_Cache = readString(pnIOTType, -1);
  FIsTemporary_Cache = readBool(pnIsTemporary, -1);
  FIsGenerated_Cache = readBool(pnIsGenerated, -1);
  FIsSecondary_Cache = readBool(pnIsSecondary, -1);
  FIsNested_Cache = readBool(pnIsNested, -1);
  // Fills twelve caches from a different core object, whose property numbers have nothing to do
  // with those read around this call.
  FetchPhysicalAttributes();
  FIsMonitoring_Cache = readBool(pnIsMonitoring, -1);
  FClusterOwner_Cache = readString(pnClusterOwner, -1);
  FHasDependencies_Cache = readBool(pnHasDependencies, -1);
  FComment_Cache = Comment();
  FOwner_Cache = readString(pnOwner, -1);
  // Blocks to free-list blocks, numbered in a run.
  int64_t* const statistics[] = {&FBlocks_Cache,           &FEmptyBlocks_Cache, &FAvgSpace_Cache,
                                 &FChainCnt_Cache,         &FAvgRowLen_Cache,   &FAvgSpaceFreelistBlocks_Cache,
                                 &FNumFreelistBlocks_Cache};
  // Relies on the seven numbers from pnBlocks on being consecutive and in the order of the array:
  // i = 3 reads pnBlocks + 3 into FChainCnt_Cache. Inserting or moving a number within that run
  // would put values into the wrong caches without any compile error.
  for (int32_t i = 0; i < 7; ++i)
    *statistics[i] = readInt64(pnBlocks + i, -1);
  FSampleSize_Cache = readInt64(pnSampleSize, -1);
  FHaveUserStats_Cache = readBool(pnHasUserStats, -1);
  FUseGlobalStats_Cache = readBool(pnUseGlobalStats, -1);
  FDuration_Cache = readString(pnDuration, -1);
  FIsSkipCorrupt_Cache = readBool(pnIsSkipCorrupt, -1);
  FDropStatus_Cache = readString(pnDropStatus, -1);
  FObjectIDType_Cache = readString(pnObjectIDType, -1);
  FTableTypeOwner_Cache = readString(pnTableTypeOwner, -1);
  FTableTypeStr_Cache = readString(pnTableTypeStr, -1);
  FIsDropped_Cache = readBool(pnIsDropped, -1);
  FCompressFor_Cache = readString(pnCompressFor, -1);

  // Pairs each number with the address of a member, not with a copy, so a later fetch changes what
  // the rows show. The addresses lie inside this object, and the entries are therefore valid only
  // as long as it lives.
  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {pnVirtualGroup, &FVirtualGroupHandle_Cache},
    {pnOwner, &FOwner_Cache},
    {pnTableType, &FTableType_Cache},
    {pnStatus, &FStatus_Cache},
    {pnComment, &FComment_Cache},
    {pnTablespaceName, &FTablespaceName_Cache},
    {pnClusterName, &FClusterName_Cache},
    {pnClusterOwner, &FClusterOwner_Cache},
    {pnIOTName, &FIOTName_Cache},
    {pnIOTType, &FIOTType_Cache},
    {pnHasLogging, &FHasLogging_Cache},
    {pnIsBackedUp, &FIsBackedup_Cache},
    {pnNumRows, &FNumRows_Cache},
    {pnBlocks, &FBlocks_Cache},
    {pnEmptyBlocks, &FEmptyBlocks_Cache},
    {pnAvgSpace, &FAvgSpace_Cache},
    {pnChainCnt, &FChainCnt_Cache},
    {pnAvgRowLen, &FAvgRowLen_Cache},
    {pnAvgSpaceFreelistBlocks, &FAvgSpaceFreelistBlocks_Cache},
    {pnNumFreelistBlocks, &FNumFreelistBlocks_Cache},
    {pnDegree, &FDegree_Cache},
    {pnInstances, &FInstances_Cache},
    {pnHasCache, &FHasCache_Cache},
    {pnHasTableLock, &FHasTableLock_Cache},
    {pnSampleSize, &FSampleSize_Cache},
    {pnLastAnalyzeTime, &FLastAnalyzeTime_Cache},
    {pnIsPartitioned, &FIsPartitioned_Cache},
    {pnIsTemporary, &FIsTemporary_Cache},
    {pnIsSecondary, &FIsSecondary_Cache},
    {pnIsNested, &FIsNested_Cache},
    {pnIsMonitoring, &FIsMonitoring_Cache},
    {pnUseGlobalStats, &FUseGlobalStats_Cache},
    {pnHasUserStats, &FHaveUserStats_Cache},
    {pnDuration, &FDuration_Cache},
    {pnIsSkipCorrupt, &FIsSkipCorrupt_Cache},
    {pnHasRowMovement, &FHasRowMovement_Cache},
    {pnHasDependencies, &FHasDependencies_Cache},
    {pnCompression, &FCompression_Cache},
    {pnCompressFor, &FCompressFor_Cache},
    {pnDropStatus, &FDropStatus_Cache},
    {pnIsDropped, &FIsDropped_Cache},
    {pnIsGenerated, &FIsGenerated_Cache},
    {pnObjectIDType, &FObjectIDType_Cache},
    {pnTableTypeOwner, &FTableTypeOwner_Cache},
    {pnTableTypeStr, &FTableTypeStr_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
  using Attributes = TCMPhysicalAttributes_ORA;
  // These numbers come from the enum of another class and may coincide with the table's own, so
  // they go into a dictionary of their own.
  const std::pair<int32_t, TCMFieldPointer> storage[] = {
    {Attributes::pnPercentageFree, &FPercentageFree_Cache},
    {Attributes::pnPercentageUsed, &FPercentageUsed_Cache},
    {Attributes::pnPercentageIncrease, &FPercentageIncrease_Cache},
    {Attributes::pnInitialTransactions, &FInitialTransactions_Cache},
    {Attributes::pnMaxTransactions, &FMaxTransactions_Cache},
    {Attributes::pnInitialExtent, &FInitialExtent_Cache},
    {Attributes::pnNextExtent, &FNextExtent_Cache},
    {Attributes::pnMinExtent, &FMinExtent_Cache},
    {Attributes::pnMaxExtent, &FMaxExtent_Cache},
    {Attributes::pnFreelists, &FFreeLists_Cache},
    {Attributes::pnFreelistGroups, &FFreeListGroups_Cache},
    {Attributes::pnBufferPool, &FBufferPool_Cache},
  };
  for (const auto& [number, field] : storage)
    addObjectCustomInfoDict(number, field, FPhysicalAttributesInfoDict);
}

// Supplies the wording for properties whose cache is a handle, an enum or a flag with its own pair
// of words. The pointer argument is ignored and the caches are read directly. A result of false
// leaves HandledString untouched and says that the number has no special wording here.
bool TCMTable_ORA::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnVirtualGroup:
    // The cache holds a handle, which would mean nothing to a reader, so the name of the object
    // behind it is looked up at the time of the call.
    HandledString = GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache);
    return true;
  case pnTableType:
    HandledString = OracleTableTypeText(FTableType_Cache);
    return true;
  case pnStatus:
    HandledString = OracleStatusText(FStatus_Cache);
    return true;
  case pnHasLogging:
    HandledString = YesNoText(IsTriStateYes(FHasLogging_Cache));
    return true;
  case pnHasCache:
    HandledString = YesNoText(IsTriStateYes(FHasCache_Cache));
    return true;
  // The only one of the seven block statistics that is turned into text here; the others fall
  // through to the default branch.
  case pnChainCnt:
    HandledString = QString::number(FChainCnt_Cache);
    return true;
  case pnHasTableLock:
    HandledString = EnabledDisabledText(FHasTableLock_Cache);
    return true;
  case pnIsSkipCorrupt:
    HandledString = EnabledDisabledText(FIsSkipCorrupt_Cache);
    return true;
  case pnHasDependencies:
    HandledString = EnabledDisabledText(FHasDependencies_Cache);
    return true;
  // A three-state value with the Enabled/Disabled pair: it is reduced to a bool first, so Default
  // reads like No.
  case pnHasRowMovement:
    HandledString = EnabledDisabledText(IsTriStateYes(FHasRowMovement_Cache));
    return true;
  default:
    return false;
  }
}

// Gives the text of a property that belongs to an object within the table. The base class answers
// first, and a storage value then replaces its text.
bool TCMTable_ORA::SubObjectPropertyHandle(int32_t objectEnum, int32_t SubObjectIdentifer, QString& HandledString)
{
  TCMTable::SubObjectPropertyHandle(objectEnum, SubObjectIdentifer, HandledString);
  // Both tests are needed: the number alone could also belong to another kind of sub-object, and
  // the kind alone would let through numbers that are not storage rows. If the entry does not
  // point to a QString, the text from the base call stands.
  if (SubObjectIdentifer == int32_t(TCMObjectType::PhysicalAttributes_ORA) && IsPhysicalAttributeRow(objectEnum))
    if (const QString* text = FPhysicalAttributesInfoDict.value(objectEnum).As<QString>())
      HandledString = *text;
  // The result is true for every number, whether or not a storage text was found, and the base
  // call's own result is not passed on.
  return true;
}

// An incompatible table adds no lines at all, so the caller's list stays as it was.
void TCMTable_ORA::getObjectInfo(TCMInfoLines& AInfo)
{
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

// Answers from the caches alone, except for the group name, which is looked up by handle. A column
// that does not belong to Oracle tables gives nullopt, which is different from a column whose text
// is empty.
std::optional<TCMColumnValue> TCMTable_ORA::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTableGroupORA:
    return TextColumnValue(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loTableRowsORA:
    return TextColumnValue(QString::number(FNumRows_Cache));
  case loTableTypeORA:
    return TextColumnValue(OracleTableTypeText(FTableType_Cache));
  case loTableOraStatusORA:
    return TextColumnValue(OracleStatusText(FStatus_Cache));
  // Uses the same text functions as formatToStringHandle, so list and info panel agree; a change
  // of wording in one place has to be made in the other too.
  case loTableLoggingORA:
    return TextColumnValue(YesNoText(IsTriStateYes(FHasLogging_Cache)));
  case loTableTableLockORA:
    return TextColumnValue(EnabledDisabledText(FHasTableLock_Cache));
  case loTableRowMovementORA:
    return TextColumnValue(EnabledDisabledText(IsTriStateYes(FHasRowMovement_Cache)));
  case loTableCompressionORA:
    return TextColumnValue(FCompression_Cache);
  case loTableTablespaceNameORA:
    return TextColumnValue(FTablespaceName_Cache);
  case loTableClusterNameORA:
    return TextColumnValue(FClusterName_Cache);
  case loTableIOTNameORA:
    return TextColumnValue(FIOTName_Cache);
  case loTableLastAnalyzedORA:
    return TextColumnValue(FLastAnalyzeTime_Cache);
  case loTableIOTTypeORA:
    return TextColumnValue(FIOTType_Cache);
  case loTableBufferPoolORA:
    return TextColumnValue(FBufferPool_Cache);
  case loTableClusterOwnerORA:
    return TextColumnValue(FClusterOwner_Cache);
  case loTableCommentORA:
    return TextColumnValue(FComment_Cache);
  case loTableBackedUpORA:
    return TextColumnValue(YesNoText(FIsBackedup_Cache));
  case loTablePartitionedORA:
    return TextColumnValue(YesNoText(FIsPartitioned_Cache));
  case loTableTemporaryORA:
    return TextColumnValue(YesNoText(FIsTemporary_Cache));
  case loTableGeneratedORA:
    return TextColumnValue(YesNoText(FIsGenerated_Cache));
  case loTableSecondaryORA:
    return TextColumnValue(YesNoText(FIsSecondary_Cache));
  case loTableNestedORA:
    return TextColumnValue(YesNoText(FIsNested_Cache));
  case loTableMonitoringORA:
    return TextColumnValue(YesNoText(FIsMonitoring_Cache));
  case loTableDegreeORA:
    return TextColumnValue(QString::number(FDegree_Cache));
  case loTableInstancesORA:
    return TextColumnValue(QString::number(FInstances_Cache));
  case loTableCacheORA:
    return TextColumnValue(YesNoText(IsTriStateYes(FHasCache_Cache)));
  case loTableDependenciesORA:
    return TextColumnValue(EnabledDisabledText(FHasDependencies_Cache));
  default:
    return std::nullopt;
  }
}

// Views.

TCMView_ORA::TCMView_ORA() : TCMColumnsOfKind(OraViewNumbers) {}

// Reads no property itself: after the base call it only ties the Oracle numbers to caches
// inherited from the base classes.
void TCMView_ORA::fetchProperties()
{
  TCMView::fetchProperties();
  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {pnStatus, &FStatus_Cache},
    {pnComment, &FComment_Cache},
    {pnDefinition, &FDefinition_Cache},
    {pnTextLength, &FTextLength_Cache},
    {pnTypeText, &F_Type_Cache},
    {pnTypeTextLength, &FTypeLength_Cache},
    {pnOIDText, &FOIDText_Cache},
    {pnOIDTextLength, &FOIDTextLength_Cache},
    {pnViewType, &FViewType_Cache},
    {pnViewTypeOwner, &FViewTypeOwner_Cache},
    {pnSuperviewName, &FSuperviewName_Cache},
    {pnIsEditioningView, &FIsEditioningView_Cache},
    {pnIsReadOnly, &FIsReadOnly_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
}

// The status is the one view property that needs words here; for any other number the method
// returns false and leaves the string alone.
bool TCMView_ORA::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum != pnStatus)
    return false;
  HandledString = OracleStatusText(FStatus_Cache);
  return true;
}

void TCMView_ORA::getObjectInfo(TCMInfoLines& AInfo)
{
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

QString TCMView_ORA::GetImage64OverlayStr() { return ErrorOverlay(FStatus_Cache == OracleStatusValid); }

bool TCMView_ORA::GetCanRename()
{
  // The cast gives null both when there is no wrapper and when the wrapper is of another kind;
  // either way renaming is refused. The flag is the one cached by TCMSchema_ORA::fetchProperties.
  const auto* schema = dynamic_cast<TCMSchema_ORA*>(ObtainCMBase(GetCCSchema(), false));
  return schema && schema->FIsCurrentUser_Cache;
}

// Works from the caches like the table's method, with nullopt for columns that Oracle views do not
// have.
std::optional<TCMColumnValue> TCMView_ORA::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loViewOraStatusORA:
    return TextColumnValue(OracleStatusText(FStatus_Cache));
  case loViewSuperviewNameORA:
    return TextColumnValue(FSuperviewName_Cache);
  case loViewTypeTextORA:
    return TextColumnValue(F_Type_Cache);
  case loViewOIDTextORA:
    return TextColumnValue(FOIDText_Cache);
  case loViewViewTypeOwnerORA:
    return TextColumnValue(FViewTypeOwner_Cache);
  case loViewViewTypeORA:
    return TextColumnValue(FViewType_Cache);
  case loViewCommentORA:
    return TextColumnValue(FComment_Cache);
  case loViewTypeTextLengthORA:
    // Carries the number along with its text, so a length of 120 yields "120" and 120. Compared as
    // text, "120" would come before "20"; the numeric part avoids that.
    return TCMColumnValue{QString::number(FTypeLength_Cache), qlonglong(FTypeLength_Cache)};
  case loViewOIDTextLengthORA:
    return TCMColumnValue{QString::number(FOIDTextLength_Cache), qlonglong(FOIDTextLength_Cache)};
  default:
    return std::nullopt;
  }
}

// Columns.

TCMTableField_ORA::TCMTableField_ORA() : TCMTableFieldWithDefault(OraTableFieldNumbers) {}

// Index columns and ordering references.

TCMIndexField_ORA::TCMIndexField_ORA()
{
  // Index columns get a name and a display name number here, but no number for an old name as
  // triggers do.
  FNamePropertyIndex = pnName;
  FDisplayNamePropertyIndex = pnDisplayName;
}

TCMTriggerOrderingReference_ORA::TCMTriggerOrderingReference_ORA()
{
  // The accessors in the base class read and write through these two indexes, which hold -1 until
  // this constructor has run.
  FSchemaNamePropertyIndex = pnSchemaName;
  FTriggerNamePropertyIndex = pnTriggerName;
}

// Triggers.

TCMTrigger_ORA::TCMTrigger_ORA()
{
  // Triggers list their numbers one by one, including the old name and the virtual group that
  // fetchProperties later reads through GetVirtualGroupHandle.
  FNamePropertyIndex = pnName;
  FOldNamePropertyIndex = pnOldName;
  FDisplayNamePropertyIndex = pnDisplayName;
  FVirtualGroupPropertyIndex = pnVirtualGroup;
}

// The property number selects the word list and the second argument the word in it. pnOrdering
// with 2 gives "Follows"; with 0, or with 3, it gives an empty string. A property number without a
// word list also gives an empty string.
QString TCMTrigger_ORA::enumToString(int32_t objectEnum, int32_t convertEnum)
{
  // The order in these arrays follows the values of the matching enums in the header, and the
  // bounds in the cases below follow the array lengths; all three have to change together.
  static const char* const types[] = {"TABLE", "VIEW", "SCHEMA", "DATABASE"};
  static const char* const orderings[] = {"", "Precedes", "Follows"};
  static const char* const editions[] = {"", "Forward", "Reverse"};
  switch (objectEnum) {
  case pnStatus:
    return OracleStatusText(convertEnum);
  case pnTriggerType:
    return convertEnum >= 0 && convertEnum <= 3 ? QString::fromLatin1(types[convertEnum]) : QString();
  case pnOrdering:
    return convertEnum >= 0 && convertEnum <= 2 ? QString::fromLatin1(orderings[convertEnum]) : QString();
  case pnEdition:
    return convertEnum >= 0 && convertEnum <= 2 ? QString::fromLatin1(editions[convertEnum]) : QString();
  default:
    return QString();
  }
}

QString TCMTrigger_ORA::UpdateColumnsString()
{
  // The joining is left to the core library, which gets the trigger's handle, the list's number
  // and the server version. JoinedTexts, by contrast, joins plain string lists in this class.
  return CCDeverir->designFormObtainConcatedPropertiesString(FCCHandle, pnUpdateColumns, GetServerVersion());
}

QString TCMTrigger_ORA::OrderingReferencesString()
{
  return CCDeverir->designFormObtainConcatedPropertiesString(FCCHandle, pnOrderingReferences, GetServerVersion());
}

// Creates the entry in the trigger's list first and then fills it through a temporary wrapper. The
// wrapper goes away on return. FOrderingReferencesString_Cache is not touched, so the displayed
// text changes only with the next fetchProperties.
void TCMTrigger_ORA::addOrderingReference(const QString& schemaName, const QString& triggerName)
{
  TCMTriggerOrderingReference_ORA reference;
  reference.setCCHandle(insertNewObject(pnOrderingReferences, TCMObjectType::TriggerOrderingReference_ORA, -1));
  // Taken after the handle has been set, so that it refers to the new entry, and held over both
  // writes. It is destroyed before the wrapper because it was declared later.
  const TCMUnsafeAccess access(reference);
  reference.SetSchemaName(schemaName);
  reference.SetTriggerName(triggerName);
}

// Like adding an entry, this leaves the cached display string as it was until the next fetch.
void TCMTrigger_ORA::removeAllOrderingReferences() { removeAllObjects(pnOrderingReferences, true); }

// Joins a list property of strings with " OR ": the entries CREATE and ALTER give "CREATE OR
// ALTER", a single entry stands alone, and an empty list gives an empty string. Here readString
// takes the position in the list, where single-valued properties pass -1.
QString TCMTrigger_ORA::JoinedTexts(int32_t list)
{
  QStringList items;
  const uint32_t count = readListCount(list);
  for (uint32_t i = 0; i < count; ++i)
    items.append(readString(list, i));
  return items.join(u" OR "_s);
}

// Does not call a base fetchProperties, so the name, display name and group are read here as well.
// The reads come first, then the registration of the cache addresses, as for tables.
void TCMTrigger_ORA::fetchProperties()
{
  FName_Cache = GetName();
  FDisplayName_Cache = GetDisplayName();
  FVirtualGroupHandle_Cache = GetVirtualGroupHandle();
  FStatus_Cache = static_cast<TCMOracleStatus>(readInt(pnStatus, -1));
  FOwner_Cache = readString(pnOwner, -1);
  FDebug_Cache = readBool(pnDebug, -1);
  FType_Cache = static_cast<TCMTriggerType_ORA>(readInt(pnTriggerType, -1));
  FFireTime_Cache = static_cast<TCMTriggerFireTime_ORA>(readInt(pnFireTime, -1));
  FFireDisplay_Cache = readString(pnFireDisplay, -1);
  FIsDeleteEvent_Cache = readBool(pnIsDeleteEvent, -1);
  FIsInsertEvent_Cache = readBool(pnIsInsertEvent, -1);
  FIsUpdateEvent_Cache = readBool(pnIsUpdateEvent, -1);
  FUpdateColumnsString_Cache = UpdateColumnsString();
  // Must come after the three event flags have been read, since it builds the text from their
  // caches and not from the properties.
  FTriggerEventsString_Cache = OracleTriggerEvents(FIsDeleteEvent_Cache, FIsInsertEvent_Cache, FIsUpdateEvent_Cache);
  FDDLEventsString_Cache = JoinedTexts(pnDDLEvents);
  FDatabaseEventsString_Cache = JoinedTexts(pnDatabaseEvents);
  FTableOwner_Cache = readString(pnTableOwner, -1);
  FTableName_Cache = readString(pnTableName, -1);
  FNestedColumnName_Cache = readString(pnNestedColumnName, -1);
  FReferencingOld_Cache = readString(pnReferencingOld, -1);
  FReferencingNew_Cache = readString(pnReferencingNew, -1);
  FReferencingParent_Cache = readString(pnReferencingParent, -1);
  FForEach_Cache = static_cast<TCMTriggerForEach_ORA>(readInt(pnForEach, -1));
  FCondition_Cache = readString(pnCondition, -1);
  FDefinition_Cache = readString(pnDefinition, -1);
  FActionType_Cache = readString(pnActionType, -1);
  FDescription_Cache = readString(pnDescription, -1);
  FIsCompound_Cache = readBool(pnIsCompound, -1);
  FOrdering_Cache = static_cast<TCMTriggerOrdering_ORA>(readInt(pnOrdering, -1));
  FOrderingReferencesString_Cache = OrderingReferencesString();
  FIsEnable_Cache = readBool(pnIsEnable, -1);
  FEdition_Cache = static_cast<TCMTriggerEdition_ORA>(readInt(pnEdition, -1));
  // The rows for pnTriggerType and pnTarget point to the same cache; formatToStringHandle tells
  // them apart by number. The three event flags have no rows of their own and appear only as the
  // combined text under pnTriggerEvents. The fire time and for-each values are cached without a
  // row.
  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {pnStatus, &FStatus_Cache},
    {pnOwner, &FOwner_Cache},
    {pnTriggerType, &FType_Cache},
    {pnFireDisplay, &FFireDisplay_Cache},
    {pnUpdateColumns, &FUpdateColumnsString_Cache},
    {pnTableOwner, &FTableOwner_Cache},
    {pnTableName, &FTableName_Cache},
    {pnNestedColumnName, &FNestedColumnName_Cache},
    {pnReferencingOld, &FReferencingOld_Cache},
    {pnReferencingNew, &FReferencingNew_Cache},
    {pnReferencingParent, &FReferencingParent_Cache},
    {pnDDLEvents, &FDDLEventsString_Cache},
    {pnDatabaseEvents, &FDatabaseEventsString_Cache},
    {pnCondition, &FCondition_Cache},
    {pnDefinition, &FDefinition_Cache},
    {pnActionType, &FActionType_Cache},
    {pnDescription, &FDescription_Cache},
    {pnIsCompound, &FIsCompound_Cache},
    {pnOrdering, &FOrdering_Cache},
    {pnOrderingReferences, &FOrderingReferencesString_Cache},
    {pnIsEnable, &FIsEnable_Cache},
    {pnEdition, &FEdition_Cache},
    {pnTarget, &FType_Cache},
    {pnTriggerEvents, &FTriggerEventsString_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
}

// Turns the enum rows into words through enumToString, so that they match the list columns. Texts
// such as the definition or the condition return false, their caches being strings already.
bool TCMTrigger_ORA::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnStatus:
    HandledString = enumToString(pnStatus, FStatus_Cache);
    return true;
  case pnTriggerType:
    HandledString = enumToString(pnTriggerType, FType_Cache);
    return true;
  case pnOrdering:
    HandledString = enumToString(pnOrdering, FOrdering_Cache);
    return true;
  case pnEdition:
    HandledString = enumToString(pnEdition, FEdition_Cache);
    return true;
  case pnIsEnable:
    HandledString = EnabledDisabledText(FIsEnable_Cache);
    return true;
  // The registered cache holds just the trigger type; the shown target is put together from type,
  // table owner and table name. A schema trigger shows the owner alone, a database trigger
  // nothing.
  case pnTarget:
    HandledString = OracleTriggerTargetText(FType_Cache, FTableOwner_Cache, FTableName_Cache);
    return true;
  default:
    return false;
  }
}

QString TCMTrigger_ORA::GetImage64OverlayStr() { return ErrorOverlay(FStatus_Cache == OracleStatusValid); }

// The answer depends on the server's provider, not on the trigger or its schema as it does for
// views.
bool TCMTrigger_ORA::GetCanRename()
{
  const auto* server = dynamic_cast<TCMServer*>(ObtainCMBase(GetCCServer(), false));
  // With no server wrapper to ask, renaming is allowed, the reverse of the choice made for views
  // without a schema wrapper.
  if (!server)
    return true;
  // The two OceanBase providers in Oracle mode.
  return server->FServiceProvider_Cache != 3 && server->FServiceProvider_Cache != 4;
}

// Type, status and target go through the same functions as the info rows. The fire column shows
// the text read from pnFireDisplay and not the FFireTime_Cache enum.
std::optional<TCMColumnValue> TCMTrigger_ORA::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTriggerTypeORA:
    return TextColumnValue(enumToString(pnTriggerType, FType_Cache));
  case loTriggerOraStatusORA:
    return TextColumnValue(enumToString(pnStatus, FStatus_Cache));
  case loTriggerDebugORA:
    return TextColumnValue(YesNoText(FDebug_Cache));
  case loTriggerTargetORA:
    return TextColumnValue(OracleTriggerTargetText(FType_Cache, FTableOwner_Cache, FTableName_Cache));
  case loTriggerFireORA:
    return TextColumnValue(FFireDisplay_Cache);
  case loTriggerActionTypeORA:
    return TextColumnValue(FActionType_Cache);
  case loTriggerEnabledORA:
    return TextColumnValue(EnabledDisabledText(FIsEnable_Cache));
  case loTriggerTableSchemaORA:
    return TextColumnValue(FTableOwner_Cache);
  case loTriggerTableNameORA:
    return TextColumnValue(FTableName_Cache);
  case loTriggerNestedColumnORA:
    return TextColumnValue(FNestedColumnName_Cache);
  case loTriggerRefOldORA:
    return TextColumnValue(FReferencingOld_Cache);
  case loTriggerRefNewORA:
    return TextColumnValue(FReferencingNew_Cache);
  case loTriggerRefParentORA:
    return TextColumnValue(FReferencingParent_Cache);
  default:
    return std::nullopt;
  }
}

// Checks.

TCMCheck_ORA::TCMCheck_ORA() : TCMCheck(OraCheckNumbers)
{
  // Registered once at construction and not on each fetch. This works because only addresses are
  // stored: the members belong to the base class, which is complete by now, and values written to
  // them later are seen through the pointers.
  addObjectInfoDict(pnExpression, &FExpression_Cache);
  addObjectInfoDict(pnIsEnabled, &FIsEnabled_Cache);
}
