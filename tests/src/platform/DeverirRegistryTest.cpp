/*
 * Checks the registry, a tree of keys with typed values kept in one file per root, through its
 * public calls and through the bytes it leaves on disk. Most cases act through TDeverirRegistry
 * and then look twice: once through the same or a second registry object, and once by parsing the
 * file afresh, so that a change held only in memory is noticed. Separate processes stand in for a
 * second running program where locking, killed writers and grouped updates are tested. The parser
 * gets its own table of documents, and failures to save are followed through the signal and the
 * list that TSettingsSaveFailures offers.
 */
#include "platform/DeverirRegistry.h"
#include "platform/DeverirRegistryStore.h"
#include "core/DeverirOptions.h"

#include "src/platform/ScopedEnvironment.h"
#include "src/platform/TemporaryRegistry.h"
#include "support/Waiting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Members are built in the order they are declared, so the temporary registry stands before FReg
// exists and goes away after it. Swapping the two would let FReg outlive the store it works on.
class DeverirRegistryTest : public testing::Test {
protected:
  TTemporaryRegistry FRegistry;
  TDeverirRegistry FReg;

  // What a fresh start of the program would find: the file parsed on its own.
  TRegKey Reloaded() const
  {
    // A file that does not parse is recorded as a failure and yields an empty root, so callers
    // must still test what Find returns before using it. EXPECT is used because gtest's ASSERT
    // macros return without a value and do not compile here.
    const std::optional<TRegKey> root = ParseRegistry(FRegistry.UserFileBytes());
    EXPECT_TRUE(root.has_value());
    return root.value_or(TRegKey{});
  }
};

// Starts the second writer (a fresh process of its own) on the same store.
std::unique_ptr<QProcess> StartWriter(const QStringList& arguments)
{
  // The helper program must lie beside the test executable. Only its start is awaited, not its
  // first write, so a test that depends on its progress has to poll or wait itself. Destroying the
  // QProcess kills a writer still running.
  auto writer = std::make_unique<QProcess>();
  writer->setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(u"deverir-registry-writer"_s));
  writer->setArguments(arguments);
  writer->start();
  EXPECT_TRUE(writer->waitForStarted(30000));
  return writer;
}

// False covers a wait that times out after 60 seconds, a crash and a non-zero exit code. The exit
// status is checked before the code because the code means nothing after a crash.
bool FinishedWell(QProcess& writer)
{
  return writer.waitForFinished(60000) && writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0;
}

// One value of each type, written and then read back with each of the four readers.
struct TTypedValue {
  // Becomes part of the test's name, so it must be unique within the table and hold only letters,
  // digits and underscores.
  const char* Label;
  TRegDataType Type;
  // Must store under the name "Value", which the test body reads back, and returns whether the
  // write succeeded.
  std::function<bool(TDeverirRegistry&)> Write;
  TRegData Expected;
};

// gtest finds this by argument lookup and prints the label for a failing parameter instead of the
// struct's raw bytes.
void PrintTo(const TTypedValue& c, std::ostream* out) { *out << c.Label; }

// An engaged result means the reader for that type accepted the value, even if it is empty or
// zero. A refusal and the type None both come back as nullopt, so the caller can tell an empty
// text from no text.
std::optional<TRegData> ReadAs(const TDeverirRegistry& reg, TRegDataType type, const QString& name)
{
  switch (type) {
  case TRegDataType::Sz:
    if (auto v = reg.ReadString(name))
      return *v;
    break;
  case TRegDataType::Binary:
    if (auto v = reg.ReadBinary(name))
      return *v;
    break;
  case TRegDataType::Dword:
    if (auto v = reg.ReadDword(name))
      return *v;
    break;
  case TRegDataType::Qword:
    if (auto v = reg.ReadQword(name))
      return *v;
    break;
  case TRegDataType::None:
    break;
  }
  return std::nullopt;
}

class RegistryValueTypes : public DeverirRegistryTest, public testing::WithParamInterface<TTypedValue> {};

