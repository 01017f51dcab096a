// The data structure settings dialog over the sample workspace's "Orders with Customers" join
// tree: the title and the nesting of dotted names, the field tree and preview after loading,
// unchecking that hides a column without a new read, Refresh and removed fields that read
// anew, OK while the filter has unapplied edits, the array entries of the menu, and pictures in
// both themes; over the sample's pipeline data source, an array action set in the dialog that
// its node keeps.
#include "datasource/ChartsDataStructureSettingForm.h"

#include "core/DeverirThreadCenter.h"
#include "dataeditor/DataEditFrame.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "grid/DeverirGrid.h"
#include "model/CMChartsJoin.h"
#include "model/CMObject.h"
#include "datasource/FilterSortFrame.h"
#include "widgets/FilterItem.h"
#include "widgets/FilterNestedList.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/FilterValuePopup.h"
#include "widgets/HintPopover.h"

#include "../chart/ChartTabFixture.h"
#include "support/ImageChecks.h"
#include "support/ShippedOrders.h"
#include "support/SmallScreen.h"
#include "support/ThemePictures.h"
#include "support/ValuePickerDriving.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QPointer>
#include <QAbstractItemModel>
#include <QTest>
#include <QToolButton>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

TEST(DataStructureSettingTitle, TheTitleNamesTheLocationThatExists)
{
  using Form = TChartsDataStructureSettingForm;
  // An empty string stands for a part the location lacks. What is only the text printed when a
  // case fails.
  const struct {
    const char* What;
    QString Catalog, Schema, Server, Title;
  } cases[] = {
    {"catalog, schema and server", u"main"_s, u"dbo"_s, u"srv"_s, u"t @main.dbo (srv) - Table"_s},
    {"a catalog and a server", u"main"_s, {}, u"srv"_s, u"t @main (srv) - Table"_s},
    {"a schema alone", {}, u"dbo"_s, {}, u"t @dbo - Table"_s},
    {"nothing", {}, {}, {}, u"t - Table"_s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Form::TitleOf(u"t"_s, c.Catalog, c.Schema, c.Server, u"Table"_s), c.Title) << c.What;
  // The split is at the last dot, so "a.b.c" belongs under "a.b" and shows as "c". A name without
  // a dot has an empty parent, which makes it a top-level field.
  const struct {
    QString Name, Parent, Display;
  } names[] = {{u"a"_s, {}, u"a"_s}, {u"a.b"_s, u"a"_s, u"b"_s}, {u"a.b.c"_s, u"a.b"_s, u"c"_s}};
  for (const auto& n : names)
    EXPECT_EQ(Form::SplitFieldName(n.Name), std::pair(n.Parent, n.Display)) << n.Name.toStdString();
}

// Fixture that finds the handles of a data source and one of its join tree nodes, prepares a
// setting for the node and opens the dialog on that setting. The fixture, not the dialog,
// dismisses the setting, so a choice stored in it outlives one dialog and can be seen by the next
// one that Shown opens.
class DataStructureSettingForm : public TChartTabFixture {
protected:
  void SetUp() override
  {
    // A fatal failure inside the helper only returns from the helper. The macro makes SetUp return
    // too, so that Prepare does not search a workspace that failed to open.
    ASSERT_NO_FATAL_FAILURE(SetUpOnSampleCopy(FFolder));
    Prepare(u"Orders with Customers"_s, u"customers"_s);
  }
  // Prepares a setting of the data source's node.
  void Prepare(const QString& source, const QString& node)
  {
    // Kept because Shown expects the loading title to name the node.
    FTable = node;
    // Cleared first, so that a second call cannot pass the check below with the handle of an
    // earlier one. FNode is cleared for the same reason.
    FSource = 0;
    for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(Service(), true); ++i) {
      const TDeverirHandle each = CCDeverir->chartsWorkspaceFormObtainDataSource(Service(), i, true);
      if (CCDeverir->chartsWorkspaceFormObtainDataSourceName(Service(), each) == source)
        FSource = each;
    }
    ASSERT_NE(FSource, 0u);
    FNode = 0;
    // The node is matched by its dataset's identifier, not by a caption. The read access is taken
    // anew for each node and ends with the loop pass.
    for (const TDeverirHandle each : JoinTreeNodesOfDataSource(FSource)) {
      TCMChartsDataSourceJoinTreeNode wrapper;
      wrapper.setCCHandle(each);
      const TCMReadAccess access(wrapper);
      if (wrapper.DatasetUUID() == node)
        FNode = each;
    }
    ASSERT_NE(FNode, 0u);
    // Fills FSetting without dismissing a setting already held there. A test that prepares twice
    // must dismiss the first one itself.
    ASSERT_TRUE(CCDeverir->chartsWorkspaceFormPrepareDataStructureSettingWithJoinTreeNode(Service(), FSource, FNode,
                                                                                          FSetting));
  }
  void TearDown() override
  {
    // The order matters: the dialog goes first so it can start no more work, then running threads
    // are waited for, and only then is the setting they may be reading dismissed. The base
    // fixture's part comes last.
    FForm.reset();
    DeverirThreadCenter->WaitThreadsTerminate();
    // Zero when Prepare failed early or when a test has dismissed the setting itself, which keeps
    // it from being dismissed twice.
    if (FSetting)
      CCDeverir->chartsWorkspaceFormDismissDataStructureSetting(Service(), FSource, FSetting);
    TChartTabFixture::TearDown();
  }

  // The dialog shown and loaded, with the opener's hints when given.
  TChartsDataStructureSettingForm* Shown(THintPopoverManager* hints = nullptr)
  {
    // A second call in the same test destroys the previous dialog here, so pointers to it or its
    // children must be fetched again afterwards.
    FForm = std::make_unique<TChartsDataStructureSettingForm>();
    FForm->SetHintPopoverManager(hints);
    // Connected before the load starts, so the signal cannot be missed.
    QSignalSpy refreshed(FForm.get(), &TChartsDataStructureSettingForm::Refreshed);
    FForm->PrepareShowLibCC(Service(), FSource, FSetting, ChartsDataSourceDatasetTypeTable);
    // The title and the OK button are checked before the wait below, because finishing the load
    // changes both. The title may or may not carry the leading "* ".
    EXPECT_TRUE(FForm->windowTitle().startsWith(u"* Loading -- "_s + FTable) ||
                FForm->windowTitle().startsWith(u"Loading -- "_s + FTable))
      << FForm->windowTitle().toStdString();
    EXPECT_FALSE(FForm->OKButton()->isEnabled());
    FForm->show();
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. A caller gets the dialog even when loading timed out.
    EXPECT_TRUE(WaitUntil([&] { return refreshed.count() == 1; }));
    return FForm.get();
  }
  // Runs the menu entry and waits for the read it starts.
  void RunAndWait(TChartsDataStructureSettingForm::TMenuEntry entry)
  {
    // A fresh spy for each call counts from zero, so earlier reads do not satisfy the wait.
    QSignalSpy refreshed(FForm.get(), &TChartsDataStructureSettingForm::Refreshed);
    // A disabled QAction ignores trigger, and then no read would start. For an entry that acts on
    // a field, the caller has to make that field current first.
    FForm->MenuAction(entry)->trigger();
    EXPECT_TRUE(WaitUntil([&] { return refreshed.count() == 1; }));
  }
  // Lists the fields of the dataset that was read, not the columns in sight: a column hidden by
  // unchecking is still named, a removed field is not. Empty when there is no dataset.
  QStringList GridColumns() const
  {
    QStringList names;
    if (const TCCDataset* dataset = FForm->PreviewFrame()->CCDatasetForDisplay())
      for (const TFieldInfo& field : dataset->FieldInfos())
        names << field.FieldName;
    return names;
  }
  // Unfolds the bar with its fold button.
  static void Unfold(TFilterSortFrame* bar)
  {
    // Takes the first tool button found in the title panel as the fold button.
    auto* fold = bar->FilterNestedListFrame()->PanelTop()->findChild<QToolButton*>();
    ASSERT_TRUE(fold && fold->isVisible());
    QTest::mouseClick(fold, Qt::LeftButton);
    ASSERT_FALSE(bar->IsCollapsed());
  }
  // Covers top-level items only. That is the whole tree for a flat table such as customers, but
  // nested fields would not appear.
  QStringList TreeRows() const
  {
    QStringList rows;
    for (int i = 0; i < FForm->FieldTree()->topLevelItemCount(); ++i)
      rows << FForm->FieldTree()->topLevelItem(i)->text(0);
    return rows;
  }

  // Removed with its contents when the fixture object is destroyed, which comes after TearDown has
  // closed what used it.
  QTemporaryDir FFolder;
  QString FTable;
  TDeverirHandle FSource = 0;
  TDeverirHandle FNode = 0;
  TDeverirHandle FSetting = 0;
  std::unique_ptr<TChartsDataStructureSettingForm> FForm;
};

