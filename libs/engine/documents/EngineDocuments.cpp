/*
 * Turns BSON into a tree of typed values and back, and compares, keys and addresses those values.
 * FromBson descends through DocFromIter, ArrayFromIter and ValueFromIter, which call each other
 * for nested content; ToBson goes the other way through AppendDoc and AppendValue. Types without a
 * form of their own in the tree keep their element as a one-field BSON document, so nothing of it
 * is lost on the way. Compare and AppendKey both branch on the numbers TypeBracket gives and must
 * change together with it. Documents and arrays sit behind shared pointers, so they are edited
 * through MutableDoc and MutableArray, which copy them first when shared.
 */
#include "documents/EngineDocuments.h"

#include "documents/EngineBson.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Engine::Docs {
namespace {

// Expects the 16 bytes DecimalBytes makes, the low half first; the length is not checked here.
bson_decimal128_t DecimalBits(const std::string& bytes) {
  bson_decimal128_t dec;
  std::memcpy(&dec.low, bytes.data(), 8);
  std::memcpy(&dec.high, bytes.data() + 8, 8);
  return dec;
}

std::string DecimalBytes(const bson_decimal128_t& dec) {
  std::string bytes(16, '\0');
  std::memcpy(bytes.data(), &dec.low, 8);
  std::memcpy(bytes.data() + 8, &dec.high, 8);
  return bytes;
}

// A value of a type kept as bytes: a one-field document holding it.
std::string WrappedBytes(const bson_iter_t* iter) {
  bson_t wrap = BSON_INITIALIZER;
  // The element is copied under an empty key; its real name is kept by the document that holds the
  // value.
  Bson().AppendIter(&wrap, "", 0, iter);
  // The bytes are copied out before Destroy, since GetData points into wrap.
  std::string bytes(reinterpret_cast<const char*>(Bson().GetData(&wrap)), wrap.len);
  Bson().Destroy(&wrap);
  return bytes;
}

// Declared ahead because reading a document or array and reading a value call each other.
TValue ValueFromIter(const bson_iter_t* iter);

// Expects an iterator standing before the first element. Fields are appended as they come and not
// through Set, so their order and any repeated names are kept.
TDocument DocFromIter(bson_iter_t* child) {
  TDocument doc;
  while (Bson().IterNext(child))
    doc.Fields.emplace_back(Bson().IterKey(child), ValueFromIter(child));
  return doc;
}

// The keys of a BSON array ("0", "1" and so on) are dropped; the items follow the stored order.
TArray ArrayFromIter(bson_iter_t* child) {
  TArray items;
  while (Bson().IterNext(child))
    items.push_back(ValueFromIter(child));
  return items;
}

TValue ValueFromIter(const bson_iter_t* iter) {
  // The type byte is cast as it is, and a type without a case below is kept whole by the default
  // branch.
  const auto type = TBsonType(Bson().IterType(iter));
  switch (type) {
  case TBsonType::Double:
    return TValue::Double(Bson().IterDouble(iter));
  case TBsonType::String: {
    uint32_t length = 0;
    const char* text = Bson().IterUtf8(iter, &length);
    // Built with the length, so a zero byte inside the text does not cut it short.
    return TValue::String(std::string(text, length));
  }
  case TBsonType::Symbol: {
    uint32_t length = 0;
    const char* text = Bson().IterSymbol(iter, &length);
    return TValue::Raw(TBsonType::Symbol, std::string(text, length));
  }
  case TBsonType::Document:
  case TBsonType::Array: {
    bson_iter_t child;
    Bson().IterRecurse(iter, &child);
    return type == TBsonType::Document ? TValue::Doc(DocFromIter(&child)) : TValue::Array(ArrayFromIter(&child));
  }
  case TBsonType::ObjectId:
    return TValue::Raw(type, std::string(reinterpret_cast<const char*>(Bson().IterOid(iter)->bytes), 12));
  case TBsonType::Bool:
    return TValue::Bool(Bson().IterBool(iter));
  case TBsonType::DateTime:
    return TValue::DateTime(Bson().IterDateTime(iter));
  case TBsonType::Null:
    return TValue::Null();
  case TBsonType::Int32:
    return TValue::Int32(Bson().IterInt32(iter));
  case TBsonType::Int64:
    return TValue::Int64(Bson().IterInt64(iter));
  case TBsonType::Timestamp: {
    uint32_t t = 0, i = 0;
    Bson().IterTimestamp(iter, &t, &i);
    return TValue::TimestampOf(t, i);
  }
  case TBsonType::Decimal128: {
    bson_decimal128_t dec;
    Bson().IterDecimal128(iter, &dec);
    // The 16 bytes are kept as stored, so a decimal goes back out without rounding.
    return TValue::Raw(type, DecimalBytes(dec));
  }
  case TBsonType::MinKey:
  case TBsonType::MaxKey:
  case TBsonType::Undefined:
    return TValue::Raw(type, {});
  default:
    // Takes Binary, Regex, DbPointer, Code and CodeWithScope, with everything their element holds,
    // such as a subtype or flags.
    return TValue::Raw(type, WrappedBytes(iter));
  }
}

// Declared ahead because AppendDoc and AppendValue call each other.
void AppendValue(bson_t* out, const std::string& key, const TValue& v);

void AppendDoc(bson_t* out, const TDocument& doc) {
  for (const auto& [key, value] : doc.Fields)
    AppendValue(out, key, value);
}

void AppendValue(bson_t* out, const std::string& key, const TValue& v) {
  const char* k = key.c_str();
  const int kl = int(key.size());
  switch (v.Type()) {
  // A missing value writes no field at all, which is not the same as writing null.
  case TBsonType::Missing:
    return;
  case TBsonType::Double:
    Bson().AppendDouble(out, k, kl, v.DoubleValue());
    return;
  case TBsonType::String:
    Bson().AppendUtf8(out, k, kl, v.Text().data(), int(v.Text().size()));
    return;
  case TBsonType::Symbol:
    Bson().AppendSymbol(out, k, kl, v.Text().data(), int(v.Text().size()));
    return;
  case TBsonType::Document: {
    bson_t child;
    // The child is written in place within out, so out must not be touched until the matching End
    // call.
    Bson().AppendDocumentBegin(out, k, kl, &child);
    AppendDoc(&child, v.DocValue());
    Bson().AppendDocumentEnd(out, &child);
    return;
  }
  case TBsonType::Array: {
    bson_t child;
    Bson().AppendArrayBegin(out, k, kl, &child);
    const auto& items = v.ArrayValue();
    for (size_t i = 0; i < items.size(); ++i)
      AppendValue(&child, std::to_string(i), items[i].IsMissing() ? TValue::Null() : items[i]);
    Bson().AppendArrayEnd(out, &child);
    return;
  }
  case TBsonType::ObjectId: {
    bson_oid_t oid;
    // Reads exactly 12 bytes, so whoever builds an ObjectId value must supply that many.
    std::memcpy(oid.bytes, v.Text().data(), 12);
    Bson().AppendOid(out, k, kl, &oid);
    return;
  }
  case TBsonType::Bool:
    Bson().AppendBool(out, k, kl, v.Integer() != 0);
    return;
  case TBsonType::DateTime:
    Bson().AppendDateTime(out, k, kl, v.Integer());
    return;
  case TBsonType::Null:
    Bson().AppendNull(out, k, kl);
    return;
  case TBsonType::Int32:
    Bson().AppendInt32(out, k, kl, int32_t(v.Integer()));
    return;
  case TBsonType::Int64:
    Bson().AppendInt64(out, k, kl, v.Integer());
    return;
  case TBsonType::Timestamp:
    // The upper 32 bits are the seconds and the lower 32 the counter: 8589934595 is 2 * 2^32 + 3
    // and gives 2 and 3.
    Bson().AppendTimestamp(out, k, kl, uint32_t(uint64_t(v.Integer()) >> 32), uint32_t(v.Integer()));
    return;
  case TBsonType::Decimal128: {
    const bson_decimal128_t dec = DecimalBits(v.Text());
    Bson().AppendDecimal128(out, k, kl, &dec);
    return;
  }
  case TBsonType::MinKey:
    Bson().AppendMinkey(out, k, kl);
    return;
  case TBsonType::MaxKey:
    Bson().AppendMaxkey(out, k, kl);
    return;
  case TBsonType::Undefined:
    Bson().AppendUndefined(out, k, kl);
    return;
  default: {
    bson_t wrap;
    bson_iter_t iter;
    // The inverse of WrappedBytes: opens the stored one-field document and appends its element
    // under the key k in place of the empty one.
    if (Bson().InitStatic(&wrap, reinterpret_cast<const uint8_t*>(v.Text().data()), v.Text().size()) &&
        Bson().IterInit(&iter, &wrap) && Bson().IterNext(&iter))
      Bson().AppendIter(out, k, kl, &iter);
    return;
  }
  }
}

int CompareNumbers(const TValue& a, const TValue& b) {
  // Two integers are compared as 64-bit integers, without any rounding. As soon as one side is a
  // double or a decimal, both go through long double.
  if (a.Type() != TBsonType::Decimal128 && a.Type() != TBsonType::Double && b.Type() != TBsonType::Decimal128 &&
      b.Type() != TBsonType::Double)
    return a.Integer() < b.Integer() ? -1 : a.Integer() > b.Integer() ? 1 : 0;
  const long double x = a.Number();
  const long double y = b.Number();
  // NaN equals NaN and stands below all other numbers. Plain comparisons with NaN are all false,
  // which would make it look equal to everything and upset a sort.
  if (std::isnan(x) || std::isnan(y))
    return std::isnan(x) && std::isnan(y) ? 0 : std::isnan(x) ? -1 : 1;
  return x < y ? -1 : x > y ? 1 : 0;
}

// Bytes compare as unsigned values and a prefix comes first: "ab" is less than "abc". The result
// is reduced to -1, 0 or 1.
int CompareBytes(const std::string& a, const std::string& b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Goes through the fields in stored order and weighs type, then name, then value. {b: 1} is less
// than {a: "x"} because numbers come before strings, and {a: 5} is less than {b: 1} by name. The
// same fields in another order are thus not equal.
int CompareDocs(const TDocument& a, const TDocument& b) {
  const size_t n = std::min(a.Fields.size(), b.Fields.size());
  for (size_t i = 0; i < n; ++i) {
    const auto& [ka, va] = a.Fields[i];
    const auto& [kb, vb] = b.Fields[i];
    if (int c = TypeBracket(va.Type()) - TypeBracket(vb.Type()); c != 0)
      return c < 0 ? -1 : 1;
    if (int c = CompareBytes(ka, kb); c != 0)
      return c;
    if (int c = Compare(va, vb); c != 0)
      return c;
  }
  // With all shared fields equal, the document with fewer fields comes first.
  return a.Fields.size() < b.Fields.size() ? -1 : a.Fields.size() > b.Fields.size() ? 1 : 0;
}

// The first differing item decides, so [1, 9] is less than [2]; if there is none, the shorter
// array comes first.
int CompareArrays(const TArray& a, const TArray& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (int c = Compare(a[i], b[i]); c != 0)
      return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Numbers go in with the machine's own byte order, so keys built with this serve to test sameness,
// not to sort.
void AppendBytes(std::string& key, const void* data, size_t size) {
  key.append(reinterpret_cast<const char*>(data), size);
}

} // namespace

TValue TValue::Decimal(std::string_view text) {
  bson_decimal128_t dec;
  // An unreadable text gives NaN and no error. A caller who must know the difference checks for
  // it, as ConvertCollectionValue does.
  if (!Bson().Decimal128FromStringWLen(text.data(), int(text.size()), &dec))
    Bson().Decimal128FromString("NaN", &dec);
  return Raw(TBsonType::Decimal128, DecimalBytes(dec));
}

TValue TValue::Decimal(long double v) {
  char text[64];
  // Seventeen significant digits are written, so the double nearest 0.1 becomes
  // 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.17Lg", v);
  return Decimal(std::string_view(text));
}

// The tree goes behind a shared pointer, which is what MutableDoc and MutableArray rely on.
TValue TValue::Doc(TDocument doc) { return Make(TBsonType::Document, std::make_shared<TDocument>(std::move(doc))); }
TValue TValue::Array(TArray items) { return Make(TBsonType::Array, std::make_shared<TArray>(std::move(items))); }

// Booleans and dates are stored as integers too but do not count as numbers, so Number gives NaN
// for them.
bool TValue::IsNumber() const {
  return FType == TBsonType::Int32 || FType == TBsonType::Int64 || FType == TBsonType::Double ||
         FType == TBsonType::Decimal128;
}

long double TValue::Number() const {
  switch (FType) {
  case TBsonType::Int32:
  case TBsonType::Int64:
    return (long double)Integer();
  case TBsonType::Double:
    return DoubleValue();
  case TBsonType::Decimal128: {
    char text[BSON_DECIMAL128_STRING];
    const bson_decimal128_t dec = DecimalBits(Text());
    Bson().Decimal128ToString(&dec, text);
    // The decimal is read by way of its text, so the result has the precision of long double and
    // not all of a decimal's 34 digits.
    return std::strtold(text, nullptr);
  }
  default:
    return NAN;
  }
}

// The value must hold a document, otherwise std::get throws.
TDocument& TValue::MutableDoc() {
  auto& p = std::get<std::shared_ptr<TDocument>>(FData);
  // If another value shares this document, it is copied first so that the other does not see the
  // change. The copy is shallow: nested documents stay shared until their own MutableDoc is
  // called.
  if (p.use_count() > 1)
    p = std::make_shared<TDocument>(*p);
  return *p;
}

TArray& TValue::MutableArray() {
  auto& p = std::get<std::shared_ptr<TArray>>(FData);
  if (p.use_count() > 1)
    p = std::make_shared<TArray>(*p);
  return *p;
}

// Only absent or null-like values, false and zero are false. An empty text, an empty array and NaN
// are true.
bool TValue::Truthy() const {
  switch (FType) {
  case TBsonType::Missing:
  case TBsonType::Null:
  case TBsonType::Undefined:
    return false;
  case TBsonType::Bool:
    return Integer() != 0;
  case TBsonType::Int32:
  case TBsonType::Int64:
  case TBsonType::Double:
  case TBsonType::Decimal128:
    return Number() != 0;
  default:
    return true;
  }
}

// These are the type names MongoDB itself uses, so they are more than display texts and should
// keep their spelling.
const char* TValue::TypeName() const {
  switch (FType) {
  case TBsonType::Missing: return "missing";
  case TBsonType::Double: return "double";
  case TBsonType::String: return "string";
  case TBsonType::Document: return "object";
  case TBsonType::Array: return "array";
  case TBsonType::Binary: return "binData";
  case TBsonType::Undefined: return "undefined";
  case TBsonType::ObjectId: return "objectId";
  case TBsonType::Bool: return "bool";
  case TBsonType::DateTime: return "date";
  case TBsonType::Null: return "null";
  case TBsonType::Regex: return "regex";
  case TBsonType::DbPointer: return "dbPointer";
  case TBsonType::Code: return "javascript";
  case TBsonType::Symbol: return "symbol";
  case TBsonType::CodeWithScope: return "javascriptWithScope";
  case TBsonType::Int32: return "int";
  case TBsonType::Timestamp: return "timestamp";
  case TBsonType::Int64: return "long";
  case TBsonType::Decimal128: return "decimal";
  case TBsonType::MaxKey: return "maxKey";
  case TBsonType::MinKey: return "minKey";
  }
  return "unknown";
}

// A linear search that returns the first field of that name, or null. The pointer goes into Fields
// and is void once fields are added or removed.
const TValue* TDocument::Find(std::string_view key) const {
  for (const auto& field : Fields)
    if (field.first == key)
      return &field.second;
  return nullptr;
}

TValue* TDocument::Find(std::string_view key) {
  for (auto& field : Fields)
    if (field.first == key)
      return &field.second;
  return nullptr;
}

void TDocument::Set(std::string_view key, TValue value) {
  // An existing field keeps its position and only its value changes; a new one goes to the end.
  // Field order matters to CompareDocs and AppendKey.
  if (TValue* existing = Find(key))
    *existing = std::move(value);
  else
    Fields.emplace_back(std::string(key), std::move(value));
}

void TDocument::Remove(std::string_view key) {
  // Removes all fields of that name, while Set changes only the first.
  std::erase_if(Fields, [key](const auto& field) { return field.first == key; });
}

// Ranks the types in MongoDB's sort order. Types with the same rank are compared by value, so an
// Int32 5 can equal a Double 5.0, and a missing value equals null. Compare and AppendKey use these
// numbers literally, so renumbering means changing both.
int TypeBracket(TBsonType type) {
  switch (type) {
  case TBsonType::MinKey: return 0;
  case TBsonType::Missing:
  case TBsonType::Undefined:
  case TBsonType::Null: return 1;
  case TBsonType::Int32:
  case TBsonType::Int64:
  case TBsonType::Double:
  case TBsonType::Decimal128: return 2;
  case TBsonType::String:
  case TBsonType::Symbol: return 3;
  case TBsonType::Document: return 4;
  case TBsonType::Array: return 5;
  case TBsonType::Binary: return 6;
  case TBsonType::ObjectId: return 7;
  case TBsonType::Bool: return 8;
  case TBsonType::DateTime: return 9;
  case TBsonType::Timestamp: return 10;
  case TBsonType::Regex: return 11;
  case TBsonType::DbPointer: return 12;
  case TBsonType::Code: return 13;
  case TBsonType::CodeWithScope: return 14;
  case TBsonType::MaxKey: return 15;
  }
  // A type byte unknown to the switch sorts after MaxKey and is compared by its stored bytes.
  return 16;
}

int Compare(const TValue& a, const TValue& b) {
  const int ba = TypeBracket(a.Type());
  const int bb = TypeBracket(b.Type());
  // Values of different ranks never look at their contents: any number comes before any text.
  if (ba != bb)
    return ba < bb ? -1 : 1;
  switch (ba) {
  case 0:
  case 1:
  case 15:
    // MinKey, the null-like types and MaxKey have no content, so two of the same rank are equal.
    return 0;
  case 2:
    return CompareNumbers(a, b);
  case 4:
    return CompareDocs(a.DocValue(), b.DocValue());
  case 5:
    return CompareArrays(a.ArrayValue(), b.ArrayValue());
  case 8:
  case 9:
    return a.Integer() < b.Integer() ? -1 : a.Integer() > b.Integer() ? 1 : 0;
  case 10:
    // Timestamps compare unsigned, because seconds from 2^31 on set the top bit and would look
    // negative as a signed number.
    return uint64_t(a.Integer()) < uint64_t(b.Integer()) ? -1 : uint64_t(a.Integer()) > uint64_t(b.Integer()) ? 1 : 0;
  default:
    // Takes strings, symbols, object ids and the wrapped types, which all keep their content in
    // Text.
    return CompareBytes(a.Text(), b.Text());
  }
}

// Appends to key, so nested calls and several values can build up one string. The rank comes first
// and keeps apart values of different kinds whose bytes happen to agree.
void AppendKey(const TValue& v, std::string& key) {
  const int bracket = TypeBracket(v.Type());
  key += char(bracket);
  switch (bracket) {
  case 0:
  case 1:
  case 15:
    return;
  case 2: {
    const long double n = v.Number();
    if (std::isnan(n)) {
      // One fixed mark for NaN, whose bit patterns vary.
      key += 'N';
    } else if (n == std::trunc(n) && n >= -9223372036854775808.0L && n < 9223372036854775808.0L) {
      // The upper bound above is exclusive because 2^63 itself does not fit into an int64_t.
      const int64_t i = int64_t(n);
      key += 'i';
      AppendBytes(key, &i, sizeof i);
    } else {
      // Fractions and numbers beyond the integer range are keyed by their nearest double, under
      // another letter so that they cannot match an integer's bytes.
      const double d = double(n);
      key += 'd';
      AppendBytes(key, &d, sizeof d);
    }
    return;
  }
  case 4:
    for (const auto& [k, value] : v.DocValue().Fields) {
      // The length in front marks where the name ends and the value's key begins.
      const uint32_t size = uint32_t(k.size());
      AppendBytes(key, &size, sizeof size);
      key += k;
      AppendKey(value, key);
    }
    // The end mark is larger than any rank, so it cannot be taken for the start of another item.
    // It keeps [[1], 2] apart from [[1, 2]].
    key += char(0x7F);
    return;
  case 5:
    for (const auto& item : v.ArrayValue())
      AppendKey(item, key);
    key += char(0x7F);
    return;
  case 8:
  case 9:
  case 10: {
    const int64_t i = v.Integer();
    AppendBytes(key, &i, sizeof i);
    return;
  }
  default: {
    // Without the length, ["a", "bc"] and ["ab", "c"] could run together into similar bytes.
    const uint32_t size = uint32_t(v.Text().size());
    AppendBytes(key, &size, sizeof size);
    key += v.Text();
    return;
  }
  }
}

// from is the index of the next step to take; once it equals the path's length, root itself is the
// answer.
TValue PathValue(const TValue& root, const std::vector<std::string>& path, size_t from) {
  if (from == path.size())
    return root;
  if (root.IsDoc()) {
    const TValue* child = root.DocValue().Find(path[from]);
    return child ? PathValue(*child, path, from + 1) : TValue();
  }
  // An array uses up no step: the rest of the path is applied to each item. For a.b, {a: [{b: 1},
  // {c: 3}, 7, {b: 2}]} gives [1, 2]. A step such as "0" is looked up as a field name and not as
  // an index.
  if (root.IsArray()) {
    TArray items;
    for (const auto& item : root.ArrayValue()) {
      if (!item.IsDoc() && !item.IsArray())
        continue;
      TValue value = PathValue(item, path, from);
      if (!value.IsMissing())
        items.push_back(std::move(value));
    }
    // An array met on the way always gives an array, perhaps an empty one, and never a missing
    // value.
    return TValue::Array(std::move(items));
  }
  // Steps are left but the value has no fields to enter, so the result is missing.
  return {};
}

TValue PathValue(const TDocument& root, const std::vector<std::string>& path) {
  // An empty path names no field and gives a missing value. SplitPath never makes one, as it
  // returns at least one part.
  if (path.empty())
    return {};
  const TValue* child = root.Find(path[0]);
  return child ? PathValue(*child, path, 1) : TValue();
}

std::vector<std::string> SplitPath(std::string_view dotted) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = dotted.find('.', start);
    // Empty parts are kept: "a..b" gives "a", "" and "b", and an empty text gives one empty part.
    parts.emplace_back(dotted.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos)
      return parts;
    start = dot + 1;
  }
}

