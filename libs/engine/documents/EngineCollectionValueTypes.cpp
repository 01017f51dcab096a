/*
 * Tells which numbered value type a BSON value has and builds a new value of another type from it.
 * ConvertCollectionValue settles missing and same-type values first, then picks a helper by the
 * target; the helpers read the source either as text (TextOf) or as a number (NumberOf). Binary,
 * regex and code values are carried as the bytes of a one-field BSON document, which Wrapped
 * builds and WrappedElement opens again. A failed conversion comes back as an empty optional, with
 * the reason placed in the caller's error string by Refused.
 */
#include "documents/EngineCollectionValueTypes.h"

#include "documents/EngineExtendedJson.h"

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include "documents/EngineBson.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

using Docs::TBsonType;
using Docs::TValue;

// A value of a type kept as bytes: the one-field document libbson writes for it.
TValue Wrapped(TBsonType type, const std::function<void(bson_t*)>& append)
{
  // The callback appends one element under an empty key, the same shape WrappedBytes makes and
  // AppendValue unpacks in EngineDocuments.cpp.
  bson_t wrap = BSON_INITIALIZER;
  append(&wrap);
  // The buffer belongs to wrap, so its bytes are copied before Destroy gives it up.
  std::string bytes(reinterpret_cast<const char*>(Bson().GetData(&wrap)), wrap.len);
  Bson().Destroy(&wrap);
  return TValue::Raw(type, std::move(bytes));
}

// The element a wrapped value holds; false for a value that is not wrapped.
bool WrappedElement(const TValue& value, bson_iter_t& iter)
{
  // InitStatic only views these bytes and the iterator points into them, so iter may be used only
  // while value is alive and unchanged.
  const std::string& bytes = value.Text();
  bson_t wrap;
  return Bson().InitStatic(&wrap, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) &&
         Bson().IterInit(&iter, &wrap) && Bson().IterNext(&iter);
}

// Empty for a value that is not binary as well as for one whose wrapped bytes cannot be read.
std::optional<uint8_t> BinarySubtype(const TValue& value)
{
  bson_iter_t iter;
  if (value.Type() != TBsonType::Binary || !WrappedElement(value, iter) || !BsonHolds(&iter, BSON_TYPE_BINARY))
    return std::nullopt;
  bson_subtype_t subtype;
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  Bson().IterBinary(&iter, &subtype, &length, &data);
  return uint8_t(subtype);
}

// An empty result can mean a binary of no bytes or no binary at all, so callers check the type
// first.
QByteArray BinaryBytes(const TValue& value)
{
  bson_iter_t iter;
  if (!WrappedElement(value, iter) || !BsonHolds(&iter, BSON_TYPE_BINARY))
    return {};
  bson_subtype_t subtype;
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  Bson().IterBinary(&iter, &subtype, &length, &data);
  // data points into the value's own storage; QByteArray takes a copy, so the result outlives the
  // value.
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(length));
}

// Twelve raw bytes become 24 lower-case digits, the form the vtOID conversion reads back.
QString OidHex(const TValue& value)
{
  return QString::fromLatin1(QByteArray::fromStdString(value.Text()).toHex());
}

// Written in UTC, whatever the machine's time zone: 1500 gives 1970-01-01T00:00:01.500Z.
QString DateText(int64_t msecs)
{
  return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODateWithMs);
}

// The text a value says: a string itself, an id's hex digits, a date in ISO 8601, a binary
// value's hex digits (a UUID's usual form), code as written, anything else as Extended JSON.
QString TextOf(const TValue& value)
{
  switch (value.Type()) {
  case TBsonType::String:
  case TBsonType::Symbol:
    return QString::fromStdString(value.Text());
  case TBsonType::ObjectId:
    return OidHex(value);
  case TBsonType::DateTime:
    return DateText(value.Integer());
  case TBsonType::Binary: {
    const QByteArray bytes = BinaryBytes(value);
    // Only subtype 4 with exactly 16 bytes gets the dashed form. The deprecated UUID subtype,
    // which CollectionValueTypeOf also reports as vtUUID, shows as 32 plain hex digits.
    if (BinarySubtype(value) == BSON_SUBTYPE_UUID && bytes.size() == 16)
      return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
    return QString::fromLatin1(bytes.toHex());
  }
  case TBsonType::Code: {
    bson_iter_t iter;
    uint32_t length = 0;
    // length counts bytes, not characters. A wrapper that cannot be read gives an empty text
    // instead of a null pointer passed on.
    const char* code = WrappedElement(value, iter) ? Bson().IterCode(&iter, &length) : nullptr;
    return code ? QString::fromUtf8(code, qsizetype(length)) : QString();
  }
  default:
    return QString::fromStdString(Docs::DisplayText(value));
  }
}

