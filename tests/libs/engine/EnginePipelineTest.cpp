// The aggregation pipeline evaluator over small collection files: a table of pipelines whose
// expected outputs are the MongoDB manual's examples (compared in canonical Extended JSON, so
// every BSON type must match), stage errors naming their stage, the sample modes, stopping, and
// collection files read with exact types or refused with their line and column.
#include "support/BsonText.h"
#include "documents/EngineDocumentFile.h"
#include "documents/EnginePipeline.h"
#include "query/EnginePipelineCharts.h"

#include "documents/EngineBson.h"

#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace Engine::Docs;

namespace {

// Turns results into text that can be compared. Canonical Extended JSON writes the type with the
// value, so a 32-bit 1 and a 64-bit 1 differ here although the pipeline treats them as equal.
std::vector<std::string> Canonical(const std::vector<TDocument>& docs) {
  std::vector<std::string> out;
  for (const auto& doc : docs) {
    // ToBson hands over a new bson_t, which has to be destroyed once its text is taken.
    bson_t* bson = ToBson(doc);
    out.push_back(CanonicalJson(bson));
    Engine::Bson().Destroy(bson);
  }
  return out;
}

// The documents of an Extended JSON array, each in canonical form.
std::vector<std::string> CanonicalArray(const char* json) {
  // The stage parser serves here because expected outputs are also an array of documents. Going
  // through the same Extended JSON reading and the same canonical writer makes differences of
  // spacing or shorthand in the literals disappear.
  QString error;
  bson_t* array = StagesFromJson(json, error);
  // This does not stop the function, so the null checks below are needed when the text fails to
  // parse; the result is then empty.
  EXPECT_TRUE(array) << error.toStdString();
  std::vector<std::string> out;
  bson_iter_t iter;
  if (array && Engine::Bson().IterInit(&iter, array))
    while (Engine::Bson().IterNext(&iter)) {
      uint32_t length = 0;
      const uint8_t* data = nullptr;
      // The data pointer refers to the array's own buffer, so the array must stay alive until the
      // loop is done.
      Engine::Bson().IterDocument(&iter, &length, &data);
      // A separate bson_t per element is needed because CanonicalJson takes a whole document; it
      // is destroyed in the same round.
      bson_t* doc = Engine::Bson().NewFromData(data, length);
      out.push_back(CanonicalJson(doc));
      Engine::Bson().Destroy(doc);
    }
  if (array)
    Engine::Bson().Destroy(array);
  return out;
}

// Gives each test a folder of its own and two steps: Write puts a collection file there, and Run
// parses stages, writes the collection and evaluates one over the other. Tests of the reader or
// the charts use Write alone.
class EnginePipeline : public testing::Test {
protected:
  // The default name matters: error texts are expected to begin with "c.json" and the chart test
  // names its table "c". Opening for writing truncates, so a second call with the same name
  // replaces the earlier collection. The file is closed by the time the caller has the path.
  QString Write(const QByteArray& contents, const QString& name = QStringLiteral("c.json")) {
    const QString path = FFolder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    return path;
  }
  // Evaluates stages given as text over a collection given as text. Stages that do not parse fail
  // the test and give an empty result, so a caller can still compare without a crash.
  TPipelineResult Run(const char* collection, const char* stages, const TPipelineOptions& options = {}) {
    QString error;
    bson_t* pipeline = StagesFromJson(stages, error);
    EXPECT_TRUE(pipeline) << stages << ": " << error.toStdString();
    if (!pipeline)
      return {};
    // The parsed stages belong to this method and are destroyed after the run; the result is used
    // well after that.
    TPipelineResult result = RunPipelineOnFile(Write(collection), pipeline, options);
    Engine::Bson().Destroy(pipeline);
    return result;
  }
  QTemporaryDir FFolder;
};

// From the manual's pages on $group and $unwind, its query pages (null or missing, arrays,
// $elemMatch) and its comparison and sort order.
const char* Sales = R"([
  { "_id" : 1, "item" : "abc", "price" : {"$numberDecimal": "10"}, "quantity" : 2, "date" : {"$date": "2014-03-01T08:00:00Z"} },
  { "_id" : 2, "item" : "jkl", "price" : {"$numberDecimal": "20"}, "quantity" : 1, "date" : {"$date": "2014-03-01T09:00:00Z"} },
  { "_id" : 3, "item" : "xyz", "price" : {"$numberDecimal": "5"}, "quantity" : 10, "date" : {"$date": "2014-03-15T09:00:00Z"} },
  { "_id" : 4, "item" : "xyz", "price" : {"$numberDecimal": "5"}, "quantity" : 20, "date" : {"$date": "2014-04-04T11:21:39.736Z"} },
  { "_id" : 5, "item" : "abc", "price" : {"$numberDecimal": "10"}, "quantity" : 10, "date" : {"$date": "2014-04-04T21:23:13.331Z"} },
  { "_id" : 6, "item" : "def", "price" : {"$numberDecimal": "7.5"}, "quantity": 5, "date" : {"$date": "2015-06-04T05:08:13Z"} },
  { "_id" : 7, "item" : "def", "price" : {"$numberDecimal": "7.5"}, "quantity": 10, "date" : {"$date": "2015-09-10T08:43:00Z"} },
  { "_id" : 8, "item" : "abc", "price" : {"$numberDecimal": "10"}, "quantity" : 5, "date" : {"$date": "2016-02-06T20:20:13Z"} }
])";

// The sizes field takes five shapes: a list, an empty list, a single value, missing and null. A
// plain $unwind drops the empty, missing and null ones and treats "M" like a list of one, with a
// null index. With preserveNullAndEmptyArrays the documents 2, 4 and 5 stay, and the empty list
// loses its field.
const char* Inventory = R"([
  { "_id" : 1, "item" : "ABC", "price" : {"$numberDecimal": "80"}, "sizes": [ "S", "M", "L"] },
  { "_id" : 2, "item" : "EFG", "price" : {"$numberDecimal": "120"}, "sizes" : [ ] },
  { "_id" : 3, "item" : "IJK", "price" : {"$numberDecimal": "160"}, "sizes": "M" },
  { "_id" : 4, "item" : "LMN" , "price" : {"$numberDecimal": "10"} },
  { "_id" : 5, "item" : "XYZ", "price" : {"$numberDecimal": "5.75"}, "sizes" : null }
])";