TEST_F(DataStructureSettingForm, LoadingFillsTheTreeAndThePreviewAndUncheckingHidesAColumnWithoutANewRead)
{
  TChartsDataStructureSettingForm* form = Shown();
  EXPECT_FALSE(form->windowTitle().contains(u"Loading"_s));
  EXPECT_TRUE(form->windowTitle().endsWith(u"customers - Table"_s)) << form->windowTitle().toStdString();
  EXPECT_TRUE(form->TopPanel()->isVisible());
  EXPECT_TRUE(form->OKButton()->isEnabled());
  const QStringList fields{u"id"_s, u"name"_s, u"segment"_s, u"country_id"_s};
  EXPECT_EQ(TreeRows(), fields);
  EXPECT_EQ(GridColumns(), fields);
  // The dataset's address serves as the sign of a read: the same address after unchecking means
  // the data was kept, a different one after Refresh means it was replaced. It is only compared,
  // since the object may be gone by then.
  const TCCDataset* before = form->PreviewFrame()->CCDatasetForDisplay();

  QTreeWidgetItem* segment = form->FieldItem(u"segment"_s);
  ASSERT_TRUE(segment);
  segment->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(form->PreviewFrame()->CCDatasetForDisplay(), before);
  // Column 2 is "segment" in the order id, name, segment, country_id. Column 1 is checked as well,
  // to show that its neighbour stays.
  EXPECT_TRUE(form->PreviewFrame()->NGrid()->isColumnHidden(2));
  EXPECT_FALSE(form->PreviewFrame()->NGrid()->isColumnHidden(1));
  // The choice is the setting's: a new read keeps it.
  RunAndWait(TChartsDataStructureSettingForm::meRefresh);
  EXPECT_NE(form->PreviewFrame()->CCDatasetForDisplay(), before);
  EXPECT_EQ(form->FieldItem(u"segment"_s)->checkState(0), Qt::Unchecked);
  EXPECT_TRUE(form->PreviewFrame()->NGrid()->isColumnHidden(2));

  // Remove acts on the current item. The item is looked up again, so the test does not rely on
  // tree items surviving the refresh.
  form->FieldTree()->setCurrentItem(form->FieldItem(u"segment"_s));
  RunAndWait(TChartsDataStructureSettingForm::meRemoveField);
  EXPECT_EQ(TreeRows(), (QStringList{u"id"_s, u"name"_s, u"country_id"_s}));
  EXPECT_EQ(GridColumns(), (QStringList{u"id"_s, u"name"_s, u"country_id"_s}));

  // Triggered without a wait, because unchecking changes only the columns shown. Three columns
  // remain after the removal, so indexes 0 to 2 are all of them.
  form->MenuAction(TChartsDataStructureSettingForm::meUnselectAll)->trigger();
  for (int column = 0; column < 3; ++column)
    EXPECT_TRUE(form->PreviewFrame()->NGrid()->isColumnHidden(column)) << column;
}

