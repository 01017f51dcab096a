/*
 * Holds the constant tables of connection types, their providers and vendors, and answers
 * questions about names, images, vendors and product families from them. A provider is identified
 * by the pair of type and number, since numbers restart for each type. Most lookups go through
 * FindProviderRow, which is strict, or ProviderRowOrPlain, which falls back to the type's provider
 * 0; which of the two a routine uses decides what an unknown number yields. Names follow the UI
 * language unless a routine asks for one language explicitly. The ObtainSupported routines filter
 * the lists through CCDeverir, which must exist by then.
 */
#include "model/ConnectionKinds.h"

#include "core/DeverirOptions.h"
#include "core/Localization.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// The language whose names the tables also give in their own script.
constexpr TLanguageID SimplifiedChineseLanguage = 3;

// One provider of one connection type; ConnType and Provider together form the key. "Closed" and
// "Opened" are the two states chosen by the opened argument of the image routines.
struct TProviderRow {
  TCCConnType ConnType;
  int32_t Provider;
  const char* Name;
  const char8_t* ChineseName; // nil: the same as the name
  TServiceVendor Vendor;
  const char* Image64Closed;
  const char* Image64Opened;
  int32_t ImageIndexClosed;
  int32_t ImageIndexOpened;
  const char* ImagePane; // the information pane's picture; nil: none
};

// One vendor. A nil ChineseName means the same as Name, and an ImageIndex of -1 means no image.
struct TVendorRow {
  TServiceVendor Vendor;
  const char* Name;
  const char8_t* ChineseName;
  int32_t ImageIndex;
};

