// Splitting file extensions and opening files, addresses and programs through the desktop.
#include "core/UtilityRoutines.h"

#include "support/OpenedUrls.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

static_assert(WindowsVersionNumber > 51, "callers must take their modern path");

struct TExtensionCase {
  std::string Name;
  QString FileName;
  QString Base;
  QString Extension;
};

class SplitFileExtensionCase : public testing::TestWithParam<TExtensionCase> {};

TEST_P(SplitFileExtensionCase, SplitsAtTheLastDotOfTheFileName)
{
  // Filled beforehand so that an output left untouched fails: a name without a dot must still
  // clear the extension.
  QString base = u"stale"_s;
  QString extension = u"stale"_s;
  SplitFileExtension(GetParam().FileName, base, extension);
  EXPECT_EQ(base, GetParam().Base);
  EXPECT_EQ(extension, GetParam().Extension);
}

// Base and extension put together give the input again, with the dot on the extension's side. A
// slash, backslash or colon starts the file name anew, so the dot in /home/a.b/file does not
// count. A leading dot does count: .bashrc is all extension with an empty base.
INSTANTIATE_TEST_SUITE_P(
  Names, SplitFileExtensionCase,
  testing::Values(TExtensionCase{"Plain", u"report.qbi"_s, u"report"_s, u".qbi"_s},
                  TExtensionCase{"TwoDots", u"archive.tar.gz"_s, u"archive.tar"_s, u".gz"_s},
                  TExtensionCase{"DotInFolder", u"/home/a.b/file"_s, u"/home/a.b/file"_s, QString()},
                  TExtensionCase{"DotInWindowsFolder", u"C:\\dir.x\\file"_s, u"C:\\dir.x\\file"_s, QString()},
                  TExtensionCase{"DotInDrive", u"a.b:file"_s, u"a.b:file"_s, QString()},
                  TExtensionCase{"OnlyLeadingDot", u".bashrc"_s, QString(), u".bashrc"_s},
                  TExtensionCase{"LeadingDotInFolder", u"/home/u/.bashrc"_s, u"/home/u/"_s, u".bashrc"_s},
                  TExtensionCase{"TrailingDot", u"file."_s, u"file"_s, u"."_s},
                  TExtensionCase{"NoDot", u"name"_s, u"name"_s, QString()},
                  TExtensionCase{"Empty", QString(), QString(), QString()}),
  [](const auto& info) { return info.param.Name; });

TEST(UtilityRoutines, ShellOpenHandsFilesAndAddressesToTheDesktop)
{
  TOpenedUrls opened({u"deverir"_s, u"https"_s, u"file"_s});
  ShellOpen(u"deverir://bi@project/workspace"_s, QString(), u"/opt/deverir"_s);
  ShellOpen(u"https://example.com/page?a=1"_s, QString(), QString());
  // A relative name is resolved against the folder given last, giving /opt/deverir/manual.pdf; the
  // absolute path and the addresses around it ignore that folder.
  ShellOpen(u"manual.pdf"_s, QString(), u"/opt/deverir"_s);
  ShellOpen(u"/srv/data/file.qbi"_s, QString(), u"/opt/deverir"_s);
  EXPECT_EQ(
    opened.Urls,
    (QList<QUrl>{QUrl(u"deverir://bi@project/workspace"_s), QUrl(u"https://example.com/page?a=1"_s),
                 QUrl::fromLocalFile(u"/opt/deverir/manual.pdf"_s), QUrl::fromLocalFile(u"/srv/data/file.qbi"_s)}));
}

// Looks every 10 milliseconds for up to 20 seconds, since a started program works on its own time.
// The last look after the loop decides, so a file that appears just at the deadline still counts.
bool WaitForFile(const QString& path)
{
  const QDeadlineTimer deadline(20000);
  while (!QFileInfo::exists(path) && !deadline.hasExpired())
    QThread::msleep(10);
  return QFileInfo::exists(path);
}

// The parameters reach the program as its arguments, never through a shell.
TEST(UtilityRoutines, ShellOpenRunsAProgramWithItsParameters)
{
  const QString touch = QStandardPaths::findExecutable(u"touch"_s);
  if (touch.isEmpty())
    GTEST_SKIP() << "touch is not installed";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Must split into three arguments: with space.txt, last;touch and injected. A shell would end
  // the first command at the semicolon and create a file named last instead of last;touch.
  ShellOpen(touch, u"\"with space.txt\" last;touch injected"_s, folder.path());
  ASSERT_TRUE(WaitForFile(folder.filePath(u"injected"_s)));
  ASSERT_TRUE(WaitForFile(folder.filePath(u"last;touch"_s)));
  EXPECT_TRUE(WaitForFile(folder.filePath(u"with space.txt"_s)));
  // Checked after the waits, because before the program has done its work the file would be absent
  // in any case.
  EXPECT_FALSE(QFileInfo::exists(folder.filePath(u"last"_s)));
}

} // namespace
