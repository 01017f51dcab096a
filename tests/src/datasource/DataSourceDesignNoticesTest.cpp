// The data source designer following the core library's notices over the sample: the record
// status below the preview, custom-field titles (red with their reason once a field cannot be
// computed), the new-custom-field button, pending changes applied or discarded elsewhere, the item
// order chosen in another designer, the bars following a removed custom field, the core library's
// requests to edit a join, and the spotlights of data profiling from the grid's menu and keys.
#include "datasource/ChartsDataSourceDesign.h"

#include "datasource/ChartsDataSourcePreviewData.h"
#include "datasource/ChartsJoinDialog.h"
#include "datasource/DataSourceColumnsPane.h"
#include "datasource/DataSourceProfiling.h"
#include "dataeditor/DataEditFrame.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "engine/LibQDrawing.h"
#include "forms/VTFilterFrame.h"
#include "forms/WDialogForm.h"
#include "grid/DeverirGrid.h"
#include "grid/DeverirGridHeader.h"
#include "model/CMChartsJoin.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/CONotificationCenter.h"
#include "theme/ElidedLabel.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "core/DeverirOptions.h"
#include "theme/TreeCellButtons.h"
#include "widgets/ChartsInfoStatusPanel.h"
#include "widgets/ChartsHeaderInfoPanel.h"
#include "icons/ImageCollections.h"
#include "core/DeverirTheme.h"
#include "model/CMChartsCustomFields.h"
#include "model/CMChartsDataSource.h"
#include "widgets/FilterItem.h"
#include "widgets/FilterNestedList.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/ProjectionNestedListFrame.h"
#include "widgets/SearchBar2.h"
#include "widgets/SearchBar2Handlers.h"
#include "widgets/SortNestedListFrame.h"
#include "workspace/ChartsDesignTabForm.h"

#include "../chart/ChartTabFixture.h"
#include "support/DesignerInfoPages.h"
#include "support/DrawingLibraryScope.h"
#include "support/StoredOptionsScope.h"
#include "support/ContrastShots.h"
#include "support/MenuItems.h"
#include "support/ModalDialogs.h"
#include "support/MouseEvents.h"
#include "support/ThemePictures.h"
#include "support/Waiting.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class DataSourceDesignNotices : public TChartTabFixture {
protected:
  void SetUp() override { SetUpOnSampleCopy(FFolder); }

  // Whether the designer's filter bar offers a field of that name.
  static bool FilterBarOffers(TChartsDataSourceDesignForm* designer, const QString& name)
  {
    const TFilterChoices fields = designer->FilterFrame()->FilterList()->FieldNameList();
    return std::any_of(fields.begin(), fields.end(), [&](const TFilterChoice& field) { return field.Text == name; });
  }

  // The window shown active at size with the designer of "Orders with Customers", profiled.
  void ShowProfiledOrdersWithCustomers(const QSize& size, TChartsDataSourceDesignForm*& designer)
  {
    FWindow->resize(size);
    FWindow->show();
    FWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow));
    designer = OpenDesigner(u"Orders with Customers"_s);
    ASSERT_TRUE(designer);
    ASSERT_NO_FATAL_FAILURE(Profile(designer->Profiling()));
  }

  // The data source's designer in the window, once its first preview operation has ended.
  TChartsDataSourceDesignForm* OpenDesigner(const QString& name)
  {
    const TDeverirHandle source = DataSourceNamed(name);
    FWindow->OpenDataSourceObject(source);
    auto* designer = DataSourceDesignerInTab(source);
    if (!designer || !WaitUntil([designer] {
          return !designer->IsRefreshing() && designer->DataEditFrame()->CCDatasetForDisplay() &&
                 !designer->DatasetFieldUUIDs().isEmpty();
        }))
      return nullptr;
    return designer;
  }

  static int ColumnOf(const TChartsDataSourceDesignForm* designer, const QString& field)
  {
    return int(designer->DatasetFieldUUIDs().indexOf(field));
  }

  // Runs an edit of the join tree and waits until the preview operation after it has ended.
  static QString Edit(TChartsDataSourceDesignForm* designer, const std::function<void()>& edit)
  {
    QSignalSpy finished(designer, &TChartsDataSourceDesignForm::EditFinished);
    QSignalSpy ended(designer, &TChartsDataSourceDesignForm::OperationEndShown);
    edit();
    if (!WaitUntil([&] { return finished.count() > 0; }))
      return u"no answer"_s;
    const QString error = finished.first().first().toString();
    if (error.isEmpty() && !WaitUntil([&] { return ended.count() > 0 && !designer->IsRefreshing(); }))
      return u"no end of the preview operation"_s;
    return error;
  }

  static void ApplyAndWait(TChartsDataSourceDesignForm* designer)
  {
    TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
    ASSERT_TRUE(WaitUntil([&] { return !strip->ApplyButton()->isHidden(); }));
    QSignalSpy ended(designer, &TChartsDataSourceDesignForm::OperationEndShown);
    strip->ApplyButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0 && !designer->IsRefreshing(); }));
  }

  static void AddFilter(TChartsDataSourceDesignForm* designer, const QString& field, int criteria, const QString& value)
  {
    TFilterNestedListFrame* bar = designer->FilterFrame();
    ASSERT_TRUE(WaitUntil([&] { return !bar->FilterList()->FilterCriteriaList().isEmpty(); }));
    TFilterItem condition(criteria, value);
    condition.FieldName = field;
    bar->FilterList()->AddFilterItem(condition);
    emit bar->FilterFrameChanged();
  }

  QTemporaryDir FFolder;
};

TEST_F(DataSourceDesignNotices, TheRecordStatusFollowsTheCurrentRowThePagingTheSelectionAndAnEmptyPreview)
{
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders"_s);
  ASSERT_TRUE(designer);
  TDataEditFrame* frame = designer->DataEditFrame();
  TDeverirGrid* grid = frame->NGrid();
  const QString rows = QString::number(frame->CCDatasetForDisplay()->RecordCount());
  TElidedLabel* status = designer->RecordStatusLabel();
  EXPECT_EQ(status->FullText(), u"Record 1 of "_s + rows + u" in page 1  "_s);
  frame->GoToRecord(3);
  EXPECT_EQ(status->FullText(), u"Record 3 of "_s + rows + u" in page 1  "_s);

  // A block of cells: the grid's summary stands there until a single cell is current again.
  grid->selectionModel()->select(QItemSelection(grid->model()->index(0, 0), grid->model()->index(1, 1)),
                                 QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(status->FullText(), u"2 rows and 2 columns selected"_s);
  grid->selectionModel()->clearSelection();
  EXPECT_TRUE(status->FullText().startsWith(u"Record "_s)) << status->FullText().toStdString();

  // The same through the keys: Shift and the arrows stretch a block from the current cell, which
  // a plain arrow ends; back to one cell, the record's status stands there again.
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(4, 0));
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Shown;
  } keys[] = {
    {Qt::Key_Right, Qt::ShiftModifier, "1 row and 2 columns selected"},
    {Qt::Key_Up, Qt::ShiftModifier, "2 rows and 2 columns selected"},
    {Qt::Key_Up, Qt::ShiftModifier, "3 rows and 2 columns selected"},
    {Qt::Key_Left, Qt::ShiftModifier, "3 rows and 1 column selected"},
    {Qt::Key_Down, Qt::ShiftModifier, "2 rows and 1 column selected"},
    {Qt::Key_Down, Qt::ShiftModifier, "Record "},
    {Qt::Key_Right, Qt::ShiftModifier, "1 row and 2 columns selected"},
    {Qt::Key_Down, Qt::NoModifier, "Record "},
  };
  for (const auto& key : keys) {
    QTest::keyClick(grid, key.Key, key.Modifiers);
    EXPECT_TRUE(status->FullText().startsWith(QString::fromUtf8(key.Shown))) << status->FullText().toStdString();
  }

  // "Limit records" off: one page of every row, and no page in the status.
  auto* limit = frame->findChild<QCheckBox*>();
  ASSERT_TRUE(limit);
  QSignalSpy ended(designer, &TChartsDataSourceDesignForm::OperationEndShown);
  limit->click();
  ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0 && !designer->IsRefreshing(); }));
  EXPECT_FALSE(CCDeverir->chartsWorkspaceFormDataSourcePreviewObtainUseLimit(Service(), designer->DataSourceHandle()));
  EXPECT_TRUE(QRegularExpression(u"^Record 1 of \\d+  $"_s).match(status->FullText()).hasMatch())
    << status->FullText().toStdString();

  // A filter that keeps no row.
  AddFilter(designer, u"id"_s, FilterCriteria::Equal, u"-1"_s);
  ASSERT_NO_FATAL_FAILURE(ApplyAndWait(designer));
  EXPECT_EQ(status->FullText(), u"No record  "_s);
}

