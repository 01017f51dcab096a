// The virtual nested list: row widgets only for the lines near the visible band, reused while
// scrolling; row infos kept across rebuilds; selection by mouse and keys, carried across
// rebuilds; deleting nested nodes; the wheel and scrolling a line into view.
#include "widgets/VirtualNestedList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The height is kept per node so that a test can mix ordinary lines with one taller than the view.
class TTestNode : public TVirtualNestedListDataNode {
public:
  explicit TTestNode(QString name, int height = 20) : Name(std::move(name)), Height(height) {}
  QString Name;
  int Height;
};

class TTestRowInfo : public TVirtualNestedListRowInfo {
public:
  using TVirtualNestedListRowInfo::TVirtualNestedListRowInfo;
  void CalculateDisplayRect() override
  {
    // QRect::setSize leaves the top left corner alone, so this gives a line its size and not its
    // place.
    DisplayRect.setSize({150, static_cast<const TTestNode*>(DataNode)->Height});
  }
};

class TTestList : public TVirtualNestedList {
public:
  // Counts the row widgets created, which lets a test tell reused rows from new ones.
  int RowsMade = 0;
  int UpdatedRows = 0;

protected:
  TVirtualNestedListRow* CreateRow() override
  {
    ++RowsMade;
    return new TVirtualNestedListRow(this);
  }
  std::unique_ptr<TVirtualNestedListRowInfo> CreateRowInfo(TNestedListDataNode*, int) override
  {
    return std::make_unique<TTestRowInfo>(this);
  }
  // The root is the starting point and gets no line of its own.
  void AddLines() override { AddChildren(RootNode()); }

private:
  // Walks the tree depth first, so a node's children follow it directly. Below a collapsed node
  // nothing is appended: A B(C D) E with B collapsed gives the lines A B E.
  void AddChildren(TNestedListDataNode* node)
  {
    for (int i = 0; i < node->ChildNodesCount(); ++i) {
      TNestedListDataNode* child = node->GetChildNodeAtIndex(i);
      AppendLine(child, 0);
      if (child->Expanded)
        AddChildren(child);
    }
  }
};

class VirtualNestedListTest : public testing::Test {
public:
  void SetUp() override
  {
    FList.resize(300, 200);
    FList.SetRootNode(std::make_unique<TTestNode>(u"root"_s));
  }

  // Nodes written "A B(C D(E)) F": a name, then its children in brackets, all expanded.
  void Build(const QString& text)
  {
    // The last entry of parents is the node that takes the next name; an opening bracket pushes a
    // node and a closing one pops it.
    FList.SetRootNode(std::make_unique<TTestNode>(u"root"_s));
    QList<TNestedListDataNode*> parents{FList.RootNode()};
    QString name;
    // Does nothing without a pending name, so a bracket followed by a space or by another bracket
    // adds no nameless node.
    const auto flush = [&] {
      if (name.isEmpty())
        return;
      auto* node = static_cast<TTestNode*>(parents.last()->AddChildNode(std::make_unique<TTestNode>(name)));
      // Without this AddChildren would stop at the node and its children would have no lines.
      node->Expanded = true;
      name.clear();
    };
    for (const QChar c : text) {
      if (c == u'(') {
        flush();
        // The flush has just added the name before the bracket as the last child, and that node
        // becomes the parent. In B(C), B goes under the root and C under B. A bracket therefore
        // needs a name before it.
        parents << parents.last()->GetChildNodeAtIndex(parents.last()->ChildNodesCount() - 1);
      } else if (c == u')') {
        // Flushed before the pop, or the last name inside the brackets would land one level too
        // high.
        flush();
        parents.removeLast();
      } else if (c == u' ') {
        flush();
      } else {
        name += c;
      }
    }
    // The last name may have no space or bracket after it to add it.
    flush();
    FList.ReloadRows();
  }
  QString Lines() const
  {
    QStringList names;
    for (const TVirtualNestedListRowInfo* info : FList.RowInfos())
      names << static_cast<const TTestNode*>(info->DataNode)->Name;
    return names.join(u' ');
  }
  // Names come in the order the list keeps its selected indexes, not sorted by line, so a range
  // extended upwards reads D C B.
  QString Selected() const
  {
    QStringList names;
    for (const int index : FList.SelectedRowIndexes())
      names << static_cast<const TTestNode*>(FList.RowInfos()[index]->DataNode)->Name;
    return names.join(u' ');
  }
  QString LineName(int index) const
  {
    return index < 0 ? u"-"_s : static_cast<const TTestNode*>(FList.RowInfos()[index]->DataNode)->Name;
  }
  // Finds the first line with the name, so names in a tree should differ. The result is null for a
  // node inside a collapsed one, as it has no line.
  TVirtualNestedListRowInfo* Line(const QString& name) const
  {
    for (TVirtualNestedListRowInfo* info : FList.RowInfos())
      if (static_cast<const TTestNode*>(info->DataNode)->Name == name)
        return info;
    return nullptr;
  }
  void Click(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             Qt::MouseButton button = Qt::LeftButton)
  {
    // Calls the handler directly with the row info, so the line needs no row widget under a mouse
    // position.
    FList.HandleRowMouseDown(Line(name), button, modifiers);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    FList.HandleKeyDown(&event);
  }

