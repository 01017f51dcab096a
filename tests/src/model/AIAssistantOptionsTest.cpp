// Loading the AI assistant's switches and configurations from the settings store: which
// configurations load, how they sort, which is the default, and the administrator's switch.
#include "model/AIAssistantOptions.h"

#include "core/StoredSecrets.h"

#include "src/model/AIAssistantFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

using AIAssistantOptionsTest = TAIAssistantFixture;

// Takes the names in the order of the list it is given, so one comparison with an expected
// QStringList checks both which configurations are in it and how they are sorted. The list holds
// raw pointers to configurations owned by AIAssistantConfigs, so call it before the next load or
// the teardown.
QStringList ConfigNames(const std::vector<TCMAIAssistantConfig*>& configs)
{
  QStringList names;
  for (const TCMAIAssistantConfig* config : configs)
    names.append(config->FName_Cache);
  return names;
}

// The counterpart of ConfigNames for the owning list, which keeps hidden configurations too.
QStringList LoadedNames()
{
  QStringList names;
  for (const std::unique_ptr<TCMAIAssistantConfig>& config : AIAssistantConfigs)
    names.append(config->FName_Cache);
  return names;
}

TEST_F(AIAssistantOptionsTest, WithoutTheKeyEverythingKeepsItsDefault)
{
  // An unrelated value under the product key makes this the case of a missing AIAssistant subkey,
  // not of an empty store.
  Store(ProductKey, u"GridZoom"_s, 150u);
  LoadAIAssistantOptions();
  ReadAIAssistantAllowed();

  // Comparing with the defaults would still pass if a default itself changed, so the next lines
  // pin three of them by value.
  EXPECT_EQ(AIAssistantOptions, AIAssistantOptionDefaults);
  EXPECT_TRUE(AIAssistantOptions.AIAssistantShow);
  EXPECT_FALSE(AIAssistantOptions.AIAssistantEnable);
  EXPECT_EQ(AIAssistantOptions.AIAssistantChatZoom, 100);
  EXPECT_TRUE(AIAssistantConfigs.empty());
  EXPECT_TRUE(VisibleAIAssistantConfigs.empty());
  EXPECT_EQ(DefaultAIAssistantConfig, nullptr);
}

// The options are globals, so a second load in the same process could keep what the first one
// read. The first load here gives a zoom of 150 and one configuration, and the second finds no key
// at all.
TEST_F(AIAssistantOptionsTest, LoadingAgainStartsFromTheDefaults)
{
  Store(AIAssistantKey(), u"AIAssistantChatZoom"_s, 150u);
  StoreConfig(u"a"_s, u"First"_s, u"OpenAI"_s);
  LoadAIAssistantOptions();
  TDeverirRegistry reg;
  // The configuration subkeys lie below this key and go with it.
  ASSERT_TRUE(reg.DeleteKey(AIAssistantKey()));

  LoadAIAssistantOptions();

  EXPECT_EQ(AIAssistantOptions.AIAssistantChatZoom, 100);
  EXPECT_TRUE(AIAssistantConfigs.empty());
  // The first load made "First" the default, as the first visible configuration. The pointer must
  // be reset together with the list that owns its target, or it would point to a destroyed object.
  EXPECT_EQ(DefaultAIAssistantConfig, nullptr);
}

// The configuration is stored without a UUID, so the load has to supply one. Comparing the store's
// bytes shows that this UUID, like every other default, is not written back.
TEST_F(AIAssistantOptionsTest, LoadingReadsOnly)
{
  StoreConfig(u"a"_s, u"First"_s, u"OpenAI"_s);
  // Taken after StoreConfig, so that only the two reading calls can make a difference.
  const QByteArray before = FRegistry.UserFileBytes();
  LoadAIAssistantOptions();
  ReadAIAssistantAllowed();
  EXPECT_EQ(FRegistry.UserFileBytes(), before);
}

// One stored switch and the option it gives.
struct TSwitchCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* Label;
  QString Name;
  // The stored type counts as much as the value: the number 1 and the text "1" are different
  // cases.
  TStoredValue Stored;
  // A function rather than a value, because the table is built before the load that sets the
  // option.
  std::function<int64_t()> Option;
  // One wide integer type lets booleans, enumerations and the zoom share a table; a boolean
  // compares as 0 or 1.
  int64_t Expected;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// TSwitchCase. Without it a failure would print the raw bytes of the structure.