// Document 3 holds null inside a list, so it matches both {item: null} and $type null. The missing
// field of document 2 matches the first only. $ne null is the opposite of the first and leaves
// document 4 alone.
const char* Nulls = R"([ { "_id": 1, "item": null }, { "_id": 2 }, { "_id": 3, "item": [null, 2] }, { "_id": 4, "item": 1 } ])";

// The first four hold the value one as int, long, double and decimal, and document 5 holds it as
// text. Equality and $group put the four together, with a decimal sum of 4 because one operand is
// decimal. $gt 0 counts them and 2.5, hence 5, but not the text.
const char* Numbers = R"([
  { "_id": 1, "n": {"$numberInt": "1"} }, { "_id": 2, "n": {"$numberLong": "1"} }, { "_id": 3, "n": 1.0 },
  { "_id": 4, "n": {"$numberDecimal": "1.0"} }, { "_id": 5, "n": "1" }, { "_id": 6, "n": 2.5 }
])";

// An ascending sort ranks a list by its least element: [0, 9] as 0 and [2] as 2, either side of
// the plain 1. An empty list comes before null, and null and missing tie, so documents 3 and 7
// keep their input order. Descending takes the greatest element instead, so [0, 9] leads with 9.
const char* Mixed = R"([
  { "_id": 1, "v": "a" }, { "_id": 2, "v": 1 }, { "_id": 3, "v": null }, { "_id": 4, "v": { "x": 1 } },
  { "_id": 5, "v": [2] }, { "_id": 6, "v": true }, { "_id": 7 }, { "_id": 8, "v": [] }, { "_id": 9, "v": [0, 9] }
])";

// In document 2 the condition >= 80 is met by 88 and < 85 by 75, so a plain range matches through
// different elements. $elemMatch wants one element to meet both, which only the 82 of document 1
// does.
const char* Scores = R"([ { "_id": 1, "results": [ 82, 85, 88 ] }, { "_id": 2, "results": [ 75, 88, 89 ] } ])";

// A single document with a text title, a number and a nested author. The fault cases run over it
// too, so their errors quote its title, abc123.
const char* Books = R"([ { "_id" : 1, "title": "abc123", "isbn": "0001122223334", "author": { "last": "zzz", "first": "aaa" }, "copies": 5 } ])";

// The last line of order 3 has no qty. It still counts as a line of sku x, giving 3, but adds
// nothing to the sum of 2 + 5 = 7.
const char* Orders = R"([
  { "_id": 1, "customer": "A", "lines": [ { "sku": "x", "qty": 2 }, { "sku": "y", "qty": 1 } ] },
  { "_id": 2, "customer": "B", "lines": [ { "sku": "x", "qty": 5 } ] },
  { "_id": 3, "customer": "A", "lines": [ { "sku": "z", "qty": 1 }, { "sku": "x" } ] }
])";

// One row of the table below: a collection, the stages to run over it and the documents that must
// come out, each as Extended JSON text.
struct TPipelineCase {
  // Shown in the failure trace, so it should tell the cases apart.
  const char* Name;
  const char* Collection;
  const char* Stages;
  // Compared in order and with exact types. A case that should yield no documents says "[]".
  const char* Expected;
};

