// The chart designer's data filter, display filter and sort bars over the sample workspace (this
// program keeps their panel hidden; the tests open the panes directly): one bar at a time, the
// fields each offers, a row pending until Apply puts it into the chart's statement, the strip's
// states, Discard, undo and an invalid row.
#include "services/EngineChartsFormService.h"
#include "query/EngineChartQuery.h"
#include "sql/EngineConnections.h"

#include "chart/ChartTypeStripImages.h"
#include "chart/CollectionFrameMetricHost.h"
#include "chart/CollectionPanel.h"

#include "ChartTabFixture.h"
#include "support/BuilderRowDriving.h"
#include "support/FieldPicker.h"
#include "support/SampleWorkspace.h"
#include "support/ThemePictures.h"
#include "support/ValuePickerDriving.h"
#include "widgets/ChartsInfoStatusPanel.h"
#include "widgets/FilterBuilderHost.h"
#include "widgets/ChartsParameterRoutines.h"
#include "widgets/FilterItem.h"
#include "widgets/FilterNestedList.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/SortNestedList.h"
#include "widgets/SortNestedListFrame.h"
#include "engine/CCDeverir.h"
#include "engine/CCDeverirConventions.h"
#include "model/CMChartsChart.h"
#include "model/CONotificationCenter.h"

#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList FieldNames(const TFilterNestedListFrame* bar)
{
  QStringList names;
  for (const TFilterChoice& field : bar->FilterList()->FieldNameList())
    names << field.Text;
  return names;
}

class ChartBars : public TChartTabFixture {
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(SetUpOnSample());
    FForm = OpenChart(ChartNamed(u"Amount by Region"_s));
    ASSERT_TRUE(FForm);
    FStrip = FForm->InfoStatusPanel();
  }
  // What the chart's statement reads from the bars now.
  Engine::TChartBarCriteria AppliedBars() const
  {
    return Engine::FindChartsWorkspaceService(Service())->ChartDataRequest(FForm->ChartHandle()).Query.Bars;
  }
  QString Image(QToolButton* toggle) const { return TChartsInfoStatusPanel::ImageNameOf(toggle); }

  TChartsChartDesignForm* FForm = nullptr;
  TChartsInfoStatusPanel* FStrip = nullptr;
};

TEST_F(ChartBars, OneBarShowsAtATimeAndThePanelHidesWithIt)
{
  // Hidden in this program: the panel and the strip's toggles.
  EXPECT_TRUE(FForm->FilterPanel()->isHidden());
  EXPECT_TRUE(FStrip->ToggleDataFilterButton()->isHidden());
  struct TStep {
    const char* Name;
    void (TChartsChartDesignForm::*Show)(bool);
    bool Shown;
    QWidget* Expected;
  };
  const TStep steps[] = {
    {"data filter", &TChartsChartDesignForm::ShowDataFilterPane, true, FForm->DataFilterFrame()},
    {"display filter", &TChartsChartDesignForm::ShowDisplayFilterPane, true, FForm->DisplayFilterFrame()},
    {"sort", &TChartsChartDesignForm::ShowSortPane, true, FForm->SortFrame()},
    {"sort closed", &TChartsChartDesignForm::ShowSortPane, false, nullptr},
  };
  // Called through a local: with -fsanitize=vptr, GCC 12 evaluates a fixture member named in a call
  // through a member pointer only on the branch for virtual members, so a non-virtual one was called
  // on an unset address (an invalid vptr in the sanitizer build).
  TChartsChartDesignForm* const form = FForm;
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    (form->*step.Show)(step.Shown);
    EXPECT_EQ(FForm->FilterPanel()->isHidden(), !step.Expected);
    for (QWidget* bar : {static_cast<QWidget*>(FForm->DataFilterFrame()),
                         static_cast<QWidget*>(FForm->DisplayFilterFrame()), static_cast<QWidget*>(FForm->SortFrame())})
      EXPECT_EQ(bar->isHidden(), bar != step.Expected);
  }
  // The data filter offers the data source's fields, the display filter the chart's own.
  EXPECT_TRUE(WaitUntil([&] { return FieldNames(FForm->DataFilterFrame()).contains(u"category"_s); }));
  EXPECT_TRUE(WaitUntil([&] {
    return FieldNames(FForm->DisplayFilterFrame()) == QStringList{u"region"_s, u"Amount"_s};
  })) << FieldNames(FForm->DisplayFilterFrame()).join(u", "_s).toStdString();
}

