/*
 * Calls the ODBC driver manager's catalog functions directly on the connection handle that Qt
 * holds, through pointers looked up at run time. Each row function opens a statement, passes its
 * arguments as UTF-16 text with lengths, and hands the call's return code to Read, which copies
 * the whole result set into rows of text. The statement is freed when the function returns, so
 * nothing of a result can be read later. Schema and table patterns are escaped before the call and
 * their rows filtered by exact name after it. A failed row call gives false and an error text, but
 * a failed driver information query gives an empty string.
 */
#include "sql/EngineOdbcCatalog.h"

#include <QSqlDriver>
#include <QVariant>

#include <algorithm>
#include <iterator>
#include <string>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The driver manager's types as unixODBC publishes them for 64-bit Linux (no ODBC headers are
// needed to build): SQLWCHAR is a UTF-16 code unit, SQLLEN 64 bits.
using SQLSMALLINT = short;
using SQLUSMALLINT = unsigned short;
using SQLINTEGER = int;
using SQLLEN = long;
using SQLRETURN = SQLSMALLINT;
using SQLWCHAR = unsigned short;
using SQLHANDLE = void*;
// Buffers are reinterpreted between SQLWCHAR and char16_t, and the driver writes SQLLEN values
// through pointers, so a different size would corrupt text or memory.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t) && sizeof(SQLLEN) == 8);

constexpr SQLSMALLINT OdbcHandleStatement = 3;        // SQL_HANDLE_STMT
// SQLGetData also answers OdbcSuccessWithInfo when it cut a cell short, so that code is a success
// with more to read.
constexpr SQLRETURN OdbcSuccess = 0, OdbcSuccessWithInfo = 1, OdbcNoData = 100;
constexpr SQLSMALLINT OdbcCharWide = -8;              // SQL_C_WCHAR
// These stand in place of a byte count, so they have to be tested before a length is used as one.
constexpr SQLLEN OdbcNullData = -1, OdbcNoTotal = -4;     // SQL_NULL_DATA, SQL_NO_TOTAL
constexpr unsigned short OdbcSearchPatternEscape = 14; // SQL_SEARCH_PATTERN_ESCAPE
constexpr unsigned short OdbcDatabaseNameInfo = 16;    // SQL_DATABASE_NAME

// OdbcNoData is not a success here, so loops that can run out of data test for it first.
bool OdbcSucceeded(SQLRETURN result) { return result == OdbcSuccess || result == OdbcSuccessWithInfo; }

// The signatures have to match the driver manager's C functions, because the pointers are cast
// without a check. Name lengths are counted in UTF-16 units, while the buffer sizes of GetData and
// GetInfo are counted in bytes.
struct TOdbcFunctions {
  using TAllocHandle = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
  using TFreeHandle = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE);
  using TTables = SQLRETURN (*)(SQLHANDLE, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                SQLWCHAR*, SQLSMALLINT);
  using TColumns = TTables;
  using TPrimaryKeys = SQLRETURN (*)(SQLHANDLE, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                     SQLSMALLINT);
  using TForeignKeys = SQLRETURN (*)(SQLHANDLE, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                     SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                     SQLSMALLINT);
  using TFetch = SQLRETURN (*)(SQLHANDLE);
  using TNumResultCols = SQLRETURN (*)(SQLHANDLE, SQLSMALLINT*);
  using TGetData = SQLRETURN (*)(SQLHANDLE, SQLUSMALLINT, SQLSMALLINT, void*, SQLLEN, SQLLEN*);
  using TGetDiagRec = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLWCHAR*, SQLINTEGER*, SQLWCHAR*,
                                    SQLSMALLINT, SQLSMALLINT*);
  using TGetInfo = SQLRETURN (*)(SQLHANDLE, SQLUSMALLINT, void*, SQLSMALLINT, SQLSMALLINT*);

  TAllocHandle AllocHandle = nullptr;
  TFreeHandle FreeHandle = nullptr;
  TTables Tables = nullptr;
  TColumns Columns = nullptr;
  TPrimaryKeys PrimaryKeys = nullptr;
  TForeignKeys ForeignKeys = nullptr;
  TFetch Fetch = nullptr;
  TNumResultCols NumResultCols = nullptr;
  TGetData GetData = nullptr;
  TGetDiagRec GetDiagRec = nullptr;
  TGetInfo GetInfo = nullptr;
};

