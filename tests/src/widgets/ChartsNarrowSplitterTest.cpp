// The narrow splitter: replacing a splitter keeps its panes, and its handle takes the colour of
// the scroll bar beside it only while that scroll bar shows.
#include "widgets/ChartsNarrowSplitter.h"

#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Swaps a plain splitter for the narrow one and follows its handle as scroll bars come and go. The
// handle's look rests on states that PollScrollBarStates() collects, so each test changes a scroll
// bar, polls, and only then reads the colour or the strip. The states come from the target's own
// scroll bars in the first test and from a procedure in the second, with the target before the
// handle and then after it.
TEST(ChartsNarrowSplitter, ReplacingKeepsThePanesAndTheHandleBlendsWithTheTargetsScrollBar)
{
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  QPointer<QSplitter> original = new QSplitter(Qt::Horizontal, &form);
  layout->addWidget(original);
  auto* table = new QTableWidget(100, 2, original);
  auto* right = new QWidget(original);
  original->addWidget(table);
  original->addWidget(right);
  original->setHandleWidth(6);
  form.resize(600, 200);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  QSplitter* splitter = original;
  // The pointer is taken by reference and left pointing at the new splitter; the old one is
  // deleted, which the QPointer shows by turning null.
  TChartsNarrowSplitter::ReplaceSplitter(splitter, table, {});
  EXPECT_TRUE(original.isNull());
  auto* narrow = qobject_cast<TChartsNarrowSplitter*>(splitter);
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->count(), 2);
  EXPECT_EQ(narrow->widget(0), table);
  EXPECT_EQ(narrow->handleWidth(), 6);
  EXPECT_EQ(layout->indexOf(narrow), 0);
  ASSERT_TRUE(QTest::qWaitFor([table] { return table->verticalScrollBar()->isVisible(); }, 20000));
  narrow->PollScrollBarStates();
  EXPECT_TRUE(narrow->MainScrollVisible());

  // Handle 1 lies between panes 0 and 1; QSplitter keeps handle 0 hidden.
  auto* handle = static_cast<TChartsNarrowSplitterHandle*>(narrow->handle(1));
  EXPECT_EQ(handle->StripColor(), handle->palette().color(QPalette::Button));
  // Of a handle 6 wide the strip fills 5, and the remaining column is the line.
  EXPECT_EQ(handle->StripRect().width(), handle->width() - 1) << "a line on the side away from the target";

  table->setRowCount(1);
  ASSERT_TRUE(QTest::qWaitFor([table] { return !table->verticalScrollBar()->isVisible(); }, 20000));
  narrow->PollScrollBarStates();
  EXPECT_FALSE(narrow->MainScrollVisible());
  EXPECT_EQ(handle->StripColor(), table->palette().color(table->backgroundRole()));
}

TEST(ChartsNarrowSplitter, AProcedureReportsTheStatesAndTheCrossScrollBarShortensTheStrip)
{
  QSplitter* splitter = new QSplitter(Qt::Horizontal);
  auto* left = new QWidget;
  auto* target = new QWidget;
  splitter->addWidget(left);
  splitter->addWidget(target);
  bool crossVisible = false;
  // The target is a plain widget without scroll bars, so the procedure supplies both states. It
  // captures crossVisible by reference, and a later change reaches the handle at the next poll.
  TChartsNarrowSplitter::ReplaceSplitter(splitter, target,
                                         [&crossVisible](TChartsNarrowSplitter*, bool& vertical, bool& horizontal) {
                                           vertical = true;
                                           horizontal = crossVisible;
                                         });
  auto* narrow = static_cast<TChartsNarrowSplitter*>(splitter);
  narrow->resize(300, 200);
  narrow->show();
  narrow->PollScrollBarStates();
  EXPECT_TRUE(narrow->MainScrollVisible());
  EXPECT_FALSE(narrow->TargetBeforeHandle());
  auto* handle = static_cast<TChartsNarrowSplitterHandle*>(narrow->handle(1));
  // The target lies after the handle: its own colour, a line on the left.
  EXPECT_EQ(handle->StripColor(), target->palette().color(target->backgroundRole()));
  EXPECT_EQ(handle->StripRect().left(), 1);
  const int fullHeight = handle->StripRect().height();
  crossVisible = true;
  narrow->PollScrollBarStates();
  EXPECT_LT(handle->StripRect().height(), fullHeight);
  // The splitter has no parent, so the test must delete it, and its panes go with it.
  delete narrow;
}

} // namespace
