// The filter builder list: the rows it shows, new conditions, loading and saving, the values the
// value editor stores, its commands, menus and keys, the clipboard, and the value editor itself.
#include "FilterBuilderFixture.h"

#include "core/FormIdentities.h"
#include "widgets/FilterValuePopup.h"

#include "sql/EngineFilterCriteria.h"

#include "support/FieldPicker.h"
#include "support/MenuItems.h"
#include "support/Waiting.h"
#include "theme/ThemePalette.h"
#include "widgets/PopupEdit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeView>
#include <QCheckBox>
#include <QMouseEvent>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {


// Drives a filter builder list as a user, a host and the stored filter list do, and compares its
// node tree, its row texts and the filters saved in FFilters. Load stores a tree in compact
// notation and has the list read it; commands, keys, menus and popups then change the nodes. Rows
// may be rebuilt by such a change, so tests mostly fetch FilterRow anew after an action. Row
// indexes count displayed rows: a group takes one for its opening bracket and one for its closing
// one. A derived fixture adds the choices for dynamic date ranges.
class FilterNestedListTest : public FilterBuilderFixture {
protected:
  void SetUp() override
  {
    FilterBuilderFixture::SetUp();
    Prepare(FList);
  }
  // Replaces whatever the list held. Loading also clears the changed flag and the undo steps, so
  // each table case that calls this starts from an unedited list.
  void Load(const QString& tree)
  {
    Store(tree);
    FList.LoadListData();
  }
  QStringList MenuOver(int rowIndex)
  {
    QMenu menu;
    // A negative index stands for a click below the rows, where the menu gets no row to act on.
    FList.FillContextMenu(&menu, rowIndex < 0 ? nullptr : FList.FilterRow(rowIndex));
    QStringList texts;
    for (const QAction* action : menu.actions())
      if (!action->isSeparator())
        texts << action->text();
    return texts;
  }
  // Hands the event straight to the list's handler, without focus or shortcut handling. The undo
  // test uses QTest::keyClick instead, because there the competition with window shortcuts
  // matters.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    FList.HandleKeyDown(&event);
  }

  TFilterNestedList FList;
};

TEST_F(FilterNestedListTest, NewConditionsTakeTheFirstFieldNotYetFilteredAndACriterionByItsType)
{
  // With no condition the count is still 1, and the one row shown is the hint.
  EXPECT_EQ(FList.FilterItemCount(), 1);
  EXPECT_EQ(Shown(FList), QStringList{u"Click \"+\" to add filter criteria"_s});
  EXPECT_TRUE(FList.FirstCustomFilterExpression().isEmpty());

  TFilterNestedListDataNode* root = static_cast<TFilterNestedListDataNode*>(FList.RootNode());
  // Four additions over three fields: city, score and born are taken in turn, and the fourth finds
  // none left and falls back to the first, city. The criterion follows the field: "contains" for
  // city, "=" for the other two.
  for (int i = 0; i < 4; ++i)
    FList.AddNewNode(root, false, false, -1);
  EXPECT_EQ(Shown(FList), (QStringList{u"city contains <?> and"_s, u"score = <?> and"_s, u"born = <?> and"_s,
                                       u"city contains <?>"_s}));
  // The first flag asks for a group, which arrives with one condition inside. The earlier rows are
  // 0 to 3, so the new bracket is row 4, its condition 5 and the closing bracket 6. Row 3 gains an
  // "and" because it is no longer the last.
  FList.AddNewNode(root, true, false, -1);
  EXPECT_EQ(Shown(FList).mid(3), (QStringList{u"city contains <?> and"_s, u"("_s, u"city contains <?>"_s, u")"_s}));
  EXPECT_EQ(FList.SelectedRowIndexes(), QList<int>{4}) << "a new group selects its opening row";
  EXPECT_TRUE(FList.IsNestedListChanged());

  // On a document collection a new condition takes the type the field's values share.
  TFilterNestedList mongo;
  Prepare(mongo);
  mongo.ConnType = ccMONGODB;
  // The field born is left out on purpose of the check on typeOf(2): a field without an entry here
  // gets the text type.
  mongo.SetFieldValueTypes({{u"city"_s, fvtString}, {u"score"_s, fvtNumber}});
  auto* mongoRoot = static_cast<TFilterNestedListDataNode*>(mongo.RootNode());
  mongo.AddNewNode(mongoRoot, false, false, -1);
  mongo.AddNewNode(mongoRoot, false, false, -1);
  mongo.AddNewNode(mongoRoot, false, false, -1);
  ASSERT_EQ(mongoRoot->ChildNodesCount(), 3);
  const auto typeOf = [mongoRoot](int i) {
    return static_cast<TFilterNestedListDataNode*>(mongoRoot->GetChildNodeAtIndex(i))->FilterValueType;
  };
  EXPECT_EQ(typeOf(0), fvtString);
  EXPECT_EQ(typeOf(1), fvtNumber);
  EXPECT_EQ(typeOf(2), fvtString) << "a field of mixed values starts as text";

  // This list is given criteria but no field names, so a new condition shows the placeholder for
  // its field and starts with "=".
  TFilterNestedList bare;
  bare.resize(900, 400);
  bare.UpdateFilterCriteriaList(Criteria());
  bare.AddNewNode(static_cast<TFilterNestedListDataNode*>(bare.RootNode()), false, false, -1);
  EXPECT_EQ(Shown(bare), QStringList{u"<?> = <?>"_s});
}

// A list of choices arriving again rewrites the rows only when a text they show changes: the
// same choices keep the very rows, a renamed criterion shows in its row.
TEST_F(FilterNestedListTest, ChoicesArrivingRedrawTheRowsOnlyWhenTheirTextsChange)
{
  // Comparing these lists compares row pointers, not texts, so equality means that the row objects
  // were kept.
  const QList<TNestedListRow*> empty = FList.DisplayRows();
  FList.UpdateFilterCriteriaList(Criteria());
  EXPECT_EQ(FList.DisplayRows(), empty);
  EXPECT_EQ(Shown(FList), QStringList{u"Click \"+\" to add filter criteria"_s});

  FList.AddNewNode(static_cast<TFilterNestedListDataNode*>(FList.RootNode()), false, false, -1);
  const QList<TNestedListRow*> rows = FList.DisplayRows();
  FList.UpdateFilterCriteriaList(Criteria());
  EXPECT_EQ(FList.DisplayRows(), rows);
  EXPECT_EQ(Shown(FList), QStringList{u"city contains <?>"_s});

  // Keeps the codes and changes one text. The row stores the code, so it has to look its text up
  // again to show "holds".
  TFilterChoices renamed = Criteria();
  for (TFilterChoice& choice : renamed)
    if (choice.Text == u"contains"_s)
      choice.Text = u"holds"_s;
  FList.UpdateFilterCriteriaList(renamed);
  EXPECT_EQ(Shown(FList), QStringList{u"city holds <?>"_s});
}

