/*
 * Copies the properties of Dameng database objects into cached members and turns those members
 * into text for object information and list columns. The number tables at the top, handed to base
 * constructors, tell the shared classes which Dameng property number stands for which common item.
 * A fetchProperties call runs the base part, reads further values and registers the members'
 * addresses under their property numbers. formatToStringHandle and ColumnValue then work from the
 * cached members, so they show the state of the last fetch, or the member defaults before one.
 */
#include "model/CMDbObjects_DAMENG.h"

#include "model/CMColumnValues.h"

using namespace Qt::StringLiterals;

namespace {

// The status starts as a raw integer cast to an enum, so the range test has to come before the
// array access. Status 1 gives "Invalid", while 3 or -1 gives a null string.
QString DamengStatusText(int32_t status)
{
  // The position is the TCMDamengStatus value, so a further status needs its word at the matching
  // index and a higher limit in the test below.
  static const char* const names[] = {"Valid", "Invalid", "N/A"};
  return status >= 0 && status <= 2 ? QString::fromLatin1(names[status]) : QString();
}

// The kind's property numbers.

const TCMSchemaNumbers DamengSchemaNumbers{
  .SavedQueries = true,
  .Backups = true,
  .TableProfiles = true,
  .Lists =
    {
      {TCMSchemaList::BackupProfile, TCMSchema_DAMENG::pnBackupProfiles},
      {TCMSchemaList::Function, TCMSchema_DAMENG::pnFunctions},
      {TCMSchemaList::FunctionVGroup, TCMSchema_DAMENG::pnFunctionVirtualGroups},
      {TCMSchemaList::Index, TCMSchema_DAMENG::pnIndexes},
      {TCMSchemaList::IndexVGroup, TCMSchema_DAMENG::pnIndexVirtualGroups},
      {TCMSchemaList::MaterializedView, TCMSchema_DAMENG::pnMaterializedViews},
      {TCMSchemaList::MaterializedViewVGroup, TCMSchema_DAMENG::pnMaterializedViewVirtualGroups},
      {TCMSchemaList::MaterializedViewExportProfile, TCMSchema_DAMENG::pnMaterializedViewExportProfiles},
      {TCMSchemaList::MaterializedViewLog, TCMSchema_DAMENG::pnMaterializedViewLogs},
      {TCMSchemaList::Package, TCMSchema_DAMENG::pnPackages},
      {TCMSchemaList::Sequence, TCMSchema_DAMENG::pnSequences},
      {TCMSchemaList::Table, TCMSchema_DAMENG::pnTables},
      {TCMSchemaList::TableImportProfile, TCMSchema_DAMENG::pnTableImportProfiles},
      {TCMSchemaList::TableExportProfile, TCMSchema_DAMENG::pnTableExportProfiles},
      {TCMSchemaList::TableVGroup, TCMSchema_DAMENG::pnTableVirtualGroups},
      {TCMSchemaList::Trigger, TCMSchema_DAMENG::pnTriggers},
      {TCMSchemaList::TriggerVGroup, TCMSchema_DAMENG::pnTriggerVirtualGroups},
      {TCMSchemaList::View, TCMSchema_DAMENG::pnViews},
      {TCMSchemaList::ViewExportProfile, TCMSchema_DAMENG::pnViewExportProfiles},
      {TCMSchemaList::ViewVGroup, TCMSchema_DAMENG::pnViewVirtualGroups},
    },
};

// TCMView_DAMENG::fetchProperties does not read these three keyed properties itself; it just
// registers their cached members after the base call.
const TCMViewNumbers DamengViewNumbers{
  .VirtualGroup = TCMView_DAMENG::pnVirtualGroup,
  .Keys = {{vkComment, TCMView_DAMENG::pnComment},
           {vkDefinition, TCMView_DAMENG::pnDefinition},
           {vkTextLength, TCMView_DAMENG::pnTextLength}},
};

// TCMTableField_DAMENG overrides no method, so this table is what sets Dameng columns apart from
// the shared column class.
const TCMTableFieldNumbers DamengTableFieldNumbers{
  .Names = {.Name = TCMTableField_DAMENG::pnName,
            .OldName = TCMTableField_DAMENG::pnOldName,
            .DisplayName = TCMTableField_DAMENG::pnDisplayName},
  .Keys = {{fkFieldType, TCMTableField_DAMENG::pnFieldType},
           {fkSize, TCMTableField_DAMENG::pnSize},
           {fkScale, TCMTableField_DAMENG::pnScale},
           {fkIsNullable, TCMTableField_DAMENG::pnIsNullable},
           {fkComment, TCMTableField_DAMENG::pnComment},
           {fkDefaultValue, TCMTableField_DAMENG::pnDefaultValue}},
  .DefaultValueType = TCMTableField_DAMENG::pnDefaultValueType,
};

const TCMCheckNumbers DamengCheckNumbers{
  .Keys = {{ckExpression, TCMCheck_DAMENG::pnExpression}, {ckIsEnabled, TCMCheck_DAMENG::pnIsEnabled}},
};

} // namespace

