// The program's one doorway into the core library. Each member wraps one entry, keeps the
// entry's name, and does nothing beyond adapting types (CCDeverirConventions.h):
//  - the engine context handle goes first, then the member's arguments in their declared order;
//  - Booleans pass as one byte and come back nonzero for true; enumerations pass and return as
//    their 32-bit values; numbers and handles pass as they are;
//  - texts pass as UTF-8 (TCCTextArg), byte strings unchanged; returned texts are copied and
//    released with freeString at once (TCCTextResult);
//  - lists pass as vectors built for the call and freed after it, and list results are poured
//    into the caller's lists (TCCVector, Pour*Vector); string lists fill through
//    AddItemToStrings.
// No member caches, checks handles, raises or locks: failures come back as the entry reports
// them. Members are called from the main thread and worker threads alike.
#pragma once

#include "engine/CCConnType.h"
#include "engine/CCDatasetTypes.h"
#include "engine/CCDeverirConventions.h"
#include "engine/CMChartsTypes.h"
#include "core/SharedObject.h"

#include "DeverirAbi.h"
#include "cc.h"

#include <QPair>

#include <functional>
#include <optional>

enum TCMVirtualGroupType : int32_t;

// The snapshot images of a workspace or virtual group.
enum TCMFileSnapshotType : int32_t {
  FileSnapshotTypeNone = 0,
  FileSnapshotTypeThumbnail = 1,
  FileSnapshotTypePreview = 2,
};

// The core library's kinds of automation job; the program only passes them on.
using TCMJobType = int32_t;

// The core library's application features; the members below ask for one at a time. Only the
// values the program names are listed.
enum TCMAppFeature : int32_t {
  AppFeatureDefault = 0,
  AppFeatureMySQL = 1,
  AppFeatureDataProfiling = 65,
  AppFeatureSchemaAnalysis = 67,
  AppFeatureBeautifySQL = 78,
  AppFeatureAI = 85,
  AppFeatureEnd = 86,
};

// The state of one column's profiling.
enum TCMDataProfilingState : int32_t {
  DataProfilingStateDefault = 0,
  DataProfilingStateStopped = 1,
  DataProfilingStatePaused = 2,
  DataProfilingStateAnalyzing = 3,
  DataProfilingStateCompleted = 4,
  DataProfilingStateError = 5,
};

// What a connection is to be used for.
enum TCMAppFeatureConnUseCase : int32_t {
  AppFeatureConnUseCaseNewDeverirConnection = 0,
  AppFeatureConnUseCaseNewDeverirConnectionInCloud = 1,
  AppFeatureConnUseCaseUseDeverirConnection = 2,
  AppFeatureConnUseCaseNewBIConnection = 3,
  AppFeatureConnUseCaseUseBIConnection = 4,
};

// The outcome of a connection test.
enum TCMTestConnectionStatus : int32_t {
  TestConnectionStatusUnknown = 0,
  TestConnectionStatusDatabaseSuccess = 1,
  TestConnectionStatusDatabaseError = 2,
  TestConnectionStatusSSHError = 3,
  TestConnectionStatusHTTPError = 4,
};

// The kinds of form service (the core library's TCMFormType); the program passes them on.
using TCMFormType = int32_t;
constexpr TCMFormType FormTypeAggregationPipelineForm_MONGODB = 3;
constexpr TCMFormType FormTypeChartsWorkspace = 9;
constexpr TCMFormType FormTypeDesignForm = 46;
constexpr TCMFormType FormTypeSnippetForm = 120;
constexpr TCMFormType FormTypeTableView = 131;
constexpr TCMFormType FormTypeQueryView = 135;
constexpr TCMFormType FormTypeReportView = 137;
constexpr TCMFormType FormTypeReportDesign = 138;

// The core library's object type as a plain number (TCMObjectType of the object model).
using TCMObjectTypeValue = int32_t;

enum TCMJumpType : int32_t {
  JumpTypeFavorite = 0,
  JumpTypeRecent = 1,
  JumpTypeContinue = 2,
  JumpTypeStartup = 3,
  JumpTypeAutoSave = 4,
  JumpTypeObject = 5,
};

// Dynamic dates of filters: a featured choice, and the kind, value and unit of an expression.
enum TCMFilterFeaturedDynamicDateTime : int32_t {
  FeaturedDynamicDateTimeMonthToDate,
  FeaturedDynamicDateTimeQuarterToDate,
  FeaturedDynamicDateTimeYearToDate,
  FeaturedDynamicDateTimeToday,
  FeaturedDynamicDateTimeThisWeek,
  FeaturedDynamicDateTimeThisMonth,
  FeaturedDynamicDateTimeThisQuarter,
  FeaturedDynamicDateTimeThisYear,
  FeaturedDynamicDateTimeYesterday,
  FeaturedDynamicDateTimeLastWeek,
  FeaturedDynamicDateTimeLastMonth,
  FeaturedDynamicDateTimeLastQuarter,
  FeaturedDynamicDateTimeLastYear,
  FeaturedDynamicDateTimePast24Hours,
  FeaturedDynamicDateTimePast5Days,
  FeaturedDynamicDateTimePast1Week,
  FeaturedDynamicDateTimePast1Month,
  FeaturedDynamicDateTimePast1Year,
  FeaturedDynamicDateTimePast3Years,
  FeaturedDynamicDateTimeCustomize,
};

enum TCMFilterDynamicDateTime : int32_t {
  DynamicDateTimeMonthToDate,
  DynamicDateTimeQuarterToDate,
  DynamicDateTimeYearToDate,
  DynamicDateTimeToday,
  DynamicDateTimeYesterday,
  DynamicDateTimeThis,
  DynamicDateTimePast,
  DynamicDateTimeLast,
  DynamicDateTimeNext,
  DynamicDateTimeComing,
};

enum TCMFilterDynamicDateTimeUnit : int32_t {
  DynamicDateTimeUnitYear,
  DynamicDateTimeUnitQuarter,
  DynamicDateTimeUnitMonth,
  DynamicDateTimeUnitWeek,
  DynamicDateTimeUnitDay,
  DynamicDateTimeUnitHour,
  DynamicDateTimeUnitMinute,
  DynamicDateTimeUnitSecond,
};

// What a form service designs: a new object, an existing one, or a copy of an existing one.
enum TCMDesignFormMode : int32_t {
  DesignFormModeNewObject = 0,
  DesignFormModeEditObject = 1,
  DesignFormModeDuplicateObject = 2,
};

// The key of one control service of a designer form; the program passes it on.
using TCMObjectDesignControlServiceKey = int32_t;

// One of the core library's lists of choices; the program passes it on.
using TCMMiscInfo = int32_t;

// The lists of choices that are lists of objects of a kind.
enum TCMMiscInfoGroup : int32_t {
  MiscCatalog = 0,
  MiscEvent = 1,
  MiscFilterCriteria = 2,
  MiscFilterFieldType = 3,
  MiscFilterOperator = 4,
  MiscFunction = 5,
  MiscImportFieldType = 6,
  MiscMaterializedView = 7,
  MiscMaterializedViewField = 8,
  MiscSchema = 9,
  MiscSchemaAnalysisSampleMode = 10,
  MiscSchemaAnalysisSampleUnit = 11,
  MiscSequence = 12,
  MiscTable = 13,
  MiscTableField = 14,
  MiscTableViewColumnEnumValues = 15,
  MiscType = 16,
  MiscView = 17,
  MiscViewField = 18,
};

class TCCDeverir {
public:
  // The engine context handle: set once by start-up before any member runs, never changed.
  TDeverirHandle FCCHandle = 0;

  // The context object of the engine context; nil when the context is not usable.
  TDeverirHandle getContext();

  // Context set-up, paths and object texts.
  // Hands every argument of the program (its path aside) to the core library, one UTF-8 text
  // each, and sets the context up; false ends the start-up. Main thread, once.
  bool setupContext(bool isBackgroundCommand, bool isFirstInstance);
  // Loads the context's contents; the worker of a background command calls it first.
  void fetchContext(bool isBackgroundCommand);
  void openStartupForms();
  void openAutoConnections();
  // The second context object of the core library; nil when it has none.
  TDeverirHandle getDeverirContext();
  QString obtainFilePath(TDeverirHandle hCMHolder);
  QString obtainRegKey(TDeverirHandle hCMBase);
  QString obtainSnapshotPath(TDeverirHandle hCMBase, TCMFileSnapshotType snapshotType);
  QString obtainDDL(TDeverirHandle hCMBase, bool queryOperation);
  // errMsg is always assigned: empty when the core library gives no error text.
  QString obtainDDLWithErrorMessage(TDeverirHandle hCMBase, QString& errMsg);
  void obtainPrivileges(TDeverirHandle hCMBase);
  TDeverirHandle obtainUsing(TDeverirHandle hCMBase, const void* dependencyParams);
  TDeverirHandle obtainUsedBy(TDeverirHandle hCMBase, const void* dependencyParams);
  TDeverirHandle obtainTablespaceObjects(TDeverirHandle hCMBase);
  TDeverirHandle obtainInitialDatabase(TDeverirHandle hCMServer);
  bool isStructureObjectInModel(TDeverirHandle hCMBase);
  bool setFunctionBasicInfoWithFullDefinition(TDeverirHandle hCMBase);

  // True when the URI belongs to another program; URI then holds the core library's form of
  // it, to be opened through the shell.
  bool needToRedirectURI(QString& URI);

  // Command manager. A command line crosses as one text: the arguments joined by single spaces,
  // an argument in double quotes (inner quotes doubled) where it holds a character from 1 to 32
  // or a double quote, a lone empty argument as "". Without argsList the program's own
  // arguments are taken.
  bool commandManagerIsValidCommand(const QStringList* argsList = nullptr);
  bool commandManagerShouldRunJobInBackground(const QStringList* argsList = nullptr);
  bool commandManagerShouldRunJobInSetupContext(const QStringList* argsList = nullptr);
  bool commandManagerShouldRunJobWithNewInstance(const QStringList* argsList = nullptr);
  // Whether the command ran; no caller looks at it.
  bool commandManagerExecuteCommand(const QStringList* argsList = nullptr);
  QString commandManagerGenerateCommand(int32_t value, TDeverirHandle handle);

  // Recent workspace files and object URIs.
  // The workspace objects of the context's recent list, most recent first.
  QList<TDeverirHandle> obtainRecentChartsWorkspaces();
  // Puts a workspace file in front of the recent list; false for an empty path.
  bool addRecentChartsWorkspace(const QString& path);
  void removeAllRecents();
  bool isSupportDeverirURI(TDeverirHandle Info);
  QString generateURI(TDeverirHandle Info, const QString& ForAction, bool ShowHostInfo, bool ShowPassword,
                      const QString& Scheme);
  // The core library opens what the URI names; false when it refuses the URI (it tells the user
  // why itself). A non-empty feature list allows only URIs of those features.
  bool handleURIForFeatures(const QString& URI, const QStringList& Features, void* UserInfo);
  // The same for a URI that a browser brought back, with the error it brought (ErrorCode empty
  // for none).
  bool handleURI(const QString& URI, void* FilterFunc, const QString& ErrorCode, const QString& ErrorMessage,
                 void* UserInfo);
  void setHandleURIUIAction(void* uiActionCallback);
  // Appends lines that compare the selected connection with the one a URI names: a key and the
  // two values per line, a nil text as an empty line.
  void obtainURIServerDisplayProperties(TDeverirHandle selectedServerRef, TDeverirHandle uriServerRef,
                                        void* icmProvideURIInfo, QStringList& outKeys,
                                        QStringList& outSelectedServerValues, QStringList& outURIServerValues);

  // Automation form: batch jobs with their job list, extra parameters, parameter controls,
  // attachments, mail settings, schedules and history. Lists are appended to, never cleared,
  // unless a member says so.
  QString automationFormCopyMailSettings(TDeverirHandle hCMFormService);
  void automationFormPasteMailSettings(TDeverirHandle hCMFormService, const QString& src);
  bool automationFormSendTestMail(TDeverirHandle hCMFormService);
  bool automationFormStartBatchJob(TDeverirHandle hCMFormService);
  bool automationFormSetTaskSchedule(TDeverirHandle hCMFormService);
  bool automationFormDeleteTaskSchedule(TDeverirHandle hCMFormService);
  // Appends the batch job's notification subjects, nil handles left out.
  bool automationFormPrepareBatchJobBeforeStart(TDeverirHandle hCMFormService,
                                                QList<TDeverirHandle>& notificationSubjects);
  // The three values pass unchanged; nil handles are left out.
  void automationFormObtainAvailableJobs(int32_t value1, int32_t value2, int32_t value3, QList<TDeverirHandle>& list);
  // Every item, nil ones as 0.
  void automationFormObtainAvailableJobTypes(TDeverirHandle hCMFormService, QList<TCMJobType>& availableJobTypes);
  void automationFormObtainAvailableConnTypes(int32_t value1, int32_t value2, QList<int32_t>& list);
  TDeverirHandle automationFormAddJobToSelectedJobs(TDeverirHandle hCMFormService, TDeverirHandle jobInfo,
                                                    int32_t index);
  void automationFormDeleteJobInSelectedJobs(TDeverirHandle hCMFormService, TDeverirHandle jobInfo);
  void automationFormReorderJobInSelectedJobs(TDeverirHandle hCMFormService, TDeverirHandle jobInfo, int32_t direction);
  void automationFormSetJobExtraParam(TDeverirHandle hCMFormService, TDeverirHandle jobInfo, const QString& paramKey,
                                      const QString& paramValue);
  void automationFormClearJobExtraParams(TDeverirHandle hCMFormService, TDeverirHandle jobInfo);
  // Replaces keys with the job's parameter names, nil texts left out.
  void automationFormGetJobExtraParamsKeys(TDeverirHandle hCMFormService, TDeverirHandle jobInfo, QStringList& keys);
  QString automationFormGetJobExtraParamValueByKey(TDeverirHandle hCMFormService, TDeverirHandle jobInfo,
                                                   const QString& paramKey);
  bool automationFormShouldSetupJobParameterControls(TDeverirHandle hCMFormService, TDeverirHandle jobInfo);
  bool automationFormApplyJobParameterControlsToJobInfo(TDeverirHandle hCMFormService, TDeverirHandle jobInfo);
  TDeverirHandle automationFormObtainJobParameterControls(TDeverirHandle hCMFormService, TDeverirHandle jobInfo);
  bool automationFormIsSupportUseAttachment(TDeverirHandle hCMFormService, TDeverirHandle jobInfo);
  void automationFormUpdateUseAttachment(TDeverirHandle hCMFormService, TDeverirHandle jobInfo, bool useAttachment);
  void automationFormToggleUseAttachment(TDeverirHandle hCMFormService, TDeverirHandle jobInfo);
  void automationFormEnableHistory(TDeverirHandle hCMFormService);