// Searched from the top, so a pair may stand here once. Each type in this table needs a row with
// number 0, because ProviderRowOrPlain falls back to it. The numbers must also match the key
// positions in ConnectionChoiceKeys.cpp: (ccPGSQL, 2) is Redshift here and "spRedshift" there.
// Providers of one cloud may share the closed image and differ in the opened one, as Amazon's do
// with 24.
const TProviderRow ProviderRows[] = {
  {ccMYSQL, 0, "MySQL", nullptr, svOracle, "MYSQL_OFF_64", "MYSQL_ON_64", 332, 333, "INFO_PANE_CONN_MYSQL"},
  {ccMYSQL, 1, "Amazon RDS for MySQL", nullptr, svAWS, "AMAZON_OFF_64", "AMAZONRDS_MYSQL_ON_64", 24, 17,
   "INFO_PANE_CONN_AMAZON"},
  {ccMYSQL, 2, "Amazon Aurora for MySQL", nullptr, svAWS, "AMAZON_OFF_64", "AMAZON_AURORA_MYSQL_ON_64", 24, 21,
   "INFO_PANE_CONN_AMAZON"},
  {ccMYSQL, 3, "Google Cloud SQL for MySQL", nullptr, svGoogleCloud, "GOOGLE_CLOUD_OFF_64", "GOOGLE_CLOUD_MYSQL_ON_64",
   213, 212, "INFO_PANE_CONN_GOOGLE"},
  {ccMYSQL, 4, "Oracle MySQL Cloud Service", nullptr, svOracle, "ORACLE_CLOUD_OFF_64", "ORACLE_CLOUD_MYSQL_ON_64", 358,
   357, "INFO_PANE_CONN_ORACLE_CLOUD"},
  {ccMYSQL, 5, "Alibaba Cloud ApsaraDB RDS for MySQL", u8"阿里云 云数据库RDS MySQL 版", svAlibabaCloud,
   "ALIBABA_CLOUD_OFF_64", "ALIBABA_CLOUD_MYSQL_ON_64", 9, 10, "INFO_PANE_CONN_ALIBABA"},
  {ccMYSQL, 6, "Tencent Cloud TencentDB for MySQL", u8"腾讯云 云数据库 MySQL", svTencentCloud, "TENCENT_CLOUD_OFF_64",
   "TENCENT_CLOUD_MYSQL_ON_64", 475, 476, "INFO_PANE_CONN_TENCENT"},
  {ccMYSQL, 7, "Microsoft Azure Database for MySQL", nullptr, svMicrosoft, "MICROSOFT_AZURE_OFF_64",
   "MICROSOFT_AZURE_MYSQL_ON_64", 274, 273, "INFO_PANE_CONN_AZURE"},
  {ccMYSQL, 8, "Huawei Cloud RDS for MySQL", u8"华为云 云数据库 MySQL", svHuawei, "HUAWEI_CLOUD_OFF_64",
   "HUAWEI_CLOUD_MYSQL_ON_64", 222, 223, "INFO_PANE_CONN_HUAWEI"},
  {ccMYSQL, 9, "OceanBase Community Edition", u8"OceanBase 社区版", svOceanBase, "OCEANBASE_OFF_64", "OCEANBASE_ON_64",
   348, 349, "INFO_PANE_CONN_OCEANBASE"},
  {ccMYSQL, 10, "OceanBase Enterprise Edition (MySQL Mode)", u8"OceanBase 企业版 （MySQL 模式）", svOceanBase,
   "OCEANBASE_OFF_64", "OCEANBASE_ON_64", 348, 349, "INFO_PANE_CONN_OCEANBASE"},
  {ccMYSQL, 11, "Alibaba Cloud ApsaraDB for OceanBase (MySQL Mode)", u8"阿里云 云数据库 OceanBase 版 （MySQL 模式）",
   svAlibabaCloud, "ALIBABA_CLOUD_OFF_64", "ALIBABA_CLOUD_OCEANBASE_ON_64", 9, 11, "INFO_PANE_CONN_ALIBABA"},
  {ccMYSQL, 12, "Alibaba Cloud PolarDB for MySQL", u8"阿里云 云原生数据库PolarDB MySQL 版", svAlibabaCloud,
   "ALIBABA_CLOUD_OFF_64", "ALIBABA_CLOUD_MYSQL_ON_64", 9, 10, "INFO_PANE_CONN_ALIBABA"},
  {ccMYSQL, 13, "Alibaba Cloud PolarDB for Xscale", u8"阿里云 云原生数据库PolarDB 分布式版", svAlibabaCloud,
   "ALIBABA_CLOUD_OFF_64", "ALIBABA_CLOUD_MYSQL_ON_64", 9, 10, "INFO_PANE_CONN_ALIBABA"},
  {ccMYSQL, 14, "TiDB", nullptr, svPingCAP, "TIDB_OFF_64", "TIDB_ON_64", 480, 481, "INFO_PANE_CONN_TIDB"},
  {ccPGSQL, 0, "PostgreSQL", nullptr, svDefault, "POSTGRE_SQL_OFF_64", "POSTGRE_SQL_ON_64", 375, 376,
   "INFO_PANE_CONN_POSTGRESQL"},
  {ccPGSQL, 1, "Amazon RDS for PostgreSQL", nullptr, svAWS, "AMAZON_OFF_64", "AMAZONRDS_POSTGRE_SQL_ON_64", 24, 19,
   "INFO_PANE_CONN_AMAZON"},
  {ccPGSQL, 2, "Amazon Redshift", nullptr, svAWS, "AMAZON_OFF_64", "AMAZON_REDSHIFT_ON_64", 24, 26,
   "INFO_PANE_CONN_AMAZON"},
  {ccPGSQL, 3, "Amazon Aurora for PostgreSQL", nullptr, svAWS, "AMAZON_OFF_64", "AMAZON_AURORA_POSTGRE_SQL_ON_64", 24,
   22, "INFO_PANE_CONN_AMAZON"},
  {ccPGSQL, 4, "Alibaba Cloud ApsaraDB RDS for PostgreSQL", u8"阿里云 云数据库RDS PostgreSQL 版", svAlibabaCloud,
   "ALIBABA_CLOUD_OFF_64", "ALIBABA_CLOUD_POSTGRE_SQL_ON_64", 9, 12, "INFO_PANE_CONN_ALIBABA"},
  {ccPGSQL, 5, "Tencent Cloud TencentDB for PostgreSQL", u8"腾讯云 云数据库 PostgreSQL", svTencentCloud,
   "TENCENT_CLOUD_OFF_64", "TENCENT_CLOUD_POSTGRESQL_ON_64", 475, 477, "INFO_PANE_CONN_TENCENT"},
  {ccPGSQL, 6, "Microsoft Azure Database for PostgreSQL", nullptr, svMicrosoft, "MICROSOFT_AZURE_OFF_64",
   "MICROSOFT_AZURE_POSTGRESQL_ON_64", 274, 275, "INFO_PANE_CONN_AZURE"},
  {ccPGSQL, 7, "Google Cloud SQL for PostgreSQL", nullptr, svGoogleCloud, "GOOGLE_CLOUD_OFF_64",
   "GOOGLE_CLOUD_POSTGRESQL_ON_64", 213, 214, "INFO_PANE_CONN_GOOGLE"},
  {ccPGSQL, 8, "Huawei Cloud RDS for PostgreSQL", u8"华为云 云数据库 PostgreSQL", svHuawei, "HUAWEI_CLOUD_OFF_64",
   "HUAWEI_CLOUD_POSTGRESQL_ON_64", 222, 224, "INFO_PANE_CONN_HUAWEI"},
  {ccPGSQL, 9, "Huawei Cloud GaussDB Centralized", u8"华为云 云数据库 GaussDB主备版", svHuawei, "HUAWEI_CLOUD_OFF_64",
   "HUAWEI_CLOUD_GAUSSDB_ON_64", 222, 220, "INFO_PANE_CONN_HUAWEI"},
  {ccPGSQL, 10, "Huawei Cloud GaussDB Distributed", u8"华为云 云数据库 GaussDB分布式", svHuawei, "HUAWEI_CLOUD_OFF_64",
   "HUAWEI_CLOUD_GAUSSDB_ON_64", 222, 220, "INFO_PANE_CONN_HUAWEI"},
  {ccPGSQL, 11, "Alibaba Cloud PolarDB for PostgreSQL", u8"阿里云 云原生数据库PolarDB PostgreSQL 版", svAlibabaCloud,
   "ALIBABA_CLOUD_OFF_64", "ALIBABA_CLOUD_POSTGRE_SQL_ON_64", 9, 12, "INFO_PANE_CONN_ALIBABA"},
  {ccPGSQL, 12, "Huawei Cloud GaussDB(DWS)", u8"华为云 云数据仓库 GaussDB(DWS)", svHuawei, "HUAWEI_CLOUD_OFF_64",
   "HUAWEI_CLOUD_GAUSSDB_ON_64", 222, 220, "INFO_PANE_CONN_HUAWEI"},
  {ccPGSQL, 13, "openGauss", nullptr, svHuawei, "OPENGAUSS_OFF_64", "OPENGAUSS_ON_64", 353, 354,
   "INFO_PANE_CONN_OPENGAUSS"},
  {ccPGSQL, 14, "KingbaseES", nullptr, svKingbase, "KINGBASE_OFF_64", "KINGBASE_ON_64", 238, 239,
   "INFO_PANE_CONN_KINGBASE"},
  {ccPGSQL, 15, "Fujitsu Enterprise Postgres", nullptr, svFujitsu, "FUJITSU_OFF_64", "FUJITSU_ON_64", 206, 207,
   "INFO_PANE_CONN_FUJITSU"},
  {ccPGSQL, 16, "IvorySQL", nullptr, svHighGo, "IVORYSQL_OFF_64", "IVORYSQL_ON_64", 230, 231,
   "INFO_PANE_CONN_IVORYSQL"},
  {ccPGSQL, 17, "HighGo Database", u8"瀚高数据库", svHighGo, "HIGHGODB_OFF_64", "HIGHGODB_ON_64", 217, 218,
   "INFO_PANE_CONN_HIGHGODB"},
  {ccORA, 0, "Oracle", nullptr, svOracle, "ORACLE_OFF_64", "ORACLE_ON_64", 360, 361, "INFO_PANE_CONN_ORACLE"},
  {ccORA, 1, "Amazon RDS for Oracle", nullptr, svAWS, "AMAZON_OFF_64", "AMAZONRDS_ORACLE_ON_64", 24, 18,
   "INFO_PANE_CONN_AMAZON"},
  {ccORA, 2, "Oracle Database Cloud Services", nullptr, svOracle, "ORACLE_CLOUD_OFF_64", "ORACLE_CLOUD_ON_64", 358, 359,
   "INFO_PANE_CONN_ORACLE_CLOUD"},
  {ccORA, 3, "OceanBase Enterprise Edition (Oracle Mode)", u8"OceanBase 企业版 （Oracle 模式）", svOceanBase,
   "OCEANBASE_OFF_64", "OCEANBASE_ON_64", 348, 349, "INFO_PANE_CONN_OCEANBASE"},
  {ccORA, 4, "Alibaba Cloud ApsaraDB for OceanBase (Oracle Mode)", u8"阿里云 云数据库 OceanBase 版 （Oracle 模式）",
   svAlibabaCloud, "ALIBABA_CLOUD_OFF_64", "ALIBABA_CLOUD_OCEANBASE_ON_64", 9, 11, "INFO_PANE_CONN_ALIBABA"},
  {ccSQLITE, 0, "SQLite", nullptr, svDefault, "SQLITE_OFF_64", "SQLITE_ON_64", 449, 450, "INFO_PANE_CONN_SQLITE"},
  {ccMSSQL, 0, "SQL Server", nullptr, svMicrosoft, "SQL_SERVER_OFF_64", "SQL_SERVER_ON_64", 451, 452,
   "INFO_PANE_CONN_SQLSERVER"},
  {ccMSSQL, 1, "Amazon RDS for SQL Server", nullptr, svAWS, "AMAZON_OFF_64", "AMAZONRDS_SQL_SERVER_ON_64", 24, 20,
   "INFO_PANE_CONN_AMAZON"},
  {ccMSSQL, 2, "Microsoft Azure SQL Database", nullptr, svMicrosoft, "MICROSOFT_AZURE_OFF_64",
   "MICROSOFT_AZURE_SQL_SERVER_ON_64", 274, 277, "INFO_PANE_CONN_AZURE"},
  {ccMSSQL, 3, "Alibaba Cloud ApsaraDB RDS for SQL Server", u8"阿里云 云数据库RDS SQL Server 版", svAlibabaCloud,
   "ALIBABA_CLOUD_OFF_64", "ALIBABA_CLOUD_SQL_SERVER_ON_64", 9, 14, "INFO_PANE_CONN_ALIBABA"},
  {ccMSSQL, 4, "Tencent Cloud TencentDB for SQL Server", u8"腾讯云 云数据库 SQL Server", svTencentCloud,
   "TENCENT_CLOUD_OFF_64", "TENCENT_CLOUD_SQL_SERVER_ON_64", 475, 479, "INFO_PANE_CONN_TENCENT"},
  {ccMSSQL, 5, "Huawei Cloud RDS for SQL Server", u8"华为云 云数据库 SQL Server", svHuawei, "HUAWEI_CLOUD_OFF_64",
   "HUAWEI_CLOUD_SQL_SERVER_ON_64", 222, 226, "INFO_PANE_CONN_HUAWEI"},
  {ccMSSQL, 6, "Google Cloud SQL for SQL Server", nullptr, svGoogleCloud, "GOOGLE_CLOUD_OFF_64",
   "GOOGLE_CLOUD_SQL_SERVER_ON_64", 213, 216, "INFO_PANE_CONN_GOOGLE"},
  {ccMARIADB, 0, "MariaDB", nullptr, svDefault, "MARIADB_OFF_64", "MARIADB_ON_64", 266, 267, "INFO_PANE_CONN_MARIADB"},
  {ccMARIADB, 1, "Amazon RDS for MariaDB", nullptr, svAWS, "AMAZON_OFF_64", "AMAZONRDS_MARIADB_ON_64", 24, 16,
   "INFO_PANE_CONN_AMAZON"},
  {ccMARIADB, 2, "Tencent Cloud TencentDB for MariaDB", u8"腾讯云 云数据库 MariaDB", svTencentCloud,
   "TENCENT_CLOUD_OFF_64", "TENCENT_CLOUD_MARIADB_ON_64", 475, 473, "INFO_PANE_CONN_TENCENT"},
  {ccMARIADB, 3, "Microsoft Azure Database for MariaDB", nullptr, svMicrosoft, "MICROSOFT_AZURE_OFF_64",
   "MICROSOFT_AZURE_MARIADB_ON_64", 274, 271, "INFO_PANE_CONN_AZURE"},
  {ccODBC, 0, "ODBC", nullptr, svDefault, "ODBC_OFF_64", "ODBC_ON_64", 350, 351, nullptr},
  {ccMONGODB, 0, "MongoDB", nullptr, svDefault, "MONGODB_OFF_64", "MONGODB_ON_64", 322, 323, "INFO_PANE_CONN_MONGODB"},
  {ccMONGODB, 1, "MongoDB Atlas", nullptr, svMongoDBAtlas, "MONGODB_OFF_64", "MONGODB_ON_64", 322, 323,
   "INFO_PANE_CONN_MONGODB"},
  {ccMONGODB, 2, "Alibaba Cloud ApsaraDB for MongoDB", u8"阿里云 云数据库 MongoDB 版", svAlibabaCloud,
   "ALIBABA_CLOUD_OFF_64", "ALIBABA_CLOUD_MONGODB_ON_64", 9, 8, "INFO_PANE_CONN_ALIBABA"},
  {ccMONGODB, 3, "Tencent Cloud TencentDB for MongoDB", u8"腾讯云 云数据库 MongoDB", svTencentCloud,
   "TENCENT_CLOUD_OFF_64", "TENCENT_CLOUD_MONGODB_ON_64", 475, 474, "INFO_PANE_CONN_TENCENT"},
  {ccMONGODB, 4, "Huawei Cloud Document Database Service", u8"华为云 文档数据库服务 DDS", svHuawei,
   "HUAWEI_CLOUD_OFF_64", "HUAWEI_CLOUD_MONGODB_ON_64", 222, 221, "INFO_PANE_CONN_HUAWEI"},
  {ccMONGODB, 5, "Amazon DocumentDB", nullptr, svAWS, "AMAZON_OFF_64", "AMAZON_DOCUMENTDB_ON_64", 24, 23,
   "INFO_PANE_CONN_AMAZON"},
  {ccMONGODB, 6, "Azure Cosmos DB for MongoDB", nullptr, svMicrosoft, "MICROSOFT_AZURE_OFF_64",
   "MICROSOFT_AZURE_MONGODB_ON_64", 274, 272, "INFO_PANE_CONN_AZURE"},
  {ccREDIS, 0, "Redis", nullptr, svDefault, "REDIS_OFF_64", "REDIS_ON_64", 413, 414, "INFO_PANE_CONN_REDIS"},
  {ccREDIS, 1, "Amazon ElastiCache for Redis", nullptr, svAWS, "AMAZON_OFF_64", "AMAZON_REDIS_ON_64", 24, 25,
   "INFO_PANE_CONN_AMAZON"},
  {ccREDIS, 2, "Google Memorystore (Redis)", nullptr, svGoogleCloud, "GOOGLE_CLOUD_OFF_64", "GOOGLE_CLOUD_REDIS_ON_64",
   213, 215, "INFO_PANE_CONN_GOOGLE"},
  {ccREDIS, 3, "Microsoft Azure Cache for Redis", nullptr, svMicrosoft, "MICROSOFT_AZURE_OFF_64",
   "MICROSOFT_AZURE_REDIS_ON_64", 274, 276, "INFO_PANE_CONN_AZURE"},
  {ccREDIS, 4, "Redis Enterprise Cloud", nullptr, svRedisEnterpriseCloud, "REDIS_OFF_64", "REDIS_ON_64", 413, 414,
   "INFO_PANE_CONN_REDIS"},
  {ccREDIS, 5, "Alibaba Cloud ApsaraDB for Redis", u8"阿里云 云数据库 Redis 版", svAlibabaCloud, "ALIBABA_CLOUD_OFF_64",
   "ALIBABA_CLOUD_REDIS_ON_64", 9, 13, "INFO_PANE_CONN_ALIBABA"},
  {ccREDIS, 6, "Tencent Cloud TencentDB for Redis", u8"腾讯云 云数据库 Redis", svTencentCloud, "TENCENT_CLOUD_OFF_64",
   "TENCENT_CLOUD_REDIS_ON_64", 475, 478, "INFO_PANE_CONN_TENCENT"},
  {ccREDIS, 7, "Huawei Cloud Distributed Cache Service for Redis", u8"华为云 分布式缓存服务 Redis 版", svHuawei,
   "HUAWEI_CLOUD_OFF_64", "HUAWEI_CLOUD_REDIS_ON_64", 222, 225, "INFO_PANE_CONN_HUAWEI"},
  {ccREDIS, 8, "Microsoft Garnet", nullptr, svMicrosoft, "MICROSOFT_GARNET_OFF_64", "MICROSOFT_GARNET_ON_64", 278, 279,
   "INFO_PANE_CONN_GARNET"},
  {ccSNOWFLAKE, 0, "Snowflake", nullptr, svDefault, "SNOWFLAKE_OFF_64", "SNOWFLAKE_ON_64", 447, 448,
   "INFO_PANE_CONN_SNOWFLAKE"},
  {ccDAMENG, 0, "Dameng", u8"达梦", svDameng, "DAMENG_OFF_64", "DAMENG_ON_64", 132, 133, "INFO_PANE_CONN_DAMENG"},
};
// The svDefault row makes "no particular vendor" a known value with an empty name and no image, so
// name lookups give the same result for it as for a vendor without a row.
const TVendorRow VendorRows[] = {
  {svDefault, "", nullptr, -1},
  {svAWS, "AWS", nullptr, 188},
  {svFujitsu, "Fujitsu", nullptr, 190},
  {svGoogleCloud, "Google Cloud", nullptr, 191},
  {svMicrosoft, "Microsoft", nullptr, 196},
  {svMongoDBAtlas, "MongoDB Atlas", nullptr, 197},
  {svOracle, "Oracle", nullptr, 199},
  {svRedisEnterpriseCloud, "Redis Enterprise Cloud", nullptr, 201},
  {svAlibabaCloud, "Alibaba Cloud", u8"阿里云", 187},
  {svDameng, "Dameng", u8"达梦", 189},
  {svHighGo, "HighGo", u8"瀚高", 192},
  {svHuawei, "Huawei", u8"华为", 193},
  {svKingbase, "Kingbase", u8"电科金仓", 194},
  {svOceanBase, "OceanBase", nullptr, 198},
  {svPingCAP, "PingCAP", u8"平凯星辰", 200},
  {svTencentCloud, "Tencent Cloud", u8"腾讯云", 202},
};