TEST_F(DataStructureSettingForm, TheMenuShowsArrayEntriesOnlyForArraysAndOKWaitsForTheFilter)
{
  TChartsDataStructureSettingForm* form = Shown();
  form->FieldTree()->setCurrentItem(form->FieldItem(u"name"_s));
  // The entries' state is brought up to date by this call, so it has to follow every change of the
  // current item before the menu is examined.
  form->PrepareFieldMenu();
  EXPECT_TRUE(form->MenuAction(TChartsDataStructureSettingForm::meRemoveField)->isEnabled());
  // Relies on the array entries lying next to each other in the enumeration, from meDefault to
  // meLastElement.
  for (int entry = TChartsDataStructureSettingForm::meDefault; entry <= TChartsDataStructureSettingForm::meLastElement;
       ++entry)
    EXPECT_FALSE(form->MenuAction(TChartsDataStructureSettingForm::TMenuEntry(entry))->isVisible()) << entry;
  form->FieldTree()->setCurrentItem(nullptr);
  form->PrepareFieldMenu();
  EXPECT_FALSE(form->MenuAction(TChartsDataStructureSettingForm::meRemoveField)->isEnabled());

  // Emitting the bar's signal stands in for an edit, without adding a condition. OK must stay
  // disabled until the read started by Apply has finished.
  emit form->FilterBar()->FilterFrameChanged();
  EXPECT_FALSE(form->OKButton()->isEnabled());
  QSignalSpy refreshed(form, &TChartsDataStructureSettingForm::Refreshed);
  form->FilterSortBar()->Apply(true);
  ASSERT_TRUE(WaitUntil([&] { return refreshed.count() == 1; }));
  EXPECT_TRUE(form->OKButton()->isEnabled());
}

