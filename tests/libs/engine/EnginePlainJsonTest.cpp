// The collection reader's direct JSON reader: what it reads gives the very values libbson's reader
// gives (compared as canonical Extended JSON, so every type must match); what it cannot read so it
// declines; and a collection file whose documents alternate between the two reads every document
// in its order.
#include "support/BsonText.h"
#include "documents/EngineDocumentFile.h"
#include "documents/EnginePlainJson.h"

#include "documents/EngineBson.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Engine::Docs;

namespace {

std::string Canonical(const TDocument& doc) {
  bson_t* bson = ToBson(doc);
  std::string text = CanonicalJson(bson);
  Engine::Bson().Destroy(bson);
  return text;
}

// The text as libbson reads it, in canonical form.
std::string ThroughLibbson(const std::string& json) {
  bson_t bson;
  bson_error_t error;
  if (!Engine::Bson().InitFromJson(&bson, json.data(), ssize_t(json.size()), &error))
    return std::string("libbson refuses: ") + error.message;
  std::string text = Canonical(FromBson(&bson));
  Engine::Bson().Destroy(&bson);
  return text;
}

TEST(EnginePlainJson, ReadsAsLibbsonReads) {
  const char* const texts[] = {
    R"({})",
    R"(  { "a" : 1 , "b":[ ] ,"c":{ } }  )",
    R"({"i": 0, "max32": 2147483647, "min32": -2147483648, "over32": 2147483648, "under32": -2147483649})",
    R"({"long": 123456789012345678, "negLong": -123456789012345678})",
    R"({"d": 1.5, "e": 1e3, "E": -2.5E-3, "zero": 0.0, "negZero": -0.0, "tiny": 4.9e-300, "big": 1.7976931348623157e308})",
    R"({"pi": 3.141592653589793238462643383279, "third": 0.1, "exp": 12e+2})",
    R"({"t": true, "f": false, "n": null, "nested": [[1, [2, [3]]], {"x": {"y": {"z": "deep"}}}]})",
    R"({"esc": "q\" b\\ s\/ \b\f\n\r\t", "u": "\u00e9\u4E2D\u20AC", "pair": "\ud83d\ude00", "raw": "Grüße 中 😀"})",
    R"({"": "empty name", "dup": 1, "dup": 2, "dotted.name": "kept"})",
    R"({"s": "$notAField", "k": {"inner$": 1}})",
    R"({"_id": {"$oid": "5f1d7a3b9d1e8a0b2c3d4e5f"}, "upper": {"$oid": "5F1D7A3B9D1E8A0B2C3D4E5F"}})",
    R"({"l": {"$numberLong": "9007199254740993"}, "nl": { "$numberLong" : "-42" }, "lz": {"$numberLong": "0"}})",
    R"({"i": {"$numberInt": "7"}, "ni": {"$numberInt": "-2147483648"}})",
    R"({"t": {"$date": {"$numberLong": "1709208000000"}}, "before": {"$date": {"$numberLong": "-1"}}})",
    R"({"lines": [{"category": "Books", "quantity": 3, "price": 12.5}, {"category": "Technology", "quantity": 1, "price": 99.99}]})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TDocument doc;
    ASSERT_TRUE(ReadPlainJsonDocument(text, doc));
    EXPECT_EQ(Canonical(doc), ThroughLibbson(text));
  }
}

TEST(EnginePlainJson, DeclinesWhatOnlyLibbsonReadsExactly) {
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  const std::string texts[] = {
    // Extended JSON forms it leaves to libbson, and "$" forms that are not what they seem.
    R"({"m": {"$numberDecimal": "0.10"}})", R"({"k": {"$minKey": 1}})", R"({"b": {"$binary": {"base64": "", "subType": "00"}}})",
    R"({"o": {"$oid": "5f1d7a3b9d1e8a0b2c3d4e5"}})", R"({"o": {"$oid": "5f1d7a3b9d1e8a0b2c3d4e5g"}})",
    R"({"o": {"$oid": "5f1d7a3b9d1e8a0b2c3d4e5f", "x": 1}})", R"({"l": {"$numberLong": "x"}})",
    R"({"l": {"$numberLong": "0012"}})", R"({"i": {"$numberInt": "2147483648"}})", R"({"t": {"$date": 1709208000000}})",
    R"({"$top": 1})", R"({"a": 1, "$later": 2})",
    // Numbers it cannot be sure to read as libbson does.
    R"({"n": -0})", R"({"n": 1234567890123456789})", R"({"n": 01})", R"({"n": 1e400})", R"({"n": 1.})", R"({"n": .5})",
    R"({"n": +1})",
    // Strings: NUL, lone surrogates, raw control characters, broken UTF-8, unknown escapes.
    R"({"s": "a\u0000b"})", R"({"s": "\ud83d"})", R"({"s": "\ude00"})", "{\"s\": \"tab\there\"}", "{\"s\": \"\xC3\"}",
    "{\"s\": \"\xED\xA0\x80\"}", "{\"s\": \"\xC0\xAF\"}", R"({"s": "\x41"})",
    // Syntax faults, which libbson places, and nesting deeper than the reader goes.
    R"({"a": 1,})", R"({"a" 1})", R"({"a": tru})", R"({a: 1})", R"({"a": 1} x)", R"({"a": [1, 2})", "{\"d\": " + deep + "}",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    TDocument doc;
    EXPECT_FALSE(ReadPlainJsonDocument(text, doc));
  }
}

TEST(EnginePlainJson, ACollectionFileMixingBothReadsEveryDocumentInOrder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("mixed.json"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"([ {"n": 1}, {"n": 2, "m": {"$numberDecimal": "2.5"}}, {"n": 3, "k": {"$maxKey": 1}}, {"n": 4},
  {"n": 5, "m": {"$numberDecimal": "5"}}, {"n": 6}, {"n": 7, "s": "a\u0000b"} ])");
  file.close();
  TCollectionReader reader(path);
  TDocument doc;
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(reader.Next(doc)) << reader.Error().toStdString();
    ASSERT_TRUE(doc.Find("n"));
    EXPECT_EQ(doc.Find("n")->Integer(), n);
  }
  EXPECT_EQ(doc.Find("s")->Text(), std::string("a\0b", 3));
  EXPECT_FALSE(reader.Next(doc));
  EXPECT_EQ(reader.Error(), QString());
}

} // namespace