// The functions of the driver manager that Qt's ODBC driver loaded, never a second copy.
TOdbcFunctions BoundOdbcFunctions()
{
  // The parameter's own type selects the cast, so one lambda serves each signature. The reference
  // has to be removed first, since decltype of a reference parameter is no pointer type.
  const auto bind = [](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(LoadedSymbol("libodbc.so.2", name));
  };
  TOdbcFunctions functions;
  bind(functions.AllocHandle, "SQLAllocHandle");
  bind(functions.FreeHandle, "SQLFreeHandle");
  bind(functions.Tables, "SQLTablesW");
  bind(functions.Columns, "SQLColumnsW");
  bind(functions.PrimaryKeys, "SQLPrimaryKeysW");
  bind(functions.ForeignKeys, "SQLForeignKeysW");
  bind(functions.Fetch, "SQLFetch");
  bind(functions.NumResultCols, "SQLNumResultCols");
  bind(functions.GetData, "SQLGetData");
  bind(functions.GetDiagRec, "SQLGetDiagRecW");
  bind(functions.GetInfo, "SQLGetInfoW");
  return functions;
}

// Qt's variant stores the connection handle itself, so constData() points at the handle and one
// dereference yields it. A closed connection gives null, which the callers take as "not
// available".
SQLHANDLE OdbcConnectionHandle(QSqlDatabase& database)
{
  const QVariant handle = database.isOpen() ? database.driver()->handle() : QVariant();
  return handle.isValid() ? *static_cast<void* const*>(handle.constData()) : nullptr;
}

// The length is in UTF-16 units; a byte count from the driver has to be halved before it comes
// here.
QString OdbcUnitsText(const SQLWCHAR* units, qsizetype length)
{
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(units), length);
}

// A name argument as the functions take it: a null pointer for nothing, else the text.
struct TOdbcArgument {
  // An absent name and an empty one differ: the first gives a null pointer, the second a valid
  // pointer with length 0. Data() points into Units, so the argument has to live until the ODBC
  // call has returned.
  explicit TOdbcArgument(const TOdbcName& name) : Null(!name), Units(name ? name->toStdU16String() : std::u16string()) {}
  SQLWCHAR* Data() { return Null ? nullptr : reinterpret_cast<SQLWCHAR*>(Units.data()); }
  SQLSMALLINT Length() const { return Null ? 0 : SQLSMALLINT(Units.size()); }
  bool Null;
  std::u16string Units;
};

// One statement handle on the connection, freed at the end of the call.
class TOdbcCatalogStatement {
public:
  // A constructor cannot return false, so a failure leaves the handle null and sets the error.
  // Callers test Handle() before they make a call.
  TOdbcCatalogStatement(QSqlDatabase& database, QString& error) : FFunctions(BoundOdbcFunctions())
  {
    const SQLHANDLE connection = OdbcConnectionHandle(database);
    // GetDiagRec is not required here, because Failed has a general text for when it is absent.
    if (!FFunctions.AllocHandle || !FFunctions.FreeHandle || !FFunctions.Fetch || !FFunctions.GetData ||
        !FFunctions.NumResultCols || !connection) {
      error = u"The ODBC driver manager's catalog functions are not available."_s;
      return;
    }
    if (!OdbcSucceeded(FFunctions.AllocHandle(OdbcHandleStatement, connection, &FStatement))) {
      // Whatever the failed call left in the handle is dropped, so the destructor does not free it
      // and Handle() reports the failure.
      FStatement = nullptr;
      error = u"The ODBC driver could not start a catalog call."_s;
    }
  }
  ~TOdbcCatalogStatement()
  {
    if (FStatement)
      FFunctions.FreeHandle(OdbcHandleStatement, FStatement);
  }
  // A copy would free the same statement handle twice.
  TOdbcCatalogStatement(const TOdbcCatalogStatement&) = delete;
  TOdbcCatalogStatement& operator=(const TOdbcCatalogStatement&) = delete;

