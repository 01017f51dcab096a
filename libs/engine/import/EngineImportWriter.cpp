/*
 * Writes the records of a table reader into a database table, converting each value to its
 * column's class, and also guesses column types from data and builds a preview of the converted
 * rows. RunTableImport drives a TTableImport through a fixed order: check the mapping, connect,
 * create the table if needed, prepare the statements, then loop over the records inside batched
 * transactions. ConvertValue is shared by the import and the preview, so both refuse the same
 * values with the same reasons. The progress and flow objects are shared with other threads: the
 * loop posts counters and messages to one and asks the other before each record whether to wait or
 * stop.
 */
#include "import/EngineImportWriter.h"

#include "query/EngineChartQuery.h"
#include "query/EngineDatasets.h"
#include "import/EngineImportTarget.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace Engine {

// Messages come from the import loop while another thread may be taking them, so the list is
// touched only under the lock.
void TImportProgress::AddMessage(const QString& message)
{
  std::lock_guard guard(FLock);
  FMessages.append(message);
}

// Hands over the collected messages and leaves an empty list in one locked step, so a message is
// delivered once and none added meanwhile is lost.
QStringList TImportProgress::TakeMessages()
{
  std::lock_guard guard(FLock);
  return std::exchange(FMessages, {});
}

// Only sets the state; the import notices at its next Proceed call, between two records. FHeld
// sums up "paused or stopped" so that Proceed can skip the lock while neither is set.
void TImportFlow::Pause()
{
  std::lock_guard guard(FLock);
  FPaused = true;
  FHeld = true;
}

// Ends a pause but not a stop: after Stop, FHeld stays true here, so the next Proceed still takes
// the slow path and reports the stop.
void TImportFlow::Resume()
{
  {
    std::lock_guard guard(FLock);
    FPaused = false;
    FHeld = FStopped;
  }
  FChanged.notify_all();
}

// A stop is final, as no method clears FStopped. The notification also wakes an import that is
// waiting in a pause, which would otherwise sleep on until resumed.
void TImportFlow::Stop()
{
  {
    std::lock_guard guard(FLock);
    FStopped = true;
    FHeld = true;
  }
  FChanged.notify_all();
}

bool TImportFlow::IsPaused()
{
  std::lock_guard guard(FLock);
  return FPaused;
}

bool TImportFlow::IsStopped()
{
  std::lock_guard guard(FLock);
  return FStopped;
}

// Blocks the caller while paused and returns false once stopped. It is called for every record,
// hence the atomic check first: the mutex is taken only when a pause or stop has been asked for.
bool TImportFlow::Proceed()
{
  if (!FHeld.load(std::memory_order_acquire))
    return true;
  std::unique_lock lock(FLock);
  // The condition is tested again at every wake-up, so a spurious one does not end the pause. A
  // stop ends the wait even if the pause is still set.
  FChanged.wait(lock, [this] { return !FPaused || FStopped; });
  return !FStopped;
}

