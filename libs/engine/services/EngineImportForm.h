// The import form service (form type 65): the model that the import wizard edits (the import,
// its sources with their text formatting, table mappings and field mappings, as objects of the
// store with the core library's property numbers), the support flags of the current import
// type, the preparation steps, the validations, and the run: a flow controller that starts the
// import into the form's target on the calling thread and is paused, resumed and stopped from
// others, with progress counters and messages copied into the progress object while it runs.
//
// Notifications, subject the import object: "CSImportFormStarted" and "CSImportFormCompleted"
// from the thread that runs the flow (ImportSuccess is written before the completion is posted),
// "CSImportFormErrorMessagePopup" with the UTF-8 text as user info from the thread whose
// preparation or validation failed.
//
// The target is the database of the form's using holder (a saved SQLite, PostgreSQL or MariaDB
// connection) unless SetTarget named one.
//
// Threads: every member may be called from any thread; the model's objects are written under
// their own brackets, and the service's lock is never held while a notification goes out.
#pragma once

#include "PropertyNumbers.h"
#include "services/EngineFormServices.h"
#include "import/EngineImportSession.h"
#include "store/EngineObjectStore.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <optional>

namespace Engine {

class TImportFormatPane;

inline constexpr int32_t FormTypeImport = 65;

// Object types of the import model. The import is the core library's; the others are the
// engine's own numbers.
namespace ImportObjectType {
inline constexpr int32_t Import = 496;
inline constexpr int32_t Form = 1060;
inline constexpr int32_t ProgressInfo = 1061;
inline constexpr int32_t Source = 1062;
inline constexpr int32_t SourceFormatting = 1063;
inline constexpr int32_t FieldFormatting = 1064;
inline constexpr int32_t TableMapping = 1065;
inline constexpr int32_t FieldMapping = 1066;
// A table of the target database and one of its fields.
inline constexpr int32_t TargetTable = 1067;
inline constexpr int32_t TargetField = 1068;
} // namespace ImportObjectType

// TCMImportWizardFormProperty.
namespace ImportFormProp {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportWizardForm.tbl"
#include "PropertyConstants.inc"
inline constexpr int32_t FirstSupportFlag = 4;
inline constexpr int32_t ImportModeCount = 6;
inline constexpr int32_t LastSupportFlag = 48;
} // namespace ImportFormProp

// TCMImportProperty (the numbers the engine uses).
namespace ImportProp {
#define DEVERIR_PROPERTY_TABLE "properties/import/Import.tbl"
#include "PropertyConstants.inc"
} // namespace ImportProp

namespace ImportSourceProp {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportSource.tbl"
#include "PropertyConstants.inc"
} // namespace ImportSourceProp

namespace ImportSourceFormattingProp {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportSourceDataFormatting.tbl"
#include "PropertyConstants.inc"
} // namespace ImportSourceFormattingProp

// TCMImportTableMappingProperty.
namespace ImportTableMappingProp {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportTableMapping.tbl"
#include "PropertyConstants.inc"
// The rows the mapping would import, as its fields take them (a dataset item the mapping owns);
} // namespace ImportTableMappingProp

// TCMImportFieldMappingProperty.
namespace ImportFieldMappingProp {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportFieldMapping.tbl"
#include "PropertyConstants.inc"
} // namespace ImportFieldMappingProp

// The engine's own objects of the target database's tables and fields.
namespace ImportTargetTableProp {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportTargetTable.tbl"
#include "PropertyConstants.inc"
} // namespace ImportTargetTableProp

namespace ImportTargetFieldProp {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportTargetField.tbl"
#include "PropertyConstants.inc"
} // namespace ImportTargetFieldProp

// A value formatting: how a source's texts are read as dates, times, numbers and binary data.
namespace ImportFieldFormattingProp {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportFieldDataFormatting.tbl"
#include "PropertyConstants.inc"
} // namespace ImportFieldFormattingProp
namespace ImportProgressProp {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportProgressInfo.tbl"
#include "PropertyConstants.inc"
} // namespace ImportProgressProp

// Makes the import model's object types known, for an import object made outside a form service.
void RegisterImportObjectTypes();
// The open dialog's default extension of files of an import type ("csv"), and its filters in Qt's
// form, the type's own first ("CSV file (*.csv);;All files (*)"); only "All files" for a type
// without patterns of its own.
QString ImportTypeExtension(int32_t type);
QString ImportTypeFileFilter(int32_t type);

class TImportFormService final : public TFormService {
public:
  TImportFormService();
  ~TImportFormService() override;