// Checks the choice of visible parts on bare nodes, without a list or widgets. The table varies
// criterion, negation, connection kind, mode and whether the node is the last of its parent.
TEST_F(FilterNestedListTest, RowsShowThePartsOfTheirCondition)
{
  struct TCase {
    const char* Name;
    int32_t Criteria;
    bool Negate;
    TCCConnType Conn;
    TFilterMode Mode;
    bool Last;
    TFilterRowParts Expected;
  };
  // Builds the expected set from member pointers, so a case names just the parts it wants shown
  // and the others keep their default.
  const auto parts = [](std::initializer_list<bool TFilterRowParts::*> shown) {
    TFilterRowParts result;
    for (bool TFilterRowParts::*part : shown)
      result.*part = true;
    return result;
  };
  using P = TFilterRowParts;
  // The criterion decides the value parts: code 5 takes one value, 19 two, 15 none, 0 a dynamic
  // range in place of a value, and 30 drops the field name. The MongoDB case sets Negate and still
  // expects no NOT.
  const TCase cases[] = {
    {"one value, joined", 5, false, ccMYSQL, fmNormalFilter, false,
     parts({&P::EnableCheckBox, &P::FieldName, &P::Criteria, &P::Value1, &P::Operator})},
    {"two values, last", 19, false, ccMYSQL, fmNormalFilter, true,
     parts({&P::EnableCheckBox, &P::FieldName, &P::Criteria, &P::Value1, &P::Value2, &P::AddIcon, &P::BracketIcon})},
    {"negated, no value", 15, true, ccSQLITE, fmNormalFilter, false,
     parts({&P::EnableCheckBox, &P::Negate, &P::FieldName, &P::Criteria, &P::Operator})},
    {"MongoDB shows the value type, never NOT", 1, true, ccMONGODB, fmNormalFilter, false,
     parts({&P::EnableCheckBox, &P::FieldName, &P::Criteria, &P::Value1, &P::ValueType, &P::Operator})},
    {"dynamic range", 0, false, ccPGSQL, fmNormalFilter, false,
     parts({&P::EnableCheckBox, &P::FieldName, &P::Criteria, &P::DynamicDateTime, &P::Operator})},
    {"no column", 30, false, ccPGSQL, fmNormalFilter, false, parts({&P::EnableCheckBox, &P::Criteria, &P::Operator})},
    {"display filter: no operator, no bracket icon", 1, false, ccMYSQL, fmChartsDisplayFilter, true,
     parts({&P::EnableCheckBox, &P::FieldName, &P::Criteria, &P::Value1, &P::AddIcon})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFilterNestedListDataNode root;
    auto* node = static_cast<TFilterNestedListDataNode*>(root.AddChildNode(std::make_unique<TFilterNestedListDataNode>()));
    // A sibling after the node makes it joined, so it shows the operator. Without one the node is
    // the last and shows the add icon, and outside the display filter mode the bracket icon as
    // well.
    if (!c.Last)
      root.AddChildNode(std::make_unique<TFilterNestedListDataNode>());
    node->FilterCriteria = c.Criteria;
    node->Negate = c.Negate;
    EXPECT_EQ(FilterRowParts(*node, frtExpression, c.Conn, c.Mode), c.Expected);
  }
}

TEST_F(FilterNestedListTest, LoadingShowsTheTreeAndSavingWritesOnlyEdits)
{
  // The notation accepts commas as well as spaces between conditions, and Tree writes it back with
  // spaces. Values are not part of it: the stored conditions read "= 1".
  Load(u"score |~city (!born, city)"_s);
  EXPECT_EQ(Tree(FList.RootNode()), u"score |~city (!born city)"_s);
  // The row texts do not show that born is switched off; just the tree comparison above covers
  // that.
  EXPECT_EQ(Shown(FList), (QStringList{u"score = 1 and"_s, u"NOT city = 1 or"_s, u"("_s, u"born = 1 and"_s,
                                       u"city = 1"_s, u")"_s}));
  EXPECT_EQ(FList.AppliedFilteredFields(), (QStringList{u"score"_s, u"city"_s})) << "only top-level fields";
  EXPECT_FALSE(FList.IsNestedListChanged());

  // The core library's clipboard text serves as a snapshot of the whole stored list, to show later
  // that an edit did reach it.
  const QString before = CCDeverir->copyAsClipboardStringFromExistingFilterSort(FFilters);
  TCMFilters filters;
  filters.setCCHandle(FFilters);
  // Identifies the first stored filter by its handle. The check after the save relies on a
  // rewriting save giving the list new filter objects.
  const auto firstFilter = [&] {
    const TCMReadAccess access(filters);
    return filters.GetFilter(0);
  };
  const TDeverirHandle first = firstFilter();
  FList.SaveListData();
  EXPECT_EQ(firstFilter(), first) << "a save without edits writes nothing";

  // One click turns the "and" after score into "or", which the reloaded tree shows as "|score".
  FList.FilterRow(0)->ClickOperator();
  EXPECT_TRUE(FList.IsNestedListChanged());
  FList.SaveListData();
  EXPECT_FALSE(FList.IsNestedListChanged());
  EXPECT_NE(CCDeverir->copyAsClipboardStringFromExistingFilterSort(FFilters), before);
  FList.LoadListData();
  EXPECT_EQ(Tree(FList.RootNode()), u"|score |~city (!born city)"_s);

  // Fields inside groups count here, unlike in AppliedFilteredFields. The field born is switched
  // off and drops out, and city, found both at the top and in the group, is listed once.
  FList.CollectFilteredFields();
  EXPECT_EQ(FList.FilteredFields(), (QStringList{u"score"_s, u"city"_s})) << "a switched-off condition filters nothing";
}

// The kind of content the editor reports may change the criterion along with the value. A list
// turns 1 and 7 into 24, and 2 and 9 into 25; a single value turns 24 back into 1 and 25 into 2.
// Criterion 5 has no list form and stays, and customized content leaves 24 alone.
TEST_F(FilterNestedListTest, TheValueEditorsAnswerSetsTheValueAndTurnsListsAndSingleValues)
{
  struct TCase {
    int32_t Criteria;
    TFilterPopupEditValueContent Content;
    int32_t Expected;
  } const cases[] = {
    {1, fvcList, 24},   {7, fvcList, 24},   {2, fvcList, 25},   {9, fvcList, 25},         {24, fvcSingle, 1},
    {25, fvcSingle, 2}, {5, fvcList, 5},    {24, fvcCustomized, 24}, {1, fvcSingle, 1},
  };
  Load(u"city"_s);
  TFilterNestedListDataNode* node = FList.FilterRow(0)->FilterNode();
  for (const TCase& c : cases) {
    // Set directly on the node in every pass, so that no case starts from the criterion the
    // previous one left.
    node->FilterCriteria = c.Criteria;
    ASSERT_TRUE(FList.StoreEditedValue(0, EditValueTypeValue1, u"Lyon, 'Paris, TX'"_s, fvtString, c.Content));
    EXPECT_EQ(node->FilterCriteria, c.Expected) << c.Criteria << " with content " << c.Content;
    EXPECT_EQ(node->Value1, u"Lyon, 'Paris, TX'"_s);
  }
  // Row 7 does not exist, as the tree has a single condition. The answer is still true, so there
  // is nothing for the user to correct.
  EXPECT_TRUE(FList.StoreEditedValue(7, EditValueTypeValue1, u"x"_s, fvtString, fvcSingle)) << "no such row";

  struct TRefusingHost : TFilterBuilderHost {
    bool ValidateValue(const QString&, const QString&, bool) override { return false; }
  } refusing;
  FList.SetHost(&refusing);
  // False tells the caller that the value was refused: the node keeps its empty second value and
  // the user gets one message.
  EXPECT_FALSE(FList.StoreEditedValue(0, EditValueTypeValue2, u"abc"_s, fvtString, fvcCustomized));
  EXPECT_TRUE(node->Value2.isEmpty());
  EXPECT_EQ(FMessages, QStringList{u"Value format is invalid"_s});
  // The host is a local of this test while the list belongs to the fixture and lives longer, so it
  // is detached before it goes out of scope.
  FList.SetHost(nullptr);
}

// A condition on a document collection keeps a value type only where each of its values reads as
// that type, its second value counted exactly where the core library's criterion takes two: a
// number type is refused over a second value "abc" for the range criteria and taken for the
// others, for every criterion of one or two values the library knows.
TEST_F(FilterNestedListTest, AValueTypeIsCheckedAgainstTheSecondValueExactlyForTheRangeCriteria)
{
  FList.ConnType = ccMONGODB;
  Load(u"score"_s);
  TFilterNestedListDataNode* node = FList.FilterRow(0)->FilterNode();
  // Walks the library's own table instead of a list of codes kept here, so a criterion added there
  // is covered as well.
  for (const Engine::TCriteriaRow& row : Engine::CriteriaTable()) {
    if (row.Operands != Engine::TCriteriaOperands::One && row.Operands != Engine::TCriteriaOperands::Two)
      continue;
    SCOPED_TRACE(row.Text);
    // Messages and node are reset in each pass, since an accepted change leaves the node with the
    // number type and a refused one leaves a message.
    FMessages.clear();
    node->FilterCriteria = row.Code;
    node->FilterValueType = fvtString;
    node->Value1 = u"5"_s;
    node->Value2 = u"abc"_s;
    const bool twoValues = row.Operands == Engine::TCriteriaOperands::Two;
    // The values are "5" and "abc". A criterion with one operand reads just "5" and takes the
    // number type; a range also reads "abc", refuses, keeps the string type and reports it once.
    EXPECT_EQ(FList.ChooseValueType(node, fvtNumber), !twoValues);
    EXPECT_EQ(node->FilterValueType, twoValues ? fvtString : fvtNumber);
    EXPECT_EQ(FMessages.size(), twoValues ? 1 : 0);
  }
}

TEST_F(FilterNestedListTest, AValueEditorOpenWhileRowsAreRebuiltKeepsTheUsersValue)
{
  Load(u"city score"_s);
  TFilterNestedListRow* row = FList.FilterRow(1);
  // The node is kept here rather than the row, because adding a condition may rebuild the rows
  // while the node stays in the tree.
  TFilterNestedListDataNode* node = row->FilterNode();
  FList.PopupValueEdit(row, EditValueTypeValue1, QPoint(10, 10));
  QPointer<TFilterValuePopupEditForm> popup = FList.ValuePopup();
  ASSERT_TRUE(popup);
  // A condition added in front moves the edited row to another place.
  FList.AddNewNode(static_cast<TFilterNestedListDataNode*>(FList.RootNode()), false, false, 0);
  // The edited condition on score has moved from row 1 to row 2. The value must reach its node,
  // not whatever stands at row 1 now.
  popup->ValueEdit()->setPlainText(u"42"_s);
  popup->Accept();
  EXPECT_EQ(node->Value1, u"42"_s);
  EXPECT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, GenerousMs));

  // The tree now holds the new condition, city and score, so row 2 is score, the condition the
  // next step deletes under the open editor.
  FList.PopupValueEdit(FList.FilterRow(2), EditValueTypeValue1, QPoint(10, 10));
  popup = FList.ValuePopup();
  Select(FList, {2});
  FList.DeleteSelectedRows(true);
  popup->ValueEdit()->setPlainText(u"typed"_s);
  popup->Accept();
  EXPECT_TRUE(popup) << "the popup stays open with what the user typed";
  EXPECT_EQ(popup->ValueEdit()->toPlainText(), u"typed"_s);
  // The one message tells the user that the value could not be stored, since its condition is
  // gone.
  EXPECT_EQ(FMessages.size(), 1);
  popup->close();
}

// Applies one command per case to a freshly loaded tree and compares the result in tree notation,
// so that order, nesting, switches and negation are all checked at once.
TEST_F(FilterNestedListTest, CommandsRegroupMoveAndSwitchTheTree)
{
  struct TCase {
    const char* Tree;
    TFilterMode Mode;
    // Brackets count as rows: in "(city score) born" row 0 is the opening bracket, 1 city, 2
    // score, 3 the closing bracket and 4 born.
    QList<int> Selected; // row indexes
    // Holds either a pointer to a member function or a lambda; both are called with the list as
    // their argument.
    std::function<void(TFilterNestedList&)> Command;
    // Moving up from behind a group enters it at the end, and a condition entering a switched-off
    // group is switched off too. In the display filter mode conditions pass a group whole and do
    // not leave theirs. Toggling a bracket selected together with its member switches the member
    // once, not twice.
    const char* Expected;
  } const cases[] = {
    {"city score born", fmNormalFilter, {1, 2}, &TFilterNestedList::GroupSelectedRows, "city (score born)"},
    {"(city score) born", fmNormalFilter, {4}, &TFilterNestedList::MoveUpNodes, "(city score born)"},
    {"born (city score)", fmNormalFilter, {0}, &TFilterNestedList::MoveDownNodes, "(born city score)"},
    {"(city score) born", fmNormalFilter, {1}, &TFilterNestedList::MoveUpNodes, "city (score) born"},
    {"city score", fmNormalFilter, {0}, &TFilterNestedList::MoveUpNodes, "city score"},
    {"(city score) born", fmChartsDisplayFilter, {4}, &TFilterNestedList::MoveUpNodes, "born (city score)"},
    {"(city score) born", fmChartsDisplayFilter, {2}, &TFilterNestedList::MoveDownNodes, "(city score) born"},
    {"!(city) born", fmNormalFilter, {3}, &TFilterNestedList::MoveUpNodes, "!(!city !born)"},
    {"!(city) born", fmNormalFilter, {1}, &TFilterNestedList::MoveDownNodes, "!() !city born"},
    {"(city score) born", fmNormalFilter, {0}, [](TFilterNestedList& l) { l.DeleteSelectedRows(false); }, "city score born"},
    {"(city score) born", fmNormalFilter, {0, 1}, &TFilterNestedList::ToggleSelectedRowsEnable, "!(!city !score) born"},
    {"!(city) born", fmNormalFilter, {1}, &TFilterNestedList::ToggleSelectedRowsEnable, "!(!city) born"},
    {"city (score)", fmNormalFilter, {0, 1}, &TFilterNestedList::ToggleSelectedRowsNegate, "~city ~(score)"},
    {"city (score)", fmNormalFilter, {}, &TFilterNestedList::DisableAllRows, "!city !(!score)"},
    {"city (score)", fmNormalFilter, {}, &TFilterNestedList::ClearAllFilters, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tree);
    // The mode is set before loading, and in every case, because the list is shared and would
    // otherwise keep the mode of the case before.
    FList.FilterMode = c.Mode;
    Load(QString::fromUtf8(c.Tree));
    Select(FList, c.Selected);
    c.Command(FList);
    EXPECT_EQ(Tree(FList.RootNode()), QString::fromUtf8(c.Expected));
  }
}