  TTestList FList;
};

TEST_F(VirtualNestedListTest, AnEmptyListHasNoLinesRowsOrSelection)
{
  FList.ReloadRows();
  // With no lines the height is the padding alone: 10 above and 10 below, before scaling.
  EXPECT_EQ(FList.ContentHeight(), ScaleValue(&FList, 20));
  EXPECT_EQ(FList.verticalScrollBar()->maximum(), 0);
  EXPECT_TRUE(FList.DisplayRows().isEmpty());
  Key(Qt::Key_Home);
  Key(Qt::Key_End);
  EXPECT_EQ(FList.MouseDownRowIndex(), -1);
  EXPECT_FALSE(FList.DeleteSelectedRows());
  EXPECT_FALSE(FList.DeleteRowInfo(nullptr));
}

TEST_F(VirtualNestedListTest, RowsExistOnlyNearTheVisibleBandAndAreReused)
{
  constexpr int Count = 100000;
  for (int i = 0; i < Count; ++i)
    FList.RootNode()->AddChildNode(std::make_unique<TTestNode>(QString::number(i)));
  FList.ReloadRows();
  const int line = 20;
  const int pad = ScaleValue(&FList, 10);
  const int margin = ScaleValue(&FList, 100);
  EXPECT_EQ(FList.ContentHeight(), 2 * pad + Count * line);
  const int client = FList.viewport()->height();
  const auto expectBand = [&](int position) {
    SCOPED_TRACE(position);
    ASSERT_FALSE(FList.DisplayRows().isEmpty());
    const int firstLine = std::max(0, (std::max(0, position - margin) - pad) / line);
    EXPECT_EQ(FList.DisplayRows().first()->RowInfo->RowIndex, firstLine);
    for (const TVirtualNestedListRow* row : FList.DisplayRows()) {
      EXPECT_EQ(row->y(), row->RowInfo->DisplayRect.top() - position) << "placed from the scroll position";
      EXPECT_LE(row->RowInfo->DisplayRect.top(), position + client + margin);
      // QRect::bottom() is the last pixel row inside the rectangle, so the edge is one further.
      EXPECT_GE(row->RowInfo->DisplayRect.bottom() + 1, position - margin);
    }
  };
  expectBand(0);
  const int made = FList.RowsMade;
  // The 2 allows for lines cut by either end of the band. For a view 200 high at scale 1 the limit
  // is 400 / 20 + 2 = 22 rows for 100000 lines.
  EXPECT_LE(made, (client + 2 * margin) / line + 2) << "a screenful of rows, not one per line";
  FList.UpdateDisplayRows(true, 1000000);
  expectBand(1000000);
  FList.UpdateDisplayRows(true, FList.verticalScrollBar()->maximum());
  expectBand(FList.verticalScrollBar()->maximum());
  EXPECT_EQ(FList.DisplayRows().last()->RowInfo->RowIndex, Count - 1);
  // At the top there is no margin above the view. Further down there is, which at scale 1 takes
  // 100 / 20 = 5 more rows, and one more for a cut line.
  EXPECT_LE(FList.RowsMade, made + 6) << "rows are reused while scrolling";
  // Rows that scroll out of the band are kept for reuse, so the widgets held equal the widgets
  // ever made.
  EXPECT_EQ(FList.RowWidgetCount(), FList.RowsMade);
}

