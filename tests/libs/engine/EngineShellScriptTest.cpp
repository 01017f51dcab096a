// The shell-syntax reader and writer: pipelines read into BSON with their exact types, broken
// scripts refused at their line and column, the writer's text read back to the same stages (also
// from UTF-16 files with either mark), and the editor's questions answered from the tokens.
#include "support/BsonText.h"
#include "documents/EngineShellScript.h"

#include "CodePageConversion.h"

#include <QFile>
#include <QTemporaryDir>

#include "documents/EngineBson.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Each expected stage as Extended JSON ({"$numberLong": "5"} and so on for exact types).
std::vector<std::string> CanonicalStages(const std::vector<const char*>& json)
{
  // A fixture that libbson cannot parse becomes a "bad fixture" string with the parser's message,
  // so a mistyped expectation shows up as a readable mismatch. The length -1 tells the parser that
  // the text ends at its zero byte.
  std::vector<std::string> stages;
  for (const char* text : json) {
    bson_error_t error;
    bson_t* stage = Engine::Bson().NewFromJson(reinterpret_cast<const uint8_t*>(text), -1, &error);
    stages.push_back(stage ? CanonicalJson(stage) : std::string("bad fixture: ") + error.message);
    Engine::Bson().Destroy(stage);
  }
  return stages;
}

// Read stages go through the same CanonicalJson as the fixtures, so two lists are equal when
// fields, order and BSON types agree. A 32-bit 5 and NumberLong("5") differ there, which a
// comparison of plain numbers would hide.
std::vector<std::string> CanonicalStages(const Engine::TShellPipeline& pipeline)
{
  std::vector<std::string> stages;
  for (const Engine::TBsonDocument& stage : pipeline.Stages)
    stages.push_back(CanonicalJson(stage.get()));
  return stages;
}

// The pointers are borrowed from the pipeline, which keeps owning the documents, so the pipeline
// has to outlive the returned vector and the writer call that uses it.
std::vector<const bson_t*> StagePointers(const Engine::TShellPipeline& pipeline)
{
  std::vector<const bson_t*> stages;
  for (const Engine::TBsonDocument& stage : pipeline.Stages)
    stages.push_back(stage.get());
  return stages;
}

