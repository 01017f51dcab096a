// A collection cell's value converted into another value type: what each conversion keeps, what
// it refuses and why, and the value type each BSON value reads as (binary subtypes apart).
#include "documents/EngineCollectionValueTypes.h"

#include <QString>

#include "documents/EngineBson.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Engine::Docs::TValue;

// The value an Extended JSON text holds.
TValue Read(const char* json)
{
  // BSON has only documents at its top level, so the fragment is wrapped as the one field "v". The
  // argument is JSON, not plain text: "\"42\"" gives {"v": "42"}, a string, while null without
  // inner quotes gives the JSON null.
  const std::string text = std::string("{\"v\": ") + json + "}";
  bson_t bson;
  bson_error_t error;
  EXPECT_TRUE(Engine::Bson().InitFromJson(&bson, text.c_str(), ssize_t(text.size()), &error)) << error.message;
  const Engine::Docs::TDocument doc = Engine::Docs::FromBson(&bson);
  // Only doc is read from here on, so the bson_t filled by InitFromJson can go before the field is
  // looked up.
  Engine::Bson().Destroy(&bson);
  const TValue* value = doc.Find("v");
  // A missing field comes back as a default TValue, the same value that the other tests here use
  // for "no such field" and for type 0.
  return value ? *value : TValue();
}

// The value as canonical Extended JSON, type and all.
std::string Canonical(const TValue& value)
{
  // The same wrapping as in Read, so an expected text always shows the whole {"v": ...} document.
  Engine::Docs::TDocument doc;
  doc.Set("v", value);
  bson_t* bson = Engine::Docs::ToBson(doc);
  char* json = Engine::Bson().AsCanonicalExtendedJson(bson, nullptr);
  // The C string belongs to the BSON library: it is copied first and then given back through the
  // library's own Free, not through delete or free.
  std::string text = json;
  Engine::Bson().Free(json);
  Engine::Bson().Destroy(bson);
  return text;
}

