/*
 * Turns a table of documentation pages into a sorted list of key and address pairs and answers
 * lookups in it. The included table is expanded by three macros into constant rows; the first
 * lookup turns each page row into one entry per manual version and sorts the entries by key for
 * binary search. A caller forms the end of a key with ObtainOfficialDocKeySuffix, puts its own
 * prefix before it and passes the result to FindOfficialDocURL, which tries the exact key and then
 * the home page of a database kind.
 */
#include "pipeline/OfficialDocLinks.h"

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
  "PGSQL_73 PGSQL_74 PGSQL_80 PGSQL_81 PGSQL_82 PGSQL_83 PGSQL_84 PGSQL_90 PGSQL_91 PGSQL_92";
constexpr const char* DocPostgreSQLFrom80 = "PGSQL_80 PGSQL_81 PGSQL_82 PGSQL_83 PGSQL_84 PGSQL_90 PGSQL_91 PGSQL_92";
constexpr const char* DocOracle = "ORA_80 ORA_81 ORA_90 ORA_92 ORA_101 ORA_102 ORA_111 ORA_112";
constexpr const char* DocOracleFrom92 = "ORA_92 ORA_101 ORA_102 ORA_111 ORA_112";
constexpr const char* DocSQLServer = "MSSQL_80 MSSQL_90 MSSQL_100 MSSQL_105 MSSQL_110";
constexpr const char* DocSQLServerFrom90 = "MSSQL_90 MSSQL_100 MSSQL_105 MSSQL_110";
constexpr const char* DocSQLServerAndAzure = "MSSQL_80 MSSQL_90 MSSQL_100 MSSQL_105 MSSQL_110 MSSQL_AZURE_1025";
constexpr const char* DocSQLite = "SQLITE_2 SQLITE_3";

// One row of the table: a kind's home, a version's manual, or a page in the manuals of versions.
enum TDocRowKind { drHome, drManual, drPage };

// What Name and Address mean depends on Kind; Suffixes is a space-separated list that is read for
// page rows only.
struct TDocRow {
  TDocRowKind Kind;
  const char* Name; // the kind, the version suffix or the key prefix
  const char* Address;
  const char* Suffixes;
};

// Each macro ends with a comma, so the table's lines follow one another as array elements, and the
// # operator turns the bare word into text.
#define DEVERIR_DOC_HOME(kind, address) TDocRow{drHome, #kind, address, ""},
#define DEVERIR_DOC_MANUAL(suffix, address) TDocRow{drManual, #suffix, address, ""},
#define DEVERIR_DOC_PAGE(prefix, page, suffixes) TDocRow{drPage, #prefix, page, suffixes},
constexpr TDocRow DocRows[] = {
#include "pipeline/OfficialDocLinks.tbl"
};
#undef DEVERIR_DOC_HOME
#undef DEVERIR_DOC_MANUAL
#undef DEVERIR_DOC_PAGE

// Empty when no manual row bears the suffix, so a page given by a relative address needs a manual
// row for each of its versions.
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
    // With the suffixes "SQLITE_2 SQLITE_3" a page row gives two entries, its name plus _SQLITE_2
    // and _SQLITE_3, each joined to that version's manual address unless the page is a whole
    // address.
    for (const QByteArray& suffix : QByteArray(row.Suffixes).split(' '))
      list.push_back({QByteArray(row.Name) + '_' + suffix, whole ? address : ManualAddress(suffix) + address});
  }
  // FindListedDocURL searches by halves and needs this order by the same byte comparison.
  std::sort(list.begin(), list.end(), [](const TDocURL& a, const TDocURL& b) { return a.ID < b.ID; });
  return list;
}

