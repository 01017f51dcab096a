// The range dialog of a chip over the sample workspace: its preparation against the sample's
// data, the custom stop values kept sorted with their preview, a committed range reaching the
// chart and its undo, a refused range keeping the dialog open, and Cancel discarding the copy;
// the date list of a date field with its defaults, refusals and date editor, and the list each
// field type shows with times in time order.
#include "chart/ChartsChartFieldRangeForm.h"
#include "chart/CollectionFrame.h"
#include "chart/CollectionFrameMetricHost.h"
#include "model/CMChartsChartField.h"
#include "widgets/ExEditor.h"

#include "ChartTabFixture.h"
#include "forms/ChartsFormSessionInfo.h"
#include "support/ModalDialogs.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QPushButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Types a value into a new row of the list.
void Enter(TChartsChartFieldRangeForm& dialog, const QString& value)
{
  dialog.btAddClick();
  QTableWidget* grid = dialog.CurrentGrid();
  grid->item(grid->rowCount() - 1, 0)->setText(value);
}

class RangeDialog : public TChartTabFixture {
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(SetUpOnSample());
    FForm = OpenChart(ChartNamed(u"Amount by Region"_s));
    ASSERT_TRUE(FForm);
    FChart = FForm->ChartHandle();
    FDataSource = CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), FChart);
    // The region on the category shelf gives way to the quantity, a number.
    UseField(u"quantity"_s);
  }
  // The field of the data source takes the place of the category shelf's chip.
  void UseField(const QString& name)
  {
    const TDeverirHandle field = CCDeverir->chartsWorkspaceFormObtainChartsChartField(Service(), FDataSource, name);
    ASSERT_TRUE(field);
    FForm->MetricShelves()->CopyAndReplaceMetricChartField(reinterpret_cast<void*>(field), 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return FForm->ControlsEnabled() && ChipCaption() == name; }));
    FFieldName = name;
  }
  QString ChipCaption() const
  {
    const QList<TDeverirCollectionItem*> chips = FForm->MetricShelves()->MetricFrame()->ObtainCollectionItems(0);
    return chips.size() == 1 ? chips.first()->Caption() : QString();
  }
  // The chip's range as the chart holds it: customized, bin size and stops; empty without one.
  QStringList HeldRange() const
  {
    const TDeverirHandle field = CCDeverir->chartsWorkspaceFormObtainMetricChartField(Service(), FChart, 0, 0);
    TCMChartsChartField wrapper;
    wrapper.setCCHandle(field);
    const TCMReadAccess access(wrapper);
    if (!wrapper.IsFieldRangeEnabled())
      return {};
    TCMChartsChartFieldRangeInfo range;
    range.setCCHandle(wrapper.FieldRangeInfo());
    const TCMReadAccess rangeAccess(range);
    QStringList held{range.IsFieldRangeCustomized() ? u"custom"_s : u"fixed"_s, range.BinSize()};
    for (uint32_t i = 0; i < range.CustomRangesCount(); ++i)
      held << range.GetCustomRange(i);
    return held;
  }
  // A dialog for the chip, prepared; the caller waits for the answers.
  std::unique_ptr<TChartsChartFieldRangeForm> Open(bool isAddRange)
  {
    auto dialog = std::make_unique<TChartsChartFieldRangeForm>(FForm);
    dialog->PrepareShow(Service(), FChart, FDataSource, 0, 0, FFieldName, isAddRange);
    return dialog;
  }
  static bool Ready(const TChartsChartFieldRangeForm& dialog)
  {
    return dialog.DisableCount() <= 0 && dialog.btOK->isEnabled() && dialog.RangeInfoHandle() != 0;
  }

  TChartsChartDesignForm* FForm = nullptr;
  TDeverirHandle FChart = 0;
  TDeverirHandle FDataSource = 0;
  QString FFieldName;
};

