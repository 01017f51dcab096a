/*
 * Answers a list number with the fixed choices behind it, each a text and a number. FixedValueList
 * picks the list in one switch and builds it anew on each call. Enumerated serves lists whose
 * value is the position, Named those told apart by their text, and DynamicDateItems those that
 * come from DynamicDateChoices; lists with numbers of their own are written out in place. A number
 * without a list gives nullopt.
 */
#include "store/EngineValueLists.h"

#include "store/EngineCallbacks.h"
#include "store/EngineNaming.h"

#include "FilterChoiceLists.h"

#include <QStringList>

#include <initializer_list>
#include <map>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The numbers are what callers pass to FixedValueList, so they must not be renumbered when an
// entry is added. The enum is unscoped so that its names can serve as case labels for an int32_t.
enum TValueListNumber : int32_t {
  MiscClientDriverVersion_MYSQL = 47,
  MiscConnectionCharacterSet_MYSQL = 49,
  MiscConnectionDatabaseListingMethod_MYSQL = 50,
  MiscConnectionLowerCaseTableNames_MYSQL = 51,
  MiscConnectionSupportNDB_MYSQL = 52,
  MiscConnectionViewListingMethod_MYSQL = 53,
  MiscClientDriverVersion_MARIADB = 109,
  MiscConnectionCharacterSet_MARIADB = 111,
  MiscAuthMechanism_MONGODB = 163,
  MiscClientDriverVersion_MONGODB = 164,
  MiscConnMethod_MONGODB = 174,
  MiscReadPreference_MONGODB = 198,
  MiscDriverEncoding_PGSQL = 230,
  MiscHostTypePreference_PGSQL = 242,
  MiscAuthenticationType_MSSQL = 433,
  MiscAuthenticationMode_REDIS = 513,
  MiscConnectionRole_REDIS = 515,
  MiscConnectionType_REDIS = 516,
  MiscConnectionRole_SNOWFLAKE = 539,
  MiscConfigMethod_SNOWFLAKE = 543,
  MiscConfigMethod_DAMENG = 577,
  MiscForeignKeyChecksType = 620,
  MiscImportDateOrder = 624,
  MiscImportDateTimeOrder = 625,
  MiscImportMode = 638,
  MiscImportFieldType_CHARTS = 639,
  MiscImportType = 640,
  MiscChartsDataSourceCustomChangeTypeFieldFieldType = 643,
  MiscChartsDataSourceDataProfilingSamplingMode = 645,
  MiscChartsDataSourceDataProfilingSamplingUnit = 646,
  MiscChartsIntervalRefreshType = 647,
  MiscChartsIntervalRefreshTimeUnit = 648,
};

// Choices whose value is their position, texts translated.
TMiscItems Enumerated(std::initializer_list<const char*> texts)
{
  // An item's value is the size of the list before it is added, so three texts get 0, 1 and 2. The
  // order of the texts at each call is therefore part of the meaning: a text put in the middle
  // raises the value of every later one, while one added at the end leaves the others alone.
  TMiscItems items;
  for (const char* text : texts)
    items.emplace_back(LocaliseText(QString::fromUtf8(text)), int64_t(items.size()));
  return items;
}

// Choices that the settings keep by their text: each with the value 0.
TMiscItems Named(const QStringList& names)
{
  // Names are taken as they are, without LocaliseText, because a translated name would no longer
  // be the text that is kept. As the values are all 0, they cannot tell two choices apart.
  TMiscItems items;
  for (const QString& name : names)
    items.emplace_back(name, 0);
  return items;
}

