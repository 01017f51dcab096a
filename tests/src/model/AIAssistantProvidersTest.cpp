// The AI providers' table and the rules of the AI page that need no widgets: names of new and
// duplicated configurations, the temperature bar's steps and bands, and what a configuration
// needs before it can be used.
#include "model/AIAssistantProviders.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The number after the provider selects the language of the name: 3 gives the Chinese names for
// Alibaba and ByteDance, while OpenAI keeps its Latin one there.
TEST(AIAssistantProvidersTest, LookupsAnswerEmptyOutsideTheTableAndLocalizeTwoChineseNames)
{
  // Provider numbers run from 1 to 11, so 12 and -1 lie just past the table on one side and well
  // below it on the other. The lookups must check the range before they index.
  for (const auto provider : {AIAssistantProviderUnknown, TCMAIAssistantProvider(12), TCMAIAssistantProvider(-1)}) {
    EXPECT_TRUE(AIAssistantProviderDefaultHost(provider).isEmpty());
    EXPECT_TRUE(AIAssistantProviderHelpURL(provider).isEmpty());
    EXPECT_TRUE(AIAssistantProviderDisplayName(provider, 1).isEmpty());
    EXPECT_TRUE(AIAssistantProviderShortName(provider, 1).isEmpty());
  }
  EXPECT_EQ(AIAssistantProviderDisplayName(AIAssistantProviderAnthropic, 1), u"Anthropic Claude"_s);
  EXPECT_EQ(AIAssistantProviderShortName(AIAssistantProviderX, 1), u"Grok"_s);
  EXPECT_EQ(AIAssistantProviderShortName(AIAssistantProviderAlibaba, 3), u"通义千问"_s);
  EXPECT_EQ(AIAssistantProviderDisplayName(AIAssistantProviderByteDance, 3), u"字节跳动 豆包"_s);
  EXPECT_EQ(AIAssistantProviderDisplayName(AIAssistantProviderOpenAI, 3), u"OpenAI ChatGPT"_s);
  EXPECT_EQ(AIAssistantProviderDefaultHost(AIAssistantProviderOllama), u"127.0.0.1:11434"_s);
  EXPECT_EQ(AIAssistantProviderDefaultHost(AIAssistantProviderLMStudio), u"127.0.0.1:1234"_s);
  // A compatible service has no host of its own to offer, so the user has to enter one; the
  // problem check below reports EmptyHost until then.
  EXPECT_TRUE(AIAssistantProviderDefaultHost(AIAssistantProviderOpenAI_Compatible).isEmpty());
  // The number is printed on failure, as the loop would otherwise not tell which provider lacks
  // its page.
  for (int provider = 1; provider <= 11; ++provider)
    EXPECT_FALSE(AIAssistantProviderHelpURL(TCMAIAssistantProvider(provider)).isEmpty()) << provider;

  const std::vector<TCMAIAssistantProvider> menu = AIAssistantProviderMenuOrder();
  // Eleven providers and one separator. The ASSERT guards the indexing and back() below.
  ASSERT_EQ(menu.size(), 12u);
  EXPECT_EQ(menu.front(), AIAssistantProviderOpenAI);
  // Unknown stands in the list as a marker, so code that builds a menu must test for it before
  // looking up a name. Eight providers come before it and three after.
  EXPECT_EQ(menu[8], AIAssistantProviderUnknown); // the separator
  EXPECT_EQ(menu.back(), AIAssistantProviderLMStudio);
}