// The order of these rows is the order in which providers are returned, grouped by vendor. Plain
// products, number 0, are left out except for Dameng, which is listed under its own vendor. The
// vendor is repeated from ProviderRows, so a new provider needs a row in both tables with the same
// vendor.
const TServiceProviderInfo ProviderListRows[] = {
  {ccMYSQL, 1, svAWS},
  {ccPGSQL, 1, svAWS},
  {ccMSSQL, 1, svAWS},
  {ccORA, 1, svAWS},
  {ccMARIADB, 1, svAWS},
  {ccMYSQL, 2, svAWS},
  {ccPGSQL, 3, svAWS},
  {ccPGSQL, 2, svAWS},
  {ccMONGODB, 5, svAWS},
  {ccREDIS, 1, svAWS},
  {ccPGSQL, 15, svFujitsu},
  {ccMYSQL, 3, svGoogleCloud},
  {ccPGSQL, 7, svGoogleCloud},
  {ccMSSQL, 6, svGoogleCloud},
  {ccREDIS, 2, svGoogleCloud},
  {ccMSSQL, 2, svMicrosoft},
  {ccMYSQL, 7, svMicrosoft},
  {ccPGSQL, 6, svMicrosoft},
  {ccMARIADB, 3, svMicrosoft},
  {ccMONGODB, 6, svMicrosoft},
  {ccREDIS, 3, svMicrosoft},
  {ccREDIS, 8, svMicrosoft},
  {ccMONGODB, 1, svMongoDBAtlas},
  {ccORA, 2, svOracle},
  {ccMYSQL, 4, svOracle},
  {ccREDIS, 4, svRedisEnterpriseCloud},
  {ccMYSQL, 5, svAlibabaCloud},
  {ccPGSQL, 4, svAlibabaCloud},
  {ccMSSQL, 3, svAlibabaCloud},
  {ccMONGODB, 2, svAlibabaCloud},
  {ccREDIS, 5, svAlibabaCloud},
  {ccMYSQL, 11, svAlibabaCloud},
  {ccORA, 4, svAlibabaCloud},
  {ccMYSQL, 12, svAlibabaCloud},
  {ccPGSQL, 11, svAlibabaCloud},
  {ccMYSQL, 13, svAlibabaCloud},
  {ccDAMENG, 0, svDameng},
  {ccPGSQL, 16, svHighGo},
  {ccPGSQL, 17, svHighGo},
  {ccPGSQL, 9, svHuawei},
  {ccPGSQL, 10, svHuawei},
  {ccPGSQL, 12, svHuawei},
  {ccMYSQL, 8, svHuawei},
  {ccPGSQL, 8, svHuawei},
  {ccMSSQL, 5, svHuawei},
  {ccMONGODB, 4, svHuawei},
  {ccREDIS, 7, svHuawei},
  {ccPGSQL, 13, svHuawei},
  {ccPGSQL, 14, svKingbase},
  {ccMYSQL, 9, svOceanBase},
  {ccMYSQL, 10, svOceanBase},
  {ccORA, 3, svOceanBase},
  {ccMYSQL, 14, svPingCAP},
  {ccMYSQL, 6, svTencentCloud},
  {ccPGSQL, 5, svTencentCloud},
  {ccMSSQL, 4, svTencentCloud},
  {ccMARIADB, 2, svTencentCloud},
  {ccMONGODB, 3, svTencentCloud},
  {ccREDIS, 6, svTencentCloud},
};