TEST_F(VirtualNestedListTest, MouseSelectionFollowsButtonsShiftAndCtrl)
{
  // Before makes the earlier clicks, Selected lists names in the order of selection, and Anchor is
  // the line a later Shift click would extend from. Shift alone leaves the anchor, so from D to B
  // it stays D. Shift with Ctrl moves it: with A and C selected and the anchor on C, a click on E
  // adds D and E and the anchor becomes E.
  struct TCase {
    const char* Name;
    std::function<void(VirtualNestedListTest&)> Before;
    const char* Clicked;
    Qt::KeyboardModifiers Modifiers;
    Qt::MouseButton Button;
    const char* Selected;
    const char* Anchor;
  } const cases[] = {
    {"a plain click", nullptr, "C", Qt::NoModifier, Qt::LeftButton, "C", "C"},
    {"shift without an anchor", nullptr, "C", Qt::ShiftModifier, Qt::LeftButton, "C", "C"},
    {"shift from the anchor upwards", [](auto& t) { t.Click(u"D"_s); }, "B", Qt::ShiftModifier, Qt::LeftButton,
     "D C B", "D"},
    {"ctrl adds", [](auto& t) { t.Click(u"A"_s); }, "C", Qt::ControlModifier, Qt::LeftButton, "A C", "C"},
    {"ctrl on a selected line removes it",
     [](auto& t) {
       t.Click(u"A"_s);
       t.Click(u"C"_s, Qt::ControlModifier);
     },
     "A", Qt::ControlModifier, Qt::LeftButton, "C", "A"},
    {"shift and ctrl add the range",
     [](auto& t) {
       t.Click(u"A"_s);
       t.Click(u"C"_s, Qt::ControlModifier);
     },
     "E", Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton, "A C D E", "E"},
    {"a right click inside the selection keeps it",
     [](auto& t) {
       t.Click(u"A"_s);
       t.Click(u"C"_s, Qt::ShiftModifier);
     },
     "B", Qt::NoModifier, Qt::RightButton, "A B C", "B"},
    {"a right click elsewhere selects the line", [](auto& t) { t.Click(u"A"_s); }, "D", Qt::NoModifier,
     Qt::RightButton, "D", "D"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Build(u"A B(C) D E"_s);
    if (c.Before)
      c.Before(*this);
    Click(QString::fromUtf8(c.Clicked), c.Modifiers, c.Button);
    EXPECT_EQ(Selected(), QString::fromUtf8(c.Selected));
    EXPECT_EQ(LineName(FList.AnchorRowIndex()), QString::fromUtf8(c.Anchor));
    // The clicked line becomes the current one in all the cases, even where Ctrl has just taken it
    // out of the selection or a right click leaves the selection as it was.
    EXPECT_EQ(LineName(FList.MouseDownRowIndex()), QString::fromUtf8(c.Clicked));
    // A single data node is reported only for a selection of exactly one line; with several,
    // Selected() would not be a line's name either.
    const bool one = FList.SelectedRowIndexes().size() == 1;
    EXPECT_EQ(FList.SelectedDataNode(), one ? Line(Selected())->DataNode : nullptr);
  }
}

TEST_F(VirtualNestedListTest, KeysMoveAndExtendLikeClicks)
{
  Build(u"A B C D"_s);
  Key(Qt::Key_Down);
  EXPECT_EQ(Selected(), u""_s) << "no current line yet";
  // The click makes B both the anchor and the current line. Each Shift+Down then moves the current
  // line and selects from B to it.
  Click(u"B"_s);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), u"B C D"_s);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), u"B C D"_s) << "the last line ends the walk";
  // The current line is D, where the walk ended, so one step up gives C alone.
  Key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(Selected(), u"C"_s) << "Ctrl is left out: one line";
  Key(Qt::Key_Home);
  EXPECT_EQ(Selected(), u"A"_s);
  Key(Qt::Key_Up);
  EXPECT_EQ(Selected(), u"A"_s);
  // The plain keys before left the anchor on A, so the range covers the whole list.
  Key(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), u"A B C D"_s);
}

