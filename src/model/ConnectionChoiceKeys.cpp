/*
 * Translates connection kinds and provider numbers to text keys and back, and collects the search
 * words for a choice. Kind keys sit in one table of pairs that is scanned in either direction.
 * Provider keys sit in one array per kind, where the position of a key is the provider number, so
 * both directions agree by reading the same array through ProviderKeysOf. Kinds with a single
 * product bypass those arrays. The search words use none of these keys and are built from the
 * names that ConnectionKinds supplies.
 */
#include "model/ConnectionChoiceKeys.h"

#include <array>
#include <span>

using namespace Qt::StringLiterals;

namespace {

struct TKindKeyRow {
  TCCConnType Type;
  const char* Key;
};

// Both lookups stop at the first match, so a type or a key may stand here once. The row count is
// part of the array type and has to grow with a new row.
const std::array<TKindKeyRow, 11> KindKeys{{{ccMYSQL, "ctMYSQL"},
                                            {ccPGSQL, "ctPGSQL"},
                                            {ccORA, "ctORA"},
                                            {ccSQLITE, "ctSQLITE"},
                                            {ccMSSQL, "ctMSSQL"},
                                            {ccMARIADB, "ctMARIADB"},
                                            {ccODBC, "ctODBC"},
                                            {ccMONGODB, "ctMONGODB"},
                                            {ccREDIS, "ctREDIS"},
                                            {ccSNOWFLAKE, "ctSNOWFLAKE"},
                                            {ccDAMENG, "ctDAMENG"}}};

// The provider keys of each kind, by provider number.
const char* const MySqlProviderKeys[] = {"spDefault",
                                         "spRDS",
                                         "spAurora",
                                         "spGoogle",
                                         "spOracle",
                                         "spAliyunRDS",
                                         "spTencentCloudCDB",
                                         "spAzure",
                                         "spHuaweiCloudRDS",
                                         "spOceanBaseCommunity",
                                         "spOceanBaseEnterprise",
                                         "spAliyunOceanBase",
                                         "spAliyunPolarDB",
                                         "spAliyunPolarDBXscale",
                                         "spTiDB"};
// Position is the number, so new keys go at the end; an insertion would renumber those after it.
// Numbers and spellings differ between kinds: "spAurora" is 3 here and 2 for MySQL, and Google's
// key is "spGoogleCloud" here but "spGoogle" there.
const char* const PostgreSqlProviderKeys[] = {"spDefault",
                                              "spRDS",
                                              "spRedshift",
                                              "spAurora",
                                              "spAliyunRDS",
                                              "spTencentCloudCDB",
                                              "spAzure",
                                              "spGoogleCloud",
                                              "spHuaweiCloudRDS",
                                              "spHuaweiCloudGaussDB",
                                              "spHuaweiCloudGaussDBDistributed",
                                              "spAliyunPolarDB",
                                              "spHuaweiCloudGaussDBDWS",
                                              "spHuaweiOpenGauss",
                                              "spKingbaseES",
                                              "spFujitsuEnterprise",
                                              "spIvorySQL",
                                              "spHighGoDB"};
const char* const OracleProviderKeys[] = {"spDefault", "spRDS", "spOracle", "spOceanBaseEnterprise",
                                          "spAliyunOceanBase"};
const char* const SqlServerProviderKeys[] = {
  "spDefault", "spRDS", "spAzure", "spAliyunRDS", "spTencentCloudCDB", "spHuaweiCloudRDS", "spGoogleCloud"};
const char* const MariaDbProviderKeys[] = {"spDefault", "spRDS", "spTencentCloudCDB", "spAzure"};
const char* const MongoDbProviderKeys[] = {
  "spDefault",        "spMongoDBAtlas", "spAliyunMongoDB", "spTencentCloudMongoDB",
  "spHuaweiCloudDDS", "spDocumentDB",   "spAzureCosmosDB"};
const char* const RedisProviderKeys[] = {
  "spDefault",     "spElastiCache",       "spGoogleCloud",    "spAzure",          "spRedisEnterpriseCloud",
  "spAliyunRedis", "spTencentCloudRedis", "spHuaweiCloudDCS", "spMicrosoftGarnet"};

// Kinds that have only their own product.
bool HasSingleProduct(TCCConnType type)
{
  // These kinds have no key array, so callers must ask this before ProviderKeysOf, which would
  // give them an empty span.
  return type == ccSQLITE || type == ccODBC || type == ccSNOWFLAKE || type == ccDAMENG;
}

std::span<const char* const> ProviderKeysOf(TCCConnType type)
{
  // The span takes its length from the array, so adding a key to an array also widens the accepted
  // range of numbers.
  switch (type) {
  case ccMYSQL:
    return MySqlProviderKeys;
  case ccPGSQL:
    return PostgreSqlProviderKeys;
  case ccORA:
    return OracleProviderKeys;
  case ccMSSQL:
    return SqlServerProviderKeys;
  case ccMARIADB:
    return MariaDbProviderKeys;
  case ccMONGODB:
    return MongoDbProviderKeys;
  case ccREDIS:
    return RedisProviderKeys;
  default:
    return {};
  }
}

void AppendIfNotEmpty(QStringList& list, const QString& text)
{
  // Empty names do occur: the svDefault vendor has one, and so does a pair without a provider row.
  if (!text.isEmpty())
    list.append(text);
}

} // namespace