// Compares the whole menu, in order and without separators, so an entry offered wrongly fails as
// much as a missing one. A bracket selected alone offers two ways to delete it; selected together
// with its member it offers neither deleting nor grouping.
TEST_F(FilterNestedListTest, TheMenuOffersWhatTheModeKindAndSelectionAllow)
{
  struct TCase {
    const char* Name;
    const char* Tree;
    TCCConnType Conn;
    TFilterMode Mode;
    QList<int> Selected;
    // Row under the mouse, which may differ from the selection; -1 means below the rows, where the
    // entries acting on a single row drop out.
    int PopupRow;
    // Names of legacy profiles. The two entries for them appear in the case that has one.
    QStringList Profiles;
    QStringList Expected;
  } const cases[] = {
    {"an empty filter", "", ccMYSQL, fmNormalFilter, {0}, 0, {u"old"_s},
     {u"Add"_s, u"Clear"_s, u"Paste"_s, u"Load Legacy Profiles"_s, u"Delete Legacy Profiles"_s}},
    {"conditions", "city score", ccMYSQL, fmNormalFilter, {0, 1}, 0, {},
     {u"Add"_s, u"Insert"_s, u"Delete"_s, u"Clear"_s, u"Group with Bracket"_s, u"Toggle Negator"_s,
      u"Move Up\tCtrl+Up"_s, u"Move Down\tCtrl+Down"_s, u"Enable All"_s, u"Disable All"_s, u"Copy"_s,
      u"Copy All Filters"_s, u"Paste"_s}},
    {"a bracket", "(city)", ccMYSQL, fmNormalFilter, {0}, 0, {},
     {u"Add"_s, u"Insert"_s, u"Delete Bracket"_s, u"Delete Bracket and Conditions"_s, u"Clear"_s,
      u"Group with Bracket"_s, u"Toggle Negator"_s, u"Move Up\tCtrl+Up"_s, u"Move Down\tCtrl+Down"_s, u"Enable All"_s, u"Disable All"_s, u"Copy"_s,
      u"Copy All Filters"_s, u"Paste"_s}},
    {"a bracket with a member", "(city) score", ccMYSQL, fmNormalFilter, {0, 1}, 0, {},
     {u"Add"_s, u"Insert"_s, u"Clear"_s, u"Toggle Negator"_s, u"Move Up\tCtrl+Up"_s, u"Move Down\tCtrl+Down"_s,
      u"Enable All"_s, u"Disable All"_s, u"Copy"_s, u"Copy All Filters"_s, u"Paste"_s}},
    {"MongoDB", "city", ccMONGODB, fmNormalFilter, {0}, 0, {},
     {u"Add"_s, u"Insert"_s, u"Delete"_s, u"Clear"_s, u"Group with Bracket"_s, u"Enable All"_s, u"Disable All"_s,
      u"Copy"_s, u"Copy All Filters"_s, u"Paste"_s}},
    {"display filter", "city (score)", ccMYSQL, fmChartsDisplayFilter, {2}, 2, {},
     {u"Delete"_s, u"Clear"_s, u"Enable All"_s, u"Disable All"_s, u"Copy"_s, u"Copy All Filters"_s, u"Paste"_s}},
    {"below the rows", "city", ccMYSQL, fmNormalFilter, {0}, -1, {},
     {u"Add"_s, u"Clear"_s, u"Enable All"_s, u"Disable All"_s, u"Copy All Filters"_s, u"Paste"_s}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every setting is assigned in every pass, including the empty profile list, since all cases
    // share one list.
    FList.ConnType = c.Conn;
    FList.FilterMode = c.Mode;
    FList.ProfileNameList = c.Profiles;
    Load(QString::fromUtf8(c.Tree));
    Select(FList, c.Selected);
    EXPECT_EQ(MenuOver(c.PopupRow), c.Expected);
  }
}

TEST_F(FilterNestedListTest, KeysActOnTheSelection)
{
  Load(u"city score born"_s);
  Select(FList, {1});
  // Space switches the selected condition, score, off.
  Key(Qt::Key_Space);
  EXPECT_EQ(Tree(FList.RootNode()), u"city !score born"_s);
  // Ctrl+Down swaps score with born. Its switched-off state travels with it.
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(Tree(FList.RootNode()), u"city born !score"_s);
  Key(Qt::Key_A, Qt::ControlModifier);
  // Three plain conditions make three rows, and Ctrl+A selects them all.
  EXPECT_EQ(FList.SelectedRowIndexes().size(), 3);
  Key(Qt::Key_V);
  Key(Qt::Key_C, Qt::AltModifier | Qt::ControlModifier);
  EXPECT_EQ(Tree(FList.RootNode()), u"city born !score"_s) << "V without Ctrl and Ctrl+Alt+C do nothing";
  Select(FList, {0});
  Key(Qt::Key_Delete);
  EXPECT_EQ(Tree(FList.RootNode()), u"born !score"_s);

  // Each press on a row's check box switches, the second press of a double click too; the box
  // never toggles on its own.
  auto* box = FList.FilterRow(0)->findChild<QCheckBox*>();
  ASSERT_TRUE(box);
  // Three presses, the middle one arriving as a double click, switch born off, on and off again. A
  // box that toggled by itself on release would fall out of step with the tree, which the check of
  // isChecked would show.
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // By Qt's convention the buttons still held are none on a release, while the button that
    // caused the event stays the left one.
    QMouseEvent event(type, QPointF(3, 3), box->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &event);
  }
  EXPECT_EQ(Tree(FList.RootNode()), u"!born !score"_s);
  EXPECT_FALSE(box->isChecked());
}

// The edits made since the list was loaded are taken back one by one with Ctrl+Z, a deleted
// condition with the rest, and made again with Ctrl+Y; each step reaches the host as a change.
// While the list has the focus the keys are its own, not the window's.
TEST_F(FilterNestedListTest, CtrlZTakesBackEachEditSinceLoadingAndCtrlYMakesItAgain)
{
  // Stored before Prepare runs on the new list: the list shows these conditions afterwards without
  // a separate load.
  Store(u"city score born"_s);
  QWidget window;
  int windowUndos = 0;
  auto* windowUndo = new QAction(&window);
  // The window claims the same two shortcuts. They would fire here if the list let the keys pass,
  // and windowUndos counts that.
  windowUndo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  window.addAction(windowUndo);
  QObject::connect(windowUndo, &QAction::triggered, [&windowUndos] { ++windowUndos; });
  // Owned by the window through its parent, so it is destroyed with it at the end of the test.
  auto* list = new TFilterNestedList(&window);
  Prepare(*list);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  list->setFocus();
  // Goes through Qt's shortcut handling before the key reaches the list, as a real key press
  // would.
  const auto press = [list](int key) { QTest::keyClick(list, key, Qt::ControlModifier); };

  // Two edits are made: score is deleted, then the "and" after city becomes "or". Undo takes them
  // back in reverse order, first the operator and then the deletion.
  Select(*list, {1});
  QTest::keyClick(list, Qt::Key_Delete);
  list->FilterRow(0)->ClickOperator();
  ASSERT_EQ(Tree(list->RootNode()), u"|city born"_s);
  QSignalSpy changed(list, &TNestedList::NestedListChanged);
  // Cleared so that the flag checked further down can come from the undo steps alone and not from
  // the two edits.
  list->ClearNestedListChanged();
  press(Qt::Key_Z);
  EXPECT_EQ(Tree(list->RootNode()), u"city born"_s);
  press(Qt::Key_Z);
  EXPECT_EQ(Tree(list->RootNode()), u"city score born"_s) << "the deleted condition is back";
  press(Qt::Key_Z);
  EXPECT_EQ(Tree(list->RootNode()), u"city score born"_s) << "nothing before the loading";
  // Three presses but two changes: the third had nothing to take back and must not bother the
  // host.
  EXPECT_EQ(changed.count(), 2);
  EXPECT_TRUE(list->IsNestedListChanged()) << "the host saves what an undo brought back";
  // Two presses make both edits again in their first order, which gives the same tree as before
  // the undo.
  press(Qt::Key_Y);
  press(Qt::Key_Y);
  EXPECT_EQ(Tree(list->RootNode()), u"|city born"_s);
  EXPECT_EQ(windowUndos, 0);

  // A new edit after an undo leaves nothing to make again; loading anew starts afresh.
  press(Qt::Key_Z);
  // The undo above left "city born". Deleting city is a new edit and drops the operator change
  // that could have been made again, so Ctrl+Y leaves "born".
  Select(*list, {0});
  QTest::keyClick(list, Qt::Key_Delete);
  press(Qt::Key_Y);
  EXPECT_EQ(Tree(list->RootNode()), u"born"_s);
  // None of the edits was saved, so loading brings back the three stored conditions. Ctrl+Z after
  // it must not restore a state from before the loading.
  list->LoadListData();
  press(Qt::Key_Z);
  EXPECT_EQ(Tree(list->RootNode()), u"city score born"_s);
}