  // Options and access brackets.
  // The core library's options object, one per context: callers wrap it in a TCMOptions.
  TDeverirHandle getOptions();
  // Writes the history and diagnostic logs into one tar archive at targetPath; true when it was
  // written.
  bool loggingExportLogs(const QString& targetPath);
  // An accessor that has the object's properties alone until endAccess closes it; every
  // property write of the object model goes through one.
  TDeverirHandle beginReadWriteAccess(TDeverirHandle hCMBase);
  // A shared accessor for reading; an unsafe one for the reads of control objects.
  TDeverirHandle beginReadAccess(TDeverirHandle hCMBase);
  TDeverirHandle beginUnsafeAccess(TDeverirHandle hCMBase);
  void endAccess(TDeverirHandle hAccessor);

  // Deleting and renaming an object; true when the core library did it.
  bool deleteObject(TDeverirHandle hCMBase, bool deleteCascade, int32_t fkeyChecksType);
  bool renameObject(TDeverirHandle hCMBase, const QString& newName);
  bool emptyObject(TDeverirHandle hCMBase, int32_t fkeyChecksType);
  bool truncateObject(TDeverirHandle hCMBase, int32_t fkeyChecksType);
  // The same for several objects; true when every one was done. A delete of objects of
  // different types is refused unless allowMultipleObjectTypes.
  bool deleteMultipleObjects(const QList<TDeverirHandle>& objectList, bool deleteCascade, int32_t fkeyChecksType,
                             bool allowMultipleObjectTypes);
  bool forceDeleteObject(TDeverirHandle hCMBase);
  bool emptyMultipleObjects(const QList<TDeverirHandle>& objectList, int32_t fkeyChecksType);
  bool truncateMultipleObjects(const QList<TDeverirHandle>& objectList, int32_t fkeyChecksType);
  bool undropObject(TDeverirHandle hCMBase);
  bool undropMultipleObjects(const QList<TDeverirHandle>& objectList);
  bool flushServer(TDeverirHandle hServer, int32_t flushOption);
  // A nil list passes an empty vector.
  bool flashbackMultipleRecycleBinObjects(const QList<TDeverirHandle>* objectList);
  bool purgeMultipleRecycleBinObjects(const QList<TDeverirHandle>* objectList);
  bool purgeAllRecycleBinObjectsInSchema(TDeverirHandle hCMSchema, bool isPurgeDBA);
  // Scheduled actions through the system's task scheduler (systemTask is its task object).
  bool scheduleActionPrepareTask(TDeverirHandle hCMBase, void* systemTask);
  bool scheduleActionSetTask(TDeverirHandle hCMBase, void* systemTask, bool cancelCredentials);
  void scheduleActionFinalizeTask(void* systemTask);
  bool scheduleActionSetTaskSchedule(TDeverirHandle hCMBase);
  bool scheduleActionDeleteTaskSchedule(TDeverirHandle hCMBase);