// Schemas.

TCMSchema_DAMENG::TCMSchema_DAMENG() : TCMSchema(DamengSchemaNumbers) {}

void TCMSchema_DAMENG::fetchProperties()
{
  // The base part runs first, then the owner, which this class adds, is read and registered.
  TCMSchema::fetchProperties();
  FOwner_Cache = readString(pnOwner, -1);
  addObjectInfoDict(pnOwner, &FOwner_Cache);
}

// Tables.

TCMTable_DAMENG::TCMTable_DAMENG()
{
  // Tables and triggers set their name and group numbers in the constructor body, where the other
  // kinds pass a number table to their base.
  AssignNameNumbers(*this);
  FVirtualGroupPropertyIndex = pnVirtualGroup;
}

void TCMTable_DAMENG::fetchProperties()
{
  TCMTable::fetchProperties();
  FIsSystemItem_Cache = readBool(pnIsSystemItem, -1);
  FOwner_Cache = readString(pnOwner, -1);
  FTablespaceName_Cache = readString(pnTablespaceName, -1);
  // The comment comes through Comment() instead of a read by number, yet it is registered under
  // pnComment like the others.
  FComment_Cache = Comment();
  FHasTableLock_Cache = readBool(pnHasTableLock, -1);
  FHasRowMovement_Cache = readBool(pnHasRowMovement, -1);
  FIsPartitioned_Cache = readBool(pnIsPartitioned, -1);
  FRows_Cache = readInt64(pnRows, -1);
  FBlocks_Cache = readInt64(pnBlocks, -1);
  // Besides being shown, this text decides whether the row and block counts mean anything: while
  // it is empty, both are displayed as blank.
  FLastAnalyzeTime_Cache = readString(pnLastAnalyzeTime, -1);
  addObjectInfoDict(pnOwner, &FOwner_Cache);
  addObjectInfoDict(pnTablespaceName, &FTablespaceName_Cache);
  addObjectInfoDict(pnIsPartitioned, &FIsPartitioned_Cache);
  addObjectInfoDict(pnRows, &FRows_Cache);
  addObjectInfoDict(pnBlocks, &FBlocks_Cache);
  addObjectInfoDict(pnLastAnalyzeTime, &FLastAnalyzeTime_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

bool TCMTable_DAMENG::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  // False leaves HandledString untouched and reports that nothing was formatted here. With an
  // empty analysis time, pnRows passes this test and is blanked; with a time present, or for
  // pnOwner, the method returns at once.
  if ((objectEnum != pnRows && objectEnum != pnBlocks) || !FLastAnalyzeTime_Cache.isEmpty())
    return false;
  // Blank text together with true counts as a finished result, which keeps a stored 0 from looking
  // like a real count.
  HandledString.clear();
  return true;
}

void TCMTable_DAMENG::getObjectInfo(TCMInfoLines& AInfo)
{
  // For an incompatible object no lines are added and AInfo stays as the caller passed it.
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

std::optional<TCMColumnValue> TCMTable_DAMENG::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTableGroupDAMENG:
    return TextColumnValue(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loTableRowsDAMENG:
    // The text and the number travel separately. An analysed table with 1200 rows gives "1200" and
    // 1200; one without an analysis time gives empty text but still carries the cached number.
    return TCMColumnValue{FLastAnalyzeTime_Cache.isEmpty() ? QString() : QString::number(FRows_Cache),
                          qlonglong(FRows_Cache)};
  case loTableTablespaceNameDAMENG:
    return TextColumnValue(FTablespaceName_Cache);
  case loTableCommentDAMENG:
    return TextColumnValue(FComment_Cache);
  default:
    // No value means the column is not handled for this kind, which differs from a handled column
    // whose text is empty.
    return std::nullopt;
  }
}

// Views.

TCMView_DAMENG::TCMView_DAMENG() : TCMColumnsOfKind(DamengViewNumbers) {}

void TCMView_DAMENG::fetchProperties()
{
  TCMView::fetchProperties();
  // Both enums have int32_t as their underlying type, so the cast keeps even a number that has no
  // enumerator. The code that formats these values must therefore cope with unknown ones.
  FDamengStatus_Cache = static_cast<TCMDamengStatus>(readInt(pnDamengStatus, -1));
  FConstraintType_Cache = static_cast<TCMViewConstraintType_DAMENG>(readInt(pnConstraintType, -1));
  addObjectInfoDict(pnDamengStatus, &FDamengStatus_Cache);
  addObjectInfoDict(pnConstraintType, &FConstraintType_Cache);
  addObjectInfoDict(pnDefinition, &FDefinition_Cache);
  addObjectInfoDict(pnTextLength, &FTextLength_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

bool TCMView_DAMENG::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnDamengStatus:
    HandledString = DamengStatusText(FDamengStatus_Cache);
    return true;
  case pnTextLength:
    HandledString = QString::number(FTextLength_Cache);
    return true;
  case pnConstraintType:
    // Just the value 3 counts as read-only; both check-option values, 1 and 2, give the same
    // answer as 0.
    HandledString = YesNoText(FConstraintType_Cache == ViewConstraintTypeWithReadOnly_DAMENG);
    return true;
  default:
    return false;
  }
}

void TCMView_DAMENG::getObjectInfo(TCMInfoLines& AInfo)
{
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

std::optional<TCMColumnValue> TCMView_DAMENG::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loViewGroupDAMENG:
    return TextColumnValue(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loViewDamengStatusDAMENG:
    // Uses the same helper as formatToStringHandle, so the list and the object information word a
    // status alike.
    return TextColumnValue(DamengStatusText(FDamengStatus_Cache));
  case loViewCommentDAMENG:
    return TextColumnValue(FComment_Cache);
  default:
    return std::nullopt;
  }
}

// Columns.

TCMTableField_DAMENG::TCMTableField_DAMENG() : TCMTableFieldWithDefault(DamengTableFieldNumbers) {}

// Triggers.

TCMTrigger_DAMENG::TCMTrigger_DAMENG()
{
  AssignNameNumbers(*this);
  FVirtualGroupPropertyIndex = pnVirtualGroup;
}

// objectEnum picks the word list and convertEnum the entry, so the same number reads differently:
// 2 is "SCHEMA" for pnTriggerType and "AFTER" for pnFireTime. Another property or a value out of
// range gives a null string.
QString TCMTrigger_DAMENG::enumToString(int32_t objectEnum, int32_t convertEnum)
{
  static const char* const types[] = {"TABLE", "VIEW", "SCHEMA", "DATABASE"};
  // The empty first entry keeps each word at its enum value. The test for fire times starts at 1,
  // so 0 falls through to the null string at the end.
  static const char* const fireTimes[] = {"", "BEFORE", "AFTER", "INSTEAD OF"};
  if (objectEnum == pnTriggerType && convertEnum >= 0 && convertEnum <= 3)
    return QString::fromLatin1(types[convertEnum]);
  if (objectEnum == pnFireTime && convertEnum >= 1 && convertEnum <= 3)
    return QString::fromLatin1(fireTimes[convertEnum]);
  return QString();
}

QString TCMTrigger_DAMENG::TargetText(int32_t type, const QString& owner, const QString& name)
{
  switch (type) {
  case TriggerTypeTable_DAMENG:
  case TriggerTypeView_DAMENG:
    return owner + u'.' + name;
  case TriggerTypeSchema_DAMENG:
    return owner;
  // Database triggers and unknown type numbers both end here, as neither has an owner or table to
  // name.
  default:
    return QString();
  }
}

QString TCMTrigger_DAMENG::EventsText(bool isDelete, bool isInsert, bool isUpdate)
{
  // The order of the tests fixes the order of the words, whatever order the trigger was declared
  // with: delete and update set gives "DELETE,UPDATE", with no space after the comma.
  QStringList events;
  if (isDelete)
    events.append(u"DELETE"_s);
  if (isInsert)
    events.append(u"INSERT"_s);
  if (isUpdate)
    events.append(u"UPDATE"_s);
  return events.isEmpty() ? u"NONE"_s : events.join(u',');
}

void TCMTrigger_DAMENG::fetchProperties()
{
  // The call names TCMBase, where tables and views name TCMTable and TCMView, so the trigger's own
  // properties are all read below.
  TCMBase::fetchProperties();
  FTriggerType_Cache = static_cast<TCMTriggerType_DAMENG>(readInt(pnTriggerType, -1));
  FFireTime_Cache = static_cast<TCMTriggerFireTime_DAMENG>(readInt(pnFireTime, -1));
  FTableOwner_Cache = readString(pnTableOwner, -1);
  FTableName_Cache = readString(pnTableName, -1);
  FReferencingOld_Cache = readString(pnReferencingOld, -1);
  FReferencingNew_Cache = readString(pnReferencingNew, -1);
  FIsDeleteEvent_Cache = readBool(pnIsDeleteEvent, -1);
  FIsInsertEvent_Cache = readBool(pnIsInsertEvent, -1);
  FIsUpdateEvent_Cache = readBool(pnIsUpdateEvent, -1);
  addObjectInfoDict(pnTriggerType, &FTriggerType_Cache);
  // The target has no member of its own, being composed from type, owner and name. The type's
  // address merely accompanies the entry; formatToStringHandle ignores the pointer and builds the
  // text, so its pnTarget case must stay in step with this line.
  addObjectInfoDict(pnTarget, &FTriggerType_Cache);
  addObjectInfoDict(pnFireTime, &FFireTime_Cache);
  // One entry stands for three flags in the same way: the delete flag's address is registered, and
  // EventsText combines all three.
  addObjectInfoDict(pnTriggerEvents, &FIsDeleteEvent_Cache);
  addObjectInfoDict(pnTableOwner, &FTableOwner_Cache);
  addObjectInfoDict(pnTableName, &FTableName_Cache);
  addObjectInfoDict(pnReferencingOld, &FReferencingOld_Cache);
  addObjectInfoDict(pnReferencingNew, &FReferencingNew_Cache);
}

bool TCMTrigger_DAMENG::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case pnTriggerType:
    HandledString = enumToString(pnTriggerType, FTriggerType_Cache);
    return true;
  case pnFireTime:
    HandledString = enumToString(pnFireTime, FFireTime_Cache);
    return true;
  case pnTarget:
    HandledString = TargetText(FTriggerType_Cache, FTableOwner_Cache, FTableName_Cache);
    return true;
  case pnTriggerEvents:
    HandledString = EventsText(FIsDeleteEvent_Cache, FIsInsertEvent_Cache, FIsUpdateEvent_Cache);
    return true;
  default:
    return false;
  }
}