namespace {

// What a field's values are converted to before they are bound.
enum class TValueClass { Integer, Real, Boolean, Date, DateTime, Time, Text, Binary };

// Sorts a declared type by its name alone, with whatever follows the parenthesis cut off:
// "NUMERIC(10,2)" becomes NUMERIC and so Real. Types that match no test are Text. The order of the
// tests matters, since some names contain or begin with others.
TValueClass ValueClassOf(const QString& fieldType)
{
  const QString type = fieldType.section(u'(', 0, 0).trimmed().toUpper();
  static const QStringList integers = {u"INT"_s,     u"INTEGER"_s, u"BIGINT"_s, u"SMALLINT"_s, u"TINYINT"_s,
                                       u"MEDIUMINT"_s, u"INT2"_s,  u"INT4"_s,   u"INT8"_s,     u"SERIAL"_s,
                                       u"BIGSERIAL"_s, u"SMALLSERIAL"_s};
  // Compares the first word only, so "BIGINT UNSIGNED" counts as an integer while "INTERVAL" does
  // not.
  if (integers.contains(type.section(u' ', 0, 0)))
    return TValueClass::Integer;
  if (type.contains(u"BOOL"_s) || type == u"BIT"_s)
    return TValueClass::Boolean;
  if (type.contains(u"REAL"_s) || type.contains(u"FLOA"_s) || type.contains(u"DOUB"_s) ||
      type.contains(u"NUMERIC"_s) || type.contains(u"DECIMAL"_s) || type == u"NUMBER"_s || type == u"MONEY"_s)
    return TValueClass::Real;
  // Must come before the test for TIME, whose prefix match would take TIMESTAMP as a time of day.
  if (type.startsWith(u"TIMESTAMP"_s) || type == u"DATETIME"_s)
    return TValueClass::DateTime;
  if (type == u"DATE"_s)
    return TValueClass::Date;
  if (type.startsWith(u"TIME"_s))
    return TValueClass::Time;
  if (type.contains(u"BLOB"_s) || type == u"BYTEA"_s || type.contains(u"BINARY"_s))
    return TValueClass::Binary;
  return TValueClass::Text;
}

// The type goes into CREATE TABLE as it is, neither quoted nor bound, so its shape is restricted
// here: words of letters, digits and underscores, then at most one closing parenthesis group with
// one or two numbers. "numeric(10, 2)" passes, "int; x" does not.
bool IsTypeName(const QString& type)
{
  static const QRegularExpression pattern(u"^[A-Za-z][A-Za-z0-9_ ]*(\\(\\s*\\d+\\s*(,\\s*\\d+\\s*)?\\))?$"_s);
  return pattern.match(type.trimmed()).hasMatch();
}

// Adds length and scale only where the type takes them and does not carry its own: VARCHAR with
// length 50 gives VARCHAR(50), NUMERIC with 10 and 2 gives NUMERIC(10,2), while TEXT, BIGINT and
// DOUBLE stay as they are.
QString FieldTypeText(const TImportFieldMapping& field)
{
  const QString type = field.FieldType.trimmed();
  if (type.contains(u'(') || field.Length <= 0)
    return type;
  const TValueClass value = ValueClassOf(type);
  if (value == TValueClass::Text && !type.toUpper().contains(u"CHAR"_s))
    return type;
  if (value != TValueClass::Text && value != TValueClass::Real)
    return type;
  if (value == TValueClass::Real && !type.toUpper().contains(u"NUMERIC"_s) && !type.toUpper().contains(u"DECIMAL"_s))
    return type;
  return field.Scale > 0 ? u"%1(%2,%3)"_s.arg(type).arg(field.Length).arg(field.Scale)
                         : u"%1(%2)"_s.arg(type).arg(field.Length);
}

// The text's length limit of a character field; 0 for none.
int TextLimit(const TImportFieldMapping& field)
{
  // A length written in the type wins over the field's Length: "VARCHAR(20)" limits to 20 even if
  // Length says 50. Without one, Length applies, provided the type name contains CHAR.
  static const QRegularExpression sized(u"CHAR\\s*\\(\\s*(\\d+)\\s*\\)"_s, QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = sized.match(field.FieldType);
  if (match.hasMatch())
    return match.captured(1).toInt();
  return field.FieldType.toUpper().contains(u"CHAR"_s) ? field.Length : 0;
}

// Tries the accepted spellings in turn. Each must match the whole text, so a date followed by a
// time is refused here and left to ParseDateTime.
std::optional<QDate> ParseDate(const QString& text)
{
  for (const QString& format : {u"yyyy-MM-dd"_s, u"yyyy/MM/dd"_s, u"yyyyMMdd"_s}) {
    const QDate date = QDate::fromString(text, format);
    if (date.isValid())
      return date;
  }
  return std::nullopt;
}

std::optional<QDateTime> ParseDateTime(const QString& text)
{
  for (const QString& format : {u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-ddTHH:mm:ss"_s, u"yyyy-MM-dd HH:mm:ss.zzz"_s,
                                u"yyyy-MM-ddTHH:mm:ss.zzz"_s, u"yyyy-MM-dd HH:mm"_s, u"yyyy/MM/dd HH:mm:ss"_s}) {
    const QDateTime moment = QDateTime::fromString(text, format);
    if (moment.isValid())
      return moment;
  }
  // A text with a date alone counts as midnight of that day: "2024-03-05" becomes 2024-03-05
  // 00:00:00.
  if (const std::optional<QDate> date = ParseDate(text))
    return QDateTime(*date, QTime(0, 0));
  return std::nullopt;
}

std::optional<QTime> ParseTime(const QString& text)
{
  for (const QString& format : {u"HH:mm:ss"_s, u"HH:mm"_s, u"HH:mm:ss.zzz"_s}) {
    const QTime time = QTime::fromString(text, format);
    if (time.isValid())
      return time;
  }
  return std::nullopt;
}

// Accepts the usual short forms in any case. This is wider than the type detection, which takes
// only "true" and "false" as evidence for a boolean field.
std::optional<bool> ParseBoolean(const QString& text)
{
  const QString value = text.toLower();
  if (value == u"1"_s || value == u"true"_s || value == u"t"_s || value == u"yes"_s || value == u"y"_s)
    return true;
  if (value == u"0"_s || value == u"false"_s || value == u"f"_s || value == u"no"_s || value == u"n"_s)
    return false;
  return std::nullopt;
}

// A plain ASCII number (as most files hold them) read without Qt's locale machinery, which costs
// more than the rest of a row's work; nothing when the text is not one, for Qt's reading to judge.
template <class TNumber>
std::optional<TNumber> PlainNumber(QStringView text)
{
  // The copy to ASCII is needed because from_chars reads char, not UTF-16. Texts longer than the
  // buffer or with other characters go back to the caller, which then tries Qt's conversion.
  char digits[64];
  if (text.isEmpty() || text.size() > qsizetype(sizeof digits))
    return std::nullopt;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (c >= 0x80)
      return std::nullopt;
    digits[i] = char(c);
  }
  TNumber number{};
  const char* end = digits + text.size();
  const auto [stop, error] = std::from_chars(digits, end, number);
  // The whole text must be used up: "12abc" stops at "a" and gives nothing. Out-of-range numbers
  // arrive as an error, and a leading "+" is not accepted by from_chars, so both end up with Qt's
  // reading.
  if (error != std::errc() || stop != end)
    return std::nullopt;
  return number;
}

// A source value as the field's class binds it; the reason when it cannot be.
struct TConverted {
  // Null with an empty Problem is a valid outcome and means that NULL is written; only a filled
  // Problem marks a refusal.
  QVariant Value;
  QString Problem;
};

// Keeps messages short when a cell holds a long text: at most 40 of its characters are quoted,
// followed by an ellipsis.
QString Shown(const QString& text)
{
  return text.size() > 40 ? u"\"%1…\""_s.arg(text.left(40)) : u"\"%1\""_s.arg(text);
}

// A text read with the field's own format; nothing when the field has none or the value is no text.
std::optional<TConverted> ConvertFormatted(const QString& text, TValueClass kind, const TImportValueFormat& format)
{
  switch (kind) {
  case TValueClass::Integer: {
    const std::optional<double> number = ParseFormattedNumber(text, format);
    // The number is read as a double, so it must be checked before the cast: 3.5 fails the floor
    // comparison, as does NaN, and the bound keeps the value inside the range of a 64-bit integer,
    // where the cast is defined.
    if (number && *number == std::floor(*number) && std::fabs(*number) < 9.2e18)
      return TConverted{qint64(*number), {}};
    return TConverted{{}, u"%1 is not a whole number"_s.arg(Shown(text))};
  }
  case TValueClass::Real:
    if (const std::optional<double> number = ParseFormattedNumber(text, format))
      return TConverted{*number, {}};
    return TConverted{{}, u"%1 is not a number"_s.arg(Shown(text))};
  case TValueClass::Date:
    // Dates and times are bound as ISO text, the same form ConvertValue gives for fields without a
    // format, so the database gets one spelling whatever the source used.
    if (const std::optional<QDate> date = ParseFormattedDate(text, format))
      return TConverted{date->toString(Qt::ISODate), {}};
    return TConverted{{}, u"%1 is not a date"_s.arg(Shown(text))};
  case TValueClass::DateTime:
    if (const std::optional<QDateTime> moment = ParseFormattedDateTime(text, format))
      return TConverted{moment->toString(u"yyyy-MM-dd HH:mm:ss"_s), {}};
    return TConverted{{}, u"%1 is not a date and time"_s.arg(Shown(text))};
  case TValueClass::Time:
    if (const std::optional<QTime> time = ParseFormattedTime(text, format))
      return TConverted{time->toString(u"HH:mm:ss"_s), {}};
    return TConverted{{}, u"%1 is not a time of day"_s.arg(Shown(text))};
  case TValueClass::Binary:
    if (const std::optional<QByteArray> bytes = ParseFormattedBinary(text, format))
      return TConverted{*bytes, {}};
    return TConverted{{}, u"%1 is not binary data in the field's format"_s.arg(Shown(text))};
  // Boolean and Text are not affected by the format; returning nothing sends them on to
  // ConvertValue's general rules.
  default:
    return std::nullopt;
  }
}

// Turns one source value into what is bound. The order is: null, empty text, the field's own
// format, then the general rules of the class. Once a format applies to a class its verdict is
// final, so a text it refuses is not tried again below.
TConverted ConvertValue(const QVariant& value, TValueClass kind, int textLimit, bool emptyAsNull,
                        const std::optional<TImportValueFormat>& format)
{
  if (value.isNull() || !value.isValid())
    return {};
  // A lasting object for the reference below to bind to; with a temporary as the other branch, the
  // conditional would copy the string for every value.
  static const QString NoText;
  const bool isText = value.typeId() == QMetaType::QString;
  // The value's own string, not a copy of it.
  const QString& text = isText ? *static_cast<const QString*>(value.constData()) : NoText;
  // An empty text cannot be a number, date or other typed value, so there it becomes null
  // regardless of the option. Only for Text fields does emptyAsNull decide between null and an
  // empty string.
  if (isText && text.isEmpty() && (emptyAsNull || kind != TValueClass::Text))
    return {};
  const QStringView trimmed = QStringView(text).trimmed();
  if (isText && format)
    if (std::optional<TConverted> converted = ConvertFormatted(text, kind, *format))
      return *std::move(converted);
  switch (kind) {
  case TValueClass::Integer: {
    // Doubles are kept out of the direct conversion because it would round them. They go through
    // the check below, which takes 3.0 as 3 and refuses 3.5.
    if (!isText && value.typeId() != QMetaType::Double && value.canConvert<qint64>())
      return {value.toLongLong(), {}};
    if (!isText) {
      const double number = value.toDouble();
      if (number == std::floor(number) && std::fabs(number) < 9.2e18)
        return {qint64(number), {}};
      return {{}, u"%1 is not a whole number"_s.arg(value.toString())};
    }
    if (const std::optional<qint64> plain = PlainNumber<qint64>(trimmed))
      return {*plain, {}};
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok);
    if (ok)
      return {number, {}};
    return {{}, u"%1 is not a whole number"_s.arg(Shown(text))};
  }
  case TValueClass::Real: {
    if (!isText && value.canConvert<double>())
      return {value.toDouble(), {}};
    // from_chars also understands "inf" and "nan", which is why the result must be finite before
    // it is accepted.
    if (const std::optional<double> plain = PlainNumber<double>(trimmed); plain && std::isfinite(*plain))
      return {*plain, {}};
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (ok && std::isfinite(number))
      return {number, {}};
    return {{}, u"%1 is not a number"_s.arg(Shown(text))};
  }
  case TValueClass::Boolean: {
    if (value.typeId() == QMetaType::Bool)
      return {value.toBool(), {}};
    // Values of other types are judged by their text as well, so the integer 1 is read as true and
    // the integer 2 is refused.
    const std::optional<bool> truth = ParseBoolean(isText ? trimmed.toString() : value.toString());
    if (truth)
      return {*truth, {}};
    return {{}, u"%1 is not a truth value"_s.arg(Shown(value.toString()))};
  }
  case TValueClass::Date: {
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
      return {value.toDate().toString(Qt::ISODate), {}};
    const std::optional<QDate> date = ParseDate(trimmed.toString());
    if (date)
      return {date->toString(Qt::ISODate), {}};
    return {{}, u"%1 is not a date"_s.arg(Shown(value.toString()))};
  }
  case TValueClass::DateTime: {
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
      return {value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s), {}};
    const std::optional<QDateTime> moment = ParseDateTime(trimmed.toString());
    if (moment)
      return {moment->toString(u"yyyy-MM-dd HH:mm:ss"_s), {}};
    return {{}, u"%1 is not a date and time"_s.arg(Shown(value.toString()))};
  }
  case TValueClass::Time: {
    if (value.typeId() == QMetaType::QTime)
      return {value.toTime().toString(u"HH:mm:ss"_s), {}};
    const std::optional<QTime> time = ParseTime(trimmed.toString());
    if (time)
      return {time->toString(u"HH:mm:ss"_s), {}};
    return {{}, u"%1 is not a time of day"_s.arg(Shown(value.toString()))};
  }
  case TValueClass::Binary:
    return {value.toByteArray(), {}};
  case TValueClass::Text:
    break;
  }
  QString result = value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                   : value.typeId() == QMetaType::QDateTime ? value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s)
                                                            : value.toString();
  // A value that is too long is refused and not cut, so no shortened text reaches the table
  // unnoticed. A limit of 0 means that there is none.
  if (textLimit > 0 && result.size() > textLimit)
    return {{}, u"the value is longer than %1 characters"_s.arg(textLimit)};
  return {result, {}};
}

