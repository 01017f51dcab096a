// The frame's columns: the layout carried over to a new fetch, the column list (ticks, filter,
// keys and menu), showing and hiding by name and index, the navigation grid's chooser, and the
// widths in the settings store at a zoom; typed and fitted widths and the row height.
#include "dataeditor/ColumnsPopupEditForm.h"
#include "dataeditor/DataEditColumnList.h"
#include "core/DeverirOptions.h"
#include "dataeditor/DataEditFormView.h"
#include "dataeditor/SideEditorPane.h"
#include "model/CMDbObjects_SQLITE.h"
#include "model/CMTableColumns.h"
#include "platform/DeverirRegistry.h"
#include "src/dataeditor/DataEditFixture.h"

#include "forms/VTFilterFrame.h"
#include "forms/WDialogForm.h"
#include "support/ModalDialogs.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include "sql/EngineDbObjects.h"
#include "store/EngineObjectStore.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

class DataEditFrameColumnsTest : public DataEditFixture {
protected:
  // The same rows fetched anew: a second dataset over the table view, shown in place of the first.
  void FetchAgain()
  {
    const TDeverirHandle handle = Engine::AddItem(std::make_shared<Engine::TTableViewDatasetItem>(FView, ccSQLITE));
    FHandles.push_back(handle);
    auto dataset = std::make_unique<TCCDataset>(*CCDeverir);
    dataset->SetCCHandle(handle);
    dataset->SetCMHolder(FFacade.Handle());
    dataset->Open();
    FFrame->SetCCDataset(std::move(dataset));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Grid()->GridModel()->IsIdle(); }, GenerousMs));
  }

  void TearDown() override
  {
    FFrame.reset();
    for (const TDeverirHandle handle : FHandles)
      Engine::TakeItem(handle);
    for (const TDeverirHandle list : FLists)
      Engine::DestroyObject(list);
    DataEditFixture::TearDown();
  }

  QStringList Listed() const { return FFrame->ColumnList()->Names(); }

  struct TStored {
    QString Name;
    int32_t Index;
    bool Visible;
    bool operator==(const TStored&) const = default;
  };

  // A column list of the engine's store, as a host would keep one, filled with the columns given.
  TDeverirHandle NewColumnList(const std::vector<TStored>& columns)
  {
    Engine::RegisterDbObjectTypes();
    const TDeverirHandle handle = Engine::CreateObject(Engine::TObjectType(ObjectTypeNumber::TableColumns), 0);
    FLists.push_back(handle);
    TCMColumns list;
    list.setCCHandle(handle);
    const TCMReadWriteAccess access(list);
    for (const TStored& stored : columns) {
      TCMColumn column;
      column.setCCHandle(list.insertColumn(-1));
      const TCMReadWriteAccess columnAccess(column);
      column.SetColumnName(stored.Name);
      column.SetIndex(stored.Index);
      column.SetVisible(stored.Visible);
    }
    return handle;
  }

  static std::vector<TStored> Stored(TDeverirHandle handle)
  {
    std::vector<TStored> stored;
    TCMColumns list;
    list.setCCHandle(handle);
    const TCMReadAccess access(list);
    for (uint32_t i = 0; i < list.ColumnsCount(); ++i) {
      TCMColumn column;
      column.setCCHandle(list.GetColumn(int32_t(i)));
      const TCMReadAccess columnAccess(column);
      stored.push_back({column.ColumnName(), column.Index(), column.Visible()});
    }
    return stored;
  }

  std::vector<TDeverirHandle> FLists;

  std::vector<TDeverirHandle> FHandles;
};

TEST_F(DataEditFrameColumnsTest, WidthsAndOrderOutliveANewFetchAndNewColumnsGetTheDefaultWidth)
{
  const int maxWidth = FFrame->DefaultMaxColWidth();
  // Columns never seen before: their content's width, at most the default maximum.
  for (int column = 0; column < 3; ++column) {
    EXPECT_GT(Grid()->columnWidth(column), 0) << column;
    EXPECT_LE(Grid()->columnWidth(column), maxWidth) << column;
  }
  Grid()->setColumnWidth(1, 211);
  Grid()->horizontalHeader()->moveSection(2, 0); // amount, id, name
  FFrame->HideField(0);
  FetchAgain();
  EXPECT_EQ(Grid()->columnWidth(1), 211);
  const QHeaderView* header = Grid()->horizontalHeader();
  EXPECT_EQ(header->visualIndex(2), 0);
  EXPECT_EQ(header->visualIndex(0), 1);
  EXPECT_EQ(header->visualIndex(1), 2);
  // Rows that are not a table's keep their columns shown.
  EXPECT_FALSE(Grid()->isColumnHidden(0));

  // Hidden, fetched, shown again: as wide as it went.
  Grid()->setColumnWidth(2, 97);
  FFrame->HideField(2);
  FetchAgain();
  FFrame->ShowField(2);
  EXPECT_EQ(Grid()->columnWidth(2), 97);
}

