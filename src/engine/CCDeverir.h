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
//
// The declaration is composed of one header per family of members (CCDeverirCharts.h,
// CCDeverirDatasets.h, ...); the members of no family (context, objects, variants, texts) are the
// facade's own. A member that does no more than those conventions is not written by hand: its
// entry's row in libs/abi/cc says FACADE(family), and the build declares it in the family's class
// (<family header>Forwarders.inc) and defines it.
#pragma once

#include "engine/CCDeverirAIAssistant.h"
#include "engine/CCDeverirCharts.h"
#include "engine/CCDeverirChartsDashboards.h"
#include "engine/CCDeverirChartsDataSources.h"
#include "engine/CCDeverirChartsShelves.h"
#include "engine/CCDeverirChartsStructure.h"
#include "engine/CCDeverirChartsWorkspace.h"
#include "engine/CCDeverirCloud.h"
#include "engine/CCDeverirConnForms.h"
#include "engine/CCDeverirConnections.h"
#include "engine/CCDeverirContext.h"
#include "engine/CCDeverirControls.h"
#include "engine/CCDeverirDataEditor.h"
#include "engine/CCDeverirDatasets.h"
#include "engine/CCDeverirImport.h"
#include "engine/CCDeverirNaming.h"
#include "engine/CCDeverirNotifications.h"
#include "engine/CCDeverirObjects.h"
#include "engine/CCDeverirPipelines.h"
#include "engine/CCDeverirProfiling.h"
#include "engine/CCDeverirTableView.h"
#include "engine/CCDeverirVirtualGroups.h"

class TCCDeverir final : public TCCDeverirAIAssistantFamily,
                         public TCCDeverirChartsFamily,
                         public TCCDeverirChartsDashboardsFamily,
                         public TCCDeverirChartsDataSourcesFamily,
                         public TCCDeverirChartsShelvesFamily,
                         public TCCDeverirChartsStructureFamily,
                         public TCCDeverirChartsWorkspaceFamily,
                         public TCCDeverirCloudFamily,
                         public TCCDeverirConnFormsFamily,
                         public TCCDeverirConnectionsFamily,
                         public TCCDeverirContextFamily,
                         public TCCDeverirControlsFamily,
                         public TCCDeverirDataEditorFamily,
                         public TCCDeverirDatasetsFamily,
                         public TCCDeverirImportFamily,
                         public TCCDeverirNamingFamily,
                         public TCCDeverirNotificationsFamily,
                         public TCCDeverirObjectsFamily,
                         public TCCDeverirPipelinesFamily,
                         public TCCDeverirProfilingFamily,
                         public TCCDeverirTableViewFamily,
                         public TCCDeverirVirtualGroupsFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(Deverir).
