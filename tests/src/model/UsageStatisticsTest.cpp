#include "model/UsageStatistics.h"

#include "core/DeverirFolders.h"
#include "core/DeverirOptions.h"
#include "core/StoredSecrets.h"
#include "engine/LibStat.h"
#include "model/AIAssistantOptions.h"

#include "support/LibraryFolderFixture.h"
#include "support/ScopedEntry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using TNamedValues = std::vector<std::pair<QByteArray, QByteArray>>;

// What the program handed the statistics library: the calls in order, and the values of each
// settings set by its handle.
struct TStatRecord {
  QStringList Calls;
  std::vector<TNamedValues> Sets;
};

TStatRecord Record;

TDeverirHandle RecordCreateSettings()
{
  Record.Sets.emplace_back();
  Record.Calls.append(u"create "_s + QString::number(Record.Sets.size()));
  return Record.Sets.size();
}

void RecordSetValue(TDeverirHandle settings, const char* name, const char* value)
{
  if (settings >= 1 && settings <= Record.Sets.size())
    Record.Sets[settings - 1].emplace_back(name, value);
}

void RecordStart() { Record.Calls.append(u"start"_s); }

void RecordStop(int32_t reserved) { Record.Calls.append(u"stop "_s + QString::number(reserved)); }

void RecordEvent(void* form, const char* event, int32_t reserved1, int32_t reserved2)
{
  Record.Calls.append(u"event "_s + QString::fromUtf8(event) + (form ? u" form"_s : QString()) + u' ' +
                      QString::number(reserved1) + u' ' + QString::number(reserved2));
}

void RecordApplyLibrary(TDeverirHandle settings) { Record.Calls.append(u"library "_s + QString::number(settings)); }

void RecordApplyApplication(void* reserved, TDeverirHandle settings, int32_t kind)
{
  Record.Calls.append(u"application "_s + (reserved ? u"reserved "_s : QString()) + QString::number(settings) + u' ' +
                      QString::number(kind));
}

QByteArray ValueOf(const TNamedValues& set, const QByteArray& name)
{
  for (const auto& [key, value] : set)
    if (key == name)
      return value;
  return "<absent>";
}

QList<QByteArray> ValueNames(const TNamedValues& set)
{
  QList<QByteArray> names;
  for (const auto& entry : set)
    names.append(entry.first);
  return names;
}

// The statistics library loaded from a folder of its own, with its entries replaced by the
// recorder, and the options and the data folder of the test's own.
class UsageStatisticsTest : public TLibraryFolderFixture {
protected:
  void SetUp() override
  {
    TLibraryFolderFixture::SetUp();
    FOptions = DeverirOptions;
    FAIOptions = AIAssistantOptions;
    FDataFolders = DataFolders;
    DeverirOptions = TDeverirOptions{};
    AIAssistantOptions = AIAssistantOptionDefaults;
    DeverirOptions.UILanguage = 1;
    DataFolders.DataFolder = FData.path() + u"/Deverir Orvanta"_s;
    Record = {};
    LoadLibStat();
    ASSERT_EQ(LibStatLoadState(), lsLoaded);
    FCreate.emplace(LibStat::statCreateSettings, RecordCreateSettings);
    FSetValue.emplace(LibStat::statSetSettingsValue, RecordSetValue);
    FStart.emplace(LibStat::statStart, RecordStart);
    FStop.emplace(LibStat::statStop, RecordStop);
    FEvent.emplace(LibStat::statSendEvent, RecordEvent);
    FApplyLibrary.emplace(LibStat::statApplyLibrarySettings, RecordApplyLibrary);
    FApplyApplication.emplace(LibStat::statApplyApplicationSettings, RecordApplyApplication);
  }

  void TearDown() override
  {
    FCreate.reset();
    FSetValue.reset();
    FStart.reset();
    FStop.reset();
    FEvent.reset();
    FApplyLibrary.reset();
    FApplyApplication.reset();
    UnloadLibStat();
    DeverirOptions = FOptions;
    AIAssistantOptions = FAIOptions;
    DataFolders = FDataFolders;
    TLibraryFolderFixture::TearDown();
  }