// The user's own move of a column, by dragging its title, is kept as a move made by code is.
TEST_F(DataEditFrameColumnsTest, AColumnMovedByDraggingItsTitleKeepsItsPlaceAfterANewFetch)
{
  QHeaderView* header = Grid()->horizontalHeader();
  QWidget* titles = header->viewport();
  const auto middle = [&](int column) {
    return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
  };
  const QPoint start = middle(0);
  const QPoint drop = middle(2) + QPoint(header->sectionSize(2) / 4, 0);
  QTest::mousePress(titles, Qt::LeftButton, {}, start);
  SendMouseMove(*titles, start + QPoint(10, 0), Qt::LeftButton);
  SendMouseMove(*titles, drop, Qt::LeftButton);
  QTest::mouseRelease(titles, Qt::LeftButton, {}, drop);
  ASSERT_EQ(header->visualIndex(0), 2);
  FetchAgain();
  EXPECT_EQ(Grid()->horizontalHeader()->visualIndex(0), 2);
  EXPECT_EQ(Grid()->horizontalHeader()->logicalIndex(0), 1);
}

TEST_F(DataEditFrameColumnsTest, TheColumnListTicksShowsHidesAndFilters)
{
  FFrame->SetShowColumnsChecklist(true);
  TDataEditColumnList* list = FFrame->ColumnList();
  QAbstractItemModelTester tester(list->List()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  std::vector<bool> told;
  FFrame->OnColumnsCheckedChange = [&told](bool all) { told.push_back(all); };
  EXPECT_EQ(Listed(), (QStringList{u"id"_s, u"name"_s, u"amount"_s}));

  // Unticking an item hides its column; ticking it shows it again.
  list->List()->item(1)->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(Grid()->isColumnHidden(1));
  list->List()->item(1)->setCheckState(Qt::Checked);
  EXPECT_FALSE(Grid()->isColumnHidden(1));
  EXPECT_EQ(told, (std::vector<bool>{false, true}));

  // By name, as written; an unknown name changes nothing; an index past the last does nothing.
  FFrame->ShowHideColumn(u"amount"_s, false);
  FFrame->ShowHideColumn(u"AMOUNT"_s, true);
  FFrame->HideField(3);
  EXPECT_TRUE(Grid()->isColumnHidden(2));
  EXPECT_FALSE(FFrame->IsColumnsAllChecked());
  FFrame->SelectAllColumnList(false);
  EXPECT_FALSE(Grid()->isColumnHidden(2));
  EXPECT_TRUE(FFrame->IsColumnsAllChecked());

  // The filter: a longer text narrows, another rebuilds from the grid; letter case is ignored.
  QLineEdit* filter = list->FilterBox();
  filter->setText(u"  a"_s);
  EXPECT_EQ(filter->text(), u"a"_s);
  EXPECT_EQ(Listed(), (QStringList{u"name"_s, u"amount"_s}));
  filter->setText(u"amo"_s);
  EXPECT_EQ(Listed(), (QStringList{u"amount"_s}));
  filter->setText(u"I"_s);
  EXPECT_EQ(Listed(), (QStringList{u"id"_s}));
  // Typing in the list types into the filter; Esc clears it.
  list->List()->setFocus();
  filter->clear();
  QTest::keyClicks(list->List(), u"na"_s);
  EXPECT_EQ(filter->text(), u"na"_s);
  EXPECT_EQ(Listed(), (QStringList{u"name"_s}));
  QTest::keyClick(list->List(), Qt::Key_Escape);
  EXPECT_EQ(filter->text(), QString());
  EXPECT_EQ(Listed(), (QStringList{u"id"_s, u"name"_s, u"amount"_s}));

  // The menu names the highlighted items; its commands act on them.
  struct TMenuCase {
    QList<int> Highlighted;
    bool ItemsShown;
    QString Select;
    QString Unselect;
  };
  const TMenuCase menus[] = {
    {{}, false, u"Select Item"_s, u"Unselect Item"_s},
    {{1}, true, u"Select Item"_s, u"Unselect Item"_s},
    {{0, 1, 2}, true, u"Select 3 Items"_s, u"Unselect 3 Items"_s},
  };
  for (const TMenuCase& menu : menus) {
    list->List()->clearSelection();
    for (const int row : menu.Highlighted)
      list->List()->item(row)->setSelected(true);
    list->PrepareMenu();
    EXPECT_EQ(list->SelectItemsAction()->isVisible(), menu.ItemsShown) << menu.Highlighted.size();
    EXPECT_EQ(list->SelectItemsAction()->text(), menu.Select);
    EXPECT_EQ(list->UnselectItemsAction()->text(), menu.Unselect);
  }
  list->UnselectItemsAction()->trigger();
  for (int column = 0; column < 3; ++column)
    EXPECT_TRUE(Grid()->isColumnHidden(column)) << column;
  list->List()->clearSelection();
  list->List()->item(0)->setSelected(true);
  list->SelectItemsAction()->trigger();
  EXPECT_FALSE(Grid()->isColumnHidden(0));
  EXPECT_TRUE(Grid()->isColumnHidden(1));
  EXPECT_EQ(list->List()->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(list->List()->item(1)->checkState(), Qt::Unchecked);

  // Enter goes to the highlighted column.
  list->SelectAllItemsAction()->trigger();
  list->List()->clearSelection();
  list->List()->item(2)->setSelected(true);
  QTest::keyClick(list->List(), Qt::Key_Return);
  EXPECT_EQ(Grid()->currentIndex().column(), 2);
}

TEST_F(DataEditFrameColumnsTest, HidingAFrozenColumnKeepsTheFrozenCount)
{
  Grid()->SetFixedCols(2);
  FFrame->HideField(0);
  EXPECT_EQ(Grid()->FixedCols(), 2);
  EXPECT_TRUE(Grid()->isColumnHidden(0));
  FFrame->ShowField(0);
  EXPECT_EQ(Grid()->FixedCols(), 2);
  // Going to a column that does not exist leaves the cursor where it is.
  Grid()->setCurrentIndex(Grid()->model()->index(3, 1));
  FFrame->GoToColumn(3);
  FFrame->GoToColumn(u"Name"_s);
  EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(3, 1));
  FFrame->GoToColumn(u"amount"_s);
  EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(3, 2));
}

