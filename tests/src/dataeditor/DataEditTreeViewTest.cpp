// The data tab's tree view over rows holding JSON documents: offered only when documents are
// there, the record's columns and documents as lines, edits written into the row's cached edits
// (counted by the pending bar, applied to the database, read back by its JSON functions), a
// refused value kept and opened again, expanded paths carried to the next record, find and
// replace (also through the find bar, with a replace-all taken back, or ended by closing the bar
// or by the pending bar's Discard), the Tab walk, a new row
// shaped like the one before, the side pane showing and writing the selected value, the
// date-time pop-out, the frame's own contract, the menus by line, and pictures in both themes.
#include "DataEditFixture.h"

#include "core/DeverirOptions.h"
#include "dataeditor/CachedUpdatesBar.h"
#include "dataeditor/KDBNavigator.h"
#include "dataeditor/SideEditorPane.h"
#include "engine/CCDeverir.h"
#include "forms/ScaledFonts.h"
#include "forms/WDialogForm.h"
#include "support/ContrastShots.h"
#include "support/ModalDialogs.h"
#include "support/ImageChecks.h"
#include "support/ThemePictures.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedButton.h"
#include "widgets/DocumentTree.h"
#include "widgets/DocumentTreeFrame.h"
#include "widgets/ExEditor.h"
#include "widgets/SearchBar2.h"

#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimeEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class DataEditTreeViewTest : public DataEditFixture {
protected:
  void SetUp() override
  {
    FCenters.Start(FFacade.Handle());
    MakeDatabase();
    Exec("CREATE TABLE docs (id INTEGER PRIMARY KEY, doc TEXT, note TEXT)");
    Exec("INSERT INTO docs VALUES (1, ?, 'one')",
         {uR"({"name":"Ann","n":5,"tags":["red","green"],"inner":{"ok":true,"x.y key":"dotted"}})"_s});
    // The second document is stored with spaces, as hand-written JSON often is.
    Exec("INSERT INTO docs VALUES (2, ?, 'two')", {uR"({"name": "Bob", "inner": {"ok": false}})"_s});
    OpenTable(u"docs"_s);
    ShowFrame();
    FFrame->CreateViewControls = true;
    FFrame->UpdatePageRecordViewControls();
    FFrame->SetViewMode(vmTree);
    ASSERT_EQ(FFrame->ViewMode(), vmTree);
  }

  TTreeViewVirtualNestedList* Tree() const { return FFrame->TreeView(); }

  // The place being edited (or found) as "path@key" or "path@value"; empty for none.
  static QString Place(const TTreeViewVirtualNestedListRowInfo* row, TTreeViewRowPosition position)
  {
    if (!row || !row->Node() || (position != tpKey && position != tpValue))
      return {};
    return row->Node()->NodePath() + (position == tpKey ? u"@key"_s : u"@value"_s);
  }
  QString Editing() const { return Place(Tree()->EditingRowInfo(), Tree()->EditingPosition()); }
  QString Found() const { return Place(Tree()->CurrentFoundRowInfo(), Tree()->CurrentFoundPosition()); }

  // The lines as "indent key = value (type)", add lines as "indent +".
  QStringList Lines() const
  {
    QStringList lines;
    for (int i = 0; i < Tree()->RowInfos().size(); ++i) {
      const TTreeViewVirtualNestedListRowInfo* line = Tree()->Line(i);
      const TTreeViewVirtualNestedListDataNode* node = line->Node();
      const QString indent(2 * std::max(0, node->CurrentLevel() - (line->IsDataRow() ? 1 : 0)), u' ');
      lines << (line->IsDataRow() ? indent + u"%1 = %2 (%3)"_s.arg(node->Key(), node->Value(), node->ValueTypeString())
                                  : indent + u'+');
    }
    return lines;
  }

  TTreeViewVirtualNestedListDataNode* NodeAt(const QString& path) const
  {
    Tree()->SelectDataRowByNodePath(path);
    return static_cast<TTreeViewVirtualNestedListDataNode*>(Tree()->SelectedDataNode());
  }

  // Types text into the open editor and closes it with Enter.
  void Type(const QString& text)
  {
    ASSERT_TRUE(Tree()->Editor()->isVisible());
    Tree()->Editor()->selectAll();
    QTest::keyClicks(Tree()->Editor(), text);
    QTest::keyClick(Tree()->Editor(), Qt::Key_Return);
  }

  QString Saved(const char* sql) { return Exec(sql).value(0); }

  void Apply()
  {
    FFrame->SaveDataset(false, false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Data()->CachedUpdateContentChanged(); }, GenerousMs));
  }

  // Ctrl+F on the tree of the active frame, as a user opens the find bar there.
  void OpenFindBarOnTree()
  {
    FFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
    Tree()->FocusNestedList();
    QTest::keyClick(Tree(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(FFrame->SearchBar()->isVisible());
  }

  // A frame of its own, shown, with the first row's tree; the tree is the caller's to free.
  TDeverirHandle ShowFirstRowIn(TTreeViewVirtualNestedListFrame& frame)
  {
    frame.resize(400, 300);
    frame.show();
    const TDeverirHandle tree = CCDeverir->constructDatasetTreeFromRow(Data()->CCHandle(), 0);
    frame.PrepareShow(tree, 0, drsUnchange, false);
    return tree;
  }
};

TEST_F(DataEditTreeViewTest, ShowsTheRecordAndRemembersExpandedPathsAcrossRecords)
{
  EXPECT_TRUE(FFrame->ViewButton(vmTree)->isChecked());
  EXPECT_EQ(Lines(), (QStringList{u"id = 1 (Int64)"_s, u"doc = { 4 fields } (Document)"_s, u"note = one (String)"_s}));
  Tree()->ExpandDataNode(NodeAt(u"doc.inner"_s), false);
  EXPECT_EQ(Lines(), (QStringList{u"id = 1 (Int64)"_s, u"doc = { 4 fields } (Document)"_s, u"  name = Ann (String)"_s,
                                  u"  n = 5 (Int32)"_s, u"  tags = [ 2 elements ] (Array)"_s,
                                  u"  inner = { 2 fields } (Document)"_s, u"    ok = true (Boolean)"_s,
                                  u"    x.y key = dotted (String)"_s, u"    +"_s, u"  +"_s, u"note = one (String)"_s}));
  // A key with a dot and a space is one step of a path.
  EXPECT_EQ(NodeAt(u"doc.inner.x\\.y\\ key"_s)->Value(), u"dotted"_s);
  EXPECT_EQ(Tree()->ExpandedNodePaths(), (QStringList{u"doc"_s, u"doc.inner"_s}));
  FFrame->GoToRecord(2);
  EXPECT_EQ(Lines(), (QStringList{u"id = 2 (Int64)"_s, u"doc = { 2 fields } (Document)"_s, u"  name = Bob (String)"_s,
                                  u"  inner = { 1 fields } (Document)"_s, u"    ok = false (Boolean)"_s, u"    +"_s,
                                  u"  +"_s, u"note = two (String)"_s}));
  Tree()->CollapseDataNode(NodeAt(u"doc"_s), false);
  FFrame->GoToRecord(1);
  EXPECT_EQ(Lines().size(), 3);
}

TEST_F(DataEditTreeViewTest, EditsGoIntoTheRowsCachedEditsAndApplyWritesThem)
{
  Tree()->ExpandDataNode(nullptr, true);
  // A value typed in place.
  TTreeViewVirtualNestedListDataNode* n = NodeAt(u"doc.n"_s);
  Tree()->BeginEdit(Tree()->DataRowOf(n), tpValue);
  Type(u"42"_s);
  EXPECT_TRUE(n->ValueModified);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Data()->CachedUpdateContentChanged(); }, GenerousMs));
  EXPECT_EQ(FFrame->PostAllBar()->Message()->text(), u"1 pending record (Update: 1)"_s);
  // A new field in the inner document: its key opens first.
  Tree()->AddChildDataNode(NodeAt(u"doc.inner"_s), -1);
  Type(u"added"_s);
  Tree()->BeginEdit(Tree()->DataRowOf(NodeAt(u"doc.inner.added"_s)), tpValue);
  Type(u"fresh"_s);
  // A retype, a deleted element, a GUID without hyphens in upper case, a renamed key.
  ASSERT_TRUE(Tree()->ChangeNodeType(NodeAt(u"doc.inner.ok"_s), DatasetValueTypeString));
  ASSERT_TRUE(Tree()->DeleteRowInfo(Tree()->DataRowOf(NodeAt(u"doc.tags.0"_s))));
  ASSERT_TRUE(Tree()->SetNodeGUID(NodeAt(u"doc.name"_s), 4));
  Tree()->BeginEdit(Tree()->DataRowOf(NodeAt(u"doc.inner.x\\.y\\ key"_s)), tpKey);
  Type(u"with space"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Tree()->NestedListChanged; }, GenerousMs));
  Apply();
  EXPECT_EQ(Saved("SELECT json_extract(doc, '$.n') FROM docs WHERE id = 1"), u"42"_s);
  EXPECT_EQ(Saved("SELECT json_extract(doc, '$.inner.added') FROM docs WHERE id = 1"), u"fresh"_s);
  EXPECT_EQ(Saved("SELECT json_type(doc, '$.inner.ok') FROM docs WHERE id = 1"), u"text"_s);
  EXPECT_EQ(Saved("SELECT json_extract(doc, '$.tags') FROM docs WHERE id = 1"), u"[\"green\"]"_s);
  EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{32}$"_s)
                .match(Saved("SELECT json_extract(doc, '$.name') FROM docs WHERE id = 1"))
                .hasMatch());
  EXPECT_EQ(Saved("SELECT json_extract(doc, '$.inner.\"with space\"') FROM docs WHERE id = 1"), u"dotted"_s);
  EXPECT_EQ(Saved("SELECT note FROM docs WHERE id = 1"), u"one"_s);
}