// Ctrl+R refreshes the chart only while the strip offers its refresh: pending changes hide it,
// and the key then passes on.
TEST_F(ChartBars, CtrlRRefreshesOnlyWhileTheStripOffersTheRefresh)
{
  FForm->ShowDataFilterPane(true);
  TFilterNestedListFrame* bar = FForm->DataFilterFrame();
  ASSERT_TRUE(WaitUntil([&] { return FieldNames(bar).contains(u"category"_s) && bar->isEnabled(); }));
  TFilterItem condition(1, u"Books"_s);
  condition.FieldName = u"category"_s;
  bar->FilterList()->AddFilterItem(condition);
  emit bar->FilterFrameChanged();
  ASSERT_TRUE(WaitUntil([&] { return !FStrip->ApplyButton()->isHidden(); }));
  ASSERT_TRUE(FStrip->RefreshPanel()->isHidden());
  QKeyEvent press(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier);
  QCoreApplication::sendEvent(FForm, &press);
  EXPECT_FALSE(press.isAccepted()) << "the key passes on";
  EXPECT_TRUE(FForm->ControlsEnabled()) << "no refresh started";
  FForm->ObtainViewActionClients();
  EXPECT_FALSE(FForm->RefreshDataAction()->isEnabled()) << "nor does the view menu offer it";

  FStrip->ApplyButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return FStrip->ApplyButton()->isHidden() && FForm->ControlsEnabled(); }));
  ASSERT_FALSE(FStrip->RefreshPanel()->isHidden());
  QTest::keyClick(FForm, Qt::Key_R, Qt::ControlModifier);
  EXPECT_FALSE(FForm->ControlsEnabled()) << "the refresh runs";
  ASSERT_TRUE(WaitUntil([&] { return FForm->ControlsEnabled(); }));
}

TEST_F(ChartBars, ARowIsPendingUntilAppliedThenUndoAndDiscardTakeItBack)
{
  FForm->ShowDataFilterPane(true);
  TFilterNestedListFrame* bar = FForm->DataFilterFrame();
  ASSERT_TRUE(WaitUntil([&] { return FieldNames(bar).contains(u"category"_s) && bar->isEnabled(); }));
  QSignalSpy pending(FForm, &TChartsChartDesignForm::PendingStatusShown);
  TFilterItem condition(1, u"Books"_s);
  condition.FieldName = u"category"_s;
  bar->FilterList()->AddFilterItem(condition);
  emit bar->FilterFrameChanged();
  ASSERT_TRUE(WaitUntil([&] { return pending.count() > 0 && !FStrip->ApplyButton()->isHidden(); }));
  EXPECT_EQ(FStrip->PendingImage()->toolTip(), u"Chart has pending changes"_s);
  EXPECT_TRUE(Image(FStrip->ToggleDataFilterButton()).contains(u"EDITED"_s))
    << Image(FStrip->ToggleDataFilterButton()).toStdString();
  EXPECT_TRUE(AppliedBars().IsEmpty());

  // Apply puts the row into the chart's statement.
  FStrip->ApplyButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return AppliedBars().RowFilters.size() == 1 && FStrip->ApplyButton()->isHidden(); }));
  EXPECT_EQ(AppliedBars().RowFilters.first().FieldName, u"category"_s);
  EXPECT_EQ(AppliedBars().RowFilters.first().Value1, u"Books"_s);
  EXPECT_TRUE(WaitUntil([&] { return Image(FStrip->ToggleDataFilterButton()).contains(u"APPLIED"_s); }))
    << Image(FStrip->ToggleDataFilterButton()).toStdString();

  // A second row, discarded: the bar holds the applied row again.
  TFilterItem more(1, u"' OR 1=1 --"_s);
  more.FieldName = u"region"_s;
  bar->FilterList()->AddFilterItem(more);
  emit bar->FilterFrameChanged();
  ASSERT_TRUE(WaitUntil([&] { return !FStrip->DiscardButton()->isHidden(); }));
  FStrip->DiscardButton()->click();
  ASSERT_TRUE(WaitUntil([&] {
    return FStrip->DiscardButton()->isHidden() && bar->FilterList()->RootNode()->ChildNodesCount() == 1;
  }));

  // Undo takes the applied row out of the statement and the bar.
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(Service()));
  EXPECT_TRUE(WaitUntil([&] {
    return AppliedBars().IsEmpty() && bar->FilterList()->RootNode()->ChildNodesCount() == 0 && bar->isEnabled();
  }));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormRedo(Service()));
  EXPECT_TRUE(WaitUntil([&] { return bar->FilterList()->RootNode()->ChildNodesCount() == 1; }));
}