TEST_F(DataEditFrameColumnsTest, FreezingMovesTheCurrentColumnBehindTheFrozenOnesAndShowsThemInTheirOrder)
{
  QHeaderView* header = Grid()->horizontalHeader();
  QTableView* frozen = Grid()->FrozenView();
  // The frozen view shows exactly the frozen columns, in the order the grid shows them.
  const auto frozenShown = [&] {
    QList<int> shown;
    for (int position = 0; position < 3; ++position)
      if (const int column = frozen->horizontalHeader()->logicalIndex(position); !frozen->isColumnHidden(column))
        shown.append(column);
    return shown;
  };
  struct TStep {
    const char* Name;
    int Current;
    QList<int> Order; // the grid's columns as shown, left to right
    QList<int> Frozen;
  };
  const TStep steps[] = {
    {"amount first", 2, {2, 0, 1}, {2}},
    {"then name", 1, {2, 1, 0}, {2, 1}},
    {"a frozen column again", 2, {2, 1, 0}, {2, 1}},
  };
  for (const TStep& step : steps) {
    Grid()->setCurrentIndex(Grid()->model()->index(1, step.Current));
    FFrame->FreezeSelectedColumn();
    QList<int> order;
    for (int position = 0; position < 3; ++position)
      order.append(header->logicalIndex(position));
    EXPECT_EQ(order, step.Order) << step.Name;
    EXPECT_EQ(Grid()->FixedCols(), step.Frozen.size()) << step.Name;
    EXPECT_EQ(frozenShown(), step.Frozen) << step.Name;
    EXPECT_TRUE(frozen->isVisible()) << step.Name;
  }
  // The frozen view is as wide as its columns and follows a width change of one of them.
  Grid()->setColumnWidth(1, 97);
  QApplication::processEvents();
  EXPECT_EQ(frozen->width(), Grid()->columnWidth(2) + 97);
  EXPECT_EQ(frozen->columnWidth(1), 97);
  // A column moved into the frozen area by hand shows there too.
  header->moveSection(header->visualIndex(0), 0);
  EXPECT_EQ(frozenShown(), (QList<int>{0, 2}));
  FFrame->UnFreezeColumns();
  EXPECT_EQ(Grid()->FixedCols(), 0);
  EXPECT_FALSE(frozen->isVisible());
  EXPECT_EQ(frozenShown(), QList<int>());
}