  TDeverirHandle Import() const { return FImport; }
  TDeverirHandle ProgressInfo() const { return FProgressInfo; }
  // The one flow controller of the service, whose handle self is: it names the service by its
  // handle, so that it keeps nothing alive and a deleted service is not found through it.
  TDeverirHandle FlowController(TDeverirHandle self);

  // The kind of sources added from now on; the form's support flags follow it.
  void SetImportType(int32_t type);
  // Imports into this database instead of the using holder's.
  void SetTarget(const TConnectionSettings& target);

  // A source after another (nil: at the end) with a table mapping per table it holds; false,
  // told, when the file cannot be read (the source stays, with its error).
  bool InsertSource(TDeverirHandle after, const QString& path, TDeverirHandle& source);
  // An ODBC source by its connection string (ParseOdbcSource), with a table mapping per table or
  // view it lists, none of them selected. The model only ever holds the string with its password
  // masked; the password stays with the service.
  bool InsertOdbcSource(TDeverirHandle after, const QString& connection, TDeverirHandle& source,
                        const QString& keptPassword = {});
  // A file by a file, an ODBC source by a connection string; the replacement takes the source's
  // place. A connection string that names no password (no PWD) keeps the source's password,
  // which the wizard never holds; "PWD=" clears it. False, told, when the replacement cannot be
  // read: the source then stays as it was.
  bool UpdateSource(TDeverirHandle source, const QString& path);
  void RemoveSource(TDeverirHandle source);
  void RemoveTableMapping(TDeverirHandle mapping);
  // User queries of a source that takes them (ODBC), each a table mapping of its own named by the
  // query's name. The query is checked and read once before it is kept (CheckOdbcReadQuery); it
  // is only ever run on its source, never put into the target's statements. False, told, for an
  // empty name or query, a name the source already has (letter case counts), a source or mapping
  // that takes no query, or a query that does not read.
  bool AddQuery(const QString& sourceLocation, const QString& name, const QString& query);
  bool ModifyQuery(TDeverirHandle mapping, const QString& name, const QString& query);
  bool DeleteQuery(TDeverirHandle mapping);
  bool RefreshFilePreview(TDeverirHandle source);

  // The preparation steps; false, told, when a source cannot be read.
  bool PrepareSampleLines();
  bool PrepareTagIdentifiers();
  bool PrepareTableMappings();
  // The fields of each selected table mapping, read from its source; a mapping onto a table of
  // the target that is already there has them matched onto that table's fields by name.
  bool PrepareFieldMappings();
  // Reads the target database's tables into the import's TargetTables (a table already listed
  // keeps its object and the fields read of it) and decides anew for each table mapping whether
  // its target table name names one of them: the name matches exactly, else regardless of case,
  // and takes that table's spelling. False, told, when the target cannot be read.
  bool PrepareTargetTables();
  // Names, types and lengths of the fields anew: one field, a table's (field nil), or every
  // table's (both nil).
  bool ReassignFieldTypes(bool guessType, TDeverirHandle mapping, TDeverirHandle field);
  // Matching a table mapping's fields onto its target's: by name (regardless of case when no
  // name matches exactly) or by position onto an existing table's fields, each of them taken
  // once, with its type and whether it is a key; a field left without one is not imported. For a
  // new table each field is matched onto its own name.
  void SmartMatchFields(TDeverirHandle mapping);
  void DirectMatchFields(TDeverirHandle mapping);
  void UnmatchFields(TDeverirHandle mapping);
  // A copy of field right after it, matched onto nothing and not imported until the user picks
  // its target field; nil for a field that is not one of mapping's.
  TDeverirHandle DuplicateFieldMapping(TDeverirHandle mapping, TDeverirHandle field);
  // The run's tables from the selected mappings; false, told, when it cannot start.
  bool PrepareStart();
  // The first rows each selected mapping would import, converted to its fields' types, into its
  // PreviewDataset (the dataset made before goes), each one that cannot be made told; one
  // mapping's alone, false with the reason in problem (the dataset nil) when its source or fields
  // cannot be read: a preview that goes with each edit tells nothing.
  void PreparePreviews();
  bool PrepareResultPreview(TDeverirHandle mapping, QString& problem);

