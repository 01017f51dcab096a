#include "pipeline/OfficialDocLinks.h"

#include <QByteArrayView>
#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// The version groups the table's pages name.
constexpr const char* DocMySQL = "MYSQL_41 MYSQL_50 MYSQL_51 MYSQL_54 MYSQL_55 MYSQL_56";
constexpr const char* DocMySQLFrom50 = "MYSQL_50 MYSQL_51 MYSQL_54 MYSQL_55 MYSQL_56";
constexpr const char* DocPostgreSQL =
  "PGSQL_73 PGSQL_74 PGSQL_80 PGSQL_81 PGSQL_82 PGSQL_83 PGSQL_84 PGSQL_90 PGSQL_91 PGSQL_92 PGSQL_93 PGSQL_94";
constexpr const char* DocPostgreSQLFrom80 =
  "PGSQL_80 PGSQL_81 PGSQL_82 PGSQL_83 PGSQL_84 PGSQL_90 PGSQL_91 PGSQL_92 PGSQL_93 PGSQL_94";
constexpr const char* DocOracle = "ORA_80 ORA_81 ORA_90 ORA_92 ORA_101 ORA_102 ORA_111 ORA_112";
constexpr const char* DocOracleFrom92 = "ORA_92 ORA_101 ORA_102 ORA_111 ORA_112";
constexpr const char* DocSQLServer = "MSSQL_80 MSSQL_90 MSSQL_100 MSSQL_105 MSSQL_110";
constexpr const char* DocSQLServerFrom90 = "MSSQL_90 MSSQL_100 MSSQL_105 MSSQL_110";
constexpr const char* DocSQLServerAndAzure = "MSSQL_80 MSSQL_90 MSSQL_100 MSSQL_105 MSSQL_110 MSSQL_AZURE_1025";
constexpr const char* DocSQLite = "SQLITE_2 SQLITE_3";

// One row of the table: a kind's home, a version's manual, or a page in the manuals of versions.
enum TDocRowKind { drHome, drManual, drPage };

struct TDocRow {
  TDocRowKind Kind;
  const char* Name; // the kind, the version suffix or the key prefix
  const char* Address;
  const char* Suffixes;
  int32_t From; // a manual's first server version
};

#define DEVERIR_DOC_HOME(kind, address) TDocRow{drHome, #kind, address, "", 0},
#define DEVERIR_DOC_MANUAL(suffix, from, address) TDocRow{drManual, #suffix, address, "", from},
#define DEVERIR_DOC_PAGE(prefix, page, suffixes) TDocRow{drPage, #prefix, page, suffixes, 0},
constexpr TDocRow DocRows[] = {
#include "pipeline/OfficialDocLinks.tbl"
};
#undef DEVERIR_DOC_HOME
#undef DEVERIR_DOC_MANUAL
#undef DEVERIR_DOC_PAGE

QByteArray ManualAddress(const QByteArray& suffix)
{
  const auto manual = std::find_if(std::begin(DocRows), std::end(DocRows), [&suffix](const TDocRow& row) {
    return row.Kind == drManual && suffix == row.Name;
  });
  return manual == std::end(DocRows) ? QByteArray() : QByteArray(manual->Address);
}

std::vector<TDocURL> BuildOfficialDocURLList()
{
  std::vector<TDocURL> list;
  for (const TDocRow& row : DocRows) {
    const QByteArray address(row.Address);
    if (row.Kind == drHome)
      list.push_back({"DEFAULT_" + QByteArray(row.Name), address});
    if (row.Kind != drPage)
      continue;
    const bool whole = address.startsWith("https://");
    for (const QByteArray& suffix : QByteArray(row.Suffixes).split(' '))
      list.push_back({QByteArray(row.Name) + '_' + suffix, whole ? address : ManualAddress(suffix) + address});
  }
  std::sort(list.begin(), list.end(), [](const TDocURL& a, const TDocURL& b) { return a.ID < b.ID; });
  return list;
}

