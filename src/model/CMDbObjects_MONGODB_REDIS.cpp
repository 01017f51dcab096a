/*
 * Ties the property numbers of the MongoDB and Redis objects to the shared model classes and turns
 * the values read into cached members, information rows and list columns. Constructors hand a
 * number table to the base class or set its index members themselves. fetchProperties has to run
 * before the display methods: it calls a base version, reads this kind's own properties and, where
 * rows are wanted, registers the cached members for them. formatToStringHandle and ColumnValue
 * then work from those members, so they show the state of the last fetch.
 */
#include "model/CMDbObjects_MONGODB_REDIS.h"

#include "model/CMTimeTexts.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// The property numbers of both kinds; databases of both kinds show as databases.

const TCMSchemaNumbers MongoDbSchemaNumbers{
  .SavedQueries = true,
  .TableProfiles = true,
  .AsDatabase = true,
  .Lists =
    {
      {TCMSchemaList::Table, TCMSchema_MONGODB::pnTables},
      {TCMSchemaList::Index, TCMSchema_MONGODB::pnIndexes},
      {TCMSchemaList::View, TCMSchema_MONGODB::pnViews},
      {TCMSchemaList::Function, TCMSchema_MONGODB::pnFunctions},
      {TCMSchemaList::SchemaUser, TCMSchema_MONGODB::pnSchemaUsers},
      {TCMSchemaList::SchemaRole, TCMSchema_MONGODB::pnSchemaRoles},
      {TCMSchemaList::GridFS, TCMSchema_MONGODB::pnGridFS},
      {TCMSchemaList::MapReduce, TCMSchema_MONGODB::pnMapReduces},
      {TCMSchemaList::AggregationPipeline, TCMSchema_MONGODB::pnAggregationPipelines},
      {TCMSchemaList::AggregationPipelineExportProfile, TCMSchema_MONGODB::pnAggregationPipelineExportProfiles},
      {TCMSchemaList::TableImportProfile, TCMSchema_MONGODB::pnTableImportProfiles},
      {TCMSchemaList::TableExportProfile, TCMSchema_MONGODB::pnTableExportProfiles},
      {TCMSchemaList::TableSchemaAnalysisProfile, TCMSchema_MONGODB::pnTableSchemaAnalysisProfiles},
      {TCMSchemaList::ViewExportProfile, TCMSchema_MONGODB::pnViewExportProfiles},
      {TCMSchemaList::ViewSchemaAnalysisProfile, TCMSchema_MONGODB::pnViewSchemaAnalysisProfiles},
      {TCMSchemaList::TableVGroup, TCMSchema_MONGODB::pnTableVGroups},
      {TCMSchemaList::ViewVGroup, TCMSchema_MONGODB::pnViewVGroups},
      {TCMSchemaList::FunctionVGroup, TCMSchema_MONGODB::pnFunctionVGroups},
      {TCMSchemaList::IndexVGroup, TCMSchema_MONGODB::pnIndexVGroups},
      {TCMSchemaList::MapReduceVGroup, TCMSchema_MONGODB::pnMapReduceVGroups},
      {TCMSchemaList::AggregationPipelineVirtualGroup, TCMSchema_MONGODB::pnAggregationPipelineVirtualGroups},
      {TCMSchemaList::GridFSVGroup, TCMSchema_MONGODB::pnGridFSVGroups},
    },
};

const TCMTableFieldNumbers MongoDbTableFieldNumbers{.Keys = {{fkFieldType, TCMTableField_MONGODB::pnFieldType},
                                                             {fkIsNullable, TCMTableField_MONGODB::pnIsNullable},
                                                             {fkComment, TCMTableField_MONGODB::pnComment}}};

const TCMViewNumbers MongoDbViewNumbers{.VirtualGroup = TCMView_MONGODB::pnVirtualGroup};