// The character sets a MySQL or MariaDB client can talk in (MariaDB has no gb18030).
QStringList MySqlCharacterSets(bool mariaDb)
{
  QStringList names = {u"armscii8"_s, u"ascii"_s,   u"big5"_s,     u"binary"_s, u"cp1250"_s,  u"cp1251"_s, u"cp1256"_s,
                       u"cp1257"_s,   u"cp850"_s,   u"cp852"_s,    u"cp866"_s,  u"cp932"_s,   u"dec8"_s,   u"eucjpms"_s,
                       u"euckr"_s,    u"gb18030"_s, u"gb2312"_s,   u"gbk"_s,    u"geostd8"_s, u"greek"_s,  u"hebrew"_s,
                       u"hp8"_s,      u"keybcs2"_s, u"koi8r"_s,    u"koi8u"_s,  u"latin1"_s,  u"latin2"_s, u"latin5"_s,
                       u"latin7"_s,   u"macce"_s,   u"macroman"_s, u"sjis"_s,   u"swe7"_s,    u"tis620"_s, u"ucs2"_s,
                       u"ujis"_s,     u"utf16"_s,   u"utf16le"_s,  u"utf32"_s,  u"utf8mb3"_s, u"utf8mb4"_s};
  // Both kinds share one list, so a name added above reaches MariaDB too unless it is removed
  // here. MySQL gets 41 names, MariaDB 40.
  if (mariaDb)
    names.removeOne(u"gb18030"_s);
  return names;
}

// The encodings a PostgreSQL client may ask the server to talk in.
QStringList PostgreSqlClientEncodings()
{
  return {u"BIG5"_s,    u"EUC_CN"_s,        u"EUC_JIS_2004"_s, u"EUC_JP"_s,         u"EUC_KR"_s,     u"EUC_TW"_s,
          u"GB18030"_s, u"GBK"_s,           u"ISO_8859_5"_s,   u"ISO_8859_6"_s,     u"ISO_8859_7"_s, u"ISO_8859_8"_s,
          u"JOHAB"_s,   u"KOI8R"_s,         u"KOI8U"_s,        u"LATIN1"_s,         u"LATIN2"_s,     u"LATIN3"_s,
          u"LATIN4"_s,  u"LATIN5"_s,        u"LATIN6"_s,       u"LATIN7"_s,         u"LATIN8"_s,     u"LATIN9"_s,
          u"LATIN10"_s, u"MULE_INTERNAL"_s, u"SJIS"_s,         u"SHIFT_JIS_2004"_s, u"SQL_ASCII"_s,  u"UHC"_s,
          u"UTF8"_s,    u"WIN866"_s,        u"WIN874"_s,       u"WIN1250"_s,        u"WIN1251"_s,    u"WIN1252"_s,
          u"WIN1253"_s, u"WIN1254"_s,       u"WIN1255"_s,      u"WIN1256"_s,        u"WIN1257"_s,    u"WIN1258"_s};
}

// Moves the choices one by one into the list type used here, keeping their order and the values
// they come with.
TMiscItems DynamicDateItems(TDynamicDateList list)
{
  TMiscItems items;
  for (auto& choice : DynamicDateChoices(list))
    items.push_back(std::move(choice));
  return items;
}

} // namespace

