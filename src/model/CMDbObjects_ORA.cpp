#include "model/CMDbObjects_ORA.h"

#include "model/CMBaseCreation.h"
#include "model/CMObjectType.h"
#include "model/CMServer.h"

#include "engine/CCDeverir.h"

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

TCMColumnValue OraText(const QString& text) { return {text, text}; }

bool IsTriStateYes(TCMOracleTriStateBool value) { return value == OracleTriStateBoolYes; }

// Physical-attribute numbers whose texts the table keeps.
constexpr int32_t PhysicalAttributeRows[] = {2, 3, 4, 5, 6, 7, 9, 11, 13, 18, 19, 23};

bool IsPhysicalAttributeRow(int32_t number)
{
  return std::find(std::begin(PhysicalAttributeRows), std::end(PhysicalAttributeRows), number) !=
         std::end(PhysicalAttributeRows);
}

QString ErrorOverlay(bool valid) { return valid ? QString() : u"ERROR_OVERLAY_64"_s; }

// "A OR B" of the trigger's event flags in the order delete, insert, update.
QString OracleTriggerEvents(bool isDelete, bool isInsert, bool isUpdate)
{
  QString text;
  if (isDelete)
    text += u"DELETE OR "_s;
  if (isInsert)
    text += u"INSERT OR "_s;
  if (isUpdate)
    text += u"UPDATE OR "_s;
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
      {TCMSchemaList::Table, 13},
      {TCMSchemaList::View, 14},
      {TCMSchemaList::Function, 15},
      {TCMSchemaList::DatabaseLink, 16},
      {TCMSchemaList::Index, 17},
      {TCMSchemaList::Java, 18},
      {TCMSchemaList::MaterializedView, 19},
      {TCMSchemaList::MaterializedViewLog, 20},
      {TCMSchemaList::Package, 21},
      {TCMSchemaList::Sequence, 22},
      {TCMSchemaList::Synonym, 23},
      {TCMSchemaList::Trigger, 24},
      {TCMSchemaList::Type, 25},
      {TCMSchemaList::XMLSchema, 26},
      {TCMSchemaList::RecycleBinObject, 27},
      {TCMSchemaList::TableImportProfile, 28},
      {TCMSchemaList::TableExportProfile, 29},
      {TCMSchemaList::ViewExportProfile, 30},
      {TCMSchemaList::MaterializedViewExportProfile, 31},
      {TCMSchemaList::TableVGroup, 32},
      {TCMSchemaList::ViewVGroup, 33},
      {TCMSchemaList::FunctionVGroup, 34},
      {TCMSchemaList::IndexVGroup, 35},
      {TCMSchemaList::TriggerVGroup, 36},
      {TCMSchemaList::MaterializedViewVGroup, 37},
    },
};

const TCMViewNumbers OraViewNumbers{
  .VirtualGroup = 3,
  .Status = 4,
  .ConstraintType = 19,
  .Keys =
    {
      {vkComment, 5},
      {vkDefinition, 6},
      {vkTextLength, 7},
      {vk_Type, 8},
      {vkTypeLength, 9},
      {vkOIDText, 10},
      {vkOIDTextLength, 11},
      {vkViewType, 12},
      {vkViewTypeOwner, 13},
      {vkSuperviewName, 14},
      {vkIsEditioningView, 15},
      {vkIsReadOnly, 16},
      {vkIsForceOnCreate, 17},
      {vkConstraintName, 18},
    },
};

const TCMTableFieldNumbers OraTableFieldNumbers{
  .Names = {.Name = 0, .OldName = 2, .DisplayName = 1},
  .Keys = {{fkFieldType, 3}, {fkSize, 4}, {fkScale, 5}, {fkIsNullable, 6}, {fkComment, 7}, {fkDefaultValue, 8}},
  .DefaultValueType = 9,
};

const TCMCheckNumbers OraCheckNumbers{
  .Names = {.Name = 0, .OldName = 2, .DisplayName = 1},
  .Keys = {{ckExpression, 3}, {ckIsEnabled, 4}},
};

} // namespace

QString OracleTableTypeText(int32_t type)
{
  static const char* const names[] = {"Normal", "External", "Index Organized"};
  return type >= 0 && type <= 2 ? QString::fromLatin1(names[type]) : QString();
}

QString OracleStatusText(int32_t status)
{
  static const char* const names[] = {"Valid", "Invalid", "N/A"};
  return status >= 0 && status <= 2 ? QString::fromLatin1(names[status]) : QString();
}

