// Imports of CSV files into SQLite, PostgreSQL and MariaDB tables, read back by hand-written SQL:
// awkward names, the six modes against existing rows, bad rows with and without
// continue-on-error, and the flow's pause, resume and stop. The server kinds need the servers of
// scripts/with-test-servers.sh (DEVERIR_TEST_PGSQL, DEVERIR_TEST_MYSQL) and are left out without.
#include "query/EngineChartQuery.h"
#include "import/EngineImportSession.h"
#include "import/EngineImportWriter.h"
#include "query/EngineDatasets.h"

#include "support/TestServers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;
using Engine::TConnectionKind;
using Engine::TImportMode;

namespace {

// One database a test runs against. Name labels the failure traces and forms the connection name
// in Direct, Kind decides quoting and detected types, and Settings serve both the import and the
// direct SQL.
struct TTarget {
  const char* Name;
  TConnectionKind Kind;
  Engine::TConnectionSettings Settings;
};

// GoogleTest builds a new fixture object for each test, so the folder, progress, flow and dropped
// list start fresh there. Within one test the imports share them, which is why the loops below
// zero counters and take messages between runs.
class EngineImportWriter : public testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so no test writes to paths built from a
  // folder that could not be made.
  void SetUp() override { ASSERT_TRUE(FFolder.isValid()); }
  void TearDown() override
  {
    // Tables go first, while the connections Direct uses are still registered. IF EXISTS is needed
    // because a name is listed as soon as it is handed out, even when the import was refused
    // before making its table.
    for (const auto& [target, table] : FDropped)
      Direct(target, u"DROP TABLE IF EXISTS %1"_s.arg(Engine::QuoteIdentifier(table, target.Kind)));
    // Connection names are global to the process, whereas the SQLite file lives in this test's own
    // folder. Removing those with Direct's prefix keeps a later test from meeting a connection to
    // an old file, and it happens before FFolder's destructor deletes that file.
    for (const QString& name : QSqlDatabase::connectionNames())
      if (name.startsWith(u"import-direct-"_s))
        QSqlDatabase::removeDatabase(name);
  }

