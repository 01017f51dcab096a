// The import's file readers on small files that the tests write: CSV and text in their awkward
// forms, JSON by path, XML by record tag, an .xlsx zip made with QuaZip, a dBase table made with
// shapelib and an .xls workbook made with python3-xlwt; broken files refused with their place, and
// files crafted to nest, expand, inflate or claim past the readers' bounds ended with their reason.
#include "import/EngineImportReaders.h"

#include "support/AccessDatabases.h"
#include "support/ParadoxTables.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <shapefil.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using Engine::TImportType;

namespace {

// Every record's values joined by "|" (null as "<null>"), a bad record as "!" and its reason.
QStringList ReadAll(Engine::TImportTableReader& reader, QString* failure = nullptr)
{
  QStringList rows;
  Engine::TImportRecord record;
  for (;;) {
    const auto next = reader.Next(record);
    // The loop has no other end than End or Failed, so a reader must come to one of them. Both are
    // tested before the record is looked at, since only a Record outcome is taken to have filled
    // it.
    if (next == Engine::TImportTableReader::End)
      break;
    if (next == Engine::TImportTableReader::Failed) {
      // The rows read before the failure are returned along with the reason, so a test can check
      // that good records came through first. Without a pointer the reason is dropped, and a
      // failed read shows only as missing rows.
      if (failure)
        *failure = reader.Error();
      break;
    }
    // A bad record is an entry of its own and does not end the read: the rows after it are still
    // collected, in their order. Its values are left out of the result even where the reader has
    // filled some.
    if (!record.Problem.isEmpty()) {
      rows.append(u"!"_s + record.Problem);
      continue;
    }
    QStringList values;
    // A null is told from an empty text by isNull, so a missing value gives "<null>" and an empty
    // one gives nothing between its bars. Other values take QVariant's text form: a date reads as
    // 1980-05-12, a yes/no value as true or false.
    for (const QVariant& value : record.Values)
      values.append(value.isNull() ? u"<null>"_s : value.toString());
    rows.append(values.join(u'|'));
  }
  return rows;
}

// The shared ground of the tests: Write puts the bytes in a file, Open demands a reader for it and
// OpenError demands a refusal. GoogleTest makes a new fixture for each test, so each has its own
// temporary folder, removed with everything in it when the test ends. Within one test a second
// file of the same name replaces the first, which the loops over cases rely on.
class EngineImportReaders : public testing::Test {
protected:
  // Opening with WriteOnly truncates, so nothing of an earlier case's file is left behind the new
  // bytes. The QFile closes on return, which flushes the bytes before a reader opens the path. The
  // check is an EXPECT because GoogleTest's ASSERT macros return without a value and cannot stand
  // in a function that returns one.
  QString Write(const QString& name, const QByteArray& bytes)
  {
    const QString path = FFolder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // A failed open is recorded with its reason, but the null pointer is still returned. Callers
  // therefore need their own ASSERT_TRUE on the reader before they use it, or the test would crash
  // instead of failing.
  std::unique_ptr<Engine::TImportTableReader> Open(TImportType type, const QString& path,
                                                   const Engine::TImportReadOptions& options = {})
  {
    QString error;
    auto reader = Engine::OpenImportReader(type, path, options, error);
    EXPECT_TRUE(reader) << error.toStdString();
    return reader;
  }
  // This covers only refusals made while the file is opened. An error that appears during the rows
  // comes through ReadAll's failure pointer instead, so a reader that moves a check from opening
  // to reading breaks the tests that use this.
  QString OpenError(TImportType type, const QString& path, const Engine::TImportReadOptions& options = {})
  {
    QString error;
    EXPECT_FALSE(Engine::OpenImportReader(type, path, options, error));
    return error;
  }

  QTemporaryDir FFolder;
};

struct TDelimitedCase {
  const char* Name;
  QByteArray Bytes;
  // 0 names no code page: the cases that use it hold plain ASCII, UTF-8 or a byte-order mark that
  // tells the encoding.
  int CodePage;
  QStringList Fields;
  // The rows as ReadAll spells them, with "<null>" for a missing value and "!" before a bad
  // record's reason.
  QStringList Rows;
};

TEST_F(EngineImportReaders, DelimitedFilesOfEveryFormGiveTheirFieldsAndRows)
{
  // The UTF-16 case gives its length because the text holds NUL bytes, where a plain C string
  // would end: 2 bytes of mark and 7 characters of 2 bytes make 16. In the ragged rows a short row
  // is filled with null, a fourth value spoils its row, and a fourth that is empty, after a
  // trailing comma, is let pass. In the last case the nameless second column becomes F2 by its
  // position, and X becomes X_2 because names that differ only in case count as equal.
  const TDelimitedCase cases[] = {
    {"commas", "id,name\n1,Ann\n2,Bob\n", 0, {u"id"_s, u"name"_s}, {u"1|Ann"_s, u"2|Bob"_s}},
    {"semicolons guessed", "id;name;city\n1;A, B;Rome\n2;C;Oslo\n", 0, {u"id"_s, u"name"_s, u"city"_s},
     {u"1|A, B|Rome"_s, u"2|C|Oslo"_s}},
    {"tabs guessed", "a\tb\n1\t2\n", 0, {u"a"_s, u"b"_s}, {u"1|2"_s}},
    {"doubled quotes", "q,n\n\"say \"\"hi\"\"\",1\n", 0, {u"q"_s, u"n"_s}, {u"say \"hi\"|1"_s}},
    {"CRLF and no final break", "a,b\r\n1,2\r\n3,4", 0, {u"a"_s, u"b"_s}, {u"1|2"_s, u"3|4"_s}},
    {"line breaks inside quotes", "a,b\n\"one\r\ntwo\",2\n3,\"x\ny\"\n", 0, {u"a"_s, u"b"_s},
     {u"one\r\ntwo|2"_s, u"3|x\ny"_s}},
    {"UTF-8 byte-order mark", "\xEF\xBB\xBFname,n\n\xC3\xBC,1\n", 0, {u"name"_s, u"n"_s}, {u"ü|1"_s}},
    {"UTF-16 byte-order mark", QByteArray("\xFF\xFEn\0a\0m\0e\0\n\0\xFC\0\n\0", 16), 0, {u"name"_s}, {u"ü"_s}},
    {"Windows-1252", "name,price\nCaf\xE9,\x80 5\n", 1252, {u"name"_s, u"price"_s}, {u"Café|€ 5"_s}},
    {"ragged rows", "a,b,c\n1,2\n1,2,3,4\n1,2,3,\n", 0, {u"a"_s, u"b"_s, u"c"_s},
     {u"1|2|<null>"_s, u"!the row has 4 values, the table has 3 fields"_s, u"1|2|3"_s}},
    {"blank lines and awkward headers", "\"x,y\",,x,X\n\n1,2,3,4\n", 0, {u"x,y"_s, u"F2"_s, u"x"_s, u"X_2"_s},
     {u"1|2|3|4"_s}},
  };
  for (const TDelimitedCase& item : cases) {
    SCOPED_TRACE(item.Name);
    Engine::TImportReadOptions options;
    // Nothing but the code page is set, so the delimiter and the row of field names come from the
    // reader's own defaults. This is what makes the semicolon and tab cases a test of the guess.
    options.Text.CodePage = item.CodePage;
    const auto reader = Open(TImportType::CSV, Write(u"case.csv"_s, item.Bytes), options);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->FieldNames(), item.Fields);
    EXPECT_EQ(ReadAll(*reader), item.Rows);
  }
}

TEST_F(EngineImportReaders, RowsAndFixedWidthFollowTheFormat)
{
  Engine::TImportReadOptions options;
  // Rows are counted from 1 and the last one is included: row 1 is the title, row 2 gives the
  // names, row 3 lies between names and data and is passed over, rows 4 and 5 are read, and "c|3"
  // in row 6 is left out.
  options.Text.FieldNameRow = 2;
  options.Text.FirstDataRow = 4;
  options.Text.LastDataRow = 5;
  options.Text.FieldDelimiter = u'|';
  const QString rows = Write(u"rows.txt"_s, "title line\nk|v\nskipped|0\na|1\nb|2\nc|3\n");
  auto reader = Open(TImportType::Text, rows, options);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->FieldNames(), (QStringList{u"k"_s, u"v"_s}));
  EXPECT_EQ(ReadAll(*reader), (QStringList{u"a|1"_s, u"b|2"_s}));

