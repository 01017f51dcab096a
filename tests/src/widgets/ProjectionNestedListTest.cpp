// The projection builder: new items, loading and saving, the field list, menus, keys, the
// clipboard, field renames and warnings, and the frame with its include/exclude choice and its
// pictures.
#include "widgets/ProjectionNestedListFrame.h"

#include "model/CMProjections.h"
#include "theme/ThemePalette.h"

#include "support/FacadeContext.h"
#include "support/ImageChecks.h"
#include "support/NestedListRows.h"
#include "support/ThemePictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Items written as "A", "!B" (switched off), "*C" (a custom name).
QList<STProjectionItem> Items(const QString& text)
{
  QList<STProjectionItem> items;
  for (QString word : text.split(u' ', Qt::SkipEmptyParts)) {
    STProjectionItem item;
    // Each pass takes one mark off the front: "!" sets Enable to false, because the comparison
    // with "*" fails, and "*" sets IsCustom to true. "!*Z" thus becomes a switched-off custom item
    // named Z.
    for (; !word.isEmpty() && (word[0] == u'!' || word[0] == u'*'); word.remove(0, 1))
      (word[0] == u'!' ? item.Enable : item.IsCustom) = word[0] == u'*';
    // "~" stands for an empty name, which could not be written otherwise, as the split drops empty
    // words.
    item.FieldName = word == u"~"_s ? QString() : word;
    items << item;
  }
  return items;
}

// The reverse of Items, so lists can be compared as text. It writes "!" before "*", so expected
// texts must use that order.
QString Describe(const QList<STProjectionItem>& items)
{
  QStringList words;
  for (const STProjectionItem& item : items)
    words << (item.Enable ? QString() : u"!"_s) + (item.IsCustom ? u"*"_s : QString()) +
               (item.FieldName.isEmpty() ? u"~"_s : item.FieldName);
  return words.join(u' ');
}

class ProjectionNestedListTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    FProjections = NewProjections();
    ASSERT_NE(FProjections, 0u);
    FList.resize(600, 300);
    FList.SetFieldList({u"A"_s, u"B"_s, u"C"_s}, true);
    // The list gets the handle only; freeing it is left to TearDown.
    FList.ProjectionHandle = FProjections;
  }
  void TearDown() override
  {
    // TearDown runs before the members are destroyed, so the handles are freed while FContext
    // still exists.
    for (const TDeverirHandle handle : std::as_const(FHandles))
      CCDeverir->freeFilterSortInstance(handle);
  }

  // Records each handle it makes in FHandles, so a test can ask for more lists without freeing
  // them.
  TDeverirHandle NewProjections()
  {
    const TDeverirHandle handle =
      CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Projections));
    FHandles << handle;
    return handle;
  }
  // Writes the items to the stored projections first and then lets the list read them, so a test
  // goes through the real loading. Loading also clears the changed mark, which checks inside the
  // loops rely on.
  void Load(const QString& text)
  {
    WriteProjectionItems(FProjections, Items(text));
    FList.LoadListData();
  }
  QStringList Shown() const { return ShownRowTexts(FList); }
  void Select(const QList<int>& indexes) { SelectRowsAt(FList, indexes); }
  // A negative index stands for a click below the rows and passes no row. Separators come back as
  // "-", so the grouping of the menu is compared too.
  QStringList MenuOver(int rowIndex)
  {
    QMenu menu;
    FList.FillContextMenu(&menu, rowIndex < 0 ? nullptr : FList.ProjectionRow(rowIndex));
    QStringList texts;
    for (const QAction* action : menu.actions())
      texts << (action->isSeparator() ? u"-"_s : action->text());
    return texts;
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { PressListKey(FList, key, modifiers); }
  // Which rows show their add picture.
  QList<int> RowsWithAddImage() const
  {
    // isHidden() tells whether the picture itself was hidden; isVisible() would be false for every
    // row, because the list is not on screen.
    QList<int> rows;
    for (int i = 0; i < FList.DisplayRows().size(); ++i)
      if (!FList.ProjectionRow(i)->AddImage()->isHidden())
        rows << i;
    return rows;
  }

  TFacadeContext FContext;
  QList<TDeverirHandle> FHandles;
  TDeverirHandle FProjections = 0;
  TProjectionNestedList FList;
};

