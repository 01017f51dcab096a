// The help keys of the databases' online documentation: every key of every family is in the
// table once, a key finds its page in the manual of its version, and a key not in the table falls
// back to the documentation home of the kind it names.
#include "pipeline/OfficialDocLinks.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// The keys of one family: the key's text up to its version suffix or kind.
QString FamilyOf(const QByteArray& key)
{
  static const QRegularExpression suffix(
    u"_(MYSQL_\\d+|PGSQL_\\d+|ORA_\\d+|MSSQL_AZURE_1025|MSSQL_\\d+|SQLITE_\\d|MARIADB)$"_s);
  const QString text = QString::fromLatin1(key);
  if (text.startsWith(u"DEFAULT_"_s))
    return u"DEFAULT"_s;
  const QRegularExpressionMatch match = suffix.match(text);
  return match.hasMatch() ? text.left(match.capturedStart()) : text;
}

} // namespace

// Each family holds a key for every version its pages are written for, each key once, in
// ascending order, with a web address; a search address ends with its query's "=".
TEST(OfficialDocLinks, EveryFamilyHoldsAKeyForEachOfItsVersionsOnce)
{
  const std::map<QString, int> families = {
    {u"AGGREGATEDESIGN_GENERAL"_s, 10},     {u"APPROLEDESIGN_GENERAL"_s, 5},
    {u"ASSEMBLYDESIGN_GENERAL"_s, 4},       {u"CASTDESIGN_GENERAL"_s, 10},
    {u"COMMENT"_s, 23},                     {u"CONVERSIONDESIGN_GENERAL"_s, 10},
    {u"DATABASEDESIGN_SQL"_s, 1},           {u"DBLINKDESIGN_GENERAL"_s, 8},
    {u"DBROLEDESIGN_GENERAL"_s, 5},         {u"DBROLEDESIGN_ROLE"_s, 5},
    {u"DEBUGGER_GENERAL"_s, 8},             {u"DEFAULT"_s, 20},
    {u"DIRECTORYDESIGN_GENERAL"_s, 8},      {u"DOMAINDESIGN_GENERAL"_s, 10},
    {u"EVENTDESIGN_GENERAL"_s, 5},          {u"FOREIGNSERVERDESIGN_GENERAL"_s, 5},
    {u"FUNCTIONDESIGN_GENERAL"_s, 30},      {u"GROUPDESIGN_GENERAL"_s, 10},
    {u"GROUPDESIGN_GRANT"_s, 10},           {u"INDEXDESIGN_GENERAL"_s, 16},
    {u"JAVADESIGN_GENERAL"_s, 7},           {u"LANGUAGEDESIGN_GENERAL"_s, 10},
    {u"LINKEDSERVERDESIGN_GENERAL"_s, 5},   {u"LINKEDSERVERDESIGN_SECURITY"_s, 5},
    {u"LOGINDESIGN_GENERAL"_s, 5},          {u"LOGINDESIGN_ROLE"_s, 5},
    {u"MAIN"_s, 32},                        {u"MVIEWDESIGN_COMMENT"_s, 8},
    {u"MVIEWDESIGN_GENERAL"_s, 8},          {u"MVIEWLOGDESIGN_GENERAL"_s, 8},
    {u"OPERATORCLASSDESIGN_GENERAL"_s, 10}, {u"OPERATORDESIGN_GENERAL"_s, 10},
    {u"PACKAGEBODYDESIGN_GENERAL"_s, 8},    {u"PACKAGEDESIGN_GENERAL"_s, 8},
    {u"PARTITIONFUNCTIONDESIGN_GENERAL"_s, 4}, {u"PARTITIONSCHEMEDESIGN_GENERAL"_s, 4},
    {u"PRIVILEGE"_s, 30},                   {u"PROCEDUREDESIGN_GENERAL"_s, 20},
    {u"ROLEDESIGN_GENERAL"_s, 8},           {u"ROLEDESIGN_GRANT"_s, 8},
    {u"SCHEMADESIGN_GENERAL"_s, 4},         {u"SEARCH"_s, 32},
    {u"SEQUENCEDESIGN_GENERAL"_s, 18},      {u"SVRROLEDESIGN_GENERAL"_s, 5},
    {u"SYNONYMDESIGN_GENERAL"_s, 12},       {u"TABLEDESIGN_ACCESS"_s, 5},
    {u"TABLEDESIGN_CHECK"_s, 25},           {u"TABLEDESIGN_COMMENT"_s, 15},
    {u"TABLEDESIGN_EXTERNAL"_s, 5},         {u"TABLEDESIGN_FIELD"_s, 33},
    {u"TABLEDESIGN_FK"_s, 32},              {u"TABLEDESIGN_INDEX"_s, 33},
    {u"TABLEDESIGN_OPTION"_s, 32},          {u"TABLEDESIGN_RULE"_s, 10},
    {u"TABLEDESIGN_SQL"_s, 33},             {u"TABLEDESIGN_TRIGGER"_s, 33},
    {u"TABLEDESIGN_UNIQUE"_s, 25},          {u"TABLESPACEDESIGN_GENERAL"_s, 16},
    {u"TRIGGERDESIGN_GENERAL"_s, 16},       {u"TYPEBODYDESIGN_GENERAL"_s, 8},
    {u"TYPEDESIGN_GENERAL"_s, 18},          {u"USERDESIGN_GENERAL"_s, 30},
    {u"USERDESIGN_GRANT"_s, 25},            {u"USERDESIGN_ROLE"_s, 5},
    {u"VIEWDESIGN_COMMENT"_s, 8},           {u"VIEWDESIGN_GENERAL"_s, 31},
    {u"XMLSCHEMADESIGN_GENERAL"_s, 5},
  };
  const std::vector<TDocURL>& list = OfficialDocURLList();
  std::map<QString, int> found;
  QSet<QByteArray> keys;
  static const QRegularExpression keyText(u"^[A-Z0-9_]+$"_s);
  for (size_t i = 0; i < list.size(); ++i) {
    const TDocURL& entry = list[i];
    SCOPED_TRACE(entry.ID.toStdString());
    EXPECT_TRUE(keyText.match(QString::fromLatin1(entry.ID)).hasMatch());
    EXPECT_TRUE(entry.URL.startsWith("https://")) << entry.URL.toStdString();
    if (i > 0)
      EXPECT_LT(list[i - 1].ID, entry.ID);
    if (entry.ID.startsWith("SEARCH_"))
      EXPECT_TRUE(entry.URL.endsWith('='));
    keys.insert(entry.ID);
    ++found[FamilyOf(entry.ID)];
  }
  EXPECT_EQ(found, families);
  EXPECT_EQ(keys.size(), qsizetype(list.size()));
}