// A row's menu stays usable when the rows are loaded anew while it is open: what is chosen then
// leaves the condition that went alone (no write into it), and acts on the condition shown after.
TEST_F(FilterNestedListTest, ARowsMenuOpenWhileTheRowsAreLoadedAnewActsOnlyOnTheConditionShown)
{
  Load(u"city"_s);
  FList.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FList));
  const auto chooseCriterion = [this](const QString& caption, bool reload) {
    // Queued before the press, because the press does not return while the menu's own event loop
    // runs. The timer fires inside that loop, when the menu is the active popup.
    QTimer::singleShot(0, qApp, [this, caption, reload] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_TRUE(menu) << "no menu opened";
      if (reload)
        FList.LoadListData();
      QAction* action = MenuItem(*menu, caption);
      ASSERT_TRUE(action) << caption.toStdString();
      // Clicks the entry in the open menu instead of triggering its action, so the menu closes and
      // its result is handled the way a user's choice is.
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
    // The press opens the menu, whose own loop runs until it closes.
    QLabel* label = FList.FilterRow(0)->CriteriaLabel();
    QTest::mousePress(label, Qt::LeftButton, {}, label->rect().center());
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
      menu->close();
  };
  // The reload replaces the condition while the menu is open. The choice belonged to the old one,
  // so the new one keeps its stored "=".
  chooseCriterion(u"<>"_s, true);
  EXPECT_EQ(FList.FilterRow(0)->FilterNode()->FilterCriteria, FilterCriteria::Equal);
  // The same steps without a reload do change the criterion, which shows that the first result
  // came from the reload and not from a click that missed.
  chooseCriterion(u"<>"_s, false);
  EXPECT_EQ(FList.FilterRow(0)->FilterNode()->FilterCriteria, 2);
}

// The field picker under a condition's field name: a string field taken in place of a field of
// another type starts as "contains" on SQL connections only; where custom names are allowed
// "[Custom]" comes first and opens a one-line editor on the current name once the picker has gone.
TEST_F(FilterNestedListTest, TheFieldPickerOffersACustomNameAndAStringFieldStartsAsContainsOnSql)
{
  QStringList offered;
  // Picks a field through the picker of the first row and notes in offered what the picker listed.
  const auto choose = [&](const QString& caption) {
    EXPECT_TRUE(PickField(FList.FilterRow(0)->FieldNameLabel(), caption, &offered)) << caption.toStdString();
  };
  // Code 7 is "contains". The three SQL kinds switch to it when the number field score gives way
  // to the text field city; MongoDB and ODBC keep the stored criterion 1.
  const struct {
    TCCConnType Conn;
    int32_t Criteria;
  } cases[] = {{ccMYSQL, 7}, {ccPGSQL, 7}, {ccSQLITE, 7}, {ccMONGODB, 1}, {ccODBC, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Conn));
    FList.ConnType = c.Conn;
    // Loaded anew in each pass so that the pick is again a change from a number field to a text
    // field.
    Load(u"score"_s);
    choose(u"city"_s);
    // The mark "(on)" stands on the field the condition uses now.
    EXPECT_EQ(offered, (QStringList{u"city"_s, u"score (on)"_s, u"born"_s}));
    EXPECT_EQ(FList.FilterRow(0)->FilterNode()->FieldName, u"city"_s);
    EXPECT_EQ(FList.FilterRow(0)->FilterNode()->FilterCriteria, c.Criteria);
  }

  FList.ConnType = ccMYSQL;
  FList.AllowCustomFieldName = true;
  Load(u"score"_s);
  choose(u"[Custom]"_s);
  EXPECT_EQ(offered.value(0), u"[Custom]"_s);
  TEditForm* editor = nullptr;
  // The editor opens after the picker has gone, not during the pick, so the test has to serve
  // events until it can be found. The lambda both stores the pointer and tests it.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return (editor = FList.findChild<TEditForm*>()) != nullptr; }));
  EXPECT_EQ(editor->Edit()->text(), u"score"_s);
  editor->Edit()->setText(u"total amount"_s);
  QTest::keyClick(editor->Edit(), Qt::Key_Return);
  // The name typed is none of the offered fields and is taken as it stands, in the node and in the
  // row's label.
  EXPECT_EQ(FList.FilterRow(0)->FilterNode()->FieldName, u"total amount"_s);
  EXPECT_EQ(FList.FilterRow(0)->FieldNameLabel()->text(), u"total amount"_s);
}

// The picker lists the fields for the search box to narrow, and opens again at the size the user
// left it at; a picker closed without a pick changes nothing.
TEST_F(FilterNestedListTest, TheFieldPickerNarrowsToTheSearchTextAndKeepsItsSize)
{
  FList.ConnType = ccMYSQL;
  Load(u"score"_s);
  // Opens the picker as a user does, by pressing the field name, and waits for it to be shown.
  const auto open = [this] {
    QLabel* label = FList.FilterRow(0)->FieldNameLabel();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
    return ShownFieldPicker();
  };
  TVirtualTreeForm* picker = open();
  ASSERT_TRUE(picker);
  EXPECT_EQ(FieldPickerEntries(*picker), (QStringList{u"city"_s, u"score (on)"_s, u"born"_s}));
  QTreeView* tree = picker->FilterFrame()->VTree;
  // Reads what the user sees: the search hides rows in the view and leaves the model whole, so
  // each model row is tested for being hidden.
  const auto shown = [&] {
    QStringList texts;
    for (int row = 0; row < picker->Items()->rowCount(); ++row)
      if (!tree->isRowHidden(row, {}))
        texts << picker->Items()->index(row, 0).data().toString();
    return texts;
  };
  // The search ignores case and matches anywhere in the name: "OR" finds score and born. A text
  // found nowhere empties the list, and clearing the search brings all three fields back.
  const std::vector<std::pair<QString, QStringList>> searches{
    {u"OR"_s, {u"score"_s, u"born"_s}}, {u"ci"_s, {u"city"_s}}, {u"x"_s, {}}, {QString(), {u"city"_s, u"score"_s, u"born"_s}}};
  for (const auto& [text, expected] : searches) {
    picker->FilterFrame()->beTextFilter->setText(text);
    // The rows need not be narrowed as soon as setText returns, so events are processed until the
    // expected list shows.
    EXPECT_TRUE(ProcessEventsUntil([&] { return shown() == expected; })) << text.toStdString() << ": " << shown().join(u", "_s).toStdString();
  }
  const QSize left(ScaleValue(picker, 420), ScaleValue(picker, 330));
  picker->resize(left);
  // The picker deletes itself after closing. Waiting for that makes sure its size has been handed
  // back to the list before it is compared.
  const QPointer<TVirtualTreeForm> closed(picker);
  picker->close();
  ASSERT_TRUE(ProcessEventsUntil([&] { return closed.isNull(); }));
  EXPECT_EQ(FList.FieldNameFormSize, left);
  EXPECT_EQ(FList.FilterRow(0)->FilterNode()->FieldName, u"score"_s) << "nothing was picked";

  picker = open();
  ASSERT_TRUE(picker);
  // Compares with "at least", since a window may come up larger than asked for but must not lose
  // the size the user gave it.
  EXPECT_GE(picker->width(), left.width());
  EXPECT_GE(picker->height(), left.height());
  picker->close();
}

TEST_F(FilterNestedListTest, CopiedRowsPasteAfterThoseThereAndOtherTextsAreRefused)
{
  Load(u"city (score ~born)"_s);
  // Row 1 is the opening bracket and row 2 its member score. The member already travels with its
  // group, so copying both must not yield a second score beside it.
  Select(FList, {1, 2});
  FList.CopySelectedFilters();
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.contains(u"deverir-filter-sort"_s));
  // Cleared so that the flag checked below shows that pasting itself counts as an edit.
  FList.ClearNestedListChanged();
  ASSERT_TRUE(FList.PasteFilters());
  EXPECT_EQ(Tree(FList.RootNode()), u"city (score ~born) (score ~born)"_s) << "the group copied once";
  // The last displayed row is selected, here the closing bracket of the pasted group.
  EXPECT_EQ(FList.SelectedRowIndexes(), QList<int>{int(FList.DisplayRows().size()) - 1});
  EXPECT_TRUE(FList.IsNestedListChanged());

  FList.CopyAllFilters();
  // A second list with criteria but no field names and no stored filters behind it: all it pastes
  // has to come from the clipboard.
  TFilterNestedList other;
  other.resize(900, 400);
  other.UpdateFilterCriteriaList(Criteria());
  ASSERT_TRUE(other.PasteFilters());
  EXPECT_EQ(Tree(other.RootNode()), Tree(FList.RootNode()));

  FList.ClearNestedListChanged();
  // Two texts to refuse: one that is not in the clipboard format at all, and one that names the
  // format but carries no items. Neither may mark the list as changed.
  for (const QString& text : {u"city = 1"_s, u"{\"format\":\"deverir-filter-sort\",\"type\":830,\"items\":[]}"_s}) {
    QApplication::clipboard()->setText(text);
    EXPECT_FALSE(FList.PasteFilters()) << text.toStdString();
  }
  EXPECT_FALSE(FList.IsNestedListChanged());
}

TEST_F(FilterNestedListTest, HostDrivenChangesRenameWarnAndRemoveByField)
{
  Load(u"city (score city) born"_s);
  // The rename reaches conditions inside groups as well as the list of fields offered.
  FList.UpdateFieldNames({{u"city"_s, u"town"_s}});
  EXPECT_EQ(Tree(FList.RootNode()), u"town (score town) born"_s);
  EXPECT_EQ(FList.FieldNameList().first().Text, u"town"_s);

  // Names, messages and flags are parallel lists matched by position. The field score appears
  // twice, first with a warning and then without, and the first entry holds: the later false does
  // not clear the warning, nor does "other" replace its message.
  FList.UpdateFieldWarnings({u"score"_s, u"score"_s}, {u"gone"_s, u"other"_s}, {true, false});
  // Row 1 is the opening bracket, so the condition on score is row 2.
  const TFilterNestedListDataNode* score = FList.FilterRow(2)->FilterNode();
  EXPECT_TRUE(score->HasWarning);
  EXPECT_EQ(score->WarningMessage, u"gone"_s);
  EXPECT_TRUE(FList.FilterRow(2)->Parts().Warning);
  // One name, no message and one flag do not match up, so the call is ignored as a whole.
  FList.UpdateFieldWarnings({u"score"_s}, {}, {true});
  EXPECT_TRUE(score->HasWarning) << "lists of different lengths change nothing";

  // Removes the matching conditions at both levels. The group stays, as it still holds score.
  FList.DeleteNodesWithFieldName(u"town"_s);
  EXPECT_EQ(Tree(FList.RootNode()), u"(score) born"_s);

  FList.AddOrSetFirstCustomFilterExpression(u"[score] > 2"_s);
  // The second call overwrites the expression added by the first, so the tree ends with three
  // top-level nodes: the group, born and one custom expression.
  FList.AddOrSetFirstCustomFilterExpression(u"[score] > 3"_s);
  EXPECT_EQ(FList.FirstCustomFilterExpression(), u"[score] > 3"_s);
  EXPECT_EQ(FList.RootNode()->ChildNodesCount(), 3);
}

