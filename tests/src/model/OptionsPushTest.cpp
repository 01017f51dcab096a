// The options as they reach the core library's options object: every property number with
// its value, read back from the engine, and the AI configurations that replace the library's.
#include "model/OptionsPush.h"

#include "core/DeverirFolders.h"
#include "core/DeverirOptions.h"
#include "core/OracleClientLocator.h"
#include "core/StoredSecrets.h"
#include "model/AIAssistantOptions.h"
#include "startup/OptionsLoading.h"

#include "store/EngineObjectStore.h"

#include "src/model/AIAssistantFixture.h"
#include "support/EngineObjectProperties.h"
#include "support/FacadeContext.h"
#include "support/QtPrinters.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <set>

using namespace Qt::StringLiterals;

namespace {

using Engine::TObjectList;
using Engine::TPropertyValue;
using TProperties = std::map<int32_t, TPropertyValue>;

const QString ProxyPassword = u"pässwörd-🙂"_s;

// Every pushed option away from its default, so that a value left out or taken from the wrong
// option shows.
void SetPushedOptions()
{
  DataFolders.AIAssistantQueryPath = u"/data/AIActions/"_s;
  DataFolders.LogPath = u"/data/logs"_s;
  DataFolders.ProductLineProfilePath = u"/data/profiles"_s;
  DataFolders.SnippetPath = u"/data/Snippets/"_s;
  const QString kindFolders[DatabaseKindCount] = {u"/p/mysql"_s,     u"/p/pgsql"_s,   u"/p/mssql"_s,   u"/p/oracle"_s,
                                                  u"/p/sqlite"_s,    u"/p/mariadb"_s, u"/p/mongodb"_s, u"/p/redis"_s,
                                                  u"/p/snowflake"_s, u"/p/dameng"_s};
  for (int kind = 0; kind < DatabaseKindCount; ++kind)
    DataFolders.KindProfilePaths[kind] = kindFolders[kind];
  OracleClientPath() = u"/opt/oracle/libclntsh.so"_s;
  ToolPaths = {u"/t/sqlplus"_s,     u"/t/mongosh"_s,     u"/t/mongodump"_s, u"/t/mongorestore"_s,
               u"/t/mongoimport"_s, u"/t/mongoexport"_s, u"/t/snowsql"_s,   u"/t/disql"_s};

  TDeverirOptions& o = DeverirOptions;
  o.NoOfRows = 4321;
  o.AutoBeginTransaction = true;
  o.SyncCurrentRecord = false;
  o.DateTimeTimeZoneOffset = u"+05:30"_s;
  o.StartupOption = 2;
  o.FilterSortTextMode = true;
  o.UseCodeCompletion = false;
  o.DeverirUseProxy = true;
  o.DeverirProxyType = CURLPROXY_SOCKS5;
  o.DeverirProxyHost = u"proxy.example.test"_s;
  o.DeverirProxyPort = 54321;
  o.DeverirProxyUsername = u"Jürgen"_s;
  o.DeverirProxyPassword = EncryptStoredString(ProxyPassword);
  o.DeverirVerifyCA = false;
  o.AutoSave = false;
  o.AutoSaveInterval = 45;
  o.AutoSaveModel = false;
  o.AutoSaveModelInterval = 200;
  o.AutoSaveCharts = false;
  o.AutoSaveChartsInterval = 250;
  o.ShowSystemItem = true;
  o.KeepActualRowCount = true;
  o.EnableHistoryLogging = false;
  o.EnableHistoryLogMaxBatchCount = false;
  o.HistoryLogMaxBatchCount = 77;
  o.EnableHistoryLogMaxSizeForEachBatch = false;
  o.HistoryLogMaxSizeForEachBatch = 88;
  o.EnableLoggingMode = true;
  o.EnableDiagnosticLogMaxBatchCount = false;
  o.DiagnosticLogMaxBatchCount = 99;
  o.EnableDiagnosticLogMaxSizeForEachBatch = false;
  o.DiagnosticLogMaxSizeForEachBatch = 111;
  // Beyond the languages this build carries, so that it cannot be mistaken for another source.
  o.UILanguage = 7;
}

class PushOptionsTest : public TAIAssistantFixture {
protected:
  void SetUp() override
  {
    TAIAssistantFixture::SetUp();
    ASSERT_TRUE(FContext.IsOpen());
    LoadOptions();
    LoadAIAssistantOptions();
    SetPushedOptions();
  }

