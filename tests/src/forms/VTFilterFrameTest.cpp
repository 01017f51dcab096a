// The tree filter bar over a small tree: the host's queries decide, the frame hides, shows
// and expands nodes and gives the expansion from before filtering back when cleared.
#include "forms/VTFilterFrame.h"
#include "theme/ThemePictureBinding.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QScrollBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Fruit
//   Apple
//   Banana
// Vegetables
//   Carrot
//   Leek
class VTFilterFrameTest : public testing::Test {
protected:
  // Googletest builds a new fixture for each test and calls this first, so the model, the hidden
  // rows and the list of asked names start from the same state. A test that needs another rule
  // replaces the handler set here before it filters.
  void SetUp() override
  {
    for (const auto& [group, items] : {std::pair{u"Fruit"_s, QStringList{u"Apple"_s, u"Banana"_s}},
                                       std::pair{u"Vegetables"_s, QStringList{u"Carrot"_s, u"Leek"_s}}}) {
      auto* parent = new QStandardItem(group);
      for (const QString& item : items)
        parent->appendRow(new QStandardItem(item));
      FModel.appendRow(parent);
    }
    FFrame.VTree->setModel(&FModel);
    FFrame.resize(300, 400);
    // A match is a node whose text, in capitals, holds the filter text.
    FFrame.OnTextFilterQueryVisible = [this](TVTFilterFrame*, const QModelIndex& node, const QString& text) {
      // Notes the question before answering it, so a test can tell a node that was asked and
      // rejected from one that was skipped.
      FAskedText << node.data().toString();
      // The filter text arrives in capitals, so the node's text is folded the same way: typing
      // "an" asks with "AN", which BANANA holds and APPLE does not.
      return UpperAscii(node.data().toString()).contains(text) ? tvfVisible : tvfNotVisible;
    };
  }
  static QString UpperAscii(const QString& text) { return TVTFilterFrame::UpperAscii(text); }
  QModelIndex Node(const QString& text) const
  {
    // The flags name only the recursion, so the comparison is exact and case sensitive, and the
    // search stops at the first hit.
    const QModelIndexList found = FModel.match(FModel.index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchRecursive);
    // With no hit this is an invalid index. Shown and Expanded do not check for it, so a name
    // passed to them must exist in FModel.
    return found.value(0);
  }
  bool Shown(const QString& text) const
  {
    const QModelIndex node = Node(text);
    // Reads the row's own hidden flag, not whether the row can be seen: Carrot counts as shown
    // while its parent Vegetables is hidden or collapsed.
    return !FFrame.VTree->isRowHidden(node.row(), node.parent());
  }
  bool Expanded(const QString& text) const { return FFrame.VTree->isExpanded(Node(text)); }

  // Declared before FFrame and so destroyed after it: the tree does not own its model and must not
  // outlive it.
  QStandardItemModel FModel;
  TVTFilterFrame FFrame;
  QStringList FAskedText;
};

TEST_F(VTFilterFrameTest, TypingHidesWhatTheHostRejectsAndOpensTheParentsOfMatches)
{
  QAbstractItemModelTester tester(&FModel);
  // The filter runs inside setText, so the results can be checked at once. Of the six names only
  // Banana holds "AN".
  FFrame.beTextFilter->setText(u"an"_s);
  EXPECT_TRUE(FFrame.TextFilterActive());
  EXPECT_TRUE(Shown(u"Banana"_s));
  EXPECT_FALSE(Shown(u"Apple"_s));
  EXPECT_TRUE(Shown(u"Fruit"_s)) << "a parent of a match stays";
  EXPECT_TRUE(Expanded(u"Fruit"_s));
  // This holds only if children are decided before their parent; asking from the top down would
  // put Fruit in the list.
  EXPECT_FALSE(FAskedText.contains(u"Fruit"_s)) << "a parent with a matching child is not asked";
  EXPECT_FALSE(Shown(u"Vegetables"_s));
  EXPECT_TRUE(FFrame.HasInvisibleChildren(Node(u"Fruit"_s)));
  EXPECT_EQ(FFrame.HighlightedText(), u"an"_s);
}