// ---- The value editor ----

TEST(FilterValuePopup, CheckedValuesJoinWithTheirCommasQuoted)
{
  // A single value stays bare even with a comma in it. As soon as there are several, a value with
  // a comma is quoted, with apostrophes or, if it contains an apostrophe itself, with double
  // quotes. That keeps "Paris, TX" one item in a list.
  const struct {
    QStringList Values;
    QString Text;
  } cases[] = {
    {{}, u""_s},
    {{u"Paris, TX"_s}, u"Paris, TX"_s},
    {{u"Lyon"_s, u"Paris, TX"_s}, u"Lyon, 'Paris, TX'"_s},
    {{u"O'Hare, IL"_s, u"Nice"_s}, u"\"O'Hare, IL\", Nice"_s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FilterCheckedValuesText(c.Values), c.Text);
}

TEST_F(FilterNestedListTest, SampleValuesComeFromAWorkerAndFillTheValue)
{
  struct TSampleHost : TFilterBuilderHost {
    // Called on the main thread, where it notes that thread's id; the function it returns does the
    // fetching and compares the id with the thread it runs on.
    std::function<QStringList()> SampleValueFetcher(const QString& fieldName) override
    {
      const std::thread::id main = std::this_thread::get_id();
      return [this, fieldName, main] {
        OnWorker = std::this_thread::get_id() != main;
        return QStringList{fieldName + u"1"_s, u"Paris, TX"_s, u"Lyon"_s};
      };
    }
    // Written by the worker and read by the test's thread, hence atomic.
    std::atomic<bool> OnWorker = false;
  } host;
  FList.SetHost(&host);
  Load(u"city"_s);
  // An "in list" condition holding Lyon: the editor has to find that value among the samples and
  // check it.
  FList.FilterRow(0)->FilterNode()->FilterCriteria = 24;
  FList.FilterRow(0)->FilterNode()->Value1 = u"Lyon"_s;
  FList.PopupValueEdit(FList.FilterRow(0), EditValueTypeValue1, QPoint(5, 5));
  TFilterValuePopupEditForm* popup = FList.ValuePopup();
  // The samples arrive from the worker later, so the popup is polled until it has them. Its picker
  // is not looked at before.
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->SampleValuesLoaded(); }, GenerousMs));
  EXPECT_TRUE(host.OnWorker);
  QListWidget* samples = popup->ValuePicker();
  ASSERT_EQ(samples->count(), 3);
  EXPECT_TRUE(samples->isEnabled());
  EXPECT_EQ(samples->item(2)->checkState(), Qt::Checked) << "the current value is checked";
  samples->item(1)->setCheckState(Qt::Checked);
  // The text follows the order of the samples, not the order of checking: Paris, TX is item 1 and
  // comes before Lyon, item 2, which was checked first. Having a comma, it is quoted.
  EXPECT_EQ(popup->ValueEdit()->toPlainText(), u"'Paris, TX', Lyon"_s);
  popup->Accept();
  EXPECT_EQ(FList.FilterRow(0)->FilterNode()->Value1, u"'Paris, TX', Lyon"_s);
  // Two checked values are a list, and the criterion was one for lists already, so it stays.
  EXPECT_EQ(FList.FilterRow(0)->FilterNode()->FilterCriteria, 24);

  // A typed value that is no sample leaves the list unchecked and disabled.
  FList.FilterRow(0)->FilterNode()->Value1 = u"Rome"_s;
  FList.PopupValueEdit(FList.FilterRow(0), EditValueTypeValue1, QPoint(5, 5));
  popup = FList.ValuePopup();
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->SampleValuesLoaded(); }, GenerousMs));
  // The list is disabled so that checking a sample cannot replace the typed text, which stays in
  // the edit.
  EXPECT_FALSE(popup->ValuePicker()->isEnabled());
  EXPECT_EQ(popup->ValueEdit()->toPlainText(), u"Rome"_s);
  popup->close();
  FList.SetHost(nullptr);
}

// The value editor opens at its least size for what it shows, the suggested values taller than
// the text box alone, and at the size the user last left it at for the same case, the list keeping
// one size with the suggested values and one without.
TEST_F(FilterNestedListTest, TheValueEditorOpensAtTheSizeTheUserLeftItWithAndWithoutSuggestions)
{
  struct TSampleHost : TFilterBuilderHost {
    std::function<QStringList()> SampleValueFetcher(const QString&) override
    {
      // Copies the samples into the returned function, so the worker does not read the host's
      // member while the test assigns the next case.
      return [samples = Samples] { return samples; };
    }
    QStringList Samples;
  } host;
  FList.SetHost(&host);
  Load(u"city"_s);
  const auto open = [this] {
    FList.PopupValueEdit(FList.FilterRow(0), EditValueTypeValue1, QPoint(5, 5));
    TFilterValuePopupEditForm* popup = FList.ValuePopup();
    // Waited for in the case without samples too, since the popup can tell whether it shows the
    // picker once the empty answer has arrived.
    EXPECT_TRUE(popup && QTest::qWaitFor([popup] { return popup->SampleValuesLoaded(); }, GenerousMs));
    return popup;
  };
  // Resizes the popup, closes it and waits until it is gone, so that the list has taken over the
  // size before a test looks at it.
  const auto closeAt = [](TFilterValuePopupEditForm* popup, QSize size) {
    popup->resize(size);
    const QPointer<TFilterValuePopupEditForm> closed(popup);
    popup->close();
    return ProcessEventsUntil([&] { return closed.isNull(); });
  };
  struct TCase {
    const char* Name;
    QStringList Samples;
    int LeastHeight;
  };
  // Least heights before scaling: 90 for the text box and buttons, and 228 more for the suggested
  // values, together 318.
  const std::vector<TCase> cases{{"with suggestions", {u"Lyon"_s, u"Rome"_s}, 90 + 228}, {"without", {}, 90}};
  std::map<std::string, QSize> left;
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Name);
    host.Samples = each.Samples;
    TFilterValuePopupEditForm* popup = open();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->ShowsValuePicker(), !each.Samples.isEmpty());
    EXPECT_GE(popup->height(), ScaleValue(popup, each.LeastHeight));
    // Beside the suggestions the text box is one line high and "Suggested Values" follows it at
    // once; alone it fills the popup down to its buttons.
    QWidget* edit = popup->ValueEdit();
    // Bottom edge of the text box in the popup's coordinates, so that it can be compared with
    // widgets in other containers.
    const int editBottom = edit->mapTo(popup, QPoint(0, edit->height())).y();
    if (popup->ShowsValuePicker()) {
      const QLabel* label = nullptr;
      for (const QLabel* each : popup->findChildren<QLabel*>())
        if (each->text().startsWith(u"Suggested Values"_s))
          label = each;
      ASSERT_TRUE(label);
      EXPECT_LE(edit->height(), ScaleValue(popup, 25) + edit->fontMetrics().height());
      EXPECT_LE(label->mapTo(popup, QPoint(0, 0)).y() - editBottom, ScaleValue(popup, 16));
    } else {
      EXPECT_GE(editBottom, popup->PanelBottom()->mapTo(popup, QPoint(0, 0)).y() - ScaleValue(popup, 16));
    }
    EXPECT_EQ(popup->minimumHeight(), popup->height()) << "opens at its least height the first time";
    // The right side is evaluated before the map gains the entry, so the width grows by 60 the
    // first time and by 70 the second. The different amounts tell apart two remembered sizes that
    // were mixed up.
    left[each.Name] = popup->size() + QSize(ScaleValue(popup, 60 + int(left.size()) * 10), ScaleValue(popup, 80));
    ASSERT_TRUE(closeAt(popup, left[each.Name]));
  }
  // The list holds the two sizes in separate members, so closing the editor without suggestions
  // did not overwrite the size with them.
  EXPECT_EQ(FList.ValueFormWithValuePickerSize, left["with suggestions"]);
  EXPECT_EQ(FList.ValueFormSize, left["without"]);
  // The second round opens each case again and expects exactly the size the first round left it
  // at.
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Name);
    host.Samples = each.Samples;
    TFilterValuePopupEditForm* popup = open();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->size(), left[each.Name]);
    popup->close();
  }
  FList.SetHost(nullptr);
}

} // namespace

// ---- Dates and times in the value editor ----

namespace {

// Opens a menu with the given step and triggers the entry with that caption in it or in one of
// its submenus; what the menu shows goes to shown: each entry's text, a submenu's entries in
// braces after its text, a separator as "-".
bool ChooseFromMenu(const std::function<void()>& open, const QString& caption, QStringList* shown = nullptr)
{
  // Shared with the timer's function, so the flag still exists if the timer fires after this
  // function has returned.
  auto chosen = std::make_shared<bool>(false);
  // Has to be queued before open is called: the menu runs its own event loop inside that call, and
  // this function is served by it.
  QTimer::singleShot(0, qApp, [caption, chosen, shown] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
      return;
    if (shown) {
      // A std::function that captures itself by reference in order to read submenus of any depth.
      // It is called within this block, where the reference holds.
      std::function<QStringList(const QMenu&)> read = [&read](const QMenu& each) {
        QStringList texts;
        for (const QAction* action : each.actions())
          texts << (action->isSeparator() ? u"-"_s
                    : action->menu()     ? action->text() + u" {"_s + read(*action->menu()).join(u"|"_s) + u"}"_s
                                         : action->text());
        return texts;
      };
      *shown = read(*menu);
    }
    if (QAction* action = MenuItem(*menu, caption)) {
      action->trigger();
      *chosen = true;
    }
    // Closing the menu ends its event loop, which lets open return, also when the caption was not
    // found.
    menu->close();
  });
  open();
  // False means that no menu opened or that it has no such entry.
  return *chosen;
}