// A key finds its page in the manual of its version, written in any letter case; a key not in the
// table finds the home of the first kind it names as a whole part, SQL Server's Azure home for
// sub-kind 14; a key naming no kind finds nothing.
TEST(OfficialDocLinks, AKeyFindsItsVersionsPageOrItsKindsHome)
{
  const QString postgresHome = u"https://www.postgresql.org/docs/"_s;
  const struct {
    QString Key;
    int32_t SubKind;
    QString Url;
  } cases[] = {
    {u"TABLEDESIGN_FIELD_PGSQL_84"_s, 0, u"https://www.postgresql.org/docs/8.4/sql-createtable.html"_s},
    {u"TableDesign_Field_PGSQL_84"_s, 0, u"https://www.postgresql.org/docs/8.4/sql-createtable.html"_s},
    {u"AGGREGATEDESIGN_GENERAL_PGSQL_73"_s, 0, u"https://www.postgresql.org/docs/7.3/sql-createaggregate.html"_s},
    {u"FOREIGNSERVERDESIGN_GENERAL_PGSQL_94"_s, 0, u"https://www.postgresql.org/docs/9.4/sql-createserver.html"_s},
    {u"MAIN_PGSQL_92"_s, 0, u"https://www.postgresql.org/docs/9.2/"_s},
    {u"SEARCH_PGSQL_80"_s, 0, u"https://www.postgresql.org/search/?q="_s},
    {u"MAIN_MYSQL_55"_s, 0, u"https://dev.mysql.com/doc/refman/5.5/en/"_s},
    {u"EVENTDESIGN_GENERAL_MYSQL_51"_s, 0, u"https://dev.mysql.com/doc/refman/5.1/en/create-event.html"_s},
    {u"EVENTDESIGN_GENERAL_MARIADB"_s, 0, u"https://mariadb.com/kb/en/create-event/"_s},
    {u"TABLEDESIGN_TRIGGER_SQLITE_2"_s, 0, u"https://www.sqlite.org/lang_createtrigger.html"_s},
    {u"TABLEDESIGN_TRIGGER_SQLITE_3"_s, 0, u"https://www.sqlite.org/lang_createtrigger.html"_s},
    {u"FUNCTIONDESIGN_GENERAL_MSSQL_AZURE_1025"_s, 0,
     u"https://learn.microsoft.com/en-us/sql/t-sql/statements/create-function-transact-sql"_s},
    {u"FUNCTIONDESIGN_GENERAL_MSSQL_90"_s, 14,
     u"https://learn.microsoft.com/en-us/sql/t-sql/statements/create-function-transact-sql"_s},
    {u"PACKAGEDESIGN_GENERAL_ORA_112"_s, 0,
     u"https://docs.oracle.com/en/database/oracle/oracle-database/19/lnpls/CREATE-PACKAGE-statement.html"_s},
    {u"DEFAULT_FEP"_s, 0, u"https://www.postgresql.fastware.com/fujitsu-enterprise-postgres-documentation"_s},
    // Not in the table: the kind's home.
    {u"VIEWDESIGN_GENERAL_PGSQL_91"_s, 0, postgresHome},
    {u"TABLESPACEDESIGN_GENERAL_PGSQL_74"_s, 0, postgresHome},
    {u"TABLEDESIGN_FIELD_REDSHIFT"_s, 0, u"https://docs.aws.amazon.com/redshift/"_s},
    {u"TABLEDESIGN_FIELD_DAMENG"_s, 0, u"https://eco.dameng.com/document/dm/zh-cn/start/"_s},
    {u"AGGREGATIONPIPELINEDESIGN_GENERAL_MONGODB"_s, 0, u"https://www.mongodb.com/docs/manual/"_s},
    {u"EVENTDESIGN_GENERAL_MSSQL_90"_s, 14, u"https://learn.microsoft.com/en-us/azure/azure-sql/database/"_s},
    {u"EVENTDESIGN_GENERAL_MSSQL_90"_s, 0, u"https://learn.microsoft.com/en-us/sql/sql-server/"_s},
    {u"X_PGSQL_MYSQL"_s, 0, u"https://dev.mysql.com/doc/"_s},
    {u"STORAGEDESIGN_GENERAL"_s, 0, QString()},
    {u"TABLEDESIGN_GENERAL_MONGODBX"_s, 0, QString()},
    {QString(), 0, QString()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindOfficialDocURL(c.Key, c.SubKind), c.Url) << c.Key.toStdString() << " " << c.SubKind;
}

// A key composed from a connection's suffix finds the page of the manual its server falls in.
TEST(OfficialDocLinks, AKeyOfAConnectionsSuffixFindsThePageOfItsServersManual)
{
  const struct {
    TCCConnType Kind;
    int32_t Version;
    int32_t SubKind;
    QString Url;
  } cases[] = {
    {ccMYSQL, 50099, 0, u"https://dev.mysql.com/doc/refman/5.0/en/create-table.html"_s},
    {ccMYSQL, 80000, 0, u"https://dev.mysql.com/doc/refman/5.5/en/create-table.html"_s},
    {ccPGSQL, 160000, 0, u"https://www.postgresql.org/docs/9.2/sql-createtable.html"_s},
    {ccORA, 90200, 0, u"https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/CREATE-TABLE.html"_s},
    {ccSQLITE, 29999, 0, u"https://www.sqlite.org/lang_createtable.html"_s},
    {ccMSSQL, 100000, 14, u"https://learn.microsoft.com/en-us/sql/t-sql/statements/create-table-transact-sql"_s},
    {ccMARIADB, 100000, 0, u"https://mariadb.com/kb/en/create-table/"_s},
    {ccMONGODB, 0, 0, u"https://www.mongodb.com/docs/manual/"_s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindOfficialDocURL(u"TABLEDESIGN_FIELD_"_s + ObtainOfficialDocKeySuffix(c.Kind, c.Version, c.SubKind, 0),
                                 c.SubKind),
              c.Url)
      << c.Kind << " " << c.Version;
}