// What the detection found in a field's values.
struct TFieldEvidence {
  // Each flag starts true and is narrowed by every value that counts, so one misfit rules the type
  // out for good. With "1" and then "2.5", Integer drops out and Real remains.
  bool Integer = true;
  bool Real = true;
  bool Boolean = true;
  bool Date = true;
  bool DateTime = true;
  bool Time = true;
  // Tells a field with no values from one that fits everything: without a value all flags are
  // still true, and DetectedType must then fall back to text.
  bool Seen = false;
  qsizetype Longest = 0;

  void Add(const QVariant& value)
  {
    // Nulls and empty texts say nothing about the type and leave the flags alone, so gaps in a
    // number column do not turn it into text.
    if (!value.isValid() || value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
      return;
    Seen = true;
    const QString text = value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
    const int type = value.typeId();
    // Measured before trimming, because a text field keeps the spaces and needs room for them.
    Longest = qMax(Longest, value.toString().size());
    // Numbers are judged on the untrimmed text: a number field would not keep the spaces.
    const QString exact = type == QMetaType::QString ? value.toString() : QString();
    Integer = Integer && (type == QMetaType::LongLong || type == QMetaType::Int ||
                          (type == QMetaType::QString && IsExactInteger(exact)));
    Real = Real && (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int ||
                    (type == QMetaType::QString && IsExactReal(exact)));
    // "1" and "0" do not count as truth values here, so a column made of them is detected as
    // integer.
    Boolean = Boolean && (type == QMetaType::Bool ||
                          (type == QMetaType::QString && (text.compare(u"true"_s, Qt::CaseInsensitive) == 0 ||
                                                          text.compare(u"false"_s, Qt::CaseInsensitive) == 0)));
    // The length of 10 admits "2024-03-05" and "2024/03/05" but not "20240305", which looks just
    // like a number.
    Date = Date && (type == QMetaType::QDate || (type == QMetaType::QString && ParseDate(text) &&
                                                 !text.contains(u' ') && text.size() == 10));
    // The shortest date with a time, "2024-03-05 10:30", has 16 characters. The minimum is needed
    // since ParseDateTime takes a bare date too. A native date fits as well, so a field that mixes
    // native dates and moments becomes a date-time.
    DateTime = DateTime && (type == QMetaType::QDateTime || type == QMetaType::QDate ||
                            (type == QMetaType::QString && text.size() >= 16 && ParseDateTime(text)));
    Time = Time && (type == QMetaType::QTime || (type == QMetaType::QString && ParseTime(text)));
  }
};

// Picks the first type that still fits, from narrow to wide. Integer is asked before Real and Date
// before DateTime because values of the former can satisfy both. The length is set only for
// MySQL's text types and is 0 otherwise.
QString DetectedType(const TFieldEvidence& evidence, TConnectionKind kind, int& length)
{
  length = 0;
  const bool pg = kind == TConnectionKind::PostgreSql;
  const bool my = kind == TConnectionKind::MySql;
  if (evidence.Seen) {
    if (evidence.Boolean)
      return pg ? u"boolean"_s : u"BOOLEAN"_s;
    if (evidence.Integer)
      return pg ? u"bigint"_s : my ? u"BIGINT"_s : u"INTEGER"_s;
    if (evidence.Real)
      return pg ? u"double precision"_s : my ? u"DOUBLE"_s : u"REAL"_s;
    if (evidence.Date)
      return pg ? u"date"_s : u"DATE"_s;
    if (evidence.DateTime)
      return pg ? u"timestamp"_s : u"DATETIME"_s;
    if (evidence.Time)
      return pg ? u"time"_s : u"TIME"_s;
  }
  if (my) {
    // A longest text of 40 gives VARCHAR with length 255, which FieldTypeText writes as
    // VARCHAR(255). With 20000 the type is LONGTEXT; its length stays set but has no effect, since
    // the type name contains no CHAR.
    length = int(qMax<qsizetype>(255, evidence.Longest));
    return length > 16383 ? u"LONGTEXT"_s : u"VARCHAR"_s;
  }
  return pg ? u"text"_s : u"TEXT"_s;
}

// The inserts into an SQLite table through the library's own statement on the driver's
// connection: Qt's exec for every row costs more than the insert itself. The values stay bound
// from the caller's list, which lives until the next row.
class TSqliteInsert {
public:
  // Gives null when SQLite cannot prepare the statement; WriteRecord then goes through the Qt
  // query that was prepared beforehand.
  static std::unique_ptr<TSqliteInsert> Prepare(QSqlDatabase& database, const QString& sql);
  ~TSqliteInsert() { FApi.Finalize(FStatement); }
  bool Execute(const QVariantList& values, QString& problem);

private:
  // The functions are looked up at run time, so these signatures have to match SQLite's C
  // interface by hand; the compiler cannot check them. The connection and the statement are passed
  // as untyped pointers.
  struct TApi {
    int (*PrepareV2)(void*, const char*, int, void**, const char**);
    int (*BindInt64)(void*, int, long long);
    int (*BindDouble)(void*, int, double);
    int (*BindText16)(void*, int, const void*, int, void (*)(void*));
    int (*BindBlob)(void*, int, const void*, int, void (*)(void*));
    int (*BindNull)(void*, int);
    int (*Step)(void*);
    int (*Reset)(void*);
    int (*Finalize)(void*);
    const char* (*ErrorMessage)(void*);
  };
  void* FDatabase = nullptr;
  void* FStatement = nullptr;
  TApi FApi{};
};

std::unique_ptr<TSqliteInsert> TSqliteInsert::Prepare(QSqlDatabase& database, const QString& sql)
{
  // The handle comes from Qt's driver, so the functions called on it must belong to the same
  // SQLite library that the driver uses.
  constexpr const char* Library = "libsqlite3.so.0";
  auto insert = std::make_unique<TSqliteInsert>();
  TApi& api = insert->FApi;
  // Takes the pointer type from the field it fills, so each function is cast to its own signature,
  // and tells whether the symbol was found.
  const auto bind = [Library](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(LoadedSymbol(Library, name));
    return function != nullptr;
  };
  insert->FDatabase = DriverPointer(database.driver()->handle(), "sqlite3*");
  if (!insert->FDatabase || !bind(api.PrepareV2, "sqlite3_prepare_v2") || !bind(api.BindInt64, "sqlite3_bind_int64") ||
      !bind(api.BindDouble, "sqlite3_bind_double") || !bind(api.BindText16, "sqlite3_bind_text16") ||
      !bind(api.BindBlob, "sqlite3_bind_blob") || !bind(api.BindNull, "sqlite3_bind_null") ||
      !bind(api.Step, "sqlite3_step") || !bind(api.Reset, "sqlite3_reset") || !bind(api.Finalize, "sqlite3_finalize") ||
      !bind(api.ErrorMessage, "sqlite3_errmsg"))
    return nullptr;
  const QByteArray text = sql.toUtf8();
  // The length is given in bytes, hence the conversion to UTF-8 first. SQLite returns 0 for
  // success.
  if (api.PrepareV2(insert->FDatabase, text.constData(), int(text.size()), &insert->FStatement, nullptr) != 0)
    return nullptr;
  return insert;
}

// SQLite's SQLITE_TRANSIENT: the library copies the value before the call returns.
void (*SqliteTransient())(void*)
{
  return reinterpret_cast<void (*)(void*)>(intptr_t(-1));
}

bool TSqliteInsert::Execute(const QVariantList& values, QString& problem)
{
  // An insert yields no rows, so a finished step answers with SQLITE_DONE; any other code is a
  // failure.
  constexpr int SqliteDone = 101;
  for (int i = 0; i < values.size(); ++i) {
    const QVariant& value = values.at(i);
    // A null of any type is bound as NULL, so the typed cases below only see real values. SQLite
    // counts parameters from 1, hence i + 1.
    switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
    case QMetaType::UnknownType:
      FApi.BindNull(FStatement, i + 1);
      break;
    case QMetaType::LongLong:
    case QMetaType::Int:
    // SQLite has no boolean storage, so true and false are stored as 1 and 0.
    case QMetaType::Bool:
      FApi.BindInt64(FStatement, i + 1, value.toLongLong());
      break;
    case QMetaType::Double:
      FApi.BindDouble(FStatement, i + 1, value.toDouble());
      break;
    case QMetaType::QByteArray: {
      const QByteArray& bytes = *static_cast<const QByteArray*>(value.constData());
      // A null destructor tells SQLite to keep the pointer without copying. The bytes must
      // therefore stay unchanged until the step is done, which holds because the caller's list is
      // not touched during this call.
      FApi.BindBlob(FStatement, i + 1, bytes.constData(), int(bytes.size()), nullptr);
      break;
    }
    case QMetaType::QString: {
      // The list's own string, which outlives the step.
      const QString& text = *static_cast<const QString*>(value.constData());
      FApi.BindText16(FStatement, i + 1, text.constData(), int(text.size() * 2), nullptr);
      break;
    }
    default: {
      // Anything else as its text, which SQLite copies.
      const QString text = value.toString();
      // The text is local to this block and gone before the step runs, so here SQLite has to make
      // its own copy. The size is in bytes, two for each UTF-16 unit.
      FApi.BindText16(FStatement, i + 1, text.constData(), int(text.size() * 2), SqliteTransient());
    }
    }
  }
  const bool done = FApi.Step(FStatement) == SqliteDone;
  // The message must be read before the statement is reset, as it belongs to the connection's most
  // recent call.
  if (!done)
    problem = QString::fromUtf8(FApi.ErrorMessage(FDatabase));
  // Makes the statement ready for the next row, after a failure too. Bindings survive a reset, but
  // every parameter is bound anew before the next step, so no old pointer is read.
  FApi.Reset(FStatement);
  return done;
}