TEST_F(DataEditTreeViewTest, ARefusedValueKeepsTheTreeChangedAndOpensTheValue)
{
  Tree()->ExpandDataNode(nullptr, true);
  TTreeViewVirtualNestedListDataNode* n = NodeAt(u"doc.n"_s);
  QString status;
  FFrame->OnActionUpdateStatusBar = [&](TCCDataset*, const QString& message, bool) { status = message; };
  Tree()->BeginEdit(Tree()->DataRowOf(n), tpValue);
  Type(u"many"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !status.isEmpty(); }, GenerousMs));
  EXPECT_EQ(status, u"'many' is not a 32-bit integer."_s);
  EXPECT_TRUE(Tree()->NestedListChanged);
  EXPECT_EQ(Tree()->EditingRowInfo(), Tree()->DataRowOf(n));
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
  // Leaving for the grid is refused while the value is wrong; Escape and a good value mend it.
  Tree()->EndEdit();
  FFrame->SetViewMode(vmGrid);
  EXPECT_EQ(FFrame->ViewMode(), vmTree);
  Tree()->BeginEdit(Tree()->DataRowOf(n), tpValue);
  Type(u"6"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Tree()->NestedListChanged; }, GenerousMs));
  FFrame->SetViewMode(vmGrid);
  EXPECT_EQ(FFrame->ViewMode(), vmGrid);
  EXPECT_NE(Grid()->model()->index(0, 1).data().toString().indexOf(u"\"n\":6"_s), -1);
}

TEST_F(DataEditTreeViewTest, EscapeRestoresTheTextAndItsMarks)
{
  Tree()->ExpandDataNode(nullptr, true);
  TTreeViewVirtualNestedListDataNode* name = NodeAt(u"doc.name"_s);
  Tree()->BeginEdit(Tree()->DataRowOf(name), tpKey);
  QTest::keyClicks(Tree()->Editor(), u"xyz"_s);
  EXPECT_EQ(name->Key(), u"xyz"_s);
  QTest::keyClick(Tree()->Editor(), Qt::Key_Escape);
  EXPECT_EQ(name->Key(), u"name"_s);
  EXPECT_FALSE(name->KeyModified);
  EXPECT_EQ(Tree()->EditingRowInfo(), nullptr);
  // Nothing reaches the row: the document reads as it did.
  QCoreApplication::processEvents();
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
}

TEST_F(DataEditTreeViewTest, FindsAndReplacesOverKeysAndValues)
{
  struct TCase {
    const char* Text;
    bool MatchCase;
    const char* Found; // "path@key" or "path@value"; empty: none
  };
  const TCase cases[] = {
    {"ANN", false, "doc.name@value"},
    {"ANN", true, ""},
    {"ok", false, "doc.inner.ok@key"},
    {"dotted", false, "doc.inner.x\\.y\\ key@value"},
    // Elements have no keys to find.
    {"1", false, "id@value"},
  };
  for (const TCase& c : cases) {
    Tree()->EndFind();
    Tree()->CollapseDataNode(nullptr, true);
    Tree()->MakeCurrentRow(Tree()->Line(0));
    const bool found = Tree()->FindText(QString::fromUtf8(c.Text), true, true, true, true, c.MatchCase, false);
    EXPECT_EQ(found, *c.Found != 0) << c.Text;
    if (!found)
      continue;
    const TTreeViewVirtualNestedListRowInfo* match = Tree()->CurrentFoundRowInfo();
    const QString where = match->Node()->NodePath() + (Tree()->CurrentFoundPosition() == tpKey ? u"@key"_s : u"@value"_s);
    EXPECT_EQ(where, QString::fromUtf8(c.Found)) << c.Text;
    // A match inside a collapsed document is shown.
    EXPECT_TRUE(match->Displaying) << c.Text;
  }
  // One match: the next search finds it again after a full pass.
  Tree()->EndFind();
  ASSERT_TRUE(Tree()->FindText(u"green"_s, true, true, true, true, false, false));
  const auto* first = Tree()->CurrentFoundRowInfo();
  EXPECT_TRUE(Tree()->FindText(u"green"_s, true, false, true, true, false, false));
  EXPECT_EQ(Tree()->CurrentFoundRowInfo(), first);
  // Replace all: every place that matches counts; the columns' names stay.
  STTreeViewReplaceResultInfo counts;
  Tree()->ReplaceText(u"o"_s, u"0"_s, true, true, true, true, counts);
  EXPECT_EQ(qMakePair(counts.MatchedCount, counts.ReplacedCount), qMakePair(5, 3)); // keys doc, ok, note; values dotted, one
  EXPECT_EQ(NodeAt(u"doc.inner.0k"_s)->Value(), u"true"_s);
  EXPECT_EQ(NodeAt(u"doc.inner.x\\.y\\ key"_s)->Value(), u"d0tted"_s);
  EXPECT_EQ(NodeAt(u"note"_s)->Value(), u"0ne"_s);
  EXPECT_EQ(NodeAt(u"doc"_s)->Key(), u"doc"_s);
}

TEST_F(DataEditTreeViewTest, MenusFollowTheLine)
{
  Tree()->ExpandDataNode(nullptr, true);
  struct TCase {
    const char* Path; // empty: below the lines
    const char* Items;
  };
  const TCase cases[] = {
    {"", "Add Value-|Expand All|Collapse All"},
    {"doc", "Expand|Collapse|Insert Value-|Delete Value-|Set to Empty String|Set to NULL|Value Type|Copy|Paste-"},
    {"doc.name", "Insert Value|Delete Value|Set to Empty String|Set to NULL|Generate UUID|Value Type|Copy|Paste"},
    {"doc.tags.0", "Insert Value|Delete Value|Set to Empty String|Set to NULL|Generate UUID|Value Type|Copy|Paste"},
    {"doc.n", "Insert Value|Delete Value|Set to Empty String|Set to NULL|Value Type|Copy|Paste"},
  };
  for (const TCase& c : cases) {
    QMenu menu;
    Tree()->FillRightClickMenu(&menu, *c.Path ? Tree()->DataRowOf(NodeAt(QString::fromUtf8(c.Path))) : nullptr);
    QStringList items;
    for (const QAction* action : menu.actions())
      if (!action->isSeparator())
        items << action->text() + (action->isEnabled() ? QString() : u"-"_s);
    EXPECT_EQ(items.join(u'|'), QString::fromUtf8(c.Items)) << c.Path;
  }
  // The type menu checks the node's type.
  QMenu types;
  Tree()->FillTypeMenu(&types, NodeAt(u"doc.inner.ok"_s), true);
  QStringList checked;
  for (const QAction* action : types.actions())
    if (action->isChecked())
      checked << action->text();
  EXPECT_EQ(checked, QStringList{u"Boolean"_s});
  // Copying a document gives its JSON text.
  EXPECT_EQ(Tree()->NodeText(NodeAt(u"doc.inner"_s)), uR"({"ok":true,"x.y key":"dotted"})"_s);
}

// The menu key opens the current line's menu a little into that line, and nothing while a key
// or value is being edited.
TEST_F(DataEditTreeViewTest, TheMenuKeyOpensTheCurrentLinesMenuInsideIt)
{
  Tree()->ExpandDataNode(nullptr, true);
  NodeAt(u"doc.name"_s);
  const TVirtualNestedListRow* row = Tree()->ObtainDisplayRow(Tree()->DataRowOf(NodeAt(u"doc.name"_s)));
  ASSERT_TRUE(row);
  QStringList items;
  QPoint at;
  const auto pressMenuKey = [&] {
    items.clear();
    QTimer::singleShot(0, Tree(), [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu)
        return;
      at = menu->pos();
      for (const QAction* action : menu->actions())
        if (!action->isSeparator())
          items << action->text();
      menu->close();
    });
    // What the system sends for the menu key.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), Tree()->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(Tree(), &key);
  };
  pressMenuKey();
  EXPECT_EQ(items.join(u'|'),
            u"Insert Value|Delete Value|Set to Empty String|Set to NULL|Generate UUID|Value Type|Copy|Paste"_s);
  EXPECT_EQ(at, row->mapToGlobal(QPoint(ScaleValue(Tree(), 100), ScaleValue(Tree(), 5))));

  Tree()->BeginEdit(Tree()->DataRowOf(NodeAt(u"doc.name"_s)), tpValue);
  ASSERT_FALSE(Editing().isEmpty());
  pressMenuKey();
  EXPECT_TRUE(items.isEmpty()) << "no menu while editing";
}