struct TReadCase {
  const char* Name;
  const char* Script;
  const char* Collection;
  std::vector<const char*> Stages;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name. Without it a
// failure would show the bytes of the struct.
void PrintTo(const TReadCase& readCase, std::ostream* out) { *out << readCase.Name; }

// Number widths follow the value and its spelling: 5 and -2147483648 fit 32 bits, 2147483648 is
// one too big and becomes a 64-bit integer, 99999999999999999999 exceeds 64 bits and becomes the
// double 1e+20, and 1e3 is a double although it is whole. NumberLong("9007199254740993") is 2^53 +
// 1, which a double cannot hold, so its digits must not pass through one. A date without a zone
// counts as UTC: 2024-01-02T03:04:05 gives 1704164645000 ms. Regex options come back sorted, so
// /mi reads as "im", and undefined reads as null.
const TReadCase ReadCases[] = {
  {"GetCollectionWithDoubleQuotes", R"(db.getCollection("orders").aggregate([{ $match: { status: "A" } }]))", "orders",
   {R"({"$match": {"status": "A"}})"}},
  {"DotNameSingleQuotesCommentsTrailingCommas",
   "// the open orders\ndb.orders.aggregate([ /* first */ { $match: { 'status': 'A', }, }, ]);", "orders",
   {R"({"$match": {"status": "A"}})"}},
  {"UseBracketNameAndOptions", "use shop\ndb[\"order items\"].aggregate([{$limit: 5}], { allowDiskUse: true })",
   "order items", {R"({"$limit": 5})"}},
  {"SiblingDatabaseAndDottedName", "db.getSiblingDB('shop').sales.eu.aggregate([])", "sales.eu", {}},
  {"BareArrayOfStages", "[{ $skip: 1 }, { $count: 'n' }]", "", {R"({"$skip": 1})", R"({"$count": "n"})"}},
  {"NumbersKeepTheirWidth",
   "[{ $set: { i: 5, low: -2147483648, big: 2147483648, d: 1.5, e: 1e3, neg: -0.25, hex: 0x1F, "
   "huge: 99999999999999999999, inf: -Infinity } }]",
   "",
   {R"({"$set": {"i": 5, "low": -2147483648, "big": {"$numberLong": "2147483648"}, "d": 1.5,
        "e": {"$numberDouble": "1000.0"}, "neg": -0.25, "hex": 31, "huge": {"$numberDouble": "1e+20"},
        "inf": {"$numberDouble": "-Infinity"}}})"}},
  {"ShellConstructors",
   "[{ $match: { _id: ObjectId('5f1b2c3d4e5f6a7b8c9d0e1f'), at: ISODate(\"2024-01-02T03:04:05.678Z\"), "
   "day: new Date('2024-01-02'), local: ISODate('2024-01-02T03:04:05'), n: NumberLong(\"9007199254740993\"), "
   "m: NumberLong(7), p: NumberDecimal(\"1.10\"), q: NumberInt('3'), t: Timestamp(1, 2), "
   "u: Timestamp({ t: 3, i: 4 }), b: BinData(0, 'AQI='), id: UUID('0123abcd-0000-4000-8000-00000000abcd'), "
   "lo: MinKey, hi: MaxKey(), r: /ab\\/c[/]/mi, s: RegExp('^x', 'i'), f: Double(2) } }]",
   "",
   {R"({"$match": {"_id": {"$oid": "5f1b2c3d4e5f6a7b8c9d0e1f"},
        "at": {"$date": {"$numberLong": "1704164645678"}}, "day": {"$date": {"$numberLong": "1704153600000"}},
        "local": {"$date": {"$numberLong": "1704164645000"}},
        "n": {"$numberLong": "9007199254740993"}, "m": {"$numberLong": "7"}, "p": {"$numberDecimal": "1.10"},
        "q": 3, "t": {"$timestamp": {"t": 1, "i": 2}}, "u": {"$timestamp": {"t": 3, "i": 4}},
        "b": {"$binary": {"base64": "AQI=", "subType": "00"}},
        "id": {"$binary": {"base64": "ASOrzQAAQACAAAAAAACrzQ==", "subType": "04"}},
        "lo": {"$minKey": 1}, "hi": {"$maxKey": 1},
        "r": {"$regularExpression": {"pattern": "ab/c[/]", "options": "im"}},
        "s": {"$regularExpression": {"pattern": "^x", "options": "i"}}, "f": {"$numberDouble": "2.0"}}})"}},
  {"WordsAndEscapes",
   R"([{ $project: { yes: true, no: false, none: null, gone: undefined, "a b": "q\"\n\u00e9\u{1F600}", ö: 'Größe' } }])",
   "",
   {R"({"$project": {"yes": true, "no": false, "none": null, "gone": null, "a b": "q\"\n\u00e9😀",
        "ö": "Größe"}})"}},
  {"NestedArraysAndOperators",
   "db.orders.aggregate([\n  { $unwind: '$items' },\n  { $group: { _id: '$items.sku', qty: { $sum: '$items.qty' }, "
   "tags: { $addToSet: ['$a', [1, 2]] } } },\n  { $sort: { qty: -1, _id: 1 } }\n])",
   "orders",
   {R"({"$unwind": "$items"})",
    R"({"$group": {"_id": "$items.sku", "qty": {"$sum": "$items.qty"}, "tags": {"$addToSet": ["$a", [1, 2]]}}})",
    R"({"$sort": {"qty": -1, "_id": 1}})"}},
};

class ReadShellPipelineTest : public testing::TestWithParam<TReadCase> {};

TEST_P(ReadShellPipelineTest, GivesTheCollectionAndTheStagesWithTheirTypes)
{
  const TReadCase& readCase = GetParam();
  Engine::TShellScriptError error;
  const auto pipeline = Engine::ReadShellPipeline(QString::fromUtf8(readCase.Script), u"case.js"_s, error);
  ASSERT_TRUE(pipeline) << error.Text().toStdString();
  EXPECT_EQ(pipeline->Collection.toStdString(), readCase.Collection);
  EXPECT_EQ(CanonicalStages(*pipeline), CanonicalStages(readCase.Stages));
}