TEST_F(VirtualNestedListTest, DeletingNestedNodesAndTheSelectionAfterwards)
{
  // The line that moves into the current line's old place becomes selected, or the last line if
  // that place is gone. In the first case B, at index 1, takes C, D and the also selected E with
  // it, and F moves to index 1. In the second, index 2 no longer exists, so A is selected.
  struct TCase {
    const char* Name;
    const char* Tree;
    QStringList Clicks; // the first plain, the others with Ctrl
    const char* Lines;
    const char* Selected;
  } const cases[] = {
    {"a node with a selected descendant", "A B(C D(E)) F", {u"E"_s, u"B"_s}, "A F", "F"},
    {"the last lines", "A B C", {u"B"_s, u"C"_s}, "A", "A"},
    {"the current line's place stays", "A B C D", {u"B"_s}, "A C D", "C"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Build(QString::fromUtf8(c.Tree));
    for (int i = 0; i < c.Clicks.size(); ++i)
      Click(c.Clicks[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    // Cleared after the build and the clicks, so the check below sees what the deletion itself
    // sets.
    FList.NestedListChanged = false;
    EXPECT_TRUE(FList.DeleteSelectedRows());
    EXPECT_TRUE(FList.NestedListChanged);
    EXPECT_EQ(Lines(), QString::fromUtf8(c.Lines));
    EXPECT_EQ(Selected(), QString::fromUtf8(c.Selected));
    EXPECT_EQ(LineName(FList.MouseDownRowIndex()), QString::fromUtf8(c.Selected));
    EXPECT_EQ(LineName(FList.AnchorRowIndex()), QString::fromUtf8(c.Selected));
    EXPECT_EQ(FList.SelectedDataNode(), Line(Selected())->DataNode);
    for (const TVirtualNestedListRow* row : FList.DisplayRows())
      EXPECT_TRUE(FList.RowInfos().contains(row->RowInfo)) << "no row shows a freed line";
  }
}

TEST_F(VirtualNestedListTest, CollapsingKeepsRowInfosAndTheSelectionOutsideTheNode)
{
  Build(u"A B(C D) E"_s);
  // Taken while C has a line, because Line() cannot find it once B is collapsed.
  TVirtualNestedListRowInfo* c = Line(u"C"_s);
  Click(u"A"_s);
  Click(u"E"_s, Qt::ControlModifier);
  // Clicked last, so C at index 2 is the current line; after the collapse index 2 is E.
  Click(u"C"_s, Qt::ControlModifier);
  Line(u"B"_s)->DataNode->Expanded = false;
  // Changing Expanded does not touch the lines by itself; the rebuild applies it.
  FList.ReloadRows();
  EXPECT_EQ(Lines(), u"A B E"_s);
  EXPECT_EQ(Selected(), u"A E"_s) << "the lines still shown stay selected, the line at the old place is current";
  EXPECT_EQ(LineName(FList.MouseDownRowIndex()), u"E"_s);
  EXPECT_FALSE(c->Displaying);
  EXPECT_EQ(c->RowIndex, -1);
  Line(u"B"_s)->DataNode->Expanded = true;
  FList.ReloadRows();
  EXPECT_EQ(Line(u"C"_s), c) << "the line keeps its row info";
  EXPECT_EQ(c->RowIndex, 2);
}

TEST_F(VirtualNestedListTest, TheWheelStopsAtTheEndsAndTallLinesScrollToTheirTop)
{
  Build(u"A B"_s);
  QWheelEvent unscrollable(QPointF(5, 5), FList.mapToGlobal(QPointF(5, 5)), {}, {0, -120}, Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
  // Accepted beforehand, so a false afterwards must come from the delivery.
  unscrollable.accept();
  QApplication::sendEvent(FList.viewport(), &unscrollable);
  EXPECT_FALSE(unscrollable.isAccepted()) << "nothing to scroll: the wheel goes on to the parent";

  // These follow A and B. At scale 1 the content is 41 lines of 20, one of 1000 and 20 of padding,
  // 1840 in all.
  for (int i = 0; i < 40; ++i)
    FList.RootNode()->AddChildNode(std::make_unique<TTestNode>(u"L%1"_s.arg(i), i == 30 ? 1000 : 20));
  FList.ReloadRows();
  QScrollBar* bar = FList.verticalScrollBar();
  const auto wheel = [&](int delta) {
    QWheelEvent event(QPointF(5, 5), FList.mapToGlobal(QPointF(5, 5)), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(FList.viewport(), &event);
    return event.isAccepted();
  };
  // A list that can scroll keeps the wheel even at its end, where the position does not change;
  // the same is checked at the bottom.
  EXPECT_TRUE(wheel(120));
  EXPECT_EQ(bar->value(), 0);
  // The limit of 500 turns ends the loop if the wheel stops moving the bar.
  for (int i = 0; i < 500 && bar->value() < bar->maximum(); ++i)
    wheel(-120);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(bar->maximum(), FList.ContentHeight() - FList.viewport()->height());
  EXPECT_TRUE(wheel(-120));
  EXPECT_EQ(bar->value(), bar->maximum());

  FList.UpdateDisplayRows(true, 0);
  EXPECT_TRUE(FList.ScrollIntoView(Line(u"L30"_s)));
  EXPECT_EQ(bar->value(), Line(u"L30"_s)->DisplayRect.top()) << "a line taller than the view shows its top";
  // L35 lies below the view, so the list scrolls just far enough to bring its lower edge to the
  // bottom. At scale 1 L35 ends at 1750, which for a view 200 high gives position 1550.
  EXPECT_TRUE(FList.ScrollIntoView(Line(u"L35"_s)));
  EXPECT_EQ(bar->value(), Line(u"L35"_s)->DisplayRect.bottom() + 1 - FList.viewport()->height());
  // The line is already in view, so nothing scrolls and the result is false.
  EXPECT_FALSE(FList.ScrollIntoView(Line(u"L35"_s)));
}

} // namespace