TEST_F(DataEditTreeViewTest, SeveralSelectedLinesShareOneMenuThatActsOnAll)
{
  Tree()->ExpandDataNode(nullptr, true);
  struct TCase {
    QStringList Paths;
    const char* Items;
  };
  const TCase cases[] = {
    // A document among them: only deleting and copying.
    {{u"doc.name"_s, u"doc.inner"_s},
     "Delete Selected Values|Set to Empty String-|Set to NULL-|Value Type-|Copy|Paste-"},
    {{u"doc.name"_s, u"doc.tags.0"_s},
     "Delete Selected Values|Set to Empty String|Set to NULL|Generate UUID|Value Type|Copy|Paste"},
    // A column of the row stays; types that differ offer no UUID.
    {{u"note"_s, u"doc.n"_s}, "Delete Selected Values-|Set to Empty String|Set to NULL|Value Type|Copy|Paste"},
  };
  const auto select = [this](const QStringList& paths) {
    QList<TVirtualNestedListRowInfo*> rows;
    for (const QString& path : paths)
      rows << Tree()->DataRowOf(NodeAt(path));
    Tree()->SelectRows(rows);
  };
  for (const TCase& c : cases) {
    TTreeViewVirtualNestedListRowInfo* clicked = Tree()->DataRowOf(NodeAt(c.Paths.first()));
    select(c.Paths);
    QMenu menu;
    Tree()->FillRightClickMenu(&menu, clicked);
    QStringList items;
    for (const QAction* action : menu.actions())
      if (!action->isSeparator())
        items << action->text() + (action->isEnabled() ? QString() : u"-"_s);
    EXPECT_EQ(items.join(u'|').toStdString(), c.Items) << c.Paths.join(u' ').toStdString();
  }
  select({u"doc.name"_s, u"doc.tags.0"_s});
  EXPECT_EQ(Tree()->SelectedNodesValueType(), DatasetValueTypeString);
  Tree()->SetNull();
  EXPECT_EQ(NodeAt(u"doc.name"_s)->ValueType(), DatasetValueTypeNull);
  EXPECT_EQ(NodeAt(u"doc.tags.0"_s)->ValueType(), DatasetValueTypeNull);
}

// A container with items is changed to another type only after the user agrees: No changes
// nothing, Yes drops its items; an empty container changes at once.
TEST_F(DataEditTreeViewTest, ChangingTheTypeOfAContainerWithItemsAsksFirst)
{
  Tree()->ExpandDataNode(nullptr, true);
  const struct {
    const char* Path;
    int Items;
    const char* Message;
  } containers[] = {
    {"doc.inner", 2, "Change from Document type to other type will remove all of its items, are you sure to change?"},
    {"doc.tags", 2, "Change from Array type to other type will remove all of its items, are you sure to change?"},
  };
  for (const auto& c : containers) {
    SCOPED_TRACE(c.Path);
    const QString path = QString::fromUtf8(c.Path);
    const QStringList before = Lines();
    const TCMDatasetValueType type = NodeAt(path)->ValueType();
    TAsked asked;
    AnswerNextBox(&TWDialogForm::btNo, asked);
    Tree()->ChangeType(DatasetValueTypeString);
    EXPECT_EQ(asked.Caption, u"Change Type"_s);
    EXPECT_EQ(asked.Message, QString::fromUtf8(c.Message));
    EXPECT_EQ(asked.Buttons, (QStringList{u"Yes"_s, u"No"_s}));
    EXPECT_EQ(NodeAt(path)->ValueType(), type);
    EXPECT_EQ(Lines(), before);
    EXPECT_FALSE(Data()->CachedUpdateContentChanged());
  }
  for (const auto& c : containers) {
    SCOPED_TRACE(c.Path);
    const QString path = QString::fromUtf8(c.Path);
    const int lines = Lines().size();
    TAsked asked;
    AnswerNextBox(&TWDialogForm::btYes, asked);
    NodeAt(path);
    Tree()->ChangeType(DatasetValueTypeString);
    EXPECT_EQ(NodeAt(path)->ValueType(), DatasetValueTypeString);
    EXPECT_EQ(Lines().size(), lines - c.Items - 1) << "its items and its add line are gone";
  }
  // An empty document turns into a text without a question (a box would fail the test: none is
  // answered here).
  NodeAt(u"doc.n"_s);
  Tree()->ChangeType(DatasetValueTypeDocument);
  ASSERT_EQ(NodeAt(u"doc.n"_s)->ValueType(), DatasetValueTypeDocument);
  Tree()->ChangeType(DatasetValueTypeString);
  EXPECT_EQ(NodeAt(u"doc.n"_s)->ValueType(), DatasetValueTypeString);
}

// A row changed to an array opens with its add line, also when several rows change at once.
TEST_F(DataEditTreeViewTest, ARowChangedToAnArrayOpensWithItsAddLine)
{
  Tree()->ExpandDataNode(nullptr, true);
  const auto linesUnder = [this](const QString& key) {
    const QStringList lines = Lines();
    const int at = lines.indexOf(QRegularExpression(u"^\\s*"_s + key + u" = .*"_s));
    return at >= 0 && at + 1 < lines.size() ? lines.at(at + 1).trimmed() : QString();
  };
  NodeAt(u"doc.name"_s);
  Tree()->ChangeType(DatasetValueTypeArray);
  EXPECT_EQ(NodeAt(u"doc.name"_s)->ValueType(), DatasetValueTypeArray);
  EXPECT_EQ(linesUnder(u"name"_s), u"+"_s);

  Tree()->SelectRows({Tree()->DataRowOf(NodeAt(u"doc.n"_s)), Tree()->DataRowOf(NodeAt(u"doc.tags.0"_s))});
  Tree()->ChangeType(DatasetValueTypeArray);
  EXPECT_EQ(NodeAt(u"doc.n"_s)->ValueType(), DatasetValueTypeArray);
  EXPECT_EQ(NodeAt(u"doc.tags.0"_s)->ValueType(), DatasetValueTypeArray);
  EXPECT_EQ(linesUnder(u"n"_s), u"+"_s);
}

TEST_F(DataEditTreeViewTest, PicturesInBothThemes)
{
  Tree()->ExpandDataNode(nullptr, true);
  NodeAt(u"doc.n"_s)->ValueModified = true;
  Tree()->MakeCurrentRow(Tree()->DataRowOf(NodeAt(u"doc.name"_s)));
  FFrame->resize(520, 360);
  const QString folder = TestOutputFolder(u"filtersort"_s);
  const auto pictures = DrawInBothThemes([&](bool dark) {
    Tree()->ApplyTheme();
    Tree()->ReloadRows();
    QCoreApplication::processEvents();
    QImage picture = FFrame->grab().toImage();
    picture.save(folder + (dark ? u"/document-tree-dark.png"_s : u"/document-tree-light.png"_s));
    return picture;
  });
  for (const QImage& picture : pictures)
    EXPECT_TRUE(HasPaintedPixel(picture));
  EXPECT_NE(pictures[0], pictures[1]);
  // The light tree's background is light, the dark one's dark, at the tree's lower right.
  const QPoint inside = Tree()->mapTo(FFrame.get(), QPoint(Tree()->width() - 20, Tree()->height() - 10));
  EXPECT_GT(RelativeLuminance(pictures[0].pixelColor(inside)), 0.5);
  EXPECT_LT(RelativeLuminance(pictures[1].pixelColor(inside)), 0.2);
}

// The "+" of each add line follows the theme: it stands out from its line in the light theme the
// tree was made in, after a switch to the dark one and after the switch back.
TEST_F(DataEditTreeViewTest, TheAddLinesPlusStandsOutInBothThemes)
{
  Tree()->ExpandDataNode(nullptr, true);
  FFrame->resize(520, 360);
  ExpectContrastInShots(
    FFrame.get(), u"document-tree-add"_s,
    [&] { return ToolButtonIconPlaces(Tree()->findChildren<QToolButton*>(u"AddButton"_s), FFrame.get()); },
    [&](bool) { Tree()->ApplyTheme(); });
}

TEST_F(DataEditTreeViewTest, TheGridsCurrentColumnBecomesTheCurrentLine)
{
  FFrame->SetViewMode(vmGrid);
  Grid()->setCurrentIndex(Grid()->model()->index(1, 2));
  FFrame->SetViewMode(vmTree);
  EXPECT_EQ(Tree()->DatasetRowIndex, 1);
  const auto* selected = static_cast<const TTreeViewVirtualNestedListDataNode*>(Tree()->SelectedDataNode());
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->Key(), u"note"_s);
}