  // The two sets WriteUsageStatisticsSettings made: the library's own, then the application's.
  const TNamedValues& LibrarySet() const { return Record.Sets.at(0); }
  const TNamedValues& ApplicationSet() const { return Record.Sets.at(1); }

  QTemporaryDir FData;

private:
  TDeverirOptions FOptions;
  TAIAssistantOptions FAIOptions;
  TDataFolders FDataFolders;
  std::optional<TScopedEntry<decltype(LibStat::statCreateSettings)>> FCreate;
  std::optional<TScopedEntry<decltype(LibStat::statSetSettingsValue)>> FSetValue;
  std::optional<TScopedEntry<decltype(LibStat::statStart)>> FStart;
  std::optional<TScopedEntry<decltype(LibStat::statStop)>> FStop;
  std::optional<TScopedEntry<decltype(LibStat::statSendEvent)>> FEvent;
  std::optional<TScopedEntry<decltype(LibStat::statApplyLibrarySettings)>> FApplyLibrary;
  std::optional<TScopedEntry<decltype(LibStat::statApplyApplicationSettings)>> FApplyApplication;
};

TEST_F(UsageStatisticsTest, StartAndStopBracketTheLaunchAndQuitEvents)
{
  StartUsageStatistics();
  SendUsageEvent(u"Event:URIShareForm:CopyURI"_s);
  StopUsageStatistics();

  EXPECT_EQ(Record.Calls,
            QStringList({u"start"_s, u"event Event:App:Launch 0 0"_s, u"event Event:URIShareForm:CopyURI 0 0"_s,
                         u"event Event:App:QuitCompleted 0 0"_s, u"stop 0"_s}));
}

// The viewer's sessions come from the library: this run first as "Current", as JSON.
TEST_F(UsageStatisticsTest, TheUsageSessionsStartWithThisRun)
{
  const QList<TUsageJson> sessions = LoadUsageSessions();
  ASSERT_FALSE(sessions.isEmpty());
  EXPECT_EQ(sessions.front().Name, u"Current"_s);
  EXPECT_TRUE(QJsonDocument::fromJson(sessions.front().Json.toUtf8()).object().contains(u"events"_s));
}

TEST_F(UsageStatisticsTest, NothingReachesALibraryThatIsNotLoaded)
{
  UnloadLibStat();

  StartUsageStatistics();
  SendUsageEvent(u"Event:App:LaunchCompleted"_s);
  WriteUsageStatisticsSettings();
  StopUsageStatistics();

  EXPECT_TRUE(Record.Calls.isEmpty()) << Record.Calls.join(u", "_s).toStdString();
}

TEST_F(UsageStatisticsTest, TheLibrarySetGoesFirstAndTheApplicationSetAfterIt)
{
  WriteUsageStatisticsSettings();

  EXPECT_EQ(Record.Calls, QStringList({u"create 1"_s, u"library 1"_s, u"create 2"_s, u"application 2 1"_s}));
  EXPECT_EQ(ValueNames(LibrarySet()), QList<QByteArray>({"DBDir", "VerifyCACertificate", "UseProxy", "ProxyType",
                                                         "ProxyHost", "ProxyPort", "ProxyUserName", "ProxyPassword"}));
  EXPECT_EQ(ValueOf(LibrarySet(), "DBDir"), (DataFolders.DataFolder + u"/stats/"_s).toUtf8());
}