TEST_F(DataSourceDesignNotices, CustomFieldTitlesTurnRedWithTheirReasonOnceTheirColumnsAreGone)
{
  FWindow->resize(1400, 900);
  FWindow->show();
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return ColumnOf(designer, u"Net Amount"_s) >= 0; }));
  // The titles take their colours from the theme: the grid's link colour, the theme's error text.
  const QColor highlight = designer->DataEditFrame()->NGrid()->palette().color(QPalette::Link);
  const int net = ColumnOf(designer, u"Net Amount"_s);
  const int quantity = ColumnOf(designer, u"quantity"_s);
  EXPECT_EQ(designer->GridObtainCustomTitleFontColor(net), std::optional<QColor>(highlight));
  EXPECT_EQ(designer->GridObtainCustomTitleFontColor(quantity), std::nullopt);
  EXPECT_EQ(designer->GridObtainCustomTitleHints(net), std::nullopt);
  EXPECT_FALSE(designer->CustomFieldDict().value(u"Net Amount"_s).IsBroken);

  // The title row paints the custom field's caption in its colour.
  designer->DataEditFrame()->GoToColumn(net);
  QCoreApplication::processEvents();
  TDeverirGridHeader* header = designer->DataEditFrame()->NGrid()->Header();
  const QImage titles = header->grab().toImage();
  const QRect title(header->sectionViewportPosition(net), 0, header->sectionSize(net), header->height());
  bool painted = false;
  for (int y = title.top(); y < title.bottom() && !painted; ++y)
    for (int x = title.left(); x < title.right() && !painted; ++x)
      painted = qAbs(QColor(titles.pixel(x, y)).hue() - highlight.hue()) < 12 &&
                QColor(titles.pixel(x, y)).saturation() > 120;
  EXPECT_TRUE(painted);

  // The orders go, the customers come: the fields reading the orders' columns are broken.
  ASSERT_EQ(Edit(designer, [&] { designer->RemoveAll(); }), QString());
  EXPECT_FALSE(designer->NewCustomFieldButton()->isEnabled());
  ASSERT_EQ(Edit(designer, [&] { designer->AddSourceObject({}, u"customers"_s); }), QString());
  const int broken = ColumnOf(designer, u"Net Amount"_s);
  ASSERT_GE(broken, 0);
  EXPECT_EQ(designer->GridObtainCustomTitleFontColor(broken),
            std::optional<QColor>(ThemeQColor(TThemeColor::ControlErrorText)));
  const std::optional<QString> hint = designer->GridObtainCustomTitleHints(broken);
  ASSERT_TRUE(hint);
  EXPECT_TRUE(hint->contains(u"Net Amount"_s)) << hint->toStdString();
  EXPECT_TRUE(designer->NewCustomFieldButton()->isEnabled());
}

TEST_F(DataSourceDesignNotices, ChangesDiscardedElsewhereLeaveNothingPendingInTheStrip)
{
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders"_s);
  ASSERT_TRUE(designer);
  AddFilter(designer, u"id"_s, FilterCriteria::Equal, u"1"_s);
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  ASSERT_TRUE(WaitUntil([&] { return !strip->ApplyButton()->isHidden(); }));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormDiscardPendingChanges(Service(), designer->DataSourceHandle()));
  EXPECT_TRUE(WaitUntil([&] { return strip->ApplyButton()->isHidden(); }));
}

// A validity notice that names fields of the filters marks the filter bar's rows of those fields
// as the core library judges the objects it names, with their reasons; a notice about another part
// of the data source leaves the rows as they are.
TEST_F(DataSourceDesignNotices, AValidityNoticeMarksTheFilterRowsOfTheFieldsItNames)
{
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders"_s);
  ASSERT_TRUE(designer);
  AddFilter(designer, u"id"_s, FilterCriteria::Equal, u"1"_s);
  TFilterNestedList* filters = designer->FilterFrame()->FilterList();
  ASSERT_EQ(filters->DisplayRows().size(), 1);
  const auto warned = [filters] {
    return static_cast<TFilterNestedListRow*>(filters->DisplayRows().first())->FilterNode()->HasWarning;
  };
  EXPECT_FALSE(warned());
  // A handle the core library does not know is no valid object; the data source itself is one.
  const TDeverirHandle unknown = ~TDeverirHandle(0) >> 8;
  const struct {
    const char* Label;
    int32_t Kind;
    TDeverirHandle Object;
    bool Warned;
  } cases[] = {
    {"filters, invalid", 3, unknown, true},
    {"sorts only", 4, designer->DataSourceHandle(), true},
    {"filters, valid", 3, designer->DataSourceHandle(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const TDeverirHandle fields = LibCC::strVectorCreate();
    LibCC::strVectorAppend(fields, "id");
    const TDeverirHandle objects = LibCC::ptrVectorCreate();
    LibCC::ptrVectorAppend(objects, c.Object);
    struct {
      int32_t Kind;
      int32_t Reserved;
      TDeverirHandle Objects;
      TDeverirHandle Fields;
    } info{c.Kind, 0, objects, fields};
    QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PendingStatusShown);
    designer->OnChartsObjectValidityChanged(nullptr, u"ChartsObjectValidityChanged"_s, designer->DataSourceHandle(),
                                            &info, nullptr);
    LibCC::strVectorFree(fields);
    LibCC::ptrVectorFree(objects);
    EXPECT_TRUE(WaitUntil([&] { return shown.count() > 0 && warned() == c.Warned; }));
  }
}

TEST_F(DataSourceDesignNotices, TheItemOrderChosenInOneDesignerOrdersTheColumnsOfAnother)
{
  TChartsDataSourceDesignForm* orders = OpenDesigner(u"Orders"_s);
  ASSERT_TRUE(orders);
  TChartsDataSourceDesignForm* joined = OpenDesigner(u"Orders with Customers"_s);
  ASSERT_TRUE(joined);
  const auto firstFields = [](TChartsDataSourceDesignForm* designer) {
    const QStandardItemModel* model = designer->ColumnsPane()->ColumnsModel();
    QStringList names;
    const QStandardItem* group = model->item(0);
    for (int row = 0; group && row < group->rowCount(); ++row)
      names << group->child(row)->text();
    return names;
  };
  const QStringList before = firstFields(orders);
  QStringList ascending = before;
  ascending.sort(Qt::CaseInsensitive);
  ASSERT_NE(before, ascending);
  const auto restore = qScopeGuard([&] { joined->ColumnsPane()->SortAction(0)->trigger(); });
  joined->ColumnsPane()->SortAction(1)->trigger();
  EXPECT_TRUE(WaitUntil([&] { return firstFields(orders) == ascending; })) << firstFields(orders).join(u' ').toStdString();
  EXPECT_TRUE(orders->ColumnsPane()->SortAction(1)->isChecked());
  joined->ColumnsPane()->SortAction(0)->trigger();
  EXPECT_TRUE(WaitUntil([&] { return firstFields(orders) == before; }));
}

TEST_F(DataSourceDesignNotices, TheBarsStopOfferingACustomFieldOnceItIsRemoved)
{
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders"_s);
  ASSERT_TRUE(designer);
  const auto offered = [designer](const QString& name) { return FilterBarOffers(designer, name); };
  ASSERT_TRUE(WaitUntil([&] { return offered(u"Region and Country"_s); }));
  const TDeverirHandle field =
    CCDeverir->chartsWorkspaceFormObtainCustomField(Service(), designer->DataSourceHandle(), u"Region and Country"_s);
  ASSERT_TRUE(field);
  QSignalSpy refreshed(designer, &TChartsDataSourceDesignForm::BarFieldsRefreshed);
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormRemoveCustomField(Service(), designer->DataSourceHandle(), field));
  ASSERT_TRUE(WaitUntil([&] { return refreshed.count() > 0; }));
  EXPECT_FALSE(offered(u"Region and Country"_s));
  EXPECT_TRUE(offered(u"Net Amount"_s));
}

