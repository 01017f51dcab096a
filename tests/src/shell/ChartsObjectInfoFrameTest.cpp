// The object information pane: a caption and a value per line ("--" for an empty value), status
// rows with their icon and no caption, groups with their caption, and the empty states.
#include "shell/ChartsObjectInfoFrame.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fills a pane with a mixed list of lines and reads back, through its accessors, the captions,
// values, status row count and empty-state text. Both tests call PrepareShow before handing over
// an object. The first moves one pane from no selection to a filled list and on to an object
// without information; the second checks the title that stands in for an empty name.
TEST(ChartsObjectInfoFrame, ShowsEveryKindOfLine)
{
  TChartsObjectInfoFrame pane;
  pane.PrepareShow();
  EXPECT_EQ(pane.EmptyText(), u"No Object Selected"_s);
  EXPECT_FALSE(pane.IsShowingRows());

  const TCMInfoLines lines = {
    {u"Name=Sales"_s, 0, std::nullopt},
    {u"Remarks="_s, 0, std::nullopt},
    {u"167=The query failed"_s, 0, std::nullopt},
    {u"Comment=A long comment"_s, 0, std::nullopt},
    {u"Lines=first\r\nsecond"_s, 0, std::nullopt},
    {u"Connection"_s, 0, QStringList{u"Host=localhost"_s, u"Port=5432"_s}},
    {u"Empty group=value"_s, 0, QStringList{}},
  };
  pane.SetObject(u"Sales"_s, QString(), u"Data Source"_s, lines);
  EXPECT_TRUE(pane.IsShowingRows());
  EXPECT_EQ(pane.Captions(), (QStringList{u"Name"_s, u"Remarks"_s, u"Comment"_s, u"Lines"_s, u"Connection"_s,
                                          u"Host"_s, u"Port"_s, u"Empty group"_s}));
  // This list and the captions both hold eight entries but do not pair up by index: the status row
  // adds a value without a caption, and the group "Connection" adds a caption without a value. A
  // group with an empty child list stays a plain caption and value row. The carriage return of
  // "first\r\nsecond" is dropped.
  EXPECT_EQ(pane.Values(), (QStringList{u"Sales"_s, u"--"_s, u"The query failed"_s, u"A long comment"_s,
                                        u"first\nsecond"_s, u"localhost"_s, u"5432"_s, u"value"_s}));
  EXPECT_EQ(pane.StatusRowCount(), 1);

  // The rows go away, and the text differs from the one shown before any object was set.
  pane.SetEmptyObject();
  EXPECT_FALSE(pane.IsShowingRows());
  EXPECT_EQ(pane.EmptyText(), u"No object information available."_s);
}

TEST(ChartsObjectInfoFrame, TitlesAnUntitledListWhenTheTitlePanelShows)
{
  TChartsObjectInfoFrame pane;
  pane.SetShowTitlePanel(true);
  pane.PrepareShow();
  pane.SetObject(QString(), QString(), QString(), {});
  EXPECT_EQ(pane.TitleText(), u"Untitled"_s);
  pane.SetMultipleObject({});
  EXPECT_EQ(pane.TitleText(), u"Untitled"_s);
}

} // namespace
