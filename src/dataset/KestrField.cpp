/*
 * Reads and writes a dataset column's cells as typed values. Each call takes a row and asks the
 * dataset anew: the base field goes through the cell's text, memos through blob streams, and date
 * fields parse and build texts on top of that. Values that cannot be read become 0, the zero date
 * or no value rather than an error. CreateKestrField picks the class for a field kind, and the
 * last two functions reach the format string of the classes that have one.
 */
#include "dataset/KestrField.h"

#include "core/KestrEncoding.h"
#include "dataset/CCBlobStream.h"
#include "dataset/CCDataset.h"

#include <QDate>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// The n-th (1-based) run of characters that are none of the delimiters; empty when there is none.
QString KestrToken(const QString& text, int n, const QString& delimiters)
{
  int found = 0;
  qsizetype i = 0;
  while (i < text.size()) {
    while (i < text.size() && delimiters.contains(text.at(i)))
      ++i;
    const qsizetype start = i;
    while (i < text.size() && !delimiters.contains(text.at(i)))
      ++i;
    // Delimiters in a row count as one, so the second token of "2024--05" is "05". The start test
    // keeps trailing delimiters from counting as an empty token.
    if (i > start && ++found == n)
      return text.mid(start, i - start);
  }
  return {};
}

// Both signs are delimiters, so a parsed number is never negative and -1 can stand for a missing
// one.
const QString DatePartDelimiters = u"-/\\.:+ "_s;

// A token as a number; -1 when it is missing or not a number.
int KestrNumber(const QString& text, int n)
{
  bool ok = false;
  const int number = KestrToken(text, n, DatePartDelimiters).toInt(&ok);
  return ok ? number : -1;
}

std::optional<TDateTime> KestrDate(const QString& text)
{
  const int year = KestrNumber(text, 1);
  const int month = KestrNumber(text, 2);
  const int day = KestrNumber(text, 3);
  // The zero date "0000-00-00" must be caught before the range check, which refuses year 0.
  if (year == 0 && month == 0 && day == 0)
    return ZeroDateTime;
  if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
    return std::nullopt;
  return QDateTimeToDateTime(QDateTime(QDate(year, month, day), QTime(0, 0)));
}

std::optional<TDateTime> KestrTime(const QString& text)
{
  const int hour = KestrNumber(text, 1);
  const int minute = KestrNumber(text, 2);
  const int second = KestrNumber(text, 3);
  // A missing part is -1 and fails here, so "12:30" gives no time. Further parts are ignored:
  // "12:30:15.250" reads as 12:30:15.
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60)
    return std::nullopt;
  // The time is a fraction of a day: 06:00:00 is 21600 / 86400 = 0.25.
  return (hour * 3600 + minute * 60 + second) / 86400.0;
}

// Date plus time of day, the fraction running forwards on a negative day.
TDateTime CombineDateTime(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

int64_t ParsedLargeInt(const QString& text)
{
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok);
  // A text that is no whole number, or one too large for 64 bits, gives 0, which the caller cannot
  // tell from a stored 0.
  return ok ? value : 0;
}

// Where the picture of a blob starts: after a graphic header that describes the rest exactly.
qsizetype PictureStart(const QByteArray& bytes)
{
  if (bytes.size() < 8)
    return 0;
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  const quint16 count = qFromLittleEndian<quint16>(data);
  const quint16 type = qFromLittleEndian<quint16>(data + 2);
  const qint32 size = qFromLittleEndian<qint32>(data + 4);
  // The 8 bytes are skipped only if the length they state matches the rest: a blob of 108 bytes
  // must state 100. Otherwise the picture is taken to start at the first byte.
  return count == 1 && type == 0x0100 && size == bytes.size() - 8 ? 8 : 0;
}

// The longest text a blob field shows.
constexpr qsizetype BlobTextLength = 254;

} // namespace

TKestrField::TKestrField(TCCDataset& dataset, int32_t column) : FDataset(dataset), FColumn(column) {}

TKestrField::~TKestrField() = default;