TEST_F(DataEditFrameColumnsTest, CellColoursGoByColumnThenByValueTypeAndEditsShowAboveThem)
{
  const QColor red(0xE0, 0x20, 0x20);
  const QColor blue(0x20, 0x40, 0xE0);
  const QColor green(0x20, 0xC0, 0x40);
  struct TCase {
    const char* Name;
    QList<TCMDatasetValueType> Types;
    QList<QColor> Colors;
    QMap<TCMDatasetValueType, QColor> Expected;
  };
  const TCase cases[] = {
    {"the first colour of a type wins, the default type takes none",
     {DatasetValueTypeString, DatasetValueTypeString, DatasetValueTypeDefault, DatasetValueTypeDouble},
     {red, blue, green, green},
     {{DatasetValueTypeString, red}, {DatasetValueTypeDouble, green}}},
    {"lists of unequal length", {DatasetValueTypeString, DatasetValueTypeDouble}, {red}, {}},
  };
  for (const TCase& c : cases) {
    FFrame->SetValueTypeColors(c.Types, c.Colors, true);
    EXPECT_EQ(Grid()->ValueTypeColors(), c.Expected) << c.Name;
  }
  FFrame->UpdateColorValueType(DatasetValueTypeDouble, DatasetValueTypeInt32, blue, true);
  FFrame->UpdateColorValueType(DatasetValueTypeDefault, DatasetValueTypeString, green, true);
  EXPECT_EQ(Grid()->ValueTypeColors(),
            (QMap<TCMDatasetValueType, QColor>{{DatasetValueTypeString, green}, {DatasetValueTypeInt32, blue}}));
  FFrame->ResetAllValueTypeColors(true);
  EXPECT_TRUE(Grid()->ValueTypeColors().isEmpty());

  // Column colours by 1-based column number; unequal lists set none.
  FFrame->SetColumnColors({2, 3}, {red}, true);
  EXPECT_TRUE(Grid()->ColumnColors().isEmpty());
  FFrame->SetColumnColors({2}, {red}, true);
  ASSERT_EQ(Data()->SetCellText(1, 3, u"edited"_s), QString());
  Grid()->setCurrentIndex(Grid()->model()->index(0, 0));
  QApplication::processEvents();
  const QImage picture = Grid()->viewport()->grab().toImage();
  const auto colourAt = [&](int row, int column) {
    return picture.pixelColor(Grid()->visualRect(Grid()->model()->index(row, column)).topRight() + QPoint(-3, 3));
  };
  const QColor edited = ThemeQColor(TThemeColor::GridEditedCell, themeWindows);
  EXPECT_EQ(colourAt(2, 1), red);
  EXPECT_NE(colourAt(2, 2), red);
  EXPECT_EQ(colourAt(3, 1), edited);
  // The cell editor of a coloured cell takes the colour.
  Grid()->setCurrentIndex(Grid()->model()->index(2, 1));
  Grid()->edit(Grid()->currentIndex());
  ASSERT_NE(Grid()->CellEditor(), nullptr);
  EXPECT_EQ(Grid()->CellEditor()->palette().color(QPalette::Base), red);
  FFrame->ResetAllColumnColors(true);
  EXPECT_NE(Grid()->CellEditor()->palette().color(QPalette::Base), red);
  QApplication::processEvents();
  EXPECT_NE(Grid()->viewport()->grab().toImage().pixelColor(
              Grid()->visualRect(Grid()->model()->index(4, 1)).topRight() + QPoint(-3, 3)),
            red);
}