void PressLeft(QWidget* widget)
{
  // If the press opens a menu, the call returns after the menu has closed, and the release follows
  // then.
  QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
}

} // namespace

// Opens the editor on a value, switches to the pickers, moves the calendar on by one day and
// confirms. The answer shows which parts of the value were read and in which form they are written
// back.
TEST_F(FilterNestedListTest, TheDatePickersReadTheValueAndTheCalendarGivesItBack)
{
  const QDate today = QDate::currentDate();
  // The edit type decides which pickers show, except on MongoDB, where the Date value type does
  // and the edit type stays text. 2026 is no leap year, so the day after 2026-02-28 is 2026-03-01.
  const struct {
    const char* Name;
    TCCConnType Conn;
    TFilterPopupEditType EditType;
    QString Value;
    bool Calendar;
    bool Time;
    QString Expected;
  } cases[] = {
    {"date and time with milliseconds", ccSQLITE, fetDateTime, u"2026-03-04 10:20:30.005"_s, true, true,
     u"2026-03-05 10:20:30.005"_s},
    {"date and time without fraction", ccPGSQL, fetDateTime, u"2026-03-04 10:20:30"_s, true, true,
     u"2026-03-05 10:20:30"_s},
    {"a date, no time picker", ccMYSQL, fetDate, u"2026-02-28"_s, true, false, u"2026-03-01"_s},
    {"a time, no calendar; the fraction kept", ccPGSQL, fetTime, u"10:20:30.5"_s, false, true, u"10:20:30.500"_s},
    {"a MongoDB date always ends in milliseconds", ccMONGODB, fetText, u"2026-03-04 10:20:30"_s, true, true,
     u"2026-03-05 10:20:30.000"_s},
    {"an unreadable text starts at today", ccSQLITE, fetDate, u"soon"_s, true, false,
     today.addDays(1).toString(u"yyyy-MM-dd"_s)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFilterValuePopupEditForm popup(nullptr);
    popup.ConnType = c.Conn;
    popup.EditType = c.EditType;
    QString answer;
    TFilterPopupEditValueContent content = fvcEmpty;
    // Stands in for the list. It keeps the answer, and returning true accepts it so that the popup
    // may close.
    popup.ValueEditEvent = [&](const QString& value, TCMFilterValueType, TFilterPopupEditValueContent kind) {
      answer = value;
      content = kind;
      return true;
    };
    popup.PrepareShow(u"when"_s, c.Value, false, {{u"String"_s, fvtString}, {u"Date"_s, fvtDate}},
                      c.Conn == ccMONGODB ? fvtDate : fvtString);
    popup.Popup(10, 10);
    ASSERT_FALSE(popup.DateTimePickerSwitchButton()->isHidden()) << "the \"...\" button is offered";
    QTest::mouseClick(popup.DateTimePickerSwitchButton(), Qt::LeftButton);
    ASSERT_TRUE(popup.DateTimePickerMode());
    EXPECT_TRUE(popup.ValueEdit()->isHidden());
    EXPECT_TRUE(popup.DateTimePickerSwitchButton()->isHidden());
    EXPECT_EQ(!popup.Calendar()->isHidden(), c.Calendar);
    EXPECT_EQ(!popup.TimePicker()->isHidden(), c.Time);
    // The user moves the calendar on by one day with the arrow key.
    auto* days = popup.Calendar()->findChild<QAbstractItemView*>();
    ASSERT_TRUE(days);
    // Keys go to the calendar's inner table, which is the widget that handles the arrows. In the
    // case with a time alone the calendar is hidden, and the answer carries no date whatever day
    // is selected there.
    QTest::keyClick(days, Qt::Key_Right);
    QTest::mouseClick(popup.OKButton(), Qt::LeftButton);
    EXPECT_EQ(answer, c.Expected);
    // A value from the pickers is reported as customized, the kind that leaves the condition's
    // criterion alone.
    EXPECT_EQ(content, fvcCustomized);
  }
}

TEST_F(FilterNestedListTest, TheDotsShowOnlyForDatesAndTimesAndReadTheStoredForm)
{
  // Text and number fields have no date to pick, so the button that opens the pickers stays
  // hidden.
  for (const TFilterPopupEditType type : {fetText, fetNumber}) {
    TFilterValuePopupEditForm popup(nullptr);
    popup.EditType = type;
    popup.PrepareShow(u"x"_s, u"1"_s, false, {}, fvtString);
    popup.Popup(10, 10);
    EXPECT_TRUE(popup.DateTimePickerSwitchButton()->isHidden()) << type;
  }
  // MongoDB offers the pickers for the Date value type only; another type ends them.
  TFilterValuePopupEditForm mongo(nullptr);
  mongo.ConnType = ccMONGODB;
  mongo.PrepareShow(u"x"_s, u"2026-01-02"_s, false, {{u"String"_s, fvtString}, {u"Date"_s, fvtDate}}, fvtString);
  mongo.Popup(10, 10);
  EXPECT_TRUE(mongo.DateTimePickerSwitchButton()->isHidden());
  mongo.ValueTypeBox()->setCurrentIndex(1);
  // QComboBox emits activated on a user's choice and not on setCurrentIndex, so the signal the
  // popup listens to is sent by hand.
  emit mongo.ValueTypeBox()->activated(1);
  ASSERT_FALSE(mongo.DateTimePickerSwitchButton()->isHidden());
  QTest::mouseClick(mongo.DateTimePickerSwitchButton(), Qt::LeftButton);
  EXPECT_EQ(mongo.Calendar()->selectedDate(), QDate(2026, 1, 2));
  // Choosing String while the pickers are open has to lead back to the text box, as a string value
  // has no date to show.
  mongo.ValueTypeBox()->setCurrentIndex(0);
  emit mongo.ValueTypeBox()->activated(0);
  EXPECT_FALSE(mongo.DateTimePickerMode());
  EXPECT_FALSE(mongo.ValueEdit()->isHidden());
  EXPECT_TRUE(mongo.Calendar()->isHidden());

  // The pickers read the value in the form the filter stores it.
  TFilterValuePopupEditForm shown(nullptr);
  shown.EditType = fetDateTime;
  // Turns the display form into the stored one: "31.12.2025 23:59:58.25" becomes "2025-12-31
  // 23:59:58.25". The first ten characters are the date, and the rest is passed on as it is.
  shown.ConvertToRawValueEvent = [](const QString& value) {
    return QDate::fromString(value.left(10), u"dd.MM.yyyy"_s).toString(u"yyyy-MM-dd"_s) + value.mid(10);
  };
  shown.PrepareShow(u"x"_s, u"31.12.2025 23:59:58.25"_s, false, {}, fvtString);
  shown.SwitchToDateTimePicker();
  EXPECT_EQ(shown.Calendar()->selectedDate(), QDate(2025, 12, 31));
  EXPECT_EQ(shown.TimePicker()->time(), QTime(23, 59, 58));
  // The time picker holds whole seconds, and the fraction is kept beside it in milliseconds: ".25"
  // is 250, not 25.
  EXPECT_EQ(shown.FractionalSeconds(), 250);
}

TEST_F(FilterNestedListTest, TheValueEditorsExtraCheckBoxNarrowsTheSamples)
{
  struct TSampleHost : TFilterBuilderHost {
    std::function<QStringList()> SampleValueFetcher(const QString&) override
    {
      return [] { return QStringList{u"Lyon"_s, u"{city}"_s, u"Paris"_s, u"{capital}"_s}; };
    }
  } host;
  FList.SetHost(&host);
  // Counts a click only if the box handed to the click callback is the one the set-up callback
  // received.
  int clicks = 0;
  QCheckBox* setUp = nullptr;
  // The arguments are the caption, the initial state, a test deciding whether a sample shows for
  // the given box state, a callback when the box is set up and one for each click. It has to be
  // installed before the popup opens.
  FList.setupValuePickerCustomValueFilter(
    u"Show Parameters Only"_s, false,
    [](bool checked, const QString& value) { return !checked || value.startsWith(u'{'); },
    [&](TFilterValuePopupEditForm*, QCheckBox* box) { setUp = box; },
    [&](QCheckBox* clicked) { clicks += clicked == setUp; });
  Load(u"city"_s);
  FList.PopupValueEdit(FList.FilterRow(0), EditValueTypeValue1, QPoint(5, 5));
  TFilterValuePopupEditForm* popup = FList.ValuePopup();
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->SampleValuesLoaded(); }, GenerousMs));
  QCheckBox* box = popup->CustomValueFilterBox();
  EXPECT_EQ(setUp, box) << "the host adjusts the box the editor set up";
  EXPECT_FALSE(box->isHidden());
  EXPECT_EQ(box->text(), u"Show Parameters Only"_s);
  // Hidden items stay in the picker, so the count of 4 does not change; the texts still visible
  // are what the filters leave.
  const auto visible = [popup] {
    QStringList texts;
    for (int i = 0; i < popup->ValuePicker()->count(); ++i)
      if (!popup->ValuePicker()->item(i)->isHidden())
        texts << popup->ValuePicker()->item(i)->text();
    return texts;
  };
  EXPECT_EQ(visible().size(), 4);
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_EQ(visible(), (QStringList{u"{city}"_s, u"{capital}"_s}));
  EXPECT_EQ(clicks, 1);
  // With the box checked the list holds {city} and {capital}, and "cap" leaves the second.
  QTest::keyClicks(popup->SearchEdit(), u"cap"_s);
  EXPECT_EQ(visible(), QStringList{u"{capital}"_s}) << "the search and the box narrow together";
  popup->close();
  // Detached because the host is local to this test and the list is not.
  FList.SetHost(nullptr);
}

// ---- Dynamic date ranges ----

