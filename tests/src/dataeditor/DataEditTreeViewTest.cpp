// The data tab's tree view over rows holding JSON documents: offered only when documents are
// there, the record's columns and documents as lines, edits written into the row's cached edits
// (counted by the pending bar, applied to the database, read back by its JSON functions), a
// refused value kept and opened again, expanded paths carried to the next record, find and
// replace, the menus by line, and pictures in both themes.
#include "DataEditFixture.h"

#include "dataeditor/CachedUpdatesBar.h"
#include "support/ImageChecks.h"
#include "support/ThemePictures.h"
#include "widgets/DocumentTree.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class DataEditTreeViewTest : public DataEditFixture {
protected:
  void SetUp() override
  {
    FThreads = std::make_unique<TDeverirThreadCenter>();
    DeverirThreadCenter = FThreads.get();
    FCenter = std::make_unique<TCONotificationCenter>(FFacade.Handle());
    CONotificationCenter = FCenter.get();
    MakeDatabase();
    Exec("CREATE TABLE docs (id INTEGER PRIMARY KEY, doc TEXT, note TEXT)");
    Exec("INSERT INTO docs VALUES (1, ?, 'one')",
         {uR"({"name":"Ann","n":5,"tags":["red","green"],"inner":{"ok":true,"x.y key":"dotted"}})"_s});
    Exec("INSERT INTO docs VALUES (2, ?, 'two')", {uR"({"name":"Bob","inner":{"ok":false}})"_s});
    OpenTable(u"docs"_s);
    ShowFrame();
    FFrame->CreateViewControls = true;
    FFrame->UpdatePageRecordViewControls();
    FFrame->SetViewMode(vmTree);
    ASSERT_EQ(FFrame->ViewMode(), vmTree);
  }

  TTreeViewVirtualNestedList* Tree() const { return FFrame->TreeView(); }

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
    const bool found = Tree()->FindText(QString::fromUtf8(c.Text), true, true, c.MatchCase);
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
  ASSERT_TRUE(Tree()->FindText(u"green"_s, true, true, false));
  const auto* first = Tree()->CurrentFoundRowInfo();
  EXPECT_TRUE(Tree()->FindText(u"green"_s, true, false, false));
  EXPECT_EQ(Tree()->CurrentFoundRowInfo(), first);
  // Replace all: every place that matches counts; the columns' names stay.
  const QPair<int, int> counts = Tree()->ReplaceText(u"o"_s, u"0"_s, true, true);
  EXPECT_EQ(counts, qMakePair(5, 3)); // keys doc, ok, note; values dotted, one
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
  Tree()->FillTypeMenu(&types, NodeAt(u"doc.inner.ok"_s));
  QStringList checked;
  for (const QAction* action : types.actions())
    if (action->isChecked())
      checked << action->text();
  EXPECT_EQ(checked, QStringList{u"Boolean"_s});
  // Copying a document gives its JSON text.
  EXPECT_EQ(Tree()->NodeText(NodeAt(u"doc.inner"_s)), uR"({"ok":true,"x.y key":"dotted"})"_s);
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

} // namespace