// The path must not be empty and from must lie within it. Documents missing on the way are
// created, and anything there that is not a document, arrays included, is replaced: setting a.b to
// 1 in {a: 5} gives {a: {b: 1}}.
void SetPath(TDocument& doc, const std::vector<std::string>& path, TValue value, size_t from) {
  if (from + 1 == path.size()) {
    doc.Set(path[from], std::move(value));
    return;
  }
  TValue* child = doc.Find(path[from]);
  if (!child) {
    doc.Fields.emplace_back(path[from], TValue::Doc({}));
    // The pointer is taken after the append, since growing Fields may move its elements.
    child = &doc.Fields.back().second;
  } else if (!child->IsDoc()) {
    *child = TValue::Doc({});
  }
  // MutableDoc detaches a nested document that other values share, so only this tree changes.
  SetPath(child->MutableDoc(), path, std::move(value), from + 1);
}

// The result owns copies of everything, so the caller may destroy bson afterwards. BSON that
// cannot be iterated gives an empty document.
TDocument FromBson(const bson_t* bson) {
  bson_iter_t iter;
  if (!Bson().IterInit(&iter, bson))
    return {};
  return DocFromIter(&iter);
}

// Reads the top level itself as the array, in stored order and without looking at the keys.
TValue ArrayFromBson(const bson_t* bson) {
  bson_iter_t iter;
  if (!Bson().IterInit(&iter, bson))
    return TValue::Array({});
  return TValue::Array(ArrayFromIter(&iter));
}