// For the Dword case, ReadDword must return 4294967295 while the text, binary and Qword readers
// return nothing: a stored Dword is not widened to a Qword. DwordZero, EmptyText and EmptyBinary
// show that an empty value still counts as present.
TEST_P(RegistryValueTypes, RoundTripAndReadOnlyAsTheirOwnType)
{
  const TTypedValue& c = GetParam();
  ASSERT_TRUE(FReg.OpenKey(ProductKey, true));
  ASSERT_TRUE(c.Write(FReg));

  EXPECT_EQ(FReg.GetDataType(u"Value"_s), c.Type);
  for (TRegDataType type : {TRegDataType::Sz, TRegDataType::Binary, TRegDataType::Dword, TRegDataType::Qword}) {
    const std::optional<TRegData> read = ReadAs(FReg, type, u"Value"_s);
    if (type == c.Type)
      EXPECT_EQ(read, c.Expected);
    else
      EXPECT_FALSE(read.has_value()) << "read as type " << static_cast<int>(type);
  }
  // The same value is looked up in the parsed file, since the readers above could be answered from
  // memory.
  const TRegKey root = Reloaded();
  const TRegKey* key = root.Find(ProductKey.split(u'\\'));
  ASSERT_NE(key, nullptr);
  ASSERT_NE(key->Value(u"Value"_s), nullptr);
  EXPECT_EQ(key->Value(u"Value"_s)->Data, c.Expected);
}

// The numbers are the largest and smallest of their width, and the text carries quotes, a
// backslash, a line break and non-ASCII letters that the file format has to escape or encode. The
// binary data begins with a zero byte, so its length of 3 is given; without it QByteArray would
// stop at that byte and be empty.
INSTANTIATE_TEST_SUITE_P(
  Types, RegistryValueTypes,
  testing::Values(
    TTypedValue{"Dword", TRegDataType::Dword, [](TDeverirRegistry& r) { return r.WriteDword(u"Value"_s, 0xFFFFFFFFu); },
                TRegData(uint32_t(0xFFFFFFFFu))},
    TTypedValue{"DwordZero", TRegDataType::Dword, [](TDeverirRegistry& r) { return r.WriteDword(u"Value"_s, 0); },
                TRegData(uint32_t(0))},
    TTypedValue{"Qword", TRegDataType::Qword,
                [](TDeverirRegistry& r) { return r.WriteQword(u"Value"_s, 0xFFFFFFFFFFFFFFFFull); },
                TRegData(uint64_t(0xFFFFFFFFFFFFFFFFull))},
    TTypedValue{"Text", TRegDataType::Sz,
                [](TDeverirRegistry& r) { return r.WriteString(u"Value"_s, u"a \"b\" \\c\nd \u00e9\u65e5"_s); },
                TRegData(u"a \"b\" \\c\nd \u00e9\u65e5"_s)},
    TTypedValue{"EmptyText", TRegDataType::Sz, [](TDeverirRegistry& r) { return r.WriteString(u"Value"_s, QString()); },
                TRegData(QString())},
    TTypedValue{"Binary", TRegDataType::Binary,
                [](TDeverirRegistry& r) { return r.WriteBinary(u"Value"_s, QByteArray("\0\x01\xFF", 3)); },
                TRegData(QByteArray("\0\x01\xFF", 3))},
    TTypedValue{"EmptyBinary", TRegDataType::Binary,
                [](TDeverirRegistry& r) { return r.WriteBinary(u"Value"_s, QByteArray()); }, TRegData(QByteArray())}),
  [](const auto& info) { return std::string(info.param.Label); });

// Documents a hand-edited file may hold: only a whole, valid store is taken.
struct TRegistryFileCase {
  const char* Label;
  QByteArray Document;
  bool Valid;
};

// Keeps whole documents out of gtest's parameter output.
void PrintTo(const TRegistryFileCase& c, std::ostream* out) { *out << c.Label; }

class RegistryFileParsing : public testing::TestWithParam<TRegistryFileCase> {};

TEST_P(RegistryFileParsing, TakesOnlyAWholeValidStore)
{
  EXPECT_EQ(ParseRegistry(GetParam().Document).has_value(), GetParam().Valid);
}

// Splices the two JSON arrays in unchecked, so a case can put malformed entries in an otherwise
// valid store. With "[]" alone the result is {"Version": 1, "Root": {"Values": [], "Keys": []}}.
QByteArray StoreWith(const QByteArray& values, const QByteArray& keys = "[]")
{
  return R"({"Version": 1, "Root": {"Values": )" + values + R"(, "Keys": )" + keys + "}}";
}