// The dialog's filter bar starts folded to its title; unfolded, a condition is pending ("Criteria
// Edited", OK waits) until the bar's Apply, after which the preview holds only the rows it keeps.
TEST_F(DataStructureSettingForm, TheFilterBarStartsFoldedAndItsApplyNarrowsThePreview)
{
  TChartsDataStructureSettingForm* form = Shown();
  TFilterSortFrame* bar = form->FilterSortBar();
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->IsCollapsed());
  EXPECT_TRUE(bar->BottomPanel()->isHidden());
  auto* fold = bar->FilterNestedListFrame()->PanelTop()->findChild<QToolButton*>();
  ASSERT_TRUE(fold && fold->isVisible());
  QTest::mouseClick(fold, Qt::LeftButton);
  EXPECT_FALSE(bar->IsCollapsed());
  EXPECT_FALSE(bar->BottomPanel()->isHidden());
  EXPECT_EQ(bar->ApplyButton()->text(), u"Apply"_s);
  EXPECT_TRUE(bar->SortPanel()->isHidden()) << "the dialog's bar filters only";

  const auto ids = [form] {
    // The column is found by the first line of its header, as a header can hold further lines. If
    // no header matched, the index would be invalid and each value would read as 0, which the
    // later check for ids above 3 would catch.
    const QAbstractItemModel* grid = form->PreviewFrame()->NGrid()->model();
    int column = 0;
    while (column < grid->columnCount() && grid->headerData(column, Qt::Horizontal).toString().section(u'\n', 0, 0) != u"id"_s)
      ++column;
    QList<int> shown;
    for (int row = 0; row < grid->rowCount(); ++row)
      shown << grid->index(row, column).data().toInt();
    return shown;
  };
  const QList<int> before = ids();
  // More than three rows are needed, so that some are left once three are filtered out.
  ASSERT_GT(before.size(), 3);
  TFilterItem condition(5, u"3"_s);
  condition.FieldName = u"id"_s;
  bar->FilterNestedListFrame()->FilterList()->AddFilterItem(condition);
  EXPECT_FALSE(bar->CriteriaEditedMark()->isHidden());
  EXPECT_FALSE(form->OKButton()->isEnabled()) << "OK waits for the filter";
  QSignalSpy refreshed(form, &TChartsDataStructureSettingForm::Refreshed);
  QTest::mouseClick(bar->ApplyButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return refreshed.count() == 1; }));
  const QList<int> after = ids();
  // Exactly three rows must go and every remaining id must exceed 3, so the sample has to hold
  // exactly three customers with an id of 3 or less.
  EXPECT_EQ(after.size(), before.size() - 3);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int id) { return id > 3; }));
  EXPECT_TRUE(bar->CriteriaEditedMark()->isHidden());
  EXPECT_TRUE(form->OKButton()->isEnabled());
}