void PrintTo(const TSwitchCase& c, std::ostream* out) { *out << c.Label; }

class AIAssistantSwitch : public AIAssistantOptionsTest, public testing::WithParamInterface<TSwitchCase> {};

// Each case runs on its own fixture with a single value stored, so the option can only come from
// that value or from the default.
TEST_P(AIAssistantSwitch, MapsTheStoredFormToTheOption)
{
  Store(AIAssistantKey(), GetParam().Name, GetParam().Stored);
  LoadAIAssistantOptions();
  EXPECT_EQ(GetParam().Option(), GetParam().Expected);
}

// These readers capture nothing and look at the global when called, which is after the load.
const auto Show = [] { return int64_t(AIAssistantOptions.AIAssistantShow); };
const auto Enable = [] { return int64_t(AIAssistantOptions.AIAssistantEnable); };
const auto EnterKey = [] { return int64_t(AIAssistantOptions.AIAssistantEnterKeyAction); };
const auto CompareAI = [] { return int64_t(AIAssistantOptions.AIAssistantEnableCompareAI); };
const auto Zoom = [] { return int64_t(AIAssistantOptions.AIAssistantChatZoom); };
const auto AskLanguage = [] { return int64_t(AIAssistantOptions.AIAssistantAskAILanguage); };

// Any number but zero turns a switch on, so 5 gives 1, while the text "1" leaves Enable at its
// default, off. The enumerations work the other way round: they are stored as text and matched
// with case, so "mekanewline" and the number 1 both give 0, as do an unknown language and a
// language stored as a number.
INSTANTIATE_TEST_SUITE_P(
  Forms, AIAssistantSwitch,
  testing::Values(TSwitchCase{"ShowOff", u"AIAssistantShow"_s, 0u, Show, 0},
                  TSwitchCase{"EnableOn", u"AIAssistantEnable"_s, 5u, Enable, 1},
                  TSwitchCase{"EnableAsText", u"AIAssistantEnable"_s, u"1"_s, Enable, 0},
                  TSwitchCase{"NewLine", u"AIAssistantEnterKeyAction"_s, u"mekaNewLine"_s, EnterKey, 1},
                  TSwitchCase{"Submit", u"AIAssistantEnterKeyAction"_s, u"mekaSubmit"_s, EnterKey, 0},
                  TSwitchCase{"EnterKeyOtherCase", u"AIAssistantEnterKeyAction"_s, u"mekanewline"_s, EnterKey, 0},
                  TSwitchCase{"EnterKeyAsNumber", u"AIAssistantEnterKeyAction"_s, 1u, EnterKey, 0},
                  TSwitchCase{"CompareOff", u"AIAssistantEnableCompareAI"_s, 0u, CompareAI, 0},
                  TSwitchCase{"Zoom", u"AIAssistantChatZoom"_s, 175u, Zoom, 175},
                  TSwitchCase{"ProductLanguage", u"AIAssistantAskAILanguage"_s, u"ailProductLanguage"_s, AskLanguage,
                              1},
                  TSwitchCase{"English", u"AIAssistantAskAILanguage"_s, u"ailEnglish"_s, AskLanguage, 2},
                  TSwitchCase{"LanguageUnknown", u"AIAssistantAskAILanguage"_s, u"ailGerman"_s, AskLanguage, 0},
                  TSwitchCase{"LanguageAsNumber", u"AIAssistantAskAILanguage"_s, 2u, AskLanguage, 0}),
  [](const testing::TestParamInfo<TSwitchCase>& info) { return info.param.Label; });