  const TOdbcFunctions& Functions() const { return FFunctions; }
  SQLHANDLE Handle() const { return FStatement; }

  // The rows of the result set the call made; false and the driver's words when it failed.
  bool Read(SQLRETURN called, TCatalogRows& rows, QString& error)
  {
    // The catalog call has already run as the first argument, so this only judges its code and
    // reads the result. If a later fetch fails, the rows read so far stay in the list, and callers
    // have to go by the return value.
    rows.clear();
    if (!OdbcSucceeded(called))
      return Failed(error);
    // The row width comes from the result itself, so a driver may give fewer columns than the
    // standard lists.
    SQLSMALLINT columns = 0;
    if (!OdbcSucceeded(FFunctions.NumResultCols(FStatement, &columns)))
      return Failed(error);
    for (SQLRETURN fetched = FFunctions.Fetch(FStatement); fetched != OdbcNoData;
         fetched = FFunctions.Fetch(FStatement)) {
      if (!OdbcSucceeded(fetched))
        return Failed(error);
      TCatalogRow row;
      row.reserve(size_t(columns));
      // ODBC numbers columns from 1, the row vector from 0. They are read in ascending order
      // because many drivers do not let SQLGetData go back.
      for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(columns); ++column) {
        QVariant value;
        if (!Cell(column, value))
          return Failed(error);
        row.push_back(value);
      }
      rows.push_back(std::move(row));
    }
    return true;
  }

private:
  // A cell as text, read in parts as long as the driver has more; NULL as a null QVariant.
  bool Cell(SQLUSMALLINT column, QVariant& value)
  {
    QString text;
    SQLWCHAR buffer[512];
    // The buffer takes 511 units and a terminator per call. A cell of 1000 units first reports
    // 2000 bytes and yields 511 units with OdbcSuccessWithInfo; the second call reports 978 bytes
    // and yields the other 489 with OdbcSuccess.
    for (;;) {
      SQLLEN length = 0;
      const SQLRETURN result = FFunctions.GetData(FStatement, column, OdbcCharWide, buffer, sizeof buffer, &length);
      // Everything was delivered by earlier calls, so the text gathered so far is the value.
      if (result == OdbcNoData)
        break;
      if (!OdbcSucceeded(result))
        return false;
      // Without this test -1 / 2 would round to 0 units and a NULL would turn into an empty text.
      if (length == OdbcNullData) {
        value = QVariant();
        return true;
      }
      const qsizetype capacity = qsizetype(std::size(buffer)) - 1;
      // The driver reports the bytes left before this call, not those it copied, so a larger or
      // unknown length means a full buffer.
      const qsizetype units = length == OdbcNoTotal || length / 2 > capacity ? capacity : qsizetype(length / 2);
      text += OdbcUnitsText(buffer, units);
      if (result == OdbcSuccess)
        break;
    }
    value = text;
    return true;
  }

  // Returns false in each case so that callers can return it directly. The general text stays if
  // the driver has no diagnostic record.
  bool Failed(QString& error) const
  {
    error = u"The ODBC driver refused the catalog call."_s;
    if (!FFunctions.GetDiagRec)
      return false;
    SQLWCHAR state[6] = {};
    SQLWCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // The reported length is that of the full message, even if it was cut: 1500 is limited to the
    // 1023 units that the buffer holds.
    if (OdbcSucceeded(FFunctions.GetDiagRec(OdbcHandleStatement, FStatement, 1, state, &native, message,
                                        SQLSMALLINT(std::size(message)), &length)))
      error = OdbcUnitsText(message, std::min<qsizetype>(length, qsizetype(std::size(message)) - 1)).trimmed();
    return false;
  }

  TOdbcFunctions FFunctions;
  // Null means that no statement was started.
  SQLHANDLE FStatement = nullptr;
};