// Folded, the bar's splitter stays put; unfolded, it moves. The fold button's picture tells the
// filter's state: plain, edited while a condition waits for Apply, applied once it narrows.
TEST_F(DataStructureSettingForm, TheFilterBarsFoldingHoldsItsSplitterAndItsPictureTellsTheFiltersState)
{
  TChartsDataStructureSettingForm* form = Shown();
  TFilterSortFrame* bar = form->FilterSortBar();
  auto* fold = bar->FilterNestedListFrame()->PanelTop()->findChild<QToolButton*>();
  ASSERT_TRUE(fold && fold->isVisible());
  // Rendered to an image because icons cannot be compared with each other, while images compare by
  // their pixels.
  const auto picture = [fold] { return fold->icon().pixmap(16).toImage(); };
  const QImage plain = picture();
  // The title's height is the measure for the folded pane, and twice that height is the least the
  // unfolded one must exceed.
  const int title = bar->FilterNestedListFrame()->ObtainPanelTopHeight();
  EXPECT_FALSE(form->FilterSplitterHandle()->isEnabled()) << "folded";
  EXPECT_EQ(form->TopPanel()->height(), title) << "folded, the pane is the bar's title";
  QTest::mouseClick(fold, Qt::LeftButton);
  EXPECT_TRUE(form->FilterSplitterHandle()->isEnabled()) << "unfolded";
  // Waited for, because the pane need not have its new height as soon as the click returns.
  EXPECT_TRUE(WaitUntil([&] { return form->TopPanel()->height() > 2 * title; })) << "unfolded, the pane grows";

  TFilterItem condition(5, u"3"_s);
  condition.FieldName = u"id"_s;
  bar->FilterNestedListFrame()->FilterList()->AddFilterItem(condition);
  const QImage edited = picture();
  EXPECT_NE(edited, plain) << "a condition waits for Apply";
  QSignalSpy refreshed(form, &TChartsDataStructureSettingForm::Refreshed);
  QTest::mouseClick(bar->ApplyButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return refreshed.count() == 1; }));
  EXPECT_NE(picture(), plain) << "applied";
  // Clearing is itself an edit: the applied condition stays in force until the next Apply, so the
  // picture must not be plain yet.
  bar->FilterNestedListFrame()->ClearFilters();
  EXPECT_NE(picture(), plain) << "the clearing waits for Apply";
  QTest::mouseClick(bar->ApplyButton(), Qt::LeftButton);
  // The same spy goes on counting, so the second Apply is awaited as a count of 2.
  ASSERT_TRUE(WaitUntil([&] { return refreshed.count() == 2; }));
  EXPECT_EQ(picture(), plain) << "nothing filters";

  const int unfolded = form->TopPanel()->height();
  QTest::mouseClick(fold, Qt::LeftButton);
  EXPECT_FALSE(form->FilterSplitterHandle()->isEnabled()) << "folded again";
  EXPECT_TRUE(WaitUntil([&] { return form->TopPanel()->height() == title; }));
  QTest::mouseClick(fold, Qt::LeftButton);
  EXPECT_TRUE(WaitUntil([&] { return form->TopPanel()->height() == unfolded; })) << "the height it had comes back";
}

