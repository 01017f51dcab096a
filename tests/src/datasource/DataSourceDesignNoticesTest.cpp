// The data source designer following the core library's notices over the sample: the record
// status below the preview, custom-field titles (red with their reason once a field cannot be
// computed), the new-custom-field button, pending changes applied or discarded elsewhere, the item
// order chosen in another designer, the bars following a removed custom field, the core library's
// requests to edit a join, and the spotlights of data profiling from the grid's menu and keys.
#include "datasource/ChartsDataSourceDesign.h"

#include "datasource/ChartsJoinDialog.h"
#include "datasource/DataSourceColumnsPane.h"
#include "datasource/DataSourceProfiling.h"
#include "dataeditor/DataEditFrame.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "engine/LibQDrawing.h"
#include "forms/VTFilterFrame.h"
#include "forms/WDialogForm.h"
#include "grid/DeverirGrid.h"
#include "grid/DeverirGridHeader.h"
#include "model/CMChartsJoin.h"
#include "model/CONotificationCenter.h"
#include "theme/ElidedLabel.h"
#include "theme/ThemePalette.h"
#include "widgets/ChartsInfoStatusPanel.h"
#include "widgets/FilterItem.h"
#include "widgets/FilterNestedListFrame.h"

#include "../chart/ChartTabFixture.h"
#include "support/ModalDialogs.h"
#include "support/Waiting.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class DataSourceDesignNotices : public TChartTabFixture {
protected:
  void SetUp() override
  {
    TChartTabFixture::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(FFolder.isValid());
    OpenWorkspace(WriteSampleCopy(FFolder, u"Sales.qbi"_s, {}, true));
  }

  TDeverirHandle DataSourceNamed(const QString& name) const
  {
    for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(Service(), true); ++i) {
      const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(Service(), i, true);
      if (CCDeverir->chartsWorkspaceFormObtainDataSourceName(Service(), source) == name)
        return source;
    }
    return 0;
  }

  // The data source's designer in the window, once its first preview operation has ended.
  TChartsDataSourceDesignForm* OpenDesigner(const QString& name)
  {
    const TDeverirHandle source = DataSourceNamed(name);
    FWindow->OpenDataSourceObject(source);
    const int index = FWindow->FindTabIndexOfObject(source);
    auto* tab = index > 0 ? qobject_cast<TChartsDesignTabForm*>(FWindow->Tabs()->Model().TabObject(index)) : nullptr;
    auto* designer = tab ? tab->findChild<TChartsDataSourceDesignForm*>() : nullptr;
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
  AddFilter(designer, u"id"_s, FilterCriteriaCode::Equal, u"-1"_s);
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
  AddFilter(designer, u"id"_s, FilterCriteriaCode::Equal, u"1"_s);
  TChartsInfoStatusPanel* strip = designer->InfoStatusPanel();
  ASSERT_TRUE(WaitUntil([&] { return !strip->ApplyButton()->isHidden(); }));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormDiscardPendingChanges(Service(), designer->DataSourceHandle()));
  EXPECT_TRUE(WaitUntil([&] { return strip->ApplyButton()->isHidden(); }));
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
  const auto offered = [&](const QString& name) {
    const TFilterChoices fields = designer->FilterFrame()->FilterList()->FieldNameList();
    return std::any_of(fields.begin(), fields.end(), [&](const TFilterChoice& field) { return field.Text == name; });
  };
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
  LoadLibQDrawing();
  const std::unique_ptr<void, void (*)(void*)> unload(nullptr, [](void*) { UnloadLibQDrawing(); });
  FWindow->resize(1400, 900);
  FWindow->show();
  FWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow));
  TChartsDataSourceDesignForm* designer = OpenDesigner(u"Orders with Customers"_s);
  ASSERT_TRUE(designer);
  TDataSourceProfiling* profiling = designer->Profiling();
  QSignalSpy completed(profiling, &TDataSourceProfiling::Completed);
  profiling->ToggleButton()->click();
  profiling->StartButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return completed.count() > 0; }));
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

} // namespace