// A number a value says: numbers, Booleans, dates (milliseconds) and texts that read as one.
std::optional<long double> NumberOf(const TValue& value)
{
  if (value.IsNumber())
    return value.Number();
  if (value.Type() == TBsonType::Bool || value.Type() == TBsonType::DateTime)
    return (long double)value.Integer();
  if (value.IsString()) {
    bool ok = false;
    // QString reads numbers in the C locale, so "1.5" works everywhere and "1,5" nowhere. "nan"
    // and "inf" are read as numbers too, which is why the integer and date conversions test for
    // them.
    const double number = QString::fromStdString(value.Text()).trimmed().toDouble(&ok);
    if (ok)
      return number;
  }
  return std::nullopt;
}

// Sets the reason and yields the empty result in one step, so a refusal is a single return
// statement in the callers.
std::optional<TValue> Refused(QString& error, const QString& reason)
{
  error = reason;
  return std::nullopt;
}

// Tries the exact sources first: whole-number texts, then types stored as integers. Doubles,
// decimals and texts such as "2.7" go through long double at the end. wide selects Int64,
// otherwise the limits are those of Int32.
std::optional<TValue> ToInteger(const TValue& value, bool wide, QString& error)
{
  // A 64-bit integer read from a text keeps every digit.
  if (value.IsString()) {
    // "9007199254740993" keeps its last digit here, while the double in NumberOf would round it to
    // 9007199254740992. A text toLongLong cannot read, such as "1e3", falls through to the
    // floating-point path.
    bool ok = false;
    const qlonglong number = QString::fromStdString(value.Text()).trimmed().toLongLong(&ok);
    // A whole number too large for Int32, such as "3000000000", also falls through and is refused
    // by the range check at the end.
    if (ok && (wide || (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max())))
      return wide ? TValue::Int64(number) : TValue::Int32(int32_t(number));
  }
  if (value.Type() == TBsonType::Int64 || value.Type() == TBsonType::Int32 || value.Type() == TBsonType::Bool ||
      value.Type() == TBsonType::DateTime) {
    // A date counts as its milliseconds since 1970 and a Boolean as 0 or 1.
    const int64_t number = value.Integer();
    if (wide)
      return TValue::Int64(number);
    if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max())
      return TValue::Int32(int32_t(number));
    return Refused(error, u"%1 does not fit into an Int32."_s.arg(number));
  }
  const std::optional<long double> number = NumberOf(value);
  // NaN must be caught here: it compares false with both limits below, and casting it to an
  // integer is undefined.
  if (!number || std::isnan(*number) || std::isinf(*number))
    return Refused(error, u"\"%1\" is no number."_s.arg(TextOf(value)));
  // The fraction is dropped toward zero before the range check, so -2.7 becomes -2 and
  // 2147483647.9 still fits an Int32.
  const long double whole = std::trunc(*number);
  const long double low = wide ? (long double)std::numeric_limits<int64_t>::min() : std::numeric_limits<int32_t>::min();
  const long double high = wide ? (long double)std::numeric_limits<int64_t>::max() : std::numeric_limits<int32_t>::max();
  if (whole < low || whole > high)
    return Refused(error, u"%1 does not fit into an %2."_s.arg(TextOf(value), wide ? u"Int64"_s : u"Int32"_s));
  return wide ? TValue::Int64(int64_t(whole)) : TValue::Int32(int32_t(whole));
}