// The address of a key of the table, written in any letter case; empty for a key not in it.
QString FindListedDocURL(const QString& key)
{
  const std::vector<TDocURL>& list = OfficialDocURLList();
  // Only the wanted key is put in upper case, so the table's own names have to be written in
  // capitals to be found.
  const QByteArray wanted = key.toUpper().toLatin1();
  const auto found = std::lower_bound(list.begin(), list.end(), wanted,
                                      [](const TDocURL& entry, const QByteArray& k) { return entry.ID < k; });
  return found != list.end() && found->ID == wanted ? QString::fromLatin1(found->URL) : QString();
}

constexpr int32_t SubKindAzure = 14;

// The version suffixes of one kind: the first whose version limit the server is below, else the
// last; providers with a manual of their own go by it whatever the version.
struct TDocVersionStep {
  int32_t Below;
  const char* Suffix;
};

// Steps have to stand in ascending order of Below, since the first match wins. PostgreSQL 80405
// passes 70400 to 80400, is below 90000 and gives PGSQL_84; a version at or above the last limit
// gets otherwise.
const char* VersionSuffix(std::initializer_list<TDocVersionStep> steps, const char* otherwise, int32_t version)
{
  for (const TDocVersionStep& step : steps)
    if (version < step.Below)
      return step.Suffix;
  return otherwise;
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
    // The provider is asked before the version, so such a server never gets a MySQL suffix.
    suffix = OneOf(provider, {9, 10, 11})
               ? "OCEANBASE"
               : VersionSuffix({{50000, "MYSQL_41"}, {50100, "MYSQL_50"}, {50400, "MYSQL_51"}, {50500, "MYSQL_54"}},
                               "MYSQL_55", serverVersion);
    break;
  case ccPGSQL:
    if (provider == 2)
      suffix = "REDSHIFT";
    else if (OneOf(provider, {9, 10, 12, 13}))
      suffix = "GAUSSDB";
    else
      suffix = VersionSuffix({{70400, "PGSQL_73"},
                              {80000, "PGSQL_74"},
                              {80100, "PGSQL_80"},
                              {80200, "PGSQL_81"},
                              {80300, "PGSQL_82"},
                              {80400, "PGSQL_83"},
                              {90000, "PGSQL_84"},
                              {90100, "PGSQL_90"},
                              {90200, "PGSQL_91"}},
                             "PGSQL_92", serverVersion);
    break;
  case ccORA:
    suffix = OneOf(provider, {3, 4}) ? "OCEANBASE"
                                     : VersionSuffix({{80100, "ORA_80"},
                                                      {90000, "ORA_81"},
                                                      {90200, "ORA_90"},
                                                      {100100, "ORA_92"},
                                                      {100200, "ORA_101"},
                                                      {110100, "ORA_102"},
                                                      {110200, "ORA_111"}},
                                                     "ORA_112", serverVersion);
    break;
  case ccSQLITE:
    // Version 3.8.2 arrives as 30802 and so gives SQLITE_3.
    suffix = serverVersion < 30000 ? "SQLITE_2" : "SQLITE_3";
    break;
  case ccMSSQL:
    suffix = subKind == SubKindAzure ? "MSSQL_AZURE_1025"
                                     : VersionSuffix({{90000, "MSSQL_80"}, {100000, "MSSQL_90"}, {105000, "MSSQL_100"}},
                                                     "MSSQL_105", serverVersion);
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
  // A function-local static is built once even when several threads arrive together, so later
  // readers need no lock.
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
  // The order of kinds decides, not that of the key's parts: a key naming both PGSQL and GAUSSDB
  // gets PGSQL's home. An unlisted TABLEDESIGN_FIELD_PGSQL_84 leads to DEFAULT_PGSQL, and MSSQL
  // with sub-kind 14 to DEFAULT_MSSQL_AZURE.
  for (const QString& kind : kinds)
    if (parts.contains(kind))
      return FindListedDocURL(u"DEFAULT_"_s + kind +
                              (kind == u"MSSQL"_s && subKind == SubKindAzure ? u"_AZURE"_s : QString()));
  return {};
}
