// The SQL parser behind code completion for SQLite, PostgreSQL and MySQL/MariaDB: a script's
// statements with the tables and aliases each one names and its syntax issues, parsed again only
// from the statement that holds the first changed byte; and the suggestions for a caret position
// (keywords, functions, schemas, tables and the columns of the tables in scope).
#pragma once

#include "CompletionRecords.h"

#include <QByteArray>

#include <vector>

namespace Engine {

// A table the statement names: schema (empty: the default one), name and alias (empty: none).
struct TQp2TableRef {
  QByteArray Schema;
  QByteArray Name;
  QByteArray Alias;
  friend bool operator==(const TQp2TableRef&, const TQp2TableRef&) = default;
};

struct TQp2Issue {
  int64_t Position = 0;
  int64_t Length = 0;
  const char* Message = nullptr;
  friend bool operator==(const TQp2Issue&, const TQp2Issue&) = default;
};

struct TQp2Statement {
  int64_t Start = 0;
  int64_t End = 0;
  std::vector<TQp2TableRef> Tables;
  std::vector<TQp2Issue> Issues;
  friend bool operator==(const TQp2Statement&, const TQp2Statement&) = default;
};

// The statements of a parse result; nil for nil.
const std::vector<TQp2Statement>* Qp2Statements(const TParseResultView* result);

} // namespace Engine
