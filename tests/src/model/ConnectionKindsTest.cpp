// Connection kinds and service providers: names, vendors and icons of the pairs, the products
// that stand apart from their base engine, and what a pair the tables do not know falls back to.
#include "model/ConnectionKinds.h"

#include "core/DeverirOptions.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Checks the tables that turn a connection kind and a provider number into names, vendors, icons
// and pictures, and those for import file types. The tests are mostly tables of expected values
// run through the lookup functions, with pairs the tables do not know placed beside ordinary ones.
// The last test also changes the global interface language, on which vendor names depend, and puts
// it back at the end. A provider number means something only together with its kind, so the
// lookups that take a provider are given both.
TEST(ConnectionKinds, PairsGiveTheirNamesVendorsAndIcons)
{
  struct TCase {
    TCCConnType Type;
    int32_t Provider;
    const char* Name;
    TServiceVendor Vendor;
    int32_t Closed, Opened;
    const char* Image64Opened;
  };
  // The opened icon cannot be worked out from the closed one: Google Cloud SQL for MySQL has 213
  // closed and 212 opened, and ccConceptual has 282 for both. Both numbers are therefore written
  // out for each pair.
  const TCase cases[] = {
    {ccMYSQL, 0, "MySQL", svOracle, 332, 333, "MYSQL_ON_64"},
    {ccMYSQL, 3, "Google Cloud SQL for MySQL", svGoogleCloud, 213, 212, "GOOGLE_CLOUD_MYSQL_ON_64"},
    {ccMONGODB, 1, "MongoDB Atlas", svMongoDBAtlas, 322, 323, "MONGODB_ON_64"},
    {ccREDIS, 4, "Redis Enterprise Cloud", svRedisEnterpriseCloud, 413, 414, "REDIS_ON_64"},
    {ccMSSQL, 0, "SQL Server", svMicrosoft, 451, 452, "SQL_SERVER_ON_64"},
    {ccDAMENG, 7, "Dameng", svDameng, 132, 133, "DAMENG_ON_64"},
    // A provider the tables do not know: the plain product, and no vendor.
    {ccMYSQL, 99, "MySQL", svDefault, 332, 333, "MYSQL_ON_64"},
    {ccSQLITE, 0, "SQLite", svDefault, 449, 450, "SQLITE_ON_64"},
    {ccUnknown, 0, "", svDefault, -1, -1, ""},
    {ccConceptual, 0, "", svDefault, 282, 282, ""},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(std::to_string(test.Type) + "/" + std::to_string(test.Provider));
    // The suffix is added even when the pair has no name, so ccUnknown gives just " (Pending)".
    EXPECT_EQ(GetServiceProviderDisplayName(test.Type, test.Provider, u" (Pending)"_s),
              QString::fromUtf8(test.Name) + u" (Pending)"_s);
    EXPECT_EQ(ServiceProviderToVendor(test.Type, test.Provider), test.Vendor);
    EXPECT_EQ(GetServerImageIndex(test.Type, test.Provider, false), test.Closed);
    EXPECT_EQ(GetServerImageIndex(test.Type, test.Provider, true), test.Opened);
    EXPECT_EQ(GetServerImage64Str(test.Type, test.Provider, true), QString::fromLatin1(test.Image64Opened));
  }
}

// Each import file type has its name and icon; a value outside the types has neither.
TEST(ConnectionKinds, ImportFileTypesGiveTheirNamesAndIcons)
{
  // The types run from 0 to 9; 10 and -1 lie just past either end and expect an empty name and
  // icon -1. Icon numbers do not follow the order of the types, as ODBC's 351 between 181 and 177
  // shows.
  const struct {
    int32_t Type;
    const char16_t* Name;
    int32_t Image;
  } cases[] = {{0, u"DBase file", 178},  {1, u"Text file", 184},          {2, u"CSV file", 176},
               {3, u"Excel file", 179},  {4, u"XML file", 185},           {5, u"JSON file", 180},
               {6, u"MS Access database", 181}, {7, u"ODBC", 351},         {8, u"Paradox file", 177},
               {9, u"Parquet file", 182}, {10, u"", -1},                  {-1, u"", -1}};
  for (const auto& test : cases) {
    EXPECT_EQ(GetFileTypeDisplayName(test.Type), QString::fromUtf16(test.Name)) << test.Type;
    EXPECT_EQ(GetFileTypeImageIndex(test.Type), test.Image) << test.Type;
  }
}

