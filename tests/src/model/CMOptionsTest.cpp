// The options wrapper, the AI configuration wrapper and the cloud service's connectivity
// settings against the real stand-in: every published property written and read back by its
// number and kind, the list of AI configurations, and the cached copy of a configuration.
#include "model/CMAIAssistantConfig.h"
#include "model/CMOptions.h"
#include "model/CMQwsConnectivitySettings.h"

#include "store/EngineObjectStore.h"

#include "support/EngineObjectProperties.h"
#include "support/FacadeContext.h"
#include "support/QtPrinters.h"
#include "support/ScopedEntry.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Engine::TObjectList;
using Engine::TPropertyValue;

// Gives each test its own context and an options wrapper bound to the library's options object. No
// access is held when a test body starts, so each test opens the read or write access it needs in
// its own scope.
class CMOptionsTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    FOptions.FCCHandle = CCDeverir->getOptions();
    ASSERT_NE(FOptions.FCCHandle, 0u);
  }

  // Returns the handles in the order of creation, which the list tests compare against. Write
  // access is held only inside this call, so callers take their own for later changes.
  std::vector<TDeverirHandle> AddConfigs(int count)
  {
    std::vector<TDeverirHandle> configs;
    const TCMReadWriteAccess access(FOptions);
    for (int i = 0; i < count; ++i)
      configs.push_back(FOptions.addAIAssistantConfig());
    return configs;
  }

  // Declared before the wrapper, so the context is built first and outlives it.
  TFacadeContext FContext;
  TCMOptions FOptions;
};

// One published property: written through its setter, read back through its getter, and the
// value the object holds under its number.
struct TOptionCase {
  // Becomes part of the test's name, so it has to be unique and made of letters and digits, with
  // underscores as in the profile paths.
  const char* Label;
  int32_t Number;
  // Carries the kind along with the value, so comparing it checks both: an int32_t 49 is not the
  // same as an int64_t 49.
  TPropertyValue Value;
  // A std::function hides the property's own type, which lets cases for strings, integers and
  // booleans share one vector.
  std::function<void(TCMOptions&)> Set;
  std::function<TPropertyValue(TCMOptions&)> Get;
};

// GoogleTest finds this by argument-dependent lookup and prints the label of a failing case in
// place of the raw bytes of the struct.
void PrintTo(const TOptionCase& c, std::ostream* out) { *out << c.Label; }

// T is deduced from the setter, the getter and the value together, and all three must agree
// exactly. That is why the table writes int64_t(49): a plain 49 would deduce int against an
// int64_t setter and not compile.
template <class T>
TOptionCase Option(const char* label, int32_t number, void (TCMOptions::*set)(T), T (TCMOptions::*get)(), T value)
{
  // The lambdas capture by copy because they outlive this call; a reference to the label, value or
  // member pointers would dangle once the case is returned.
  return {label, number, value, [=](TCMOptions& o) { (o.*set)(value); },
          [=](TCMOptions& o) { return TPropertyValue((o.*get)()); }};
}

// Strings need their own overload: the setter takes const QString& while the getter returns
// QString, so the template above would deduce two different types for T and be rejected.
TOptionCase Option(const char* label, int32_t number, void (TCMOptions::*set)(const QString&),
                   QString (TCMOptions::*get)(), const QString& value)
{
  return {label, number, value, [=](TCMOptions& o) { (o.*set)(value); },
          [=](TCMOptions& o) { return TPropertyValue((o.*get)()); }};
}

using O = TCMOptions;