TEST_F(VTFilterFrameTest, ANarrowerTextRetestsOnlyTheNodesStillShown)
{
  // Leek is the one leaf without an "a", which makes it the hidden node to watch.
  FFrame.beTextFilter->setText(u"a"_s);
  FAskedText.clear();
  FFrame.beTextFilter->setText(u"an"_s);
  EXPECT_FALSE(FAskedText.contains(u"Leek"_s)) << "hidden after \"a\", not asked again";
  FAskedText.clear();
  // "a" does not contain "an", so nodes hidden by the longer text may match again and must be
  // asked even while hidden.
  FFrame.beTextFilter->setText(u"a"_s);
  EXPECT_TRUE(FAskedText.contains(u"Leek"_s)) << "a shorter text retests every node";
}

TEST_F(VTFilterFrameTest, TheFilterTextIsUpperCasedInAsciiOnly)
{
  // ß and é stay as they are. QString::toUpper would turn ß into SS and so change the length of
  // the text.
  EXPECT_EQ(TVTFilterFrame::UpperAscii(u"straße é"_s), u"STRAßE é"_s);
  QString seen;
  FFrame.OnTextFilterQueryVisible = [&](TVTFilterFrame*, const QModelIndex&, const QString& text) {
    seen = text;
    return tvfVisible;
  };
  FFrame.beTextFilter->setText(u"é-a"_s);
  EXPECT_EQ(seen, u"é-A"_s);
}

TEST_F(VTFilterFrameTest, ClearingGivesTheEarlierExpansionBackAndASecondClearHidesTheBar)
{
  // One group is open and the other closed before filtering, so the restored expansion is checked
  // in both directions.
  FFrame.VTree->expand(Node(u"Vegetables"_s));
  FFrame.ShowTextFilter();
  EXPECT_TRUE(FFrame.FilterBarShown());
  // "ban" rejects Vegetables and both its children and opens Fruit for Banana, so the expansion to
  // give back has to be stored before the filter changes it.
  FFrame.beTextFilter->setText(u"ban"_s);
  EXPECT_FALSE(Shown(u"Vegetables"_s));

  // With text in the box the click clears it; with the box empty, as in the click further down, it
  // hides the bar.
  FFrame.beTextFilterRightButtonClick();
  EXPECT_TRUE(FFrame.beTextFilter->text().isEmpty());
  EXPECT_FALSE(FFrame.TextFilterActive());
  EXPECT_TRUE(FFrame.FilterBarShown()) << "the first clear keeps the bar";
  for (const char* text : {"Fruit", "Apple", "Banana", "Vegetables", "Carrot", "Leek"})
    EXPECT_TRUE(Shown(QString::fromLatin1(text))) << text;
  EXPECT_TRUE(Expanded(u"Vegetables"_s));
  EXPECT_FALSE(Expanded(u"Fruit"_s)) << "opened by the filter, closed again";
  EXPECT_FALSE(FFrame.HasInvisibleChildren(Node(u"Fruit"_s)));

  FFrame.beTextFilterRightButtonClick();
  EXPECT_FALSE(FFrame.FilterBarShown());
}