// Read from the options on each call, so names fetched after a language change come in the new
// language, while strings fetched earlier stay as they were.
bool UsesChineseNames() { return DeverirOptions.UILanguage == SimplifiedChineseLanguage; }

QString LocalizedName(const char* name, const char8_t* chinese)
{
  // Both conditions are needed: a nil Chinese name falls through to the common name even in a
  // Chinese UI. (ccMYSQL, 14) therefore reads "TiDB" in either language, while (ccDAMENG, 0)
  // changes to "达梦".
  if (chinese && UsesChineseNames())
    return QString::fromUtf8(reinterpret_cast<const char*>(chinese));
  return QString::fromUtf8(name);
}

// The result points into the constant table, so it stays valid for the whole run and must not be
// freed. Nil means that the pair is unknown.
const TProviderRow* FindProviderRow(TCCConnType type, int32_t provider)
{
  for (const TProviderRow& row : ProviderRows)
    if (row.ConnType == type && row.Provider == provider)
      return &row;
  return nullptr;
}

// The pair's row, else that of the type's plain product; nil for a type without one.
const TProviderRow* ProviderRowOrPlain(TCCConnType type, int32_t provider)
{
  // For example, (ccMYSQL, 99) has no row and gets the one for plain MySQL. ccUnknown,
  // ccConceptual and ccLogical have no rows at all, so they end with nil and callers must check
  // for it.
  const TProviderRow* row = FindProviderRow(type, provider);
  return row ? row : FindProviderRow(type, 0);
}