  // SQLite always; each server whose variable is set.
  QList<TTarget> Targets()
  {
    QList<TTarget> targets;
    // The file name holds a space and a non-ASCII letter, so each SQLite run also shows that such
    // a path can be opened.
    Engine::TConnectionSettings sqlite = Engine::SqliteConnection(FFolder.filePath(u"data ü.sqlite"_s));
    sqlite.Database = sqlite.DatabasePath;
    // SQLite goes in first, so Targets().first() and front() give it in the tests that need one
    // target only. Those tests rely on this order: they read sqlite_master, use SQLite type names
    // or look for the log beside the database file.
    targets.append({"SQLite", TConnectionKind::Sqlite, sqlite});
    for (const TConnectionKind kind : {TConnectionKind::PostgreSql, TConnectionKind::MySql}) {
      Engine::TConnectionSettings settings;
      if (TestServerSettings(kind, settings))
        targets.append({kind == TConnectionKind::PostgreSql ? "PostgreSQL" : "MariaDB", kind, settings});
    }
    return targets;
  }
  // A table name of this run alone, dropped after the test.
  QString Table(const TTarget& target, const QString& stem)
  {
    // The suffix is the first eight hexadecimal digits of a new UUID, so runs sharing one server
    // do not meet each other's tables. The space before it means the name works in SQL only when
    // quoted.
    const QString table = stem + u' ' + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // Listed before the table exists, so that TearDown also drops it when an ASSERT leaves the
    // test early.
    FDropped.append({target, table});
    return table;
  }
  // Reads back through its own SQL and not through the import code, so a mistake in the writer
  // cannot hide itself. Each row comes as one string with its columns joined by a bar; an empty or
  // null column leaves nothing there, as in "2||7|2023-12-31".
  QStringList Direct(const TTarget& target, const QString& sql)
  {
    return DirectRows(u"import-direct-"_s + QString::fromLatin1(target.Name), target.Settings, sql);
  }
  QString Csv(const QByteArray& bytes)
  {
    // The counter gives each file its own name, so a test may write several without overwriting
    // one. The log names of the bad row test draw on the same counter.
    const QString path = FFolder.filePath(u"source %1.csv"_s.arg(++FFiles));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // Gives a new reader standing at the start of the file. Detection and import both read records
  // forward, so each needs one of its own. The check is an EXPECT because ASSERT can be used only
  // in functions returning void.
  std::unique_ptr<Engine::TImportTableReader> Reader(const QString& path)
  {
    QString error;
    auto reader = Engine::OpenImportReader(Engine::TImportType::CSV, path, {}, error);
    EXPECT_TRUE(reader) << error.toStdString();
    return reader;
  }
  // Runs the whole import on the calling thread and returns once it has ended. Counts and messages
  // arrive in FProgress, and another thread can hold or release the run through FFlow.
  Engine::TImportResult Import(const TTarget& target, const QString& path, const Engine::TImportTableMapping& mapping,
                               const Engine::TImportOptions& options)
  {
    auto reader = Reader(path);
    return Engine::RunTableImport(*reader, target.Settings, mapping, options, FProgress, FFlow);
  }
  // Fields as the detection makes them, with the named ones as keys.
  Engine::TImportTableMapping Detected(const TTarget& target, const QString& path, const QString& table,
                                       const QStringList& keys = {})
  {
    auto reader = Reader(path);
    Engine::TImportTableMapping mapping;
    // IsNewTable keeps its default, with which the run makes the table itself. A test that fills a
    // table beforehand has to set it to false.
    mapping.TargetTable = table;
    mapping.Fields = Engine::DetectFieldMappings(*reader, target.Kind);
    // Sets the flag on each field, so without a key list no field is a key, whatever detection
    // chose. Names are matched exactly against the target names, which detection takes from the
    // header.
    for (Engine::TImportFieldMapping& field : mapping.Fields)
      field.IsKey = keys.contains(field.TargetName);
    return mapping;
  }

  QTemporaryDir FFolder;
  // Holds copies of the targets, because the list returned by Targets() is gone by the time
  // TearDown runs.
  QList<std::pair<TTarget, QString>> FDropped;
  Engine::TImportProgress FProgress;
  // Only paused and resumed in these tests. The run that gets stopped has a flow of its own, so a
  // stop cannot reach a later Import.
  Engine::TImportFlow FFlow;
  int FFiles = 0;
};

TEST_F(EngineImportWriter, HeadersHoldingQuotesOrSqlBecomeQuotedNames)
{
  // In CSV a doubled quote stands for one, so the second header is say "hi". The third holds a
  // backtick, a closing bracket and a statement, which would end a MariaDB name early if it were
  // pasted in without quoting.
  const QString path = Csv("id,\"say \"\"hi\"\"\",\"x`); DROP TABLE t; --\",when,ok\n"
                           "1,\"it's\",12.5,2024-02-29,true\n2,,7,2023-12-31,false\n");
  for (const TTarget& target : Targets()) {
    SCOPED_TRACE(target.Name);
    // The table name holds both a double quote and a backtick, so whichever of the two a database
    // quotes names with, one has to be escaped.
    const QString table = Table(target, u"odd \"name\" `t`"_s);
    const Engine::TImportResult result = Import(target, path, Detected(target, path, table), {});
    ASSERT_TRUE(result.Success) << result.Error.toStdString();
    const auto q = [&](const QString& name) { return Engine::QuoteIdentifier(name, target.Kind); };
    // The names go in through one arg call, which fills the five places in a single pass. Chained
    // calls would search the inserted names for place markers as well.
    EXPECT_EQ(Direct(target, u"SELECT %1, %2, %3, %4 FROM %5 ORDER BY %1"_s.arg(
                               q(u"id"_s), q(u"say \"hi\""_s), q(u"x`); DROP TABLE t; --"_s), q(u"when"_s), q(table))),
              (QStringList{u"1|it's|12.5|2024-02-29"_s, u"2||7|2023-12-31"_s}));
    // Databases hand back a boolean in different forms, such as 1 or true, so the column is tested
    // in a WHERE and the rows counted. Only the first row holds true, hence 1.
    EXPECT_EQ(Direct(target, u"SELECT COUNT(*) FROM %1 WHERE %2"_s.arg(q(table), q(u"ok"_s))), QStringList{u"1"_s});
  }
}

// What one mode should leave behind: the table's rows in id order and the four counters of the
// progress object.
struct TModeCase {
  TImportMode Mode;
  QStringList Rows;
  quint64 Inserted;
  quint64 Updated;
  quint64 Deleted;
  quint64 Errors;
};

TEST_F(EngineImportWriter, EachModeAgainstExistingRows)
{
  // The table holds 1 a and 2 b; the file brings 2 B and 3 C.
  const QString path = Csv("id,v\n2,B\n3,C\n");
  // Row 2 is the one that exists already. Append runs into the primary key and counts an error,
  // AppendNoUpdate passes over it without one, and Update changes it but neither adds nor counts
  // row 3. Copy empties the table first, so it counts 2 deleted and then 2 inserted.
  const TModeCase cases[] = {
    {TImportMode::Append, {u"1|a"_s, u"2|b"_s, u"3|C"_s}, 1, 0, 0, 1},
    {TImportMode::Update, {u"1|a"_s, u"2|B"_s}, 0, 1, 0, 0},
    {TImportMode::AppendUpdate, {u"1|a"_s, u"2|B"_s, u"3|C"_s}, 1, 1, 0, 0},
    {TImportMode::AppendNoUpdate, {u"1|a"_s, u"2|b"_s, u"3|C"_s}, 1, 0, 0, 0},
    {TImportMode::Delete, {u"1|a"_s}, 0, 0, 1, 0},
    {TImportMode::Copy, {u"2|B"_s, u"3|C"_s}, 2, 0, 2, 0},
  };
  for (const TTarget& target : Targets()) {
    for (const TModeCase& item : cases) {
      SCOPED_TRACE(std::string(target.Name) + " mode " + std::to_string(int(item.Mode)));
      // A new table for each mode, since each one changes the rows the next would start from.
      const QString table = Table(target, u"modes"_s);
      const QString quoted = Engine::QuoteIdentifier(table, target.Kind);
      Direct(target, u"CREATE TABLE %1 (id INTEGER PRIMARY KEY, v VARCHAR(10))"_s.arg(quoted));
      Direct(target, u"INSERT INTO %1 VALUES (1, 'a'), (2, 'b')"_s.arg(quoted));
      // The id must be marked as key: it is how the keyed modes find the existing row, and without
      // a key they are refused.
      Engine::TImportTableMapping mapping = Detected(target, path, table, {u"id"_s});
      mapping.IsNewTable = false;
      Engine::TImportOptions options;
      options.Mode = item.Mode;
      // Needed for Append, where the duplicate id 2 would otherwise end the run and fail the
      // success check below.
      options.ContinueOnError = true;
      // The progress object outlives the loop, so the counters are set back to zero to make the
      // comparisons below hold for this mode alone.
      FProgress.InsertedRecords = FProgress.UpdatedRecords = FProgress.DeletedRecords = FProgress.ErrorRecords = 0;
      const Engine::TImportResult result = Import(target, path, mapping, options);
      ASSERT_TRUE(result.Success) << result.Error.toStdString();
      EXPECT_EQ(Direct(target, u"SELECT id, v FROM %1 ORDER BY id"_s.arg(quoted)), item.Rows);
      EXPECT_EQ(FProgress.InsertedRecords, item.Inserted);
      EXPECT_EQ(FProgress.UpdatedRecords, item.Updated);
      EXPECT_EQ(FProgress.DeletedRecords, item.Deleted);
      EXPECT_EQ(FProgress.ErrorRecords, item.Errors);
      // Empties the message list, so that the line Append leaves for its refused row does not pile
      // up across the modes.
      FProgress.TakeMessages();
    }
  }
}

TEST_F(EngineImportWriter, KeyedModesNeedAKeyAndTypesMustBeTypeNames)
{
  const QString path = Csv("id,v\n1,a\n");
  const TTarget target = Targets().first();
  // No key names are passed, so no field is a key. Table only hands out a name here; the test
  // makes no table itself.
  Engine::TImportTableMapping mapping = Detected(target, path, Table(target, u"keyless"_s));
  Engine::TImportOptions options;
  options.Mode = TImportMode::AppendUpdate;
  Engine::TImportResult result = Import(target, path, mapping, options);
  EXPECT_FALSE(result.Success);
  EXPECT_TRUE(result.Error.contains(u"needs a key field"_s)) << result.Error.toStdString();
  // A column type goes into the CREATE TABLE statement as plain text, where it can be neither
  // bound as a parameter nor quoted like a name. It therefore has to be checked as a type name
  // before the statement is built.
  mapping.Fields[1].FieldType = u"TEXT); DROP TABLE x; --"_s;
  // Runs with default options, whose mode asks for no key. The mapping still has none, so another
  // keyed mode could be refused for that reason and hide the one tested here.
  result = Import(target, path, mapping, {});
  EXPECT_FALSE(result.Success);
  EXPECT_TRUE(result.Error.contains(u"is not a type name"_s)) << result.Error.toStdString();
}

TEST_F(EngineImportWriter, BadRowsAreReportedAndContinueOnErrorDecidesWhatLands)
{
  // Row numbers count the header as row 1.
  const QString path = Csv("id,n,code\n1,5,ab\n2,x,cd\n3,7,toolong\n1,8,ef\n4,9,gh\n");
  for (const TTarget& target : Targets()) {
    for (const bool continueOnError : {true, false}) {
      SCOPED_TRACE(std::string(target.Name) + (continueOnError ? " continuing" : " stopping"));
      const QString table = Table(target, u"bad rows"_s);
      Engine::TImportTableMapping mapping;
      mapping.TargetTable = table;
      const bool pg = target.Kind == TConnectionKind::PostgreSql;
      // Written by hand, because detection would fit the types to the bad values and nothing would
      // be refused. Each entry starts with the source column's index, the target name and the
      // type, followed by a length, here 3 for code, and ends with the key flag.
      mapping.Fields = {{0, u"id"_s, pg ? u"bigint"_s : u"INTEGER"_s, 0, 0, true},
                        {1, u"n"_s, pg ? u"bigint"_s : u"INTEGER"_s, 0, 0, false},
                        {2, u"code"_s, u"VARCHAR"_s, 3, 0, false}};
      Engine::TImportOptions options;
      options.ContinueOnError = continueOnError;
      // A log for each run, so the comparison below sees the lines of this run only.
      options.LogPath = FFolder.filePath(u"import %1.log"_s.arg(++FFiles));
      FProgress.ErrorRecords = 0;
      const Engine::TImportResult result = Import(target, path, mapping, options);
      const QString quoted = Engine::QuoteIdentifier(table, target.Kind);
      const QStringList messages = FProgress.TakeMessages();
      QFile log(options.LogPath);
      ASSERT_TRUE(log.open(QIODevice::ReadOnly));
      // The log and the progress object must hold the same lines in the same order, whether the
      // run went on or stopped.
      EXPECT_EQ(QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts), messages);
      if (continueOnError) {
        ASSERT_TRUE(result.Success) << result.Error.toStdString();
        EXPECT_EQ(Direct(target, u"SELECT id, n, code FROM %1 ORDER BY id"_s.arg(quoted)),
                  (QStringList{u"1|5|ab"_s, u"4|9|gh"_s}));
        ASSERT_EQ(messages.size(), 3);
        EXPECT_EQ(messages.at(0), u"Row 3: field n: \"x\" is not a whole number"_s);
        EXPECT_EQ(messages.at(1), u"Row 4: field code: the value is longer than 3 characters"_s);
        // Row 5 repeats id 1 and is refused by the database itself, so the rest of the text
        // differs between servers and only the row number is compared.
        EXPECT_TRUE(messages.at(2).startsWith(u"Row 5: "_s)) << messages.at(2).toStdString();
        EXPECT_EQ(FProgress.ErrorRecords, 3u);
      } else {
        EXPECT_FALSE(result.Success);
        EXPECT_EQ(result.Error, u"Row 3: field n: \"x\" is not a whole number"_s);
        // Row 2 was valid and came before the bad row, yet it must not remain: a run that stops on
        // an error takes back what it had inserted. The table itself is there, or the query would
        // give no count.
        EXPECT_EQ(Direct(target, u"SELECT COUNT(*) FROM %1"_s.arg(quoted)), QStringList{u"0"_s});
        EXPECT_EQ(messages, QStringList{result.Error});
      }
    }
  }
}