// Each rejected case breaks one rule. Dwords end at 4294967295, so 4294967296 fails; Qwords must
// be written as text; hex digits may mix case but must come in pairs. Names that differ only in
// case, such as x and X, count as duplicates. A value may have an empty name, but a key needs a
// name, and one without a backslash: the raw string's a\\b is a\b once JSON is decoded. Truncated
// loses just the two closing braces.
INSTANTIATE_TEST_SUITE_P(
  Documents, RegistryFileParsing,
  testing::Values(
    TRegistryFileCase{"Empty", StoreWith("[]"), true},
    TRegistryFileCase{"AllTypes", StoreWith(R"([{"Name": "", "Type": "REG_SZ", "Data": "x"},
                            {"Name": "b", "Type": "REG_BINARY", "Data": "00fF"},
                            {"Name": "d", "Type": "REG_DWORD", "Data": 4294967295},
                            {"Name": "q", "Type": "REG_QWORD", "Data": "18446744073709551615"}])"),
                      true},
    TRegistryFileCase{"Truncated", StoreWith("[]").chopped(2), false},
    TRegistryFileCase{"OtherVersion", R"({"Version": 2, "Root": {"Values": [], "Keys": []}})", false},
    TRegistryFileCase{"DwordTooLarge", StoreWith(R"([{"Name": "d", "Type": "REG_DWORD", "Data": 4294967296}])"), false},
    TRegistryFileCase{"DwordFraction", StoreWith(R"([{"Name": "d", "Type": "REG_DWORD", "Data": 1.5}])"), false},
    TRegistryFileCase{"QwordAsNumber", StoreWith(R"([{"Name": "q", "Type": "REG_QWORD", "Data": 1}])"), false},
    TRegistryFileCase{"BinaryOddLength", StoreWith(R"([{"Name": "b", "Type": "REG_BINARY", "Data": "abc"}])"), false},
    TRegistryFileCase{"BinaryNotHex", StoreWith(R"([{"Name": "b", "Type": "REG_BINARY", "Data": "zz"}])"), false},
    TRegistryFileCase{"UnknownType", StoreWith(R"([{"Name": "x", "Type": "REG_EXPAND_SZ", "Data": "x"}])"), false},
    TRegistryFileCase{
      "SameValueTwice",
      StoreWith(R"([{"Name": "x", "Type": "REG_SZ", "Data": ""}, {"Name": "X", "Type": "REG_SZ", "Data": ""}])"),
      false},
    TRegistryFileCase{
      "SameKeyTwice",
      StoreWith("[]", R"([{"Name": "k", "Values": [], "Keys": []}, {"Name": "K", "Values": [], "Keys": []}])"), false},
    TRegistryFileCase{"KeyNameWithDelimiter", StoreWith("[]", R"([{"Name": "a\\b", "Values": [], "Keys": []}])"),
                      false},
    TRegistryFileCase{"KeyWithoutName", StoreWith("[]", R"([{"Values": [], "Keys": []}])"), false}),
  [](const auto& info) { return std::string(info.param.Label); });

// The second write replaces data and type together. The old Dword must not remain readable beside
// the text, and the name is listed once.
TEST_F(DeverirRegistryTest, RewritingAValueChangesItsType)
{
  ASSERT_TRUE(FReg.OpenKey(ProductKey, true));
  ASSERT_TRUE(FReg.WriteDword(u"Theme"_s, 1));
  ASSERT_TRUE(FReg.WriteString(u"Theme"_s, u"themeDark"_s));

  EXPECT_FALSE(FReg.ReadDword(u"Theme"_s).has_value());
  EXPECT_EQ(FReg.ReadString(u"Theme"_s), u"themeDark"_s);
  EXPECT_EQ(FReg.GetValueNames(), QStringList{u"Theme"_s});
}