  Engine::TImportReadOptions fixed;
  fixed.Text.FixedWidth = true;
  // A break is the number of characters before it. "001Ann  Rome" cut at 3 and 8 gives "001", "Ann
  // " and "Rome", and the padding after "Ann" is trimmed from the value.
  fixed.Text.BreakPositions = {3, 8};
  // 0 means that no row holds names: the fields are called F1, F2 and F3, and the first line is
  // already data.
  fixed.Text.FieldNameRow = 0;
  reader = Open(TImportType::Text, Write(u"fixed.txt"_s, "001Ann  Rome\n002Bob  Oslo\n"), fixed);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->FieldNames(), (QStringList{u"F1"_s, u"F2"_s, u"F3"_s}));
  EXPECT_EQ(ReadAll(*reader), (QStringList{u"001|Ann|Rome"_s, u"002|Bob|Oslo"_s}));
}

TEST_F(EngineImportReaders, RowsLongerThanAChunkAndManyRowsStreamWhole)
{
  QByteArray bytes = "id,text\n";
  // Twice 600 KiB with a line break between them makes one quoted value of 1,228,801 characters,
  // which runs over several of the 256 KiB chunks the file is taken in. The short rows after it
  // show that the reader finds its place again once the long value is done.
  const QByteArray longText(600 * 1024, 'x');
  bytes += "1,\"" + longText + "\n" + longText + "\"\n";
  for (int i = 2; i <= 20000; ++i)
    bytes += QByteArray::number(i) + ",\"r\xC3\xA9\"\n";
  const auto reader = Open(TImportType::CSV, Write(u"long.csv"_s, bytes));
  ASSERT_TRUE(reader);
  const QStringList rows = ReadAll(*reader);
  // One long row and the numbers 2 to 20000 make 20000 rows. The size is asserted first because
  // first() and last() must not be called on an empty list.
  ASSERT_EQ(rows.size(), 20000);
  EXPECT_EQ(rows.first(), u"1|"_s + QString::fromLatin1(longText + "\n" + longText));
  EXPECT_EQ(rows.last(), u"20000|ré"_s);
  // Position and Size share one unit, so a read that came to its end stands exactly at the size.
  // Anything that shows progress from the two would otherwise stop short of the whole.
  EXPECT_EQ(reader->Position(), reader->Size());
}

TEST_F(EngineImportReaders, DelimiterGuessCountsOutsideQuotes)
{
  // Outside the quotes this text has four semicolons and no comma; the two commas inside "1,2,3"
  // must not count. The last of the three texts holds no delimiter at all and falls back to the
  // comma.
  EXPECT_EQ(Engine::GuessFieldDelimiter(u"a;b;c\n\"1,2,3\";x;y\n"_s), u';');
  EXPECT_EQ(Engine::GuessFieldDelimiter(u"a|b\n1|2\n3|4\n"_s), u'|');
  EXPECT_EQ(Engine::GuessFieldDelimiter(u"single\nvalue\n"_s), u',');
}

TEST_F(EngineImportReaders, JsonRecordsByPathInFirstAppearanceOrder)
{
  // The third element is a number, which spoils only its own record; the one after it is still
  // read. The last record shows that a member given as null and members left out read alike. The
  // list under "meta" comes earlier in the file and must be passed over on the way to the rows.
  const QString path = Write(u"shop.json"_s, R"({"meta": {"v": [1, {"x": 2}]}, "data": {"rows": [
    {"zeta": 1, "name": "Ann", "tags": ["a", "b"]},
    {"name": "Bob \u00fc\n", "extra": {"k": true}, "zeta": 2.5},
    7,
    {"zeta": null}
  ]}})");
  Engine::TImportReadOptions options;
  // The path names one member after another, parted by dots: the member "data" of the top object,
  // then its member "rows", which must be the list.
  options.JsonPath = u"data.rows"_s;
  const auto reader = Open(TImportType::JSON, path, options);
  ASSERT_TRUE(reader);
  // The names are known before the first record is read, although "extra" appears only in the
  // second. Opening must therefore look through the records for names, and the order is that of
  // first sight: three from the first record, then the new one.
  EXPECT_EQ(reader->FieldNames(), (QStringList{u"zeta"_s, u"name"_s, u"tags"_s, u"extra"_s}));
  EXPECT_EQ(ReadAll(*reader), (QStringList{u"1|Ann|[\"a\",\"b\"]|<null>"_s, u"2.5|Bob ü\n|<null>|{\"k\":true}"_s,
                                           u"!the element is not an object"_s, u"<null>|<null>|<null>|<null>"_s}));
}

TEST_F(EngineImportReaders, XmlRecordsByTagWithAttributes)
{
  const QString path = Write(u"shop.xml"_s, R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<shop><meta><row>not a record of the list</row></meta>
<items><item id="1"><name>Ann</name><city>Rome</city></item>
<item id="2"><city>Oslo</city><note>a <b>bold</b> word</note></item></items></shop>)");
  Engine::TImportReadOptions options;
  options.XmlRecordTag = u"item"_s;
  // With this set, the attribute id of the record's own tag becomes a field beside the child
  // elements, and comes before them. The text of a field joins what its nested elements hold, so
  // the note with a bold word reads as one plain text.
  options.IncludeTagAttributesAsFields = true;
  const auto reader = Open(TImportType::XML, path, options);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->FieldNames(), (QStringList{u"id"_s, u"name"_s, u"city"_s, u"note"_s}));
  EXPECT_EQ(ReadAll(*reader), (QStringList{u"1|Ann|Rome|<null>"_s, u"2|<null>|Oslo|a bold word"_s}));
  // The record tag is found without being told. The single row element under meta is not offered,
  // and neither is city, which occurs once in each item.
  QString error;
  EXPECT_EQ(Engine::PossibleXmlRecordTags(path, error), QStringList{u"item"_s});
}