TEST_F(DataEditFrameColumnsTest, TheNavigationGridShowsTheColumnsChosenInItsPopup)
{
  FFrame->SetIsFormView(true);
  TDeverirGrid* navigation = FFrame->NavigationGrid();
  // At first only the first column shows.
  EXPECT_FALSE(navigation->isColumnHidden(0));
  EXPECT_TRUE(navigation->isColumnHidden(1));
  EXPECT_TRUE(navigation->isColumnHidden(2));

  int told = 0;
  FFrame->OnColumnsCheckedChange = [&told](bool) { ++told; };
  QTest::mouseClick(FFrame->NavigationColumnsButton(), Qt::LeftButton);
  TColumnsPopupEditForm* chooser = FFrame->NavigationColumnsPopup();
  ASSERT_NE(chooser, nullptr);
  QAbstractItemModelTester tester(chooser->Items(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QStandardItemModel* items = chooser->Items();
  ASSERT_EQ(items->rowCount(), 3);
  EXPECT_EQ(items->item(0)->text(), u"id"_s);
  EXPECT_EQ(items->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(items->item(2)->checkState(), Qt::Unchecked);

  // Ticking shows the column; the shown columns share the grid's width.
  chooser->CheckItem(u"AMOUNT"_s);
  EXPECT_FALSE(navigation->isColumnHidden(2));
  const int arrow = navigation->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, navigation);
  const int spare = navigation->width() - arrow - ScaleValue(FFrame.get(), 10);
  const int shared = navigation->columnWidth(0) + navigation->columnWidth(2);
  if (spare > navigation->CalcColWidth(0) + navigation->CalcColWidth(2)) {
    EXPECT_LE(shared, spare);
    EXPECT_GE(shared, spare - 1);
  }
  // The form shows the rows of the columns the grid shows.
  FFrame->SetIsFormView(false);
  FFrame->HideField(1);
  FFrame->SetIsFormView(true);
  EXPECT_FALSE(FFrame->FormView()->Label(1)->isVisible());
  EXPECT_TRUE(FFrame->FormView()->Label(2)->isVisible());

  // "Select All" shows every column and tells the host once.
  told = 0;
  chooser->PrepareMenu();
  const QList<QAction*> actions = chooser->Menu()->actions();
  const auto all = std::find_if(actions.cbegin(), actions.cend(),
                                [](const QAction* action) { return action->text() == u"Select All"_s; });
  ASSERT_NE(all, actions.cend());
  (*all)->trigger();
  for (int column = 0; column < 3; ++column)
    EXPECT_FALSE(navigation->isColumnHidden(column)) << column;
  EXPECT_EQ(told, 1);

  // A second click on the button closes the popup.
  ASSERT_TRUE(FFrame->NavigationColumnsPopup() && FFrame->NavigationColumnsPopup()->isVisible());
  QTest::mouseClick(FFrame->NavigationColumnsButton(), Qt::LeftButton);
  EXPECT_TRUE(ProcessEventsUntil([&] { return FFrame->NavigationColumnsPopup() == nullptr; }, GenerousMs));
}

TEST_F(DataEditFrameColumnsTest, ALayoutInAColumnListIsLoadedAndEveryShowOrHideWritesItBack)
{
  TCMTable_SQLITE table;
  FFrame->SetCMBase(&table);
  FFrame->SetShowColumnsChecklist(true);
  // Before a host has loaded a list, hiding writes into none.
  const TDeverirHandle untouched = NewColumnList({});
  FFrame->HideField(0);
  FFrame->ShowField(0);
  FFrame->LoadColumnsSettings(0, true, true);
  EXPECT_TRUE(Stored(untouched).empty());

  // Positions and visibility come from the list; widths stay as they are.
  const int nameWidth = Grid()->columnWidth(1);
  const TDeverirHandle layout =
    NewColumnList({{u"amount"_s, 0, true}, {u"id"_s, 1, false}, {u"name"_s, 2, true}, {u"gone"_s, 3, true}});
  FFrame->LoadColumnsSettings(layout, false, true);
  const QHeaderView* header = Grid()->horizontalHeader();
  EXPECT_EQ(header->visualIndex(2), 0);
  EXPECT_EQ(header->visualIndex(0), 1);
  EXPECT_EQ(header->visualIndex(1), 2);
  EXPECT_TRUE(Grid()->isColumnHidden(0));
  EXPECT_FALSE(Grid()->isColumnHidden(1));
  EXPECT_EQ(Grid()->columnWidth(1), nameWidth);
  EXPECT_FALSE(FFrame->IsColumnsAllChecked());

  // Showing a column rewrites the list: the grid's columns in their order, with positions.
  FFrame->ShowHideColumn(u"id"_s, true);
  EXPECT_EQ(Stored(layout),
            (std::vector<TStored>{{u"id"_s, 1, true}, {u"name"_s, 2, true}, {u"amount"_s, 0, true}}));
  FFrame->HideField(1);
  EXPECT_EQ(Stored(layout).at(1), (TStored{u"name"_s, 2, false}));
  FFrame->SelectAllColumnList(false);
  EXPECT_TRUE(Stored(layout).at(1).Visible);
  EXPECT_TRUE(Stored(untouched).empty());
  FFrame->SetCMBase(nullptr);
}

TEST_F(DataEditFrameColumnsTest, TheNavigationGridsLayoutComesFromItsOwnColumnList)
{
  TCMTable_SQLITE table;
  FFrame->SetCMBase(&table);
  FFrame->SetIsFormView(true);
  TDeverirGrid* navigation = FFrame->NavigationGrid();
  const TDeverirHandle layout = NewColumnList({{u"NAME"_s, 0, true}, {u"id"_s, 1, false}, {u"amount"_s, 2, false}});
  FFrame->LoadNavigationColumnsSettings(layout, true, true);
  EXPECT_TRUE(navigation->isColumnHidden(0));
  EXPECT_FALSE(navigation->isColumnHidden(1));
  EXPECT_TRUE(navigation->isColumnHidden(2));

  // A column shown in the chooser's place is written back, the list in name order.
  FFrame->ShowHideFormViewGridColumn(u"amount"_s, true);
  const std::vector<TStored> stored = Stored(layout);
  ASSERT_EQ(stored.size(), 3u);
  QStringList names;
  for (const TStored& column : stored)
    names.append(column.Name.toLower());
  EXPECT_EQ(names, (QStringList{u"amount"_s, u"id"_s, u"name"_s}));
  EXPECT_TRUE(stored.at(0).Visible);
  EXPECT_FALSE(stored.at(1).Visible);
  EXPECT_TRUE(stored.at(2).Visible);
  FFrame->SetCMBase(nullptr);
}

TEST_F(DataEditFrameColumnsTest, WidthsInTheSettingsStoreAreKeptAtZoomOneHundredPercent)
{
  const QString key = ProductKey + u"\\Tests\\DataEditFrameColumns\\%1"_s.arg(QCoreApplication::applicationPid());
  const auto removeKey = qScopeGuard([key] { TDeverirRegistry().DeleteKey(key); });
  FFrame->SetGridZoomRatio(1.5);
  Grid()->setColumnWidth(0, 91);
  Grid()->setColumnWidth(1, 150);
  FFrame->HideField(2);
  FFrame->SaveColumns(key);
  TDeverirRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(key + u"\\Columns\\id"_s));
  EXPECT_EQ(reg.ReadDword(u"Width"_s), 60u); // floor(91 / 1.5)
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKeyReadOnly(key + u"\\Columns\\name"_s));
  EXPECT_EQ(reg.ReadDword(u"Width"_s), 100u);
  reg.CloseKey();
  // A hidden column writes the width its layout keeps.
  EXPECT_TRUE(reg.KeyExists(key + u"\\Columns\\amount"_s));

  // A width of 0 comes back as the default maximum.
  TDeverirRegistry writer;
  ASSERT_TRUE(writer.OpenKey(key + u"\\Columns\\name"_s, false));
  writer.DeleteValue(u"WidthMilliPt"_s);
  writer.WriteDword(u"Width"_s, 0);
  writer.CloseKey();
  Grid()->setColumnWidth(0, 10);
  FFrame->RestoreColumns(key);
  EXPECT_EQ(Grid()->columnWidth(0), 90); // ceil(60 * 1.5)
  EXPECT_EQ(Grid()->columnWidth(1), int(std::ceil(FFrame->DefaultMaxColWidth() * 1.5)));
}

