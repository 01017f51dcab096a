// The wrapper of the core library's options object (TCCDeverir::getOptions): the folders,
// record limit, proxy, auto-save and logging settings and the AI configurations that the
// program hands over. Made for one task and freed after it; never registered.
#pragma once

#include "model/CMObject.h"

#include "startup/Localization.h"

class TCMOptions : public TCMObject {
public:
  // The options object's property numbers.
  enum TProperty : int32_t {
    AIAssistantQueryPath = 0,
    LogPath = 1,
    OCIDLLPath = 2,
    ProductLineProfilePath = 3,
    ProfilePath_MYSQL = 4,
    ProfilePath_PGSQL = 5,
    ProfilePath_ORA = 6,
    ProfilePath_SQLITE = 7,
    ProfilePath_MSSQL = 8,
    ProfilePath_MARIADB = 9,
    ProfilePath_MONGODB = 10,
    ProfilePath_REDIS = 11,
    ProfilePath_SNOWFLAKE = 12,
    ProfilePath_DAMENG = 13,
    SnippetPath = 14,
    SQLPlusPath = 15,
    MongoShellPath = 16,
    MongoDumpPath = 17,
    MongoExportPath = 18,
    MongoRestorePath = 19,
    MongoImportPath = 20,
    SnowSQLPath = 21,
    DISQLPath = 22,
    RecordLimit = 23,
    AIAssistantConfigCount = 24, // the list of AI configurations
    AutoBeginTransaction = 26,
    SyncCurrentRecord = 27,
    DateTimeTimeZoneOffset = 28,
    StartupOption = 29,
    UseAutoSave = 30,
    AutoSaveInterval = 31,
    ShowHiddenItems = 32,
    UseProxy = 33,
    ProxyType = 34,
    ProxyHost = 35,
    ProxyPort = 36,
    ProxyUserName = 37,
    ProxyPassword = 38,
    VerifyCA = 40,
    UseAutoSaveModel = 41,
    AutoSaveModelInterval = 42,
    UseAutoSaveCharts = 43,
    AutoSaveChartsInterval = 44,
    FilterSortTextMode = 45,
    UseCodeCompletion = 46,
    EnableHistoryLogging = 47,
    EnableHistoryLogMaxBatchCount = 48,
    HistoryLogMaxBatchCount = 49,
    EnableHistoryLogMaxSizeForEachBatch = 50,
    HistoryLogMaxSizeForEachBatch = 51,
    EnableDiagnosticLogging = 52,
    EnableDiagnosticLogMaxBatchCount = 53,
    DiagnosticLogMaxBatchCount = 54,
    EnableDiagnosticLogMaxSizeForEachBatch = 55,
    DiagnosticLogMaxSizeForEachBatch = 56,
    KeepActualRowCount = 57,
  };

  // Inside a read-write bracket. A new AI configuration appended to the options object's list;
  // its handle.
  TDeverirHandle addAIAssistantConfig();
  void removeAllAIAssistantConfigs();
  // The language in which AI answers are asked for.
  void SetAIAssistantAskAILanguage(TLanguageID value);
};