// Each row goes full circle: Read parses the source, ConvertCollectionValue changes its type, and
// Canonical writes the result back. Canonical Extended JSON spells out the number type, so an
// Int32 42 and an Int64 42 give different texts and cannot pass for each other.
TEST(EngineCollectionValueTypesTest, ConversionsKeepWhatTheValueSays)
{
  struct TCase {
    const char* Source;
    // The value type asked for, which is also the type that the converted value must report
    // afterwards.
    int32_t Type;
    const char* Expected; // canonical Extended JSON of the whole {"v": ...}
  };
  // Some rows pin down precision. 9007199254740993 is 2^53 + 1, which no double can hold, so that
  // row fails if the text passes through a double. -2.9 becomes -2, cut towards zero and not
  // rounded. "0.10" keeps its last zero as a decimal. A text that is no JSON array becomes an
  // array of one element.
  const TCase cases[] = {
    {R"("42")", 20, R"({ "v" : { "$numberInt" : "42" } })"},
    {R"("9007199254740993")", 22, R"({ "v" : { "$numberLong" : "9007199254740993" } })"},
    {R"({"$numberDouble": "-2.9"})", 20, R"({ "v" : { "$numberInt" : "-2" } })"},
    {R"({"$numberLong": "7"})", 1, R"({ "v" : { "$numberDouble" : "7.0" } })"},
    {R"("0.10")", 23, R"({ "v" : { "$numberDecimal" : "0.10" } })"},
    {R"({"$numberInt": "5"})", 2, R"({ "v" : "5" })"},
    {R"("TRUE")", 12, R"({ "v" : true })"},
    {R"({"$numberInt": "0"})", 12, R"({ "v" : false })"},
    {R"("2024-01-31T12:00:00Z")", 13, R"({ "v" : { "$date" : { "$numberLong" : "1706702400000" } } })"},
    {R"({"$date": "2024-01-31T12:00:00Z"})", 2, R"({ "v" : "2024-01-31T12:00:00.000Z" })"},
    {R"("65a1b2c3d4e5f60718293a4b")", 11, R"({ "v" : { "$oid" : "65a1b2c3d4e5f60718293a4b" } })"},
    {R"({"$oid": "65a1b2c3d4e5f60718293a4b"})", 2, R"({ "v" : "65a1b2c3d4e5f60718293a4b" })"},
    {R"("{\"a\": 1}")", 3, R"({ "v" : { "a" : { "$numberInt" : "1" } } })"},
    {R"("[1, \"x\"]")", 4, R"({ "v" : [ { "$numberInt" : "1" }, "x" ] })"},
    {R"("plain")", 4, R"({ "v" : [ "plain" ] })"},
    {R"("123e4567-e89b-12d3-a456-426614174000")", 7,
     R"({ "v" : { "$binary" : { "base64" : "Ej5FZ+ibEtOkVkJmFBdAAA==", "subType" : "04" } } })"},
    {R"("d41d8cd98f00b204e9800998ecf8427e")", 8,
     R"({ "v" : { "$binary" : { "base64" : "1B2M2Y8AsgTpgAmY7PhCfg==", "subType" : "05" } } })"},
    {R"("ab")", 5, R"({ "v" : { "$binary" : { "base64" : "YWI=", "subType" : "00" } } })"},
    {R"("/^a.c$/i")", 15, R"({ "v" : { "$regularExpression" : { "pattern" : "^a.c$", "options" : "i" } } })"},
    {R"("x + 1")", 17, R"({ "v" : { "$code" : "x + 1" } })"},
    {R"("anything")", 25, R"({ "v" : { "$minKey" : 1 } })"},
    // The type the value has already: nothing changes.
    {R"({"$numberLong": "3"})", 22, R"({ "v" : { "$numberLong" : "3" } })"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Source) + " -> " + std::to_string(c.Type));
    QString error;
    const std::optional<TValue> converted = Engine::ConvertCollectionValue(Read(c.Source), c.Type, error);
    // The assertion ends the test at an empty result because the next lines dereference it; the
    // reason given by the conversion is printed with the row's trace.
    ASSERT_TRUE(converted) << error.toStdString();
    EXPECT_EQ(Canonical(*converted), c.Expected);
    // The reported type is checked as well as the text, so the conversion and
    // CollectionValueTypeOf have to agree on the numbering.
    EXPECT_EQ(Engine::CollectionValueTypeOf(*converted), c.Type);
  }
}

// A refusal has two parts: no value is returned, and error holds a reason that can be shown to the
// user.
TEST(EngineCollectionValueTypesTest, WhatCannotBeConvertedIsRefusedWithTheReason)
{
  struct TCase {
    const char* Source;
    int32_t Type;
    // A part of the expected reason, searched with contains. A row with QString() matches any
    // text, so it asks only that some reason is given.
    QString Reason;
  };
  // The limits behind the number rows: 3000000000 is above the Int32 maximum of 2147483647, and
  // 1e30 is above the Int64 maximum of about 9.2e18. "[1, " is refused although "plain" is wrapped
  // into an array above: a text that starts like an array must parse as one.
  const TCase cases[] = {
    {R"("abc")", 20, u"\"abc\" is no number."_s},
    {R"({"$numberLong": "3000000000"})", 20, u"3000000000 does not fit into an Int32."_s},
    {R"({"$numberDouble": "1e30"})", 22, u"does not fit into an Int64."_s},
    {R"("yes")", 12, u"\"yes\" is neither true nor false."_s},
    {R"("31/01/2024")", 13, u"is no date in ISO 8601 form"_s},
    {R"("65a1b2c3")", 11, u"is no object id of 24 hexadecimal digits."_s},
    {R"({"$numberInt": "1"})", 3, u"\"1\" is no document."_s},
    {R"("[1, ")", 4, QString()},
    {R"("not a uuid")", 7, u"\"not a uuid\" is no UUID."_s},
    {R"("abc")", 8, u"is no MD5 digest of 32 hexadecimal digits."_s},
    {R"("/(/")", 15, u"is no regular expression."_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Source) + " -> " + std::to_string(c.Type));
    QString error;
    EXPECT_FALSE(Engine::ConvertCollectionValue(Read(c.Source), c.Type, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(error.contains(c.Reason)) << error.toStdString();
  }
  QString error;
  // A missing field is refused even for type 2, text, to which the number, date and object id of
  // the first table convert.
  EXPECT_FALSE(Engine::ConvertCollectionValue(TValue(), 2, error));
  EXPECT_EQ(error, u"The document has no such field."_s);
}

TEST(EngineCollectionValueTypesTest, BinarySubtypesReadAsTheirOwnTypes)
{
  struct TCase {
    const char* Source;
    int32_t Type;
  };
  // Three rows hold the same two bytes, "ab", and differ in the subtype alone, so the type can
  // come only from the subtype and not from the content.
  const TCase cases[] = {
    {R"({"$binary": {"base64": "YWI=", "subType": "00"}})", 5},
    {R"({"$binary": {"base64": "YWI=", "subType": "01"}})", 6},
    {R"({"$binary": {"base64": "Ej5FZ+ibEtOkVkJmFBdAAA==", "subType": "04"}})", 7},
    {R"({"$binary": {"base64": "1B2M2Y8AsgTpgAmY7PhCfg==", "subType": "05"}})", 8},
    {R"({"$binary": {"base64": "YWI=", "subType": "80"}})", 9},
    {"null", 14},
    {R"({"$maxKey": 1})", 24},
    {R"({"$timestamp": {"t": 1, "i": 2}})", 21},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Source);
    EXPECT_EQ(Engine::CollectionValueTypeOf(Read(c.Source)), c.Type);
  }
  EXPECT_EQ(Engine::CollectionValueTypeOf(TValue()), 0);
}

} // namespace