// The side pane's height and the two heights its expand button switches between go into the
// settings store with the columns and come back from it; toggle heights that are not a smaller
// collapsed one below a larger expanded one are not taken.
TEST_F(DataEditFrameColumnsTest, TheSidePaneHeightAndItsToggleHeightsAreKeptInTheSettingsStore)
{
  const QString key = ProductKey + u"\\Tests\\DataEditFrameSidePane\\%1"_s.arg(QCoreApplication::applicationPid());
  const auto removeKey = qScopeGuard([key] { TDeverirRegistry().DeleteKey(key); });
  TSideEditorPane* pane = FFrame->SidePane();
  pane->SetShowActiveEditor(aetText);
  ASSERT_TRUE(ProcessEventsUntil([&] { return pane->isVisible() && pane->height() > 0; }, GenerousMs));
  const int room = pane->parentWidget()->height();
  // Expanded by its button to the last expanded share of the room, the collapsed one remembered.
  if (pane->ExpandCollapseButton()->toolTip() == u"Collapse"_s) {
    QTest::mouseClick(pane->ExpandCollapseButton(), Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pane->height() <= room / 2; }, GenerousMs));
  }
  QTest::mouseClick(pane->ExpandCollapseButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return pane->height() > room / 2; }, GenerousMs));
  const int expanded = pane->height();
  const TSidePaneRatios saved = pane->Ratios();
  EXPECT_GT(saved.Ratio, 0.4);
  FFrame->SaveColumns(key);
  TDeverirRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  EXPECT_EQ(reg.ReadDword(u"AssistantEditorHeight"_s), uint32_t(expanded));
  EXPECT_EQ(reg.ReadDword(u"AssistantEditorHeightRatio"_s), uint32_t(std::lround(saved.Ratio * 1000)));
  for (const QString& name : {u"AssistantEditorHeightMilliPt"_s, u"AssistantEditorExpandedHeightMilliPt"_s,
                              u"AssistantEditorCollapsedHeightMilliPt"_s})
    EXPECT_TRUE(reg.ReadDword(name).has_value()) << name.toStdString();
  EXPECT_GT(reg.ReadDword(u"AssistantEditorExpandedHeightMilliPt"_s),
            reg.ReadDword(u"AssistantEditorCollapsedHeightMilliPt"_s));
  reg.CloseKey();

  // Collapsed again, then restored: the saved height and ratios come back.
  QTest::mouseClick(pane->ExpandCollapseButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return pane->height() < room / 2; }, GenerousMs));
  pane->Ratios() = TSidePaneRatios{0.3, 0.7, 0.2};
  FFrame->RestoreColumns(key);
  ASSERT_TRUE(ProcessEventsUntil([&] { return std::abs(pane->height() - expanded) <= 1; }, GenerousMs))
    << pane->height() << " for " << expanded;
  EXPECT_NEAR(pane->Ratios().Ratio, saved.Ratio, 0.001);
  EXPECT_NEAR(pane->Ratios().LastExpanded, saved.LastExpanded, 1.0 / room);
  EXPECT_NEAR(pane->Ratios().LastCollapsed, saved.LastCollapsed, 1.0 / room);

  // A collapsed height of 0, or one not below the expanded one, leaves the toggle heights alone.
  for (const auto& [expandedMilliPt, collapsedMilliPt] : {std::pair{100000u, 0u}, {50000u, 50000u}, {40000u, 90000u}}) {
    TDeverirRegistry writer;
    ASSERT_TRUE(writer.OpenKey(key, false));
    writer.WriteDword(u"AssistantEditorExpandedHeightMilliPt"_s, expandedMilliPt);
    writer.WriteDword(u"AssistantEditorCollapsedHeightMilliPt"_s, collapsedMilliPt);
    writer.CloseKey();
    pane->Ratios() = TSidePaneRatios{0.5, 0.75, 0.25};
    FFrame->RestoreColumns(key);
    EXPECT_DOUBLE_EQ(pane->Ratios().LastExpanded, 0.75) << expandedMilliPt << "/" << collapsedMilliPt;
    EXPECT_DOUBLE_EQ(pane->Ratios().LastCollapsed, 0.25) << expandedMilliPt << "/" << collapsedMilliPt;
  }
}