TEST_F(DataEditTreeViewTest, FindVisitsEachPlaceOnceInTreeOrderBothWays)
{
  struct TCase {
    const char* Text;
    bool Forward;
    bool Keys;
    bool Values;
    QStringList Expected; // the matches of successive searches; the first comes again after a full pass
  };
  const TCase cases[] = {
    {"n", true, true, true,
     {u"doc.name@key"_s, u"doc.name@value"_s, u"doc.n@key"_s, u"doc.tags.1@value"_s, u"doc.inner@key"_s,
      u"note@key"_s, u"note@value"_s, u"doc.name@key"_s}},
    // Backwards a value comes before its key, and the search wraps from the first line to the last.
    {"n", false, true, true,
     {u"note@value"_s, u"note@key"_s, u"doc.inner@key"_s, u"doc.tags.1@value"_s, u"doc.n@key"_s,
      u"doc.name@value"_s, u"doc.name@key"_s, u"note@value"_s}},
    {"n", true, false, true, {u"doc.name@value"_s, u"doc.tags.1@value"_s, u"note@value"_s, u"doc.name@value"_s}},
    {"n", true, true, false,
     {u"doc.name@key"_s, u"doc.n@key"_s, u"doc.inner@key"_s, u"note@key"_s, u"doc.name@key"_s}},
    {"n", true, false, false, {}},
    // Elements are named by their places, which are never found.
    {"1", true, true, false, {}},
  };
  for (const TCase& c : cases) {
    Tree()->EndFind();
    Tree()->CollapseDataNode(nullptr, true);
    Tree()->MakeCurrentRow(Tree()->Line(0));
    QStringList found;
    for (int i = 0; i < std::max<qsizetype>(1, c.Expected.size()); ++i) {
      if (!Tree()->FindText(QString::fromUtf8(c.Text), c.Forward, i == 0, c.Keys, c.Values, false, false))
        break;
      found << Found();
    }
    EXPECT_EQ(found, c.Expected) << c.Text << " forward " << c.Forward << " keys " << c.Keys << " values " << c.Values;
    EXPECT_EQ(Found().isEmpty(), c.Expected.isEmpty());
  }
  // Every match is marked while all are highlighted; else only the current one.
  Tree()->EndFind();
  Tree()->ExpandDataNode(nullptr, true);
  Tree()->MakeCurrentRow(Tree()->Line(0));
  ASSERT_TRUE(Tree()->FindText(u"n"_s, true, true, true, true, false, true));
  const TTreeViewVirtualNestedListRowInfo* other = Tree()->DataRowOf(NodeAt(u"note"_s));
  EXPECT_TRUE(Tree()->PlaceHighlighted(other, tpValue));
  EXPECT_FALSE(Tree()->PlaceHighlighted(Tree()->DataRowOf(NodeAt(u"doc.n"_s)), tpValue));
  Tree()->RefreshFindHighlight(false);
  EXPECT_FALSE(Tree()->PlaceHighlighted(other, tpValue));
  Tree()->EndFind();
  EXPECT_TRUE(Tree()->TextToFind().isEmpty());
}

TEST_F(DataEditTreeViewTest, ReplaceAllRunsOncePerPlaceAndCancelKeepsLaterEdits)
{
  STTreeViewReplaceResultInfo counts;
  // Each place is replaced at most once, although the replacement holds the text again.
  Tree()->ReplaceText(u"a"_s, u"aa"_s, true, true, false, true, counts);
  EXPECT_EQ(qMakePair(counts.MatchedCount, counts.ReplacedCount), qMakePair(3, 3));
  EXPECT_EQ(NodeAt(u"doc.naame"_s)->Value(), u"aann"_s);
  EXPECT_TRUE(NodeAt(u"doc.naame"_s)->KeyModified);
  EXPECT_TRUE(Tree()->HasPendingReplace());
  // An edit after the replace-all stays when it is taken back.
  Tree()->BeginEdit(Tree()->DataRowOf(NodeAt(u"doc.taags"_s)), tpKey);
  Type(u"labels"_s);
  Tree()->ReplaceDone(true);
  EXPECT_FALSE(Tree()->HasPendingReplace());
  TTreeViewVirtualNestedListDataNode* name = NodeAt(u"doc.name"_s);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->Value(), u"Ann"_s);
  EXPECT_FALSE(name->KeyModified);
  EXPECT_FALSE(name->ValueModified);
  EXPECT_NE(NodeAt(u"doc.labels"_s), nullptr);
  // Kept: nothing is taken back later.
  Tree()->ReplaceText(u"Ann"_s, u"Eve"_s, false, true, true, true, counts);
  Tree()->ReplaceDone(false);
  Tree()->ReplaceDone(true);
  EXPECT_EQ(NodeAt(u"doc.name"_s)->Value(), u"Eve"_s);
  // Matches only in places that cannot change: counted, none replaced, the first one selected.
  Tree()->ReplaceText(u"not"_s, u"x"_s, true, false, false, true, counts);
  EXPECT_EQ(qMakePair(counts.MatchedCount, counts.ReplacedCount), qMakePair(1, 0));
  const TNestedListDataNode* selected = Tree()->SelectedDataNode();
  EXPECT_EQ(selected, NodeAt(u"note"_s));
}

TEST_F(DataEditTreeViewTest, AReadOnlyTreeIsSearchedButNeverChanged)
{
  Tree()->ReadOnly = true;
  Tree()->ReloadRows();
  EXPECT_TRUE(Tree()->FindText(u"Ann"_s, true, true, true, true, false, false));
  STTreeViewReplaceResultInfo counts;
  Tree()->ReplaceText(u"Ann"_s, u"Eve"_s, true, true, false, true, counts);
  EXPECT_EQ(qMakePair(counts.MatchedCount, counts.ReplacedCount), qMakePair(0, 0));
  Tree()->ReplaceText(u"Ann"_s, u"Eve"_s, true, true, false, false, counts);
  EXPECT_EQ(NodeAt(u"doc.name"_s)->Value(), u"Ann"_s);
  QTest::keyClick(Tree(), Qt::Key_Tab);
  QTest::keyClick(Tree(), Qt::Key_Return);
  EXPECT_EQ(Tree()->EditingRowInfo(), nullptr);
  EXPECT_FALSE(Tree()->NestedListChanged);
}

TEST_F(DataEditTreeViewTest, TheFindBarSearchesTheTreeAndAReplaceAllWaitsForApplyOrCancel)
{
  TSearchBar2Frame* bar = FFrame->SearchBar();
  ASSERT_NE(FFrame->TreeSearchHandler(), nullptr);
  EXPECT_EQ(bar->Handler(), FFrame->TreeSearchHandler());
  ASSERT_NO_FATAL_FAILURE(OpenFindBarOnTree());
  bar->FindBox()->setEditText(u"dotted"_s);
  FFrame->TreeSearchHandler()->SearchNext();
  EXPECT_EQ(Found(), u"doc.inner.x\\.y\\ key@value"_s);
  EXPECT_TRUE(Tree()->CurrentFoundRowInfo()->Displaying);

  FFrame->TreeSearchHandler()->ShowReplace();
  bar->FindBox()->setEditText(u"o"_s);
  bar->ReplaceEdit()->setText(u"0"_s);
  FFrame->TreeSearchHandler()->Replace(true);
  EXPECT_EQ(bar->MessageLabel()->text(), u"Matched 5, Replaced 3"_s);
  EXPECT_EQ(NodeAt(u"note"_s)->Value(), u"0ne"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Data()->CachedUpdateContentChanged(); }, GenerousMs));
  EXPECT_TRUE(Data()->DisablePostAll());
  // Cancel: the tree and the row as they were, posting let go.
  FFrame->TreeSearchHandler()->Cancel(true);
  ASSERT_NE(NodeAt(u"note"_s), nullptr);
  EXPECT_EQ(NodeAt(u"note"_s)->Value(), u"one"_s);
  EXPECT_EQ(NodeAt(u"doc.inner.ok"_s)->Key(), u"ok"_s);
  EXPECT_FALSE(Data()->DisablePostAll());
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
  // Apply: written to the database.
  FFrame->TreeSearchHandler()->Replace(true);
  std::optional<bool> saved;
  FFrame->SetAfterDone([&saved](bool success, bool) { saved = success; });
  FFrame->TreeSearchHandler()->Apply(false);
  ASSERT_TRUE(ProcessEventsUntil([&] { return saved.has_value(); }, GenerousMs));
  EXPECT_EQ(Saved("SELECT note FROM docs WHERE id = 1"), u"0ne"_s);
  EXPECT_EQ(Saved("SELECT json_extract(doc, '$.inner.\"0k\"') FROM docs WHERE id = 1"), u"1"_s);
  // Leaving the tree gives the bar back to the grid.
  FFrame->SetViewMode(vmGrid);
  EXPECT_NE(bar->Handler(), FFrame->TreeSearchHandler());
}