QString OracleTriggerTargetText(int32_t type, const QString& owner, const QString& name)
{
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

void TCMSchema_ORA::fetchProperties()
{
  TCMSchema::fetchProperties();
  FIsCurrentUser_Cache = getIsCurrentUser();
}

// Physical attributes.

TCMPhysicalAttributes_ORA::TCMPhysicalAttributes_ORA()
{
  FNamePropertyIndex = 0;
  FDisplayNamePropertyIndex = 1;
}

// Tables.

TCMTable_ORA::TCMTable_ORA()
{
  AssignNameNumbers(*this);
  FVirtualGroupPropertyIndex = 3;
}

int32_t TCMTable_ORA::GetRoleImageIndex()
{
  if (IsIncompatible())
    return 496;
  return FStatus_Cache != OracleStatusValid ? 461 : 455;
}

QString TCMTable_ORA::GetImage64OverlayStr() { return ErrorOverlay(FStatus_Cache == OracleStatusValid); }

void TCMTable_ORA::FetchPhysicalAttributes()
{
  const std::unique_ptr<TCMBase> attributes(CreateCMBaseForHandle(PhysicalAttributes()));
  if (!attributes)
    return;
  const TCMReadAccess access(*attributes);
  // Percentages, transactions and free lists are Integers; extents 64-bit.
  const auto integer = [&](int32_t property) { return QString::number(attributes->readInt(property, -1)); };
  const auto extent = [&](int32_t property) { return QString::number(attributes->readInt64(property, -1)); };
  FBufferPool_Cache = attributes->readString(23, -1);
  FInitialTransactions_Cache = integer(5);
  FMaxTransactions_Cache = integer(6);
  FInitialExtent_Cache = extent(7);
  FNextExtent_Cache = extent(9);
  FMinExtent_Cache = extent(11);
  FMaxExtent_Cache = extent(13);
  FPercentageIncrease_Cache = integer(4);
  FFreeLists_Cache = integer(18);
  FFreeListGroups_Cache = integer(19);
  FPercentageFree_Cache = integer(2);
  FPercentageUsed_Cache = integer(3);
}

void TCMTable_ORA::fetchProperties()
{
  TCMBase::fetchProperties();
  FTableType_Cache = static_cast<TCMTableType_ORA>(readInt(12, -1));
  FStatus_Cache = static_cast<TCMOracleStatus>(readInt(13, -1));
  FNumRows_Cache = readInt64(23, -1);
  FHasLogging_Cache = static_cast<TCMOracleTriStateBool>(readInt(21, -1));
  FHasTableLock_Cache = readBool(35, -1);
  FHasRowMovement_Cache = static_cast<TCMOracleTriStateBool>(readInt(47, -1));
  FCompression_Cache = readString(49, -1);
  FTablespaceName_Cache = readString(15, -1);
  FClusterName_Cache = readString(16, -1);
  FIOTName_Cache = readString(18, -1);
  FIsBackedup_Cache = readBool(22, -1);
  FDegree_Cache = readInt64(32, -1);
  FInstances_Cache = readInt64(33, -1);
  FHasCache_Cache = static_cast<TCMOracleTriStateBool>(readInt(34, -1));
  FLastAnalyzeTime_Cache = readString(37, -1);
  FIsPartitioned_Cache = readBool(38, -1);
  FIOTType_Cache = readString(19, -1);
  FIsTemporary_Cache = readBool(39, -1);
  FIsGenerated_Cache = readBool(53, -1);
  FIsSecondary_Cache = readBool(40, -1);
  FIsNested_Cache = readBool(41, -1);
  FetchPhysicalAttributes();
  FIsMonitoring_Cache = readBool(42, -1);
  FClusterOwner_Cache = readString(17, -1);
  FHasDependencies_Cache = readBool(48, -1);
  FComment_Cache = Comment();
  FOwner_Cache = readString(11, -1);
  int64_t* const statistics[] = {&FBlocks_Cache,        &FEmptyBlocks_Cache,       &FAvgSpace_Cache,
                                 &FChainCnt_Cache,      &FAvgRowLen_Cache,         &FAvgSpaceFreelistBlocks_Cache,
                                 &FNumFreelistBlocks_Cache};
  for (int32_t i = 0; i < 7; ++i)
    *statistics[i] = readInt64(24 + i, -1);
  FSampleSize_Cache = readInt64(36, -1);
  FHaveUserStats_Cache = readBool(44, -1);
  FUseGlobalStats_Cache = readBool(43, -1);
  FDuration_Cache = readString(45, -1);
  FIsSkipCorrupt_Cache = readBool(46, -1);
  FDropStatus_Cache = readString(51, -1);
  FObjectIDType_Cache = readString(54, -1);
  FTableTypeOwner_Cache = readString(55, -1);
  FTableTypeStr_Cache = readString(56, -1);
  FIsDropped_Cache = readBool(52, -1);
  FCompressFor_Cache = readString(50, -1);

  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {3, &FVirtualGroupHandle_Cache},
    {11, &FOwner_Cache},
    {12, &FTableType_Cache},
    {13, &FStatus_Cache},
    {14, &FComment_Cache},
    {15, &FTablespaceName_Cache},
    {16, &FClusterName_Cache},
    {17, &FClusterOwner_Cache},
    {18, &FIOTName_Cache},
    {19, &FIOTType_Cache},
    {21, &FHasLogging_Cache},
    {22, &FIsBackedup_Cache},
    {23, &FNumRows_Cache},
    {24, &FBlocks_Cache},
    {25, &FEmptyBlocks_Cache},
    {26, &FAvgSpace_Cache},
    {27, &FChainCnt_Cache},
    {28, &FAvgRowLen_Cache},
    {29, &FAvgSpaceFreelistBlocks_Cache},
    {30, &FNumFreelistBlocks_Cache},
    {32, &FDegree_Cache},
    {33, &FInstances_Cache},
    {34, &FHasCache_Cache},
    {35, &FHasTableLock_Cache},
    {36, &FSampleSize_Cache},
    {37, &FLastAnalyzeTime_Cache},
    {38, &FIsPartitioned_Cache},
    {39, &FIsTemporary_Cache},
    {40, &FIsSecondary_Cache},
    {41, &FIsNested_Cache},
    {42, &FIsMonitoring_Cache},
    {43, &FUseGlobalStats_Cache},
    {44, &FHaveUserStats_Cache},
    {45, &FDuration_Cache},
    {46, &FIsSkipCorrupt_Cache},
    {47, &FHasRowMovement_Cache},
    {48, &FHasDependencies_Cache},
    {49, &FCompression_Cache},
    {50, &FCompressFor_Cache},
    {51, &FDropStatus_Cache},
    {52, &FIsDropped_Cache},
    {53, &FIsGenerated_Cache},
    {54, &FObjectIDType_Cache},
    {55, &FTableTypeOwner_Cache},
    {56, &FTableTypeStr_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
  const std::pair<int32_t, TCMFieldPointer> storage[] = {
    {2, &FPercentageFree_Cache},     {3, &FPercentageUsed_Cache}, {4, &FPercentageIncrease_Cache},
    {5, &FInitialTransactions_Cache}, {6, &FMaxTransactions_Cache}, {7, &FInitialExtent_Cache},
    {9, &FNextExtent_Cache},          {11, &FMinExtent_Cache},     {13, &FMaxExtent_Cache},
    {18, &FFreeLists_Cache},          {19, &FFreeListGroups_Cache}, {23, &FBufferPool_Cache},
  };
  for (const auto& [number, field] : storage)
    addObjectCustomInfoDict(number, field, FPhysicalAttributesInfoDict);
}

bool TCMTable_ORA::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case 3:
    HandledString = GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache);
    return true;
  case 12:
    HandledString = OracleTableTypeText(FTableType_Cache);
    return true;
  case 13:
    HandledString = OracleStatusText(FStatus_Cache);
    return true;
  case 21:
    HandledString = YesNoText(IsTriStateYes(FHasLogging_Cache));
    return true;
  case 34:
    HandledString = YesNoText(IsTriStateYes(FHasCache_Cache));
    return true;
  case 27:
    HandledString = QString::number(FChainCnt_Cache);
    return true;
  case 35:
    HandledString = EnabledDisabledText(FHasTableLock_Cache);
    return true;
  case 46:
    HandledString = EnabledDisabledText(FIsSkipCorrupt_Cache);
    return true;
  case 48:
    HandledString = EnabledDisabledText(FHasDependencies_Cache);
    return true;
  case 47:
    HandledString = EnabledDisabledText(IsTriStateYes(FHasRowMovement_Cache));
    return true;
  default:
    return false;
  }
}