QString ConnTypeToKey(TCCConnType type)
{
  for (const TKindKeyRow& row : KindKeys)
    if (row.Type == type)
      return QString::fromLatin1(row.Key);
  return QString();
}

TCCConnType KeyToConnType(const QString& key)
{
  for (const TKindKeyRow& row : KindKeys)
    if (key == QLatin1StringView(row.Key))
      return row.Type;
  return ccUnknown;
}

QString ServiceProviderToKey(TCCConnType type, int32_t provider)
{
  if (HasSingleProduct(type))
    return u"spDefault"_s;
  const std::span<const char* const> keys = ProviderKeysOf(type);
  // For example, (ccPGSQL, 2) gives "spRedshift", while (ccMARIADB, 4) lies past the four keys and
  // gives an empty string.
  return provider >= 0 && size_t(provider) < keys.size() ? QString::fromLatin1(keys[size_t(provider)]) : QString();
}

int32_t KeyToServiceProvider(TCCConnType type, const QString& key)
{
  if (HasSingleProduct(type))
    return 0;
  const std::span<const char* const> keys = ProviderKeysOf(type);
  // The key is sought among its own kind's keys: "spAzure" is 3 for ccREDIS but 7 for ccMYSQL, and
  // "spTiDB" under ccPGSQL gives -1.
  for (size_t number = 0; number < keys.size(); ++number)
    if (key == QLatin1StringView(keys[number]))
      return int32_t(number);
  return -1;
}

QStringList ConnectionChoiceKeywords(TCCConnType type, int32_t provider, TServiceVendor vendor)
{
  // A distinct product must not be found by the name of the kind it connects as. TiDB, for
  // example, is stored under ccMYSQL, but its words leave out "MySQL".
  const bool distinct = IsDistinctProductProvider(type, provider);
  QStringList words;
  if (!distinct)
    AppendIfNotEmpty(words, GetConnTypeName(type));
  AppendIfNotEmpty(words, GetServiceProviderEnglishName(type, provider));
  // Where the provider has no Chinese name this returns the English one again, so "TiDB" enters
  // the list twice.
  AppendIfNotEmpty(words, GetServiceProviderChineseName(type, provider));
  // The provider table gives plain MySQL the vendor svOracle. Without this exception a search for
  // "Oracle" or "OCI" would also bring up plain MySQL.
  if (!(type == ccMYSQL && provider == 0)) {
    AppendIfNotEmpty(words, GetServiceVendorEnglishName(vendor));
    AppendIfNotEmpty(words, GetServiceVendorChineseName(vendor));
    switch (vendor) {
    case svAWS:
      words << u"Amazon Web Services"_s << u"AWS"_s;
      break;
    case svGoogleCloud:
      words << u"Google Cloud Platform"_s << u"GCP"_s;
      break;
    case svOracle:
      words << u"Oracle Cloud Infrastructure"_s << u"OCI"_s;
      break;
    case svAlibabaCloud:
      words << u"Aliyun"_s;
      break;
    default:
      break;
    }
  }
  // Amazon RDS for PostgreSQL gets this word and Redshift does not. Fujitsu Enterprise Postgres
  // and IvorySQL do not count as distinct, so they get it too.
  if (!distinct && type == ccPGSQL)
    words << u"PGSQL"_s;
  if (!distinct && type == ccMSSQL)
    words << u"MSSQL"_s;
  return words;
}
