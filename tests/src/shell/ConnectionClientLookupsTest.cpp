// The names the connection dialog finds on this machine: where tnsnames.ora is looked for, how
// its net service names are read, and which ODBC drivers are SQL Server's.
#include "shell/ConnectionClientLookups.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Checks how the path of the configured Oracle client library leads to tnsnames.ora, how the
// file's text becomes a list of names, and how installed ODBC driver names are filtered. The path
// and text rules are tested on plain strings; one test then creates real files in a temporary
// folder and runs lookup and parsing together through ObtainTNSNames.
TEST(ConnectionClientLookups, TnsNamesAreLookedForUnderTheClientsHomeOnly)
{
  struct TCase {
    const char16_t* Library;
    QStringList Expected;
  };
  // The home is the library's folder, or that folder's parent when it is called bin in any letter
  // case: /opt/oracle/BIN/libclntsh.so gives /opt/oracle. The order of the two candidates matters,
  // since the first existing file is the one read. /bin/libclntsh.so climbs to the root and so
  // gives none.
  const TCase cases[] = {
    {u"/opt/oracle/product/bin/libclntsh.so",
     {u"/opt/oracle/product/network/admin/tnsnames.ora"_s, u"/opt/oracle/product/net80/admin/tnsnames.ora"_s}},
    {u"/opt/instantclient/libclntsh.so",
     {u"/opt/instantclient/network/admin/tnsnames.ora"_s, u"/opt/instantclient/net80/admin/tnsnames.ora"_s}},
    {u"/opt/oracle/BIN/libclntsh.so",
     {u"/opt/oracle/network/admin/tnsnames.ora"_s, u"/opt/oracle/net80/admin/tnsnames.ora"_s}},
    // Without a configured client, or with one whose home is the root, nothing is read.
    {u"", {}},
    {u"  ", {}},
    {u"/libclntsh.so", {}},
    {u"/bin/libclntsh.so", {}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TnsNamesOraCandidates(QString::fromUtf16(c.Library)), c.Expected)
      << QString::fromUtf16(c.Library).toStdString();
}

TEST(ConnectionClientLookups, NetServiceNamesEndWhereTheirParenthesesBalance)
{
  struct TCase {
    const char* Name;
    const char16_t* Text;
    QStringList Expected;
  };
  // A name is the text before the first "=", and its entry ends once the parentheses opened after
  // it are closed again. In "A = (X=1) # )" the last parenthesis takes the count to -1, and the
  // balanced "(Y=2)" on the next line leaves it there, so the entry never ends and yields no name.
  // A line that starts with # is skipped whole, so its open parenthesis does no harm. A list such
  // as "ONE, TWO" stays one string.
  const TCase cases[] = {
    {"over several lines", u"SALES =\n  (DESCRIPTION =\n    (ADDRESS = (HOST = db)(PORT = 1521))\n  )\n", {u"SALES"_s}},
    {"one per line, a domain kept", u"A=(X=1)\nB.example.org = (Y=(Z=2))\n", {u"A"_s, u"B.example.org"_s}},
    {"two names of one entry", u"ONE, TWO = (X=1)\n", {u"ONE, TWO"_s}},
    {"a comment line inside an entry", u"A =\n# (not counted\n (X=1)\n", {u"A"_s}},
    {"text after # in a line is counted", u"A = (X=1) # )\n(Y=2)\n", {}},
    {"an entry that never balances is dropped", u"A = (X=1)\nB = (Y=2\n", {u"A"_s}},
    {"a block without =", u"(X)\n", {u""_s}},
    {"empty and blank lines", u"\n   \n", {}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ParseTnsNames(QString::fromUtf16(c.Text)), c.Expected) << c.Name;
}

TEST(ConnectionClientLookups, TheFirstExistingTnsNamesFileIsRead)
{
  QTemporaryDir home;
  const QDir dir(home.path());
  for (const auto& [folder, text] : {std::pair{u"network/admin"_s, QByteArray("FIRST=(X=1)\n")},
                                     std::pair{u"net80/admin"_s, QByteArray("SECOND=(X=1)\n")}}) {
    ASSERT_TRUE(dir.mkpath(folder));
    // The file object lives for one pass of the loop; its destructor flushes and closes the file,
    // so the text is on disk before the lookup reads it.
    QFile file(dir.filePath(folder + u"/tnsnames.ora"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // No library is created at this path: the lookup works from the text of the path alone.
  const QString library = dir.filePath(u"bin/libclntsh.so"_s);
  EXPECT_EQ(ObtainTNSNames(library), QStringList{u"FIRST"_s});
  // With the first candidate gone, the net80 file, there all along, gets its turn.
  ASSERT_TRUE(QFile::remove(dir.filePath(u"network/admin/tnsnames.ora"_s)));
  EXPECT_EQ(ObtainTNSNames(library), QStringList{u"SECOND"_s});
  EXPECT_TRUE(ObtainTNSNames({}).isEmpty());
}

TEST(ConnectionClientLookups, SqlServerDriversAreTheNativeClientsAndItsOdbcDrivers)
{
  // A name passes when it has a whole version number in the expected place, in any letter case.
  // "SQL Server Native Client" has no version and "17.1" is not a whole number, so both are left
  // out, while text in front, as in "Vendor ODBC Driver 17 for SQL Server", does no harm. The
  // result keeps the order of the installed list.
  const QStringList installed = {u"SQL Server Native Client 11.0"_s,
                                 u"ODBC Driver 18 for SQL Server"_s,
                                 u"Vendor ODBC Driver 17 for SQL Server"_s,
                                 u"SQL Server"_s,
                                 u"SQL Server Native Client"_s,
                                 u"ODBC Driver 17.1 for SQL Server"_s,
                                 u"PostgreSQL Unicode"_s,
                                 u"odbc driver 13 for sql server"_s};
  EXPECT_EQ(SqlServerNativeClientDrivers(installed),
            (QStringList{u"SQL Server Native Client 11.0"_s, u"ODBC Driver 18 for SQL Server"_s,
                         u"Vendor ODBC Driver 17 for SQL Server"_s, u"odbc driver 13 for sql server"_s}));
}