// A zip of the given parts, each written with QuaZip's deflate.
void WriteZip(const QString& path, const QList<std::pair<QString, QByteArray>>& parts)
{
  // The function returns nothing because ASSERT_TRUE needs that. A failed assertion leaves only
  // this helper, not the test that called it, so the test goes on and then fails on the missing or
  // partial zip.
  QuaZip zip(path);
  ASSERT_TRUE(zip.open(QuaZip::mdCreate));
  for (const auto& [name, bytes] : parts) {
    // The entry is declared inside the loop so that it closes at the end of each pass: QuaZip can
    // write only one entry of an archive at a time. Closing the zip afterwards writes its
    // directory, without which the file is no readable archive.
    QuaZipFile file(&zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
    file.write(bytes);
  }
  zip.close();
}

// The parts of a workbook of one sheet, "Data", whose sheet part holds rows (the sheetData's
// content).
QList<std::pair<QString, QByteArray>> OneSheetParts(const QByteArray& rows)
{
  // These are the fewest parts the reader needs to find a sheet: the workbook names it with an
  // r:id, and the relationships turn that id into a path relative to xl/. There are no styles and
  // no shared strings, so a test that needs them appends the part itself. The rows go in
  // unescaped, so they can be as malformed as a case wants.
  return {
    {u"xl/workbook.xml"_s, R"(<workbook xmlns:r="r"><sheets><sheet name="Data" r:id="rId1"/></sheets></workbook>)"},
    {u"xl/_rels/workbook.xml.rels"_s,
     R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
    {u"xl/worksheets/sheet1.xml"_s, "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}};
}

// A workbook of two sheets with shared strings, an inline string, a date style, a gap in the
// columns and a number.
void WriteWorkbook(const QString& path)
{
  QuaZip zip(path);
  ASSERT_TRUE(zip.open(QuaZip::mdCreate));
  // The lambda returns nothing so that ASSERT_TRUE can be used in it, and its local file closes
  // each entry before the next call opens one.
  const auto add = [&zip](const char* name, const QByteArray& text) {
    QuaZipFile file(&zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(name))));
    file.write(text);
  };
  add("[Content_Types].xml", R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)");
  // The sheets' order is set against the parts' numbers on purpose: Summary comes first but leads
  // through rId2 to sheet2.xml, and Orders through rId1 to sheet1.xml. A reader that paired sheets
  // with parts by position would give the wrong rows.
  add("xl/workbook.xml", R"(<?xml version="1.0"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Summary" sheetId="1" r:id="rId2"/><sheet name="Orders" sheetId="2" r:id="rId1"/></sheets></workbook>)");
  // The two targets are spelt in the two ways that occur: one relative to the workbook's folder,
  // one absolute from the zip's root. Both must lead to a part under xl/worksheets.
  add("xl/_rels/workbook.xml.rels", R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>
</Relationships>)");
  // A cell's s attribute is an index into cellXfs, counted from 0. So s="1" leads to format 164,
  // whose code is a date, and 45292 reads as 2024-01-01; s="2" leads to format 2, a plain number
  // format, and 12.5 stays a number.
  add("xl/styles.xml", R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts>
<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="2"/></cellXfs></styleSheet>)");
  // Shared strings are counted from 0. The one at index 2 is split into two runs, "cust" and
  // "omer", which must be joined to give the field name customer.
  add("xl/sharedStrings.xml", R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<si><t>id</t></si><si><t>when</t></si><si><r><t>cust</t></r><r><t>omer</t></r></si><si><t>Ann</t></si></sst>)");
  // Row 3 is missing and gives no record. Row 4 has only A and D, so the two columns between them
  // read as null. Row 5 has a value in F, the sixth column of a table with four fields, which
  // makes it a bad record, not a wider table.
  add("xl/worksheets/sheet1.xml", R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="inlineStr"><is><t>amount</t></is></c></row>
<row r="2"><c r="A2"><v>1</v></c><c r="B2" s="1"><v>45292</v></c><c r="C2" t="s"><v>3</v></c><c r="D2" s="2"><v>12.5</v></c></row>
<row r="4"><c r="A4"><v>2</v></c><c r="D4"><v>3</v></c></row>
<row r="5"><c r="A5"><v>3</v></c><c r="F5" t="str"><v>stray</v></c></row>
</sheetData></worksheet>)");
  add("xl/worksheets/sheet2.xml", R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>total</t></is></c></row><row r="2"><c r="A2" t="b"><v>1</v></c></row></sheetData></worksheet>)");
  zip.close();
}

TEST_F(EngineImportReaders, WorkbookSheetsStreamWithSharedStringsAndDates)
{
  const QString path = FFolder.filePath(u"orders.xlsx"_s);
  WriteWorkbook(path);
  QString error;
  EXPECT_EQ(Engine::ImportSourceTables(TImportType::Excel, path, error), (QStringList{u"Summary"_s, u"Orders"_s}))
    << error.toStdString();
  Engine::TImportReadOptions options;
  options.Sheet = u"Orders"_s;
  auto reader = Open(TImportType::Excel, path, options);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->FieldNames(), (QStringList{u"id"_s, u"when"_s, u"customer"_s, u"amount"_s}));
  EXPECT_EQ(ReadAll(*reader), (QStringList{u"1|2024-01-01|Ann|12.5"_s, u"2|<null>|<null>|3"_s,
                                           u"!the row has a value in column 6, the table has 4 fields"_s}));
  // With no sheet named, the first in the workbook's order is read, here Summary. Its one data
  // cell is of type b, so its 1 reads as true and not as a number.
  options.Sheet.clear();
  reader = Open(TImportType::Excel, path, options);
  ASSERT_TRUE(reader);
  EXPECT_EQ(ReadAll(*reader), QStringList{u"true"_s});
}

TEST_F(EngineImportReaders, DbaseTablesDecodeTheirTypesAndSkipDeletedRecords)
{
  const QString path = FFolder.filePath(u"people.dbf"_s);
  // "LDID/87" sets the table's language driver, which tells the reader the code page of the texts.
  // The byte E9 written below reads as é only if that mark is followed.
  DBFHandle dbf = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/87");
  ASSERT_TRUE(dbf);
  DBFAddField(dbf, "NAME", FTString, 20, 0);
  DBFAddField(dbf, "AGE", FTInteger, 5, 0);
  DBFAddField(dbf, "SCORE", FTDouble, 8, 2);
  DBFAddNativeFieldType(dbf, "BORN", 'D', 8, 0);
  DBFAddNativeFieldType(dbf, "ACTIVE", 'L', 1, 0);
  DBFWriteStringAttribute(dbf, 0, 0, "Ren\xE9");
  DBFWriteIntegerAttribute(dbf, 0, 1, 42);
  DBFWriteDoubleAttribute(dbf, 0, 2, 3.25);
  char born[] = "19800512";
  DBFWriteAttributeDirectly(dbf, 0, 3, born);
  DBFWriteLogicalAttribute(dbf, 0, 4, 'T');
  DBFWriteStringAttribute(dbf, 1, 0, "gone");
  DBFWriteNULLAttribute(dbf, 1, 1);
  // Deleting only marks the record; its bytes stay in the file. That is why the default read gives
  // two rows, and the one with ReadDeletedRecords, further down, gives all three.
  DBFMarkRecordDeleted(dbf, 1, 1);
  DBFWriteStringAttribute(dbf, 2, 0, "Ida");
  DBFWriteNULLAttribute(dbf, 2, 1);
  DBFClose(dbf);

  auto reader = Open(TImportType::DBase, path);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->FieldNames(), (QStringList{u"NAME"_s, u"AGE"_s, u"SCORE"_s, u"BORN"_s, u"ACTIVE"_s}));
  const QStringList rows = ReadAll(*reader);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows.first(), u"René|42|3.25|1980-05-12|true"_s);
  // Only the start is compared: SCORE, BORN and ACTIVE of this record were never written, and the
  // test does not settle what they read as.
  EXPECT_TRUE(rows.last().startsWith(u"Ida|<null>|"_s)) << rows.last().toStdString();
  Engine::TImportReadOptions options;
  options.ReadDeletedRecords = true;
  reader = Open(TImportType::DBase, path, options);
  ASSERT_TRUE(reader);
  EXPECT_EQ(ReadAll(*reader).size(), 3);
}

// A Paradox table as pxlib writes it: texts in the table's code page, whole and decimal numbers,
// dates and logicals; empty fields read as nothing. A file that is no Paradox table is named in
// the reason it cannot be read.
TEST_F(EngineImportReaders, ParadoxTablesDecodeTheirTypes)
{
  const QString path = FFolder.filePath(u"people.db"_s);
  ASSERT_TRUE(WriteParadoxTable(path,
                                {{"NAME", pxfAlpha, 20},
                                 {"AGE", pxfShort, 2},
                                 {"VISITS", pxfLong, 4},
                                 {"SCORE", pxfNumber, 8},
                                 {"BORN", pxfDate, 4},
                                 {"ACTIVE", pxfLogical, 1}},
                                {{u"Ren\u00e9"_s, 42, 70000, 3.25, QDate(1980, 5, 12), true},
                                 {u"Ida"_s, QVariant(), QVariant(), QVariant(), QVariant(), false},
                                 {QVariant(), -3, -1, -0.5, QDate(2001, 1, 1), QVariant()}}));
  auto reader = Open(TImportType::Paradox, path);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->FieldNames(),
            (QStringList{u"NAME"_s, u"AGE"_s, u"VISITS"_s, u"SCORE"_s, u"BORN"_s, u"ACTIVE"_s}));
  // For this format the size is the number of records, not of bytes as with a text file.
  EXPECT_EQ(reader->Size(), 3);
  // A false is a value and stays apart from an empty field: Ida's ACTIVE reads as false, the last
  // row's as null. The negative numbers check the sign in all three number types, whose stored
  // widths are 2, 4 and 8 bytes.
  EXPECT_EQ(ReadAll(*reader), (QStringList{u"Ren\u00e9|42|70000|3.25|1980-05-12|true"_s,
                                           u"Ida|<null>|<null>|<null>|<null>|false"_s,
                                           u"<null>|-3|-1|-0.5|2001-01-01|<null>"_s}));
  const QString error = OpenError(TImportType::Paradox, Write(u"broken.db"_s, "not a table"));
  EXPECT_TRUE(error.contains(u"broken.db"_s)) << error.toStdString();
  EXPECT_TRUE(error.contains(u"Paradox"_s)) << error.toStdString();
}