bool TCMTable_ORA::SubObjectPropertyHandle(int32_t objectEnum, int32_t SubObjectIdentifer, QString& HandledString)
{
  TCMTable::SubObjectPropertyHandle(objectEnum, SubObjectIdentifer, HandledString);
  if (SubObjectIdentifer == int32_t(TCMObjectType::PhysicalAttributes_ORA) && IsPhysicalAttributeRow(objectEnum))
    if (const QString* text = FPhysicalAttributesInfoDict.value(objectEnum).As<QString>())
      HandledString = *text;
  return true;
}

void TCMTable_ORA::getObjectInfo(TCMInfoLines& AInfo)
{
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

std::optional<TCMColumnValue> TCMTable_ORA::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTableGroupORA:
    return OraText(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loTableRowsORA:
    return OraText(QString::number(FNumRows_Cache));
  case loTableTypeORA:
    return OraText(OracleTableTypeText(FTableType_Cache));
  case loTableOraStatusORA:
    return OraText(OracleStatusText(FStatus_Cache));
  case loTableLoggingORA:
    return OraText(YesNoText(IsTriStateYes(FHasLogging_Cache)));
  case loTableTableLockORA:
    return OraText(EnabledDisabledText(FHasTableLock_Cache));
  case loTableRowMovementORA:
    return OraText(EnabledDisabledText(IsTriStateYes(FHasRowMovement_Cache)));
  case loTableCompressionORA:
    return OraText(FCompression_Cache);
  case loTableTablespaceNameORA:
    return OraText(FTablespaceName_Cache);
  case loTableClusterNameORA:
    return OraText(FClusterName_Cache);
  case loTableIOTNameORA:
    return OraText(FIOTName_Cache);
  case loTableLastAnalyzedORA:
    return OraText(FLastAnalyzeTime_Cache);
  case loTableIOTTypeORA:
    return OraText(FIOTType_Cache);
  case loTableBufferPoolORA:
    return OraText(FBufferPool_Cache);
  case loTableClusterOwnerORA:
    return OraText(FClusterOwner_Cache);
  case loTableCommentORA:
    return OraText(FComment_Cache);
  case loTableBackedUpORA:
    return OraText(YesNoText(FIsBackedup_Cache));
  case loTablePartitionedORA:
    return OraText(YesNoText(FIsPartitioned_Cache));
  case loTableTemporaryORA:
    return OraText(YesNoText(FIsTemporary_Cache));
  case loTableGeneratedORA:
    return OraText(YesNoText(FIsGenerated_Cache));
  case loTableSecondaryORA:
    return OraText(YesNoText(FIsSecondary_Cache));
  case loTableNestedORA:
    return OraText(YesNoText(FIsNested_Cache));
  case loTableMonitoringORA:
    return OraText(YesNoText(FIsMonitoring_Cache));
  case loTableDegreeORA:
    return OraText(QString::number(FDegree_Cache));
  case loTableInstancesORA:
    return OraText(QString::number(FInstances_Cache));
  case loTableCacheORA:
    return OraText(YesNoText(IsTriStateYes(FHasCache_Cache)));
  case loTableDependenciesORA:
    return OraText(EnabledDisabledText(FHasDependencies_Cache));
  default:
    return std::nullopt;
  }
}

