// The stored keys of connection choices both ways and the words the picker's search matches.
#include "model/ConnectionChoiceKeys.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the stored text keys of connection kinds and service providers in both directions, and
// the words by which a connection choice is searched. The first test turns kinds and providers
// into keys and back, then settles the uneven cases from a table. The second compares whole
// keyword lists, so order and repeats count as well.
TEST(ConnectionChoiceKeys, KindAndProviderKeysGoBothWays)
{
  for (const TCCConnType type : ConnTypeList()) {
    EXPECT_EQ(KeyToConnType(ConnTypeToKey(type)), type) << ConnTypeToKey(type).toStdString();
    // Numbers without a key give an empty string, and spDefault can stand for several numbers
    // (ODBC gives it for provider 5), so neither can be expected to lead back to the same
    // provider.
    for (int32_t provider = 0; provider < 20; ++provider) {
      const QString key = ServiceProviderToKey(type, provider);
      if (!key.isEmpty() && key != u"spDefault"_s)
        EXPECT_EQ(KeyToServiceProvider(type, key), provider) << key.toStdString();
    }
  }
  struct TCase {
    TCCConnType Type;
    QString Key;
    int32_t Provider;
  };
  // A provider key has meaning only beside its kind: spAzure is 7 for MySQL, 6 for PostgreSQL and
  // 2 for SQL Server. A key the kind does not know gives -1 for PostgreSQL but 0 for SQLite.
  const TCase cases[] = {
    {ccMYSQL, u"spAzure"_s, 7},      {ccPGSQL, u"spAzure"_s, 6},           {ccMSSQL, u"spAzure"_s, 2},
    {ccPGSQL, u"spTiDB"_s, -1},      {ccSQLITE, u"spWhatever"_s, 0},       {ccDAMENG, QString(), 0},
    {ccUnknown, u"spDefault"_s, -1}, {ccREDIS, u"spMicrosoftGarnet"_s, 8},
  };
  for (const TCase& item : cases)
    EXPECT_EQ(KeyToServiceProvider(item.Type, item.Key), item.Provider) << item.Key.toStdString();
  EXPECT_EQ(KeyToConnType(u"ctODBC"_s), ccODBC);
  // Lower case is not accepted as a kind key.
  EXPECT_EQ(KeyToConnType(u"ctmysql"_s), ccUnknown);
  EXPECT_EQ(ServiceProviderToKey(ccPGSQL, 18), QString());
  EXPECT_EQ(ServiceProviderToKey(ccODBC, 5), u"spDefault"_s);
  EXPECT_EQ(ConnTypeToKey(ccConceptual), QString());
}

TEST(ConnectionChoiceKeys, KeywordsFollowKindProviderAndVendor)
{
  struct TCase {
    TCCConnType Type;
    int32_t Provider;
    QStringList Words;
  };
  // Repeats are part of the expected result: PostgreSQL with provider 1 yields AWS three times.
  const TCase cases[] = {
    {ccPGSQL,
     1,
     {u"PostgreSQL"_s, u"Amazon RDS for PostgreSQL"_s, u"Amazon RDS for PostgreSQL"_s, u"AWS"_s, u"AWS"_s,
      u"Amazon Web Services"_s, u"AWS"_s, u"PGSQL"_s}},
    // A product of its own leaves the kind's name out.
    {ccMYSQL, 14, {u"TiDB"_s, u"TiDB"_s, u"PingCAP"_s, u"平凯星辰"_s}},
    // The plain MySQL tile is not found by its vendor.
    {ccMYSQL, 0, {u"MySQL"_s, u"MySQL"_s, u"MySQL"_s}},
    {ccMSSQL, 0, {u"SQL Server"_s, u"SQL Server"_s, u"SQL Server"_s, u"Microsoft"_s, u"Microsoft"_s, u"MSSQL"_s}},
  };
  for (const TCase& item : cases)
    EXPECT_EQ(ConnectionChoiceKeywords(item.Type, item.Provider, ServiceProviderToVendor(item.Type, item.Provider)),
              item.Words)
      << GetServiceProviderEnglishName(item.Type, item.Provider).toStdString();
}

} // namespace
