// The fields and blob streams of a TCCDataset over a table view: long binary values come as a
// head and are read on demand a stretch at a time, streams write sequentially and report once,
// and the field classes read cells as integers, lines, pictures, texts of a code page and date-time
// values parsed from the stored text.
#include "dataset/CCBlobStream.h"
#include "dataset/KestrField.h"
#include "support/TableViewDataset.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The bytes 0, 1, … count - 1, each modulo 251 (so no stretch repeats at a power of two).
QByteArray BytePattern(int count)
{
  QByteArray bytes(count, '\0');
  for (int i = 0; i < count; ++i)
    bytes[i] = char(i % 251);
  return bytes;
}

QByteArray PngOf(const QImage& image)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// An 8-byte graphic header for a picture of the size: count 1, type 0x0100, the size.
QByteArray GraphicHeader(qsizetype size)
{
  QByteArray header(8, '\0');
  header[0] = 1;
  header[3] = 1;
  for (int i = 0; i < 4; ++i)
    header[4 + i] = char((size >> (8 * i)) & 0xFF);
  return header;
}

constexpr int HeadBytes = 512;
constexpr int LongBytes = 3000;

class KestrFieldTest : public TableViewDataset {
protected:
  // Rows by id: 1 two bytes FE FF, 2 three bytes, 3 a long pattern, 4 UTF-16LE text, 5 NULL,
  // 6 a PNG, 7 the PNG behind a graphic header, 8 three lines of text.
  void SetUp() override
  {
    MakeDatabase();
    Exec("CREATE TABLE files (id INTEGER PRIMARY KEY, data BLOB, stamp TEXT)");
    FPicture = QImage(4, 3, QImage::Format_RGB32);
    FPicture.fill(QColor(10, 200, 30));
    const QByteArray png = PngOf(FPicture);
    const QString text = QStringLiteral("Grüße");
    const QList<QVariant> values{QByteArray("\xFE\xFF", 2),
                                 QByteArray("abc"),
                                 BytePattern(LongBytes),
                                 QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2),
                                 QVariant(QMetaType::fromType<QByteArray>()),
                                 png,
                                 GraphicHeader(png.size()) + png,
                                 QByteArray("one\ntwo\r\nthree\n")};
    for (qsizetype i = 0; i < values.size(); ++i)
      Exec("INSERT INTO files VALUES (?, ?, ?)", {int(i + 1), values.at(i), QStringLiteral("2024-02-30 01:02:03")});
    OpenTable(QStringLiteral("files"), {16, 4, HeadBytes});
  }

  QImage FPicture;
};

TEST_F(KestrFieldTest, ALongBinaryValueComesAsItsHeadAndIsReadOnDemand)
{
  // The chunk holds the head only; the cell's size is the value's.
  const std::optional<QVariant> head = FView->Value(1, 2);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->toByteArray(), BytePattern(LongBytes).left(HeadBytes));
  EXPECT_EQ(FDataset->GetRecordInfoDataSize(1, 2), LongBytes);
  EXPECT_EQ(FDataset->GetRecordInfoDataSize(1, 0), 2);
  EXPECT_EQ(FDataset->GetRecordInfoDataSize(7, 0), 0);

  const auto stream = FDataset->CreateBlobStream(1, 2, QIODevice::ReadOnly);
  ASSERT_TRUE(stream->Opened());
  EXPECT_EQ(stream->size(), LongBytes);
  // A stretch past the head, read where it lies.
  ASSERT_TRUE(stream->seek(2000));
  EXPECT_EQ(stream->read(100), BytePattern(LongBytes).mid(2000, 100));
  ASSERT_TRUE(stream->seek(LongBytes - 10));
  EXPECT_EQ(stream->read(100), BytePattern(LongBytes).right(10));
  EXPECT_EQ(stream->read(100), QByteArray());
  ASSERT_TRUE(stream->seek(0));
  EXPECT_EQ(stream->readAll(), BytePattern(LongBytes));

  // A statement that copies the row carries the whole value, not the head.
  const QString insert = FView->InsertStatement(2);
  EXPECT_TRUE(insert.contains(QString::fromLatin1(BytePattern(LongBytes).toHex().toUpper()))) << insert.size();

  // Saving another column of the row keeps the long value whole.
  ASSERT_EQ(FDataset->SetCellText(2, 2, QStringLiteral("2024-01-01 00:00:00")), QString());
  ASSERT_EQ(FView->Save(), std::nullopt);
  EXPECT_EQ(Exec("SELECT length(data) FROM files WHERE id = 3"), QStringList{QStringLiteral("3000")});
}

