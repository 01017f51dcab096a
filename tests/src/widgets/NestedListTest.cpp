// The nested list of the builders: its tree, the rows it rebuilds, selection by mouse and keys,
// moving and deleting the selected nodes, and the selection it keeps across rebuilds.
#include "widgets/NestedList.h"

#include "core/DeverirOptions.h"
#include "theme/ThemePalette.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class TNamedNode : public TNestedListDataNode {
public:
  explicit TNamedNode(QString name = {}) : Name(std::move(name)) {}
  QString Name;
};

QString NameOf(const TNestedListDataNode* node) { return static_cast<const TNamedNode*>(node)->Name; }

// A row of a fixed height per node; the placeholder row has no node.
class TNamedRow : public TNestedListRow {
public:
  using TNestedListRow::TNestedListRow;
  bool Deletable = true;
  bool CanDeleteRow() const override { return Deletable; }
  void UpdateUIControls() override { resize(width(), DataNode ? 20 : 30); }
};

// One row per node, depth first; a hint row when there is nothing to show.
class TNamedList : public TNestedList {
public:
  TNamedList() { InitRootNode(); }
  int RowsMade = 0;
  QStringList Undeletable;

protected:
  std::unique_ptr<TNestedListDataNode> CreateRootNode() override { return std::make_unique<TNamedNode>(); }
  void AddRowsForNode(TNestedListDataNode* dataNode) override
  {
    auto* row = new TNamedRow(this);
    row->Deletable = !Undeletable.contains(NameOf(dataNode));
    AppendRow(row, dataNode, 1);
    ++RowsMade;
    for (int i = 0; i < dataNode->ChildNodesCount(); ++i)
      AddRowsForNode(dataNode->GetChildNodeAtIndex(i));
  }
  void AddPlaceholderRows() override
  {
    if (RootNode()->ChildNodesCount() == 0)
      AppendRow(new TNamedRow(this), nullptr, 0);
  }
};

// Builds children of parent from a text such as "a g(b c) e": names, a group's children in
// brackets.
void Fill(TNestedListDataNode* parent, const QString& text, qsizetype& at)
{
  TNestedListDataNode* last = nullptr;
  while (at < text.size()) {
    const QChar c = text[at];
    if (c == u')') {
      ++at;
      return;
    }
    if (c == u'(') {
      Fill(last, text, ++at);
      continue;
    }
    if (c == u' ') {
      ++at;
      continue;
    }
    qsizetype end = at;
    while (end < text.size() && text[end].isLetterOrNumber())
      ++end;
    last = parent->AddChildNode(std::make_unique<TNamedNode>(text.mid(at, end - at)));
    at = end;
  }
}

// The tree back as such a text.
QString TreeText(const TNestedListDataNode* node)
{
  QStringList parts;
  for (int i = 0; i < node->ChildNodesCount(); ++i) {
    const TNestedListDataNode* child = node->GetChildNodeAtIndex(i);
    EXPECT_EQ(child->ParentNode(), node);
    EXPECT_EQ(child->NodeIndex(), i);
    parts << NameOf(child) + (child->ChildNodesCount() ? u"("_s + TreeText(child) + u")"_s : QString());
  }
  return parts.join(u' ');
}