// The type has to be compared along with the number, because the same number means different
// products: 14 is TiDB under ccMYSQL and KingbaseES under ccPGSQL.
bool IsPair(TCCConnType type, int32_t provider, TCCConnType wanted, std::initializer_list<int32_t> providers)
{
  return type == wanted && std::find(providers.begin(), providers.end(), provider) != providers.end();
}

} // namespace

QList<TCCConnType> ConnTypeList()
{
  // The order carries over to ObtainSupportedConnTypes. ccUnknown and the model kinds ccConceptual
  // and ccLogical are left out, as they are not servers one can connect to.
  return {ccMYSQL, ccPGSQL, ccMSSQL, ccORA, ccSQLITE, ccMARIADB, ccMONGODB, ccREDIS, ccSNOWFLAKE, ccDAMENG, ccODBC};
}

QList<TServiceVendor> ServiceVendorList()
{
  QList<TServiceVendor> vendors;
  // Walks the numeric range of the enum, so the result follows enum order. A vendor added after
  // svTencentCloud would be skipped until this bound is moved, and a gap in the numbering would
  // yield a value that names no vendor.
  for (int32_t vendor = svAWS; vendor <= svTencentCloud; ++vendor)
    vendors.append(static_cast<TServiceVendor>(vendor));
  return vendors;
}

