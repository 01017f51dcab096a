/*
 * Gives saved queries, pipelines and profiles their icons, type texts, list columns and ordering
 * from values cached by fetchProperties. The constructors choose the property numbers, and the
 * fetch then reads file values and, for the cloud-capable kinds, cloud values. Column texts and
 * comparisons pass through one mapping from list column to file column, so what a column shows and
 * how it sorts stay in step.
 */
#include "model/CMQuery.h"

#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "engine/CCDeverir.h"
#include "model/CMTimeTexts.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// The type text with the cloud state of a pending or conflicting cloud object.
QString FileTypeText(const QString& type, bool pendingOrConflict, TCMCloudSyncStatus status)
{
  // With the flag set, a status other than conflict reads as pending, so a query gives "Query
  // (Conflict)" or "Query (Pending)". Without the flag the status is not looked at.
  if (!pendingOrConflict)
    return type;
  return type + u" ("_s + (status == CloudSyncStatusConflict ? rsFileConflict : rsFilePending) + u')';
}

TCMFile::TFileColumn QueryFileColumn(TLvMainColumn column)
{
  // The position in the braces gives a column its meaning: group, update time, create time, size,
  // modified by, created by. PipelineFileColumn below relies on the same order.
  return TCMFile::FileColumnOf(column, {loQueryGroup, loQueryUpdateTime, loQueryCreateTime, loQueryFileSize,
                                        loQueryModifiedUser, loQueryCreatedUser});
}

// A pipeline file has no group column: loNone stands in the group's place and never names one.
TCMFile::TFileColumn PipelineFileColumn(TLvMainColumn column)
{
  if (column == loNone)
    return TCMFile::TFileColumn::Other;
  return TCMFile::FileColumnOf(column, {loNone, loAggregationPipelineModifyTimeMONGODB,
                                        loAggregationPipelineCreateTimeMONGODB, loAggregationPipelineFileSizeMONGODB,
                                        loAggregationPipelineModifiedUser, loAggregationPipelineCreatedUser});
}

// Without a core library object the feature counts as unsupported, which selects the icons for
// that case.
bool ProfileFeatureSupported(TCMAppFeature feature) { return CCDeverir && CCDeverir->featureIsSupported(feature); }

} // namespace

TCMQuery::TCMQuery() { UseFilePropertyNumbers<TCMFileProperties>(); }

// The four numbers are, in order, the icons for local, conflict, pending and other cloud states.
int32_t TCMQuery::GetImageIndex() { return CloudStateImageIndex(402, 403, 405, 408); }

QString TCMQuery::GetImage64Str() { return u"QUERY_64"_s; }

QString TCMQuery::GetObjectTypeString() { return FileTypeText(rsQuery, IsPendingOrConflict(), FCloudSyncStatus_Cache); }

void TCMQuery::fetchProperties()
{
  FetchFileListProperties();
  FetchCloudProperties();
  RegisterFileInfoFields();
}

QString TCMQuery::getDetailViewValue(TLvMainColumn ALvMainColumn)
{
  return FileColumnText(QueryFileColumn(ALvMainColumn));
}

int32_t TCMQuery::compareWith(TCMBase* AObject, TLvMainColumn ASortColumn)
{
  auto* other = dynamic_cast<TCMQuery*>(AObject);
  // The cast yields null for another class and for a null argument, and both compare as equal.
  return other ? CompareFileColumn(*other, QueryFileColumn(ASortColumn)) : 0;
}

bool TCMQuery::formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString)
{
  return FormatFileInfo(objectEnum, objectPointer, HandledString);
}

TCMProfile::TCMProfile()
{
  // The shared file numbers are set first and the cloud ones then overwritten with -1; the reverse
  // order would bring the cloud numbers back.
  UseFilePropertyNumbers<TCMFileProperties>();
  // A plain profile is never a cloud object.
  FIsCloudObjectPropertyIndex = -1;
  FCloudCreatedUserPropertyIndex = -1;
  FCloudModifiedUserPropertyIndex = -1;
  FCloudCreatedUnixTimestampPropertyIndex = -1;
  FCloudModifiedUnixTimestampPropertyIndex = -1;
  FCloudFileSizeInBytePropertyIndex = -1;
  FCloudObjectUUIDPropertyIndex = -1;
  FCloudModifiedUserUUIDPropertyIndex = -1;
  FCloudExistInServerPropertyIndex = -1;
  FCloudSyncStatusPropertyIndex = -1;
}

void TCMProfile::fetchProperties()
{
  // Unlike a query, a plain profile skips the cloud fetch, as its constructor has set the cloud
  // numbers to -1.
  FetchFileListProperties();
  RegisterFileInfoFields();
}

bool TCMProfile::formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString)
{
  return FormatFileInfo(objectEnum, objectPointer, HandledString);
}

// The profile constructor drops the cloud numbers; a pipeline file is a cloud object like a query.
TCMAggregationPipelineFile_MONGODB::TCMAggregationPipelineFile_MONGODB() { UseFilePropertyNumbers<TCMFileProperties>(); }