TEST_F(RangeDialog, AddingWaitsForTheSpanAndTheBinSizeOfTheDataThenOffersThem)
{
  const auto dialog = Open(true);
  EXPECT_EQ(dialog->windowTitle(), u"Add Range (Preparing...)"_s);
  EXPECT_FALSE(dialog->btOK->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return Ready(*dialog); }));
  EXPECT_EQ(dialog->windowTitle(), u"Add Range"_s);
  EXPECT_TRUE(dialog->rbFixed->isChecked());

  QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"range-dialog"_s);
  database.setDatabaseName(QFileInfo(SamplePath()).dir().filePath(u"Sales.sqlite"_s));
  ASSERT_TRUE(database.open());
  QSqlQuery query(database);
  ASSERT_TRUE(query.exec(u"SELECT MIN(quantity), MAX(quantity) FROM orders"_s) && query.next());
  const double low = query.value(0).toDouble();
  const double high = query.value(1).toDouble();
  query = QSqlQuery();
  database.close();
  database = QSqlDatabase();
  QSqlDatabase::removeDatabase(u"range-dialog"_s);
  EXPECT_EQ(dialog->laFieldValueValue->text(), QString::number(low) + u" - "_s + QString::number(high));

  // A round bin size that splits the span into a few bins.
  bool number = false;
  const double size = dialog->edBinSize->text().toDouble(&number);
  ASSERT_TRUE(number) << dialog->edBinSize->text().toStdString();
  EXPECT_GT(size, 0);
  EXPECT_LE((high - low) / size, 10.0);
  // Default stops lie strictly inside the span, rising.
  const QStringList stops = dialog->StopValues();
  ASSERT_FALSE(stops.isEmpty());
  double last = low;
  for (const QString& stop : stops) {
    EXPECT_GT(stop.toDouble(), last) << stop.toStdString();
    last = stop.toDouble();
  }
  EXPECT_LT(last, high);
  // Calculate asks for the bin size again and keeps the dialog disabled until it arrives.
  const QString calculated = dialog->edBinSize->text();
  dialog->edBinSize->setText(u"999"_s);
  dialog->btCalculate->click();
  EXPECT_FALSE(dialog->btOK->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return dialog->btOK->isEnabled(); }));
  EXPECT_EQ(dialog->edBinSize->text(), calculated);
  EXPECT_EQ(dialog->windowTitle(), u"Add Range"_s);
  EXPECT_TRUE(HeldRange().isEmpty());
}

TEST_F(RangeDialog, CustomStopsAreSortedPreviewedAndCommittedThenUndone)
{
  const auto dialog = Open(true);
  ASSERT_TRUE(WaitUntil([&] { return Ready(*dialog); }));
  dialog->rbCustom->click();
  EXPECT_TRUE(dialog->plCustom->isVisibleTo(dialog.get()));
  EXPECT_FALSE(dialog->plFixed->isVisibleTo(dialog.get()));
  while (dialog->ngCustomRangesNumber->rowCount() > 0) {
    dialog->ngCustomRangesNumber->setCurrentCell(0, 0);
    dialog->btDeleteClick();
  }
  EXPECT_TRUE(dialog->mePreview->toPlainText().isEmpty());
  for (const QString& value : {u"30"_s, u"10"_s, u"20"_s})
    Enter(*dialog, value);
  const QStringList sorted{u"10"_s, u"20"_s, u"30"_s};
  ASSERT_TRUE(WaitUntil([&] { return dialog->StopValues() == sorted; }));
  EXPECT_EQ(dialog->mePreview->toPlainText(), u"< 10\n10 \u2013 20\n20 \u2013 30\n\u2265 30"_s);

  dialog->btOKClick();
  ASSERT_TRUE(WaitUntil([&] { return dialog->result() == QDialog::Accepted; }));
  EXPECT_EQ(dialog->RangeInfoHandle(), 0u);
  ASSERT_TRUE(WaitUntil([&] { return !HeldRange().isEmpty(); })) << FBoxes.join(u'\n').toStdString();
  EXPECT_EQ(HeldRange().mid(2), sorted);
  EXPECT_EQ(HeldRange().first(), u"custom"_s);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();

  // Editing opens on the custom list as the chart holds it.
  const auto edit = Open(false);
  EXPECT_EQ(edit->windowTitle(), u"Edit Range (Preparing...)"_s);
  ASSERT_TRUE(WaitUntil([&] { return Ready(*edit); }));
  EXPECT_EQ(edit->windowTitle(), u"Edit Range"_s);
  EXPECT_TRUE(edit->rbCustom->isChecked());
  EXPECT_EQ(edit->StopValues(), sorted);

  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(Service()));
  EXPECT_TRUE(WaitUntil([&] { return HeldRange().isEmpty(); }));
}