QList<TServiceProviderInfo> ServiceProviderList()
{
  return QList<TServiceProviderInfo>(std::begin(ProviderListRows), std::end(ProviderListRows));
}

// Names the server product rather than the service that hosts it: Amazon RDS for MySQL, (ccMYSQL,
// 1), gives plain "MySQL". The names are not localized. An unknown provider number gets the name
// of the type's plain product.
QString GetServerTypeName(TCCConnType type, int32_t provider)
{
  switch (type) {
  case ccUnknown:
    return u"N/A"_s;
  case ccMYSQL:
    // OceanBase covers numbers 9 to 11 and TiDB is 14. The rest, including the PolarDB numbers 12
    // and 13, report MySQL.
    return IsOceanBase(type, provider) ? u"OceanBase"_s : IsTiDB(type, provider) ? u"TiDB"_s : u"MySQL"_s;
  case ccPGSQL: {
    // Lists the PostgreSQL providers that go by a product name of their own; the hosted variants
    // are absent on purpose of the fallback below. Numbers 9, 10 and 12 are editions of one
    // product and share a name, while 13 keeps "openGauss" although IsGaussDBFamily includes it.
    static const std::pair<int32_t, const char*> products[] = {{2, "Redshift"},
                                                               {9, "GaussDB"},
                                                               {10, "GaussDB"},
                                                               {12, "GaussDB"},
                                                               {13, "openGauss"},
                                                               {14, "KingbaseES"},
                                                               {15, "Fujitsu Enterprise Postgres"},
                                                               {16, "IvorySQL"},
                                                               {17, "HighGo Database"}};
    for (const auto& [number, name] : products)
      if (number == provider)
        return QString::fromLatin1(name);
    return u"PostgreSQL"_s;
  }
  case ccORA:
    return IsOceanBase(type, provider) ? u"OceanBase"_s : u"Oracle"_s;
  case ccSQLITE:
    return u"SQLite"_s;
  case ccMSSQL:
    return u"SQL Server"_s;
  case ccMARIADB:
    return u"MariaDB"_s;
  case ccODBC:
    return u"ODBC"_s;
  case ccMONGODB:
    return u"MongoDB"_s;
  // The two model kinds have a name here but no provider row, so GetServiceProviderDisplayName
  // gives them no name.
  case ccConceptual:
    return u"Conceptual"_s;
  case ccLogical:
    return u"Logical"_s;
  case ccREDIS:
    return IsGarnet(type, provider) ? u"Garnet"_s : u"Redis"_s;
  case ccSNOWFLAKE:
    return u"Snowflake"_s;
  case ccDAMENG:
    return u"Dameng"_s;
  }
  // Reached by a type value that matches no case. This differs from ccUnknown, which gives "N/A".
  return QString();
}