// One run's connection, statements and counters.
class TTableImport {
public:
  // Everything is held by reference, so the reader, mapping, options, progress and flow have to
  // outlive the object.
  TTableImport(TImportTableReader& reader, const TImportTableMapping& mapping, const TImportOptions& options,
               TImportProgress& progress, TImportFlow& flow)
    : FReader(reader), FMapping(mapping), FOptions(options), FProgress(progress), FFlow(flow)
  {
  }
  ~TTableImport()
  {
    // Statements go first, then the open transaction, then the connection. The direct SQLite
    // statement uses the connection's raw handle and must be finalized before the close.
    FInsert.reset();
    FExists.reset();
    FUpdate.reset();
    FDelete.reset();
    FSqliteInsert.reset();
    Rollback();
    FDatabase.close();
  }
  TImportResult Run(const TConnectionSettings& target);
  QString ConnectionName() const { return FConnectionName; }

private:
  bool Connect(const TConnectionSettings& target, QString& error);
  bool CheckMapping(QString& error) const;
  bool PrepareTable(QString& error);
  bool PrepareStatements(QString& error);
  QString Quoted(const QString& name) const { return QuoteIdentifier(name, FKind); }
  // Writes one record; the reason (with the field where one is to blame) when it does not fit.
  bool WriteRecord(const TImportRecord& record, QString& problem);
  // The list holds indexes into FValues in the order of the statement's placeholders, so one row
  // of converted values serves every statement.
  bool Execute(QSqlQuery& query, const QList<qsizetype>& fields, QString& problem);
  bool KeyExists(QString& problem, bool& exists);
  void ReportRow(const TImportRecord& record, const QString& problem);
  bool Begin(QString& error);
  bool Commit(QString& error);
  void Rollback();