#include "CCDeverirForwarders.inc"

  TCCDeverir();

  // The engine context handle: set once by start-up before any member runs, never changed.
  TDeverirHandle FCCHandle = 0;

  // The context object of the engine context; nil when the context is not usable.
  TDeverirHandle getContext();

  // Context set-up, paths and object texts.
  // Hands every argument of the program (its path aside) to the core library, one UTF-8 text
  // each, and sets the context up; false ends the start-up. Main thread, once.
  bool setupContext(bool isBackgroundCommand, bool isFirstInstance);
  // errMsg is always assigned: empty when the core library gives no error text.
  QString obtainDDLWithErrorMessage(TDeverirHandle hCMBase, QString& errMsg);
  // The script of a table or view a script names, read in the scope of hHolder.
  QString obtainDDLOfNamedObject(TDeverirHandle hHolder, const QString& schemaName, const QString& objectName,
                                 bool isView, QString& errMsg);
  TDeverirHandle obtainUsing(TDeverirHandle hCMBase, const void* dependencyParams);
  TDeverirHandle obtainUsedBy(TDeverirHandle hCMBase, const void* dependencyParams);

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

  // Recent workspace files and object URIs.
  // The workspace objects of the context's recent list, most recent first.
  QList<TDeverirHandle> obtainRecentChartsWorkspaces();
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

  // Appends the batch job's notification subjects, nil handles left out.
  bool automationFormPrepareBatchJobBeforeStart(TDeverirHandle hCMFormService,
                                                QList<TDeverirHandle>& notificationSubjects);
  // The three values pass unchanged; nil handles are left out.
  void automationFormObtainAvailableJobs(int32_t value1, int32_t value2, int32_t value3, QList<TDeverirHandle>& list);
  // Every item, nil ones as 0.
  void automationFormObtainAvailableJobTypes(TDeverirHandle hCMFormService, QList<TCMJobType>& availableJobTypes);
  void automationFormObtainAvailableConnTypes(int32_t value1, int32_t value2, QList<int32_t>& list);
  // Replaces keys with the job's parameter names, nil texts left out.
  void automationFormGetJobExtraParamsKeys(TDeverirHandle hCMFormService, TDeverirHandle jobInfo, QStringList& keys);

  // Writes the history and diagnostic logs into one tar archive at targetPath; true when it was
  // written.
  bool loggingExportLogs(const QString& targetPath);


  // Appends, in parallel, one entry per information property of the object: its display name,
  // property number, sub-object identifier (-1 for the object's own) and value kind. The lists
  // are not emptied first.
  void obtainObjectInfo(TDeverirHandle hCMBase, QStringList& objectDisplayName, QList<int32_t>& objectIndex,
                        QList<int32_t>& subObjectidentifer, QList<int32_t>& objectVarType);

  // Text services.
  // The secret in the core library's enciphered form, byte for byte; empty when none comes back.
  QString encryptStr(const QString& plainStr);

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
  TDeverirHandle variantCreateAnsiString(const QByteArray& value);
  // The whole text, NUL characters included.
  QString variantAsString(TDeverirHandle vRef);
  QByteArray variantAsAnsiString(TDeverirHandle vRef);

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

  // Preparing and fetching the designed object. The pointers of the recovery members are the
  // program's own, handed back to its callbacks as they are.
  void designFormRecoverableSetRecoveryInfo(TDeverirHandle hFormService, void* handle, int64_t formID,
                                            void* autoSaveCallback, void* recoverCallback, void* Jump);
  void designFormRecoverableSetRecoveryInfoWithKey(TDeverirHandle hFormService, void* handle, int64_t formID,
                                                   void* autoSaveCallback, void* recoverCallback, void* Jump);
  void designFormRecoverableSetIsFormModifiedCallback(TDeverirHandle hFormService, void* handle, int64_t formID,
                                                      void* callback);

  // Property sets, read from the core library's comma text.
  TCCSet designFormObtainProperties_General(TDeverirHandle hFormService, int32_t value);
  TCCSet designFormObtainProperties_ObjectRelated(TDeverirHandle hFormService, TDeverirHandle hDirtyObject);
  // Items as they stand: an empty item is member 0.
  TCCSet designFormObtainJSONSchemaPropertySupport(TDeverirHandle handle, bool value);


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

  // The statement splitter over a script's own bytes: the statement that holds a position
  // (startPosition below 0 or length 0 or less: none there), from begin to end.
  TDeverirHandle beginSplitter(TCCConnType connType, const char* sql, int64_t length);
  void getSQLInPosition(TDeverirHandle splitterRef, int64_t position, int64_t& startPosition, int64_t& length);

  // The identifier cache of code completion. The fetches read from the database and run on
  // workers; the names are the script's own UTF-8 bytes.
  // Hands the cached identifiers under the named parents (none: the whole scope) to the
  // callback; the number handed over, 0 when none are cached.
  int32_t idCacheObtainIdentifiers(TDeverirHandle hCMHolder, const QByteArray& parentName,
                                   const QByteArray& grandParentName, const QByteArray& greatGrandParentName,
                                   int32_t typeFlags, TIdentifierCallback onDataCallback, void* userCallbackInfo);
  int32_t idCacheObtainIdentifiers(TDeverirHandle hCMHolder, int32_t typeFlags, TIdentifierCallback onDataCallback,
                                   void* userCallbackInfo);

  // The SQL parser of code completion: one per editor. A parse given the previous result parses
  // again from incrParsePos only and answers that very result when nothing changed.
  ISharedObject<const TParseResultView*> qp2ParseQuery(TDeverirHandle qp2Handle, const char* sql, int64_t length,
                                                       TDeverirHandle currentTargetRef, int64_t incrParsePos,
                                                       const ISharedObject<const TParseResultView*>& previous);
  void qp2ParseResultDelete(const TParseResultView* result);
  // The suggestions at caretPos of the live text; they stay valid until the parser's next request.
  const TCompletionSuggestionList* qp2AutoCompleteSuggestionList(TDeverirHandle qp2Handle, const char* query,
                                                                 int64_t queryLength, int64_t caretPos,
                                                                 TDeverirHandle currentTargetRef,
                                                                 const TParseResultView* parseResult, bool needsFetch);
};

// Created by start-up once the engine context exists; nil before and after.
extern TCCDeverir* CCDeverir;
