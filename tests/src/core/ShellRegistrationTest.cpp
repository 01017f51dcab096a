/*
 * Checks that the program registers itself as the handler of its workspace files and link schemes,
 * both in the settings store and in the desktop's files below XDG_DATA_HOME. The fixture points
 * both places at temporary ones; a test calls the registration functions and reads back what they
 * wrote. Two tables describe the store: the values registration writes, and values planted
 * beforehand under the same keys and names, so that each planted value can be matched with its
 * replacement. The force flag decides whether commands and icons already present give way, and the
 * tests about existing entries run with it both off and on.
 */
#include "core/ShellRegistration.h"

#include "platform/DeverirRegistry.h"

#include "src/platform/ScopedEnvironment.h"
#include "src/platform/TemporaryRegistry.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The keys in the tables below are relative to this prefix, which the helpers and the key check
// put in front.
const QString Classes = u"\\SOFTWARE\\Classes\\"_s;
// Must stay above the tables: they are built from it during static initialization, which follows
// the order of definition within a source file.
const QString AppKey = u"Applications\\DeverirDravent3.exe"_s;

// A key that cannot be opened gives nullopt, which differs from every expected text, even an empty
// one. Opening read-only keeps the check from creating the key it looks for.
std::optional<QString> ReadRegistryText(const QString& key, const QString& name)
{
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(Classes + key))
    return std::nullopt;
  return registry.ReadString(name);
}

// A failed assertion here leaves only this helper; the calling test records the failure and goes
// on.
void WriteText(const QString& key, const QString& name, const QString& data)
{
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKey(Classes + key, true));
  ASSERT_TRUE(registry.WriteString(name, data));
}

// An unreadable file gives empty bytes. A missing entry therefore fails its comparison, and the
// wait for the desktop tools can poll a marker that does not exist yet.
QByteArray ReadFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A settings store and a data folder of the test's own; no desktop tools on the search path
// unless a test puts its own there.
class ShellRegistrationTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FData.isValid());
    FEnvironment.Set("XDG_DATA_HOME", QFile::encodeName(FData.path()));
    FEnvironment.Set("PATH", QByteArray(""));
  }

  QString DataHome() const { return FData.path(); }
  // Files and links have separate entries because their Exec lines differ: one passes %f, the
  // other -uri %u.
  QString FileEntry() const { return DataHome() + u"/applications/deverir-dravent.desktop"_s; }
  QString UriEntry() const { return DataHome() + u"/applications/deverir-dravent-uri.desktop"_s; }
  QString MimePackage() const { return DataHome() + u"/mime/packages/deverir-dravent.xml"_s; }

  static QString Executable() { return QCoreApplication::applicationFilePath(); }
  // Uses the function under test, so the entry tests check only where the quoted path goes. The
  // quoting itself is checked against literal texts in DesktopExecArgumentTest.
  static QString ExecArgument() { return DesktopExecArgument(Executable()); }

  // Drops both answers; a separate test at the end checks what the two functions return.
  static void RegisterAll(bool force)
  {
    RegisterOpenWithList(force);
    RegisterUrlProtocols(force);
  }

  TTemporaryRegistry FRegistry;
  QTemporaryDir FData;
  TScopedEnvironment FEnvironment;
};

struct TEntry {
  QString Key;
  QString Name;
  QString Data; // "<exe>" stands for the executable's path
};

// The path is filled in when a test runs and not in the table, because applicationFilePath needs
// the application object, which does not exist yet during static initialization. The text is
// copied first, since replace changes it in place.
QString Expand(const QString& data)
{
  return QString(data).replace(u"<exe>"_s, QCoreApplication::applicationFilePath());
}

// Every value registration writes, in the form it writes it.
const QList<TEntry> OwnEntries = {
  {AppKey, QString(), u"Deverir Dravent 3"_s},
  {AppKey, u"ApplicationIcon"_s, u"<exe>,0"_s},
  {AppKey + u"\\DefaultIcon"_s, QString(), u"<exe>,1"_s},
  {AppKey + u"\\shell\\open"_s, u"FriendlyAppName"_s, u"Deverir Dravent 3"_s},
  {AppKey + u"\\shell\\open\\command"_s, QString(), u"\"<exe>\" \"%1\""_s},
  {u"deverir"_s, QString(), u"URL:deverir"_s},
  {u"deverir"_s, u"URL Protocol"_s, QString()},
  {u"deverir\\shell\\open\\command"_s, QString(), u"\"<exe>\" -uri \"%1\""_s},
  {u"deverir+biworkspace"_s, QString(), u"URL:deverir+biworkspace"_s},
  {u"deverir+biworkspace"_s, u"URL Protocol"_s, QString()},
  {u"deverir+biworkspace\\shell\\open\\command"_s, QString(), u"\"<exe>\" -uri \"%1\""_s},
  {u"deverirbi"_s, QString(), u"URL:deverirbi"_s},
  {u"deverirbi"_s, u"URL Protocol"_s, QString()},
  {u"deverirbi\\shell\\open\\command"_s, QString(), u"\"<exe>\" -uri \"%1\""_s},
};