const TPipelineCase Cases[] = {
  {"group having", Sales,
   R"([ { "$group" : { "_id" : "$item", "totalSaleAmount": { "$sum": { "$multiply": [ "$price", "$quantity" ] } } } },
        { "$match": { "totalSaleAmount": { "$gte": 100 } } } ])",
   R"([ { "_id" : "abc", "totalSaleAmount" : { "$numberDecimal" : "170" } },
        { "_id" : "xyz", "totalSaleAmount" : { "$numberDecimal" : "150" } },
        { "_id" : "def", "totalSaleAmount" : { "$numberDecimal" : "112.5" } } ])"},
  {"group null", Sales,
   R"([ { "$group" : { "_id" : null, "totalSaleAmount": { "$sum": { "$multiply": [ "$price", "$quantity" ] } },
        "averageQuantity": { "$avg": "$quantity" }, "count": { "$sum": 1 } } } ])",
   R"([ { "_id" : null, "totalSaleAmount" : { "$numberDecimal" : "452.5" }, "averageQuantity" : 7.875, "count" : 8 } ])"},
  {"group by date part sorted", Sales,
   R"([ { "$match": { "date": { "$gte": {"$date": "2014-01-01T00:00:00Z"}, "$lt": {"$date": "2015-01-01T00:00:00Z"} } } },
        { "$group": { "_id": { "$month": "$date" }, "items": { "$addToSet": "$item" }, "first": { "$first": "$_id" },
                      "last": { "$last": "$missing" }, "most": { "$max": "$quantity" } } },
        { "$sort": { "_id": -1 } } ])",
   R"([ { "_id": 4, "items": [ "xyz", "abc" ], "first": 4, "last": null, "most": 20 },
        { "_id": 3, "items": [ "abc", "jkl", "xyz" ], "first": 1, "last": null, "most": 10 } ])"},
  {"unwind with index", Inventory, R"([ { "$unwind": { "path": "$sizes", "includeArrayIndex": "arrayIndex" } } ])",
   R"([ { "_id" : 1, "item" : "ABC", "price" : { "$numberDecimal" : "80" }, "sizes" : "S", "arrayIndex" : { "$numberLong": "0" } },
        { "_id" : 1, "item" : "ABC", "price" : { "$numberDecimal" : "80" }, "sizes" : "M", "arrayIndex" : { "$numberLong": "1" } },
        { "_id" : 1, "item" : "ABC", "price" : { "$numberDecimal" : "80" }, "sizes" : "L", "arrayIndex" : { "$numberLong": "2" } },
        { "_id" : 3, "item" : "IJK", "price" : { "$numberDecimal" : "160" }, "sizes" : "M", "arrayIndex" : null } ])"},
  {"unwind preserving", Inventory, R"([ { "$unwind": { "path": "$sizes", "preserveNullAndEmptyArrays": true } }, { "$project": { "price": 0 } } ])",
   R"([ { "_id" : 1, "item" : "ABC", "sizes" : "S" }, { "_id" : 1, "item" : "ABC", "sizes" : "M" },
        { "_id" : 1, "item" : "ABC", "sizes" : "L" }, { "_id" : 2, "item" : "EFG" }, { "_id" : 3, "item" : "IJK", "sizes" : "M" },
        { "_id" : 4, "item" : "LMN" }, { "_id" : 5, "item" : "XYZ", "sizes" : null } ])"},
  {"unwind group sort by count", Orders,
   R"([ { "$unwind": "$lines" }, { "$group": { "_id": "$lines.sku", "qty": { "$sum": "$lines.qty" }, "orders": { "$push": "$_id" } } },
        { "$sort": { "qty": -1, "_id": 1 } } ])",
   R"([ { "_id": "x", "qty": 7, "orders": [1, 2, 3] }, { "_id": "y", "qty": 1, "orders": [1] }, { "_id": "z", "qty": 1, "orders": [3] } ])"},
  {"sort by count", Orders, R"([ { "$unwind": "$lines" }, { "$sortByCount": "$lines.sku" } ])",
   R"([ { "_id": "x", "count": 3 }, { "_id": "y", "count": 1 }, { "_id": "z", "count": 1 } ])"},
  {"null matches null and missing", Nulls, R"([ { "$match": { "item": null } }, { "$project": { "_id": 1 } } ])",
   R"([ { "_id": 1 }, { "_id": 2 }, { "_id": 3 } ])"},
  {"type null matches null only", Nulls, R"([ { "$match": { "item": { "$type": "null" } } }, { "$project": { "_id": 1 } } ])",
   R"([ { "_id": 1 }, { "_id": 3 } ])"},
  {"exists false", Nulls, R"([ { "$match": { "item": { "$exists": false } } } ])", R"([ { "_id": 2 } ])"},
  {"ne null", Nulls, R"([ { "$match": { "item": { "$ne": null } } }, { "$project": { "_id": 1 } } ])", R"([ { "_id": 4 } ])"},
  {"numbers equal across types", Numbers, R"([ { "$match": { "n": 1 } }, { "$project": { "_id": 1 } } ])",
   R"([ { "_id": 1 }, { "_id": 2 }, { "_id": 3 }, { "_id": 4 } ])"},
  {"numbers group together", Numbers, R"([ { "$group": { "_id": "$n", "count": { "$count": {} }, "total": { "$sum": "$n" } } } ])",
   R"([ { "_id": 1, "count": 4, "total": { "$numberDecimal": "4" } }, { "_id": "1", "count": 1, "total": 0 },
        { "_id": 2.5, "count": 1, "total": 2.5 } ])"},
  {"comparisons stay within their type", Numbers, R"([ { "$match": { "n": { "$gt": 0 } } }, { "$count": "numbers" } ])",
   R"([ { "numbers": 5 } ])"},
  {"sort in type order with arrays", Mixed, R"([ { "$sort": { "v": 1 } }, { "$project": { "_id": 1 } } ])",
   R"([ { "_id": 8 }, { "_id": 3 }, { "_id": 7 }, { "_id": 9 }, { "_id": 2 }, { "_id": 5 }, { "_id": 1 }, { "_id": 4 }, { "_id": 6 } ])"},
  {"sort descending takes arrays' greatest", Mixed, R"([ { "$match": { "v": { "$type": "number" } } }, { "$sort": { "v": -1 } }, { "$project": { "_id": 1 } } ])",
   R"([ { "_id": 9 }, { "_id": 5 }, { "_id": 2 } ])"},
  {"array elements match apart", Scores, R"([ { "$match": { "results": { "$gte": 80, "$lt": 85 } } }, { "$project": { "_id": 1 } } ])",
   R"([ { "_id": 1 }, { "_id": 2 } ])"},
  {"elemMatch matches one element", Scores, R"([ { "$match": { "results": { "$elemMatch": { "$gte": 80, "$lt": 85 } } } }, { "$project": { "_id": 1 } } ])",
   R"([ { "_id": 1 } ])"},
  {"dotted path through arrays", Orders, R"([ { "$match": { "lines.qty": { "$gt": 4 } } }, { "$project": { "_id": 1 } } ])",
   R"([ { "_id": 2 } ])"},
  {"size and all", Orders, R"([ { "$match": { "lines": { "$size": 2 }, "lines.sku": { "$all": ["x", "z"] } } }, { "$project": { "_id": 1 } } ])",
   R"([ { "_id": 3 } ])"},
  {"or, in and regex", Orders, R"([ { "$match": { "$or": [ { "customer": { "$in": ["B"] } }, { "lines.sku": { "$regex": "^Z", "$options": "i" } } ] } }, { "$project": { "_id": 1 } } ])",
   R"([ { "_id": 2 }, { "_id": 3 } ])"},
  {"project inclusion", Books, R"([ { "$project": { "title": 1, "author.first": 1 } } ])",
   R"([ { "_id": 1, "title": "abc123", "author": { "first": "aaa" } } ])"},
  {"project exclusion", Books, R"([ { "$project": { "author.first": 0, "copies": 0 } } ])",
   R"([ { "_id": 1, "title": "abc123", "isbn": "0001122223334", "author": { "last": "zzz" } } ])"},
  {"project computed without id", Books, R"([ { "$project": { "_id": 0, "title": 1, "lastName": "$author.last", "copiesSold": "$copies" } } ])",
   R"([ { "title": "abc123", "lastName": "zzz", "copiesSold": 5 } ])"},
  {"project arrays of documents", Orders, R"([ { "$match": { "_id": 1 } }, { "$project": { "lines.sku": 1, "_id": 0 } } ])",
   R"([ { "lines": [ { "sku": "x" }, { "sku": "y" } ] } ])"},
  {"addFields, set and unset", Books,
   R"([ { "$addFields": { "author.full": { "$concat": ["$author.first", " ", "$author.last"] }, "twice": { "$multiply": ["$copies", 2] } } },
        { "$set": { "copies": { "$add": ["$copies", 1] } } }, { "$unset": ["isbn", "author.first"] } ])",
   R"([ { "_id": 1, "title": "abc123", "author": { "last": "zzz", "full": "aaa zzz" }, "copies": 6, "twice": 10 } ])"},
  {"replaceRoot", Books, R"([ { "$replaceRoot": { "newRoot": "$author" } } ])", R"([ { "last": "zzz", "first": "aaa" } ])"},
  {"skip limit count", Sales, R"([ { "$skip": 2 }, { "$limit": 3 }, { "$count": "n" } ])", R"([ { "n": 3 } ])"},
  {"count of nothing gives nothing", Sales, R"([ { "$match": { "item": "none" } }, { "$count": "n" } ])", "[]"},
  {"expression operators", Sales,
   R"([ { "$match": { "_id": 4 } },
        { "$project": { "_id": 0, "cond": { "$cond": { "if": { "$gte": ["$quantity", 20] }, "then": "bulk", "else": "single" } },
                        "ifNull": { "$ifNull": ["$nope", "default"] }, "upper": { "$toUpper": "$item" }, "year": { "$year": "$date" },
                        "divide": { "$divide": ["$quantity", 8] }, "mod": { "$mod": ["$quantity", 6] }, "sub": { "$subtract": ["$quantity", {"$numberLong": "5"}] },
                        "cmp": { "$cmp": ["$item", "abc"] }, "elem": { "$arrayElemAt": [[1, 2, 3], -1] }, "type": { "$type": "$price" },
                        "expr": { "$and": [ { "$in": ["$item", ["xyz"]] }, { "$not": [ false ] } ] } } } ])",
   R"([ { "cond": "bulk", "ifNull": "default", "upper": "XYZ", "year": 2014, "divide": 2.5, "mod": 2,
          "sub": { "$numberLong": "15" }, "cmp": 1, "elem": 3, "type": "decimal", "expr": true } ])"},
  {"switch takes the first branch that holds", Sales,
   R"([ { "$project": { "size": { "$switch": { "branches": [ { "case": { "$lt": ["$quantity", 5] }, "then": "small" },
                                                              { "case": { "$lt": ["$quantity", 15] }, "then": "medium" } ],
                                                "default": "large" } } } } ])",
   R"([ { "_id": 1, "size": "small" }, { "_id": 2, "size": "small" }, { "_id": 3, "size": "medium" }, { "_id": 4, "size": "large" },
        { "_id": 5, "size": "medium" }, { "_id": 6, "size": "medium" }, { "_id": 7, "size": "medium" }, { "_id": 8, "size": "medium" } ])"},
  {"date texts, day of the year and whole numbers", Sales,
   R"([ { "$match": { "_id": { "$in": [1, 4] } } },
        { "$project": { "_id": 0, "day": { "$dateToString": { "format": "%Y-%m-%d %H:%M:%S.%L %j %w %u %%", "date": "$date" } },
                        "iso": { "$dateToString": { "date": "$date" } }, "none": { "$dateToString": { "date": "$nope" } },
                        "fallback": { "$dateToString": { "date": null, "onNull": "no date" } },
                        "doy": { "$dayOfYear": "$date" }, "int": { "$toInt": { "$divide": ["$quantity", 3] } },
                        "negative": { "$toInt": -2.7 }, "text": { "$toInt": "42" }, "flag": { "$toInt": true }, "null": { "$toInt": null } } } ])",
   R"([ { "day": "2014-03-01 08:00:00.000 060 7 6 %", "iso": "2014-03-01T08:00:00.000Z", "none": null, "fallback": "no date",
          "doy": 60, "int": 0, "negative": -2, "text": 42, "flag": 1, "null": null },
        { "day": "2014-04-04 11:21:39.736 094 6 5 %", "iso": "2014-04-04T11:21:39.736Z", "none": null, "fallback": "no date",
          "doy": 94, "int": 6, "negative": -2, "text": 42, "flag": 1, "null": null } ])"},
  {"sortArray by value and by field, equal elements in their order", R"([ { "_id": 1, "v": [3, null, "b", 1, 2.5, "a"],
                                                                      "d": [ { "k": 2, "n": "x" }, { "k": 1, "n": "y" }, { "k": 2, "n": "z" } ] } ])",
   R"([ { "$project": { "_id": 0, "up": { "$sortArray": { "input": "$v", "sortBy": 1 } },
                        "down": { "$sortArray": { "input": "$v", "sortBy": -1 } },
                        "byField": { "$sortArray": { "input": "$d", "sortBy": { "k": -1 } } },
                        "none": { "$sortArray": { "input": "$nope", "sortBy": 1 } } } } ])",
   R"([ { "up": [null, 1, 2.5, 3, "a", "b"], "down": ["b", "a", 3, 2.5, 1, null],
          "byField": [ { "k": 2, "n": "x" }, { "k": 2, "n": "z" }, { "k": 1, "n": "y" } ], "none": null } ])"},
  {"int overflow widens to long", R"([ { "_id": 1, "a": 2147483647 } ])", R"([ { "$project": { "_id": 0, "b": { "$add": ["$a", 1] } } } ])",
   R"([ { "b": { "$numberLong": "2147483648" } } ])"},
};

