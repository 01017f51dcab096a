// Charts read through unixODBC: the drivers of scripts/with-test-servers.sh (DEVERIR_TEST_ODBC:
// "sqlite=<driver> dsn=<PostgreSQL data source> ...") against the same data read through Qt's own
// drivers. Skips without that variable.
#include "query/EngineChartQuery.h"
#include "sql/EngineConnections.h"
#include "support/QtPrinters.h"
#include "support/SampleWorkspace.h"
#include "support/TestServers.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

TEST(EngineOdbcConnections, TheConnectionStringBracesAValueThatCouldAddAKeyword)
{
  struct TCase {
    const char* What;
    TConnectionSettings Settings;
    QString Expected;
  };
  TConnectionSettings dsn;
  dsn.Kind = TConnectionKind::Odbc;
  dsn.OdbcDataSource = u"Sales"_s;
  // The semicolon would end the value in a connection string, so the path is expected in braces,
  // while the plain name Sales stays bare. Settings left unset, such as host and user, add no
  // keyword.
  dsn.Database = u"/data/a;b.sqlite"_s;
  TConnectionSettings driver;
  driver.Kind = TConnectionKind::Odbc;
  driver.OdbcDriver = u"PostgreSQL Unicode"_s;
  driver.Host = u"127.0.0.1"_s;
  driver.Port = 5433;
  driver.Database = u"sales"_s;
  driver.User = u"viewer"_s;
  // Inside braces a closing brace is doubled and an opening one stays as it is: p}w;DRIVER={x}
  // becomes p}}w;DRIVER={x}}, and the outer braces then make it {p}}w;DRIVER={x}}}. The DRIVER
  // inside thus remains part of the password.
  driver.Password = u"p}w;DRIVER={x}"_s;
  const TCase cases[] = {
    {"a data source with its database", dsn, u"DSN=Sales;DATABASE={/data/a;b.sqlite}"_s},
    {"a driver with server, user and a password holding braces and keywords", driver,
     u"DRIVER=PostgreSQL Unicode;SERVER=127.0.0.1;PORT=5433;DATABASE=sales;UID=viewer;PWD={p}}w;DRIVER={x}}}"_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(OdbcConnectionString(c.Settings), c.Expected);
  }
}

TEST(EngineOdbcConnections, TheDatabaseBehindADriverChoosesTheSqlTheChartsWrite)
{
  // MariaDB shares the MySQL dialect. A name without a dialect of its own, the empty one included,
  // gives no kind, so the caller can tell it from a known database.
  const std::pair<const char*, std::optional<TConnectionKind>> cases[] = {
    {"SQLite", TConnectionKind::Sqlite},    {"PostgreSQL", TConnectionKind::PostgreSql},
    {"MySQL", TConnectionKind::MySql},      {"MariaDB", TConnectionKind::MySql},
    {"Microsoft SQL Server", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [name, kind] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OdbcDialect(QString::fromUtf8(name)), kind);
  }
}

class EngineOdbcCharts : public testing::Test {
protected:
  void SetUp() override
  {
    // The variable's entries by name; the tests below use "sqlite" for a driver and "dsn" for a
    // data source.
    FOdbc = TestServerValues("DEVERIR_TEST_ODBC");
    // Skipping in SetUp keeps the test's body from running.
    if (FOdbc.isEmpty())
      GTEST_SKIP() << "no ODBC drivers: run under scripts/with-test-servers.sh";
  }

  // Each row's values as texts, numbers as numbers: a driver may hand back an integer as a
  // double or a text, and the comparison is about what the chart shows.
  static QStringList RowTexts(const TChartData& data)
  {
    QStringList rows;
    for (const QVariantList& row : data.Rows) {
      QStringList cells;
      for (const QVariant& value : row) {
        bool number = false;
        const double asNumber = value.toDouble(&number);
        // Null is asked first so that a missing value reads NULL and not as a number or an empty
        // text. Numbers are written with 12 significant digits: an integer 5, a double 5.0 and a
        // text "5" all become 5, and differences in the last bits of a double vanish.
        cells << (value.isNull() ? u"NULL"_s : number ? QString::number(asNumber, 'g', 12) : value.toString());
      }
      rows << cells.join(u'|');
    }
    // The rows keep the order they came in, so comparing two lists also compares how the two
    // connections sort.
    return rows;
  }

  // Sum and count of amount for each region; with an empty schema the table is named alone.
  static TChartQuery RegionQuery(const QString& schema, const QString& table)
  {
    TChartQuery query;
    query.Source.Schema = schema;
    query.Source.Table = table;
    query.Dimensions = {{u"region"_s}};
    query.Measures = {{u"amount"_s, ChartsAggregateTypeSum}, {u"amount"_s, ChartsAggregateTypeCount}};
    return query;
  }

  QMap<QString, QString> FOdbc;
};

TEST_F(EngineOdbcCharts, TheSampleReadsThroughTheSqliteOdbcDriverAsThroughQtsOwn)
{
  const QString file = QFileInfo(SamplePath()).absoluteDir().filePath(u"Sales.sqlite"_s);
  TConnectionExecutor native;
  // Open answers with the error's text, so an empty string means success.
  ASSERT_EQ(native.Open(SqliteConnection(file)), QString());
  TConnectionSettings settings;
  settings.Kind = TConnectionKind::Odbc;
  settings.OdbcDriver = FOdbc.value(u"sqlite"_s);
  settings.Database = file;
  TConnectionExecutor odbc;
  ASSERT_EQ(odbc.Open(settings), QString());
  // The settings said Odbc, but once open the connection reports the kind of the database behind
  // the driver.
  EXPECT_EQ(odbc.Kind(), TConnectionKind::Sqlite);

  TChartQuery byRegion = RegionQuery({}, u"orders"_s);
  TChartQuery quoted = byRegion;
  // A value holding quotes and SQL is bound, never spliced: it matches nothing and breaks nothing.
  quoted.Filters = {{u"region"_s, TChartFilterOperator::NotEqual, {u"x' OR '1'='1"_s}}};
  TChartQuery byMonth = byRegion;
  // Grouping by month needs date functions, which differ between databases, so this query shows
  // whether the SQL fits SQLite.
  byMonth.Dimensions = {{u"order_date"_s, ChartsAggregateTypeMonth}};
  for (const TChartQuery& query : {byRegion, quoted, byMonth}) {
    const TChartData expected = ComputeChartData(native, query);
    ASSERT_EQ(expected.Error, QString());
    // Without rows in the reference, two empty results would pass as equal.
    ASSERT_FALSE(expected.Rows.isEmpty());
    const TChartData read = ComputeChartData(odbc, query);
    ASSERT_EQ(read.Error, QString()) << read.Statement.toStdString();
    EXPECT_EQ(RowTexts(read), RowTexts(expected));
  }

  // A misspelt field is named, as on every connection.
  TChartQuery misspelt = byRegion;
  misspelt.Dimensions = {{u"nation"_s}};
  EXPECT_EQ(ComputeChartData(odbc, misspelt).Error, u"no column 'nation' in the data source"_s);
}

TEST_F(EngineOdbcCharts, PostgreSqlReadsThroughItsOdbcDataSourceAsThroughQtsOwnDriver)
{
  TConnectionSettings server;
  // Fills server with the login that the ODBC connection below uses again.
  if (!TestServerSettings(TConnectionKind::PostgreSql, server))
    GTEST_SKIP() << "no PostgreSQL server";
  TConnectionExecutor native;
  ASSERT_EQ(native.Open(server), QString());
  // Twelve hex digits of a fresh UUID keep runs on the same server apart. They are lower case, so
  // the name can stand unquoted in the statements below.
  const QString schema = u"deverir_odbc_"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
  // Runs one statement on the native connection and returns its error text, empty on success.
  const auto run = [&](const QString& sql) {
    return native.Run([&](QSqlDatabase& database) {
      QSqlQuery query(database);
      return query.exec(sql) ? QString() : query.lastError().text();
    });
  };
  ASSERT_EQ(run(u"CREATE SCHEMA "_s + schema), QString());
  ASSERT_EQ(run(u"CREATE TABLE %1.orders (region VARCHAR(40), amount DOUBLE PRECISION)"_s.arg(schema)), QString());
  // The values cover fractions, a region in two rows, a region with apostrophes and a missing
  // region.
  ASSERT_EQ(run(u"INSERT INTO %1.orders VALUES ('North', 1.5), ('South', 2), ('North', 4), ('O''Brien''s', 8), "
                "(NULL, 16)"_s.arg(schema)),
            QString());

  TConnectionSettings settings;
  settings.Kind = TConnectionKind::Odbc;
  settings.OdbcDataSource = FOdbc.value(u"dsn"_s);
  settings.User = server.User;
  settings.Password = server.Password;
  TConnectionExecutor odbc;
  const QString opened = odbc.Open(settings);
  // A branch and not an assertion: a failed assertion would leave the test at once and the schema
  // would stay on the server. For the same reason the checks inside are expectations, and opened
  // is asserted only after the drop.
  if (opened.isEmpty()) {
    EXPECT_EQ(odbc.Kind(), TConnectionKind::PostgreSql);
    TChartQuery query = RegionQuery(schema, u"orders"_s);
    query.Filters = {{u"region"_s, TChartFilterOperator::NotEqual, {u"South"_s}}};
    const TChartData expected = ComputeChartData(native, query);
    const TChartData read = ComputeChartData(odbc, query);
    EXPECT_EQ(read.Error, QString()) << read.Statement.toStdString();
    EXPECT_EQ(RowTexts(read), RowTexts(expected));
    // Filtering out South leaves North with 1.5 + 4 = 5.5 from two rows and the region with
    // apostrophes with 8 from one. The row without a region is gone too, because in SQL a
    // comparison with NULL is not true.
    EXPECT_EQ(RowTexts(read).size(), 2);
  }
  // CASCADE takes the orders table along with the schema.
  run(u"DROP SCHEMA %1 CASCADE"_s.arg(schema));
  ASSERT_EQ(opened, QString());
}

TEST_F(EngineOdbcCharts, AnUnknownDriverIsNamedByTheDriverManager)
{
  TConnectionSettings settings;
  settings.Kind = TConnectionKind::Odbc;
  settings.OdbcDriver = u"No Such Driver"_s;
  TConnectionExecutor odbc;
  const QString error = odbc.Open(settings);
  // Only the presence of a message is checked, since its wording comes from the driver manager.
  EXPECT_FALSE(error.isEmpty());
  // A failed Open must leave the executor closed as well as report the error.
  EXPECT_FALSE(odbc.IsOpen());
}

} // namespace
} // namespace Engine