TFieldKind TKestrField::Kind() const
{
  // A column index past the current field count answers None instead of reading beyond the list.
  return FColumn < FDataset.FieldCount() ? FDataset.FieldInfos().at(FColumn).Kind : TFieldKind::None;
}

QString TKestrField::FieldName() const
{
  return FColumn < FDataset.FieldCount() ? FDataset.FieldInfos().at(FColumn).FieldName : QString();
}

bool TKestrField::IsNull(int64_t row) const { return FDataset.CellIsNull(FColumn, row); }

QString TKestrField::AsString(int64_t row) const { return FDataset.StringData(FColumn, row); }

QString TKestrField::SetAsString(int64_t row, const QString& value)
{
  return FDataset.SetCellText(FColumn, row, value);
}

QString TKestrField::DisplayText(int64_t row) const { return FDataset.DisplayText(FColumn, row); }

int64_t TKestrField::AsLargeInt(int64_t row) const { return ParsedLargeInt(AsString(row)); }

double TKestrField::AsFloat(int64_t row) const
{
  bool ok = false;
  // The number is read by the application's default locale, so the decimal separator accepted here
  // follows that locale.
  const double value = QLocale().toDouble(AsString(row).trimmed(), &ok);
  return ok ? value : 0;
}

QString TKestrWideMemoField::AsString(int64_t row) const
{
  const auto stream = Dataset().CreateBlobStream(Index(), row, QIODevice::ReadOnly);
  return BytesToString(stream->readAll(), Codepage);
}

QString TKestrWideMemoField::SetAsString(int64_t row, const QString& value)
{
  // An empty text takes the base class's text path and opens no stream.
  if (value.isEmpty())
    return TKestrField::SetAsString(row, value);
  const auto stream = Dataset().CreateBlobStream(Index(), row, QIODevice::WriteOnly);
  // A failed write answers the stream's error text; an empty answer means the write was accepted.
  if (stream->write(StringToBytes(value, Codepage)) < 0)
    return stream->errorString();
  return {};
}

int64_t TKestrWideMemoField::AsLargeInt(int64_t row) const { return ParsedLargeInt(AsString(row)); }

TKestrCustomDateTimeField::TKestrCustomDateTimeField(TCCDataset& dataset, int32_t column, TDataType dataType)
    : TKestrField(dataset, column), FDataType(dataType)
{}

std::optional<TDateTime> TKestrCustomDateTimeField::ParseText(const QString& text, TDataType dataType, bool isTimeStamp)
{
  if (dataType == ftDate)
    return KestrDate(text);
  if (dataType == ftTime)
    return KestrTime(text);
  std::optional<TDateTime> date;
  std::optional<TDateTime> time;
  // A timestamp is cut by position: "20240131123045" gives "2024-01-31" and "12:30:45". With only
  // the first eight digits the time parts are empty, so the whole text gives no value.
  if (isTimeStamp) {
    date = KestrDate(text.mid(0, 4) + u'-' + text.mid(4, 2) + u'-' + text.mid(6, 2));
    time = KestrTime(text.mid(8, 2) + u':' + text.mid(10, 2) + u':' + text.mid(12, 2));
  } else {
    // Date and time are split at spaces, and both are required: a date alone gives no value here.
    date = KestrDate(KestrToken(text, 1, u" "_s));
    time = KestrTime(KestrToken(text, 2, u" "_s));
  }
  if (!date || !time)
    return std::nullopt;
  // The time moves away from zero on negative days: day -2 at 06:00 is -2.25, not -1.75.
  return CombineDateTime(*date, *time);
}

std::optional<TDateTime> TKestrCustomDateTimeField::Value(int64_t row) const
{
  if (IsNull(row))
    return std::nullopt;
  const QString text = AsString(row);
  return text.isEmpty() ? std::nullopt : ParseText(text, FDataType, IsTimeStamp);
}

// NULL, empty and unreadable cells all read as the zero date here; Value tells them apart from a
// date.
TDateTime TKestrCustomDateTimeField::AsDateTime(int64_t row) const { return Value(row).value_or(ZeroDateTime); }