// A custom field renamed in the core library is offered by the bars under its new name alone.
TEST_F(DataSourceDesignNotices, ARenamedCustomFieldIsOfferedByItsNewName)
{
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders"_s);
  ASSERT_TRUE(designer);
  const auto offered = [designer](const QString& name) { return FilterBarOffers(designer, name); };
  ASSERT_TRUE(WaitUntil([&] { return offered(u"Region and Country"_s); }));
  const TDeverirHandle source = designer->DataSourceHandle();
  const TDeverirHandle field = CCDeverir->chartsWorkspaceFormObtainCustomField(Service(), source, u"Region and Country"_s);
  ASSERT_TRUE(field);
  const TDeverirHandle working = CCDeverir->chartsWorkspaceFormEditCustomField(Service(), source, field);
  ASSERT_TRUE(working);
  {
    TCMChartsDataSourceCustomConcatField concat;
    concat.setCCHandle(working);
    const TCMReadWriteAccess access(concat);
    concat.SetFieldDisplayName(u"Region with Country"_s);
  }
  QSignalSpy refreshed(designer, &TChartsDataSourceDesignForm::BarFieldsRefreshed);
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUpdateCustomField(Service(), source, working));
  EXPECT_TRUE(WaitUntil([&] { return refreshed.count() > 0 && offered(u"Region with Country"_s); }));
  EXPECT_FALSE(offered(u"Region and Country"_s));
}

TEST_F(DataSourceDesignNotices, TheCoreLibrarysRequestToEditANodesJoinOpensTheJoinDialog)
{
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  TDeverirHandle joinedNode = 0;
  for (const TDeverirHandle node : JoinTreeNodesOfDataSource(designer->DataSourceHandle())) {
    TCMChartsDataSourceJoinTreeNode wrapper;
    wrapper.setCCHandle(node);
    const TCMReadAccess access(wrapper);
    if (wrapper.Join())
      joinedNode = node;
  }
  ASSERT_TRUE(joinedNode);
  QString right;
  OnModalDialog<TChartsJoinDialog>([&](TChartsJoinDialog& dialog) {
    right = dialog.RightTableLabel()->text();
    dialog.reject();
  });
  TDeverirHandle cell = joinedNode;
  CONotificationCenter->postNotification(u"ChartsDataSourceEditRelationPopWindow"_s, designer->DataSourceHandle(),
                                         &cell);
  EXPECT_TRUE(WaitUntil([&] { return !right.isEmpty(); }));
  EXPECT_TRUE(right.contains(u"customers"_s)) << right.toStdString();
}

// The spotlights of a profiled column from the grid's menu: each item shows only where it changes
// something, the flagged records follow, and Alt+Down / Alt+Up go from one to the next.
TEST_F(DataSourceDesignNotices, TheGridMenuSpotlightsValuesAndTheKeysMoveBetweenTheirRecords)
{
  const TDrawingLibraryScope drawing;
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowProfiledOrdersWithCustomers(QSize(1400, 900), designer));
  TDataSourceProfiling* profiling = designer->Profiling();
  TDataEditFrame* frame = designer->DataEditFrame();
  const TCCDataset* dataset = frame->CCDatasetForDisplay();
  ASSERT_TRUE(dataset);
  EXPECT_TRUE(WaitUntil([&] { return designer->RecordStatusLabel()->FullText().startsWith(u"Sampled Record "_s); }))
    << designer->RecordStatusLabel()->FullText().toStdString();
  const int column = ColumnOf(designer, u"customers.segment"_s);
  ASSERT_GE(column, 0);
  const int rows = frame->NGrid()->model()->rowCount();
  const auto valueAt = [&](int row) { return dataset->StringData(column, row); };
  // The rows holding one of the values, as the grid flags them.
  const auto rowsHolding = [&](const QStringList& values) {
    QList<bool> flags;
    for (int row = 0; row < rows; ++row)
      flags << (!dataset->CellIsNull(column, row) && values.contains(valueAt(row)));
    return flags;
  };
  const auto flagged = [&](const QList<bool>& expected) {
    return WaitUntil([&] { return frame->SpotlightOn && frame->SpotlightOnRowList() == expected; });
  };
  const auto visibleItems = [&] {
    QStringList shown;
    for (QAction* action : designer->GridMenu()->actions())
      if (action->isVisible() && action->objectName().startsWith(u"acDataProfilingSpotlight"_s))
        shown << action->text();
    return shown;
  };
  const auto trigger = [&](const QString& text) {
    for (QAction* action : designer->GridMenu()->actions())
      if (action->text() == text && action->isVisible())
        return action->trigger(), true;
    return false;
  };
  const QString first = valueAt(0);
  int other = 1;
  while (other < rows && valueAt(other) == first)
    ++other;
  ASSERT_LT(other, rows);
  const QString second = valueAt(other);

  frame->GoToColumn(column);
  frame->GoToRecord(1);
  EXPECT_EQ(visibleItems(), QStringList{u"Spotlight This Value"_s});
  EXPECT_TRUE(profiling->SpotlightPanel()->isHidden());
  ASSERT_TRUE(trigger(u"Spotlight This Value"_s));
  ASSERT_TRUE(flagged(rowsHolding({first})));
  EXPECT_FALSE(profiling->SpotlightPanel()->isHidden());
  EXPECT_EQ(visibleItems(), (QStringList{u"Remove Spotlight"_s, u"Invert Spotlights"_s, u"Remove All Spotlights"_s}));

  frame->GoToRecord(other + 1);
  EXPECT_EQ(visibleItems(), (QStringList{u"Spotlight This Value"_s, u"Add Spotlight"_s, u"Invert Spotlights"_s,
                                         u"Remove All Spotlights"_s}));
  ASSERT_TRUE(trigger(u"Add Spotlight"_s));
  ASSERT_TRUE(flagged(rowsHolding({first, second})));
  // A spotlight goes to the first spotlighted record: back to one holding the second value.
  frame->GoToColumn(column);
  frame->GoToRecord(other + 1);
  ASSERT_TRUE(trigger(u"Remove Spotlight"_s));
  ASSERT_TRUE(flagged(rowsHolding({first})));

  // The keys go from the current record to the next spotlighted one and back.
  frame->GoToColumn(column);
  frame->GoToRecord(1);
  const QList<bool> firstRows = rowsHolding({first});
  const int nextRow = int(firstRows.indexOf(true, 1));
  ASSERT_GT(nextRow, 0);
  frame->NGrid()->setFocus();
  QTest::keyClick(frame->NGrid(), Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(frame->NGrid()->currentIndex().row(), nextRow);
  QTest::keyClick(frame->NGrid(), Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(frame->NGrid()->currentIndex().row(), 0);

  ASSERT_TRUE(trigger(u"Invert Spotlights"_s));
  QList<bool> inverted;
  for (int row = 0; row < rows; ++row)
    inverted << (!dataset->CellIsNull(column, row) && valueAt(row) != first);
  ASSERT_TRUE(flagged(inverted));
  ASSERT_TRUE(trigger(u"Remove All Spotlights"_s));
  EXPECT_TRUE(WaitUntil([&] { return !frame->SpotlightOn; }));
  EXPECT_TRUE(profiling->SpotlightPanel()->isHidden());
}

// While a spotlight is on, its records stand out in the preview in either theme: their rows on
// the grid's colour weighed toward the spotlight colour, with every text still reading there, and
// the other records' texts dimmed to the NULL colour; past the flagged rows nothing changes.
TEST_F(DataSourceDesignNotices, SpotlightedRecordsStandOutInThePreviewInBothThemes)
{
  const TDrawingLibraryScope drawing;
  // The grid and the spotlight in the colours the program starts with.
  const TStoredOptionsScope options;
  DeverirOptions.DeverirTheme = options.Saved.DeverirTheme;
  TChartsDataSourceDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowProfiledOrdersWithCustomers(QSize(1400, 1400), designer));
  TDataEditFrame* frame = designer->DataEditFrame();
  TDeverirGrid* grid = frame->NGrid();
  const int column = ColumnOf(designer, u"customers.segment"_s);
  ASSERT_GE(column, 0);
  const int otherColumn = column == 0 ? 1 : 0;
  frame->GoToColumn(column);
  frame->GoToRecord(1);
  for (QAction* action : designer->GridMenu()->actions())
    if (action->text() == u"Spotlight This Value"_s && action->isVisible())
      action->trigger();
  ASSERT_TRUE(WaitUntil([&] { return frame->SpotlightOn; }));
  const QList<bool> flagged = frame->SpotlightOnRowList();
  // A flagged record and one that is not, neither of them the current one.
  const int lit = int(flagged.indexOf(true, 1));
  const int dim = int(flagged.indexOf(false, 1));
  ASSERT_GT(lit, 0);
  ASSERT_GT(dim, 0);
  frame->GoToRecord(std::max(lit, dim) + 2);

  const TCellPaint past = designer->GridObtainCustomCellPropertyValue(column, int(flagged.size()));
  EXPECT_FALSE(past.Background.isValid());
  EXPECT_FALSE(past.Text.isValid());
  EXPECT_FALSE(past.Bold);
  EXPECT_TRUE(designer->GridObtainCustomCellPropertyValue(column, lit).Bold);
  EXPECT_FALSE(designer->GridObtainCustomCellPropertyValue(otherColumn, lit).Bold);

  const QString folder = TestOutputFolder(u"completion"_s);
  ASSERT_TRUE(QDir(folder).exists());
  const TRunningThemeKept runningTheme;
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    UseTheme(dark);
    // A cell as the grid shows it, scrolled into view: the grid's picture and the cell's area in it.
    const auto cell = [&](int row, int col) -> std::pair<QImage, QRect> {
      const QModelIndex index = grid->model()->index(row, col);
      static_cast<QAbstractItemView*>(grid)->scrollTo(index);
      const QImage shown = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QRect area = grid->visualRect(index).adjusted(1, 1, -1, -1);
      return {shown, DeviceArea(shown, area.translated(grid->viewport()->mapTo(grid, QPoint(0, 0))))};
    };
    const auto backgroundOf = [&](int row, int col) {
      const auto [shown, area] = cell(row, col);
      return DominantColor(shown, area);
    };
    const auto inkOf = [&](int row, int col, const QColor& background) {
      const auto [shown, area] = cell(row, col);
      return InkContrast(shown, area, background);
    };
    // The spotlight's background lies a fifth of the way from the grid's colour to its own.
    const QColor rows = grid->Color1();
    const QColor light = frame->ObtainSpotlightColor(TDataEditFrame::SpotlightBackgroundColor).Color;
    const auto expected = [](int a, int b) { return (a * (255 - 57) + b * 57) / 255; };
    const QColor litBack = backgroundOf(lit, otherColumn);
    EXPECT_NEAR(litBack.red(), expected(rows.red(), light.red()), 2) << litBack.name().toStdString();
    EXPECT_NEAR(litBack.green(), expected(rows.green(), light.green()), 2) << litBack.name().toStdString();
    EXPECT_NEAR(litBack.blue(), expected(rows.blue(), light.blue()), 2) << litBack.name().toStdString();
    EXPECT_EQ(backgroundOf(lit, column), litBack);
    const QColor dimBack = backgroundOf(dim, otherColumn);
    EXPECT_GE(ContrastRatio(litBack, dimBack), 1.3) << "the spotlighted row hardly stands out";
    for (const int col : {column, otherColumn})
      EXPECT_GE(inkOf(lit, col, litBack), TextContrastMinimum) << col;
    static_cast<QAbstractItemView*>(grid)->scrollTo(grid->model()->index(lit, column));
    EXPECT_TRUE(designer->grab().save(folder + u"/data-source-spotlight-%1.png"_s.arg(dark ? u"dark"_s : u"light"_s)));
    // The other records' texts are dimmed, yet drawn.
    EXPECT_GT(inkOf(dim, otherColumn, dimBack), 1.5);
  }
}

} // namespace

