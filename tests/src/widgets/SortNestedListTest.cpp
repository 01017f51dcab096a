// The sort builder: its items and rows, new items, loading and saving, menus, keys, the
// clipboard, field renames, and the frame with its pictures.
#include "widgets/SortNestedListFrame.h"

#include "model/CMSorts.h"
#include "theme/ThemePalette.h"

#include "support/MenuItems.h"
#include "support/FacadeContext.h"
#include "support/ImageChecks.h"
#include "support/NestedListRows.h"
#include "support/ThemePictures.h"
#include "support/Waiting.h"
#include "widgets/PopupEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTimer>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Ties a list to a sort handle of its own. Load writes items to the handle and lets the list read
// them, Describe turns items back into the same short notation, and the remaining helpers read the
// rows or act on them as a user would.
class SortNestedListTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    FSorts = CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Sorts));
    ASSERT_NE(FSorts, 0u);
    FList.resize(600, 300);
    // The two lists run in parallel: the sub-information at an index belongs to the field at that
    // index. Here it is the field's name in lower case, which lets the tests work out the expected
    // value from the name.
    FList.SetFieldList({u"A"_s, u"B"_s, u"C"_s}, true, {u"a"_s, u"b"_s, u"c"_s});
    FList.SortHandle = FSorts;
  }
  void TearDown() override { CCDeverir->freeFilterSortInstance(FSorts); }

  // Items written as "A", "-B" (descending), "!C" (switched off), "?D" (default direction).
  void Load(const QString& text)
  {
    QList<STSortItem> items;
    for (QString word : text.split(u' ', Qt::SkipEmptyParts)) {
      STSortItem item;
      // Marks are peeled off the front until a letter comes, so they can be combined: "!-B" gives
      // field B, switched off and descending. Without a mark the item keeps the defaults of
      // STSortItem.
      for (; !word.isEmpty() && !word[0].isLetter(); word.remove(0, 1)) {
        if (word[0] == u'!')
          item.Enable = false;
        if (word[0] == u'-')
          item.SortType = cstDescending;
        if (word[0] == u'?')
          item.SortType = cstDefault;
      }
      item.FieldName = word;
      items << item;
    }
    // The items go into the handle first and the list then loads them, so they count as stored
    // data and not as edits: the list starts out unchanged.
    WriteSortItems(FSorts, items);
    FList.LoadListData();
  }
  // The reverse of Load, with the marks in a fixed order: the switched-off mark comes before the
  // direction, so a switched-off descending B reads "!-B" whichever way it was written for Load.
  static QString Describe(const QList<STSortItem>& items)
  {
    QStringList words;
    for (const STSortItem& item : items)
      words << (item.Enable ? QString() : u"!"_s) +
                 (item.SortType == cstDescending ? u"-"_s : item.SortType == cstDefault ? u"?"_s : QString()) +
                 item.FieldName;
    return words.join(u' ');
  }
  QStringList Shown() const { return ShownRowTexts(FList); }
  void Select(const QList<int>& indexes) { SelectRowsAt(FList, indexes); }
  // Gives the captions of the menu for one row, without the separators. A negative index passes a
  // null row, which stands for a click below the rows.
  QStringList MenuOver(int rowIndex)
  {
    QMenu menu;
    FList.FillContextMenu(&menu, rowIndex < 0 ? nullptr : FList.SortRow(rowIndex));
    QStringList texts;
    for (const QAction* action : menu.actions())
      if (!action->isSeparator())
        texts << action->text();
    return texts;
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { PressListKey(FList, key, modifiers); }

  TFacadeContext FContext;
  TDeverirHandle FSorts = 0;
  TSortNestedList FList;
};

