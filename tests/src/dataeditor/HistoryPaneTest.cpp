// The statement history of the data editor's side pane: which statements group together, the
// texts of open and closed groups, the counters and the filter, groups that open only through
// their toggle area, error rows, the "..." pop-up and its remembered size, copying and the
// context menu, and a reload that keeps groups open and the selection.
#include "dataeditor/HistoryPane.h"
#include "forms/VTFilterFrame.h"
#include "model/CMTableViewForm.h"
#include "support/ThemePictures.h"
#include "support/Waiting.h"
#include "theme/ThemePalette.h"
#include "widgets/PopupEdit.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fills an entry in the order handle, query, kind, message, error flag, timestamp. An empty query
// or message gets a text made from the handle, so Entry(3, ...) reads "statement 3" and "message
// 3". An empty time leaves the timestamp empty, not a bare date, which is how the tests get
// entries without a time.
THistoryEntry Entry(TDeverirHandle handle, int32_t kind, const QString& time, bool error = false,
                    const QString& query = {}, const QString& message = {})
{
  return {handle,
          query.isEmpty() ? u"statement %1"_s.arg(handle) : query,
          kind,
          message.isEmpty() ? u"message %1"_s.arg(handle) : message,
          error,
          time.isEmpty() ? QString() : u"2026-03-01 "_s + time};
}

// The tree's shape: one entry per top-level row, its child count.
QList<int> Shape(const THistoryModel& model)
{
  // A group's first statement is the top-level row itself, so only the later ones count as
  // children: a group of three gives 2 and a single statement gives 0.
  QList<int> shape;
  for (int row = 0; row < model.rowCount(); ++row)
    shape.append(model.rowCount(model.index(row, 0)));
  return shape;
}

TEST(HistoryModel, QuickRunsOfOneKnownKindWithoutErrorsFormGroups)
{
  // Shape holds the result of the function of that name. In the first case the third statement
  // runs 9 s after the first but 5 s after the second and still joins, so the gap is measured from
  // the neighbour. A gap of exactly 6 s already separates. Across midnight, 23:59:58 to 00:00:01
  // is 3 s and joins, while the same time a day later does not. For 09:59:60 and 24:00:01, plain
  // arithmetic would find 2 s to the entry before, yet such times must not group.
  struct TCase {
    const char* Name;
    QList<THistoryEntry> Entries;
    QList<int> Shape;
  } cases[] = {
    {"each within 6 s of the one before",
     {Entry(1, hqtSelect, u"10:00:00"_s), Entry(2, hqtSelect, u"10:00:04"_s), Entry(3, hqtSelect, u"10:00:09"_s)},
     {2}},
    {"another kind", {Entry(1, hqtSelect, u"10:00:00"_s), Entry(2, hqtUpdate, u"10:00:05"_s)}, {0, 0}},
    {"6 s apart", {Entry(1, hqtSelect, u"10:00:00"_s), Entry(2, hqtSelect, u"10:00:06"_s)}, {0, 0}},
    {"an error between",
     {Entry(1, hqtSelect, u"10:00:00"_s), Entry(2, hqtSelect, u"10:00:01"_s, true), Entry(3, hqtSelect, u"10:00:02"_s)},
     {0, 0, 0}},
    {"unknown kinds", {Entry(1, hqtUnknown, u"10:00:00"_s), Entry(2, hqtUnknown, u"10:00:00"_s)}, {0, 0}},
    {"no timestamp", {Entry(1, hqtInsert, u"10:00:00"_s), Entry(2, hqtInsert, {})}, {0, 0}},
    {"a timestamp of another form",
     {Entry(1, hqtDelete, u"10:00:00"_s), {2, u"DELETE"_s, hqtDelete, {}, false, u"01/03/2026 10:00:01"_s}},
     {0, 0}},
    {"across midnight and a month's end",
     {{1, u"INSERT"_s, hqtInsert, {}, false, u"2026-02-28 23:59:58"_s},
      {2, u"INSERT"_s, hqtInsert, {}, false, u"2026-03-01 00:00:01"_s},
      {3, u"INSERT"_s, hqtInsert, {}, false, u"2026-03-02 00:00:01"_s}},
     {1, 0}},
    {"a time the clock lacks",
     {Entry(1, hqtSelect, u"09:59:58"_s), Entry(2, hqtSelect, u"09:59:60"_s), Entry(3, hqtSelect, u"23:59:59"_s),
      Entry(4, hqtSelect, u"24:00:01"_s), Entry(5, hqtSelect, u"23:59:59"_s), Entry(6, hqtSelect, u"23:59-59"_s),
      Entry(7, hqtSelect, u"23:5a:59"_s)},
     {0, 0, 0, 0, 0, 0, 0}},
    {"a day the calendar lacks",
     {{1, u"UPDATE"_s, hqtUpdate, {}, false, u"2026-02-28 10:00:00"_s},
      {2, u"UPDATE"_s, hqtUpdate, {}, false, u"2026-02-30 10:00:01"_s}},
     {0, 0}},
    {"a run after a break",
     {Entry(1, hqtInsert, u"10:00:00"_s), Entry(2, hqtInsert, u"10:00:01"_s), Entry(3, hqtSelect, u"10:00:01"_s),
      Entry(4, hqtSelect, u"10:00:02"_s), Entry(5, hqtSelect, u"10:00:03"_s)},
     {1, 2}},
  };
  for (const TCase& c : cases) {
    THistoryModel model;
    // The tester is attached while the model is still empty, so it also watches the change that
    // SetEntries makes. In Fatal mode an inconsistent index, parent or row count ends the run
    // instead of only being logged.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetEntries(c.Entries);
    EXPECT_EQ(Shape(model), c.Shape) << c.Name;
  }
}