  static TDeverirHandle OptionsObject() { return CCDeverir->getOptions(); }

  static TProperties Pushed()
  {
    PushOptionsToLibcc();
    return Properties(OptionsObject());
  }

  static TObjectList PushedConfigs() { return std::get<TObjectList>(Properties(OptionsObject()).at(24)); }

  TFacadeContext FContext;
};

// One property of the options object and the value it holds after the push.
struct TPushCase {
  const char* Label;
  int32_t Property;
  TPropertyValue Value;
};

void PrintTo(const TPushCase& c, std::ostream* out) { *out << c.Label; }

class PushedOption : public PushOptionsTest, public testing::WithParamInterface<TPushCase> {};

TEST_P(PushedOption, HoldsItsOptionsValue)
{
  const TProperties pushed = Pushed();
  const auto it = pushed.find(GetParam().Property);
  ASSERT_NE(it, pushed.end()) << "property " << GetParam().Property << " was not written";
  EXPECT_EQ(it->second, GetParam().Value);
}

INSTANTIATE_TEST_SUITE_P(
  Table, PushedOption,
  testing::Values(
    TPushCase{"AIAssistantQueryPath", 0, u"/data/AIActions/"_s}, TPushCase{"LogPath", 1, u"/data/logs"_s},
    TPushCase{"OCIDLLPath", 2, u"/opt/oracle/libclntsh.so"_s},
    TPushCase{"ProductLineProfilePath", 3, u"/data/profiles"_s}, TPushCase{"ProfilePath_MYSQL", 4, u"/p/mysql"_s},
    TPushCase{"ProfilePath_PGSQL", 5, u"/p/pgsql"_s}, TPushCase{"ProfilePath_ORA", 6, u"/p/oracle"_s},
    TPushCase{"ProfilePath_SQLITE", 7, u"/p/sqlite"_s}, TPushCase{"ProfilePath_MSSQL", 8, u"/p/mssql"_s},
    TPushCase{"ProfilePath_MARIADB", 9, u"/p/mariadb"_s}, TPushCase{"ProfilePath_MONGODB", 10, u"/p/mongodb"_s},
    TPushCase{"ProfilePath_REDIS", 11, u"/p/redis"_s}, TPushCase{"ProfilePath_SNOWFLAKE", 12, u"/p/snowflake"_s},
    TPushCase{"ProfilePath_DAMENG", 13, u"/p/dameng"_s}, TPushCase{"SnippetPath", 14, u"/data/Snippets/"_s},
    TPushCase{"SQLPlusPath", 15, u"/t/sqlplus"_s}, TPushCase{"MongoShellPath", 16, u"/t/mongosh"_s},
    TPushCase{"MongoDumpPath", 17, u"/t/mongodump"_s}, TPushCase{"MongoExportPath", 18, u"/t/mongoexport"_s},
    TPushCase{"MongoRestorePath", 19, u"/t/mongorestore"_s}, TPushCase{"MongoImportPath", 20, u"/t/mongoimport"_s},
    TPushCase{"RecordLimit", 23, int64_t(4321)}, TPushCase{"AskAILanguage", 25, int32_t(7)},
    TPushCase{"AutoBeginTransaction", 26, true}, TPushCase{"SyncCurrentRecord", 27, false},
    TPushCase{"DateTimeTimeZoneOffset", 28, u"+05:30"_s}, TPushCase{"StartupOption", 29, int32_t(2)},
    TPushCase{"UseAutoSave", 30, false}, TPushCase{"AutoSaveInterval", 31, int32_t(45)},
    TPushCase{"ShowHiddenItems", 32, true}, TPushCase{"UseProxy", 33, true}, TPushCase{"ProxyType", 34, int32_t(1)},
    TPushCase{"ProxyHost", 35, u"proxy.example.test"_s}, TPushCase{"ProxyPort", 36, uint32_t(54321)},
    TPushCase{"ProxyUserName", 37, u"Jürgen"_s}, TPushCase{"ProxyPassword", 38, ProxyPassword},
    TPushCase{"VerifyCA", 40, false}, TPushCase{"UseAutoSaveModel", 41, false},
    TPushCase{"AutoSaveModelInterval", 42, int32_t(200)}, TPushCase{"UseAutoSaveCharts", 43, false},
    TPushCase{"AutoSaveChartsInterval", 44, int32_t(250)}, TPushCase{"FilterSortTextMode", 45, true},
    TPushCase{"UseCodeCompletion", 46, false}, TPushCase{"EnableHistoryLogging", 47, false},
    TPushCase{"EnableHistoryLogMaxBatchCount", 48, false}, TPushCase{"HistoryLogMaxBatchCount", 49, int64_t(77)},
    TPushCase{"EnableHistoryLogMaxSizeForEachBatch", 50, false},
    TPushCase{"HistoryLogMaxSizeForEachBatch", 51, int64_t(88)}, TPushCase{"EnableDiagnosticLogging", 52, true},
    TPushCase{"EnableDiagnosticLogMaxBatchCount", 53, false}, TPushCase{"DiagnosticLogMaxBatchCount", 54, int64_t(99)},
    TPushCase{"EnableDiagnosticLogMaxSizeForEachBatch", 55, false},
    TPushCase{"DiagnosticLogMaxSizeForEachBatch", 56, int64_t(111)}, TPushCase{"KeepActualRowCount", 57, true}),
  [](const testing::TestParamInfo<TPushCase>& info) { return info.param.Label; });

TEST_F(PushOptionsTest, OnlyTheOptionsOfTheTableAreWritten)
{
  std::set<int32_t> numbers;
  for (const auto& [number, value] : Pushed())
    numbers.insert(number);
  std::set<int32_t> expected;
  for (int32_t number = 0; number <= 57; ++number)
    expected.insert(number);
  // The SnowSQL and DISQL paths are not pushed; 39 does not exist.
  for (const int32_t skipped : {21, 22, 39})
    expected.erase(skipped);
  EXPECT_EQ(numbers, expected);
}

// The proxy kinds the core library tells apart: SOCKS5 against everything else.
class PushedProxyType : public PushOptionsTest,
                        public testing::WithParamInterface<std::pair<CURLPROXYTYPE, int32_t>> {};

TEST_P(PushedProxyType, IsOneOnlyForSocks5)
{
  DeverirOptions.DeverirProxyType = GetParam().first;
  EXPECT_EQ(Pushed().at(34), TPropertyValue(GetParam().second));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PushedProxyType,
                         testing::Values(std::pair(CURLPROXY_HTTP, 0), std::pair(CURLPROXY_HTTP_1_0, 0),
                                         std::pair(CURLPROXY_SOCKS4, 0), std::pair(CURLPROXY_SOCKS5, 1),
                                         std::pair(CURLPROXY_SOCKS4A, 0), std::pair(CURLPROXY_SOCKS5_HOSTNAME, 0)));

// "AIAssistantAskAILanguage" and the language the core library asks answers in; none for a
// value outside the three.
class PushedAskAILanguage : public PushOptionsTest,
                            public testing::WithParamInterface<std::pair<int32_t, std::optional<int32_t>>> {};

TEST_P(PushedAskAILanguage, FollowsTheChoice)
{
  AIAssistantOptions.AIAssistantAskAILanguage = GetParam().first;
  const TProperties pushed = Pushed();
  const std::optional<TPropertyValue> language = pushed.count(25) ? std::optional(pushed.at(25)) : std::nullopt;
  const std::optional<TPropertyValue> expected =
    GetParam().second ? std::optional<TPropertyValue>(*GetParam().second) : std::nullopt;
  EXPECT_EQ(language, expected);
}

INSTANTIATE_TEST_SUITE_P(Choices, PushedAskAILanguage,
                         testing::Values(std::pair(0, std::optional(7)), std::pair(1, std::optional(1)),
                                         std::pair(2, std::optional(1)), std::pair(3, std::optional<int32_t>()),
                                         std::pair(-1, std::optional<int32_t>())));

TEST_F(PushOptionsTest, ARecordLimitBelowZeroStaysNegative)
{
  DeverirOptions.NoOfRows = std::numeric_limits<int32_t>::min();
  EXPECT_EQ(Pushed().at(23), TPropertyValue(int64_t(std::numeric_limits<int32_t>::min())));
}

TEST_F(PushOptionsTest, AnEmptyStoredProxyPasswordIsPushedEmpty)
{
  DeverirOptions.DeverirProxyPassword.clear();
  EXPECT_EQ(Pushed().at(38), TPropertyValue(QString()));
}

TEST_F(PushOptionsTest, EveryConfigurationPropertyArrives)
{
  StoreConfig(u"c1"_s, u"Work – Ω"_s, u"Anthropic"_s,
              {{u"UUID"_s, u"0A1B2C3D-0000-4000-8000-000000000001"_s},
               {u"Hidden"_s, 1u},
               {u"APIHost"_s, u"https://api.example.test"_s},
               {u"APIKey"_s, ProtectedAPIKeyPrefix + EncryptStoredString(u"sk-ant-Ωmega"_s)},
               {u"Model"_s, u"model-large"_s},
               {u"MaxTokens"_s, 4096u},
               {u"UseTemperature"_s, 0u},
               {u"UserInstructions"_s, u"Answer briefly.\nUse SQL."_s}});
  StoreBinary(ConfigKey(u"c1"_s), u"Temperature"_s, DoubleBytes(0.35));
  LoadAIAssistantOptions();

  PushOptionsToLibcc();
  const TObjectList configs = PushedConfigs();
  ASSERT_EQ(configs.size(), 1u);
  EXPECT_EQ(AIAssistantConfigs.front()->FCCHandle, configs.front());
  EXPECT_EQ(Properties(configs.front()), (TProperties{{0, u"0A1B2C3D-0000-4000-8000-000000000001"_s},
                                                      {1, u"Work – Ω"_s},
                                                      {2, true},
                                                      {3, int32_t(AIAssistantProviderAnthropic)},
                                                      {4, u"https://api.example.test"_s},
                                                      {5, u"sk-ant-Ωmega"_s},
                                                      {6, u"model-large"_s},
                                                      {7, int32_t(4096)},
                                                      {8, false},
                                                      {9, 0.35},
                                                      {10, u"Answer briefly.\nUse SQL."_s}}));
}

TEST_F(PushOptionsTest, ConfigurationsReplaceThoseTheLibraryHeld)
{
  StoreConfig(u"a"_s, u"Model 10"_s, u"OpenAI"_s);
  StoreConfig(u"b"_s, u"Model 9"_s, u"Gemini"_s, {{u"Hidden"_s, 1u}});
  StoreConfig(u"c"_s, u"model 2"_s, u"Ollama"_s);
  LoadAIAssistantOptions();
  PushOptionsToLibcc();
  const TObjectList first = PushedConfigs();

  PushOptionsToLibcc();
  const TObjectList second = PushedConfigs();

  ASSERT_EQ(second.size(), 3u);
  for (size_t i = 0; i < second.size(); ++i) {
    EXPECT_EQ(AIAssistantConfigs[i]->FCCHandle, second[i]);
    EXPECT_EQ(Properties(second[i]).at(1), TPropertyValue(AIAssistantConfigs[i]->FName_Cache));
    EXPECT_FALSE(Engine::ReadObjectContents(first[i])) << "configuration " << i << " of the first push is still held";
  }
  EXPECT_EQ(Properties(second[1]).at(2), TPropertyValue(true));
}

TEST_F(PushOptionsTest, WithoutConfigurationsTheLibraryKeepsNone)
{
  StoreConfig(u"a"_s, u"Only"_s, u"OpenAI"_s);
  LoadAIAssistantOptions();
  PushOptionsToLibcc();
  TDeverirRegistry reg;
  ASSERT_TRUE(reg.DeleteKey(AIAssistantKey()));
  LoadAIAssistantOptions();

  PushOptionsToLibcc();

  EXPECT_TRUE(PushedConfigs().empty());
}

TEST_F(PushOptionsTest, TheOptionsObjectIsLeftFreeForOthers)
{
  PushOptionsToLibcc();
  const TDeverirHandle accessor = CCDeverir->beginReadWriteAccess(OptionsObject());
  EXPECT_NE(accessor, 0u);
  CCDeverir->endAccess(accessor);
}

// Every message of every category, while it lives.
class TMessageCapture {
public:
  TMessageCapture()
  {
    Messages.clear();
    QLoggingCategory::setFilterRules(u"*.debug=true"_s);
    FPrevious = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& message) { Messages.append(message); });
  }
  ~TMessageCapture()
  {
    qInstallMessageHandler(FPrevious);
    QLoggingCategory::setFilterRules(QString());
  }
  TMessageCapture(const TMessageCapture&) = delete;
  TMessageCapture& operator=(const TMessageCapture&) = delete;

  static inline QStringList Messages;