// A replace-all in the tree ended as a user ends it: closing the bar asks (Cancel keeps the bar and
// the replacements, Apply writes them and closes it); the pending bar's Discard drops every edit
// and leaves nothing held, so a value typed next is saved when the user moves to another record.
TEST_F(DataEditTreeViewTest, AReplaceAllEndsByClosingTheBarOrByThePendingBarsDiscard)
{
  constexpr int Note = 2;
  const bool autoApply = std::exchange(DeverirOptions.AutoApplyChanges, true);
  const auto restore = qScopeGuard([autoApply] { DeverirOptions.AutoApplyChanges = autoApply; });
  TSearchBar2Frame* bar = FFrame->SearchBar();
  const auto answerNextBox = [](QPushButton* TWDialogForm::*button) {
    OnModalDialog<TWDialogForm>([button](TWDialogForm& box) { (box.*button)->click(); });
  };
  const auto replaceAll = [&](const QString& find, const QString& replacement) {
    ASSERT_NO_FATAL_FAILURE(OpenFindBarOnTree());
    bar->FindBox()->lineEdit()->clear();
    QTest::keyClicks(bar->FindBox()->lineEdit(), find);
    if (!bar->ReplaceEdit()->isVisible())
      QTest::mouseClick(bar->ReplaceCheck(), Qt::LeftButton);
    bar->ReplaceEdit()->clear();
    QTest::keyClicks(bar->ReplaceEdit(), replacement);
    QTest::mouseClick(bar->ReplaceAllButton(), Qt::LeftButton);
    ASSERT_TRUE(bar->Handler()->ReplaceAllMode());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Data()->CellIsChanged(Note, 0); }, GenerousMs));
  };

  replaceAll(u"o"_s, u"0"_s);
  answerNextBox(&TWDialogForm::btCancel);
  QTest::mouseClick(bar->CloseButton(), Qt::LeftButton);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(bar->Handler()->ReplaceAllMode());
  EXPECT_TRUE(Data()->DisablePostAll());
  EXPECT_EQ(Saved("SELECT note FROM docs WHERE id = 1"), u"one"_s);

  answerNextBox(&TWDialogForm::btYes);
  QTest::keyClick(bar->ReplaceEdit(), Qt::Key_Escape);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !bar->isVisible() && !Data()->PostAllThreadActive(); }, GenerousMs));
  EXPECT_EQ(Saved("SELECT note FROM docs WHERE id = 1"), u"0ne"_s);
  EXPECT_EQ(Saved("SELECT json_extract(doc, '$.inner.\"0k\"') FROM docs WHERE id = 1"), u"1"_s);
  EXPECT_FALSE(Data()->DisablePostAll());

  // An edit of another record first. The pending bar's Discard takes back the replacements
  // alone while the replace-all waits; a second Discard drops the edit made before.
  ASSERT_EQ(Data()->SetCellText(Note, 1, u"dos"_s), QString());
  replaceAll(u"0"_s, u"q"_s);
  ASSERT_TRUE(ProcessEventsUntil([&] { return FFrame->PostAllBar()->isVisible(); }, GenerousMs));
  QTest::mouseClick(FFrame->PostAllBar()->DiscardButton(), Qt::LeftButton);
  EXPECT_FALSE(bar->Handler()->ReplaceAllMode());
  EXPECT_FALSE(Data()->DisablePostAll());
  EXPECT_FALSE(Data()->CellIsChanged(Note, 0));
  EXPECT_EQ(Data()->StringData(Note, 1), u"dos"_s);
  ASSERT_NE(NodeAt(u"note"_s), nullptr);
  EXPECT_EQ(NodeAt(u"note"_s)->Value(), u"0ne"_s);
  EXPECT_NE(NodeAt(u"doc.inner.0k"_s), nullptr) << "the discarded key is back as saved";
  ASSERT_TRUE(ProcessEventsUntil([&] { return FFrame->PostAllBar()->isVisible(); }, GenerousMs));
  QTest::mouseClick(FFrame->PostAllBar()->DiscardButton(), Qt::LeftButton);
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
  EXPECT_EQ(Data()->StringData(Note, 1), u"two"_s);
  // The discard reads the rows anew and leaves no record current: the user picks the first again.
  FFrame->GoToRecord(1);

  Tree()->BeginEdit(Tree()->DataRowOf(NodeAt(u"note"_s)), tpValue);
  Type(u"uno"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Data()->CellIsChanged(Note, 0); }, GenerousMs));
  FFrame->Navigator()->BtnClick(nbNext);
  EXPECT_TRUE(ProcessEventsUntil([&] { return Saved("SELECT note FROM docs WHERE id = 1") == u"uno"_s; }, GenerousMs));
  EXPECT_EQ(Saved("SELECT note FROM docs WHERE id = 2"), u"two"_s);
}

// The changed row a user leaves saves a moment later, its controls held while the save runs; the
// tree the user went on in keeps the focus once it has ended, and Ctrl+F there opens the find bar.
TEST_F(DataEditTreeViewTest, TheTreeKeepsTheFocusWhileTheRowLeftBehindSaves)
{
  const bool autoApply = std::exchange(DeverirOptions.AutoApplyChanges, true);
  const auto restore = qScopeGuard([autoApply] { DeverirOptions.AutoApplyChanges = autoApply; });
  constexpr int Note = 2;
  ASSERT_EQ(Data()->SetCellText(Note, 0, u"uno"_s), QString());
  FFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  FFrame->Navigator()->BtnClick(nbNext);
  Tree()->FocusNestedList();
  const auto inTree = [this] {
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == Tree() || Tree()->isAncestorOf(focus));
  };
  ASSERT_TRUE(inTree());
  ASSERT_TRUE(ProcessEventsUntil([&] { return Saved("SELECT note FROM docs WHERE id = 1") == u"uno"_s; }, GenerousMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Data()->PostAllThreadActive() && !Data()->CachedUpdateContentChanged(); },
                              GenerousMs));
  QCoreApplication::processEvents();
  EXPECT_TRUE(inTree()) << "the focus went to "
                        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                        : "nothing");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(FFrame->SearchBar()->isVisible());
}

// Cancelling a replace-all made through the bar takes back the replacements only: edits made
// before, in the tree and in other rows, stay pending; a column written back as it was read (a
// document whatever the spacing it was stored with) holds no edit.
TEST_F(DataEditTreeViewTest, CancellingAReplaceAllKeepsTheEditsMadeBeforeIt)
{
  constexpr int Doc = 1;
  constexpr int Note = 2;
  ASSERT_EQ(Data()->SetCellText(Note, 0, u"uno"_s), QString());
  FFrame->GoToRecord(2);
  Tree()->BeginEdit(Tree()->DataRowOf(NodeAt(u"doc.name"_s)), tpValue);
  Type(u"Bobby"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Data()->CellIsChanged(Doc, 1); }, GenerousMs));

  // The bar, as a user drives it: Ctrl+F, the texts typed, Replace shown, Replace All.
  TSearchBar2Frame* bar = FFrame->SearchBar();
  ASSERT_NO_FATAL_FAILURE(OpenFindBarOnTree());
  bar->FindBox()->lineEdit()->clear();
  QTest::keyClicks(bar->FindBox()->lineEdit(), u"o"_s);
  QTest::mouseClick(bar->ReplaceCheck(), Qt::LeftButton);
  ASSERT_TRUE(bar->ReplaceEdit()->isVisible());
  QTest::keyClicks(bar->ReplaceEdit(), u"0"_s);
  QTest::mouseClick(bar->ReplaceAllButton(), Qt::LeftButton);
  EXPECT_EQ(bar->MessageLabel()->text(), u"Matched 5, Replaced 3"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Data()->CellIsChanged(Note, 1); }, GenerousMs));
  EXPECT_EQ(Data()->StringData(Note, 1), u"tw0"_s);

  bar->Handler()->Cancel(true);
  EXPECT_FALSE(Data()->DisablePostAll());
  EXPECT_EQ(NodeAt(u"doc.name"_s)->Value(), u"Bobby"_s);
  EXPECT_EQ(NodeAt(u"doc.inner.ok"_s)->Key(), u"ok"_s);
  EXPECT_EQ(Data()->StringData(Note, 1), u"two"_s);
  EXPECT_FALSE(Data()->CellIsChanged(Note, 1));
  EXPECT_TRUE(Data()->StringData(Doc, 1).contains(u"Bobby"_s)) << Data()->StringData(Doc, 1).toStdString();
  EXPECT_EQ(Data()->StringData(Note, 0), u"uno"_s);
  EXPECT_EQ(Data()->ModifiedRecordCount(), 2);

  // The name typed back: the document is the one read, and nothing of the row is pending.
  Tree()->BeginEdit(Tree()->DataRowOf(NodeAt(u"doc.name"_s)), tpValue);
  Type(u"Bob"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Data()->CellIsChanged(Doc, 1); }, GenerousMs))
    << Data()->StringData(Doc, 1).toStdString();
  EXPECT_EQ(Data()->RecordStatus(1), drsUnchange);
  EXPECT_EQ(Data()->ModifiedRecordCount(), 1);
}