// Provider 0 is in none of the special product lists, so this yields the plain name of the type,
// such as "PostgreSQL".
QString GetConnTypeName(TCCConnType type) { return GetServerTypeName(type, 0); }

QString GetServiceProviderDisplayName(TCCConnType type, int32_t provider, const QString& suffix)
{
  const TProviderRow* row = ProviderRowOrPlain(type, provider);
  // The suffix is appended even when there is no row, so for ccUnknown the result is the suffix
  // alone. An unknown number of a known type shows the plain product's name.
  return (row ? LocalizedName(row->Name, row->ChineseName) : QString()) + suffix;
}

int32_t GetFileTypeImageIndex(int32_t importType)
{
  // DBase, Text, CSV, Excel, XML, JSON, MS Access, ODBC, Paradox, Parquet.
  static constexpr int32_t Images[] = {178, 184, 176, 179, 185, 180, 181, 351, 177, 182};
  // The import type is the position in the array: 2, CSV, gives 176. The order and length must
  // stay in step with the names in GetFileTypeDisplayName, or a file type would show another
  // type's picture.
  return importType >= 0 && importType < int32_t(std::size(Images)) ? Images[importType] : -1;
}

QString GetFileTypeDisplayName(int32_t importType)
{
  // In TCMImportType order.
  static constexpr const char16_t* Names[] = {u"DBase file", u"Text file",          u"CSV file", u"Excel file",
                                              u"XML file",   u"JSON file",          u"MS Access database",
                                              u"ODBC",       u"Paradox file",       u"Parquet file"};
  // The table holds the English source texts, and translation happens on each call, after the
  // range check has kept a bad number from being used as an index.
  return importType >= 0 && importType < int32_t(std::size(Names)) ? Translate(QString::fromUtf16(Names[importType]))
                                                                    : QString();
}

int32_t GetServerImageIndex(TCCConnType type, int32_t provider, bool opened)
{
  // The model kinds have no provider rows, so without these two tests they would end at -1. They
  // have one image each, and the provider and opened arguments do not matter for them.
  if (type == ccConceptual)
    return 282;
  if (type == ccLogical)
    return 298;
  const TProviderRow* row = ProviderRowOrPlain(type, provider);
  if (!row)
    return -1;
  // For Redshift, (ccPGSQL, 2), this is 26 when opened and 24, the common Amazon image, when
  // closed.
  return opened ? row->ImageIndexOpened : row->ImageIndexClosed;
}

QString GetServerImage64Str(TCCConnType type, int32_t provider, bool opened)
{
  // Unlike GetServerImageIndex, there is no special case for the model kinds, so they get an empty
  // string here.
  const TProviderRow* row = ProviderRowOrPlain(type, provider);
  if (!row)
    return QString();
  return QString::fromLatin1(opened ? row->Image64Opened : row->Image64Closed);
}

QString GetServerImagePaneStr(TCCConnType type, int32_t provider)
{
  // Strict lookup: an unknown provider number gives an empty string instead of the plain product's
  // picture. ODBC has a row but no pane picture, so it gives an empty string as well.
  const TProviderRow* row = FindProviderRow(type, provider);
  return row && row->ImagePane ? QString::fromLatin1(row->ImagePane) : QString();
}

TServiceVendor ServiceProviderToVendor(TCCConnType type, int32_t provider)
{
  // Answers for Dameng whatever the number is, so (ccDAMENG, 5) still gives svDameng. For other
  // types an unknown number gives svDefault, as (ccMYSQL, 99) does.
  if (type == ccDAMENG)
    return svDameng;
  const TProviderRow* row = FindProviderRow(type, provider);
  return row ? row->Vendor : svDefault;
}

QString GetServiceVendorName(TServiceVendor vendor)
{
  // An empty result can mean either svDefault, whose row has an empty name, or a value without a
  // row; callers cannot tell the two apart.
  for (const TVendorRow& row : VendorRows)
    if (row.Vendor == vendor)
      return LocalizedName(row.Name, row.ChineseName);
  return QString();
}

QString GetServiceProviderEnglishName(TCCConnType type, int32_t provider)
{
  // Ignores the UI language, which lets the connection search match English names in a Chinese UI.
  // The lookup is strict, so an unknown pair adds no misleading plain name.
  const TProviderRow* row = FindProviderRow(type, provider);
  return row ? QString::fromUtf8(row->Name) : QString();
}

QString GetServiceProviderChineseName(TCCConnType type, int32_t provider)
{
  const TProviderRow* row = FindProviderRow(type, provider);
  if (!row)
    return QString();
  // Falls back to the English name, so the result is empty just for a pair without a row. A caller
  // that asks for both languages must expect the same text twice.
  return row->ChineseName ? QString::fromUtf8(reinterpret_cast<const char*>(row->ChineseName))
                          : QString::fromUtf8(row->Name);
}

QString GetServiceVendorEnglishName(TServiceVendor vendor)
{
  // Independent of the UI language, unlike GetServiceVendorName.
  for (const TVendorRow& row : VendorRows)
    if (row.Vendor == vendor)
      return QString::fromUtf8(row.Name);
  return QString();
}