// Writing GRIDZOOM updates the existing GridZoom, so 120 is read back under any spelling while the
// listing keeps the first one.
TEST_F(DeverirRegistryTest, NamesIgnoreLetterCaseAndKeepTheFirstCase)
{
  ASSERT_TRUE(FReg.OpenKey(ProductKey, true));
  ASSERT_TRUE(FReg.WriteDword(u"GridZoom"_s, 100));
  ASSERT_TRUE(FReg.WriteDword(u"GRIDZOOM"_s, 120));
  EXPECT_EQ(FReg.ReadDword(u"gridzoom"_s), 120u);
  EXPECT_EQ(FReg.GetValueNames(), QStringList{u"GridZoom"_s});

  TDeverirRegistry other;
  // Opening with leave to create must find the existing key despite the other letter case. The
  // single name listed under \software below shows that no second branch was made.
  EXPECT_TRUE(other.OpenKey(u"SOFTWARE\\ambervale\\deverirorvanta"_s, true));
  EXPECT_TRUE(other.ValueExists(u"gridZoom"_s));
  EXPECT_TRUE(other.OpenKey(u"\\software"_s, false));
  EXPECT_EQ(other.GetKeyNames(), QStringList{u"Ambervale"_s});
  EXPECT_TRUE(other.KeyExists(u"AMBERVALE\\DEVERIRORVANTA"_s));
}

TEST_F(DeverirRegistryTest, KeyPathsAreRelativeToTheOpenKeyUnlessRooted)
{
  ASSERT_TRUE(FReg.OpenKey(u"Software"_s, true));
  // A doubled or trailing delimiter adds no empty key name, and without a leading one the path
  // continues from Software.
  ASSERT_TRUE(FReg.OpenKey(u"Ambervale\\\\Deverir\\"_s, true));
  EXPECT_EQ(FReg.CurrentPath(), u"Software\\Ambervale\\Deverir"_s);
  ASSERT_TRUE(FReg.OpenKey(u"\\Other"_s, true));
  EXPECT_EQ(FReg.CurrentPath(), u"Other"_s);
  // A failed open leaves the current key as it was, so later calls still act on Other.
  EXPECT_FALSE(FReg.OpenKey(u"Missing"_s, false));
  EXPECT_EQ(FReg.CurrentPath(), u"Other"_s);
  // With no key open, names are listed from the root.
  FReg.CloseKey();
  EXPECT_EQ(FReg.GetKeyNames(), (QStringList{u"Other"_s, u"Software"_s}));
}

// Keys come back sorted whatever order they were created in, while values keep the order of their
// first write, with the unnamed value in its place between the two others.
TEST_F(DeverirRegistryTest, EnumeratesKeysAlphabeticallyAndValuesInCreationOrder)
{
  ASSERT_TRUE(FReg.OpenKey(ProductKey, true));
  for (const QString& key : {u"zeta"_s, u"Alpha"_s, u"beta"_s})
    ASSERT_TRUE(FReg.CreateKey(key));
  for (const QString& value : {u"Zoom"_s, u""_s, u"Alpha"_s})
    ASSERT_TRUE(FReg.WriteString(value, value + u"!"_s));

  EXPECT_EQ(FReg.GetKeyNames(), (QStringList{u"Alpha"_s, u"beta"_s, u"zeta"_s}));
  EXPECT_EQ(FReg.GetValueNames(), (QStringList{u"Zoom"_s, u""_s, u"Alpha"_s}));
  // A null QString names the same value as an empty one; its text is the empty name plus "!".
  EXPECT_EQ(FReg.ReadString(QString()), u"!"_s);
  EXPECT_TRUE(FReg.HasSubKeys());
  ASSERT_TRUE(FReg.OpenKey(u"Alpha"_s, false));
  EXPECT_FALSE(FReg.HasSubKeys());
  EXPECT_TRUE(FReg.GetValueNames().isEmpty());
}

// A key with neither values nor subkeys must still be written out, or it would be gone at the next
// start.
TEST_F(DeverirRegistryTest, EmptyKeysSurviveInTheFile)
{
  ASSERT_TRUE(FReg.CreateKey(ProductKey + u"\\CustomColors"_s));

  const TRegKey root = Reloaded();
  const TRegKey* key = root.Find((ProductKey + u"\\CustomColors"_s).split(u'\\'));
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->Values.empty());
  EXPECT_TRUE(key->SubKeys.empty());
}