TEST_F(DataEditTreeViewTest, TabWalksKeysAndValuesAndOpensAndDropsNewFields)
{
  Tree()->ExpandDataNode(nullptr, true);
  Tree()->BeginEdit(Tree()->DataRowOf(NodeAt(u"doc.name"_s)), tpKey);
  struct TStep {
    bool Forward;
    const char* Expected;
  };
  const TStep steps[] = {
    {true, "doc.name@value"},
    {true, "doc.n@key"},
    {true, "doc.n@value"},
    {true, "doc.tags@key"},
    {true, "doc.tags.0@value"},
    {true, "doc.tags.1@value"},
    // After the last element that holds something: a new element.
    {true, "doc.tags.2@value"},
    // Left empty, it goes again.
    {true, "doc.inner@key"},
    {true, "doc.inner.ok@key"},
    {true, "doc.inner.ok@value"},
    {true, "doc.inner.x\\.y\\ key@key"},
    {true, "doc.inner.x\\.y\\ key@value"},
    {true, "doc.inner.@key"},
    {true, "doc.inner.@value"},
    // The empty field in the document's last child goes, and its parent gets a new one.
    {true, "doc.@key"},
    {true, "doc.@value"},
    {true, "note@value"},
    {true, "note@value"},
    {false, "doc.inner.x\\.y\\ key@value"},
    {false, "doc.inner.x\\.y\\ key@key"},
  };
  for (const TStep& step : steps) {
    QTest::keyClick(Tree()->Editor(), step.Forward ? Qt::Key_Tab : Qt::Key_Backtab,
                    step.Forward ? Qt::NoModifier : Qt::ShiftModifier);
    ASSERT_EQ(Editing(), QString::fromUtf8(step.Expected));
  }
  // Up and Down move the edit to the nearest line whose same place can be edited.
  QTest::keyClick(Tree()->Editor(), Qt::Key_Down);
  EXPECT_EQ(Editing(), u"doc.inner.x\\.y\\ key@key"_s) << "the add lines and the column below have no key to edit";
  QTest::keyClick(Tree()->Editor(), Qt::Key_Up);
  EXPECT_EQ(Editing(), u"doc.inner.ok@key"_s);
  // Nothing else changed, so the row reads as before.
  Tree()->EndEdit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Tree()->NestedListChanged; }, GenerousMs));
  EXPECT_EQ(NodeAt(u"doc"_s)->ChildNodesCount(), 4);
  EXPECT_EQ(NodeAt(u"doc.tags"_s)->ChildNodesCount(), 2);
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
}

TEST_F(DataEditTreeViewTest, ANewRowTakesTheKeysAndTypesOfTheRowBefore)
{
  Tree()->ExpandDataNode(nullptr, true);
  FFrame->Navigator()->BtnClick(nbAppend);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Tree()->DatasetRowIndex == 2; }, GenerousMs));
  // Elements keep their types too; the row's plain columns stay as they are.
  EXPECT_EQ(Lines().join(u'|').toStdString(),
            "id =  (Null)|doc = { 4 fields } (Document)|  name =  (String)|  n = 0 (Int32)|"
            "  tags = [ 2 elements ] (Array)|    0 =  (String)|    1 =  (String)|    +|"
            "  inner = { 2 fields } (Document)|    ok = false (Boolean)|    x.y key =  (String)|    +|  +|note =  (Null)");
  EXPECT_TRUE(NodeAt(u"doc.inner.ok"_s)->KeyModified);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Tree()->NestedListChanged; }, GenerousMs));
  Apply();
  EXPECT_EQ(Saved("SELECT doc FROM docs WHERE id = 3").toStdString(),
            R"({"name":"","n":0,"tags":["",""],"inner":{"ok":false,"x.y key":""}})");
}

// Append and Cancel from the navigator: the tree shows the new row and then the rows as read, and
// the pending bar comes and goes with the added row.
TEST_F(DataEditTreeViewTest, AppendAndCancelFromTheNavigatorShowTheRowsTreeAndThePendingBarFollows)
{
  const bool autoApply = std::exchange(DeverirOptions.AutoApplyChanges, false);
  const auto restore = qScopeGuard([autoApply] { DeverirOptions.AutoApplyChanges = autoApply; });
  FFrame->Navigator()->BtnClick(nbAppend);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Tree()->DatasetRowIndex == 2; }, GenerousMs));
  EXPECT_EQ(Lines().value(0), u"id =  (Null)"_s);
  EXPECT_TRUE(FFrame->PostAllBar()->isVisible());

  FFrame->Navigator()->BtnClick(nbCancel);
  ASSERT_EQ(Grid()->model()->rowCount(), 2);
  // The added row is gone, and with it the record: no tree shows, and nothing waits to be applied.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Tree()->DatasetRowIndex == Grid()->currentIndex().row(); }, GenerousMs));
  EXPECT_EQ(Lines().isEmpty(), Grid()->currentIndex().row() < 0);
  EXPECT_FALSE(FFrame->PostAllBar()->isVisible());
}

// A record deleted from the navigator while its tree shows: the tree is built again for the row as
// it now stands, marked for deletion, and the pending bar shows the deletion.
TEST_F(DataEditTreeViewTest, DeleteFromTheNavigatorShowsTheTreeOfTheRowMarkedForDeletion)
{
  const bool autoApply = std::exchange(DeverirOptions.AutoApplyChanges, false);
  const auto restore = qScopeGuard([autoApply] { DeverirOptions.AutoApplyChanges = autoApply; });
  ASSERT_EQ(Tree()->DatasetRowIndex, 0);
  FFrame->Navigator()->BtnClick(nbDelete);
  ASSERT_EQ(Data()->RecordStatus(0), drsDelete);
  EXPECT_EQ(Tree()->DatasetRowIndex, 0);
  EXPECT_EQ(Tree()->DatasetRowStatus, drsDelete);
  EXPECT_TRUE(FFrame->PostAllBar()->isVisible());
}

// A document opens with its top level only; its nodes are read when a line opens, a search, a
// path, an added field or a save's failing node goes below, and edits made there are saved.
TEST_F(DataEditTreeViewTest, CollapsedPartsAreReadWhenNeeded)
{
  TTreeViewVirtualNestedListDataNode* doc = Tree()->Line(1)->Node();
  ASSERT_EQ(doc->Key(), u"doc"_s);
  EXPECT_EQ(doc->ChildNodesCount(), 0) << "nothing below the top level is read at open";
  // Find goes into the collapsed document and opens the way to the match.
  ASSERT_TRUE(Tree()->FindText(u"dotted"_s, true, true, true, true, false, false));
  EXPECT_EQ(Found(), u"doc.inner.x\\.y\\ key@value"_s);
  EXPECT_TRUE(Tree()->CurrentFoundRowInfo()->Displaying);
  Tree()->EndFind();
  FFrame->GoToRecord(2);
  Tree()->CollapseDataNode(nullptr, true);
  FFrame->GoToRecord(1);
  ASSERT_EQ(Lines().size(), 3);
  // A field added to a document not read yet joins its fields once.
  TTreeViewVirtualNestedListDataNode* inner = NodeAt(u"doc.inner"_s);
  ASSERT_NE(inner, nullptr);
  Tree()->AddChildDataNode(inner, -1);
  Type(u"added"_s);
  Tree()->BeginEdit(Tree()->DataRowOf(NodeAt(u"doc.inner.added"_s)), tpValue);
  Type(u"fresh"_s);
  EXPECT_EQ(inner->ChildNodesCount(), 3);
  // An element reached by its path, edited in place.
  Tree()->BeginEdit(Tree()->DataRowOf(NodeAt(u"doc.tags.1"_s)), tpValue);
  Type(u"blue"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Tree()->NestedListChanged; }, GenerousMs));
  Apply();
  EXPECT_EQ(Saved("SELECT doc FROM docs WHERE id = 1").toStdString(),
            R"({"name":"Ann","n":5,"tags":["red","blue"],"inner":{"ok":true,"x.y key":"dotted","added":"fresh"}})");
}

// A save refused at a node that was never shown opens the way to it and opens its value.
TEST_F(DataEditTreeViewTest, ASaveRefusedBelowCollapsedPartsShowsTheFailingNode)
{
  TTreeViewVirtualNestedListFrame frame;
  const TDeverirHandle tree = ShowFirstRowIn(frame);
  TTreeViewVirtualNestedList* list = frame.TreeViewList();
  const auto child = [](TDeverirHandle parent, int index) { return CCDeverir->obtainChildNodeFromDatasetNode(parent, index); };
  const TDeverirHandle name = child(child(child(tree, 1), 3), 1);
  ASSERT_EQ(CCDeverir->obtainKeyFromDatasetNode(name), u"x.y key"_s);
  frame.TreeViewOnSave = [name](int, TDeverirHandle& errorNode) {
    errorNode = name;
    return false;
  };
  list->BeginEdit(list->Line(2), tpValue);
  QTest::keyClicks(list->Editor(), u"x"_s);
  EXPECT_FALSE(frame.SaveTreeViewData());
  ASSERT_NE(list->EditingRowInfo(), nullptr);
  EXPECT_EQ(list->EditingRowInfo()->Node()->NodePath(), u"doc.inner.x\\.y\\ key"_s);
  EXPECT_EQ(list->EditingPosition(), tpValue);
  EXPECT_TRUE(list->EditingRowInfo()->Displaying);
  frame.PrepareShow(0, -1, drsUnchange, false);
  CCDeverir->freeDatasetTree(tree);
}