// The value editor of the dialog's filter lists the table's values of the field and, after them,
// the workspace's parameters; "Show Parameters Only" keeps only those. The first time a one-time
// hint points at that box, leaving its whole caption in sight; clicking the box closes it for
// good, so the next dialog shows none. A
// value picked there and applied narrows the preview to its rows.
TEST_F(DataStructureSettingForm, TheValuePickerOffersTheParametersAndItsHintGoesForGoodOnceTheBoxIsClicked)
{
  THintPopoverManager hints;
  TChartsDataStructureSettingForm* form = Shown(&hints);
  TFilterSortFrame* bar = form->FilterSortBar();
  ASSERT_NO_FATAL_FAILURE(Unfold(bar));
  TFilterNestedList* filters = bar->FilterNestedListFrame()->FilterList();
  const auto segments = [form] {
    const QAbstractItemModel* grid = form->PreviewFrame()->NGrid()->model();
    int column = 0;
    while (column < grid->columnCount() &&
           grid->headerData(column, Qt::Horizontal).toString().section(u'\n', 0, 0) != u"segment"_s)
      ++column;
    QStringList shown;
    for (int row = 0; row < grid->rowCount(); ++row)
      shown << grid->index(row, column).data().toString();
    return shown;
  };
  const QStringList before = segments();
  QStringList distinct = QStringList(before);
  distinct.removeDuplicates();
  // With a single distinct segment, filtering by one value would narrow nothing and the last check
  // would prove little.
  ASSERT_GT(distinct.size(), 1);
  ASSERT_TRUE(distinct.contains(u"Corporate"_s));
  // The value is left empty, since it is to be chosen in the value editor.
  TFilterItem condition(FilterCriteria::Equal, QString());
  condition.FieldName = u"segment"_s;
  filters->AddFilterItem(condition);
  ASSERT_TRUE(filters->FilterRow(0) && filters->FilterRow(0)->Value1Label()->isVisible());

  TFilterValuePopupEditForm* popup = OpenValuePicker(*filters, 0);
  // Checked step by step before the returned pointer, so that a failure tells whether the editor
  // is absent, not shown or without samples.
  ASSERT_TRUE(filters->ValuePopup()) << "no value editor";
  ASSERT_TRUE(filters->ValuePopup()->isVisible()) << "not shown";
  ASSERT_TRUE(filters->ValuePopup()->SampleValuesLoaded()) << "no samples";
  ASSERT_TRUE(popup);
  QCheckBox* box = popup->CustomValueFilterBox();
  ASSERT_TRUE(box->isVisible());
  EXPECT_EQ(box->text(), u"Show Parameters Only"_s);
  EXPECT_FALSE(box->isChecked());
  const QStringList parameters{u"{Minimum Amount}"_s, u"{Region}"_s};
  QStringList values = ShownSamples(*popup);
  // The list is the distinct values followed by the two parameters. With three segments, for
  // example, it has five rows and the parameters stand at indexes 3 and 4.
  ASSERT_EQ(values.size(), distinct.size() + parameters.size()) << values.join(u", "_s).toStdString();
  EXPECT_EQ(values.mid(distinct.size()), parameters) << "the parameters come after the values";
  // Cuts off the parameters, then both lists are sorted, as the order of the values among
  // themselves is not under test.
  values.resize(distinct.size());
  values.sort();
  distinct.sort();
  EXPECT_EQ(values, distinct);
  ASSERT_TRUE(WaitUntil([box] { return ShownHintAt(*box); })) << "the first time, a hint at the box";
  EXPECT_EQ(ShownHintAt(*box)->FeatureLabel()->text(), u"Parameters can be used here"_s);
  EXPECT_EQ(ShownHintAt(*box)->HintInfo()->RegistryValueName, u"ParameterFilterTourHint"_s);
  // The box shows its whole caption, and the hint leaves it in sight.
  EXPECT_GE(box->width(), box->sizeHint().width()) << "the caption is cut";
  // Both rectangles are taken in screen coordinates, since the hint and the box have different
  // coordinate systems of their own.
  const QRect hint(ShownHintAt(*box)->mapToGlobal(QPoint(0, 0)), ShownHintAt(*box)->size());
  EXPECT_FALSE(hint.intersects(QRect(box->mapToGlobal(QPoint(0, 0)), box->size()))) << "the hint covers the box";

  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_EQ(ShownSamples(*popup), parameters);
  EXPECT_TRUE(WaitUntil([box] { return !ShownHintAt(*box); }));
  // The record of the hint having been shown is what keeps it away from the second dialog below.
  EXPECT_TRUE(THintPopover::AlreadyShow(u"Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s,
                                        u"ParameterFilterTourHint"_s));
  // Clears the box again, because with only the parameters listed "Corporate" could not be picked.
  QTest::mouseClick(box, Qt::LeftButton);
  ASSERT_EQ(ShownSamples(*popup).size(), distinct.size() + parameters.size());

  // The value picked with a double click, then applied with the bar's button.
  QListWidget* picker = popup->ValuePicker();
  const QList<QListWidgetItem*> corporate = picker->findItems(u"Corporate"_s, Qt::MatchExactly);
  ASSERT_EQ(corporate.size(), 1);
  // The editor may be deleted or merely hidden once a value is picked. The guarded pointer becomes
  // null on deletion, so the wait can handle both.
  const QPointer<TFilterValuePopupEditForm> guard(popup);
  // A double click starts with a click, as the user's does.
  const QPoint onCorporate = picker->visualItemRect(corporate.first()).center();
  // The clicks go to the viewport because the item's rectangle is given in the viewport's
  // coordinates.
  QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, onCorporate);
  QTest::mouseDClick(picker->viewport(), Qt::LeftButton, {}, onCorporate);
  ASSERT_TRUE(WaitUntil([guard] { return guard.isNull() || !guard->isVisible(); }));
  EXPECT_EQ(filters->FilterRow(0)->Value1Label()->text(), u"Corporate"_s);
  QSignalSpy refreshed(form, &TChartsDataStructureSettingForm::Refreshed);
  QTest::mouseClick(bar->ApplyButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return refreshed.count() == 1; }));
  // Expects one "Corporate" for each such row before filtering: if four rows had it, the list must
  // be exactly four times that word. This catches both lost rows and foreign ones.
  EXPECT_EQ(segments(), QStringList(before.count(u"Corporate"_s), u"Corporate"_s));

  // A later dialog of the workspace offers the box without the hint.
  form = Shown(&hints);
  ASSERT_NO_FATAL_FAILURE(Unfold(form->FilterSortBar()));
  // The earlier list belonged to the dialog that Shown has just replaced, so it is fetched from
  // the new one.
  filters = form->FilterSortBar()->FilterNestedListFrame()->FilterList();
  ASSERT_GE(filters->FilterItemCount(), 1) << "the applied condition is the setting's";
  popup = OpenValuePicker(*filters, 0);
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->CustomValueFilterBox()->isVisible());
  EXPECT_FALSE(ShownHintAt(*popup->CustomValueFilterBox()));
  EXPECT_TRUE(hints.Caches().isEmpty());
  popup->close();
}