TEST_F(DeverirRegistryTest, DeletingAKeyTakesEverythingBelowIt)
{
  ASSERT_TRUE(FReg.OpenKey(ProductKey + u"\\AIAssistant\\Config1"_s, true));
  ASSERT_TRUE(FReg.WriteString(u"Name"_s, u"one"_s));
  // ProductKey has no leading delimiter, so without closing first it would be looked up below
  // Config1.
  FReg.CloseKey();
  ASSERT_TRUE(FReg.OpenKey(ProductKey, false));
  ASSERT_TRUE(FReg.WriteDword(u"Kept"_s, 1));

  EXPECT_TRUE(FReg.DeleteKey(u"aiassistant"_s));
  EXPECT_FALSE(FReg.KeyExists(u"AIAssistant"_s));
  EXPECT_FALSE(FReg.KeyExists(u"AIAssistant\\Config1"_s));
  EXPECT_EQ(FReg.ReadDword(u"Kept"_s), 1u);
  // Deleting what is already gone reports false, and so does an attempt to delete the root itself.
  EXPECT_FALSE(FReg.DeleteKey(u"AIAssistant"_s));
  EXPECT_FALSE(FReg.DeleteKey(u"\\"_s));

  EXPECT_TRUE(FReg.DeleteValue(u"KEPT"_s));
  EXPECT_FALSE(FReg.ValueExists(u"Kept"_s));
  EXPECT_FALSE(FReg.DeleteValue(u"Kept"_s));
}

// FReg keeps its key open while another object removes the tree above it. The write must fail
// rather than bring the deleted path back, which the last check confirms.
TEST_F(DeverirRegistryTest, AKeyDeletedWhileOpenTakesNoWrites)
{
  ASSERT_TRUE(FReg.OpenKey(ProductKey, true));
  TDeverirRegistry other;
  ASSERT_TRUE(other.DeleteKey(u"Software"_s));

  EXPECT_FALSE(FReg.WriteDword(u"GridZoom"_s, 100));
  EXPECT_FALSE(FReg.ValueExists(u"GridZoom"_s));
  EXPECT_FALSE(other.KeyExists(u"Software"_s));
}

// Every call here only looks things up, and a missing key, name or type gives false, an empty
// list, None or nullopt. The last check proves that none of them created the file.
TEST_F(DeverirRegistryTest, AnEmptyStoreReadsNothingAndReadingWritesNothing)
{
  EXPECT_FALSE(FReg.OpenKeyReadOnly(ProductKey));
  EXPECT_FALSE(FReg.OpenKey(ProductKey, false));
  EXPECT_FALSE(FReg.KeyExists(u"Software"_s));
  EXPECT_TRUE(FReg.GetKeyNames().isEmpty());
  EXPECT_TRUE(FReg.GetValueNames().isEmpty());
  EXPECT_EQ(FReg.GetDataType(u"DeverirTheme"_s), TRegDataType::None);
  EXPECT_FALSE(FReg.ReadString(u"DeverirTheme"_s).has_value());
  EXPECT_FALSE(QFileInfo::exists(FRegistry.UserFile()));
}

TEST_F(DeverirRegistryTest, AReadOnlyKeyRefusesWrites)
{
  ASSERT_TRUE(FReg.OpenKey(ProductKey, true));
  ASSERT_TRUE(FReg.WriteDword(u"GridZoom"_s, 100));
  // The leading delimiter is needed because ProductKey is already open and would otherwise be
  // searched for below itself.
  ASSERT_TRUE(FReg.OpenKeyReadOnly(u"\\"_s + ProductKey));

  EXPECT_EQ(FReg.ReadDword(u"GridZoom"_s), 100u);
  EXPECT_FALSE(FReg.WriteDword(u"GridZoom"_s, 120));
  EXPECT_FALSE(FReg.DeleteValue(u"GridZoom"_s));
  EXPECT_FALSE(FReg.CreateKey(u"Sub"_s));
  // The refusal holds for the registry object as a whole, so a rooted path outside the open key is
  // turned down too.
  EXPECT_FALSE(FReg.DeleteKey(u"\\Software"_s));
  EXPECT_EQ(FReg.ReadDword(u"GridZoom"_s), 100u);
}

