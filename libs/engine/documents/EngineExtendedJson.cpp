/*
 * Turns date and time text into milliseconds since 1970 and uses that to prepare Extended JSON for
 * libbson. The JSON is scanned for "$date" members with a string value, each is replaced in place
 * by its canonical millisecond form, and the rewritten text then goes to libbson's reader. The
 * small readers at the top move one shared position forward over what they accept, and a date
 * counts as read only when they have used up its whole text.
 */
#include "documents/EngineExtendedJson.h"

#include "documents/EngineBson.h"

#include <QDate>

#include <cctype>

namespace Engine::Docs {
namespace {

// Reads `count` digits at `pos` into `value`; false when they are not all digits.
bool Digits(std::string_view text, size_t& pos, size_t count, int& value) {
  // A failed read may leave pos part way and value half built, so callers give up on the whole
  // date then.
  if (pos + count > text.size())
    return false;
  value = 0;
  for (size_t end = pos + count; pos < end; ++pos) {
    if (!std::isdigit(uchar(text[pos])))
      return false;
    value = value * 10 + (text[pos] - '0');
  }
  return true;
}

// The text's character is lowered but c is not, so c must be given in lower case. A mismatch
// leaves pos alone, which lets callers try alternatives and optional parts.
bool Take(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || std::tolower(uchar(text[pos])) != c)
    return false;
  ++pos;
  return true;
}

// The fraction of a second at `pos` (after its '.') in milliseconds, further digits dropped.
bool Fraction(std::string_view text, size_t& pos, int& milliseconds) {
  const size_t start = pos;
  milliseconds = 0;
  for (; pos < text.size() && std::isdigit(uchar(text[pos])); ++pos)
    if (pos - start < 3)
      milliseconds = milliseconds * 10 + (text[pos] - '0');
  // Short fractions are scaled up to thousandths: ".5" is read as 5 and becomes 50, then 500. From
  // three digits on nothing is added, so ".123456" stays 123.
  for (size_t given = pos - start; given < 3; ++given)
    milliseconds *= 10;
  return pos > start;
}

// The offset from UTC at `pos` in minutes: "Z", "+hh", "+hhmm" or "+hh:mm".
bool Offset(std::string_view text, size_t& pos, int& minutes) {
  if (Take(text, pos, 'z')) {
    minutes = 0;
    return true;
  }
  if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-'))
    return false;
  const int sign = text[pos++] == '-' ? -1 : 1;
  int hours = 0;
  int rest = 0;
  if (!Digits(text, pos, 2, hours) || hours > 23)
    return false;
  // The minutes may be left out only when the text ends after the hours. "-05:30" gives -(5 * 60 +
  // 30) = -330.
  if (pos < text.size()) {
    Take(text, pos, ':');
    if (!Digits(text, pos, 2, rest) || rest > 59)
      return false;
  }
  minutes = sign * (hours * 60 + rest);
  return true;
}

} // namespace

std::optional<int64_t> ReadDateText(std::string_view text) {
  size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0, offset = 0;
  if (!Digits(text, pos, 4, year) || !Take(text, pos, '-') || !Digits(text, pos, 2, month) || !Take(text, pos, '-')
      || !Digits(text, pos, 2, day))
    return std::nullopt;
  if (!Take(text, pos, 't') && !Take(text, pos, ' '))
    return std::nullopt;
  if (!Digits(text, pos, 2, hour) || hour > 23 || !Take(text, pos, ':') || !Digits(text, pos, 2, minute) || minute > 59)
    return std::nullopt;
  if (Take(text, pos, ':')) {
    if (!Digits(text, pos, 2, second) || second > 59)
      return std::nullopt;
    if (Take(text, pos, '.') && !Fraction(text, pos, milliseconds))
      return std::nullopt;
  }
  if (!Offset(text, pos, offset) || pos != text.size())
    return std::nullopt;
  // The digits alone would let through a month 13 or a 30 February; QDate rejects them.
  const QDate date(year, month, day);
  if (!date.isValid())
    return std::nullopt;
  const int64_t days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
  // The offset is subtracted because local time is ahead of UTC by it: 12:00+05:30 is 720 - 330 =
  // 390 minutes, 06:30 UTC. Times before 1970 come out negative by the same sum.
  const int64_t minutes = days * 1440 + hour * 60 + minute - offset;
  return (minutes * 60 + second) * 1000 + milliseconds;
}

std::optional<TUnreadDate> CanonicalizeDates(std::string& json) {
  static constexpr std::string_view Key = "\"$date\"";
  for (size_t at = json.find(Key); at != std::string::npos; at = json.find(Key, at + 1)) {
    // Only a member "$date" whose value is a string: a quote inside a JSON string is escaped, so
    // the key's text cannot stand inside one.
    size_t pos = at + Key.size();
    while (pos < json.size() && std::isspace(uchar(json[pos])))
      ++pos;
    if (pos == json.size() || json[pos] != ':')
      continue;
    for (++pos; pos < json.size() && std::isspace(uchar(json[pos]));)
      ++pos;
    // A number or an object, such as the canonical form, is left to libbson.
    if (pos == json.size() || json[pos] != '"')
      continue;
    const size_t close = json.find('"', pos + 1);
    if (close == std::string::npos)
      return std::nullopt; // an unclosed string: the JSON reader names it
    const std::string text = json.substr(pos + 1, close - pos - 1);
    const std::optional<int64_t> milliseconds = ReadDateText(text);
    if (!milliseconds)
      return TUnreadDate{text, pos};
    // Only text after the key changes, so the search can go on from at + 1 although the length is
    // now different.
    json.replace(pos, close + 1 - pos, "{\"$numberLong\": \"" + std::to_string(*milliseconds) + "\"}");
  }
  return std::nullopt;
}

QString UnreadDateMessage(const std::string& text) {
  return QStringLiteral("the date \"%1\" cannot be read: a date is written like \"2024-02-29T12:00:00Z\", "
                        "\"2024-02-29T12:00:00.000+02:00\" or {\"$numberLong\": \"1709208000000\"}")
    .arg(QString::fromStdString(text));
}

bool BsonFromExtendedJson(std::string json, bson_t* bson, QString& error) {
  if (!BsonLibraryLoaded(error))
    return false;
  if (const std::optional<TUnreadDate> unread = CanonicalizeDates(json)) {
    error = UnreadDateMessage(unread->Text);
    return false;
  }
  bson_error_t failure;
  if (Bson().InitFromJson(bson, json.data(), ssize_t(json.size()), &failure))
    return true;
  error = QString::fromUtf8(failure.message);
  return false;
}

} // namespace Engine::Docs