TEST_F(DataStructureSettingForm, ScreenshotsInBothThemesAreDrawnInTheThemesColours)
{
  TChartsDataStructureSettingForm* form = Shown();
  // A point six pixels in from the tree's lower right corner, away from the few field rows at the
  // top, so that it samples background. It is mapped to the dialog because the pictures show the
  // whole dialog.
  const QPoint tree = form->FieldTree()->mapTo(form, QPoint(form->FieldTree()->width() - 6,
                                                              form->FieldTree()->height() - 6));
  const std::array<QImage, 2> pictures = ShootInBothThemes(form, u"data-structure-setting"_s, u"dialog"_s);
  for (const QImage& picture : pictures)
    EXPECT_TRUE(HasPaintedPixel(picture));
  EXPECT_NE(pictures[0].pixelColor(tree), pictures[1].pixelColor(tree));
  // The second picture is the dark theme's, so its background must be the darker one.
  EXPECT_LT(pictures[1].pixelColor(tree).lightness(), pictures[0].pixelColor(tree).lightness());
}

// The sample's pipeline data source over orders counted by hand (support/ShippedOrders.h).
class PipelineStructureSettingForm : public DataStructureSettingForm {
protected:
  void SetUp() override
  {
    // Calls the base fixture directly and skips the parent's SetUp, which would open the other
    // sample and prepare customers. The inherited TearDown still fits, as Prepare fills the same
    // members.
    TChartTabFixture::SetUp();
    // A fatal failure in the base SetUp does not stop this one by itself.
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(FFolder.isValid());
    const QString path = WriteShippedOrdersSample(FFolder);
    ASSERT_FALSE(path.isEmpty());
    OpenWorkspace(path);
    Prepare(u"Sales Lines"_s, u"orders"_s);
  }
  // Returns -1 without a dataset, to tell that apart from a preview with no rows.
  int64_t PreviewRows() const
  {
    const TCCDataset* dataset = FForm->PreviewFrame()->CCDatasetForDisplay();
    return dataset ? dataset->RecordCount() : -1;
  }
  // The array entry the menu checks for the field; -1 when the entries are hidden or none is.
  int CheckedAction(const QString& field) const
  {
    // Although const, this makes the field the tree's current item and leaves it so. Callers can
    // rely on that for the menu action they run next.
    FForm->FieldTree()->setCurrentItem(FForm->FieldItem(field));
    FForm->PrepareFieldMenu();
    for (int entry = TChartsDataStructureSettingForm::meDefault; entry <= TChartsDataStructureSettingForm::meLastElement;
         ++entry) {
      // Both conditions are needed, because a hidden entry can still carry a check mark.
      const QAction* action = FForm->MenuAction(TChartsDataStructureSettingForm::TMenuEntry(entry));
      if (action->isVisible() && action->isChecked())
        return entry;
    }
    return -1;
  }
};