// The stored values with a default to compare differ from those in AbsentValuesGiveTheDefaults,
// for instance 4096 tokens against 1024, so a value that was not read would show. The subkey's
// name differs from the UUID value to show that the identity comes from the value.
TEST_F(AIAssistantOptionsTest, AConfigurationLoadsEveryValue)
{
  StoreConfig(u"{ignored}"_s, u"Work"_s, u"Anthropic"_s,
              {{u"UUID"_s, u"5F0C8E1A-2B3D-4C5E-8F90-A1B2C3D4E5F6"_s},
               {u"Hidden"_s, 1u},
               {u"APIHost"_s, u"https://api.example.test"_s},
               {u"Model"_s, u"model-large"_s},
               {u"MaxTokens"_s, 4096u},
               {u"UseTemperature"_s, 0u},
               {u"UserInstructions"_s, u"Answer briefly.\nUse SQL."_s}});
  StoreBinary(ConfigKey(u"{ignored}"_s), u"Temperature"_s, DoubleBytes(0.35));
  LoadAIAssistantOptions();

  // Must be an ASSERT: front() on an empty vector is undefined.
  ASSERT_EQ(AIAssistantConfigs.size(), 1u);
  const TCMAIAssistantConfig& config = *AIAssistantConfigs.front();
  EXPECT_EQ(config.FCCHandle, 0u);
  EXPECT_EQ(config.FUUID_Cache, u"5F0C8E1A-2B3D-4C5E-8F90-A1B2C3D4E5F6"_s);
  EXPECT_EQ(config.FName_Cache, u"Work"_s);
  EXPECT_TRUE(config.FIsHidden_Cache);
  EXPECT_EQ(config.FProvider_Cache, AIAssistantProviderAnthropic);
  EXPECT_EQ(config.FAPIHost_Cache, u"https://api.example.test"_s);
  EXPECT_EQ(config.FModel_Cache, u"model-large"_s);
  EXPECT_EQ(config.FMaxTokens_Cache, 4096);
  EXPECT_FALSE(config.FUseTemperature_Cache);
  // Exact equality holds because the eight bytes carry the double's bit pattern, with no
  // conversion through text.
  EXPECT_EQ(config.FTemperature_Cache, 0.35);
  EXPECT_EQ(config.FUserInstructions_Cache, u"Answer briefly.\nUse SQL."_s);
}

TEST_F(AIAssistantOptionsTest, AbsentValuesGiveTheDefaults)
{
  StoreConfig(u"a"_s, u"Plain"_s, u"Ollama"_s);
  LoadAIAssistantOptions();

  ASSERT_EQ(AIAssistantConfigs.size(), 1u);
  const TCMAIAssistantConfig& config = *AIAssistantConfigs.front();
  // Only the form can be checked, as the UUID is not stored: 32 digits and 4 hyphens make 36
  // characters, and braces would make it 38.
  EXPECT_EQ(config.FUUID_Cache.size(), 36);
  EXPECT_FALSE(config.FUUID_Cache.contains(u'{'));
  EXPECT_FALSE(config.FIsHidden_Cache);
  EXPECT_TRUE(config.FAPIHost_Cache.isEmpty());
  EXPECT_TRUE(config.FAPIKey_Cache.isEmpty());
  EXPECT_EQ(config.FMaxTokens_Cache, 1024);
  EXPECT_TRUE(config.FUseTemperature_Cache);
  EXPECT_EQ(config.FTemperature_Cache, 1.0);
}

// Tries a binary value of the wrong length and a text that would read as a number. Neither is
// converted; both give the default of 1.0.
TEST_F(AIAssistantOptionsTest, ATemperatureNotStoredAsEightBytesIsIgnored)
{
  StoreConfig(u"four"_s, u"Four"_s, u"OpenAI"_s);
  StoreBinary(ConfigKey(u"four"_s), u"Temperature"_s, QByteArray(4, '\x01'));
  StoreConfig(u"text"_s, u"Text"_s, u"OpenAI"_s, {{u"Temperature"_s, u"0.5"_s}});
  LoadAIAssistantOptions();

  // A bad temperature costs only that value; the configuration itself still loads.
  ASSERT_EQ(AIAssistantConfigs.size(), 2u);
  EXPECT_EQ(AIAssistantConfigs[0]->FTemperature_Cache, 1.0);
  EXPECT_EQ(AIAssistantConfigs[1]->FTemperature_Cache, 1.0);
}

// Each provider text and the provider it gives; Unknown drops the configuration.
struct TProviderCase {
  QString Text;
  TCMAIAssistantProvider Provider;
};