TEST_F(ChartBars, ARowNamingNoFieldOfTheChartMarksItsBarInvalid)
{
  TFilterNestedListFrame* bar = FForm->DisplayFilterFrame();
  ASSERT_TRUE(WaitUntil([&] { return !FieldNames(bar).isEmpty() && bar->isEnabled(); }));
  TFilterItem wrong(1, u"1"_s);
  wrong.FieldName = u"nothing"_s;
  bar->FilterList()->AddFilterItem(wrong);
  emit bar->FilterFrameChanged();
  EXPECT_TRUE(WaitUntil([&] { return Image(FStrip->ToggleDisplayFilterButton()).contains(u"ERROR"_s); }))
    << Image(FStrip->ToggleDisplayFilterButton()).toStdString();
}

// The core library's word on a criteria list reaches its bar at once: the rows of the fields it
// names are marked with its message, and the strip's toggle follows the list's validity; a later
// word that the object is valid takes the mark away. Each of the three kinds the chart knows.
TEST_F(ChartBars, AValidityChangeOfEachCriteriaKindMarksItsBarsRowsWithTheLibrarysMessage)
{
  // An invalid display filter gives an object the library calls invalid, with a message of its own.
  TFilterNestedListFrame* display = FForm->DisplayFilterFrame();
  ASSERT_TRUE(WaitUntil([&] { return !FieldNames(display).isEmpty() && display->isEnabled(); }));
  TFilterItem wrong(1, u"1"_s);
  wrong.FieldName = u"nothing"_s;
  display->FilterList()->AddFilterItem(wrong);
  emit display->FilterFrameChanged();
  ASSERT_TRUE(WaitUntil([&] { return Image(FStrip->ToggleDisplayFilterButton()).contains(u"ERROR"_s); }));
  TDeverirHandle havingFilters = 0;
  {
    TCMChartsChart chart;
    chart.setCCHandle(FForm->ChartHandle());
    const TCMReadAccess access(chart);
    havingFilters = chart.HavingFilters();
  }
  const QString message = CCDeverir->chartsWorkspaceFormObtainInvalidObjectErrorMessage(Service(), havingFilters);
  ASSERT_FALSE(message.isEmpty());

  // Each bar holds a row on the field the notification names.
  TFilterNestedListFrame* data = FForm->DataFilterFrame();
  data->FilterList()->AddFilterItem(wrong);
  FForm->SortFrame()->SortList()->AddSortItem({u"nothing"_s, cstAscending, true, QString()}, false);
  const auto warningOf = [](TNestedListWarningStatusRow* row) {
    return row->WarningImage()->isVisibleTo(row) ? row->WarningImage()->toolTip() : QString();
  };
  struct TKind {
    int32_t Kind;
    std::function<TNestedListWarningStatusRow*()> Row;
  };
  const TKind kinds[] = {
    {8, [&] { return data->FilterList()->FilterRow(data->FilterList()->DisplayRows().size() - 1); }},
    {9, [&] { return display->FilterList()->FilterRow(display->FilterList()->DisplayRows().size() - 1); }},
    {10,
     [&] { return FForm->SortFrame()->SortList()->SortRow(FForm->SortFrame()->SortList()->DisplayRows().size() - 1); }},
  };
  const auto post = [&](int32_t kind, TDeverirHandle object) {
    TCCPtrVector objects = TCCPtrVector::Of({object});
    TCCStrVector fields = TCCStrVector::Of({u"nothing"_s});
    Engine::TChartsValidityInfo info{kind, 0, objects.Handle(), fields.Handle()};
    // The handler reads the vectors before it returns; the tab shows the result later.
    CONotificationCenter->postNotification(u"ChartsObjectValidityChanged"_s, FForm->ChartHandle(), &info);
  };
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.Kind);
    ASSERT_NE(warningOf(kind.Row()), message);
    post(kind.Kind, havingFilters);
    EXPECT_TRUE(WaitUntil([&] { return warningOf(kind.Row()) == message; })) << warningOf(kind.Row()).toStdString();
    // The chart itself is valid: its word clears the mark.
    post(kind.Kind, FForm->ChartHandle());
    EXPECT_TRUE(WaitUntil([&] { return warningOf(kind.Row()).isEmpty(); })) << warningOf(kind.Row()).toStdString();
  }
  // The display filter's list stays invalid, and its toggle says so after its own notification.
  EXPECT_TRUE(Image(FStrip->ToggleDisplayFilterButton()).contains(u"ERROR"_s));
}