  // The order of the table mappings and their groups. A group is a run of mappings that read one
  // source with one formatting (a file's source; several sources may read one file). Moves keep
  // each group's mappings together: a mapping moves within its group, a group before or after
  // another group. A merge takes a mapping into another group of the same file, a separation
  // gives it a group (a source) of its own; either keeps the mapping's fields unless the new
  // group reads the file another way. Sources of several tables (workbooks, ODBC) are neither
  // merged nor separated. False, told, for what cannot be done.
  bool MoveTableMapping(TDeverirHandle mapping, TDeverirHandle reference, bool after);
  bool MoveTableMappingGroup(TDeverirHandle mapping, TDeverirHandle reference, bool after);
  bool MergeTableMapping(TDeverirHandle mapping, TDeverirHandle into);
  bool ExtractTableMapping(TDeverirHandle mapping);
  // The formatting of from's group copied onto to's group.
  bool PasteDataFormatting(TDeverirHandle from, TDeverirHandle to);

  // Value formattings of custom field formats: a new one (a copy of from when it is one), owned
  // by the service until deleted. Deleting refuses a formatting a field mapping still uses, and
  // anything the service did not make.
  TDeverirHandle CreateDataFormatting(TDeverirHandle from);
  void DeleteDataFormatting(TDeverirHandle formatting);
  // Builds the pane that edits formatting (one the service made) and writes its root into the
  // form's CustomFieldFormatPropertyScrollBox; the previous pane goes. False, told, otherwise.
  bool RefreshCustomFormatPane(TDeverirHandle formatting);
  // Builds the pane that edits the value formatting of mapping's source (the one its fields
  // without a format of their own are read with) and writes its root into the form's
  // PropertyScrollBox; the previous pane goes. A source whose type reads no values as texts gets
  // no pane (nil there). False, told, for a mapping that is not one of this import's.
  bool RefreshSourceFormatPane(TDeverirHandle mapping);

  // A change the wizard announces: what depends on it is made anew.
  void PropertyChanged(int32_t property);
  void TableMappingPropertyChanged(TDeverirHandle mapping, int32_t property);

  // The support flag for one source's type.
  bool IsSupported(TDeverirHandle source, int32_t formProperty);
  // Sets the support flags of the modes that find rows by their key anew: on only while every
  // selected table has a key field among its imported fields.
  void VerifyModeSupport();
  // Each false answer tells what is wrong.
  bool ValidateImport(int32_t property);
  bool ValidateTableMappings(int32_t property);
  bool ValidateFieldMappings(int32_t property);