// The field menu under a row's field name, which the projection builder's rows share: "[Custom]"
// where custom names are allowed, the fields with the current one ticked; a field chosen sets it
// with its sub-information, and "[Custom]" opens the name editor on the current name once the
// menu has gone.
TEST_F(SortNestedListTest, TheFieldMenuOffersTheFieldsAndACustomName)
{
  TDeverirThreadCenter center;
  DeverirThreadCenter = &center;
  // The global pointer refers to a local object. Declared after center, the guard runs before
  // center is destroyed, also when an ASSERT leaves the test early, so the pointer is not left
  // dangling for later tests.
  const auto done = qScopeGuard([] { DeverirThreadCenter = nullptr; });
  Load(u"B"_s);
  FList.AllowCustomFieldName = true;
  TSortNestedListRow* row = FList.SortRow(0);
  QStringList offered;
  // The menu runs a loop of its own: it is read and answered from inside that loop.
  const auto choose = [&](const QString& caption) {
    // The answer has to be arranged before the press is sent, because sendEvent does not return
    // until the menu's own loop has ended.
    AnswerNextPopupMenu(&FList, offered, caption);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), row->FieldNameLabel()->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row->FieldNameLabel(), &press);
  };
  choose(u"C"_s);
  EXPECT_EQ(offered, (QStringList{u"[Custom]"_s, u"A"_s, u"B (on)"_s, u"C"_s}));
  EXPECT_EQ(FList.SortItems().value(0).FieldName, u"C"_s);
  EXPECT_EQ(FList.SortItems().value(0).SubInfo, u"c"_s);

  choose(u"[Custom]"_s);
  TEditForm* editor = nullptr;
  // The editor comes up only after the menu has closed, so the test keeps serving the main thread
  // until it is found. The assertion also keeps a null editor from being used below.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return (editor = row->findChild<TEditForm*>()) != nullptr; }));
  EXPECT_EQ(editor->Edit()->text(), u"C"_s);
  editor->Edit()->setText(u"total amount"_s);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(editor->Edit(), &enter);
  EXPECT_EQ(FList.SortItems().value(0).FieldName, u"total amount"_s);

  // The current name, "total amount", is not among the fields, so this time no entry is ticked,
  // and "[Custom]" is gone with the switch.
  FList.AllowCustomFieldName = false;
  choose(u"A"_s);
  EXPECT_EQ(offered, (QStringList{u"A"_s, u"B"_s, u"C"_s}));
}

TEST_F(SortNestedListTest, NewItemsTakeTheFirstFieldNoSwitchedOnItemSorts)
{
  // Items is what the list holds, Added the field the new item must get. "!A" still gives A,
  // because a switched-off item does not occupy its field; "A B C" occupies every field, and the
  // choice falls back to the first one.
  struct TCase {
    const char* Items;
    const char* Added;
  } const cases[] = {{"", "A"}, {"A", "B"}, {"A B C", "A"}, {"!A", "A"}, {"B !A", "A"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Items);
    Load(QString::fromUtf8(c.Items));
    FList.AddNewSortNode(-1);
    const STSortItem added = FList.SortItems().last();
    EXPECT_EQ(added.FieldName, QString::fromUtf8(c.Added));
    EXPECT_EQ(added.SubInfo, added.FieldName.toLower()) << "the field's sub-information comes along";
    EXPECT_TRUE(FList.IsNestedListChanged());
  }
  Load(u""_s);
  EXPECT_EQ(Shown(), QStringList{u"Click \"+\" to add sort criteria"_s});
  // With -1 the item goes to the end, with an index it goes in at that row. The first call adds A;
  // the second finds A taken, picks B and puts it at row 0, so B stands above A and is the
  // selected row.
  FList.AddNewSortNode(-1);
  FList.AddNewSortNode(0);
  EXPECT_EQ(Shown(), (QStringList{u"B ASC"_s, u"A ASC"_s}));
  EXPECT_EQ(FList.SelectedRowIndexes(), QList<int>{0});
  Select({0, 1});
  FList.DeleteSelectedRows(true);
  EXPECT_EQ(Shown(), QStringList{u"Click \"+\" to add sort criteria"_s});
}