  // The connection dialog's form services (form types 13 to 23). connFormTestConnnection
  // connects for real on the calling worker and answers a TCMTestConnectionStatus; a cancel from
  // the main thread ends it. Its progress and failure reach the form service's observers
  // ("CCConnFormTestConnectionMessageChanged", "CCConnFormTestConnectionFailed", user
  // information STConnFormTestMessage). URIs never carry a password; an empty text when there is
  // none.
  TCMTestConnectionStatus connFormTestConnnection(TDeverirHandle hCMFormService, TCCChartsAskPasswordCallback callback,
                                                  TDeverirHandle hProfile);
  void connFormCancelTestConnection(TDeverirHandle hCMFormService);
  // The server's databases, read over a connection made like a test's on the calling worker;
  // false with the reason (the database's own text, or "not available" for the kind) in error.
  bool connFormObtainDatabaseList(TDeverirHandle hCMFormService, TCCChartsAskPasswordCallback callback,
                                  TDeverirHandle hProfile, QStringList& names, QString& error);
  bool connFormDiscoverMembers(TDeverirHandle hCMFormService);
  bool connFormImportFromURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile, const QString& uri);
  bool connFormImportFromDeverirURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile, const QString& uri);
  QString connFormExportToURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile);
  QString connFormExportToDeverirURI(TDeverirHandle hCMFormService, TDeverirHandle hProfile);
  void connFormUpdateParent(TDeverirHandle hCMFormService, TDeverirHandle hCMBase);
  // Who answers, for every test of the process, whether a new SSH host key is trusted; nil
  // refuses such keys.
  void connFormSetSshHostKeyQuestionCallback(TCCSshHostKeyQuestionCallback callback);
  TDeverirHandle connFormAddProfile(TDeverirHandle hCMFormService);
  TDeverirHandle connFormDuplicateProfile(TDeverirHandle hCMFormService, TDeverirHandle hProfile);
  bool connFormRenameProfile(TDeverirHandle hCMFormService, TDeverirHandle hProfile, const QString& newName);

  // Saved connections at work (worker threads). callback asks the user for a password that the
  // settings do not save; without one such a connection fails. Every beginUseConnection is
  // followed by endUseConnection, whatever it answered; the work runs only when it answered true.
  bool openConnection(TDeverirHandle hServer, TCCChartsAskPasswordCallback callback);
  bool openConnectionWithJumpFollowUp(TDeverirHandle hServer, TCCChartsAskPasswordCallback callback,
                                      TDeverirHandle hJumpFollowUpInfo);
  bool closeConnection(TDeverirHandle hServer);
  bool beginUseConnection(TDeverirHandle hServer, bool needFetchServerInfo, TCCChartsAskPasswordCallback callback);
  bool beginUseConnectionSilent(TDeverirHandle hServer, bool needFetchServerInfo,
                                TCCChartsAskPasswordCallback callback);
  bool endUseConnection(TDeverirHandle hServer);
  bool switchConnectionProfile(TDeverirHandle hServer, TDeverirHandle hProfile);
  bool openCatalog(TDeverirHandle hCatalog, bool fetchIDCache, bool idCacheFetchSystemObjects);
  bool closeCatalog(TDeverirHandle hCatalog);
  bool openSchema(TDeverirHandle hSchema, bool fetchIDCache, bool idCacheFetchSystemObjects);
  bool closeSchema(TDeverirHandle hSchema);
  // Copies or moves a connection into a project or a group; the copy keeps the source's name,
  // with its queries only when includeSubobject.
  bool copyServer(TDeverirHandle hSourceServer, TDeverirHandle hTargetPlace, bool isMove, bool includeSubobject);
  // Attaches a further SQLite database file to an open SQLite connection under a schema name, on
  // the calling worker; false, the reason shown through the error callback, when refused.
  bool attachDatabase(TDeverirHandle hServer, const QString& fileName, const QString& databaseName, bool isEncrypted,
                      const QString& password);
  // Marks of one connection or of several; outErrorMessage is always assigned, empty without an
  // error.
  bool markServerAsStarred(TDeverirHandle hServer, bool starred, QString& outErrorMessage);
  bool markServerAsStarred(const QList<TDeverirHandle>& serverList, bool starred, QString& outErrorMessage);
  bool markServerAsHidden(TDeverirHandle hServer, bool hidden, QString& outErrorMessage);
  bool markServerAsHidden(const QList<TDeverirHandle>& serverList, bool hidden, QString& outErrorMessage);
  bool markServerColor(TDeverirHandle hServer, uint32_t color, QString& outErrorMessage);
  bool markServerColor(const QList<TDeverirHandle>& serverList, uint32_t color, QString& outErrorMessage);
  // The properties by which the object list's text filter matches the connection, as pairs of
  // texts in the core library's order.
  QList<QPair<QString, QString>> obtainServerTextFilterPropertiesForDisplay(TDeverirHandle hServer);

  // Texts for the core library's values: database kinds and brands, server versions.
  QString dbTypeNameFromCMConnType(TCCConnType ConnType);
  QString modelingMethodNameFromEnum(int32_t modelingMethod);
  QString databaseBrandNameFromEnum(TCCConnType ConnType, int32_t ServiceProvider);
  QString versionNumToProductVersionStr(TCCConnType ConnType, int32_t VersionNum);
  QString versionNumToProductVersionStr_Edition(TCCConnType ConnType, int32_t VersionNum);
  QString serviceProviderVersionNumToProductVersionStr(TCCConnType ConnType, int32_t ServiceProvider,
                                                       int32_t VersionNum);
  QString serviceProviderVersionNumToProductStr(TCCConnType ConnType, int32_t ServiceProvider, int32_t VersionNum);
  QString serviceProviderVersionNumToVersionStr(TCCConnType ConnType, int32_t ServiceProvider, int32_t VersionNum);
  // The name of a jump's action, as 8-bit text copied unchanged.
  QByteArray translateCCJumpActionName(TCMObjectTypeValue ObjectType, TCMFormType FormType, TCMJumpType JumpType);
  // Control services: a service per user of control trees, the counted use of a node, and the
  // user's edits, clicks and fetches (a fetch fills optionsStrings, a nil list asks nothing).
  TDeverirHandle createControlService();
  void deleteControlService(TDeverirHandle hCMControlService);
  void controlBeginUse(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlEndUse(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlChanged(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlClicked(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlFetch(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, TStringItems* optionsStrings);
  void controlPrepareMenuItems(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlMenuItemExecute(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlScrollToRootScrollBoxDefaultFocusControl(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  // The focused row, or row and cell, of a tabular or grid view moved (counted from 0).
  void controlRowFocusChanged(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t rowIndex);
  void controlCellFocusChanged(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t rowIndex,
                               int32_t columnIndex);
  // Rows of grid views (indexes from 0): a new row's handle (nil when none was added), removals
  // bracketed by begin and end, moves, duplicates; and the rows' clipboard text, the name of their
  // private clipboard format (empty: none), their 32-bit id, and pastes over or before rows
  // (whether the core library took the paste).
  TDeverirHandle controlRowAdd(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t index);
  void controlRowBeginRemove(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlRowRemove(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t index);
  void controlRowEndRemove(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  void controlRowMoveUp(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t index);
  void controlRowMoveDown(TDeverirHandle hCMControlService, TDeverirHandle hCMObject, int32_t index);
  void controlDuplicateGridViewRows(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                    const QList<int32_t>& rowIndexes, int32_t currentRowIndex);
  bool controlObtainGridViewClipboardText(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                          const QList<int32_t>& rowIndexes, QString& clipboardStr);
  QString controlObtainGridViewClipboardHandleName(TDeverirHandle hCMControlService, TDeverirHandle hCMObject);
  bool controlObtainGridViewClipboardInternalData(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                                  const QList<int32_t>& rowIndexes, int32_t& clipboardHandleID);
  bool controlUpdateGridViewFromClipboard(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                          const QList<int32_t>& rowIndexes, const QString& clipboardStr,
                                          int32_t clipboardHandleID);
  bool controlInsertIntoGridViewFromClipboard(TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                                              int32_t rowIndex, const QString& clipboardStr, int32_t clipboardHandleID);
  // The default colour series of control panels: how many templates, and the colours of one
  // (program colours, red in the low byte); a new list, never nil.
  uint32_t obtainColorSeriesTemplateCount();
  QList<TColor> obtainColorSeriesValues(uint32_t index, bool haveTransparent);
  // Dynamic date expressions of filters: a featured choice as an expression (a nil value text
  // leaves the value empty), whether an expression holds, its display text and a sample value
  // for a field of the type (empty when there is none).
  void convertFeaturedDynamicDateTime(TCMFilterFeaturedDynamicDateTime featuredDynamicDateTime,
                                      TCMFilterDynamicDateTime& dynamicDateTime, QString& dynamicDateTimeValue,
                                      TCMFilterDynamicDateTimeUnit& dynamicDateTimeUnit);
  bool validateDynamicDateTime(TCMFilterDynamicDateTime dynamicDateTime, const QString& dynamicDateTimeValue,
                               TCMFilterDynamicDateTimeUnit dynamicDateTimeUnit);
  QString obtainFilterDynamicDateTimeDisplay(TCMFilterDynamicDateTime dynamicDateTime,
                                             const QString& dynamicDateTimeValue,
                                             TCMFilterDynamicDateTimeUnit dynamicDateTimeUnit);
  QString obtainFilterDynamicDateTimeSampleValue(int32_t fieldType, TCMFilterDynamicDateTime dynamicDateTime,
                                                 const QString& dynamicDateTimeValue,
                                                 TCMFilterDynamicDateTimeUnit dynamicDateTimeUnit);
  // A notification's waiter held while its work is queued to the main thread.
  void useCountWaiterBeginUse(void* waiter);
  void useCountWaiterEndUse(void* waiter);
  bool obtainPropertyIsSupported(TDeverirHandle hCMBase, int32_t objectType, int32_t propertyEnum);
  // Appends, in parallel, one entry per information property of the object: its display name,
  // property number, sub-object identifier (-1 for the object's own) and value kind. The lists
  // are not emptied first.
  void obtainObjectInfo(TDeverirHandle hCMBase, QStringList& objectDisplayName, QList<int32_t>& objectIndex,
                        QList<int32_t>& subObjectidentifer, QList<int32_t>& objectVarType);

  // Text services.
  // The secret in the core library's enciphered form, byte for byte; empty when none comes back.
  QByteArray encryptStr(const QByteArray& plainStr);
  QString encryptStr(const QString& plainStr);

  // Features: whether the core library offers one, and whether the user interface shows it;
  // whether a connection kind (TCCConnType) of a service provider may be used for a use case.
  bool featureIsSupported(TCMAppFeature appFeature);
  bool featureIsVisible(TCMAppFeature appFeature);
  bool connectionIsSupported(int32_t connType, int32_t serviceProvider, TCMAppFeatureConnUseCase connUseCase);

  // Indented JSON. The string forms answer the text, empty when none came back; the Boolean forms
  // empty beautifiedStr, fill it only when a text came back and answer whether the text was
  // JSON. data is UTF-8 JSON of dataLength bytes that need not end in NUL.
  QString jsonBeautify(const QString& jsonStr);
  QString jsonBeautify(const char* data, int64_t dataLength);
  bool jsonBeautify(const QString& jsonStr, QString& beautifiedStr);
  bool jsonBeautify(const char* data, int64_t dataLength, QString& beautifiedStr);

  // String literals and identifiers by the rules of a connection kind (TCCConnType). The byte
  // forms pass and return bytes unchanged, the string forms UTF-8; empty when the core library
  // gives no text (a kind it does not serve).
  QByteArray escapeStr(const QByteArray& str, int32_t connType);
  QString escapeStr(const QString& str, int32_t connType);
  QByteArray unescapeStr(const QByteArray& str, int32_t connType);
  QString unescapeStr(const QString& str, int32_t connType);
  QByteArray escapeBytea(const QByteArray& str, void* connSession, int32_t connType);
  QString escapeBytea(const QString& str, void* connSession, int32_t connType);
  QByteArray formatIdentifier(const QByteArray& identifier, int32_t connType, int32_t serverVersion);
  QString formatIdentifier(const QString& identifier, int32_t connType, int32_t serverVersion);
  QByteArray smartFormatIdentifier(const QByteArray& identifier, int32_t connType, int32_t serverVersion);
  QString smartFormatIdentifier(const QString& identifier, int32_t connType, int32_t serverVersion);
  QByteArray unformatIdentifier(const QByteArray& identifier, int32_t connType, int32_t serverVersion);
  QString unformatIdentifier(const QString& identifier, int32_t connType, int32_t serverVersion);
  // By the connection kind of the holder: a server, catalog, schema or project.
  QByteArray smartFormatIdentifierWithHolder(const QByteArray& identifier, TDeverirHandle hCMHolder);
  QString smartFormatIdentifierWithHolder(const QString& identifier, TDeverirHandle hCMHolder);

  // Variant values, maps and lists.
  // A value stored in a map or list, or a map or list wrapped into a value, belongs to that
  // container from then on: deleting the outermost one releases all within. Handles read from a
  // container are borrowed and never deleted. Texts cross as NUL-terminated UTF-8; byte strings
  // (AnsiString) unchanged.
  TDeverirHandle variantCreateString(const QString& value);
  TDeverirHandle variantCreateAnsiString(const QByteArray& value);
  TDeverirHandle variantCreateBool(bool value);
  TDeverirHandle variantCreateInt(int32_t value);
  TDeverirHandle variantCreateInt64(int64_t value);
  TDeverirHandle variantCreateFloat(float value);
  TDeverirHandle variantCreateDouble(double value);
  // A pointer-sized value that the core library keeps but neither owns nor follows.
  TDeverirHandle variantCreateWeakPointer(void* value);
  // Wrap a map or list into a value, so that it can be stored in another map or list.
  TDeverirHandle variantCreateMap(TDeverirHandle value);
  TDeverirHandle variantCreateList(TDeverirHandle value);
  // The core library takes vRefNewValue over; the program does not delete it afterwards.
  void variantSetValue(TDeverirHandle vRef, TDeverirHandle vRefNewValue);
  // Only for a value that is in no container.
  void variantDelete(TDeverirHandle vRef);
  // The whole text, NUL characters included.
  QString variantAsString(TDeverirHandle vRef);
  QByteArray variantAsAnsiString(TDeverirHandle vRef);
  int32_t variantAsInt(TDeverirHandle vRef);
  bool variantAsBool(TDeverirHandle vRef);
  int64_t variantAsInt64(TDeverirHandle vRef);
  float variantAsFloat(TDeverirHandle vRef);
  double variantAsDouble(TDeverirHandle vRef);
  void* variantAsWeakPointer(TDeverirHandle vRef);
  TDeverirHandle variantAsMap(TDeverirHandle vRef);
  TDeverirHandle variantAsList(TDeverirHandle vRef);

  TDeverirHandle variantMapCreate();
  void variantMapDelete(TDeverirHandle map);
  void variantMapSet(TDeverirHandle map, const QString& key, TDeverirHandle value);
  // Nil when the map holds no value under the key.
  TDeverirHandle variantMapGet(TDeverirHandle map, const QString& key);
  int64_t variantMapSize(TDeverirHandle map);
  // The key at a 0-based position.
  QString variantMapKey(TDeverirHandle map, int64_t index);

  TDeverirHandle variantListCreate();
  void variantListDelete(TDeverirHandle list);
  // Inserts at index; -1 appends.
  void variantListAdd(TDeverirHandle list, TDeverirHandle value, int64_t index);
  // Replaces the value at index.
  void variantListSet(TDeverirHandle list, TDeverirHandle value, int64_t index);
  TDeverirHandle variantListGet(TDeverirHandle list, int64_t index);
  int64_t variantListSize(TDeverirHandle list);

  // The value under a key read as one type; empty, 0, false or nil when the key is absent.
  QString variantMapGetString(TDeverirHandle map, const QString& key);
  int32_t variantMapGetInt(TDeverirHandle map, const QString& key);
  int64_t variantMapGetInt64(TDeverirHandle map, const QString& key);
  bool variantMapGetBool(TDeverirHandle map, const QString& key);
  double variantMapGetDouble(TDeverirHandle map, const QString& key);
  void* variantMapGetWeakPointer(TDeverirHandle map, const QString& key);
  TDeverirHandle variantMapGetMap(TDeverirHandle map, const QString& key);
  TDeverirHandle variantMapGetList(TDeverirHandle map, const QString& key);
  // The map in the list's value at index; nil when the position is absent.
  TDeverirHandle variantListGetMap(TDeverirHandle list, int64_t index);
  // Replace the value under the key by a new one of the type, or add the key when it is absent.
  void variantMapSetString(TDeverirHandle map, const QString& key, const QString& value);
  void variantMapSetInt64(TDeverirHandle map, const QString& key, int64_t value);

  // Lists of choices. Both answer false without calling the core library when optionsStrings
  // is nil; otherwise they empty it and the core library adds one line per choice, its text
  // with its value. miscParams is nil or a parameter record, passed through untouched.
  bool obtainMiscList(TDeverirHandle hCMBase, TCMMiscInfo miscEnum, const void* miscParams, bool refresh,
                      bool muteError, TStringItems* optionsStrings);
  bool obtainMiscListForEnumGroup(TDeverirHandle hCMBase, TCMMiscInfoGroup miscEnumGroup, const void* miscParams,
                                  bool refresh, bool muteError, TStringItems* optionsStrings);

  // Form services: the core library's side of a designer window. Nil for a kind the core
  // library does not serve. Close and delete report nothing; after delete the handle is dead.
  TDeverirHandle createFormService(TCMFormType formTypeIndex);
  void openFormService(TDeverirHandle hFormService);
  void closeFormService(TDeverirHandle hFormService);
  void deleteFormService(TDeverirHandle hFormService);
  TDeverirHandle getFormServiceUsingHolder(TDeverirHandle hFormService);
  void setFormServiceUsingHolder(TDeverirHandle hFormService, TDeverirHandle hUsingHolder);
  // The subject under which the form observes "CMDesignFormModified".
  TDeverirHandle obtainFormServiceCMFormRef(TDeverirHandle hCMFormService);
  bool obtainFormServiceIsUsingUnderHolder(TDeverirHandle hFormService, TDeverirHandle hHolder);

  // Preparing and fetching the designed object. The pointers of the recovery members are the
  // program's own, handed back to its callbacks as they are.
  void designFormSetDirtyObjectUpdatedCallback(TDeverirHandle hFormService, TCCDirtyObjectUpdatedCallback callback);
  void designFormRecoverableSetRecoveryInfo(TDeverirHandle hFormService, void* handle, int64_t formID,
                                            void* autoSaveCallback, void* recoverCallback, void* Jump);
  void designFormRecoverableSetRecoveryInfoWithKey(TDeverirHandle hFormService, void* handle, int64_t formID,
                                                   void* autoSaveCallback, void* recoverCallback, void* Jump);
  void designFormRecoverableSetIsFormModifiedCallback(TDeverirHandle hFormService, void* handle, int64_t formID,
                                                      void* callback);
  void designFormPrepareNewObject(TDeverirHandle hFormService, TDeverirHandle hParentObject, int32_t objectTypeIndex);
  void designFormPrepareExistingObject(TDeverirHandle hFormService, TDeverirHandle hObject);
  void designFormPrepareDuplicateObject(TDeverirHandle hFormService, TDeverirHandle hObject);
  void designFormPrepareExternalFileSource(TDeverirHandle hFormService, const QString& filePath,
                                           TDeverirHandle hParent);
  // Loads the existing object's full definition; false ends the form's preparation.
  bool designFormFetch(TDeverirHandle hFormService);
  bool designFormIsNew(TDeverirHandle hFormService);
  bool designFormIsUsingExternalFileSource(TDeverirHandle hFormService);
  TCMDesignFormMode designFormObtainDesignFormMode(TDeverirHandle hFormService);
  // The object being designed; after a save, the saved object.
  TDeverirHandle designFormGetContextObjectRef(TDeverirHandle hFormService);
  // The editable copy.
  TDeverirHandle designFormGetDirtyObjectRef(TDeverirHandle hFormService);
  TDeverirHandle designFormGetControlService(TDeverirHandle hFormService,
                                             TCMObjectDesignControlServiceKey controlServiceKey);
  // A variant map with the string "Title" and the list "Sections".
  TDeverirHandle designFormGetShortcutVariant(TDeverirHandle hFormService);
  void designFormChangeDirtyObjectParentHolder(TDeverirHandle hCMFormService, TDeverirHandle hCMHolder);

  // Property sets, read from the core library's comma text.
  TCCSet designFormObtainProperties_General(TDeverirHandle hFormService, int32_t value);
  TCCSet designFormObtainProperties_ObjectRelated(TDeverirHandle hFormService, TDeverirHandle hDirtyObject);
  // Items as they stand: an empty item is member 0.
  TCCSet designFormObtainJSONSchemaPropertySupport(TDeverirHandle handle, bool value);

  // Saving: 0 when saved, otherwise one of the core library's failure codes (CC_DESIGN_FORM_SAVE_).
  // Forms call it on a worker.
  int32_t designFormSave(TDeverirHandle hFormService, bool saveAs);
  // The statements a save would run, as the core library's UTF-8 bytes, unconverted.
  QByteArray designFormObtainSQL(TDeverirHandle hFormService, bool saveAs, const QString& newName);
  QByteArray designFormObtainSQLForPreviewType(TDeverirHandle hFormService, int32_t previewTypeInt);
  bool designFormSQLtoDirtyObject(TDeverirHandle hFormService, const QString& sql, bool uniquifyConflictingName);
  bool designFormValidateJSON(TDeverirHandle hFormService, const QString& JSON);
  bool designFormIsNameAvailable(TDeverirHandle hFormService, const QString& name);
  bool designFormSchemaCreate(TDeverirHandle hCMServer, const QString& name);

  // A list property kept as one joined text; these two take no context handle.
  void designFormSetConcatedPropertiesString(TDeverirHandle hCMBase, const QString& inputStr, int32_t prop,
                                             int32_t version);
  QString designFormObtainConcatedPropertiesString(TDeverirHandle hCMBase, int32_t prop, int32_t version);
  // The core library's text as it hands it out, nil when none; the caller releases it with
  // LibCC::freeString.
  char* designFormObtainQueryScript(TDeverirHandle hCMBase, int32_t prop, bool explain);
  char* designFormGuessStageExpression(const char* stageOperator, int32_t connType, int32_t version);
  char* designFormObtainExecFunctionScript(TDeverirHandle hCMBase, const QString& script);
  char* designFormObtainClipboardText(TDeverirHandle hCMFormService, const QList<TDeverirHandle>& objectList);

  // Replaces optionsStrings with the form service's named values of the list.
  void designFormObtainMiscList(TDeverirHandle hCMFormService, TCMMiscInfo miscEnum, bool refresh,
                                const void* miscParams, TStringItems& optionsStrings);

  // Profiles and actions. usageMeta is a usage-statistics text passed through.
  bool formLoadProfile(TDeverirHandle hCMFormService, TDeverirHandle hCMProfile, const QString& filePath);
  bool formSaveProfile(TDeverirHandle hCMFormService);
  bool formSaveAsNewProfile(TDeverirHandle hCMFormService, const QString& newName);
  void formPerformActionWithMap(TDeverirHandle hCMFormService, TDeverirHandle map, const QString& usageMeta);

  // Charts workspace. Every member works on the form service of one workspace window
  // (hCMFormService) unless it takes none; objects, servers, diagrams and sessions are the core
  // library's handles and stay its own unless a member says otherwise. Failures come back as false,
  // nil, 0, an empty text or an empty list.
  //
  // Callbacks. The core library keeps them for the form service and calls them from any of its
  // threads, with the window object and form identity first (the password callback gets neither).
  // The browse-image and rename registrations take routines whose form the core library fixes.
  void chartsWorkspaceFormSetAskPasswordCallbackFunc(TDeverirHandle hCMFormService,
                                                     TCCChartsAskPasswordCallback callback);
  void chartsWorkspaceFormSetServerBeginConnectingCallbackFunc(TDeverirHandle hCMFormService, void* uiForm,
                                                               int64_t formID, TCCChartsServerStatusCallback callback);
  void chartsWorkspaceFormSetServerEndConnectingCallbackFunc(TDeverirHandle hCMFormService, void* uiForm,
                                                             int64_t formID,
                                                             TCCChartsServerEndConnectingCallback callback);
  void chartsWorkspaceFormSetServerStatusBecomeClosedCallbackFunc(TDeverirHandle hCMFormService, void* uiForm,
                                                                  int64_t formID,
                                                                  TCCChartsServerStatusCallback callback);
  void chartsWorkspaceFormSetBrowseImageCallbackFunc(TDeverirHandle hCMFormService, void* uiForm, int64_t formID,
                                                     void* callback);
  void chartsWorkspaceFormSetRenameCallbackFunc(TDeverirHandle hCMFormService, void* uiForm, int64_t formID,
                                                void* callback);
  void chartsWorkspaceFormChangeFileServerFilePathCallbackFunc(TDeverirHandle hCMFormService, void* uiForm,
                                                               int64_t formID,
                                                               TCCChartsChangeFilePathCallback callback);

  // Whether the workspace has changes to save, and whether the window may close now.
  void chartsWorkspaceFormPrepareClose(TDeverirHandle hCMFormService, bool& needSave, bool& canClose);
  void chartsWorkspaceFormPrepareSampleFileSource(TDeverirHandle hCMFormService);

  // The dashboard library's workspace of this form service; the view-library diagram of a data
  // source, chart or dashboard; the snapshot image of an object.
  TDeverirHandle chartsWorkspaceObtainDVContext(TDeverirHandle hCMFormService);
  TDeverirHandle chartsWorkspaceFormObtainDiagram(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  QString chartsWorkspaceFormObtainSnapshotPath(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);

  // Actions of the core library's menus and prompts.
  void chartsWorkspaceFormRunRightClickAction(TDeverirHandle hCMFormService, TDeverirHandle hRightClickAction);
  void chartsRunRightClickAction(TDeverirHandle hRightClickAction);
  void chartsWorkspaceFormRunUIResponseAction(TDeverirHandle hCMFormService, TDeverirHandle hUIResponseAction);
  void chartsWorkspaceFormRunUIResponseActionWithResult(TDeverirHandle hCMFormService, TDeverirHandle hUIResponseAction,
                                                        bool uiResponseResult);

  // filePath is UTF-8 as the caller encoded it; empty when printing to a printer.
  bool chartsWorkspaceFormCanPrintObject(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  void chartsWorkspaceFormPrintObject(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject,
                                      TCMChartsPrintType fileType, const char* filePath);

  // Pending changes, refresh (a nil object refreshes every data source) and open designs.
  bool chartsWorkspaceFormHasPendingChangesToApply(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  bool chartsWorkspaceFormHasPendingChangesToDiscard(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  bool chartsWorkspaceFormHasSQLCriteriaPendingChanges(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject,
                                                       TDeverirHandle hSQLCriteriaObject);
  bool chartsWorkspaceFormDiscardPendingChanges(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  bool chartsWorkspaceFormApplyChanges(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  bool chartsWorkspaceFormRefreshData(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  bool chartsWorkspaceFormCloseObjectDesign(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  bool chartsWorkspaceFormCloseAllObjectsDesign(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormCloseAllObjectsDesignExcept(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);

  // State 2 means the design of the object must not be opened; its message says why.
  TCMJsonForwardCompatibleState chartsWorkspaceFormObtainForwardCompatibleState(TDeverirHandle hCMFormService,
                                                                                TDeverirHandle hChartsObject);

  // Lists of objects pass as one vector each; the window passes the same list twice to delete.
  bool chartsWorkspaceFormDeleteChartsObjects(TDeverirHandle hCMFormService, const QList<TDeverirHandle>& objectList,
                                              const QList<TDeverirHandle>& showingObjectList);
  bool chartsWorkspaceFormAreChartsObjectsCopyable(TDeverirHandle hCMFormService,
                                                   const QList<TDeverirHandle>& objectList);
  void chartsWorkspaceFormDuplicateChartsObjects(TDeverirHandle hCMFormService,
                                                 const QList<TDeverirHandle>& objectList);

  // Status of an object: display status 0, 1 or 2 picks one of three images.
  QString chartsWorkspaceFormObtainPendingObjectWarningMessage(TDeverirHandle hCMFormService, TDeverirHandle hCMObject);
  bool chartsWorkspaceFormObtainIsValid(TDeverirHandle hCMFormService, TDeverirHandle hCMObject);
  int32_t chartsWorkspaceFormObtainObjectDisplayStatus(TDeverirHandle hCMFormService, TDeverirHandle hCMObject);
  QString chartsWorkspaceFormObtainInvalidObjectErrorMessage(TDeverirHandle hCMFormService, TDeverirHandle hCMObject);
  bool chartsWorkspaceFormValidateWorkspace(TDeverirHandle hCMFormService, bool forceSilence);

  // Object relations: the answer arrives as a notification carrying a relation handle, walked
  // while the relations are locked. The three reads take no context; the two lists are pointer
  // vectors of further relation handles that the core library keeps (read, never freed).
  void chartsWorkspaceFormFetchObjectRelation(TDeverirHandle hCMFormService, TDeverirHandle hCMObject,
                                              bool postRelated);
  void chartsWorkspaceFormLockObjectRelations(TDeverirHandle hCMFormService);
  void chartsWorkspaceFormUnlockObjectRelations(TDeverirHandle hCMFormService);
  TDeverirHandle chartsWorkspaceFormGetObjectRelationObject(TDeverirHandle objectRelationHandle);
  TDeverirHandle chartsWorkspaceFormGetObjectRelationUsingList(TDeverirHandle objectRelationHandle);
  TDeverirHandle chartsWorkspaceFormGetObjectRelationUsedByList(TDeverirHandle objectRelationHandle);

  // Undo and redo run inside one session begun and ended on the main thread; the action
  // brackets enclose a designer's work on a worker thread.
  bool chartsWorkspaceFormUndo(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormRedo(TDeverirHandle hCMFormService);
  void chartsWorkspaceFormBeginUndoSession(TDeverirHandle hCMFormService);
  void chartsWorkspaceFormEndUndoSession(TDeverirHandle hCMFormService);
  void chartsWorkspaceFormNotifyActionBegin(TDeverirHandle hCMFormService);
  void chartsWorkspaceFormNotifyActionDone(TDeverirHandle hCMFormService);
  QString chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(TDeverirHandle hCMFormService,
                                                                  TDeverirHandle hCMObject);

  // A model workspace's view of an object stored by a newer version: its state and the message
  // that says what cannot be shown (empty when there is none).
  TCMJsonForwardCompatibleState modelWorkspaceFormObtainForwardCompatibleState(TDeverirHandle hCMFormService,
                                                                               TDeverirHandle hModelWorkspaceObject);
  QString modelWorkspaceFormObtainIncompatibleObjectErrorMessage(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hCMObject);

  // Source servers, their passwords, the workspace's owner and the hashed path that names its
  // open tabs in the registry.
  bool chartsWorkspaceFormOpenServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                     TDeverirHandle hServer, bool needFetchServerInfo);
  bool chartsWorkspaceFormCloseServer(TDeverirHandle hCMFormService, TDeverirHandle hServer);
  bool chartsWorkspaceFormChangeConnectionPassword(TDeverirHandle hCMFormService, TDeverirHandle hServer);
  void chartsWorkspaceFormResetAllServerPasswordsAndClearLocalCache(TDeverirHandle hCMFormService);
  void chartsWorkspaceFormResetServerPasswords(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject);
  TDeverirHandle chartsWorkspaceFormObtainWorkspaceOwner(TDeverirHandle hCMFormService);
  QString chartsWorkspaceFormObtainChartsWorkspaceHashedPath(TDeverirHandle hCMFormService);

  // Set-up from a data object or a query, and a dashboard's automatic refresh.
  bool chartsWorkspaceFormSetupWorkspaceFromDataObject(TDeverirHandle hCMFormService, TDeverirHandle hBase);
  bool chartsWorkspaceFormSetupWorkspaceFromSQL(TDeverirHandle hCMFormService, TDeverirHandle hHolder,
                                                const QString& sqlName, const QString& sql);
  bool chartsWorkspaceFormCheckHolderAndSQLIsValidForWorkspace(TDeverirHandle hCMFormService, TDeverirHandle hHolder,
                                                               const QString& sql);
  bool chartsWorkspaceFormUpdateIntervalRefreshTimer(TDeverirHandle hCMFormService, TDeverirHandle hChartObject,
                                                     TCMChartsIntervalRefreshType intervalType,
                                                     int64_t customIntervalValue,
                                                     TCMChartsIntervalRefreshTimeUnit customIntervalUnitType);

  // Data sources, enumerated by index from 0. The add calls answer the new data source and its
  // join diagram through their handle variables.
  bool chartsWorkspaceFormOpenDataSourceDesign(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  int32_t chartsWorkspaceFormObtainNumberOfDataSources(TDeverirHandle hCMFormService, bool includeIncompatible);
  bool chartsWorkspaceFormAddDataSource(TDeverirHandle hCMFormService, const QString& name,
                                        const QList<TDeverirHandle>& objectList, TDeverirHandle& hChartsDataSource,
                                        TDeverirHandle& hDiagram);
  bool chartsWorkspaceFormDuplicateDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                              bool openAfterDuplicated);
  TDeverirHandle chartsWorkspaceFormObtainDataSource(TDeverirHandle hCMFormService, int32_t index,
                                                     bool includeIncompatible);
  QString chartsWorkspaceFormObtainDataSourceName(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  QString chartsWorkspaceFormObtainNewDataSourceName(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormSetDataSourceName(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                            const QString& name);
  bool chartsWorkspaceFormIsDataSourceNameAvailable(TDeverirHandle hCMFormService, const QString& name);
  bool chartsWorkspaceFormDeleteDataSources(TDeverirHandle hCMFormService, const QList<TDeverirHandle>& objectList);
  bool chartsWorkspaceFormIsDataSourceDeleted(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);

  // Source servers of a data source and the connections linked into it.
  uint32_t chartsWorkspaceFormObtainNumberOfSourceServers(TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource);
  TDeverirHandle chartsWorkspaceFormObtainSourceServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                       int32_t index);
  TCMChartsDataSourceServerOwnership chartsWorkspaceFormObtainSourceServerOwnership(TDeverirHandle hCMFormService,
                                                                                    TDeverirHandle hChartsDataSource,
                                                                                    TDeverirHandle hServer);
  void chartsWorkspaceFormAddSourceServers(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                           const QList<TDeverirHandle>& objectList);
  void chartsWorkspaceFormAddSourceServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                          TDeverirHandle hServer);
  bool chartsWorkspaceFormRemoveSourceServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                             TDeverirHandle hServer);
  bool chartsWorkspaceFormAddDataSourceWithLinkServers(TDeverirHandle hCMFormService, const QString& name,
                                                       const QList<TDeverirHandle>& objectList,
                                                       TDeverirHandle& hChartsDataSource, TDeverirHandle& hDiagram);
  bool chartsWorkspaceFormAddLinkServersToDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                     const QList<TDeverirHandle>& objectList);

  // Imported connections: prepare a new or existing server, edit it in the connection dialog,
  // then validate and add it, or cancel. A new server is of a connection kind (TCCConnType).
  void chartsWorkspaceFormPrepareImportServer(TDeverirHandle hCMFormService, int32_t connType, int32_t serviceProvider,
                                              TDeverirHandle& hOutServer);
  void chartsWorkspaceFormPrepareImportServer(TDeverirHandle hCMFormService, TDeverirHandle hServer);
  void chartsWorkspaceFormReprepareImportServer(TDeverirHandle hCMFormService, TDeverirHandle hRefServer,
                                                TDeverirHandle hImportServer);
  bool chartsWorkspaceFormValidateAndAssignImportServerUUID(TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsDataSource,
                                                            TDeverirHandle hImportServer);
  void chartsWorkspaceFormCancelImportServer(TDeverirHandle hCMFormService, TDeverirHandle hServer);
  bool chartsWorkspaceFormAddDataSourceWithImportServer(TDeverirHandle hCMFormService, const QString& name,
                                                        TDeverirHandle hImportServer, TDeverirHandle& hChartsDataSource,
                                                        TDeverirHandle& hDiagram);
  bool chartsWorkspaceFormAddImportServerToDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                      TDeverirHandle hServer);
  bool chartsWorkspaceFormEditImportServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormConvertLinkedServerToImportServer(TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsDataSource, TDeverirHandle hServer);

  // Checks answer true when what their names state holds.
  bool chartsWorkspaceFormCheckIsSourceServerEditable(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                      TDeverirHandle hServer);
  bool chartsWorkspaceFormCheckIsSourceServerInUse(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                   TDeverirHandle hServer);
  bool chartsWorkspaceFormCheckIsSourceServerPasswordChangeable(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsDataSource,
                                                                TDeverirHandle hServer);

  // Copying a workspace connection out into the user's own connection list.
  void chartsWorkspaceFormPrepareDuplicateServerToDeverir(TDeverirHandle hCMFormService, TDeverirHandle hServer,
                                                          TDeverirHandle& hOutServer);
  void chartsWorkspaceFormFinishDuplicateServerToDeverir(TDeverirHandle hCMFormService, TDeverirHandle hServer);
  bool chartsWorkspaceFormCreateServerInDeverir(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                TDeverirHandle hServer);
  bool chartsWorkspaceFormReplaceSourceServer(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                              TDeverirHandle hSourceServer, TDeverirHandle hNewServer);

  // Imported files: a session opened for a file server, ended by one of the add or update calls
  // or cancelled.
  bool chartsWorkspaceFormPrepareImportFile(TDeverirHandle hCMFormService, TDeverirHandle hChartsFileServer,
                                            TDeverirHandle& hChartsDataSourceImportFileSession);
  bool chartsWorkspaceFormAddDataSourceWithImportFile(TDeverirHandle hCMFormService, const QString& name,
                                                      TDeverirHandle hChartsDataSourceImportFileSession,
                                                      TDeverirHandle& hChartsDataSource, TDeverirHandle& hDiagram);
  bool chartsWorkspaceFormAddImportFileToDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                    TDeverirHandle hChartsDataSourceImportFileSession);
  bool chartsWorkspaceFormUpdateImportFileInDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                       TDeverirHandle hChartsFileServer,
                                                       TDeverirHandle hChartsDataSourceImportFileSession);
  void chartsWorkspaceFormCancelImportFile(TDeverirHandle hCMFormService,
                                           TDeverirHandle hChartsDataSourceImportFileSession);
  bool chartsWorkspaceFormChangeLinkedFilePath(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                               TDeverirHandle hChartsFileServer, const QString& newFilePath);

  // Archive mode (true) or live mode (false), and the in-use checks before deleting.
  bool chartsWorkspaceFormUpdateDataSourceMode(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                               bool isArchiveMode);
  bool chartsWorkspaceFormDeleteDataSouceCheckInUse(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormDeleteDataSourceServerCheckInUse(TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource, TDeverirHandle hServer);
  bool chartsWorkspaceFormDeleteDataSourceTableCheckInUse(TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource, TDeverirHandle hNode);
  bool chartsWorkspaceFormValidateDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                             bool forceSilence);

  // Charts, enumerated by index from 0.
  bool chartsWorkspaceFormOpenChartDesign(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  int32_t chartsWorkspaceFormObtainNumberOfCharts(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormAddChart(TDeverirHandle hCMFormService, const QString& name, TDeverirHandle hChartsDataSource,
                                   TDeverirHandle& hChartsChart, TDeverirHandle& hDiagram);
  bool chartsWorkspaceFormDuplicateChart(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                         bool openAfterDuplicated);
  TDeverirHandle chartsWorkspaceFormObtainChart(TDeverirHandle hCMFormService, int32_t index);
  QString chartsWorkspaceFormObtainChartName(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  QString chartsWorkspaceFormObtainNewChartName(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormSetChartName(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, const QString& name);
  TDeverirHandle chartsWorkspaceFormObtainChartDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  void chartsWorkspaceFormSetChartDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                             TDeverirHandle hChartsDataSource);
  void chartsWorkspaceFormSetChartsDataSource(TDeverirHandle hCMFormService, const QList<TDeverirHandle>& hChartsCharts,
                                              TDeverirHandle hChartsDataSource);

  // Field handles are appended to the caller's list, nil ones skipped.
  bool chartsWorkspaceFormFetchDataSourceFields(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                TCMChartsFieldSortType fieldSortType, QList<TDeverirHandle>& fieldList);
  void chartsWorkspaceFormRefreshDataSourcePropertyControl(TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource);

  // Field names, each with its TCMDatasetFieldType as the item's value (nil names left out).
  // The sort lists also replace fieldSubInfoList with the fields' sub-information texts, nil ones
  // left out.
  TStringItems chartsWorkspaceFormObtainAllFieldsFromDataSource(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsDataSource);
  TStringItems chartsWorkspaceFormObtainAllFieldsForChartFilters(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsChart);
  TStringItems chartsWorkspaceFormObtainAllFieldsForChartHavingFilters(TDeverirHandle hCMFormService,
                                                                       TDeverirHandle hChartsChart);
  TStringItems chartsWorkspaceFormObtainAllFieldsForChartSorts(TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsChart,
                                                               QStringList& fieldSubInfoList);
  TStringItems chartsWorkspaceFormObtainAllAggregateFieldsForChartSorts(TDeverirHandle hCMFormService,
                                                                        TDeverirHandle hChartsChart,
                                                                        QStringList& fieldSubInfoList);

  // The hint a filter builder shows for the text of a filter row, of a data source or a chart.
  QString chartsWorkspaceFormObtainFilterHint(TDeverirHandle hCMFormService, TDeverirHandle hChartsObject,
                                              const QString& str, bool obtainHintInValueList);

  // Chart types; the supported ones are nil when the core library gives no list.
  void chartsWorkspaceFormUpdateChartType(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                          TCMChartsChartType chartType);
  std::optional<QList<TCMChartsChartType>> chartsWorkspaceFormObtainSupportChartTypes(TDeverirHandle hCMFormService,
                                                                                      TDeverirHandle hChartsChart);
  void chartsWorkspaceFormRefreshChartPropertyControl(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);

  // Colour series: templates by index from 0 to the count - 1; colours as TColor.
  uint32_t chartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateCount(TDeverirHandle hCMFormService,
                                                                             TDeverirHandle hChartsChart);
  TCMChartsColorSeriesTemplate
  chartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateEnum(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsChart, uint32_t index);
  void chartsWorkspaceFormApplyChartsPropertiesColorSeriesTemplate(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsChart,
                                                                   TCMChartsColorSeriesTemplate tmplateEnum);
  void chartsWorkspaceFormResetChartsPropertiesColorSeriesValues(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsChart);
  uint32_t chartsWorkspaceFormObtainColorSeriesTemplateCount(TDeverirHandle hCMFormService);
  QList<TColor> chartsWorkspaceFormObtainColorSeriesValues(TDeverirHandle hCMFormService, uint32_t index);

  // Storing what the builders changed, and checks before deleting.
  void chartsWorkspaceFormChartSaveFilters(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  void chartsWorkspaceFormChartSaveHavingFilters(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  void chartsWorkspaceFormChartSaveSorts(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  bool chartsWorkspaceFormDeleteChartCheckInUse(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  bool chartsWorkspaceFormDeleteChartDataSourceInUse(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                     TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormValidateChart(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, bool forceSilence);

  // Quick filter values between the displayed and the stored form.
  QString chartsWorkspaceFormConvertToRawData(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                              const QString& fieldFullDisplayName, const QString& displayData);
  QString chartsWorkspaceFormConvertToDisplayData(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                  const QString& fieldFullDisplayName, const QString& rawData);
  bool chartsWorkspaceFormIsValidDisplayData(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                             const QString& fieldFullDisplayName, const QString& displayData,
                                             bool isList);

  // Range bounds by year, quarter or month. The caller owns a time structure from its creation
  // until it frees it, on every path.
  STChartsTimeStructure* chartsWorkspaceFormObtainNewSTChartsTimeStructure();
  bool chartsWorkspaceFormConvertISODateTimeToSTChartsTimeStructure(TDeverirHandle hCMFormService,
                                                                    TCMChartsFieldType fieldType,
                                                                    const QString& isoDateTime,
                                                                    STChartsTimeStructure* timeStructure);
  QString chartsWorkspaceFormConvertISODateTimeFromSTChartsTimeStructure(TDeverirHandle hCMFormService,
                                                                         TCMChartsFieldType fieldType,
                                                                         TCMChartsAggregateType aggregateType,
                                                                         STChartsTimeStructure* timeStructure);
  void chartsWorkspaceFormFreeSTChartsTimeStructure(STChartsTimeStructure* timeStructure);

  // Dashboards, enumerated by index from 0, and their presentations.
  bool chartsWorkspaceFormOpenDashboardDesign(TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard);
  int32_t chartsWorkspaceFormObtainNumberOfDashboards(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormAddDashboard(TDeverirHandle hCMFormService, const QString& name,
                                       TDeverirHandle& hChartsDashboard, TDeverirHandle& hDiagram);
  bool chartsWorkspaceFormDuplicateDashboard(TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard,
                                             bool openAfterDuplicated);
  TDeverirHandle chartsWorkspaceFormObtainDashboard(TDeverirHandle hCMFormService, int32_t index);
  QString chartsWorkspaceFormObtainDashboardName(TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard);
  QString chartsWorkspaceFormObtainNewDashboardName(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormSetDashboardName(TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard,
                                           const QString& name);
  bool chartsWorkspaceFormDeleteDashboards(TDeverirHandle hCMFormService, const QList<TDeverirHandle>& objectList);
  void chartsWorkspaceFormRefreshDashboardPropertyControl(TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDashboard);
  void chartsWorkspaceFormBeginPresentation(TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard,
                                            TDeverirHandle& hChartsPresentationDashboard);
  void chartsWorkspaceFormEndPresentation(TDeverirHandle hCMFormService, TDeverirHandle hChartsPresentationDashboard);
  bool chartsWorkspaceFormRunPresentationDataPipeline(TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsPresentationDashboard);

  // The charts a dashboard's chart list shows, each with whether it is placed on the dashboard
  // (chartName left empty); empty when the core library's two answers disagree in length.
  QList<STChartListResult>
  chartsWorkspaceFormObtainDashboardChartList(TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard,
                                              const STChartsDashboardChartListFilterInfo& filterInfo);
  QList<TCMChartsChartType> chartsWorkspaceFormObtainUsedChartType(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsDashboard);
  bool chartsWorkspaceFormValidateDashboard(TDeverirHandle hCMFormService, TDeverirHandle hChartsDashboard,
                                            bool forceSilence);

  // Parameters. The list is nil when the core library gives none.
  TDeverirHandle chartsWorkspaceFormObtainParameterCollection(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormOpenParameterCollectionDesign(TDeverirHandle hCMFormService,
                                                        TDeverirHandle parameterCollection);
  std::optional<QList<TDeverirHandle>> chartsWorkspaceFormObtainParameters(TDeverirHandle hCMFormService,
                                                                           bool includeDataSourceRetrievalParameter,
                                                                           bool includeClientAttributeParameter);
  TDeverirHandle chartsWorkspaceFormAddParameter(TDeverirHandle hCMFormService);
  TDeverirHandle chartsWorkspaceFormEditParameter(TDeverirHandle hCMFormService, TDeverirHandle parameter);
  TDeverirHandle chartsWorkspaceFormObtainParameterControlService(TDeverirHandle hCMFormService,
                                                                  TDeverirHandle dirtyParameter,
                                                                  TDeverirHandle origParameter, bool forPresentation);
  bool chartsWorkspaceFormUpdateParameter(TDeverirHandle hCMFormService, TDeverirHandle dirtyParameter,
                                          TDeverirHandle origParameter, bool forPresentation);
  bool chartsWorkspaceFormCancelUpdateParameter(TDeverirHandle hCMFormService, TDeverirHandle parameter);
  bool chartsWorkspaceFormDuplicateParameter(TDeverirHandle hCMFormService, TDeverirHandle parameter);
  bool chartsWorkspaceFormSetParameterName(TDeverirHandle hCMFormService, TDeverirHandle parameter,
                                           const QString& name);
  QString chartsWorkspaceFormObtainParameterIdentifier(TDeverirHandle hCMFormService, const QString& parameterName);
  bool chartsWorkspaceFormIsParameterIdentifier(TDeverirHandle hCMFormService, const QString& str);
  QString chartsWorkspaceFormObtainParameterSupportLevelsDisplayName(TDeverirHandle hCMFormService, int32_t levels);

  // Inside one data source: data-structure settings.
  bool chartsWorkspaceFormPrepareDataStructureSettingWithObject(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsDataSource, TDeverirHandle hBase,
                                                                TDeverirHandle& hSetting);
  bool chartsWorkspaceFormPrepareDataStructureSettingWithJoinTreeNode(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      TDeverirHandle hNode, TDeverirHandle& hSetting);
  QStringList chartsWorkspaceFormObtainDataStructureSettingTableOriginalFieldValues(TDeverirHandle hCMFormService,
                                                                                    TDeverirHandle hChartsDataSource,
                                                                                    TDeverirHandle hSetting,
                                                                                    const QString& fieldName);
  bool chartsWorkspaceFormAddFieldToDataStructureSetting(TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource, TDeverirHandle hSetting,
                                                         const QString& fieldName);
  bool chartsWorkspaceFormRemoveFieldInDataStructureSetting(TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsDataSource, TDeverirHandle hSetting,
                                                            const QString& fieldName);
  bool chartsWorkspaceFormUpdateDataStructureSetting(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                     TDeverirHandle hSetting);
  void chartsWorkspaceFormDismissDataStructureSetting(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                      TDeverirHandle hSetting);

  // Join tree: nodes from tables and views, queries and aggregation pipelines, and their joins.
  // ClearJoinTree and ObtainJoinTreeNodeCount take the data source in hChartsChart.
  bool chartsWorkspaceFormAddJoinTreeNode(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                          TDeverirHandle hBase, TDeverirHandle hSetting);
  QString chartsWorkspaceFormObtainAvailableJoinTreeNodeDisplayName(TDeverirHandle hCMFormService,
                                                                    TDeverirHandle hChartsDataSource,
                                                                    TCMChartsDataSourceJoinTreeNodeType nodeType);
  bool chartsWorkspaceFormIsJoinTreeNodeNameAvailable(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                      const QString& displayName);
  bool chartsWorkspaceFormAddJoinTreeQueryNode(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                               TDeverirHandle hHolder, const QString& displayName, const QString& sql);
  bool chartsWorkspaceFormPrepareNewJoinTreeAggregationPipeline(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsDataSource,
                                                                TDeverirHandle hSrcHolder, TDeverirHandle& hFile);
  bool chartsWorkspaceFormPrepareJoinTreeAggregationPipelineWithNode(TDeverirHandle hCMFormService,
                                                                     TDeverirHandle hChartsDataSource,
                                                                     TDeverirHandle hSrcNode, TDeverirHandle& hFile);
  bool chartsWorkspaceFormAddJoinTreeAggregationPipelineNode(TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource, TDeverirHandle hForm,
                                                             TDeverirHandle hFile, const QString& displayName);
  bool chartsWorkspaceFormUpdateJoinTreeAggregationPipelineNode(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsDataSource,
                                                                TDeverirHandle hSrcNode, TDeverirHandle hForm,
                                                                TDeverirHandle hFile);
  QString chartsWorkspaceFormObtainFormattedAggregationPipelineScript(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      const QString& script);
  bool chartsWorkspaceFormRemoveJoinTreeNode(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                             TDeverirHandle hNode);
  bool chartsWorkspaceFormUpdateJoinTreeNodeWithDataStructureSetting(TDeverirHandle hCMFormService,
                                                                     TDeverirHandle hChartsDataSource,
                                                                     TDeverirHandle hNode, TDeverirHandle hSetting);
  bool chartsWorkspaceFormUpdateJoinTreeNodeDisplayName(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                        TDeverirHandle hNode, const QString& newDisplayName);
  bool chartsWorkspaceFormObtainJoinTreeNodeInfo(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                 TDeverirHandle hNode, TDeverirHandle& hHolder, QString& displayName,
                                                 QString& sql);
  bool chartsWorkspaceFormUpdateJoinTreeQueryNode(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                  TDeverirHandle hNode, const QString& newDisplayName,
                                                  const QString& newSQL);
  bool chartsWorkspaceFormAddJoinTreeNodeJoin(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                              TDeverirHandle hSourceNode, TDeverirHandle hTargetNode);
  TDeverirHandle chartsWorkspaceFormObtainNewJoin();
  bool chartsWorkspaceFormUpdateJoinTreeNodeJoin(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                 TDeverirHandle hOldJoin, TDeverirHandle hNewJoin);
  bool chartsWorkspaceFormRemoveJoinTreeNodeJoin(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                 TDeverirHandle hJoin);
  bool chartsWorkspaceFormClearJoinTree(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  uint32_t chartsWorkspaceFormObtainJoinTreeNodeCount(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);

  // Custom fields. The add calls answer the new field (nil on failure); the depending fields pass
  // as one string vector.
  TDeverirHandle chartsWorkspaceFormObtainChartsChartField(TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource,
                                                           const QString& fieldFullDisplayName);
  TDeverirHandle chartsWorkspaceFormObtainCustomField(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                      const QString& fieldUUID);
  TDeverirHandle chartsWorkspaceFormAddCustomConcatField(TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource,
                                                         const QString& appendingFieldUUID,
                                                         const QStringList& dependingFieldUUIDs);
  TDeverirHandle chartsWorkspaceFormAddCustomMappedField(TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource,
                                                         const QString& appendingFieldUUID);
  TDeverirHandle chartsWorkspaceFormAddCustomChangeTypeField(TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource,
                                                             const QString& appendingFieldUUID);
  TDeverirHandle chartsWorkspaceFormAddCustomSortedField(TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource,
                                                         const QString& appendingFieldUUID);
  TDeverirHandle chartsWorkspaceFormAddCustomCalculatedField(TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource,
                                                             const QString& appendingFieldFullDisplayName,
                                                             const QStringList& dependingFields);
  TDeverirHandle chartsWorkspaceFormEditCustomField(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                    TDeverirHandle customField);
  bool chartsWorkspaceFormUpdateCustomField(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                            TDeverirHandle customField);
  bool chartsWorkspaceFormCancelUpdateCustomField(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                  TDeverirHandle customField);
  bool chartsWorkspaceFormRemoveCustomField(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                            TDeverirHandle customField);
  void chartsWorkspaceFormVerifyCustomField(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                            TDeverirHandle customField);
  bool chartsWorkspaceFormObtainCustomFieldErrorAtRow(TDeverirHandle dataset, const QString& fieldUUID,
                                                      int64_t rowIndex, QString& errorMsg);
  QStringList chartsWorkspaceFormObtainCustomFieldAvailableValues(TDeverirHandle hCMFormService,
                                                                  TDeverirHandle hChartsDataSource,
                                                                  TDeverirHandle customField);

  // Field lists and names; field handles are appended to the caller's list, nil ones skipped.
  bool chartsWorkspaceFormObtainAllDataSourceFields(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                    TDeverirHandle currentCustomField,
                                                    TCMChartsFieldSortType fieldSortType,
                                                    QList<TDeverirHandle>& fieldList);
  QString chartsWorkspaceFormObtainChartFieldFullDisplayName(TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource, TDeverirHandle field);
  QString chartsWorkspaceFormObtainChartFieldIdentifier(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                        TDeverirHandle field);
  void chartsWorkspaceFormUpdatedFieldSortType(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormUpdateCustomCalculatedFieldFunctionStarState(TDeverirHandle hCMFormService,
                                                                       const QString& functionFullName, bool star);
  bool chartsWorkspaceFormUnstarAllCustomCalculatedFieldFunctions(TDeverirHandle hCMFormService);

  // A data source's join tree: its diagram as JSON, an edit of it in JSON (false and the reason
  // when refused), and the tables and views of one of its connections (server; nil for its own)
  // as JSON (empty and the reason when they cannot be read).
  QString chartsWorkspaceFormObtainJoinDiagram(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormEditJoinTree(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                       const QString& edit, QString& error);
  QString chartsWorkspaceFormObtainDataSourceObjects(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                     TDeverirHandle server, QString& error);

  // The paged preview; the new dataset arrives as a notification. The last update time is in
  // seconds since 1970-01-01 UTC.
  bool chartsWorkspaceFormDataSourcePreviewFirstPage(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormDataSourcePreviewLastPage(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormDataSourcePreviewNextPage(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormDataSourcePreviewPreviousPage(TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDataSource);
  int64_t chartsWorkspaceFormDataSourcePreviewObtainPage(TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource);
  // The rows the preview pages through, counted in the database (the caller waits): -1 when
  // they cannot be counted.
  int64_t chartsWorkspaceFormDataSourcePreviewCountRows(TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDataSource);
  int64_t chartsWorkspaceFormDataSourcePreviewObtainLimitNumber(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormDataSourcePreviewObtainUseLimit(TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormDataSourcePreviewUpdatePage(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                      int32_t page);
  bool chartsWorkspaceFormDataSourcePreviewUpdateUseLimit(TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource, bool useLimit,
                                                          int32_t limit);
  bool chartsWorkspaceFormDataSourcePreviewUpdateLimitNumber(TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource, int32_t limit);
  int64_t chartsWorkspaceFormObtainDataSourceLastUpdateTime(TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsDataSource);

  // Storing what the designer changed, and the embedded property form's edit bracket.
  void chartsWorkspaceFormDataSourceSaveFilters(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  void chartsWorkspaceFormDataSourceSaveSorts(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  void chartsWorkspaceFormDataSourceSaveProjections(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  void chartsWorkspaceFormDataSourceEmbeddedFormBeginEdit(TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource);
  void chartsWorkspaceFormDataSourceEmbeddedFormEndEdit(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                        bool isEdited);

  // Chart shelves. A field is addressed by its shelf index and its position on the shelf (both
  // from 0), passed as given; the answers are the core library's.
  int32_t chartsWorkspaceFormObtainMetricsSize(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  QString chartsWorkspaceFormObtainMetricName(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                              int32_t metricIndex);
  QString chartsWorkspaceFormObtainMetricTooltip(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                 int32_t metricIndex);
  int32_t chartsWorkspaceFormObtainMetricChartFieldsSize(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                         int32_t metricIndex);
  int32_t chartsWorkspaceFormObtainMetricChartFieldsLimit(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                          int32_t metricIndex);
  TDeverirHandle chartsWorkspaceFormObtainMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                           int32_t metricIndex, int32_t fieldIndex);
  QString chartsWorkspaceFormObtainMetricChartFieldFullDisplayName(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsChart,
                                                                   TDeverirHandle chartField);
  bool chartsWorkspaceFormCopyAndInsertMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                        TDeverirHandle sourceChartField, int32_t targetMetricIndex,
                                                        int32_t targetFieldIndex);
  bool chartsWorkspaceFormCopyAndReplaceMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                         TDeverirHandle sourceChartField, int32_t targetMetricIndex,
                                                         int32_t targetFieldIndex);
  bool chartsWorkspaceFormMoveMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                               int32_t sourceMetricIndex, int32_t sourceFieldIndex,
                                               int32_t targetMetricIndex, int32_t targetFieldIndex);
  bool chartsWorkspaceFormSwapMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                               int32_t sourceMetricIndex, int32_t sourceFieldIndex,
                                               int32_t targetMetricIndex, int32_t targetFieldIndex);
  bool chartsWorkspaceFormDeleteMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                 int32_t metricIndex, int32_t fieldIndex);
  bool chartsWorkspaceFormDeleteMetricChartFields(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                  const QList<TDeverirHandle>& objectList);
  bool chartsWorkspaceFormClearMetricChartFields(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                 int32_t metricIndex);
  bool chartsWorkspaceFormRenameMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                 int32_t metricIndex, int32_t fieldIndex, const QString& newName);

  // Aggregation and acting as a group; the list keeps the core library's order.
  QList<TCMChartsAggregateType> chartsWorkspaceFormObtainAvailableAggregateTypes(TDeverirHandle hCMFormService,
                                                                                 TDeverirHandle hChartsChart,
                                                                                 int32_t metricIndex,
                                                                                 int32_t fieldIndex);
  bool chartsWorkspaceFormUpdateMetricChartFieldAggregateType(TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsChart, int32_t metricIndex,
                                                              int32_t fieldIndex,
                                                              TCMChartsAggregateType newAggregateType);
  bool chartsWorkspaceFormCheckMetricChartFieldSupportActAsGroup(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                 int32_t fieldIndex, bool& actedAsGroup);
  bool chartsWorkspaceFormUpdateMetricChartFieldActAsGroup(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                           int32_t metricIndex, int32_t fieldIndex);

  // Quick filters and sorts on a chip; criteria are the core library's codes.
  bool chartsWorkspaceFormObtainMetricChartFieldSortType(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                         TDeverirHandle hChartsChartField,
                                                         TCMTableColumnSortType& sortType);
  bool chartsWorkspaceFormObtainMetricChartFieldIsFiltered(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                           TDeverirHandle hChartsChartField);
  void chartsWorkspaceFormQuickFilterMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                      int32_t metricIndex, int32_t fieldIndex, int32_t criteria,
                                                      const QString& value);
  void chartsWorkspaceFormRemoveMetricChartFieldFilter(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                       int32_t metricIndex, int32_t fieldIndex);
  void chartsWorkspaceFormRemoveAllMetricChartFieldFilters(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  QList<TCMChartsSortCategory> chartsWorkspaceFormObtainMetricChartFieldSupportedSortCategories(
    TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex);
  void chartsWorkspaceFormQuickSortMetricChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                    int32_t metricIndex, int32_t fieldIndex, bool sortAsc,
                                                    TCMChartsSortCategory sortCategory);
  void chartsWorkspaceFormRemoveAllMetricChartFieldSorts(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);

  // Ranges (bins). The range editor passes the chart in hChartsDataSource of
  // chartsWorkspaceFormChartUpdateRangeFieldMinMaxValues.
  bool chartsWorkspaceFormCheckMetricChartFieldSupportRange(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                            int32_t metricIndex, int32_t fieldIndex);
  TDeverirHandle chartsWorkspaceFormEditMetricChartFieldRange(TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsChart, int32_t metricIndex,
                                                              int32_t fieldIndex);
  bool chartsWorkspaceFormCancelUpdateMetricChartFieldRange(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                            int32_t metricIndex, int32_t fieldIndex);
  bool chartsWorkspaceFormUpdateMetricChartFieldRange(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                      int32_t metricIndex, int32_t fieldIndex);
  bool chartsWorkspaceFormRemoveMetricChartFieldRangeInfo(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                          int32_t metricIndex, int32_t fieldIndex);
  QStringList chartsWorkspaceFormObtainDefaultCustomRangeStopValues(TDeverirHandle hCMFormService,
                                                                    TCMChartsFieldType fieldType,
                                                                    TCMChartsAggregateType aggregateType,
                                                                    const QString& minValueStr,
                                                                    const QString& maxValueStr);
  bool chartsWorkspaceFormObtainFormattedRangeValueFromISODateTime(TDeverirHandle hCMFormService,
                                                                   TCMChartsFieldType fieldType,
                                                                   TCMChartsAggregateType aggregateType,
                                                                   const QString& isoDateTime, QString& formattedValue);
  QString chartsWorkspaceFormPreviewMetricChartFieldCustomRanges(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsChart,
                                                                 TCMChartsFieldType fieldType,
                                                                 TCMChartsAggregateType aggregateType,
                                                                 TDeverirHandle hChartFieldRangeInfo);
  QString chartsWorkspaceFormCalculateBinSizeOfChartField(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                          int32_t metricIndex, int32_t fieldIndex);
  bool chartsWorkspaceFormFetchChartFieldDistinctCount(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                       int32_t metricIndex, int32_t fieldIndex);
  bool chartsWorkspaceFormChartUpdateRangeFieldMinMaxValues(TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsDataSource,
                                                            TDeverirHandle hChartsChartField);

  // Value operations.
  QList<TCMChartsValueOperation> chartsWorkspaceFormObtainAvailableValueOperations(TDeverirHandle hCMFormService,
                                                                                   TDeverirHandle hChartsChart,
                                                                                   int32_t metricIndex,
                                                                                   int32_t fieldIndex);
  bool chartsWorkspaceFormUpdateMetricChartFieldValueOperation(TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsChart, int32_t metricIndex,
                                                               int32_t fieldIndex,
                                                               TCMChartsValueOperation newValueOperation);
  // Reading datasets: the shape of a result set, its cells, the change state of rows, columns
  // and cells, search, document fields, stacked array datasets and texts made from rows. Cell
  // texts decode by the dataset's display code page, every other text as UTF-8. The change-state
  // members answer drsUnchange or false for a nil dataset without asking the core library.
  TDeverirHandle obtainDatasetForDisplay(TDeverirHandle hDataset);
  TCCConnType obtainDatasetConnType(TDeverirHandle hDataset);
  int32_t obtainNumberOfColumns(TDeverirHandle hDataset);
  int32_t obtainNumberOfRows(TDeverirHandle hDataset);
  int32_t obtainNumberOfRowsWithStatus(TDeverirHandle hDataset, TCCDatasetRowStatusFlag status);
  int32_t obtainNumberOfPendingRecordsWithStatus(TDeverirHandle hDataset, TCCDatasetRowStatusFlag status);
  bool obtainFieldIsEditable(TDeverirHandle hDataset, int32_t index);
  QString obtainFieldNameAtIndex(TDeverirHandle hDataset, int32_t index);
  QString obtainFieldDisplayNameAtIndex(TDeverirHandle hDataset, int32_t index);
  TCMDatasetFieldType obtainFieldTypeAtIndex(TDeverirHandle hDataset, int32_t index);
  TCMDatasetValueType obtainValueTypeAtIndex(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  int32_t obtainFieldLength(TDeverirHandle hDataset, int32_t index);
  QString obtainFormattedFieldTypeString(TDeverirHandle hCMBase);
  TCMFieldTypeCategory obtainFieldTypeCategory(TCMDatasetFieldType fieldType);
  uint32_t obtainDisplayDataEncoding(TDeverirHandle hDataset);
  QString obtainDisplayData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  QString obtainStringData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  QString obtainMinifiedStringData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  bool obtainDataIsNull(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  bool obtainDataIsExist(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  bool obtainDataIsValid(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  // The bytes stay the core library's: read them in place, never free them.
  void obtainRawData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex, const char*& displayData,
                     int64_t& size);
  // A cell's full byte count (-1: no such cell), and up to maxBytes of its bytes from offset on:
  // a long binary value of a table view is read from its database here (call it on a worker).
  // False when the bytes could not be read.
  int64_t obtainRawDataSize(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  bool readRawData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex, int64_t offset, int64_t maxBytes,
                   QByteArray& bytes);
  void fetchBlob(TDeverirHandle hDataset, TDeverirHandle hFormService, int32_t columnIndex, int32_t rowIndex);
  void fetchAndObtainBFile(TDeverirHandle hDataset, TDeverirHandle hFormService, int32_t columnIndex, int32_t rowIndex,
                           const char*& displayData, int64_t& size);
  void obtainBFileDirectoryAndFileName(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex, QString& dir,
                                       QString& name);
  void updateBFileDirectoryAndFileName(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex,
                                       const QByteArray& directoryName, const QByteArray& fileName);
  TCCDatasetRowStatusFlag obtainRowStatus(TDeverirHandle hDataset, int32_t index);
  bool obtainColumnIsChanged(TDeverirHandle hDataset, int32_t columnIndex);
  bool obtainCellIsChanged(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  bool obtainCellIsEditable(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  bool obtainDatasetIsEditable(TDeverirHandle hDataset);
  bool obtainDatasetIsChanged(TDeverirHandle hDataset);
  void searchDataset(TDeverirHandle hDataset, STSearchDatasetInfo* searchDatasetInfo);
  void searchAndReplaceDataset(TDeverirHandle hDataset, STSearchDatasetInfo* searchDatasetInfo, bool isReplaceAll);
  void expandDocumentField(TDeverirHandle hDataset, int32_t columnIndex);
  void collapseDocumentField(TDeverirHandle hDataset, int32_t columnIndex);
  void collapseAllDocumentFields(TDeverirHandle hDataset);
  bool obtainDocumentFieldIsExpanded(TDeverirHandle hDataset, int32_t columnIndex);
  TDeverirHandle expandArrayCellAsArrayDataset(TDeverirHandle hCMBase, int32_t columnIndex, int32_t rowIndex,
                                               bool muteError);
  void collapseArrayDatasetAt(TDeverirHandle hCMBase, TDeverirHandle hTargetDataset);
  QString obtainFullPathForArrayDataset(TDeverirHandle hCMBase, int32_t columnIndex, int32_t rowIndex);
  int32_t obtainStackedDatasetsCount(TDeverirHandle hCMBase);
  TDeverirHandle obtainStackedDatasetAtIndex(TDeverirHandle hCMBase, int32_t index);
  QString obtainStackedDatasetDescription(TDeverirHandle hCMBase);
  bool obtainStackedDatasetIsRoot(TDeverirHandle hCMBase);
  int32_t obtainRootColumnFromStackedDataset(TDeverirHandle hCMBase, int32_t currentColumnIndex);
  int32_t obtainRootRowFromStackedDataset(TDeverirHandle hCMBase, int32_t currentRowIndex);
  int32_t obtainColumnAtDatasetFromStackedDataset(TDeverirHandle hCMBase, TDeverirHandle hAtCMBase);
  int32_t obtainRowAtDatasetFromStackedDataset(TDeverirHandle hCMBase, TDeverirHandle hAtCMBase);
  TDeverirHandle restoreAsRootDataset(TDeverirHandle hCMBase);
  QString obtainInsertStatementAtIndex(TDeverirHandle hDataset, TDeverirHandle hFormService, int32_t rowIndex);
  QString obtainUpdateStatementAtIndex(TDeverirHandle hDataset, TDeverirHandle hFormService, int32_t rowIndex);
  QString obtainInsertStatementInBatch(TDeverirHandle hDataset, TDeverirHandle hFormService, const QList<int32_t>& rows,
                                       int64_t batchSize);
  QString obtainCopyAsData(TDeverirHandle hDataset, TCMDatasetCopyAsFormat format, const QList<int32_t>& columns,
                           const QList<int32_t>& records, bool includeFieldName, bool includeData);
  QString obtainJsonStringFromDatasetRow(TDeverirHandle hDataset, int32_t rowIndex);
  // The same text's bytes as the core library wrote them, undecoded.
  QByteArray obtainJsonStringFromDatasetRow_Ansi(TDeverirHandle hDataset, int32_t rowIndex);

  // Editing datasets: every change goes to the core library's cached edits at once. With a nil
  // holder nothing is edited. Cell data is bytes and their count: nil with count 0 sets NULL.
  void addRowToDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder);
  void deleteRowInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t index);
  void updateCellInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex, int32_t rowIndex,
                           const char* data, int64_t dataLength);
  // The text encoded in the dataset's display code page.
  void updateCellInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex, int32_t rowIndex,
                           const QString& data);
  void cancelCellInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex, int32_t rowIndex);
  void cancelAllInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder);

  // Row trees: a row of a dataset as a root node whose children are its columns (key: the column's
  // name, value: the cell's). Free every tree made. Values set on nodes reach the row when the
  // tree is saved, as cell edits; a refused value fails the save and names its node in errorNode.
  // A row's columns are fixed: keys, children and value types answer "not available".
  TDeverirHandle constructDatasetTreeFromRow(TDeverirHandle hDataset, int32_t rowIndex);
  bool saveDatasetTreeToRow(TDeverirHandle hDataset, int32_t rowIndex, TDeverirHandle hDatasetTree,
                            TDeverirHandle& errorNode);
  void freeDatasetTree(TDeverirHandle hDatasetTree);
  QString obtainKeyFromDatasetNode(TDeverirHandle hDatasetNode);
  QString obtainDisplayValueFromDatasetNode(TDeverirHandle hDatasetNode);
  QString obtainStringValueFromDatasetNode(TDeverirHandle hDatasetNode);
  // The bytes stay the core library's, valid until the node is read again or its tree is freed.
  void obtainRawValueFromDatasetNode(TDeverirHandle hDatasetNode, const char*& rawValue, int64_t& size);
  TCMDatasetValueType obtainValueTypeFromDatasetNode(TDeverirHandle hDatasetNode);
  TDeverirHandle obtainParentNodeFromDatasetNode(TDeverirHandle hDatasetNode);
  int32_t obtainIndexFromDatasetNode(TDeverirHandle hDatasetNode);
  void setValueToDatasetNode(TDeverirHandle hDatasetNode, const QString& value);
  void setRawValueToDatasetNode(TDeverirHandle hDatasetNode, const char* rawValue, int64_t size);
  int32_t obtainChildNodesCountFromDatasetNode(TDeverirHandle hParentNode);
  TDeverirHandle obtainChildNodeFromDatasetNode(TDeverirHandle hParentNode, int32_t index);
  void setKeyToDatasetNode(TDeverirHandle hDatasetNode, const QString& key);
  void changeTypeForDatasetNode(TDeverirHandle hDatasetNode, TCMDatasetValueType valueType);
  TDeverirHandle addChildNodeToDatasetNode(TDeverirHandle hParentNode);
  TDeverirHandle insertChildNodeToDatasetNode(TDeverirHandle hParentNode, int32_t index);
  void deleteChildNodeAtDatasetNode(TDeverirHandle hParentNode, TDeverirHandle hChildNode);
  void deleteAllChildNodesAtDatasetNode(TDeverirHandle hParentNode);

  // The rows of a table view's dataset arrive in chunks: loadRowsInDataset reads those not read
  // yet and waits (call it on a worker); a cell not read does not exist (obtainDataIsExist).
  // The generation changes whenever rows change under their numbers. The count state is
  // TCCRowCountState. Rows follow a dataset's rows unless they are known to end the result (a
  // page with no row after it). The last refused edit and the last failed save are kept for the
  // program to name; the save's row is -1 when no row failed.
  bool loadRowsInDataset(TDeverirHandle hDataset, int64_t firstRow, int64_t rowCount);
  int32_t obtainDatasetRowCountState(TDeverirHandle hDataset);
  bool obtainDatasetRowsFollow(TDeverirHandle hDataset);
  int64_t obtainDatasetGeneration(TDeverirHandle hDataset);
  QString obtainDatasetReadOnlyReason(TDeverirHandle hDataset);
  int32_t obtainDatasetPostError(TDeverirHandle hDataset, QString& message);
  QString obtainDatasetEditError(TDeverirHandle hDataset);

  // Table view forms (form type 131): prepare what is shown, fetch it ("CMFormFetchCompleted"
  // follows on the form object), page, sort, filter, edit and save ("CSDatasetPosterExecuted"
  // or "CSDatasetPosterError" on the dataset).
  void prepareTableViewForm(TDeverirHandle hFormService, TDeverirHandle hObject);
  void prepareQueryTableViewForm(TDeverirHandle hFormService, TDeverirHandle hServer, const QString& database,
                                 const QString& sql);
  void prepareNamedTableViewForm(TDeverirHandle hFormService, TDeverirHandle hServer, const QString& schema,
                                 const QString& name);
  bool fetchTableViewForm(TDeverirHandle hFormService, bool quickMode);
  void refreshTableViewForm(TDeverirHandle hFormService);
  void stopTableViewForm(TDeverirHandle hFormService);
  TDeverirHandle obtainTableViewFormDataset(TDeverirHandle hFormService);
  bool allowPaginationTableViewForm(TDeverirHandle hFormService);
  void firstPageTableViewForm(TDeverirHandle hFormService);
  void lastPageTableViewForm(TDeverirHandle hFormService);
  void nextPageTableViewForm(TDeverirHandle hFormService);
  void previousPageTableViewForm(TDeverirHandle hFormService);
  void updatePageTableViewForm(TDeverirHandle hFormService, int32_t page);
  // The 0-based page shown; -1 without paging.
  int64_t obtainPageTableViewForm(TDeverirHandle hFormService);
  void updateUseLimitTableViewForm(TDeverirHandle hFormService, bool useLimit, int32_t limit);
  void updateLimitNumberTableViewForm(TDeverirHandle hFormService, int32_t limit);
  void addRowTableViewForm(TDeverirHandle hFormService);
  void deleteRowTableViewForm(TDeverirHandle hFormService, int32_t index);
  void updateCellTableViewForm(TDeverirHandle hFormService, int32_t columnIndex, int32_t rowIndex, const QString& data);
  void setNullCellTableViewForm(TDeverirHandle hFormService, int32_t columnIndex, int32_t rowIndex);
  void cancelCellTableViewForm(TDeverirHandle hFormService, int32_t columnIndex, int32_t rowIndex);
  void cancelAllTableViewForm(TDeverirHandle hFormService);
  void postAllTableViewForm(TDeverirHandle hFormService, bool syncRecordsToRelatedServices);
  bool sortFieldByTableViewForm(TDeverirHandle hCMFormService, const QString& fieldName,
                                TCMTableColumnSortType sortType);
  bool appendFilterTableViewForm(TDeverirHandle hFormService, const QString& fieldName, int32_t comparison,
                                 const QString& value);
  bool removeFilterTableViewForm(TDeverirHandle hFormService, const QString& fieldName);
  void clearFilter(TDeverirHandle hFormService);
  bool applyFilter(TDeverirHandle hFormService);
  bool isAppliedFilterTableViewForm(TDeverirHandle hFormService);
  bool isAppliedSortTableViewForm(TDeverirHandle hFormService);
  TCMTableColumnSortType obtainAppliedFieldSortTypeTableViewForm(TDeverirHandle hFormService, const QString& fieldName);
  // Filter profiles of the form's table, and its filter and sort as scripts: a filter script
  // replaces the pending filter (applyFilter applies it), a sort script sorts at once. A script
  // that does not read is reported and answers false.
  bool saveFilterProfile(TDeverirHandle hFormService, bool saveAs, const QString& profileName);
  bool loadFilterProfile(TDeverirHandle hFormService, const QString& profileName);
  bool deleteFilterProfile(TDeverirHandle hFormService, const QString& profileName);
  QString obtainFilterScriptTableViewForm(TDeverirHandle hCMFormService);
  bool createFilterFromFilterScriptTableViewForm(TDeverirHandle hCMFormService, const QString& script);
  QString obtainSortScriptTableViewForm(TDeverirHandle hCMFormService);
  bool applySortScriptTableViewForm(TDeverirHandle hCMFormService, const QString& script);
  // Data profiling (the profiling handle, hDataProfiling, belongs to the core library). A data
  // source's profiling answers false and nil: it is not available.
  bool startDataProfilingTableViewForm(TDeverirHandle hFormService);
  void exitDataProfilingTableViewForm(TDeverirHandle hFormService);
  TDeverirHandle obtainCSDataProfiling(TDeverirHandle hFormService);
  bool startDataProfilingInCharts(TDeverirHandle hFormService, TDeverirHandle hChartsDataSource);
  void exitDataProfilingInCharts(TDeverirHandle hFormService, TDeverirHandle hChartsDataSource);
  TDeverirHandle obtainCSDataProfilingInCharts(TDeverirHandle hFormService, TDeverirHandle hChartsDataSource);
  TCMDataProfilingState obtainDataProfilingState(TDeverirHandle hDataProfiling, int32_t dataIndex);
  TDeverirHandle obtainQDPContext(TDeverirHandle hDataProfiling);
  void setQDPContextTimerControl(TDeverirHandle hDataProfiling, TDeverirHandle vfTimerControl);
  TDeverirHandle obtainDataQualityDiagram(TDeverirHandle hDataProfiling, int32_t dataIndex);
  TDeverirHandle obtainDataStatisticsDiagram(TDeverirHandle hDataProfiling);
  double obtainProposedWidthOfDataDistributionDiagram(TDeverirHandle hDataProfiling);
  void showDataProfilingDataStatistics(TDeverirHandle hDataProfiling, int64_t columnIndex);
  bool obtainColumnQualityAndDistributionDiagramIsCompact(TDeverirHandle hDataProfiling);
  void updateColumnQualityAndDistributionDiagramLayout(TDeverirHandle hDataProfiling, bool isCompact);
  // The spotlight commands on a cell of a data source's preview grid (column index, NULL or its
  // value as text); the mask's bits say which change something for the cell (this value, add,
  // remove, remove all, invert).
  bool dataProfilingSpotlightThisValue(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull,
                                       const QString& value);
  bool dataProfilingSpotlightAdd(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull, const QString& value);
  bool dataProfilingSpotlightRemove(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull,
                                    const QString& value);
  bool dataProfilingSpotlightRemoveAll(TDeverirHandle hDataProfiling);
  bool dataProfilingSpotlightInvert(TDeverirHandle hDataProfiling);
  int32_t obtainDataProfilingSpotlightMenuMask(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull,
                                               const QString& value);
  // The pending filter and the sort to the form object's script texts (FiltersScript,
  // SortsScript), and back; a script text that does not read is reported and changes nothing.
  void restructureFilterToScriptTableViewForm(TDeverirHandle hCMFormService);
  void restructureSortToScriptTableViewForm(TDeverirHandle hCMFormService);
  void restructureFilterFromScriptTableViewForm(TDeverirHandle hCMFormService);
  void restructureSortFromScriptTableViewForm(TDeverirHandle hCMFormService);
  // Empties the list and fills it with sample values of the field for a pick list; nil items are
  // left out, empty ones kept.
  void obtainFilterSampleValueList(TDeverirHandle hFormService, TDeverirHandle hCMObject, const QString& fieldName,
                                   QStringList& sampleValueList);
  // Detached filter and sort lists (object types Filters and Sorts) for copying and pasting, and
  // their clipboard text; nil for another type. A paste that is not a copy of a list of the same
  // type answers false and changes nothing.
  TDeverirHandle createInstanceForLoadingExistingFilterSort(int32_t objType);
  void freeFilterSortInstance(TDeverirHandle instance);
  QString copyAsClipboardStringFromExistingFilterSort(TDeverirHandle existingInstance);
  bool pasteClipboardStringToExistingFilterSort(const QString& clipboardString, TDeverirHandle existingInstance);

  // Virtual groups, favorites, continue and start-up items, jumps, servers and connection files.
  // Object lists cross as pointer vectors in list order, nil handles included; a null list is an
  // empty vector.
  TDeverirHandle addVirtualGroup(TDeverirHandle hHolder, TCMVirtualGroupType vgroupType);
  bool addObjectToVirtualGroup(const QList<TDeverirHandle>& objectList, TDeverirHandle hVGroup);
  bool addObjectToVirtualGroup(TDeverirHandle hCMBase, TDeverirHandle hVGroup);
  bool removeObjectFromVirtualGroup(const QList<TDeverirHandle>& objectList);
  bool removeObjectFromVirtualGroup(TDeverirHandle hCMBase);
  QString obtainDefaultFavoriteName(TDeverirHandle hCMObject, int32_t formType);
  void addFavorite(int32_t index, const QString& name, TDeverirHandle hCMObject, int32_t formType, int32_t formLevel);
  void removeFavorite(int32_t index);
  void addContinue(const QString& name, TDeverirHandle hCMObject, int32_t formType, int32_t formLevel);
  void removeAllContinues();
  void saveContinues();
  void addStartupByJumpParams(const QString& name, TDeverirHandle hCMObject, int32_t formType, int32_t formLevel);
  void addStartupByJumpHandle(TDeverirHandle hCMJump);
  void removeStartup(int32_t index);
  void loadStartups();
  void saveStartups();
  QString jumpObtainFormLocalizedDescription(TDeverirHandle hCMJump);
  void jumpTo(TDeverirHandle hJump);
  void freeJumpFollowUpInfo(TDeverirHandle hJumpFollowUpInfo);
  void saveServersToLocal(const QList<TDeverirHandle>* serverList);
  bool exportConnectionsToFile(const QList<TDeverirHandle>* connectionList, const QString& targetFilePath,
                               bool exportPassword);
  // No caller registers a callback for a connection that meets an existing one.
  bool importConnectionsFromFile(const QString& sourceFilePath, TDeverirHandle hCMProject,
                                 void* askReplaceConnectionCallback);

  // Cloud accounts: the sign-in state, the signed-in user's data object (nil when there is
  // none) and a cloud instance's avatar image and server name.
  bool deverirSyncIsSignedIn(const QString& cloudInstanceUUID);
  TDeverirHandle deverirSyncObtainUserData(const QString& cloudInstanceUUID);
  QString qwsObtainCloudInstanceAvatarImagePath(const QString& cloudInstanceUUID);
  void qwsObtainCloudInstanceServerInfo(const QString& cloudInstanceUUID, QString& outCompanyName,
                                        QString& outServerName);
  // The cloud instance of a sign-in session (empty for none), and a full synchronization of a
  // cloud account's chosen object families with the cloud service.
  QString qwsObtainCloudInstanceUUIDOfSignInSession(void* signInSession);
  bool deverirSyncBigSync(TDeverirHandle hCloud, bool includeServers, bool includeModels, bool includeChartsWorkspaces,
                          void* clientContext);

  // The connectivity test of the program's online services: the three groups of addresses it
  // checks (the caller owns the record), a settings object made for one run and freed after it,
  // and the test of one address through the settings, whose diagnosis is empty when the core
  // library gives no text.
  STQwsConnectivityTestingURLs qwsObtainConnectivityTestingURLs_PublicWebsite(bool isLanguageCS);
  STQwsConnectivityTestingURLs qwsObtainConnectivityTestingURLs_DeverirWebsite();
  STQwsConnectivityTestingURLs qwsObtainConnectivityTestingURLs_DeverirWebService();
  TDeverirHandle qwsCreateConnectivitySettings();
  bool qwsTestConnectivity(TDeverirHandle settings, const QString& serviceURL, QString& diagnosticInfo);
  void qwsFreeConnectivitySettings(TDeverirHandle settings);
  // The identifier of the operation of that name running on the subject; 0 or less for none.
  int32_t queryNamedOperationID(const QString& operationName, TDeverirHandle operationSubject);
  // Copies or moves objects and files onto a project or virtual group; either list may be empty.
  bool copyFiles(const QList<TDeverirHandle>& sourceObjectList, const QStringList& sourceFilePathList,
                 TDeverirHandle hTargetPlace, bool isMove);

  // The statement splitter over a script's own bytes: the statement that holds a position
  // (startPosition below 0 or length 0 or less: none there), from begin to end.
  TDeverirHandle beginSplitter(TCCConnType connType, const char* sql, int64_t length);
  void getSQLInPosition(TDeverirHandle splitterRef, int64_t position, int64_t& startPosition, int64_t& length);
  void endSplitter(TDeverirHandle splitterRef);

  // The identifier cache of code completion. The fetches read from the database and run on
  // workers; the names are the script's own UTF-8 bytes.
  TDeverirHandle idCacheObtainFetchHolder(TDeverirHandle hCMHolder, bool acceptServer);
  bool idCacheHolderHasTooManyIdentifiers(TDeverirHandle hFetchHolder);
  void idCacheFetchCacheObjectIdentifiers(TDeverirHandle hFetchHolder, bool fetchSystemObjects);
  void idCacheFetchSchemaIdentifiers(TDeverirHandle hFetchHolder, const QByteArray& schemaName);
  void idCacheFetchFields(TDeverirHandle hFetchHolder, const QByteArray& schemaName, const QByteArray& tableName);
  // Hands the cached identifiers under the named parents (none: the whole scope) to the
  // callback; the number handed over, 0 when none are cached.
  int32_t idCacheObtainIdentifiers(TDeverirHandle hCMHolder, const QByteArray& parentName,
                                   const QByteArray& grandParentName, const QByteArray& greatGrandParentName,
                                   int32_t typeFlags, TIdentifierCallback onDataCallback, void* userCallbackInfo);
  int32_t idCacheObtainIdentifiers(TDeverirHandle hCMHolder, int32_t typeFlags, TIdentifierCallback onDataCallback,
                                   void* userCallbackInfo);
  // The time of the holder's last fetch in milliseconds since the epoch; -1 when never fetched.
  int64_t idCacheObtainLastUpdateTime(TDeverirHandle hCMHolder);
  void clearIdentifiersCache(TDeverirHandle hCMHolder);
  void clearAllIdentifiersCache(TDeverirHandle hCMContext);

  // The SQL parser of code completion: one per editor. A parse given the previous result parses
  // again from incrParsePos only and answers that very result when nothing changed.
  TDeverirHandle qp2Create(TCCConnType connType);
  void qp2Delete(TDeverirHandle qp2Handle);
  ISharedObject<const TParseResultView*> qp2ParseQuery(TDeverirHandle qp2Handle, const char* sql, int64_t length,
                                                       TDeverirHandle currentTargetRef, int64_t incrParsePos,
                                                       const ISharedObject<const TParseResultView*>& previous);
  void qp2ParseResultDelete(const TParseResultView* result);
  // The suggestions at caretPos of the live text; they stay valid until the parser's next request.
  const TCompletionSuggestionList* qp2AutoCompleteSuggestionList(TDeverirHandle qp2Handle, const char* query,
                                                                 int64_t queryLength, int64_t caretPos,
                                                                 TDeverirHandle currentTargetRef,
                                                                 const TParseResultView* parseResult, bool needsFetch);
  bool qp2ContainCreateSQL(TCCConnType connType, const QString& importSQL);
  // The pipeline designer's form service (form type 3): stages added, deleted, moved, switched
  // on and off and retyped, a stage's text read again, previews (on a worker) and their
  // datasets (-1 the sample), the script, a script read in (ask answers 1 insert, 0 replace,
  // -1 cancel, on the calling thread), the folder's collections, and the pipeline data source
  // the form edits.
  TDeverirHandle aggregationPipelineFormAddStage(TDeverirHandle hCMFormService, const QString& stageOp,
                                                 const QString& stageMQL, bool stageEnabled);
  void aggregationPipelineFormDeleteStage(TDeverirHandle hCMFormService, int32_t stageIndex);
  bool aggregationPipelineFormMoveStage(TDeverirHandle hCMFormService, int32_t fromIndex, int32_t toIndex);
  bool aggregationPipelineFormSetStageEnabled(TDeverirHandle hCMFormService, int32_t stageIndex, bool enabled);
  void aggregationPipelineFormUpdateStageOp(TDeverirHandle hCMFormService, int32_t stageIndex, const QString& stageOp);
  void aggregationPipelineFormUpdateStageControlFromMQL(TDeverirHandle hCMFormService, int32_t stageIndex);
  void aggregationPipelineFormPreview(TDeverirHandle hCMFormService, bool refreshSource, int32_t upToStage);
  void aggregationPipelineFormPreviewStop(TDeverirHandle hCMFormService);
  TDeverirHandle aggregationPipelineFormGetStagePreviewDataset(TDeverirHandle hCMFormService, int32_t stageIndex);
  TDeverirHandle aggregationPipelineFormGetOutputPreviewDataset(TDeverirHandle hCMFormService);
  QString aggregationPipelineFormObtainMQL(TDeverirHandle hCMFormService);
  bool aggregationPipelineFormImportScript(TDeverirHandle hCMFormService, const QString& script,
                                           const QString& sourceName, const std::function<int32_t(int32_t)>& ask, QString& error);
  QStringList aggregationPipelineFormObtainCollections(TDeverirHandle hCMFormService);
  // Binds the designer to the data source's pipeline node of that name; an empty name opens a
  // new pipeline over the data source's folder.
  bool aggregationPipelineFormPrepareDataSource(TDeverirHandle hCMFormService, TDeverirHandle hChartsFormService,
                                                TDeverirHandle hChartsDataSource, const QString& node, QString& error);
  // The join ({"left", "type", "conditions"}) by which the designer's new pipeline is attached
  // when it is added to a tree that has nodes.
  bool aggregationPipelineFormSetNewNodeJoin(TDeverirHandle hCMFormService, const QString& join, QString& error);
  bool aggregationPipelineFormSaveDataSource(TDeverirHandle hCMFormService, QString& error);

  // Long-running operations: a flow controller is started (on a worker: the call returns when
  // the run has ended), paused, resumed and stopped.
  void startFlow(TDeverirHandle hFlowController);
  void stopFlow(TDeverirHandle hFlowController);
  void pauseFlow(TDeverirHandle hFlowController);
  void resumeFlow(TDeverirHandle hFlowController);

  // The import form service (form type 65): its run, sources, table and field mappings,
  // preparation steps, change notices, support flags and validations. A failed member tells why
  // through "CSImportFormErrorMessagePopup" on the import object.
  TDeverirHandle importFormObtainFlowControllerCSRef(TDeverirHandle hCMFormService);
  void importFormSetImportType(TDeverirHandle hCMFormService, int32_t importTypeEnum);
  void importFormAddQuery(TDeverirHandle hCMFormService, const QString& sourceFile, const QString& queryName,
                          const QString& query);
  void importFormModifyQuery(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping, const QString& newQueryName,
                             const QString& newQuery);
  void importFormDeleteQuery(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping);
  bool importFormPreparePossibleRecordDelimiter(TDeverirHandle hCMFormService);
  bool importFormPrepareFixedWidth(TDeverirHandle hCMFormService);
  bool importFormPreparePossibleTagIdentifiers(TDeverirHandle hCMFormService);
  bool importFormPrepareTableMappings(TDeverirHandle hCMFormService);
  bool importFormPrepareFieldMappings(TDeverirHandle hCMFormService);
  void importFormPreparePreviews(TDeverirHandle hCMFormService);
  void importFormPrepareFieldMappingsResultPreview(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping);
  void importFormPrepareStart(TDeverirHandle hCMFormService);
  // The target database's tables, which a table mapping's target table name may name.
  bool importFormPrepareTargetTables(TDeverirHandle hCMFormService);
  void importFormSmartMatchFieldMappings(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping);
  void importFormDirectMatchFieldMappings(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping);
  void importFormUnmatchFieldMappings(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping);
  TDeverirHandle importFormDuplicateFieldMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping,
                                                 TDeverirHandle hCMFieldMapping);
  // One field (both handles), a table's fields (field nil) or every table's (both nil).
  bool importFormReassignFieldTypes(TDeverirHandle hCMFormService, bool guessType, TDeverirHandle hCMTableMapping,
                                    TDeverirHandle hCMFieldMapping);
  bool importFormInsertSourceWithTableMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMImportSourceInsertAfter,
                                              const QString& newSourcePath, TDeverirHandle& hNewCMImportSource);
  bool importFormInsertODBCSourceWithTableMapping(TDeverirHandle hCMFormService,
                                                  TDeverirHandle hCMImportSourceInsertAfter, const QString& newConnStr,
                                                  TDeverirHandle& hNewCMImportSource);
  bool importFormUpdateSourceWithTableMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMImportSource,
                                              const QString& newSourcePath);
  void importFormRemoveImportSource(TDeverirHandle hCMFormService, TDeverirHandle hCMImportSource);
  bool importFormRefreshFilePreview(TDeverirHandle hCMFormService, TDeverirHandle hCMImportSource);
  void importFormRemoveTableMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping);
  void importFormMoveTableMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMSourceTableMapping,
                                  TDeverirHandle hCMTargetTableMapping, bool afterTarget);
  void importFormMoveTableMappingGroup(TDeverirHandle hCMFormService, TDeverirHandle hCMSourceTableMapping,
                                       TDeverirHandle hCMTargetTableMapping, bool afterTarget);
  void importFormMergeTableMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMSourceTableMapping,
                                   TDeverirHandle hCMTargetTableMapping);
  void importFormExtractTableMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMSourceTableMapping);
  void importFormGroupTableMappings(TDeverirHandle hCMFormService);
  void importFormRefreshTableMappingProperties(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping);
  TDeverirHandle importFormCreateDataFormatting(TDeverirHandle hCMFormService, TDeverirHandle hFromExistingFormatting);
  void importFormDeleteDataFormatting(TDeverirHandle hCMFormService, TDeverirHandle hCMDataFormatting);
  void importFormPasteDataFormatting(TDeverirHandle hCMFormService, TDeverirHandle hCMSourceTableMapping,
                                     TDeverirHandle hCMTargetTableMapping);
  void importFormRefreshCustomFieldFormatPropertiesForFieldMapping(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hCMTableMapping,
                                                                   TDeverirHandle hCMFieldMapping);
  void importFormNotifyPropertyChanged(TDeverirHandle hCMFormService, int32_t importProperty);
  void importFormNotifyTableMappingPropertyChanged(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping,
                                                   int32_t importProperty);
  void importFormNotifyFieldPropertyChanged(TDeverirHandle hCMFormService, int32_t importFieldDataFormattingProperty);
  void importFormVerifyIsSupportProperty(TDeverirHandle hCMFormService, int32_t formProperty);
  bool importFormVerifyIsSupportProperty(TDeverirHandle hCMFormService, TDeverirHandle hCMImportSource,
                                         int32_t formProperty);
  bool importFormValidateImportConfigurations(TDeverirHandle hCMFormService, int32_t importProperty);
  bool importFormValidateTableMapping(TDeverirHandle hCMFormService, int32_t tableMappingProperty);
  bool importFormValidateFieldMapping(TDeverirHandle hCMFormService, int32_t fieldMappingProperty);
  QString importFormObtainFormattedDateTimeExample(TDeverirHandle hCMFormService, int32_t dateTimeOrder,
                                                   int32_t dateOrder, const QString& dateDelimiter,
                                                   bool useYearDelimiter, const QString& yearDelimiter,
                                                   const QString& timeDelimiter);
  // length and scale are written only when the answer is true.
  bool importFormObtainFieldTypeDefaultLengthAndScale(TDeverirHandle hCMFormService, TCCConnType connType,
                                                      const QString& fieldType, int32_t& length, int32_t& scale);
};

// Created by start-up once the engine context exists; nil before and after.
extern TCCDeverir* CCDeverir;