// A year, quarter or month grouping lists each stop as a year (0 to 9999) with its quarter or
// month picked from a list beside it. The stops reach the range as the first days of their
// periods through the core library, sorted, and the rows read them back; a row out of bounds or
// without its quarter or month sends nothing.
TEST_F(RangeDialog, DatePartStopsAreAYearWithItsQuarterOrMonthAndTravelAsTheirFirstDays)
{
  const auto dialog = Open(true);
  ASSERT_TRUE(WaitUntil([&] { return Ready(*dialog); }));
  dialog->show();
  dialog->rbCustom->click();
  QTableWidget* grid = dialog->ngCustomRangesNumber;
  struct TCase {
    const char* Name;
    TCMChartsAggregateType Aggregate;
    QStringList Titles;
    int Picks;                // the quarter or month choices; 0 for years
    QList<QStringList> Typed; // year and quarter or month per row
    QStringList Sent;
    QList<QStringList> Shown; // the rows once sorted
  };
  const TCase cases[] = {
    {"months of a date", ChartsAggregateTypeMonth, {u"Year"_s, u"Month"_s}, 12,
     {{u"2024"_s, u"11"_s}, {u"2023"_s, u"2"_s}, {u"2024"_s, u"3"_s}, {u"2024"_s, u"13"_s}, {u"2022"_s, {}}},
     {u"2023-02-01"_s, u"2024-03-01"_s, u"2024-11-01"_s},
     {{u"2023"_s, u"2"_s}, {u"2024"_s, u"3"_s}, {u"2024"_s, u"11"_s}}},
    {"quarters of a date", ChartsAggregateTypeQuarter, {u"Year"_s, u"Quarter"_s}, 4,
     {{u"2024"_s, u"4"_s}, {u"2024"_s, u"1"_s}, {u"2024"_s, u"5"_s}},
     {u"2024-01-01"_s, u"2024-10-01"_s},
     {{u"2024"_s, u"1"_s}, {u"2024"_s, u"4"_s}}},
    {"years of a date", ChartsAggregateTypeYear, {u"Year"_s}, 0,
     {{u"2025"_s}, {u"0"_s}, {u"10000"_s}, {u"2020"_s}},
     {u"0000-01-01"_s, u"2020-01-01"_s, u"2025-01-01"_s},
     {{u"0"_s}, {u"2020"_s}, {u"2025"_s}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    dialog->ChooseRangeList(ChartsFieldTypeDate, c.Aggregate);
    ASSERT_EQ(dialog->CurrentGrid(), grid);
    while (grid->rowCount() > 0) {
      grid->setCurrentCell(0, 0);
      dialog->btDeleteClick();
    }
    QStringList titles;
    for (int column = 0; column < grid->columnCount(); ++column)
      titles << grid->horizontalHeaderItem(column)->text();
    EXPECT_EQ(titles, c.Titles);
    // The editors: the year takes 0 to 9999, the quarter or month is picked from its list.
    dialog->btAddClick();
    grid->edit(grid->model()->index(0, 0));
    auto* yearEdit = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(yearEdit);
    const auto* bounds = qobject_cast<const QIntValidator*>(yearEdit->validator());
    ASSERT_TRUE(bounds);
    EXPECT_EQ(std::pair(bounds->bottom(), bounds->top()), std::pair(0, 9999));
    QTest::keyClick(yearEdit, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (c.Picks > 0) {
      grid->edit(grid->model()->index(0, 1));
      auto* pick = grid->viewport()->findChild<QComboBox*>();
      ASSERT_TRUE(pick);
      QStringList picks;
      for (int i = 0; i < pick->count(); ++i)
        picks << pick->itemText(i);
      QStringList expected;
      for (int i = 1; i <= c.Picks; ++i)
        expected << QString::number(i);
      EXPECT_EQ(picks, expected);
      QTest::keyClick(pick, Qt::Key_Escape);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    grid->setCurrentCell(0, 0);
    dialog->btDeleteClick();
    for (const QStringList& row : c.Typed) {
      dialog->btAddClick();
      const int at = grid->rowCount() - 1;
      for (int column = 0; column < row.size(); ++column)
        grid->setItem(at, column, new QTableWidgetItem(row.at(column)));
    }
    ASSERT_TRUE(WaitUntil([&] { return dialog->StopValues() == c.Sent; })) << dialog->StopValues().join(u' ').toStdString();
    // The range being edited holds them, and the rows show them read back, sorted.
    TCMChartsChartFieldRangeInfo range;
    range.setCCHandle(dialog->RangeInfoHandle());
    {
      const TCMReadAccess access(range);
      QStringList held;
      for (uint32_t i = 0; i < range.CustomRangesCount(); ++i)
        held << range.GetCustomRange(i);
      EXPECT_EQ(held, c.Sent);
    }
    QList<QStringList> shown;
    for (int row = 0; row < c.Shown.size(); ++row) {
      QStringList cells;
      for (int column = 0; column < grid->columnCount(); ++column)
        cells << (grid->item(row, column) ? grid->item(row, column)->text() : QString());
      shown << cells;
    }
    EXPECT_EQ(shown, c.Shown);
  }
  // Back to plain numbers: one column of values.
  dialog->ChooseRangeList(ChartsFieldTypeDouble, ChartsAggregateTypeNone);
  EXPECT_EQ(grid->columnCount(), 1);
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), u"Value"_s);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

TEST_F(RangeDialog, ARefusedRangeKeepsTheDialogOpenAndCancelChangesNothing)
{
  struct TCase {
    const char* Name;
    bool Custom;
    QString BinSize;
    QString Message;
  };
  const TCase cases[] = {
    {"a bin size that is no number", false, u"abc"_s, u"is not a positive number"_s},
    {"a bin size below zero", false, u"-5"_s, u"is not a positive number"_s},
    {"custom ranges without stops", true, u"10"_s, u"at least one stop value"_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FBoxes.clear();
    const auto dialog = Open(true);
    ASSERT_TRUE(WaitUntil([&] { return Ready(*dialog); }));
    if (c.Custom) {
      dialog->rbCustom->click();
      while (dialog->ngCustomRangesNumber->rowCount() > 0) {
        dialog->ngCustomRangesNumber->setCurrentCell(0, 0);
        dialog->btDeleteClick();
      }
    }
    dialog->edBinSize->setText(c.BinSize);
    dialog->btOKClick();
    ASSERT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty() && dialog->btOK->isEnabled(); }));
    EXPECT_TRUE(FBoxes.first().contains(c.Message)) << FBoxes.first().toStdString();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_NE(dialog->RangeInfoHandle(), 0u);
    EXPECT_EQ(dialog->edBinSize->text(), c.BinSize);
    EXPECT_TRUE(HeldRange().isEmpty());
  }
  // Cancel after an edit leaves the chip as it was; a new dialog starts from the chip's settings.
  {
    const auto dialog = Open(true);
    ASSERT_TRUE(WaitUntil([&] { return Ready(*dialog); }));
    dialog->edBinSize->setText(u"7"_s);
    dialog->btCancel->click();
  }
  const auto again = Open(false);
  ASSERT_TRUE(WaitUntil([&] { return Ready(*again); }));
  EXPECT_TRUE(again->edBinSize->text().isEmpty());
  EXPECT_TRUE(HeldRange().isEmpty());
}

// Opened from the chip, the dialog comes back at the size the user left it and with the stop
// list's column as wide, for as long as the window lives; a dialog without that memory opens at
// its own size.
TEST_F(RangeDialog, TheDialogComesBackAtTheSizeAndColumnWidthItWasLeftAt)
{
  FForm->MetricShelves()->MetricFrame()->SetSelections({{0, 0}});
  const QSize left(600, 540);
  QSize closedAt;
  int columnAt = 0;
  OnModalDialog<TChartsChartFieldRangeForm>([&](TChartsChartFieldRangeForm& dialog) {
    EXPECT_EQ(dialog.size(), QSize(520, 480)) << "nothing remembered yet";
    ASSERT_TRUE(WaitUntil([&] { return Ready(dialog); }));
    dialog.resize(left);
    ASSERT_TRUE(WaitUntil([&] { return dialog.CurrentGrid()->columnWidth(0) > 0 && dialog.size() == left; }));
    closedAt = dialog.size();
    columnAt = dialog.CurrentGrid()->columnWidth(0);
    // A date by month lists the month beside the year, in a column remembered on its own.
    dialog.ChooseRangeList(ChartsFieldTypeDate, ChartsAggregateTypeMonth);
    dialog.ngCustomRangesNumber->horizontalHeader()->setStretchLastSection(false);
    dialog.ngCustomRangesNumber->setColumnWidth(1, 157);
    dialog.btCancel->click();
  });
  FForm->MetricShelves()->OpenRangeDialog(true);
  ASSERT_EQ(closedAt, left);
  const TChartsFormSessionInfoSaveLoad* kept =
    FForm->ChartsFormSessionInfoSaveLoadManager().Find(u"TChartsChartFieldRangeForm"_s);
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->GridColumnWidths.contains(u"Value"_s));
  EXPECT_TRUE(kept->GridColumnWidths.contains(u"SubValue"_s));

  QSize reopenedAt;
  int reopenedColumn = 0;
  int reopenedSubColumn = 0;
  OnModalDialog<TChartsChartFieldRangeForm>([&](TChartsChartFieldRangeForm& dialog) {
    ASSERT_TRUE(WaitUntil([&] { return Ready(dialog); }));
    reopenedAt = dialog.size();
    reopenedColumn = dialog.CurrentGrid()->columnWidth(0);
    dialog.ngCustomRangesNumber->horizontalHeader()->setStretchLastSection(false);
    dialog.ChooseRangeList(ChartsFieldTypeDate, ChartsAggregateTypeMonth);
    reopenedSubColumn = dialog.ngCustomRangesNumber->columnWidth(1);
    dialog.btCancel->click();
  });
  FForm->MetricShelves()->OpenRangeDialog(false);
  EXPECT_EQ(reopenedAt, closedAt);
  EXPECT_EQ(reopenedColumn, columnAt);
  EXPECT_EQ(reopenedSubColumn, 157);
  EXPECT_EQ(Open(false)->size(), QSize(520, 480));
}