// The information pane pictures a connection by its provider: a cloud by its vendor, a product
// of its own by the product; a provider the kind does not list and ODBC show none.
TEST(ConnectionKinds, EachPairGivesItsInformationPanePicture)
{
  // The same number names different providers under different kinds: 13 is Alibaba for MySQL but
  // openGauss for PostgreSQL. Provider 99 gives an empty picture name here, whereas the name and
  // icon lookups fall back to plain MySQL for it.
  const struct {
    TCCConnType Type;
    int32_t Provider;
    const char* Pane;
  } cases[] = {
    {ccMYSQL, 0, "INFO_PANE_CONN_MYSQL"},
    {ccMYSQL, 4, "INFO_PANE_CONN_ORACLE_CLOUD"},
    {ccMYSQL, 13, "INFO_PANE_CONN_ALIBABA"},
    {ccMYSQL, 14, "INFO_PANE_CONN_TIDB"},
    {ccPGSQL, 0, "INFO_PANE_CONN_POSTGRESQL"},
    {ccPGSQL, 7, "INFO_PANE_CONN_GOOGLE"},
    {ccPGSQL, 12, "INFO_PANE_CONN_HUAWEI"},
    {ccPGSQL, 13, "INFO_PANE_CONN_OPENGAUSS"},
    {ccORA, 3, "INFO_PANE_CONN_OCEANBASE"},
    {ccMSSQL, 0, "INFO_PANE_CONN_SQLSERVER"},
    {ccMSSQL, 2, "INFO_PANE_CONN_AZURE"},
    {ccMARIADB, 2, "INFO_PANE_CONN_TENCENT"},
    {ccMONGODB, 1, "INFO_PANE_CONN_MONGODB"},
    {ccMONGODB, 5, "INFO_PANE_CONN_AMAZON"},
    {ccREDIS, 4, "INFO_PANE_CONN_REDIS"},
    {ccREDIS, 8, "INFO_PANE_CONN_GARNET"},
    {ccSQLITE, 0, "INFO_PANE_CONN_SQLITE"},
    {ccSNOWFLAKE, 0, "INFO_PANE_CONN_SNOWFLAKE"},
    {ccDAMENG, 0, "INFO_PANE_CONN_DAMENG"},
    {ccODBC, 0, ""},
    {ccMYSQL, 99, ""},
    {ccUnknown, 0, ""},
  };
  for (const auto& test : cases)
    EXPECT_EQ(GetServerImagePaneStr(test.Type, test.Provider), QString::fromLatin1(test.Pane))
      << test.Type << '/' << test.Provider;
}

TEST(ConnectionKinds, ProductsAndTheProvidersThatStandApart)
{
  struct TCase {
    TCCConnType Type;
    int32_t Provider;
    const char* Product;
    bool Distinct;
  };
  // A product name of its own does not make a provider distinct: IvorySQL and Fujitsu Enterprise
  // Postgres have one and still answer false. ccUnknown gives "N/A" here, although its display
  // name is empty.
  const TCase cases[] = {
    {ccPGSQL, 2, "Redshift", true},
    {ccPGSQL, 13, "openGauss", true},
    {ccPGSQL, 15, "Fujitsu Enterprise Postgres", false},
    {ccPGSQL, 16, "IvorySQL", false},
    {ccPGSQL, 17, "HighGo Database", true},
    {ccMYSQL, 10, "OceanBase", true},
    {ccORA, 4, "OceanBase", true},
    {ccMYSQL, 14, "TiDB", true},
    {ccREDIS, 8, "Garnet", true},
    {ccMYSQL, 1, "MySQL", false},
    {ccUnknown, 0, "N/A", false},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(std::to_string(test.Type) + "/" + std::to_string(test.Provider));
    EXPECT_EQ(GetServerTypeName(test.Type, test.Provider), QString::fromLatin1(test.Product));
    EXPECT_EQ(IsDistinctProductProvider(test.Type, test.Provider), test.Distinct);
  }
  // True for this pair even though IsDistinctProductProvider answers false for it.
  EXPECT_TRUE(IsIvorySQL(ccPGSQL, 16));
}

TEST(ConnectionKinds, ListsAndChineseNames)
{
  const QList<TServiceProviderInfo> providers = ServiceProviderList();
  // Fatal on a wrong size, because front and back below need a list that is not empty. Adding or
  // removing a provider means changing this count, and the two ends as well if the order moves.
  ASSERT_EQ(providers.size(), 59);
  EXPECT_EQ(providers.front(), (TServiceProviderInfo{ccMYSQL, 1, svAWS}));
  EXPECT_EQ(providers.back(), (TServiceProviderInfo{ccREDIS, 6, svTencentCloud}));
  // The vendor stored in each entry has to agree with the separate lookup by pair, so a change to
  // one must be made in the other.
  for (const TServiceProviderInfo& info : providers)
    EXPECT_EQ(ServiceProviderToVendor(info.ConnType, info.ServiceProvider), info.ServiceVendor)
      << info.ConnType << "/" << info.ServiceProvider;

  // The language is global to the process, so it is saved here and restored below. The checks in
  // between are EXPECTs, which carry on after a failure and so still reach the restore.
  const TLanguageID saved = DeverirOptions.UILanguage;
  DeverirOptions.UILanguage = 3;
  EXPECT_EQ(GetServiceVendorName(svHuawei), u"华为"_s);
  // Under language 3 the vendor's name is translated, but the product name MySQL stays as it is.
  EXPECT_EQ(GetServiceProviderDisplayName(ccMYSQL, 0, QString()), u"MySQL"_s);
  DeverirOptions.UILanguage = 1;
  EXPECT_EQ(GetServiceVendorName(svHuawei), u"Huawei"_s);
  DeverirOptions.UILanguage = saved;
  EXPECT_EQ(GetServiceVendorImageIndex(svDefault), -1);
}