// Data views take the Table slot and their groups the TableVGroup slot, so code that asks a schema
// for its tables meets Redis data views there. Designated initialisers must follow the order in
// which TCMSchemaNumbers declares its members, so a new entry has to go in at its declared place.
const TCMSchemaNumbers RedisSchemaNumbers{
  .SavedQueries = true,
  .Backups = true,
  .TableProfiles = true,
  .AsDatabase = true,
  .Lists =
    {
      {TCMSchemaList::Table, TCMSchema_REDIS::pnDataViews},
      {TCMSchemaList::BackupProfile, TCMSchema_REDIS::pnBackupProfiles},
      {TCMSchemaList::TableVGroup, TCMSchema_REDIS::pnDataViewVirtualGroups},
    },
};

} // namespace

QString RedisAverageTTLText(uint64_t milliseconds)
{
  // Only an exact 0 gives the empty text; 1 to 500 ms round down to "0 s" with the exact count in
  // brackets.
  if (milliseconds == 0)
    return QString();
  uint64_t seconds = milliseconds / 1000;
  const uint64_t rest = milliseconds % 1000;
  // A rest of exactly 500 goes to the even second: 90,500 ms stays at 90, while 91,500 ms becomes
  // 92. The unit is chosen after this step, so 119,500 ms rounds to 120 and shows as "2 mins". The
  // later divisions drop their remainder: 7,199 seconds show as "119 mins".
  if (rest > 500 || (rest == 500 && seconds % 2 == 1))
    ++seconds;
  QString text;
  if (seconds < 120)
    text = QString::number(seconds) + u" s"_s;
  else if (seconds < 7200)
    text = QString::number(seconds / 60) + u" mins"_s;
  else if (seconds < 172800)
    text = QString::number(seconds / 3600) + u" hrs"_s;
  else
    text = QString::number(seconds / 86400) + u" days"_s;
  return text + u" ("_s + QLocale().toString(qulonglong(milliseconds)) + u')';
}

// MongoDB databases.

TCMSchema_MONGODB::TCMSchema_MONGODB() : TCMSchema(MongoDbSchemaNumbers) {}

void TCMSchema_MONGODB::fetchProperties()
{
  TCMSchema::fetchProperties();
  FMongoName_Cache = GetName();
  FIsVirtual_Cache = readBool(pnIsVirtual, -1);
  FIsSystemItem_Cache = readBool(pnIsSystemItem, -1);
}

TCMIndexField_MONGODB::TCMIndexField_MONGODB() { AssignNameNumbers(*this); }

// MongoDB validator fields.

TCMTableField_MONGODB::TCMTableField_MONGODB() : TCMTableField(MongoDbTableFieldNumbers) {}

void TCMTableField_MONGODB::fetchProperties()
{
  TCMTableField::fetchProperties();
  // Kept in a member of its own because the information row needs an address to point to, and
  // formatToStringHandle reads the same member back.
  FMongoIsNullable_Cache = IsNullable();
  addObjectInfoDict(pnIsNullable, &FMongoIsNullable_Cache);
  addObjectInfoDict(pnComment, &FComment_Cache);
}

bool TCMTableField_MONGODB::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum != pnIsNullable)
    return false;
  // The flag is turned round, so the row answers whether the field is required: a field that
  // allows null gets the text for false, one that does not gets the text for true.
  HandledString = YesNoText(!FMongoIsNullable_Cache);
  return true;
}

// MongoDB views.

TCMView_MONGODB::TCMView_MONGODB() : TCMColumnsOfKind(MongoDbViewNumbers) {}

void TCMView_MONGODB::fetchProperties()
{
  TCMView::fetchProperties();
  FViewOn_Cache = readString(pnViewOn, -1);
  addObjectInfoDict(pnViewOn, &FViewOn_Cache);
}