// What another program wrote before us; the commands and icons survive a registration that is
// not forced, the names do not.
struct TForeignEntry {
  TEntry Entry;
  // True for commands and icons; false for values that registration rewrites even when not forced.
  bool KeptUnlessForced;
};

// Each key and name must also occur in OwnEntries, where the test looks up the replacement. A row
// added here without its partner there fails the assertion on the lookup.
const QList<TForeignEntry> ForeignEntries = {
  {{AppKey, QString(), u"Someone Else"_s}, false},
  {{AppKey, u"ApplicationIcon"_s, u"/opt/other/icon.png"_s}, true},
  {{AppKey + u"\\DefaultIcon"_s, QString(), u"/opt/other/doc.png"_s}, true},
  {{AppKey + u"\\shell\\open"_s, u"FriendlyAppName"_s, u"Other Viewer"_s}, false},
  {{AppKey + u"\\shell\\open\\command"_s, QString(), u"\"/opt/other/viewer\" \"%1\""_s}, true},
  {{u"deverir"_s, QString(), u"URL:Other Protocol"_s}, false},
  {{u"deverir"_s, u"URL Protocol"_s, u"x"_s}, false},
  {{u"deverir\\shell\\open\\command"_s, QString(), u"\"/opt/other/handler\" \"%1\""_s}, true},
};

TEST_F(ShellRegistrationTest, TheNamesOfTheRegisteredApplication)
{
  EXPECT_EQ(GetRegisteredExeName(), u"DeverirDravent3.exe"_s);
  EXPECT_EQ(GetFriendlyAppName(), u"Deverir Dravent 3"_s);
}

TEST_F(ShellRegistrationTest, AFirstRegistrationWritesEveryEntry)
{
  // Not forced, yet everything is written: in an empty store there is nothing to keep.
  RegisterAll(false);

  for (const TEntry& entry : OwnEntries)
    EXPECT_EQ(ReadRegistryText(entry.Key, entry.Name), Expand(entry.Data))
      << entry.Key.toStdString() << " " << entry.Name.toStdString();
  TDeverirRegistry registry;
  // These keys carry their meaning by existing, so no value is read from them.
  for (const QString& extension : {u".qbi"_s, u".qcharts"_s})
    EXPECT_TRUE(registry.KeyExists(Classes + extension + u"\\OpenWithList\\DeverirDravent3.exe"_s))
      << extension.toStdString();
}

// The base is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ForeignEntryTest : public ShellRegistrationTest, public testing::WithParamInterface<bool> {};

TEST_P(ForeignEntryTest, CommandsStayUnlessForcedNamesAreRewritten)
{
  const bool force = GetParam();
  // Planted before the registration, as if another program had been there first.
  for (const TForeignEntry& foreign : ForeignEntries)
    WriteText(foreign.Entry.Key, foreign.Entry.Name, foreign.Entry.Data);

  RegisterAll(force);

  for (const TForeignEntry& foreign : ForeignEntries) {
    // For example, the command of "/opt/other/viewer" survives an unforced run and becomes the
    // program's own when forced, while the name "Someone Else" is replaced in both runs.
    const bool kept = foreign.KeptUnlessForced && !force;
    const auto own = std::find_if(OwnEntries.begin(), OwnEntries.end(), [&](const TEntry& entry) {
      return entry.Key == foreign.Entry.Key && entry.Name == foreign.Entry.Name;
    });
    // Guards the use of own in the next check, which would otherwise dereference the end of the
    // list.
    ASSERT_NE(own, OwnEntries.end());
    EXPECT_EQ(ReadRegistryText(foreign.Entry.Key, foreign.Entry.Name), kept ? foreign.Entry.Data : Expand(own->Data))
      << foreign.Entry.Key.toStdString() << " " << foreign.Entry.Name.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Force, ForeignEntryTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "Forced" : "AtStart");
});