// The result is empty only for a number that no case names, so a caller can tell an unknown list
// from a known one.
std::optional<TMiscItems> FixedValueList(int32_t number)
{
  // Constants of the enum above stand beside others that come from the included headers. Two with
  // the same number would be a duplicate case and fail to compile.
  switch (number) {
  case MiscFilterDynamicDateTime_General:
    return DynamicDateItems(TDynamicDateList::Kinds);
  case MiscFilterDynamicDateTimeUnit_General:
    return DynamicDateItems(TDynamicDateList::Units);
  case MiscFilterFeaturedDynamicDateTime_General:
    return DynamicDateItems(TDynamicDateList::Featured);
  case MiscConnectionCharacterSet_MYSQL:
    return Named(MySqlCharacterSets(false));
  case MiscConnectionCharacterSet_MARIADB:
    return Named(MySqlCharacterSets(true));
  case MiscConnectionDatabaseListingMethod_MYSQL:
    return Enumerated({"Default", "SHOW DATABASES", "information_schema"});
  case MiscConnectionViewListingMethod_MYSQL:
    return Enumerated({"Default", "SHOW FULL TABLES", "information_schema"});
  case MiscConnectionLowerCaseTableNames_MYSQL:
    // Each text begins with the digit that is also its position, so the order must keep the two
    // equal: the text starting with 2 gets the value 2.
    return Enumerated({"0 - Stored as given, compared case-sensitively",
                       "1 - Stored in lowercase, compared case-insensitively",
                       "2 - Stored as given, compared in lowercase"});
  case MiscConnectionSupportNDB_MYSQL:
    return Enumerated({"No", "Yes"});
  case MiscDriverEncoding_PGSQL:
    return Named(PostgreSqlClientEncodings());
  case MiscHostTypePreference_PGSQL:
    return Enumerated({"Default", "Any", "Read Write", "Read Only", "Primary", "Standby", "Prefer Standby"});
  case MiscAuthenticationType_MSSQL:
    // The values run from 0 for SQL Server Authentication to 6 for the service principal.
    return Enumerated({"SQL Server Authentication", "Windows Authentication", "Active Directory - Password",
                       "Active Directory - Integrated", "Active Directory - Interactive",
                       "Active Directory - Managed Identity", "Active Directory - Service Principal"});
  // One client library of each kind is part of this build: the default one.
  case MiscClientDriverVersion_MYSQL:
  case MiscClientDriverVersion_MARIADB:
  case MiscClientDriverVersion_MONGODB:
    // The three kinds share this answer: one choice with the value 0.
    return Enumerated({"Default"});
  case MiscAuthMechanism_MONGODB:
    return Enumerated({"None", "Password", "Kerberos (GSSAPI)", "LDAP (PLAIN)", "X.509"});
  case MiscConnMethod_MONGODB:
    return Enumerated({"Standalone", "Shard Cluster", "Replica Set"});
  // How a filter value is read (TCMFilterValueType) and the BSON types a field can be tested
  // for, by the names and numbers the query language gives them.
  case MiscFilterValueType_MONGODB:
    // Written out because the values begin at 1, where Enumerated would begin at 0. ObjectId is a
    // type name and stays untranslated.
    return TMiscItems{{LocaliseText(u"String"_s), 1},
                      {LocaliseText(u"Number"_s), 2},
                      {LocaliseText(u"Date"_s), 3},
                      {u"ObjectId"_s, 4}};
  case MiscFilterFieldType_MONGODB:
    // The numbers cannot come from positions: 15 is left out, so int follows symbol with 16, and
    // minKey and maxKey have -1 and 127. The names are not translated, as they are the query
    // language's own words.
    return TMiscItems{{u"double"_s, 1},     {u"string"_s, 2},  {u"object"_s, 3},      {u"array"_s, 4},
                      {u"binData"_s, 5},    {u"undefined"_s, 6}, {u"objectId"_s, 7},  {u"bool"_s, 8},
                      {u"date"_s, 9},       {u"null"_s, 10},   {u"regex"_s, 11},      {u"dbPointer"_s, 12},
                      {u"javascript"_s, 13}, {u"symbol"_s, 14}, {u"int"_s, 16},       {u"timestamp"_s, 17},
                      {u"long"_s, 18},      {u"decimal"_s, 19}, {u"minKey"_s, -1},    {u"maxKey"_s, 127}};
  case MiscReadPreference_MONGODB:
    return Enumerated({"Primary", "Primary Preferred", "Secondary", "Secondary Preferred", "Nearest"});
  case MiscAuthenticationMode_REDIS:
    return Enumerated({"None", "Password", "Username and Password"});
  case MiscConnectionRole_REDIS:
    return Enumerated({"Master", "Replica"});
  case MiscConnectionType_REDIS:
    return Enumerated({"Standalone", "Cluster", "Sentinel"});
  case MiscConnectionRole_SNOWFLAKE:
    // Role names are identifiers on the server, so they go through Named, untranslated and with
    // the value 0.
    return Named({u"ACCOUNTADMIN"_s, u"ORGADMIN"_s, u"PUBLIC"_s, u"SECURITYADMIN"_s, u"SYSADMIN"_s, u"USERADMIN"_s});
  case MiscConfigMethod_SNOWFLAKE:
    return Enumerated({"Default", "DSN", "SSO (Native)", "SSO (Browser)"});
  case MiscConfigMethod_DAMENG:
    return Enumerated({"Default", "DSN"});
  case MiscForeignKeyChecksType:
    return Enumerated({"Default", "Disable Foreign Key Checks", "Enable Foreign Key Checks"});
  case MiscImportDateOrder:
    // Here too the position is the value: MDY is 0, DMY is 1 and MYD, the last, is 5.
    return Enumerated({"MDY", "DMY", "YMD", "YDM", "DYM", "MYD"});
  case MiscImportDateTimeOrder:
    return Enumerated({"Date Time", "Time Date", "Date Time Time Zone", "Time Date Time Zone", "Time Time Zone Date"});
  // The import modes by their codes, which the writer's modes follow.
  case MiscImportMode:
    // Append is 0, Update 1, Append/Update 2, Append without update 3, Delete 4 and Copy 5.
    // Reordering the texts would make a choice run a different mode, so the order has to follow
    // the codes and not the wording.
    return Enumerated({"Append: add records to the destination table",
                       "Update: update the destination with records from the source",
                       "Append/Update: update a record that exists in the destination; add it otherwise",
                       "Append without update: add only records that are not in the destination",
                       "Delete: delete records in the destination that match records in the source",
                       "Copy: delete all records in the destination, repopulate from the source"});
  // The kinds of file (and ODBC) a data source can import, by their import type.
  // The types a changed-type field converts to, by their TCMChartsFieldType.
  case MiscChartsDataSourceCustomChangeTypeFieldFieldType:
    // The values 3, 5, 7 and 9 have gaps between them, so each is given beside its text.
    return TMiscItems{{LocaliseText(u"Integer"_s), 3},
                      {LocaliseText(u"Decimal"_s), 5},
                      {LocaliseText(u"Text"_s), 7},
                      {LocaliseText(u"Date"_s), 9}};
  case MiscImportType:
    // The values go from 0 for DBase to 9 for Parquet, with ODBC at 7 between the file kinds; a
    // further kind can join at the end without moving these.
    return Enumerated({"DBase file", "Text file", "CSV file", "Excel file", "XML file", "JSON file",
                       "MS Access database", "ODBC", "Paradox file", "Parquet file"});
  // The types a new field of an imported table may be given, by their names: names SQLite,
  // PostgreSQL and MariaDB all take without a length, so that the choice fits whichever the data
  // source is.
  case MiscImportFieldType_CHARTS:
    // These words are SQL type names, so they are neither translated nor numbered; the chosen text
    // itself is the answer.
    return Named({u"INTEGER"_s, u"BIGINT"_s, u"DOUBLE PRECISION"_s, u"BOOLEAN"_s, u"DATE"_s, u"TIME"_s, u"TIMESTAMP"_s,
                  u"TEXT"_s});
  case MiscChartsDataSourceDataProfilingSamplingMode:
    // All is 0, First 1, Last 2 and Random 3.
    return Enumerated({"All", "First", "Last", "Random"});
  case MiscChartsDataSourceDataProfilingSamplingUnit:
    return Enumerated({"Rows", "Percent"});
  // A dashboard's automatic refresh: the periods offered, by TCMChartsIntervalRefreshType (the
  // last opens the entry of a custom period), and the units of a custom period, by
  // TCMChartsIntervalRefreshTimeUnit.
  case MiscChartsIntervalRefreshType:
    // The value is a position and not a length of time: Every 15 Minutes is 3, and Custom... is 6.
    return Enumerated({"None", "Every 1 Minute", "Every 5 Minutes", "Every 15 Minutes", "Every 30 Minutes",
                       "Every 1 Hour", "Custom..."});
  case MiscChartsIntervalRefreshTimeUnit:
    // The units go from the largest to the smallest, so Hours is 0 and Seconds is 2.
    return Enumerated({"Hours", "Minutes", "Seconds"});
  default:
    return std::nullopt;
  }
}

} // namespace Engine