TEST_F(RangeDialog, ADateFieldListsDatesSortedRefusesWhatIsNoDateAndCommitsItsRanges)
{
  // The sample's order day: a date made from the order's date text.
  UseField(u"Order Day"_s);
  const auto dialog = Open(true);
  ASSERT_TRUE(WaitUntil([&] { return Ready(*dialog); }));
  EXPECT_EQ(dialog->CurrentGrid(), dialog->ngCustomRangesDate);
  EXPECT_EQ(dialog->laFieldValueValue->text(), u"2023-01-07 - 2025-12-31"_s);
  // Round stops inside the span: the years' first days.
  EXPECT_EQ(dialog->StopValues(), (QStringList{u"2024-01-01"_s, u"2025-01-01"_s}));

  // Bins of one size do not group dates.
  dialog->btOKClick();
  ASSERT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty() && dialog->btOK->isEnabled(); }));
  EXPECT_TRUE(FBoxes.first().contains(u"numbers only"_s)) << FBoxes.first().toStdString();

  dialog->rbCustom->click();
  EXPECT_TRUE(dialog->ngCustomRangesDate->isVisibleTo(dialog.get()));
  EXPECT_FALSE(dialog->ngCustomRangesNumber->isVisibleTo(dialog.get()));
  // An unpadded date is written "yyyy-mm-dd"; a text that is no date stays as typed, last.
  Enter(*dialog, u"2024-13-01"_s);
  Enter(*dialog, u"2023-7-1"_s);
  const QStringList typed{u"2023-07-01"_s, u"2024-01-01"_s, u"2025-01-01"_s, u"2024-13-01"_s};
  ASSERT_TRUE(WaitUntil([&] { return dialog->StopValues() == typed; }));
  EXPECT_EQ(dialog->mePreview->toPlainText(), u"< 2023-07-01\n2023-07-01 \u2013 2024-01-01\n2024-01-01 \u2013 "
                                              "2025-01-01\n\u2265 2025-01-01"_s);
  FBoxes.clear();
  dialog->btOKClick();
  ASSERT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty() && dialog->btOK->isEnabled(); }));
  EXPECT_TRUE(FBoxes.first().contains(u"'2024-13-01' is not a date"_s)) << FBoxes.first().toStdString();
  EXPECT_TRUE(HeldRange().isEmpty());

  // The date editor on a new row starts from the row above and writes "yyyy-mm-dd".
  dialog->ngCustomRangesDate->setCurrentCell(3, 0);
  dialog->btDeleteClick();
  dialog->btAddClick();
  TExEditorForm* editor = dialog->PopupDateTimeEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->MonthCalendar()->selectedDate(), QDate(2025, 1, 1));
  editor->MonthCalendar()->setSelectedDate(QDate(2024, 4, 1));
  editor->btOKClick();
  const QStringList stops{u"2023-07-01"_s, u"2024-01-01"_s, u"2024-04-01"_s, u"2025-01-01"_s};
  ASSERT_TRUE(WaitUntil([&] { return dialog->StopValues() == stops; }));

  dialog->btOKClick();
  ASSERT_TRUE(WaitUntil([&] { return dialog->result() == QDialog::Accepted; }));
  ASSERT_TRUE(WaitUntil([&] { return !HeldRange().isEmpty(); }));
  EXPECT_EQ(HeldRange(), (QStringList{u"custom"_s, QString()} + stops));
  const auto edit = Open(false);
  ASSERT_TRUE(WaitUntil([&] { return Ready(*edit); }));
  EXPECT_TRUE(edit->rbCustom->isChecked());
  EXPECT_EQ(edit->StopValues(), stops);
}