// The designer driven by keys and context menus as a user drives it: Ctrl+R, Ctrl+F and F3 in the
// preview, the preview grid's and its titles' menus, the used-by tree's menu, the source tree's
// search box and its rows' preview buttons, the Preview Data window's menu, and the button that
// gives the diagram's room to the preview.
namespace DesignKeysMenus {

class DataSourceDesignKeysMenus : public TChartTabFixture {
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(SetUpOnSampleCopy(FFolder, RegisterServerObjectTypeRows));
    FWindow->resize(1200, 800);
    FWindow->show();
  }
  void TearDown() override
  {
    TChartTabFixture::TearDown();
    UnregisterServerObjectTypeRows();
  }


  // The data source's designer in the window, once its first preview shows and no read runs.
  TChartsDataSourceDesignForm* OpenDesigner(TDeverirHandle source)
  {
    FWindow->OpenDataSourceObject(source);
    auto* designer = DataSourceDesignerInTab(source);
    if (!designer || !WaitUntil([designer] {
          return !designer->IsRefreshing() && designer->DataEditFrame()->CCDatasetForDisplay() &&
                 !designer->DatasetFieldUUIDs().isEmpty();
        }))
      return nullptr;
    return designer;
  }
  TChartsDataSourceDesignForm* OpenDesigner(const QString& name) { return OpenDesigner(DataSourceNamed(name)); }

  static QModelIndex SourceRow(const TChartsDataSourceDesignForm* designer, const QString& text)
  {
    const QStandardItemModel* model = designer->SourceModel();
    return model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive).value(0);
  }

  // A right click on the view at the point (viewport coordinates): the menu it opened, or nil.
  static QMenu* RightClick(QAbstractScrollArea* view, QPoint at)
  {
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &click);
    QMenu* menu = nullptr;
    WaitUntil([&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; });
    return menu;
  }
  // The captions of the menu's shown entries in order, "-" for a shown separator.
  static QStringList Shown(const QMenu* menu)
  {
    QStringList captions;
    for (const QAction* action : menu->actions())
      if (action->isVisible())
        captions << (action->isSeparator() ? u"-"_s : action->text());
    return captions;
  }
  // Clicks the shown entry of the open menu (or of one of its submenus) and lets the menu go.
  static void Choose(QMenu* menu, const QString& caption)
  {
    QAction* action = MenuItem(*menu, caption);
    ASSERT_TRUE(action) << caption.toStdString();
    menu->close();
    action->trigger();
  }

  QTemporaryDir FFolder;
};

// The grid takes the keys as a user's focus in it gives them.
void FocusGrid(TDeverirGrid* grid)
{
  grid->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(grid->window()));
  grid->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->hasFocus(); }, 20000));
}

// A value of the page in two rows at least, and not in the first cell.
QString RepeatedValue(const QAbstractItemModel* rows)
{
  for (int column = 0; column < rows->columnCount(); ++column)
    for (int row = 1; row < rows->rowCount(); ++row) {
      const QString text = rows->index(row, column).data().toString();
      if (text.size() < 3 || rows->index(0, 0).data().toString().contains(text, Qt::CaseInsensitive))
        continue;
      for (int other = row + 1; other < rows->rowCount(); ++other)
        if (rows->index(other, column).data().toString() == text)
          return text;
    }
  return {};
}

// Ctrl+F in the preview grid opens its find bar; F3 goes from match to match down the page, the
// key given to f3Receiver (the grid with the focus when none).
void FindWithKeys(TDataEditFrame* frame, QWidget* f3Receiver = nullptr)
{
  TDeverirGrid* grid = frame->NGrid();
  const QAbstractItemModel* rows = grid->model();
  const QString wanted = RepeatedValue(rows);
  ASSERT_FALSE(wanted.isEmpty());
  grid->setCurrentIndex(rows->index(0, 0));
  ASSERT_NO_FATAL_FAILURE(FocusGrid(grid));
  QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
  TSearchBar2Frame* bar = frame->findChild<TSearchBar2Frame*>();
  ASSERT_TRUE(bar);
  ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->isVisible(); }, 20000));
  bar->FindBox()->setEditText(wanted);
  const auto holds = [&](const QModelIndex& cell) {
    return cell.data().toString().contains(wanted, Qt::CaseInsensitive);
  };
  QModelIndex previous = rows->index(0, 0);
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    if (!f3Receiver) {
      ASSERT_NO_FATAL_FAILURE(FocusGrid(grid));
    } else {
      f3Receiver->setFocus();
      ASSERT_TRUE(QTest::qWaitFor([f3Receiver] { return f3Receiver->hasFocus(); }, 20000));
    }
    QTest::keyClick(f3Receiver ? f3Receiver : grid, Qt::Key_F3);
    // The search runs on a worker; its match becomes the current cell when it ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->currentIndex() != previous && holds(grid->currentIndex()); }, 20000))
      << wanted.toStdString();
    const QModelIndex found = grid->currentIndex();
    EXPECT_TRUE(found.row() > previous.row() || (found.row() == previous.row() && found.column() > previous.column()));
    previous = found;
  }
}