TEST_F(KestrFieldTest, ABinaryKeyIsReadWholeSoItsRowIsFound)
{
  Exec("CREATE TABLE keyed (k BLOB PRIMARY KEY NOT NULL, v TEXT)");
  Exec("INSERT INTO keyed VALUES (?, 'old')", {BytePattern(LongBytes)});
  Engine::TTableViewSource source;
  source.Table = QStringLiteral("keyed");
  Engine::TTableView view(FExecutor, source, {16, 4, HeadBytes});
  ASSERT_EQ(view.Open(), QString());
  EXPECT_EQ(view.Value(0, 0).value_or(QVariant()).toByteArray(), BytePattern(LongBytes));
  ASSERT_EQ(view.SetCell(1, 0, QStringLiteral("new")), QString());
  ASSERT_EQ(view.Save(), std::nullopt);
  EXPECT_EQ(Exec("SELECT v FROM keyed"), QStringList{QStringLiteral("new")});
}

TEST_F(KestrFieldTest, AWriteStreamStartsEmptyWritesInSequenceAndReportsOnce)
{
  QSignalSpy changed(FDataset.get(), &TCCDataset::CellChanged);
  {
    const auto stream = FDataset->CreateBlobStream(1, 2, QIODevice::WriteOnly);
    ASSERT_TRUE(stream->Opened());
  }
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(FDataset->GetRecordInfoDataSize(1, 2), 0);
  EXPECT_FALSE(FDataset->CellIsNull(1, 2));

  {
    const auto stream = FDataset->CreateBlobStream(1, 2, QIODevice::WriteOnly);
    EXPECT_EQ(stream->write("abc"), 3);
    EXPECT_EQ(stream->write(QByteArray("\0def", 4)), 4);
  }
  EXPECT_EQ(changed.count(), 2);
  ASSERT_EQ(FView->Save(), std::nullopt);
  EXPECT_EQ(Exec("SELECT hex(data) FROM files WHERE id = 3"), QStringList{QStringLiteral("61626300646566")});

  // A stream on a row not read, or without the core library's holder, writes nothing.
  const auto nowhere = FDataset->CreateBlobStream(1, 500, QIODevice::ReadWrite);
  EXPECT_FALSE(nowhere->Opened());
  EXPECT_EQ(nowhere->write("x"), 0);
  EXPECT_EQ(nowhere->read(10), QByteArray());
}

TEST_F(KestrFieldTest, BlobFieldsReadIntegersLinesPicturesAndShortTexts)
{
  TCCBlobField field(*FDataset, 1);
  EXPECT_EQ(field.AsLargeInt(0), -2);
  EXPECT_EQ(field.AsInteger(0), -2);
  EXPECT_EQ(field.AsLargeInt(1), 0);
  EXPECT_EQ(field.AsLines(7), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));

  for (const int row : {5, 6}) {
    const QImage picture = field.AsPicture(row);
    ASSERT_FALSE(picture.isNull()) << row;
    EXPECT_EQ(picture.size(), FPicture.size());
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(10, 200, 30));
  }
  EXPECT_TRUE(field.AsPicture(2).isNull());

  // A display text longer than a blob field shows is cut; NULL shows nothing.
  const QString display = field.DisplayText(2);
  EXPECT_EQ(display.size(), 254);
  EXPECT_TRUE(FDataset->DisplayText(1, 2).startsWith(display));
  EXPECT_EQ(field.DisplayText(4), QString());
  FDataset->SetObtainBlobAsString(true);
  EXPECT_EQ(field.DisplayText(1), QStringLiteral("abc"));

  QBuffer saved;
  saved.open(QIODevice::WriteOnly);
  ASSERT_TRUE(field.SaveToStream(2, saved));
  EXPECT_EQ(saved.data(), BytePattern(LongBytes));
}

TEST_F(KestrFieldTest, AMemoFieldReadsAndWritesItsCodePage)
{
  TKestrWideMemoField memo(*FDataset, 1);
  memo.Codepage = 1200;
  EXPECT_EQ(memo.AsString(3), QStringLiteral("Grüße"));
  ASSERT_EQ(memo.SetAsString(0, QStringLiteral("Zoë")), QString());
  EXPECT_EQ(FDataset->GetRecordInfoDataSize(1, 0), 6);
  memo.Codepage = 65001;
  ASSERT_EQ(memo.SetAsString(0, QStringLiteral("42")), QString());
  EXPECT_EQ(memo.AsLargeInt(0), 42);
  EXPECT_EQ(memo.AsString(0), QStringLiteral("42"));
}