TEST_F(VTFilterFrameTest, TheToggleFilterCombinesWithTheText)
{
  FFrame.SetUseToggleFilter(true);
  FFrame.OnToggleFilterQueryVisible = [](TVTFilterFrame*, const QModelIndex& node) {
    return node.data().toString() == u"Leek"_s ? tvfNotVisible : tvfVisible;
  };
  bool changedTo = false;
  FFrame.OnToggleFilterChange = [&](bool active) { changedTo = active; };
  FFrame.ImToggleFilterClick();
  EXPECT_TRUE(changedTo);
  EXPECT_TRUE(FFrame.ToggleFilterActive());
  EXPECT_TRUE(FFrame.FilterBarShown()) << "switching the toggle on shows the bar";
  EXPECT_FALSE(Shown(u"Leek"_s));
  EXPECT_TRUE(Shown(u"Carrot"_s));

  // Apple, Vegetables and Leek hold an "e", so Leek passes the text filter and is hidden by the
  // toggle filter alone.
  FFrame.beTextFilter->setText(u"e"_s);
  EXPECT_TRUE(Shown(u"Apple"_s));
  EXPECT_FALSE(Shown(u"Leek"_s)) << "both filters apply";

  // The text "e" is still set and Leek matches it, so Leek returns as soon as the toggle filter
  // stops rejecting it.
  FFrame.SetToggleFilterActive(false, true);
  EXPECT_TRUE(Shown(u"Leek"_s));
  EXPECT_TRUE(FFrame.FilterBarShown()) << "kept while the text filter is active";
}

// The toggle shows whether the host's filter is on, in the theme's variant; without the toggle
// it shows nothing.
TEST_F(VTFilterFrameTest, TheTogglesPictureSaysWhetherItsFilterIsOn)
{
  // Applies the picture bound to the label for the given theme and reads it back; a label without
  // a picture gives a null image.
  const auto picture = [this](TDeverirTheme theme) {
    ApplyBoundThemePicture(FFrame.ImToggleFilter, theme);
    return FFrame.ImToggleFilter->pixmap().toImage();
  };
  EXPECT_TRUE(picture(themeWindows).isNull());
  FFrame.SetUseToggleFilter(true);
  FFrame.OnToggleFilterQueryVisible = [](TVTFilterFrame*, const QModelIndex&) { return tvfVisible; };
  FFrame.OnToggleFilterChange = [](bool) {};
  const QImage offLight = picture(themeWindows);
  const QImage offDark = picture(themeDark);
  ASSERT_FALSE(offLight.isNull());
  ASSERT_FALSE(offDark.isNull());
  EXPECT_NE(offLight, offDark);
  FFrame.ImToggleFilterClick();
  ASSERT_TRUE(FFrame.ToggleFilterActive());
  const QImage on = picture(themeWindows);
  // A null image would also differ from offLight, so this has to hold before the next comparison
  // proves anything.
  ASSERT_FALSE(on.isNull());
  EXPECT_NE(on, offLight);
  FFrame.ImToggleFilterClick();
  EXPECT_EQ(picture(themeWindows), offLight);
  FFrame.SetUseToggleFilter(false);
  EXPECT_TRUE(picture(themeWindows).isNull());
}

TEST_F(VTFilterFrameTest, ANodeVisibleOnlyWithItsParentIsNotAMatchForIt)
{
  // Carrot, when it matches, is shown only together with its parent.
  FFrame.OnTextFilterQueryVisible = [](TVTFilterFrame*, const QModelIndex& node, const QString& text) {
    if (!TVTFilterFrame::UpperAscii(node.data().toString()).contains(text))
      return tvfNotVisible;
    return node.data().toString() == u"Carrot"_s ? tvfVisibleIfParentVisible : tvfVisible;
  };
  // "r" is in Fruit and Carrot alone. Fruit stays by its own match, while Vegetables has only
  // Carrot, whose answer does not count for the parent.
  FFrame.beTextFilter->setText(u"r"_s);
  EXPECT_TRUE(Shown(u"Carrot"_s)) << "its own flag is set";
  EXPECT_FALSE(Shown(u"Vegetables"_s)) << "but it does not keep its parent";
  EXPECT_TRUE(Shown(u"Fruit"_s));
  // "t" does not contain "r", so hidden nodes are asked again, and Vegetables now holds the text
  // itself.
  FFrame.beTextFilter->setText(u"t"_s);
  EXPECT_TRUE(Shown(u"Vegetables"_s)) << "a parent that matches itself";
  EXPECT_TRUE(Shown(u"Carrot"_s));
}

