// Moving about the data grid as a user does: the wheel over the cells, the indicator, the frozen
// columns and an open pick list, the vertical thumb and the save it asks for, Escape over unsaved
// records, the zoom keys, Down and Tab past the last row, Shift+keys over selected columns, and
// the mouse on the titles (moving a column, fitting the selected ones) and over the cells.
#include "grid/DeverirGrid.h"
#include "grid/DeverirInplaceEdit.h"

#include "forms/WDialogForm.h"
#include "support/DeverirGridFixture.h"
#include "support/ModalDialogs.h"
#include "support/MouseEvents.h"
#include "support/Waiting.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

class DeverirGridNavigationTest : public DeverirGridFixture {
protected:
  // A turn of the wheel over a widget of the grid, at a point of it (its middle by default).
  static void Turn(QWidget* widget, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                   std::optional<QPoint> at = std::nullopt)
  {
    const QPoint pos = at.value_or(widget->rect().center());
    QWheelEvent wheel(pos, widget->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(widget, &wheel);
  }

  void MakeCurrent(int row, int column)
  {
    FGrid->setFocus();
    FGrid->selectionModel()->setCurrentIndex(FGrid->model()->index(row, column), QItemSelectionModel::ClearAndSelect);
  }

  int CurrentRow() const { return FGrid->currentIndex().row(); }

  // The vertical thumb pressed, dragged down a little and released; during is run while it is held.
  void DragThumb(const std::function<void()>& during = {})
  {
    QScrollBar* bar = FGrid->verticalScrollBar();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    const QPoint thumb =
      bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
    SendMouseMove(*bar, thumb + QPoint(0, 20), Qt::LeftButton);
    if (during)
      during();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb + QPoint(0, 20));
  }

  QPoint TitleCenter(int column) const
  {
    const QHeaderView* header = FGrid->horizontalHeader();
    return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2};
  }

  // Whether the picture of a dragged title follows the mouse.
  bool TitleDragShown() const
  {
    const QList<QLabel*> labels = FGrid->horizontalHeader()->viewport()->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [](const QLabel* label) { return label->isVisible(); });
  }

  // The first box asked next: its caption and the OK button's text; answered with the button.
  struct TAsked {
    QString Caption;
    QString OkText;
    QString Message;
    bool Asked = false;
  };
  void AnswerNextBox(QPushButton* TWDialogForm::*button, TAsked& asked)
  {
    OnModalDialog<TWDialogForm>([button, &asked](TWDialogForm& box) {
      asked = {box.windowTitle(), box.btOK->text(), box.laMessage->text(), true};
      EXPECT_FALSE(box.btCancel->isDefault());
      (box.*button)->click();
    });
  }
};

TEST_F(DeverirGridNavigationTest, TheWheelMovesTheCurrentRecordANotchARowWithinTheRows)
{
  struct TCase {
    int From;
    int Delta;
    int To;
  };
  // A negative turn goes down; a part of a notch counts as one.
  const TCase cases[] = {{5, -120, 6},   {5, -240, 7},   {5, -100, 6}, {5, 120, 4}, {5, 360, 2},
                         {39, -120, 39}, {37, -360, 39}, {0, 120, 0},  {2, 600, 0}};
  for (const TCase& c : cases) {
    MakeCurrent(c.From, 1);
    Turn(FGrid->viewport(), QPoint(0, c.Delta));
    EXPECT_EQ(CurrentRow(), c.To) << c.From << " " << c.Delta;
    EXPECT_EQ(FGrid->currentIndex().column(), 1) << c.From << " " << c.Delta;
  }
  // Far down, the grid scrolls to keep the current record in sight.
  MakeCurrent(0, 1);
  FGrid->verticalScrollBar()->setValue(0);
  for (int turn = 0; turn < 30; ++turn)
    Turn(FGrid->viewport(), QPoint(0, -120));
  EXPECT_EQ(CurrentRow(), 30);
  EXPECT_TRUE(FGrid->viewport()->rect().intersects(FGrid->visualRect(FGrid->currentIndex())));

  // The selection stays as it was; over the indicator and the frozen columns the wheel does the same.
  SelectRange(2, 0, 4, 2);
  FGrid->SetFixedCols(1);
  Turn(FGrid->verticalHeader()->viewport(), QPoint(0, -120));
  EXPECT_EQ(CurrentRow(), 31);
  Turn(FGrid->FrozenView()->viewport(), QPoint(0, 240));
  EXPECT_EQ(CurrentRow(), 29);
  EXPECT_EQ(FGrid->selectionModel()->selectedIndexes().size(), 9);
}

