/*
 * Answers questions about the providers from one constant table and holds the rules for
 * configurations: how a new one is filled and named, how one is copied, and whether its entries
 * are complete. Lookups go through ProviderRow and give empty text for a value without a row.
 * Temperatures from 0 to 2 are mapped to slider positions and back, with a worded band for
 * display. Checking yields a problem code, which a second function turns into a translated
 * message. Nothing here changes shared state, so the calls need no order.
 */
#include "model/AIAssistantProviders.h"

#include "core/TextRoutines.h"
#include "engine/AIAssistantServices.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr TLanguageID SimplifiedChineseLanguageId = 3;

// Row n belongs to provider value n + 1, so the rows must keep the order of the values. The texts
// are string literals, which live as long as the program and need no owner.
struct TAIAssistantProviderRow {
  const char16_t* DisplayName;
  const char16_t* ShortName;
  const char16_t* ChineseDisplayName; // nil: the same in Simplified Chinese
  // Nil falls back to ShortName; it is tested independently of ChineseDisplayName.
  const char16_t* ChineseShortName;
  const char16_t* DefaultHost;
  const char16_t* HelpURL;
};

// The providers by their values from 1. The local servers listen on the loopback host; the
// help articles are the providers' own pages on API keys and models.
const std::array<TAIAssistantProviderRow, 11> AIAssistantProviderRows{{
  {u"OpenAI ChatGPT", u"ChatGPT", nullptr, nullptr, u"api.openai.com", u"https://platform.openai.com/docs/quickstart"},
  {u"Google Gemini", u"Gemini", nullptr, nullptr, u"generativelanguage.googleapis.com",
   u"https://ai.google.dev/gemini-api/docs/api-key"},
  {u"DeepSeek", u"DeepSeek", nullptr, nullptr, u"api.deepseek.com", u"https://api-docs.deepseek.com/"},
  {u"Ollama", u"Ollama", nullptr, nullptr, u"127.0.0.1:11434",
   u"https://github.com/ollama/ollama/blob/main/docs/api.md"},
  {u"xAI Grok", u"Grok", nullptr, nullptr, u"api.x.ai", u"https://docs.x.ai/docs/overview"},
  {u"Anthropic Claude", u"Claude", nullptr, nullptr, u"api.anthropic.com",
   u"https://docs.anthropic.com/en/api/getting-started"},
  {u"Alibaba Qwen", u"Qwen", u"阿里云 通义千问", u"通义千问", u"dashscope-intl.aliyuncs.com",
   u"https://www.alibabacloud.com/help/en/model-studio/get-api-key"},
  {u"ByteDance Doubao", u"Doubao", u"字节跳动 豆包", u"豆包", u"ark.cn-beijing.volces.com",
   u"https://www.volcengine.com/docs/82379/1399008"},
  {u"Moonshot Kimi", u"Kimi", nullptr, nullptr, u"api.moonshot.ai", u"https://platform.moonshot.ai/docs/intro"},
  {u"OpenAI Compatible", u"OpenAI Compatible", nullptr, nullptr, u"",
   u"https://platform.openai.com/docs/api-reference"},
  {u"LM Studio", u"LM Studio", nullptr, nullptr, u"127.0.0.1:1234", u"https://lmstudio.ai/docs/app/api"},
}};

const TAIAssistantProviderRow* ProviderRow(TCMAIAssistantProvider provider)
{
  // Value 1 gives row 0 and value 11 the last row, 10; 0 and 12 fall outside and give nil, which
  // callers have to test for.
  const int index = int(provider) - 1;
  return index >= 0 && index < int(AIAssistantProviderRows.size()) ? &AIAssistantProviderRows[size_t(index)] : nullptr;
}

QString ProviderText(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

QString LocalizedProviderName(TCMAIAssistantProvider provider, TLanguageID language, bool shortName)
{
  const TAIAssistantProviderRow* row = ProviderRow(provider);
  if (!row)
    return {};
  // The table's plain name serves every other language and the rows without a Chinese one:
  // DeepSeek reads "DeepSeek" everywhere, while Alibaba changes with the language.
  const char16_t* chinese = shortName ? row->ChineseShortName : row->ChineseDisplayName;
  if (language == SimplifiedChineseLanguageId && chinese)
    return ProviderText(chinese);
  return ProviderText(shortName ? row->ShortName : row->DisplayName);
}

// Ignores case, so "gemini" in the list also blocks "Gemini".
bool NameTaken(const QStringList& names, const QString& name) { return names.contains(name, Qt::CaseInsensitive); }

} // namespace