// Whole and real numbers as files write them: signs, spaces around, exponents and the largest
// whole number land as numbers; overflow, fractions for a whole number, hexadecimal, infinities
// and NaN are refused naming the value, never stored wrong.
TEST_F(EngineImportWriter, NumbersAreReadOrRefusedWholly)
{
  const struct {
    QByteArray Whole;
    QByteArray Real;
    QString Stored; // empty: refused
    QString Problem;
  } cases[] = {
    {"12", "1.5", u"12|1.5"_s, {}},
    {"-7", "-0.25", u"-7|-0.25"_s, {}},
    {"+5", "+2", u"5|2"_s, {}},
    {" 3 ", " 4e2 ", u"3|400"_s, {}},
    {"9223372036854775807", ".5", u"9223372036854775807|0.5"_s, {}},
    {"-9223372036854775808", "1e-3", u"-9223372036854775808|0.001"_s, {}},
    {"9223372036854775808", "1", {}, u"field n: \"9223372036854775808\" is not a whole number"_s},
    {"1.5", "1", {}, u"field n: \"1.5\" is not a whole number"_s},
    {"0x10", "1", {}, u"field n: \"0x10\" is not a whole number"_s},
    {"1", "inf", {}, u"field r: \"inf\" is not a number"_s},
    {"1", "nan", {}, u"field r: \"nan\" is not a number"_s},
    {"1", "1e999", {}, u"field r: \"1e999\" is not a number"_s},
    {"1", "1,5", {}, u"field r: \"1,5\" is not a number"_s},
  };
  // Separated by semicolons, so that the value "1,5" stays one field and reaches the number check
  // whole.
  QByteArray csv = "id;n;r\n";
  // The id is the case's index, which ties a stored row or a message back to its case.
  // 9223372036854775807 is the largest signed 64-bit number, so the case ending in 808 is one too
  // many, while its negative is the smallest and fits.
  for (size_t i = 0; i < std::size(cases); ++i)
    csv += QByteArray::number(qulonglong(i)) + ';' + cases[i].Whole + ';' + cases[i].Real + '\n';
  const QString path = Csv(csv);
  const TTarget target = Targets().front();
  const QString table = Table(target, u"numbers"_s);
  Engine::TImportTableMapping mapping;
  mapping.TargetTable = table;
  // The types are set by hand, since detection would make these columns text and no number would
  // be read.
  mapping.Fields = {{0, u"id"_s, u"INTEGER"_s, 0, 0, false},
                    {1, u"n"_s, u"INTEGER"_s, 0, 0, false},
                    {2, u"r"_s, u"REAL"_s, 0, 0, false}};
  Engine::TImportOptions options;
  options.ContinueOnError = true;
  const Engine::TImportResult result = Import(target, path, mapping, options);
  ASSERT_TRUE(result.Success) << result.Error.toStdString();
  const QStringList messages = FProgress.TakeMessages();
  const QStringList stored =
    Direct(target, u"SELECT id, n, r FROM %1 ORDER BY id"_s.arg(Engine::QuoteIdentifier(table, target.Kind)));
  QStringList expectedRows;
  QStringList expectedMessages;
  // Sorts the cases into the two lists the run should produce, in file order. Case 6, one past the
  // largest whole number, stands in file row 8, so its line starts with "Row 8: field n".
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].Stored.isEmpty())
      // Row numbers count the header as row 1.
      expectedMessages << u"Row %1: %2"_s.arg(i + 2).arg(cases[i].Problem);
    else
      expectedRows << u"%1|%2"_s.arg(i).arg(cases[i].Stored);
  }
  EXPECT_EQ(stored, expectedRows);
  EXPECT_EQ(messages, expectedMessages);
}

