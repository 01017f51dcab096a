// Catalogs (the databases inside a connection) and schemas (for kinds without schemas, the
// database level that holds tables and views). Both are holders; on top of that each keeps, for
// every sort of object that some database kind keeps in it, one list of children: a count and an
// at-index over the core library's list property, and a cache list of handles that the
// object-list routines fill. The generic classes know no kind: every list number is -1, every
// count 0 and every item nil. The kinds (TCMCatalog_PGSQL, TCMSchema_MYSQL, ...) set the numbers
// of the lists they have.
#pragma once

#include "model/CMChildLists.h"
#include "model/CMHolder.h"
#include "model/CMKindNumbers.h"

#include <array>

// The child lists of a catalog.
enum class TCMCatalogList : int32_t {
  ApplicationRoles,
  Assemblies,
  Casts,
  DatabaseTriggers,
  DatabaseRoles,
  DatabaseUsers,
  ForeignServers,
  Languages,
  PartitionFunctions,
  PartitionSchemes,
  SQLServerBackups,
  SQLServerBackupProfiles,
  SQLServerBackupVGroups,
  Count
};

// The child lists of a schema.
enum class TCMSchemaList : int32_t {
  Aggregate,
  AggregationPipeline,
  AggregationPipelineExportProfile,
  AggregationPipelineVirtualGroup,
  Backup,
  BackupProfile,
  BackupVGroup,
  Conversion,
  DatabaseLink,
  Domain,
  Event,
  EventVGroup,
  Function,
  FunctionVGroup,
  GridFS,
  GridFSVGroup,
  Index,
  IndexVGroup,
  Java,
  MapReduce,
  MapReduceVGroup,
  MaterializedView,
  MaterializedViewExportProfile,
  MaterializedViewVGroup,
  MaterializedViewLog,
  Operator,
  OperatorClass,
  Package,
  RecycleBinObject,
  Report,
  ReportVGroup,
  SchemaRole,
  SchemaUser,
  Sequence,
  Synonym,
  Table,
  TableProfile,
  TableDefaultProfile,
  TableImportProfile,
  TableExportProfile,
  TableSchemaAnalysisProfile,
  TableVGroup,
  DroppedTable,
  Trigger,
  TriggerVGroup,
  Type,
  View,
  ViewExportProfile,
  ViewSchemaAnalysisProfile,
  ViewVGroup,
  XMLSchema,
  Count
};

// A kind's numbers of its catalogs: names, whether they keep saved queries (under the numbers
// every kind gives them: the children 3, queries 4, their groups 5 and export profiles 6), and the
// child lists it has.
struct TCMCatalogNumbers {
  TCMNameNumbers Names = {};
  bool SavedQueries = false;
  TCMKeyedNumbers<TCMCatalogList> Lists = {};
};

class TCMCatalog : public TCMHolder {
public:
  TCMCatalog();
  explicit TCMCatalog(const TCMCatalogNumbers& numbers);

  // The list's number, -1 where the kind has none; its cache list.
  int32_t& ListPropertyIndex(TCMCatalogList list) { return FLists.Number(list); }
  TCMHandleList& CacheList(TCMCatalogList list) { return FLists.Cache(list); }
  // Inside the caller's bracket: 0 and nil for a list the kind lacks, without a library call.
  uint32_t getCount(TCMCatalogList list) { return FLists.Count(*this, list); }
  TDeverirHandle getAtIndex(TCMCatalogList list, int64_t index) { return FLists.At(*this, list, index); }

  int32_t GetImageIndexOpened() { return 139; }
  int32_t GetImageIndex() override;
  QString GetImage64Str() override;
  QString GetImagePaneStr() override { return QStringLiteral("INFO_PANE_DATABASE"); }
  QString GetObjectTypeString() override;

private:
  TCMChildLists<TCMCatalogList> FLists;
};

// A kind's numbers of its schemas: names, the saved objects they keep (each under the numbers
// every kind gives it: queries 3 with their groups 6 and export profiles 9, backups 4 with their
// groups 7, reports 5 with their groups 8, table profiles 10 with the default one 11), charset
// and collation (-1: none), whether the kind shows its schemas as databases, and the other child
// lists it has.
struct TCMSchemaNumbers {
  TCMNameNumbers Names = {};
  bool SavedQueries = false, Backups = false, Reports = false, TableProfiles = false;
  int32_t Charset = -1, Collation = -1;
  bool AsDatabase = false;
  TCMKeyedNumbers<TCMSchemaList> Lists = {};
};

class TCMSchema : public TCMHolder {
public:
  TCMSchema();
  explicit TCMSchema(const TCMSchemaNumbers& numbers);

  int32_t FCharsetPropertyIndex = -1;
  int32_t FCollationPropertyIndex = -1;
  // The image indexes of the open and the closed schema.
  int32_t FImageIndexOpenedPropertyIndex = 422;
  int32_t FImageIndexClosedPropertyIndex = 421;
  QString FImage64StrOpened;
  QString FImage64StrClosed;
  QString FImagePaneStr;
  QString FObjectTypeString;

  int32_t& ListPropertyIndex(TCMSchemaList list) { return FLists.Number(list); }
  TCMHandleList& CacheList(TCMSchemaList list) { return FLists.Cache(list); }
  uint32_t getCount(TCMSchemaList list) { return FLists.Count(*this, list); }
  TDeverirHandle getAtIndex(TCMSchemaList list, int64_t index) { return FLists.At(*this, list, index); }

  uint32_t getTableCount() { return getCount(TCMSchemaList::Table); }
  TDeverirHandle getTableAtIndex(int64_t index) { return getAtIndex(TCMSchemaList::Table, index); }
  uint32_t getViewCount() { return getCount(TCMSchemaList::View); }
  TDeverirHandle getViewAtIndex(int64_t index) { return getAtIndex(TCMSchemaList::View, index); }
  uint32_t getMaterializedViewCount() { return getCount(TCMSchemaList::MaterializedView); }
  TDeverirHandle getMaterializedViewAtIndex(int64_t index)
  {
    return getAtIndex(TCMSchemaList::MaterializedView, index);
  }
  uint32_t getIndexCount() { return getCount(TCMSchemaList::Index); }
  TDeverirHandle getIndexAtIndex(int64_t index) { return getAtIndex(TCMSchemaList::Index, index); }
  uint32_t getTriggerCount() { return getCount(TCMSchemaList::Trigger); }
  TDeverirHandle getTriggerAtIndex(int64_t index) { return getAtIndex(TCMSchemaList::Trigger, index); }

  int32_t ImageIndexOpened() const { return FImageIndexOpenedPropertyIndex; }
  QString Charset() { return readString(FCharsetPropertyIndex, -1); }
  void SetCharset(const QString& value) { writeString(FCharsetPropertyIndex, value, -1); }
  QString Collation() { return readString(FCollationPropertyIndex, -1); }
  void SetCollation(const QString& value) { writeString(FCollationPropertyIndex, value, -1); }

  int32_t GetImageIndex() override;
  QString GetImage64Str() override;
  QString GetImagePaneStr() override { return FImagePaneStr; }
  QString GetObjectTypeString() override { return FObjectTypeString; }

private:
  // A kind that shows its schemas as databases (MySQL, MariaDB, SQLite, MongoDB, Redis).
  void ShowAsDatabase();
  void AssignSavedObjectNumbers(const TCMSchemaNumbers& numbers);

  TCMChildLists<TCMSchemaList> FLists;
};