// The row before was never opened: the new row still takes its documents' keys and types.
TEST_F(DataEditTreeViewTest, ANewRowTakesTheShapeOfACollapsedRowBefore)
{
  FFrame->Navigator()->BtnClick(nbAppend);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Tree()->DatasetRowIndex == 2; }, GenerousMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Tree()->NestedListChanged; }, GenerousMs));
  Apply();
  EXPECT_EQ(Saved("SELECT doc FROM docs WHERE id = 3").toStdString(),
            R"({"name":"","n":0,"tags":["",""],"inner":{"ok":false,"x.y key":""}})");
}

TEST_F(DataEditTreeViewTest, TheSidePaneShowsAndWritesTheSelectedValue)
{
  Tree()->ExpandDataNode(nullptr, true);
  TSideEditorPane* side = FFrame->SidePane();
  side->SetShowActiveEditor(aetText);
  NodeAt(u"doc.name"_s);
  EXPECT_EQ(side->TextEditor()->toPlainText(), u"Ann"_s);
  EXPECT_FALSE(side->TextEditor()->isReadOnly());
  side->TextEditor()->selectAll();
  QTest::keyClicks(side->TextEditor(), u"Zed"_s);
  side->FlushTextEdit();
  EXPECT_EQ(NodeAt(u"doc.name"_s)->Value(), u"Zed"_s);
  EXPECT_TRUE(NodeAt(u"doc.name"_s)->ValueModified);
  // A document shows as its JSON text and is not written from here.
  NodeAt(u"doc.inner"_s);
  EXPECT_EQ(side->TextEditor()->toPlainText(), uR"({"ok":true,"x.y key":"dotted"})"_s);
  EXPECT_TRUE(side->TextEditor()->isReadOnly());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Data()->CachedUpdateContentChanged(); }, GenerousMs));
  Apply();
  EXPECT_EQ(Saved("SELECT json_extract(doc, '$.name') FROM docs WHERE id = 1"), u"Zed"_s);
  // Back in the grid the pane shows the current cell again.
  FFrame->SetViewMode(vmGrid);
  EXPECT_FALSE(side->HasValueSource());
}

TEST_F(DataEditTreeViewTest, ALongValueOffersShowInTextView)
{
  Tree()->ExpandDataNode(nullptr, true);
  const QString longText(400, u'w');
  Tree()->PasteNode(NodeAt(u"doc.name"_s), longText);
  TTreeViewVirtualNestedListRowInfo* row = Tree()->DataRowOf(NodeAt(u"doc.name"_s));
  EXPECT_TRUE(row->NeedShowMore);
  EXPECT_GT(row->DisplayRect.height(), row->LineHeight);
  EXPECT_FALSE(Tree()->DataRowOf(NodeAt(u"doc.n"_s))->NeedShowMore);
  Tree()->MakeCurrentRow(Tree()->Line(0));
  QToolButton* more = nullptr;
  for (QToolButton* button : Tree()->findChildren<QToolButton*>(u"ShowMoreButton"_s))
    if (button->isVisible())
      more = button;
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->text(), u"Show in Text View"_s);
  more->click();
  EXPECT_TRUE(FFrame->SidePane()->IsShowing(aetText));
  EXPECT_EQ(FFrame->SidePane()->TextEditor()->toPlainText(), longText);
  EXPECT_TRUE(FFrame->SidePane()->TextEditor()->textCursor().atEnd());
  EXPECT_EQ(Tree()->SelectedDataNode(), row->Node());
  // While the value is edited the line does not grow.
  Tree()->BeginEdit(row, tpValue);
  EXPECT_FALSE(row->NeedShowMore);
}

TEST_F(DataEditTreeViewTest, TheFrameSavesOnlyThroughItsHandlerAndPassesItsEventsOn)
{
  TTreeViewVirtualNestedListFrame frame;
  const TDeverirHandle tree = ShowFirstRowIn(frame);
  TTreeViewVirtualNestedList* list = frame.TreeViewList();
  QSignalSpy selection(&frame, &TTreeViewVirtualNestedListFrame::TreeViewOnSelectionChange);
  QSignalSpy editing(&frame, &TTreeViewVirtualNestedListFrame::TreeViewOnValueEditing);
  list->BeginEdit(list->Line(2), tpValue);
  EXPECT_GE(selection.count(), 1);
  EXPECT_FALSE(frame.Modified());
  QTest::keyClicks(list->Editor(), u"x"_s);
  EXPECT_TRUE(frame.Modified()) << "a change still in the editor counts";
  EXPECT_EQ(editing.count(), 1);
  // No handler: nothing is written and the tree stays changed.
  EXPECT_FALSE(frame.SaveTreeViewData());
  EXPECT_TRUE(frame.Modified());
  int savedRow = -1;
  frame.TreeViewOnSave = [&savedRow](int row, TDeverirHandle&) {
    savedRow = row;
    return true;
  };
  EXPECT_TRUE(frame.SaveTreeViewData());
  EXPECT_EQ(savedRow, 0);
  EXPECT_FALSE(frame.Modified());
  // A move to a screen of another scale measures the lines again and keeps the selection.
  list->ExpandDataNode(nullptr, true);
  list->MakeCurrentRow(list->Line(3));
  const int before = list->Line(3)->DisplayRect.height();
  QFont larger = list->font();
  larger.setPointSize(larger.pointSize() * 3);
  list->setFont(larger);
  QEvent screenChange(QEvent::ScreenChangeInternal);
  QCoreApplication::sendEvent(&frame, &screenChange);
  EXPECT_GT(list->Line(3)->DisplayRect.height(), before);
  EXPECT_EQ(list->SelectedRowIndexes(), QList<int>{3});
  frame.PrepareShow(0, -1, drsUnchange, false);
  CCDeverir->freeDatasetTree(tree);
}

TEST_F(DataEditTreeViewTest, TabInAListWithoutARowAsksTheHostForOne)
{
  TTreeViewVirtualNestedListFrame frame;
  frame.resize(400, 300);
  frame.show();
  frame.PrepareShow(0, -1, drsUnchange, false);
  TDeverirHandle tree = 0;
  int asked = 0;
  frame.TreeViewOnEmptyDatasetEdit = [&](TDeverirHandle& made, int& row, TCCDatasetRowStatusFlag& status) {
    ++asked;
    row = int(Data()->AppendRow());
    tree = made = CCDeverir->constructDatasetTreeFromRow(Data()->CCHandle(), row);
    status = Data()->RecordStatus(row);
    return true;
  };
  QTest::keyClick(frame.TreeViewList(), Qt::Key_Tab);
  EXPECT_EQ(asked, 1);
  ASSERT_NE(tree, 0);
  EXPECT_EQ(frame.TreeViewList()->DatasetRowIndex, 2);
  EXPECT_EQ(frame.TreeViewList()->DatasetRowStatus, drsInsert);
  EXPECT_EQ(frame.TreeViewList()->RowInfos().size(), 3) << "the new row's columns";
  // A host that makes no row leaves the list empty.
  frame.PrepareShow(0, -1, drsUnchange, false);
  frame.TreeViewOnEmptyDatasetEdit = [](TDeverirHandle&, int&, TCCDatasetRowStatusFlag&) { return false; };
  QTest::keyClick(frame.TreeViewList(), Qt::Key_Tab);
  EXPECT_TRUE(frame.TreeViewList()->RowInfos().isEmpty());
  CCDeverir->freeDatasetTree(tree);
}

// A list of string fields without an engine tree behind it.
std::vector<TTreeViewVirtualNestedListDataNode*> FillList(TTreeViewVirtualNestedList& list,
                                                          const std::vector<std::pair<QString, QString>>& fields)
{
  auto root = std::make_unique<TTreeViewVirtualNestedListDataNode>();
  std::vector<TTreeViewVirtualNestedListDataNode*> nodes;
  for (const auto& [key, value] : fields) {
    auto* node = static_cast<TTreeViewVirtualNestedListDataNode*>(
      root->AddChildNode(std::make_unique<TTreeViewVirtualNestedListDataNode>()));
    node->SetKey(key);
    node->SetValueType(DatasetValueTypeString);
    node->SetValue(value);
    nodes.push_back(node);
  }
  list.SetRootNode(std::move(root));
  list.ReloadRows();
  return nodes;
}

