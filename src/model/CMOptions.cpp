#include "model/CMOptions.h"

namespace {

// The number that takes the language of AI answers; it has no property of its own.
constexpr int32_t AIAssistantAskAILanguageProperty = 25;

} // namespace

TDeverirHandle TCMOptions::addAIAssistantConfig()
{
  return insertNewObject(AIAssistantConfigCount, TCMObjectType::AIAssistantConfig, -1);
}

void TCMOptions::removeAllAIAssistantConfigs()
{
  removeAllObjects(AIAssistantConfigCount, true);
}

void TCMOptions::SetAIAssistantAskAILanguage(TLanguageID value)
{
  SetIntProperty(AIAssistantAskAILanguageProperty, value);
}