// The quotes keep the empty text visible in a failure message.
void PrintTo(const TProviderCase& c, std::ostream* out) { *out << '"' << c.Text.toStdString() << '"'; }

class AIAssistantProvider : public AIAssistantOptionsTest, public testing::WithParamInterface<TProviderCase> {};

TEST_P(AIAssistantProvider, ComesFromItsExactText)
{
  StoreConfig(u"a"_s, u"Config"_s, GetParam().Text);
  LoadAIAssistantOptions();

  // A dropped configuration leaves nothing to inspect, so this branch checks the empty list and
  // the missing default instead.
  if (GetParam().Provider == AIAssistantProviderUnknown) {
    EXPECT_TRUE(AIAssistantConfigs.empty());
    EXPECT_EQ(DefaultAIAssistantConfig, nullptr);
  } else {
    ASSERT_EQ(AIAssistantConfigs.size(), 1u);
    EXPECT_EQ(AIAssistantConfigs.front()->FProvider_Cache, GetParam().Provider);
  }
}

// The stored text need not match the enumerator: "Gemini" gives the Google provider, while
// "Google" is unknown. Lower-case "openai" is unknown too. There is no name generator here, so
// googletest numbers the cases; the empty text could not serve as a name.
INSTANTIATE_TEST_SUITE_P(Texts, AIAssistantProvider,
                         testing::Values(TProviderCase{u"OpenAI"_s, AIAssistantProviderOpenAI},
                                         TProviderCase{u"Gemini"_s, AIAssistantProviderGoogle},
                                         TProviderCase{u"DeepSeek"_s, AIAssistantProviderDeepSeek},
                                         TProviderCase{u"Ollama"_s, AIAssistantProviderOllama},
                                         TProviderCase{u"X"_s, AIAssistantProviderX},
                                         TProviderCase{u"Anthropic"_s, AIAssistantProviderAnthropic},
                                         TProviderCase{u"Alibaba"_s, AIAssistantProviderAlibaba},
                                         TProviderCase{u"ByteDance"_s, AIAssistantProviderByteDance},
                                         TProviderCase{u"Moonshot"_s, AIAssistantProviderMoonshot},
                                         TProviderCase{u"OpenAICompatible"_s, AIAssistantProviderOpenAI_Compatible},
                                         TProviderCase{u"LMStudio"_s, AIAssistantProviderLMStudio},
                                         TProviderCase{u"openai"_s, AIAssistantProviderUnknown},
                                         TProviderCase{u"Google"_s, AIAssistantProviderUnknown},
                                         TProviderCase{QString(), AIAssistantProviderUnknown}));

// Uses Store directly, since StoreConfig would add a provider text. Configuration "b" has its
// provider as the number 1, which is not taken for a provider even though provider numbers run
// from 1 to 11.
TEST_F(AIAssistantOptionsTest, AConfigurationWithoutProviderIsDropped)
{
  Store(ConfigKey(u"a"_s), u"Name"_s, u"No provider"_s);
  Store(ConfigKey(u"b"_s), u"Name"_s, u"Numbered provider"_s);
  Store(ConfigKey(u"b"_s), u"Provider"_s, 1u);
  LoadAIAssistantOptions();
  EXPECT_TRUE(AIAssistantConfigs.empty());
}

// Digits compare as numbers, so "Model 9" comes before "Model 10", which plain text order would
// reverse. Case is ignored, or "model 2" would follow both of them. The subkeys are numbered in
// another order, so the result cannot come from the order of reading.
TEST_F(AIAssistantOptionsTest, ConfigurationsSortByNameInNaturalOrder)
{
  StoreConfig(u"1"_s, u"Model 10"_s, u"OpenAI"_s);
  StoreConfig(u"2"_s, u"Model 9"_s, u"OpenAI"_s, {{u"Hidden"_s, 1u}});
  StoreConfig(u"3"_s, u"model 2"_s, u"OpenAI"_s);
  StoreConfig(u"4"_s, u"alpha"_s, u"OpenAI"_s);
  LoadAIAssistantOptions();

  EXPECT_EQ(LoadedNames(), (QStringList{u"alpha"_s, u"model 2"_s, u"Model 9"_s, u"Model 10"_s}));
  // The visible list keeps the sorted order and just leaves out the hidden "Model 9".
  EXPECT_EQ(ConfigNames(VisibleAIAssistantConfigs), (QStringList{u"alpha"_s, u"model 2"_s, u"Model 10"_s}));
}