class FilterDynamicRangeTest : public FilterNestedListTest {
protected:
  void SetUp() override
  {
    FilterNestedListTest::SetUp();
    // Range kinds, units and presets are three separate lists. The menus and the range editor take
    // their entries from them, so they are set before a test opens either.
    FList.SetDynamicDateTimeList(MiscChoices(18));
    FList.SetDynamicDateTimeUnitList(MiscChoices(19));
    FList.SetFeaturedDynamicDateTimeList(MiscChoices(20));
    ASSERT_EQ(FList.FeaturedDynamicDateTimeList().size(), 20);
    FList.show();
  }
  // The condition as stored in the filter list once saved.
  TFilterItem Saved()
  {
    // The stored list changes on a save, so saving comes first. The item is then read back from
    // the core library and shows what was really written, not what the row displays.
    FList.SaveListData();
    TCMFilters filters;
    filters.setCCHandle(FFilters);
    const TCMReadAccess access(filters);
    TFilterItem item;
    item.LoadFromHandle(filters.GetFilter(0));
    return item;
  }
};

TEST_F(FilterDynamicRangeTest, TheCriteriaMenuOffersThePresetRangesGroupedForDateFieldsOnly)
{
  Load(u"score"_s);
  QStringList shown;
  // Chooses "=", which the condition has already, so this step just reads the menu.
  ASSERT_TRUE(ChooseFromMenu([&] { PressLeft(FList.FilterRow(0)->CriteriaLabel()); }, u"="_s, &shown));
  EXPECT_FALSE(shown.join(u' ').contains(u"in the range"_s)) << "a number field has no date range";

  TFilterNestedListRow* row = FList.FilterRow(0);
  // Changes the field together with its type. The type is what makes the menu offer date ranges.
  row->ChooseField({u"born"_s, DatasetFieldTypeDate});
  ASSERT_TRUE(ChooseFromMenu([&] { PressLeft(FList.FilterRow(0)->CriteriaLabel()); }, u"Past 1 Week"_s, &shown));
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_EQ(shown.first(),
            u"is in the range {Month to Date|Quarter to Date|Year to Date|-|Today|This Week|This Month|This Quarter|"
            "This Year|-|Yesterday|Last 1 Week|Last 1 Month|Last 1 Quarter|Last 1 Year|-|Past 24 Hours|Past 5 Days|"
            "Past 1 Week|Past 1 Month|Past 1 Year|Past 3 Years|-|Customize}"_s);
  // The ranges form one submenu at the top, set off from the ordinary criteria by a separator.
  EXPECT_EQ(shown.value(1), u"-"_s);

  EXPECT_EQ(Shown(FList).first(), u"born = Past 1 Week"_s);
  // A preset is not stored as such but as its parts: the kind Past, the count 1 in the first
  // value, and the unit Week.
  const TFilterItem saved = Saved();
  EXPECT_EQ(saved.FilterCriteria, FilterCriteria::DynamicDateTime);
  EXPECT_EQ(saved.DynamicDateTime, DynamicDateTimePast);
  EXPECT_EQ(saved.Value1, u"1"_s);
  EXPECT_EQ(saved.DynamicDateTimeUnit, DynamicDateTimeUnitWeek);
}

TEST_F(FilterDynamicRangeTest, ThePresetMenuLeadsToTheRangeEditorWhichRefusesARangeThatDoesNotHold)
{
  Load(u"born"_s);
  // The field type is set on the node by hand so that the condition counts as one on a date field.
  FList.FilterRow(0)->FilterNode()->FieldType = DatasetFieldTypeDate;
  FList.FilterRow(0)->ChooseFeaturedDynamicDateTime(FeaturedDynamicDateTimeThisMonth);
  ASSERT_EQ(FList.FilterRow(0)->DynamicDateTimeLabel()->text(), u"This Month"_s);

  // A preset range offers the presets again; "Customize" opens the editor on the range.
  QStringList shown;
  ASSERT_TRUE(ChooseFromMenu([&] { PressLeft(FList.FilterRow(0)->DynamicDateTimeLabel()); }, u"Customize"_s, &shown));
  // 19 presets, Customize and 4 separators make 24 entries.
  EXPECT_EQ(shown.size(), 24) << shown.join(u' ').toStdString();
  QPointer<TFilterDynamicDateTimePopupEditForm> editor = FList.DynamicDateTimePopup();
  ASSERT_TRUE(editor);
  // The editor opens on the parts of the preset: "This Month" is the kind This with the unit
  // Month.
  EXPECT_EQ(editor->KindBox()->currentText(), u"This"_s);
  EXPECT_EQ(editor->UnitBox()->currentText(), u"Month"_s);
  EXPECT_FALSE(editor->ValueEdit()->isEnabled()) << "\"This\" counts nothing";

  editor->KindBox()->setCurrentIndex(editor->KindBox()->findText(u"Last"_s));
  EXPECT_TRUE(editor->ValueEdit()->isEnabled());
  editor->ValueEdit()->clear();
  // Typed key by key so that the input passes whatever checks the edit makes while typing. The
  // refusal of 0 then comes from the OK button.
  QTest::keyClicks(editor->ValueEdit(), u"0"_s);
  editor->UnitBox()->setCurrentIndex(editor->UnitBox()->findText(u"Day"_s));
  QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
  EXPECT_TRUE(editor) << "a count of 0 is refused and the editor stays";
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_TRUE(FMessages.first().contains(u"not valid"_s));
  // A refused range must not reach the condition, so the row still shows the old one.
  EXPECT_EQ(FList.FilterRow(0)->DynamicDateTimeLabel()->text(), u"This Month"_s);

  editor->ValueEdit()->clear();
  QTest::keyClicks(editor->ValueEdit(), u"3"_s);
  QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, GenerousMs));
  // The unit's name takes the plural for a count above one.
  EXPECT_EQ(FList.FilterRow(0)->DynamicDateTimeLabel()->text(), u"Last 3 Days"_s);
  EXPECT_TRUE(FList.IsNestedListChanged());
  const TFilterItem saved = Saved();
  EXPECT_EQ(saved.DynamicDateTime, DynamicDateTimeLast);
  EXPECT_EQ(saved.Value1, u"3"_s);
  EXPECT_EQ(saved.DynamicDateTimeUnit, DynamicDateTimeUnitDay);

  // A range that is no preset opens the editor at once.
  PressLeft(FList.FilterRow(0)->DynamicDateTimeLabel());
  editor = FList.DynamicDateTimePopup();
  ASSERT_TRUE(editor);
  // Finding 3 in the edit shows that the editor was filled from the stored condition and did not
  // start empty.
  EXPECT_EQ(editor->ValueEdit()->text(), u"3"_s);
  editor->close();
}

// ---- Changing a condition's parts in place ----

namespace {

// A condition in the notation of the script conversions below: "field=value".
QString ConditionScript(TDeverirHandle filter)
{
  // Reads the condition through TFilterItem. Just the field name and the first value enter the
  // text; the criterion is left out and is not part of this notation.
  TFilterItem item;
  item.LoadFromHandle(filter);
  return item.FieldName + u'=' + item.Value1;
}

// Reads "field=value" into a new filter list holding that one condition; other text reads as
// nothing.
TDeverirHandle FiltersFromScript(const QString& script)
{
  // Exactly one "=" is required: "city=Lyon" gives two parts, while "no condition" gives one and
  // "a=b=c" three, and both of these yield 0, meaning no condition.
  const QStringList parts = script.split(u'=');
  if (parts.size() != 2)
    return 0;
  // The new list is returned to the caller and not freed here.
  const TDeverirHandle instance =
    CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Filters));
  TCMFilters filters;
  filters.setCCHandle(instance);
  const TCMReadWriteAccess access(filters);
  TFilterItem item(FilterCriteria::Equal, parts.at(1));
  item.FieldName = parts.at(0);
  item.SaveToHandle(filters.addNewFilter());
  return instance;
}

} // namespace

// Choosing a type test gives the condition the string type to start from, moving between the two
// type tests keeps the type chosen, and leaving them empties the value, which names no value of
// the field.
TEST_F(FilterNestedListTest, ATypeTestStartsAsAStringAndLeavingTheTypeTestsEmptiesTheValue)
{
  FList.ConnType = ccMONGODB;
  TFilterChoices criteria = Criteria();
  // The shared criteria lack the two type tests, so they are added for this test with their codes
  // 28 and 29.
  criteria << TFilterChoice{u"is of type"_s, 28} << TFilterChoice{u"is not of type"_s, 29};
  FList.UpdateFilterCriteriaList(criteria);
  FList.SetMongoFieldTypeList({{u"double"_s, 1}, {u"string"_s, 2}, {u"object"_s, 3}});
  Load(u"score"_s);
  FList.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FList));
  // The cases build on each other: each starts from the criterion the one before chose. "1" is no
  // type name and becomes "string" on entering a type test; "object" survives the move to the
  // other test; "=" empties it; "7" becomes "string" again; "contains" empties that.
  const struct {
    const char* Criteria;
    const char* ValueBefore;
    const char* ValueAfter;
  } cases[] = {
    {"is of type", "1", "string"}, {"is not of type", "object", "object"},
    {"=", "object", ""},           {"is not of type", "7", "string"},
    {"contains", "string", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Criteria);
    FList.FilterRow(0)->FilterNode()->Value1 = QString::fromUtf8(c.ValueBefore);
    ASSERT_TRUE(ChooseFromMenu([&] { PressLeft(FList.FilterRow(0)->CriteriaLabel()); }, QString::fromUtf8(c.Criteria)));
    EXPECT_EQ(FList.FilterRow(0)->FilterNode()->Value1, QString::fromUtf8(c.ValueAfter));
    // An empty value shows in the row as the placeholder.
    EXPECT_EQ(FList.FilterRow(0)->Value1Label()->text(), c.ValueAfter[0] ? QString::fromUtf8(c.ValueAfter) : u"<?>"_s);
  }
  // The type of a type test comes from its own menu under the value.
  ASSERT_TRUE(ChooseFromMenu([&] { PressLeft(FList.FilterRow(0)->CriteriaLabel()); }, u"is of type"_s));
  QStringList shown;
  ASSERT_TRUE(ChooseFromMenu([&] { PressLeft(FList.FilterRow(0)->Value1Label()); }, u"object"_s, &shown));
  // The menu lists the type names in the order given and nothing else.
  EXPECT_EQ(shown, (QStringList{u"double"_s, u"string"_s, u"object"_s}));
  EXPECT_EQ(Shown(FList).first(), u"score is of type object"_s);
  EXPECT_TRUE(FList.IsNestedListChanged());
}