TEST(HistoryModel, AClosedGroupShowsItsLastStatementWithTheCountAnOpenOneItsFirst)
{
  THistoryModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.SetEntries({Entry(1, hqtSelect, u"10:00:00"_s, false, u"SELECT 1"_s),
                    Entry(2, hqtSelect, u"10:00:01"_s, false, u"SELECT 2"_s),
                    Entry(3, hqtSelect, u"10:00:02"_s, false, u"SELECT\r\n3\r4"_s, u"three\r\nrows"_s)});
  const QModelIndex group = model.index(0, 0);
  // The count covers the whole group, the head and its two children. Both \r\n and a lone \r
  // become one \n in the cell text, so "SELECT\r\n3\r4" is shown on three lines.
  EXPECT_EQ(model.CellText(group), u"(3) SELECT\n3\n4"_s);
  // Message and timestamp come from the last statement too, but without the count, which belongs
  // to the query column alone.
  EXPECT_EQ(model.CellText(group.siblingAtColumn(1)), u"three\nrows"_s);
  EXPECT_EQ(model.CellText(group.siblingAtColumn(2)), u"2026-03-01 10:00:02"_s);
  // The pop-up shows the statement as the database got it.
  EXPECT_EQ(group.data(THistoryModel::FullTextRole).toString(), u"SELECT\r\n3\r4"_s);
  // Once open, the head row speaks for statement 1 only. Statement 3 now has its own row as the
  // second child, since child row n stands for the group's entry n + 1 counted from zero.
  model.SetGroupOpen(group, true);
  EXPECT_EQ(model.CellText(group), u"SELECT 1"_s);
  EXPECT_EQ(model.CellText(model.index(1, 0, group)), u"SELECT\n3\n4"_s);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u"Message"_s);
}

TEST(HistoryModel, CountsAndTheFilterFollowKindsAndErrors)
{
  const QList<THistoryEntry> entries = {Entry(1, hqtSelect, {}), Entry(2, hqtSelect, {}, true),
                                        Entry(3, hqtInsert, {}), Entry(4, hqtUpdate, {}),
                                        Entry(5, hqtUnknown, {}, true)};
  // The numbers are the total, then SELECT, INSERT, UPDATE, DELETE, then errors. The four kinds
  // add up to 4 and not 5, because the statement of unknown kind counts in the total and the
  // errors only. Statement 2 counts twice, as a SELECT and as an error.
  EXPECT_EQ(CountHistory(entries), (THistoryCounts{5, 2, 1, 1, 0, 2}));
  // Kind filters ignore the error flag, so the failed SELECT 2 passes both hfSelect and hfErrors.
  // Statement 5 has no kind filter that fits and appears only under all and errors.
  const std::pair<int, QList<TDeverirHandle>> filters[] = {
    {hfAll, {1, 2, 3, 4, 5}}, {hfSelect, {1, 2}}, {hfInsert, {3}}, {hfUpdate, {4}}, {hfDelete, {}}, {hfErrors, {2, 5}},
  };
  for (const auto& [filter, passing] : filters) {
    QList<TDeverirHandle> passed;
    for (const THistoryEntry& entry : entries)
      if (HistoryEntryPasses(entry, filter))
        passed.append(entry.Handle);
    EXPECT_EQ(passed, passing) << "filter " << filter;
  }
}

