// Every import reader on seeded mutations of a small valid file of its format, made here: flipped
// and deleted bytes, repeated ranges, cuts and the format's own tokens dropped in. No mutation may
// crash the reader or hold it past a bound of time or memory, and each ends in records or in an
// error that says what is wrong. The seeds are fixed, so a failure repeats.
#include "import/EngineImportReaders.h"
#include "support/AccessDatabases.h"
#include "support/ParadoxTables.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <shapefil.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using Engine::TImportType;

namespace {

constexpr int MutationsPerFormat = 300;
// Each .xls file starts the reader process twice (its sheets, its rows).
constexpr int XlsMutations = 100;
// Some damaged Paradox tables hold pxlib in a loop until the reader process's bound of silence
// ends it.
constexpr int ParadoxMutations = 100;
// An MS Access database is many small structures that point at each other across pages; each of
// them is reached by some mutation only in a few thousand.
constexpr int AccessMutations = 2000;
// Generous for files of a few hundred bytes, even under the sanitizers: a reader that loops or
// goes quadratic on a mutation passes it by far.
constexpr qint64 MillisecondsPerFile = 10000;
// What reading one mutation may add to the resident memory of the test program, and what the
// import reader's own process may hold: tens of times what these files need, even under the address
// sanitizer (whose freed blocks wait in a quarantine before reuse), and far below what a length
// or count taken from a damaged file asks for.
constexpr qint64 MegabytesPerFile = 256;
// A mutation may repeat a row many times; the reader need not be followed past this.
constexpr int RecordsRead = 100000;

class TMutator {
public:
  TMutator(unsigned seed, QList<QByteArray> tokens) : FRandom(seed), FTokens(std::move(tokens)) {}

  QByteArray Mutate(QByteArray bytes)
  {
    const int operations = Pick(1, 4);
    for (int i = 0; i < operations && !bytes.isEmpty(); ++i) {
      const qsizetype at = Pick(0, int(bytes.size()) - 1);
      switch (Pick(0, 5)) {
      case 0:
        bytes[at] = char(Pick(0, 255));
        break;
      case 1:
        bytes.insert(at, FTokens.at(Pick(0, int(FTokens.size()) - 1)));
        break;
      case 2:
        bytes.remove(at, Pick(1, 16));
        break;
      case 3:
        bytes.insert(Pick(0, int(bytes.size())), bytes.mid(at, Pick(1, 64)).repeated(Pick(1, 64)));
        break;
      case 4:
        bytes.truncate(at);
        break;
      default:
        bytes[at] = char(bytes.at(at) ^ (1 << Pick(0, 7)));
        break;
      }
    }
    return bytes;
  }
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, qMax(low, high))(FRandom); }

private:
  std::mt19937 FRandom;
  QList<QByteArray> FTokens;
};

// A line "Name:   1234 kB" of /proc/self/status, in kilobytes.
qint64 StatusKilobytes(QByteArrayView name)
{
  QFile status(u"/proc/self/status"_s);
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(name))
      return line.mid(name.size()).trimmed().split(' ').first().toLongLong();
  return -1;
}

// The peak of the program's resident memory from its making on, above what was resident then:
// the kernel's high-water mark starts again from the present size, so each read is measured
// alone, whatever earlier reads and tests took. Resident memory, not address space, is what the
// sanitizers' build can be held to too: their shadow memory is reserved up front, and only what
// is used of it becomes resident.
class TResidentGrowth {
public:
  TResidentGrowth()
  {
    QFile reset(u"/proc/self/clear_refs"_s);
    FReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    FStart = StatusKilobytes("VmRSS:");
  }
  bool Measured() const { return FReset && FStart >= 0; }
  qint64 Megabytes() const { return (StatusKilobytes("VmHWM:") - FStart) / 1024; }

private:
  bool FReset = false;
  qint64 FStart = 0;
};

// The largest resident peak among the child processes waited for so far: the .xls and Paradox
// readers run in one.
qint64 ChildrenPeakMegabytes()
{
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss / 1024;
}