QString DriverInfoText(QSqlDatabase& database, unsigned short info)
{
  const TOdbcFunctions functions = BoundOdbcFunctions();
  const SQLHANDLE connection = OdbcConnectionHandle(database);
  if (!functions.GetInfo || !connection)
    return {};
  SQLWCHAR text[512] = {};
  SQLSMALLINT length = 0;
  if (!OdbcSucceeded(functions.GetInfo(connection, info, text, sizeof text, &length)))
    return {};
  // SQLGetInfoW reports bytes: an escape character of one unit comes back as length 2.
  return OdbcUnitsText(text, std::min<qsizetype>(length / 2, qsizetype(std::size(text)) - 1));
}

// A name as a search pattern that matches only itself: "_" and "%" escaped with the driver's
// escape character. A driver without one gets the name as it is; the caller then keeps only the
// rows of exactly that name.
TOdbcName OdbcPlainPattern(QSqlDatabase& database, const TOdbcName& name)
{
  if (!name)
    return name;
  // The escape character is itself escaped, or it would change the meaning of the character after
  // it. With a backslash as escape, "my_table" becomes "my\_table".
  const QString escape = DriverInfoText(database, OdbcSearchPatternEscape);
  if (escape.size() != 1)
    return name;
  QString pattern;
  for (const QChar c : *name) {
    if (c == u'_' || c == u'%' || c == escape[0])
      pattern += escape[0];
    pattern += c;
  }
  return pattern;
}

// Only the rows whose column holds exactly the name (or every row for no name).
void KeepOdbcNamed(TCatalogRows& rows, int column, const TOdbcName& name)
{
  if (!name)
    return;
  // The comparison is case-sensitive. For the name "a_b", an unescaped pattern also matches "axb",
  // and that row is removed here.
  std::erase_if(rows, [&](const TCatalogRow& row) {
    return size_t(column) >= row.size() || row[size_t(column)].toString() != *name;
  });
}

} // namespace

bool OdbcCatalogNames(QSqlDatabase& database, QStringList& names, QString& error)
{
  names.clear();
  TOdbcCatalogStatement statement(database, error);
  if (!statement.Handle())
    return false;
  // A "%" catalog with empty, not null, schema and table asks for the list of catalogs. The braces
  // keep "empty" a variable, since parentheses around QString() would declare a function.
  TOdbcArgument all(u"%"_s), empty{QString()};
  TCatalogRows rows;
  if (!statement.Read(statement.Functions().Tables(statement.Handle(), all.Data(), all.Length(), empty.Data(),
                                                   empty.Length(), empty.Data(), empty.Length(), nullptr, 0),
                      rows, error))
    return false;
  // Rows with a NULL catalog are skipped and repeated names taken once, so the list may be empty
  // although the call succeeded.
  for (const TCatalogRow& row : rows)
    if (!row.empty() && !row[OdbcTableColumn::Catalog].isNull() && !names.contains(row[0].toString()))
      names.append(row[OdbcTableColumn::Catalog].toString());
  return true;
}

// Rows are handed on unfiltered; NULL or repeated schemas are for the caller to sort out.
bool OdbcSchemaRows(QSqlDatabase& database, TCatalogRows& rows, QString& error)
{
  TOdbcCatalogStatement statement(database, error);
  if (!statement.Handle())
    return false;
  TOdbcArgument all(u"%"_s), empty{QString()};
  return statement.Read(statement.Functions().Tables(statement.Handle(), empty.Data(), empty.Length(), all.Data(),
                                                     all.Length(), empty.Data(), empty.Length(), nullptr, 0),
                        rows, error);
}