TEST_F(DataSourceDesignKeysMenus, CtrlRRefreshesTheDataAsTheViewMenuSaysAndCtrlFAndF3FindInThePreview)
{
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  const QList<QAction*> entries = designer->ObtainViewActionClients();
  const auto refresh = std::find_if(entries.begin(), entries.end(),
                                    [](const QAction* entry) { return entry->text() == u"Refresh Data"_s; });
  ASSERT_NE(refresh, entries.end());
  EXPECT_EQ((*refresh)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
  ASSERT_TRUE((*refresh)->isEnabled());

  // Ctrl+R wherever the focus is in the tab reads the data again.
  for (QWidget* focus :
       {static_cast<QWidget*>(designer->SourceTree()), static_cast<QWidget*>(designer->DataEditFrame()->NGrid())}) {
    SCOPED_TRACE(focus->objectName().toStdString());
    QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PreviewShown);
    QTest::keyClick(focus, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0 && !designer->IsRefreshing(); }));
  }

  FindWithKeys(designer->DataEditFrame());
  // F3 also finds on from elsewhere in the tab.
  FindWithKeys(designer->DataEditFrame(), designer->SourceTree());
}

TEST_F(DataSourceDesignKeysMenus, ThePreviewGridsMenusHoldTheDataEditorsCopyWidthAndZoomEntries)
{
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders"_s);
  ASSERT_TRUE(designer);
  TDeverirGrid* grid = designer->DataEditFrame()->NGrid();
  const QAbstractItemModel* rows = grid->model();
  ASSERT_GE(rows->columnCount(), 2);

  // The cell menu: the custom-field entries, the copy entries, "Columns", the zoom.
  grid->setCurrentIndex(rows->index(0, 1));
  QMenu* menu = RightClick(grid, grid->visualRect(rows->index(0, 1)).center());
  ASSERT_TRUE(menu);
  QStringList shown = Shown(menu);
  const qsizetype copy = shown.indexOf(u"Copy"_s);
  ASSERT_GE(copy, 1) << shown.join(u'|').toStdString();
  EXPECT_EQ(shown.mid(copy - 2, 6),
            (QStringList{u"New Calculated Field..."_s, u"-"_s, u"Copy"_s, u"Copy Field Name"_s, u"Copy As"_s, u"-"_s}))
    << shown.join(u'|').toStdString();
  EXPECT_EQ(shown.mid(copy + 4), (QStringList{u"Columns"_s, u"-"_s, u"Zoom"_s})) << shown.join(u'|').toStdString();
  // Opened again, the menu holds each entry once.
  menu->close();
  menu = RightClick(grid, grid->visualRect(rows->index(0, 1)).center());
  ASSERT_TRUE(menu);
  EXPECT_EQ(Shown(menu), shown);
  EXPECT_EQ(Shown(menu).count(u"Zoom"_s), 1);
  ASSERT_NO_FATAL_FAILURE(Choose(menu, u"150%"_s));
  EXPECT_DOUBLE_EQ(designer->DataEditFrame()->GridZoomRatio(), 1.5);

  // The title menu opens on the column clicked: the same entries up to "Columns", then "Hide
  // Column", the column widths and the zoom; "Copy Field Name" copies that column's name.
  QHeaderView* header = grid->Header();
  const int clicked = 0;
  QMenu* titles = RightClick(header, QPoint(header->sectionViewportPosition(clicked) + 4, header->height() / 2));
  ASSERT_TRUE(titles);
  EXPECT_EQ(grid->currentIndex().column(), clicked);
  shown = Shown(titles);
  const qsizetype columns = shown.indexOf(u"Columns"_s);
  ASSERT_GE(columns, 0) << shown.join(u'|').toStdString();
  EXPECT_TRUE(shown.mid(0, columns).contains(u"New Type-Changed Field..."_s)) << shown.join(u'|').toStdString();
  EXPECT_TRUE(shown.mid(0, columns).contains(u"Copy Field Name"_s)) << shown.join(u'|').toStdString();
  EXPECT_EQ(shown.mid(columns), (QStringList{u"Columns"_s, u"Hide Column"_s, u"-"_s, u"Set Column Width..."_s,
                                             u"Size Column to Fit"_s, u"Size All Columns to Fit"_s, u"-"_s, u"Zoom"_s}))
    << shown.join(u'|').toStdString();
  EXPECT_FALSE(shown.contains(u"Spotlight This Value"_s));
  ASSERT_NO_FATAL_FAILURE(Choose(titles, u"Copy Field Name"_s));
  const QString copied = QApplication::clipboard()->text().trimmed();
  EXPECT_TRUE(copied == rows->headerData(clicked, Qt::Horizontal).toString().section(u'\n', 0, 0) ||
              copied == designer->DatasetFieldUUIDs().value(clicked))
    << copied.toStdString();

  // On a custom field's title the menu edits that field.
  const int custom = int(designer->DatasetFieldUUIDs().indexOf(u"Net Amount"_s));
  ASSERT_GE(custom, 0);
  static_cast<QAbstractItemView*>(grid)->scrollTo(rows->index(0, custom));
  titles = RightClick(header, QPoint(header->sectionViewportPosition(custom) + 4, header->height() / 2));
  ASSERT_TRUE(titles);
  EXPECT_EQ(grid->currentIndex().column(), custom);
  shown = Shown(titles);
  EXPECT_TRUE(std::any_of(
    shown.begin(), shown.end(),
    [](const QString& caption) { return caption.startsWith(u"Edit "_s) && caption.endsWith(u" Field..."_s); }))
    << shown.join(u'|').toStdString();
  titles->close();
}

// The paged preview window's grid menu, opened by a right click on a cell: the frame's copy
// entries, a separator and the zoom, each once however often it opens; its entries act on the
// grid the menu opened on.
TEST_F(DataSourceDesignKeysMenus, ThePreviewWindowsGridMenuHoldsTheCopyEntriesThenTheZoom)
{
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return SourceRow(designer, u"orders"_s).isValid(); }));
  QPointer<TChartsDataSourcePreviewDataForm> form = designer->PreviewSourceObjectData(SourceRow(designer, u"orders"_s));
  ASSERT_TRUE(form);
  TDeverirGrid* grid = form->Frame()->NGrid();
  // The rows show before the frame gives its controls back.
  ASSERT_TRUE(WaitUntil(
    [&] { return form->Frame()->CCDatasetForDisplay() && grid->model()->rowCount() > 0 && grid->isEnabled(); }));
  const QModelIndex cell = grid->model()->index(0, 1);
  grid->setCurrentIndex(cell);
  QMenu* menu = RightClick(grid, grid->visualRect(cell).center());
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu, form->GridMenu());
  const QStringList shown = Shown(menu);
  const qsizetype zoom = shown.indexOf(u"Zoom"_s);
  ASSERT_GE(zoom, 2) << shown.join(u'|').toStdString();
  EXPECT_EQ(shown.first(), u"Copy"_s) << shown.join(u'|').toStdString();
  EXPECT_EQ(shown.mid(zoom - 1), (QStringList{u"-"_s, u"Zoom"_s})) << shown.join(u'|').toStdString();
  EXPECT_FALSE(shown.mid(0, zoom - 1).contains(u"-"_s)) << "only the copy entries stand before the separator";
  menu->close();
  menu = RightClick(grid, grid->visualRect(cell).center());
  ASSERT_TRUE(menu);
  EXPECT_EQ(Shown(menu), shown) << "opened again, the menu holds each entry once";

  ASSERT_NO_FATAL_FAILURE(Choose(menu, u"Copy"_s));
  EXPECT_EQ(QApplication::clipboard()->text().trimmed(), cell.data().toString().trimmed());
  menu = RightClick(grid, grid->visualRect(cell).center());
  ASSERT_TRUE(menu);
  ASSERT_NO_FATAL_FAILURE(Choose(menu, u"150%"_s));
  EXPECT_DOUBLE_EQ(form->Frame()->GridZoomRatio(), 1.5);
  EXPECT_DOUBLE_EQ(designer->DataEditFrame()->GridZoomRatio(), 1.0) << "the designer's preview keeps its zoom";
  form->close();
  EXPECT_TRUE(WaitUntil([&form] { return form.isNull(); }));
}