  TImportTableReader& FReader;
  const TImportTableMapping& FMapping;
  const TImportOptions& FOptions;
  TImportProgress& FProgress;
  TImportFlow& FFlow;
  TConnectionKind FKind = TConnectionKind::Sqlite;
  QString FConnectionName;
  QSqlDatabase FDatabase;
  std::optional<QSqlQuery> FInsert;
  std::optional<QSqlQuery> FExists;
  std::optional<QSqlQuery> FUpdate;
  std::optional<QSqlQuery> FDelete;
  std::unique_ptr<TSqliteInsert> FSqliteInsert;
  // Indexes into the mapping's fields: all of them, the key fields and the rest. They decide the
  // column order of the SQL texts as well as the order of binding, so the two cannot drift apart.
  QList<qsizetype> FAll;
  QList<qsizetype> FKeys;
  QList<qsizetype> FOthers;
  QList<TValueClass> FClasses;
  QList<int> FLimits;
  // The current row's converted values, one per mapped field and reused for each record. The
  // direct SQLite insert binds pointers into this list.
  QVariantList FValues;
  // True between Begin and the matching Commit or Rollback; it keeps the destructor from rolling
  // back a transaction that has already ended.
  bool FInTransaction = false;
  bool FRowSavepoints = false;
  std::optional<QFile> FLog;
};

bool TTableImport::Connect(const TConnectionSettings& target, QString& error)
{
  FKind = target.Kind;
  // Qt keeps connections in a registry by name, so each run takes a unique one and does not
  // replace another's. The name is set before opening, so that RunTableImport also removes a
  // connection that failed to open.
  FConnectionName = u"deverir-import-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
  if (!OpenImportDatabase(target, FConnectionName, FDatabase, error))
    return false;
  // PostgreSQL gives up a whole transaction at its first failed statement: a row that may fail
  // gets a savepoint of its own so that the rows before it stay.
  FRowSavepoints = FKind == TConnectionKind::PostgreSql && FOptions.ContinueOnError;
  return true;
}

// Runs before the connection is made, so a faulty mapping never touches the database. It relies on
// FKeys, which Run fills beforehand.
bool TTableImport::CheckMapping(QString& error) const
{
  if (FMapping.TargetTable.trimmed().isEmpty()) {
    error = u"The target table has no name."_s;
    return false;
  }
  if (FMapping.Fields.isEmpty()) {
    error = u"No field is mapped to the table %1."_s.arg(FMapping.TargetTable);
    return false;
  }
  const qsizetype sourceFields = FReader.FieldNames().size();
  for (const TImportFieldMapping& field : FMapping.Fields) {
    if (field.TargetName.trimmed().isEmpty()) {
      error = u"A field of the table %1 has no name."_s.arg(FMapping.TargetTable);
      return false;
    }
    // The index must lie within the reader's fields. Otherwise the lookup in WriteRecord would
    // quietly yield an empty value for every row.
    if (field.SourceIndex < 0 || field.SourceIndex >= sourceFields) {
      error = u"The field %1 has no source field."_s.arg(field.TargetName);
      return false;
    }
    // An existing table's fields keep their own types, whatever their names look like.
    if (FMapping.IsNewTable && !IsTypeName(field.FieldType)) {
      error = u"The type \"%1\" of the field %2 is not a type name."_s.arg(field.FieldType, field.TargetName);
      return false;
    }
  }
  // Append and Copy only insert; the other modes find their rows by key and would have no WHERE
  // condition without one.
  const bool keyed = FOptions.Mode != TImportMode::Append && FOptions.Mode != TImportMode::Copy;
  if (keyed && FKeys.isEmpty()) {
    error = u"The import mode needs a key field in the table %1."_s.arg(FMapping.TargetTable);
    return false;
  }
  return true;
}