QString TKestrCustomDateTimeField::DisplayText(int64_t row) const
{
  if (IsNull(row))
    return {};
  const QString text = AsString(row);
  if (text.isEmpty() || DisplayFormat.isEmpty())
    return text;
  const std::optional<TDateTime> value = ParseText(text, FDataType, IsTimeStamp);
  // A text that cannot be parsed is shown as it is, so the user still sees what the cell holds.
  return value ? FormatDateTime(DisplayFormat, *value) : text;
}

QString TKestrCustomDateTimeField::DateTimeText(TDateTime value) const
{
  // These layouts are the ones ParseText reads for the same data type and timestamp flag, so the
  // two must change together. Fractions of a second are not written.
  if (FDataType == ftDate)
    return FormatDateTime(u"yyyy-mm-dd"_s, value);
  if (FDataType == ftTime)
    return FormatDateTime(u"hh:nn:ss"_s, value);
  return FormatDateTime(IsTimeStamp ? u"yyyymmddhhnnss"_s : u"yyyy-mm-dd hh:nn:ss"_s, value);
}

QString TKestrCustomDateTimeField::SetAsDateTime(int64_t row, TDateTime value)
{
  return SetAsString(row, DateTimeText(value));
}

QString TKestrDateTimeFieldOra::DateTimeText(TDateTime value) const
{
  // Oracle's texts carry the milliseconds after a colon: three digits in a time, as many as the
  // count has in a time-zone value.
  const int milliseconds = DateTimeToQDateTime(value).time().msec();
  // At 5 milliseconds a time ends in ":005", a time-zone value in ":5". ParseText ignores this
  // fourth part when reading back.
  if (DataType() == ftTime)
    return FormatDateTime(u"hh:nn:ss"_s, value) + u':' + u"%1"_s.arg(milliseconds, 3, 10, QChar(u'0'));
  if (DataType() == ftDateTime && !IsTimeStamp && HasTimeZone)
    return FormatDateTime(u"yyyy-mm-dd hh:nn:ss"_s, value) + u':' + QString::number(milliseconds);
  return TKestrCustomDateTimeField::DateTimeText(value);
}

int64_t TKestrBlobField::AsLargeInt(int64_t row) const
{
  const int64_t size = Dataset().GetRecordInfoDataSize(Index(), row);
  // Only the sizes of whole integers are read as numbers; the test comes before the read, so a
  // long blob is not loaded just to answer 0.
  if (size != 1 && size != 2 && size != 4 && size != 8)
    return 0;
  const QByteArray bytes = Dataset().ReadRecordInfoData(Index(), row, 0, size);
  // A short read must stop here, or the conversions below would run past the end of the bytes.
  if (bytes.size() != size)
    return 0;
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  // The bytes are signed and little-endian: FF is -1, and FE FF is -2.
  switch (size) {
  case 1:
    return qint8(data[0]);
  case 2:
    return qFromLittleEndian<qint16>(data);
  case 4:
    return qFromLittleEndian<qint32>(data);
  default:
    return qFromLittleEndian<qint64>(data);
  }
}

bool TCCBlobField::SaveToStream(int64_t row, QIODevice& stream) const
{
  const auto blob = Dataset().CreateBlobStream(Index(), row, QIODevice::ReadOnly);
  // A stretch at a time, so a long value never sits whole in memory.
  constexpr qint64 Stretch = 1 << 20;
  while (!blob->atEnd()) {
    const QByteArray bytes = blob->read(Stretch);
    // An empty read before the end or a short write ends the copy with false; the target then
    // keeps the stretches already written.
    if (bytes.isEmpty() || stream.write(bytes) != bytes.size())
      return false;
  }
  return true;
}