TEST_F(DeverirRegistryTest, TheLocalMachineStoreIsReadOnlyAndApart)
{
  TRegKey machine;
  // The machine file is built as a tree and serialized by hand, since the registry refuses to
  // write to that root.
  machine.Create(ProductKey.split(u'\\')).SetValue(u"AIAssistantAllowed"_s, uint32_t(0));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(FRegistry.MachineFile()).path()));
  QFile file(FRegistry.MachineFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(SerializeRegistry(machine));
  file.close();
  ASSERT_TRUE(FReg.OpenKey(ProductKey, true));
  ASSERT_TRUE(FReg.WriteDword(u"UserOnly"_s, 1));

  TDeverirRegistry reg(TRegRoot::LocalMachine);
  EXPECT_EQ(TDeverirRegistry::FileName(TRegRoot::LocalMachine), FRegistry.MachineFile());
  // Leave to create does no harm on a key that exists, as nothing has to be written; the same flag
  // on the missing New key below fails.
  ASSERT_TRUE(reg.OpenKey(ProductKey, true));
  EXPECT_EQ(reg.ReadDword(u"AIAssistantAllowed"_s), 0u);
  EXPECT_FALSE(reg.ValueExists(u"UserOnly"_s));
  EXPECT_FALSE(reg.WriteDword(u"AIAssistantAllowed"_s, 1));
  EXPECT_FALSE(reg.OpenKey(ProductKey + u"\\New"_s, true));
  EXPECT_FALSE(reg.DeleteKey(u"\\Software"_s));
  EXPECT_EQ(reg.ReadDword(u"AIAssistantAllowed"_s), 0u);
}