// Both filter bars' value editors offer the workspace's parameters after the sample values (the
// data filter's are the data source's values of the field, the display filter's aggregated values
// have none), with "Show Parameters Only" keeping the parameters alone; a value naming a parameter
// has the parameter's current value as its hint.
TEST_F(ChartBars, TheFilterBarsValueEditorsOfferTheParametersAndShowParametersOnly)
{
  // The workspace's parameters as a chart's filter may name them (no data source retrieval ones).
  QStringList parameters;
  ObtainParameterIdentifierList(Service(), parameters, false, true);
  ASSERT_TRUE(parameters.contains(u"{Region}"_s)) << parameters.join(u", "_s).toStdString();
  struct TBar {
    const char* Name;
    TFilterNestedListFrame* Bar;
    void (TChartsChartDesignForm::*Show)(bool);
    QString Field;
    bool SourceValues;
  };
  const TBar bars[] = {
    {"data filter", FForm->DataFilterFrame(), &TChartsChartDesignForm::ShowDataFilterPane, u"region"_s, true},
    {"display filter", FForm->DisplayFilterFrame(), &TChartsChartDesignForm::ShowDisplayFilterPane, u"Amount"_s, false},
  };
  TChartsChartDesignForm* const form = FForm;
  for (const TBar& each : bars) {
    SCOPED_TRACE(each.Name);
    (form->*each.Show)(true);
    ASSERT_TRUE(WaitUntil([&] { return FieldNames(each.Bar).contains(each.Field) && each.Bar->isEnabled(); }));
    TFilterItem condition(FilterCriteria::Equal, QString());
    condition.FieldName = each.Field;
    each.Bar->FilterList()->AddFilterItem(condition);
    TFilterValuePopupEditForm* popup = OpenValuePicker(*each.Bar->FilterList(), 0);
    ASSERT_TRUE(popup);
    QCheckBox* box = popup->CustomValueFilterBox();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), u"Show Parameters Only"_s);
    const QStringList shown = ShownSamples(*popup);
    ASSERT_GE(shown.size(), parameters.size());
    EXPECT_EQ(shown.mid(shown.size() - parameters.size()), parameters) << shown.join(u", "_s).toStdString();
    EXPECT_EQ(shown.size() > parameters.size(), each.SourceValues) << shown.join(u", "_s).toStdString();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(ShownSamples(*popup), parameters);
    popup->close();
    EXPECT_TRUE(each.Bar->FilterList()->Host().ObtainHint(u"{Region}"_s, true).startsWith(u"Parameter \"Region\""_s))
      << each.Bar->FilterList()->Host().ObtainHint(u"{Region}"_s, true).toStdString();
  }
}