TEST_F(DataEditFrameColumnsTest, TheColumnListIsFilledFromTheSettingsStoreWithItsWidth)
{
  const QString key = ProductKey + u"\\Tests\\DataEditFrameColumnList\\%1"_s.arg(QCoreApplication::applicationPid());
  const auto removeKey = qScopeGuard([key] { TDeverirRegistry().DeleteKey(key); });
  FFrame->SetShowColumnsChecklist(true);
  QApplication::processEvents();
  FFrame->SetColumnsPanelWidth(180);
  EXPECT_EQ(FFrame->ColumnsPanelWidth(), 180);
  FFrame->HideField(1);
  FFrame->SaveColumns(key);
  FFrame->SetColumnsPanelWidth(90);
  FFrame->ShowField(1);
  FFrame->HideField(0);
  // Every kept name is listed and ticked, whatever the grid shows now.
  FFrame->SetClColumnsFromRegistry(key);
  QStringList listed = Listed();
  listed.sort();
  EXPECT_EQ(listed, (QStringList{u"amount"_s, u"id"_s, u"name"_s}));
  for (int row = 0; row < FFrame->ColumnList()->List()->count(); ++row)
    EXPECT_EQ(FFrame->ColumnList()->List()->item(row)->checkState(), Qt::Checked) << row;
  EXPECT_EQ(FFrame->ColumnsPanelWidth(), 180);
  // A hidden list keeps no width.
  FFrame->SetShowColumnsChecklist(false);
  EXPECT_EQ(FFrame->ColumnsPanelWidth(), 0);
  // A key that was never written changes nothing.
  FFrame->SetClColumnsFromRegistry(key + u"\\none"_s);
  EXPECT_EQ(Listed().size(), 3);
}

} // namespace