QStringList TCCBlobField::AsLines(int64_t row) const
{
  const auto blob = Dataset().CreateBlobStream(Index(), row, QIODevice::ReadOnly);
  // The two-character break stands first in the pattern so that it counts once: "a\r\nb\n" gives
  // "a" and "b". An empty text splits into one empty line, which is removed below, leaving no
  // lines.
  QStringList lines = QString::fromUtf8(blob->readAll()).split(QRegularExpression(u"\r\n|\n|\r"_s));
  // A last line break ends the last line rather than starting an empty one.
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

QImage TCCBlobField::AsPicture(int64_t row) const
{
  const auto blob = Dataset().CreateBlobStream(Index(), row, QIODevice::ReadOnly);
  const QByteArray bytes = blob->readAll();
  // Bytes in no known picture format give a null image.
  return QImage::fromData(QByteArrayView(bytes).sliced(PictureStart(bytes)));
}

QString TCCBlobField::DisplayText(int64_t row) const
{
  if (IsNull(row))
    return {};
  if (!Dataset().ObtainBlobAsString())
    return TKestrField::DisplayText(row).left(BlobTextLength);
  // Enough bytes for the characters shown, however many bytes each takes.
  const QByteArray head = Dataset().ReadRecordInfoData(Index(), row, 0, BlobTextLength * 4);
  // A UTF-8 character takes up to 4 bytes, so 254 * 4 = 1016 bytes are enough. A character split
  // at the end of those bytes lies beyond the 254 units kept.
  return QString::fromUtf8(head).left(BlobTextLength);
}

std::unique_ptr<TKestrField> CreateKestrField(TCCDataset& dataset, int32_t column, TFieldKind kind)
{
  using enum TFieldKind;
  switch (kind) {
  case WideString:
    return std::make_unique<TKestrWideStringField>(dataset, column);
  case Memo:
    return std::make_unique<TKestrWideMemoField>(dataset, column);
  case Blob:
    return std::make_unique<TCCBlobField>(dataset, column);
  // A Boolean has no class of its own and is read and written as plain text.
  case Boolean:
    return std::make_unique<TKestrField>(dataset, column);
  case Date:
    return std::make_unique<TKestrCustomDateTimeField>(dataset, column, TKestrCustomDateTimeField::ftDate);
  case Time:
    return std::make_unique<TKestrCustomDateTimeField>(dataset, column, TKestrCustomDateTimeField::ftTime);
  case Integer:
    return std::make_unique<TKestrIntegerField>(dataset, column);
  case Float:
    return std::make_unique<TKestrFloatField>(dataset, column);
  case DateTime:
    // Oracle date-times need the class that writes milliseconds; Date and Time columns use the
    // common class on every connection.
    if (dataset.ConnType() == ccORA)
      return std::make_unique<TKestrDateTimeFieldOra>(dataset, column, TKestrCustomDateTimeField::ftDateTime);
    return std::make_unique<TKestrCustomDateTimeField>(dataset, column, TKestrCustomDateTimeField::ftDateTime);
  case None:
    break;
  }
  // None yields no field, so callers must be ready for a null pointer.
  return nullptr;
}

namespace {

// The format string of the field's class; nil for a field that has none.
QString* FormatStringOf(TKestrField* field)
{
  // The cast also matches derived classes, so Oracle date-time fields are found here. A null field
  // fails every cast and ends at nullptr.
  if (auto* dateTime = dynamic_cast<TKestrCustomDateTimeField*>(field))
    return &dateTime->FormatString;
  if (auto* integer = dynamic_cast<TKestrIntegerField*>(field))
    return &integer->FormatString;
  if (auto* number = dynamic_cast<TKestrFloatField*>(field))
    return &number->FormatString;
  return nullptr;
}

} // namespace

QString GetFieldFormatString(const TKestrField* field)
{
  // The cast lets one lookup serve both functions; the field is only read here.
  const QString* format = FormatStringOf(const_cast<TKestrField*>(field));
  return format ? *format : QString();
}

void SetFieldFormatString(TKestrField* field, const QString& value)
{
  // Setting a format on a field without one does nothing and reports nothing.
  if (QString* format = FormatStringOf(field))
    *format = value;
}
