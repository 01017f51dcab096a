// The wrapper of the core library's options object (TCCDeverir::getOptions): the folders, tool
// paths, record limit, proxy, auto-save and logging settings and the AI configurations that the
// program hands over. Made for one task (the options push at start-up and after the options
// dialog) and freed after it; never registered.
//
// Every getter, setter and list operation goes to the core library and is called only inside a
// bracket that the caller holds (read-write for the setters and the list changes).
#pragma once

#include "PropertyNumbers.h"
#include "model/CMObject.h"

#include "core/Localization.h"

#include <QString>

#include <cstdint>

class TCMOptions : public TCMObject {
public:
  // The options object's property numbers.
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/store/Options.tbl"
#include "PropertyEnumerators.inc"
  };

  // The published properties.
  QString GetAIAssistantQueryPath() { return GetStringProperty(AIAssistantQueryPath); }
  void SetAIAssistantQueryPath(const QString& value) { SetStringProperty(AIAssistantQueryPath, value); }
  QString GetLogPath() { return GetStringProperty(LogPath); }
  void SetLogPath(const QString& value) { SetStringProperty(LogPath, value); }
  QString GetOCIDLLPath() { return GetStringProperty(OCIDLLPath); }
  void SetOCIDLLPath(const QString& value) { SetStringProperty(OCIDLLPath, value); }
  QString GetProductLineProfilePath() { return GetStringProperty(ProductLineProfilePath); }
  void SetProductLineProfilePath(const QString& value) { SetStringProperty(ProductLineProfilePath, value); }
  QString GetProfilePath_MYSQL() { return GetStringProperty(ProfilePath_MYSQL); }
  void SetProfilePath_MYSQL(const QString& value) { SetStringProperty(ProfilePath_MYSQL, value); }
  QString GetProfilePath_PGSQL() { return GetStringProperty(ProfilePath_PGSQL); }
  void SetProfilePath_PGSQL(const QString& value) { SetStringProperty(ProfilePath_PGSQL, value); }
  QString GetProfilePath_ORA() { return GetStringProperty(ProfilePath_ORA); }
  void SetProfilePath_ORA(const QString& value) { SetStringProperty(ProfilePath_ORA, value); }
  QString GetProfilePath_SQLITE() { return GetStringProperty(ProfilePath_SQLITE); }
  void SetProfilePath_SQLITE(const QString& value) { SetStringProperty(ProfilePath_SQLITE, value); }
  QString GetProfilePath_MSSQL() { return GetStringProperty(ProfilePath_MSSQL); }
  void SetProfilePath_MSSQL(const QString& value) { SetStringProperty(ProfilePath_MSSQL, value); }
  QString GetProfilePath_MARIADB() { return GetStringProperty(ProfilePath_MARIADB); }
  void SetProfilePath_MARIADB(const QString& value) { SetStringProperty(ProfilePath_MARIADB, value); }
  QString GetProfilePath_MONGODB() { return GetStringProperty(ProfilePath_MONGODB); }
  void SetProfilePath_MONGODB(const QString& value) { SetStringProperty(ProfilePath_MONGODB, value); }
  QString GetProfilePath_REDIS() { return GetStringProperty(ProfilePath_REDIS); }
  void SetProfilePath_REDIS(const QString& value) { SetStringProperty(ProfilePath_REDIS, value); }
  QString GetProfilePath_SNOWFLAKE() { return GetStringProperty(ProfilePath_SNOWFLAKE); }
  void SetProfilePath_SNOWFLAKE(const QString& value) { SetStringProperty(ProfilePath_SNOWFLAKE, value); }
  QString GetProfilePath_DAMENG() { return GetStringProperty(ProfilePath_DAMENG); }
  void SetProfilePath_DAMENG(const QString& value) { SetStringProperty(ProfilePath_DAMENG, value); }
  QString GetSnippetPath() { return GetStringProperty(SnippetPath); }
  void SetSnippetPath(const QString& value) { SetStringProperty(SnippetPath, value); }
  QString GetSQLPlusPath() { return GetStringProperty(SQLPlusPath); }
  void SetSQLPlusPath(const QString& value) { SetStringProperty(SQLPlusPath, value); }
  QString GetMongoShellPath() { return GetStringProperty(MongoShellPath); }
  void SetMongoShellPath(const QString& value) { SetStringProperty(MongoShellPath, value); }
  QString GetMongoDumpPath() { return GetStringProperty(MongoDumpPath); }
  void SetMongoDumpPath(const QString& value) { SetStringProperty(MongoDumpPath, value); }
  QString GetMongoExportPath() { return GetStringProperty(MongoExportPath); }
  void SetMongoExportPath(const QString& value) { SetStringProperty(MongoExportPath, value); }
  QString GetMongoRestorePath() { return GetStringProperty(MongoRestorePath); }
  void SetMongoRestorePath(const QString& value) { SetStringProperty(MongoRestorePath, value); }
  QString GetMongoImportPath() { return GetStringProperty(MongoImportPath); }
  void SetMongoImportPath(const QString& value) { SetStringProperty(MongoImportPath, value); }
  QString GetSnowSQLPath() { return GetStringProperty(SnowSQLPath); }
  void SetSnowSQLPath(const QString& value) { SetStringProperty(SnowSQLPath, value); }
  QString GetDISQLPath() { return GetStringProperty(DISQLPath); }
  void SetDISQLPath(const QString& value) { SetStringProperty(DISQLPath, value); }
  int64_t GetRecordLimit() { return GetInt64Property(RecordLimit); }
  void SetRecordLimit(int64_t value) { SetInt64Property(RecordLimit, value); }
  uint32_t GetAIAssistantConfigCount() { return GetListCountProperty(AIAssistantConfigCount); }
  bool GetAutoBeginTransaction() { return GetBoolProperty(AutoBeginTransaction); }
  void SetAutoBeginTransaction(bool value) { SetBoolProperty(AutoBeginTransaction, value); }
  bool GetSyncCurrentRecord() { return GetBoolProperty(SyncCurrentRecord); }
  void SetSyncCurrentRecord(bool value) { SetBoolProperty(SyncCurrentRecord, value); }
  QString GetDateTimeTimeZoneOffset() { return GetStringProperty(DateTimeTimeZoneOffset); }
  void SetDateTimeTimeZoneOffset(const QString& value) { SetStringProperty(DateTimeTimeZoneOffset, value); }
  int32_t GetStartupOption() { return GetIntProperty(StartupOption); }
  void SetStartupOption(int32_t value) { SetIntProperty(StartupOption, value); }
  bool GetUseAutoSave() { return GetBoolProperty(UseAutoSave); }
  void SetUseAutoSave(bool value) { SetBoolProperty(UseAutoSave, value); }
  int32_t GetAutoSaveInterval() { return GetIntProperty(AutoSaveInterval); }
  void SetAutoSaveInterval(int32_t value) { SetIntProperty(AutoSaveInterval, value); }
  bool GetShowHiddenItems() { return GetBoolProperty(ShowHiddenItems); }
  void SetShowHiddenItems(bool value) { SetBoolProperty(ShowHiddenItems, value); }
  bool GetUseProxy() { return GetBoolProperty(UseProxy); }
  void SetUseProxy(bool value) { SetBoolProperty(UseProxy, value); }
  int32_t GetProxyType() { return GetIntProperty(ProxyType); }
  void SetProxyType(int32_t value) { SetIntProperty(ProxyType, value); }
  QString GetProxyHost() { return GetStringProperty(ProxyHost); }
  void SetProxyHost(const QString& value) { SetStringProperty(ProxyHost, value); }
  uint32_t GetProxyPort() { return GetUIntProperty(ProxyPort); }
  void SetProxyPort(uint32_t value) { SetUIntProperty(ProxyPort, value); }
  QString GetProxyUserName() { return GetStringProperty(ProxyUserName); }
  void SetProxyUserName(const QString& value) { SetStringProperty(ProxyUserName, value); }
  QString GetProxyPassword() { return GetStringProperty(ProxyPassword); }
  void SetProxyPassword(const QString& value) { SetStringProperty(ProxyPassword, value); }
  bool GetVerifyCA() { return GetBoolProperty(VerifyCA); }
  void SetVerifyCA(bool value) { SetBoolProperty(VerifyCA, value); }
  bool GetUseAutoSaveModel() { return GetBoolProperty(UseAutoSaveModel); }
  void SetUseAutoSaveModel(bool value) { SetBoolProperty(UseAutoSaveModel, value); }
  int32_t GetAutoSaveModelInterval() { return GetIntProperty(AutoSaveModelInterval); }
  void SetAutoSaveModelInterval(int32_t value) { SetIntProperty(AutoSaveModelInterval, value); }
  bool GetUseAutoSaveCharts() { return GetBoolProperty(UseAutoSaveCharts); }
  void SetUseAutoSaveCharts(bool value) { SetBoolProperty(UseAutoSaveCharts, value); }
  int32_t GetAutoSaveChartsInterval() { return GetIntProperty(AutoSaveChartsInterval); }
  void SetAutoSaveChartsInterval(int32_t value) { SetIntProperty(AutoSaveChartsInterval, value); }
  bool GetFilterSortTextMode() { return GetBoolProperty(FilterSortTextMode); }
  void SetFilterSortTextMode(bool value) { SetBoolProperty(FilterSortTextMode, value); }
  bool GetUseCodeCompletion() { return GetBoolProperty(UseCodeCompletion); }
  void SetUseCodeCompletion(bool value) { SetBoolProperty(UseCodeCompletion, value); }
  bool GetEnableHistoryLogging() { return GetBoolProperty(EnableHistoryLogging); }
  void SetEnableHistoryLogging(bool value) { SetBoolProperty(EnableHistoryLogging, value); }
  bool GetEnableHistoryLogMaxBatchCount() { return GetBoolProperty(EnableHistoryLogMaxBatchCount); }
  void SetEnableHistoryLogMaxBatchCount(bool value) { SetBoolProperty(EnableHistoryLogMaxBatchCount, value); }
  int64_t GetHistoryLogMaxBatchCount() { return GetInt64Property(HistoryLogMaxBatchCount); }
  void SetHistoryLogMaxBatchCount(int64_t value) { SetInt64Property(HistoryLogMaxBatchCount, value); }
  bool GetEnableHistoryLogMaxSizeForEachBatch() { return GetBoolProperty(EnableHistoryLogMaxSizeForEachBatch); }
  void SetEnableHistoryLogMaxSizeForEachBatch(bool value)
  {
    SetBoolProperty(EnableHistoryLogMaxSizeForEachBatch, value);
  }
  int64_t GetHistoryLogMaxSizeForEachBatch() { return GetInt64Property(HistoryLogMaxSizeForEachBatch); }
  void SetHistoryLogMaxSizeForEachBatch(int64_t value) { SetInt64Property(HistoryLogMaxSizeForEachBatch, value); }
  bool GetEnableDiagnosticLogging() { return GetBoolProperty(EnableDiagnosticLogging); }
  void SetEnableDiagnosticLogging(bool value) { SetBoolProperty(EnableDiagnosticLogging, value); }
  bool GetEnableDiagnosticLogMaxBatchCount() { return GetBoolProperty(EnableDiagnosticLogMaxBatchCount); }
  void SetEnableDiagnosticLogMaxBatchCount(bool value) { SetBoolProperty(EnableDiagnosticLogMaxBatchCount, value); }
  int64_t GetDiagnosticLogMaxBatchCount() { return GetInt64Property(DiagnosticLogMaxBatchCount); }
  void SetDiagnosticLogMaxBatchCount(int64_t value) { SetInt64Property(DiagnosticLogMaxBatchCount, value); }
  bool GetEnableDiagnosticLogMaxSizeForEachBatch() { return GetBoolProperty(EnableDiagnosticLogMaxSizeForEachBatch); }
  void SetEnableDiagnosticLogMaxSizeForEachBatch(bool value)
  {
    SetBoolProperty(EnableDiagnosticLogMaxSizeForEachBatch, value);
  }
  int64_t GetDiagnosticLogMaxSizeForEachBatch() { return GetInt64Property(DiagnosticLogMaxSizeForEachBatch); }
  void SetDiagnosticLogMaxSizeForEachBatch(int64_t value) { SetInt64Property(DiagnosticLogMaxSizeForEachBatch, value); }
  bool GetKeepActualRowCount() { return GetBoolProperty(KeepActualRowCount); }
  void SetKeepActualRowCount(bool value) { SetBoolProperty(KeepActualRowCount, value); }

  // The list of AI configurations.
  TDeverirHandle GetAIAssistantConfig(int64_t Index);
  // The core library appends a new configuration; its handle (nil when it makes none).
  TDeverirHandle addAIAssistantConfig();
  // A handle that is not in the list changes nothing.
  void removeAIAssistantConfig(TDeverirHandle AObject);
  void removeAllAIAssistantConfigs();
  // The language in which AI answers are asked for.
  void SetAIAssistantAskAILanguage(TLanguageID value);
};