TEST_F(ShellRegistrationTest, TheDesktopOpensWorkspaceFilesAndLinksThroughTheProgram)
{
  RegisterAll(false);

  // The comparison is byte for byte, so the order of the lines and the final newline count too. %f
  // stands for a single file, which the desktop fills in.
  EXPECT_EQ(ReadFile(FileEntry()),
            (u"[Desktop Entry]\nType=Application\nName=Deverir Dravent 3\nExec="_s + ExecArgument() +
             u" %f\nMimeType=application/x-deverir-qbi;application/x-deverir-qcharts;\n"_s)
              .toUtf8());
  // %u stands for a single link. NoDisplay keeps this second entry out of the menus, where the
  // program would otherwise appear twice.
  EXPECT_EQ(ReadFile(UriEntry()),
            (u"[Desktop Entry]\nType=Application\nName=Deverir Dravent 3\nExec="_s + ExecArgument() +
             u" -uri %u\nMimeType=x-scheme-handler/deverir;x-scheme-handler/deverir+biworkspace;"
             u"x-scheme-handler/deverirbi;\nNoDisplay=true\n"_s)
              .toUtf8());
  // Ties the two file patterns to the types that the file entry names in its MimeType line; the
  // names must agree, or the desktop would not connect the files with the program.
  EXPECT_EQ(ReadFile(MimePackage()),
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"application/x-deverir-qbi\">\n"
                       "    <glob pattern=\"*.qbi\"/>\n"
                       "  </mime-type>\n"
                       "  <mime-type type=\"application/x-deverir-qcharts\">\n"
                       "    <glob pattern=\"*.qcharts\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n"));
}

class ForeignDesktopEntryTest : public ShellRegistrationTest, public testing::WithParamInterface<bool> {};

TEST_P(ForeignDesktopEntryTest, AnExistingCommandStaysUnlessForced)
{
  const bool force = GetParam();
  // The old entry has a comment, blanks around the equals sign and a second group with an Exec of
  // its own. Only the command in the [Desktop Entry] group may be picked up; /bin/false must not
  // be.
  const QByteArray foreign = "# written by an older copy\n[Desktop Entry]\nName=Old Name\n"
                             "Exec = \"/opt/old/deverir\" -uri %u\nMimeType=x-scheme-handler/deverir;\n"
                             "[Desktop Action Other]\nExec=/bin/false\n";
  ASSERT_TRUE(QDir().mkpath(DataHome() + u"/applications"_s));
  QFile file(UriEntry());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(foreign);
  // Closing writes out the buffered text, so the registration below finds the whole file.
  file.close();

  RegisterUrlProtocols(force);

  // Even when the command is kept the rest of the file is written anew: the comment, the old name
  // and the action group disappear, and the two missing schemes are added.
  const QString exec = force ? ExecArgument() + u" -uri %u"_s : u"\"/opt/old/deverir\" -uri %u"_s;
  EXPECT_EQ(ReadFile(UriEntry()), (u"[Desktop Entry]\nType=Application\nName=Deverir Dravent 3\nExec="_s + exec +
                                   u"\nMimeType=x-scheme-handler/deverir;x-scheme-handler/deverir+biworkspace;"
                                   u"x-scheme-handler/deverirbi;\nNoDisplay=true\n"_s)
                                    .toUtf8());
}

INSTANTIATE_TEST_SUITE_P(Force, ForeignDesktopEntryTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "Forced" : "AtStart");
});

TEST_F(ShellRegistrationTest, RegisteringTwiceLeavesWhatRegisteringOnceLeft)
{
  RegisterAll(false);
  // Snapshots of the store file and the three desktop files after the first run, compared as raw
  // bytes below.
  const QByteArray store = FRegistry.UserFileBytes();
  const QByteArray fileEntry = ReadFile(FileEntry());
  const QByteArray uriEntry = ReadFile(UriEntry());
  const QByteArray mimePackage = ReadFile(MimePackage());

  RegisterAll(false);
  // Forcing must change nothing either, since the values it overwrites are already the program's
  // own.
  RegisterAll(true);

  EXPECT_EQ(FRegistry.UserFileBytes(), store);
  EXPECT_EQ(ReadFile(FileEntry()), fileEntry);
  EXPECT_EQ(ReadFile(UriEntry()), uriEntry);
  EXPECT_EQ(ReadFile(MimePackage()), mimePackage);
}