TEST_F(DeverirGridNavigationTest, ShiftWheelAndASidewaysWheelScrollAColumnPerTurn)
{
  for (int column = 0; column < 3; ++column)
    FGrid->setColumnWidth(column, 300);
  FGrid->SetFixedCols(1);
  QApplication::processEvents();
  const QScrollBar* bar = FGrid->horizontalScrollBar();
  const QHeaderView* header = FGrid->horizontalHeader();
  const int frozen = FGrid->FrozenView()->width();
  MakeCurrent(3, 1);
  ASSERT_EQ(bar->value(), 0);
  ASSERT_GT(bar->maximum(), 0);
  // Right of the frozen column: column 1 first, then column 2 at the frozen edge, however far the
  // wheel turned; the current record stays.
  struct TCase {
    QPoint Angle;
    Qt::KeyboardModifiers Modifiers;
    int EdgeColumn;
  };
  const TCase cases[] = {{{0, -720}, Qt::ShiftModifier, 2},
                         {{0, -120}, Qt::ShiftModifier, 2},
                         {{0, 120}, Qt::ShiftModifier, 1},
                         {{-120, 0}, Qt::NoModifier, 2},
                         {{480, 0}, Qt::NoModifier, 1}};
  for (const TCase& c : cases) {
    Turn(FGrid->viewport(), c.Angle, c.Modifiers);
    const int expected = std::min(bar->maximum(), header->sectionPosition(c.EdgeColumn) - frozen);
    EXPECT_EQ(bar->value(), expected) << c.Angle.x() << " " << c.Angle.y();
    EXPECT_EQ(CurrentRow(), 3);
  }
}

TEST_F(DeverirGridNavigationTest, AnOpenPickListUnderTheMouseTakesTheWheel)
{
  QStringList entries;
  for (int entry = 0; entry < 60; ++entry)
    entries.append(u"entry %1"_s.arg(entry));
  FGrid->SetColumnPickList(1, entries);
  MakeCurrent(3, 1);
  FGrid->edit(FGrid->currentIndex());
  auto* editor = qobject_cast<TDeverirInplaceEdit*>(FGrid->CellEditor());
  ASSERT_NE(editor, nullptr);
  editor->showPopup();
  QAbstractItemView* list = editor->view();
  ASSERT_TRUE(ProcessEventsUntil([&] { return list->isVisible(); }, GenerousMs));
  QScrollBar* listBar = list->verticalScrollBar();
  listBar->setValue(0);
  ASSERT_GT(listBar->maximum(), 3 * listBar->singleStep());
  // Over the list, the list scrolls; over the cells, the wheel goes nowhere while the list is open.
  Turn(list->viewport(), QPoint(0, -360));
  EXPECT_GT(listBar->value(), 0);
  Turn(FGrid->viewport(), QPoint(0, -360));
  EXPECT_EQ(CurrentRow(), 3);
  EXPECT_TRUE(list->isVisible());
  editor->hidePopup();
  QTest::keyClick(editor->lineEdit(), Qt::Key_Escape);
}