// Each value differs from the kind's default and from its neighbours, so a getter or setter
// that reaches another number shows.
std::vector<TOptionCase> OptionCases()
{
  // The large numbers guard the width of each property. RecordLimit at -9,000,000,000 does not fit
  // 32 bits, and the batch sizes above 5,000,000,000 exceed even an unsigned 32-bit value.
  // ProxyPort at 4,000,000,000 fits uint32_t but is beyond the int32_t limit of 2,147,483,647, so
  // a signed conversion would show. The numbers 24, 25 and 39 have no case in this table.
  return {
    Option("AIAssistantQueryPath", 0, &O::SetAIAssistantQueryPath, &O::GetAIAssistantQueryPath, u"/ai/queries"_s),
    Option("LogPath", 1, &O::SetLogPath, &O::GetLogPath, u"/logs/Größe 東京"_s),
    Option("OCIDLLPath", 2, &O::SetOCIDLLPath, &O::GetOCIDLLPath, u"/oracle/libclntsh.so"_s),
    Option("ProductLineProfilePath", 3, &O::SetProductLineProfilePath, &O::GetProductLineProfilePath, u"/pl"_s),
    Option("ProfilePath_MYSQL", 4, &O::SetProfilePath_MYSQL, &O::GetProfilePath_MYSQL, u"/p/4"_s),
    Option("ProfilePath_PGSQL", 5, &O::SetProfilePath_PGSQL, &O::GetProfilePath_PGSQL, u"/p/5"_s),
    Option("ProfilePath_ORA", 6, &O::SetProfilePath_ORA, &O::GetProfilePath_ORA, u"/p/6"_s),
    Option("ProfilePath_SQLITE", 7, &O::SetProfilePath_SQLITE, &O::GetProfilePath_SQLITE, u"/p/7"_s),
    Option("ProfilePath_MSSQL", 8, &O::SetProfilePath_MSSQL, &O::GetProfilePath_MSSQL, u"/p/8"_s),
    Option("ProfilePath_MARIADB", 9, &O::SetProfilePath_MARIADB, &O::GetProfilePath_MARIADB, u"/p/9"_s),
    Option("ProfilePath_MONGODB", 10, &O::SetProfilePath_MONGODB, &O::GetProfilePath_MONGODB, u"/p/10"_s),
    Option("ProfilePath_REDIS", 11, &O::SetProfilePath_REDIS, &O::GetProfilePath_REDIS, u"/p/11"_s),
    Option("ProfilePath_SNOWFLAKE", 12, &O::SetProfilePath_SNOWFLAKE, &O::GetProfilePath_SNOWFLAKE, u"/p/12"_s),
    Option("ProfilePath_DAMENG", 13, &O::SetProfilePath_DAMENG, &O::GetProfilePath_DAMENG, u"/p/13"_s),
    Option("SnippetPath", 14, &O::SetSnippetPath, &O::GetSnippetPath, u"/snippets"_s),
    Option("SQLPlusPath", 15, &O::SetSQLPlusPath, &O::GetSQLPlusPath, u"/t/sqlplus"_s),
    Option("MongoShellPath", 16, &O::SetMongoShellPath, &O::GetMongoShellPath, u"/t/mongosh"_s),
    Option("MongoDumpPath", 17, &O::SetMongoDumpPath, &O::GetMongoDumpPath, u"/t/mongodump"_s),
    Option("MongoExportPath", 18, &O::SetMongoExportPath, &O::GetMongoExportPath, u"/t/mongoexport"_s),
    Option("MongoRestorePath", 19, &O::SetMongoRestorePath, &O::GetMongoRestorePath, u"/t/mongorestore"_s),
    Option("MongoImportPath", 20, &O::SetMongoImportPath, &O::GetMongoImportPath, u"/t/mongoimport"_s),
    Option("SnowSQLPath", 21, &O::SetSnowSQLPath, &O::GetSnowSQLPath, u"/t/snowsql"_s),
    Option("DISQLPath", 22, &O::SetDISQLPath, &O::GetDISQLPath, u"/t/disql"_s),
    Option("RecordLimit", 23, &O::SetRecordLimit, &O::GetRecordLimit, int64_t(-9'000'000'000)),
    Option("AutoBeginTransaction", 26, &O::SetAutoBeginTransaction, &O::GetAutoBeginTransaction, true),
    Option("SyncCurrentRecord", 27, &O::SetSyncCurrentRecord, &O::GetSyncCurrentRecord, true),
    Option("DateTimeTimeZoneOffset", 28, &O::SetDateTimeTimeZoneOffset, &O::GetDateTimeTimeZoneOffset, u"+05:30"_s),
    Option("StartupOption", 29, &O::SetStartupOption, &O::GetStartupOption, int32_t(2)),
    Option("UseAutoSave", 30, &O::SetUseAutoSave, &O::GetUseAutoSave, true),
    Option("AutoSaveInterval", 31, &O::SetAutoSaveInterval, &O::GetAutoSaveInterval, int32_t(31)),
    Option("ShowHiddenItems", 32, &O::SetShowHiddenItems, &O::GetShowHiddenItems, true),
    Option("UseProxy", 33, &O::SetUseProxy, &O::GetUseProxy, true),
    Option("ProxyType", 34, &O::SetProxyType, &O::GetProxyType, int32_t(1)),
    Option("ProxyHost", 35, &O::SetProxyHost, &O::GetProxyHost, u"proxy.example"_s),
    Option("ProxyPort", 36, &O::SetProxyPort, &O::GetProxyPort, uint32_t(4'000'000'000u)),
    Option("ProxyUserName", 37, &O::SetProxyUserName, &O::GetProxyUserName, u"user"_s),
    Option("ProxyPassword", 38, &O::SetProxyPassword, &O::GetProxyPassword, u"pässwörd"_s),
    Option("VerifyCA", 40, &O::SetVerifyCA, &O::GetVerifyCA, true),
    Option("UseAutoSaveModel", 41, &O::SetUseAutoSaveModel, &O::GetUseAutoSaveModel, true),
    Option("AutoSaveModelInterval", 42, &O::SetAutoSaveModelInterval, &O::GetAutoSaveModelInterval, int32_t(42)),
    Option("UseAutoSaveCharts", 43, &O::SetUseAutoSaveCharts, &O::GetUseAutoSaveCharts, true),
    Option("AutoSaveChartsInterval", 44, &O::SetAutoSaveChartsInterval, &O::GetAutoSaveChartsInterval, int32_t(44)),
    Option("FilterSortTextMode", 45, &O::SetFilterSortTextMode, &O::GetFilterSortTextMode, true),
    Option("UseCodeCompletion", 46, &O::SetUseCodeCompletion, &O::GetUseCodeCompletion, true),
    Option("EnableHistoryLogging", 47, &O::SetEnableHistoryLogging, &O::GetEnableHistoryLogging, true),
    Option("EnableHistoryLogMaxBatchCount", 48, &O::SetEnableHistoryLogMaxBatchCount,
           &O::GetEnableHistoryLogMaxBatchCount, true),
    Option("HistoryLogMaxBatchCount", 49, &O::SetHistoryLogMaxBatchCount, &O::GetHistoryLogMaxBatchCount, int64_t(49)),
    Option("EnableHistoryLogMaxSizeForEachBatch", 50, &O::SetEnableHistoryLogMaxSizeForEachBatch,
           &O::GetEnableHistoryLogMaxSizeForEachBatch, true),
    Option("HistoryLogMaxSizeForEachBatch", 51, &O::SetHistoryLogMaxSizeForEachBatch,
           &O::GetHistoryLogMaxSizeForEachBatch, int64_t(5'100'000'000)),
    Option("EnableDiagnosticLogging", 52, &O::SetEnableDiagnosticLogging, &O::GetEnableDiagnosticLogging, true),
    Option("EnableDiagnosticLogMaxBatchCount", 53, &O::SetEnableDiagnosticLogMaxBatchCount,
           &O::GetEnableDiagnosticLogMaxBatchCount, true),
    Option("DiagnosticLogMaxBatchCount", 54, &O::SetDiagnosticLogMaxBatchCount, &O::GetDiagnosticLogMaxBatchCount,
           int64_t(54)),
    Option("EnableDiagnosticLogMaxSizeForEachBatch", 55, &O::SetEnableDiagnosticLogMaxSizeForEachBatch,
           &O::GetEnableDiagnosticLogMaxSizeForEachBatch, true),
    Option("DiagnosticLogMaxSizeForEachBatch", 56, &O::SetDiagnosticLogMaxSizeForEachBatch,
           &O::GetDiagnosticLogMaxSizeForEachBatch, int64_t(5'600'000'000)),
    Option("KeepActualRowCount", 57, &O::SetKeepActualRowCount, &O::GetKeepActualRowCount, true),
  };
}

// Joins the options fixture with a case as parameter, so each property runs as a separate test on
// a fresh fixture and cannot see values left by another.
class CMOptionsProperty : public CMOptionsTest, public testing::WithParamInterface<TOptionCase> {};

// Three steps: write through the setter, look at the stored value by number, then read through the
// getter. The inner scope ends the write access before the other two.
TEST_P(CMOptionsProperty, RoundTripsUnderItsNumberAndKind)
{
  const TOptionCase& c = GetParam();
  {
    const TCMReadWriteAccess access(FOptions);
    c.Set(FOptions);
  }
  // Reads the object without the wrapper's getter. A setter and getter that shared the same wrong
  // number would agree with each other and pass the round trip, but fail here.
  EXPECT_EQ(Properties(FOptions.FCCHandle)[c.Number], c.Value);
  const TCMReadAccess access(FOptions);
  EXPECT_EQ(c.Get(FOptions), c.Value);
}

// The last argument names each test after its label, so a failure reads as the property and not as
// an index.
INSTANTIATE_TEST_SUITE_P(Published, CMOptionsProperty, testing::ValuesIn(OptionCases()),
                         [](const testing::TestParamInfo<TOptionCase>& info) { return info.param.Label; });

TEST_F(CMOptionsTest, TheAskAILanguageIsWrittenAsAnInteger)
{
  {
    const TCMReadWriteAccess access(FOptions);
    FOptions.SetAIAssistantAskAILanguage(4);
  }
  // The explicit int32_t matters: the comparison fails if the value 4 is stored under any other
  // kind.
  EXPECT_EQ(Properties(FOptions.FCCHandle)[TCMOptions::AIAssistantAskAILanguage], TPropertyValue(int32_t(4)));
}

TEST_F(CMOptionsTest, ConfigurationsAreAppendedInOrderAndReadByIndex)
{
  const std::vector<TDeverirHandle> configs = AddConfigs(3);
  // Despite its name, this number holds the list of handles itself; GetAIAssistantConfigCount
  // returns how many there are. Comparing whole lists checks order as well as content.
  EXPECT_EQ(Properties(FOptions.FCCHandle)[TCMOptions::AIAssistantConfigCount],
            TPropertyValue(TObjectList(configs.begin(), configs.end())));

  const TCMReadAccess access(FOptions);
  // Fatal, so the loop does not read indexes that a shorter list would lack.
  ASSERT_EQ(FOptions.GetAIAssistantConfigCount(), 3u);
  for (int64_t i = 0; i < 3; ++i)
    EXPECT_EQ(FOptions.GetAIAssistantConfig(i), configs[std::size_t(i)]);
  // The middle configuration is read directly from the store to show that adding one also makes an
  // object of the right type whose parent is the options object.
  const std::optional<Engine::TObjectContents> config = Engine::ReadObjectContents(configs[1]);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->Type, int32_t(TCMObjectType::AIAssistantConfig));
  EXPECT_EQ(config->Parent, FOptions.FCCHandle);
}

// Removes the middle one of three, so both the entry before it and the entry after it have to
// survive in order.
TEST_F(CMOptionsTest, RemovingOneConfigurationLeavesTheOthers)
{
  const std::vector<TDeverirHandle> configs = AddConfigs(3);
  {
    const TCMReadWriteAccess access(FOptions);
    FOptions.removeAIAssistantConfig(configs[1]);
  }
  EXPECT_EQ(Properties(FOptions.FCCHandle)[TCMOptions::AIAssistantConfigCount],
            TPropertyValue(TObjectList{configs[0], configs[2]}));
  // The object itself is gone, not only its entry in the list.
  EXPECT_FALSE(Engine::ReadObjectContents(configs[1]));
}

TEST_F(CMOptionsTest, RemovingAHandleNotInTheListChangesNothing)
{
  // Two are added so that one remains: after the first removal the list is {configs[1]}, and the
  // three calls that follow must leave it that way.
  const std::vector<TDeverirHandle> configs = AddConfigs(2);
  {
    const TCMReadWriteAccess access(FOptions);
    FOptions.removeAIAssistantConfig(configs[0]);
    FOptions.removeAIAssistantConfig(configs[0]); // stale by now
    // The options handle names a live object that is not in the list. A removal that deleted
    // whatever handle it was given would destroy the options, which the last check of this test
    // would show.
    FOptions.removeAIAssistantConfig(FOptions.FCCHandle);
    FOptions.removeAIAssistantConfig(0);
  }
  EXPECT_EQ(Properties(FOptions.FCCHandle)[TCMOptions::AIAssistantConfigCount],
            TPropertyValue(TObjectList{configs[1]}));
  EXPECT_TRUE(Engine::ReadObjectContents(FOptions.FCCHandle));
}

TEST_F(CMOptionsTest, RemovingAllConfigurationsEmptiesTheList)
{
  const std::vector<TDeverirHandle> configs = AddConfigs(2);
  {
    const TCMReadWriteAccess access(FOptions);
    FOptions.removeAllAIAssistantConfigs();
    // Read while the write access is still open, so the change must be visible at once and not
    // only after the scope ends.
    EXPECT_EQ(FOptions.GetAIAssistantConfigCount(), 0u);
  }
  EXPECT_EQ(Properties(FOptions.FCCHandle)[TCMOptions::AIAssistantConfigCount], TPropertyValue(TObjectList()));
  // Each configuration object must be gone as well, since an empty list alone would not show that
  // they were deleted.
  for (const TDeverirHandle config : configs)
    EXPECT_FALSE(Engine::ReadObjectContents(config));
}

TEST(CMAIAssistantConfigTest, ANewConfigurationHoldsEveryDefault)
{
  // Needs neither a context nor a handle, because only the wrapper's own cached fields are read.
  const TCMAIAssistantConfig config;
  EXPECT_EQ(config.FCCHandle, 0u);
  EXPECT_TRUE(config.FUUID_Cache.isEmpty());
  EXPECT_TRUE(config.FName_Cache.isEmpty());
  EXPECT_FALSE(config.FIsHidden_Cache);
  EXPECT_EQ(config.FProvider_Cache, AIAssistantProviderUnknown);
  EXPECT_TRUE(config.FAPIHost_Cache.isEmpty());
  EXPECT_TRUE(config.FAPIKey_Cache.isEmpty());
  EXPECT_TRUE(config.FModel_Cache.isEmpty());
  // The defaults that are not empty, zero or false: 1024 tokens, and temperature switched on with
  // 1.0. The round-trip test below picks other values for these so that a field left untouched is
  // noticed.
  EXPECT_EQ(config.FMaxTokens_Cache, 1024);
  EXPECT_TRUE(config.FUseTemperature_Cache);
  EXPECT_EQ(config.FTemperature_Cache, 1.0);
  EXPECT_TRUE(config.FUserInstructions_Cache.isEmpty());
}

// A configuration written from one wrapper's caches and fetched into another's arrives whole:
// every field under its own number and kind.
TEST_F(CMOptionsTest, AConfigurationsCachesRoundTripThroughTheLibrary)
{
  TCMAIAssistantConfig written;
  // The handle has to be set before an access object is built from this wrapper. AddConfigs has
  // already given up its own access by the time it returns.
  written.FCCHandle = AddConfigs(1).front();
  written.FUUID_Cache = u"0b7c-uuid"_s;
  written.FName_Cache = u"Mein Modell 東京"_s;
  written.FIsHidden_Cache = true;
  written.FProvider_Cache = AIAssistantProviderLMStudio;
  written.FAPIHost_Cache = u"http://127.0.0.1:1234"_s;
  written.FAPIKey_Cache = u"sk-key"_s;
  written.FModel_Cache = u"model-7"_s;
  // 4096, false and 0.25 each differ from the defaults 1024, true and 1.0. 0.25 is also exact in
  // binary, so plain equality is enough after the round trip.
  written.FMaxTokens_Cache = 4096;
  written.FUseTemperature_Cache = false;
  written.FTemperature_Cache = 0.25;
  written.FUserInstructions_Cache = u"Answer briefly."_s;
  {
    // Assigning the caches above changes only the wrapper's members; these setters carry the
    // values to the object, one property each.
    const TCMReadWriteAccess access(written);
    written.SetUUID(written.FUUID_Cache);
    written.SetName(written.FName_Cache);
    written.SetIsHidden(written.FIsHidden_Cache);
    written.SetProvider(written.FProvider_Cache);
    written.SetAPIHost(written.FAPIHost_Cache);
    written.SetAPIKey(written.FAPIKey_Cache);
    written.SetModel(written.FModel_Cache);
    written.SetMaxTokens(written.FMaxTokens_Cache);
    written.SetUseTemperature(written.FUseTemperature_Cache);
    written.SetTemperature(written.FTemperature_Cache);
    written.SetUserInstructions(written.FUserInstructions_Cache);
  }
  // The property numbers are written out and not taken from the wrapper's constants, so a change
  // in the numbering fails here. The provider is also fixed, as the int32_t 11 behind
  // AIAssistantProviderLMStudio.
  const std::map<int32_t, TPropertyValue> expected{{0, u"0b7c-uuid"_s},
                                                   {1, u"Mein Modell 東京"_s},
                                                   {2, true},
                                                   {3, int32_t(11)},
                                                   {4, u"http://127.0.0.1:1234"_s},
                                                   {5, u"sk-key"_s},
                                                   {6, u"model-7"_s},
                                                   {7, int32_t(4096)},
                                                   {8, false},
                                                   {9, 0.25},
                                                   {10, u"Answer briefly."_s}};
  // Compares the whole map, so a missing property, an additional one or one of another kind fails,
  // not just a wrong value.
  EXPECT_EQ(Properties(written.FCCHandle), expected);

  // A second wrapper that shares only the handle. Its caches start at their defaults, so whatever
  // matches below was brought in by fetchProperties.
  TCMAIAssistantConfig fetched;
  fetched.FCCHandle = written.FCCHandle;
  {
    const TCMReadAccess access(fetched);
    fetched.fetchProperties();
  }
  EXPECT_EQ(fetched.FUUID_Cache, written.FUUID_Cache);
  EXPECT_EQ(fetched.FName_Cache, written.FName_Cache);
  EXPECT_EQ(fetched.FIsHidden_Cache, written.FIsHidden_Cache);
  // Stored as an integer and compared here as the enumeration, so the conversion has to work in
  // both directions.
  EXPECT_EQ(fetched.FProvider_Cache, written.FProvider_Cache);
  EXPECT_EQ(fetched.FAPIHost_Cache, written.FAPIHost_Cache);
  EXPECT_EQ(fetched.FAPIKey_Cache, written.FAPIKey_Cache);
  EXPECT_EQ(fetched.FModel_Cache, written.FModel_Cache);
  EXPECT_EQ(fetched.FMaxTokens_Cache, written.FMaxTokens_Cache);
  EXPECT_EQ(fetched.FUseTemperature_Cache, written.FUseTemperature_Cache);
  EXPECT_EQ(fetched.FTemperature_Cache, written.FTemperature_Cache);
  EXPECT_EQ(fetched.FUserInstructions_Cache, written.FUserInstructions_Cache);
}

// Which string write each setter of the connectivity settings reaches.
struct TStringWrites {
  static inline std::vector<int32_t> Plain;
  static inline std::vector<int32_t> Enciphered;
  // Holds copies of the text, so the checks do not depend on the caller's buffer after the write
  // returns.
  static inline std::vector<std::string> EncipheredTexts;
};

TEST(CMQwsConnectivitySettingsTest, TheProxyPasswordTakesOnlyTheEncipheringWrite)
{
  // Declared before the two replaced entries, so it is destroyed after them.
  const TFacadeContext context;
  TStringWrites::Plain.clear();
  TStringWrites::Enciphered.clear();
  TStringWrites::EncipheredTexts.clear();
  // The unary plus turns the captureless lambda into a function pointer. The replacement only
  // records the property number and writes nothing to the library.
  const TScopedEntry plain(
    LibCC::writeString,
    +[](TDeverirHandle, int32_t property, const char*, int64_t) { TStringWrites::Plain.push_back(property); });
  // This write takes two handles before the property number where the plain one takes a single
  // handle. The replacement ignores both handles and the length, and copies the text up to its
  // terminating zero.
  const TScopedEntry enciphered(
    LibCC::writeEncryptedString, +[](TDeverirHandle, TDeverirHandle, int32_t property, const char* value, int64_t) {
      TStringWrites::Enciphered.push_back(property);
      TStringWrites::EncipheredTexts.emplace_back(value);
    });

  // No handle is assigned: both replacements ignore the handles they receive, so the setters can
  // run without a real settings object.
  TCMQwsConnectivitySettings settings;
  {
    const TCMReadWriteAccess access(settings);
    // The password is written first, then the host and the user name; the order in which the last
    // two are recorded is checked below.
    settings.SetProxyPassword(u"pässwörd"_s);
    settings.SetProxyHost(u"proxy"_s);
    settings.SetProxyUserName(u"user"_s);
  }

  EXPECT_EQ(TStringWrites::Enciphered, std::vector<int32_t>{TCMQwsConnectivitySettings::ProxyPassword});
  // The text arrives here still readable and with its umlauts intact, so the setter passes on the
  // converted string and leaves the enciphering to the library call.
  EXPECT_EQ(TStringWrites::EncipheredTexts, std::vector<std::string>{"pässwörd"});
  // Exactly two entries, host then user name. The password's number would appear as a third if its
  // setter also made the plain write.
  EXPECT_EQ(TStringWrites::Plain,
            (std::vector<int32_t>{TCMQwsConnectivitySettings::ProxyHost, TCMQwsConnectivitySettings::ProxyUserName}));
}

} // namespace