// Views.

TCMView_ORA::TCMView_ORA() : TCMColumnsOfKind(OraViewNumbers) {}

void TCMView_ORA::fetchProperties()
{
  TCMView::fetchProperties();
  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {4, &FStatus_Cache},          {5, &FComment_Cache},          {6, &FDefinition_Cache},
    {7, &FTextLength_Cache},      {8, &F_Type_Cache},            {9, &FTypeLength_Cache},
    {10, &FOIDText_Cache},        {11, &FOIDTextLength_Cache},   {12, &FViewType_Cache},
    {13, &FViewTypeOwner_Cache},  {14, &FSuperviewName_Cache},   {15, &FIsEditioningView_Cache},
    {16, &FIsReadOnly_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
}

bool TCMView_ORA::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum != 4)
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
  const auto* schema = dynamic_cast<TCMSchema_ORA*>(ObtainCMBase(GetCCSchema(), false));
  return schema && schema->FIsCurrentUser_Cache;
}

std::optional<TCMColumnValue> TCMView_ORA::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loViewOraStatusORA:
    return OraText(OracleStatusText(FStatus_Cache));
  case loViewSuperviewNameORA:
    return OraText(FSuperviewName_Cache);
  case loViewTypeTextORA:
    return OraText(F_Type_Cache);
  case loViewOIDTextORA:
    return OraText(FOIDText_Cache);
  case loViewViewTypeOwnerORA:
    return OraText(FViewTypeOwner_Cache);
  case loViewViewTypeORA:
    return OraText(FViewType_Cache);
  case loViewCommentORA:
    return OraText(FComment_Cache);
  case loViewTypeTextLengthORA:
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
  FNamePropertyIndex = 0;
  FDisplayNamePropertyIndex = 1;
}