TEST_F(ProjectionNestedListTest, NewItemsTakeTheFirstFieldNoSwitchedOnItemNames)
{
  struct TCase {
    const char* Fields;
    const char* Items;
    const char* Added;
  } const cases[] = {
    {"", "A", "~"},          // no field to offer: an empty name
    {"A B C", "", "A"},
    {"A B C", "A", "B"},
    {"A B C", "A B C", "A"}, // every field used: the first again
    {"A B C", "!A", "A"},    // a switched-off item does not use its field
    {"A B C", "a", "B"},     // case is ignored
    {"A B C", "B ~", "A"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Items);
    FList.SetFieldList(QString::fromUtf8(c.Fields).split(u' ', Qt::SkipEmptyParts), true);
    Load(QString::fromUtf8(c.Items));
    // -1 adds at the end, so the new item is the last one, which is all that mid() picks out
    // below.
    FList.AddNewProjectionNode(-1);
    EXPECT_EQ(Describe(FList.ProjectionItems().mid(FList.ProjectionItems().size() - 1)), QString::fromUtf8(c.Added));
    EXPECT_TRUE(FList.IsNestedListChanged());
    EXPECT_EQ(FList.SelectedRowIndexes(), QList<int>{int(FList.DisplayRows().size()) - 1});
  }
  FList.SetFieldList({}, true);
  // With no items the list still shows one row, the footer with its hint; it is a row without an
  // item behind it.
  Load(u""_s);
  EXPECT_EQ(Shown(), QStringList{u"Click \"+\" to add projection criteria"_s});
  FList.AddNewProjectionNode(-1);
  EXPECT_EQ(Shown(), QStringList{u"<?>"_s}) << "an empty name shows as <?>";
  FList.SaveListData();
  EXPECT_EQ(Describe(ReadProjectionItems(FProjections)), u"~"_s) << "and is saved empty";
}

