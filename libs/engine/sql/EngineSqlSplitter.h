// Splits a script into its statements the way each database kind reads it: strings, quoted
// names, comments, PostgreSQL's dollar quotes, MySQL's DELIMITER lines and the BEGIN … END
// bodies of SQLite triggers keep their semicolons.
#pragma once

#include <QByteArray>
#include <vector>

namespace Engine {

struct TSqlStatementRange {
  int64_t Start = 0;  // the statement's first byte that is not blank
  int64_t Length = 0; // up to its delimiter, which is not part of it
  int64_t End = 0;    // just past the delimiter (or the statement's last byte)
};

std::vector<TSqlStatementRange> SplitSqlStatements(const QByteArray& sql, int32_t connType);

// The statement whose text or delimiter holds position; nil when the position lies in the blanks
// between two statements.
const TSqlStatementRange* StatementAt(const std::vector<TSqlStatementRange>& statements, int64_t position);

} // namespace Engine