TEST(AIAssistantProvidersTest, NewAndDuplicatedConfigurationsTakeTheFirstFreeName)
{
  // Only the case differs from the wanted "ChatGPT", and that is enough to make the name taken.
  QStringList names{u"chatgpt"_s};
  for (const QString& expected : {u"ChatGPT 2"_s, u"ChatGPT 3"_s}) {
    const auto config = NewAIAssistantConfig(AIAssistantProviderOpenAI, u"ChatGPT"_s, names);
    EXPECT_EQ(config->FName_Cache, expected);
    // Adding the new name makes the next pass find "ChatGPT 2" taken and go on to 3.
    names << config->FName_Cache;
  }
  // With nothing in the way the name gets no number; numbering of new configurations starts at 2.
  EXPECT_EQ(NewAIAssistantConfig(AIAssistantProviderOpenAI, u"ChatGPT"_s, {})->FName_Cache, u"ChatGPT"_s);

  const auto claude = NewAIAssistantConfig(AIAssistantProviderAnthropic, u"Claude"_s, {});
  // The token limit depends on the provider: 8192 here, against 1024 for DeepSeek below.
  EXPECT_EQ(claude->FMaxTokens_Cache, 8192);
  EXPECT_EQ(claude->FAPIHost_Cache, AIAssistantProviderDefaultHost(AIAssistantProviderAnthropic));
  EXPECT_FALSE(claude->FUseTemperature_Cache);
  // A new configuration has no UUID yet, unlike one loaded from the store without a UUID, which is
  // given one.
  EXPECT_TRUE(claude->FUUID_Cache.isEmpty());
  EXPECT_EQ(NewAIAssistantConfig(AIAssistantProviderDeepSeek, u"DeepSeek"_s, {})->FMaxTokens_Cache, 1024);

  // A duplicate always gets a number, starting at 1, and it is added to the whole name: "ChatGPT
  // 1" becomes "ChatGPT 1 1", not "ChatGPT 2". In the last case "a 1" blocks "A 1" despite its
  // case and "A 2" is taken, so 3 is the first free number.
  EXPECT_EQ(DuplicateAIAssistantConfigName(u"ChatGPT"_s, {u"ChatGPT"_s}), u"ChatGPT 1"_s);
  EXPECT_EQ(DuplicateAIAssistantConfigName(u"ChatGPT 1"_s, {u"ChatGPT"_s, u"ChatGPT 1"_s}), u"ChatGPT 1 1"_s);
  EXPECT_EQ(DuplicateAIAssistantConfigName(u"A"_s, {u"a 1"_s, u"A 2"_s}), u"A 3"_s);
}

// A position is a tenth of a degree of temperature, from 0 to 20. The table holds the first and
// last position of each band: 0 to 3, 4 to 8, 9 to 13, 14 to 18, and 19 to 20.
TEST(AIAssistantProvidersTest, TemperatureStepsAndBandsIncludeTheirLowerBounds)
{
  // A default-constructed QLocale is a copy of the current default, kept to be put back after the
  // loop. The C locale fixes the decimal point, which another locale might write as a comma.
  const QLocale saved;
  QLocale::setDefault(QLocale::c());
  const struct {
    int Position;
    const char* Description;
  } cases[] = {{0, "0.0 - Deterministic"},  {3, "0.3 - Deterministic"}, {4, "0.4 - Reliable"},  {8, "0.8 - Reliable"},
               {9, "0.9 - Balanced"},       {13, "1.3 - Balanced"},     {14, "1.4 - Creative"}, {18, "1.8 - Creative"},
               {19, "1.9 - Unpredictable"}, {20, "2.0 - Unpredictable"}};
  for (const auto& c : cases) {
    EXPECT_EQ(AIAssistantTemperatureDescription(c.Position), QString::fromUtf8(c.Description)) << c.Position;
    // Each step must survive the way to a temperature and back, or a stored setting would show up
    // on another step of the bar.
    EXPECT_EQ(AIAssistantTemperaturePosition(AIAssistantTemperatureOfPosition(c.Position)), c.Position);
  }
  QLocale::setDefault(saved);
  // A temperature between two steps goes down: 0.75 gives 7, not 8. Values outside the range are
  // held at its ends, 20 and 0.
  EXPECT_EQ(AIAssistantTemperaturePosition(0.75), 7);
  EXPECT_EQ(AIAssistantTemperaturePosition(5.0), 20);
  EXPECT_EQ(AIAssistantTemperaturePosition(-1.0), 0);
}