namespace {

// Types the text into the next input box and presses OK, or Cancel when ok is false.
void AnswerInputBox(const QString& text, bool ok = true)
{
  OnModalDialog<TWDialogForm>([text, ok](TWDialogForm& box) {
    box.edUserInput->setText(text);
    (ok ? box.btOK : box.btCancel)->click();
  });
}

TEST_F(DataEditFrameColumnsTest, TypedWidthsAndFittedWidthsGoToTheTargetedColumns)
{
  const auto widths = [&] {
    QList<int> all;
    for (int column = 0; column < 3; ++column)
      all.append(Grid()->columnWidth(column));
    return all;
  };
  const auto selectCells = [&](int left, int right) {
    Grid()->selectionModel()->select(QItemSelection(Grid()->model()->index(1, left), Grid()->model()->index(2, right)),
                                     QItemSelectionModel::ClearAndSelect);
  };
  struct TCase {
    const char* Name;
    std::function<void()> Select;
    QString Typed;
    bool Ok;
    QList<int> Expected; // -1: the width it had
  };
  const TCase cases[] = {
    {"cell range", [&] { selectCells(1, 2); }, u"80"_s, true, {-1, 80, 80}},
    {"whole rows",
     [&] {
       Grid()->selectionModel()->select(QItemSelection(Grid()->model()->index(3, 0), Grid()->model()->index(4, 0)),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
     },
     u"70"_s, true, {70, 70, 70}},
    {"current column", [&] { Grid()->setCurrentIndex(Grid()->model()->index(0, 2)); }, u"90"_s, true, {-1, -1, 90}},
    {"zero", [&] { selectCells(0, 2); }, u"0"_s, true, {-1, -1, -1}},
    {"letters", [&] { selectCells(0, 2); }, u"wide"_s, true, {-1, -1, -1}},
    {"cancelled", [&] { selectCells(0, 2); }, u"75"_s, false, {-1, -1, -1}},
  };
  // A typed width is taken as it stands, whatever the zoom.
  Grid()->SetZoomRatio(1.5);
  for (const TCase& c : cases) {
    for (int column = 0; column < 3; ++column)
      Grid()->setColumnWidth(column, 50 + column);
    Grid()->clearSelection();
    c.Select();
    AnswerInputBox(c.Typed, c.Ok);
    FFrame->SetColumnWidth();
    QList<int> expected = c.Expected;
    for (int column = 0; column < 3; ++column)
      if (expected[column] < 0)
        expected[column] = 50 + column;
    EXPECT_EQ(widths(), expected) << c.Name;
  }

  // Fitting: the targets only, a hidden one left as it is; all columns widen or, asked, shrink.
  const int narrow = Grid()->horizontalHeader()->minimumSectionSize();
  const auto fitted = [&](int column) { return std::max(Grid()->CalcColWidth(column), narrow); };
  for (int column = 0; column < 3; ++column)
    Grid()->setColumnWidth(column, narrow);
  Grid()->setColumnHidden(2, true);
  selectCells(1, 2);
  FFrame->SizeColumnToFit();
  EXPECT_EQ(Grid()->columnWidth(0), narrow);
  EXPECT_EQ(Grid()->columnWidth(1), fitted(1));
  EXPECT_GT(Grid()->columnWidth(1), narrow);
  Grid()->setColumnHidden(2, false);
  EXPECT_EQ(Grid()->columnWidth(2), narrow);
  for (int column = 0; column < 3; ++column)
    Grid()->setColumnWidth(column, 400);
  Grid()->setColumnWidth(0, narrow);
  FFrame->SizeAllColumnsToFit(false);
  EXPECT_EQ(widths(), (QList<int>{fitted(0), 400, 400}));
  FFrame->SizeAllColumnsToFit(true);
  EXPECT_EQ(widths(), (QList<int>{fitted(0), fitted(1), fitted(2)}));
}

TEST_F(DataEditFrameColumnsTest, TheRowHeightTakesATypedNumberOnly)
{
  const int before = Grid()->RowHeight();
  for (const QString& refused : {u"tall"_s, u"0"_s}) {
    AnswerInputBox(refused);
    FFrame->SetRowHeight();
    EXPECT_EQ(Grid()->RowHeight(), before) << refused.toStdString();
  }
  AnswerInputBox(u"37"_s);
  FFrame->SetRowHeight();
  EXPECT_EQ(Grid()->RowHeight(), 37);
  // The default height grows with the zoom and never drops below the text's.
  Grid()->SetZoomRatio(1.0);
  const int normal = FFrame->GetDefaultRowHeight();
  EXPECT_GE(normal, QFontMetrics(Grid()->font()).height());
  Grid()->SetZoomRatio(2.0);
  EXPECT_GT(FFrame->GetDefaultRowHeight(), normal);
}

} // namespace