QString AIAssistantProviderDefaultHost(TCMAIAssistantProvider provider)
{
  const TAIAssistantProviderRow* row = ProviderRow(provider);
  return row ? ProviderText(row->DefaultHost) : QString();
}

QString AIAssistantProviderHelpURL(TCMAIAssistantProvider provider)
{
  const TAIAssistantProviderRow* row = ProviderRow(provider);
  return row ? ProviderText(row->HelpURL) : QString();
}

QString AIAssistantProviderDisplayName(TCMAIAssistantProvider provider, TLanguageID language)
{
  return LocalizedProviderName(provider, language, false);
}

QString AIAssistantProviderShortName(TCMAIAssistantProvider provider, TLanguageID language)
{
  return LocalizedProviderName(provider, language, true);
}

// The order differs from that of the provider values, so a position in this list is not a
// provider. It contains AIAssistantProviderUnknown, which is no provider to configure, and a
// caller has to treat that entry separately.
std::vector<TCMAIAssistantProvider> AIAssistantProviderMenuOrder()
{
  return {AIAssistantProviderOpenAI,    AIAssistantProviderGoogle,
          AIAssistantProviderAnthropic, AIAssistantProviderX,
          AIAssistantProviderDeepSeek,  AIAssistantProviderAlibaba,
          AIAssistantProviderByteDance, AIAssistantProviderMoonshot,
          AIAssistantProviderUnknown,   AIAssistantProviderOpenAI_Compatible,
          AIAssistantProviderOllama,    AIAssistantProviderLMStudio};
}

// ByteDance alone has its own caption; AIAssistantConfigProblemText makes the same distinction, so
// that the message names the field as the caption does.
QString AIAssistantProviderModelCaption(TCMAIAssistantProvider provider)
{
  return Translate(provider == AIAssistantProviderByteDance ? u"Model ID"_s : u"Model"_s);
}

// WriteConfig in the options code names the same two providers itself, so a further provider
// without a key has to be added in both places. The result is true for AIAssistantProviderUnknown
// as well.
bool AIAssistantProviderTakesKey(TCMAIAssistantProvider provider)
{
  return provider != AIAssistantProviderOllama && provider != AIAssistantProviderLMStudio;
}

// Sets no UUID. StoreAIAssistantOptions names the subkey by it, so the configuration needs one of
// its own before it is stored.
std::unique_ptr<TCMAIAssistantConfig> NewAIAssistantConfig(TCMAIAssistantProvider provider, const QString& shortName,
                                                           const QStringList& takenNames)
{
  QString name = shortName;
  // The bare name is tried first and numbering starts at 2: with "Claude" and "claude 2" taken,
  // the result is "Claude 3".
  for (int counter = 2; NameTaken(takenNames, name); ++counter)
    name = shortName + u' ' + QString::number(counter);
  auto config = std::make_unique<TCMAIAssistantConfig>();
  config->FName_Cache = name;
  config->FProvider_Cache = provider;
  config->FAPIHost_Cache = AIAssistantProviderDefaultHost(provider);
  // WriteConfig stores this limit for Anthropic alone, so the 1024 of the others does not reach
  // the registry that way.
  config->FMaxTokens_Cache = provider == AIAssistantProviderAnthropic ? 8192 : 1024;
  config->FUseTemperature_Cache = false;
  config->FTemperature_Cache = 1.0;
  return config;
}

// Unlike a new configuration's name, a duplicate's always carries a number, counted from 1:
// "Gemini" gives "Gemini 1" even if "Gemini" itself is free, and "Gemini 2" when that is taken.
QString DuplicateAIAssistantConfigName(const QString& base, const QStringList& takenNames)
{
  QString name;
  int counter = 1;
  do
    name = base + u' ' + QString::number(counter++);
  while (NameTaken(takenNames, name));
  return name;
}

// Copies field by field, so a field added to the class must be added here too, or it is lost when
// edits are taken or applied. The UUID is copied as well: the result stands for the same
// configuration, and a separate one needs a new UUID.
std::unique_ptr<TCMAIAssistantConfig> CopyAIAssistantConfig(const TCMAIAssistantConfig& config)
{
  auto copy = std::make_unique<TCMAIAssistantConfig>();
  copy->FCCHandle = config.FCCHandle;
  copy->FUUID_Cache = config.FUUID_Cache;
  copy->FName_Cache = config.FName_Cache;
  copy->FIsHidden_Cache = config.FIsHidden_Cache;
  copy->FProvider_Cache = config.FProvider_Cache;
  copy->FAPIHost_Cache = config.FAPIHost_Cache;
  copy->FAPIKey_Cache = config.FAPIKey_Cache;
  copy->FModel_Cache = config.FModel_Cache;
  copy->FMaxTokens_Cache = config.FMaxTokens_Cache;
  copy->FUseTemperature_Cache = config.FUseTemperature_Cache;
  copy->FTemperature_Cache = config.FTemperature_Cache;
  copy->FUserInstructions_Cache = config.FUserInstructions_Cache;
  return copy;
}