TEST_F(DeverirGridNavigationTest, ReleasingTheThumbOnACleanRecordAsksForTheSaveOfTheOthers)
{
  int asked = 0;
  QObject::connect(FDataset.get(), &TCCDataset::PostAllRequested, FGrid.get(), [&] { ++asked; });
  struct TCase {
    const char* Name;
    int EditedRow;
    int CurrentRow;
    int Asked;
  };
  const TCase cases[] = {
    {"no change", -1, 10, 0}, {"a change elsewhere", 1, 10, 1}, {"a change on the current record", 10, 10, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    asked = 0;
    FDataset->CancelAll();
    ASSERT_TRUE(ProcessEventsUntil([&] { return FGrid->GridModel()->IsIdle(); }, GenerousMs));
    if (c.EditedRow >= 0)
      ASSERT_EQ(FDataset->SetCellText(1, c.EditedRow, u"changed"_s), QString());
    MakeCurrent(c.CurrentRow, 1);
    FGrid->verticalScrollBar()->setValue(0);
    // While the thumb is held, the dataset's automatic posting waits.
    DragThumb([&] {
      EXPECT_TRUE(FGrid->VScrolling());
      EXPECT_TRUE(FDataset->DisablePostAll());
      FDataset->PostAll();
      EXPECT_EQ(asked, 0);
    });
    EXPECT_GT(FGrid->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(FGrid->VScrolling());
    EXPECT_FALSE(FDataset->DisablePostAll());
    EXPECT_EQ(asked, c.Asked);
  }
  // A thumb drag cut short by the focus leaving the grid, on the edited record: the changes are
  // saved, the controls off meanwhile.
  QScrollBar* bar = FGrid->verticalScrollBar();
  asked = 0;
  bar->setSliderDown(true);
  ASSERT_TRUE(FDataset->DisablePostAll());
  QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(FGrid.get(), &focusOut);
  EXPECT_FALSE(FGrid->VScrolling());
  EXPECT_FALSE(FDataset->DisablePostAll());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(FGrid->CUUIDisabled());
  FGrid->DatasetPostAllDoneHandler(true);
  bar->setSliderDown(false);

  // While the rows are being saved, the scroll bar leaves them where they are and the wheel
  // switches the controls off.
  FDataset->SetPostAllThreadActive(true);
  const int before = bar->value();
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(bar->value(), before);
  QSignalSpy disabled(FGrid.get(), &TDeverirGrid::CUDisableUI);
  Turn(FGrid->viewport(), QPoint(0, -120));
  EXPECT_EQ(disabled.count(), 1);
  FDataset->SetPostAllThreadActive(false);
  FGrid->DatasetPostAllDoneHandler(true);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_GT(bar->value(), before);

  // A thumb drag cut short by the grid going out of sight lets the posting go.
  bar->setSliderDown(true);
  ASSERT_TRUE(FDataset->DisablePostAll());
  FGrid->hide();
  EXPECT_FALSE(FDataset->DisablePostAll());
  EXPECT_FALSE(FGrid->VScrolling());
  bar->setSliderDown(false);
}

TEST_F(DeverirGridNavigationTest, EscapeDropsOneUnsavedRecordAtOnceAndSeveralOnceConfirmed)
{
  const auto shown = [&](int row) { return FGrid->model()->index(row, 1).data().toString(); };
  const QString name1 = shown(1);
  const QString name3 = shown(3);
  const auto edit = [&](int rows) {
    for (int row = 1; row <= 2 * rows - 1; row += 2)
      ASSERT_EQ(FDataset->SetCellText(1, row, u"changed %1"_s.arg(row)), QString());
    MakeCurrent(10, 2);
    FGrid->selectionModel()->clearSelection();
  };

  // One record: it goes without a question.
  edit(1);
  QTest::keyClick(FGrid.get(), Qt::Key_Escape);
  EXPECT_EQ(FDataset->ModifiedRecordCount(), 0);
  EXPECT_EQ(shown(1), name1);

  // Two: Cancel keeps both, OK drops both.
  edit(2);
  TAsked asked;
  AnswerNextBox(&TWDialogForm::btCancel, asked);
  QTest::keyClick(FGrid.get(), Qt::Key_Escape);
  ASSERT_TRUE(asked.Asked);
  EXPECT_EQ(asked.Caption, u"Cancel Update"_s);
  EXPECT_EQ(asked.OkText, u"Cancel Update"_s);
  EXPECT_TRUE(asked.Message.contains(u"2 records"_s)) << asked.Message.toStdString();
  EXPECT_EQ(FDataset->ModifiedRecordCount(), 2);
  EXPECT_EQ(shown(3), u"changed 3"_s);
  TAsked again;
  AnswerNextBox(&TWDialogForm::btOK, again);
  QTest::keyClick(FGrid.get(), Qt::Key_Escape);
  ASSERT_TRUE(again.Asked);
  EXPECT_EQ(FDataset->ModifiedRecordCount(), 0);
  EXPECT_EQ(QStringList({shown(1), shown(3)}), QStringList({name1, name3}));

  // Nothing to drop: Escape goes on to the window.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(FGrid.get(), &escape);
  EXPECT_FALSE(escape.isAccepted());
}

TEST(DeverirGridWithoutRows, LetsEveryKeyGoOnToTheWindow)
{
  TDeverirGrid grid;
  grid.SetEnableZoom(true);
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Tab, Qt::NoModifier},
                                                            {Qt::Key_Escape, Qt::NoModifier},
                                                            {Qt::Key_Down, Qt::NoModifier},
                                                            {Qt::Key_A, Qt::NoModifier},
                                                            {Qt::Key_Equal, Qt::ControlModifier}};
  for (const auto& [key, modifiers] : keys) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QKeySequence(key).toString());
    QApplication::sendEvent(&grid, &press);
    EXPECT_FALSE(press.isAccepted()) << key;
  }
  EXPECT_EQ(grid.ZoomRatio(), 1.0);
}