TEST(KestrDateTimeParse, StoredTextsParseByTheirFieldsType)
{
  using enum TKestrCustomDateTimeField::TDataType;
  const auto at = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTimeToDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
  };
  struct TCase {
    const char* Text;
    TKestrCustomDateTimeField::TDataType Type;
    bool TimeStamp;
    std::optional<TDateTime> Value;
  };
  const TCase cases[] = {
    {"2024-02-29", ftDate, false, at(2024, 2, 29)},
    {"2024-02-30", ftDate, false, std::nullopt},
    {"1900-02-29", ftDate, false, std::nullopt},
    {"0000-00-00", ftDate, false, ZeroDateTime},
    {"0000-00-00 00:00:00", ftDateTime, false, ZeroDateTime},
    {"2024-01-02 03:04:05.123456+08", ftDateTime, false, at(2024, 1, 2, 3, 4, 5)},
    {"2024/01/02 03:04:05", ftDateTime, false, at(2024, 1, 2, 3, 4, 5)},
    {"2024-01-02", ftDateTime, false, std::nullopt},
    {"20240102030405", ftDateTime, true, at(2024, 1, 2, 3, 4, 5)},
    {"23:59:59", ftTime, false, (86400 - 1) / 86400.0},
    {"12:34", ftTime, false, std::nullopt},
    {"24:00:00", ftTime, false, std::nullopt},
    {"1850-06-01 06:00:00", ftDateTime, false, at(1850, 6, 1, 6)},
  };
  for (const TCase& c : cases) {
    const std::optional<TDateTime> value =
      TKestrCustomDateTimeField::ParseText(QString::fromUtf8(c.Text), c.Type, c.TimeStamp);
    ASSERT_EQ(value.has_value(), c.Value.has_value()) << c.Text;
    if (value)
      EXPECT_NEAR(*value, *c.Value, 1e-9) << c.Text;
  }
}

TEST_F(KestrFieldTest, DateTimeFieldsKeepTheStoredTextAndWriteTheirKindsTexts)
{
  TKestrCustomDateTimeField field(*FDataset, 2, TKestrCustomDateTimeField::ftDateTime);
  field.DisplayFormat = QStringLiteral("dd.mm.yyyy");
  // A day February does not have: the stored text shows and the value is the zero date.
  EXPECT_EQ(field.DisplayText(0), QStringLiteral("2024-02-30 01:02:03"));
  EXPECT_EQ(field.AsDateTime(0), ZeroDateTime);
  ASSERT_EQ(field.SetAsDateTime(0, QDateTimeToDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)))), QString());
  EXPECT_EQ(field.AsString(0), QStringLiteral("2024-01-02 03:04:05"));
  EXPECT_EQ(field.DisplayText(0), QStringLiteral("02.01.2024"));

  const TDateTime value = QDateTimeToDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 7)));
  field.IsTimeStamp = true;
  EXPECT_EQ(field.DateTimeText(value), QStringLiteral("20240102030405"));
  TKestrDateTimeFieldOra oracle(*FDataset, 2, TKestrCustomDateTimeField::ftDateTime);
  oracle.HasTimeZone = true;
  EXPECT_EQ(oracle.DateTimeText(value), QStringLiteral("2024-01-02 03:04:05:7"));
  TKestrDateTimeFieldOra oracleTime(*FDataset, 2, TKestrCustomDateTimeField::ftTime);
  EXPECT_EQ(oracleTime.DateTimeText(value), QStringLiteral("03:04:05:007"));

  // Format strings belong to number, date and time fields only.
  SetFieldFormatString(&field, QStringLiteral("yyyy"));
  EXPECT_EQ(GetFieldFormatString(&field), QStringLiteral("yyyy"));
  TKestrIntegerField integer(*FDataset, 0);
  TKestrFloatField number(*FDataset, 2);
  SetFieldFormatString(&integer, QStringLiteral("#,##0"));
  SetFieldFormatString(&number, QStringLiteral("0.00"));
  EXPECT_EQ(GetFieldFormatString(&integer), QStringLiteral("#,##0"));
  EXPECT_EQ(GetFieldFormatString(&number), QStringLiteral("0.00"));
  TKestrWideMemoField memo(*FDataset, 2);
  SetFieldFormatString(&memo, QStringLiteral("yyyy"));
  EXPECT_EQ(GetFieldFormatString(&memo), QString());
  EXPECT_EQ(GetFieldFormatString(nullptr), QString());
}

TEST_F(KestrFieldTest, TheDatasetMakesAFieldOfEachColumnsKind)
{
  ASSERT_EQ(FDataset->FieldCount(), 3);
  EXPECT_NE(dynamic_cast<TKestrWideStringField*>(FDataset->Field(0)), nullptr);
  // SQLite's columns of other types are memos outside quick mode.
  EXPECT_NE(dynamic_cast<TKestrWideMemoField*>(FDataset->Field(1)), nullptr);
  EXPECT_EQ(FDataset->Field(3), nullptr);
  EXPECT_EQ(FDataset->Field(0)->AsLargeInt(4), 5);
  EXPECT_EQ(FDataset->Field(0)->AsFloat(4), 5.0);
  EXPECT_EQ(FDataset->Field(2)->AsLargeInt(0), 0);
}

} // namespace
