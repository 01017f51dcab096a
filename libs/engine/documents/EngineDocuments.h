// Documents of document collections: a value tree with the exact BSON types of what was read
// (32- and 64-bit integers, doubles, decimals, dates, object ids, ...), the comparisons of the
// document database (BSON type order, numbers equal across their types, arrays and documents
// compared element by element) and the conversions to and from libbson's bson_t.
//
// Values share their documents and arrays: copying a value is cheap, and a change to a shared
// document copies it first (Mutable...). Nothing here keeps state; any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

typedef struct _bson_t bson_t;

namespace Engine::Docs {

// The BSON element types, numbered as BSON numbers them; Missing is a path that leads nowhere.
enum class TBsonType : uint8_t {
  Missing = 0x00,
  Double = 0x01,
  String = 0x02,
  Document = 0x03,
  Array = 0x04,
  Binary = 0x05,
  Undefined = 0x06,
  ObjectId = 0x07,
  Bool = 0x08,
  DateTime = 0x09,
  Null = 0x0A,
  Regex = 0x0B,
  DbPointer = 0x0C,
  Code = 0x0D,
  Symbol = 0x0E,
  CodeWithScope = 0x0F,
  Int32 = 0x10,
  Timestamp = 0x11,
  Int64 = 0x12,
  Decimal128 = 0x13,
  MaxKey = 0x7F,
  MinKey = 0xFF
};

class TValue;
struct TDocument;
using TArray = std::vector<TValue>;

class TValue {
public:
  TValue() = default;
  static TValue Null() { return Make(TBsonType::Null, std::monostate{}); }
  static TValue Int32(int32_t v) { return Make(TBsonType::Int32, int64_t(v)); }
  static TValue Int64(int64_t v) { return Make(TBsonType::Int64, v); }
  static TValue Double(double v) { return Make(TBsonType::Double, v); }
  static TValue Bool(bool v) { return Make(TBsonType::Bool, int64_t(v)); }
  static TValue DateTime(int64_t msecsSinceEpoch) { return Make(TBsonType::DateTime, msecsSinceEpoch); }
  static TValue String(std::string v) { return Make(TBsonType::String, std::move(v)); }
  // A decimal written as text ("1.50", "NaN"); a text that is no decimal gives NaN.
  static TValue Decimal(std::string_view text);
  static TValue Decimal(long double v);
  static TValue Doc(TDocument doc);
  static TValue Array(TArray items);
  // Types kept as their bytes: object ids (12 bytes), decimals (16), and the others as a
  // document with one field "" that holds them.
  static TValue Raw(TBsonType type, std::string bytes) { return Make(type, std::move(bytes)); }
  static TValue TimestampOf(uint32_t t, uint32_t i) { return Make(TBsonType::Timestamp, int64_t(uint64_t(t) << 32 | i)); }

  TBsonType Type() const { return FType; }
  bool IsMissing() const { return FType == TBsonType::Missing; }
  bool IsNullish() const { return FType == TBsonType::Missing || FType == TBsonType::Null || FType == TBsonType::Undefined; }
  bool IsNumber() const;
  bool IsArray() const { return FType == TBsonType::Array; }
  bool IsDoc() const { return FType == TBsonType::Document; }
  bool IsString() const { return FType == TBsonType::String || FType == TBsonType::Symbol; }

  // Numbers: the value as a long double (exact for every 64-bit integer); NaN for others.
  long double Number() const;
  int64_t Integer() const { return std::get<int64_t>(FData); } // Int32, Int64, Bool, DateTime, Timestamp
  double DoubleValue() const { return std::get<double>(FData); }
  const std::string& Text() const { return std::get<std::string>(FData); } // strings and raw bytes
  const TDocument& DocValue() const { return *std::get<std::shared_ptr<TDocument>>(FData); }
  const TArray& ArrayValue() const { return *std::get<std::shared_ptr<TArray>>(FData); }
  TDocument& MutableDoc();
  TArray& MutableArray();
  // Truth as conditions read it: false, 0, null, undefined and missing are false.
  bool Truthy() const;
  // The type's name as $type writes it ("double", "string", "object", "missing", ...).
  const char* TypeName() const;

private:
  using TData =
    std::variant<std::monostate, double, int64_t, std::string, std::shared_ptr<TDocument>, std::shared_ptr<TArray>>;
  static TValue Make(TBsonType type, TData data) {
    TValue v;
    v.FType = type;
    v.FData = std::move(data);
    return v;
  }
  TBsonType FType = TBsonType::Missing;
  TData FData;
};

struct TDocument {
  std::vector<std::pair<std::string, TValue>> Fields;
  const TValue* Find(std::string_view key) const;
  TValue* Find(std::string_view key);
  // Replaces the field's value in its place, or appends the field.
  void Set(std::string_view key, TValue value);
  void Remove(std::string_view key);
};

// The place of a type in the comparison order: MinKey, null, numbers, strings, documents,
// arrays, binary data, object ids, Booleans, dates, timestamps, regular expressions, MaxKey.
int TypeBracket(TBsonType type);
// Compares as the document database sorts and compares values: by type bracket first, numbers
// by value whatever their type (NaN below every other number and equal to itself), strings by
// their bytes, documents and arrays element by element. Missing compares as null.
int Compare(const TValue& a, const TValue& b);
inline bool Equal(const TValue& a, const TValue& b) { return Compare(a, b) == 0; }
// A key for hashing that is equal exactly when Compare says equal (1, 1.0 and NumberLong(1)
// give one key; missing gives null's).
void AppendKey(const TValue& v, std::string& key);

// The value at a dotted path as expressions read it: through an array, the values of the path
// in each of its documents, as an array.
TValue PathValue(const TValue& root, const std::vector<std::string>& path, size_t from = 0);
TValue PathValue(const TDocument& root, const std::vector<std::string>& path);
std::vector<std::string> SplitPath(std::string_view dotted);
// Sets the value at a dotted path, making the documents on the way; a value on the way that is
// no document is replaced by one.
void SetPath(TDocument& doc, const std::vector<std::string>& path, TValue value, size_t from = 0);

// The conversions to and from BSON.
TDocument FromBson(const bson_t* bson);
TValue ArrayFromBson(const bson_t* bson);
// The caller owns the result (bson_destroy).
bson_t* ToBson(const TDocument& doc);
// Relaxed Extended JSON, as the shell shows documents.
std::string ToExtendedJson(const TDocument& doc);
// A value shown as a short text (numbers as numbers, strings as they stand, the rest as
// Extended JSON); for messages and grids.
std::string DisplayText(const TValue& v);

} // namespace Engine::Docs