TEST_F(VTFilterFrameTest, KeysInTheTreeOpenTheBarAndKeysInTheBoxGoBack)
{
  FFrame.show();
  FFrame.VTree->setFocus();
  QTest::keyClick(FFrame.VTree, Qt::Key_Plus);
  EXPECT_FALSE(FFrame.FilterBarShown()) << "a plus sign is the tree's";
  // No Shift is sent, so the key arrives as a small "l" and becomes the first character of the
  // filter.
  QTest::keyClick(FFrame.VTree, Qt::Key_L);
  EXPECT_TRUE(FFrame.FilterBarShown());
  EXPECT_EQ(FFrame.beTextFilter->text(), u"l"_s);
  EXPECT_TRUE(Shown(u"Leek"_s));
  EXPECT_FALSE(Shown(u"Banana"_s));
  QTest::keyClick(FFrame.VTree, Qt::Key_Backspace);
  EXPECT_TRUE(FFrame.beTextFilter->text().isEmpty());
  FFrame.beTextFilter->setText(u"x"_s);
  QTest::keyClick(FFrame.beTextFilter, Qt::Key_Escape);
  EXPECT_TRUE(FFrame.beTextFilter->text().isEmpty());
  QTest::keyClick(FFrame.beTextFilter, Qt::Key_Escape);
  EXPECT_FALSE(FFrame.FilterBarShown());
}

TEST_F(VTFilterFrameTest, AHostButtonIsAddedOnce)
{
  int clicks = 0;
  FFrame.AddCustomButton(u"refresh"_s, u"Refresh"_s, [&] { ++clicks; });
  FFrame.AddCustomButton(u"refresh"_s, u"Again"_s, nullptr);
  FFrame.ModifyCustomButton(u"unknown"_s, u"nothing"_s);
  // The frame is shown so that its buttons are laid out before their rectangles are read.
  FFrame.show();
  EXPECT_TRUE(FFrame.ObtainCustomButtonRect(u"unknown"_s).isEmpty());
  EXPECT_EQ(FFrame.ObtainCustomButtonRect(u"refresh"_s).size(), QSize(17, 17) * 1);
}

// The old text is looked for in the new one as typed: capitals first, then the same letters
// in small case with one more, retest every node.
TEST_F(VTFilterFrameTest, ANewTextHoldingTheOldOnlyInAnotherCaseRetestsEveryNode)
{
  FFrame.beTextFilter->setText(u"AN"_s);
  EXPECT_FALSE(Shown(u"Leek"_s));
  FAskedText.clear();
  FFrame.beTextFilter->setText(u"ana"_s);
  EXPECT_TRUE(FAskedText.contains(u"Leek"_s));
}

TEST_F(VTFilterFrameTest, WithoutAutoExpandTheFilterLeavesTheExpansionAlone)
{
  // Has to be set before the text, because the filter runs as soon as the text changes.
  FFrame.AutoExpandForFilter = false;
  FFrame.beTextFilter->setText(u"ban"_s);
  EXPECT_TRUE(Shown(u"Fruit"_s));
  EXPECT_FALSE(Expanded(u"Fruit"_s));
}

