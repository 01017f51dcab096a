/*
 * Copies the program's option records, folders, tool paths and AI assistant configurations into
 * the core library's options object. PushOptionsToLibcc hands over the full set, while
 * UpdateOptionsToLibCC sends the part the options dialog can change and then posts change
 * notifications. Both make a temporary wrapper around the core library's options handle and write
 * inside one read-write bracket, which the Push helpers expect to be open already. An option the
 * dialog can change belongs in a helper that both entry points reach; one placed only in
 * PushFolders or PushRecords is not sent again by an update.
 */
#include "model/OptionsPush.h"

#include "core/DeverirFolders.h"
#include "core/DeverirThreadCenter.h"
#include "core/DeverirOptions.h"
#include "core/OracleClientLocator.h"
#include "core/StoredSecrets.h"
#include "engine/CCDeverir.h"
#include "model/AIAssistantOptions.h"
#include "model/CMOptions.h"
#include "model/CONotificationCenter.h"

#include <utility>

namespace {

using O = TCMOptions;

// In the same numbering as DeverirOptions.UILanguage, since PushAskAILanguage passes either one to
// the same setter.
constexpr TLanguageID EnglishLanguageId = 1;

// The tool paths the options dialog can change; the MongoDB shell's reaches the core library at
// the next start.
void PushToolPaths(TCMOptions& options)
{
  options.SetStringProperty(O::OCIDLLPath, OracleClientPath());
  options.SetStringProperty(O::SQLPlusPath, ToolPaths.SQLPlusPath);
  options.SetStringProperty(O::MongoDumpPath, ToolPaths.MongoDumpPath);
  options.SetStringProperty(O::MongoRestorePath, ToolPaths.MongoRestorePath);
  options.SetStringProperty(O::MongoImportPath, ToolPaths.MongoImportPath);
  options.SetStringProperty(O::MongoExportPath, ToolPaths.MongoExportPath);
}

void PushFolders(TCMOptions& options)
{
  const TDataFolders& folders = DataFolders;
  options.SetStringProperty(O::AIAssistantQueryPath, folders.AIAssistantQueryPath);
  options.SetStringProperty(O::LogPath, folders.LogPath);
  options.SetStringProperty(O::OCIDLLPath, OracleClientPath());
  options.SetStringProperty(O::ProductLineProfilePath, folders.ProductLineProfilePath);
  // Pairs each profile path property with the database kind that indexes KindProfilePaths. A kind
  // without a pair here has no profile path handed over.
  const std::pair<O::TProperty, TDatabaseKind> profilePaths[] = {
    {O::ProfilePath_MYSQL, dkMySQL},     {O::ProfilePath_PGSQL, dkPostgreSQL}, {O::ProfilePath_ORA, dkOracle},
    {O::ProfilePath_SQLITE, dkSQLite},   {O::ProfilePath_MSSQL, dkSQLServer},  {O::ProfilePath_MARIADB, dkMariaDB},
    {O::ProfilePath_MONGODB, dkMongoDB}, {O::ProfilePath_REDIS, dkRedis},      {O::ProfilePath_SNOWFLAKE, dkSnowflake},
    {O::ProfilePath_DAMENG, dkDameng}};
  for (const auto& [property, kind] : profilePaths)
    options.SetStringProperty(property, folders.KindProfilePaths[kind]);
  PushToolPaths(options);
  options.SetStringProperty(O::MongoShellPath, ToolPaths.MongoShellPath);
  options.SetStringProperty(O::SnippetPath, folders.SnippetPath);
}

// The records and auto-save values the options dialog can change.
void PushDialogRecords(TCMOptions& options)
{
  const TDeverirOptions& o = DeverirOptions;
  options.SetBoolProperty(O::AutoBeginTransaction, o.AutoBeginTransaction);
  options.SetIntProperty(O::StartupOption, o.StartupOption);
  options.SetInt64Property(O::RecordLimit, o.NoOfRows);
  options.SetBoolProperty(O::UseAutoSave, o.AutoSave);
  options.SetIntProperty(O::AutoSaveInterval, o.AutoSaveInterval);
  options.SetBoolProperty(O::UseAutoSaveModel, o.AutoSaveModel);
  options.SetIntProperty(O::AutoSaveModelInterval, o.AutoSaveModelInterval);
  options.SetBoolProperty(O::UseAutoSaveCharts, o.AutoSaveCharts);
  options.SetIntProperty(O::AutoSaveChartsInterval, o.AutoSaveChartsInterval);
  options.SetBoolProperty(O::UseCodeCompletion, o.UseCodeCompletion);
}

// Posted from a worker, in this order, so that no observer runs inside the dialog's OK.
void PostOptionsChanged(bool historyLoggingChanged)
{
  // Without either center the new values are already in the core library, but nobody is notified.
  if (!CONotificationCenter || !DeverirThreadCenter)
    return;
  // Fetched before the thread starts and captured by value with the flag, so the worker uses
  // nothing of this call's stack, which may be gone by the time it runs.
  const TDeverirHandle optionsHandle = CCDeverir->getOptions();
  DeverirThreadCenter->StartThread([optionsHandle, historyLoggingChanged] {
    // Tested again because the worker runs later, when the center may no longer exist.
    if (!CONotificationCenter)
      return;
    CONotificationCenter->postNotification(QStringLiteral("CMOptionsChanged"), optionsHandle, nullptr);
    CONotificationCenter->postNotification(QStringLiteral("CMOptionsDeverirWebConnectionChanged"), 0, nullptr);
    // The subject is 0 here and in the notification before it; only "CMOptionsChanged" carries the
    // options handle.
    if (historyLoggingChanged)
      CONotificationCenter->postNotification(QStringLiteral("CMOptionsEnableHistoryLoggingChanged"), 0, nullptr);
  });
}

// At start-up, besides what the dialog can change, the values only start-up hands over.
void PushRecords(TCMOptions& options)
{
  const TDeverirOptions& o = DeverirOptions;
  // Shares the dialog's list, so an option added there reaches the core library at start-up as
  // well.
  PushDialogRecords(options);
  options.SetBoolProperty(O::SyncCurrentRecord, o.SyncCurrentRecord);
  options.SetStringProperty(O::DateTimeTimeZoneOffset, o.DateTimeTimeZoneOffset);
  options.SetBoolProperty(O::FilterSortTextMode, o.FilterSortTextMode);
  // The two sides name this differently: ShowSystemItem here feeds ShowHiddenItems there.
  options.SetBoolProperty(O::ShowHiddenItems, o.ShowSystemItem);
  options.SetBoolProperty(O::KeepActualRowCount, o.KeepActualRowCount);
}

// The core library takes the password in plain form; the option holds it scrambled.
void PushProxy(TCMOptions& options)
{
  const TDeverirOptions& o = DeverirOptions;
  options.SetBoolProperty(O::UseProxy, o.DeverirUseProxy);
  // Only CURLPROXY_SOCKS5 gives 1; every other proxy type is sent as 0.
  options.SetIntProperty(O::ProxyType, o.DeverirProxyType == CURLPROXY_SOCKS5 ? 1 : 0);
  options.SetStringProperty(O::ProxyHost, o.DeverirProxyHost);
  options.SetUIntProperty(O::ProxyPort, uint32_t(o.DeverirProxyPort));
  options.SetStringProperty(O::ProxyUserName, o.DeverirProxyUsername);
  options.SetStringProperty(O::ProxyPassword, DecryptUserSecret(o.DeverirProxyPassword));
  options.SetBoolProperty(O::VerifyCA, o.DeverirVerifyCA);
}

// Kept apart from the history logging switch, because UpdateOptionsToLibCC has to compare that
// switch with its old value before writing it, while the limits can be written without a
// comparison. The switch for diagnostic logging is written here too, from EnableLoggingMode.
void PushLogLimits(TCMOptions& options)
{
  const TDeverirOptions& o = DeverirOptions;
  options.SetBoolProperty(O::EnableHistoryLogMaxBatchCount, o.EnableHistoryLogMaxBatchCount);
  options.SetInt64Property(O::HistoryLogMaxBatchCount, o.HistoryLogMaxBatchCount);
  options.SetBoolProperty(O::EnableHistoryLogMaxSizeForEachBatch, o.EnableHistoryLogMaxSizeForEachBatch);
  options.SetInt64Property(O::HistoryLogMaxSizeForEachBatch, o.HistoryLogMaxSizeForEachBatch);
  options.SetBoolProperty(O::EnableDiagnosticLogging, o.EnableLoggingMode);
  options.SetBoolProperty(O::EnableDiagnosticLogMaxBatchCount, o.EnableDiagnosticLogMaxBatchCount);
  options.SetInt64Property(O::DiagnosticLogMaxBatchCount, o.DiagnosticLogMaxBatchCount);
  options.SetBoolProperty(O::EnableDiagnosticLogMaxSizeForEachBatch, o.EnableDiagnosticLogMaxSizeForEachBatch);
  options.SetInt64Property(O::DiagnosticLogMaxSizeForEachBatch, o.DiagnosticLogMaxSizeForEachBatch);
}

// Used at start-up, where no change has to be detected, so the switch is overwritten without
// reading it first.
void PushLogging(TCMOptions& options)
{
  options.SetBoolProperty(O::EnableHistoryLogging, DeverirOptions.EnableHistoryLogging);
  PushLogLimits(options);
}

// Writes the wrapper's cached fields out to the core library object behind its handle, the reverse
// of a fetch. The handle must therefore be set before the call, and the cached fields must hold
// the values to keep.
void PushAIAssistantConfig(TCMAIAssistantConfig& config)
{
  using C = TCMAIAssistantConfig;
  // A bracket of its own for the configuration, opened inside the one the caller holds on the
  // options.
  const TCMReadWriteAccess access(config);
  config.SetStringProperty(C::UUID, config.FUUID_Cache);
  config.SetStringProperty(C::Name, config.FName_Cache);
  config.SetBoolProperty(C::IsHidden, config.FIsHidden_Cache);
  config.SetProvider(config.FProvider_Cache);
  config.SetStringProperty(C::APIHost, config.FAPIHost_Cache);
  config.SetStringProperty(C::APIKey, config.FAPIKey_Cache);
  config.SetStringProperty(C::Model, config.FModel_Cache);
  config.SetIntProperty(C::MaxTokens, config.FMaxTokens_Cache);
  config.SetBoolProperty(C::UseTemperature, config.FUseTemperature_Cache);
  config.SetDoubleProperty(C::Temperature, config.FTemperature_Cache);
  config.SetStringProperty(C::UserInstructions, config.FUserInstructions_Cache);
}

// The core library's configurations are replaced as a whole, hidden ones included.
void PushAIAssistantConfigs(TCMOptions& options)
{
  // Handles kept from an earlier push refer to the removed configurations, so each wrapper gets a
  // new one in the loop. With an empty AIAssistantConfigs the core library ends up with none.
  options.removeAllAIAssistantConfigs();
  for (const std::unique_ptr<TCMAIAssistantConfig>& config : AIAssistantConfigs) {
    // Must come before the push below, which writes through this handle.
    config->FCCHandle = options.addAIAssistantConfig();
    PushAIAssistantConfig(*config);
  }
}

void PushAskAILanguage(TCMOptions& options)
{
  // 0 follows the interface language, 1 takes BuildLanguageId and 2 is English. With another value
  // nothing is set and the core library keeps the language it has.
  switch (AIAssistantOptions.AIAssistantAskAILanguage) {
  case 0:
    options.SetAIAssistantAskAILanguage(DeverirOptions.UILanguage);
    break;
  case 1:
    options.SetAIAssistantAskAILanguage(BuildLanguageId());
    break;
  case 2:
    options.SetAIAssistantAskAILanguage(EnglishLanguageId);
    break;
  }
}

} // namespace