int AIAssistantTemperaturePosition(double temperature)
{
  // A small allowance keeps a stored 0.3 from landing on the step below through rounding.
  const double position = std::trunc(temperature / 2 * AIAssistantTemperatureSteps + 1e-9);
  // Clamped while still a double, because converting a double beyond the range of int is
  // undefined. A temperature of 2.5 ends at the last step and -1 at 0.
  return int(std::clamp(position, 0.0, double(AIAssistantTemperatureSteps)));
}

// The cast comes before the division, which would otherwise drop the fraction. Half of the steps
// gives 1.0 and all of them 2.0.
double AIAssistantTemperatureOfPosition(int position) { return double(position) / AIAssistantTemperatureSteps * 2; }

QString AIAssistantTemperatureDescription(int position)
{
  // Each band's lower bound belongs to that band; positions compare exactly.
  const int steps = AIAssistantTemperatureSteps;
  // The limits are percentages of the slider, multiplied out to stay in integers. 20, 45, 70 and
  // 95 per cent correspond to temperatures 0.4, 0.9, 1.4 and 1.9, so 1.0, at 50 per cent, is
  // "Balanced" and exactly 0.4 is already "Reliable".
  QString band;
  if (position * 100 < 20 * steps)
    band = u"Deterministic"_s;
  else if (position * 100 < 45 * steps)
    band = u"Reliable"_s;
  else if (position * 100 < 70 * steps)
    band = u"Balanced"_s;
  else if (position * 100 < 95 * steps)
    band = u"Creative"_s;
  else
    band = u"Unpredictable"_s;
  // The default locale chooses the decimal separator; with a point the middle position reads "1.0
  // - Balanced" before translation.
  return QLocale().toString(AIAssistantTemperatureOfPosition(position), 'f', 1) + u" - "_s + Translate(band);
}

// Reports the first problem found, in the order host, characters of the key, missing key, missing
// model.
TAIAssistantConfigProblem AIAssistantConfigProblem(TCMAIAssistantProvider provider, const QString& host,
                                                   const QString& key, const QString& model)
{
  if (host.isEmpty())
    return TAIAssistantConfigProblem::EmptyHost;
  // Applies to every provider and host, so a key that would not be required is still checked.
  if (AIAssistantKeyHasControlCharacter(key))
    return TAIAssistantConfigProblem::KeyControlCharacter;
  // A host of the user's own choosing may need neither key nor model; local servers take no key.
  const bool needsKeyAndModel = provider != AIAssistantProviderUnknown && AIAssistantProviderTakesKey(provider) &&
                                host == AIAssistantProviderDefaultHost(provider);
  // OpenAI at api.openai.com with no key stops here, while the same provider at another host
  // passes. The host is compared exactly, letter case included.
  if (needsKeyAndModel && key.isEmpty())
    return TAIAssistantConfigProblem::EmptyKey;
  if (needsKeyAndModel && model.isEmpty())
    return TAIAssistantConfigProblem::EmptyModel;
  return TAIAssistantConfigProblem::None;
}

QString AIAssistantConfigProblemText(TAIAssistantConfigProblem problem, TCMAIAssistantProvider provider,
                                     const QString& configName)
{
  switch (problem) {
  case TAIAssistantConfigProblem::None:
    return {};
  case TAIAssistantConfigProblem::EmptyHost:
    return Translate(u"API Host cannot be empty."_s);
  case TAIAssistantConfigProblem::KeyControlCharacter:
    // The name is inserted after translation, so the translated text must keep the %1.
    return Translate(u"The API key of \"%1\" holds a line break or another control character; enter the key again."_s)
      .arg(configName);
  // Both cases leave the switch for the shared message below, which names key and model together
  // whichever is missing.
  case TAIAssistantConfigProblem::EmptyKey:
  case TAIAssistantConfigProblem::EmptyModel:
    break;
  }
  return Translate(provider == AIAssistantProviderByteDance ? u"API Key and Model ID cannot be empty."_s
                                                            : u"API Key and Model cannot be empty."_s);
}
