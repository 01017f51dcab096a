// The manual: which page a help keyword opens, how each kind of reader is started with it, and
// the manual the build writes beside the program with the page of every chapter.
#include "core/ManualHelp.h"

#include "platform/LibraryFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

struct TReaderCase {
  std::string Name;
  QString Reader;
  QString Program;
  QStringList Arguments;
};

class ManualReaderCase : public testing::TestWithParam<TReaderCase> {};

// A reader that takes a page gets it in its argument list, the manual's path apart (spaces and
// quotes need no quoting); any other reader, or none, leaves the opening to the desktop.
TEST_P(ManualReaderCase, StartsTheReaderWithThePageWhereItTakesOne)
{
  const QString manual = u"/opt/My \"Apps\"/dravent.pdf"_s;
  const TManualLaunch launch = ManualLaunchFor(GetParam().Reader, manual, 3);
  EXPECT_EQ(launch.Program, GetParam().Program);
  EXPECT_EQ(launch.Arguments, GetParam().Arguments);
}

INSTANTIATE_TEST_SUITE_P(
  Readers, ManualReaderCase,
  testing::Values(TReaderCase{"Evince", u"org.gnome.Evince.desktop"_s, u"evince"_s,
                              {u"--page-index=3"_s, u"/opt/My \"Apps\"/dravent.pdf"_s}},
                  TReaderCase{"Okular", u"okularApplication_pdf.desktop"_s, u"okular"_s,
                              {u"--page"_s, u"3"_s, u"/opt/My \"Apps\"/dravent.pdf"_s}},
                  TReaderCase{"Other", u"firefox.desktop"_s, {}, {}}, TReaderCase{"None", {}, {}, {}}),
  [](const auto& info) { return info.param.Name; });

// The keyword's chapter gives the page; an unknown keyword, a chapter the list lacks or a missing
// or broken list open the first page.
TEST(ManualHelp, AKeywordOpensItsChaptersPageAndAnythingUnknownTheFirstPage)
{
  QTemporaryDir folder;
  const QString pages = folder.filePath(u"pages.json"_s);
  QFile file(pages);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"getting-started": 1, "workspace": 4})");
  file.close();
  EXPECT_EQ(ManualPageOfKeyword(u"228"_s, pages), 4);
  EXPECT_EQ(ManualPageOfKeyword(DefaultHelpKeyword, pages), 1);
  EXPECT_EQ(ManualPageOfKeyword(u"9999"_s, pages), 1);
  EXPECT_EQ(ManualPageOfKeyword(u"228"_s, folder.filePath(u"missing.json"_s)), 1);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(R"({"workspace": "four"})");
  file.close();
  EXPECT_EQ(ManualPageOfKeyword(u"228"_s, pages), 1);
}

// The build writes the manual beside the program; every chapter a keyword names is in its page
// list, each on a page of its own after the first.
TEST(ManualHelp, TheBuiltManualListsThePageOfEveryChapterAKeywordNames)
{
  QFile manual(ManualPath());
  ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
  EXPECT_TRUE(manual.read(5).startsWith("%PDF-"));
  QFile list(QDir(LibraryFolder()).filePath(u"dravent-pages.json"_s));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  const QJsonObject pages = QJsonDocument::fromJson(list.readAll()).object();
  EXPECT_EQ(pages.value(u"getting-started"_s).toInt(), 1);
  for (const QString& keyword : {u"228"_s}) {
    const QString chapter = ManualChapterOfKeyword(keyword);
    ASSERT_FALSE(chapter.isEmpty());
    EXPECT_GT(pages.value(chapter).toInt(), 1) << chapter.toStdString();
  }
}

} // namespace