// The preview of an import holds what the run would bind: each value converted to its field's
// type, a refused value empty with the run's reason, only the mapped fields under their target
// names, and no more rows than asked for.
TEST_F(EngineImportWriter, PreviewRowsAreTheValuesTheRunWouldBind)
{
  // Column is the type the preview's column reports, also when the value is refused. A date cell
  // is compared as ISO text, so 2024/03/01 has to come out as 2024-03-01.
  const struct {
    const char* Type;
    QByteArray Text;
    TCMDatasetFieldType Column;
    QVariant Value; // invalid: refused
    QString Problem;
  } cases[] = {
    {"INTEGER", " 42 ", DatasetFieldTypeInt64, qint64(42), {}},
    {"INTEGER", "4.5", DatasetFieldTypeInt64, {}, u"\"4.5\" is not a whole number"_s},
    {"REAL", "2.50", DatasetFieldTypeDouble, 2.5, {}},
    {"REAL", "abc", DatasetFieldTypeDouble, {}, u"\"abc\" is not a number"_s},
    {"BOOLEAN", "yes", DatasetFieldTypeBool, true, {}},
    {"DATE", "2024/03/01", DatasetFieldTypeDate, u"2024-03-01"_s, {}},
    {"DATE", "2024-13-01", DatasetFieldTypeDate, {}, u"\"2024-13-01\" is not a date"_s},
    {"TIME", "25:00", DatasetFieldTypeTime, {}, u"\"25:00\" is not a time of day"_s},
    {"VARCHAR(3)", "tea", DatasetFieldTypeString, u"tea"_s, {}},
    {"VARCHAR(3)", "cake", DatasetFieldTypeString, {}, u"the value is longer than 3 characters"_s},
  };
  // The first column is left unmapped on purpose: the preview must have one column only, taken
  // from source index 1.
  QByteArray csv = "skipped;v\n";
  for (const auto& one : cases)
    csv += "x;" + one.Text + '\n';
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    auto reader = Reader(Csv(csv));
    // Each case's own row: those before it are read past.
    Engine::TImportRecord record;
    // The preview starts where the reader stands and does not go back. For case 3 three records
    // are read off, so the single row asked for is the fourth one, "abc".
    for (size_t skip = 0; skip < i; ++skip)
      ASSERT_EQ(reader->Next(record), Engine::TImportTableReader::Record);
    Engine::TImportTableMapping mapping;
    mapping.Fields = {{1, u"value"_s, QString::fromLatin1(cases[i].Type), 0, 0, false}};
    const Engine::TDataset rows = Engine::ImportPreviewRows(*reader, mapping, false, 1);
    ASSERT_EQ(rows.ColumnCount(), 1);
    EXPECT_EQ(rows.FieldName(0), u"value"_s);
    EXPECT_EQ(rows.FieldType(0), cases[i].Column);
    ASSERT_EQ(rows.RowCount(), 1);
    // With a limit of one row, more are left for each case but the last: at index 9 of 10 cases, 9
    // + 1 < 10 is false.
    EXPECT_EQ(rows.HasMoreRows(), i + 1 < std::size(cases));
    EXPECT_EQ(*rows.Cell(0, 0), cases[i].Value);
    // The cell's reason carries neither row number nor field name, unlike the lines a run reports,
    // because its place in the dataset already says both.
    EXPECT_EQ(rows.CellError(0, 0), cases[i].Problem);
  }
}

