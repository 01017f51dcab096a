// One AI provider configuration. The cached fields are also the program's own copy of the
// configuration: a loaded one lives without a handle, holding what the settings store gave,
// until the options push gives it the handle of the core library's configuration.
#pragma once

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
    UUID = 0,
    Name = 1,
    IsHidden = 2,
    Provider = 3,
    APIHost = 4,
    APIKey = 5,
    Model = 6,
    MaxTokens = 7,
    UseTemperature = 8,
    Temperature = 9,
    UserInstructions = 10,
  };

  // Inside a read-write bracket: writes the provider as an integer.
  void SetProvider(TCMAIAssistantProvider provider);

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