// A damaged Paradox table that holds pxlib in a loop (here a header byte that sends its walk over
// the blocks round for ever) is refused once the reader falls silent past its bound, and the
// tables after it read as before.
TEST_F(EngineImportReaders, AParadoxTableThatHoldsTheLibraryInALoopIsRefused)
{
  const QString path = FFolder.filePath(u"loop.db"_s);
  ASSERT_TRUE(WriteParadoxTable(path, {{"NAME", pxfAlpha, 20}, {"AGE", pxfShort, 2}},
                                {{u"Ida"_s, 3}, {u"Bo"_s, QVariant()}}));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The sound bytes are kept because the damaged copy goes to the same path and overwrites the
  // table. They are written again under another name below.
  const QByteArray good = file.readAll();
  file.close();
  QByteArray looping = good;
  looping[0x5E] = char(0xB7);
  // The refusal comes from opening, before a record is asked for, and the message is compared
  // whole, so the five seconds are part of what is tested. This line takes about that long to run.
  EXPECT_EQ(OpenError(TImportType::Paradox, Write(u"loop.db"_s, looping)),
            u"loop.db: the file is damaged: reading it made no progress in 5 seconds"_s);
  const auto reader = Open(TImportType::Paradox, Write(u"after.db"_s, good));
  ASSERT_TRUE(reader);
  EXPECT_EQ(ReadAll(*reader), (QStringList{u"Ida|3"_s, u"Bo|<null>"_s}));
}

// An MS Access database that cannot be read (no database at all, or a first page with the Jet
// signature and nothing after it) is named in the reason, both when its tables are listed and
// when one is opened; nothing is read from it. The reader process reads it: mdbtools is never
// loaded into the program.
TEST_F(EngineImportReaders, AccessFilesThatAreNoDatabaseAreNamed)
{
  QByteArray firstPage(2048, '\0');
  // The signature's 15 characters replace 15 zero bytes from offset 4 on, so the page keeps its
  // 2048 bytes.
  firstPage.replace(4, 15, "Standard Jet DB");
  const struct {
    const char* Name;
    QByteArray Bytes;
  } cases[] = {{"notes.mdb", "plain text, no database"}, {"cut.mdb", firstPage}, {"empty.accdb", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = Write(QString::fromLatin1(c.Name), c.Bytes);
    QString error;
    EXPECT_TRUE(Engine::ImportSourceTables(TImportType::MSAccessDatabase, path, error).isEmpty());
    const QString told = QString::fromLatin1(c.Name) + u": the file is not a readable MS Access database"_s;
    EXPECT_EQ(error, told);
    Engine::TImportReadOptions options;
    // A table is named so that the open cannot be refused for want of a name. The reason must
    // still be the unreadable file, in the same words as when the tables are listed.
    options.Sheet = u"Orders"_s;
    EXPECT_EQ(OpenError(TImportType::MSAccessDatabase, path, options), told);
  }
  // Linux lists in this file the libraries mapped into the process. The look comes after the reads
  // above, so a library that one of them had loaded here and kept would show.
  QFile maps(u"/proc/self/maps"_s);
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  EXPECT_FALSE(maps.readAll().contains("/libmdb"));
}

// A small Jet 4 database made by the test: its one user table is listed (the catalog's own table
// is not), and it reads back through the reader process with each column's type: texts,
// whole numbers of both sizes, doubles, date-times and yes/no values, empty ones as nothing.
TEST_F(EngineImportReaders, AccessDatabasesReadTheirTablesRows)
{
  using namespace AccessDatabases;
  const QList<TColumn> columns{{u"Item"_s, Text},    {u"Count"_s, LongInteger}, {u"Small"_s, Integer},
                               {u"Price"_s, Double}, {u"Sold"_s, DateTime},     {u"Paid"_s, Boolean}};
  const QString path = Write(
    u"shop.mdb"_s, Database(u"Sales"_s, columns,
                            {{u"Bolt"_s, 70000, -3, 2.5, QDateTime(QDate(2021, 3, 4), QTime(10, 30)), true},
                             {u"N\u00fct \u4e00"_s, QVariant(), 7, QVariant(), QVariant(), false},
                             {QVariant(), -1, QVariant(), -0.125, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), true}}));
  QString error;
  EXPECT_EQ(Engine::ImportSourceTables(TImportType::MSAccessDatabase, path, error), QStringList{u"Sales"_s})
    << error.toStdString();
  Engine::TImportReadOptions options;
  options.Sheet = u"Sales"_s;
  auto reader = Open(TImportType::MSAccessDatabase, path, options);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->FieldNames(), (QStringList{u"Item"_s, u"Count"_s, u"Small"_s, u"Price"_s, u"Sold"_s, u"Paid"_s}));
  EXPECT_EQ(reader->Size(), 3);
  Engine::TImportRecord record;
  // The first record is compared as values, not as text: joined by ReadAll, the number 70000 and a
  // text "70000" would look the same. The reader only moves forward, so the ReadAll below starts
  // at the second record.
  ASSERT_EQ(reader->Next(record), Engine::TImportTableReader::Record);
  EXPECT_EQ(record.Values,
            (QVariantList{u"Bolt"_s, 70000, -3, 2.5, QDateTime(QDate(2021, 3, 4), QTime(10, 30)), true}));
  // The last row's date, 1899-12-30, is the zero of Access's date-times. It must come back as that
  // date: a reader that took a stored 0 for an empty field would give null here.
  EXPECT_EQ(ReadAll(*reader), (QStringList{u"N\u00fct \u4e00|<null>|7|<null>|<null>|false"_s,
                                           u"<null>|-1|<null>|-0.125|1899-12-30T00:00:00.000|true"_s}));
  options.Sheet = u"Orders"_s;
  EXPECT_EQ(OpenError(TImportType::MSAccessDatabase, path, options),
            u"shop.mdb: Orders: the database has no such table"_s);
}

// Of a database of several tables, the one named is read, with its own columns and rows; none
// named is refused with what the database holds.
TEST_F(EngineImportReaders, AnAccessDatabasesTablesReadByName)
{
  using namespace AccessDatabases;
  const QString path =
    Write(u"two.mdb"_s, Database({{u"Staff"_s, {{u"Name"_s, Text}}, {{u"Ann"_s}, {u"Bo"_s}}},
                                  {u"Orders"_s, {{u"Id"_s, LongInteger}, {u"Paid"_s, Boolean}}, {{7, true}}}}));
  QString error;
  EXPECT_EQ(Engine::ImportSourceTables(TImportType::MSAccessDatabase, path, error),
            (QStringList{u"Staff"_s, u"Orders"_s}))
    << error.toStdString();
  // Orders, the second table, is read first, so a reader that took the first table whatever the
  // name would fail at once. The two differ in their fields and in the number of rows, so a mix of
  // one table's definition with the other's rows would show too.
  for (const auto& [table, fields, rows] :
       {std::tuple{u"Orders"_s, QStringList{u"Id"_s, u"Paid"_s}, QStringList{u"7|true"_s}},
        std::tuple{u"Staff"_s, QStringList{u"Name"_s}, QStringList{u"Ann"_s, u"Bo"_s}}}) {
    SCOPED_TRACE(table.toStdString());
    Engine::TImportReadOptions options;
    options.Sheet = table;
    const auto reader = Open(TImportType::MSAccessDatabase, path, options);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->FieldNames(), fields);
    EXPECT_EQ(ReadAll(*reader), rows);
  }
  // Unlike a workbook, where the first sheet is taken, a database of several tables needs a name.
  // Where there is only one table the name may be left out, as the next test does.
  EXPECT_EQ(OpenError(TImportType::MSAccessDatabase, path),
            u"two.mdb: the database holds 2 tables and none was named"_s);
}

