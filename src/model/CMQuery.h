// Saved queries and saved profiles: files that are kept beside a connection, a catalog or a
// schema, shown in object lists with their icon and type text by cloud state, their list
// columns and their ordering. A plain profile is never a cloud object; table profiles are.
#pragma once

#include "PropertyNumbers.h"
#include "core/Localization.h"
#include "model/CMFile.h"
#include "model/CMFileProperties.h"

class TCMQuery : public TCMFile {
public:
  enum TQueryProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/files/Query.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMQuery();

  bool IsExternalQuery() { return GetBoolProperty(pnIsExternalQuery); }
  void SetIsExternalQuery(bool value) { SetBoolProperty(pnIsExternalQuery, value); }

  // Local 402; in the cloud 403 in conflict, 405 pending, 408 otherwise.
  int32_t GetImageIndex() override;
  QString GetImage64Str() override; // "QUERY_64"
  bool GetCanRename() override { return true; }
  // "Query", followed by " (Conflict)" or " (Pending)" for such a cloud object.
  QString GetObjectTypeString() override;
  void fetchProperties() override;
  QString getDetailViewValue(TLvMainColumn ALvMainColumn) override;
  // 0 against anything but a query.
  int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn) override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
};

// The base of the saved profiles; no object type is a plain profile.
class TCMProfile : public TCMFile {
public:
  TCMProfile();

  bool GetCanRename() override { return true; }
  void fetchProperties() override;
  QString getDetailViewValue(TLvMainColumn) override { return QString(); }
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
};

// A saved MongoDB aggregation pipeline file: a profile that keeps the cloud numbers of a query,
// with its own icons, type text and list columns; no group column, and neither the access-time
// nor the path column has a text or an order.
class TCMAggregationPipelineFile_MONGODB : public TCMProfile {
public:
  enum TPipelineFileProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/files/AggregationPipelineFile.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMAggregationPipelineFile_MONGODB();

  bool IsExternalPipeline() { return GetBoolProperty(pnIsExternalPipeline); }

  // Local 1; in the cloud 2 in conflict, 5 pending, 6 otherwise.
  int32_t GetImageIndex() override;
  QString GetImage64Str() override; // "AGGREGATION_PIPELINE_64"
  // "Aggregation Pipeline", followed by " (Conflict)" or " (Pending)" for such a cloud object.
  QString GetObjectTypeString() override;
  void fetchProperties() override;
  QString getDetailViewValue(TLvMainColumn ALvMainColumn) override;
  // 0 against anything but a pipeline file.
  int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn) override;
};

// A table's saved view (filters, sorts, scopes); a cloud object in a cloud project.
class TCMTableProfile : public TCMProfile {
public:
  enum TTableProfileProperty : int32_t {
    pnTableName = 21,
    pnScopes = 22,
    pnQuickMode = 23,
    pnNoLockMode = 24,
    pnFilterSortTextMode = 25,
    pnFiltersScript = 26,
    pnSortsScript = 27,
  };
  TCMTableProfile();

  QString FTableName_Cache;
  QString FScopes_Cache;

  QString TableName() { return GetStringProperty(pnTableName); }
  QString Scopes() { return GetStringProperty(pnScopes); }
  bool QuickMode() { return GetBoolProperty(pnQuickMode); }
  bool NoLockMode() { return GetBoolProperty(pnNoLockMode); }
  bool FilterSortTextMode() { return GetBoolProperty(pnFilterSortTextMode); }
  QString FiltersScript() { return GetStringProperty(pnFiltersScript); }
  QString SortsScript() { return GetStringProperty(pnSortsScript); }

  // Local 160 with data profiling, 161 without; in the cloud 468 in conflict, 469 pending, 470.
  int32_t GetImageIndex() override;
  QString GetImage64Str() override;
  // "Table Profile" ("Collection Profile" for MongoDB), with the cloud state as for queries.
  QString GetObjectTypeString() override;
  void fetchProperties() override;
  // The table list's time columns.
  QString getDetailViewValue(TLvMainColumn ALvMainColumn) override;
  int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn) override;
};

// A profile kind that differs from the others only in its icon and type text.
template <int32_t ImageIndex, const char* Image64, const QString& TypeText>
class TCMPlainProfile : public TCMProfile {
public:
  int32_t GetImageIndex() override { return ImageIndex; }
  QString GetImage64Str() override { return QString::fromLatin1(Image64); }
  QString GetObjectTypeString() override { return TypeText; }
};

namespace CMProfileImages {
inline constexpr char Import[] = "IMPORT_64";
inline constexpr char Export[] = "EXPORT_64";
inline constexpr char DataPump[] = "DATA_PUMP_PROFILE_64";
inline constexpr char Backup[] = "BACKUP_PROFILE_64";
inline constexpr char PubSub[] = "PUBSUB_64";
} // namespace CMProfileImages

class TCMTableImportProfile : public TCMPlainProfile<227, CMProfileImages::Import, rsImportProfile> {};
class TCMTableExportProfile : public TCMPlainProfile<172, CMProfileImages::Export, rsExportProfile> {};
class TCMViewExportProfile : public TCMPlainProfile<172, CMProfileImages::Export, rsExportProfile> {};
class TCMMaterializedViewExportProfile : public TCMPlainProfile<172, CMProfileImages::Export, rsExportProfile> {};
class TCMQueryExportProfile : public TCMPlainProfile<172, CMProfileImages::Export, rsExportProfile> {};
class TCMAggrPipelineExportProfile : public TCMPlainProfile<172, CMProfileImages::Export, rsExportProfile> {};
class TCMDataPumpExportProfile : public TCMPlainProfile<145, CMProfileImages::DataPump, rsExportProfile> {};
class TCMSQLServerBackupProfile : public TCMPlainProfile<37, CMProfileImages::Backup, rsBackupProfile> {};
class TCMBackupProfile : public TCMPlainProfile<37, CMProfileImages::Backup, rsBackupProfile> {};
class TCMRedisPubSubProfile : public TCMPlainProfile<399, CMProfileImages::PubSub, rsPubSubProfile> {};

// Schema analysis: 418 and "SCHEMAANALYSIS_PROFILE_64", or 419 and the "_ENT" image without the
// schema-analysis feature, asked at every call.
class TCMSchemaAnalysisProfile : public TCMProfile {
public:
  int32_t GetImageIndex() override;
  QString GetImage64Str() override;
  QString GetObjectTypeString() override;
};
class TCMTableSchemaAnalysisProfile : public TCMSchemaAnalysisProfile {};
class TCMViewSchemaAnalysisProfile : public TCMSchemaAnalysisProfile {};