std::optional<TValue> FromJson(const TValue& value, bool array, QString& error)
{
  // The text becomes the field v of a small document, so one parse serves both documents and
  // arrays: "[1, 2]" is read as {"v": [1, 2]}, and the type found under v tells which it was.
  const QByteArray json = "{\"v\": " + QString::fromStdString(value.Text()).toUtf8() + "\n}";
  bson_t bson;
  QString failure;
  if (!Docs::BsonFromExtendedJson(json.toStdString(), &bson, failure))
    return Refused(error, failure);
  // FromBson copies what it reads, so bson can be released before doc is searched.
  const Docs::TDocument doc = Docs::FromBson(&bson);
  Bson().Destroy(&bson);
  const TValue* read = doc.Find("v");
  // The parsed type must be the one asked for: a valid "{}" is refused where an array is wanted.
  if (!read || (array ? !read->IsArray() : !read->IsDoc()))
    return Refused(error, array ? u"The text is no array."_s : u"The text is no document."_s);
  // read points into doc, which ends with this function, so the value is returned as a copy.
  return *read;
}

std::optional<TValue> ToBinary(const TValue& value, int32_t valueType, QString& error)
{
  QByteArray bytes;
  // Needed for a binary source as well, because the refusal messages quote it.
  const QString text = TextOf(value);
  if (valueType == vtUUID) {
    // A 16-byte binary of any subtype keeps its bytes as they stand and only changes subtype;
    // anything else must read as a UUID text.
    const QUuid uuid = value.Type() == TBsonType::Binary && BinaryBytes(value).size() == 16
                         ? QUuid::fromRfc4122(BinaryBytes(value))
                         : QUuid::fromString(text.trimmed());
    if (uuid.isNull())
      return Refused(error, u"\"%1\" is no UUID."_s.arg(text));
    // Sixteen bytes in the order TextOf reads back with fromRfc4122, so the text form survives the
    // round trip.
    bytes = uuid.toRfc4122();
  } else if (valueType == vtMD5) {
    bytes = value.Type() == TBsonType::Binary ? BinaryBytes(value) : QByteArray::fromHex(text.trimmed().toLatin1());
    static const QRegularExpression hex(u"^[0-9A-Fa-f]{32}$"_s);
    // fromHex skips characters that are not hex digits, so the length alone would let a text with
    // stray characters through; the pattern checks the text itself.
    if (bytes.size() != 16 || (value.Type() != TBsonType::Binary && !hex.match(text.trimmed()).hasMatch()))
      return Refused(error, u"\"%1\" is no MD5 digest of 32 hexadecimal digits."_s.arg(text));
  } else {
    // A text is stored as its UTF-8 bytes and not decoded as hex: "ff" becomes the two bytes 66
    // 66.
    bytes = value.Type() == TBsonType::Binary ? BinaryBytes(value) : text.toUtf8();
  }
  // The reverse of the subtype switch in CollectionValueTypeOf; both must agree, or the result
  // would show as a type other than the one requested.
  const bson_subtype_t subtype = valueType == vtFunction ? BSON_SUBTYPE_FUNCTION
                                 : valueType == vtUUID   ? BSON_SUBTYPE_UUID
                                 : valueType == vtMD5    ? BSON_SUBTYPE_MD5
                                 : valueType == vtUser   ? BSON_SUBTYPE_USER
                                                         : BSON_SUBTYPE_BINARY;
  // The callback runs inside Wrapped, before this function returns, so capturing locals by
  // reference is sound.
  return Wrapped(TBsonType::Binary, [&](bson_t* wrap) {
    Bson().AppendBinary(wrap, "", 0, subtype, reinterpret_cast<const uint8_t*>(bytes.constData()),
                        uint32_t(bytes.size()));
  });
}