// The caller owns the result and must release it with Bson().Destroy, as ToExtendedJson does.
bson_t* ToBson(const TDocument& doc) {
  bson_t* out = Bson().New();
  AppendDoc(out, doc);
  return out;
}

std::string ToExtendedJson(const TDocument& doc) {
  bson_t* bson = ToBson(doc);
  // The relaxed form writes ordinary numbers plainly, which DisplayText depends on for readable
  // output.
  char* json = Bson().AsRelaxedExtendedJson(bson, nullptr);
  std::string text = json ? json : "";
  // The text was allocated by libbson and must go back through its own Free, after being copied.
  Bson().Free(json);
  Bson().Destroy(bson);
  return text;
}

std::string DisplayText(const TValue& v) {
  switch (v.Type()) {
  case TBsonType::Missing: return "missing";
  case TBsonType::Null: return "null";
  case TBsonType::String: return v.Text();
  default: {
    // Only whole documents can be written as JSON, so the value is put into a field v and cut out
    // of the text again.
    TDocument wrap;
    wrap.Set("v", v);
    const std::string json = ToExtendedJson(wrap);
    // { "v" : ... }
    const size_t start = json.find(':');
    // The first colon is the one after "v". Two characters are skipped from it, and the closing
    // space and brace are left off: in { "v" : 5 } the colon is at 6 and the size is 11, so one
    // character is taken from 8, giving "5".
    return start == std::string::npos ? json : json.substr(start + 2, json.size() - start - 4);
  }
  }
}

} // namespace Engine::Docs