TEST_F(EngineImportWriter, APreviewKeysFieldAndEmptyTextsFollowTheRunsRules)
{
  const QString path = Csv("id,name,note\n1,tea,\n,cake,x\n3,scone,y\n");
  Engine::TImportTableMapping mapping;
  // Maps source column 2 before column 0 and leaves out column 1, so the preview's columns must
  // follow the mapping's order and not the file's.
  mapping.Fields = {{2, u"remark"_s, u"TEXT"_s, 0, 0, false}, {0, u"key"_s, u"INTEGER"_s, 0, 0, true}};
  for (const bool emptyAsNull : {false, true}) {
    SCOPED_TRACE(emptyAsNull);
    auto reader = Reader(path);
    const Engine::TDataset rows = Engine::ImportPreviewRows(*reader, mapping, emptyAsNull, 10);
    ASSERT_EQ(rows.ColumnCount(), 2);
    EXPECT_EQ(rows.FieldName(0), u"remark"_s);
    EXPECT_EQ(rows.FieldName(1), u"key"_s);
    ASSERT_EQ(rows.RowCount(), 3);
    EXPECT_FALSE(rows.HasMoreRows());
    // Cell takes the column first, then the row. This is the empty note of the first row: null
    // when empty texts count as null, otherwise an empty text.
    EXPECT_EQ(rows.Cell(0, 0)->isNull(), emptyAsNull);
    // The key of the second row is empty and so refused under both settings. The row still appears
    // in the preview, and the one after it is read normally.
    EXPECT_TRUE(rows.Cell(1, 1)->isNull());
    EXPECT_EQ(rows.CellError(1, 1), u"the key has no value"_s);
    EXPECT_EQ(*rows.Cell(1, 2), QVariant(qint64(3)));
  }
}

TEST_F(EngineImportWriter, DetectedNumberFieldsKeepEveryTextAsWritten)
{
  // Each column's two values; the detected field keeps them as numbers only when a number gives
  // them back unchanged.
  const struct {
    // One column for each case, named after it. A single text that a number would alter turns the
    // whole column into TEXT: 10001 alone would do as a number, but 00501 beside it would come
    // back as 501.
    const char* Name;
    QByteArray First;
    QByteArray Second;
    QString Type;
  } cases[] = {
    {"whole", "42", "-7", u"INTEGER"_s},
    {"decimal", "1.50", "-0.25", u"REAL"_s},
    {"zip", "00501", "10001", u"TEXT"_s},
    {"signed", "+5", "6", u"TEXT"_s},
    {"spaced", " 5", "6 ", u"TEXT"_s},
    {"long", "123456789012345678901", "1", u"TEXT"_s},
    {"digits", "1234567890.1234567", "1.5", u"TEXT"_s},
    {"exponent", "1e5", "2", u"TEXT"_s},
    {"padded", "007.5", "1.5", u"TEXT"_s},
    {"bare", ".5", "1.5", u"TEXT"_s},
  };
  QByteArray header = "id";
  QByteArray first = "1";
  QByteArray second = "2";
  // Builds the file sideways: each case adds one column to the header and to both rows, after the
  // id that orders the rows when they are read back.
  for (const auto& column : cases) {
    header += ';' + QByteArray(column.Name);
    first += ';' + column.First;
    second += ';' + column.Second;
  }
  const QString path = Csv(header + '\n' + first + '\n' + second + '\n');
  const TTarget target = Targets().front();
  const QString table = Table(target, u"kept"_s);
  const Engine::TImportTableMapping mapping = Detected(target, path, table);
  const Engine::TImportResult result = Import(target, path, mapping, {});
  ASSERT_TRUE(result.Success) << result.Error.toStdString();
  for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
    const auto& column = cases[i];
    SCOPED_TRACE(column.Name);
    // Field 0 is the id, so case i is found at field i + 1.
    EXPECT_EQ(mapping.Fields.at(i + 1).FieldType, column.Type);
    const QStringList stored = Direct(target, u"SELECT %1 FROM %2 ORDER BY id"_s.arg(
                                                Engine::QuoteIdentifier(QString::fromLatin1(column.Name), target.Kind),
                                                Engine::QuoteIdentifier(table, target.Kind)));
    // Only text columns are compared with the file's texts. A value in a number column may come
    // back in another form: 1.50 held as REAL reads as 1.5.
    if (column.Type == u"TEXT"_s)
      EXPECT_EQ(stored, (QStringList{QString::fromLatin1(column.First), QString::fromLatin1(column.Second)}));
  }
}

// A text that a number field would change, or a text longer than those before it, far down the
// file still decides the field: on every target the stored values are the file's texts.
TEST_F(EngineImportWriter, TextsFarDownTheFileDecideTheField)
{
  // Had detection looked only at the top of the file, zip would be a number field and row 1200
  // would lose its zeros, and name would be sized for "short" while row 1400 brings 300
  // characters. SQLite does not enforce a declared length, so the servers are what tests the
  // second.
  QByteArray csv = "id;zip;name\n";
  for (int row = 1; row <= 1500; ++row) {
    const QByteArray zip = row == 1200 ? "00501" : QByteArray::number(10000 + row);
    const QByteArray name = row == 1400 ? QByteArray(300, 'n') : "short";
    csv += QByteArray::number(row) + ';' + zip + ';' + name + '\n';
  }
  const QString path = Csv(csv);
  for (const TTarget& target : Targets()) {
    SCOPED_TRACE(target.Name);
    const QString table = Table(target, u"late"_s);
    const Engine::TImportTableMapping mapping = Detected(target, path, table);
    const Engine::TImportResult result = Import(target, path, mapping, {});
    ASSERT_TRUE(result.Success) << result.Error.toStdString();
    // Reads one column of the two special rows. Row 1400 has an ordinary zip, 10000 + 1400 =
    // 11400, and row 1200 an ordinary name.
    const auto stored = [&](const char* field) {
      return Direct(target, u"SELECT %1 FROM %2 WHERE id IN (1200, 1400) ORDER BY id"_s.arg(
                              Engine::QuoteIdentifier(QString::fromLatin1(field), target.Kind),
                              Engine::QuoteIdentifier(table, target.Kind)));
    };
    EXPECT_EQ(stored("zip"), (QStringList{u"00501"_s, u"11400"_s}));
    EXPECT_EQ(stored("name"), (QStringList{u"short"_s, QString(300, u'n')}));
  }
}

