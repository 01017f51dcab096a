/*
 * Refreshes a configuration's cache fields through its handle, overwriting whatever they held
 * before, including values that came from the settings store.
 */
#include "model/CMAIAssistantConfig.h"

void TCMAIAssistantConfig::fetchProperties()
{
  FUUID_Cache = GetUUID();
  FName_Cache = GetName();
  FIsHidden_Cache = GetIsHidden();
  FProvider_Cache = GetProvider();
  FAPIHost_Cache = GetAPIHost();
  FAPIKey_Cache = GetAPIKey();
  FModel_Cache = GetModel();
  FMaxTokens_Cache = GetMaxTokens();
  FUseTemperature_Cache = GetUseTemperature();
  FTemperature_Cache = GetTemperature();
  FUserInstructions_Cache = GetUserInstructions();
}