// Runs the whole table. Each case writes its collection anew, so the cases do not depend on one
// another or on their order.
TEST_F(EnginePipeline, ManualExamplesGiveTheManualsOutputs) {
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    const TPipelineResult result = Run(c.Collection, c.Stages);
    // The error is checked before the documents, so a case that fails to run shows its reason and
    // not just an empty list.
    EXPECT_EQ(result.Error.toStdString(), "");
    // Both sides are canonical text by now, which makes a wrong number type fail as plainly as a
    // wrong value.
    EXPECT_EQ(Canonical(result.Documents), CanonicalArray(c.Expected));
  }
}

// Checks the text of an error together with the stage it is blamed on. The faults are of two
// kinds: some lie in the specification itself, such as a $group without _id, and others depend on
// the document, such as adding 1 to the text title.
TEST_F(EnginePipeline, FaultsNameTheirStage) {
  struct TCase {
    const char* Stages;
    // Counted from zero, so a fault in the second stage is 1. The texts that reach a chart's user
    // count from one instead.
    int Stage;
    // Compared as a whole, so any change of wording in the evaluator has to be repeated here.
    const char* Error;
  };
  // Where a case has two stages the first one is valid, which shows that the index follows the
  // failing stage and is not simply 0. The timezone case also has a bad format letter and a
  // missing date, and the unknown argument is the fault that must be reported.
  const TCase cases[] = {
    {R"([ { "$match": {} }, { "$lookup": { "from": "x" } } ])", 1, "$lookup is not available in this build"},
    {R"([ { "$project": { "n": { "$zip": [] } } } ])", 0, "$zip is not available in this build"},
    {R"([ { "$project": { "title": 1, "copies": 0 } } ])", 0,
     "Invalid $project :: caused by :: Cannot do exclusion on field copies in inclusion projection"},
    {R"([ { "$project": {} } ])", 0, "Invalid $project :: caused by :: projection specification must have at least one field"},
    {R"([ { "$limit": 1 }, { "$project": { "n": { "$size": "$nope" } } } ])", 1,
     "The argument to $size must be an array. Type of argument was: missing"},
    {R"([ { "$replaceRoot": { "newRoot": "$title" } } ])", 0,
     "'newRoot' expression must evaluate to an object, but resulting value was: abc123. Type of resulting value: 'string'"},
    {R"([ { "$group": { "total": { "$sum": 1 } } } ])", 0, "a group specification must include an _id"},
    {R"([ { "$sort": { "title": 2 } } ])", 0, "$sort key ordering must be 1 (for ascending) or -1 (for descending)"},
    {R"([ { "$limit": 0 } ])", 0, "the limit must be positive"},
    {R"([ { "$match": {}, "$limit": 1 } ])", 0, "A pipeline stage specification object must contain exactly one field."},
    {R"([ { "$project": { "x": { "$divide": ["$copies", 0] } } } ])", 0, "can't $divide by zero"},
    {R"([ { "$project": { "x": { "$add": ["$title", 1] } } } ])", 0, "$add only supports numeric or date types, not string"},
    {R"([ { "$project": { "x": { "$switch": { "branches": [ { "case": false, "then": 1 } ] } } } } ])", 0,
     "$switch could not find a matching branch for an input, and no default was specified."},
    {R"([ { "$project": { "x": { "$switch": { "branches": [ { "case": true } ] } } } } ])", 0,
     "$switch's branch requires 'then' to be specified"},
    {R"([ { "$project": { "x": { "$dateToString": { "date": "$title" } } } } ])", 0, "can't convert from BSON type string to Date"},
    {R"([ { "$project": { "x": { "$dateToString": { "date": { "$date": "2014-03-01T08:00:00Z" }, "format": "%Y%Q" } } } } ])", 0,
     "$dateToString: invalid format character '%Q'"},
    {R"([ { "$project": { "x": { "$dateToString": { "date": "$nope", "format": "%Q", "timezone": "UTC" } } } } ])", 0,
     "$dateToString found an unknown argument: timezone"},
    {R"([ { "$project": { "x": { "$toInt": "$title" } } } ])", 0,
     "Failed to parse number 'abc123' in $convert with no onError value"},
    {R"([ { "$project": { "x": { "$sortArray": { "input": "$title", "sortBy": 1 } } } } ])", 0,
     "The 'input' argument to $sortArray must be an array, but was of type: string"},
    {R"([ { "$project": { "x": { "$sortArray": { "input": [], "sortBy": 2 } } } } ])", 0,
     "$sortArray: 'sortBy' must be 1, -1 or a document of fields with 1 or -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stages);
    // All cases share the one book, so $copies is 5, $title is text and $nope is missing
    // throughout.
    const TPipelineResult result = Run(Books, c.Stages);
    EXPECT_EQ(result.Error.toStdString(), c.Error);
    EXPECT_EQ(result.FailedStage, c.Stage);
    // A failed run hands back no documents, not even those that passed earlier stages.
    EXPECT_TRUE(result.Documents.empty());
  }
}

// Every operator a designer offers is one the evaluator reads: a stage of it may fail on its
// argument, never as an operator this build lacks.
TEST_F(EnginePipeline, EveryOfferedStageOperatorIsRead)
{
  const QStringList offered = PipelineStageOperators();
  // Without this an empty list would let the loop below pass having checked nothing.
  ASSERT_FALSE(offered.isEmpty());
  for (const QString& op : offered) {
    SCOPED_TRACE(op.toStdString());
    // The argument 1 does not suit every operator, and need not: only the "not available" wording
    // counts as a failure below.
    const std::string stages = "[ { \"" + op.toStdString() + "\": 1 } ]";
    const TPipelineResult result = Run(Books, stages.c_str());
    EXPECT_FALSE(result.Error.contains(QStringLiteral("not available"))) << result.Error.toStdString();
  }
  // removeDuplicates works in place, so it needs a copy of the constant list. It returns how many
  // entries it removed, and 0 means that no operator is offered twice.
  QStringList unique = offered;
  EXPECT_EQ(unique.removeDuplicates(), 0);
}

// The second stage is one this build refuses, so a run without an error shows that a stage past
// the count does not get to fail it.
TEST_F(EnginePipeline, ARunStopsAtTheStagesItIsGiven) {
  TPipelineOptions options;
  // A count and not an index: 1 runs the first stage only.
  options.StageCount = 1;
  const TPipelineResult result = Run(Books, R"([ { "$project": { "title": 1 } }, { "$lookup": {} } ])", options);
  EXPECT_EQ(result.Error, QString());
  EXPECT_EQ(Canonical(result.Documents), CanonicalArray(R"([ { "_id": 1, "title": "abc123" } ])"));
}

// A source that counts what was taken from it.
struct TCountingSource {
  // How many documents the source has to give.
  int64_t Size;
  // Both the count of documents handed out and the next _id, so the ids run from 0 to Size - 1 in
  // order.
  int64_t Taken = 0;
  // Fills the document and returns true, or returns false at the end. The error text is left
  // untouched, which marks an end and not a failure.
  bool operator()(TDocument& doc, QString&) {
    if (Taken == Size)
      return false;
    // The caller may pass the same document again, so old fields are cleared before the id is set.
    doc = {};
    doc.Set("_id", TValue::Int64(Taken++));
    return true;
  }
};

// A node or data source without stages keeps an empty text: it reads as no stages at all.
TEST_F(EnginePipeline, AnEmptyStageTextIsNoStages) {
  // The empty text is not valid JSON by itself, so it needs handling apart from "[]"; both must
  // give a usable array and not null.
  for (const char* text : {"", "[]"}) {
    QString error;
    bson_t* stages = StagesFromJson(text, error);
    ASSERT_TRUE(stages) << text << ": " << error.toStdString();
    // An array's keys are its element indexes, so the key count is the number of stages.
    EXPECT_EQ(Engine::Bson().CountKeys(stages), 0u) << text;
    Engine::Bson().Destroy(stages);
  }
}

// The number taken from the source tells how far a run read, which the size of its output cannot
// show. Three runs share the source: the first documents, a $limit stage and a random sample.
TEST_F(EnginePipeline, SampleModesAndLimitsReadOnlyWhatTheyNeed) {
  QString error;
  bson_t* none = StagesFromJson("[]", error);
  bson_t* limited = StagesFromJson(R"([ { "$limit": 3 } ])", error);
  TCountingSource source{1000};
  TPipelineOptions first;
  first.Mode = TPipelineSampleMode::First;
  first.SampleSize = 10;
  // The source goes in by reference. A copy would do the counting in the copy and leave Taken here
  // at 0.
  auto result = RunPipeline(std::ref(source), none, first);
  EXPECT_EQ(result.Documents.size(), 10u);
  // Exactly 10, so the run does not read one document ahead to find out that it is done.
  EXPECT_EQ(source.Taken, 10);

  // Assigning a new value sets Size again and puts Taken back to 0 through its default.
  source = {1000};
  result = RunPipeline(std::ref(source), limited, {});
  EXPECT_EQ(result.Documents.size(), 3u);
  // With default options nothing but the $limit stage ends the reading, so a full stage has to
  // stop the source as well.
  EXPECT_EQ(source.Taken, 3);

  source = {1000};
  TPipelineOptions random;
  random.Mode = TPipelineSampleMode::Random;
  random.SampleSize = 50;
  result = RunPipeline(std::ref(source), none, random);
  // A fair sample needs every document to have its chance, so here the whole source is read
  // although only 50 are kept.
  EXPECT_EQ(source.Taken, 1000);
  // Fatal, since the set's first and last elements are read below and an empty set has neither.
  ASSERT_EQ(result.Documents.size(), 50u);
  std::set<int64_t> ids;
  for (const auto& doc : result.Documents)
    ids.insert(doc.Find("_id")->Integer());
  // A set drops repeats, so 50 ids from 50 documents means that none was drawn twice.
  EXPECT_EQ(ids.size(), 50u);
  // The ids lie between 0 and 999, so the widest possible spread is 999.
  EXPECT_LT(*ids.rbegin() - *ids.begin(), 1000);
  // The first 50 documents would have the ids 0 to 49. A random draw of 50 out of 1000 staying at
  // or below 50 is too unlikely to make this test unsteady.
  EXPECT_GT(*ids.rbegin(), 50) << "a random sample is not the first documents";

  Engine::Bson().Destroy(none);
  Engine::Bson().Destroy(limited);
}

// The flag is already set when the run starts, which makes the outcome independent of timing. The
// sort matters because it needs all its input before it gives anything, so an early end has to
// come from the cancel flag.
TEST_F(EnginePipeline, ACancelledRunStops) {
  QString error;
  bson_t* stages = StagesFromJson(R"([ { "$sort": { "_id": -1 } } ])", error);
  // The options hold only a pointer to this flag, so it has to outlive the run.
  std::atomic<bool> cancel{true};
  TPipelineOptions options;
  options.Cancel = &cancel;
  TCountingSource source{100000};
  const auto result = RunPipeline(std::ref(source), stages, options);
  // A cancelled run is marked by its own flag, so a caller can tell it from a run that found no
  // documents.
  EXPECT_TRUE(result.Cancelled);
  EXPECT_TRUE(result.Documents.empty());
  // Only an end before the last document is required, not at a certain one, so how often the run
  // looks at the flag stays free.
  EXPECT_LT(source.Taken, 100000);
  Engine::Bson().Destroy(stages);
}

TEST_F(EnginePipeline, CollectionFilesKeepExactTypes) {
  // The file opens with a UTF-8 byte order mark that the reader has to skip. The long is 2^53 + 1,
  // which a double cannot hold, so a detour through floating point would change it.
  const QString path = Write("\xEF\xBB\xBF[ { \"_id\": { \"$oid\": \"5f1d7a3b9d1e8a0b2c3d4e5f\" }, \"i\": 1, \"l\": { \"$numberLong\": \"9007199254740993\" },\n"
                             "  \"d\": 1.5, \"m\": { \"$numberDecimal\": \"0.10\" }, \"t\": { \"$date\": \"2024-02-29T12:00:00Z\" },\n"
                             "  \"s\": \"Grüße\", \"b\": true, \"n\": null, \"a\": [1, \"x\"], \"o\": { \"k\": { \"$minKey\": 1 } } },\n"
                             "  {} ]\n");
  // The reader gives one document per call to Next. False means either the end or a fault, and
  // Error tells which: it is empty at the end.
  TCollectionReader reader(path);
  TDocument doc;
  ASSERT_TRUE(reader.Next(doc)) << reader.Error().toStdString();
  const std::pair<const char*, TBsonType> types[] = {
    {"_id", TBsonType::ObjectId}, {"i", TBsonType::Int32},   {"l", TBsonType::Int64},    {"d", TBsonType::Double},
    {"m", TBsonType::Decimal128}, {"t", TBsonType::DateTime}, {"s", TBsonType::String},  {"b", TBsonType::Bool},
    {"n", TBsonType::Null},       {"a", TBsonType::Array},   {"o", TBsonType::Document}};
  for (const auto& [field, type] : types) {
    // Fatal, because the next line uses the pointer that Find returns.
    ASSERT_TRUE(doc.Find(field)) << field;
    EXPECT_EQ(doc.Find(field)->Type(), type) << field;
  }
  EXPECT_EQ(doc.Find("l")->Integer(), 9007199254740993);
  EXPECT_EQ(doc.Find("s")->Text(), "Grüße");
  // A decimal keeps its trailing zero: 0.10 must not come back as 0.1. The search text includes
  // the writer's spacing around the colon.
  EXPECT_EQ(ToExtendedJson(doc).find("\"$numberDecimal\" : \"0.10\"") != std::string::npos, true);
  // The second document is empty and is read into the same variable, so fields of the first one
  // must not linger.
  ASSERT_TRUE(reader.Next(doc));
  EXPECT_TRUE(doc.Fields.empty());
  EXPECT_FALSE(reader.Next(doc));
  // The empty error after a false Next shows that the file ended properly.
  EXPECT_EQ(reader.Error(), QString());
}

TEST_F(EnginePipeline, CollectionFilesReadEveryDateFormOfExtendedJson) {
  // 2024-02-29T12:00:00Z is 1709208000000 ms after the epoch.
  const std::pair<const char*, int64_t> forms[] = {
    {R"("2024-02-29T12:00:00Z")", 1709208000000},
    {R"("2024-02-29T12:00:00+00:00")", 1709208000000},
    {R"("2024-02-29T14:00:00+02:00")", 1709208000000},
    {R"("2024-02-29T14:00:00+0200")", 1709208000000},
    {R"("2024-02-29T14:00:00+02")", 1709208000000},
    {R"("2024-02-29T09:30:00-02:30")", 1709208000000},
    {R"("2024-02-29T12:00:00.250Z")", 1709208000250},
    {R"("2024-02-29T12:00:00.5+00:00")", 1709208000500},
    {R"("2024-02-29T12:00:00.123456Z")", 1709208000123},
    {R"("2024-02-29t12:00:00z")", 1709208000000},
    {R"("2024-02-29T12:00Z")", 1709208000000},
    {R"("1969-12-31T23:59:59.999Z")", -1},
    {R"({"$numberLong": "1709208000000"})", 1709208000000},
    {R"({ "$numberLong" : "-86400000" })", -86400000},
    {"1709208000000", 1709208000000},
  };
  // Every form goes through two readers, the collection file and the stage text, and both must
  // arrive at the same instant. Offsets are taken off the local time, so 14:00 at +02:00 and 09:30
  // at -02:30 are both 12:00 UTC. Digits past the milliseconds are cut, so .123456 gives 123, and
  // times before 1970 are negative.
  for (const auto& [form, milliseconds] : forms) {
    SCOPED_TRACE(form);
    // The date stands in the second record, behind one without a date, so reading must also work
    // past the first document. The field "s" holds the key's name as plain text, which must not be
    // taken for a date.
    TCollectionReader reader(Write(QByteArray("[ {\"a\": 1},\n  {\"t\": {\"$date\": ") + form + "}, \"s\": \"$date\"} ]"));
    TDocument doc;
    ASSERT_TRUE(reader.Next(doc)) << reader.Error().toStdString();
    ASSERT_TRUE(reader.Next(doc)) << reader.Error().toStdString();
    ASSERT_TRUE(doc.Find("t"));
    ASSERT_EQ(doc.Find("t")->Type(), TBsonType::DateTime);
    // For a date the integer is its milliseconds since the epoch.
    EXPECT_EQ(doc.Find("t")->Integer(), milliseconds);
    EXPECT_EQ(doc.Find("s")->Text(), "$date") << "a string that reads \"$date\" stays a string";
    // The same date in a pipeline's stages matches the document.
    const QByteArray stage = QByteArray(R"([ { "$match": { "t": { "$date": )") + form + " } } } ]";
    // Run writes over the same c.json. The reader above has given all that is checked by then, so
    // the replacement does not disturb it.
    EXPECT_EQ(Run((QByteArray("[ {\"t\": {\"$date\": ") + form + "}} ]").constData(), stage.constData()).Documents.size(), 1u) << stage.toStdString();
  }

  // A date that does not read names the file, the record, its place and the value.
  const std::pair<QByteArray, const char*> unread[] = {
    {"2024-02-30T12:00:00Z", "c.json: line 2, column 19: record 2: the date \"2024-02-30T12:00:00Z\" cannot be read"},
    {"2024-02-29T12:00:00", "c.json: line 2, column 19: record 2: the date \"2024-02-29T12:00:00\" cannot be read"},
    {"2024-02-29T25:00:00Z", "c.json: line 2, column 19: record 2: the date \"2024-02-29T25:00:00Z\" cannot be read"},
    {"2024-02-29T12:00:00+02:00x", "c.json: line 2, column 19: record 2: the date \"2024-02-29T12:00:00+02:00x\" cannot be read"},
    {"yesterday", "c.json: line 2, column 19: record 2: the date \"yesterday\" cannot be read"},
  };
  // The rejected values are a day that does not exist, a time without an offset, an hour out of
  // range, text after the offset and a plain word. Column 19 is the value's opening quote on the
  // second line, and not the start of the record.
  for (const auto& [text, expected] : unread) {
    SCOPED_TRACE(text.toStdString());
    TCollectionReader reader(Write("[ {\"a\": 1},\n  {\"t\": {\"$date\": \"" + text + "\"}} ]"));
    TDocument doc;
    // The sound record before the bad one is still delivered; only the second call fails.
    EXPECT_TRUE(reader.Next(doc));
    EXPECT_FALSE(reader.Next(doc));
    // Only the start is compared, since the message goes on after this part.
    EXPECT_TRUE(reader.Error().startsWith(QString::fromUtf8(expected))) << reader.Error().toStdString();
    QString error;
    // A null result is expected, so there is nothing to destroy here.
    EXPECT_FALSE(StagesFromJson(R"([ { "$match": { "t": { "$date": ")" + text + R"(" } } } ])", error));
    EXPECT_TRUE(error.contains(QStringLiteral("\"%1\" cannot be read").arg(QString::fromUtf8(text)))) << error.toStdString();
  }
}

// Lines and columns count from one. A fault inside a record also names the record, while one
// between records or around the array gives only the position.
TEST_F(EnginePipeline, MalformedCollectionFilesNameLineAndColumn) {
  // In the first case the second line has two spaces, then the brace at 3, the name at 4 to 6, the
  // colon at 7 and the x at 9. A document that is not closed, or a typed value that is not valid,
  // is reported where its record opens, at column 3, and not where the trouble was noticed.
  const std::pair<QByteArray, const char*> cases[] = {
    {"[ {\"a\": 1},\n  {\"b\": x} ]",
     "c.json: line 2, column 9: record 2: \"x\" is not valid JSON here: a value was expected (a number, a text in double quotes, "
     "true, false, null, a document or a list); field names need double quotes"},
    {"[ {\"a\": 1,} ]", "c.json: line 1, column 11: record 1: \"}\" is not valid JSON here: a ',' stands before a closing bracket"},
    {"[ {\"a\" 1} ]", "c.json: line 1, column 8: record 1: \"1\" is not valid JSON here: a ':' is missing after a field name"},
    {"[ {\"a\": tru} ]", "c.json: line 1, column 12: record 1: \"}\" is not valid JSON here: true, false or null is misspelt"},
    {"[ {\"a\": 1}\n  {\"b\": 2} ]", "c.json: line 2, column 3: expected ',' or ']' after a document"},
    {"{\"a\": 1}", "c.json: line 1, column 1: expected '[' to open the array of documents"},
    {"[ 1, 2 ]", "c.json: line 1, column 3: expected a document"},
    {"[ {\"a\": 1} ] x", "c.json: line 1, column 14: text after the array of documents"},
    {"[ {\"a\": [1, 2}\n", "c.json: line 1, column 3: the document is not closed"},
    {"[ {\"a\": {\"$numberLong\": \"x\"}} ]", "c.json: line 1, column 3: record 1: a typed value is not valid: Number \"x\" is invalid"},
    {"", "c.json: line 1, column 1: the file holds no JSON array of documents"},
  };
  for (const auto& [contents, expected] : cases) {
    SCOPED_TRACE(contents.toStdString());
    const QString error = QString::fromUtf8(expected);
    TCollectionReader reader(Write(contents));
    TDocument doc;
    // Sound documents before the fault are read and dropped; the loop ends at the fault or at the
    // end of the file, and the error is checked after it.
    while (reader.Next(doc)) {
    }
    EXPECT_EQ(reader.Error(), error);
  }
  // The same kind of fault seen through a whole run: the reader's text arrives unchanged.
  TPipelineResult result = Run("[ {\"a\": 1}, oops ]", "[]");
  EXPECT_EQ(result.Error, QStringLiteral("c.json: line 1, column 13: expected a document"));
  // The file is at fault and no stage is, which -1 stands for, as 0 would blame the first stage.
  EXPECT_EQ(result.FailedStage, -1);
}

// Follows one query through three changes: grouped by a field with measures, filter and sort, then
// by ranges of a number, then with a grouping and a stage that are refused. The filter and
// measures stay set all along.
TEST_F(EnginePipeline, ChartsGroupThePipelinesOutput) {
  Engine::TChartQuery query;
  // The data source's name appears in the stage error at the end, while the table decides which
  // file is read.
  query.Source.DataSource = QStringLiteral("Orders");
  query.Source.Kind = Engine::TChartNodeKind::Pipeline;
  // Matches the c.json that Write makes by default.
  query.Source.Table = QStringLiteral("c");
  query.Source.Stages = R"([ { "$unwind": "$lines" } ])";
  // The chart takes the folder and finds the file through the table's name, unlike Run, which
  // passes the file's path.
  const QString folder = QFileInfo(Write(Orders)).absolutePath();
  query.Dimensions = {{QStringLiteral("lines.sku")}};
  // The last two measures show what counting a field means: distinct customers in the group, and
  // lines that have a quantity. The measure without a field counts every line.
  query.Measures = {{QStringLiteral("lines.qty"), ChartsAggregateTypeSum},
                    {QString(), ChartsAggregateTypeCount},
                    {QStringLiteral("customer"), ChartsAggregateTypeCountDistinct},
                    {QStringLiteral("lines.qty"), ChartsAggregateTypeCount}};
  // The filter says "a" while the customer is "A", so the match ignores case. It keeps the orders
  // 1 and 3 and so drops the line with quantity 5.
  query.Filters = {{QStringLiteral("customer"), Engine::TChartFilterOperator::BeginsWith, {QStringLiteral("a")}}};
  query.Sorts = {{Engine::TChartSort::TTarget::Measure, 0, cstDescending}};
  Engine::TChartData data = Engine::ComputePipelineChartData(query, folder);
  EXPECT_EQ(data.Error, QString());
  // A measure takes its field's name, and the one without a field is called Count.
  EXPECT_EQ(data.MeasureNames, QStringList({QStringLiteral("lines.qty"), QStringLiteral("Count"),
                                            QStringLiteral("customer"), QStringLiteral("lines.qty")}));
  // Sku x has two lines left, one with quantity 2 and one without: sum 2, 2 rows, 1 customer and 1
  // quantity. The skus y and z tie at sum 1 behind it.
  const QList<QVariantList> rows = {{QStringLiteral("x"), 2, 2, 1, 1},
                                    {QStringLiteral("y"), 1, 1, 1, 1},
                                    {QStringLiteral("z"), 1, 1, 1, 1}};
  EXPECT_EQ(data.Rows, rows);

  // Ranges are named by their bounds; times have no type of their own in documents.
  query.Dimensions = {{QStringLiteral("lines.qty"), ChartsAggregateTypeNone, 0, {1.0, 2.0}}};
  // With the sort cleared the groups stand in their own order: missing first, then the ranges from
  // low to high.
  query.Sorts = {};
  data = Engine::ComputePipelineChartData(query, folder);
  EXPECT_EQ(data.Error, QString());
  // Fatal, since the rows are reached by index below.
  ASSERT_EQ(data.Rows.size(), 3);
  EXPECT_TRUE(data.Rows[0][0].isNull()) << "the line without a quantity";
  // The two lines of quantity 1 fall here, so a lower bound belongs to its range. No row appears
  // for values below 1, as no line has one.
  EXPECT_EQ(data.Rows[1][0], QStringLiteral("1 \u2013 2"));
  // The quantity 2 equals the last bound and so lies in the open range above it, not in "1 to 2".
  EXPECT_EQ(data.Rows[2][0], QStringLiteral("\u2265 2"));
  query.Dimensions = {{QStringLiteral("at"), ChartsAggregateTypeNone, 0, {}, {QStringLiteral("10:00:00")},
                       Engine::TRangeStopKind::Time}};
  data = Engine::ComputePipelineChartData(query, folder);
  // The refusal names the field and comes as an error text. No document has a field "at", so it is
  // the kind of grouping that is turned down, not a value.
  EXPECT_EQ(data.Error, QStringLiteral("The grouping of 'at' is not available for pipeline data sources."));

  // The refused grouping has to go first, so that the error that follows can only come from the
  // stage.
  query.Dimensions = {};
  query.Source.Stages = R"([ { "$graphLookup": {} } ])";
  data = Engine::ComputePipelineChartData(query, folder);
  // Here the stage is counted from one and the data source is named, since this text is meant for
  // someone looking at a chart.
  EXPECT_EQ(data.Error, QStringLiteral("Stage 1 of data source 'Orders': $graphLookup is not available in this build"));
  EXPECT_TRUE(data.Rows.isEmpty());
}

} // namespace
