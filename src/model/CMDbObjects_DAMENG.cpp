#include "model/CMDbObjects_DAMENG.h"

using namespace Qt::StringLiterals;

namespace {

TCMColumnValue DmText(const QString& text) { return {text, text}; }

QString DamengStatusText(int32_t status)
{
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
      {TCMSchemaList::BackupProfile, 26},
      {TCMSchemaList::Function, 15},
      {TCMSchemaList::FunctionVGroup, 27},
      {TCMSchemaList::Index, 16},
      {TCMSchemaList::IndexVGroup, 28},
      {TCMSchemaList::MaterializedView, 17},
      {TCMSchemaList::MaterializedViewVGroup, 31},
      {TCMSchemaList::MaterializedViewExportProfile, 25},
      {TCMSchemaList::MaterializedViewLog, 18},
      {TCMSchemaList::Package, 19},
      {TCMSchemaList::Sequence, 20},
      {TCMSchemaList::Table, 13},
      {TCMSchemaList::TableImportProfile, 22},
      {TCMSchemaList::TableExportProfile, 23},
      {TCMSchemaList::TableVGroup, 29},
      {TCMSchemaList::Trigger, 21},
      {TCMSchemaList::TriggerVGroup, 32},
      {TCMSchemaList::View, 14},
      {TCMSchemaList::ViewExportProfile, 24},
      {TCMSchemaList::ViewVGroup, 30},
    },
};

const TCMViewNumbers DamengViewNumbers{
  .VirtualGroup = 3,
  .Keys = {{vkComment, 5}, {vkDefinition, 6}, {vkTextLength, 7}},
};

const TCMTableFieldNumbers DamengTableFieldNumbers{
  .Names = {.Name = 0, .OldName = 2, .DisplayName = 1},
  .Keys = {{fkFieldType, 3}, {fkSize, 4}, {fkScale, 5}, {fkIsNullable, 6}, {fkComment, 7}, {fkDefaultValue, 8}},
  .DefaultValueType = 9,
};

const TCMCheckNumbers DamengCheckNumbers{
  .Keys = {{ckExpression, 3}, {ckIsEnabled, 4}},
};

} // namespace

// Schemas.

TCMSchema_DAMENG::TCMSchema_DAMENG() : TCMSchema(DamengSchemaNumbers) {}

void TCMSchema_DAMENG::fetchProperties()
{
  TCMSchema::fetchProperties();
  FOwner_Cache = readString(12, -1);
  addObjectInfoDict(12, &FOwner_Cache);
}

// Tables.

TCMTable_DAMENG::TCMTable_DAMENG()
{
  AssignNameNumbers(*this);
  FVirtualGroupPropertyIndex = 3;
}

void TCMTable_DAMENG::fetchProperties()
{
  TCMBase::fetchProperties();
  FIsSystemItem_Cache = readBool(11, -1);
  FOwner_Cache = readString(12, -1);
  FTablespaceName_Cache = readString(16, -1);
  FComment_Cache = Comment();
  FHasTableLock_Cache = readBool(35, -1);
  FHasRowMovement_Cache = readBool(42, -1);
  FIsPartitioned_Cache = readBool(38, -1);
  FRows_Cache = readInt64(23, -1);
  FBlocks_Cache = readInt64(24, -1);
  FLastAnalyzeTime_Cache = readString(37, -1);
  addObjectInfoDict(12, &FOwner_Cache);
  addObjectInfoDict(16, &FTablespaceName_Cache);
  addObjectInfoDict(38, &FIsPartitioned_Cache);
  addObjectInfoDict(23, &FRows_Cache);
  addObjectInfoDict(24, &FBlocks_Cache);
  addObjectInfoDict(37, &FLastAnalyzeTime_Cache);
  addObjectInfoDict(15, &FComment_Cache);
}

bool TCMTable_DAMENG::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if ((objectEnum != 23 && objectEnum != 24) || !FLastAnalyzeTime_Cache.isEmpty())
    return false;
  HandledString.clear();
  return true;
}

void TCMTable_DAMENG::getObjectInfo(TCMInfoLines& AInfo)
{
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

std::optional<TCMColumnValue> TCMTable_DAMENG::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTableGroupDAMENG:
    return DmText(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loTableRowsDAMENG:
    return TCMColumnValue{FLastAnalyzeTime_Cache.isEmpty() ? QString() : QString::number(FRows_Cache),
                          qlonglong(FRows_Cache)};
  case loTableTablespaceNameDAMENG:
    return DmText(FTablespaceName_Cache);
  case loTableCommentDAMENG:
    return DmText(FComment_Cache);
  default:
    return std::nullopt;
  }
}