// An existing table is used as it stands, even if the mapping calls it new. Creation happens
// before the first Begin, so a later rollback of rows does not take the new table away.
bool TTableImport::PrepareTable(QString& error)
{
  const bool exists = FDatabase.tables(QSql::Tables).contains(FMapping.TargetTable);
  if (exists)
    return true;
  if (!FMapping.IsNewTable) {
    error = u"The table %1 does not exist."_s.arg(FMapping.TargetTable);
    return false;
  }
  QStringList columns;
  QStringList keys;
  for (const TImportFieldMapping& field : FMapping.Fields) {
    // For a key field id of type bigint and a field name of type VARCHAR with length 50, this
    // builds: id bigint NOT NULL, name VARCHAR(50), PRIMARY KEY (id), with the names quoted for
    // the database kind.
    columns.append(Quoted(field.TargetName) + u' ' + FieldTypeText(field) + (field.IsKey ? u" NOT NULL"_s : QString()));
    if (field.IsKey)
      keys.append(Quoted(field.TargetName));
  }
  if (!keys.isEmpty())
    columns.append(u"PRIMARY KEY (%1)"_s.arg(keys.join(u", "_s)));
  QSqlQuery create(FDatabase);
  if (!create.exec(u"CREATE TABLE %1 (%2)"_s.arg(Quoted(FMapping.TargetTable), columns.join(u", "_s)))) {
    error = u"The table %1 cannot be created: %2"_s.arg(FMapping.TargetTable, DatabaseMessage(create.lastError()));
    return false;
  }
  return true;
}

bool TTableImport::PrepareStatements(QString& error)
{
  // Joins the quoted names of the given fields. For the keys a and b, the suffix " = ?" and the
  // separator " AND " give: a = ? AND b = ?, which leaves the placeholders in list order.
  const auto names = [this](const QList<qsizetype>& fields, const QString& suffix, const QString& separator) {
    QStringList parts;
    for (const qsizetype field : fields)
      parts.append(Quoted(FMapping.Fields.at(field).TargetName) + suffix);
    return parts.join(separator);
  };
  const QString table = Quoted(FMapping.TargetTable);
  const QString where = names(FKeys, u" = ?"_s, u" AND "_s);
  const auto prepare = [&](std::optional<QSqlQuery>& query, const QString& sql) {
    query.emplace(FDatabase);
    if (query->prepare(sql))
      return true;
    error = u"The table %1 cannot take the rows: %2"_s.arg(FMapping.TargetTable, DatabaseMessage(query->lastError()));
    return false;
  };
  if (!prepare(FInsert, u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table, names(FAll, {}, u", "_s),
                                                                  QStringList(FAll.size(), u"?"_s).join(u", "_s))))
    return false;
  // Prepared from the same SQL as the Qt insert, so both take the values in the same order and
  // either one can write the row.
  if (FKind == TConnectionKind::Sqlite)
    FSqliteInsert = TSqliteInsert::Prepare(FDatabase, FInsert->lastQuery());
  // Without keys only the inserting modes get past CheckMapping, and they need no further
  // statement.
  if (FKeys.isEmpty())
    return true;
  if (!prepare(FExists, u"SELECT 1 FROM %1 WHERE %2"_s.arg(table, where)) ||
      !prepare(FDelete, u"DELETE FROM %1 WHERE %2"_s.arg(table, where)))
    return false;
  // When every field is a key there is nothing to set, so FUpdate stays empty and WriteRecord
  // skips it. The placeholders of SET come before those of WHERE, which fixes the binding order
  // there.
  return FOthers.isEmpty() ||
         prepare(FUpdate, u"UPDATE %1 SET %2 WHERE %3"_s.arg(table, names(FOthers, u" = ?"_s, u", "_s), where));
}

bool TTableImport::Execute(QSqlQuery& query, const QList<qsizetype>& fields, QString& problem)
{
  for (qsizetype i = 0; i < fields.size(); ++i)
    query.bindValue(int(i), FValues.at(fields.at(i)));
  if (query.exec())
    return true;
  problem = DatabaseMessage(query.lastError());
  return false;
}

// The return value only says whether the query ran; whether the row is there comes back in exists.
bool TTableImport::KeyExists(QString& problem, bool& exists)
{
  if (!Execute(*FExists, FKeys, problem))
    return false;
  exists = FExists->next();
  // Releases the result, so the lookup is not left active while the same row is written or the
  // transaction is committed.
  FExists->finish();
  return true;
}

bool TTableImport::WriteRecord(const TImportRecord& record, QString& problem)
{
  // The reader may already have found the record unreadable; its reason is passed on and none of
  // its values are used.
  if (!record.Problem.isEmpty()) {
    problem = record.Problem;
    return false;
  }
  // All fields are converted before any statement runs, so a row with one bad value reaches the
  // database not at all. What a refused row leaves in FValues is overwritten by the next one.
  for (qsizetype i = 0; i < FMapping.Fields.size(); ++i) {
    const TImportFieldMapping& field = FMapping.Fields.at(i);
    TConverted converted = ConvertValue(record.Values.value(field.SourceIndex), FClasses.at(i), FLimits.at(i),
                                        FOptions.UseEmptyStringAsNull, field.Format);
    // A null key is refused in every mode: an SQL comparison with NULL is never true, so such a
    // row could not be found again.
    if (converted.Problem.isEmpty() && field.IsKey && converted.Value.isNull())
      converted.Problem = u"the key has no value"_s;
    if (!converted.Problem.isEmpty()) {
      problem = u"field %1: %2"_s.arg(field.TargetName, converted.Problem);
      return false;
    }
    FValues[i] = converted.Value;
  }
  bool exists = false;
  switch (FOptions.Mode) {
  case TImportMode::Append:
  case TImportMode::Copy:
    if (FSqliteInsert ? !FSqliteInsert->Execute(FValues, problem) : !Execute(*FInsert, FAll, problem))
      return false;
    ++FProgress.InsertedRecords;
    return true;
  case TImportMode::Delete:
    if (!Execute(*FDelete, FKeys, problem))
      return false;
    // Qt reports -1 when the count is unknown; without the lower bound the cast would turn that
    // into a huge number. A key that matches nothing is no error and adds 0.
    FProgress.DeletedRecords += quint64(qMax(0, FDelete->numRowsAffected()));
    return true;
  default:
    break;
  }
  if (!KeyExists(problem, exists))
    return false;
  // A known key is updated in Update and AppendUpdate, an unknown one is inserted in every mode
  // but Update. In the remaining combinations the row is passed over: it counts as processed,
  // without an error, but neither as inserted nor as updated.
  if (exists && (FOptions.Mode == TImportMode::Update || FOptions.Mode == TImportMode::AppendUpdate)) {
    // The values to set come first and the keys last, as in the UPDATE text.
    if (FUpdate && !Execute(*FUpdate, FOthers + FKeys, problem))
      return false;
    ++FProgress.UpdatedRecords;
  } else if (!exists && FOptions.Mode != TImportMode::Update) {
    if (!Execute(*FInsert, FAll, problem))
      return false;
    ++FProgress.InsertedRecords;
  }
  return true;
}