// The in-place editor holds a value of several lines: the line grows to show them, Shift+Enter
// adds one, Up and Down move the caret inside before they move to another line, a selection
// across lines reads with its line breaks, and Tab never becomes text.
TEST(DocumentTreeEditorTest, AValueOfSeveralLinesIsEditedInPlace)
{
  TTreeViewVirtualNestedList list;
  list.resize(500, 300);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  const auto nodes = FillList(list, {{u"a"_s, u"one"_s}, {u"b"_s, u"first\nsecond"_s}, {u"c"_s, u"three"_s}});
  TTreeViewVirtualNestedListDataNode* a = nodes[0];
  TTreeViewVirtualNestedListDataNode* b = nodes[1];
  TTreeViewMemo* memo = list.Editor();

  list.BeginEdit(list.DataRowOf(a), tpValue);
  const int oneLine = memo->height();
  list.BeginEdit(list.DataRowOf(b), tpValue);
  EXPECT_EQ(memo->Text(), u"first\nsecond"_s);
  EXPECT_FALSE(list.IsEditorModified());
  EXPECT_GE(memo->height(), oneLine + QFontMetrics(memo->font()).lineSpacing() / 2);
  EXPECT_EQ(list.HighlightedText(), u"first\nsecond"_s);
  // Both lines show whole, none cut off at the editor's edges.
  QTextCursor start(memo->document());
  QTextCursor end(memo->document());
  end.movePosition(QTextCursor::End);
  EXPECT_GE(memo->cursorRect(start).top(), 0);
  EXPECT_LE(memo->cursorRect(end).bottom(), memo->viewport()->height());

  // The caret starts on the last line: Up goes to the first, the next Up to the line above.
  QTest::keyClick(memo, Qt::Key_End);
  EXPECT_TRUE(list.HighlightedText().isEmpty());
  QTest::keyClick(memo, Qt::Key_Up);
  EXPECT_EQ(list.EditingRowInfo(), list.DataRowOf(b));
  QTest::keyClick(memo, Qt::Key_Up);
  EXPECT_EQ(list.EditingRowInfo(), list.DataRowOf(a));

  list.BeginEdit(list.DataRowOf(b), tpValue);
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(memo, u"third"_s);
  QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClicks(memo, u"fourth"_s);
  EXPECT_EQ(b->Value(), u"first\nsecond\nthird\nfourth"_s);
  EXPECT_EQ(list.EditingRowInfo(), list.DataRowOf(b));
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_EQ(list.EditingRowInfo(), nullptr);
  EXPECT_EQ(b->Value(), u"first\nsecond\nthird\nfourth"_s);
  EXPECT_TRUE(b->ValueModified);

  // With the whole text selected Down leaves at once; Tab walks on and types nothing.
  list.BeginEdit(list.DataRowOf(a), tpValue);
  QTest::keyClick(memo, Qt::Key_Down);
  EXPECT_EQ(list.EditingRowInfo(), list.DataRowOf(b));
  QTest::keyClick(memo, Qt::Key_Tab);
  EXPECT_EQ(list.EditingRowInfo(), list.DataRowOf(nodes[2]));
  // The next line's first place: its key where keys are editable, else its value.
  EXPECT_EQ(list.EditingPosition(), list.DataRowOf(nodes[2])->CanEditKey() ? tpKey : tpValue);
  for (const TTreeViewVirtualNestedListDataNode* node : nodes)
    EXPECT_FALSE(node->Value().contains(u'\t') || node->Key().contains(u'\t')) << node->Key().toStdString();
}

// The tree shows its keys and values in the data font of the options; the editor takes it, never
// bold.
TEST(DocumentTreeEditorTest, TheTreeTakesTheDataFontOfTheOptions)
{
  const QFont saved = DeverirOptions.GridFont;
  const auto restore = qScopeGuard([&saved] { DeverirOptions.GridFont = saved; });
  for (const QFont& font : {QFont(u"Serif"_s, 15), QFont(u"Monospace"_s, 8)}) {
    SCOPED_TRACE(font.family().toStdString());
    DeverirOptions.GridFont = font;
    TTreeViewVirtualNestedList list;
    list.resize(500, 300);
    list.show();
    const auto nodes = FillList(list, {{u"a"_s, u"one"_s}});
    const QFont scaled = ObtainScaledFontForPixelsPerInch(ControlPixelsPerInch(&list), font);
    EXPECT_EQ(list.font().family(), font.family());
    EXPECT_DOUBLE_EQ(list.font().pointSizeF(), scaled.pointSizeF());
    list.BeginEdit(list.DataRowOf(nodes[0]), tpKey);
    EXPECT_EQ(list.Editor()->font().family(), font.family());
    EXPECT_DOUBLE_EQ(list.Editor()->font().pointSizeF(), scaled.pointSizeF());
    EXPECT_FALSE(list.Editor()->font().bold());
  }
}

TEST(DocumentTreeDateTimeTest, ADateAndTimeValueOpensThePopOut)
{
  // A date and time node as a row's date column gives it, without an engine tree behind it.
  TTreeViewVirtualNestedList list;
  list.resize(500, 200);
  list.show();
  auto root = std::make_unique<TTreeViewVirtualNestedListDataNode>();
  const auto add = [&root](const QString& key, TCMDatasetValueType type, const QString& value) {
    auto* node = static_cast<TTreeViewVirtualNestedListDataNode*>(
      root->AddChildNode(std::make_unique<TTreeViewVirtualNestedListDataNode>()));
    node->SetKey(key);
    node->SetValueType(type);
    node->SetValue(value);
    return node;
  };
  TTreeViewVirtualNestedListDataNode* at = add(u"at"_s, DatasetValueTypeDateTime, u"2024-03-05 10:20:30"_s);
  TTreeViewVirtualNestedListDataNode* id = add(u"id"_s, DatasetValueTypeInt64, u"7"_s);
  list.SetRootNode(std::move(root));
  list.ReloadRows();
  ASSERT_TRUE(list.DataRowOf(at)->SupportExternalEdit());
  list.BeginEdit(list.DataRowOf(at), tpValue);
  EXPECT_TRUE(list.ExternalEditButton()->isVisible());
  list.ExternalEditButton()->click();
  auto* picker = list.findChild<TExEditorForm*>(u"TreeViewDateTimePicker"_s);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->MonthCalendar()->selectedDate(), QDate(2024, 3, 5));
  EXPECT_EQ(picker->DateTimePicker()->time(), QTime(10, 20, 30));
  picker->MonthCalendar()->setSelectedDate(QDate(2024, 3, 6));
  picker->btOKClick();
  // Written as typed text would be: the fraction always with three digits.
  EXPECT_EQ(at->Value(), u"2024-03-06 10:20:30.000"_s);
  EXPECT_TRUE(list.IsEditorModified());
  EXPECT_EQ(list.EditingRowInfo(), list.DataRowOf(at));
  // A text that is no date opens on today; Cancel changes nothing.
  list.Editor()->SetText(u"soon"_s);
  TExEditorForm* fresh = list.ShowExternalEditor();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->MonthCalendar()->selectedDate(), QDate::currentDate());
  fresh->btCancelClick();
  EXPECT_EQ(at->Value(), u"2024-03-06 10:20:30.000"_s);
  // Other values have no pop-out.
  list.BeginEdit(list.DataRowOf(id), tpValue);
  EXPECT_FALSE(list.ExternalEditButton()->isVisible());
  EXPECT_EQ(list.ShowExternalEditor(), nullptr);
}

// The editor panel on its own: loading a text is no change; Escape after changes puts the first
// text back, clears the change mark, reports one change and still hands the key on; Tab types
// nothing and reaches the list; the "..." button and a double click open the date-time pop-out
// only where the value takes one.
TEST(DocumentTreeEditorTest, TheEditorPanelKeepsItsFirstTextAndReportsChangesAndKeys)
{
  QWidget host;
  host.resize(300, 60);
  TTreeViewEditor editor(&host);
  int changes = 0;
  QList<int> keys;
  editor.OnEditorChange = [&changes](TTreeViewEditor*) { ++changes; };
  editor.OnEditorKeyDown = [&keys](TTreeViewEditor*, QKeyEvent* key) {
    keys.append(key->key());
    return key->key() == Qt::Key_Tab;
  };
  for (const bool external : {false, true}) {
    SCOPED_TRACE(external ? "a date and time value" : "a key");
    changes = 0;
    keys.clear();
    editor.PrepareShow(u"2024-03-05 10:20:30"_s, host.font(), external);
    editor.setGeometry(0, 0, 280, 30);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_FALSE(editor.Modified);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(editor.HighlightedText().isEmpty());
    TTreeViewMemo* memo = editor.Memo();
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End);
    QTest::keyClicks(memo, u"xy"_s);
    EXPECT_TRUE(editor.Modified);
    EXPECT_EQ(changes, 2);
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(memo->Text(), u"2024-03-05 10:20:30xy"_s);
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_EQ(memo->Text(), u"2024-03-05 10:20:30"_s);
    EXPECT_FALSE(editor.Modified);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(keys.mid(keys.size() - 2), (QList<int>{Qt::Key_Tab, Qt::Key_Escape}));
    memo->selectAll();
    EXPECT_EQ(editor.HighlightedText(), u"2024-03-05 10:20:30"_s);

    EXPECT_EQ(editor.ExternalEditButton()->isVisible(), external);
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
    auto* picker = editor.findChild<TExEditorForm*>(u"TreeViewDateTimePicker"_s);
    EXPECT_EQ(picker != nullptr, external);
    if (picker) {
      EXPECT_EQ(editor.PopOut(), picker);
      EXPECT_EQ(picker->MonthCalendar()->selectedDate(), QDate(2024, 3, 5));
      picker->btOKClick();
      EXPECT_EQ(memo->Text(), u"2024-03-05 10:20:30.000"_s);
      EXPECT_TRUE(editor.Modified);
      delete picker;
    }
    host.hide();
  }
}

} // namespace