TEST_F(ProjectionNestedListTest, ItemsLoadAndSaveAsStoredAndOnlyAfterEdits)
{
  Load(u"A !B *C"_s);
  EXPECT_EQ(Shown(), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
  EXPECT_FALSE(FList.IsNestedListChanged());
  FList.CollectProjectedFields();
  EXPECT_EQ(FList.ProjectedFields(), (QStringList{u"A"_s, u"C"_s})) << "switched-off items project nothing";

  TCMProjections projections;
  projections.setCCHandle(FProjections);
  // The handle of the first stored item shows whether a save wrote anything: a save that rebuilt
  // the items would put another one there. Read access is held just for the call.
  const auto firstItem = [&] {
    const TCMReadAccess access(projections);
    return projections.GetProjection(0);
  };
  const TDeverirHandle first = firstItem();
  FList.SaveListData();
  EXPECT_EQ(firstItem(), first) << "a save without edits writes nothing";

  FList.ProjectionRow(1)->ToggleEnable();
  // ChooseField takes an index into the field list, so 0 turns the third item into A.
  FList.ProjectionRow(2)->ChooseField(0);
  FList.SaveListData();
  EXPECT_EQ(Describe(ReadProjectionItems(FProjections)), u"A B *A"_s) << "a custom mark stays as loaded";

  FList.ClearNestedListChanged();
  FList.ProjectionRow(0)->ChooseField(0);
  FList.ProjectionRow(0)->SetCustomFieldName(u"A"_s);
  EXPECT_FALSE(FList.IsNestedListChanged()) << "the same name is no edit";
  FList.ProjectionRow(0)->SetCustomFieldName(u""_s);
  EXPECT_TRUE(FList.IsNestedListChanged());
  EXPECT_EQ(Shown().first(), u"<?>"_s);

  const TDeverirHandle other = NewProjections();
  WriteProjectionItems(other, Items(u"!*Z"_s));
  // Items read from another handle count as an edit, because the list still belongs to
  // ProjectionHandle; the save that follows writes them there and not to the other list.
  FList.LoadListDataWithHandle(other);
  EXPECT_TRUE(FList.IsNestedListChanged());
  FList.SaveListData();
  EXPECT_EQ(Describe(ReadProjectionItems(FProjections)), u"!*Z"_s);

  FList.ProjectionHandle = 0;
  FList.LoadListData();
  EXPECT_EQ(Shown(), QStringList{u"Click \"+\" to add projection criteria"_s}) << "no list to edit";
}

TEST_F(ProjectionNestedListTest, EnablingMovingAndTheAddPicture)
{
  Load(u"A B C"_s);
  EXPECT_EQ(RowsWithAddImage(), QList<int>{2});
  Select({2});
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(Describe(FList.ProjectionItems()), u"A B C"_s) << "the last item stays last";
  Key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(Describe(FList.ProjectionItems()), u"A C B"_s);
  EXPECT_EQ(RowsWithAddImage(), QList<int>{2}) << "the picture follows the last row";
  Select({0, 1});
  // Space switches each selected row: rows 0 and 1 are A and C after the move.
  Key(Qt::Key_Space);
  EXPECT_EQ(Describe(FList.ProjectionItems()), u"!A !C B"_s);
  FList.EnableAllNodes();
  EXPECT_EQ(Describe(FList.ProjectionItems()), u"A C B"_s);
  FList.ClearNestedListChanged();
  FList.EnableAllNodes();
  EXPECT_TRUE(FList.IsNestedListChanged()) << "Enable All marks a change even when nothing was off";
  Select({1});
  Key(Qt::Key_Delete);
  EXPECT_EQ(Describe(FList.ProjectionItems()), u"A B"_s);

  Load(u""_s);
  Key(Qt::Key_Space);
  Key(Qt::Key_Delete);
  EXPECT_FALSE(FList.IsNestedListChanged()) << "the footer row has nothing to switch or delete";
  EXPECT_EQ(RowsWithAddImage(), QList<int>{0});
  FList.RemoveAllProjectionItems();
  EXPECT_FALSE(FList.IsNestedListChanged()) << "clearing an empty list changes nothing";
}

TEST_F(ProjectionNestedListTest, TheMenuFollowsTheRowAndTheSelection)
{
  struct TCase {
    const char* Name;
    const char* Items;
    QList<int> Selected;
    // -1 opens the menu below the rows, where Insert, Delete and the moves have no target and are
    // left out.
    int PopupRow;
    QStringList Expected;
  } const cases[] = {
    {"an empty list", "", {0}, 0, {u"Add"_s, u"Clear All"_s, u"-"_s, u"Paste"_s}},
    {"below the rows", "A", {0}, -1,
     {u"Add"_s, u"Clear All"_s, u"-"_s, u"Enable All"_s, u"Disable All"_s, u"-"_s, u"Copy All Projections"_s,
      u"Paste"_s}},
    {"an item", "A B", {1}, 1,
     {u"Add"_s, u"Insert"_s, u"Delete"_s, u"Clear All"_s, u"-"_s, u"Move Up\tCtrl+Up"_s, u"Move Down\tCtrl+Down"_s,
      u"-"_s, u"Enable All"_s, u"Disable All"_s, u"-"_s, u"Copy"_s, u"Copy All Projections"_s, u"Paste"_s}},
    {"two items", "A B", {0, 1}, 0,
     {u"Delete Selected"_s, u"-"_s, u"Enable All"_s, u"Disable All"_s, u"-"_s, u"Copy"_s, u"Copy All Projections"_s,
      u"Paste"_s}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(QString::fromUtf8(c.Items));
    Select(c.Selected);
    EXPECT_EQ(MenuOver(c.PopupRow), c.Expected);
  }
  Load(u"A B"_s);
  QMenu menu;
  FList.FillContextMenu(&menu, FList.ProjectionRow(1));
  // Action 1 is Insert, as the list for "an item" above shows. A and B are in use, so the new item
  // takes C and pushes B down.
  menu.actions()[1]->trigger();
  EXPECT_EQ(Describe(FList.ProjectionItems()), u"A C B"_s) << "Insert places the item at the row";
}

TEST_F(ProjectionNestedListTest, CopyAndPasteCarryEveryItemInOrder)
{
  struct TCase {
    const char* Name;
    const char* Items;
    QList<int> Selected; // empty: copy all
    const char* Before;
    const char* After;
  } const cases[] = {
    {"all items", "A !B *C", {}, "Z", "Z A !B *C"},
    {"selected, in list order", "A !B *C", {2, 0}, "", "A *C"},
    {"only the footer row of an empty list", "", {0}, "Z", "Z"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(QString::fromUtf8(c.Items));
    if (c.Selected.isEmpty()) {
      FList.CopyAllProjections();
    } else {
      // The third case selects rows 2 and 0 in that order, yet they must be copied as 0, 2: the
      // order of the list counts, not that of the selection.
      Select(c.Selected);
      Key(Qt::Key_C, Qt::ControlModifier);
    }
    // The list is filled anew before the paste, so the pasted items can come from the clipboard
    // only. They go after the items already there.
    Load(QString::fromUtf8(c.Before));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Describe(FList.ProjectionItems()), QString::fromUtf8(c.After));
    EXPECT_TRUE(FList.IsNestedListChanged()) << "a paste always marks the list";
    EXPECT_EQ(FList.SelectedRowIndexes(), QList<int>{int(FList.DisplayRows().size()) - 1});
  }

  // The texts fail at different points: another type than the projections' one, a number where the
  // field name must be text, and no JSON at all. Each must leave items and mark as they were.
  struct TRefused {
    const char* Name;
    QString Text;
  } const refused[] = {
    {"a sort list", u"{\"format\":\"deverir-filter-sort\",\"type\":830,\"items\":[]}"_s},
    {"a field of the wrong kind",
     u"{\"format\":\"deverir-filter-sort\",\"type\":720,\"items\":[{\"fieldName\":1}]}"_s},
    {"plain text", u"A, B"_s},
  };
  for (const TRefused& r : refused) {
    SCOPED_TRACE(r.Name);
    Load(u"A"_s);
    QApplication::clipboard()->setText(r.Text);
    EXPECT_FALSE(FList.PasteProjections());
    EXPECT_FALSE(FList.IsNestedListChanged());
    EXPECT_EQ(Describe(FList.ProjectionItems()), u"A"_s);
  }
}

TEST_F(ProjectionNestedListTest, FieldListsRenamesAndWarnings)
{
  struct TCase {
    TCCConnType Kind;
    QStringList First;
    QStringList Then;
    QStringList Expected;
  } const cases[] = {
    {ccSQLITE, {u"b"_s, u"_id"_s, u"A"_s}, {u"B"_s, u"c"_s}, {u"b"_s, u"_id"_s, u"A"_s, u"c"_s}},
    {ccMONGODB, {u"b"_s, u"_id"_s, u"_ID"_s}, {u"A"_s, u"B"_s}, {u"_ID"_s, u"A"_s, u"b"_s}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Kind));
    FList.ConnType = c.Kind;
    FList.SetFieldList(c.First, true);
    // true replaces the field list, false adds to it without regard to case: "B" is dropped since
    // "b" is there. SQLite keeps the order of arrival; for MongoDB the two spellings of "_id"
    // become one at the front, and the others follow sorted, A before b.
    FList.SetFieldList(c.Then, false);
    EXPECT_EQ(FList.FieldList(), c.Expected);
  }

  FList.ConnType = ccSQLITE;
  FList.SetFieldList({u"A"_s, u"B"_s}, true);
  Load(u"A !B B"_s);
  FList.UpdateFieldNames({});
  EXPECT_FALSE(FList.IsNestedListChanged());
  // A rename reaches the field list and both items with that name, switched off or not, and counts
  // as an edit because the stored names are now out of date.
  FList.UpdateFieldNames({{u"B"_s, u"Z"_s}});
  EXPECT_EQ(FList.FieldList(), (QStringList{u"A"_s, u"Z"_s}));
  EXPECT_EQ(Describe(FList.ProjectionItems()), u"A !Z Z"_s);
  EXPECT_TRUE(FList.IsNestedListChanged());

  FList.ClearNestedListChanged();
  // Describes each row by its message, or "-" without a warning, and adds " shown" if the picture
  // is not hidden, so a warning that is kept but not displayed can be told from one on view.
  const auto marks = [&] {
    QStringList shown;
    for (int i = 0; i < FList.DisplayRows().size(); ++i) {
      const TProjectionNestedListRow* row = FList.ProjectionRow(i);
      shown << (row->ProjectionNode()->HasWarning ? row->ProjectionNode()->WarningMessage : u"-"_s) +
                 (row->WarningImage()->isHidden() ? QString() : u" shown"_s);
    }
    return shown;
  };
  // The three lists run in parallel: name, message and whether there is a warning. Z comes twice,
  // and "gone" wins over "later"; A has a message but false, so it gets no mark.
  FList.UpdateFieldWarnings({u"Z"_s, u"A"_s, u"Z"_s}, {u"gone"_s, u"x"_s, u"later"_s}, {true, false, true});
  EXPECT_EQ(marks(), (QStringList{u"-"_s, u"gone"_s, u"gone shown"_s}))
    << "the first entry of a field counts; a switched-off item shows no mark";
  FList.UpdateFieldWarnings({u"A"_s}, {}, {true});
  EXPECT_EQ(marks(), (QStringList{u"-"_s, u"gone"_s, u"gone shown"_s})) << "lists of unequal length are ignored";
  FList.UpdateFieldWarnings({u"A"_s}, {u""_s}, {false});
  EXPECT_EQ(marks(), (QStringList{u"-"_s, u"-"_s, u"-"_s})) << "fields no longer listed lose their marks";
  EXPECT_FALSE(FList.IsNestedListChanged()) << "warnings are not data";
}

TEST_F(ProjectionNestedListTest, TheFrameLoadsSavesAndAppliesTheChoice)
{
  TProjectionNestedListFrame frame;
  frame.PrepareShow(0);
  EXPECT_TRUE(frame.IncludeButton()->isChecked());
  EXPECT_FALSE(frame.ExcludeButton()->isChecked());
  EXPECT_TRUE(frame.IsEmpty());
  // Without a projection handle there is nothing to write to; the call must simply pass.
  frame.SaveProjections(false);

  WriteProjectionItems(FProjections, Items(u"A"_s));
  {
    // The block ends the write access before the frame reads the same projections.
    TCMProjections projections;
    projections.setCCHandle(FProjections);
    const TCMReadWriteAccess access(projections);
    projections.SetProjectionType(ProjectionTypeExclude);
    projections.SetExcludeUnderScoreID(true);
  }
  const auto stored = [&] {
    TCMProjections projections;
    projections.setCCHandle(FProjections);
    const TCMReadAccess access(projections);
    return std::pair(projections.ProjectionType(), projections.ExcludeUnderScoreID());
  };
  frame.SetConnType(ccSQLITE);
  frame.PrepareShow(FProjections);
  EXPECT_TRUE(frame.ExcludeButton()->isChecked());
  EXPECT_FALSE(frame.IncludeButton()->isChecked());
  EXPECT_TRUE(frame.ExcludeUnderScoreIDBox()->isHidden());
  EXPECT_FALSE(frame.PendingChanges()) << "loading is no edit";
  // Made after PrepareShow, so the count starts at the user's own clicks and not at the loading.
  QSignalSpy changed(&frame, &TProjectionNestedListFrame::ProjectionFrameChanged);
  frame.show();
  frame.IncludeButton()->click();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(frame.PendingChanges());
  frame.SaveProjections(true);
  EXPECT_EQ(stored(), std::pair(ProjectionTypeInclude, true)) << "the hidden \"_id\" switch keeps what it loaded";
  EXPECT_TRUE(frame.Projected());

  frame.SetConnType(ccMONGODB);
  EXPECT_FALSE(frame.ExcludeUnderScoreIDBox()->isHidden());
  // The box was loaded as checked, so one click clears it and false is stored.
  frame.ExcludeUnderScoreIDBox()->click();
  EXPECT_EQ(changed.count(), 2);
  frame.SaveProjections(false);
  EXPECT_EQ(stored(), std::pair(ProjectionTypeInclude, false));

  frame.SetPendingChanges(false);
  QSignalSpy applied(&frame, &TBuilderFrame::Applied);
  frame.Apply(false);
  EXPECT_EQ(applied.count(), 0) << "nothing pending";
  EXPECT_TRUE(frame.PanelApply()->isHidden()) << "no host applies";
  // From here on Apply reports even with nothing pending, so two calls give two signals.
  frame.SetAlwaysApply(true);
  frame.Apply(false);
  frame.Apply(false);
  EXPECT_EQ(applied.count(), 2);
}

TEST_F(ProjectionNestedListTest, TheFrameShowsItsRowsInBothThemes)
{
  TProjectionNestedListFrame frame;
  frame.resize(420, 200);
  frame.SetProjectionMode(pmCharts);
  frame.SetHasApply(true);
  WriteProjectionItems(FProjections, Items(u"A !B"_s));
  frame.SetFieldList({u"A"_s, u"B"_s, u"C"_s}, true);
  frame.PrepareShow(FProjections);
  // Adding a row is an edit, which enables Apply and shows the edited mark.
  frame.ProjectionList()->AddNewProjectionNode(-1);
  EXPECT_TRUE(frame.ApplyButton()->isEnabled());
  EXPECT_FALSE(frame.CriteriaEditedMark()->isHidden());
  frame.show();
  // Indexed by the dark flag: 0 for the light theme, 1 for the dark one. The color is noted while
  // its theme is active, since the label's palette changes with the next.
  std::array<QColor, 2> field;
  const auto pictures = DrawInBothThemes([&](bool dark) {
    frame.ApplyTheme();
    // Lets pending layout and paint work finish before the picture is taken.
    QCoreApplication::processEvents();
    const QImage picture = frame.grab().toImage();
    picture.save(TestOutputFolder(u"filtersort"_s) +
                 (dark ? u"/projection-builder-dark.png"_s : u"/projection-builder-light.png"_s));
    field[dark] = frame.ProjectionList()->ProjectionRow(0)->FieldNameLabel()->palette().color(QPalette::WindowText);
    EXPECT_EQ(frame.ProjectionList()->ProjectionRow(1)->FieldNameLabel()->palette().color(QPalette::WindowText),
              frame.ProjectionList()->DisableColor())
      << "a switched-off item's name";
    return picture;
  });
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    EXPECT_TRUE(HasPaintedPixel(pictures[dark]));
    EXPECT_EQ(field[dark], ThemeQColor(TThemeColor::FilterKeywordText, dark ? themeDark : themeWindows));
    const QLabel* label = frame.ProjectionList()->ProjectionRow(0)->FieldNameLabel();
    // The picture is of the whole frame, so the label's place is mapped to it; its top left pixel
    // serves as the background against which the letters are measured.
    const QRect area(label->mapTo(&frame, QPoint(0, 0)), label->size());
    EXPECT_GT(InkContrast(pictures[dark], area, pictures[dark].pixelColor(area.topLeft())), 1.5)
      << "the field name can be read";
  }
  EXPECT_NE(pictures[0].pixelColor(2, 2), pictures[1].pixelColor(2, 2));
}

} // namespace