TCMTriggerOrderingReference_ORA::TCMTriggerOrderingReference_ORA()
{
  FSchemaNamePropertyIndex = 0;
  FTriggerNamePropertyIndex = 1;
}

// Triggers.

TCMTrigger_ORA::TCMTrigger_ORA()
{
  FNamePropertyIndex = 0;
  FOldNamePropertyIndex = 2;
  FDisplayNamePropertyIndex = 1;
  FVirtualGroupPropertyIndex = 3;
}

QString TCMTrigger_ORA::enumToString(int32_t objectEnum, int32_t convertEnum)
{
  static const char* const types[] = {"TABLE", "VIEW", "SCHEMA", "DATABASE"};
  static const char* const orderings[] = {"", "Precedes", "Follows"};
  static const char* const editions[] = {"", "Forward", "Reverse"};
  switch (objectEnum) {
  case 4:
    return OracleStatusText(convertEnum);
  case 7:
    return convertEnum >= 0 && convertEnum <= 3 ? QString::fromLatin1(types[convertEnum]) : QString();
  case 28:
    return convertEnum >= 0 && convertEnum <= 2 ? QString::fromLatin1(orderings[convertEnum]) : QString();
  case 31:
    return convertEnum >= 0 && convertEnum <= 2 ? QString::fromLatin1(editions[convertEnum]) : QString();
  default:
    return QString();
  }
}

QString TCMTrigger_ORA::UpdateColumnsString()
{
  return CCDeverir->designFormObtainConcatedPropertiesString(FCCHandle, 13, GetServerVersion());
}

QString TCMTrigger_ORA::OrderingReferencesString()
{
  return CCDeverir->designFormObtainConcatedPropertiesString(FCCHandle, 29, GetServerVersion());
}

void TCMTrigger_ORA::addOrderingReference(const QString& schemaName, const QString& triggerName)
{
  TCMTriggerOrderingReference_ORA reference;
  reference.setCCHandle(insertNewObject(29, TCMObjectType::TriggerOrderingReference_ORA, -1));
  const TCMUnsafeAccess access(reference);
  reference.SetSchemaName(schemaName);
  reference.SetTriggerName(triggerName);
}

void TCMTrigger_ORA::removeAllOrderingReferences() { removeAllObjects(29, true); }

QString TCMTrigger_ORA::JoinedTexts(int32_t list)
{
  QStringList items;
  const uint32_t count = readListCount(list);
  for (uint32_t i = 0; i < count; ++i)
    items.append(readString(list, i));
  return items.join(u" OR "_s);
}