QString GetServiceVendorChineseName(TServiceVendor vendor)
{
  // Same fallback as for providers: svOceanBase has no Chinese name and gives "OceanBase",
  // svHuawei gives "华为". For svDefault the fallback is itself empty.
  for (const TVendorRow& row : VendorRows)
    if (row.Vendor == vendor)
      return row.ChineseName ? QString::fromUtf8(reinterpret_cast<const char*>(row.ChineseName))
                             : QString::fromUtf8(row.Name);
  return QString();
}

int32_t GetServiceVendorImageIndex(TServiceVendor vendor)
{
  for (const TVendorRow& row : VendorRows)
    if (row.Vendor == vendor)
      return row.ImageIndex;
  // The same value that the svDefault row holds, so callers have one "no image" result to handle.
  return -1;
}

QList<TCCConnType> ObtainSupportedConnTypes(TCMAppFeatureConnUseCase useCase)
{
  QList<TCCConnType> types;
  for (const TCCConnType type : ConnTypeList())
    if (CCDeverir->connectionIsSupported(type, 0, useCase))
      types.append(type);
  return types;
}

QList<TServiceProviderInfo> ObtainSupportedServiceProviders(const QList<TCCConnType>& types,
                                                            const QList<TServiceVendor>& vendors,
                                                            TCMAppFeatureConnUseCase useCase)
{
  QList<TServiceProviderInfo> providers;
  for (const TServiceProviderInfo& info : ProviderListRows) {
    // An empty list means no restriction, not "nothing allowed". When both lists are given a row
    // must satisfy both: types {ccORA} with vendors {svAWS} leaves (ccORA, 1) alone. The rows that
    // pass keep the table's order.
    if ((!types.isEmpty() && !types.contains(info.ConnType)) ||
        (!vendors.isEmpty() && !vendors.contains(info.ServiceVendor)))
      continue;
    if (CCDeverir->connectionIsSupported(info.ConnType, info.ServiceProvider, useCase))
      providers.append(info);
  }
  return providers;
}

QList<TServiceVendor> ObtainSupportedServiceVendors(const QList<TCCConnType>& types, TCMAppFeatureConnUseCase useCase)
{
  QList<TServiceVendor> vendors;
  // Vendors form the outer loop so that the result follows the order of ServiceVendorList rather
  // than that of the provider rows. A vendor enters if at least one of its providers has a wanted
  // type and is supported. With types {ccDAMENG} just svDameng can appear; with {ccSQLITE} the
  // result is empty, since no provider row has that type.
  for (const TServiceVendor vendor : ServiceVendorList())
    for (const TServiceProviderInfo& info : ProviderListRows)
      if (info.ServiceVendor == vendor && (types.isEmpty() || types.contains(info.ConnType)) &&
          CCDeverir->connectionIsSupported(info.ConnType, info.ServiceProvider, useCase)) {
        vendors.append(vendor);
        // One supported provider is enough. Leaving the inner loop here keeps the vendor from
        // being added again for its next provider.
        break;
      }
  return vendors;
}

bool IsRedshift(TCCConnType type, int32_t provider) { return IsPair(type, provider, ccPGSQL, {2}); }
// Covers both the centralized and distributed editions, DWS and openGauss.
bool IsGaussDBFamily(TCCConnType type, int32_t provider) { return IsPair(type, provider, ccPGSQL, {9, 10, 12, 13}); }
bool IsKingbaseES(TCCConnType type, int32_t provider) { return IsPair(type, provider, ccPGSQL, {14}); }
bool IsFujitsuEnterprisePostgres(TCCConnType type, int32_t provider) { return IsPair(type, provider, ccPGSQL, {15}); }
bool IsIvorySQL(TCCConnType type, int32_t provider) { return IsPair(type, provider, ccPGSQL, {16}); }
// Number 17 alone; IvorySQL, 16, has the same vendor but its own test.
bool IsHighGo(TCCConnType type, int32_t provider) { return IsPair(type, provider, ccPGSQL, {17}); }

bool IsOceanBase(TCCConnType type, int32_t provider)
{
  // OceanBase appears under two types, one for each compatibility mode. The number lists are
  // separate because 3 and 4 under ccMYSQL are the Google and Oracle cloud services.
  return IsPair(type, provider, ccMYSQL, {9, 10, 11}) || IsPair(type, provider, ccORA, {3, 4});
}

bool IsTiDB(TCCConnType type, int32_t provider) { return IsPair(type, provider, ccMYSQL, {14}); }
bool IsGarnet(TCCConnType type, int32_t provider) { return IsPair(type, provider, ccREDIS, {8}); }

bool IsDistinctProductProvider(TCCConnType type, int32_t provider)
{
  // Decides whether ConnectionChoiceKeywords leaves out the type's own name. Fujitsu Enterprise
  // Postgres and IvorySQL have tests above but are not part of this list, so a search for
  // "PostgreSQL" still finds them. A provider added here stops being found by its type's name.
  return IsGarnet(type, provider) || IsGaussDBFamily(type, provider) || IsKingbaseES(type, provider) ||
         IsOceanBase(type, provider) || IsRedshift(type, provider) || IsTiDB(type, provider) ||
         IsHighGo(type, provider);
}