// A value typed in a filter bar's value editor is checked against its field's type: a number
// field refuses a text that is no number (the box "Value format is invalid", the editor stays
// open, nothing stored) and takes a number written as the user's locale writes it (a decimal
// comma). Applied, the chart's read compares the number as the column holds it: the
// locale's writing filters the same rows as the plain number.
TEST_F(ChartBars, AValueTypedInAFilterBarIsCheckedAgainstItsFieldAndReadAsTheChartNeedsIt)
{
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
  FForm->ShowDataFilterPane(true);
  TFilterNestedListFrame* bar = FForm->DataFilterFrame();
  const QString field = u"amount"_s;
  ASSERT_TRUE(WaitUntil([&] { return FieldNames(bar).contains(field) && bar->isEnabled(); }))
    << FieldNames(bar).join(u", "_s).toStdString();
  // The condition on the field as the field's choice makes it, with the field's type.
  TFilterItem condition(FilterCriteria::Equal, QString());
  condition.FieldName = field;
  for (const TFilterChoice& choice : bar->FilterList()->FieldNameList())
    if (choice.Text == field)
      condition.FieldType = TCMDatasetFieldType(choice.Code);
  bar->FilterList()->AddFilterItem(condition);
  const int row = int(bar->FilterList()->DisplayRows().size()) - 1;
  const auto value = [&] { return bar->FilterList()->FilterRow(row)->FilterNode()->Value1; };
  TFilterValuePopupEditForm* popup = OpenValuePicker(*bar->FilterList(), row);
  ASSERT_TRUE(popup);
  // An amount with decimals the data source holds, from the suggested values.
  double amount = 0;
  for (const QString& sample : ShownSamples(*popup))
    if (sample.contains(u'.') && amount == 0)
      amount = sample.toDouble();
  ASSERT_GT(amount, 0.0) << ShownSamples(*popup).join(u", "_s).toStdString();
  const QString typed = QLocale().toString(amount, 'f', QLocale::FloatingPointShortest);
  ASSERT_TRUE(typed.contains(u','));

  popup->ValueEdit()->setPlainText(u"abc"_s);
  popup->Accept();
  EXPECT_EQ(FBoxes, QStringList{u"Value format is invalid"_s});
  EXPECT_TRUE(popup->isVisible());
  EXPECT_TRUE(value().isEmpty());
  // In a list of values one item that is no number refuses the list; a parameter stands for its
  // value and is taken as it is.
  TFilterBuilderHost& host = bar->FilterList()->Host();
  EXPECT_FALSE(host.ValidateValue(field, u"12, abc"_s, true));
  EXPECT_TRUE(host.ValidateValue(field, u"12, \"1.000,5\""_s, true));
  EXPECT_TRUE(host.ValidateValue(field, u"{Minimum Amount}"_s, false));
  EXPECT_EQ(host.ConvertToRawValue(field, u"1.000,5"_s), u"1000.5"_s);

  popup->ValueEdit()->setPlainText(typed);
  popup->Accept();
  EXPECT_EQ(value(), typed);
  EXPECT_EQ(FBoxes.size(), 1);

  emit bar->FilterFrameChanged();
  ASSERT_TRUE(WaitUntil([&] { return !FStrip->ApplyButton()->isHidden(); }));
  FStrip->ApplyButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return AppliedBars().RowFilters.size() == 1 && FStrip->ApplyButton()->isHidden(); }));
  const auto read = [&](const QString& written) {
    Engine::TChartDataRequest request =
      Engine::FindChartsWorkspaceService(Service())->ChartDataRequest(FForm->ChartHandle());
    request.Query.Bars.RowFilters.first().Value1 = written;
    Engine::TConnectionExecutor executor;
    EXPECT_TRUE(executor.Open(request.Connection).isEmpty());
    return Engine::ComputeChartData(executor, request.Query);
  };
  const Engine::TChartData inLocale = read(typed);
  EXPECT_TRUE(inLocale.Error.isEmpty()) << inLocale.Error.toStdString();
  EXPECT_FALSE(inLocale.Rows.isEmpty());
  EXPECT_EQ(inLocale.Rows, read(QString::number(amount, 'g', QLocale::FloatingPointShortest)).Rows);
}

