// How the import reads one field's texts when the user gave the field a format of its own: the
// order and delimiters of a date's parts, the time delimiter, where a time zone stands, the
// decimal symbol of numbers and how binary values are written as text. A text the format does
// not fit is refused (the caller reports the row); ISO dates and times are always understood.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace Engine {

// TCMDateOrder and TCMDateTimeOrder.
enum class TImportDateOrder : int32_t { MDY = 0, DMY = 1, YMD = 2, YDM = 3, DYM = 4, MYD = 5 };
enum class TImportDateTimeOrder : int32_t {
  DateTime = 0,
  TimeDate = 1,
  DateTimeTimeZone = 2,
  TimeDateTimeZone = 3,
  TimeTimeZoneDate = 4
};
// How a binary value stands in a text: the text's own bytes (UTF-8), Base64 or hexadecimal digits.
enum class TImportBinaryEncoding : int32_t { Text = 0, Base64 = 1, Hex = 2 };

struct TImportValueFormat {
  TImportDateOrder DateOrder = TImportDateOrder::YMD;
  QString DateDelimiter = QStringLiteral("-");
  QString YearDelimiter = QStringLiteral(" ");
  bool UseYearDelimiter = false;
  QString TimeDelimiter = QStringLiteral(":");
  QString DecimalSymbol = QStringLiteral(".");
  TImportDateTimeOrder DateTimeOrder = TImportDateTimeOrder::DateTime;
  TImportBinaryEncoding BinaryEncoding = TImportBinaryEncoding::Text;
};

// Nothing when the text does not fit the format.
std::optional<QDate> ParseFormattedDate(const QString& text, const TImportValueFormat& format);
std::optional<QTime> ParseFormattedTime(const QString& text, const TImportValueFormat& format);
// A moment with a time zone comes back in UTC.
std::optional<QDateTime> ParseFormattedDateTime(const QString& text, const TImportValueFormat& format);
std::optional<double> ParseFormattedNumber(const QString& text, const TImportValueFormat& format);
std::optional<QByteArray> ParseFormattedBinary(const QString& text, const TImportValueFormat& format);

} // namespace Engine