// JSON numbers are judged as the CSV reader's texts: a column whose numbers are all whole and fit
// 64 bits is an integer field holding them exactly (also past 2^53, where a double rounds), a
// plain decimal makes it a real field, and a number a number field would not give back as the
// file writes it keeps the column text, every value as written.
TEST_F(EngineImportWriter, DetectedJsonNumberFieldsKeepEveryNumberAsWritten)
{
  const struct {
    const char* Name;
    QByteArray First;
    QByteArray Second;
    QString Type;
    // Written out for each case, as the stored text may differ from the file's: null reads back
    // empty, the quotes around x are gone, and 4 in a REAL column becomes 4.0. 9007199254740993 is
    // 2^53 + 1, which a double would turn into 9007199254740992.
    QStringList Stored;
  } cases[] = {
    {"whole", "3", "-7", u"INTEGER"_s, {u"3"_s, u"-7"_s}},
    {"past_double", "9007199254740993", "1", u"INTEGER"_s, {u"9007199254740993"_s, u"1"_s}},
    {"int64", "9223372036854775807", "-9223372036854775808", u"INTEGER"_s,
     {u"9223372036854775807"_s, u"-9223372036854775808"_s}},
    {"missing", "5", "null", u"INTEGER"_s, {u"5"_s, QString()}},
    {"decimal", "1.5", "-0.25", u"REAL"_s, {u"1.5"_s, u"-0.25"_s}},
    {"point_zero", "3.0", "4", u"REAL"_s, {u"3.0"_s, u"4.0"_s}},
    {"over_int64", "9223372036854775808", "1", u"TEXT"_s, {u"9223372036854775808"_s, u"1"_s}},
    {"exponent", "1e5", "2", u"TEXT"_s, {u"1e5"_s, u"2"_s}},
    {"leading_zeros", "007", "1", u"TEXT"_s, {u"007"_s, u"1"_s}},
    {"with_text", "3", "\"x\"", u"TEXT"_s, {u"3"_s, u"x"_s}},
  };
  // The numbers are pasted in as raw text, so the reader meets the exact spelling, such as 1e5 or
  // 007, and not what a JSON writer would make of it.
  QByteArray first = "{\"id\": 1";
  QByteArray second = "{\"id\": 2";
  for (const auto& column : cases) {
    first += ", \"" + QByteArray(column.Name) + "\": " + column.First;
    second += ", \"" + QByteArray(column.Name) + "\": " + column.Second;
  }
  const QString path = FFolder.filePath(u"numbers.json"_s);
  {
    // The block ends the file object's life, which flushes and closes the file before a reader
    // opens it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[" + first + "},\n " + second + "}]\n");
  }
  const auto open = [&] {
    QString error;
    auto reader = Engine::OpenImportReader(Engine::TImportType::JSON, path, {}, error);
    EXPECT_TRUE(reader) << error.toStdString();
    return reader;
  };
  const TTarget target = Targets().front();
  const QString table = Table(target, u"json numbers"_s);
  Engine::TImportTableMapping mapping;
  mapping.TargetTable = table;
  // Detection uses up its reader, so the import below gets a second one from the start of the
  // file.
  auto detecting = open();
  ASSERT_TRUE(detecting);
  mapping.Fields = Engine::DetectFieldMappings(*detecting, target.Kind);
  auto reading = open();
  ASSERT_TRUE(reading);
  const Engine::TImportResult result = Engine::RunTableImport(*reading, target.Settings, mapping, {}, FProgress, FFlow);
  ASSERT_TRUE(result.Success) << result.Error.toStdString();
  // Guards the at(i + 1) calls below: the ten cases and the id must have given eleven fields.
  ASSERT_EQ(mapping.Fields.size(), qsizetype(std::size(cases)) + 1);
  for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
    const auto& column = cases[i];
    SCOPED_TRACE(column.Name);
    EXPECT_EQ(mapping.Fields.at(i + 1).FieldType, column.Type);
    // SQLite writes a real with its point, so 4 stored as a real reads "4.0".
    EXPECT_EQ(Direct(target, u"SELECT CAST(%1 AS TEXT) FROM %2 ORDER BY id"_s.arg(
                               Engine::QuoteIdentifier(QString::fromLatin1(column.Name), target.Kind),
                               Engine::QuoteIdentifier(table, target.Kind))),
              column.Stored);
  }
}