QByteArray FileBytes(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Opens the file as the import does and reads it through; the outcome must be records or a
// stated error, within the bounds of time and memory.
void ReadMutation(TImportType type, const QString& path, const Engine::TImportReadOptions& options, int mutation)
{
  SCOPED_TRACE(mutation);
  const qint64 childrenBefore = ChildrenPeakMegabytes();
  const TResidentGrowth growth;
  ASSERT_TRUE(growth.Measured()) << "the peak of resident memory cannot be measured here";
  QElapsedTimer clock;
  clock.start();
  // An error names the file first, as the import shows it.
  const QString named = QFileInfo(path).fileName() + u": "_s;
  QString error;
  const QStringList tables = Engine::ImportSourceTables(type, path, error);
  EXPECT_TRUE(!tables.isEmpty() || error.startsWith(named)) << error.toStdString();
  error.clear();
  if (auto reader = Engine::OpenImportReader(type, path, options, error)) {
    Engine::TImportRecord record;
    auto next = Engine::TImportTableReader::Record;
    for (int read = 0; read < RecordsRead && next == Engine::TImportTableReader::Record; ++read)
      next = reader->Next(record);
    if (next == Engine::TImportTableReader::Failed) {
      EXPECT_TRUE(reader->Error().startsWith(named)) << reader->Error().toStdString();
    }
  } else {
    EXPECT_TRUE(error.startsWith(named)) << error.toStdString();
  }
  EXPECT_LT(clock.elapsed(), MillisecondsPerFile) << FileBytes(path).toBase64().toStdString();
  EXPECT_LT(growth.Megabytes(), MegabytesPerFile) << FileBytes(path).toBase64().toStdString();
  // A child's peak shows only where it tops every child before it, and only where it tops the
  // test program's own peak: the reader is spawned sharing the test program's memory until it
  // starts, and the kernel counts that memory's high-water mark as the child's (under the address
  // sanitizer, several hundred megabytes of shadow and quarantine).
  const qint64 childrenAfter = ChildrenPeakMegabytes();
  if (childrenAfter > childrenBefore && childrenAfter > StatusKilobytes("VmHWM:") / 1024) {
    EXPECT_LT(childrenAfter, MegabytesPerFile) << FileBytes(path).toBase64().toStdString();
  }
}

// The measure the memory bound rests on sees memory taken after its start, and not what was
// taken and freed before it.
TEST(EngineImportFuzzMemory, TheGrowthCountsWhatIsTakenAfterTheStartOnly)
{
  constexpr qsizetype Taken = 96 * 1024 * 1024;
  std::vector<char> before(Taken, 'x');
  before = {};
  before.shrink_to_fit();
  const TResidentGrowth growth;
  ASSERT_TRUE(growth.Measured());
  EXPECT_LT(growth.Megabytes(), 32);
  const std::vector<char> after(Taken, 'y');
  EXPECT_GE(growth.Megabytes(), Taken / (1024 * 1024) - 8) << after.back();
}

struct TFormat {
  const char* Name;
  TImportType Type;
  const char* File;
  QByteArray Bytes;
  QList<QByteArray> Tokens;
  Engine::TImportReadOptions Options;
};

Engine::TImportReadOptions XmlOptions()
{
  Engine::TImportReadOptions options;
  options.XmlRecordTag = u"item"_s;
  options.IncludeTagAttributesAsFields = true;
  return options;
}

Engine::TImportReadOptions JsonOptions()
{
  Engine::TImportReadOptions options;
  options.JsonPath = u"data.rows"_s;
  return options;
}

Engine::TImportReadOptions FixedOptions()
{
  Engine::TImportReadOptions options;
  options.Text.FixedWidth = true;
  options.Text.BreakPositions = {3, 8};
  options.Text.CodePage = 932;
  return options;
}

class EngineImportFuzz : public testing::Test {
protected:
  void Fuzz(const TFormat& format, unsigned seed, int mutations = MutationsPerFormat)
  {
    SCOPED_TRACE(format.Name);
    TMutator mutator(seed, format.Tokens);
    const QString path = FFolder.filePath(QString::fromLatin1(format.File));
    for (int i = 0; i < mutations; ++i) {
      WriteFile(path, mutator.Mutate(format.Bytes));
      ReadMutation(format.Type, path, format.Options, i);
    }
  }

  QTemporaryDir FFolder;
};

TEST_F(EngineImportFuzz, TextJsonAndXmlReadersEndInRecordsOrAnError)
{
  const TFormat formats[] = {
    {"CSV",
     TImportType::CSV,
     "m.csv",
     "id,name,\"note\"\r\n1,Ann,\"say \"\"hi\"\"\"\n2,\"B\nob\",x\n3,\xC3\xBC,\n",
     {"\"", "\"\"", "\r", "\n", ",", "\xC3", "\xEF\xBB\xBF", QByteArray(1, '\0')},
     {}},
    {"fixed width in Shift-JIS",
     TImportType::Text,
     "m.txt",
     "001Ann  Rome\r\n002\x82\xA0\x82\xA2 Oslo\n003",
     {"\n", "\r", "\x82", "\x82\xA0", "\x81"},
     FixedOptions()},
    {"JSON",
     TImportType::JSON,
     "m.json",
     R"({"meta": {"v": [1, {"x": 2}]}, "data": {"rows": [{"a": 1, "b": "t\u00fc\n", "c": [1, {"d": null}]}, 7, {"a": -2.5e3, "e": true}]}})",
     {"{", "}", "[", "]", "\"", "\\u", "\\uD800", ",", ":", "\\", QByteArray(1, '\0'), "1e999", "[[[[[[[["},
     JsonOptions()},
    {"XML",
     TImportType::XML,
     "m.xml",
     R"(<?xml version="1.0"?><!DOCTYPE shop [<!ENTITY co "Example &amp; Co">]><shop><item id="1"><name>&co;</name><city>Rome</city></item><item id="2"><note>a <b>bold</b> <![CDATA[<x>]]> word</note></item></shop>)",
     {"<", ">", "</item>", "<item>", "&co;", "&", "<!ENTITY e \"&co;&co;&co;&co;\">", "<a><a><a><a>", "\"", "]]>"},
     XmlOptions()},
  };
  unsigned seed = 1;
  for (const TFormat& format : formats)
    Fuzz(format, seed++);
}

TEST_F(EngineImportFuzz, DbaseReaderEndsInRecordsOrAnError)
{
  const QString made = FFolder.filePath(u"made.dbf"_s);
  DBFHandle dbf = DBFCreateEx(QFile::encodeName(made).constData(), "LDID/87");
  ASSERT_TRUE(dbf);
  DBFAddField(dbf, "NAME", FTString, 12, 0);
  DBFAddField(dbf, "AGE", FTInteger, 5, 0);
  DBFAddField(dbf, "SCORE", FTDouble, 8, 2);
  DBFAddNativeFieldType(dbf, "BORN", 'D', 8, 0);
  for (int i = 0; i < 4; ++i) {
    DBFWriteStringAttribute(dbf, i, 0, "Ren\xE9");
    DBFWriteIntegerAttribute(dbf, i, 1, 40 + i);
    DBFWriteDoubleAttribute(dbf, i, 2, 3.25 * i);
    char born[] = "19800512";
    DBFWriteAttributeDirectly(dbf, i, 3, born);
  }
  DBFMarkRecordDeleted(dbf, 2, 1);
  DBFClose(dbf);
  Fuzz({"dBase",
        TImportType::DBase,
        "m.dbf",
        FileBytes(made),
        {QByteArray(4, '\xFF'), QByteArray(1, '\0'), "*", "\x0D", QByteArray(32, '\0')},
        {}},
       11);
}

// The parts of a small workbook; a mutation changes one of them (the XML the parts' readers
// meet) or, every fourth time, the zip's own bytes.
QList<std::pair<QString, QByteArray>> WorkbookParts()
{
  return {
    {u"xl/workbook.xml"_s,
     R"(<workbook xmlns:r="r"><workbookPr date1904="0"/><sheets><sheet name="Data" r:id="rId1"/></sheets></workbook>)"},
    {u"xl/_rels/workbook.xml.rels"_s,
     R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
    {u"xl/styles.xml"_s,
     R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>)"},
    {u"xl/sharedStrings.xml"_s,
     R"(<sst><si><t>id</t></si><si><r><t>na</t></r><r><t>me</t></r><rPh><t>x</t></rPh></si><si><t>Ann</t></si></sst>)"},
    {u"xl/worksheets/sheet1.xml"_s,
     R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>when</t></is></c></row>
<row r="2"><c r="A2"><v>1</v></c><c r="B2" t="s"><v>2</v></c><c r="C2" s="1"><v>45292.5</v></c></row><row r="3"><c><v>2</v></c><c t="b"><v>1</v></c><c r="E3" t="str"><v>x</v></c></row></sheetData></worksheet>)"},
  };
}

QByteArray ZipBytes(const QString& path, const QList<std::pair<QString, QByteArray>>& parts)
{
  {
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
      return {};
    for (const auto& [name, bytes] : parts) {
      QuaZipFile file(&zip);
      file.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
      file.write(bytes);
    }
  }
  return FileBytes(path);
}

TEST_F(EngineImportFuzz, WorkbookReaderEndsInRecordsOrAnError)
{
  TMutator mutator(21, {"<", ">", "<c r=\"XFD1\"><v>1</v></c>", "r=\"", "ZZZZ", "<is><is><is>", "</row>", "<row>", "&",
                        "<!DOCTYPE x [<!ENTITY e \"eeee\">]>", "&e;"});
  const QList<std::pair<QString, QByteArray>> parts = WorkbookParts();
  const QString path = FFolder.filePath(u"m.xlsx"_s);
  const QByteArray zip = ZipBytes(path, parts);
  ASSERT_FALSE(zip.isEmpty());
  for (int i = 0; i < MutationsPerFormat; ++i) {
    if (i % 4 == 3) {
      WriteFile(path, mutator.Mutate(zip));
    } else {
      auto mutated = parts;
      auto& part = mutated[mutator.Pick(0, int(parts.size()) - 1)].second;
      part = mutator.Mutate(part);
      QFile::remove(path);
      ZipBytes(path, mutated);
    }
    ReadMutation(TImportType::Excel, path, {}, i);
  }
}

TEST_F(EngineImportFuzz, LegacyWorkbookReaderEndsInRecordsOrAnError)
{
  QString python = QStandardPaths::findExecutable(u"python3"_s, {u"/usr/bin"_s});
  if (python.isEmpty())
    GTEST_SKIP() << "python3 is not installed";
  const QString made = FFolder.filePath(u"made.xls"_s);
  QProcess maker;
  maker.start(python, {u"-c"_s, uR"(import sys, datetime, xlwt
book = xlwt.Workbook()
sheet = book.add_sheet('Stock')
for r, row in enumerate([['item', 'count', 'since'], ['Bolt', 12, datetime.date(2021, 3, 4)], ['Nut', 3.5, 'x']]):
    for c, value in enumerate(row):
        sheet.write(r, c, value, xlwt.easyxf(num_format_str='YYYY-MM-DD') if isinstance(value, datetime.date) else xlwt.Style.default_style)
book.add_sheet('Empty')
book.save(sys.argv[1]))"_s,
                       made});
  ASSERT_TRUE(maker.waitForFinished(60000));
  if (maker.exitCode() != 0)
    GTEST_SKIP() << "python3-xlwt is not installed: " << maker.readAllStandardError().toStdString();
  Fuzz(
    {"xls", TImportType::Excel, "m.xls", FileBytes(made), {QByteArray(4, '\xFF'), QByteArray(8, '\0'), "\x09\x08"}, {}},
    31, XlsMutations);
}

TEST_F(EngineImportFuzz, ParadoxReaderEndsInRecordsOrAnError)
{
  const QString made = FFolder.filePath(u"made.db"_s);
  QList<QVariantList> records;
  for (int i = 0; i < 12; ++i)
    records.append({u"Ren\u00e9 %1"_s.arg(i), i - 3, 70000 + i, 3.25 * i, QDate(1980, 5, 1 + i), i % 2 == 0});
  records.append({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
  ASSERT_TRUE(WriteParadoxTable(made,
                                {{"NAME", pxfAlpha, 20},
                                 {"AGE", pxfShort, 2},
                                 {"VISITS", pxfLong, 4},
                                 {"SCORE", pxfNumber, 8},
                                 {"BORN", pxfDate, 4},
                                 {"ACTIVE", pxfLogical, 1}},
                                records));
  Fuzz({"Paradox",
        TImportType::Paradox,
        "m.db",
        FileBytes(made),
        {QByteArray(4, '\xFF'), QByteArray(2, '\0'), QByteArray(8, '\0'), "\x01\x00", "\x00\x08"},
        {}},
       41, ParadoxMutations);
}

// The places in a database of the generator's layout where a page number, a length or a count
// lies: the definitions' counts and map pointers, each column's entry and name length, the data
// pages' row counts and offsets, and in each row its column count and the offsets at its end.
struct TAccessFields {
  QList<int> Pages;
  QList<int> Lengths;
  QList<int> Counts;
};

int Word(const QByteArray& bytes, int at) { return quint8(bytes.at(at)) | quint8(bytes.at(at + 1)) << 8; }

TAccessFields AccessFields(const QByteArray& bytes)
{
  using namespace AccessDatabases;
  TAccessFields fields;
  for (const int definition : {CatalogPage, TablePage}) {
    const int base = definition * PageSize;
    fields.Counts << base + RowCountOffset << base + 41 << base + 43 << base + 45;
    fields.Pages << base + 4 << base + 55 << base + 59;
    fields.Lengths << base + 8;
    const int columns = Word(bytes, base + 45);
    for (int i = 0; i < columns; ++i)
      fields.Lengths << base + 63 + 25 * i + 5 << base + 63 + 25 * i + 7 << base + 63 + 25 * i + 21
                     << base + 63 + 25 * i + 23;
    fields.Lengths << base + 63 + 25 * columns;
  }
  for (const int data : {1, CatalogRowsPage, FirstRowsPage}) {
    const int base = data * PageSize;
    fields.Pages << base + 4;
    fields.Counts << base + 12;
    int end = PageSize;
    for (int row = 0; row < Word(bytes, base + 12); ++row) {
      const int start = Word(bytes, base + 14 + 2 * row);
      fields.Lengths << base + 14 + 2 * row << base + start;
      for (int back = 2; back <= 8 && end - back > start; back += 2)
        fields.Lengths << base + end - back - 1;
      end = start;
    }
  }
  // The usage maps' first page, and the catalog row's definition page number (its first column).
  fields.Pages << PageSize + PageSize - 69 + 1 << PageSize + PageSize - 138 + 1
               << CatalogRowsPage * PageSize + Word(bytes, CatalogRowsPage * PageSize + 14) + 2;
  return fields;
}

// A lie in a 16- or 32-bit field: a neighbour of the truth, nothing, everything or anything.
void Lie(QByteArray& bytes, int at, int width, TMutator& mutator, int largest)
{
  if (at + width > bytes.size())
    return;
  qint64 value = 0;
  switch (mutator.Pick(0, 4)) {
  case 0:
    value = Word(bytes, at) + mutator.Pick(-2, 2);
    break;
  case 1:
    value = mutator.Pick(0, largest);
    break;
  case 2:
    value = 0xFFFFFFFF;
    break;
  case 3:
    value = 0;
    break;
  default:
    value = mutator.Pick(0, 0x7FFFFFFF);
    break;
  }
  for (int i = 0; i < width; ++i)
    bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

QByteArray MutateAccess(const QByteArray& made, const TAccessFields& fields, TMutator& mutator)
{
  using AccessDatabases::PageSize;
  QByteArray bytes = made;
  const int operations = mutator.Pick(1, 3);
  for (int i = 0; i < operations && !bytes.isEmpty(); ++i) {
    switch (mutator.Pick(0, 6)) {
    case 0:
      Lie(bytes, fields.Pages.at(mutator.Pick(0, int(fields.Pages.size()) - 1)), 4, mutator, 12);
      break;
    case 1:
      Lie(bytes, fields.Lengths.at(mutator.Pick(0, int(fields.Lengths.size()) - 1)), 2, mutator, 2 * PageSize);
      break;
    case 2:
      Lie(bytes, fields.Counts.at(mutator.Pick(0, int(fields.Counts.size()) - 1)), mutator.Pick(0, 1) ? 2 : 4, mutator,
          300);
      break;
    case 3:
      // A cut at a page's end (a page missing) or inside one.
      bytes.truncate(mutator.Pick(0, 1) ? PageSize * mutator.Pick(1, int(bytes.size() / PageSize))
                                        : mutator.Pick(0, int(bytes.size())));
      break;
    case 4: {
      const int at = mutator.Pick(0, int(bytes.size()) - 1);
      bytes[at] = char(bytes.at(at) ^ (1 << mutator.Pick(0, 7)));
      break;
    }
    default:
      bytes = mutator.Mutate(bytes);
      break;
    }
  }
  return bytes;
}

TEST_F(EngineImportFuzz, AccessReaderEndsInRecordsOrAnError)
{
  using namespace AccessDatabases;
  QList<QVariantList> rows;
  for (int i = 0; i < 8; ++i)
    rows.append({u"Ren\u00e9 %1"_s.arg(i), 70000 + i, i - 3, 3.25 * i, QDateTime(QDate(1980, 5, 1 + i), QTime(i, 30)),
                 i % 2 == 0});
  rows.append({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), false});
  const QByteArray made = Database(u"People"_s,
                                   {{u"Name"_s, Text},
                                    {u"Visits"_s, LongInteger},
                                    {u"Age"_s, Integer},
                                    {u"Score"_s, Double},
                                    {u"Born"_s, DateTime},
                                    {u"Active"_s, Boolean}},
                                   rows);
  const TAccessFields fields = AccessFields(made);
  TMutator mutator(51, {QByteArray(4, '\xFF'), QByteArray(2, '\0'), QByteArray(4, '\0'), "\x01\x01", "\x02\x01"});
  const QString path = FFolder.filePath(u"m.mdb"_s);
  for (int i = 0; i < AccessMutations; ++i) {
    WriteFile(path, MutateAccess(made, fields, mutator));
    ReadMutation(TImportType::MSAccessDatabase, path, {}, i);
  }
}

} // namespace