private:
  QtMessageHandler FPrevious = nullptr;
};

TEST_F(PushOptionsTest, NoSecretReachesTheLog)
{
  const QString apiKey = u"sk-never-logged-7f3a"_s;
  StoreConfig(u"a"_s, u"Secret"_s, u"OpenAI"_s, {{u"APIKey"_s, ProtectedAPIKeyPrefix + EncryptStoredString(apiKey)}});
  ASSERT_FALSE(FRegistry.UserFileBytes().contains(apiKey.toUtf8()));
  {
    const TMessageCapture capture;
    LoadAIAssistantOptions();
    PushOptionsToLibcc();
  }
  EXPECT_EQ(Properties(PushedConfigs().front()).at(5), TPropertyValue(apiKey));
  for (const QString& message : TMessageCapture::Messages) {
    EXPECT_FALSE(message.contains(apiKey)) << message.toStdString();
    EXPECT_FALSE(message.contains(ProxyPassword)) << message.toStdString();
  }
}

// The dialog's push writes what the dialog can change; the folders, the MongoDB shell and the
// values only start-up hands over keep what start-up pushed.
TEST_F(PushOptionsTest, TheDialogsPushLeavesWhatOnlyStartUpWrites)
{
  const TProperties atStart = Pushed();
  DataFolders.LogPath = u"/elsewhere/logs"_s;
  ToolPaths.MongoShellPath = u"/t/other-mongosh"_s;
  ToolPaths.MongoDumpPath = u"/t/other-mongodump"_s;
  DeverirOptions.KeepActualRowCount = false;
  DeverirOptions.NoOfRows = -5;
  UpdateOptionsToLibCC();
  const TProperties after = Properties(OptionsObject());
  for (const int32_t kept : {1, 16, 57})
    EXPECT_EQ(after.at(kept), atStart.at(kept)) << kept;
  EXPECT_EQ(after.at(17), TPropertyValue(u"/t/other-mongodump"_s));
  EXPECT_EQ(after.at(23), TPropertyValue(int64_t(-5)));
}

} // namespace
