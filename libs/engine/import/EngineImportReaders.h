// The readers of the files an import brings in: each gives one table of a source as field names
// and then record after record, streamed from the file (a file is never whole in memory, save
// what a format keeps in one piece: the shared strings of a workbook, a .xls file that libfreexl
// loads itself).
//
// A file that cannot be read is refused with a text that names the file and the place (line and
// column, row, zip entry); a record that does not fit the table (more values than fields) comes
// back as a bad record with its reason, and reading goes on.
//
// Threads: a reader is used by one thread at a time; nothing is shared between readers.
#pragma once

#include "sql/EngineConnections.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace Engine {

// TCMImportType: the kind of an import and of each of its sources.
enum class TImportType : int32_t {
  DBase = 0,
  Text = 1,
  CSV = 2,
  Excel = 3,
  XML = 4,
  JSON = 5,
  MSAccessDatabase = 6,
  ODBC = 7,
  Paradox = 8,
  Parquet = 9
};

// How a text source is cut into fields and decoded.
struct TTextFormat {
  // A code page (65001 UTF-8, 1200/1201 UTF-16, 1252, ...); 0 follows the byte-order mark and
  // takes UTF-8 without one. A byte-order mark is never part of the first value.
  int CodePage = 0;
  // The field delimiter; 0 guesses it from the start of the file (comma, semicolon, tab, bar).
  char16_t FieldDelimiter = 0;
  // Fixed width instead of delimited: the character positions where fields break.
  bool FixedWidth = false;
  QList<int> BreakPositions;
  // Quotes a field; a doubled qualifier inside stands for one. 0 for none.
  char16_t TextQualifier = u'"';
  // 1-based line of the field names (0: none, the fields are "F1", "F2", ...), and the first and
  // last data rows (0: right after the names; 0: to the end).
  int FieldNameRow = 1;
  int FirstDataRow = 0;
  int LastDataRow = 0;
};

// What a reader needs beyond the file.
struct TImportReadOptions {
  TTextFormat Text;
  // JSON: the dotted path of the array of records ("" the document itself, "data.rows").
  QString JsonPath;
  // XML: the tag of a record element; its child elements are the fields.
  QString XmlRecordTag;
  bool IncludeTagAttributesAsFields = false;
  // Workbooks: the sheet; MS Access and ODBC: the table (ODBC also a view); dBase: whether deleted records are read too.
  QString Sheet;
  bool ReadDeletedRecords = false;
  // ODBC: the data source the table is read from (the path of such a source is only its text),
  // and a user query read instead of the table (Sheet then names the query).
  TConnectionSettings Odbc;
  QString Query;
  // ODBC: the clause a table (not a user query) is read with, as the user wrote it ("WHERE ...").
  QString Condition;
  // Whether the reader counts the records first for the progress (a preview does not).
  bool CountRecords = true;
};

struct TImportRecord {
  // The row's number in the source as a user counts it (a line, a sheet row, a record).
  qint64 Number = 0;
  QVariantList Values;
  // Why the record does not fit the table; empty for a good record.
  QString Problem;
};

class TImportTableReader {
public:
  enum TNext { Record, End, Failed };

  virtual ~TImportTableReader() = default;
  virtual QStringList FieldNames() const = 0;
  // The next record (good or bad); End after the last one; Failed when the file cannot be read
  // on (Error() says where), after which the reader gives nothing more.
  virtual TNext Next(TImportRecord& record) = 0;
  // The work done and the whole of it, in the source's own unit (bytes for the most), for
  // progress.
  virtual qint64 Position() const = 0;
  virtual qint64 Size() const = 0;
  QString Error() const { return FError; }

protected:
  TNext Fail(const QString& error);
  QString FError;
};

// Opens a table of the file; nil with the reason in error when the file cannot be opened or is
// not of the type. Excel, dBase, Paradox and MS Access files are read by a module that loads with
// the first of them.
std::unique_ptr<TImportTableReader> OpenImportReader(TImportType type, const QString& path,
                                                     const TImportReadOptions& options, QString& error);

// The tables of a source that holds several (the sheets of a workbook, the tables of an MS
// Access database, in order); one empty name
// for every other type. Empty with the reason in error when the file cannot be read.
QStringList ImportSourceTables(TImportType type, const QString& path, QString& error);

// ODBC sources, their connection strings read by ParseOdbcSource (sql/EngineConnections.h).
// The connection string as the wizard shows and keeps it: the password as "********".
QString MaskedOdbcSource(const TConnectionSettings& settings);
// The tables and views of an ODBC source by the driver manager's catalog functions, tables first,
// each sorted; empty with the reason in error when the source cannot be opened.
QStringList OdbcSourceTables(const TConnectionSettings& settings, QString& error);

// A user query of an ODBC source: one statement that reads (SELECT or WITH), outside quotes and
// comments nothing after its end; false with the reason in error. The reader runs it only within
// a transaction it rolls back, over a connection the driver is told only reads.
[[nodiscard]] bool CheckOdbcReadQuery(const QString& query, QString& error);

// The field names and up to rows records of a table as lines of tab-separated values, as the
// table picker shows a table; empty with the reason in error when the table cannot be read.
QString ImportTablePreview(TImportTableReader& reader, int rows, QString& error);

// The delimiter that cuts the sample's lines into the same number of fields most often, among
// comma, semicolon, tab and bar (outside quotes); comma when none does.
char16_t GuessFieldDelimiter(const QString& sample, char16_t qualifier = u'"');

// XML: the tags that repeat under one parent, in the order they first appear: the candidates for
// the record tag. Reads the file through; empty with the reason in error when it is not XML.
QStringList PossibleXmlRecordTags(const QString& path, QString& error);

// "file: line 3, column 7: ..." and the like, the one form every reader names a place in.
QString ImportPlaceText(const QString& path, const QString& place, const QString& what);

// The names trimmed and made unique without regard to case ("name_2"); an empty one is "F<n>".
QStringList UniqueFieldNames(const QStringList& names);
// The record's values for a table of fieldCount fields: missing ones are null; more values than
// fields, unless the extra ones are empty, make the record bad.
void FitRecordValues(const QStringList& values, qsizetype fieldCount, TImportRecord& record);

// The value of a spreadsheet's serial date (days since 1899-12-30, or since 1904-01-01).
QDateTime SpreadsheetDateTime(double serial, bool date1904);

} // namespace Engine