TEST(RangeDialogLists, EachFieldTypeShowsItsListAndTimesSortInTimeOrder)
{
  struct TCase {
    const char* Name;
    TCMChartsFieldType Type;
    TCMChartsAggregateType Aggregate;
    int List; // 0 numbers, 1 dates, 2 date-times, 3 times
  };
  const TCase cases[] = {
    {"a number", ChartsFieldTypeDouble, ChartsAggregateTypeNone, 0},
    {"a text", ChartsFieldTypeString, ChartsAggregateTypeNone, 0},
    {"a date", ChartsFieldTypeDate, ChartsAggregateTypeNone, 1},
    {"a date by day", ChartsFieldTypeDate, ChartsAggregateTypeDay, 1},
    {"a date by year", ChartsFieldTypeDate, ChartsAggregateTypeYear, 0},
    {"a date-time by hour", ChartsFieldTypeDateTime, ChartsAggregateTypeHour, 2},
    {"a date-time with time zone", ChartsFieldTypeDateTimeWithTimeZone, ChartsAggregateTypeNone, 2},
    {"a time", ChartsFieldTypeTime, ChartsAggregateTypeNone, 3},
    {"a time with time zone by minute", ChartsFieldTypeTimeWithTimeZone, ChartsAggregateTypeMinute, 3},
    {"a time by day", ChartsFieldTypeTime, ChartsAggregateTypeDay, 0},
  };
  TChartsChartFieldRangeForm dialog;
  const QList<QTableWidget*> lists{dialog.ngCustomRangesNumber, dialog.ngCustomRangesDate,
                                   dialog.ngCustomRangesDateTime, dialog.ngCustomRangesTime};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    dialog.ChooseRangeList(c.Type, c.Aggregate);
    EXPECT_EQ(dialog.CurrentGrid(), lists.at(c.List));
    for (QTableWidget* list : lists)
      EXPECT_EQ(list->isHidden(), list != lists.at(c.List));
  }
  // Negative times sort before zero, the more negative first.
  dialog.ChooseRangeList(ChartsFieldTypeTime, ChartsAggregateTypeNone);
  for (const QString& time : {u"1:00:00"_s, u"-0:30:00"_s, u"0:15:00"_s, u"-1:00:00"_s, u"-1:30:00"_s, u"-0:45"_s})
    Enter(dialog, time);
  const QStringList sorted{u"-1:30:00"_s, u"-1:00:00"_s, u"-0:45"_s, u"-0:30:00"_s, u"0:15:00"_s, u"1:00:00"_s};
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.StopValues() == sorted; }, 20000)) << dialog.StopValues().join(u' ').toStdString();
}

} // namespace
