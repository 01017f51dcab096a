/*
 * Looks up tables and columns in the catalog of an import's target database. Both lookups pick a
 * statement for the kind of database and pass it to ReadCatalog, which opens a connection through
 * OpenImportDatabase, runs the statement, hands over each row and removes the connection again.
 * The lookups report a failure only through error, which nothing here clears, so a caller passes
 * it in empty.
 */
#include "import/EngineImportTarget.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <functional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Runs sql with values bound on a connection of its own and hands each row to take; false with
// the database's words.
bool ReadCatalog(const TConnectionSettings& target, const QString& sql, const QVariantList& values,
                 const std::function<void(const QSqlQuery&)>& take, QString& error)
{
  // Qt keeps connections by name for the whole process; a fresh UUID keeps calls on several
  // threads from replacing each other's connection.
  const QString name = u"deverir-import-target-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
  bool read = false;
  {
    // The handle and the query must be gone before removeDatabase below, or Qt warns that the
    // connection is still in use; this block ends their lives in time.
    QSqlDatabase database;
    if (OpenImportDatabase(target, name, database, error)) {
      QSqlQuery query(database);
      query.setForwardOnly(true);
      read = query.prepare(sql);
      for (qsizetype i = 0; read && i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
      read = read && query.exec();
      if (read)
        while (query.next())
          take(query);
      else
        error = DatabaseMessage(query.lastError());
    }
    database.close();
  }
  QSqlDatabase::removeDatabase(name);
  return read;
}

int NumberOf(const QVariant& value) { return value.isNull() ? 0 : value.toInt(); }

// Types whose length is a count of characters, and exact numbers with a precision and scale.
bool IsCharacterType(const QString& type) { return type.contains(u"char"_s, Qt::CaseInsensitive); }
// Integers are not matched: PostgreSQL reports a precision for them too, but counted in bits (32
// for integer), not in digits.
bool IsExactNumberType(const QString& type)
{
  return type.compare(u"numeric"_s, Qt::CaseInsensitive) == 0 || type.compare(u"decimal"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

// After a failed open the connection stays registered under connectionName, so the caller has to
// drop its handle and remove the name in that case too.
bool OpenImportDatabase(const TConnectionSettings& target, const QString& connectionName, QSqlDatabase& database,
                        QString& error)
{
  const QString driver = ConnectionDriverName(target.Kind);
  if (!QSqlDatabase::isDriverAvailable(driver)) {
    error = u"The database driver %1 is not available."_s.arg(driver);
    return false;
  }
  database = QSqlDatabase::addDatabase(driver, connectionName);
  if (target.Kind == TConnectionKind::Sqlite) {
    database.setDatabaseName(target.DatabasePath);
  } else {
    SetServerAddress(database, target);
  }
  if (!database.open()) {
    error = DatabaseMessage(database.lastError());
    return false;
  }
  return true;
}

QStringList ImportTargetTables(const TConnectionSettings& target, QString& error)
{
  QString sql;
  switch (target.Kind) {
  case TConnectionKind::Sqlite:
    // In LIKE an underscore matches any character, so it is escaped: "sqlite_sequence" is left out
    // while a table named "sqliteplan" is listed.
    sql = u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
          u"ORDER BY name"_s;
    break;
  case TConnectionKind::PostgreSql:
    sql = u"SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
          u"AND table_type = 'BASE TABLE' ORDER BY table_name"_s;
    break;
  case TConnectionKind::MySql:
    sql = u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
          u"AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"_s;
    break;
  default:
    error = u"The tables of this kind of database cannot be listed for an import."_s;
    return {};
  }
  QStringList tables;
  ReadCatalog(target, sql, {}, [&](const QSqlQuery& row) { tables.append(row.value(0).toString()); }, error);
  return tables;
}

QList<TImportTargetField> ImportTargetFields(const TConnectionSettings& target, const QString& table, QString& error)
{
  QList<TImportTargetField> fields;
  if (target.Kind == TConnectionKind::Sqlite) {
    // A column declared without a type takes any value; its values go as texts.
    ReadCatalog(
      target, u"SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"_s, {table},
      [&](const QSqlQuery& row) {
        const QString type = row.value(1).toString().trimmed();
        // pk is the column's place in the key counted from 1, and 0 outside it, so a key over two
        // columns gives 1 and 2. Length and Scale stay 0, as a declared type such as VARCHAR(20)
        // carries its own.
        fields.append({row.value(0).toString(), type.isEmpty() ? u"TEXT"_s : type, 0, 0, row.value(2).toInt() > 0});
      },
      error);
  } else {
    // Both statements must give the same six columns in the same order, because the one row
    // handler below reads them by position.
    QString sql;
    if (target.Kind == TConnectionKind::PostgreSql)
      sql = u"SELECT c.column_name, CASE WHEN c.data_type IN ('USER-DEFINED', 'ARRAY') THEN c.udt_name "
            u"ELSE c.data_type END, c.character_maximum_length, c.numeric_precision, c.numeric_scale, "
            u"EXISTS (SELECT 1 FROM information_schema.table_constraints t "
            u"JOIN information_schema.key_column_usage k ON k.constraint_schema = t.constraint_schema "
            u"AND k.constraint_name = t.constraint_name "
            u"WHERE t.constraint_type = 'PRIMARY KEY' AND t.table_schema = c.table_schema "
            u"AND t.table_name = c.table_name AND k.column_name = c.column_name) "
            u"FROM information_schema.columns c WHERE c.table_schema = current_schema() AND c.table_name = ? "
            u"ORDER BY c.ordinal_position"_s;
    else if (target.Kind == TConnectionKind::MySql)
      sql = u"SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
            u"COLUMN_KEY = 'PRI' FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
            u"AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"_s;
    else {
      error = u"The fields of this kind of database cannot be read for an import."_s;
      return {};
    }
    ReadCatalog(
      target, sql, {table},
      [&](const QSqlQuery& row) {
        TImportTargetField field{row.value(0).toString(), row.value(1).toString()};
        // A varchar(40) gives Length 40, a numeric(10,2) gives Length 10 and Scale 2; other types
        // keep 0 for both.
        if (IsCharacterType(field.Type)) {
          field.Length = NumberOf(row.value(2));
        } else if (IsExactNumberType(field.Type)) {
          field.Length = NumberOf(row.value(3));
          field.Scale = NumberOf(row.value(4));
        }
        field.IsKey = row.value(5).toBool();
        fields.append(field);
      },
      error);
  }
  // A table that does not exist yields no rows and no database error, so the text is made here; an
  // error already set is kept.
  if (fields.isEmpty() && error.isEmpty())
    error = u"The table %1 has no fields that can be read."_s.arg(table);
  return fields;
}

} // namespace Engine