// A table whose definition counts more records than its pages hold ends at the first one missing,
// naming it; the records before it are read.
TEST_F(EngineImportReaders, AnAccessTableShortOfTheRecordsItCountsEndsWithTheMissingOne)
{
  using namespace AccessDatabases;
  QByteArray bytes = Database(u"People"_s, {{u"Name"_s, Text}, {u"Age"_s, Integer}}, {{u"Ann"_s, 41}, {u"Bo"_s, 7}});
  // Only the lowest byte of the record count changes, from 2 to 3, while the pages still hold two
  // rows. The size the reader gives below is this claimed count, so it cannot be relied on as the
  // number of records that will come.
  bytes[TablePage * PageSize + RowCountOffset] = 3;
  const auto reader = Open(TImportType::MSAccessDatabase, Write(u"people.mdb"_s, bytes));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->Size(), 3);
  QString failure;
  EXPECT_EQ(ReadAll(*reader, &failure), (QStringList{u"Ann|41"_s, u"Bo|7"_s}));
  EXPECT_EQ(failure, u"people.mdb: record 3: the record cannot be read"_s);
}

// A database whose catalog names no user table (here its one row made a query's) says so when
// its tables are listed and when it is opened without a table named.
TEST_F(EngineImportReaders, AnAccessDatabaseWithoutTablesSaysSo)
{
  using namespace AccessDatabases;
  QByteArray bytes = Database(u"People"_s, {{u"Name"_s, Text}}, {{u"Ann"_s}});
  const int page = CatalogRowsPage * PageSize;
  // The 16 bits at offset 14 of the page say where its first row starts, lower byte first: bytes
  // C0 and 0F would mean 0x0FC0, which is 4032. The casts to quint8 matter because a plain char
  // may be signed, and C0 would then widen to a negative number and spoil the sum. The object type
  // lies 2 + 4 + 4 = 10 bytes into the row.
  const int row = page + (quint8(bytes.at(page + 14)) | quint8(bytes.at(page + 15)) << 8);
  bytes[row + 10] = 5; // the row's object type, after its column count and two long integers
  const QString path = Write(u"queries.mdb"_s, bytes);
  QString error;
  EXPECT_TRUE(Engine::ImportSourceTables(TImportType::MSAccessDatabase, path, error).isEmpty());
  EXPECT_EQ(error, u"queries.mdb: the database holds no tables"_s);
  EXPECT_EQ(OpenError(TImportType::MSAccessDatabase, path), u"queries.mdb: the database holds no tables"_s);
}

TEST_F(EngineImportReaders, LegacyWorkbooksReadThroughFreexl)
{
  // The system's python3 first: python3-xlwt is a package of the system's Python.
  QString python = QStandardPaths::findExecutable(u"python3"_s, {u"/usr/bin"_s});
  if (python.isEmpty())
    python = QStandardPaths::findExecutable(u"python3"_s);
  if (python.isEmpty())
    GTEST_SKIP() << "python3 is not installed";
  const QString path = FFolder.filePath(u"legacy.xls"_s);
  // The script gets the path as its argument, so no quoting of the path is needed. In the raw
  // string, the backslash and u00fc reach Python unchanged and become ü there, whatever encoding
  // the command line has.
  QProcess maker;
  maker.start(python, {u"-c"_s, uR"(import sys, datetime, xlwt
book = xlwt.Workbook()
sheet = book.add_sheet('Stock')
for c, name in enumerate(['item', 'count', 'since']):
    sheet.write(0, c, name)
sheet.write(1, 0, 'Bolt \u00fc')
sheet.write(1, 1, 12)
sheet.write(1, 2, datetime.date(2021, 3, 4), xlwt.easyxf(num_format_str='YYYY-MM-DD'))
book.add_sheet('Empty')
book.save(sys.argv[1]))"_s, path});
  ASSERT_TRUE(maker.waitForFinished(60000));
  // Any failure of the script skips the test, as xlwt is an optional package. The script's own
  // error text goes into the message, so another cause can be seen there.
  if (maker.exitCode() != 0)
    GTEST_SKIP() << "python3-xlwt is not installed: " << maker.readAllStandardError().toStdString();
  QString error;
  // The second sheet has no cells and is listed all the same. No sheet is named in the open below,
  // so the first one, Stock, is read.
  EXPECT_EQ(Engine::ImportSourceTables(TImportType::Excel, path, error), (QStringList{u"Stock"_s, u"Empty"_s}));
  const auto reader = Open(TImportType::Excel, path);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->FieldNames(), (QStringList{u"item"_s, u"count"_s, u"since"_s}));
  EXPECT_EQ(ReadAll(*reader), QStringList{u"Bolt ü|12|2021-03-04"_s});
}

struct TBrokenCase {
  const char* Name;
  TImportType Type;
  const char* File;
  QByteArray Bytes;
  // The message must start with this, whereas Says may stand anywhere in it. Where the place ends
  // in "column" with no number, the case leaves the exact column open.
  QString Place;
  // What the user reads about what is wrong, in words a file's reader follows.
  QString Says;
  // Where in a JSON file the records are, when not at its top.
  QString JsonPath = {};
};

TEST_F(EngineImportReaders, UnreadableFilesAreRefusedNamingFileAndPlace)
{
  const TBrokenCase cases[] = {
    {"bad JSON", TImportType::JSON, "bad.json", "[{\"a\": 1},\n {\"a\": tru}]", u"bad.json: line 2, column"_s,
     u"'true' is misspelt here"_s},
    {"JSON with a record at its top", TImportType::JSON, "obj.json", "{\"a\": 1}", u"obj.json: line 1, column 1: "_s,
     u"the file does not start with a list of records ('[')"_s},
    {"JSON path to a record", TImportType::JSON, "deep.json", "{\"data\": {\"rows\": {\"a\": 1}}}",
     u"deep.json: line 1, column 19: "_s, u"the records' path \"data.rows\" leads to no list of records ('[')"_s,
     u"data.rows"_s},
    {"JSON cut short", TImportType::JSON, "cut.json", "[{\"a\": \"some", u"cut.json: line 1, column"_s,
     u"the file ends inside a value: a text, record or list is not closed"_s},
    {"JSON members without a comma", TImportType::JSON, "comma.json", "[{\"a\": 1 \"b\": 2}]",
     u"comma.json: line 1, column"_s, u"a ',' between two members or the '}' that closes the record is missing"_s},
    {"bad XML", TImportType::XML, "bad.xml", "<r>\n<item><a>1</a></itm></r>", u"bad.xml: line 2, column"_s,
     u"an element is closed with another element's name"_s},
    {"XML cut short", TImportType::XML, "cut.xml", "<r>\n<item><a>1</a></item>\n<item><a>2", u"cut.xml: line 3"_s,
     u"the file ends before all its elements are closed"_s},
    {"broken zip", TImportType::Excel, "broken.xlsx", "PK\x03\x04 not really a zip", u"broken.xlsx: "_s,
     u"the file is not an Excel workbook (not a valid zip archive)"_s},
    {"not UTF-8", TImportType::CSV, "latin.csv", "a,b\n1,caf\xE9\n", u"latin.csv: line 2, column 6"_s,
     u"choose the file's encoding"_s},
    {"unclosed quote", TImportType::CSV, "open.csv", "a,b\n1,\"never\nclosed\n", u"open.csv: line 2"_s,
     u"the file ends inside a quoted value that opens on this line: its closing quote is missing"_s},
    {"unclosed quote after rows spanning lines", TImportType::CSV, "later.csv",
     "a,b\r\n\"x\r\ny\",1\r\n\"p\nq\nr\",2\r\n3,\"never\nclosed\n", u"later.csv: line 7"_s,
     u"the file ends inside a quoted value that opens on this line: its closing quote is missing"_s},
    {"not dBase", TImportType::DBase, "no.dbf", "plain text", u"no.dbf: "_s, u"the file is not a readable dBase table"_s},
  };
  for (const TBrokenCase& item : cases) {
    SCOPED_TRACE(item.Name);
    const QString path = Write(QString::fromLatin1(item.File), item.Bytes);
    QString error;
    Engine::TImportReadOptions options;
    options.JsonPath = item.JsonPath;
    auto reader = Engine::OpenImportReader(item.Type, path, options, error);
    // Some of these files are refused on opening, others only once their rows are read. Both ways
    // lead into the same error text, so the case need not say at which point its file fails.
    if (reader) {
      ReadAll(*reader, &error);
    }
    EXPECT_TRUE(error.startsWith(item.Place)) << error.toStdString();
    EXPECT_TRUE(error.contains(item.Says)) << error.toStdString();
  }
}

