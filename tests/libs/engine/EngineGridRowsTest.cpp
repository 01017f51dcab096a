// The rows of a grid view inside the engine: added with one cell per column of the column's kind,
// removed inside one bracket that the pane hears once, moved, duplicated; copied as text and under
// a number, and pasted back from the number (values with tabs and line breaks kept whole) or from
// the text when the number is not one the engine handed out for those columns. Nothing happens for
// a service that does not use the view.
#include "store/EngineControls.h"
#include "cc_engine.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
namespace Engine {
namespace {

class TRowsPane : public TControlPane {
public:
  void Changed(TDeverirHandle) override {}
  void RowsChanged(TDeverirHandle view) override { Heard.push_back(view); }
  std::vector<TDeverirHandle> Heard;
};

// A grid of names (edits), ticks (Boolean column) and kinds (a combo box column whose value is a
// number), with rows that travel on the clipboard.
class EngineGridRows : public ::testing::Test {
protected:
  void SetUp() override
  {
    Root = CreateControlRoot(TControlKind::Panel, 0, {});
    View = AddControl(Root, TControlKind::GridView, {{TableProp::SupportCopyAndPasteRow, true}});
    Kinds = CreateControlRoot(TControlKind::ComboBox, 0, {{ComboProp::ValueType, int32_t(0)}});
    AddTableColumn(View, {{ControlProp::Description, u"Name"_s}});
    AddTableColumn(View, {{ControlProp::Description, u"Shown"_s}, {ColumnHeaderProp::DataType, int32_t(3)}});
    AddTableColumn(View, {{ControlProp::Description, u"Kind"_s},
                          {ColumnHeaderProp::AdditionalCellInfoControl, THandleRef{Kinds}}});
    RegisterControlPane(0, Root, Pane);
    Service = CreateControlService(0);
    ControlBeginUse(0, Service, View);
    for (const char* name : {"a", "b", "c"})
      SetRow(ControlRowAdd(0, Service, View, -1), {QString::fromLatin1(name), u"1"_s, u"7"_s});
    Pane->Heard.clear();
  }
  void TearDown() override
  {
    DeleteControlService(0, Service);
    DestroyControlTree(Root);
    DestroyControlTree(Kinds);
  }

  TObjectList Rows() const { return std::get<TObjectList>(*ReadControl(View, TableProp::Rows)); }
  static TObjectList Cells(TDeverirHandle row) { return std::get<TObjectList>(*ReadControl(row, TableRowProp::Cells)); }
  static void SetRow(TDeverirHandle row, const QStringList& values)
  {
    const TObjectList cells = Cells(row);
    WriteControl(cells[0], {{EditProp::Text, values[0]}});
    WriteControl(cells[1], {{CheckProp::Checked, values[1] == u"1"_s}});
    WriteControl(cells[2], {{ComboProp::IntValue, values[2].toLongLong()}});
  }
  QStringList Names() const
  {
    QStringList names;
    for (const TDeverirHandle row : Rows())
      names.append(std::get<QString>(*ReadControl(Cells(row)[0], EditProp::Text)));
    return names;
  }
  static TDeverirHandle Vector(const std::vector<int32_t>& items)
  {
    const TDeverirHandle vector = IntVectorCreate();
    for (const int32_t item : items)
      IntVectorAppend(vector, item);
    return vector;
  }
  QString CopiedText(const std::vector<int32_t>& rows) const
  {
    const TDeverirHandle vector = Vector(rows);
    char* text = nullptr;
    ControlObtainGridViewClipboardText(0, Service, View, vector, &text);
    IntVectorFree(vector);
    const QString copied = QString::fromUtf8(text ? text : "");
    FreeString(text);
    return copied;
  }