TEST_F(SortNestedListTest, ItemsLoadAndSaveAsStoredAndOnlyAfterEdits)
{
  Load(u"-A !B ?C A"_s);
  EXPECT_EQ(Shown(), (QStringList{u"A DESC"_s, u"B ASC"_s, u"C <?>"_s, u"A ASC"_s}));
  EXPECT_FALSE(FList.IsNestedListChanged());
  // The lookups below answer for the fields gathered by this call. They ignore case, as "a" finds
  // the item on A, and skip switched-off items; a field without an item, such as D, has the
  // default direction.
  FList.CollectSortedFields();
  EXPECT_TRUE(FList.IsFieldSorted(u"a"_s));
  EXPECT_FALSE(FList.IsFieldSorted(u"B"_s)) << "switched off";
  EXPECT_EQ(FList.ObtainFieldSortType(u"A"_s), cstDescending) << "the first item of a field decides";
  EXPECT_EQ(FList.ObtainFieldSortType(u"D"_s), cstDefault);

  FList.SortRow(2)->ToggleSortType();
  EXPECT_FALSE(FList.IsNestedListChanged()) << "a default direction does not toggle";
  // Traced from "-A !B ?C A": row 0 turns ascending, row 1 is switched on, row 2 stays as it was,
  // and row 3 takes the field at index 2, which is C. That gives "A B ?C C".
  FList.SortRow(0)->ToggleSortType();
  FList.SortRow(1)->ToggleEnable();
  FList.SortRow(3)->ChooseField(2);
  FList.SaveListData();
  EXPECT_EQ(Describe(ReadSortItems(FSorts)), u"A B ?C C"_s);
  EXPECT_EQ(ReadSortItems(FSorts).last().SubInfo, u"c"_s);

  // A second view of the same handle, used to read the handle of its first stored sort. If that is
  // the same before and after a save, the stored items were not written anew.
  TCMSorts sorts;
  sorts.setCCHandle(FSorts);
  const auto firstSort = [&] {
    const TCMReadAccess access(sorts);
    return sorts.GetSort(0);
  };
  const TDeverirHandle first = firstSort();
  FList.SaveListData();
  EXPECT_EQ(firstSort(), first) << "a save without edits writes nothing";

  const TDeverirHandle other = CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Sorts));
  WriteSortItems(other, {{u"C"_s, cstDescending, true, {}}});
  // Items taken from another handle count as an edit, since they differ from what the list's own
  // handle stores. The other handle is freed before the save, so the list must hold the items
  // itself by then.
  FList.LoadListDataWithHandle(other);
  CCDeverir->freeFilterSortInstance(other);
  EXPECT_TRUE(FList.IsNestedListChanged());
  FList.SaveListData();
  EXPECT_EQ(Describe(ReadSortItems(FSorts)), u"-C"_s);
}

TEST_F(SortNestedListTest, TheMenuFollowsTheRowAndTheSelection)
{
  // Each case loads the items, selects rows and opens the menu over PopupRow. In the empty list
  // row 0 is the hint row, not an item. Insert and the moves are offered for a single item; with
  // two selected, the delete entry changes its caption and Add and Clear All drop out.
  struct TCase {
    const char* Name;
    const char* Items;
    QList<int> Selected;
    int PopupRow;
    QStringList Expected;
  } const cases[] = {
    {"an empty list", "", {0}, 0, {u"Add"_s, u"Clear All"_s, u"Paste"_s}},
    {"below the rows", "A", {0}, -1, {u"Add"_s, u"Clear All"_s, u"Enable All"_s, u"Disable All"_s, u"Copy All Sorts"_s, u"Paste"_s}},
    {"an item", "A B", {1}, 1,
     {u"Add"_s, u"Insert"_s, u"Delete"_s, u"Clear All"_s, u"Move Up\tCtrl+Up"_s, u"Move Down\tCtrl+Down"_s,
      u"Enable All"_s, u"Disable All"_s, u"Copy"_s, u"Copy All Sorts"_s, u"Paste"_s}},
    {"two items", "A B", {0, 1}, 0,
     {u"Delete Selected"_s, u"Enable All"_s, u"Disable All"_s, u"Copy"_s, u"Copy All Sorts"_s, u"Paste"_s}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(QString::fromUtf8(c.Items));
    Select(c.Selected);
    EXPECT_EQ(MenuOver(c.PopupRow), c.Expected);
  }
}

TEST_F(SortNestedListTest, KeysSwitchMoveDeleteCopyAndPaste)
{
  Load(u""_s);
  Key(Qt::Key_Space);
  EXPECT_FALSE(FList.IsNestedListChanged()) << "the add row has nothing to switch";

  Load(u"A B C"_s);
  Select({0});
  // The first row has nowhere to go, so the order stays as it is.
  Key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(Describe(FList.SortItems()), u"A B C"_s);
  Select({0, 1});
  // Both selected rows are switched off, giving "!A !B C", and then move down together past C.
  // They stay selected after the move, which is why the copy below takes these two.
  Key(Qt::Key_Space);
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(Describe(FList.SortItems()), u"C !A !B"_s);
  Key(Qt::Key_C, Qt::ControlModifier);
  // Row 0 is C by now. Deleting it leaves "!A !B", and the paste appends the two copied items, the
  // last of them at index 3, which ends up selected.
  Select({0});
  Key(Qt::Key_Delete);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Describe(FList.SortItems()), u"!A !B !A !B"_s) << "pasted after the items there";
  EXPECT_EQ(FList.SelectedRowIndexes(), QList<int>{3});

  FList.ClearNestedListChanged();
  // A text of this format with this type and no items is refused: PasteSorts returns false, and
  // neither the items nor the changed mark are touched.
  QApplication::clipboard()->setText(u"{\"format\":\"deverir-filter-sort\",\"type\":383,\"items\":[]}"_s);
  EXPECT_FALSE(FList.PasteSorts());
  EXPECT_FALSE(FList.IsNestedListChanged());
  EXPECT_EQ(Describe(FList.SortItems()), u"!A !B !A !B"_s);
}