void TTableImport::ReportRow(const TImportRecord& record, const QString& problem)
{
  // One line per row in the messages and the log: a database's message may run over several.
  const QString message = u"Row %1: %2"_s.arg(record.Number).arg(problem.simplified());
  // Counts the row and records its reason in the messages and, if a log path was given, in the
  // file as well. Whether the import goes on is decided in Run.
  ++FProgress.ErrorRecords;
  FProgress.AddMessage(message);
  if (FLog)
    FLog->write((message + u'\n').toUtf8());
}

bool TTableImport::Begin(QString& error)
{
  if (FDatabase.transaction()) {
    FInTransaction = true;
    return true;
  }
  error = DatabaseMessage(FDatabase.lastError());
  return false;
}

bool TTableImport::Commit(QString& error)
{
  // Cleared before the attempt because the transaction is over either way: a failed commit is
  // rolled back right here, and the destructor must not do so again.
  FInTransaction = false;
  if (FDatabase.commit())
    return true;
  error = DatabaseMessage(FDatabase.lastError());
  FDatabase.rollback();
  return false;
}

// Does nothing without an open transaction, so it may be called on any way out.
void TTableImport::Rollback()
{
  if (FInTransaction)
    FDatabase.rollback();
  FInTransaction = false;
}

// Returns on the first failure with the reason in Error; Success is set only after the last
// commit. Batches committed before a stop or a failure remain in the table, as only the current
// one is rolled back.
TImportResult TTableImport::Run(const TConnectionSettings& target)
{
  TImportResult result;
  for (qsizetype i = 0; i < FMapping.Fields.size(); ++i) {
    const TImportFieldMapping& field = FMapping.Fields.at(i);
    FAll.append(i);
    (field.IsKey ? FKeys : FOthers).append(i);
    FClasses.append(ValueClassOf(field.FieldType));
    FLimits.append(TextLimit(field));
  }
  // Sized once here, because WriteRecord assigns by index and does not append.
  FValues = QVariantList(FMapping.Fields.size());
  // Each step depends on the one before, and the chain ends at the first that fails, with its
  // message in the result.
  if (!CheckMapping(result.Error) || !Connect(target, result.Error) || !PrepareTable(result.Error) ||
      !PrepareStatements(result.Error))
    return result;
  if (!FOptions.LogPath.isEmpty()) {
    FLog.emplace(FOptions.LogPath);
    if (!FLog->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
      result.Error = u"The log %1 cannot be written: %2"_s.arg(FOptions.LogPath, FLog->errorString());
      return result;
    }
  }
  // SQLite syncs its file at every commit, which costs more than many thousand rows; a server
  // holds a transaction's rows in its own memory and logs.
  const int batch = FOptions.BatchSize > 0 ? FOptions.BatchSize : FKind == TConnectionKind::Sqlite ? 1000000 : 2000;
  FProgress.TotalSize += quint64(qMax<qint64>(0, FReader.Size()));
  // The progress object may already hold the sizes of earlier tables, so this table's reader
  // position is added to the value found at the start.
  const quint64 sizeBefore = FProgress.ProcessedSize;
  if (!Begin(result.Error))
    return result;
  // The old rows are deleted in the same transaction as the first batch of new ones, so a failure
  // before the first commit brings them back.
  if (FOptions.Mode == TImportMode::Copy) {
    QSqlQuery clear(FDatabase);
    if (!clear.exec(u"DELETE FROM %1"_s.arg(Quoted(FMapping.TargetTable)))) {
      result.Error = DatabaseMessage(clear.lastError());
      Rollback();
      return result;
    }
    FProgress.DeletedRecords += quint64(qMax(0, clear.numRowsAffected()));
  }
  TImportRecord record;
  int inBatch = 0;
  for (;;) {
    // Asked between two records, so no row is left half written. During a pause the current
    // transaction stays open.
    if (!FFlow.Proceed()) {
      Rollback();
      result.Stopped = true;
      result.Error = u"The import was stopped."_s;
      return result;
    }
    const TImportTableReader::TNext next = FReader.Next(record);
    if (next == TImportTableReader::Failed) {
      Rollback();
      result.Error = FReader.Error();
      return result;
    }
    if (next == TImportTableReader::End)
      break;
    QString problem;
    // This constructor runs the statement at once. If the row fails, going back to the savepoint
    // makes the transaction usable again and keeps the earlier rows of the batch.
    if (FRowSavepoints)
      QSqlQuery(u"SAVEPOINT deverir_row"_s, FDatabase);
    const bool written = WriteRecord(record, problem);
    if (FRowSavepoints)
      QSqlQuery(written ? u"RELEASE SAVEPOINT deverir_row"_s : u"ROLLBACK TO SAVEPOINT deverir_row"_s, FDatabase);
    ++FProgress.ProcessedRecords;
    // Set from the reader's position and not summed up, so it follows the source however much each
    // record takes. A negative position counts as 0.
    FProgress.ProcessedSize = sizeBefore + quint64(qMax<qint64>(0, FReader.Position()));
    if (!written) {
      ReportRow(record, problem);
      // Without ContinueOnError the first bad row ends the import and undoes the current batch;
      // the row has already been counted and logged.
      if (!FOptions.ContinueOnError) {
        Rollback();
        result.Error = u"Row %1: %2"_s.arg(record.Number).arg(problem.simplified());
        return result;
      }
    }
    // Refused rows count towards the batch too. With a batch size of 2000, rows 1 to 2000 are
    // committed together and a new transaction begins at once, so the loop always has one open.
    if (++inBatch >= batch) {
      inBatch = 0;
      if (!Commit(result.Error) || !Begin(result.Error))
        return result;
    }
  }
  // Commits the last, partly filled batch; it may be empty when the row count is a multiple of the
  // batch size.
  if (!Commit(result.Error))
    return result;
  ++FProgress.ProcessedTables;
  result.Success = true;
  return result;
}

} // namespace

bool IsImportFieldTypeName(const QString& type) { return IsTypeName(type); }

// A whole number whose text is the number's own spelling: leading zeros, a "+", spaces or more
// digits than a 64-bit integer holds would be lost in an integer field.
bool IsExactInteger(const QString& text)
{
  // "007" reads as 7 and is spelled back as "7", so it is no exact integer and a column of such
  // codes stays text. "-0" fails in the same way.
  bool ok = false;
  const qint64 number = text.toLongLong(&ok);
  return ok && QString::number(number) == text;
}