class HistoryPaneTest : public testing::Test {
protected:
  void SetUp() override
  {
    // The tests work with real row rectangles and mouse events, so the pane needs a fixed size and
    // an exposed window before a test body starts.
    FPane.resize(900, 400);
    FPane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FPane));
  }

  QTreeView* Tree() { return FPane.Tree(); }
  QWidget* Viewport() { return FPane.Tree()->viewport(); }
  // A point inside the node's row and column: in the toggle area, in the middle or in the
  // "..." square.
  QPoint ToggleArea(const QModelIndex& node) { return Tree()->visualRect(node.siblingAtColumn(0)).topLeft() + QPoint(3, 5); }
  QPoint Middle(const QModelIndex& node) { return Tree()->visualRect(node).center(); }
  QPoint Button(const QModelIndex& node)
  {
    // The pointer goes to the middle of the cell first, so that the cell is hovered when its
    // button's rectangle is asked for. Calling this therefore changes the hover state, and the
    // pointer is not yet on the button afterwards.
    QTest::mouseMove(Viewport(), Middle(node));
    return FPane.ButtonRect(node).center();
  }

  // A group of three SELECTs, an error and an UPDATE.
  void ShowFixture()
  {
    // The gaps of 4 s and 5 s join the SELECTs, and the error keeps the two UPDATEs apart although
    // they are 1 s from each other. The top-level rows are thus 0 for the group, 1 for the error
    // and 2 for the good UPDATE, and the tests address them by these numbers. The failing query
    // has ten lines, more than the height limit of an error row lets show.
    FPane.ShowEntries({Entry(1, hqtSelect, u"10:00:00"_s), Entry(2, hqtSelect, u"10:00:04"_s),
                       Entry(3, hqtSelect, u"10:00:09"_s),
                       Entry(4, hqtUpdate, u"10:00:10"_s, true, u"UPDATE t SET a = 1\nWHERE\nb\nc\nd\ne\nf\ng\nh\ni"_s,
                             u"no such column: a"_s),
                       Entry(5, hqtUpdate, u"10:00:11"_s, false, u"UPDATE t SET b = 2"_s)});
  }

  // GoogleTest builds the fixture anew for each test, so open groups, the filter and the
  // remembered pop-up size do not carry over from one test to the next.
  THistoryPane FPane;
};

TEST_F(HistoryPaneTest, GroupsOpenAndCloseOnlyThroughTheirToggleArea)
{
  ShowFixture();
  THistoryModel* model = FPane.Model();
  const QModelIndex group = model->index(0, 0);
  ASSERT_EQ(model->rowCount(group), 2);
  // The tree's own requests are undone: expanding by code, by keys, by double-clicking the row.
  Tree()->expand(group);
  EXPECT_FALSE(Tree()->isExpanded(group));
  Tree()->setCurrentIndex(group);
  // In a QTreeView, Right and Plus expand the current item and Asterisk expands everything below
  // it.
  QTest::keyClick(Tree(), Qt::Key_Right);
  QTest::keyClick(Tree(), Qt::Key_Plus);
  QTest::keyClick(Tree(), Qt::Key_Asterisk);
  EXPECT_FALSE(Tree()->isExpanded(group));
  // The open state exists twice, as the view's expansion and as the model's flag that picks the
  // cell texts. Both must stay closed, or the row would show the text of the wrong state.
  EXPECT_FALSE(model->IsGroupOpen(group));

  QTest::mouseMove(Viewport(), ToggleArea(group));
  EXPECT_EQ(FPane.HotGroup(), group);
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, ToggleArea(group));
  EXPECT_TRUE(Tree()->isExpanded(group));
  // The text changing from the counted last statement to the first one shows that the click
  // reached the model and not only the view.
  EXPECT_EQ(model->CellText(group), u"statement 1"_s);
  EXPECT_EQ(Tree()->currentIndex().siblingAtColumn(0), group);
  // A child's toggle area belongs to its group: clicking it closes the group.
  const QModelIndex child = model->index(1, 0, group);
  QTest::mouseMove(Viewport(), ToggleArea(child));
  EXPECT_EQ(FPane.HotGroup(), group);
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, ToggleArea(child));
  EXPECT_FALSE(Tree()->isExpanded(group));
  EXPECT_EQ(model->CellText(group), u"(3) statement 3"_s);
  // Collapsing by keys cannot close an open group either.
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, ToggleArea(group));
  Tree()->setCurrentIndex(group);
  // Left collapses an expanded current item in a QTreeView, so the group has to be current for
  // this key to put the rule to the test.
  QTest::keyClick(Tree(), Qt::Key_Left);
  EXPECT_TRUE(Tree()->isExpanded(group));
}