// The address of a key of the table, written in any letter case; empty for a key not in it.
QString FindListedDocURL(const QString& key)
{
  const std::vector<TDocURL>& list = OfficialDocURLList();
  const QByteArray wanted = key.toUpper().toLatin1();
  const auto found = std::lower_bound(list.begin(), list.end(), wanted,
                                      [](const TDocURL& entry, const QByteArray& k) { return entry.ID < k; });
  return found != list.end() && found->ID == wanted ? QString::fromLatin1(found->URL) : QString();
}

constexpr int32_t SubKindAzure = 14;

// The kind a manual's suffix belongs to: the suffix without its version number (MYSQL of MYSQL_55).
QByteArrayView ManualKind(QByteArrayView suffix)
{
  const qsizetype cut = suffix.lastIndexOf('_');
  return cut < 0 ? suffix : suffix.first(cut);
}

// The suffix of the newest manual of a kind that a server version reaches, the kind's oldest one
// for a version below them all.
const char* VersionSuffix(QByteArrayView kind, int32_t version)
{
  const char* suffix = "";
  for (const TDocRow& row : DocRows)
    if (row.Kind == drManual && ManualKind(row.Name) == kind && (!*suffix || row.From <= version))
      suffix = row.Name;
  return suffix;
}

bool OneOf(int32_t value, std::initializer_list<int32_t> values)
{
  return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

QString ObtainOfficialDocKeySuffix(TCCConnType connType, int32_t serverVersion, int32_t subKind, int32_t provider)
{
  const char* suffix = "";
  switch (connType) {
  case ccMYSQL:
    suffix = OneOf(provider, {9, 10, 11}) ? "OCEANBASE" : VersionSuffix("MYSQL", serverVersion);
    break;
  case ccPGSQL:
    if (provider == 2)
      suffix = "REDSHIFT";
    else if (OneOf(provider, {9, 10, 12, 13}))
      suffix = "GAUSSDB";
    else
      suffix = VersionSuffix("PGSQL", serverVersion);
    break;
  case ccORA:
    suffix = OneOf(provider, {3, 4}) ? "OCEANBASE" : VersionSuffix("ORA", serverVersion);
    break;
  case ccSQLITE:
    suffix = VersionSuffix("SQLITE", serverVersion);
    break;
  case ccMSSQL:
    suffix = subKind == SubKindAzure ? "MSSQL_AZURE_1025" : VersionSuffix("MSSQL", serverVersion);
    break;
  case ccMARIADB:
    suffix = "MARIADB";
    break;
  case ccMONGODB:
    suffix = "MONGODB";
    break;
  case ccREDIS:
    suffix = "REDIS";
    break;
  default:
    break;
  }
  return QString::fromLatin1(suffix);
}

const std::vector<TDocURL>& OfficialDocURLList()
{
  static const std::vector<TDocURL> list = BuildOfficialDocURLList();
  return list;
}

QString FindOfficialDocURL(const QString& key, int32_t subKind)
{
  if (const QString url = FindListedDocURL(key); !url.isEmpty())
    return url;
  // A kind counts only as a whole part of the key: "ORA" is no kind of "STORAGE".
  static const QStringList kinds{u"MYSQL"_s,   u"PGSQL"_s,   u"ORA"_s,       u"SQLITE"_s,    u"MSSQL"_s,
                                 u"MARIADB"_s, u"MONGODB"_s, u"REDIS"_s,     u"SNOWFLAKE"_s, u"REDSHIFT"_s,
                                 u"GARNET"_s,  u"GAUSSDB"_s, u"OCEANBASE"_s, u"TIDB"_s,      u"KINGBASEES"_s,
                                 u"DAMENG"_s,  u"FEP"_s,     u"IVORYSQL"_s,  u"HIGHGODB"_s};
  const QStringList parts = key.toUpper().split(u'_');
  for (const QString& kind : kinds)
    if (parts.contains(kind))
      return FindListedDocURL(u"DEFAULT_"_s + kind +
                              (kind == u"MSSQL"_s && subKind == SubKindAzure ? u"_AZURE"_s : QString()));
  return {};
}
