// MongoDB shell scripts as the script editor's completion asks about them: what the expression
// before a dot evaluates to, and the variables a script declares. Texts and positions are UTF-8
// bytes.
//
// Threads: any; each call only asks the core library.
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// The expression's kind (the core library's parsed types: 1 a database, 2 a collection, …), the
// database it names when one is named in the chain or by an earlier `use`.
struct TCCMongoParsedParent {
  int32_t ParentType = 0;
  QByteArray DBName;
  bool DBNameIdentified = false;
};

inline constexpr int32_t MongoParsedTypeDB = 1;

// False when no member chain ends at the position.
bool ParseMongoScriptParent(const QByteArray& script, int64_t position, TCCMongoParsedParent& parent);
// The names the script declares, in order, each once.
QList<QByteArray> MongoScriptVariables(const QByteArray& script);