struct TCraftedCase {
  const char* Name;
  TImportType Type;
  const char* File;
  // For Excel cases this is only the content of the sheet's sheetData, which the test wraps into a
  // workbook; for the others it is the whole file.
  QByteArray Bytes;
  QString Reason;
};

QByteArray Repeated(const QByteArray& piece, int times) { return piece.repeated(times); }

// Files made to crash the reader or to run it out of memory or time: each ends the read with its
// reason, at once.
TEST_F(EngineImportReaders, CraftedFilesEndTheReadWithTheirReason)
{
  // With 5000 references to this entity the text would grow to 20 million characters, past the
  // bound of 16 million, from a file of about 19 KB.
  const QByteArray bigEntity(4000, 'x');
  // The letters FXSHRXW, read as a column number, give 2147483647, the largest signed 32-bit
  // integer, so one step more would overflow; forty Zs overflow 64 bits as well. A sheet's grid
  // ends at column 16384 and row 1048576, and the cases with row 1048577 and with 16385 cells are
  // one past it. The JSON texts with a NUL give their length, or they would end at it. The Chinese
  // letters stand in a literal of their own, so that the 3 after them is not taken into the hex
  // escape.
  const TCraftedCase cases[] = {
    {"elements nested 60,000 deep in a field", TImportType::XML, "deep.xml",
     "<list><r><f>" + Repeated("<a>", 60000) + Repeated("</a>", 60000) + "</f></r></list>",
     u"deep.xml: line 1, column "_s},
    {"an entity expanded past the bound", TImportType::XML, "laughs.xml",
     "<!DOCTYPE list [<!ENTITY e \"" + bigEntity + "\">]><list><r><f>" + Repeated("&e;", 5000) + "</f></r></list>",
     u"the entities expand to more than 16 million characters"_s},
    {"a \\u escape with a prefix", TImportType::JSON, "escape.json", R"([{"a": "\u0x1F"}])",
     u"escape.json: line 1, column 13: a \\u in a text needs four hexadecimal digits after it"_s},
    {"a raw NUL in a string", TImportType::JSON, "nul.json", QByteArray("[{\"a\": \"x\0y\"}]", 14),
     u"nul.json: line 1, column 11: a text holds a control character (U+0000)"_s},
    {"a NUL where a value belongs", TImportType::JSON, "nulvalue.json", QByteArray("[{\"a\": \0}]", 10),
     u"nulvalue.json: line 1, column 8: a value is missing here"_s},
    {"a column reference far past the grid", TImportType::Excel, "wide.xlsx",
     R"(<row r="1"><c r="FXSHRXW3"><v>1</v></c></row>)",
     u"the cell reference \"FXSHRXW3\" is not in the sheet's grid"_s},
    {"a reference that overflows a number", TImportType::Excel, "long.xlsx",
     "<row r=\"1\"><c r=\"" + Repeated("Z", 40) + "1\"><v>1</v></c></row>", u"is not in the sheet's grid"_s},
    {"letters that are not A to Z", TImportType::Excel, "letters.xlsx",
     "<row r=\"1\"><c r=\"\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80"
     "3\"><v>1</v></c></row>",
     u"the cell reference \"一一一3\" is not in the sheet's grid"_s},
    {"a row past the grid", TImportType::Excel, "tall.xlsx", R"(<row r="1"><c r="A1048577"><v>1</v></c></row>)",
     u"the cell reference \"A1048577\" is not in the sheet's grid"_s},
    {"more cells than columns without references", TImportType::Excel, "many.xlsx",
     "<row r=\"1\">" + Repeated("<c><v>1</v></c>", 16385) + "</row>", u"the row has more than 16384 columns"_s},
    {"an inline string nested 20,000 deep", TImportType::Excel, "nested.xlsx",
     "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>" + Repeated("<r>", 20000) + Repeated("</r>", 20000) +
       "</is></c></row>",
     u"nested.xlsx: xl/worksheets/sheet1.xml, line 1, column "_s},
  };
  for (const TCraftedCase& item : cases) {
    SCOPED_TRACE(item.Name);
    const QString path = FFolder.filePath(QString::fromLatin1(item.File));
    if (item.Type == TImportType::Excel)
      WriteZip(path, OneSheetParts(item.Bytes));
    else
      Write(QString::fromLatin1(item.File), item.Bytes);
    Engine::TImportReadOptions options;
    // This is the record tag of the XML cases: in both, the r element under list is the record.
    options.XmlRecordTag = u"r"_s;
    QString error;
    if (auto reader = Engine::OpenImportReader(item.Type, path, options, error))
      ReadAll(*reader, &error);
    EXPECT_TRUE(error.contains(item.Reason)) << error.toStdString();
    // The file's name must lead the message in all the cases, including those whose reason above
    // is only its later part.
    EXPECT_TRUE(error.startsWith(QString::fromLatin1(item.File) + u": "_s)) << error.toStdString();
  }
}

// A file nesting elements past the reader's bound of 256 levels is refused in words a user
// follows, at the line of the element one level too deep, whether the records or the record tags
// are read; never as XML that is not well-formed.
TEST_F(EngineImportReaders, XmlNestedPastTheBoundSaysSoAtItsLine)
{
  // One element per line: <list> on line 1, <r> on line 2, the 257th level on line 257.
  const QString path = Write(u"nested.xml"_s, "<list>\n<r>\n" + Repeated("<a>\n", 300) + Repeated("</a>", 300) +
                                                "\n</r>\n</list>\n");
  const QString expected = u"nested.xml: line 257, column 3: the file nests elements deeper than 256 levels"_s;
  Engine::TImportReadOptions options;
  options.XmlRecordTag = u"r"_s;
  EXPECT_EQ(OpenError(TImportType::XML, path, options), expected);
  QString error;
  EXPECT_EQ(Engine::PossibleXmlRecordTags(path, error), QStringList());
  EXPECT_EQ(error, expected);
}

TEST_F(EngineImportReaders, XmlNestingAndEntitiesWithinTheBoundsRead)
{
  // The elements go 203 levels deep: list, r, f and 200 times a, under the bound of 256. The
  // entity two is made of co twice, so it needs a second round of expansion, in which the &amp;
  // inside co becomes a plain &. The field g holds a character reference and a built-in entity,
  // which need no declaration.
  const QString path = Write(
    u"within.xml"_s, "<!DOCTYPE list [<!ENTITY co \"Example &amp; Co\"><!ENTITY two \"&co;/&co;\">]>"
                     "<list><r><f>" +
                       Repeated("<a>", 200) + "&two;" + Repeated("</a>", 200) + "</f><g>&#65;&lt;</g></r></list>");
  Engine::TImportReadOptions options;
  options.XmlRecordTag = u"r"_s;
  const auto reader = Open(TImportType::XML, path, options);
  ASSERT_TRUE(reader);
  EXPECT_EQ(ReadAll(*reader), QStringList{u"Example & Co/Example & Co|A<"_s});
}