TEST_F(HistoryPaneTest, CountersAndTheFilterShowWhatRan)
{
  FPane.ShowEntries({Entry(1, hqtSelect, u"10:00:00"_s), Entry(2, hqtInsert, u"10:00:30"_s)});
  EXPECT_EQ(FPane.LeftValue()->text(), u"1\n1\n0\n0"_s);
  EXPECT_EQ(FPane.CountValue()->text(), u"2"_s);
  EXPECT_EQ(FPane.ErrorValue()->text(), u"0"_s);
  // The colour of the total serves as the reference: with no errors the error counter looks the
  // same, and only a count above zero turns it to the theme's error colour.
  const QColor normal = FPane.CountValue()->palette().color(QPalette::WindowText);
  EXPECT_EQ(FPane.ErrorValue()->palette().color(QPalette::WindowText), normal);
  // With nothing selected the last row is.
  EXPECT_EQ(Tree()->currentIndex().row(), 1);

  ShowFixture();
  // The lines are SELECT, INSERT, UPDATE and DELETE. The failed UPDATE is counted with its kind as
  // well as in the error counter, hence 2 here and 1 there.
  EXPECT_EQ(FPane.LeftValue()->text(), u"3\n0\n2\n0"_s);
  EXPECT_EQ(FPane.CountValue()->text(), u"5"_s);
  EXPECT_EQ(FPane.ErrorValue()->text(), u"1"_s);
  EXPECT_EQ(FPane.ErrorValue()->palette().color(QPalette::WindowText), ThemeQColor(TThemeColor::HistoryErrorText));

  QComboBox* filter = FPane.FilterComboBox();
  ASSERT_EQ(filter->count(), 6);
  EXPECT_EQ(filter->itemText(5), u"Errors"_s);
  // The filter constants serve directly as combo box positions, so the order of the items and the
  // values of the constants must change together.
  filter->setCurrentIndex(hfErrors);
  const QList<bool> hidden = {Tree()->isRowHidden(0, {}), Tree()->isRowHidden(1, {}), Tree()->isRowHidden(2, {})};
  EXPECT_EQ(hidden, (QList<bool>{true, false, true}));
  // The selection must not stay on a hidden row. Under the error filter only row 1 is left to take
  // it, and when the SELECT filter then hides row 1, it moves to the group in row 0.
  EXPECT_EQ(Tree()->currentIndex().row(), 1);
  filter->setCurrentIndex(hfSelect);
  EXPECT_FALSE(Tree()->isRowHidden(0, {}));
  EXPECT_TRUE(Tree()->isRowHidden(2, {}));
  EXPECT_EQ(Tree()->currentIndex().row(), 0);
}

TEST_F(HistoryPaneTest, AnErrorRowIsAtMostFourLinesHighAndOthersOneLine)
{
  ShowFixture();
  THistoryModel* model = FPane.Model();
  const int normal = FPane.DefaultNodeHeight();
  const QModelIndex error = model->index(1, 0);
  ASSERT_TRUE(error.data(THistoryModel::IsErrorRole).toBool());
  const QFontMetrics metrics = Tree()->fontMetrics();
  // The expected height is that of four short lines plus a scaled margin of 4. The rectangle is
  // made very tall so that it never limits the measurement, and each "Wp" is far too short to
  // wrap. The error's ten-line query would need more, so the limit decides the result.
  const int fourLines = metrics
                          .boundingRect(QRect(0, 0, ScaleValue(&FPane, 200), 100000), Qt::TextWordWrap,
                                        u"Wp\nWp\nWp\nWp"_s)
                          .height() +
                        ScaleValue(&FPane, 4);
  EXPECT_EQ(FPane.RowHeight(error), fourLines);
  EXPECT_EQ(Tree()->visualRect(error).height(), fourLines);
  EXPECT_EQ(Tree()->visualRect(model->index(2, 0)).height(), normal);
  EXPECT_EQ(Tree()->visualRect(model->index(0, 0)).height(), normal);
  // The widths: the timestamp 160, the rest shared 7 to 3.
  const QHeaderView* header = Tree()->header();
  EXPECT_EQ(header->sectionSize(2), ScaleValue(&FPane, 160));
  // Sections are whole pixels, so the ratio is seldom exact. Sharing 700 pixels as 491 and 209
  // instead of 490 and 210 gives about 2.349 against 2.333, which the tolerance still accepts.
  EXPECT_NEAR(double(header->sectionSize(0)) / header->sectionSize(1), 7.0 / 3.0, 0.02);
}

