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

#include "engine/CCDeverirConventions.h"

#include "DeverirAbi.h"

// The snapshot images of a workspace or virtual group.
enum TCMFileSnapshotType : int32_t {
  FileSnapshotTypeNone = 0,
  FileSnapshotTypeThumbnail = 1,
  FileSnapshotTypePreview = 2,
};

// The core library's kinds of automation job; the program only passes them on.
using TCMJobType = int32_t;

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
  void automationFormReorderJobInSelectedJobs(TDeverirHandle hCMFormService, TDeverirHandle jobInfo,
                                              int32_t direction);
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
  // An accessor that has the object's properties alone until endAccess closes it; every
  // property write of the object model goes through one.
  TDeverirHandle beginReadWriteAccess(TDeverirHandle hCMBase);
  void endAccess(TDeverirHandle hAccessor);

  // Text services.
  // The secret in the core library's enciphered form, byte for byte; empty when none comes back.
  QByteArray encryptStr(const QByteArray& plainStr);
  QString encryptStr(const QString& plainStr);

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
};

// Created by start-up once the engine context exists; nil before and after.
extern TCCDeverir* CCDeverir;