TEST_F(DeverirRegistryTest, TheFileIsTheOwnersOnly)
{
  ASSERT_TRUE(FReg.CreateKey(ProductKey));
  // Qt reports the owner's rights and the current user's rights as separate flags, so both sets
  // are expected. The exact comparison also rules out execute rights and any access for group or
  // others.
  EXPECT_EQ(QFileInfo(FRegistry.UserFile()).permissions(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
  // So is its folder, which also holds the key that enciphers stored secrets.
  EXPECT_EQ(QFileInfo(QFileInfo(FRegistry.UserFile()).path()).permissions() &
              (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
            QFileDevice::Permissions());
}

TEST_F(DeverirRegistryTest, ReadsSeeAVersionAnotherWriterSaved)
{
  ASSERT_TRUE(FReg.OpenKey(ProductKey, true));
  ASSERT_TRUE(FReg.WriteDword(u"GridZoom"_s, 100));
  TRegKey root = Reloaded();
  root.Create(ProductKey.split(u'\\')).SetValue(u"GridZoom"_s, uint32_t(150));
  // The new version is written beside the store and renamed over it, so a reader meets either the
  // old file or the new one, not a half-written one. The POSIX rename is called because
  // QFile::rename refuses to replace an existing file.
  QFile file(FRegistry.UserFile() + u".new"_s);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(SerializeRegistry(root));
  file.close();
  ASSERT_EQ(
    ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(FRegistry.UserFile()).constData()), 0);

  // FReg has neither reopened its key nor written since, so the read itself must notice the
  // replaced file: 150, not the 100 it saved.
  EXPECT_EQ(FReg.ReadDword(u"GridZoom"_s), 150u);
}

TEST_F(DeverirRegistryTest, AnUnreadableFileReadsEmptyAndIsNeverOverwritten)
{
  ASSERT_TRUE(QDir().mkpath(QFileInfo(FRegistry.UserFile()).path()));
  // This is valid JSON, but a Dword given as the text "one" makes the whole store unacceptable, so
  // even the lookup of X finds nothing.
  const QByteArray damaged =
    R"({"Version": 1, "Root": {"Values": [{"Name": "X", "Type": "REG_DWORD", "Data": "one"}], "Keys": []}})";
  QFile file(FRegistry.UserFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(damaged);
  file.close();

  EXPECT_FALSE(FReg.ValueExists(u"X"_s));
  EXPECT_FALSE(FReg.WriteDword(u"Y"_s, 1));
  EXPECT_FALSE(FReg.CreateKey(ProductKey));
  // Refusing the writes keeps the user's damaged file for repair, where saving would have replaced
  // it with a nearly empty store.
  EXPECT_EQ(FRegistry.UserFileBytes(), damaged);
}

// Opening a key that exists, even with leave to create it, only reads: it succeeds while the
// store cannot be written and reports nothing.
TEST_F(DeverirRegistryTest, OpeningAnExistingKeyToCreateItOnlyReads)
{
  ASSERT_TRUE(FReg.OpenKey(ProductKey, true));
  ASSERT_TRUE(FReg.WriteDword(u"GridZoom"_s, 100));
  const QString lock = FRegistry.UserFile() + u".lock"_s;
  // The lock file has to go first, because mkpath cannot make a folder where a file stands. With a
  // folder under that name the lock cannot be opened as a file, so any attempt to save would fail
  // and be reported.
  QFile::remove(lock);
  ASSERT_TRUE(QDir().mkpath(lock));
  QSignalSpy reported(&TSettingsSaveFailures::Instance(), &TSettingsSaveFailures::Reported);

  TDeverirRegistry reg;
  ASSERT_TRUE(reg.OpenKey(ProductKey, true));
  EXPECT_EQ(reg.ReadDword(u"GridZoom"_s), 100u);
  EXPECT_TRUE(reg.OpenKey(u"\\Software"_s, true));
  EXPECT_EQ(reported.count(), 0);
}

// A change that cannot be saved is reported with the file, once per file however often it is
// tried again, and handed to one window only.
TEST(DeverirRegistrySaveFailures, AreReportedOncePerFile)
{
  // Each entry spoils the store in its own way and returns whether it managed to, so a failed
  // setup is not mistaken for the behaviour under test.
  const std::pair<const char*, std::function<bool(const QString&)>> breakings[] = {
    {"a damaged file",
     [](const QString& file) {
       QFile damaged(file);
       return damaged.open(QIODevice::WriteOnly) && damaged.write("{") == 1;
     }},
    {"its lock replaced by a folder", [](const QString& file) { return QDir().mkpath(file + u".lock"_s); }},
  };
  const TTemporaryRegistry registry;
  for (const auto& [name, breakIt] : breakings) {
    SCOPED_TRACE(name);
    // Each case gets a configuration folder of its own for the length of one pass. Failures are
    // counted per file, so a shared path would leave the second case without a report.
    TScopedEnvironment environment;
    environment.Set("XDG_CONFIG_HOME", QFile::encodeName(registry.Path() + u'/' + QString::fromLatin1(name)));
    const QString file = registry.UserFile();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(breakIt(file));
    // The spy counts only what is emitted after it is connected, so it must stand before the first
    // failing call.
    QSignalSpy reported(&TSettingsSaveFailures::Instance(), &TSettingsSaveFailures::Reported);
    TDeverirRegistry reg;
    // Either the open or the write may refuse, and both count as the first failure. The write of Z
    // is the second try on the same file and must not raise the count above 1.
    EXPECT_FALSE(reg.OpenKey(ProductKey, true) && reg.WriteDword(u"Y"_s, 1));
    EXPECT_FALSE(reg.WriteDword(u"Z"_s, 2));
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.first().first().toString(), file);
    // Taking the list also empties it of this file, so the second call no longer holds it and a
    // second window would not repeat the message.
    EXPECT_TRUE(TSettingsSaveFailures::Instance().TakeUntold().contains(file));
    EXPECT_FALSE(TSettingsSaveFailures::Instance().TakeUntold().contains(file));
  }
}

// A writer killed at any moment, in the middle of replacing the file or holding the lock,
// leaves the previous version whole, and the next writer goes on.
TEST_F(DeverirRegistryTest, AWriterKilledMidWriteLeavesAWholeFile)
{
  // The key is made before the writer starts, so FReg has it open and can poll the values the
  // other process saves there.
  ASSERT_TRUE(FReg.OpenKey(ProductKey, true));
  const QString padding(20000, u'x');
  const std::unique_ptr<QProcess> writer = StartWriter({u"loop"_s});
  // The payload is a counter, a colon and the padding, as in "20:xxx...". A missing payload
  // converts to 0, so polling goes on until the writer has replaced the file a number of times and
  // is surely in its loop.
  const bool wrote = PollUntil([&] {
    const QString payload = FReg.ReadString(u"Payload"_s).value_or(QString());
    return payload.section(u':', 0, 0).toInt() >= 20;
  });
  // The process gets no chance to clean up, so it may leave a held lock or a partly written file
  // behind.
  writer->kill();
  ASSERT_TRUE(writer->waitForFinished(30000));
  // Checked only after the kill, so a writer that never got going is stopped before the test gives
  // up.
  ASSERT_TRUE(wrote);

  const TRegKey root = Reloaded();
  const TRegKey* key = root.Find(ProductKey.split(u'\\'));
  ASSERT_NE(key, nullptr);
  const QString* payload = std::get_if<QString>(&key->Value(u"Payload"_s)->Data);
  ASSERT_NE(payload, nullptr);
  // All 20000 characters must be there, which a file cut short could not show. The padding has to
  // match what the writer program stores.
  EXPECT_EQ(payload->section(u':', 1), padding);
  // Shows that a lock held by the killed process does not block the next writer.
  EXPECT_TRUE(FReg.WriteDword(u"After"_s, 1));
  EXPECT_EQ(FReg.ReadDword(u"After"_s), 1u);
}

// Both processes change the same file, so a save based on an outdated copy would drop the other's
// latest value. All 80 values being present shows that each write starts from what is on disk.
TEST_F(DeverirRegistryTest, TwoProcessesWritingAtOnceBothKeepTheirValues)
{
  constexpr int Count = 40;
  ASSERT_TRUE(FReg.OpenKey(ProductKey, true));
  const std::unique_ptr<QProcess> writer = StartWriter({u"many"_s, u"Child"_s, QString::number(Count)});
  TDeverirRegistry reg;
  ASSERT_TRUE(reg.OpenKey(ProductKey, false));
  for (int i = 0; i < Count; ++i)
    reg.WriteDword(u"Parent"_s + QString::number(i), i);
  // The child must be done before the check, or its last values might not be saved yet.
  ASSERT_TRUE(FinishedWell(*writer));

  for (int i = 0; i < Count; ++i) {
    EXPECT_EQ(FReg.ReadDword(u"Child"_s + QString::number(i)), uint32_t(i));
    EXPECT_EQ(FReg.ReadDword(u"Parent"_s + QString::number(i)), uint32_t(i));
  }
}

TEST_F(DeverirRegistryTest, AnUpdateSavesItsWritesTogetherAndOthersWaitForIt)
{
  ASSERT_TRUE(FReg.OpenKey(ProductKey, true));
  ASSERT_TRUE(FReg.WriteDword(u"Before"_s, 1));
  const QByteArray saved = FRegistry.UserFileBytes();
  // The other writer is started before the update and told to write once it is open.
  const std::unique_ptr<QProcess> writer = StartWriter({u"after-go"_s});
  {
    // Opened before the writer is told to go, so that its write meets an update already under way.
    TDeverirRegistryUpdate update;
    writer->write("g");
    // Makes sure the signal has left this process while the update is still open; otherwise the
    // writer might start only after the update had ended and nothing would be tested.
    ASSERT_TRUE(writer->waitForBytesWritten(30000));
    {
      // Ending the inner update must not save. The file is compared with its old bytes further
      // down, after this scope has closed and while the outer one is still open.
      TDeverirRegistryUpdate nested;
      EXPECT_TRUE(FReg.WriteDword(u"First"_s, 3));
    }
    EXPECT_TRUE(FReg.WriteString(u"Second"_s, u"4"_s));
    EXPECT_TRUE(FReg.DeleteValue(u"Before"_s));
    // Reads inside the update see its own unsaved writes and deletions, although the file still
    // holds the old version.
    EXPECT_EQ(FReg.ReadDword(u"First"_s), 3u);
    EXPECT_FALSE(FReg.ValueExists(u"Before"_s));
    EXPECT_EQ(FRegistry.UserFileBytes(), saved);
  }
  // Must come after the scope, as the writer cannot finish while the update holds it back.
  EXPECT_TRUE(FinishedWell(*writer));

  // Values are listed in creation order, so Child in last place shows that the other process wrote
  // after the whole update, and on top of it. Before is absent because its deletion was saved with
  // the rest.
  EXPECT_EQ(FReg.GetValueNames(), (QStringList{u"First"_s, u"Second"_s, u"Child"_s}));
}

} // namespace