TEST_F(HistoryPaneTest, TheButtonOfAHoveredCellShowsTheFullTextAtTheSizeLeftLastTime)
{
  ShowFixture();
  const QModelIndex message = FPane.Model()->index(1, 1);
  QTest::mouseMove(Viewport(), Middle(message));
  // Hovering the cell and hovering its button are separate states: in the middle of the cell only
  // the first holds, and the second needs the pointer inside the square.
  EXPECT_TRUE(FPane.MouseOver(message));
  EXPECT_FALSE(FPane.ButtonHot(message));
  const QPoint button = Button(message);
  QTest::mouseMove(Viewport(), button);
  EXPECT_TRUE(FPane.ButtonHot(message));
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, button);
  ASSERT_NE(FPane.MemoForm(), nullptr);
  EXPECT_EQ(FPane.MemoForm()->Memo()->toPlainText(), u"no such column: a"_s);
  EXPECT_TRUE(FPane.MemoForm()->Memo()->isReadOnly());
  // The size is set by code in place of a user dragging the window. It is expected in MemoSize
  // once the form has closed, and the next pop-up must open with it.
  FPane.MemoForm()->resize(410, 290);
  FPane.MemoForm()->close();
  EXPECT_EQ(FPane.MemoSize(), QSize(410, 290));

  // A double-click outside the toggle area opens the query, at that size.
  const QModelIndex query = FPane.Model()->index(2, 0);
  QTest::mouseMove(Viewport(), Middle(query));
  QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, Middle(query));
  ASSERT_NE(FPane.MemoForm(), nullptr);
  EXPECT_EQ(FPane.MemoForm()->Memo()->toPlainText(), u"UPDATE t SET b = 2"_s);
  EXPECT_EQ(FPane.MemoForm()->size(), QSize(410, 290));
  FPane.MemoForm()->close();
  // The form may outlive close() until events are processed. Without this wait the last check
  // could still find the old form and fail although the timestamp opened nothing.
  ASSERT_TRUE(ProcessEventsUntil([this] { return FPane.MemoForm() == nullptr; }));
  // The timestamp has no button and no pop-up.
  const QModelIndex time = FPane.Model()->index(2, 2);
  QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, Middle(time));
  EXPECT_EQ(FPane.MemoForm(), nullptr);
}

TEST_F(HistoryPaneTest, CopyingTakesTheSelectedRowAsShown)
{
  ShowFixture();
  const QModelIndex group = FPane.Model()->index(0, 0);
  Tree()->setCurrentIndex(group);
  // A known text on the clipboard makes a missing copy visible: it must survive Ctrl+Alt+C and be
  // replaced by Ctrl+C alone.
  QApplication::clipboard()->setText(u"before"_s);
  QTest::keyClick(Tree(), Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), u"before"_s);
  QTest::keyClick(Tree(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), u"(3) statement 3"_s);

  // The optional menu items depend on which callbacks are set. An empty string in Items stands for
  // a separator.
  struct TCase {
    bool OpenQuery;
    bool ClearAll;
    QStringList Items;
  } cases[] = {
    {false, false, {u"Copy Query"_s, u"Copy Message"_s}},
    {true, false, {u"Copy Query"_s, u"Copy Message"_s, u"Copy Query to New Query"_s}},
    {true, true, {u"Copy Query"_s, u"Copy Message"_s, u"Copy Query to New Query"_s, QString(), u"Clear All"_s}},
  };
  QString opened;
  int cleared = 0;
  for (const TCase& c : cases) {
    // The empty std::function gives both branches a common type and also removes the callback left
    // by the previous case.
    FPane.OnHistoryOpenQuery = c.OpenQuery ? [&opened](const QString& text) { opened = text; }
                                           : std::function<void(const QString&)>();
    FPane.OnHistoryClearAll = c.ClearAll ? [&cleared](QObject*) { ++cleared; } : std::function<void(QObject*)>();
    // An invalid index, as for a click beside the rows, gives no menu at all.
    EXPECT_FALSE(FPane.MakeContextMenu({}));
    const std::unique_ptr<QMenu> menu = FPane.MakeContextMenu(group);
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions())
      items.append(action->isSeparator() ? QString() : action->text());
    EXPECT_EQ(items, c.Items);
    // Position 1 is the message in all three cases. The closed group stands for its last
    // statement, so the message copied is that of statement 3.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), u"message 3"_s);
    if (c.OpenQuery)
      menu->actions().at(2)->trigger();
    // Clear All is at position 4 because the separator takes position 3 in the action list.
    if (c.ClearAll)
      menu->actions().at(4)->trigger();
  }
  // The new query gets the cell text as shown, with the group's count in front. Only the last case
  // sets the clear callback, so it runs once.
  EXPECT_EQ(opened, u"(3) statement 3"_s);
  EXPECT_EQ(cleared, 1);
}

