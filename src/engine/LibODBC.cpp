#include "engine/LibODBC.h"

#include <QStringDecoder>

#include <string>

using namespace Qt::StringLiterals;

#define DEVERIR_BINDING_NAMESPACE LibODBC
#define DEVERIR_BINDING_TABLE "engine/odbc.tbl"
#define DEVERIR_BINDING_NAME LibODBC
#define DEVERIR_BINDING_FIRST_USE
#define DEVERIR_BINDING_LIBRARY                                                                                        \
  "libodbc.so.2", "odbc", Entries, "MSSQL function %1 cannot linked", TLibrarySearch::System
#include "engine/LibraryBinding.inc"

namespace LibODBC {
namespace {

// The published values of the few ODBC constants the lists use.
constexpr SQLRETURN SQL_SUCCESS = 0;
constexpr SQLRETURN SQL_SUCCESS_WITH_INFO = 1;
constexpr SQLSMALLINT SQL_HANDLE_ENV = 1;
constexpr SQLINTEGER SQL_ATTR_ODBC_VERSION = 200;
constexpr SQLULEN SQL_OV_ODBC3 = 3;
constexpr SQLINTEGER SQL_IS_INTEGER = -6;
constexpr SQLUSMALLINT SQL_FETCH_NEXT = 1;
constexpr SQLUSMALLINT SQL_FETCH_FIRST = 2;

constexpr SQLSMALLINT DriverBufferLength = 1024;
constexpr SQLSMALLINT DataSourceNameLength = 32;

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t) && sizeof(SQLLEN) == 8 && sizeof(SQLINTEGER) == 4);

// An environment handle that declares ODBC 3 behaviour, freed when it goes.
class TODBCEnvironment {
public:
  TODBCEnvironment()
  {
    if (SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &FHandle) != SQL_SUCCESS)
      return;
    FVersionSet = SQLSetEnvAttr(FHandle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                                SQL_IS_INTEGER) == SQL_SUCCESS;
  }
  ~TODBCEnvironment()
  {
    if (FHandle)
      SQLFreeHandle(SQL_HANDLE_ENV, FHandle);
  }
  TODBCEnvironment(const TODBCEnvironment&) = delete;
  TODBCEnvironment& operator=(const TODBCEnvironment&) = delete;

  SQLHENV Handle() const { return FHandle; }
  bool VersionSet() const { return FVersionSet; }

private:
  SQLHENV FHandle = nullptr;
  bool FVersionSet = false;
};

// Only these two go on: SQL_NO_DATA ends a list, and so do an error and every other answer.
bool Succeeded(SQLRETURN result) { return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO; }

// Without a connection unixODBC widens each byte of its configuration files into one code unit
// instead of converting it; those files are UTF-8, so the bytes are gathered and decoded again. A
// text with a unit above 0xFF, or whose bytes are no UTF-8, was converted and stands as it is.
QString ConfigurationText(const SQLWCHAR* units, qsizetype length)
{
  const QString asGiven = QString::fromUtf16(reinterpret_cast<const char16_t*>(units), length);
  QByteArray bytes;
  bytes.reserve(length);
  for (const QChar unit : asGiven) {
    if (unit.unicode() > 0xFF)
      return asGiven;
    bytes.append(static_cast<char>(unit.unicode()));
  }
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString decoded = decoder(bytes);
  return decoder.hasError() ? asGiven : decoded;
}

qsizetype TextLength(const SQLWCHAR* units)
{
  return std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(units));
}

} // namespace
} // namespace LibODBC

QStringList ODBCDriverDescriptions()
{
  using namespace LibODBC;
  QStringList drivers;
  if (LibODBCLoadState() != lsLoaded)
    return drivers;
  const TODBCEnvironment environment;
  if (!environment.VersionSet())
    return drivers;
  SQLWCHAR description[DriverBufferLength] = {};
  SQLWCHAR attributes[DriverBufferLength];
  SQLSMALLINT descriptionLength = 0;
  SQLSMALLINT attributesLength = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  while (Succeeded(SQLDriversW(environment.Handle(), direction, description, DriverBufferLength, &descriptionLength,
                               attributes, DriverBufferLength, &attributesLength))) {
    drivers.append(ConfigurationText(description, TextLength(description)));
    direction = SQL_FETCH_NEXT;
  }
  return drivers;
}

QStringList ODBCDataSourceNames()
{
  using namespace LibODBC;
  QStringList names;
  if (LibODBCLoadState() != lsLoaded)
    return names;
  const TODBCEnvironment environment;
  if (!environment.Handle())
    return names;
  SQLWCHAR name[DataSourceNameLength + 1];
  SQLSMALLINT nameLength = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  while (Succeeded(SQLDataSourcesW(environment.Handle(), direction, name, DataSourceNameLength + 1, &nameLength,
                                   nullptr, 0, nullptr))) {
    names.append(ConfigurationText(name, qBound<SQLSMALLINT>(0, nameLength, DataSourceNameLength)));
    direction = SQL_FETCH_NEXT;
  }
  return names;
}