// The relations the core library reports for another data source are not this one's: heard, they
// are not read and its Used By tree never shows them, while its own, reported after them, fill it.
TEST_F(DataSourceDesignKeysMenus, AnotherDataSourcesRelationsLeaveTheUsedByTreeAlone)
{
  const auto topRows = [](TChartsDataSourceDesignForm* designer) {
    QStringList names;
    const QAbstractItemModel* rows = designer->UsedByTree()->model();
    for (int row = 0; row < rows->rowCount(); ++row)
      names << rows->index(row, 0).data().toString();
    return names;
  };
  TChartsDataSourceDesignForm* other = OpenDesigner(u"Orders with Customers"_s);
  ASSERT_TRUE(other);
  ASSERT_TRUE(WaitUntil([&] { return !topRows(other).isEmpty(); }));
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] { return !topRows(designer).isEmpty(); }));
  const QStringList own = topRows(designer);
  QStringList foreign = topRows(other);
  foreign.removeIf([&](const QString& name) { return own.contains(name); });
  ASSERT_FALSE(foreign.isEmpty()) << "the other data source is used by other charts";

  // The designer hears the relations of every object, as an observer without a subject does.
  ASSERT_TRUE(CONotificationCenter);
  CONotificationCenter->addObserver(designer, designer, u"OnChartsObjectRelationFetched"_s,
                                    u"ChartsObjectRelationFetched"_s, 0, nullptr);
  // Every fill of the tree, as it ends.
  QStringList shown;
  const QAbstractItemModel* rows = designer->UsedByTree()->model();
  QObject::connect(rows, &QAbstractItemModel::rowsInserted, designer, [&] { shown << topRows(designer); });
  QObject::connect(rows, &QAbstractItemModel::modelReset, designer, [&] { shown << topRows(designer); });
  CCDeverir->chartsWorkspaceFormFetchObjectRelation(Service(), other->DataSourceHandle(), false);
  CCDeverir->chartsWorkspaceFormFetchObjectRelation(Service(), designer->DataSourceHandle(), false);
  ASSERT_TRUE(WaitUntil([&] { return shown.contains(own.first()); })) << shown.join(u", "_s).toStdString();
  for (const QString& name : foreign)
    EXPECT_FALSE(shown.contains(name)) << name.toStdString();
  EXPECT_EQ(topRows(designer), own);
}

TEST_F(DataSourceDesignKeysMenus, TheUsedByMenuOpensADesignerExpandsCollapsesAndFlattensForEveryTab)
{
  // The sample's "Orders", whose charts stand on a dashboard: as a tree, the dashboard below each
  // of them.
  FWindow->SetIsFlattenTree(false);
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders"_s);
  ASSERT_TRUE(designer);
  QPersistentModelIndex parent;
  ASSERT_TRUE(WaitUntil([&] {
    const QAbstractItemModel* rows = designer->UsedByTree()->model();
    for (int row = 0; row < rows->rowCount() && !parent.isValid(); ++row)
      if (rows->rowCount(rows->index(row, 0)) > 0)
        parent = rows->index(row, 0);
    return parent.isValid();
  }));
  // The tree stands on the right pane's "Used By" page.
  ASSERT_NO_FATAL_FAILURE(ClickInfoPageTab(*designer, designer->UsedByPage()));
  QTreeView* tree = designer->UsedByTree();
  ASSERT_TRUE(WaitUntil([tree] { return tree->isVisible(); }));
  const QAbstractItemModel* model = tree->model();
  EXPECT_TRUE(tree->isExpanded(parent));

  // On a chart's row: its designer first, then the tree's entries.
  QMenu* menu = RightClick(tree, tree->visualRect(parent).center());
  ASSERT_TRUE(menu);
  EXPECT_EQ(Shown(menu),
            (QStringList{u"Design Chart"_s, u"-"_s, u"Expand All"_s, u"Collapse All"_s, u"Flatten Object List"_s}));
  EXPECT_FALSE(MenuItem(*menu, u"Flatten Object List"_s)->isChecked());
  ASSERT_NO_FATAL_FAILURE(Choose(menu, u"Collapse All"_s));
  EXPECT_FALSE(tree->isExpanded(parent));

  // Below the rows: only the tree's entries.
  const int below = tree->visualRect(model->index(model->rowCount() - 1, 0)).bottom() + 4;
  ASSERT_LT(below, tree->viewport()->height());
  menu = RightClick(tree, QPoint(4, below));
  ASSERT_TRUE(menu);
  EXPECT_EQ(Shown(menu), (QStringList{u"Expand All"_s, u"Collapse All"_s, u"Flatten Object List"_s}));
  ASSERT_NO_FATAL_FAILURE(Choose(menu, u"Expand All"_s));
  EXPECT_TRUE(tree->isExpanded(parent));

  // Flat: every object once, none below another; the window's choice for its other tabs too.
  QStringList objects;
  const std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& at) {
    for (int row = 0; row < model->rowCount(at); ++row) {
      const QModelIndex index = model->index(row, 0, at);
      if (!objects.contains(index.data().toString()))
        objects << index.data().toString();
      collect(index);
    }
  };
  collect({});
  ASSERT_NO_FATAL_FAILURE(Choose(menu, u"Flatten Object List"_s));
  EXPECT_TRUE(FWindow->IsFlattenTree());
  QStringList flat;
  for (int row = 0; row < model->rowCount(); ++row) {
    flat << model->index(row, 0).data().toString();
    EXPECT_EQ(model->rowCount(model->index(row, 0)), 0);
  }
  objects.sort();
  flat.sort();
  EXPECT_EQ(flat, objects);
  menu = RightClick(tree, tree->visualRect(model->index(0, 0)).center());
  ASSERT_TRUE(menu);
  EXPECT_TRUE(MenuItem(*menu, u"Flatten Object List"_s)->isChecked());
  EXPECT_FALSE(MenuItem(*menu, u"Expand All"_s)->isEnabled());

  // "Design Chart" opens the chart's tab.
  int chartRow = -1;
  for (int row = 0; row < model->rowCount() && chartRow < 0; ++row)
    if (MenuItem(*RightClick(tree, tree->visualRect(model->index(row, 0)).center()), u"Design Chart"_s))
      chartRow = row;
    else
      QApplication::activePopupWidget()->close();
  ASSERT_GE(chartRow, 0);
  const int tabs = FWindow->Tabs()->Count();
  ASSERT_NO_FATAL_FAILURE(Choose(qobject_cast<QMenu*>(QApplication::activePopupWidget()), u"Design Chart"_s));
  EXPECT_TRUE(WaitUntil([&] { return FWindow->Tabs()->Count() == tabs + 1; }));
}