TEST_F(UsageStatisticsTest, TheApplicationSetNamesThisSystemAndBuild)
{
  WriteUsageStatisticsSettings();

  const TNamedValues expected = {
    {"OS:Platform", "Linux"},
    {"OS:Ver", GetOSVersionText().toUtf8()},
    {"OS:Arch", "x64"},
    {"App:Arch", "x64"},
    {"App:Name", "Deverir Dravent"},
    {"App:Product", "BI"},
    {"App:ProductLine", "Dravent"},
    {"App:Lite", "N"},
    {"App:Ver_Major", "3"},
    {"App:Ver_Minor", "0"},
    {"App:Ver_Release", "8"},
    {"App:Language", "EN"},
    {"Option:Language", "EN"},
    {"Option:DarkMode", "N"},
    {"Option:StartupStyle", "ObjectsTab"},
    {"Option:ShowAI", "Y"},
    {"Option:EnableAI", "N"},
  };
  EXPECT_EQ(ApplicationSet(), expected);
  EXPECT_FALSE(GetOSVersionText().isEmpty());
}

struct TProxyCase {
  const char* Name;
  bool UseProxy;
  CURLPROXYTYPE Type;
  QString Host;
  int32_t Port;
  QString UserName;
  bool VerifyCA;
  TNamedValues Expected;
};

void PrintTo(const TProxyCase& c, std::ostream* out) { *out << c.Name; }

class StatisticsProxyTest : public UsageStatisticsTest, public testing::WithParamInterface<TProxyCase> {};

TEST_P(StatisticsProxyTest, TheLibraryReachesTheNetworkAsTheOptionsSay)
{
  const TProxyCase& c = GetParam();
  DeverirOptions.DeverirUseProxy = c.UseProxy;
  DeverirOptions.DeverirProxyType = c.Type;
  DeverirOptions.DeverirProxyHost = c.Host;
  DeverirOptions.DeverirProxyPort = c.Port;
  DeverirOptions.DeverirProxyUsername = c.UserName;
  DeverirOptions.DeverirVerifyCA = c.VerifyCA;

  WriteUsageStatisticsSettings();

  for (const auto& [name, value] : c.Expected)
    EXPECT_EQ(ValueOf(LibrarySet(), name), value) << name.constData();
}

INSTANTIATE_TEST_SUITE_P(
  Proxies, StatisticsProxyTest,
  testing::Values(
    TProxyCase{"NoProxyStillSendsEveryValue",
               false,
               CURLPROXY_HTTP,
               QString(),
               0,
               QString(),
               true,
               {{"UseProxy", "N"},
                {"ProxyType", "HTTP"},
                {"ProxyHost", ""},
                {"ProxyPort", "0"},
                {"ProxyUserName", ""},
                {"VerifyCACertificate", "Y"}}},
    TProxyCase{"HttpProxy",
               true,
               CURLPROXY_HTTP,
               u"proxy.internal"_s,
               3128,
               u"ana"_s,
               false,
               {{"UseProxy", "Y"},
                {"ProxyType", "HTTP"},
                {"ProxyHost", "proxy.internal"},
                {"ProxyPort", "3128"},
                {"ProxyUserName", "ana"},
                {"VerifyCACertificate", "N"}}},
    TProxyCase{"Socks5Proxy",
               true,
               CURLPROXY_SOCKS5,
               u"socks.internal"_s,
               1080,
               u"jörg"_s,
               true,
               {{"ProxyType", "SOCKS5"}, {"ProxyPort", "1080"}, {"ProxyUserName", "j\xC3\xB6rg"}}},
    TProxyCase{"AnyOtherTypeIsSocks5", true, CURLPROXY_SOCKS4A, u"h"_s, 1, QString(), true, {{"ProxyType", "SOCKS5"}}},
    TProxyCase{
      "Http10IsNotTheFirstType", true, CURLPROXY_HTTP_1_0, u"h"_s, 1, QString(), true, {{"ProxyType", "SOCKS5"}}}),
  [](const testing::TestParamInfo<TProxyCase>& info) { return std::string(info.param.Name); });

TEST_F(UsageStatisticsTest, TheProxyPasswordGoesOnlyInTheCoreLibrarysEncipheredForm)
{
  const QString password = u"Geheim-ß-42"_s;
  DeverirOptions.DeverirUseProxy = true;
  DeverirOptions.DeverirProxyPassword = EncryptStoredString(password);

  WriteUsageStatisticsSettings();

  EXPECT_EQ(ValueOf(LibrarySet(), "ProxyPassword"), EngineEncryptedText(password));
  for (const TNamedValues& set : Record.Sets)
    for (const auto& [name, value] : set)
      EXPECT_FALSE(value.contains(password.toUtf8())) << name.constData();
}