TEST_F(EngineImportWriter, PausedRunResumesToTheEndAndAStoppedOneLeavesNothingHalfDone)
{
  QByteArray bytes = "id,v\n";
  for (int i = 1; i <= 500; ++i)
    bytes += QByteArray::number(i) + ",v" + QByteArray::number(i) + "\n";
  const QString path = Csv(bytes);
  const TTarget target = Targets().first();
  const QString table = Table(target, u"flow"_s);
  const Engine::TImportTableMapping mapping = Detected(target, path, table);
  const QString quoted = Engine::QuoteIdentifier(table, target.Kind);

  // Paused before the thread starts, so the run meets the pause at its first check, however soon
  // it gets there.
  FFlow.Pause();
  Engine::TImportResult result;
  std::thread run([&] { result = Import(target, path, mapping, {}); });
  // Holds however far the thread has got, since only this thread resumes the flow.
  EXPECT_TRUE(FFlow.IsPaused());
  FFlow.Resume();
  // The thread writes to result, so it may be read only after the join.
  run.join();
  ASSERT_TRUE(result.Success) << result.Error.toStdString();
  // The count shows that no row was lost and the sum that none was replaced by another: 1 to 500
  // add up to 500 * 501 / 2 = 125250.
  EXPECT_EQ(Direct(target, u"SELECT COUNT(*), SUM(id) FROM %1"_s.arg(quoted)), QStringList{u"500|125250"_s});

  Engine::TImportFlow stopping;
  // The pause keeps the run from finishing before the stop arrives. Nothing resumes this flow, so
  // Stop alone must wake the waiting run, or the join below would hang.
  stopping.Pause();
  Engine::TImportOptions options;
  // Copy empties the table before it inserts, so a stop that left the work half done would show as
  // missing rows.
  options.Mode = TImportMode::Copy;
  std::thread stopped([&] {
    auto reader = Reader(path);
    result = Engine::RunTableImport(*reader, target.Settings, mapping, options, FProgress, stopping);
  });
  stopping.Stop();
  stopped.join();
  EXPECT_FALSE(result.Success);
  // Stopped tells a run ended on request from one that failed by an error; Success is false for
  // both.
  EXPECT_TRUE(result.Stopped);
  // The copy's emptying of the table went back with the open transaction.
  EXPECT_EQ(Direct(target, u"SELECT COUNT(*) FROM %1"_s.arg(quoted)), QStringList{u"500"_s});
}

TEST_F(EngineImportWriter, SessionRunsItsTablesOnAWorkerAndLogsBesideTheTarget)
{
  const TTarget target = Targets().first();
  const QString csv = Csv("id,v\n1,a\n2,b\n");
  const QString json = FFolder.filePath(u"rows.json"_s);
  {
    QFile file(json);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"rows": [{"id": 7, "v": "x"}]})");
  }
  // The jobs share the fields detected from the CSV file, since both sources bring id and v in
  // that order. The tables need no entry in FDropped: they live in the SQLite file, which goes
  // with the folder.
  Engine::TImportTableJob first{Engine::TImportType::CSV, csv, {}, Detected(target, csv, u"from csv"_s)};
  Engine::TImportTableJob second{Engine::TImportType::JSON, json, {}, first.Mapping};
  // The records are not at the top of this JSON file but in the array under "rows", which the
  // reader has to be told.
  second.Read.JsonPath = u"rows"_s;
  second.Mapping.TargetTable = u"from json"_s;
  // No such file is ever written, so this job fails when its source is opened, before a row is
  // read.
  Engine::TImportTableJob missing{Engine::TImportType::CSV, FFolder.filePath(u"gone.csv"_s), {}, first.Mapping};
  missing.Mapping.TargetTable = u"never"_s;

  Engine::TImportOptions options;
  options.ContinueOnError = true;
  Engine::TImportSession session(target.Settings, options);
  // Atomic, because the callbacks may run on the worker's thread. completed starts at -1, which
  // tells "not called" from failure, 0, and success, 1.
  std::atomic<bool> started = false;
  std::atomic<int> completed = -1;
  // The failing job stands between the two good ones, so the rows from the JSON file show that the
  // session went on after the failure.
  ASSERT_TRUE(session.Start({first, missing, second}, [&] { started = true; },
                            [&](bool success) { completed = success ? 1 : 0; }));
  EXPECT_FALSE(session.Start({first}, {}, {}));
  session.Wait();
  EXPECT_TRUE(started);
  // One failed table makes the whole session report failure, even though the other two landed and
  // are counted as processed.
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(session.Progress().ProcessedTables, 2u);
  EXPECT_EQ(Direct(target, u"SELECT id, v FROM \"from csv\" UNION ALL SELECT id, v FROM \"from json\""_s),
            (QStringList{u"1|a"_s, u"2|b"_s, u"7|x"_s}));
  const QStringList messages = session.Progress().TakeMessages();
  ASSERT_EQ(messages.size(), 1);
  // The line names the target table and the file without its folder. The reason after that comes
  // from opening the file, so it is not compared.
  EXPECT_TRUE(messages.first().startsWith(u"Table never: gone.csv: "_s)) << messages.first().toStdString();
  // No LogPath was set, so the session takes the database's path with ".import.log" added.
  QFile log(target.Settings.DatabasePath + u".import.log"_s);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(log.readAll()).trimmed(), messages.first());

  // Stopped while paused: nothing of the table lands and the run says it failed.
  Engine::TImportSession stopped(target.Settings, {});
  // Start was given a copy of the job, so changing it here does not touch the first session.
  first.Mapping.TargetTable = u"stopped"_s;
  stopped.Flow().Pause();
  ASSERT_TRUE(stopped.Start({first}, {}, [&](bool success) { completed = success ? 1 : 0; }));
  // The session was paused before it started, so its worker cannot run to the end first. The stop
  // must also release the pause, or Wait would not return.
  stopped.Flow().Stop();
  stopped.Wait();
  EXPECT_EQ(completed, 0);
  // The stop may come before the table is made or after: either way it holds no row.
  if (!Direct(target, u"SELECT name FROM sqlite_master WHERE name = 'stopped'"_s).isEmpty())
    EXPECT_EQ(Direct(target, u"SELECT COUNT(*) FROM \"stopped\""_s), QStringList{u"0"_s});
}

} // namespace