TEST_F(DeverirGridNavigationTest, CtrlZeroPlusAndMinusZoomTheGrid)
{
  FGrid->setFocus();
  struct TCase {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    double Ratio;
  };
  const TCase cases[] = {
    {Qt::Key_Equal, Qt::ControlModifier, 1.1},
    {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 1.25},
    {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 1.5},
    {Qt::Key_Minus, Qt::ControlModifier, 1.25},
    {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 1.1},
    {Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier, 1.1},
    {Qt::Key_0, Qt::ControlModifier, 0.9},
    {Qt::Key_Equal, Qt::ControlModifier, 1.0},
    {Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier, 0.9},
  };
  QTest::keyClick(FGrid.get(), Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(FGrid->ZoomRatio(), 1.0) << "zoom is off";
  FGrid->SetEnableZoom(true);
  FGrid->SetDefaultZoomRatio(0.9);
  for (const TCase& c : cases) {
    QTest::keyClick(FGrid.get(), c.Key, c.Modifiers);
    EXPECT_DOUBLE_EQ(FGrid->ZoomRatio(), c.Ratio) << c.Key << " " << c.Modifiers.toInt();
  }
}

TEST_F(DeverirGridNavigationTest, DownOrTabPastTheLastRowAddsARowWhileRowsMayBeAdded)
{
  FGrid->setFocus();
  const int last = FGrid->model()->rowCount() - 1;
  struct TCase {
    Qt::Key Key;
    int Column;
    bool Enabled;
    int Rows;
    int CurrentColumn;
  };
  const TCase cases[] = {{Qt::Key_Down, 1, true, last + 2, 1},
                         {Qt::Key_Tab, 2, true, last + 2, 0},
                         {Qt::Key_Tab, 1, true, last + 1, 2},
                         {Qt::Key_Down, 1, false, last + 1, 1},
                         {Qt::Key_Tab, 2, false, last + 1, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Key << " " << c.Column << " " << c.Enabled);
    FDataset->CancelAll();
    ASSERT_TRUE(ProcessEventsUntil([&] { return FGrid->GridModel()->IsIdle(); }, GenerousMs));
    FGrid->SetEnableAddRow(c.Enabled);
    MakeCurrent(last, c.Column);
    QTest::keyClick(FGrid.get(), c.Key);
    EXPECT_EQ(FGrid->model()->rowCount(), c.Rows);
    EXPECT_EQ(FGrid->currentIndex().column(), c.CurrentColumn);
    EXPECT_EQ(CurrentRow(), c.Rows - 1);
    if (c.Rows > last + 1) {
      // The new row, still empty, gets no second one after it.
      QTest::keyClick(FGrid.get(), Qt::Key_Down);
      EXPECT_EQ(FGrid->model()->rowCount(), c.Rows);
    }
  }
  // Insert is the host's key; the grid tells whether rows may be added.
  EXPECT_TRUE(FGrid->CanGridAcceptKey(Qt::Key_Insert, Qt::ControlModifier));
  FGrid->SetEnableAddRow(false);
  EXPECT_FALSE(FGrid->CanGridAcceptKey(Qt::Key_Insert, Qt::NoModifier));
}

TEST_F(DeverirGridNavigationTest, ShiftKeysOverSelectedColumnsSelectTheColumnsFromTheAnchor)
{
  QWidget* titles = FGrid->horizontalHeader()->viewport();
  QTest::mouseClick(titles, Qt::LeftButton, {}, TitleCenter(1));
  ASSERT_EQ(FGrid->selectionModel()->selectedColumns().size(), 1);
  const auto selectedColumns = [&] {
    QList<int> columns;
    for (const QModelIndex& index : FGrid->selectionModel()->selectedColumns())
      columns.append(index.column());
    std::sort(columns.begin(), columns.end());
    return columns;
  };
  struct TCase {
    Qt::Key Key;
    QList<int> Columns;
  };
  const TCase cases[] = {{Qt::Key_Right, {1, 2}},
                         {Qt::Key_Left, {1}},
                         {Qt::Key_Left, {0, 1}},
                         {Qt::Key_End, {1, 2}},
                         {Qt::Key_Home, {0, 1}}};
  for (const TCase& c : cases) {
    QTest::keyClick(FGrid.get(), c.Key, Qt::ShiftModifier);
    EXPECT_EQ(selectedColumns(), c.Columns) << c.Key;
  }
  EXPECT_EQ(FGrid->SelectionSummary(), u"2 columns selected"_s);
  // A plain key leaves the columns.
  QTest::keyClick(FGrid.get(), Qt::Key_Right);
  EXPECT_TRUE(selectedColumns().isEmpty());
}

// The summary of a cell range as Shift and the arrows make it: the rows counted whichever way the
// range runs, nothing for a range back to one cell.
TEST_F(DeverirGridNavigationTest, TheSummaryCountsTheRangeTheShiftKeysMake)
{
  ASSERT_GE(FGrid->model()->rowCount(), 8);
  ASSERT_GE(FGrid->model()->columnCount(), 3);
  MakeCurrent(6, 0);
  struct TStep {
    Qt::Key Key;
    QString Summary;
  };
  const TStep steps[] = {{Qt::Key_Up, u"2 rows and 1 column selected"_s},
                         {Qt::Key_Up, u"3 rows and 1 column selected"_s},
                         {Qt::Key_Right, u"3 rows and 2 columns selected"_s},
                         {Qt::Key_Down, u"2 rows and 2 columns selected"_s},
                         {Qt::Key_Down, u"1 row and 2 columns selected"_s},
                         {Qt::Key_Left, QString()}};
  for (const TStep& step : steps) {
    QTest::keyClick(FGrid.get(), step.Key, Qt::ShiftModifier);
    EXPECT_EQ(FGrid->SelectionSummary(), step.Summary) << step.Key;
  }
}

// The summary counts the selected columns the user sees; once every column left selected is
// hidden, the status bar keeps the text it had.
TEST_F(DeverirGridNavigationTest, TheSummaryStaysWhenEverySelectedColumnIsHidden)
{
  QSignalSpy told(FGrid.get(), &TDeverirGrid::UpdateStatusBar);
  QWidget* titles = FGrid->horizontalHeader()->viewport();
  QTest::mouseClick(titles, Qt::LeftButton, {}, TitleCenter(1));
  QTest::mouseClick(titles, Qt::LeftButton, Qt::ShiftModifier, TitleCenter(2));
  ASSERT_EQ(FGrid->SelectionSummary(), u"2 columns selected"_s);
  FGrid->setColumnHidden(2, true);
  // The title of the first is clicked with Ctrl: only the hidden one stays selected.
  QTest::mouseClick(titles, Qt::LeftButton, Qt::ControlModifier, TitleCenter(1));
  ASSERT_EQ(FGrid->selectionModel()->selectedColumns().size(), 1);
  EXPECT_EQ(FGrid->SelectionSummary(), u"2 columns selected"_s);
  ASSERT_FALSE(told.isEmpty());
  EXPECT_EQ(told.last().first().toString(), u"2 columns selected"_s);
}

TEST_F(DeverirGridNavigationTest, DraggingATitleMovesItsColumnOnceItHasGoneFourPixels)
{
  QHeaderView* header = FGrid->horizontalHeader();
  QWidget* titles = header->viewport();
  // Three pixels sideways start no move; four do.
  for (const int distance : {3, 4}) {
    const QPoint start = TitleCenter(0);
    QTest::mousePress(titles, Qt::LeftButton, {}, start);
    SendMouseMove(*titles, start + QPoint(distance, 0), Qt::LeftButton);
    EXPECT_EQ(TitleDragShown(), distance == 4) << distance;
    QTest::mouseRelease(titles, Qt::LeftButton, {}, start + QPoint(distance, 0));
    EXPECT_EQ(header->visualIndex(0), 0) << distance;
  }
  // Dropped on the right half of the last title, the first column goes last.
  const QPoint start = TitleCenter(0);
  const QPoint drop = TitleCenter(2) + QPoint(header->sectionSize(2) / 4, 0);
  QTest::mousePress(titles, Qt::LeftButton, {}, start);
  SendMouseMove(*titles, start + QPoint(10, 0), Qt::LeftButton);
  SendMouseMove(*titles, drop, Qt::LeftButton);
  QTest::mouseRelease(titles, Qt::LeftButton, {}, drop);
  EXPECT_EQ(header->visualIndex(0), 2);
  EXPECT_EQ(header->logicalIndex(0), 1);

  // A title dropped among the frozen columns goes right after them; the frozen column stays.
  FGrid->SetFixedCols(1);
  const int moved = header->logicalIndex(2);
  const QPoint from = TitleCenter(moved);
  QTest::mousePress(titles, Qt::LeftButton, {}, from);
  SendMouseMove(*titles, from - QPoint(10, 0), Qt::LeftButton);
  SendMouseMove(*titles, QPoint(2, from.y()), Qt::LeftButton);
  QTest::mouseRelease(titles, Qt::LeftButton, {}, QPoint(2, from.y()));
  EXPECT_EQ(header->logicalIndex(0), 1);
  EXPECT_EQ(header->visualIndex(moved), 1);
  QTableView* frozen = FGrid->FrozenView();
  EXPECT_FALSE(frozen->isColumnHidden(1));
  EXPECT_TRUE(frozen->isColumnHidden(moved));
}

// The four pixels are the header's own: a desktop distance for drags shorter or longer changes
// nothing, and following the mouse never changes the desktop's distance.
TEST_F(DeverirGridNavigationTest, ATitleMovesAfterItsOwnDistanceWhateverTheDesktopsIs)
{
  QStyleHints* hints = QGuiApplication::styleHints();
  const int desktop = hints->startDragDistance();
  const auto restore = qScopeGuard([&] { hints->setStartDragDistance(desktop); });
  QWidget* titles = FGrid->horizontalHeader()->viewport();
  for (const int desktopDistance : {1, 30}) {
    hints->setStartDragDistance(desktopDistance);
    QSignalSpy changed(hints, &QStyleHints::startDragDistanceChanged);
    for (const int distance : {3, 4}) {
      SCOPED_TRACE(testing::Message() << "desktop " << desktopDistance << ", moved " << distance);
      const QPoint start = TitleCenter(1);
      QTest::mousePress(titles, Qt::LeftButton, {}, start);
      SendMouseMove(*titles, start - QPoint(distance, 0), Qt::LeftButton);
      EXPECT_EQ(TitleDragShown(), distance == 4);
      QTest::mouseRelease(titles, Qt::LeftButton, {}, start - QPoint(distance, 0));
      EXPECT_EQ(FGrid->horizontalHeader()->visualIndex(1), 1);
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(hints->startDragDistance(), desktopDistance);
  }
}

TEST_F(DeverirGridNavigationTest, ADoubleClickOnASelectedColumnsBorderFitsEverySelectedColumn)
{
  QHeaderView* header = FGrid->horizontalHeader();
  QWidget* titles = header->viewport();
  const int narrowWidth = header->minimumSectionSize() + 2;
  const auto narrow = [&] {
    for (int column = 0; column < 3; ++column)
      FGrid->setColumnWidth(column, narrowWidth);
  };
  const auto border = [&](int column) {
    return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2);
  };
  struct TCase {
    const char* Name;
    QList<int> Selected;
    int Border;
    QList<int> Fitted;
  };
  const TCase cases[] = {
    {"a selected column", {0, 2}, 2, {0, 2}}, {"an unselected column", {0, 2}, 1, {1}}, {"no selection", {}, 0, {0}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    narrow();
    FGrid->selectionModel()->clearSelection();
    for (const int column : c.Selected)
      FGrid->selectionModel()->select(
        QItemSelection(FGrid->model()->index(0, column), FGrid->model()->index(FGrid->model()->rowCount() - 1, column)),
        QItemSelectionModel::Select);
    QTest::mouseDClick(titles, Qt::LeftButton, {}, border(c.Border));
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(FGrid->columnWidth(column), c.Fitted.contains(column) ? FGrid->CalcColWidth(column) : narrowWidth)
        << column;
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DeverirGridNavigationTest, ADragOverTheCellsStartsPastFivePixelsAndOverTheIndicatorPastThree)
{
  // Pressed near a cell's right edge, a move over the edge into the next cell.
  const QRect cell = FGrid->visualRect(FGrid->model()->index(2, 0));
  const QPoint start(cell.right() - 1, cell.center().y());
  QWidget* viewport = FGrid->viewport();
  for (const int distance : {5, 6}) {
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    SendMouseMove(*viewport, start + QPoint(distance, 0), Qt::LeftButton);
    EXPECT_EQ(FGrid->selectionModel()->isSelected(FGrid->model()->index(2, 1)), distance == 6) << distance;
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(distance, 0));
  }
  // On the indicator, near a row's bottom edge, a move down over it.
  QHeaderView* indicator = FGrid->verticalHeader();
  QWidget* rows = indicator->viewport();
  const QPoint press(indicator->width() / 2, indicator->sectionViewportPosition(4) + indicator->sectionSize(4) - 1);
  for (const int distance : {3, 4}) {
    QTest::mousePress(rows, Qt::LeftButton, {}, press);
    SendMouseMove(*rows, press + QPoint(0, distance), Qt::LeftButton);
    EXPECT_EQ(FGrid->selectionModel()->isRowSelected(5), distance == 4) << distance;
    QTest::mouseRelease(rows, Qt::LeftButton, {}, press + QPoint(0, distance));
  }
}

// The keys never take the cursor into the frozen columns: Left stops at the first column right of
// them, Ctrl+Left and Home go there; a frozen cell made current by the mouse moves up and down.
// A count asked for beyond the columns leaves one to scroll.
TEST_F(DeverirGridNavigationTest, KeysNeverTakeTheCursorIntoTheFrozenColumns)
{
  ASSERT_EQ(FGrid->model()->columnCount(), 3);
  FGrid->SetFixedCols(5);
  EXPECT_EQ(FGrid->FixedCols(), 2);
  FGrid->SetFixedCols(1);
  EXPECT_EQ(FGrid->FirstScrollableColumn(), 1);
  struct TCase {
    int Column;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int Row;
    int To;
  };
  const TCase cases[] = {{1, Qt::Key_Left, Qt::NoModifier, 4, 1},   {2, Qt::Key_Left, Qt::NoModifier, 4, 1},
                         {2, Qt::Key_Left, Qt::ControlModifier, 4, 1}, {2, Qt::Key_Home, Qt::NoModifier, 4, 1},
                         {0, Qt::Key_Down, Qt::NoModifier, 5, 0},   {0, Qt::Key_Right, Qt::NoModifier, 4, 1}};
  for (const TCase& c : cases) {
    MakeCurrent(4, c.Column);
    QTest::keyClick(FGrid.get(), c.Key, c.Modifiers);
    EXPECT_EQ(FGrid->currentIndex(), FGrid->model()->index(c.Row, c.To)) << c.Column << " " << c.Key;
  }
  // Unfrozen, Left reaches the first column again.
  FGrid->UnFreezeCol();
  MakeCurrent(4, 1);
  QTest::keyClick(FGrid.get(), Qt::Key_Left);
  EXPECT_EQ(FGrid->currentIndex().column(), 0);
}

// The context-menu key ends a drag selection where it stands, and so does the focus leaving the
// grid: the rows stop scrolling on and the mouse, still pressed, selects no further.
TEST_F(DeverirGridNavigationTest, TheContextMenuKeyOrTheFocusGoingEndsADragSelection)
{
  QWidget* viewport = FGrid->viewport();
  const std::function<void()> ends[] = {[&] { QTest::keyClick(FGrid.get(), Qt::Key_Menu); },
                                        [&] {
                                          QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                                          QApplication::sendEvent(FGrid.get(), &out);
                                        }};
  for (const auto& end : ends) {
    MakeCurrent(0, 0);
    FGrid->verticalScrollBar()->setValue(0);
    const QPoint start = FGrid->visualRect(FGrid->model()->index(2, 1)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    SendMouseMove(*viewport, QPoint(start.x(), viewport->height() + 40), Qt::LeftButton);
    ASSERT_TRUE(FGrid->DragScrolling());
    end();
    EXPECT_FALSE(FGrid->DragScrolling());
    const int row = CurrentRow();
    const qsizetype selected = FGrid->selectionModel()->selectedIndexes().size();
    SendMouseMove(*viewport, FGrid->visualRect(FGrid->model()->index(3, 2)).center(), Qt::LeftButton);
    EXPECT_EQ(CurrentRow(), row);
    EXPECT_EQ(FGrid->selectionModel()->selectedIndexes().size(), selected);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start);
  }
}

// A right click on a title or a row's indicator chooses what the menu that pops up acts on: the
// column (with Ctrl joining or leaving the columns selected) or the row, made current; a click on
// one of the columns or rows selected keeps them all. On a frozen title the first column right of
// the frozen ones becomes current.
TEST_F(DeverirGridNavigationTest, ARightClickSelectsTheColumnOrRowItsMenuActsOn)
{
  QMenu titleMenu;
  QMenu rowMenu;
  FGrid->SetHeaderPopupMenu(&titleMenu);
  FGrid->SetIndicatorPopupMenu(&rowMenu);
  const auto columns = [&] {
    QList<int> selected;
    for (const QModelIndex& index : FGrid->selectionModel()->selectedColumns())
      selected.append(index.column());
    std::sort(selected.begin(), selected.end());
    return selected;
  };
  const auto rows = [&] {
    QList<int> selected;
    for (const QModelIndex& index : FGrid->selectionModel()->selectedRows())
      selected.append(index.row());
    std::sort(selected.begin(), selected.end());
    return selected;
  };
  // A right click as the window system delivers it: the press, then the menu's event.
  const auto rightClick = [](QWidget* viewport, const QPoint& pos, Qt::KeyboardModifiers modifiers) {
    QTest::mousePress(viewport, Qt::RightButton, modifiers, pos);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos), modifiers);
    QApplication::sendEvent(viewport, &menu);
    QTest::mouseRelease(viewport, Qt::RightButton, modifiers, pos);
  };
  MakeCurrent(6, 0);
  struct TTitleCase {
    int Column;
    Qt::KeyboardModifiers Modifiers;
    QList<int> Columns;
  };
  const TTitleCase titleCases[] = {{2, Qt::NoModifier, {2}},
                                   {0, Qt::ControlModifier, {0, 2}},
                                   {2, Qt::NoModifier, {0, 2}},
                                   {0, Qt::ControlModifier, {2}},
                                   {1, Qt::NoModifier, {1}}};
  QWidget* titles = FGrid->horizontalHeader()->viewport();
  for (const TTitleCase& c : titleCases) {
    rightClick(titles, TitleCenter(c.Column), c.Modifiers);
    EXPECT_TRUE(titleMenu.isVisible());
    titleMenu.hide();
    EXPECT_EQ(columns(), c.Columns) << c.Column;
    EXPECT_EQ(FGrid->currentIndex(), FGrid->model()->index(6, c.Column)) << c.Column;
  }

  struct TRowCase {
    int Row;
    Qt::KeyboardModifiers Modifiers;
    QList<int> Rows;
  };
  const TRowCase rowCases[] = {
    {5, Qt::NoModifier, {5}}, {7, Qt::ControlModifier, {5, 7}}, {5, Qt::NoModifier, {5, 7}}, {3, Qt::NoModifier, {3}}};
  QHeaderView* indicator = FGrid->verticalHeader();
  for (const TRowCase& c : rowCases) {
    rightClick(indicator->viewport(), QPoint(indicator->width() / 2, indicator->sectionViewportPosition(c.Row) + 3),
               c.Modifiers);
    EXPECT_TRUE(rowMenu.isVisible());
    rowMenu.hide();
    EXPECT_EQ(rows(), c.Rows) << c.Row;
    EXPECT_EQ(CurrentRow(), c.Row);
    EXPECT_TRUE(columns().isEmpty());
  }

  FGrid->SetFixedCols(1);
  QHeaderView* frozen = FGrid->FrozenView()->horizontalHeader();
  rightClick(frozen->viewport(), QPoint(frozen->sectionViewportPosition(0) + 5, 5), {});
  titleMenu.hide();
  EXPECT_EQ(FGrid->PopupFreezedCol(), 0);
  EXPECT_EQ(columns(), QList<int>{0});
  EXPECT_EQ(FGrid->currentIndex().column(), 1);
}

} // namespace