int32_t TCMAggregationPipelineFile_MONGODB::GetImageIndex() { return CloudStateImageIndex(1, 2, 5, 6); }

QString TCMAggregationPipelineFile_MONGODB::GetImage64Str() { return u"AGGREGATION_PIPELINE_64"_s; }

QString TCMAggregationPipelineFile_MONGODB::GetObjectTypeString()
{
  return FileTypeText(Translate(u"Aggregation Pipeline"_s), IsPendingOrConflict(), FCloudSyncStatus_Cache);
}

void TCMAggregationPipelineFile_MONGODB::fetchProperties()
{
  FetchFileListProperties();
  FetchCloudProperties();
  RegisterFileInfoFields();
}

QString TCMAggregationPipelineFile_MONGODB::getDetailViewValue(TLvMainColumn ALvMainColumn)
{
  return FileColumnText(PipelineFileColumn(ALvMainColumn));
}

int32_t TCMAggregationPipelineFile_MONGODB::compareWith(TCMBase* AObject, TLvMainColumn ASortColumn)
{
  auto* other = dynamic_cast<TCMAggregationPipelineFile_MONGODB*>(AObject);
  return other ? CompareFileColumn(*other, PipelineFileColumn(ASortColumn)) : 0;
}

// The base constructor runs first and sets the cloud numbers to -1; this call then puts them back,
// because a table profile can be a cloud object.
TCMTableProfile::TCMTableProfile() { UseFilePropertyNumbers<TCMFileProperties>(); }

int32_t TCMTableProfile::GetImageIndex()
{
  // The feature changes the local icon alone: 160 or 161. The conflict, pending and other cloud
  // icons 468, 469 and 470 are the same with and without it.
  return CloudStateImageIndex(ProfileFeatureSupported(AppFeatureDataProfiling) ? 160 : 161, 468, 469, 470);
}

QString TCMTableProfile::GetImage64Str()
{
  // The large image follows the feature and, unlike the icon index, takes no account of the cloud
  // state.
  return ProfileFeatureSupported(AppFeatureDataProfiling) ? u"DATA_PROFILE_64"_s : u"TABLE_PROFILE_ENT_64"_s;
}

QString TCMTableProfile::GetObjectTypeString()
{
  const QString& type = GetConnType() == ccMONGODB ? rsCollectionProfile : rsTableProfile;
  return FileTypeText(type, IsPendingOrConflict(), FCloudSyncStatus_Cache);
}

void TCMTableProfile::fetchProperties()
{
  // The base fetch reads the file values and registers the info fields but leaves out the cloud
  // values, so these are fetched separately at the end.
  TCMProfile::fetchProperties();
  FTableName_Cache = TableName();
  FScopes_Cache = Scopes();
  addObjectInfoDict(pnScopes, &FScopes_Cache);
  FetchCloudProperties();
}

QString TCMTableProfile::getDetailViewValue(TLvMainColumn ALvMainColumn)
{
  // The profile's own file times stand in the table list's time columns of MySQL, MariaDB and SQL
  // Server. A column added here needs its case in compareWith too, or it would show a text but not
  // sort.
  switch (ALvMainColumn) {
  case loTableUpdateTimeMYSQL:
  case loTableUpdateTimeMARIADB:
  case loTableModifyDateMSSQL:
    return ObjectTimeText(FModifyTime_Cache);
  case loTableCreateTimeMYSQL:
  case loTableCreateTimeMARIADB:
  case loTableCreateDateMSSQL:
    return ObjectTimeText(FCreateTime_Cache);
  default:
    return QString();
  }
}

int32_t TCMTableProfile::compareWith(TCMBase* AObject, TLvMainColumn ASortColumn)
{
  const auto* other = dynamic_cast<TCMTableProfile*>(AObject);
  if (other == nullptr)
    return 0;
  switch (ASortColumn) {
  case loTableUpdateTimeMYSQL:
  case loTableUpdateTimeMARIADB:
  case loTableModifyDateMSSQL:
    // Compares the cached time values rather than their display texts, so the order does not
    // depend on how a time is written.
    return CompareVariants(QVariant(FModifyTime_Cache), QVariant(other->FModifyTime_Cache));
  case loTableCreateTimeMYSQL:
  case loTableCreateTimeMARIADB:
  case loTableCreateDateMSSQL:
    return CompareVariants(QVariant(FCreateTime_Cache), QVariant(other->FCreateTime_Cache));
  default:
    return 0;
  }
}

int32_t TCMSchemaAnalysisProfile::GetImageIndex()
{
  return ProfileFeatureSupported(AppFeatureSchemaAnalysis) ? 418 : 419;
}

QString TCMSchemaAnalysisProfile::GetImage64Str()
{
  return ProfileFeatureSupported(AppFeatureSchemaAnalysis) ? u"SCHEMAANALYSIS_PROFILE_64"_s
                                                           : u"SCHEMAANALYSIS_PROFILE_64_ENT"_s;
}

QString TCMSchemaAnalysisProfile::GetObjectTypeString() { return rsSchemaAnalysisProfile; }