std::optional<TValue> ToRegex(const TValue& value, QString& error)
{
  const QString text = TextOf(value);
  QString pattern = text;
  QString flags;
  // The first group is greedy, so the last slash that leaves valid flags ends the pattern:
  // "/a/b/i" gives the pattern a/b with the flag i. A text of another form, such as "abc", is
  // taken whole as a pattern without flags.
  static const QRegularExpression literal(u"^/(.*)/([imsux]*)$"_s, QRegularExpression::DotMatchesEverythingOption);
  if (const QRegularExpressionMatch match = literal.match(text); match.hasMatch()) {
    pattern = match.captured(1);
    flags = match.captured(2);
  }
  // Checks the syntax only, as Qt's regular expressions understand it; the flags take no part.
  if (!QRegularExpression(pattern).isValid())
    return Refused(error, u"\"%1\" is no regular expression."_s.arg(text));
  return Wrapped(TBsonType::Regex, [&](bson_t* wrap) {
    // Both toUtf8 results are temporaries that live to the end of this statement, long enough for
    // the call to read them.
    Bson().AppendRegex(wrap, "", 0, pattern.toUtf8().constData(), flags.toUtf8().constData());
  });
}

} // namespace

// A type byte with no case here ends at the final return and counts as vtDefault, the same as a
// missing value.
int32_t CollectionValueTypeOf(const TValue& value)
{
  switch (value.Type()) {
  case TBsonType::Missing:
    return vtDefault;
  case TBsonType::Double:
    return vtDouble;
  case TBsonType::String:
    return vtString;
  case TBsonType::Document:
    return vtDocument;
  case TBsonType::Array:
    return vtArray;
  case TBsonType::Binary:
    // A binary whose wrapper cannot be read counts as plain Binary.
    switch (BinarySubtype(value).value_or(BSON_SUBTYPE_BINARY)) {
    case BSON_SUBTYPE_FUNCTION:
      return vtFunction;
    case BSON_SUBTYPE_UUID:
    case BSON_SUBTYPE_UUID_DEPRECATED:
      return vtUUID;
    case BSON_SUBTYPE_MD5:
      return vtMD5;
    case BSON_SUBTYPE_USER:
      return vtUser;
    default:
      return vtBinary;
    }
  case TBsonType::Undefined:
    return vtUndefined;
  case TBsonType::ObjectId:
    return vtOID;
  case TBsonType::Bool:
    return vtBool;
  case TBsonType::DateTime:
    return vtDateTime;
  case TBsonType::Null:
    return vtNull;
  case TBsonType::Regex:
    return vtRegex;
  case TBsonType::DbPointer:
    return vtDBPointer;
  case TBsonType::Code:
    return vtCode;
  case TBsonType::Symbol:
    return vtSymbol;
  case TBsonType::CodeWithScope:
    return vtCodeWScope;
  case TBsonType::Int32:
    return vtInt32;
  case TBsonType::Timestamp:
    return vtTimestamp;
  case TBsonType::Int64:
    return vtInt64;
  case TBsonType::Decimal128:
    return vtDecimal128;
  case TBsonType::MaxKey:
    return vtMaxKey;
  case TBsonType::MinKey:
    return vtMinKey;
  }
  return vtDefault;
}