std::optional<TCMColumnValue> TCMTrigger_DAMENG::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTriggerTypeDAMENG:
    return TextColumnValue(enumToString(pnTriggerType, FTriggerType_Cache));
  case loTriggerTargetDAMENG:
    // For a schema trigger this equals the owner column; for a database trigger it is empty.
    return TextColumnValue(TargetText(FTriggerType_Cache, FTableOwner_Cache, FTableName_Cache));
  case loTriggerFireTimeDAMENG:
    return TextColumnValue(enumToString(pnFireTime, FFireTime_Cache));
  case loTriggerTableSchemadameng:
    return TextColumnValue(FTableOwner_Cache);
  case loTriggerTableNameDAMENG:
    return TextColumnValue(FTableName_Cache);
  case loTriggerReferencingOldDAMENG:
    return TextColumnValue(FReferencingOld_Cache);
  case loTriggerReferencingNewDAMENG:
    return TextColumnValue(FReferencingNew_Cache);
  default:
    return std::nullopt;
  }
}

// Checks.

TCMCheck_DAMENG::TCMCheck_DAMENG() : TCMCheck(DamengCheckNumbers)
{
  // This class has no fetchProperties of its own, so registration happens once, at construction.
  // The members belong to the base, which is fully built before this body runs.
  addObjectInfoDict(pnExpression, &FExpression_Cache);
  addObjectInfoDict(pnIsEnabled, &FIsEnabled_Cache);
}