// A condition turned into a custom expression starts as its own script text, with the value
// editor open on it; turned back, the script is read into the condition, which keeps how it joins
// the next one. Text that reads as no condition, or a host without the conversions, leaves the
// expression's text as the value.
TEST_F(FilterNestedListTest, ACustomExpressionStartsAsTheConditionsScriptAndIsReadBackOnLeaving)
{
  // Collects a handle for every script asked for, so its size tells how often the list converted a
  // condition into text.
  QList<TDeverirHandle> written;
  FList.OnObtainFilterScript = [&written](TDeverirHandle filter) {
    written << filter;
    return ConditionScript(filter);
  };
  FList.OnCreateFilterFromFilterScript = FiltersFromScript;
  Load(u"|score city"_s);
  FList.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FList));
  // Returns the node fetched after the choice, in case the change of criterion replaced the row or
  // its node.
  const auto choose = [this](const QString& caption) {
    EXPECT_TRUE(ChooseFromMenu([&] { PressLeft(FList.FilterRow(0)->CriteriaLabel()); }, caption))
      << caption.toStdString();
    return FList.FilterRow(0)->FilterNode();
  };

  TFilterNestedListDataNode* node = choose(u"custom expression"_s);
  EXPECT_EQ(written.size(), 1);
  EXPECT_EQ(node->FilterCriteria, FilterCriteria::CustomExpression);
  // The text ConditionScript made of the stored condition, with field name and value. The "or"
  // after it stays with the node and is not part of the script.
  EXPECT_EQ(node->Value1, u"score=1"_s);
  EXPECT_EQ(Shown(FList).first(), u"custom expression score=1 or"_s);
  // The editor is not open yet when the menu returns, so it is waited for.
  ASSERT_TRUE(QTest::qWaitFor([this] { return FList.ValuePopup() != nullptr; }, GenerousMs))
    << "the value editor opens on the expression";
  QPointer<TFilterValuePopupEditForm> editor = FList.ValuePopup();
  EXPECT_EQ(editor->ValueEdit()->toPlainText(), u"score=1"_s);
  editor->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, GenerousMs));

  // Changes the expression to one on another field, so that reading it back can be told from
  // merely restoring the old condition.
  ASSERT_TRUE(FList.StoreEditedValue(0, EditValueTypeValue1, u"city=Lyon"_s, fvtString, fvcCustomized));
  node = choose(u"<>"_s);
  EXPECT_EQ(node->FieldName, u"city"_s);
  EXPECT_EQ(node->Value1, u"Lyon"_s);
  // Field and value come from the script, but the criterion is the one chosen in the menu, not the
  // Equal that FiltersFromScript writes. The operator is kept from the condition before.
  EXPECT_EQ(node->FilterCriteria, FilterCriteria::NotEqual);
  EXPECT_EQ(node->FilterOperator, foOr);
  EXPECT_EQ(Shown(FList).first(), u"city <> Lyon or"_s);
  EXPECT_EQ(written.size(), 1) << "leaving an expression writes no script";

  choose(u"custom expression"_s);
  ASSERT_TRUE(QTest::qWaitFor([this] { return FList.ValuePopup() != nullptr; }, GenerousMs));
  FList.ValuePopup()->close();
  // Without an "=" the text yields no filter list. The value then stays as typed and the field
  // name is still city.
  ASSERT_TRUE(FList.StoreEditedValue(0, EditValueTypeValue1, u"no condition"_s, fvtString, fvcCustomized));
  node = choose(u"="_s);
  EXPECT_EQ(node->FilterCriteria, FilterCriteria::Equal);
  EXPECT_EQ(node->Value1, u"no condition"_s);
  EXPECT_EQ(node->FieldName, u"city"_s);

  // A list without the two conversions set, to show that turning a condition into an expression
  // works without them.
  TFilterNestedList bare;
  Prepare(bare);
  bare.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bare));
  Store(u"score"_s);
  bare.LoadListData();
  ASSERT_TRUE(ChooseFromMenu([&] { PressLeft(bare.FilterRow(0)->CriteriaLabel()); }, u"custom expression"_s));
  // With nothing to write the script, the expression starts empty, and the old value 1 is not
  // mistaken for one.
  EXPECT_TRUE(bare.FilterRow(0)->FilterNode()->Value1.isEmpty());
  EXPECT_EQ(bare.FilterRow(0)->Value1Label()->text(), u"<?>"_s);
  ASSERT_TRUE(QTest::qWaitFor([&bare] { return bare.ValuePopup() != nullptr; }, GenerousMs));
  bare.ValuePopup()->close();
  ASSERT_TRUE(bare.StoreEditedValue(0, EditValueTypeValue1, u"score > 2"_s, fvtString, fvcCustomized));
  ASSERT_TRUE(ChooseFromMenu([&] { PressLeft(bare.FilterRow(0)->CriteriaLabel()); }, u">"_s));
  // Nothing can read the text back either, so it stays as the value under the newly chosen
  // criterion.
  EXPECT_EQ(bare.FilterRow(0)->FilterNode()->Value1, u"score > 2"_s);
  EXPECT_EQ(bare.FilterRow(0)->FilterNode()->FilterCriteria, FilterCriteria::Greater);
}

// Clicking "NOT" takes the negation away (it never sets it); clicking the joining word switches
// "and" and "or", and a stored "and not" or "or not" becomes "and".
TEST_F(FilterNestedListTest, ClickingNotRemovesTheNegationAndClickingTheOperatorSwitchesAndAndOr)
{
  Load(u"~score city"_s);
  FList.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FList));
  EXPECT_EQ(Shown(FList).first(), u"NOT score = 1 and"_s);
  QLabel* negate = nullptr;
  // The label is searched by its text among the row's direct children.
  for (QLabel* label : FList.FilterRow(0)->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (label->text() == u"NOT"_s)
      negate = label;
  ASSERT_TRUE(negate);
  PressLeft(negate);
  EXPECT_FALSE(FList.FilterRow(0)->FilterNode()->Negate);
  EXPECT_EQ(Shown(FList).first(), u"score = 1 and"_s);
  EXPECT_TRUE(FList.IsNestedListChanged());

  // From "and" a click gives "or", and from the three other operators it gives "and". The negated
  // forms can come from stored filters, though clicking does not produce them.
  const struct {
    TCMFilterOperator Stored;
    TCMFilterOperator After;
    const char* Shown;
  } cases[] = {{foAnd, foOr, "or"}, {foOr, foAnd, "and"}, {foAndNot, foAnd, "and"}, {foOrNot, foAnd, "and"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    TFilterNestedListRow* row = FList.FilterRow(0);
    row->FilterNode()->FilterOperator = c.Stored;
    // The operator was written straight into the node, so the row has to be told to show it before
    // it is clicked.
    row->UpdateUIControls();
    PressLeft(row->OperatorLabel());
    EXPECT_EQ(FList.FilterRow(0)->FilterNode()->FilterOperator, c.After);
    EXPECT_EQ(FList.FilterRow(0)->OperatorLabel()->text(), QString::fromUtf8(c.Shown));
  }
}

// A row too narrow for its condition shortens its field name, then its second value, then its
// first, each with an ellipsis, never below the width of "a...", and each keeps its whole text as
// its hint.
TEST_F(FilterNestedListTest, ANarrowRowShortensTheFieldNameThenTheValuesNeverBelowAFewLetters)
{
  // The three texts are long enough that a narrow row cannot show them whole.
  const QString field = u"distance travelled by the shipment"_s;
  const QString first = u"one hundred and twenty"_s;
  const QString second = u"nine hundred and ninety"_s;
  {
    TCMFilters filters;
    filters.setCCHandle(FFilters);
    const TCMReadWriteAccess access(filters);
    filters.removeAllFilters();
    // Written directly because the tree notation has no place for values, and this test needs two
    // long ones.
    TFilterItem item(FilterCriteria::IsBetween, first);
    item.FieldName = field;
    item.Value2 = second;
    item.SaveToHandle(filters.addNewFilter());
  }
  FList.LoadListData();
  FList.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FList));
  const QString ellipsis = QString(QChar(0x2026));
  const auto shortened = [&ellipsis](const TLabel* label) { return label->text().endsWith(ellipsis); };
  bool allShortened = false;
  // Narrows the list from 900 to 200 in steps of 10, which makes 71 widths, so that the order of
  // shortening shows at every stage.
  for (int width = 900; width >= 200; width -= 10) {
    SCOPED_TRACE(width);
    FList.resize(width, 400);
    TFilterNestedListRow* row = FList.FilterRow(0);
    // The row is laid out anew after the list is resized, so its width is waited for before the
    // labels are measured.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->width() <= width; }, GenerousMs));
    const int least = row->Value1Label()->fontMetrics().horizontalAdvance(u"a..."_s);
    const struct {
      TLabel* Label;
      QString Whole;
    } labels[] = {{row->FieldNameLabel(), field}, {row->Value2Label(), second}, {row->Value1Label(), first}};
    // Labels the row has hidden are skipped. A shortened label must carry its whole text as a
    // hint; the others must show it themselves.
    for (const auto& each : labels) {
      if (each.Label->isHidden())
        continue;
      EXPECT_GE(each.Label->width(), least);
      if (shortened(each.Label))
        EXPECT_EQ(each.Label->toolTip(), each.Whole);
      else
        EXPECT_EQ(each.Label->text(), each.Whole);
    }
    // Reads as an implication: if the second value is shortened, the field name must be shortened
    // already. The next check says the same of the first value and the second.
    EXPECT_TRUE(!shortened(row->Value2Label()) || shortened(row->FieldNameLabel())) << "the field name goes first";
    EXPECT_TRUE(!shortened(row->Value1Label()) || shortened(row->Value2Label())) << "the first value goes last";
    // Notes whether some width shortened all three labels. Without it the loop would also succeed
    // if no label were ever shortened.
    allShortened = allShortened ||
                   (shortened(row->FieldNameLabel()) && shortened(row->Value2Label()) && shortened(row->Value1Label()));
    // At the widest size nothing may be cut, so the row shows the full condition.
    if (width == 900)
      EXPECT_EQ(Shown(FList).first(), field + u" is between "_s + first + u' ' + second);
  }
  EXPECT_TRUE(allShortened) << "no width shortened all three";
}
