// The grid view of a control frame over a grid of the test's own and the real engine: columns'
// choices fetched before the rows show, the node's buttons in the order it names them; rows added,
// inserted, cancelled, deleted and moved with the engine's rows following and each report made
// once; edits written into their cells at once (numbers with "." in any locale, long texts whole)
// and a cancel sending the old values; a refreshed cell read into its own row only; rows copied and
// pasted through the clipboard with the engine's 4-byte number, a shorter block counting as none.
#include "controls/ControlFrame.h"
#include "controls/ControlGridView.h"
#include "core/FormIdentities.h"
#include "widgets/ExEditor.h"

#include "store/EngineControls.h"

#include "support/FacadeContext.h"
#include "support/LocaleFixture.h"
#include "support/Waiting.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCalendarWidget>
#include <QTimeEdit>
#include <QClipboard>
#include <QMimeData>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class TGridPane : public Engine::TControlPane {
public:
  void Changed(TDeverirHandle node) override { ChangedNodes.push_back(node); }
  std::vector<std::pair<QString, int64_t>> Choices(TDeverirHandle) override
  {
    return {{u"Ten"_s, 10}, {u"Twenty"_s, 20}};
  }
  void RowFocusChanged(TDeverirHandle, int32_t row) override { Focused.push_back(row); }
  void RowsChanged(TDeverirHandle) override { ++RowsChangedCount; }
  std::vector<TDeverirHandle> ChangedNodes;
  std::vector<int32_t> Focused;
  int RowsChangedCount = 0;
};

// Names (edits), amounts (numbers), kinds (combo boxes whose value is a number, the column's
// choices from a node of its own) and ticks, with three rows that travel on the clipboard.
class ControlGridView : public ::testing::Test {
protected:
  void SetUp() override
  {
    using namespace Engine;
    ASSERT_TRUE(FFacade.IsOpen());
    Root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
    View = AddControl(Root, TControlKind::GridView,
                      {{ControlProp::Description, u"Series"_s},
                       {TableProp::IncludeButtons, TIntList{3, 0, 3}},
                       {TableProp::SupportCopyAndPasteRow, true}});
    Kinds = CreateControlRoot(TControlKind::ComboBox, 0, {{ComboProp::NeedFetch, true}});
    RegisterControlPane(0, Kinds, Pane);
    AddTableColumn(View, {{ControlProp::Description, u"Name"_s}});
    AddTableColumn(View, {{ControlProp::Description, u"Amount"_s}, {ColumnHeaderProp::DataType, int32_t(1)}});
    AddTableColumn(View, {{ControlProp::Description, u"Kind"_s}, {ColumnHeaderProp::DataType, int32_t(0)},
                          {ColumnHeaderProp::AdditionalCellInfoControl, THandleRef{Kinds}}});
    AddTableColumn(View, {{ControlProp::Description, u"Shown"_s}, {ColumnHeaderProp::DataType, int32_t(3)}});
    AddTableColumn(View, {{ControlProp::Description, u"When"_s}, {ColumnHeaderProp::DataType, int32_t(4)}});
    const struct {
      QString Name;
      QString Amount;
      int64_t Kind;
    } rows[] = {{u"a"_s, u"1.5"_s, 10}, {u"b"_s, u"2"_s, 3}, {u"c"_s, u"-0.25"_s, 20}};
    for (const auto& row : rows) {
      const TDeverirHandle node = AddTableRow(View);
      AddTableCell(node, TControlKind::Edit, {{EditProp::Text, row.Name}});
      AddTableCell(node, TControlKind::Edit, {{EditProp::Text, row.Amount}});
      AddTableCell(node, TControlKind::ComboBox, {{ComboProp::ValueType, int32_t(0)}, {ComboProp::IntValue, row.Kind}});
      AddTableCell(node, TControlKind::CheckBox, {{CheckProp::Checked, true}});
      AddTableCell(node, TControlKind::Edit, {{EditProp::Text, u"2024-03-07 21:05:00"_s}});
    }
    RegisterControlPane(0, Root, Pane);
    Frame = std::make_unique<TControlFrame>();
    Frame->ParentFormID = FFormID;
    Frame->resize(500, 500);
    Frame->prepareShow(Root);
    Grid = qobject_cast<TControlGridView*>(Frame->findControl(View));
    ASSERT_TRUE(Grid);
    ASSERT_TRUE(ServeMainThreadUntil([this] { return Grid->PendingFetches() == 0 && Grid->Records()->rowCount() == 3; }));
    Tester = std::make_unique<QAbstractItemModelTester>(Grid->Records(),
                                                        QAbstractItemModelTester::FailureReportingMode::Warning);
  }
  void TearDown() override
  {
    Tester.reset();
    Frame.reset();
    Engine::RegisterControlPane(0, Root, nullptr);
    Engine::RegisterControlPane(0, Kinds, nullptr);
    Engine::DestroyControlTree(Root);
    Engine::DestroyControlTree(Kinds);
    RemoveFormID(FFormID);
  }