// Views.

TCMView_DAMENG::TCMView_DAMENG() : TCMColumnsOfKind(DamengViewNumbers) {}

void TCMView_DAMENG::fetchProperties()
{
  TCMView::fetchProperties();
  FDamengStatus_Cache = static_cast<TCMDamengStatus>(readInt(4, -1));
  FConstraintType_Cache = static_cast<TCMViewConstraintType_DAMENG>(readInt(9, -1));
  addObjectInfoDict(4, &FDamengStatus_Cache);
  addObjectInfoDict(9, &FConstraintType_Cache);
  addObjectInfoDict(6, &FDefinition_Cache);
  addObjectInfoDict(7, &FTextLength_Cache);
  addObjectInfoDict(5, &FComment_Cache);
}

bool TCMView_DAMENG::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case 4:
    HandledString = DamengStatusText(FDamengStatus_Cache);
    return true;
  case 7:
    HandledString = QString::number(FTextLength_Cache);
    return true;
  case 9:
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
    return DmText(GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache));
  case loViewDamengStatusDAMENG:
    return DmText(DamengStatusText(FDamengStatus_Cache));
  case loViewCommentDAMENG:
    return DmText(FComment_Cache);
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
  FVirtualGroupPropertyIndex = 3;
}

QString TCMTrigger_DAMENG::enumToString(int32_t objectEnum, int32_t convertEnum)
{
  static const char* const types[] = {"TABLE", "VIEW", "SCHEMA", "DATABASE"};
  static const char* const fireTimes[] = {"", "BEFORE", "AFTER", "INSTEAD OF"};
  if (objectEnum == 5 && convertEnum >= 0 && convertEnum <= 3)
    return QString::fromLatin1(types[convertEnum]);
  if (objectEnum == 8 && convertEnum >= 1 && convertEnum <= 3)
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
  default:
    return QString();
  }
}

QString TCMTrigger_DAMENG::EventsText(bool isDelete, bool isInsert, bool isUpdate)
{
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
  TCMBase::fetchProperties();
  FTriggerType_Cache = static_cast<TCMTriggerType_DAMENG>(readInt(5, -1));
  FFireTime_Cache = static_cast<TCMTriggerFireTime_DAMENG>(readInt(8, -1));
  FTableOwner_Cache = readString(14, -1);
  FTableName_Cache = readString(15, -1);
  FReferencingOld_Cache = readString(16, -1);
  FReferencingNew_Cache = readString(17, -1);
  FIsDeleteEvent_Cache = readBool(10, -1);
  FIsInsertEvent_Cache = readBool(11, -1);
  FIsUpdateEvent_Cache = readBool(12, -1);
  addObjectInfoDict(5, &FTriggerType_Cache);
  addObjectInfoDict(27, &FTriggerType_Cache);
  addObjectInfoDict(8, &FFireTime_Cache);
  addObjectInfoDict(28, &FIsDeleteEvent_Cache);
  addObjectInfoDict(14, &FTableOwner_Cache);
  addObjectInfoDict(15, &FTableName_Cache);
  addObjectInfoDict(16, &FReferencingOld_Cache);
  addObjectInfoDict(17, &FReferencingNew_Cache);
}

bool TCMTrigger_DAMENG::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  switch (objectEnum) {
  case 5:
    HandledString = enumToString(5, FTriggerType_Cache);
    return true;
  case 8:
    HandledString = enumToString(8, FFireTime_Cache);
    return true;
  case 27:
    HandledString = TargetText(FTriggerType_Cache, FTableOwner_Cache, FTableName_Cache);
    return true;
  case 28:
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
    return DmText(enumToString(5, FTriggerType_Cache));
  case loTriggerTargetDAMENG:
    return DmText(TargetText(FTriggerType_Cache, FTableOwner_Cache, FTableName_Cache));
  case loTriggerFireTimeDAMENG:
    return DmText(enumToString(8, FFireTime_Cache));
  case loTriggerTableSchemadameng:
    return DmText(FTableOwner_Cache);
  case loTriggerTableNameDAMENG:
    return DmText(FTableName_Cache);
  case loTriggerReferencingOldDAMENG:
    return DmText(FReferencingOld_Cache);
  case loTriggerReferencingNewDAMENG:
    return DmText(FReferencingNew_Cache);
  default:
    return std::nullopt;
  }
}

// Checks.

TCMCheck_DAMENG::TCMCheck_DAMENG() : TCMCheck(DamengCheckNumbers)
{
  addObjectInfoDict(3, &FExpression_Cache);
  addObjectInfoDict(4, &FIsEnabled_Cache);
}
