#include "EngineObjectTypes.h"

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
      {23, {Int64}},  // RecordLimit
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

} // namespace

const TPropertyDefs* PropertiesOf(int32_t type)
{
  switch (TObjectType(type)) {
  case TObjectType::AIAssistantConfig:
    return &AIAssistantConfigProperties();
  case TObjectType::Options:
    return &OptionsProperties();
  }
  return nullptr;
}

} // namespace Engine
