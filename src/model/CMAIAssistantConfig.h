// One AI provider configuration. The cached fields are also the program's own copy of the
// configuration: a loaded one lives without a handle, holding what the settings store gave,
// until the options push gives it the handle of the core library's configuration and writes
// the fields into it. Made and freed by the code that needs it; never registered.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMObject.h"

#include <QString>

#include <cstdint>

enum TCMAIAssistantProvider : int32_t {
  AIAssistantProviderUnknown = 0,
  AIAssistantProviderOpenAI = 1,
  AIAssistantProviderGoogle = 2,
  AIAssistantProviderDeepSeek = 3,
  AIAssistantProviderOllama = 4,
  AIAssistantProviderX = 5,
  AIAssistantProviderAnthropic = 6,
  AIAssistantProviderAlibaba = 7,
  AIAssistantProviderByteDance = 8,
  AIAssistantProviderMoonshot = 9,
  AIAssistantProviderOpenAI_Compatible = 10,
  AIAssistantProviderLMStudio = 11,
};

class TCMAIAssistantConfig : public TCMObject {
public:
  // A configuration's property numbers.
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/store/AIAssistantConfig.tbl"
#include "PropertyEnumerators.inc"
  };

  // Reads the eleven properties into the cache fields; the caller holds a bracket.
  void fetchProperties() override;

  // The published properties, read and written in the core library inside a bracket that the
  // caller holds.
  QString GetUUID() { return GetStringProperty(UUID); }
  void SetUUID(const QString& value) { SetStringProperty(UUID, value); }
  QString GetName() { return GetStringProperty(Name); }
  void SetName(const QString& value) { SetStringProperty(Name, value); }
  bool GetIsHidden() { return GetBoolProperty(IsHidden); }
  void SetIsHidden(bool value) { SetBoolProperty(IsHidden, value); }
  TCMAIAssistantProvider GetProvider() { return TCMAIAssistantProvider(GetIntProperty(Provider)); }
  void SetProvider(TCMAIAssistantProvider value) { SetIntProperty(Provider, value); }
  QString GetAPIHost() { return GetStringProperty(APIHost); }
  void SetAPIHost(const QString& value) { SetStringProperty(APIHost, value); }
  QString GetAPIKey() { return GetStringProperty(APIKey); }
  void SetAPIKey(const QString& value) { SetStringProperty(APIKey, value); }
  QString GetModel() { return GetStringProperty(Model); }
  void SetModel(const QString& value) { SetStringProperty(Model, value); }
  int32_t GetMaxTokens() { return GetIntProperty(MaxTokens); }
  void SetMaxTokens(int32_t value) { SetIntProperty(MaxTokens, value); }
  bool GetUseTemperature() { return GetBoolProperty(UseTemperature); }
  void SetUseTemperature(bool value) { SetBoolProperty(UseTemperature, value); }
  double GetTemperature() { return GetDoubleProperty(Temperature); }
  void SetTemperature(double value) { SetDoubleProperty(Temperature, value); }
  QString GetUserInstructions() { return GetStringProperty(UserInstructions); }
  void SetUserInstructions(const QString& value) { SetStringProperty(UserInstructions, value); }

  // The caches, published read-write.
  QString FUUID_Cache;
  QString FName_Cache;
  bool FIsHidden_Cache = false;
  TCMAIAssistantProvider FProvider_Cache = AIAssistantProviderUnknown;
  QString FAPIHost_Cache;
  QString FAPIKey_Cache; // the key in plain form, as the provider takes it
  QString FModel_Cache;
  int32_t FMaxTokens_Cache = 1024;
  bool FUseTemperature_Cache = true;
  double FTemperature_Cache = 1.0;
  QString FUserInstructions_Cache;
};