TEST(AIAssistantProvidersTest, AConfigurationNeedsKeyAndModelOnlyAtItsProvidersOwnHost)
{
  using P = TAIAssistantConfigProblem;
  const QString openAI = AIAssistantProviderDefaultHost(AIAssistantProviderOpenAI);
  // With OpenAI's own host an empty key or model is a problem, while the same provider behind
  // another host passes with both empty. Ollama and LM Studio need neither, even at their default
  // hosts. An empty host is a problem for OpenAI and for a compatible service alike.
  const struct {
    TCMAIAssistantProvider Provider;
    QString Host;
    QString Key;
    QString Model;
    P Problem;
  } cases[] = {
    {AIAssistantProviderOpenAI, u""_s, u"k"_s, u"m"_s, P::EmptyHost},
    {AIAssistantProviderOpenAI, openAI, u""_s, u"m"_s, P::EmptyKey},
    {AIAssistantProviderOpenAI, openAI, u"k"_s, u""_s, P::EmptyModel},
    {AIAssistantProviderOpenAI, openAI, u"k"_s, u"m"_s, P::None},
    {AIAssistantProviderOpenAI, u"https://proxy.example"_s, u""_s, u""_s, P::None},
    {AIAssistantProviderOpenAI_Compatible, u"localhost:8000"_s, u""_s, u""_s, P::None},
    {AIAssistantProviderOpenAI_Compatible, u""_s, u""_s, u""_s, P::EmptyHost},
    {AIAssistantProviderOllama, AIAssistantProviderDefaultHost(AIAssistantProviderOllama), u""_s, u""_s, P::None},
    {AIAssistantProviderLMStudio, AIAssistantProviderDefaultHost(AIAssistantProviderLMStudio), u""_s, u""_s, P::None},
    // A line break inside a key would start another header line of the request: on any host.
    {AIAssistantProviderOpenAI, openAI, u"sk-a\r\nX-Injected: 1"_s, u"m"_s, P::KeyControlCharacter},
    {AIAssistantProviderOpenAI_Compatible, u"localhost:8000"_s, u"a\nb"_s, u""_s, P::KeyControlCharacter},
    {AIAssistantProviderOpenAI_Compatible, u"localhost:8000"_s, u"a"_s + QChar(0) + u"b"_s, u""_s,
     P::KeyControlCharacter},
    // Blanks and a line break pasted at the ends are trimmed before the key is sent.
    {AIAssistantProviderOpenAI, openAI, u" sk-a\n"_s, u"m"_s, P::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AIAssistantConfigProblem(c.Provider, c.Host, c.Key, c.Model), c.Problem)
      << int(c.Provider) << ' ' << c.Host.toStdString();
  // The wording follows the provider, as ByteDance asks for a "Model ID" where OpenAI asks for a
  // "Model". An empty key and an empty model share one sentence that names both.
  EXPECT_EQ(AIAssistantConfigProblemText(P::EmptyKey, AIAssistantProviderByteDance),
            u"API Key and Model ID cannot be empty."_s);
  EXPECT_EQ(AIAssistantConfigProblemText(P::EmptyModel, AIAssistantProviderOpenAI),
            u"API Key and Model cannot be empty."_s);
  EXPECT_EQ(AIAssistantConfigProblemText(P::EmptyHost, AIAssistantProviderOpenAI), u"API Host cannot be empty."_s);
  // The last argument is the configuration's name, quoted in this message so that the user knows
  // which key to enter again; the calls above do without it.
  EXPECT_EQ(AIAssistantConfigProblemText(P::KeyControlCharacter, AIAssistantProviderOpenAI, u"Work"_s),
            u"The API key of \"Work\" holds a line break or another control character; enter the key again."_s);
}