class NestedListTest : public testing::Test {
protected:
  void Load(const QString& tree)
  {
    FList.ReplaceRootNode();
    qsizetype at = 0;
    Fill(FList.RootNode(), tree, at);
    FList.DrawFromDataNode(nullptr);
  }
  TNestedListRow* Row(const QString& name) const
  {
    for (TNestedListRow* row : FList.DisplayRows())
      if (row->DataNode && NameOf(row->DataNode) == name)
        return row;
    ADD_FAILURE() << "no row " << name.toStdString();
    return nullptr;
  }
  void Select(const QString& names)
  {
    QList<TNestedListRow*> rows;
    for (const QString& name : names.split(u' ', Qt::SkipEmptyParts))
      rows << Row(name);
    FList.SelectRows(rows);
  }
  QString Selected() const
  {
    QStringList names;
    for (const int index : FList.SelectedRowIndexes())
      names << NameOf(FList.DisplayRows()[index]->DataNode);
    return names.join(u' ');
  }
  void Click(const QString& name, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
  {
    FList.HandleRowMouseDown(Row(name), button, modifiers);
  }
  bool Key(int key, Qt::KeyboardModifiers modifiers = {})
  {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return FList.HandleKeyDown(&event);
  }

  TNamedList FList;
};

TEST_F(NestedListTest, NodesKeepTheirParentAndPlaceThroughEveryChange)
{
  Load(u"a g(b h(c)) e"_s);
  TNestedListDataNode* root = FList.RootNode();
  TNestedListDataNode* g = root->GetChildNodeAtIndex(1);
  TNestedListDataNode* h = g->GetChildNodeAtIndex(1);
  TNestedListDataNode* c = h->GetChildNodeAtIndex(0);
  EXPECT_EQ(c->CurrentLevel(), 3);
  EXPECT_EQ(c->RootNode(), root);
  EXPECT_EQ(c->ObtainParentNodeUnderRoot(), g);
  EXPECT_EQ(g->ObtainParentNodeUnderRoot(), g);
  EXPECT_EQ(root->ObtainParentNodeUnderRoot(), nullptr);
  EXPECT_TRUE(c->IsUnderNode(g));
  EXPECT_FALSE(g->IsUnderNode(g));
  EXPECT_EQ(root->GetChildNodeAtIndex(3), nullptr);
  EXPECT_EQ(root->GetChildNodeAtIndex(-1), nullptr);
  QList<TNestedListDataNode*> all;
  root->ObtainAllChildNodes(all);
  QStringList names;
  for (const TNestedListDataNode* node : all)
    names << NameOf(node);
  EXPECT_EQ(names.join(u' '), u"a g b h c e"_s);

  // The children of a group take its place, ahead of it, in their order.
  g->ShiftChildNodesToParent();
  EXPECT_EQ(TreeText(root), u"a b h(c) g e"_s);
  // A removed node is handed back; it is nobody's child any more.
  std::unique_ptr<TNestedListDataNode> taken = root->RemoveChildNode(g);
  ASSERT_TRUE(taken);
  EXPECT_EQ(root->RemoveChildNode(g), nullptr);
  EXPECT_EQ(TreeText(root), u"a b h(c) e"_s);
  root->InsertChildNodeAtIndex(std::move(taken), 99);
  EXPECT_EQ(TreeText(root), u"a b h(c) e g"_s);
  root->ShiftChildNodesToParent(); // the root has no parent: nothing happens
  EXPECT_EQ(TreeText(root), u"a b h(c) e g"_s);
}

TEST_F(NestedListTest, ARebuildKeepsTheRowsAboveTheChangeAndMakesTheRest)
{
  Load(QString());
  // An empty tree shows the placeholder row between the paddings.
  ASSERT_EQ(FList.DisplayRows().size(), 1);
  EXPECT_EQ(FList.ContentHeight(), ScaleValue(&FList, 20) + 30);

  Load(u"a b(c) d(e f) g"_s);
  const QList<TNestedListRow*> before = FList.DisplayRows();
  ASSERT_EQ(before.size(), 7);
  FList.RowsMade = 0;
  TNestedListDataNode* d = FList.RootNode()->GetChildNodeAtIndex(2);
  d->AddChildNode(std::make_unique<TNamedNode>(u"x"_s));
  FList.DrawFromDataNode(d->GetChildNodeAtIndex(0));
  const QList<TNestedListRow*>& after = FList.DisplayRows();
  ASSERT_EQ(after.size(), 8);
  // a, b and c keep their row controls; d's rows on are new.
  EXPECT_EQ(after.mid(0, 3), before.mid(0, 3));
  EXPECT_EQ(FList.RowsMade, 5); // d, e, f, x and g
  int y = ScaleValue(&FList, 10);
  for (int i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i]->RowIndex, i);
    EXPECT_EQ(after[i]->y(), y) << i;
    EXPECT_EQ(after[i]->width(), FList.ContentPanel()->width());
    y += after[i]->height();
  }
  EXPECT_EQ(FList.ContentHeight(), y + ScaleValue(&FList, 10));
  EXPECT_EQ(FList.RowAtPoint(QPoint(0, after[3]->y() + 1)), after[3]);
  EXPECT_EQ(FList.RowAtPoint(QPoint(0, y + 1)), nullptr);
  EXPECT_EQ(FList.RowAtPoint(QPoint(0, 0)), nullptr);
}

