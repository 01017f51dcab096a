// The information pages frame: pages taken out by page or index, the tab row of a single page,
// a page's new caption and tab pictures, the host's own title pane, the copy buttons of the title
// and the message, and the message's icon.
#include "icons/ImageCollections.h"
#include "support/ContrastShots.h"
#include "support/Waiting.h"
#include "widgets/InfoPage.h"
#include "widgets/InfoPageControlFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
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

// A page's new caption names its tab and, while it is active, the section header; its tab draws
// the new pictures, the selected one while it is active.
TEST(InfoPageControlFrame, UpdatingATabRenamesItAndRedrawsItsPictures)
{
  TFramePages frame(2);
  frame.Frame.setActivePage(1);
  QToolButton* tab = frame.Frame.TabOf(frame.Pages[1]);
  ASSERT_TRUE(tab->icon().isNull());
  frame.Frame.UpdateTabInfo(frame.Pages[1], u"Renamed"_s, u"CHARTS_64"_s, u"CHARTS_64"_s);
  EXPECT_EQ(frame.Pages[1]->Caption(), u"Renamed"_s);
  EXPECT_EQ(tab->toolTip(), u"Renamed"_s);
  EXPECT_EQ(frame.Frame.SectionHeaderText(), u"Renamed"_s);
  EXPECT_FALSE(tab->icon().isNull());
  // Another page's header stays; a page not in the frame is ignored.
  frame.Frame.UpdateTabInfo(frame.Pages[0], u"First"_s, QString(), QString());
  EXPECT_EQ(frame.Frame.SectionHeaderText(), u"Renamed"_s);
  EXPECT_EQ(frame.Frame.TabOf(frame.Pages[0])->toolTip(), u"First"_s);
  TInfoPage stray(nullptr, new QLabel(), u"Stray"_s, false, false);
  frame.Frame.UpdateTabInfo(&stray, u"Other"_s, QString(), QString());
  EXPECT_EQ(stray.Caption(), u"Stray"_s);
}

// The tabs' pictures of the designers and the workspace stand out from the tab row as icons must,
// the open page's badge and the others' glyphs, in both themes at one and two device pixels per
// logical pixel: the dark theme draws its own light glyphs.
TEST(InfoPageControlFrame, TabPicturesStandOutInBothThemes)
{
  const QStringList pictures{u"INFO_GENERAL"_s, u"INFO_OBJECTS_PROPERTIES"_s, u"INFO_USEDBY"_s, u"INFO_SNIPPET"_s,
                             u"INFO_PARAMETERS"_s};
  TInfoPageControlFrame frame;
  QList<TInfoPage*> pages;
  for (const QString& picture : pictures)
    pages.append(frame.addPage(new QLabel(picture), picture, picture, picture + u"_SELECTED"_s, false, true));
  frame.resize(320, 400);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  for (const int active : {0, 1}) {
    frame.setActivePage(active);
    for (const TMendShot& shot : ShootMend(&frame, u"info-page-tabs-%1"_s.arg(active)))
      for (qsizetype index = 0; index < pages.size(); ++index) {
        const QToolButton* tab = frame.TabOf(pages[index]);
        const QRect place(tab->mapTo(&frame, QPoint(0, 0)), tab->size());
        EXPECT_GE(AreaContrast(shot.Image, place), MarkContrastMinimum)
            << pictures[index].toStdString() << (index == active ? " selected " : " ") << ShotName(shot);
      }
  }
}

