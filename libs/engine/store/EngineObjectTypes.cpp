/*
 * Keeps one process-wide table from type number to that type's property definitions, traits and
 * information rows. A public call first goes through Types(), whose first run enters the options
 * object and its AI configurations, and then takes the table's mutex for a single lookup or
 * insertion. Nothing here removes or replaces an entry, which is what lets ObjectTypeInfo and
 * PropertiesOf return plain pointers that outlive the lock.
 */
#include "store/EngineObjectTypes.h"

#include "PropertyNumbers.h"

#include <mutex>
#include <utility>

namespace Engine {

namespace {

using enum TPropertyKind;

namespace OptionsProp {
// The .inc is included once per table, and the namespace around each inclusion keeps the two sets
// of constants apart.
#define DEVERIR_PROPERTY_TABLE "properties/store/Options.tbl"
#include "PropertyConstants.inc"
} // namespace OptionsProp
namespace AIAssistantConfigProp {
#define DEVERIR_PROPERTY_TABLE "properties/store/AIAssistantConfig.tbl"
#include "PropertyConstants.inc"
} // namespace AIAssistantConfigProp

// 0 to 22 are the folders and the database tools' paths; there is no 39.
const TPropertyDefs& OptionsProperties()
{
  static const TPropertyDefs properties = [] {
    TPropertyDefs defs;
    // Relies on the path numbers having no other property between the two ends, since each number
    // in the range becomes Text.
    for (int32_t path = OptionsProp::AIAssistantQueryPath; path <= OptionsProp::DISQLPath; ++path)
      defs[path] = {Text};
    // insert keeps an entry that exists already, so a row whose number fell within the path range
    // above would be dropped silently and stay Text.
    defs.insert({
      {OptionsProp::RecordLimit, {Int64}},
      {OptionsProp::AIAssistantConfigCount, {Objects, TObjectType::AIAssistantConfig}},
      {OptionsProp::AIAssistantAskAILanguage, {Int32}}, // the language of AI answers
      {OptionsProp::AutoBeginTransaction, {Bool}},
      {OptionsProp::SyncCurrentRecord, {Bool}},
      {OptionsProp::DateTimeTimeZoneOffset, {Text}},
      {OptionsProp::StartupOption, {Int32}},
      {OptionsProp::UseAutoSave, {Bool}},
      {OptionsProp::AutoSaveInterval, {Int32}},
      {OptionsProp::ShowHiddenItems, {Bool}},
      {OptionsProp::UseProxy, {Bool}},
      {OptionsProp::ProxyType, {Int32}},
      {OptionsProp::ProxyHost, {Text}},
      {OptionsProp::ProxyPort, {UInt32}},
      {OptionsProp::ProxyUserName, {Text}},
      {OptionsProp::ProxyPassword, {Text}},
      {OptionsProp::VerifyCA, {Bool}},
      {OptionsProp::UseAutoSaveModel, {Bool}},
      {OptionsProp::AutoSaveModelInterval, {Int32}},
      {OptionsProp::UseAutoSaveCharts, {Bool}},
      {OptionsProp::AutoSaveChartsInterval, {Int32}},
      {OptionsProp::FilterSortTextMode, {Bool}},
      {OptionsProp::UseCodeCompletion, {Bool}},
      {OptionsProp::EnableHistoryLogging, {Bool}},
      {OptionsProp::EnableHistoryLogMaxBatchCount, {Bool}},
      {OptionsProp::HistoryLogMaxBatchCount, {Int64}},
      {OptionsProp::EnableHistoryLogMaxSizeForEachBatch, {Bool}},
      {OptionsProp::HistoryLogMaxSizeForEachBatch, {Int64}},
      {OptionsProp::EnableDiagnosticLogging, {Bool}},
      {OptionsProp::EnableDiagnosticLogMaxBatchCount, {Bool}},
      {OptionsProp::DiagnosticLogMaxBatchCount, {Int64}},
      {OptionsProp::EnableDiagnosticLogMaxSizeForEachBatch, {Bool}},
      {OptionsProp::DiagnosticLogMaxSizeForEachBatch, {Int64}},
      {OptionsProp::KeepActualRowCount, {Bool}},
    });
    return defs;
  }();
  return properties;
}

const TPropertyDefs& AIAssistantConfigProperties()
{
  static const TPropertyDefs properties{
    {AIAssistantConfigProp::UUID, {Text}},
    {AIAssistantConfigProp::Name, {Text}},
    {AIAssistantConfigProp::IsHidden, {Bool}},
    {AIAssistantConfigProp::Provider, {Int32}},
    {AIAssistantConfigProp::APIHost, {Text}},
    {AIAssistantConfigProp::APIKey, {Text}},
    {AIAssistantConfigProp::Model, {Text}},
    {AIAssistantConfigProp::MaxTokens, {Int32}},
    {AIAssistantConfigProp::UseTemperature, {Bool}},
    {AIAssistantConfigProp::Temperature, {Double}},
    {AIAssistantConfigProp::UserInstructions, {Text}},
  };
  return properties;
}

struct TTypeTable {
  std::mutex Lock;
  // Node-based, so an entry stays where it is while others are added.
  std::map<int32_t, TObjectTypeInfo> Types;
};

TTypeTable& TypeTable()
{
  // Made on the first call, so the table exists even when another file's static initialiser
  // registers a type.
  static TTypeTable table;
  return table;
}

// The caller holds table.Lock. try_emplace leaves an existing entry as it is and gives false;
// properties and info are moved from even then, because the temporary is built before the lookup.
bool Register(TTypeTable& table, int32_t type, TPropertyDefs properties, TObjectTraits traits, TObjectInfoRows info)
{
  return table.Types.try_emplace(type, TObjectTypeInfo{std::move(properties), traits, std::move(info)}).second;
}

// The types of the options object are there from the first question on.
TTypeTable& Types()
{
  // Runs once, even when several threads ask first. It uses TypeTable(), as calling Types() here
  // would re-enter its own initialiser.
  static TTypeTable& table = []() -> TTypeTable& {
    TTypeTable& built = TypeTable();
    const std::lock_guard lock(built.Lock);
    Register(built, int32_t(TObjectType::Options), OptionsProperties(), {}, {});
    TObjectTraits configTraits;
    configTraits.NameProperty = AIAssistantConfigProp::Name;
    Register(built, int32_t(TObjectType::AIAssistantConfig), AIAssistantConfigProperties(), configTraits, {});
    return built;
  }();
  return table;
}

} // namespace

bool RegisterObjectType(int32_t type, TPropertyDefs properties, TObjectTraits traits, TObjectInfoRows info)
{
  // Types() must come before the lock: its first run takes the same mutex, which is not recursive.
  TTypeTable& table = Types();
  const std::lock_guard lock(table.Lock);
  return Register(table, type, std::move(properties), traits, std::move(info));
}

const TObjectTypeInfo* ObjectTypeInfo(int32_t type)
{
  TTypeTable& table = Types();
  const std::lock_guard lock(table.Lock);
  const auto it = table.Types.find(type);
  // The pointer is used after the lock is gone, so a change that erased or reassigned entries
  // would break callers.
  return it == table.Types.end() ? nullptr : &it->second;
}

const TPropertyDefs* PropertiesOf(int32_t type)
{
  const TObjectTypeInfo* info = ObjectTypeInfo(type);
  return info ? &info->Properties : nullptr;
}

} // namespace Engine
