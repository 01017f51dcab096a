// The information pages frame: pages taken out by page or index and the tab row of a single page.
#include "widgets/InfoPage.h"
#include "widgets/InfoPageControlFrame.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TFramePages {
  explicit TFramePages(int count)
  {
    for (int index = 0; index < count; ++index)
      Pages.append(Frame.addPage(new QLabel(u"page %1"_s.arg(index)), u"Page %1"_s.arg(index), QString(), QString(),
                                 false, true));
    Frame.OnPageChanged = [this](TInfoPage* page) { Changes.append(page); };
    Frame.resize(320, 400);
    Frame.show();
  }
  TInfoPageControlFrame Frame;
  QList<TInfoPage*> Pages;
  QList<TInfoPage*> Changes;
};

} // namespace

// Which page stays active after a removal, by page or by index, and what the section header and
// the pages' visibility then show; the event is not raised.
TEST(InfoPageControlFrame, RemovingAPageKeepsOrPassesOnTheActivePage)
{
  struct TCase {
    const char* Name;
    int Active, Removed; // indexes of the four pages
    bool ByIndex;
    int ActiveAfter; // index among the original pages, -1 none
  };
  const TCase cases[] = {
    {"a page before the active one", 2, 0, true, 2},
    {"a page after the active one", 1, 3, false, 1},
    {"the active page in the middle", 2, 2, false, 0},
    {"the active page at the end", 3, 3, true, 0},
    {"the active first page", 0, 0, true, 1},
    {"an index outside the list", 1, 4, true, 1},
  };
  for (const TCase& item : cases) {
    TFramePages frame(4);
    frame.Frame.setActivePage(item.Active);
    frame.Changes.clear();
    if (item.ByIndex)
      frame.Frame.removePage(item.Removed);
    else
      frame.Frame.removePage(frame.Pages[item.Removed]);
    const bool removed = item.Removed < 4;
    EXPECT_EQ(frame.Frame.getPageCount(), removed ? 3 : 4) << item.Name;
    TInfoPage* active = frame.Pages[item.ActiveAfter];
    EXPECT_EQ(frame.Frame.ActivePage(), active) << item.Name;
    EXPECT_EQ(frame.Frame.SectionHeaderText(), active->Caption()) << item.Name;
    for (TInfoPage* page : frame.Pages)
      EXPECT_EQ(page->isVisible(), page == active) << item.Name << " " << page->Caption().toStdString();
    EXPECT_TRUE(frame.Changes.isEmpty()) << item.Name;
    if (removed)
      EXPECT_EQ(frame.Frame.TabOf(frame.Pages[item.Removed]), nullptr) << item.Name;
    // Every tab left still opens its own page.
    for (TInfoPage* page : frame.Pages)
      if (QToolButton* tab = frame.Frame.TabOf(page)) {
        QTest::mouseClick(tab, Qt::LeftButton);
        EXPECT_EQ(frame.Frame.ActivePage(), page) << item.Name << " " << page->Caption().toStdString();
      }
  }
}

TEST(InfoPageControlFrame, RemovingEveryPageLeavesNoneActive)
{
  TFramePages frame(2);
  frame.Frame.removePage(frame.Pages[1]);
  frame.Frame.removePage(0);
  frame.Frame.removePage(0);
  EXPECT_EQ(frame.Frame.getPageCount(), 0);
  EXPECT_EQ(frame.Frame.ActivePage(), nullptr);
  EXPECT_EQ(frame.Frame.SectionHeaderText(), QString());
  EXPECT_FALSE(frame.Frame.IsTabRowShown());
  for (TInfoPage* page : frame.Pages)
    EXPECT_FALSE(page->isVisible());
}

// A single page shows its tab unless the frame hides the row for it; a second page shows the row.
TEST(InfoPageControlFrame, TheTabRowOfASinglePage)
{
  {
    TFramePages frame(1);
    EXPECT_TRUE(frame.Frame.IsTabRowShown());
    frame.Frame.SetHideTabForSinglePage(true);
    EXPECT_FALSE(frame.Frame.IsTabRowShown());
  }
  TInfoPageControlFrame frame;
  frame.SetHideTabForSinglePage(true);
  frame.addPage(new QLabel(u"one"_s), u"One"_s, QString(), QString(), false, false);
  frame.show();
  EXPECT_FALSE(frame.IsTabRowShown());
  TInfoPage* second = frame.addPage(new QLabel(u"two"_s), u"Two"_s, QString(), QString(), false, false);
  EXPECT_TRUE(frame.IsTabRowShown());
  frame.removePage(second);
  EXPECT_FALSE(frame.IsTabRowShown());
}