TEST_F(EngineImportReaders, AWorkbookPartInflatingPastItsBoundIsRefusedByName)
{
  const QString path = FFolder.filePath(u"bomb.xlsx"_s);
  auto parts = OneSheetParts(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>id</t></is></c></row>)");
  // Blanks between tags are valid XML, so the size is all that is wrong with this part: 65 MiB
  // against a bound of 64. They deflate to very little, which means the size of the zip gives no
  // warning.
  parts.append({u"xl/styles.xml"_s, "<styleSheet>" + QByteArray(65 * 1024 * 1024, ' ') + "</styleSheet>"});
  WriteZip(path, parts);
  const QString error = OpenError(TImportType::Excel, path);
  EXPECT_TRUE(error.startsWith(u"bomb.xlsx: xl/styles.xml, line 1, column "_s)) << error.toStdString();
  EXPECT_TRUE(error.endsWith(u": the part inflates to more than 64 MB"_s)) << error.toStdString();
}

struct TLongTextCase {
  const char* Name;
  QByteArray Rows;
  // Empty means that the workbook gets no shared strings part at all.
  QByteArray SharedStrings;
  // Empty means that the workbook must read, and its one row is then compared.
  QString Error;
};

// A cell's text, a shared string and a row's texts in all are bounded, however the part spells
// them (one value, many runs, a value far past the bound that must not be held whole), and the
// refusal names the part and the cell or the shared string. A text at the bound reads whole.
TEST_F(EngineImportReaders, WorkbookTextsPastTheirBoundsAreRefusedByPlace)
{
  constexpr qsizetype Bound = 1024 * 1024;
  const QByteArray atBound(Bound, 'x');
  const QByteArray pastBound(Bound + 1, 'x');
  const QByteArray huge(64 * Bound, 'x');
  // The names stand in A and C, so the table has three fields and the unnamed B is the second. The
  // long value goes into C2, which is why the refusals name column 3 and the good row starts with
  // two nulls.
  const QByteArray header =
    R"(<row r="1"><c r="A1" t="inlineStr"><is><t>id</t></is></c><c r="C1" t="inlineStr"><is><t>c</t></is></c></row>)";
  const auto value = [&](const QByteArray& text) {
    return header + R"(<row r="2"><c r="C2" t="str"><v>)" + text + "</v></c></row>";
  };
  const QString sheet = u"texts.xlsx: xl/worksheets/sheet1.xml, "_s;
  const QString strings = u"texts.xlsx: xl/sharedStrings.xml, "_s;
  // Four runs of 256 KiB fill the bound of 1048576 exactly, so the fifth passes it. In the row's
  // case 16 texts of 1048576 characters make 16777216, still allowed, and the 17th is refused. A
  // row or cell without a reference takes the next place, hence row 2, column 1 for the many runs.
  // Shared strings count from 0, so the second is string 1.
  const TLongTextCase cases[] = {
    {"a value at the bound", value(atBound), {}, {}},
    {"a value one past the bound", value(pastBound), {},
     sheet + u"row 2, column 3: the cell's text is longer than 1048576 characters"_s},
    {"a value of 64 MB", value(huge), {},
     sheet + u"row 2, column 3: the cell's text is longer than 1048576 characters"_s},
    {"an inline string of many runs", header + R"(<row><c t="inlineStr"><is>)" +
       Repeated("<r><t>" + QByteArray(Bound / 4, 'x') + "</t></r>", 5) + "</is></c></row>", {},
     sheet + u"row 2, column 1: the cell's text is longer than 1048576 characters"_s},
    {"a row's values past the row's bound",
     header + "<row r=\"2\">" + Repeated("<c t=\"str\"><v>" + atBound + "</v></c>", 17) + "</row>", {},
     sheet + u"row 2, column 17: the row's texts are longer than 16777216 characters in all"_s},
    {"a shared string one past the bound", header, "<sst><si><t>a</t></si><si><t>" + pastBound + "</t></si></sst>",
     strings + u"shared string 1: the text is longer than 1048576 characters"_s},
    {"a shared string of many runs", header,
     "<sst><si>" + Repeated("<r><t>" + QByteArray(Bound / 4, 'x') + "</t></r>", 5) + "</si></sst>",
     strings + u"shared string 0: the text is longer than 1048576 characters"_s},
    {"a shared string of 64 MB", header, "<sst><si><t>" + huge + "</t></si></sst>",
     strings + u"shared string 0: the text is longer than 1048576 characters"_s},
  };
  for (const TLongTextCase& item : cases) {
    SCOPED_TRACE(item.Name);
    const QString path = FFolder.filePath(u"texts.xlsx"_s);
    QFile::remove(path);
    auto parts = OneSheetParts(item.Rows);
    if (!item.SharedStrings.isEmpty())
      parts.append({u"xl/sharedStrings.xml"_s, item.SharedStrings});
    WriteZip(path, parts);
    QString error;
    QStringList rows;
    if (auto reader = Engine::OpenImportReader(TImportType::Excel, path, {}, error))
      rows = ReadAll(*reader, &error);
    // The whole message is compared, and for the value at the bound it must be empty: neither the
    // open nor the read may have written a reason.
    EXPECT_EQ(error, item.Error);
    if (item.Error.isEmpty()) {
      EXPECT_EQ(rows, QStringList{u"<null>|<null>|"_s + QString::fromLatin1(atBound)});
    }
  }
}

// Shared strings are kept while the sheet is read: a part of many empty strings, small once
// deflated and within its own bound as XML, is refused by its place before the strings it keeps
// exhaust the memory.
TEST_F(EngineImportReaders, WorkbookSharedStringsPastTheirMemoryBoundAreRefusedByPlace)
{
  const QString path = FFolder.filePath(u"strings.xlsx"_s);
  auto parts = OneSheetParts(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)");
  // Eight million elements of 5 bytes are 40 MB of XML, within the 64 MB allowed for a part.
  // Shared out among them, 256 MB is about 33 bytes a string, so the refusal comes only if the
  // upkeep of a string is counted along with its text, which is empty here.
  parts.append({u"xl/sharedStrings.xml"_s, "<sst>" + Repeated("<si/>", 8 * 1000 * 1000) + "</sst>"});
  WriteZip(path, parts);
  EXPECT_LT(QFileInfo(path).size(), 1024 * 1024);
  const QString error = OpenError(TImportType::Excel, path);
  // The comparison stops before the string's number, which depends on how much the reader counts
  // for one string. The test does not fix it.
  EXPECT_TRUE(error.startsWith(u"strings.xlsx: xl/sharedStrings.xml, shared string "_s)) << error.toStdString();
  EXPECT_TRUE(error.endsWith(u": the workbook's shared strings take more than 256 MB of memory"_s))
    << error.toStdString();
}

// The address space the process holds now, in bytes; 0 when it cannot be read.
qint64 AddressSpaceBytes()
{
  QFile status(u"/proc/self/status"_s);
  if (!status.open(QIODevice::ReadOnly))
    return 0;
  // The line looks like "VmSize:   2048 kB": past the 7 characters of its name, the first word is
  // the number, which times 1024 gives 2097152 bytes.
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmSize:"))
      return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
  return 0;
}

// Opens the file under an address space of what the process holds and little more, as a machine
// short of memory gives it, and exits with 0 when the open ended in its error rather than in an
// exception, printing the error.
[[noreturn]] void OpenWithLittleMemory(const QString& path)
{
  constexpr qint64 Headroom = 128 * 1024 * 1024;
  // The bound is measured just before it is set, since it must lie above what the process already
  // holds. The hard limit is lowered along with the soft one and cannot be raised again without
  // privilege, so this must run in a process of its own.
  const rlim_t bound = rlim_t(AddressSpaceBytes() + Headroom);
  const rlimit limit{bound, bound};
  setrlimit(RLIMIT_AS, &limit);
  QString error;
  const bool opened = Engine::OpenImportReader(TImportType::Excel, path, {}, error) != nullptr;
  std::fprintf(stderr, "%s\n", error.toUtf8().constData());
  // The child leaves without destructors or exit handlers, which might need memory under the
  // limit. An exit code of 1 covers both an open that worked and a refusal that gave no reason.
  std::_Exit(opened || error.isEmpty() ? 1 : 0);
}