TEST_F(DataSourceDesignKeysMenus,
       TheSourceTreesSearchKeepsMatchingRowsBelowTheirSectionsAndTheirPreviewButtonsOpenTheRows)
{
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return SourceRow(designer, u"customers"_s).isValid(); }));
  QTreeView* tree = designer->SourceTree();
  TVTFilterFrame* frame = designer->SourceTreeFrame();
  const QModelIndex section = designer->SourceModel()->index(0, 0);
  const QModelIndex connection = SourceRow(designer, u"customers"_s).parent();
  const auto visible = [tree](const QModelIndex& index) {
    for (QModelIndex at = index; at.isValid(); at = at.parent())
      if (tree->isRowHidden(at.row(), at.parent()))
        return false;
    return true;
  };

  // Ctrl+F in the tree opens the search box.
  EXPECT_FALSE(frame->FilterBarShown());
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(frame->FilterBarShown());
  EXPECT_EQ(frame->beTextFilter->placeholderText(), u"Search"_s);
  struct TCase {
    const char* Name;
    QString Typed;
    QStringList Shown;
    QStringList Hidden;
  } cases[] = {
    {"a table's name", u"CUST"_s, {u"customers"_s}, {u"orders"_s, u"New Data Source Query"_s}},
    {"nothing", u"no such row"_s, {}, {u"customers"_s, u"orders"_s}},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.Name);
    frame->beTextFilter->setText(each.Typed);
    // The section stays, whatever its caption.
    EXPECT_TRUE(visible(section));
    EXPECT_EQ(visible(connection), !each.Shown.isEmpty());
    for (const QString& row : each.Shown)
      EXPECT_TRUE(visible(SourceRow(designer, row))) << row.toStdString();
    for (const QString& row : each.Hidden)
      EXPECT_FALSE(visible(SourceRow(designer, row))) << row.toStdString();
  }
  // Escape empties the box and shows every row again.
  QTest::keyClick(frame->beTextFilter, Qt::Key_Escape);
  EXPECT_TRUE(visible(SourceRow(designer, u"orders"_s)));
  EXPECT_TRUE(visible(SourceRow(designer, u"New Data Source Query"_s)));

  // A table's row under the mouse shows its preview button; a click on it opens the table's rows.
  auto* buttons = tree->findChild<TTreeCellButtons*>();
  ASSERT_TRUE(buttons);
  const auto buttonOf = [&](const QModelIndex& row) {
    tree->scrollTo(row);
    const QRect shown = tree->visualRect(row);
    SendMouseMove(*tree->viewport(), shown.center(), Qt::NoButton);
    for (int x = tree->viewport()->width() - 1; x > shown.left(); --x)
      if (buttons->HitTest({x, shown.center().y()}) & TTreeCellButtons::hiOnCustomButton)
        return QPoint(x, shown.center().y());
    return QPoint(-1, -1);
  };
  EXPECT_EQ(buttonOf(SourceRow(designer, u"New Data Source Query"_s)), QPoint(-1, -1));
  const QPoint button = buttonOf(SourceRow(designer, u"orders"_s));
  ASSERT_NE(button, QPoint(-1, -1));
  // The button shows its picture (found from the right, it ends where the scan met it).
  const QImage shot = tree->viewport()->grab().toImage();
  QSet<QRgb> colours;
  for (int x = button.x() - 12; x <= button.x(); ++x)
    for (int y = button.y() - 5; y <= button.y() + 5; ++y)
      colours.insert(
        shot.pixel(x * shot.width() / tree->viewport()->width(), y * shot.height() / tree->viewport()->height()));
  EXPECT_GT(colours.size(), 2);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, button);
  QPointer<TChartsDataSourcePreviewDataForm> preview = designer->findChild<TChartsDataSourcePreviewDataForm*>();
  ASSERT_TRUE(preview);
  EXPECT_TRUE(preview->windowTitle().contains(u"orders"_s)) << preview->windowTitle().toStdString();
  ASSERT_TRUE(WaitUntil(
    [&] { return preview->Frame()->CCDatasetForDisplay() && !preview->windowTitle().startsWith(u"Loading"_s); }));

  // Its grid's menu: the copy entries, a separator, the zoom.
  TDeverirGrid* grid = preview->Frame()->NGrid();
  ASSERT_TRUE(WaitUntil([grid] { return grid->isEnabled(); }));
  const QAbstractItemModel* rows = grid->model();
  QMenu* menu = RightClick(grid, grid->visualRect(rows->index(0, 0)).center());
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu, preview->GridMenu());
  EXPECT_EQ(Shown(menu), (QStringList{u"Copy"_s, u"Copy Field Name"_s, u"Copy As"_s, u"-"_s, u"Zoom"_s}));
  ASSERT_NO_FATAL_FAILURE(Choose(menu, u"200%"_s));
  EXPECT_DOUBLE_EQ(preview->Frame()->GridZoomRatio(), 2.0);
  FindWithKeys(preview->Frame());
  FindWithKeys(preview->Frame(), preview);
  preview->close();
  ASSERT_TRUE(WaitUntil([&] { return preview.isNull(); }));
}

TEST_F(DataSourceDesignKeysMenus, TheSourceTreeListsTablesInNaturalOrder)
{
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return SourceRow(designer, u"customers"_s).isValid(); }));
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"natural-order"_s);
    database.setDatabaseName(FFolder.filePath(u"Sales.sqlite"_s));
    ASSERT_TRUE(database.open());
    QSqlQuery query(database);
    for (const QString& table : {u"lines10"_s, u"lines9"_s, u"Lines2"_s})
      ASSERT_TRUE(query.exec(u"CREATE TABLE "_s + table + u" (id INTEGER)"_s));
  }
  QSqlDatabase::removeDatabase(u"natural-order"_s);

  // "Refresh" on the connection's rows reads its tables again.
  QTreeView* tree = designer->SourceTree();
  const QModelIndex customers = SourceRow(designer, u"customers"_s);
  tree->scrollTo(customers);
  QMenu* menu = RightClick(tree, tree->visualRect(customers).center());
  ASSERT_TRUE(menu);
  ASSERT_NO_FATAL_FAILURE(Choose(menu, u"Refresh"_s));
  ASSERT_TRUE(WaitUntil([designer] { return SourceRow(designer, u"lines10"_s).isValid(); }));
  const QModelIndex holder = SourceRow(designer, u"lines10"_s).parent();
  QStringList lines;
  for (int row = 0; row < designer->SourceModel()->rowCount(holder); ++row)
    if (const QString text = designer->SourceModel()->index(row, 0, holder).data().toString();
        text.startsWith(u"lines"_s, Qt::CaseInsensitive))
      lines << text;
  EXPECT_EQ(lines, (QStringList{u"Lines2"_s, u"lines9"_s, u"lines10"_s}));
}

TEST_F(DataSourceDesignKeysMenus, MaximizeGivesTheDiagramsRoomToThePreviewAndBringsTheDiagramBackAbove)
{
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  QSplitter* splitter = designer->GridSplitter();
  QWidget* diagram = splitter->widget(0);
  QWidget* preview = splitter->widget(1);
  const int before = preview->height();
  ASSERT_TRUE(diagram->isVisible());
  QToolButton* maximize = designer->MaximizeButton();
  ASSERT_TRUE(maximize->isVisible());

  QTest::mouseClick(maximize, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return !diagram->isVisible() && preview->height() == splitter->height(); }));
  EXPECT_GT(preview->height(), before);
  EXPECT_EQ(maximize->toolTip(), u"Restore"_s);

  QTest::mouseClick(maximize, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return diagram->isVisible() && preview->height() < splitter->height(); }));
  EXPECT_EQ(diagram->y(), 0);
  EXPECT_GT(preview->y(), diagram->y());
  EXPECT_EQ(maximize->toolTip(), u"Maximize"_s);
}

} // namespace DesignKeysMenus

// The right pane's title names the data source with its kind; every validity notice reads it
// again, whatever part of the data source it is about.
TEST_F(DataSourceDesignNotices, TheRightPanesTitleIsReadAgainOnEveryValidityNotice)
{
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders"_s);
  ASSERT_TRUE(designer);
  ASSERT_EQ(designer->HeaderInfoPane()->InfoPanes().size(), 1);
  const TChartsObjectHeaderInfoPanel* title = designer->HeaderInfoPane()->InfoPanes().first();
  EXPECT_EQ(title->Name(), u"Orders"_s);
  EXPECT_EQ(title->Hint(), u"Data Source"_s);
  EXPECT_GT(designer->HeaderInfoPane()->height(), 0);
  // The title and the kind stand out from the header's face.
  {
    const QImage shown = const_cast<TChartsObjectHeaderInfoPanel*>(title)->grab().toImage();
    ASSERT_GE(title->InfoOrigins().size(), 3);
    const QColor face = DominantColor(shown, DeviceArea(shown, QRect(0, 0, 4, title->height())));
    for (int text : {1, 2})
      EXPECT_GE(InkContrast(shown, DeviceArea(shown, title->InfoOrigins().at(text)), face), TextContrastMinimum) << text;
  }
  const TDeverirHandle source = designer->DataSourceHandle();
  const auto rename = [source](const QString& name) {
    const TDeverirHandle accessor = CCDeverir->beginReadWriteAccess(source);
    TCCDeverir::writeString(accessor, TCMChartsDataSource::pnName, name.toUtf8().constData(), -1);
    CCDeverir->endAccess(accessor);
  };
  const auto restore = qScopeGuard([&] { rename(u"Orders"_s); });
  // The data source itself (0), another kind (7), and its filters (3).
  for (const int32_t kind : {0, 7, 3}) {
    SCOPED_TRACE(kind);
    const QString name = u"Orders %1"_s.arg(kind);
    rename(name);
    struct {
      int32_t Kind;
      int32_t Reserved;
      TDeverirHandle Objects;
      TDeverirHandle Fields;
    } info{kind, 0, 0, 0};
    designer->OnChartsObjectValidityChanged(nullptr, u"ChartsObjectValidityChanged"_s, source, &info, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return title->Name() == name; })) << title->Name().toStdString();
  }
}