  Engine::TObjectList Rows() const { return std::get<Engine::TObjectList>(*Engine::ReadControl(View, Engine::TableProp::Rows)); }
  static TDeverirHandle CellOf(TDeverirHandle row, int column)
  {
    return std::get<Engine::TObjectList>(*Engine::ReadControl(row, Engine::TableRowProp::Cells)).at(size_t(column));
  }
  QString NodeText(int row, int column) const
  {
    return std::get<QString>(*Engine::ReadControl(CellOf(Rows().at(size_t(row)), column), Engine::EditProp::Text));
  }
  QStringList Column(int column) const
  {
    QStringList texts;
    for (int row = 0; row < Grid->Records()->rowCount(); ++row)
      texts.append(Grid->Records()->FieldText(row, column));
    return texts;
  }
  QStringList NodeNames() const
  {
    QStringList names;
    for (int row = 0; row < int(Rows().size()); ++row)
      names.append(NodeText(row, 0));
    return names;
  }
  void SelectRows(std::initializer_list<int> rows) const
  {
    Grid->Grid()->clearSelection();
    for (const int row : rows)
      Grid->Grid()->selectionModel()->select(Grid->Records()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  TFacadeContext FFacade;
  const uint32_t FFormID = RegisterNewFormID();
  TDeverirHandle Root = 0;
  TDeverirHandle View = 0;
  TDeverirHandle Kinds = 0;
  std::shared_ptr<TGridPane> Pane = std::make_shared<TGridPane>();
  std::unique_ptr<TControlFrame> Frame;
  TControlGridView* Grid = nullptr;
  std::unique_ptr<QAbstractItemModelTester> Tester;
};

TEST_F(ControlGridView, ShowsItsRowsWithTheColumnsChoicesAndTheButtonsTheNodeNames)
{
  ASSERT_EQ(Grid->PendingFetches(), 0);
  EXPECT_TRUE(Grid->Grid()->isEnabled());
  EXPECT_EQ(Column(0), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
  EXPECT_EQ(Column(1), (QStringList{u"1.5"_s, u"2"_s, u"-0.25"_s}));
  // A number's choice by its value: 3 is none of the column's.
  EXPECT_EQ(Column(2), (QStringList{u"Ten"_s, QString(), u"Twenty"_s}));
  EXPECT_EQ(Grid->Records()->index(0, 3).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
  EXPECT_EQ(Grid->DescriptionLabel()->text(), u"Series"_s);
  // Move down and add, in the order first named; a repeat counts once.
  ASSERT_EQ(Grid->Buttons().size(), 2);
  EXPECT_EQ(Grid->Buttons().at(0)->objectName(), u"BB2_DOWN"_s);
  EXPECT_EQ(Grid->Buttons().at(1)->objectName(), u"BB2_ADD"_s);
  EXPECT_FALSE(Grid->ButtonPanel()->isHidden());
  // The view, its 5 headers, 3 rows and 15 cells and the root are in use, once each.
  EXPECT_EQ(Engine::ControlUseCount(Frame->ControlService()), 1 + 1 + 5 + 3 + 15);
}

TEST_F(ControlGridView, RowsAddedInsertedCancelledDeletedAndMovedReachTheEngine)
{
  TControlGridModel& records = *Grid->Records();
  Grid->Grid()->setCurrentIndex(records.index(1, 0));
  Pane->Focused.clear();
  Grid->Add();
  ASSERT_EQ(Rows().size(), 4u);
  EXPECT_EQ(records.Record(3).Status, RowStatusInserted);
  EXPECT_EQ(records.Record(3).Row->CCHandle(), Rows().at(3));
  EXPECT_EQ(Pane->Focused, (std::vector<int32_t>{3}));
  // Cancelling the added row takes it away again.
  Grid->Cancel();
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(records.rowCount(), 3);

  Grid->Grid()->setCurrentIndex(records.index(1, 0));
  Grid->Insert();
  ASSERT_EQ(Rows().size(), 4u);
  EXPECT_EQ(records.Record(1).Row->CCHandle(), Rows().at(1));
  records.setData(records.index(1, 0), u"new"_s, Qt::EditRole);
  EXPECT_EQ(NodeNames(), (QStringList{u"a"_s, u"new"_s, u"b"_s, u"c"_s}));
  // Posting keeps it.
  Grid->Post();
  EXPECT_EQ(records.Record(1).Status, RowStatusUnchanged);

  // Rows 0 and 2 selected: both go, the engine's rows with them.
  SelectRows({0, 2});
  Grid->Delete();
  EXPECT_EQ(NodeNames(), (QStringList{u"new"_s, u"c"_s}));
  EXPECT_EQ(Column(0), NodeNames());

  struct TCase {
    const char* What;
    int Row;
    int Direction;
    QStringList Names;
  };
  const TCase moves[] = {
    {"the first down", 0, +1, {u"c"_s, u"new"_s}},
    {"the last down changes nothing", 1, +1, {u"c"_s, u"new"_s}},
    {"the first up changes nothing", 0, -1, {u"c"_s, u"new"_s}},
    {"the last up", 1, -1, {u"new"_s, u"c"_s}},
  };
  for (const TCase& move : moves) {
    Grid->Grid()->setCurrentIndex(records.index(move.Row, 0));
    Grid->MoveRow(move.Direction);
    EXPECT_EQ(NodeNames(), move.Names) << move.What;
    EXPECT_EQ(Column(0), move.Names) << move.What;
  }
}

TEST_F(ControlGridView, EditsReachTheirCellsAtOnceAndACancelSendsTheOldValues)
{
  const TLocaleScope german(QLocale(QLocale::German, QLocale::Germany));
  TControlGridModel& records = *Grid->Records();
  Grid->Grid()->setCurrentIndex(records.index(0, 0));
  const QString longText(300, u'x');
  struct TCase {
    const char* What;
    int Column;
    QString Typed;
    bool Taken;
    QString Shown;
  };
  const TCase edits[] = {
    {"a number with a point", 1, u"2.75"_s, true, u"2.75"_s},
    {"a comma is no decimal point", 1, u"3,5"_s, false, u"2.75"_s},
    {"a text of 300 characters stays whole", 0, longText, true, longText},
    {"a date and time in another form is refused", 4, u"07.03.2024 21:05"_s, false, u"2024-03-07 21:05:00"_s},
  };
  for (const TCase& edit : edits) {
    const size_t before = Pane->ChangedNodes.size();
    EXPECT_EQ(records.setData(records.index(0, edit.Column), edit.Typed, Qt::EditRole), edit.Taken) << edit.What;
    EXPECT_EQ(records.FieldText(0, edit.Column), edit.Shown) << edit.What;
    EXPECT_EQ(NodeText(0, edit.Column), edit.Shown) << edit.What;
    EXPECT_EQ(Pane->ChangedNodes.size(), before + (edit.Taken ? 1 : 0)) << edit.What;
  }
  EXPECT_EQ(records.Record(0).Status, RowStatusModified);
  // A cancel puts every field back and sends each cell with its old value.
  const size_t before = Pane->ChangedNodes.size();
  Grid->Cancel();
  EXPECT_EQ(NodeText(0, 0), u"a"_s);
  EXPECT_EQ(NodeText(0, 1), u"1.5"_s);
  EXPECT_EQ(Pane->ChangedNodes.size(), before + 5);
  EXPECT_EQ(records.Record(0).Status, RowStatusUnchanged);

  // A date and time cell: its ISO text in any locale, and the pop-out editor starting from it; what
  // the editor writes reaches the cell, a midnight included.
  EXPECT_EQ(records.FieldText(1, 4), u"2024-03-07 21:05:00"_s);
  TExEditorForm* editor = Grid->OpenDateEditor(records.index(1, 4));
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->MonthCalendar()->selectedDate(), QDate(2024, 3, 7));
  EXPECT_EQ(editor->DateTimePicker()->time(), QTime(21, 5));
  QString error;
  EXPECT_TRUE(editor->EditField()->SetAsString(u"2025-01-02"_s, error));
  EXPECT_EQ(NodeText(1, 4), u"2025-01-02 00:00:00"_s);
  EXPECT_FALSE(editor->EditField()->SetAsString(u"02.01.2025"_s, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(NodeText(1, 4), u"2025-01-02 00:00:00"_s);
  delete editor;

  // A refreshed cell of another row is read into that row, never into the current one.
  Engine::WriteControl(CellOf(Rows().at(2), 0), {{Engine::EditProp::Text, u"renamed"_s}});
  Frame->RefreshControl(CellOf(Rows().at(2), 0), Grid, true, true);
  EXPECT_EQ(Column(0), (QStringList{u"a"_s, u"b"_s, u"renamed"_s}));
}

TEST_F(ControlGridView, RowsTravelThroughTheClipboardWithTheEnginesFourByteNumber)
{
  TControlGridModel& records = *Grid->Records();
  Grid->Grid()->setCurrentIndex(records.index(0, 0));
  SelectRows({0, 2});
  Grid->CopySelection();
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->text(), u"a\t1.5\t10\t1\t2024-03-07 21:05:00\r\nc\t-0.25\t20\t1\t2024-03-07 21:05:00\r\n"_s);
  const QByteArray block = copied->data(QString::fromLatin1(Engine::GridRowsClipboardFormat));
  ASSERT_EQ(block.size(), 4);

  // Pasted before the current row from the number: two new rows in the engine, read by the grid.
  Grid->Grid()->setCurrentIndex(records.index(1, 0));
  SelectRows({1});
  Grid->PasteInsert();
  EXPECT_EQ(NodeNames(), (QStringList{u"a"_s, u"a"_s, u"c"_s, u"b"_s, u"c"_s}));
  Frame->RefreshControl(View, Grid, true, true);
  EXPECT_EQ(Column(0), NodeNames());

  // A block under the format shorter than 4 bytes is no number, even when the bytes it has are
  // those of a number the engine knows: the text is read instead.
  struct TCase {
    const char* What;
    QByteArray Block;
    QString Name;
  };
  const TCase pastes[] = {
    {"three bytes", block.left(3), u"typed"_s},
    {"no block", QByteArray(), u"plain"_s},
  };
  for (const TCase& paste : pastes) {
    auto* data = new QMimeData;
    if (!paste.Block.isEmpty())
      data->setData(QString::fromLatin1(Engine::GridRowsClipboardFormat), paste.Block);
    data->setText(paste.Name + u"\t4\t20\t0\r\n"_s);
    QApplication::clipboard()->setMimeData(data);
    SelectRows({0});
    Grid->PasteSelection(true);
    EXPECT_EQ(NodeText(0, 0), paste.Name) << paste.What;
    EXPECT_EQ(NodeText(0, 1), u"4"_s) << paste.What;
  }

  // A single focused cell copies its field's text alone.
  Grid->Grid()->clearSelection();
  Grid->Grid()->setCurrentIndex(records.index(2, 1));
  Grid->CopySelection();
  EXPECT_EQ(QApplication::clipboard()->text(), records.FieldText(2, 1));

  // Duplicated rows follow the last one copied.
  Frame->RefreshControl(View, Grid, true, true);
  const int before = int(Rows().size());
  SelectRows({0});
  Grid->Duplicate();
  EXPECT_EQ(int(Rows().size()), before + 1);
  EXPECT_EQ(NodeText(1, 0), NodeText(0, 0));
}

} // namespace
