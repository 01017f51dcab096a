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
#define DEVERIR_PROPERTY_TABLE "properties/store/AIAssistantConfig.tbl"
#include "model/PropertyMembers.inc"

  // Reads the eleven properties into the cache fields; the caller holds a bracket.
  void fetchProperties() override;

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