void PushOptionsToLibcc()
{
  TCMOptions options;
  options.FCCHandle = CCDeverir->getOptions();
  // Declared after the wrapper, so it is destroyed first and the bracket closes while the wrapper
  // still exists.
  const TCMReadWriteAccess access(options);
  PushFolders(options);
  PushRecords(options);
  PushProxy(options);
  PushLogging(options);
  PushAIAssistantConfigs(options);
  PushAskAILanguage(options);
}

void UpdateOptionsToLibCC()
{
  TCMOptions options;
  options.FCCHandle = CCDeverir->getOptions();
  // Lives outside the block because it is needed after the bracket has closed.
  bool historyLoggingChanged = false;
  {
    // The inner block closes the bracket before PostOptionsChanged starts its worker, so observers
    // see the complete set of values and do not meet a bracket still held by this call.
    const TCMReadWriteAccess access(options);
    PushDialogRecords(options);
    // Must precede the write on the next line. If the core library holds true and the dialog chose
    // false, the comparison gives true and the extra notification is posted; after the write both
    // sides would be equal and the change would go unnoticed.
    historyLoggingChanged = options.GetBoolProperty(O::EnableHistoryLogging) != DeverirOptions.EnableHistoryLogging;
    options.SetBoolProperty(O::EnableHistoryLogging, DeverirOptions.EnableHistoryLogging);
    PushLogLimits(options);
    PushToolPaths(options);
    PushProxy(options);
    PushAIAssistantConfigs(options);
    PushAskAILanguage(options);
  }
  PostOptionsChanged(historyLoggingChanged);
}