// Ctrl+Z takes back a deleted item and the other edits since loading, one by one; Ctrl+Y makes
// them again.
TEST_F(SortNestedListTest, CtrlZTakesBackTheEditsSinceLoadingAndCtrlYMakesThemAgain)
{
  Load(u"A -B C"_s);
  Select({1});
  Key(Qt::Key_Delete);
  Select({0});
  Key(Qt::Key_Space);
  ASSERT_EQ(Describe(FList.SortItems()), u"!A C"_s);
  // The mark is cleared so that the later check proves that undoing is itself a change that has to
  // be saved.
  FList.ClearNestedListChanged();
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Describe(FList.SortItems()), u"A C"_s);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Describe(FList.SortItems()), u"A -B C"_s);
  // The displayed rows are checked besides the items, because taking back a deletion has to bring
  // back the row too.
  EXPECT_TRUE(Shown().value(1).contains(u"B"_s)) << Shown().join(u" | "_s).toStdString();
  EXPECT_TRUE(FList.IsNestedListChanged());
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Describe(FList.SortItems()), u"A C"_s);
}

TEST_F(SortNestedListTest, RenamedFieldsReachTheListAndTheItems)
{
  Load(u"A -B"_s);
  FList.UpdateFieldNames({});
  EXPECT_FALSE(FList.IsNestedListChanged());
  FList.ConnType = ccMONGODB;
  // The renamed field moves to its place in name order, so "A B C" becomes "B C Z". Its
  // sub-information "a" moves along to the last place, which keeps the two lists parallel. The
  // items keep their own order.
  FList.UpdateFieldNames({{u"A"_s, u"Z"_s}});
  EXPECT_EQ(FList.FieldList(), (QStringList{u"B"_s, u"C"_s, u"Z"_s}));
  EXPECT_EQ(FList.FieldSubInfoList(), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
  EXPECT_EQ(Describe(FList.SortItems()), u"Z -B"_s);
  EXPECT_TRUE(FList.IsNestedListChanged());

  // Three parallel lists again: the field, its text and its flag. The item on B is the second row.
  FList.UpdateFieldWarnings({u"B"_s}, {u"gone"_s}, {true});
  EXPECT_TRUE(static_cast<TSortNestedListDataNode*>(FList.DisplayRows()[1]->DataNode)->HasWarning);
}

TEST_F(SortNestedListTest, TheFrameAppliesAndShowsItsRowsInBothThemes)
{
  TSortNestedListFrame frame;
  frame.resize(420, 200);
  frame.SetSortMode(smCharts);
  frame.SetHasApply(true);
  WriteSortItems(FSorts, {{u"A"_s, cstAscending, true, {}}, {u"B"_s, cstDescending, false, {}}});
  frame.SetFieldList({u"A"_s, u"B"_s, u"C"_s}, true);
  frame.PrepareShow(FSorts);
  // The spies are attached after PrepareShow, so signals sent while the stored sorts load are not
  // counted.
  QSignalSpy applied(&frame, &TBuilderFrame::Applied);
  QSignalSpy changed(&frame, &TSortNestedListFrame::SortFrameChanged);
  EXPECT_FALSE(frame.ApplyButton()->isEnabled());
  frame.SortList()->AddNewSortNode(-1);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(frame.ApplyButton()->isEnabled());
  EXPECT_FALSE(frame.CriteriaEditedMark()->isHidden());
  // Applying writes the list back to the handle given to PrepareShow, so the result can be read
  // from FSorts. B was free for the new item because the stored item on B is switched off.
  frame.ApplyButton()->click();
  EXPECT_EQ(applied.count(), 1);
  EXPECT_EQ(Describe(ReadSortItems(FSorts)), u"A !-B B"_s) << "the new item sorts the first field not sorted yet";
  EXPECT_TRUE(frame.IsFieldSorted(u"B"_s));
  EXPECT_TRUE(frame.Sorted());

  frame.show();
  // Indexed by the dark flag, as the pictures are: 0 is the light theme, 1 the dark one.
  std::array<QColor, 2> field;
  const auto pictures = DrawInBothThemes([&](bool dark) {
    frame.ApplyTheme();
    // Events still waiting after the theme change are handled before the picture is taken.
    QCoreApplication::processEvents();
    const QImage picture = frame.grab().toImage();
    picture.save(TestOutputFolder(u"filtersort"_s) + (dark ? u"/sort-builder-dark.png"_s : u"/sort-builder-light.png"_s));
    field[dark] = frame.SortList()->SortRow(0)->FieldNameLabel()->palette().color(QPalette::WindowText);
    return picture;
  });
  for (const bool dark : {false, true}) {
    EXPECT_TRUE(HasPaintedPixel(pictures[dark]));
    EXPECT_EQ(field[dark], ThemeQColor(TThemeColor::FilterKeywordText, dark ? themeDark : themeWindows));
  }
  // A point near the corner must differ between the themes, so a frame that ignores the switch
  // fails here.
  EXPECT_NE(pictures[0].pixelColor(2, 2), pictures[1].pixelColor(2, 2));
}

// The move buttons under the list stand enabled only while the selection has somewhere to go:
// nothing selected, the first row up, the last row down or all rows together move nothing. The
// buttons follow a row clicked as a user picks it, and the row they moved.
TEST_F(SortNestedListTest, TheMoveButtonsAreEnabledOnlyWhileTheSelectionCanMove)
{
  TSortNestedListFrame frame;
  frame.resize(420, 200);
  frame.SetSortMode(smCharts);
  WriteSortItems(FSorts, {{u"A"_s, cstAscending, true, {}}, {u"B"_s, cstAscending, true, {}}});
  frame.SetFieldList({u"A"_s, u"B"_s, u"C"_s}, true);
  frame.PrepareShow(FSorts);
  frame.show();
  // Finds a button by its tooltip and gives null when there is none, which the assertion below
  // catches before either button is used.
  const auto button = [&frame](const QString& hint) {
    for (QToolButton* found : frame.PanelBottom()->findChildren<QToolButton*>())
      if (found->toolTip() == hint)
        return found;
    return static_cast<QToolButton*>(nullptr);
  };
  QToolButton* up = button(u"Move Up"_s);
  QToolButton* down = button(u"Move Down"_s);
  ASSERT_TRUE(up && down);
  TSortNestedList* list = frame.SortList();
  const auto enabled = [&] { return std::pair{up->isEnabled(), down->isEnabled()}; };
  EXPECT_EQ(enabled(), std::pair(false, true)) << "the first row, chosen on loading, can only go down";
  list->ClearSelection();
  EXPECT_EQ(enabled(), std::pair(false, false)) << "nothing selected";

  QTest::mouseClick(list->DisplayRows()[1], Qt::LeftButton);
  EXPECT_EQ(enabled(), std::pair(true, false)) << "the last row can only go up";
  // The selection goes with the moved row: B is now first, so the two buttons swap their states,
  // and the next click on Move Down takes B back to the end.
  up->click();
  EXPECT_EQ(Describe(list->SortItems()), u"B A"_s);
  EXPECT_EQ(enabled(), std::pair(false, true)) << "the moved row is the first now";
  down->click();
  EXPECT_EQ(Describe(list->SortItems()), u"A B"_s);
  list->SelectAllRows();
  EXPECT_EQ(enabled(), std::pair(false, false)) << "all rows together have nowhere to go";
}

} // namespace