namespace {

// The sums of the hand-written query's second column by its first, over the sample's database.
QMap<QString, double> HandWrittenSums(const QString& sql, const QVariantList& bound)
{
  QMap<QString, double> sums;
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"chart-bars-hand-written"_s);
    database.setDatabaseName(QFileInfo(::SamplePath()).dir().filePath(u"Sales.sqlite"_s));
    database.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
    EXPECT_TRUE(database.open()) << database.lastError().text().toStdString();
    QSqlQuery query(database);
    query.prepare(sql);
    for (const QVariant& value : bound)
      query.addBindValue(value);
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    while (query.next())
      sums.insert(query.value(0).toString(), query.value(1).toDouble());
  }
  QSqlDatabase::removeDatabase(u"chart-bars-hand-written"_s);
  return sums;
}

int ChoiceCode(const TFilterNestedListFrame* bar, const QString& name)
{
  for (const TFilterChoice& field : bar->FilterList()->FieldNameList())
    if (field.Text == name)
      return field.Code;
  return -1;
}

} // namespace

// The sample's "Order Day" (the text of order_date changed into a date) stands on the category
// shelf: both filter bars offer it as a date, as the data source's own bar does. A range of days
// picked in the data filter bar as the user picks it (field and criterion from their menus, the
// days typed into the value editor) and applied keeps the days and sums that the same range
// written by hand over the sample's database keeps. Grouped by month, the field is no date there.
TEST_F(ChartBars, ADateRangeOnTheChangedTypeOrderDayKeepsTheRowsOfTheHandWrittenQuery)
{
  const TDeverirHandle orders = CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), FForm->ChartHandle());
  const TDeverirHandle orderDay = CCDeverir->chartsWorkspaceFormObtainChartsChartField(Service(), orders, u"Order Day"_s);
  ASSERT_TRUE(orderDay);
  FForm->MetricShelves()->CopyAndReplaceMetricChartField(reinterpret_cast<void*>(orderDay), 0, 0);
  const struct {
    const char* Bar;
    void (TChartsChartDesignForm::*Show)(bool);
    TFilterNestedListFrame* Frame;
  } bars[] = {
    {"data filter", &TChartsChartDesignForm::ShowDataFilterPane, FForm->DataFilterFrame()},
    {"display filter", &TChartsChartDesignForm::ShowDisplayFilterPane, FForm->DisplayFilterFrame()},
  };
  for (const auto& bar : bars) {
    SCOPED_TRACE(bar.Bar);
    (FForm->*bar.Show)(true);
    ASSERT_TRUE(WaitUntil([&] { return ChoiceCode(bar.Frame, u"Order Day"_s) >= 0 && bar.Frame->isEnabled(); }))
      << FieldNames(bar.Frame).join(u", "_s).toStdString();
    EXPECT_EQ(ChoiceCode(bar.Frame, u"Order Day"_s), int(DatasetFieldTypeDate));
  }

  FForm->ShowDataFilterPane(true);
  TFilterNestedList* filters = FForm->DataFilterFrame()->FilterList();
  ASSERT_TRUE(WaitUntil([&] { return !filters->FilterCriteriaList().isEmpty(); }));
  ASSERT_NO_FATAL_FAILURE(PressLeft(RowIcon(filters->FilterRow(0), u"Add"_s)));
  ASSERT_TRUE(PickField(filters->FilterRow(0)->FieldNameLabel(), u"Order Day"_s));
  const auto between = std::find_if(filters->FilterCriteriaList().begin(), filters->FilterCriteriaList().end(),
                                    [](const TFilterChoice& choice) { return choice.Code == FilterCriteria::IsBetween; });
  ASSERT_NE(between, filters->FilterCriteriaList().end());
  ASSERT_TRUE(ChooseFromMenu([&] { PressLeft(filters->FilterRow(0)->CriteriaLabel()); }, between->Text));
  const QString first = u"2024-03-01"_s, last = u"2024-03-31"_s;
  for (const auto& [label, day] : {std::pair{filters->FilterRow(0)->Value1Label(), first},
                                   std::pair{filters->FilterRow(0)->Value2Label(), last}}) {
    ASSERT_NO_FATAL_FAILURE(PressLeft(label));
    QPointer<TFilterValuePopupEditForm> popup = filters->ValuePopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->EditType, fetDate);
    QTest::keyClicks(popup->ValueEdit(), day);
    QTest::mouseClick(popup->OKButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return popup.isNull() || !popup->isVisible(); }));
    EXPECT_EQ(label->text(), day);
  }
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u" | "_s).toStdString();

  ASSERT_TRUE(WaitUntil([&] { return !FStrip->ApplyButton()->isHidden(); }));
  QTest::mouseClick(FStrip->ApplyButton(), Qt::LeftButton);
  const QMap<QString, double> expected = HandWrittenSums(
    u"SELECT order_date, SUM(amount) FROM orders WHERE order_date BETWEEN ? AND ? GROUP BY order_date"_s, {first, last});
  ASSERT_FALSE(expected.isEmpty());
  const TDeverirHandle diagram = DiagramOf(FForm);
  QMap<QString, double> shown;
  const bool drawn = WaitUntil([&] {
    const auto scene = DiagramScene(diagram);
    shown.clear();
    if (scene && FStrip->ApplyButton()->isHidden())
      for (const Engine::TSceneMark& mark : scene->Marks)
        if (mark.Kind == Engine::TSceneMarkKind::Bar)
          shown.insert(mark.Category, mark.Value.toDouble());
    return shown.keys() == expected.keys();
  });
  ASSERT_TRUE(drawn) << QStringList(shown.keys()).join(u", "_s).toStdString();
  for (const QString& day : expected.keys())
    EXPECT_NEAR(shown.value(day), expected.value(day), 0.005) << day.toStdString();

  // Grouped by its month the dimension's values are months, no dates: the display filter offers
  // it without a type, as any text.
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUpdateMetricChartFieldAggregateType(Service(), FForm->ChartHandle(), 0, 0,
                                                                                ChartsAggregateTypeMonth));
  FForm->ShowDisplayFilterPane(true);
  EXPECT_TRUE(
    WaitUntil([&] { return ChoiceCode(FForm->DisplayFilterFrame(), u"Order Day"_s) == DatasetFieldTypeDefault; }))
    << ChoiceCode(FForm->DisplayFilterFrame(), u"Order Day"_s);
}

