// The MongoDB shell's script syntax, read and written in one place: pipelines such as
// db.getCollection("orders").aggregate([{ $match: { status: "A" } }]), with unquoted keys,
// single or double quotes, comments, regular expressions and the shell's constructors
// (ObjectId(), ISODate(), NumberLong(), NumberDecimal(), ...). Values become BSON documents
// (libbson) with their exact types, and documents are written back as text mongosh runs.
//
// The same tokenizer answers the script editor's questions: what the expression before the
// caret is, and which variables a script declares.
//
// Nothing here keeps state; every function may be called from any thread.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct _bson_t;

namespace Engine {

struct TBsonFree {
  void operator()(_bson_t* document) const;
};
using TBsonDocument = std::unique_ptr<_bson_t, TBsonFree>;

// Where a script fails to read: the file's name (or a description of the text), 1-based line
// and column, and what is wrong there.
struct TShellScriptError {
  QString File;
  int Line = 0;
  int Column = 0;
  QString Message;

  QString Text() const;
};

struct TShellPipeline {
  QString Collection;
  // Each stage is a document of one member: its operator and argument ({ "$match": {...} }).
  std::vector<TBsonDocument> Stages;
};

// A pipeline script: db.getCollection("x").aggregate([...]), db.x.aggregate([...]) or
// db["x"].aggregate([...]), optionally after `use name` and with an options argument, or a bare
// array of stages. `source` names the text in errors.
std::optional<TShellPipeline> ReadShellPipeline(const QString& script, const QString& source,
                                                TShellScriptError& error);
// One stage from its operator and its argument's text ("$limit" and "5").
TBsonDocument ReadShellStage(const QString& op, const QString& argument, const QString& source,
                             TShellScriptError& error);
// One value as the shell writes it ({ _id: ObjectId("..."), at: ISODate("...") }, 'text', 5, ...),
// as the member "v" of a document; nil with the error when it cannot be read.
TBsonDocument ReadShellValue(const QString& text, const QString& source, TShellScriptError& error);
// A script file's text: a UTF-16 file with a byte-order mark (either order) is converted, a UTF-8
// mark is dropped, other files are read as UTF-8 or, when they are not valid UTF-8, as Latin-1.
std::optional<QString> ReadShellScriptFile(const QString& path, QString& error);
// The file's pipeline; errors name the file.
std::optional<TShellPipeline> ReadShellPipelineFile(const QString& path, TShellScriptError& error);

// The operator of a stage (its first key); empty for an empty document.
QString StageOperator(const _bson_t* stage);
// The stage's argument as shell text, laid out on several lines when it is long.
QString WriteStageArgument(const _bson_t* stage);
// The whole pipeline as one statement mongosh runs.
QString WriteShellPipeline(const QString& collection, const std::vector<const _bson_t*>& stages);
// Documents written into a collection as the statement mongosh runs: insertOne for one,
// insertMany for several; replaceOne puts a document in the place of the one with its _id.
QString WriteShellInsert(const QString& collection, const std::vector<const _bson_t*>& documents);
QString WriteShellReplace(const QString& collection, const _bson_t* document);
// updateOne of the document with the _id of the given one, by the update's operators.
QString WriteShellUpdate(const QString& collection, const _bson_t* document, const _bson_t* update);

// What the expression before a position of a script evaluates to (the core library's
// TCMJavaScriptParsedType_MONGODB; only these are told apart).
enum TJavaScriptParsedType : int32_t {
  JavaScriptParsedTypeUnknown = 0,
  JavaScriptParsedTypeDB = 1,
  JavaScriptParsedTypeCollection = 2,
  JavaScriptParsedTypeCursor = 3,
};

struct TJavaScriptContext {
  TJavaScriptParsedType ParentType = JavaScriptParsedTypeUnknown;
  // The database the expression refers to: a getSiblingDB("name") in the chain or the last
  // `use name` before the position.
  QString DbName;
  bool DbNameIdentified = false;
};

// The member chain that ends with a dot just before `position` (a UTF-16 offset); nothing when
// the position does not follow such a chain or the chain's start is not `db`.
std::optional<TJavaScriptContext> ParseJavaScriptContext(const QString& script, qsizetype position);
// The names the script declares with var, let, const or function, in order, each once.
QStringList ScriptVariables(const QString& script);

// TCMFilterValueType.
enum TGuessedValueType : int32_t { GuessedUndefined = 0, GuessedString = 1, GuessedNumber = 2, GuessedDate = 3,
                                   GuessedObjectId = 4 };
// The value type of a typed filter value for a connection kind: numbers, dates (ISO forms) and,
// for MongoDB (connection type ConnTypeMongoDb), object identifiers (24 hexadecimal digits) are
// told apart from texts.
inline constexpr int32_t ConnTypeMongoDb = 8;
TGuessedValueType GuessValueType(const QString& value, int32_t connType);

} // namespace Engine