// An operation that brings no dataset hides the preview area: the diagram fills the middle (its
// background down to the view's bottom, in both themes) and the new-custom-field button is off.
// Rows coming back bring the area back under a diagram of its first height, read-only (no
// replacing in the find bar).
TEST_F(DataSourceDesignNotices, AnOperationWithoutRowsHidesThePreviewAreaUntilRowsComeBack)
{
  const QString folder = TestOutputFolder(u"completion"_s);
  ASSERT_TRUE(QDir(folder).exists());
  const TRunningThemeKept runningTheme;
  FWindow->resize(1200, 800);
  FWindow->show();
  for (const auto& [dark, name] : {std::pair(false, u"Orders"_s), std::pair(true, u"Orders with Customers"_s)}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    UseTheme(dark);
    TChartsDataSourceDesignForm* designer = OpenDesigner(name);
    ASSERT_TRUE(designer);
    auto* bottom = designer->findChild<QWidget*>(u"plBottom"_s);
    auto* holder = designer->findChild<QWidget*>(u"plDiagramHolderPanel"_s);
    ASSERT_TRUE(bottom && holder);
    ASSERT_TRUE(bottom->isVisible());

    QSignalSpy ended(designer, &TChartsDataSourceDesignForm::OperationEndShown);
    TDeverirHandle none = 0;
    designer->OnChartsDataSourceEndOperation(nullptr, u"ChartsDataSourceEndOperation"_s, designer->DataSourceHandle(),
                                             &none, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }));
    EXPECT_TRUE(bottom->isHidden());
    EXPECT_TRUE(WaitUntil([&] { return holder->height() == designer->GridSplitter()->height(); }))
      << holder->height() << " of " << designer->GridSplitter()->height();
    EXPECT_FALSE(designer->NewCustomFieldButton()->isEnabled());
    // The diagram's background reaches the bottom of the view, where the grid stood.
    const QImage shown = designer->grab().toImage();
    EXPECT_TRUE(shown.save(folder + u"/data-source-without-rows-%1.png"_s.arg(dark ? u"dark"_s : u"light"_s)));
    const QWidget* view = designer->GeneralView();
    const QPoint corner = view->mapTo(designer, QPoint(0, 0));
    const QRect low(corner + QPoint(view->width() / 2, view->height() - 24), QSize(16, 12));
    const QRect middle(corner + QPoint(view->width() / 2, view->height() / 2), QSize(16, 12));
    EXPECT_EQ(DominantColor(shown, DeviceArea(shown, low)), DominantColor(shown, DeviceArea(shown, middle)));

    ended.clear();
    designer->RefreshData();
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0 && !designer->IsRefreshing(); }));
    EXPECT_TRUE(bottom->isVisible());
    EXPECT_TRUE(WaitUntil([&] { return holder->height() == TChartsDataSourceDesignForm::DiagramFirstHeight; }))
      << holder->height();
    EXPECT_TRUE(WaitUntil([&] { return designer->FilterFrame()->isEnabled(); }));
    // The rows are read-only: the preview's find bar offers no replacing.
    designer->DataEditFrame()->SearchBar2Handler()->ShowFind();
    EXPECT_TRUE(designer->DataEditFrame()->SearchBar()->isVisible());
    EXPECT_FALSE(designer->DataEditFrame()->SearchBar()->ReplaceCheck()->isVisible());
  }
}

// With nothing to apply the pending step offers the bars and their toggles exactly while the
// strip offers Refresh Data (an empty join tree offers neither); changes to apply keep them on.
TEST_F(DataSourceDesignNotices, WithNothingToApplyTheBarsFollowRefreshDataAndChangesToApplyKeepThemOn)
{
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders"_s);
  ASSERT_TRUE(designer);
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  QToolButton* refresh = strip->RefreshButton();
  ASSERT_TRUE(refresh->isEnabled());
  const auto offered = [&] {
    return designer->FilterFrame()->isEnabled() && designer->SortFrame()->isEnabled() &&
           designer->ProjectionFrame()->isEnabled() && strip->ToggleFilterButton()->isEnabled() &&
           strip->ToggleSortButton()->isEnabled() && strip->ToggleProjectionButton()->isEnabled();
  };
  const auto withheld = [&] {
    return !designer->FilterFrame()->isEnabled() && !designer->SortFrame()->isEnabled() &&
           !designer->ProjectionFrame()->isEnabled() && !strip->ToggleFilterButton()->isEnabled() &&
           !strip->ToggleSortButton()->isEnabled() && !strip->ToggleProjectionButton()->isEnabled();
  };
  const auto pendingStep = [&] {
    QSignalSpy shown(designer, &TChartsDataSourceDesignForm::PendingStatusShown);
    designer->OnChartsObjectDirtyStatusChanged(nullptr, u"ChartsObjectDirtyStatusChanged"_s,
                                               designer->DataSourceHandle(), nullptr, nullptr);
    return WaitUntil([&] { return shown.count() > 0; });
  };
  refresh->setEnabled(false);
  ASSERT_TRUE(pendingStep());
  EXPECT_TRUE(withheld());
  refresh->setEnabled(true);
  ASSERT_TRUE(pendingStep());
  EXPECT_TRUE(offered());
  // A change waiting to be applied keeps them on whatever Refresh Data says.
  AddFilter(designer, u"id"_s, FilterCriteria::Equal, u"1"_s);
  ASSERT_TRUE(WaitUntil([&] { return !strip->ApplyButton()->isHidden(); }));
  refresh->setEnabled(false);
  ASSERT_TRUE(pendingStep());
  EXPECT_TRUE(offered());
  designer->DiscardPendingChanges();
  ASSERT_TRUE(WaitUntil([&] { return strip->ApplyButton()->isHidden(); }));

  // An empty join tree has nothing to read again: Refresh Data is off and so are the bars.
  ASSERT_EQ(Edit(designer, [designer] { designer->RemoveAll(); }), QString());
  EXPECT_TRUE(WaitUntil([&] { return !refresh->isEnabled() && withheld(); }));
}

// The columns list shows each field with the field picture, below a group with the picture of
// its node's kind; the custom fields' group has its own.
TEST_F(DataSourceDesignNotices, TheColumnsListShowsTheFieldAndGroupPictures)
{
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders"_s);
  ASSERT_TRUE(designer);
  const QStandardItemModel* model = designer->ColumnsPane()->ColumnsModel();
  const auto picture = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
  const auto expected = [](int image) { return ImageCollection16x16->Icon(image, IsDarkTheme()).pixmap(16, 16).toImage(); };
  ASSERT_TRUE(WaitUntil([&] { return model->rowCount() >= 2; }));
  bool sawTable = false;
  bool sawCustom = false;
  for (int row = 0; row < model->rowCount(); ++row) {
    const QStandardItem* group = model->item(row);
    const QString caption = model->index(row, 0).data().toString();
    SCOPED_TRACE(caption.toStdString());
    const bool custom = caption.startsWith(u"Custom Fields"_s);
    sawCustom |= custom;
    sawTable |= !custom;
    EXPECT_EQ(picture(group->icon()),
              expected(custom ? ImageIndex16x16::TB_Customized_Field : ImageIndex16x16::OV_Table));
    ASSERT_GT(group->rowCount(), 0);
    for (int field = 0; field < group->rowCount(); ++field)
      EXPECT_EQ(picture(group->child(field)->icon()), expected(ImageIndex16x16::OV_Field)) << field;
  }
  EXPECT_TRUE(sawTable);
  EXPECT_TRUE(sawCustom);
  EXPECT_FALSE(expected(ImageIndex16x16::OV_Field).isNull());
  // The custom fields' group is told apart from the fields below it.
  EXPECT_NE(expected(ImageIndex16x16::TB_Customized_Field), expected(ImageIndex16x16::OV_Field));
}