// The host's pane stands in for the standard title: the panel is as high as the pane and has no
// height while it is hidden; the standard details change nothing meanwhile and come back with the
// standard title. A pane replaced by another leaves the frame.
TEST(InfoPageControlFrame, AHostsTitlePaneStandsInForTheTitle)
{
  TInfoPageControlFrame frame;
  frame.addPage(new QLabel(u"page"_s), u"Page"_s, QString(), QString(), true, false);
  frame.resize(320, 400);
  frame.show();
  frame.setTitlePanelDetails(u"Sales"_s, u"Dashboard"_s, QString(), QString(), QString(), -1);
  auto* pane = new QLabel(u"custom"_s);
  pane->setFixedHeight(50);
  frame.setCustomizeTitle(true, pane);
  EXPECT_TRUE(ProcessEventsUntil([&] { return frame.TitlePanelHeight() == 50; }, GenerousMs)) << frame.TitlePanelHeight();
  EXPECT_TRUE(pane->isVisible());
  EXPECT_FALSE(frame.findChild<QLineEdit*>(u"edTitle"_s)->isVisible());
  frame.setTitlePanelDetails(u"Other"_s, QString(), QString(), QString(), QString(), -1);
  EXPECT_EQ(frame.TitleText(), u"Sales"_s);
  pane->hide();
  EXPECT_TRUE(ProcessEventsUntil([&] { return frame.TitlePanelHeight() == 0; }, GenerousMs)) << frame.TitlePanelHeight();

  QLabel other(u"other"_s);
  other.setFixedHeight(30);
  frame.setCustomizeTitle(true, &other);
  EXPECT_TRUE(ProcessEventsUntil([&] { return frame.TitlePanelHeight() == 30; }, GenerousMs)) << frame.TitlePanelHeight();
  EXPECT_EQ(pane->parent(), nullptr) << "the first pane left the frame";
  delete pane;

  frame.setCustomizeTitle(false, nullptr);
  EXPECT_EQ(other.parent(), nullptr);
  EXPECT_TRUE(frame.findChild<QLineEdit*>(u"edTitle"_s)->isVisible());
  frame.setTitlePanelDetails(u"Other"_s, QString(), QString(), QString(), QString(), -1);
  EXPECT_EQ(frame.TitleText(), u"Other"_s);
}

// The title's and the message's copy buttons show while the mouse is over their text and copy the
// whole text; the message's icon comes from the 16-pixel collection, with its place 32 pixels
// wide, and without an icon the place is 13 pixels wide.
TEST(InfoPageControlFrame, CopyButtonsAndTheMessageIcon)
{
  const bool ownImages = !ImageCollection16x16;
  if (ownImages)
    InitializeImageCollections();
  const auto finish = qScopeGuard([ownImages] {
    if (ownImages)
      FinalizeImageCollections();
  });
  TInfoPageControlFrame frame;
  frame.addPage(new QLabel(u"page"_s), u"Page"_s, QString(), QString(), true, false);
  frame.resize(320, 400);
  frame.show();
  const QString title = u"A title of some length for the pane"_s;
  frame.setTitlePanelDetails(title, u"Chart"_s, QString(), QString(), u"line 1\nline 2"_s,
                             ImageIndex16x16::OV_Warning);
  EXPECT_FALSE(frame.MessagePicture().isNull());
  EXPECT_EQ(frame.MessageImageWidth(), 32);

  auto* edTitle = frame.findChild<QLineEdit*>(u"edTitle"_s);
  QToolButton* titleCopy = frame.TitleCopyButton();
  EXPECT_FALSE(titleCopy->isVisible());
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(edTitle, &enter);
  EXPECT_TRUE(titleCopy->isVisible());
  EXPECT_TRUE(edTitle->geometry().adjusted(0, -2, 0, 2).contains(titleCopy->geometry().center()));
  QTest::mouseClick(titleCopy, Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), title);
  QCursor::setPos(frame.mapToGlobal(QPoint(-50, -50)));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(edTitle, &leave);
  EXPECT_FALSE(titleCopy->isVisible());

  QPlainTextEdit* memo = frame.findChild<QPlainTextEdit*>();
  ASSERT_TRUE(memo);
  QApplication::sendEvent(memo, &enter);
  EXPECT_TRUE(frame.MessageCopyButton()->isVisible());
  QTest::mouseClick(frame.MessageCopyButton(), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), u"line 1\nline 2"_s);

  frame.setTitlePanelDetails(title, QString(), QString(), QString(), u"no icon"_s, -1);
  EXPECT_TRUE(frame.MessagePicture().isNull());
  EXPECT_EQ(frame.MessageImageWidth(), 13);
}