// "Second" is hidden and sorts after "First", so the fallback to the first visible configuration
// could not have chosen it.
TEST_F(AIAssistantOptionsTest, TheNamedConfigurationIsTheDefaultEvenWhenHidden)
{
  Store(AIAssistantKey(), u"AIAssistantDefaultConfig"_s, u"B-UUID"_s);
  StoreConfig(u"a"_s, u"First"_s, u"OpenAI"_s, {{u"UUID"_s, u"A-UUID"_s}});
  StoreConfig(u"b"_s, u"Second"_s, u"OpenAI"_s, {{u"UUID"_s, u"B-UUID"_s}, {u"Hidden"_s, 1u}});
  LoadAIAssistantOptions();

  ASSERT_NE(DefaultAIAssistantConfig, nullptr);
  EXPECT_EQ(DefaultAIAssistantConfig->FName_Cache, u"Second"_s);
}

// Later means later in the order of the subkeys, not in the sorted list. "Alpha" in subkey "b" is
// read after "Zulu" in "a" and wins, although sorting puts it first.
TEST_F(AIAssistantOptionsTest, OfTwoConfigurationsWithTheNamedUUIDTheLaterIsTheDefault)
{
  Store(AIAssistantKey(), u"AIAssistantDefaultConfig"_s, u"SAME"_s);
  StoreConfig(u"a"_s, u"Zulu"_s, u"OpenAI"_s, {{u"UUID"_s, u"SAME"_s}});
  StoreConfig(u"b"_s, u"Alpha"_s, u"OpenAI"_s, {{u"UUID"_s, u"SAME"_s}});
  LoadAIAssistantOptions();

  // A repeated UUID does not drop either configuration.
  EXPECT_EQ(AIAssistantConfigs.size(), 2u);
  ASSERT_NE(DefaultAIAssistantConfig, nullptr);
  EXPECT_EQ(DefaultAIAssistantConfig->FName_Cache, u"Alpha"_s);
}

TEST_F(AIAssistantOptionsTest, WithoutANamedDefaultTheFirstVisibleConfigurationIsTheDefault)
{
  // The named configuration has no known provider, so it is dropped.
  Store(AIAssistantKey(), u"AIAssistantDefaultConfig"_s, u"DROPPED"_s);
  // "Unknown" is no provider text, so the UUID named as default finds no loaded configuration.
  StoreConfig(u"a"_s, u"Dropped"_s, u"Unknown"_s, {{u"UUID"_s, u"DROPPED"_s}});
  StoreConfig(u"b"_s, u"Gamma"_s, u"OpenAI"_s);
  StoreConfig(u"c"_s, u"Alpha"_s, u"OpenAI"_s, {{u"Hidden"_s, 1u}});
  StoreConfig(u"d"_s, u"Beta"_s, u"OpenAI"_s);
  LoadAIAssistantOptions();

  ASSERT_NE(DefaultAIAssistantConfig, nullptr);
  // Sorted, the remaining ones are Alpha, Beta and Gamma. Alpha is hidden, which leaves Beta;
  // taking the first by subkey would have given Gamma.
  EXPECT_EQ(DefaultAIAssistantConfig->FName_Cache, u"Beta"_s);
}

// The fallback looks at visible configurations only, so the default can be null while
// configurations are loaded. Code that uses the default has to allow for that.
TEST_F(AIAssistantOptionsTest, AllHiddenAndNoneNamedLeavesNoDefault)
{
  StoreConfig(u"a"_s, u"First"_s, u"OpenAI"_s, {{u"Hidden"_s, 1u}});
  StoreConfig(u"b"_s, u"Second"_s, u"Gemini"_s, {{u"Hidden"_s, 1u}});
  LoadAIAssistantOptions();

  EXPECT_EQ(AIAssistantConfigs.size(), 2u);
  EXPECT_TRUE(VisibleAIAssistantConfigs.empty());
  EXPECT_EQ(DefaultAIAssistantConfig, nullptr);
}