struct TStatOptionCase {
  const char* Name;
  TDeverirTheme Theme;
  TLanguageID Language;
  int32_t StartupOption;
  TNamedValues Expected; // "<absent>" for a value that must not be sent
};

void PrintTo(const TStatOptionCase& c, std::ostream* out) { *out << c.Name; }

class StatisticsOptionTest : public UsageStatisticsTest, public testing::WithParamInterface<TStatOptionCase> {};

TEST_P(StatisticsOptionTest, TheReportedOptionsFollowTheLoadedOnes)
{
  const TStatOptionCase& c = GetParam();
  DeverirOptions.DeverirTheme = c.Theme;
  DeverirOptions.UILanguage = c.Language;
  DeverirOptions.StartupOption = c.StartupOption;

  WriteUsageStatisticsSettings();

  for (const auto& [name, value] : c.Expected)
    EXPECT_EQ(ValueOf(ApplicationSet(), name), value) << name.constData();
}

INSTANTIATE_TEST_SUITE_P(
  Options, StatisticsOptionTest,
  testing::Values(
    TStatOptionCase{"LightEnglishObjectsTab",
                    themeWindows,
                    1,
                    0,
                    {{"Option:DarkMode", "N"}, {"Option:Language", "EN"}, {"Option:StartupStyle", "ObjectsTab"}}},
    TStatOptionCase{"DarkGermanContinue",
                    themeDark,
                    6,
                    1,
                    {{"Option:DarkMode", "Y"},
                     {"Option:Language", "DE"},
                     {"App:Language", "EN"},
                     {"Option:StartupStyle", "Continue"}}},
    TStatOptionCase{
      "SpecificTabs", themeWindows, 4, 2, {{"Option:Language", "JP"}, {"Option:StartupStyle", "SpecificTabs"}}},
    TStatOptionCase{"UnknownStartupStyleIsLeftOut", themeWindows, 1, 3, {{"Option:StartupStyle", "<absent>"}}},
    TStatOptionCase{"NegativeStartupStyleIsLeftOut", themeWindows, 1, -1, {{"Option:StartupStyle", "<absent>"}}}),
  [](const testing::TestParamInfo<TStatOptionCase>& info) { return std::string(info.param.Name); });

struct TAICase {
  const char* Name;
  bool Show;
  bool Enable;
  QByteArray ShowAI;
  QByteArray EnableAI;
};

void PrintTo(const TAICase& c, std::ostream* out) { *out << c.Name; }

class StatisticsAISwitchTest : public UsageStatisticsTest, public testing::WithParamInterface<TAICase> {};

TEST_P(StatisticsAISwitchTest, TheAISwitchesAreReportedAsLoaded)
{
  AIAssistantOptions.AIAssistantShow = GetParam().Show;
  AIAssistantOptions.AIAssistantEnable = GetParam().Enable;

  WriteUsageStatisticsSettings();

  EXPECT_EQ(ValueOf(ApplicationSet(), "Option:ShowAI"), GetParam().ShowAI);
  EXPECT_EQ(ValueOf(ApplicationSet(), "Option:EnableAI"), GetParam().EnableAI);
}

INSTANTIATE_TEST_SUITE_P(Switches, StatisticsAISwitchTest,
                         testing::Values(TAICase{"ShownNotEnabled", true, false, "Y", "N"},
                                         TAICase{"EnabledNotShown", false, true, "N", "Y"},
                                         TAICase{"Both", true, true, "Y", "Y"},
                                         TAICase{"Neither", false, false, "N", "N"}),
                         [](const testing::TestParamInfo<TAICase>& info) { return std::string(info.param.Name); });

} // namespace