TEST_F(NestedListTest, TheMouseSelectsRowsAsAListDoes)
{
  struct Step {
    const char* Row;
    Qt::KeyboardModifiers Modifiers;
    Qt::MouseButton Button;
    const char* Selected;
  };
  const Qt::KeyboardModifiers none, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
  const std::vector<std::vector<Step>> cases = {
    // Ctrl toggles a row; Shift then spans from the row clicked last with Ctrl.
    {{"a", none, Qt::LeftButton, "a"},
     {"c", ctrl, Qt::LeftButton, "a c"},
     {"a", ctrl, Qt::LeftButton, "c"},
     {"e", shift, Qt::LeftButton, "a b c d e"}},
    // Ctrl and Shift together add the span to what was selected.
    {{"a", none, Qt::LeftButton, "a"},
     {"c", ctrl, Qt::LeftButton, "a c"},
     {"e", ctrl | shift, Qt::LeftButton, "a c d e"}},
    // A right click in the selection keeps it; on another row it selects that row alone.
    {{"b", none, Qt::LeftButton, "b"},
     {"d", shift, Qt::LeftButton, "b c d"},
     {"c", none, Qt::RightButton, "b c d"},
     {"e", none, Qt::RightButton, "e"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    Load(u"a b c d e"_s);
    for (const Step& step : cases[i]) {
      Click(QString::fromLatin1(step.Row), step.Modifiers, step.Button);
      EXPECT_EQ(Selected(), QString::fromLatin1(step.Selected)) << "case " << i << ", row " << step.Row;
    }
  }

  // Without multiple selection every click selects one row.
  FList.SetAllowMultiSelect(false);
  Load(u"a b c"_s);
  Click(u"a"_s);
  Click(u"c"_s, shift);
  EXPECT_EQ(Selected(), u"c"_s);
}

TEST_F(NestedListTest, KeysWalkTheRowsAndExtendWithShift)
{
  Load(u"a b c"_s);
  EXPECT_FALSE(Key(Qt::Key_Down)); // nothing chosen yet
  EXPECT_TRUE(Key(Qt::Key_End));
  EXPECT_EQ(Selected(), u"c"_s);
  EXPECT_FALSE(Key(Qt::Key_Down));
  EXPECT_EQ(Selected(), u"c"_s);
  EXPECT_TRUE(Key(Qt::Key_Up, Qt::ShiftModifier));
  EXPECT_EQ(Selected(), u"b c"_s);
  EXPECT_TRUE(Key(Qt::Key_Home));
  EXPECT_EQ(Selected(), u"a"_s);
  EXPECT_FALSE(Key(Qt::Key_Up));
  // Ctrl with an arrow still moves the current row; the builders move nodes with it.
  EXPECT_TRUE(Key(Qt::Key_Down, Qt::ControlModifier));
  EXPECT_EQ(Selected(), u"b"_s);
  EXPECT_TRUE(Key(Qt::Key_A, Qt::ControlModifier));
  EXPECT_EQ(Selected(), u"a b c"_s);
  EXPECT_FALSE(Key(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier));
  EXPECT_FALSE(Key(Qt::Key_A));
}

TEST_F(NestedListTest, SelectedNodesMoveAmongSiblingsAndOutOfGroups)
{
  struct Case {
    const char* Tree;
    const char* Selected;
    bool Up;
    const char* Moved;
  };
  const Case cases[] = {
    {"a b c", "b", true, "b a c"},
    {"a b c", "b", false, "a c b"},
    {"a b c", "a", true, "a b c"},           // the first stays first
    {"a b c", "c", false, "a b c"},          // the last stays last
    {"a b c", "b c", true, "b c a"},         // neighbours move together
    {"a g(b c) e", "b", true, "a b g(c) e"}, // out of the group, before it
    {"a g(b c) e", "c", false, "a g(b) c e"},
    {"a g(b c) e", "e", true, "a e g(b c)"},      // past a group, not into it
    {"a g(b c) e", "g b c", false, "a e g(b c)"}, // a group moves with its children
    {"a g(b h(c)) e", "c", true, "a g(b c h) e"}, // one level out at a time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Tree) + " / " + c.Selected);
    Load(QString::fromLatin1(c.Tree));
    Select(QString::fromLatin1(c.Selected));
    FList.ClearNestedListChanged();
    FList.MoveSelectedNodes(c.Up);
    EXPECT_EQ(TreeText(FList.RootNode()), QString::fromLatin1(c.Moved));
    // The same nodes stay selected, wherever their rows went.
    QStringList selected = Selected().split(u' ');
    QStringList expected = QString::fromLatin1(c.Selected).split(u' ');
    selected.sort();
    expected.sort();
    EXPECT_EQ(selected, expected);
    EXPECT_TRUE(FList.IsNestedListChanged());
  }
}

TEST_F(NestedListTest, DeletingKeepsOrDropsChildrenAndSelectsTheNextRow)
{
  struct Case {
    const char* Tree;
    const char* Selected;
    const char* MouseDown; // the row clicked last
    bool WithChildren;
    const char* Left;
    const char* SelectedAfter;
  };
  const Case cases[] = {
    {"a g(b c) e", "g", "g", false, "a b c e", "b"},
    {"a g(b c) e", "g", "g", true, "a e", "e"},
    {"a g(b c) e", "b g", "g", false, "a c e", "c"},
    {"a b c", "b c", "c", true, "a", "a"}, // past the end: the new last row
    {"a b c", "a", "a", true, "b c", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Tree) + " / " + c.Selected);
    Load(QString::fromLatin1(c.Tree));
    Click(QString::fromLatin1(c.MouseDown));
    Select(QString::fromLatin1(c.Selected));
    FList.DeleteSelectedRows(c.WithChildren);
    EXPECT_EQ(TreeText(FList.RootNode()), QString::fromLatin1(c.Left));
    EXPECT_EQ(Selected(), QString::fromLatin1(c.SelectedAfter));
    EXPECT_TRUE(FList.IsNestedListChanged());
  }

  // Rows that may not go stay, and with nothing to delete nothing changes.
  FList.Undeletable = {u"b"_s};
  Load(u"a b c"_s);
  FList.ClearNestedListChanged();
  Select(u"b"_s);
  FList.DeleteSelectedRows(true);
  EXPECT_EQ(TreeText(FList.RootNode()), u"a b c"_s);
  EXPECT_FALSE(FList.IsNestedListChanged());
  Select(u"a b"_s);
  FList.DeleteSelectedRows(true);
  EXPECT_EQ(TreeText(FList.RootNode()), u"b c"_s);

  // The last row gone leaves the placeholder, selected as the only row.
  FList.Undeletable.clear();
  Load(u"a"_s);
  Select(u"a"_s);
  FList.DeleteSelectedRows(true);
  EXPECT_TRUE(FList.IsEmpty());
  EXPECT_EQ(FList.DisplayRows().size(), 1);
}

TEST_F(NestedListTest, RowsAndTheSelectionTakeTheColoursOfTheTheme)
{
  const TDeverirTheme saved = DeverirOptions.DeverirTheme;
  const QString folder = QCoreApplication::applicationDirPath() + u"/../test-output/filtersort"_s;
  ASSERT_TRUE(QDir().mkpath(folder));
  QColor selectedIn[2];
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    TNamedList list;
    list.ApplyTheme();
    DeverirOptions.DeverirTheme = saved;
    EXPECT_EQ(list.DarkTheme(), dark);
    const QColor back = dark ? QColor(40, 40, 40) : ThemeQColor(TThemeColor::Window, themeWindows);
    EXPECT_EQ(list.BackgroundColor(), back);
    EXPECT_EQ(list.FontColor(), dark ? QColor(240, 240, 240) : ThemeQColor(TThemeColor::Text, themeWindows));
    if (dark) {
      EXPECT_EQ(list.DisableColor(), QColor(128, 128, 128));
    }

    qsizetype at = 0;
    Fill(list.RootNode(), u"a b"_s, at);
    list.resize(200, 120);
    list.DrawFromDataNode(nullptr);
    list.SelectRows({list.DisplayRows()[1]});
    const QImage picture = list.ContentPanel()->grab().toImage();
    picture.save(folder + (dark ? u"/nested-list-dark.png"_s : u"/nested-list-light.png"_s));
    const auto colourAt = [&](const TNestedListRow* row) {
      return QColor(picture.pixel(row->geometry().center() * picture.devicePixelRatio()));
    };
    EXPECT_EQ(colourAt(list.DisplayRows()[0]), back);
    selectedIn[dark] = colourAt(list.DisplayRows()[1]);
    EXPECT_NE(selectedIn[dark], back);
    // Without the focus, the dark theme's inactive grey.
    if (dark) {
      EXPECT_EQ(selectedIn[dark], QColor(68, 68, 68));
    }
  }
  EXPECT_NE(selectedIn[0], selectedIn[1]);
}

} // namespace