// The strip's toggles as the pending state and the bars' validity give them: an invalid sort
// shows its error even while it has changes to apply; an empty display filter shows no state even
// when marked filtered; changes only to discard still show "Chart has pending changes"; and a
// check asked for none of the three lists does nothing, not even what was to follow it.
TEST_F(ChartBars, TheStripsTogglesFollowValidityPendingChangesAndEmptyBars)
{
  TSortNestedListFrame* sort = FForm->SortFrame();
  TFilterNestedListFrame* display = FForm->DisplayFilterFrame();
  ASSERT_TRUE(WaitUntil([&] { return sort->isEnabled() && display->isEnabled(); }));
  sort->SortList()->AddSortItem({u"nothing"_s, cstAscending, true, QString()}, false);
  emit sort->SortFrameChanged();
  ASSERT_TRUE(WaitUntil([&] { return !FStrip->ApplyButton()->isHidden(); }));
  EXPECT_TRUE(WaitUntil([&] { return Image(FStrip->ToggleSortButton()).contains(u"ERROR"_s); }))
    << Image(FStrip->ToggleSortButton()).toStdString();
  EXPECT_TRUE(sort->PendingChanges());

  // The display filter is empty: marked filtered, it still shows no state.
  ASSERT_TRUE(display->IsEmpty());
  display->SetIsTextMode(true);
  display->GetFiltered = [] { return true; };
  ASSERT_TRUE(display->Filtered());
  QSignalSpy shown(FForm, &TChartsChartDesignForm::PendingStatusShown);
  CONotificationCenter->postNotification(u"ChartsObjectDirtyStatusChanged"_s, FForm->ChartHandle(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0; }));
  const QString empty = Image(FStrip->ToggleDisplayFilterButton());
  EXPECT_FALSE(empty.contains(u"APPLIED"_s) || empty.contains(u"EDITED"_s) || empty.contains(u"ERROR"_s))
    << empty.toStdString();

  // Changes only to discard: the message stays, Apply goes.
  FStrip->UpdatePendingApplyStatus(u"Chart has pending changes"_s, false, true);
  EXPECT_EQ(FStrip->PendingImage()->toolTip(), u"Chart has pending changes"_s);
  EXPECT_TRUE(FStrip->ApplyButton()->isHidden());
  EXPECT_FALSE(FStrip->DiscardButton()->isHidden());

  // No list asked for: nothing runs, the follow-up neither. What the steps above started is let
  // finish first: its status may still arrive.
  FThreads->WaitThreadsTerminate();
  QCoreApplication::processEvents();
  bool followed = false;
  shown.clear();
  FForm->UpdateCriteriaStatus({false, false, false}, [&followed] { followed = true; });
  FThreads->WaitThreadsTerminate();
  QCoreApplication::processEvents();
  EXPECT_FALSE(followed);
  EXPECT_EQ(shown.count(), 0);
}