TEST_F(PipelineStructureSettingForm, AnArrayActionSetInTheDialogIsKeptByTheNodeAndShownWhenOpenedAgain)
{
  Shown();
  EXPECT_TRUE(FForm->windowTitle().endsWith(u"orders - Collection"_s)) << FForm->windowTitle().toStdString();
  EXPECT_EQ(PreviewRows(), 4);
  // The status field is no array, so its entries are hidden and the result is -1.
  EXPECT_EQ(CheckedAction(u"status"_s), -1);
  // Has to be the last query before the action: it leaves "lines" current, and the unwinding below
  // applies to the current field.
  EXPECT_EQ(CheckedAction(u"lines"_s), TChartsDataStructureSettingForm::meDefault);
  RunAndWait(TChartsDataStructureSettingForm::meUnwindArray);
  // Unwinding gives a row for each element of the array, so the 4 orders become 7 rows, one for
  // each of their lines.
  EXPECT_EQ(PreviewRows(), 7);
  EXPECT_EQ(CheckedAction(u"lines"_s), TChartsDataStructureSettingForm::meUnwindArray);

  // Writes the setting's choices to the node. Without this the array action would vanish when the
  // setting is dismissed below.
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUpdateJoinTreeNodeWithDataStructureSetting(Service(), FSource, FNode,
                                                                                        FSetting));
  FForm.reset();
  CCDeverir->chartsWorkspaceFormDismissDataStructureSetting(Service(), FSource, FSetting);
  // Cleared so that TearDown does not dismiss the same handle again should the next Prepare fail.
  FSetting = 0;

  // Builds a new setting from the node, so the action found afterwards can only have come from
  // what the node kept.
  Prepare(u"Sales Lines"_s, u"orders"_s);
  Shown();
  EXPECT_EQ(CheckedAction(u"lines"_s), TChartsDataStructureSettingForm::meUnwindArray);
  EXPECT_EQ(PreviewRows(), 7);
}

// A collection's row filter names the type its value is read as ("[String]"), never "<?>", and
// offers MongoDB's value types and the BSON types a field can be tested for.
TEST_F(PipelineStructureSettingForm, TheRowFilterNamesItsValuesTypeAndOffersTheTypes)
{
  Shown();
  TFilterNestedListFrame* bar = FForm->FilterBar();
  const auto texts = [](const TFilterChoices& choices) {
    QStringList shown;
    for (const TFilterChoice& choice : choices)
      shown << choice.Text;
    return shown;
  };
  // Both lists are waited for, as they need not be filled when the preview is ready.
  ASSERT_TRUE(WaitUntil([&] {
    return !bar->FilterList()->FilterValueTypeList().isEmpty() && !bar->FilterList()->MongoFieldTypeList().isEmpty();
  }));
  EXPECT_EQ(texts(bar->FilterList()->FilterValueTypeList()),
            (QStringList{u"String"_s, u"Number"_s, u"Date"_s, u"ObjectId"_s}));
  // Only some of the BSON types are looked for, so the list may hold more, whereas the value types
  // above must match exactly and in order.
  for (const QString& name : {u"string"_s, u"int"_s, u"date"_s, u"objectId"_s, u"array"_s})
    EXPECT_TRUE(texts(bar->FilterList()->MongoFieldTypeList()).contains(name)) << name.toStdString();

  TFilterItem byStatus(FilterCriteria::Equal, u"shipped"_s);
  byStatus.FieldName = u"status"_s;
  bar->FilterList()->AddFilterItem(byStatus);
  const auto shown = [bar] {
    QStringList labels;
    // Gathered anew at each call, so that the wait below sees labels created after the condition
    // was added.
    for (const QLabel* label : bar->findChildren<QLabel*>())
      if (label->isVisible() && !label->text().isEmpty())
        labels << label->text();
    return labels;
  };
  ASSERT_TRUE(WaitUntil([&] { return shown().contains(u"shipped"_s) && shown().contains(u"[String]"_s); }))
    << shown().join(u" | "_s).toStdString();
  // The list's contains compares whole texts, so this looks for a label that reads exactly "<?>".
  EXPECT_FALSE(shown().contains(u"<?>"_s));
}

// On a screen of 800 x 500 logical pixels the dialog, of 1080 x 720 otherwise, opens inside it
// with its OK and Cancel in view.
TEST_F(DataStructureSettingForm, OpensWithinASmallScreenAtTwiceTheDensity)
{
  // In an ordinary run the test is skipped, since its size checks mean something only on the small
  // screen.
  if (!OnSmallScreen())
    GTEST_SKIP() << "runs in the SmallScreenDialogs run, on a small screen at twice the density";
  TChartsDataStructureSettingForm* form = Shown();
  // An enabled OK means loading is over, so the dialog is measured with its content in place.
  ASSERT_TRUE(form->OKButton()->isEnabled());
  ExpectFitsTheSmallScreen(form, "table dialog");
}

} // namespace