// A field's own format: each kind of value read from texts written that way, and texts that do
// not fit refused rather than misread.
TEST_F(EngineImportWriter, TextsAreReadInAFieldsOwnFormat)
{
  using Engine::TImportValueFormat;
  // Takes a change to a default format and returns the result, so each case below states only what
  // differs from the defaults.
  const auto format = [](auto change) {
    TImportValueFormat made;
    change(made);
    return made;
  };
  const TImportValueFormat dmySlash = format([](TImportValueFormat& f) {
    f.DateOrder = Engine::TImportDateOrder::DMY;
    f.DateDelimiter = u"/"_s;
  });
  // Chooses the parser for a case in the switch below, and with it the form in which the result is
  // turned back into text.
  enum TKind { Date, DateTime, Time, Number, Binary };
  const struct {
    const char* Name;
    TImportValueFormat Format;
    TKind Kind;
    QString Text;
    QString Expected; // empty: refused
  } cases[] = {
    {"day first with slashes", dmySlash, Date, u"31/12/2024"_s, u"2024-12-31"_s},
    {"no such month", dmySlash, Date, u"31/13/2024"_s, {}},
    {"ISO dates are always read", dmySlash, Date, u"2024-12-31"_s, u"2024-12-31"_s},
    {"month first with points", format([](TImportValueFormat& f) {
       f.DateOrder = Engine::TImportDateOrder::MDY;
       f.DateDelimiter = u"."_s;
     }),
     Date, u"12.31.2024"_s, u"2024-12-31"_s},
    {"no delimiter: parts of full width", format([](TImportValueFormat& f) { f.DateDelimiter.clear(); }), Date,
     u"20241231"_s, u"2024-12-31"_s},
    {"a year delimiter of its own", format([](TImportValueFormat& f) {
       f.DateOrder = Engine::TImportDateOrder::DMY;
       f.DateDelimiter = u"."_s;
       f.UseYearDelimiter = true;
       // The point stands only between day and month; the year has its own delimiter, a space,
       // giving "31.12 2024".
       f.YearDelimiter = u" "_s;
     }),
     Date, u"31.12 2024"_s, u"2024-12-31"_s},
    {"time before date", format([&](TImportValueFormat& f) {
       // The assignment replaces the whole format, so it has to come before the change of order,
       // which it would otherwise undo.
       f = dmySlash;
       f.DateTimeOrder = Engine::TImportDateTimeOrder::TimeDate;
     }),
     DateTime, u"14:05:09 31/12/2024"_s, u"2024-12-31 14:05:09"_s},
    {"a zone ahead of UTC", format([&](TImportValueFormat& f) {
       f = dmySlash;
       // The result is in UTC, so a zone ahead of it is taken off: 14:05:09 less one hour is
       // 13:05:09.
       f.DateTimeOrder = Engine::TImportDateTimeOrder::DateTimeTimeZone;
     }),
     DateTime, u"31/12/2024 14:05:09 +01:00"_s, u"2024-12-31 13:05:09"_s},
    {"a zone behind UTC across midnight", format([&](TImportValueFormat& f) {
       f = dmySlash;
       // A zone behind UTC is added: 23:30 plus two hours is 01:30 on the next day, which here is
       // also the next month and year. The text has no seconds, and they are read as zero.
       f.DateTimeOrder = Engine::TImportDateTimeOrder::TimeTimeZoneDate;
     }),
     DateTime, u"23:30 -02:00 31/12/2024"_s, u"2025-01-01 01:30:00"_s},
    {"dates in the wrong order", dmySlash, DateTime, u"14:05:09 31/12/2024"_s, {}},
    {"a time delimiter of its own", format([](TImportValueFormat& f) { f.TimeDelimiter = u"."_s; }), Time,
     u"14.05.09"_s, u"14:05:09"_s},
    {"a decimal comma", format([](TImportValueFormat& f) { f.DecimalSymbol = u","_s; }), Number, u"1,5"_s, u"1.5"_s},
    {"a point beside a decimal comma",
     format([](TImportValueFormat& f) { f.DecimalSymbol = u","_s; }),
     Number,
     u"1.234,5"_s,
     {}},
    {"hexadecimal digits", format([](TImportValueFormat& f) { f.BinaryEncoding = Engine::TImportBinaryEncoding::Hex; }),
     Binary, u"DEADBEEF"_s, u"deadbeef"_s},
    {"not hexadecimal",
     format([](TImportValueFormat& f) { f.BinaryEncoding = Engine::TImportBinaryEncoding::Hex; }),
     Binary,
     u"DEADBEE"_s,
     {}},
    {"Base64", format([](TImportValueFormat& f) { f.BinaryEncoding = Engine::TImportBinaryEncoding::Base64; }), Binary,
     u"3q2+7w=="_s, u"deadbeef"_s},
  };
  for (const auto& c : cases) {
    // Stays empty when the parser returns no value, which is what a refused case expects, so one
    // comparison at the end serves both outcomes.
    QString read;
    switch (c.Kind) {
    case Date:
      if (const auto value = Engine::ParseFormattedDate(c.Text, c.Format))
        read = value->toString(Qt::ISODate);
      break;
    case DateTime:
      // Printed without a zone, so the comparison holds only if the parser has already moved the
      // value to UTC.
      if (const auto value = Engine::ParseFormattedDateTime(c.Text, c.Format))
        read = value->toString(u"yyyy-MM-dd HH:mm:ss"_s);
      break;
    case Time:
      if (const auto value = Engine::ParseFormattedTime(c.Text, c.Format))
        read = value->toString(u"HH:mm:ss"_s);
      break;
    case Number:
      if (const auto value = Engine::ParseFormattedNumber(c.Text, c.Format))
        read = QString::number(*value);
      break;
    case Binary:
      // toHex writes lower case, so "DEADBEEF" is compared as "deadbeef". The seven digits of
      // "DEADBEE" do not make whole bytes and must give no value.
      if (const auto value = Engine::ParseFormattedBinary(c.Text, c.Format))
        read = QString::fromLatin1(value->toHex());
      break;
    }
    // An EXPECT, so the remaining cases still run after a mismatch; the case's name tells which
    // one it was.
    EXPECT_EQ(read, c.Expected) << c.Name;
  }
}