// The prefix tells the two forms apart. The "ö" in the protected key shows that text outside ASCII
// survives encryption and decryption.
TEST_F(AIAssistantOptionsTest, AProtectedKeyIsReadInPlainFormAndAPlainOneAsItStands)
{
  StoreConfig(u"a"_s, u"Protected"_s, u"OpenAI"_s,
              {{u"APIKey"_s, ProtectedAPIKeyPrefix + EncryptStoredString(u"sk-Prötected-1"_s)}});
  StoreConfig(u"b"_s, u"Legacy"_s, u"OpenAI"_s, {{u"APIKey"_s, u"sk-legacy-2"_s}});
  LoadAIAssistantOptions();

  ASSERT_EQ(AIAssistantConfigs.size(), 2u);
  // Sorting by name puts "Legacy" from subkey "b" ahead of "Protected" from "a", so index 0 is the
  // plain key.
  EXPECT_EQ(AIAssistantConfigs[0]->FName_Cache, u"Legacy"_s);
  EXPECT_EQ(AIAssistantConfigs[0]->FAPIKey_Cache, u"sk-legacy-2"_s);
  EXPECT_EQ(AIAssistantConfigs[1]->FAPIKey_Cache, u"sk-Prötected-1"_s);
}

// The administrator's switch, as the local machine's store holds it, against a user who
// turned the assistant on.
struct TAllowedCase {
  const char* Label;
  // Without a value no machine value is written at all, which differs from a stored zero.
  std::optional<TRegData> Stored;
  // Expected for all three options at once, since the user has both switches on.
  bool Allowed;
};

void PrintTo(const TAllowedCase& c, std::ostream* out) { *out << c.Label; }

class AIAssistantAllowed : public AIAssistantOptionsTest, public testing::WithParamInterface<TAllowedCase> {};

TEST_P(AIAssistantAllowed, TurnsTheAssistantOffWhenFalse)
{
  // Enable is off by default, so without this line the "False" case would pass for the wrong
  // reason.
  Store(AIAssistantKey(), u"AIAssistantEnable"_s, 1u);
  Store(AIAssistantKey(), u"AIAssistantShow"_s, 1u);
  if (GetParam().Stored)
    StoreMachineValue(u"AIAssistantAllowed"_s, *GetParam().Stored);
  LoadAIAssistantOptions();
  // Called after the load, because it takes back switches that the load has just set from the
  // user's store.
  ReadAIAssistantAllowed();

  EXPECT_EQ(AIAssistantOptions.AIAssistantAllowed, GetParam().Allowed);
  EXPECT_EQ(AIAssistantOptions.AIAssistantEnable, GetParam().Allowed);
  EXPECT_EQ(AIAssistantOptions.AIAssistantShow, GetParam().Allowed);
}

// Only a numeric zero forbids the assistant. The text "0" has the wrong type and counts as if
// nothing were stored.
INSTANTIATE_TEST_SUITE_P(Forms, AIAssistantAllowed,
                         testing::Values(TAllowedCase{"Absent", std::nullopt, true},
                                         TAllowedCase{"False", TRegData(uint32_t(0)), false},
                                         TAllowedCase{"True", TRegData(uint32_t(1)), true},
                                         TAllowedCase{"AsText", TRegData(u"0"_s), true}),
                         [](const testing::TestParamInfo<TAllowedCase>& info) { return info.param.Label; });

TEST_F(AIAssistantOptionsTest, TheUsersStoreCannotTurnTheAssistantOff)
{
  Store(AIAssistantKey(), u"AIAssistantEnable"_s, 1u);
  // The same key and value name that StoreMachineValue writes, but in the user's store, so only
  // the place differs from the "False" case.
  Store(ProductKey, u"AIAssistantAllowed"_s, 0u);
  LoadAIAssistantOptions();
  ReadAIAssistantAllowed();

  EXPECT_TRUE(AIAssistantOptions.AIAssistantAllowed);
  EXPECT_TRUE(AIAssistantOptions.AIAssistantEnable);
}

} // namespace
