#include "store/EngineObjectTypes.h"

#include <mutex>
#include <utility>

namespace Engine {

namespace {

using enum TPropertyKind;

// 0 to 22 are the folders and the database tools' paths; there is no 39.
const TPropertyDefs& OptionsProperties()
{
  static const TPropertyDefs properties = [] {
    TPropertyDefs defs;
    for (int32_t path = 0; path <= 22; ++path)
      defs[path] = {Text};
    defs.insert({
      {23, {Int64}}, // RecordLimit
      {24, {Objects, TObjectType::AIAssistantConfig}},
      {25, {Int32}},  // the language of AI answers
      {26, {Bool}},   // AutoBeginTransaction
      {27, {Bool}},   // SyncCurrentRecord
      {28, {Text}},   // DateTimeTimeZoneOffset
      {29, {Int32}},  // StartupOption
      {30, {Bool}},   // UseAutoSave
      {31, {Int32}},  // AutoSaveInterval
      {32, {Bool}},   // ShowHiddenItems
      {33, {Bool}},   // UseProxy
      {34, {Int32}},  // ProxyType
      {35, {Text}},   // ProxyHost
      {36, {UInt32}}, // ProxyPort
      {37, {Text}},   // ProxyUserName
      {38, {Text}},   // ProxyPassword
      {40, {Bool}},   // VerifyCA
      {41, {Bool}},   // UseAutoSaveModel
      {42, {Int32}},  // AutoSaveModelInterval
      {43, {Bool}},   // UseAutoSaveCharts
      {44, {Int32}},  // AutoSaveChartsInterval
      {45, {Bool}},   // FilterSortTextMode
      {46, {Bool}},   // UseCodeCompletion
      {47, {Bool}},   // EnableHistoryLogging
      {48, {Bool}},   // EnableHistoryLogMaxBatchCount
      {49, {Int64}},  // HistoryLogMaxBatchCount
      {50, {Bool}},   // EnableHistoryLogMaxSizeForEachBatch
      {51, {Int64}},  // HistoryLogMaxSizeForEachBatch
      {52, {Bool}},   // EnableDiagnosticLogging
      {53, {Bool}},   // EnableDiagnosticLogMaxBatchCount
      {54, {Int64}},  // DiagnosticLogMaxBatchCount
      {55, {Bool}},   // EnableDiagnosticLogMaxSizeForEachBatch
      {56, {Int64}},  // DiagnosticLogMaxSizeForEachBatch
      {57, {Bool}},   // KeepActualRowCount
    });
    return defs;
  }();
  return properties;
}

const TPropertyDefs& AIAssistantConfigProperties()
{
  static const TPropertyDefs properties{
    {0, {Text}},   // UUID
    {1, {Text}},   // Name
    {2, {Bool}},   // IsHidden
    {3, {Int32}},  // Provider
    {4, {Text}},   // APIHost
    {5, {Text}},   // APIKey
    {6, {Text}},   // Model
    {7, {Int32}},  // MaxTokens
    {8, {Bool}},   // UseTemperature
    {9, {Double}}, // Temperature
    {10, {Text}},  // UserInstructions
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
  static TTypeTable table;
  return table;
}

bool Register(TTypeTable& table, int32_t type, TPropertyDefs properties, TObjectTraits traits, TObjectInfoRows info)
{
  return table.Types.try_emplace(type, TObjectTypeInfo{std::move(properties), traits, std::move(info)}).second;
}

// The types of the options object are there from the first question on.
TTypeTable& Types()
{
  static TTypeTable& table = []() -> TTypeTable& {
    TTypeTable& built = TypeTable();
    const std::lock_guard lock(built.Lock);
    Register(built, int32_t(TObjectType::Options), OptionsProperties(), {}, {});
    TObjectTraits configTraits;
    configTraits.NameProperty = 1;
    Register(built, int32_t(TObjectType::AIAssistantConfig), AIAssistantConfigProperties(), configTraits, {});
    return built;
  }();
  return table;
}

} // namespace

bool RegisterObjectType(int32_t type, TPropertyDefs properties, TObjectTraits traits, TObjectInfoRows info)
{
  TTypeTable& table = Types();
  const std::lock_guard lock(table.Lock);
  return Register(table, type, std::move(properties), traits, std::move(info));
}

const TObjectTypeInfo* ObjectTypeInfo(int32_t type)
{
  TTypeTable& table = Types();
  const std::lock_guard lock(table.Lock);
  const auto it = table.Types.find(type);
  return it == table.Types.end() ? nullptr : &it->second;
}

const TPropertyDefs* PropertiesOf(int32_t type)
{
  const TObjectTypeInfo* info = ObjectTypeInfo(type);
  return info ? &info->Properties : nullptr;
}

} // namespace Engine