// A plain decimal a double holds exactly as written: at most 15 significant digits (what a
// double keeps), and the text reads back the same at its own count of decimals, which leaves out
// leading zeros, "+", spaces, exponents and a point without digits on both sides.
bool IsExactReal(const QString& text)
{
  // Zeros before the first other digit do not count, those after it do: "0.00120" has three
  // significant digits, 1, 2 and 0.
  qsizetype significant = 0;
  bool leading = true;
  for (const QChar c : text) {
    if (!c.isDigit())
      continue;
    leading = leading && c == u'0';
    significant += leading ? 0 : 1;
  }
  if (significant > 15)
    return false;
  bool ok = false;
  const double number = text.toDouble(&ok);
  if (!ok || !std::isfinite(number))
    return false;
  // The number is written back with as many decimals as the text has: "1.50" has two and returns
  // as "1.50". ".5" returns as "0.5", "5." as "5" and "1e3" as "1000", so these three are refused.
  const qsizetype point = text.indexOf(u'.');
  const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
  return QString::number(number, 'f', decimals) == text;
}

// Reads through all the records, so the types rest on the whole data and not on a sample. The
// reader is used up afterwards. A record with fewer values than names yields empty ones, which do
// not count as evidence.
QList<TImportFieldMapping> DetectFieldMappings(TImportTableReader& reader, TConnectionKind kind)
{
  const QStringList names = reader.FieldNames();
  QList<TFieldEvidence> evidence(names.size());
  TImportRecord record;
  while (reader.Next(record) == TImportTableReader::Record)
    for (qsizetype i = 0; i < names.size(); ++i)
      evidence[i].Add(record.Values.value(i));
  QList<TImportFieldMapping> fields;
  for (qsizetype i = 0; i < names.size(); ++i) {
    TImportFieldMapping field;
    field.SourceIndex = i;
    field.TargetName = names.at(i);
    // The length comes back through the last parameter, so type and length always stem from the
    // same decision.
    field.FieldType = DetectedType(evidence.at(i), kind, field.Length);
    fields.append(field);
  }
  return fields;
}

namespace {

// Maps to the column types of the preview's dataset; Text leaves the switch and becomes a string
// column.
TCMDatasetFieldType DatasetTypeOf(TValueClass kind)
{
  switch (kind) {
  case TValueClass::Integer:
    return DatasetFieldTypeInt64;
  case TValueClass::Real:
    return DatasetFieldTypeDouble;
  case TValueClass::Boolean:
    return DatasetFieldTypeBool;
  case TValueClass::Date:
    return DatasetFieldTypeDate;
  case TValueClass::DateTime:
    return DatasetFieldTypeDateTime;
  case TValueClass::Time:
    return DatasetFieldTypeTime;
  case TValueClass::Binary:
    return DatasetFieldTypeBlob;
  case TValueClass::Text:
    break;
  }
  return DatasetFieldTypeString;
}

// One record as the preview shows it: the converted values, and the reasons of those refused.
QVariantList PreviewRow(const TImportRecord& record, const TImportTableMapping& mapping,
                        const QList<TValueClass>& classes, bool emptyAsNull, QStringList& problems)
{
  QVariantList values;
  for (qsizetype i = 0; i < mapping.Fields.size(); ++i) {
    const TImportFieldMapping& field = mapping.Fields.at(i);
    // The same conversion and the same key rule as in WriteRecord; a change to one has to be made
    // in the other, or the preview would promise rows that the import refuses. A record the reader
    // could not read shows its reason in every field.
    TConverted converted = record.Problem.isEmpty()
                             ? ConvertValue(record.Values.value(field.SourceIndex), classes.at(i), TextLimit(field),
                                            emptyAsNull, field.Format)
                             : TConverted{{}, record.Problem};
    if (converted.Problem.isEmpty() && field.IsKey && converted.Value.isNull())
      converted.Problem = u"the key has no value"_s;
    // Exactly one value and one problem are added per field, so the position in both lists is the
    // column number. A refused value is shown as empty.
    values.append(converted.Problem.isEmpty() ? converted.Value : QVariant());
    problems.append(converted.Problem);
  }
  return values;
}

} // namespace

TDataset ImportPreviewRows(TImportTableReader& reader, const TImportTableMapping& mapping, bool emptyAsNull,
                           int rowLimit)
{
  QList<TDatasetColumn> columns;
  QList<TValueClass> classes;
  for (const TImportFieldMapping& field : mapping.Fields) {
    classes.append(ValueClassOf(field.FieldType));
    columns.append({field.TargetName, DatasetTypeOf(classes.last()), TextLimit(field)});
  }
  QList<QVariantList> rows;
  QList<QStringList> problems;
  TImportRecord record;
  TImportTableReader::TNext next = TImportTableReader::End;
  // The limit is tested before the read, so no record beyond it is consumed in this loop. Starting
  // with End covers a limit of 0, where nothing is read at all.
  while (rows.size() < rowLimit && (next = reader.Next(record)) == TImportTableReader::Record) {
    problems.append(QStringList());
    rows.append(PreviewRow(record, mapping, classes, emptyAsNull, problems.last()));
  }
  // The last answer is still Record only if the limit ended the loop, and then one more read tells
  // whether data is left. With a limit of 100 and exactly 100 records, that read finds the end and
  // the flag stays false.
  const bool more = next == TImportTableReader::Record && reader.Next(record) == TImportTableReader::Record;
  TDataset dataset(columns, rows, 0, more);
  // Reasons are attached to the finished dataset cell by cell, as the rows themselves carry only
  // values.
  for (int32_t row = 0; row < int32_t(problems.size()); ++row)
    for (int32_t column = 0; column < int32_t(problems.at(row).size()); ++column)
      if (!problems.at(row).at(column).isEmpty())
        dataset.SetCellError(column, row, problems.at(row).at(column));
  return dataset;
}

TImportResult RunTableImport(TImportTableReader& reader, const TConnectionSettings& target,
                             const TImportTableMapping& mapping, const TImportOptions& options,
                             TImportProgress& progress, TImportFlow& flow)
{
  // Kept outside the inner block because the name is needed after the import object is gone.
  QString connection;
  TImportResult result;
  {
    // The block ends the object's life before the connection is removed: Qt requires that no
    // database or query object still uses a connection when removeDatabase is called. The name is
    // empty when the mapping check failed before connecting.
    TTableImport import(reader, mapping, options, progress, flow);
    result = import.Run(target);
    connection = import.ConnectionName();
  }
  if (!connection.isEmpty())
    QSqlDatabase::removeDatabase(connection);
  return result;
}

} // namespace Engine