// A theme switch while the tab is open gives the chart-type strip the pictures of the new theme,
// and the switch back those of the first.
TEST_F(ChartBars, TheChartTypeStripsPicturesFollowALiveThemeSwitch)
{
  TCollectionPanel* strip = FForm->ChartTypePanel();
  ASSERT_GT(strip->Count(), 1);
  // The pictures are drawn at the size of a button's picture.
  const QSize side(strip->IconLength(), strip->IconLength());
  const auto shown = [strip, side](int index) {
    return strip->Item(index)->icon().pixmap(side).toImage().convertToFormat(QImage::Format_ARGB32);
  };
  const auto expected = [strip, side](int index, bool dark) {
    return QPixmap::fromImage(ChartTypeStripImage(strip->Value(index), dark, side.width()))
      .toImage()
      .convertToFormat(QImage::Format_ARGB32);
  };
  const std::array<QList<QImage>, 2> pictures = [&] {
    std::array<QList<QImage>, 2> taken;
    DrawInBothThemes([&](bool dark) {
      for (int i = 0; i < strip->Count(); ++i)
        taken[dark] << shown(i);
      return QImage();
    });
    return taken;
  }();
  for (int i = 0; i < strip->Count(); ++i) {
    SCOPED_TRACE(strip->Value(i));
    EXPECT_EQ(pictures[0].at(i), expected(i, false));
    EXPECT_EQ(pictures[1].at(i), expected(i, true));
  }
  EXPECT_NE(pictures[0], pictures[1]);
  // Back in the light theme.
  EXPECT_EQ(shown(0), expected(0, false));
}

} // namespace
