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
      {TCMSchemaList::Table, 14},
      {TCMSchemaList::Index, 15},
      {TCMSchemaList::View, 16},
      {TCMSchemaList::Function, 17},
      {TCMSchemaList::SchemaUser, 18},
      {TCMSchemaList::SchemaRole, 19},
      {TCMSchemaList::GridFS, 20},
      {TCMSchemaList::MapReduce, 21},
      {TCMSchemaList::AggregationPipeline, 22},
      {TCMSchemaList::AggregationPipelineExportProfile, 23},
      {TCMSchemaList::TableImportProfile, 24},
      {TCMSchemaList::TableExportProfile, 25},
      {TCMSchemaList::TableSchemaAnalysisProfile, 26},
      {TCMSchemaList::ViewExportProfile, 27},
      {TCMSchemaList::ViewSchemaAnalysisProfile, 28},
      {TCMSchemaList::TableVGroup, 29},
      {TCMSchemaList::ViewVGroup, 30},
      {TCMSchemaList::FunctionVGroup, 31},
      {TCMSchemaList::IndexVGroup, 32},
      {TCMSchemaList::MapReduceVGroup, 33},
      {TCMSchemaList::AggregationPipelineVirtualGroup, 34},
      {TCMSchemaList::GridFSVGroup, 35},
    },
};

const TCMTableFieldNumbers MongoDbTableFieldNumbers{.Keys = {{fkFieldType, 3}, {fkIsNullable, 5}, {fkComment, 7}}};

const TCMViewNumbers MongoDbViewNumbers{.VirtualGroup = 3};

const TCMSchemaNumbers RedisSchemaNumbers{
  .SavedQueries = true,
  .Backups = true,
  .TableProfiles = true,
  .AsDatabase = true,
  .Lists =
    {
      {TCMSchemaList::Table, 16},
      {TCMSchemaList::BackupProfile, 17},
      {TCMSchemaList::TableVGroup, 18},
    },
};

} // namespace

QString RedisAverageTTLText(uint64_t milliseconds)
{
  if (milliseconds == 0)
    return QString();
  uint64_t seconds = milliseconds / 1000;
  const uint64_t rest = milliseconds % 1000;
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
  FIsVirtual_Cache = readBool(12, -1);
  FIsSystemItem_Cache = readBool(13, -1);
}

TCMIndexField_MONGODB::TCMIndexField_MONGODB() { AssignNameNumbers(*this); }

// MongoDB validator fields.

TCMTableField_MONGODB::TCMTableField_MONGODB() : TCMTableField(MongoDbTableFieldNumbers) {}

void TCMTableField_MONGODB::fetchProperties()
{
  TCMTableField::fetchProperties();
  FMongoIsNullable_Cache = IsNullable();
  addObjectInfoDict(5, &FMongoIsNullable_Cache);
  addObjectInfoDict(7, &FComment_Cache);
}

bool TCMTableField_MONGODB::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum != 5)
    return false;
  HandledString = YesNoText(!FMongoIsNullable_Cache);
  return true;
}

// MongoDB views.

TCMView_MONGODB::TCMView_MONGODB() : TCMColumnsOfKind(MongoDbViewNumbers) {}

void TCMView_MONGODB::fetchProperties()
{
  TCMView::fetchProperties();
  FViewOn_Cache = readString(4, -1);
  addObjectInfoDict(4, &FViewOn_Cache);
}

void TCMView_MONGODB::getObjectInfo(TCMInfoLines& AInfo)
{
  if (!IsIncompatible())
    getObjectInfoGeneral(AInfo);
}

std::optional<TCMColumnValue> TCMView_MONGODB::ColumnValue(TLvMainColumn column)
{
  if (column != loViewViewOnMONGODB)
    return std::nullopt;
  return TCMColumnValue{FViewOn_Cache, FViewOn_Cache};
}

// Redis databases.

TCMSchema_REDIS::TCMSchema_REDIS() : TCMSchema(RedisSchemaNumbers) {}

void TCMSchema_REDIS::fetchProperties()
{
  TCMSchema::fetchProperties();
  FKeysCount_Cache = readUInt64(12, -1);
  FExpiresCount_Cache = readUInt64(13, -1);
  FAvgTTL_Cache = readUInt64(14, -1);
  FIsSystemItem_Cache = readBool(15, -1);
  addObjectInfoDict(12, &FKeysCount_Cache);
  addObjectInfoDict(13, &FExpiresCount_Cache);
  addObjectInfoDict(14, &FAvgTTL_Cache);
}

bool TCMSchema_REDIS::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum != 14)
    return false;
  HandledString = RedisAverageTTLText(FAvgTTL_Cache);
  return true;
}

// Redis data views.

TCMTable_REDIS::TCMTable_REDIS()
{
  // The name is 1 and the old name 0, the reverse of the other kinds.
  FNamePropertyIndex = 1;
  FOldNamePropertyIndex = 0;
  FDisplayNamePropertyIndex = 2;
  FVirtualGroupPropertyIndex = 3;
  FPathPropertyIndex = 8;
  FCreateTimePropertyIndex = 5;
  FModifyTimePropertyIndex = 6;
}

QString TCMTable_REDIS::GetImage64Str() { return FProfile_Cache != 0 ? u"DATA_PROFILE_64"_s : u"TABLE_64"_s; }

QString TCMTable_REDIS::GetObjectTypeString() { return u"Data View Profile"_s; }

void TCMTable_REDIS::fetchProperties()
{
  TCMBase::fetchProperties();
  FPath_Cache = Path();
  FProfile_Cache = readObject(9, -1);
  FKeys_Cache = readUInt64(10, -1);
  FExpires_Cache = readUInt64(11, -1);
  FAvgTTL_Cache = readUInt64(12, -1);
  FCreateTime_Cache = ParseDateTimeString(CreateTime());
  FModifyTime_Cache = ParseDateTimeString(ModifyTime());
  addObjectInfoDict(5, &FCreateTime_Cache);
  addObjectInfoDict(6, &FModifyTime_Cache);
  addObjectInfoDict(8, &FPath_Cache);
}

bool TCMTable_REDIS::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum == 5)
    HandledString = ObjectTimeText(FCreateTime_Cache);
  else if (objectEnum == 6)
    HandledString = ObjectTimeText(FModifyTime_Cache);
  else
    return false;
  return true;
}

std::optional<TCMColumnValue> TCMTable_REDIS::ColumnValue(TLvMainColumn column)
{
  switch (column) {
  case loTableGroupREDIS: {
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