bool OdbcTableRows(QSqlDatabase& database, const TOdbcName& catalog, const TOdbcName& schema, TCatalogRows& rows,
                   QString& error)
{
  TOdbcCatalogStatement statement(database, error);
  if (!statement.Handle())
    return false;
  // The catalog goes in as it is, while the schema is a pattern and is escaped. The type list
  // keeps out object types the driver reports under other names.
  TOdbcArgument catalogArgument(catalog), schemaArgument(OdbcPlainPattern(database, schema)), all(u"%"_s),
    types(u"TABLE,VIEW"_s);
  if (!statement.Read(statement.Functions().Tables(statement.Handle(), catalogArgument.Data(),
                                                   catalogArgument.Length(), schemaArgument.Data(),
                                                   schemaArgument.Length(), all.Data(), all.Length(), types.Data(),
                                                   types.Length()),
                      rows, error))
    return false;
  KeepOdbcNamed(rows, OdbcTableColumn::Schema, schema);
  return true;
}

bool OdbcColumnRows(QSqlDatabase& database, const TOdbcName& catalog, const TOdbcName& schema,
                    const TOdbcName& table, TCatalogRows& rows, QString& error)
{
  TOdbcCatalogStatement statement(database, error);
  if (!statement.Handle())
    return false;
  // No table means the pattern "%", which matches each table. The filters below then leave the
  // table column alone.
  TOdbcArgument catalogArgument(catalog), schemaArgument(OdbcPlainPattern(database, schema)),
    tableArgument(table ? OdbcPlainPattern(database, table) : TOdbcName(u"%"_s)), all(u"%"_s);
  if (!statement.Read(statement.Functions().Columns(statement.Handle(), catalogArgument.Data(),
                                                    catalogArgument.Length(), schemaArgument.Data(),
                                                    schemaArgument.Length(), tableArgument.Data(),
                                                    tableArgument.Length(), all.Data(), all.Length()),
                      rows, error))
    return false;
  KeepOdbcNamed(rows, OdbcColumnColumn::Schema, schema);
  KeepOdbcNamed(rows, OdbcColumnColumn::Table, table);
  return true;
}

bool OdbcPrimaryKeyRows(QSqlDatabase& database, const TOdbcName& catalog, const TOdbcName& schema,
                        const QString& table, TCatalogRows& rows, QString& error)
{
  TOdbcCatalogStatement statement(database, error);
  if (!statement.Handle())
    return false;
  // Read does not run on this path, so the caller's old rows have to be cleared here.
  if (!statement.Functions().PrimaryKeys) {
    rows.clear();
    return true;
  }
  // SQLPrimaryKeys takes plain names, not patterns; an escaped name would not be found.
  TOdbcArgument catalogArgument(catalog), schemaArgument(schema), tableArgument(table);
  return statement.Read(statement.Functions().PrimaryKeys(statement.Handle(), catalogArgument.Data(),
                                                          catalogArgument.Length(), schemaArgument.Data(),
                                                          schemaArgument.Length(), tableArgument.Data(),
                                                          tableArgument.Length()),
                        rows, error);
}

bool OdbcForeignKeyRows(QSqlDatabase& database, const TOdbcName& catalog, const TOdbcName& schema,
                        const QString& table, TCatalogRows& rows, QString& error)
{
  TOdbcCatalogStatement statement(database, error);
  if (!statement.Handle())
    return false;
  if (!statement.Functions().ForeignKeys) {
    rows.clear();
    return true;
  }
  // The first three names are the referenced table and stay null, the last three the referring
  // one. This selects the keys that the table declares, not those that point at it.
  TOdbcArgument none(std::nullopt), catalogArgument(catalog), schemaArgument(schema), tableArgument(table);
  return statement.Read(statement.Functions().ForeignKeys(
                          statement.Handle(), none.Data(), none.Length(), none.Data(), none.Length(), none.Data(),
                          none.Length(), catalogArgument.Data(), catalogArgument.Length(), schemaArgument.Data(),
                          schemaArgument.Length(), tableArgument.Data(), tableArgument.Length()),
                        rows, error);
}

QString OdbcDatabaseName(QSqlDatabase& database) { return DriverInfoText(database, OdbcDatabaseNameInfo).trimmed(); }

} // namespace Engine