// The source is never changed; callers get a new value or an empty optional. error is written only
// on a refusal, so it means nothing after a success.
std::optional<TValue> ConvertCollectionValue(const TValue& value, int32_t valueType, QString& error)
{
  // Must come before the type comparison: a missing value has the type vtDefault and would
  // otherwise be returned as a successful conversion to it.
  if (value.IsMissing())
    return Refused(error, u"The document has no such field."_s);
  // The cases below can rely on the source having another type: vtDocument never meets a document,
  // and vtArray never wraps an array in another.
  if (CollectionValueTypeOf(value) == valueType)
    return value;
  const QString text = TextOf(value);
  switch (valueType) {
  case vtString:
    return TValue::String(text.toStdString());
  case vtInt32:
  case vtInt64:
    return ToInteger(value, valueType == vtInt64, error);
  case vtDouble: {
    const std::optional<long double> number = NumberOf(value);
    if (!number)
      return Refused(error, u"\"%1\" is no number."_s.arg(text));
    // An Int64 beyond 2^53 may be rounded here, as a double holds 53 bits of precision.
    return TValue::Double(double(*number));
  }
  case vtDecimal128: {
    if (value.IsString()) {
      // Built from the text itself and not from a binary number, so "0.1" stays exactly 0.1.
      const TValue decimal = TValue::Decimal(value.Text());
      // TValue::Decimal reports an unreadable text as NaN, so a NaN result is a failure unless the
      // text itself says NaN.
      if (!std::isnan(decimal.Number()) || text.trimmed().compare(u"NaN"_s, Qt::CaseInsensitive) == 0)
        return decimal;
      return Refused(error, u"\"%1\" is no number."_s.arg(text));
    }
    const std::optional<long double> number = NumberOf(value);
    if (!number)
      return Refused(error, u"\"%1\" is no number."_s.arg(text));
    return TValue::Decimal(*number);
  }
  case vtBool: {
    if (value.IsString()) {
      const QString word = text.trimmed().toLower();
      // Only these two words count, in any case; the text "1" is refused although the number 1
      // converts to true.
      if (word == u"true"_s || word == u"false"_s)
        return TValue::Bool(word == u"true"_s);
      return Refused(error, u"\"%1\" is neither true nor false."_s.arg(text));
    }
    const std::optional<long double> number = NumberOf(value);
    if (!number)
      return Refused(error, u"\"%1\" is neither true nor false."_s.arg(text));
    // Any number but zero is true, NaN included, which agrees with TValue::Truthy.
    return TValue::Bool(*number != 0);
  }
  case vtDateTime: {
    if (value.IsString()) {
      // Qt reads a text without Z or an offset as local time, so the stored moment then depends on
      // the machine's time zone.
      const QDateTime date = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
      if (!date.isValid())
        return Refused(error, u"\"%1\" is no date in ISO 8601 form (2024-01-31T12:00:00Z)."_s.arg(text));
      return TValue::DateTime(date.toMSecsSinceEpoch());
    }
    const std::optional<long double> number = NumberOf(value);
    if (!number || std::isnan(*number) || std::isinf(*number))
      return Refused(error, u"\"%1\" is no date."_s.arg(text));
    // The number is taken as milliseconds since 1970, its fraction dropped: 1500.9 gives 1500.
    return TValue::DateTime(int64_t(*number));
  }
  case vtOID: {
    static const QRegularExpression hex(u"^[0-9A-Fa-f]{24}$"_s);
    if (!value.IsString() || !hex.match(text.trimmed()).hasMatch())
      return Refused(error, u"\"%1\" is no object id of 24 hexadecimal digits."_s.arg(text));
    // The pattern guarantees 24 digits and so 12 bytes, the length AppendValue copies out of an
    // ObjectId without checking it.
    return TValue::Raw(TBsonType::ObjectId, QByteArray::fromHex(text.trimmed().toLatin1()).toStdString());
  }
  case vtDocument:
    if (!value.IsString())
      return Refused(error, u"\"%1\" is no document."_s.arg(text));
    return FromJson(value, false, error);
  case vtArray:
    // A text that opens with '[' has to parse as an array and is refused if it does not. Other
    // values become the single item of a new array: 5 gives [5].
    if (value.IsString() && text.trimmed().startsWith(u'['))
      return FromJson(value, true, error);
    return TValue::Array({value});
  case vtBinary:
  case vtFunction:
  case vtUUID:
  case vtMD5:
  case vtUser:
    return ToBinary(value, valueType, error);
  case vtRegex:
    return ToRegex(value, error);
  case vtCode:
    // No length is passed, so the code ends at its first zero byte.
    return Wrapped(TBsonType::Code, [&](bson_t* wrap) { Bson().AppendCode(wrap, "", 0, text.toUtf8().constData()); });
  case vtCodeWScope:
    return Wrapped(TBsonType::CodeWithScope, [&](bson_t* wrap) {
      // The code gets an empty scope document, released here once the element is appended.
      bson_t scope = BSON_INITIALIZER;
      Bson().AppendCodeWithScope(wrap, "", 0, text.toUtf8().constData(), &scope);
      Bson().Destroy(&scope);
    });
  case vtMinKey:
    return TValue::Raw(TBsonType::MinKey, {});
  case vtMaxKey:
    return TValue::Raw(TBsonType::MaxKey, {});
  default:
    // Reached for vtDefault, vtUndefined, vtNull, vtDBPointer, vtSymbol and vtTimestamp, and for
    // numbers outside the enumeration.
    return Refused(error, u"A value cannot be given the type %1."_s.arg(valueType));
  }
}

} // namespace Engine