TEST_F(HistoryPaneTest, AReloadKeepsOpenGroupsAndTheSelection)
{
  ShowFixture();
  THistoryModel* model = FPane.Model();
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, ToggleArea(model->index(0, 0)));
  // The first child of the open group is statement 2. The indexes are asked for anew after the
  // reload, since plain model indexes need not stay valid when the entries are replaced.
  Tree()->setCurrentIndex(model->index(0, 0, model->index(0, 0)));
  ShowFixture();
  EXPECT_TRUE(model->IsGroupOpen(model->index(0, 0)));
  EXPECT_TRUE(Tree()->isExpanded(model->index(0, 0)));
  EXPECT_EQ(model->OwnEntry(Tree()->currentIndex())->Handle, 2u);
  // Another head: the group starts closed.
  FPane.ShowEntries({Entry(7, hqtSelect, u"10:00:00"_s), Entry(2, hqtSelect, u"10:00:01"_s)});
  // The open state goes with the handle of the group's first statement. Statement 2 was in an open
  // group before, but the head is now 7 and not 1, so nothing carries over.
  EXPECT_FALSE(model->IsGroupOpen(model->index(0, 0)));
  // Nil leaves the pane as it was.
  FPane.SetHistory(0);
  EXPECT_EQ(model->Entries().size(), 2);
}

// Whether some pixel of the area has the colour: the red of an error row's text.
bool HasColour(const QImage& picture, const QRect& area, const QColor& colour)
{
  // bottom() and right() of a QRect are the last coordinates inside it, hence <= in both loops.
  // The comparison is exact, so one pixel in the full text colour is enough and blended glyph
  // edges do not count. The area must lie within the picture.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (picture.pixelColor(x, y).rgb() == colour.rgb())
        return true;
  return false;
}

TEST_F(HistoryPaneTest, PicturesInBothThemes)
{
  ShowFixture();
  const std::array<QImage, 2> pictures = ShootInBothThemes(&FPane, u"data-editor-side"_s, u"history"_s);
  const QModelIndex error = FPane.Model()->index(1, 0);
  // The row's rectangle is in viewport coordinates while the picture shows the whole pane, so its
  // corner is mapped before pixels are looked up.
  const QRect errorRow =
    QRect(Tree()->viewport()->mapTo(&FPane, Tree()->visualRect(error).topLeft()), Tree()->visualRect(error).size());
  const QPoint head = FPane.InfoPanel()->mapTo(&FPane, QPoint(4, 4));
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    // The comparison serves as the index: false picks picture 0, the light one, and true picks
    // picture 1, the dark one. The expected colours are asked for by theme, so they do not depend
    // on which theme is active after the shots.
    const QImage& picture = pictures[theme == themeDark];
    const QString name = theme == themeDark ? u"dark"_s : u"light"_s;
    EXPECT_EQ(picture.pixelColor(head).rgb(), ThemeQColor(TThemeColor::HistoryInfoPanel, theme).rgb()) << name.toStdString();
    EXPECT_TRUE(HasColour(picture, errorRow, ThemeQColor(TThemeColor::HistoryErrorText, theme))) << name.toStdString();
  }
  EXPECT_NE(pictures[0], pictures[1]);
}

} // namespace