void TCMTrigger_ORA::fetchProperties()
{
  FName_Cache = GetName();
  FDisplayName_Cache = GetDisplayName();
  FVirtualGroupHandle_Cache = GetVirtualGroupHandle();
  FStatus_Cache = static_cast<TCMOracleStatus>(readInt(4, -1));
  FOwner_Cache = readString(5, -1);
  FDebug_Cache = readBool(6, -1);
  FType_Cache = static_cast<TCMTriggerType_ORA>(readInt(7, -1));
  FFireTime_Cache = static_cast<TCMTriggerFireTime_ORA>(readInt(8, -1));
  FFireDisplay_Cache = readString(9, -1);
  FIsDeleteEvent_Cache = readBool(10, -1);
  FIsInsertEvent_Cache = readBool(11, -1);
  FIsUpdateEvent_Cache = readBool(12, -1);
  FUpdateColumnsString_Cache = UpdateColumnsString();
  FTriggerEventsString_Cache = OracleTriggerEvents(FIsDeleteEvent_Cache, FIsInsertEvent_Cache, FIsUpdateEvent_Cache);
  FDDLEventsString_Cache = JoinedTexts(21);
  FDatabaseEventsString_Cache = JoinedTexts(22);
  FTableOwner_Cache = readString(14, -1);
  FTableName_Cache = readString(15, -1);
  FNestedColumnName_Cache = readString(16, -1);
  FReferencingOld_Cache = readString(17, -1);
  FReferencingNew_Cache = readString(18, -1);
  FReferencingParent_Cache = readString(19, -1);
  FForEach_Cache = static_cast<TCMTriggerForEach_ORA>(readInt(20, -1));
  FCondition_Cache = readString(23, -1);
  FDefinition_Cache = readString(24, -1);
  FActionType_Cache = readString(25, -1);
  FDescription_Cache = readString(26, -1);
  FIsCompound_Cache = readBool(27, -1);
  FOrdering_Cache = static_cast<TCMTriggerOrdering_ORA>(readInt(28, -1));
  FOrderingReferencesString_Cache = OrderingReferencesString();
  FIsEnable_Cache = readBool(30, -1);
  FEdition_Cache = static_cast<TCMTriggerEdition_ORA>(readInt(31, -1));
  const std::pair<int32_t, TCMFieldPointer> rows[] = {
    {4, &FStatus_Cache},
    {5, &FOwner_Cache},
    {7, &FType_Cache},
    {9, &FFireDisplay_Cache},
    {13, &FUpdateColumnsString_Cache},
    {14, &FTableOwner_Cache},
    {15, &FTableName_Cache},
    {16, &FNestedColumnName_Cache},
    {17, &FReferencingOld_Cache},
    {18, &FReferencingNew_Cache},
    {19, &FReferencingParent_Cache},
    {21, &FDDLEventsString_Cache},
    {22, &FDatabaseEventsString_Cache},
    {23, &FCondition_Cache},
    {24, &FDefinition_Cache},
    {25, &FActionType_Cache},
    {26, &FDescription_Cache},
    {27, &FIsCompound_Cache},
    {28, &FOrdering_Cache},
    {29, &FOrderingReferencesString_Cache},
    {30, &FIsEnable_Cache},
    {31, &FEdition_Cache},
    {32, &FType_Cache},
    {33, &FTriggerEventsString_Cache},
  };
  for (const auto& [number, field] : rows)
    addObjectInfoDict(number, field);
}

bool TCMTrigger_ORA::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case 4:
    HandledString = enumToString(4, FStatus_Cache);
    return true;
  case 7:
    HandledString = enumToString(7, FType_Cache);
    return true;
  case 28:
    HandledString = enumToString(28, FOrdering_Cache);
    return true;
  case 31:
    HandledString = enumToString(31, FEdition_Cache);
    return true;
  case 30:
    HandledString = EnabledDisabledText(FIsEnable_Cache);
    return true;
  case 32:
    HandledString = OracleTriggerTargetText(FType_Cache, FTableOwner_Cache, FTableName_Cache);
    return true;
  default:
    return false;
  }
}

QString TCMTrigger_ORA::GetImage64OverlayStr() { return ErrorOverlay(FStatus_Cache == OracleStatusValid); }

bool TCMTrigger_ORA::GetCanRename()
{
  const auto* server = dynamic_cast<TCMServer*>(ObtainCMBase(GetCCServer(), false));
  if (!server)
    return true;
  // The two OceanBase providers in Oracle mode.
  return server->FServiceProvider_Cache != 3 && server->FServiceProvider_Cache != 4;
}

std::optional<TCMColumnValue> TCMTrigger_ORA::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTriggerTypeORA:
    return OraText(enumToString(7, FType_Cache));
  case loTriggerOraStatusORA:
    return OraText(enumToString(4, FStatus_Cache));
  case loTriggerDebugORA:
    return OraText(YesNoText(FDebug_Cache));
  case loTriggerTargetORA:
    return OraText(OracleTriggerTargetText(FType_Cache, FTableOwner_Cache, FTableName_Cache));
  case loTriggerFireORA:
    return OraText(FFireDisplay_Cache);
  case loTriggerActionTypeORA:
    return OraText(FActionType_Cache);
  case loTriggerEnabledORA:
    return OraText(EnabledDisabledText(FIsEnable_Cache));
  case loTriggerTableSchemaORA:
    return OraText(FTableOwner_Cache);
  case loTriggerTableNameORA:
    return OraText(FTableName_Cache);
  case loTriggerNestedColumnORA:
    return OraText(FNestedColumnName_Cache);
  case loTriggerRefOldORA:
    return OraText(FReferencingOld_Cache);
  case loTriggerRefNewORA:
    return OraText(FReferencingNew_Cache);
  case loTriggerRefParentORA:
    return OraText(FReferencingParent_Cache);
  default:
    return std::nullopt;
  }
}

// Checks.

TCMCheck_ORA::TCMCheck_ORA() : TCMCheck(OraCheckNumbers)
{
  addObjectInfoDict(3, &FExpression_Cache);
  addObjectInfoDict(4, &FIsEnabled_Cache);
}
