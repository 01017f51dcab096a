/*
 * Edits and reads the list of AI configurations through the inherited list calls on one property
 * number, and writes the language for AI answers as an integer.
 */
#include "model/CMOptions.h"

TDeverirHandle TCMOptions::GetAIAssistantConfig(int64_t Index) { return readObject(AIAssistantConfigCount, Index); }

TDeverirHandle TCMOptions::addAIAssistantConfig()
{
  return insertNewObject(AIAssistantConfigCount, TCMObjectType::AIAssistantConfig, -1);
}

void TCMOptions::removeAIAssistantConfig(TDeverirHandle AObject)
{
  removeObject(AIAssistantConfigCount, AObject, true);
}

void TCMOptions::removeAllAIAssistantConfigs() { removeAllObjects(AIAssistantConfigCount, true); }

void TCMOptions::SetAIAssistantAskAILanguage(TLanguageID value) { SetIntProperty(AIAssistantAskAILanguage, value); }