// The writer's text reads back to the same stages, and writing what was read gives that text.
TEST_P(ReadShellPipelineTest, WrittenTextReadsBackToTheSameStages)
{
  Engine::TShellScriptError error;
  const auto pipeline = Engine::ReadShellPipeline(QString::fromUtf8(GetParam().Script), u"case.js"_s, error);
  ASSERT_TRUE(pipeline) << error.Text().toStdString();
  // A bare array of stages names no collection; the writer needs one.
  const QString collection = pipeline->Collection.isEmpty() ? u"orders"_s : pipeline->Collection;
  const QString written = Engine::WriteShellPipeline(collection, StagePointers(*pipeline));
  const auto again = Engine::ReadShellPipeline(written, u"written.js"_s, error);
  ASSERT_TRUE(again) << error.Text().toStdString() << "\n" << written.toStdString();
  EXPECT_EQ(again->Collection, collection);
  EXPECT_EQ(CanonicalStages(*again), CanonicalStages(*pipeline)) << written.toStdString();
  // The script itself is no yardstick for the written text, since its quotes, spacing and comments
  // are free. So the second write is compared with the first.
  EXPECT_EQ(Engine::WriteShellPipeline(again->Collection, StagePointers(*again)), written);
}

// The last argument turns Name into the test's suffix. GoogleTest accepts letters, digits and
// underscores there and wants the names unique, so a new row needs such a name.
INSTANTIATE_TEST_SUITE_P(Scripts, ReadShellPipelineTest, testing::ValuesIn(ReadCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Line and Column count from 1, and Message is a fragment that the reader's message must contain,
// not the whole of it.
struct TErrorCase {
  const char* Name;
  const char* Script;
  int Line;
  int Column;
  const char* Message;
};

void PrintTo(const TErrorCase& errorCase, std::ostream* out) { *out << errorCase.Name; }

const TErrorCase ErrorCases[] = {
  {"MissingColon", "db.orders.aggregate([\n  { $match { a: 1 } }\n])", 2, 12, "expected ':'"},
  {"OpenString", "db.orders.aggregate([\n{ $match: { a: 'x } }])", 2, 16, "a string is not closed"},
  {"OpenComment", "db.orders.aggregate([]) /* end", 1, 25, "a comment is not closed"},
  {"TwoOperatorsInAStage", "db.orders.aggregate([{ $match: {} },\n  { $match: {}, $limit: 1 }])", 2, 3,
   "exactly one operator"},
  {"StageWithoutOperator", "db.orders.aggregate([{ match: {} }])", 1, 22, "exactly one operator"},
  {"StageThatIsNoDocument", "db.orders.aggregate(['$match'])", 1, 22, "expected a stage"},
  {"ShortObjectId", "[{ $match: { _id: ObjectId('5f1b') } }]", 1, 28, "24 hexadecimal digits"},
  {"BadDecimal", "[{ $set: { p: NumberDecimal('one') } }]", 1, 29, "is not a decimal number"},
  {"BadDate", "[{ $set: { p: ISODate('yesterday') } }]", 1, 23, "is not an ISO date"},
  {"NumberIntOutOfRange", "[{ $set: { p: NumberInt(3000000000) } }]", 1, 25, "is not a 32-bit integer"},
  {"UnknownConstructor", "[{ $set: { p: Foo(1) } }]", 1, 15, "unknown name Foo"},
  {"TextAfterThePipeline", "db.orders.aggregate([]);\ndb.orders.find()", 2, 1, "expected the end of the script"},
  {"NoCollection", "db.aggregate([])", 1, 4, "names no collection"},
  {"NotAPipeline", "print('x')", 1, 1, "expected db.getCollection"},
  {"UnknownCharacter", "db.orders.aggregate([{ $limit: #1 }])", 1, 32, "unexpected character '#'"},
  {"MissingComma", "[{ $set: { a: 1 b: 2 } }]", 1, 17, "expected ',' or '}'"},
};

class ReadShellPipelineErrorTest : public testing::TestWithParam<TErrorCase> {};

TEST_P(ReadShellPipelineErrorTest, NamesTheSourceLineAndColumn)
{
  const TErrorCase& errorCase = GetParam();
  Engine::TShellScriptError error;
  EXPECT_FALSE(Engine::ReadShellPipeline(QString::fromUtf8(errorCase.Script), u"orders.js"_s, error));
  EXPECT_EQ(error.Line, errorCase.Line);
  EXPECT_EQ(error.Column, errorCase.Column);
  EXPECT_TRUE(error.Message.contains(QString::fromUtf8(errorCase.Message))) << error.Message.toStdString();
  EXPECT_TRUE(error.Text().startsWith(u"orders.js, line %1, column %2: "_s.arg(errorCase.Line).arg(errorCase.Column)))
    << error.Text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scripts, ReadShellPipelineErrorTest, testing::ValuesIn(ErrorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(WriteShellPipelineTest, WritesWhatTheShellRunsShortStagesOnOneLine)
{
  Engine::TShellScriptError error;
  const auto pipeline = Engine::ReadShellPipeline(
    u"db.orders.aggregate([{$match: {status: 'A', 'line items.qty': {$gt: 2}}}, {$limit: NumberLong(5)}, "
    "{$set: {d: 5.0, r: /a\\/b/i, at: ISODate('2024-01-02')}}, {$project: {aVeryLongFieldNameNumberOne: 1, "
    "aVeryLongFieldNameNumberTwo: 1, aVeryLongFieldNameNumberThree: { $ifNull: ['$x', []] }}}])"_s,
    {}, error);
  ASSERT_TRUE(pipeline) << error.Text().toStdString();
  // The writer has to keep types visible: the 64-bit 5 is written as NumberLong("5"), since a bare
  // 5 would read back as 32 bits, and the double as 5.0. Keys are quoted where they need it, as in
  // "line items.qty". The three long field names make the last stage too wide for one line, so it
  // is broken up, while its short $ifNull value stays on one.
  EXPECT_EQ(Engine::WriteShellPipeline(u"orders"_s, StagePointers(*pipeline)).toStdString(),
            R"(db.getCollection("orders").aggregate([
  { $match: { status: "A", "line items.qty": { $gt: 2 } } },
  { $limit: NumberLong("5") },
  { $set: { d: 5.0, r: /a\/b/i, at: ISODate("2024-01-02T00:00:00.000Z") } },
  {
    $project: {
      aVeryLongFieldNameNumberOne: 1,
      aVeryLongFieldNameNumberTwo: 1,
      aVeryLongFieldNameNumberThree: { $ifNull: ["$x", []] }
    }
  }
]))");
  EXPECT_EQ(Engine::WriteShellPipeline(u"a\"b"_s, {}), uR"(db.getCollection("a\"b").aggregate([]))"_s);
}

TEST(ReadShellStageTest, ReadsAnArgumentUnderItsOperatorAndRefusesBrokenText)
{
  Engine::TShellScriptError error;
  // The argument is read apart from its operator and then put under it: 5 becomes { $limit: 5 }.
  // The line comment ends with the text and has no newline, which must not count as an unclosed
  // comment.
  const Engine::TBsonDocument limit = Engine::ReadShellStage(u"$limit"_s, u" 5 // rows"_s, u"Stage 2"_s, error);
  ASSERT_TRUE(limit) << error.Text().toStdString();
  EXPECT_EQ(CanonicalJson(limit.get()), CanonicalStages(std::vector<const char*>{R"({"$limit": 5})"}).front());
  EXPECT_EQ(Engine::StageOperator(limit.get()), u"$limit"_s);
  EXPECT_EQ(Engine::WriteStageArgument(limit.get()), u"5"_s);

  EXPECT_FALSE(Engine::ReadShellStage(u"$match"_s, u"{\n  a: "_s, u"Stage 1"_s, error));
  EXPECT_EQ(error.Text(), u"Stage 1, line 2, column 6: expected a value"_s);
  EXPECT_FALSE(Engine::ReadShellStage(u"$match"_s, u"{} {}"_s, u"Stage 1"_s, error));
  EXPECT_EQ(error.Column, 4);
  EXPECT_FALSE(Engine::ReadShellStage(u"match"_s, u"{}"_s, u"Stage 1"_s, error));
  EXPECT_TRUE(error.Message.contains(u"not a stage operator"_s));
}

// The same script saved in every encoding a user's editor may choose reads to the same stages;
// a broken one names the file and the place counted after the mark.
TEST(ReadShellPipelineFileTest, EveryMarkedEncodingReadsTheSameStages)
{
  // Non-ASCII letters stand in a comment and in a compared string, so a wrong decoding shows: a
  // garbled Zürich would give a different $match stage.
  const QString script = u"// Größe\ndb.getCollection('orders').aggregate([\n  { $match: { city: 'Zürich' } },\n"
                         "  { $sort: { total: -1 } }\n])\n"_s;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Writes one file and returns its full path. QFile closes when the lambda returns, so the bytes
  // are written out before the reader opens the file. The check is EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  const auto write = [&folder](const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  Engine::TShellScriptError error;
  const auto expected = Engine::ReadShellPipeline(script, {}, error);
  ASSERT_TRUE(expected);
  // The marks are put in front by hand: EF BB BF for UTF-8, FF FE for little-endian and FE FF for
  // big-endian UTF-16. The first file has none and must be taken as UTF-8.
  const struct {
    const char* Name;
    QByteArray Bytes;
  } files[] = {
    {"utf8.js", script.toUtf8()},
    {"utf8-mark.js", "\xEF\xBB\xBF" + script.toUtf8()},
    {"utf16le.js", "\xFF\xFE" + StringToBytes(script, CP_UTF16LE)},
    {"utf16be.js", "\xFE\xFF" + StringToBytes(script, CP_UTF16BE)},
  };
  for (const auto& file : files) {
    const auto pipeline = Engine::ReadShellPipelineFile(write(QString::fromLatin1(file.Name), file.Bytes), error);
    ASSERT_TRUE(pipeline) << file.Name << ": " << error.Text().toStdString();
    EXPECT_EQ(pipeline->Collection, u"orders"_s) << file.Name;
    EXPECT_EQ(CanonicalStages(*pipeline), CanonicalStages(*expected)) << file.Name;
  }

  const QString broken = u"db.orders.aggregate([\n  { $match: { city 'Zürich' } }\n])"_s;
  EXPECT_FALSE(Engine::ReadShellPipelineFile(write(u"broken.js"_s, "\xFE\xFF" + StringToBytes(broken, CP_UTF16BE)), error));
  EXPECT_EQ(error.Text(), u"broken.js, line 2, column 20: expected ':'"_s);
  EXPECT_FALSE(Engine::ReadShellPipelineFile(folder.filePath(u"missing.js"_s), error));
  EXPECT_TRUE(error.Text().startsWith(u"missing.js"_s)) << error.Text().toStdString();
}

struct TContextCase {
  const char* Name;
  // The caret is at the '|'.
  const char* Script;
  bool Parsed;
  Engine::TJavaScriptParsedType Type;
  const char* DbName;
  // False goes with an empty DbName: a plain db. names no database, while use shop or
  // getSiblingDB('crm') gives a name and sets this.
  bool DbNameIdentified;
};

void PrintTo(const TContextCase& contextCase, std::ostream* out) { *out << contextCase.Name; }

// What matters is the object before the last dot: in getCollection("a.b").fin the half-typed fin
// is ignored, and the dot inside the string splits nothing. getSiblingDB overrides an earlier use.
// find, sort and aggregate give a cursor, count() does not, so its dot gets no answer.
const TContextCase ContextCases[] = {
  {"Database", "db.|", true, Engine::JavaScriptParsedTypeDB, "", false},
  {"DatabaseAfterUse", "use shop\ndb.|", true, Engine::JavaScriptParsedTypeDB, "shop", true},
  {"SiblingDatabase", "use shop\ndb.getSiblingDB('crm').|", true, Engine::JavaScriptParsedTypeDB, "crm", true},
  {"CollectionByName", "db.orders.|", true, Engine::JavaScriptParsedTypeCollection, "", false},
  {"CollectionWhileTypingAMember", "db.getCollection(\"a.b\").fin|", true, Engine::JavaScriptParsedTypeCollection,
   "", false},
  {"CursorOfAFindChain", "db.orders.find({ a: [1, 2] }).sort({ a: -1 }).|", true, Engine::JavaScriptParsedTypeCursor,
   "", false},
  {"CursorOfAnAggregate", "db.orders.aggregate([{ $match: {} }]).|", true, Engine::JavaScriptParsedTypeCursor, "",
   false},
  {"OnlyTheTextBeforeTheCaretCounts", "db.orders.|find()", true, Engine::JavaScriptParsedTypeCollection, "", false},
  {"NotTheDatabase", "x.|", false, Engine::JavaScriptParsedTypeUnknown, "", false},
  {"CountIsNoCursor", "db.orders.count().|", false, Engine::JavaScriptParsedTypeUnknown, "", false},
  {"NoDot", "db|", false, Engine::JavaScriptParsedTypeUnknown, "", false},
  {"InsideAnOpenString", "'db.|", false, Engine::JavaScriptParsedTypeUnknown, "", false},
  {"InsideAComment", "// db.|", false, Engine::JavaScriptParsedTypeUnknown, "", false},
};

class ParseJavaScriptContextTest : public testing::TestWithParam<TContextCase> {};

TEST_P(ParseJavaScriptContextTest, TellsWhatTheExpressionBeforeTheCaretIs)
{
  const TContextCase& contextCase = GetParam();
  QString script = QString::fromUtf8(contextCase.Script);
  // Once the marker is removed its index is the caret position: "db.|" gives the text "db." and
  // caret 3. Text after the marker stays in the script, so the find() row can show that it is
  // ignored.
  const qsizetype caret = script.indexOf(u'|');
  script.remove(caret, 1);
  const auto context = Engine::ParseJavaScriptContext(script, caret);
  ASSERT_EQ(context.has_value(), contextCase.Parsed);
  if (!context)
    return;
  EXPECT_EQ(context->ParentType, contextCase.Type);
  EXPECT_EQ(context->DbName.toStdString(), contextCase.DbName);
  EXPECT_EQ(context->DbNameIdentified, contextCase.DbNameIdentified);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ParseJavaScriptContextTest, testing::ValuesIn(ContextCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ScriptVariablesTest, ListsDeclaredNamesOnceAndNothingFromTextOrComments)
{
  EXPECT_TRUE(Engine::ScriptVariables({}).isEmpty());
  EXPECT_TRUE(Engine::ScriptVariables(u"// var x\n'var y'; db.orders.find()"_s).isEmpty());
  // The names come in the order of their first declaration. The var a inside h repeats the first
  // one and is listed once. c and i are an argument and a parameter, x and y are keys, so none of
  // them counts. Commas inside f(2, c) or the braces of e must not separate declarations, or c and
  // y would be taken for names.
  EXPECT_EQ(Engine::ScriptVariables(u"var a = 1, b = f(2, c); let d;\nconst e = { x: 1, y: [2, 3] }, g = 2\n"
                                    "function h(i) { var a = i; }\nfor (let j = 0; j < 2; j++) {}"_s),
            (QStringList{u"a"_s, u"b"_s, u"d"_s, u"e"_s, u"g"_s, u"h"_s, u"j"_s}));
}

TEST(GuessFieldValueTypeTest, TellsNumbersDatesAndObjectIdsFromTexts)
{
  constexpr int32_t MongoDb = 8, Sqlite = 4;
  const struct {
    const char* Value;
    int32_t ConnType;
    Engine::TGuessedValueType Type;
  } cases[] = {
    {"42", MongoDb, Engine::GuessedNumber},
    {" -1.5e3 ", Sqlite, Engine::GuessedNumber},
    {"5f1b2c3d4e5f6a7b8c9d0e1f", MongoDb, Engine::GuessedObjectId},
    {"ObjectId('5f1b2c3d4e5f6a7b8c9d0e1f')", MongoDb, Engine::GuessedObjectId},
    {"5f1b2c3d4e5f6a7b8c9d0e1f", Sqlite, Engine::GuessedString},
    {"2024-01-02", Sqlite, Engine::GuessedDate},
    {"2024-01-02 10:00:00", MongoDb, Engine::GuessedDate},
    {"ISODate(\"2024-01-02T00:00:00Z\")", MongoDb, Engine::GuessedDate},
    {"2024-13-02", MongoDb, Engine::GuessedString},
    {"12abc", MongoDb, Engine::GuessedString},
    {"", MongoDb, Engine::GuessedString},
  };
  // The connection type decides what 24 bare hexadecimal digits mean: an ObjectId for MongoDB,
  // plain text for SQLite. The whole text has to match a form, so 12abc is a string, while spaces
  // around -1.5e3 are allowed. 2024-13-02 has a month 13 and stays a string.
  for (const auto& guess : cases)
    EXPECT_EQ(Engine::GuessValueType(QString::fromUtf8(guess.Value), guess.ConnType), guess.Type)
      << guess.Value << " for " << guess.ConnType;
}

} // namespace