// A workbook whose many small shared strings need more memory than there is is refused with a
// message: the shortage ends the read, not the program.
TEST_F(EngineImportReaders, AReaderShortOfMemoryEndsWithAMessage)
{
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer reserves its shadow memory as address space";
#endif
  // In this style GoogleTest starts the test program anew for the child and runs the test again up
  // to the death test. The child therefore makes its own folder and workbook, and inherits no
  // threads or memory from the tests before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const QString path = FFolder.filePath(u"strings.xlsx"_s);
  auto parts = OneSheetParts(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)");
  // The headroom of 128 MiB comes to less than 27 bytes for each of the five million strings. Each
  // holds a character, so it needs a block of memory beyond the string object itself.
  parts.append({u"xl/sharedStrings.xml"_s, "<sst>" + Repeated("<si><t>x</t></si>", 5 * 1000 * 1000) + "</sst>"});
  WriteZip(path, parts);
  // The text is matched as a pattern against what the child printed to standard error. An
  // exception nobody caught would end the child by a signal, not with exit code 0, and fail the
  // test.
  EXPECT_EXIT(OpenWithLittleMemory(path), testing::ExitedWithCode(0),
              "strings.xlsx: reading the file needs more memory than is free");
}

TEST_F(EngineImportReaders, WorkbookRowsKeepTheirColumnsWhereverTheCellsStand)
{
  const QString path = FFolder.filePath(u"sparse.xlsx"_s);
  // B has no name and becomes F2. In row 2 the cell for C stands before the one for A, and each
  // must go where its reference says. The cells of row 3 have no references and fill the columns
  // from the left. XFD in row 4 is 24 * 676 + 6 * 26 + 4 = 16384, the grid's last column: a valid
  // reference, but outside this table, so only that row is bad.
  WriteZip(
    path,
    OneSheetParts(
      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c><c r="C1" t="inlineStr"><is><t>c</t></is></c></row>
<row r="2"><c r="C2"><v>3</v></c><c r="A2"><v>1</v></c></row>
<row r="3"><c><v>4</v></c><c><v>5</v></c></row>
<row r="4"><c r="XFD4"><v>9</v></c></row>)"));
  const auto reader = Open(TImportType::Excel, path);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->FieldNames(), (QStringList{u"a"_s, u"F2"_s, u"c"_s}));
  EXPECT_EQ(ReadAll(*reader), (QStringList{u"1|<null>|3"_s, u"4|5|<null>"_s,
                                           u"!the row has a value in column 16384, the table has 3 fields"_s}));
}

TEST_F(EngineImportReaders, DbaseHeadersThatClaimMoreThanTheFileHoldsAreRefused)
{
  const QString path = FFolder.filePath(u"claims.dbf"_s);
  DBFHandle dbf = DBFCreate(QFile::encodeName(path).constData());
  ASSERT_TRUE(dbf);
  DBFAddField(dbf, "NAME", FTString, 10, 0);
  for (int i = 0; i < 3; ++i)
    DBFWriteStringAttribute(dbf, i, 0, "row");
  DBFClose(dbf);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray whole = file.readAll();
  file.close();

  QByteArray claiming = whole;
  // A dBase header keeps its record count in bytes 4 to 7, lowest byte first. F0 FF FF 7F is
  // 0x7FFFFFF0, which is 2147483632. The reader has to hold this against the file's real length
  // instead of making room for so many records.
  claiming.replace(4, 4, QByteArray("\xF0\xFF\xFF\x7F", 4));
  EXPECT_EQ(OpenError(TImportType::DBase, Write(u"claims.dbf"_s, claiming)),
            u"claims.dbf: the table names 2147483632 records, the file holds 3"_s);
  // A record takes 11 bytes, a deletion mark and ten characters. Losing the last 8 bytes of the
  // file cuts into the third record, so only two whole ones are left.
  EXPECT_EQ(OpenError(TImportType::DBase, Write(u"cut.dbf"_s, whole.left(whole.size() - 8))),
            u"cut.dbf: the table names 3 records, the file holds 2"_s);
}

TEST_F(EngineImportReaders, ShiftJisLinesLongerThanAChunkDecodeWhole)
{
  // The header line takes 5 bytes and each character 2, so the first chunk of 262144 bytes ends
  // after 262139 bytes of the text. That number is odd: the lead byte 82 is the chunk's last and
  // its A0 opens the next. Chunks decoded each on its own would spoil the character there.
  const int characters = 300000;
  Engine::TImportReadOptions options;
  options.Text.CodePage = 932;
  const auto reader =
    Open(TImportType::CSV, Write(u"sjis.csv"_s, "name\n" + Repeated("\x82\xA0", characters) + "\n"), options);
  ASSERT_TRUE(reader);
  EXPECT_EQ(ReadAll(*reader), QStringList{QString(characters, QChar(u'あ'))});
}

struct TBoundaryCase {
  const char* Name;
  // What the row holds before and after the chunk's boundary.
  QByteArray Before;
  QByteArray After;
  // In these rows "<x>" stands for the filler, whose length depends on the case and is known only
  // in the loop.
  QStringList Rows;
};

// The reader takes the file 256 KiB at a time: a doubled quote, a CRLF, a closing quote or a
// delimiter cut by that boundary reads as if it were whole.
TEST_F(EngineImportReaders, DelimitedRowsCutAtTheChunkBoundaryReadWhole)
{
  const qsizetype boundary = 256 * 1024;
  const TBoundaryCase cases[] = {
    {"doubled quote", "1,\"", "\"\"end\"\n2,3\n", {u"1|<x>\"end"_s, u"2|3"_s}},
    {"CRLF", "1,", "\r\n2,3\r\n", {u"1|<x>"_s, u"2|3"_s}},
    {"closing quote", "1,\"", "\",2\n", {u"1|<x>|2"_s}},
    {"field start", "1,", ",\"q\"\n", {u"1|<x>|q"_s}},
  };
  for (const TBoundaryCase& item : cases) {
    SCOPED_TRACE(item.Name);
    // The filler makes up the rest of the chunk but one byte. In the first case the head has 9
    // bytes and the filler 262134, together 262143, so the first quote of the doubled pair is the
    // last byte of the chunk and the second opens the next one. A reader that decided on the quote
    // without the byte after it would close the value too early.
    const QByteArray head = "a,b,c\n" + item.Before;
    // After's first byte is the chunk's last.
    const QByteArray filler(boundary - 1 - head.size(), 'x');
    const QByteArray bytes = head + filler + item.After;
    const auto reader = Open(TImportType::CSV, Write(u"cut.csv"_s, bytes));
    ASSERT_TRUE(reader);
    QStringList expected;
    for (const QString& row : item.Rows)
      expected.append(QString(row).replace(u"<x>"_s, QString::fromLatin1(filler)));
    QStringList rows = ReadAll(*reader);
    // The table has three fields and several rows only two values, which the reader fills up with
    // null. The filling is taken off here so that the cases can list just the values they write.
    for (QString& row : rows)
      row.replace(u"|<null>"_s, QString());
    EXPECT_EQ(rows, expected);
  }
}

TEST_F(EngineImportReaders, AQuotedValueOpenPastItsBoundEndsTheRead)
{
  const QByteArray bytes = "a,b\n1,2\n3,\"" + QByteArray(64 * 1024 * 1024 + 16, 'x') + "\"\n";
  const auto reader = Open(TImportType::CSV, Write(u"open.csv"_s, bytes));
  ASSERT_TRUE(reader);
  QString error;
  EXPECT_EQ(ReadAll(*reader, &error), QStringList{u"1|2"_s});
  EXPECT_EQ(error, u"open.csv: line 3: a quoted value is not closed"_s);
}

} // namespace