  // The prepared run, on the calling thread until it ends; false when nothing was prepared or a
  // run goes.
  bool RunFlow();
  void PauseFlow();
  void ResumeFlow();
  void StopFlow();
  // Returns once no run goes (at once when none does).
  void WaitForRunEnd();
  // What the service last told its window ("CSImportFormErrorMessagePopup"); empty before that.
  QString LastTold();

protected:
  void ReleaseKindItems() override;

private:
  // The first selected table mapping that imports no key field; nil when every one does.
  TDeverirHandle FirstTableWithoutKey();
  // Posts "CSImportFormErrorMessagePopup"; answers false for the caller's return.
  bool Tell(const QString& message);
  // Replaces the pane kept in slot by one over formatting (none when formatting is nil) and
  // writes its root into the form's rootProperty.
  void ShowFormatPane(TDeverirHandle formatting, const QString& title, std::shared_ptr<TImportFormatPane>& slot,
                      int32_t rootProperty);
  std::optional<TConnectionSettings> Target(QString& error);
  TDeverirHandle NewSource(TDeverirHandle after, const QString& shown, const QString& location, TImportType type);
  // Where the table mappings of a source inserted among the others go, so that the mappings keep
  // the order of their sources: -1 for the end.
  int64_t MappingInsertIndex(TDeverirHandle source);
  bool AddTableMappings(TDeverirHandle source, QString& error);
  // The picker's preview of one table or query of a multi-table source; empty when it cannot be
  // read (error says why).
  QString TablePreview(TDeverirHandle source, const QString& table, const QString& query, QString& error);
  bool CheckQueryName(TDeverirHandle source, TDeverirHandle mapping, const QString& name, const QString& query);
  TImportReadOptions MappingReadOptions(TDeverirHandle mapping);
  // What the run reads and writes for mapping's selected fields; nothing, with the reason in
  // problem, when a field cannot be imported.
  std::optional<TImportTableJob> MappingJob(TDeverirHandle mapping, QString& problem);
  std::unique_ptr<TImportTableReader> OpenMappingReader(TDeverirHandle mapping, QString& error);
  bool DetectFields(TDeverirHandle mapping, bool guessType, TDeverirHandle onlyField);
  void CopyProgress(bool final, bool success);
  bool IsMapping(TDeverirHandle mapping);
  // Puts the table mappings in this order (the same mappings, rearranged).
  void ApplyMappingOrder(const TObjectList& order);
  bool CheckRegroupable(TDeverirHandle mapping);
  // The target tables read, again or only when this target's were not; false with the
  // database's words.
  bool ReadTargetTables(QString& error, bool again);
  // Whether mapping's target table name names a table of the target, written to IsNewTable and
  // TargetTable; the field mappings go when the table named changes, to be matched anew.
  void ResolveTargetTable(TDeverirHandle mapping);
  // The fields of a target table object, read once; false with the database's words.
  bool ReadTargetFields(TDeverirHandle table, QString& error);
  // Each field mapping of a mapping onto an existing table takes the table's field that its
  // target field name names (and that field's type), or none.
  void SyncTargetFields(TDeverirHandle mapping);
  // False, told, when a field of a mapping onto an existing table is imported into a field the
  // table does not have.
  bool CheckExistingTargetFields(TDeverirHandle mapping);
  QString ExistingTargetFieldsProblem(TDeverirHandle mapping);
  // Gives mapping another group: source, formatting and group id; its fields are read anew when
  // the new formatting reads the file another way.
  void Regroup(TDeverirHandle mapping, TDeverirHandle source, TDeverirHandle formatting, int32_t group);
  void RemoveSourceIfUnused(TDeverirHandle source);

  std::mutex FLock;
  QString FLastTold;
  const TDeverirHandle FImport;
  const TDeverirHandle FProgressInfo;
  TDeverirHandle FFlowController = 0;
  int32_t FImportType = int32_t(TImportType::CSV);
  int32_t FNextGroup = 0;
  std::optional<TConnectionSettings> FTarget;
  // The ODBC sources' connections, passwords included, by source.
  std::map<TDeverirHandle, TConnectionSettings> FOdbcSources;
  // The prepared run, and while it goes, its session.
  std::unique_ptr<TImportSession> FSession;
  QList<TImportTableJob> FJobs;
  bool FRunning = false;
  std::condition_variable FRunEnded;
  // The target whose tables TargetTables holds.
  std::optional<TConnectionSettings> FTargetTablesOf;
  std::shared_ptr<TImportFormatPane> FFormatPane;
  std::shared_ptr<TImportFormatPane> FSourceFormatPane;
};

// The form service handle behind a flow controller; nil for any other handle.
TDeverirHandle FlowControllerService(TDeverirHandle flowController);

} // namespace Engine