TEST_F(VTFilterFrameTest, TheSecondEscSwitchesTheToggleFilterOff)
{
  QList<bool> told;
  FFrame.SetUseToggleFilter(true);
  FFrame.OnToggleFilterQueryVisible = [](TVTFilterFrame*, const QModelIndex& node) {
    // Passes names that begin with B and top-level nodes, which have no valid parent: Fruit,
    // Vegetables and Banana stay; Apple, Carrot and Leek go.
    return node.data().toString().startsWith(u'B') || !node.parent().isValid() ? tvfVisible : tvfNotVisible;
  };
  FFrame.OnToggleFilterChange = [&told](bool active) { told << active; };
  FFrame.show();
  FFrame.ImToggleFilterClick();
  ASSERT_TRUE(FFrame.ToggleFilterActive());
  EXPECT_FALSE(Shown(u"Apple"_s));
  FFrame.beTextFilter->setText(u"b"_s);
  QTest::keyClick(FFrame.beTextFilter, Qt::Key_Escape);
  EXPECT_TRUE(FFrame.ToggleFilterActive()) << "the first Esc clears the text only";
  QTest::keyClick(FFrame.beTextFilter, Qt::Key_Escape);
  EXPECT_FALSE(FFrame.ToggleFilterActive());
  EXPECT_FALSE(FFrame.FilterBarShown());
  // One call for each change of the toggle, and none for the first Esc, which left it on.
  EXPECT_EQ(told, (QList<bool>{true, false}));
  EXPECT_TRUE(Shown(u"Apple"_s));
}

// After a filter the selected node shows with its shown subtree as far as it fits, never lower
// than a fifth of the tree's height (at most 100 pixels) below the top; a node near the top
// keeps the tree at its top.
TEST_F(VTFilterFrameTest, TheSelectedNodeComesIntoViewNearTheTopWithItsSubtree)
{
  QStandardItemModel model;
  for (int i = 0; i < 100; ++i) {
    auto* item = new QStandardItem(u"Item %1"_s.arg(i));
    if (i == 60)
      for (int child = 0; child < 3; ++child)
        item->appendRow(new QStandardItem(u"Child %1"_s.arg(child)));
    model.appendRow(item);
  }
  FFrame.VTree->setModel(&model);
  FFrame.VTree->expand(model.index(60, 0));
  FFrame.show();
  // The margin and the row rectangles depend on the viewport's real height, so the window has to
  // be on screen before they are measured.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FFrame));
  QTreeView* tree = FFrame.VTree;
  // A viewport 350 pixels high gives a margin of 70; from 500 up it stays at 100.
  const int margin = std::min(tree->viewport()->height() / 5, 100);
  const auto shownWhole = [tree](const QModelIndex& node) {
    return tree->viewport()->rect().contains(tree->visualRect(node));
  };
  const struct {
    const char* Label;
    QModelIndex Selected;
    QModelIndex LastOfSubtree;
  } cases[] = {
    {"a parent with children", model.index(60, 0), model.index(2, 0, model.index(60, 0))},
    {"a node near the top", model.index(1, 0), model.index(1, 0)},
    {"the last node", model.index(99, 0), model.index(99, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    // Every case starts from the bottom, so none profits from where the one before it left the
    // tree.
    tree->scrollToBottom();
    tree->setCurrentIndex(c.Selected);
    FFrame.ScrollToSelectedNode();
    EXPECT_TRUE(shownWhole(c.Selected));
    EXPECT_TRUE(shownWhole(c.LastOfSubtree));
    // No rows follow the last node, so it cannot rise to the margin; the larger bound only asks
    // that the row ends within the viewport. The strict bound is checked for Item 60 below.
    EXPECT_LE(tree->visualRect(c.Selected).top(), std::max(margin, tree->viewport()->height() - tree->visualRect(c.Selected).height()));
  }
  tree->setCurrentIndex(model.index(60, 0));
  FFrame.ScrollToSelectedNode();
  EXPECT_LE(tree->visualRect(model.index(60, 0)).top(), margin);
  // With a margin of 70 and rows 20 high, the top of Item 60 must lie between 51 and 70.
  EXPECT_GT(tree->visualRect(model.index(60, 0)).top(), margin - tree->visualRect(model.index(59, 0)).height())
    << "the rows above it fill the margin";
  tree->setCurrentIndex(model.index(1, 0));
  FFrame.ScrollToSelectedNode();
  EXPECT_EQ(tree->verticalScrollBar()->value(), 0);
  // The local model is destroyed at the end of this test, before the frame, so the tree gets the
  // fixture's model back first.
  FFrame.VTree->setModel(&FModel);
}

} // namespace