TEST_F(ShellRegistrationTest, TheDesktopToolsRebuildTheirCachesWhereInstalled)
{
  QTemporaryDir tools;
  ASSERT_TRUE(tools.isValid());
  for (const QString& tool : {u"update-desktop-database"_s, u"update-mime-database"_s}) {
    QFile script(tools.path() + u'/' + tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$@\" > \"$0.ran\"\n");
    script.close();
    // Without the execute permission the script could not be started as a program.
    ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  }
  // Replaces the empty search path from SetUp; it has to happen before the registration, which
  // looks for the tools.
  FEnvironment.Set("PATH", QFile::encodeName(tools.path()));

  RegisterAll(false);

  // The first tool is given the applications folder, the second the mime folder and not the
  // packages folder inside it. The newline is the one echo adds.
  const QList<std::pair<QString, QByteArray>> expected = {
    {u"update-desktop-database"_s, QFile::encodeName(DataHome() + u"/applications"_s) + '\n'},
    {u"update-mime-database"_s, QFile::encodeName(DataHome() + u"/mime"_s) + '\n'}};
  for (const auto& [tool, arguments] : expected) {
    const QString marker = tools.path() + u'/' + tool + u".ran"_s;
    // A tool's run rewrites its marker, which is empty for a moment: the read that ended the
    // wait is the one checked.
    const QDeadlineTimer deadline(20000);
    QByteArray ran = ReadFile(marker);
    // The tools may still be running when the registration returns, so the marker is polled every
    // 10 ms for at most 20 seconds. On a timeout the last text read is what the failure shows.
    while (ran != arguments && !deadline.hasExpired()) {
      QThread::msleep(10);
      ran = ReadFile(marker);
    }
    EXPECT_EQ(ran, arguments) << tool.toStdString();
  }
}

struct TExecCase {
  const char* Name;
  QString Text;
  QString Written;
};

// gtest finds this by argument lookup and names the case in its messages, where it would otherwise
// dump the bytes of the struct.
void PrintTo(const TExecCase& c, std::ostream* out) { *out << c.Name; }

class DesktopExecArgumentTest : public testing::TestWithParam<TExecCase> {};

TEST_P(DesktopExecArgumentTest, TheDesktopReadsBackTheSameText)
{
  EXPECT_EQ(DesktopExecArgument(GetParam().Text), GetParam().Written);
}

// Two layers of escaping apply. Inside the quotes a double quote, backquote, dollar sign or
// backslash gets a backslash in front; then, as in every string of a desktop entry, each backslash
// is doubled. So a double quote ends up behind two backslashes, and one backslash becomes four. A
// percent sign is doubled because it would start a field code, and a tab is written as backslash
// and t.
INSTANTIATE_TEST_SUITE_P(
  Paths, DesktopExecArgumentTest,
  testing::Values(TExecCase{"Plain", u"/opt/deverir/deverir-dravent"_s, u"\"/opt/deverir/deverir-dravent\""_s},
                  TExecCase{"Blanks", u"/home/ana/My Apps/deverir"_s, u"\"/home/ana/My Apps/deverir\""_s},
                  TExecCase{"DoubleQuote", u"/tmp/a\"b"_s, u"\"/tmp/a\\\\\"b\""_s},
                  TExecCase{"ShellCharacters", u"/tmp/$HOME/`x`"_s, u"\"/tmp/\\\\$HOME/\\\\`x\\\\`\""_s},
                  TExecCase{"Backslash", u"/tmp/back\\slash"_s, u"\"/tmp/back\\\\\\\\slash\""_s},
                  TExecCase{"Percent", u"/tmp/100%/%f"_s, u"\"/tmp/100%%/%%f\""_s},
                  TExecCase{"Tab", u"/tmp/tab\there"_s, u"\"/tmp/tab\\there\""_s},
                  TExecCase{"NonAscii", u"/tmp/jörg/デベリル"_s, u"\"/tmp/jörg/デベリル\""_s}),
  [](const testing::TestParamInfo<TExecCase>& info) { return std::string(info.param.Name); });

} // namespace

// Each registration answers whether its entries are in place: again when nothing changed, and
// not when a desktop folder cannot be made.
TEST_F(ShellRegistrationTest, AnswersWhetherTheEntriesAreInPlace)
{
  EXPECT_TRUE(RegisterOpenWithList(true));
  EXPECT_TRUE(RegisterUrlProtocols(true));
  // An unforced run that finds everything in place must still answer true, not report that it
  // wrote nothing.
  EXPECT_TRUE(RegisterOpenWithList(false));
  EXPECT_TRUE(RegisterUrlProtocols(false));

  ASSERT_TRUE(QDir(DataHome() + u"/applications"_s).removeRecursively());
  // An ordinary file now has the name of the folder, so the folder cannot be created and neither
  // entry can be written.
  QFile blocking(DataHome() + u"/applications"_s);
  ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
  blocking.close();
  EXPECT_FALSE(RegisterOpenWithList(true));
  EXPECT_FALSE(RegisterUrlProtocols(true));
}