void TCMView_MONGODB::getObjectInfo(TCMInfoLines& AInfo)
{
  // An incompatible view adds no lines and leaves AInfo as it came.
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

std::optional<TCMColumnValue> TCMView_MONGODB::ColumnValue(TLvMainColumn column)
{
  if (column != loViewViewOnMONGODB)
    return std::nullopt;
  // The first part is the text shown, the second the value to sort by; here both are the same
  // string.
  return TCMColumnValue{FViewOn_Cache, FViewOn_Cache};
}

// Redis databases.

TCMSchema_REDIS::TCMSchema_REDIS() : TCMSchema(RedisSchemaNumbers) {}

void TCMSchema_REDIS::fetchProperties()
{
  TCMSchema::fetchProperties();
  FKeysCount_Cache = readUInt64(pnKeys, -1);
  FExpiresCount_Cache = readUInt64(pnExpires, -1);
  FAvgTTL_Cache = readUInt64(pnAvgTTL, -1);
  FIsSystemItem_Cache = readBool(pnIsSystemItem, -1);
  addObjectInfoDict(pnKeys, &FKeysCount_Cache);
  addObjectInfoDict(pnExpires, &FExpiresCount_Cache);
  addObjectInfoDict(pnAvgTTL, &FAvgTTL_Cache);
}

bool TCMSchema_REDIS::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  // The two counts are registered as rows too, but are declined here with false and HandledString
  // is left untouched.
  if (objectEnum != pnAvgTTL)
    return false;
  HandledString = RedisAverageTTLText(FAvgTTL_Cache);
  return true;
}

// Redis data views.

TCMTable_REDIS::TCMTable_REDIS()
{
  // The name is 1 and the old name 0, the reverse of the other kinds.
  FNamePropertyIndex = pnName;
  FOldNamePropertyIndex = pnOldName;
  FDisplayNamePropertyIndex = pnDisplayName;
  FVirtualGroupPropertyIndex = pnVirtualGroup;
  FPathPropertyIndex = pnPath;
  FCreateTimePropertyIndex = pnCreateTime;
  FModifyTimePropertyIndex = pnModifyTime;
}

// Follows the same test as GetCanRename and GetImageIndex: a handle of 0 means no profile.
// FProfile_Cache starts at 0, so before the first fetch a view counts as one without a profile.
QString TCMTable_REDIS::GetImage64Str() { return FProfile_Cache != 0 ? u"DATA_PROFILE_64"_s : u"TABLE_64"_s; }

QString TCMTable_REDIS::GetObjectTypeString() { return u"Data View Profile"_s; }

void TCMTable_REDIS::fetchProperties()
{
  // Calls TCMBase directly and so passes over the parent class TCMFile; the path and both times
  // are therefore filled below. A step added to a TCMFile version would not run for data views.
  TCMBase::fetchProperties();
  FPath_Cache = Path();
  FProfile_Cache = readObject(pnProfile, -1);
  FKeys_Cache = readUInt64(pnKeys, -1);
  FExpires_Cache = readUInt64(pnExpires, -1);
  FAvgTTL_Cache = readUInt64(pnAvgTTL, -1);
  // Parsed once here, so that the time columns can sort by the time itself and not by its
  // formatted text.
  FCreateTime_Cache = ParseDateTimeString(CreateTime());
  FModifyTime_Cache = ParseDateTimeString(ModifyTime());
  addObjectInfoDict(pnCreateTime, &FCreateTime_Cache);
  addObjectInfoDict(pnModifyTime, &FModifyTime_Cache);
  addObjectInfoDict(pnPath, &FPath_Cache);
}

bool TCMTable_REDIS::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum == pnCreateTime)
    HandledString = ObjectTimeText(FCreateTime_Cache);
  else if (objectEnum == pnModifyTime)
    HandledString = ObjectTimeText(FModifyTime_Cache);
  else
    return false;
  return true;
}

std::optional<TCMColumnValue> TCMTable_REDIS::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTableGroupREDIS: {
    // The group's name is looked up from the cached handle on each call, not stored by
    // fetchProperties.
    const QString group = GetCMBaseNameOfHandle(FVirtualGroupHandle_Cache);
    return TCMColumnValue{group, group};
  }
  case loTableUpdateTimeREDIS:
    return TCMColumnValue{ObjectTimeText(FModifyTime_Cache), FModifyTime_Cache};
  case loTableCreateTimeREDIS:
    return TCMColumnValue{ObjectTimeText(FCreateTime_Cache), FCreateTime_Cache};
  default:
    return std::nullopt;
  }
}

QString TCMTable_REDIS::getDetailViewValue(TLvMainColumn ALvMainColumn) { return ColumnText(*this, ALvMainColumn); }

int32_t TCMTable_REDIS::compareWith(TCMBase* AObject, TLvMainColumn ASortColumn)
{
  return CompareColumnValues(*this, AObject, ASortColumn);
}
