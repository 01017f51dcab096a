// The fields of a TCCDataset: one per column, of the class its field kind asks for, reading and
// writing the column's cells as values. Cells arrive as the core library's texts and bytes:
// string fields read and write the text, memo fields convert between text and bytes in their
// code page, date-time fields keep the stored text and parse it only when a date-time value is
// asked for, and blob fields read their bytes through a blob stream, bounded by what is asked.
// Rows are 0-based and given with every call (the grid reads any row, not a current one).
//
// Writes answer what the core library refused (empty when it took the value): a failed write is
// named, never dropped.
#pragma once

#include "DateTimeFormat.h"
#include "dataset/FieldInfo.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class QIODevice;
class QImage;
class TCCDataset;

// What a wide string field or memo holds, as its column's type says.
enum TStringType { stNone, stNormal, stEnum, stSet, stBFile, stGUID, stRaw, stLongRaw };

enum TDateTimeType { dttNone, dttNormal, dttTimestamp, dttTimestampTZ };

// The day number that stands for the zero date (0000-00-00).
inline constexpr TDateTime ZeroDateTime = -693594;

class TKestrField {
public:
  TKestrField(TCCDataset& dataset, int32_t column);
  virtual ~TKestrField();
  TKestrField(const TKestrField&) = delete;
  TKestrField& operator=(const TKestrField&) = delete;

  TCCDataset& Dataset() const { return FDataset; }
  // The 0-based column; FieldNo is 1-based.
  int32_t Index() const { return FColumn; }
  int32_t FieldNo() const { return FColumn + 1; }
  TFieldKind Kind() const;
  QString FieldName() const;

  bool IsNull(int64_t row) const;
  virtual QString AsString(int64_t row) const;
  virtual QString SetAsString(int64_t row, const QString& value);
  // The text a grid cell shows, and the text an editor starts with.
  virtual QString DisplayText(int64_t row) const;
  virtual QString EditText(int64_t row) const { return AsString(row); }
  // The value as a number; 0 when it does not read as one.
  virtual int64_t AsLargeInt(int64_t row) const;
  int32_t AsInteger(int64_t row) const { return int32_t(AsLargeInt(row)); }
  virtual double AsFloat(int64_t row) const;

private:
  TCCDataset& FDataset;
  const int32_t FColumn;
};

class TKestrWideStringField : public TKestrField {
public:
  using TKestrField::TKestrField;

  // The allowed values of an ENUM or SET column; the grid offers them as its pick list.
  QStringList PickList;
  TStringType StringType = stNormal;
  // The text is a secret: its cell edits on one line behind "*".
  bool Password = false;
};

class TKestrWideMemoField : public TKestrField {
public:
  using TKestrField::TKestrField;

  // The code page of the cell's bytes.
  int Codepage = 65001;
  TStringType StringType = stNormal;

  QString AsString(int64_t row) const override;
  QString SetAsString(int64_t row, const QString& value) override;
  int64_t AsLargeInt(int64_t row) const override;
};

// Date and time fields keep the stored text; its value is parsed when asked for.
class TKestrCustomDateTimeField : public TKestrField {
public:
  enum TDataType { ftDate, ftTime, ftDateTime };

  TKestrCustomDateTimeField(TCCDataset& dataset, int32_t column, TDataType dataType);

  TDataType DataType() const { return FDataType; }
  bool IsTimeStamp = false;
  bool HasTimeZone = false;
  // The grid's format of the column, and the format of the displayed value (the toolkit's letters).
  QString FormatString;
  QString DisplayFormat;
  TDateTimeType DateTimeType = dttNormal;
  int32_t FSPrecision = 0;

  // The parsed value: nullopt when the cell holds no data, or its text does not parse.
  std::optional<TDateTime> Value(int64_t row) const;
  // The parsed value, else the zero date.
  TDateTime AsDateTime(int64_t row) const;
  double AsFloat(int64_t row) const override { return AsDateTime(row); }
  // Empty for no data; the display format applied to a value that parses; else the stored text.
  QString DisplayText(int64_t row) const override;
  QString SetAsDateTime(int64_t row, TDateTime value);
  // The text a value is written as.
  virtual QString DateTimeText(TDateTime value) const;

  // Parses a stored text as a field of the data type does.
  static std::optional<TDateTime> ParseText(const QString& text, TDataType dataType, bool isTimeStamp);

private:
  const TDataType FDataType;
};

// The date-time field of an Oracle dataset: milliseconds in times and time-zone values.
class TKestrDateTimeFieldOra : public TKestrCustomDateTimeField {
public:
  using TKestrCustomDateTimeField::TKestrCustomDateTimeField;
  QString DateTimeText(TDateTime value) const override;
};

// The typed number fields of a report's dataset: the stored text read as a number, with the
// grid's format of the column.
class TKestrIntegerField : public TKestrField {
public:
  using TKestrField::TKestrField;
  QString FormatString;
  // The host marks the field's cells as showing the picture its grid's OnGetStateImage supplies.
  bool StateImage = false;
};

class TKestrFloatField : public TKestrField {
public:
  using TKestrField::TKestrField;
  QString FormatString;
};

// A field of binary cells: read through a blob stream, at most what is asked for.
class TKestrBlobField : public TKestrField {
public:
  using TKestrField::TKestrField;

  // A cell of 1, 2, 4 or 8 bytes as a signed little-endian integer; any other length gives 0.
  int64_t AsLargeInt(int64_t row) const override;
};

class TCCBlobField : public TKestrBlobField {
public:
  using TKestrBlobField::TKestrBlobField;

  // Writes the cell's bytes to the device; false when they could not be read or written.
  bool SaveToStream(int64_t row, QIODevice& stream) const;
  // The cell's bytes as lines of text, and as a picture (a bitmap, GIF, JPEG or PNG, also behind
  // an 8-byte graphic header); a null image when the bytes are no picture.
  QStringList AsLines(int64_t row) const;
  QImage AsPicture(int64_t row) const;
  // The cell's display text (or its string when the dataset reads blobs as strings), at most
  // 254 characters; empty for NULL.
  QString DisplayText(int64_t row) const override;
};

// Makes the field a column of the kind is read through; nil for a column left out.
std::unique_ptr<TKestrField> CreateKestrField(TCCDataset& dataset, int32_t column, TFieldKind kind);

// The grid's format of a number, date or time field; empty for any other.
QString GetFieldFormatString(const TKestrField* field);
void SetFieldFormatString(TKestrField* field, const QString& value);