  TDeverirHandle Root = 0;
  TDeverirHandle View = 0;
  TDeverirHandle Kinds = 0;
  TDeverirHandle Service = 0;
  std::shared_ptr<TRowsPane> Pane = std::make_shared<TRowsPane>();
};

TEST_F(EngineGridRows, RowsAreAddedRemovedAndMovedOnlyForAServiceThatUsesTheView)
{
  // A new row has a cell of its column's kind for each column.
  const TDeverirHandle added = ControlRowAdd(0, Service, View, 1);
  ASSERT_NE(added, 0u);
  EXPECT_EQ(Rows().at(1), added);
  std::vector<TControlKind> kinds;
  for (const TDeverirHandle cell : Cells(added))
    kinds.push_back(ControlKindOf(cell));
  EXPECT_EQ(kinds, (std::vector{TControlKind::Edit, TControlKind::CheckBox, TControlKind::ComboBox}));
  EXPECT_EQ(Pane->Heard.size(), 1u);

  // Two removals in one bracket: the pane hears once, at its end.
  Pane->Heard.clear();
  ControlRowBeginRemove(0, Service, View);
  ControlRowRemove(0, Service, View, 3);
  ControlRowRemove(0, Service, View, 1);
  EXPECT_TRUE(Pane->Heard.empty());
  ControlRowEndRemove(0, Service, View);
  EXPECT_EQ(Pane->Heard.size(), 1u);
  EXPECT_EQ(Names(), (QStringList{u"a"_s, u"b"_s}));

  struct TCase {
    const char* What;
    bool Down;
    int32_t Index;
    QStringList Names;
  };
  const TCase moves[] = {
    {"the second up", false, 1, {u"b"_s, u"a"_s}},
    {"the first up changes nothing", false, 0, {u"b"_s, u"a"_s}},
    {"the last down changes nothing", true, 1, {u"b"_s, u"a"_s}},
    {"the first down", true, 0, {u"a"_s, u"b"_s}},
    {"an index past the rows changes nothing", true, 5, {u"a"_s, u"b"_s}},
  };
  for (const TCase& move : moves) {
    (move.Down ? ControlRowMoveDown : ControlRowMoveUp)(0, Service, View, move.Index);
    EXPECT_EQ(Names(), move.Names) << move.What;
  }

  // A service without the view in use changes nothing.
  const TDeverirHandle stranger = CreateControlService(0);
  EXPECT_EQ(ControlRowAdd(0, stranger, View, -1), 0u);
  ControlRowRemove(0, stranger, View, 0);
  EXPECT_EQ(Rows().size(), 2u);
  DeleteControlService(0, stranger);
}

TEST_F(EngineGridRows, CopiedRowsPasteBackWholeByNumberOrFromTheirText)
{
  SetRow(Rows()[1], {u"two\twords\nand a line"_s, u"0"_s, u"9"_s});
  EXPECT_EQ(CopiedText({0, 2}), u"a\t1\t7\r\nc\t1\t7\r\n"_s);

  char* name = nullptr;
  ControlObtainGridViewClipboardHandleName(0, Service, View, &name);
  EXPECT_STREQ(name, GridRowsClipboardFormat);
  FreeString(name);

  const TDeverirHandle second = Vector({1});
  int32_t id = -1;
  ASSERT_TRUE(ControlObtainGridViewClipboardInternalData(0, Service, View, second, &id));
  EXPECT_GT(id, 0);
  IntVectorFree(second);

  struct TCase {
    const char* What;
    int32_t ID;
    QByteArray Text;
    QString Name;
    bool Checked;
  };
  const TCase pastes[] = {
    // The kept values, with their tab and line break, whatever the text says.
    {"by its number", id, "ignored\t0\t1\r\n", u"two\twords\nand a line"_s, false},
    {"a number never handed out reads the text", id + 1000, "typed\t1\t3\r\n", u"typed"_s, true},
    {"none reads the text", -1, "x\t0\t2\n", u"x"_s, false},
  };
  for (const TCase& paste : pastes) {
    Pane->Heard.clear();
    EXPECT_TRUE(ControlInsertIntoGridViewFromClipboard(0, Service, View, 0, paste.Text.constData(), paste.ID))
      << paste.What;
    const TObjectList cells = Cells(Rows().front());
    EXPECT_EQ(std::get<QString>(*ReadControl(cells[0], EditProp::Text)), paste.Name) << paste.What;
    EXPECT_EQ(std::get<bool>(*ReadControl(cells[1], CheckProp::Checked)), paste.Checked) << paste.What;
    EXPECT_EQ(Pane->Heard.size(), 1u) << paste.What;
  }
  EXPECT_EQ(Names().mid(3), (QStringList{u"a"_s, u"two\twords\nand a line"_s, u"c"_s}));

  // Pasted over rows: two lines over the last row go on into a new row at the end.
  const qsizetype before = qsizetype(Rows().size());
  const TDeverirHandle last = Vector({int32_t(before - 1)});
  EXPECT_TRUE(ControlUpdateGridViewFromClipboard(0, Service, View, last, "p\t1\t1\r\nq\t1\t1\r\n", -1));
  IntVectorFree(last);
  EXPECT_EQ(Names().mid(before - 1), (QStringList{u"p"_s, u"q"_s}));

  // Rows that do not travel have no format name; nothing pasted is no paste.
  WriteControl(View, {{TableProp::SupportCopyAndPasteRow, false}});
  ControlObtainGridViewClipboardHandleName(0, Service, View, &name);
  EXPECT_STREQ(name, "");
  FreeString(name);
  EXPECT_FALSE(ControlInsertIntoGridViewFromClipboard(0, Service, View, 0, "", -1));
}

TEST_F(EngineGridRows, DuplicatesFollowTheLastRowCopied)
{
  const TDeverirHandle rows = Vector({0, 1});
  ControlDuplicateGridViewRows(0, Service, View, rows, 0);
  IntVectorFree(rows);
  EXPECT_EQ(Names(), (QStringList{u"a"_s, u"b"_s, u"a"_s, u"b"_s, u"c"_s}));
  EXPECT_EQ(Pane->Heard.size(), 1u);
}

} // namespace
} // namespace Engine
