// How the data grid writes values: grouped numbers, number patterns, date and time patterns,
// masked texts, Boolean readings and which columns count as numbers or dates.
#include "dataset/GridCellTexts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(GridCellTextsTest, ThousandsGroupTheIntegerPartOnly)
{
  struct TCase {
    QString Text;
    QChar Decimal;
    QChar Thousands;
    QString Expected;
  } cases[] = {
    {u"1234567.891"_s, u'.', u',', u"1,234,567.891"_s},
    {u"-123456"_s, u'.', u',', u"-123,456"_s},
    {u"-123.5"_s, u'.', u',', u"-123.5"_s},
    {u"-1234.5"_s, u'.', u',', u"-1,234.5"_s},
    {u"123"_s, u'.', u',', u"123"_s},
    {u"1234"_s, u'.', u',', u"1,234"_s},
    {u"0.123456"_s, u'.', u',', u"0.123456"_s},
    {u"1234567,5"_s, u',', u'.', u"1.234.567,5"_s},
    {u""_s, u'.', u',', u""_s},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(GridThousandsText(c.Text, c.Decimal, c.Thousands), c.Expected) << c.Text.toStdString();
  EXPECT_EQ(GridThousandsText(QString(400, u'9'), u'.', u',').size(), 255);
}

TEST(GridCellTextsTest, NumberPatternsLayOutDigitsGroupsAndDecimals)
{
  struct TCase {
    QString Pattern;
    QString Text;
    QString Expected;
  } cases[] = {
    {u"#,##0.00"_s, u"1234.5"_s, u"1,234.50"_s},
    {u"#,##0.00"_s, u"-1234567"_s, u"-1,234,567.00"_s},
    {u"0.###"_s, u"2.5"_s, u"2.5"_s},
    {u"0.###"_s, u"2"_s, u"2"_s},
    {u"000"_s, u"7"_s, u"007"_s},
    {u"#.##"_s, u"0.5"_s, u".5"_s},
    {u"0 pcs"_s, u"12"_s, u"12 pcs"_s},
    {u"$#,##0"_s, u"-1234"_s, u"-$1,234"_s},
    {u"0.00"_s, u"-0.001"_s, u"0.00"_s},
    {u"#,##0"_s, u"not a number"_s, u"not a number"_s},
    {u"text only"_s, u"12"_s, u"12"_s},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(GridNumberPatternText(c.Pattern, c.Text, u'.', u','), c.Expected)
      << c.Pattern.toStdString() << " " << c.Text.toStdString();
  EXPECT_EQ(GridNumberPatternText(u"#,##0.00"_s, u"1234.5"_s, u',', u'.'), u"1.234,50"_s);
}

TEST(GridCellTextsTest, DatesAndTimesReadInTheStoredFormsAndTakeThePattern)
{
  struct TCase {
    QString Text;
    QString Pattern;
    QString Expected;
  } cases[] = {
    {u"2024-03-05 14:07:09"_s, u"dd.mm.yyyy hh:nn"_s, u"05.03.2024 14:07"_s},
    {u"2024-03-05T14:07:09.250"_s, u"hh:nn:ss.zzz"_s, u"14:07:09.250"_s},
    {u"2024-03-05"_s, u"yyyy/mm/dd"_s, u"2024/03/05"_s},
    {u"14:07:09"_s, u"hh-nn"_s, u"14-07"_s},
    // A document's date, in UTC.
    {u"2024-03-05T14:07:09.250Z"_s, u"dd.mm.yyyy hh:nn"_s, u"05.03.2024 14:07"_s},
    {u"2024-03-05T14:07:09.250+00:00"_s, u"dd.mm.yyyy hh:nn"_s, u"05.03.2024 14:07"_s},
    // Not in the stored forms: shown as stored.
    {u"2024-03-05 14:07:09+02"_s, u"dd.mm.yyyy"_s, u"2024-03-05 14:07:09+02"_s},
    {u"05/03/2024"_s, u"yyyy"_s, u"05/03/2024"_s},
    {u"2024-02-30"_s, u"yyyy"_s, u"2024-02-30"_s},
    // No pattern: as stored, but a document's date shows as a database's date and time does.
    {u"2024-03-05"_s, QString(), u"2024-03-05"_s},
    {u"2024-03-05 14:07:09.5"_s, QString(), u"2024-03-05 14:07:09.5"_s},
    {u"2025-02-08T00:00:00.000+00:00"_s, QString(), u"2025-02-08 00:00:00"_s},
    {u"2024-03-05T14:07:09.250Z"_s, QString(), u"2024-03-05 14:07:09.250"_s},
    {u"2024-03-05T14:07:09+02:00"_s, QString(), u"2024-03-05T14:07:09+02:00"_s},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(GridDateTimeText(c.Text, c.Pattern), c.Expected) << c.Text.toStdString();
}

TEST(GridCellTextsTest, ValueTextsFollowTheirKindAndTheFormats)
{
  TGridDisplayFormats formats;
  formats.ShowThousandsSeparator = true;
  formats.DateFormat = u"dd.mm.yyyy"_s;
  formats.TimeFormat = u"hh.nn"_s;
  formats.DateTimeFormat = u"yyyy"_s;
  EXPECT_EQ(GridValueText(u"1234567"_s, TGridValueKind::Integer, formats), u"1,234,567"_s);
  EXPECT_EQ(GridValueText(u"1234.25"_s, TGridValueKind::Float, formats), u"1,234.25"_s);
  EXPECT_EQ(GridValueText(u"1234567"_s, TGridValueKind::Other, formats), u"1234567"_s);
  EXPECT_EQ(GridValueText(u"2024-03-05"_s, TGridValueKind::Date, formats), u"05.03.2024"_s);
  EXPECT_EQ(GridValueText(u"14:07:09"_s, TGridValueKind::Time, formats), u"14.07"_s);
  EXPECT_EQ(GridValueText(u"2024-03-05 14:07:09"_s, TGridValueKind::DateTime, formats), u"2024"_s);
  // A pattern of the kind comes before the grouping switch; the decimal separator of the grid.
  formats.FloatFormat = u"0.0"_s;
  formats.DecimalSeparator = u',';
  formats.ThousandSeparator = u'.';
  EXPECT_EQ(GridValueText(u"1234.26"_s, TGridValueKind::Float, formats), u"1234,3"_s);
  EXPECT_EQ(GridValueText(u"1234567"_s, TGridValueKind::Integer, formats), u"1.234.567"_s);
  formats.FloatFormat.clear();
  EXPECT_EQ(GridValueText(u"1234.5"_s, TGridValueKind::Float, formats), u"1.234,5"_s);
  formats.ShowThousandsSeparator = false;
  EXPECT_EQ(GridValueText(u"1234.5"_s, TGridValueKind::Float, formats), u"1234,5"_s);
}

TEST(GridCellTextsTest, MaskingBooleansAndKinds)
{
  EXPECT_EQ(GridMaskedText(u"s3cret"_s), u"******"_s);
  EXPECT_EQ(GridMaskedText(u"a\U0001F600b"_s), u"***"_s);
  EXPECT_EQ(GridMaskedText(QString()), QString());

  for (const QString& text : {u"1"_s, u"-1"_s, u"2.5"_s, u"true"_s, u"T"_s, u"Yes"_s, u"ON"_s})
    EXPECT_TRUE(GridTextIsTrue(text)) << text.toStdString();
  for (const QString& text : {u"0"_s, u"0.0"_s, u"false"_s, u"F"_s, u"no"_s, u"off"_s, u""_s, u"maybe"_s})
    EXPECT_FALSE(GridTextIsTrue(text)) << text.toStdString();

  struct TCase {
    TCCConnType Conn;
    TCMDatasetFieldType FieldType;
    TFieldKind Kind;
    TCMDatasetValueType ValueType;
    TGridValueKind Expected;
  } cases[] = {
    {ccSQLITE, DatasetFieldTypeInt64, TFieldKind::WideString, DatasetValueTypeDefault, TGridValueKind::Integer},
    {ccPGSQL, DatasetFieldTypeDouble, TFieldKind::WideString, DatasetValueTypeDefault, TGridValueKind::Float},
    {ccMYSQL, DatasetFieldTypeDate, TFieldKind::Date, DatasetValueTypeDefault, TGridValueKind::Date},
    {ccORA, DatasetFieldTypeDateTime, TFieldKind::DateTime, DatasetValueTypeDefault, TGridValueKind::DateTime},
    {ccSQLITE, DatasetFieldTypeString, TFieldKind::WideString, DatasetValueTypeDefault, TGridValueKind::Other},
    // A date type the field kind shows as text (SQLite's) is a date all the same.
    {ccSQLITE, DatasetFieldTypeDate, TFieldKind::Memo, DatasetValueTypeDefault, TGridValueKind::Date},
    {ccSQLITE, DatasetFieldTypeDateTime, TFieldKind::Memo, DatasetValueTypeDefault, TGridValueKind::DateTime},
    {ccPGSQL, DatasetFieldTypeTimeWithTimeZone, TFieldKind::WideString, DatasetValueTypeDefault, TGridValueKind::Time},
    // Documents: the cell's value type decides, not the column's.
    {ccMONGODB, DatasetFieldTypeString, TFieldKind::WideString, DatasetValueTypeInt32, TGridValueKind::Integer},
    {ccMONGODB, DatasetFieldTypeString, TFieldKind::WideString, DatasetValueTypeDecimal128, TGridValueKind::Float},
    {ccMONGODB, DatasetFieldTypeInt, TFieldKind::WideString, DatasetValueTypeString, TGridValueKind::Other},
    {ccMONGODB, DatasetFieldTypeString, TFieldKind::WideString, DatasetValueTypeDateTime, TGridValueKind::DateTime},
    // Rows of no connection kind (a file, a result of the engine's own) go by their field kind.
    {ccUnknown, DatasetFieldTypeInt, TFieldKind::WideString, DatasetValueTypeDefault, TGridValueKind::Other},
    {ccUnknown, DatasetFieldTypeDate, TFieldKind::Date, DatasetValueTypeDefault, TGridValueKind::Date},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(GridValueKind(c.Conn, c.FieldType, c.Kind, c.ValueType), c.Expected)
      << int(c.Conn) << " " << int(c.FieldType) << " " << int(c.ValueType);
}

} // namespace
