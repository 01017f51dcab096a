// The entry walk over the start page.
#include "EntryWalk.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace {

class EntryWalkStartPage : public TEntryWalk {};

TEST_F(EntryWalkStartPage, EveryEntryReachesOnlyBuiltLibraryEntriesAndDoesWhatItsListedEffectSays)
{
  TChartsWorkspaceDesignForm* window = OpenWindow();
  WalkTab(window, u"start page"_s);
  Finish();
}

// The entries the entry tables' notes (libs/abi/README.md) list as allowed to answer "not available" are those the
// walk allows, no more and no fewer.
TEST(EntryWalkAllowedEntries, TheDocumentedListIsTheOneTheWalkAllows)
{
  QFile notes(QCoreApplication::applicationDirPath() + u"/../test-docs/abi-README.md"_s);
  ASSERT_TRUE(notes.open(QIODevice::ReadOnly | QIODevice::Text)) << notes.fileName().toStdString();
  const QString text = QString::fromUtf8(notes.readAll());
  const qsizetype start = text.indexOf(u"\n## Entries that may answer \"not available\""_s);
  ASSERT_NE(start, -1);
  const qsizetype end = text.indexOf(u"\n## "_s, start + 1);
  const QString section = text.mid(start, end == -1 ? -1 : end - start);
  std::set<std::string> listed;
  static const QRegularExpression entry(u"^- `(\\w+:\\w+)`"_s, QRegularExpression::MultilineOption);
  for (const QRegularExpressionMatch& match : entry.globalMatch(section))
    listed.insert(match.captured(1).toStdString());
  EXPECT_EQ(listed, EntriesMayBeUnavailable());
}

} // namespace
