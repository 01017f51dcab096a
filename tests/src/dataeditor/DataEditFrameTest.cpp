// The data edit frame over a table view's dataset: the navigator's buttons in the grid layout and
// as the cursor moves, appending and cancelling, deleting records with their confirmation, the
// question before cached changes are left (word for word, with each answer), the page and rows
// boxes, the zoom bar and the fetching overlay; the form view on a record not read yet, and Cancel
// with the text side editor open.
#include "dataeditor/DataEditFind.h"
#include "dataeditor/DataEditFormView.h"
#include "dataeditor/FetchingOverlay.h"
#include "dataeditor/KDBNavigator.h"
#include "dataeditor/SideEditorPane.h"
#include "forms/WDialogForm.h"
#include "forms/WDialogs.h"
#include "store/EngineUnavailableCalls.h"
#include "widgets/DeverirComboBox.h"
#include "widgets/ExEditor.h"
#include "support/ModalDialogs.h"
#include "src/dataeditor/DataEditFixture.h"

#include "core/DeverirOptions.h"
#include "platform/DeverirRegistry.h"
#include "support/ImageChecks.h"
#include "theme/ThemeStyle.h"
#include "theme/ThemePalette.h"
#include "widgets/SearchBar2.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QDir>
#include <QMap>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QThread>
#include <QScopeGuard>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

class DataEditFrameTest : public DataEditFixture {
protected:
  QString Stored(int id)
  {
    const QStringList names = Exec("SELECT name FROM items WHERE id = ?", {id});
    return names.isEmpty() ? u"<gone>"_s : names.front();
  }

  // Runs the save and waits for its end; the outcome reported to the continuation.
  std::optional<std::pair<bool, bool>> Save(bool needAsk)
  {
    std::optional<std::pair<bool, bool>> outcome;
    FFrame->SetAfterDone([&outcome](bool success, bool used) { outcome = {success, used}; });
    FFrame->SaveDataset(false, needAsk);
    EXPECT_TRUE(ProcessEventsUntil([&] { return outcome.has_value(); }, GenerousMs));
    return outcome;
  }

  void SelectRows(int first, int last)
  {
    Grid()->selectionModel()->select(QItemSelection(Grid()->model()->index(first, 0), Grid()->model()->index(last, 0)),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Grid()->selectionModel()->setCurrentIndex(Grid()->model()->index(first, 1), QItemSelectionModel::NoUpdate);
  }

  void SetOption(bool& option, bool value)
  {
    const bool saved = std::exchange(option, value);
    FRestore.push_back([&option, saved] { option = saved; });
  }
  void TearDown() override
  {
    for (const auto& restore : FRestore)
      restore();
    DataEditFixture::TearDown();
  }
  std::vector<std::function<void()>> FRestore;
};

TEST_F(DataEditFrameTest, TheNavigatorShowsTheGridButtonsAndFollowsTheCursor)
{
  TKDBNavigator* navigator = FFrame->Navigator();
  for (int index = 0; index < KNavigateBtnCount; ++index) {
    const auto button = TKNavigateBtn(index);
    const bool shown = button >= nbAppend;
    EXPECT_EQ(navigator->Button(button)->isVisible(), shown) << index;
  }
  // Every shown button is a tenth of the bar.
  EXPECT_EQ(navigator->Button(nbAppend)->width(), navigator->width() / 10);
  EXPECT_EQ(navigator->Button(nbAppend)->x(), 0);

  EXPECT_FALSE(navigator->Button(nbFirst)->isEnabled());
  EXPECT_TRUE(navigator->Button(nbNext)->isEnabled());
  EXPECT_TRUE(navigator->Button(nbAppend)->isEnabled());
  EXPECT_FALSE(navigator->Button(nbPost)->isEnabled());
  navigator->BtnClick(nbLast);
  EXPECT_EQ(Grid()->currentIndex().row(), 39);
  EXPECT_FALSE(navigator->Button(nbNext)->isEnabled());
  EXPECT_TRUE(navigator->Button(nbPrior)->isEnabled());
  navigator->BtnClick(nbPrior);
  EXPECT_EQ(Grid()->currentIndex().row(), 38);

  // Append adds a row and makes it current: the changes can be applied or discarded, and no
  // second row can be added before.
  navigator->BtnClick(nbAppend);
  EXPECT_EQ(Grid()->model()->rowCount(), 41);
  EXPECT_EQ(Grid()->currentIndex().row(), 40);
  EXPECT_TRUE(navigator->Button(nbPost)->isEnabled());
  EXPECT_TRUE(navigator->Button(nbCancel)->isEnabled());
  EXPECT_FALSE(navigator->Button(nbAppend)->isEnabled());
  EXPECT_FALSE(navigator->Button(nbRefresh)->isEnabled());
  navigator->BtnClick(nbCancel);
  EXPECT_EQ(Grid()->model()->rowCount(), 40);
  EXPECT_FALSE(navigator->Button(nbPost)->isEnabled());

  // Refresh and Stop go to the host; Refresh runs no dataset call of its own.
  int refreshed = 0;
  int stopped = 0;
  FFrame->OnNavigatorRefresh = [&refreshed] { ++refreshed; };
  FFrame->OnNavigatorStop = [&stopped] { ++stopped; };
  navigator->BtnClick(nbRefresh);
  navigator->BtnClick(nbStop);
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(stopped, 1);
}

TEST_F(DataEditFrameTest, SeveralRecordsAreDeletedOnlyOnceConfirmedAndNeverPostedUnasked)
{
  SetOption(DeverirOptions.AutoApplyChanges, false);
  SelectRows(2, 6);
  TAsked asked;
  AnswerNextBox(&TWDialogForm::btCancel, asked);
  FFrame->Navigator()->BtnClick(nbDelete);
  EXPECT_EQ(asked.Caption, u"Confirm Delete"_s);
  EXPECT_EQ(asked.Message, u"Are you sure you want to delete 5 records?"_s);
  EXPECT_TRUE(asked.Buttons.contains(u"Delete 5 Records"_s)) << asked.Buttons.join(u", "_s).toStdString();
  EXPECT_EQ(Data()->ModifiedRecordCount(), 0);

  SelectRows(2, 6);
  TAsked again;
  AnswerNextBox(&TWDialogForm::btOK, again);
  FFrame->Navigator()->BtnClick(nbDelete);
  for (int row = 2; row <= 6; ++row)
    EXPECT_EQ(Data()->RecordStatus(row), drsDelete) << row;
  EXPECT_EQ(Data()->RecordStatus(7), drsUnchange);
  // The deletions wait for the user: the table still has every row.
  QApplication::processEvents();
  EXPECT_EQ(Exec("SELECT COUNT(*) FROM items"), QStringList{u"40"_s});

  // One record, with changes not applied at once, goes without a question.
  Grid()->clearSelection();
  Grid()->setCurrentIndex(Grid()->model()->index(10, 1));
  FFrame->Navigator()->BtnClick(nbDelete);
  EXPECT_EQ(Data()->RecordStatus(10), drsDelete);
}

TEST_F(DataEditFrameTest, ValuesGoIntoEveryShownCellOfTheSelectionAndStayPending)
{
  SetOption(DeverirOptions.AutoApplyChanges, false);
  const auto selectRange = [&](int top, int left, int bottom, int right) {
    Grid()->selectionModel()->select(
      QItemSelection(Grid()->model()->index(top, left), Grid()->model()->index(bottom, right)),
      QItemSelectionModel::ClearAndSelect);
  };
  const auto cell = [&](int column, int row) {
    return Data()->CellIsNull(column, row) ? u"<null>"_s : Data()->StringData(column, row);
  };
  struct TCase {
    const char* Name;
    std::function<void()> Select;
    std::function<void()> Operation;
    QList<std::pair<int, int>> Changed; // (column, row)
    QString Value;
    // What the number column's changed cells hold, when that differs from Value.
    std::optional<QString> NumberValue = std::nullopt;
  };
  const TCase cases[] = {
    {"NULL over a range",
     [&] { selectRange(1, 1, 2, 2); },
     [&] { FFrame->SetNull(); },
     {{1, 1}, {2, 1}, {1, 2}, {2, 2}},
     u"<null>"_s},
    // Only the text column of the whole rows takes the empty text.
    {"empty text over rows", [&] { SelectRows(6, 7); }, [&] { FFrame->SetEmptyString(); }, {{1, 6}, {1, 7}}, QString()},
    // A hidden column is passed over.
    {"hidden column",
     [&] {
       Grid()->setColumnHidden(1, true);
       SelectRows(11, 11);
     },
     [&] {
       FFrame->SetEmptyString();
       Grid()->setColumnHidden(1, false);
     },
     {},
     QString()},
    // The Delete key on a range empties its texts and makes its numbers NULL, row by row.
    {"Delete key on a range",
     [&] { selectRange(12, 1, 13, 2); },
     [&] { QTest::keyClick(Grid(), Qt::Key_Delete); },
     {{1, 12}, {2, 12}, {1, 13}, {2, 13}},
     QString(),
     u"<null>"_s},
  };
  for (const TCase& c : cases) {
    Grid()->clearSelection();
    c.Select();
    c.Operation();
    for (int row = 0; row < 20; ++row)
      for (int column = 0; column < 3; ++column) {
        const bool changed = c.Changed.contains(std::pair(column, row));
        EXPECT_EQ(Data()->CellIsChanged(column, row), changed) << c.Name << " " << column << "," << row;
        if (changed && c.Value != u"?"_s)
          EXPECT_EQ(cell(column, row), column == 2 ? c.NumberValue.value_or(c.Value) : c.Value)
            << c.Name << " " << column << "," << row;
      }
    Data()->CancelAll();
  }

  // Ctrl+C in the grid copies the selection, with a NULL as an empty value.
  QGuiApplication::clipboard()->clear();
  selectRange(3, 1, 4, 2);
  Grid()->setFocus();
  QTest::keyClick(Grid(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"item 4\t6\r\n\t7.5"_s);

  // New identifiers on the current cell, in the form asked for.
  Grid()->clearSelection();
  Grid()->setCurrentIndex(Grid()->model()->index(3, 1));
  FFrame->SetGUID();
  EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s)
                .match(Data()->StringData(1, 3))
                .hasMatch())
    << Data()->StringData(1, 3).toStdString();
  FFrame->SetGUID(false, true);
  EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{32}$"_s).match(Data()->StringData(1, 3)).hasMatch());
  EXPECT_FALSE(Data()->CellIsChanged(2, 3));
  // Nothing reached the table.
  EXPECT_EQ(Stored(4), u"item 4"_s);
  Data()->CancelAll();

  // Insert appends a record; Ctrl+Insert does not; Ctrl+Delete deletes the current record.
  Grid()->setFocus();
  QTest::keyClick(Grid(), Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(Grid()->model()->rowCount(), 40);
  QTest::keyClick(Grid(), Qt::Key_Insert);
  EXPECT_EQ(Grid()->model()->rowCount(), 41);
  EXPECT_EQ(Grid()->currentIndex().row(), 40);
  Data()->CancelAll();
  Grid()->setCurrentIndex(Grid()->model()->index(8, 1));
  QTest::keyClick(Grid(), Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Data()->RecordStatus(8), drsDelete);
}

TEST_F(DataEditFrameTest, LeavingCachedChangesAsksToApplyOrDiscardThem)
{
  ASSERT_EQ(Data()->SetCellText(1, 0, u"first"_s), QString());
  ASSERT_EQ(Data()->SetCellText(1, 3, u"fourth"_s), QString());
  ASSERT_EQ(FFrame->PendingRecordCount(), 2);

  // Cancel keeps every change and reports that nothing was saved.
  TAsked asked;
  AnswerNextBox(&TWDialogForm::btCancel, asked);
  EXPECT_EQ(Save(true), std::make_optional(std::make_pair(false, false)));
  EXPECT_EQ(asked.Caption, u"Pending Records"_s);
  EXPECT_EQ(asked.Message, u"There are 2 pending records. Do you want to apply these changes to the database?"_s);
  EXPECT_EQ(asked.Buttons, (QStringList{u"Apply Changes to 2 Records"_s, u"Discard"_s, u"Cancel"_s}));
  EXPECT_TRUE(Data()->CachedUpdateContentChanged());
  EXPECT_EQ(Stored(1), u"item 1"_s);

  // Apply writes them.
  TAsked applied;
  AnswerNextBox(&TWDialogForm::btYes, applied);
  const auto outcome = Save(true);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_TRUE(outcome->first);
  EXPECT_EQ(Stored(1), u"first"_s);
  EXPECT_EQ(Stored(4), u"fourth"_s);
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());

  // Discard drops a change, and the save step still ends as done.
  ASSERT_EQ(Data()->SetCellText(1, 5, u"sixth"_s), QString());
  TAsked discarded;
  AnswerNextBox(&TWDialogForm::btNo, discarded);
  const auto afterDiscard = Save(true);
  EXPECT_EQ(discarded.Message, u"There is 1 pending record. Do you want to apply these changes to the database?"_s);
  ASSERT_TRUE(afterDiscard.has_value());
  EXPECT_TRUE(afterDiscard->first);
  EXPECT_FALSE(Data()->CachedUpdateContentChanged());
  EXPECT_EQ(Stored(6), u"item 6"_s);

  // Without changes nothing is asked.
  EXPECT_TRUE(Save(true).has_value());
}

TEST_F(DataEditFrameTest, AFailedSaveKeepsTheEditsAndMakesTheFailingRowCurrent)
{
  ASSERT_EQ(Data()->SetCellText(1, 1, u"kept"_s), QString());
  ASSERT_EQ(Data()->SetCellText(2, 8, u"-5"_s), QString());
  ASSERT_EQ(Data()->SetCellText(1, 12, u"also kept"_s), QString());
  const auto outcome = Save(false);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(outcome->first);
  EXPECT_EQ(Stored(2), u"item 2"_s);
  EXPECT_EQ(Stored(13), u"item 13"_s);
  EXPECT_TRUE(Data()->CachedUpdateContentChanged());
  EXPECT_EQ(Grid()->currentIndex().row(), 8);
  EXPECT_FALSE(Grid()->LastCellMessage().isEmpty());
  EXPECT_TRUE(Grid()->isEnabled());
  EXPECT_TRUE(FFrame->Navigator()->Button(nbPost)->isEnabled());

  // Mended, the same edits go in.
  ASSERT_EQ(Data()->SetCellText(2, 8, u"5"_s), QString());
  const auto mended = Save(false);
  ASSERT_TRUE(mended.has_value());
  EXPECT_TRUE(mended->first);
  EXPECT_EQ(Stored(2), u"kept"_s);
  EXPECT_EQ(Exec("SELECT amount FROM items WHERE id = 9"), QStringList{u"5"_s});
}

TEST_F(DataEditFrameTest, ThePageAndRowsBoxesTakeDigitsOnlyAndMakeOneOfAnythingElse)
{
  SetOption(DeverirOptions.LimitRecord, true);
  FFrame->CreatePageControls = true;
  FFrame->CreatePageUseLimitControls = true;
  FFrame->DrawPageRecordViewControls();
  int rowsDone = 0;
  int pagesDone = 0;
  FFrame->OnNoOfRowsEnterDone = [&rowsDone](bool, bool) { ++rowsDone; };
  FFrame->OnNoOfPagesEnterDone = [&pagesDone](bool, bool) { ++pagesDone; };
  FFrame->PageSettingClick();
  QLineEdit* rows = FFrame->NoOfRowsEdit();
  ASSERT_TRUE(rows->isVisible());
  rows->setFocus();
  rows->clear();
  QTest::keyClicks(rows, u"ab-3x"_s);
  EXPECT_EQ(rows->text(), u"3"_s);
  QTest::keyClick(rows, Qt::Key_Return);
  EXPECT_EQ(FFrame->Limit(), 3);
  EXPECT_EQ(rowsDone, 1);
  // The same value again starts nothing.
  QTest::keyClick(rows, Qt::Key_Return);
  EXPECT_EQ(rowsDone, 1);
  // An empty box is 1.
  rows->clear();
  QTest::keyClick(rows, Qt::Key_Return);
  EXPECT_EQ(rows->text(), u"1"_s);
  EXPECT_EQ(FFrame->Limit(), 1);
  EXPECT_EQ(rowsDone, 2);
  // At most eight digits.
  rows->clear();
  QTest::keyClicks(rows, u"1234567890"_s);
  EXPECT_EQ(rows->text(), u"12345678"_s);

  QLineEdit* pages = FFrame->NoOfPagesEdit();
  pages->setFocus();
  pages->clear();
  QTest::keyClicks(pages, u"0"_s);
  QTest::keyClick(pages, Qt::Key_Return);
  EXPECT_EQ(pages->text(), u"1"_s);
  EXPECT_EQ(FFrame->Page(), 1);
  EXPECT_EQ(pagesDone, 1);
  // On the first page there is nothing before it to go to; from the second on there is.
  EXPECT_FALSE(FFrame->PageButton(nbFirst)->isEnabled());
  EXPECT_FALSE(FFrame->PageButton(nbPrior)->isEnabled());
  pages->clear();
  QTest::keyClicks(pages, u"3"_s);
  QTest::keyClick(pages, Qt::Key_Return);
  EXPECT_TRUE(FFrame->PageButton(nbFirst)->isEnabled());
  EXPECT_TRUE(FFrame->PageButton(nbPrior)->isEnabled());
  pages->clear();
  QTest::keyClicks(pages, u"1"_s);
  QTest::keyClick(pages, Qt::Key_Return);

  // Without the limit the page controls go.
  FFrame->NoOfRowsCheck()->click();
  EXPECT_FALSE(FFrame->UseLimit());
  EXPECT_FALSE(FFrame->PageButton(nbNext)->isVisible());
  EXPECT_FALSE(pages->isVisible());
  FFrame->NoOfRowsCheck()->click();
  EXPECT_TRUE(FFrame->PageButton(nbNext)->isVisible());
}

// Ctrl+F opens the find bar from the grid and from the form, and F3 there finds the next match
// of the text in the bar.
TEST_F(DataEditFrameTest, CtrlFOpensTheFindBarAndF3FindsTheNextMatchInTheGridAndTheForm)
{
  for (const bool formView : {false, true}) {
    SCOPED_TRACE(formView ? "form view" : "grid view");
    FFrame->SetIsFormView(formView);
    Grid()->setCurrentIndex(Grid()->model()->index(0, 1));
    FFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
    QWidget* focus = formView ? FFrame->FormView()->Editor(0) : static_cast<QWidget*>(Grid());
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
    TSearchBar2Frame* bar = FFrame->SearchBar();
    ASSERT_TRUE(ProcessEventsUntil([&] { return bar->isVisible(); }, GenerousMs));
    bar->FindBox()->setEditText(u"item 12"_s);
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_F3);
    auto& search = static_cast<TSearchBar2HandlerForDataEdit&>(*FFrame->SearchBar2Handler());
    ASSERT_TRUE(
      ProcessEventsUntil([&] { return !search.Searching() && Grid()->currentIndex().row() == 11; }, GenerousMs));
    if (formView) {
      EXPECT_EQ(FFrame->FormView()->Record(), 11);
    }
    search.CloseFind(false);
    EXPECT_FALSE(bar->isVisible());
  }
}

// The record buttons show under the form and the tree, never under the grid; each lets the frame
// save or discard pending changes first and then hands the outcome to the host's event, also when
// the question was cancelled. Inside an open transaction they move without the question.
TEST_F(DataEditFrameTest, RecordButtonsShowUnderTheFormAndHandTheirMoveToTheHostAfterTheSaveStep)
{
  SetOption(DeverirOptions.AutoApplyChanges, false);
  FFrame->CreateRecordControls = true;
  FFrame->DrawPageRecordViewControls();
  QStringList done;
  const auto record = [&done](const QString& name) {
    return [&done, name](bool success, bool) { done.append(name + (success ? u" ok"_s : u" not saved"_s)); };
  };
  FFrame->OnFirstRecordClickDone = record(u"first"_s);
  FFrame->OnPreviousRecordClickDone = record(u"previous"_s);
  FFrame->OnNextRecordClickDone = record(u"next"_s);
  FFrame->OnLastRecordClickDone = record(u"last"_s);
  EXPECT_FALSE(FFrame->RecordButton(nbNext)->isVisible());

  FFrame->SetIsFormView(true);
  struct TCase {
    TKNavigateBtn Move;
    QString Hint, Done;
  };
  const TCase cases[] = {
    {nbFirst, u"First record"_s, u"first ok"_s},
    {nbPrior, u"Previous record"_s, u"previous ok"_s},
    {nbNext, u"Next record"_s, u"next ok"_s},
    {nbLast, u"Last record"_s, u"last ok"_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Hint.toStdString());
    QToolButton* button = FFrame->RecordButton(c.Move);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->toolTip(), c.Hint);
    done.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !done.isEmpty(); }, GenerousMs));
    EXPECT_EQ(done, QStringList{c.Done});
  }
  // The buttons stand in the order first, previous, next, last.
  EXPECT_LT(FFrame->RecordButton(nbFirst)->x(), FFrame->RecordButton(nbPrior)->x());
  EXPECT_LT(FFrame->RecordButton(nbPrior)->x(), FFrame->RecordButton(nbNext)->x());
  EXPECT_LT(FFrame->RecordButton(nbNext)->x(), FFrame->RecordButton(nbLast)->x());

  // A pending change is asked about; Cancel keeps it and still reports, unsaved.
  ASSERT_EQ(Data()->SetCellText(1, 3, u"pending"_s), QString());
  TAsked asked;
  AnswerNextBox(&TWDialogForm::btCancel, asked);
  done.clear();
  QTest::mouseClick(FFrame->RecordButton(nbNext), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !done.isEmpty(); }, GenerousMs));
  EXPECT_EQ(asked.Caption, u"Pending Record"_s);
  EXPECT_EQ(done, QStringList{u"next not saved"_s});
  EXPECT_TRUE(Data()->CachedUpdateContentChanged());

  // Inside an open transaction nothing is asked: the save step goes on at once.
  FFrame->ObtainNeedCommitRollback = [] { return true; };
  done.clear();
  QTest::mouseClick(FFrame->RecordButton(nbPrior), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !done.isEmpty(); }, GenerousMs));
  EXPECT_EQ(done, QStringList{u"previous ok"_s});

  FFrame->ObtainNeedCommitRollback = nullptr;
  FFrame->SetIsFormView(false);
  EXPECT_FALSE(FFrame->RecordButton(nbNext)->isVisible());
}

// A page holding all the rows there are, fewer than a page's worth or exactly a page's worth of a
// dataset that knows nothing follows it, is the last: Next and Last are offered only while a page
// may follow.
TEST_F(DataEditFrameTest, NextAndLastPageAreOfferedOnlyWhileAPageMayFollow)
{
  SetOption(DeverirOptions.LimitRecord, true);
  FFrame->CreatePageControls = true;
  FFrame->DrawPageRecordViewControls();
  int64_t limit = 1000;
  FFrame->OnGetPagingLimit = [&limit](TDataEditFrame*) { return limit; };
  FFrame->OnGetPagingUseLimit = [](TDataEditFrame*) { return true; };
  ASSERT_TRUE(ProcessEventsUntil([&] { return Grid()->GridModel()->HoldsEveryRow(); }, GenerousMs));
  for (const auto& [pageSize, later] : {std::pair{1000, false}, {40, false}, {41, false}, {16, true}}) {
    limit = pageSize;
    FFrame->UpdatePageRecordViewControls();
    EXPECT_EQ(FFrame->PageButton(nbNext)->isEnabled(), later) << pageSize;
    EXPECT_EQ(FFrame->PageButton(nbLast)->isEnabled(), later) << pageSize;
  }
}

TEST_F(DataEditFrameTest, TheZoomBarStepsWithinItsStepsAndShowsThePercentage)
{
  FFrame->SetGridZoomRatio(1.0);
  FFrame->StepGridZoomRatio(true);
  EXPECT_DOUBLE_EQ(FFrame->GridZoomRatio(), 1.1);
  EXPECT_TRUE(FFrame->GridZoomPanel()->isVisible());
  EXPECT_EQ(FFrame->GridZoomLabel()->text(), u"110%"_s);
  FFrame->SetGridZoomRatio(2.0);
  FFrame->StepGridZoomRatio(true);
  EXPECT_DOUBLE_EQ(FFrame->GridZoomRatio(), 2.0);
  FFrame->SetGridZoomRatio(0.5);
  FFrame->StepGridZoomRatio(false);
  EXPECT_DOUBLE_EQ(FFrame->GridZoomRatio(), 0.5);
  FFrame->SetGridZoomRatio(0);
  EXPECT_DOUBLE_EQ(FFrame->GridZoomRatio(), 0.5);
  // The panel sits inside the grid's area, clear of its scroll bar.
  const QRect panel = FFrame->GridZoomPanel()->geometry();
  EXPECT_GE(panel.left(), 10);
  EXPECT_LE(panel.right(), Grid()->width() - Grid()->verticalScrollBar()->width());
  // A press outside it closes it.
  QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(FFrame->GridZoomPanel()->isVisible());
}

// A frame opens at the stored zoom without the zoom bar, which shows only for a zoom the user
// changes.
TEST_F(DataEditFrameTest, AFrameOpensAtTheStoredZoomWithoutShowingTheZoomBar)
{
  EXPECT_FALSE(FFrame->GridZoomPanel()->isVisible()) << "at the default zoom";
  const int32_t saved = std::exchange(DeverirOptions.GridZoom, 125);
  const auto restore = qScopeGuard([saved] { DeverirOptions.GridZoom = saved; });
  TDataEditFrame zoomed;
  zoomed.resize(320, 240);
  zoomed.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&zoomed));
  EXPECT_DOUBLE_EQ(zoomed.GridZoomRatio(), 1.25);
  EXPECT_FALSE(zoomed.GridZoomPanel()->isVisible()) << "at a stored zoom";
  zoomed.StepGridZoomRatio(true);
  EXPECT_TRUE(zoomed.GridZoomPanel()->isVisible());
}

TEST_F(DataEditFrameTest, TheFetchingOverlayCoversItsControlAndItsStopReachesTheHost)
{
  int stopped = 0;
  FFrame->OnNavigatorStop = [&stopped] { ++stopped; };
  EXPECT_FALSE(FFrame->IsShowingFetchingOverlay());
  FFrame->ShowFetchingOverlay(TDataEditFrame::otFetching, Grid());
  TFetchingOverlay* overlay = FFrame->FetchingOverlay();
  EXPECT_TRUE(FFrame->IsShowingFetchingOverlay());
  EXPECT_EQ(overlay->geometry(), Grid()->rect());
  EXPECT_EQ(overlay->Card()->size(), QSize(ScaleValue(overlay, 320), ScaleValue(overlay, 100)));
  EXPECT_LE((overlay->Card()->geometry().center() - overlay->rect().center()).manhattanLength(), 2);
  EXPECT_EQ(overlay->Message()->text(), u"Fetching"_s);
  overlay->StopButton()->click();
  EXPECT_EQ(stopped, 1);

  FFrame->ShowFetchingOverlay(TDataEditFrame::otAnalyzing, Grid());
  EXPECT_EQ(overlay->Card()->size(), QSize(ScaleValue(overlay, 160), ScaleValue(overlay, 54)));
  EXPECT_FALSE(overlay->StopButton()->isVisible());
  FFrame->ShowFetchingOverlay(TDataEditFrame::otStopping, Grid());
  EXPECT_EQ(overlay->Card()->size(), QSize(ScaleValue(overlay, 160), ScaleValue(overlay, 54)));
  EXPECT_EQ(overlay->Message()->text(), u"Stopping..."_s);
  FFrame->ShowFetchingOverlay(TDataEditFrame::otFetching, Grid());
  EXPECT_TRUE(overlay->StopButton()->isVisible());
  Grid()->resize(Grid()->width() + 40, Grid()->height());
  EXPECT_EQ(overlay->geometry(), Grid()->rect());

  FFrame->HideFetchingOverlay();
  EXPECT_FALSE(FFrame->IsShowingFetchingOverlay());
  EXPECT_EQ(overlay->parentWidget(), FFrame.get());
}

// While the controls come back on, the grid moving back onto its record saves nothing: the
// rows' post-all is held until the host has been told, and free again afterwards; a frame with no
// rows shown switches its controls on and off all the same.
TEST_F(DataEditFrameTest, TheControlsComeBackOnWithThePostAllHeldWhileTheGridMovesBack)
{
  bool heldWhileTold = false;
  FFrame->OnEnableControls = [&] { heldWhileTold = Data()->DisablePostAll(); };
  Grid()->setCurrentIndex(Grid()->model()->index(2, 1));
  FFrame->DisableControls();
  EXPECT_FALSE(Grid()->isEnabled());
  // Rows shown anew meanwhile put the grid on its first cell.
  Grid()->setCurrentIndex(Grid()->model()->index(0, 0));
  FFrame->EnableControls();
  EXPECT_TRUE(heldWhileTold);
  EXPECT_FALSE(Data()->DisablePostAll());
  EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(2, 1));

  // Rows with fewer columns than the column the grid stood on: the grid stays on the column it
  // shows first, on the record it stood on.
  Grid()->setCurrentIndex(Grid()->model()->index(3, 2));
  FFrame->DisableControls();
  Exec("CREATE TABLE names (id INTEGER PRIMARY KEY, name TEXT)");
  Exec("INSERT INTO names (name) SELECT name FROM items");
  const TDeverirHandle items = FHandle;
  OpenTable(u"names"_s);
  ASSERT_TRUE(FView->WaitForCount(GenerousMs));
  FDataset->SyncRowCount();
  FFrame->SetCCDataset(std::move(FDataset));
  Engine::TakeItem(items);
  FFrame->EnableControls();
  ASSERT_EQ(Grid()->model()->columnCount(), 2);
  EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(3, 0));

  TDataEditFrame empty;
  int told = 0;
  empty.OnDisableControls = [&told] { ++told; };
  empty.OnEnableControls = [&told] { ++told; };
  empty.DisableControls();
  EXPECT_FALSE(empty.NGrid()->isEnabled());
  empty.EnableControls();
  EXPECT_TRUE(empty.NGrid()->isEnabled());
  EXPECT_EQ(told, 2);
}

// A job that reads rows anew runs on a worker with the controls off and the progress timer
// running; it binds what it read from the worker through the main thread, and the frame comes back
// on the record and column it stood on before the host's last step. A failed job leaves the
// controls off for its host; a job whose host form went ends without a word.
TEST_F(DataEditFrameTest, AJobReadsTheRowsOnAWorkerAndTheFrameComesBackOnItsRecord)
{
  Grid()->setCurrentIndex(Grid()->model()->index(7, 2));
  const TDeverirHandle shown = FHandle;
  OpenTable(u"items"_s);
  ASSERT_TRUE(FView->WaitForCount(GenerousMs));
  FDataset->SyncRowCount();
  auto read = std::make_shared<std::unique_ptr<TCCDataset>>(std::move(FDataset));
  TCCDataset* const next = read->get();
  std::promise<void> release;
  const std::shared_future<void> gate = release.get_future().share();
  QStringList steps;
  const auto step = [&](const QString& name) {
    return [&steps, name, this](bool fetched) {
      steps << u"%1 %2 %3"_s.arg(name).arg(fetched ? u"new"_s : u"same"_s).arg(Grid()->isEnabled() ? u"on"_s : u"off"_s);
    };
  };
  FFrame->QueryThreadForDataset(
    [gate, read, this] {
      gate.wait();
      DeverirThreadCenter->Synchronize([read, this] { FFrame->SetCCDataset(std::move(*read)); });
    },
    step(u"before"_s), step(u"after"_s));
  EXPECT_FALSE(Grid()->isEnabled());
  EXPECT_FALSE(FFrame->Navigator()->Button(nbRefresh)->isEnabled());
  EXPECT_TRUE(ProcessEventsUntil([&] { return FFrame->FetchProgressTimer()->isActive(); }, GenerousMs));
  release.set_value();
  ASSERT_TRUE(ProcessEventsUntil([&] { return steps.size() == 2; }, GenerousMs));
  Engine::TakeItem(shown);
  EXPECT_EQ(steps, (QStringList{u"before new off"_s, u"after new on"_s}));
  EXPECT_FALSE(FFrame->FetchProgressTimer()->isActive());
  EXPECT_EQ(Data(), next);
  EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(7, 2));
  EXPECT_EQ(Grid()->model()->index(7, 0).data().toString(), u"8"_s);

  // A job that failed: both host steps run, the controls stay off, the failure is forgotten.
  steps.clear();
  FFrame->QueryThreadForDataset(
    [this] { DeverirThreadCenter->Synchronize([this] { FFrame->SetExecFailInQueryThreadForDataset(true); }); },
    step(u"before"_s), step(u"after"_s));
  ASSERT_TRUE(ProcessEventsUntil([&] { return steps.size() == 2; }, GenerousMs));
  EXPECT_EQ(steps, (QStringList{u"before same off"_s, u"after same off"_s}));
  EXPECT_FALSE(FFrame->ExecFailInQueryThreadForDataset());
  FFrame->EnableControls();
  EXPECT_TRUE(Grid()->isEnabled());

  // The host's form closes while the job runs: nothing of the frame's end runs.
  steps.clear();
  std::promise<void> closed;
  const std::shared_future<void> closing = closed.get_future().share();
  FFrame->QueryThreadForDataset([closing] { closing.wait(); }, step(u"before"_s), step(u"after"_s));
  RemoveFormID(FFormID);
  closed.set_value();
  FCenters.Threads().WaitThreadsTerminate();
  QCoreApplication::processEvents();
  EXPECT_TRUE(steps.isEmpty());
  EXPECT_FALSE(Grid()->isEnabled());
}

TEST_F(DataEditFrameTest, TheFormViewShowsTheCurrentRecordAndCarriesTheZoomBothWays)
{
  FFrame->SetGridZoomRatio(1.5);
  Grid()->setCurrentIndex(Grid()->model()->index(3, 1));
  FFrame->SetIsFormView(true);
  EXPECT_EQ(FFrame->ViewMode(), vmForm);
  EXPECT_DOUBLE_EQ(FFrame->NavigationGrid()->ZoomRatio(), 1.5);
  EXPECT_DOUBLE_EQ(FFrame->GridZoomRatio(), 1.5);
  EXPECT_TRUE(FFrame->NavigationGrid()->isVisible());
  EXPECT_FALSE(Grid()->isVisible());
  TDataEditFormView* form = FFrame->FormView();
  EXPECT_EQ(form->Record(), 3);
  EXPECT_EQ(form->EditorText(1), u"item 4"_s);
  // The movement buttons show in the form view.
  EXPECT_TRUE(FFrame->Navigator()->Button(nbNext)->isVisible());
  FFrame->Navigator()->BtnClick(nbNext);
  EXPECT_EQ(form->Record(), 4);
  EXPECT_EQ(form->EditorText(1), QString()); // the fifth item's name is NULL

  // A value typed into the form goes into the record when its editor is left.
  QWidget* name = form->Editor(1);
  ASSERT_NE(name, nullptr);
  FFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  name->setFocus();
  QTest::keyClicks(name, u"typed in the form"_s);
  form->Editor(2)->setFocus();
  EXPECT_EQ(Data()->StringData(1, 4), u"typed in the form"_s);
  EXPECT_TRUE(Data()->CellIsChanged(1, 4));

  FFrame->StepGridZoomRatio(true);
  EXPECT_DOUBLE_EQ(FFrame->GridZoomRatio(), 2.0);
  FFrame->HideGridZoomPanel();
  FFrame->SetIsFormView(false);
  EXPECT_DOUBLE_EQ(Grid()->ZoomRatio(), 2.0);
  EXPECT_FALSE(FFrame->GridZoomPanel()->isVisible());
  EXPECT_EQ(Grid()->currentIndex().row(), 4);
}

TEST_F(DataEditFrameTest, AMoveThatStaysOnTheFirstRecordKeepsItsEditOpenAndOneThatLeavesPostsIt)
{
  FFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  // On the first record the backward moves stay on it; Next and Last leave it.
  struct TCase {
    const char* Name;
    TKNavigateBtn Stays, Leaves;
    int LeftTo;
  };
  const TCase cases[] = {
    {"Prior, then Next", nbPrior, nbNext, 1},
    {"First, then Last", nbFirst, nbLast, Grid()->model()->rowCount() - 1},
  };
  FFrame->SetIsFormView(true);
  TDataEditFormView* form = FFrame->FormView();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FFrame->Navigator()->BtnClick(nbFirst);
    ASSERT_EQ(form->Record(), 0);
    const QString stored = Data()->StringData(1, 0);
    const QString typed = u"typed on "_s + QString::fromLatin1(c.Name);
    QWidget* name = form->Editor(1);
    name->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(name))
      line->selectAll();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(name))
      memo->selectAll();
    QTest::keyClicks(name, typed);

    FFrame->Navigator()->BtnClick(c.Stays);
    EXPECT_EQ(form->Record(), 0);
    EXPECT_EQ(form->EditorText(1), typed);
    EXPECT_EQ(Data()->StringData(1, 0), stored);

    FFrame->Navigator()->BtnClick(c.Leaves);
    EXPECT_EQ(Data()->StringData(1, 0), typed);
    EXPECT_TRUE(Data()->CellIsChanged(1, 0));
    EXPECT_EQ(form->Record(), c.LeftTo);
  }
}

// The form and its navigation grid take the rows only once the form view first shows, then on
// the record the grid has.
TEST_F(DataEditFrameTest, TheFormTakesTheRowsWhenFirstShownOnTheGridsRecord)
{
  EXPECT_EQ(FFrame->NavigationGrid()->model(), nullptr);
  EXPECT_EQ(FFrame->FormView()->Editor(0), nullptr);
  Grid()->setCurrentIndex(Grid()->model()->index(2, 1));
  FFrame->SetIsFormView(true);
  ASSERT_NE(FFrame->NavigationGrid()->model(), nullptr);
  EXPECT_EQ(FFrame->NavigationGrid()->currentIndex().row(), 2);
  EXPECT_EQ(FFrame->FormView()->Record(), 2);
  EXPECT_EQ(FFrame->FormView()->EditorText(1), u"item 3"_s);
  const int hidden = FFrame->NavigationGrid()->model()->columnCount() - 1;
  FFrame->ShowHideFormViewGridColumn(Data()->FieldInfos().at(hidden).FieldName, false);
  ASSERT_TRUE(FFrame->NavigationGrid()->isColumnHidden(hidden));

  // Back in the grid and on another record, the form shows that record again, and the
  // navigation grid keeps its layout.
  FFrame->SetIsFormView(false);
  Grid()->setCurrentIndex(Grid()->model()->index(3, 1));
  FFrame->SetIsFormView(true);
  EXPECT_EQ(FFrame->FormView()->Record(), 3);
  EXPECT_EQ(FFrame->NavigationGrid()->currentIndex().row(), 3);
  EXPECT_TRUE(FFrame->NavigationGrid()->isColumnHidden(hidden));
}

// A frame makes the form's page only when the form view first shows; made then, the navigation
// grid takes the grid's zoom and its zoom steps show the zoom bar.
// In the form view a turn of the wheel over the navigation grid moves the record the form shows,
// a record a notch; over the form's fields the wheel leaves the record.
TEST_F(DataEditFrameTest, TheWheelOverTheFormsNavigationGridMovesTheRecordShown)
{
  Grid()->setCurrentIndex(Grid()->model()->index(3, 1));
  FFrame->SetIsFormView(true);
  TDeverirGrid* navigation = FFrame->NavigationGrid();
  ASSERT_TRUE(navigation->isVisible());
  const auto turn = [](QWidget* widget, int delta) {
    const QPoint pos = widget->rect().center();
    QWheelEvent wheel(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
  };
  struct TCase {
    QWidget* Over;
    int Delta;
    int Record;
  };
  const TCase cases[] = {{navigation->viewport(), -240, 5},
                         {navigation->viewport(), 120, 4},
                         {FFrame->FormView()->viewport(), -120, 4}};
  for (const TCase& c : cases) {
    turn(c.Over, c.Delta);
    EXPECT_EQ(FFrame->FormView()->Record(), c.Record) << c.Delta;
    EXPECT_EQ(Grid()->currentIndex().row(), c.Record) << c.Delta;
    EXPECT_EQ(navigation->currentIndex().row(), c.Record) << c.Delta;
  }
}

// The grid's own keys act inside the frame: Ctrl+plus zooms in and Ctrl+0 back to the frame's
// zoom, Down on the last row adds a row to fill in and Escape drops it again.
TEST_F(DataEditFrameTest, TheGridsZoomAddAndDropKeysActInTheFrame)
{
  Grid()->setFocus();
  const double shown = Grid()->ZoomRatio();
  QTest::keyClick(Grid(), Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_GT(Grid()->ZoomRatio(), shown);
  QTest::keyClick(Grid(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(Grid()->ZoomRatio(), shown);
  const int rows = Grid()->model()->rowCount();
  Grid()->setCurrentIndex(Grid()->model()->index(rows - 1, 1));
  QTest::keyClick(Grid(), Qt::Key_Down);
  EXPECT_EQ(Grid()->model()->rowCount(), rows + 1);
  EXPECT_EQ(Grid()->currentIndex().row(), rows);
  QTest::keyClick(Grid(), Qt::Key_Escape);
  EXPECT_EQ(Grid()->model()->rowCount(), rows);
  EXPECT_EQ(Data()->ModifiedRecordCount(), 0);
}

TEST_F(DataEditFrameTest, TheFormPageIsMadeWhenTheFormViewFirstShows)
{
  EXPECT_EQ(FFrame->findChild<QWidget*>(u"PanelFormView"_s), nullptr);
  EXPECT_EQ(FFrame->findChild<TDataEditFormView*>(), nullptr);
  FFrame->SetGridZoomRatio(1.5);
  FFrame->HideGridZoomPanel();
  FFrame->SetIsFormView(true);
  ASSERT_NE(FFrame->findChild<QWidget*>(u"PanelFormView"_s), nullptr);
  EXPECT_TRUE(FFrame->NavigationGrid()->isVisible());
  EXPECT_DOUBLE_EQ(FFrame->NavigationGrid()->ZoomRatio(), 1.5);
  EXPECT_TRUE(FFrame->GridZoomPanel()->isHidden());
  FFrame->StepGridZoomRatio(true);
  EXPECT_DOUBLE_EQ(FFrame->NavigationGrid()->ZoomRatio(), 2.0);
  EXPECT_FALSE(FFrame->GridZoomPanel()->isHidden());
  EXPECT_EQ(FFrame->GridZoomLabel()->text(), u"200%"_s);
}

TEST_F(DataEditFrameTest, TheStoredNavigationGridChoiceAppliesAsTheFormOpens)
{
  TDeverirRegistry reg;
  ASSERT_TRUE(reg.OpenKey(ProductKey, true));
  const std::optional<uint32_t> saved = reg.ReadDword(u"TableViewNavigationGrid"_s);
  const auto restore = qScopeGuard([saved] {
    TDeverirRegistry back;
    if (back.OpenKey(ProductKey, true))
      saved ? back.WriteDword(u"TableViewNavigationGrid"_s, *saved) : back.DeleteValue(u"TableViewNavigationGrid"_s);
  });
  ASSERT_TRUE(reg.WriteDword(u"TableViewNavigationGrid"_s, 0));
  FFrame->SetIsFormView(true);
  EXPECT_FALSE(FFrame->NavigationGrid()->isVisible());
  FFrame->SetIsFormView(false);
  ASSERT_TRUE(reg.WriteDword(u"TableViewNavigationGrid"_s, 1));
  FFrame->SetIsFormView(true);
  EXPECT_TRUE(FFrame->NavigationGrid()->isVisible());
}

TEST_F(DataEditFrameTest, CtrlGAsksForARecordUntilOneExistsInBothViews)
{
  for (const bool formView : {false, true}) {
    SCOPED_TRACE(formView ? "form view" : "grid view");
    FFrame->SetIsFormView(formView);
    FFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
    QWidget* focus = formView ? FFrame->FormView()->Editor(0) : static_cast<QWidget*>(Grid());
    focus->setFocus();
    QStringList prompts;
    // A record beyond the last asks again; then the seventh record is taken.
    OnModalDialog<TWDialogForm>([&prompts](TWDialogForm& box) {
      prompts.append(box.windowTitle() + u": "_s + box.laMessage->text());
      box.edUserInput->setText(u"41"_s);
      box.btOK->click();
      OnModalDialog<TWDialogForm>([&prompts](TWDialogForm& again) {
        prompts.append(again.edUserInput->text());
        again.edUserInput->setText(u"7"_s);
        again.btOK->click();
      });
    });
    QTest::keyClick(focus, Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(ProcessEventsUntil([&] { return prompts.size() == 2; }, GenerousMs));
    EXPECT_EQ(prompts.front(), u"Go to Record: Record (1 - 40)"_s);
    EXPECT_EQ(prompts.back(), u"41"_s);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Grid()->currentIndex().row() == 6; }, GenerousMs));
    if (formView) {
      EXPECT_EQ(FFrame->FormView()->Record(), 6);
    }
    Grid()->setCurrentIndex(Grid()->model()->index(0, 0));
  }
}

TEST_F(DataEditFrameTest, TextTypedWithSeveralCellsSelectedGoesIntoTheCellsSelectedAsItWasTyped)
{
  SetOption(DeverirOptions.AutoApplyChanges, false);
  Grid()->setCurrentIndex(Grid()->model()->index(1, 1));
  Grid()->selectionModel()->select(QItemSelection(Grid()->model()->index(1, 1), Grid()->model()->index(3, 1)),
                                   QItemSelectionModel::ClearAndSelect);
  Grid()->edit(Grid()->model()->index(1, 1));
  auto* line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
  ASSERT_NE(line, nullptr);
  line->selectAll();
  QTest::keyClicks(line, u"abc"_s);
  // Not at each key: the cells wait for a pause.
  EXPECT_TRUE(FFrame->CellEditPending());
  EXPECT_EQ(Data()->StringData(1, 2), u"item 3"_s);
  // A selection made meanwhile is not the one the text was typed for.
  Grid()->selectionModel()->select(QItemSelection(Grid()->model()->index(10, 1), Grid()->model()->index(12, 1)),
                                   QItemSelectionModel::ClearAndSelect);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !FFrame->CellEditPending(); }, GenerousMs));
  EXPECT_EQ(Data()->StringData(1, 2), u"abc"_s);
  EXPECT_EQ(Data()->StringData(1, 3), u"abc"_s);
  EXPECT_EQ(Data()->StringData(1, 11), u"item 12"_s);
  ASSERT_TRUE(Grid()->PostEditor());

  // A save right after typing takes the typed text into the cells first.
  Grid()->setCurrentIndex(Grid()->model()->index(6, 1));
  Grid()->selectionModel()->select(QItemSelection(Grid()->model()->index(6, 1), Grid()->model()->index(7, 1)),
                                   QItemSelectionModel::ClearAndSelect);
  Grid()->edit(Grid()->model()->index(6, 1));
  line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
  ASSERT_NE(line, nullptr);
  line->selectAll();
  QTest::keyClicks(line, u"xy"_s);
  ASSERT_TRUE(FFrame->CellEditPending());
  const auto saved = Save(false);
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(saved->first);
  EXPECT_FALSE(FFrame->CellEditPending());
  EXPECT_EQ(Stored(7), u"xy"_s);
  EXPECT_EQ(Stored(8), u"xy"_s);
}

TEST_F(DataEditFrameTest, EscapeCancelsAMultiCellEditWholeAndEnterOrARefusalTakesItWhole)
{
  SetOption(DeverirOptions.AutoApplyChanges, false);
  QString status;
  FFrame->OnActionUpdateStatusBar = [&](TCCDataset*, const QString& message, bool) { status = message; };
  FFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  const auto shown = [&](int row, int column) { return Grid()->model()->index(row, column).data().toString(); };
  const QString name1 = shown(1, 1), name2 = shown(2, 1), name3 = shown(3, 1), number1 = shown(1, 2),
                number2 = shown(2, 2), number3 = shown(3, 2);
  // A click on the range's last cell, Shift+arrows up to its first (the text cell of row 1), then
  // the text typed into that cell's editor.
  const auto typeOver = [&](int right, const QString& text) {
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                      Grid()->visualRect(Grid()->model()->index(3, right)).center());
    for (int step = 0; step < 2; ++step)
      QTest::keyClick(Grid(), Qt::Key_Up, Qt::ShiftModifier);
    for (int step = 1; step < right; ++step)
      QTest::keyClick(Grid(), Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(Grid()->currentIndex(), Grid()->model()->index(1, 1));
    QTest::keyClick(Grid(), text.front().toLatin1());
    ASSERT_NE(Grid()->CellEditor(), nullptr);
    QTest::keyClicks(Grid()->CellEditor(), text.mid(1));
    EXPECT_EQ(qobject_cast<QLineEdit*>(Grid()->CellEditor())->text(), text);
  };
  const auto expectUntouched = [&](const char* when) {
    EXPECT_FALSE(Grid()->IsEditing()) << when;
    EXPECT_FALSE(FFrame->CellEditPending()) << when;
    EXPECT_EQ(FFrame->PendingRecordCount(), 0) << when;
    EXPECT_EQ(QStringList({shown(1, 1), shown(2, 1), shown(3, 1), shown(1, 2), shown(2, 2), shown(3, 2)}),
              QStringList({name1, name2, name3, number1, number2, number3}))
      << when;
  };

  // Escape before the typed text went to the other cells, and after it went there.
  for (const bool relayed : {false, true}) {
    typeOver(1, u"abc"_s);
    if (relayed) {
      ASSERT_TRUE(ProcessEventsUntil([&] { return !FFrame->CellEditPending(); }, GenerousMs));
      EXPECT_EQ(shown(3, 1), u"abc"_s);
    }
    QTest::keyClick(Grid()->CellEditor(), Qt::Key_Escape);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Grid()->IsEditing(); }, GenerousMs));
    QCoreApplication::processEvents();
    expectUntouched(relayed ? "Escape after the relay" : "Escape before the relay");
  }

  // Enter writes the text into every cell of the range, where it waits to be saved.
  typeOver(1, u"abc"_s);
  QTest::keyClick(Grid()->CellEditor(), Qt::Key_Return);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Grid()->IsEditing(); }, GenerousMs));
  EXPECT_EQ(QStringList({shown(1, 1), shown(2, 1), shown(3, 1)}), QStringList({u"abc"_s, u"abc"_s, u"abc"_s}));
  EXPECT_FALSE(FFrame->CellEditPending());
  EXPECT_EQ(FFrame->PendingRecordCount(), 3);
  EXPECT_EQ(Stored(2), u"item 2"_s);
  // Escape outside the editor offers to drop the three records; declined, it still takes back the
  // unsaved edits of the cells in hand.
  Grid()->selectionModel()->select(QItemSelection(Grid()->model()->index(1, 1), Grid()->model()->index(3, 1)),
                                   QItemSelectionModel::ClearAndSelect);
  TAsked asked;
  AnswerNextBox(&TWDialogForm::btCancel, asked);
  QTest::keyClick(Grid(), Qt::Key_Escape);
  EXPECT_EQ(asked.Caption, u"Cancel Update"_s);
  expectUntouched("Escape on the edited cells");

  // A text the number column refuses: no cell of the range takes it, the typed cell included.
  typeOver(2, u"plenty"_s);
  QTest::keyClick(Grid()->CellEditor(), Qt::Key_Return);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Grid()->IsEditing(); }, GenerousMs));
  QCoreApplication::processEvents();
  expectUntouched("a refused text");
  EXPECT_TRUE(status.contains(u"Nothing was changed."_s)) << status.toStdString();
}

// A range reaching into a frozen column: the typed value goes to the other cells of the range but
// never into the frozen column's cells, and Escape then takes back only what the edit wrote.
TEST_F(DataEditFrameTest, AMultiCellEditLeavesTheFrozenColumnsOut)
{
  SetOption(DeverirOptions.AutoApplyChanges, false);
  FFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  Grid()->SetFixedCols(2);
  ASSERT_TRUE(Grid()->IsFrozenColumn(1));
  const auto shown = [&](int row, int column) { return Grid()->model()->index(row, column).data().toString(); };
  const QStringList names{shown(1, 1), shown(2, 1), shown(3, 1)};
  const QStringList numbers{shown(1, 2), shown(2, 2), shown(3, 2)};
  Grid()->setFocus();
  Grid()->selectionModel()->setCurrentIndex(Grid()->model()->index(1, 2), QItemSelectionModel::NoUpdate);
  Grid()->selectionModel()->select(QItemSelection(Grid()->model()->index(1, 1), Grid()->model()->index(3, 2)),
                                   QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(Grid(), Qt::Key_7);
  ASSERT_NE(Grid()->CellEditor(), nullptr);
  QTest::keyClick(Grid()->CellEditor(), Qt::Key_Return);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Grid()->IsEditing() && !FFrame->CellEditPending(); }, GenerousMs));
  EXPECT_EQ(QStringList({shown(1, 1), shown(2, 1), shown(3, 1)}), names);
  EXPECT_EQ(shown(2, 2), shown(1, 2));
  EXPECT_EQ(shown(3, 2), shown(1, 2));
  EXPECT_NE(shown(1, 2), numbers.at(0));
  EXPECT_EQ(FFrame->PendingRecordCount(), 3);
  // Escape outside the editor over the same range, the drop of the three records declined, takes
  // the numbers back.
  Grid()->selectionModel()->select(QItemSelection(Grid()->model()->index(1, 1), Grid()->model()->index(3, 2)),
                                   QItemSelectionModel::ClearAndSelect);
  TAsked asked;
  AnswerNextBox(&TWDialogForm::btCancel, asked);
  QTest::keyClick(Grid(), Qt::Key_Escape);
  EXPECT_EQ(asked.Caption, u"Cancel Update"_s);
  EXPECT_EQ(QStringList({shown(1, 2), shown(2, 2), shown(3, 2)}), numbers);
  EXPECT_EQ(QStringList({shown(1, 1), shown(2, 1), shown(3, 1)}), names);
  EXPECT_EQ(FFrame->PendingRecordCount(), 0);
}

// Cancel on the navigator drops the edit typed into the text side editor: the side editor then
// shows the cell as read, and nothing it held is written back afterwards.
TEST_F(DataEditFrameTest, CancelOnTheNavigatorShowsTheCellAsReadInTheTextSideEditor)
{
  SetOption(DeverirOptions.AutoApplyChanges, false);
  FFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  Grid()->setFocus();
  Grid()->setCurrentIndex(Grid()->model()->index(2, 1));
  QTest::keyClick(Grid(), Qt::Key_F2);
  auto* line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
  ASSERT_NE(line, nullptr);
  QTest::keyClick(line, Qt::Key_F2);
  ASSERT_TRUE(FFrame->SidePane()->IsShowing(aetText));
  QPlainTextEdit* text = FFrame->SidePane()->TextEditor();
  QTest::keyClicks(text, u"!"_s);
  ASSERT_TRUE(ProcessEventsUntil([&] { return Data()->StringData(1, 2) == u"item 3!"_s; }, GenerousMs));
  QTest::keyClicks(text, u"?"_s);

  FFrame->Navigator()->BtnClick(nbCancel);
  EXPECT_EQ(Data()->StringData(1, 2), u"item 3"_s);
  EXPECT_EQ(text->toPlainText(), u"item 3"_s);
  EXPECT_FALSE(Grid()->IsEditing());
  // The text typed last is not written back once the side editor's delay has passed.
  FFrame->SidePane()->FlushTextEdit();
  EXPECT_EQ(Data()->StringData(1, 2), u"item 3"_s);
  EXPECT_FALSE(Data()->CellIsChanged(1, 2));
}

TEST_F(DataEditFrameTest, F2OpensTheCellEditorAndThenHandsTheEditOverToTheTextSideEditor)
{
  SetOption(DeverirOptions.AutoApplyChanges, false);
  FFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  Grid()->setFocus();
  Grid()->setCurrentIndex(Grid()->model()->index(2, 1));
  QTest::keyClick(Grid(), Qt::Key_F2);
  ASSERT_TRUE(Grid()->IsEditing());
  auto* line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
  ASSERT_NE(line, nullptr);
  line->selectAll();
  QTest::keyClicks(line, u"typed"_s);
  // The key reaches the editor first; the frame takes it from there.
  QTest::keyClick(line, Qt::Key_F2);
  EXPECT_FALSE(Grid()->IsEditing());
  EXPECT_EQ(Data()->StringData(1, 2), u"typed"_s);
  ASSERT_TRUE(FFrame->SidePane()->IsShowing(aetText));
  QPlainTextEdit* text = FFrame->SidePane()->TextEditor();
  EXPECT_EQ(text->toPlainText(), u"typed"_s);
  EXPECT_TRUE(text->hasFocus());
  EXPECT_EQ(text->textCursor().position(), 5);
  // Typing on goes into the same cell.
  QTest::keyClicks(text, u"!"_s);
  EXPECT_TRUE(ProcessEventsUntil([&] { return Data()->StringData(1, 2) == u"typed!"_s; }, GenerousMs));
  // Without an open editor, F2 opens one and leaves the side editor alone.
  Grid()->setFocus();
  Grid()->setCurrentIndex(Grid()->model()->index(4, 1));
  QTest::keyClick(Grid(), Qt::Key_F2);
  EXPECT_TRUE(Grid()->IsEditing());
  EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(4, 1));
}

TEST_F(DataEditFrameTest, AValueTheFormRefusesNamesItsReasonAndStaysTyped)
{
  QString status;
  bool isError = false;
  FFrame->OnActionUpdateStatusBar = [&](TCCDataset*, const QString& message, bool error) {
    status = message;
    isError = error;
  };
  FFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  Grid()->setCurrentIndex(Grid()->model()->index(3, 2));
  const QString before = Data()->StringData(2, 3);
  FFrame->SetIsFormView(true);
  QWidget* editor = FFrame->FormView()->Editor(2);
  ASSERT_NE(editor, nullptr);
  editor->setFocus();
  if (auto* line = qobject_cast<QLineEdit*>(editor))
    line->selectAll();
  else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
    memo->selectAll();
  QTest::keyClicks(editor, u"plenty"_s);
  EXPECT_FALSE(FFrame->FormView()->PostFocusedEditor());
  EXPECT_TRUE(isError);
  EXPECT_FALSE(status.isEmpty());
  EXPECT_EQ(FFrame->FormView()->Label(2)->toolTip(), status);
  EXPECT_EQ(FFrame->FormView()->EditorText(2), u"plenty"_s);
  EXPECT_EQ(Data()->StringData(2, 3), before);
}

TEST_F(DataEditFrameTest, ScreenshotsOfTheGridAndTheFormInBothThemes)
{
  const QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../test-output/data-editor"_s);
  QDir().mkpath(folder);
  const TDeverirTheme saved = DeverirOptions.DeverirTheme;
  const auto restore = qScopeGuard([saved] {
    DeverirOptions.DeverirTheme = saved;
    saved == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
  });
  ASSERT_EQ(Data()->SetCellText(1, 5, u"edited"_s), QString());
  QMap<QString, QColor> lightBackgrounds;
  for (const bool dark : {false, true}) {
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    FFrame->ApplyTheme();
    for (const bool formView : {false, true}) {
      FFrame->SetIsFormView(formView);
      // The form shows the edited record; the grid shows it apart from the current row.
      Grid()->setCurrentIndex(Grid()->model()->index(formView ? 5 : 2, 1));
      QApplication::processEvents();
      const QImage image = FFrame->grab().toImage();
      const QString name = (formView ? u"form"_s : u"grid"_s) + (dark ? u"-dark"_s : u"-light"_s);
      image.save(folder + u"/"_s + name + u".png"_s);
      // Something is drawn: the view's text stands out of its background.
      QWidget* view = formView ? static_cast<QWidget*>(FFrame->FormView()) : static_cast<QWidget*>(Grid()->viewport());
      const QRect area(view->mapTo(FFrame.get(), QPoint(0, 0)), view->size());
      const QColor background = image.pixelColor(area.right() - 3, area.bottom() - 3);
      EXPECT_GT(InkContrast(image, area, background), 2.0) << name.toStdString();
      // The edited cell of the grid, and the edited value of the form, show in the edit colour.
      const QColor edited = ThemeQColor(TThemeColor::GridEditedCell, dark ? themeDark : themeWindows);
      QWidget* editedPlace = formView ? FFrame->FormView()->Editor(1) : Grid()->viewport();
      const QPoint probe =
        formView ? editedPlace->mapTo(FFrame.get(), QPoint(editedPlace->width() - 4, 4))
                 : Grid()->viewport()->mapTo(FFrame.get(), Grid()->visualRect(Grid()->model()->index(5, 1)).topRight() +
                                                             QPoint(-3, 3));
      EXPECT_LT(ContrastRatio(image.pixelColor(probe), edited), 1.1) << name.toStdString();
      if (!dark) {
        lightBackgrounds[name] = background;
      } else {
        EXPECT_NE(background, lightBackgrounds.value(QString(name).replace(u"-dark"_s, u"-light"_s)))
          << name.toStdString();
      }
    }
  }
}

} // namespace

namespace {

// A frame over rows said to come from Oracle (a SQLite file stands in for the server): a
// timestamp column and a text column the file editor is opened on directly.
class DataEditOracleFrameTest : public DataEditFixture {
protected:
  void SetUp() override
  {
    UseDefaultGridColours();
    FCenters.Start(FFacade.Handle());
    MakeDatabase();
    Exec("CREATE TABLE stamps (id INTEGER PRIMARY KEY, at TIMESTAMP, place TEXT)");
    Exec("INSERT INTO stamps VALUES (1, '2024-05-01 13:05:09.123456 +08:00', NULL), (2, NULL, NULL)");
    OpenTable(u"stamps"_s, {16, 4}, ccORA);
    ShowFrame();
  }

  // The cell's picker, opened through the "..." button of its editor as a user opens it.
  TExEditorForm* OpenPicker(int row, int column)
  {
    const QModelIndex cell = Grid()->model()->index(row, column);
    Grid()->setCurrentIndex(cell);
    Grid()->edit(cell);
    auto* line = qobject_cast<QLineEdit*>(Grid()->CellEditor());
    QAction* button = line ? line->findChild<QAction*>(u"GridEditButton"_s) : nullptr;
    if (!button)
      return nullptr;
    button->trigger();
    const QList<TExEditorForm*> pickers = FFrame->findChildren<TExEditorForm*>(u"CellPicker"_s);
    return pickers.isEmpty() ? nullptr : pickers.last();
  }

  enum { Id, At, Place };
};

} // namespace

// An Oracle timestamp is picked with the timestamp editor: the date and time of the cell, and its
// fraction of a second written back as the cell held it; an empty cell opens on today and writes
// no fraction.
TEST_F(DataEditOracleFrameTest, ATimestampKeepsItsFractionOfASecond)
{
  ASSERT_TRUE(Grid()->ColumnEditButton(At));
  EXPECT_FALSE(Grid()->ColumnEditButton(Place));
  TExEditorForm* picker = OpenPicker(0, At);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->ExEditorType(), TExEditorType::eeTimestamp);
  EXPECT_EQ(picker->MonthCalendar()->selectedDate(), QDate(2024, 5, 1));
  EXPECT_EQ(picker->DateTimePicker()->time().toString(u"HH:mm:ss"_s), u"13:05:09"_s);
  EXPECT_EQ(picker->TimeParts().FractionalSeconds, u"123456"_s);
  picker->MonthCalendar()->setSelectedDate(QDate(2024, 5, 2));
  picker->btOKClick();
  EXPECT_EQ(Data()->StringData(At, 0), u"2024-05-02 13:05:09.123456"_s);

  picker = OpenPicker(1, At);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->MonthCalendar()->selectedDate(), QDate::currentDate());
  EXPECT_EQ(picker->TimeParts().FractionalSeconds, QString());
  picker->DateTimePicker()->setTime(QTime(8, 0, 1));
  picker->btOKClick();
  EXPECT_EQ(Data()->StringData(At, 1), QDate::currentDate().toString(u"yyyy-MM-dd"_s) + u" 08:00:01"_s);
}

// The editor of a server file cell offers the host's directories and writes the directory and
// file name chosen back into the cell through the core library; it does not open on rows that
// cannot be edited.
TEST_F(DataEditOracleFrameTest, TheFileEditorOffersTheHostsDirectoriesAndWritesTheCellBack)
{
  FFrame->OnGetDirectoriesForBFile = [] { return QStringList{u"DATA_DIR"_s, u"LOG_DIR"_s}; };
  const QPersistentModelIndex cell(Grid()->model()->index(0, Place));
  Grid()->setCurrentIndex(cell);
  TExEditorForm* editor = FFrame->ShowBFileEditor(cell, Grid()->visualRect(cell));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->ExEditorType(), TExEditorType::eeBFile);
  EXPECT_TRUE(editor->FilePanel()->isVisibleTo(editor));
  QStringList offered;
  for (int item = 0; item < editor->DirectoryCombo()->count(); ++item)
    offered << editor->DirectoryCombo()->itemText(item);
  EXPECT_EQ(offered, (QStringList{u"DATA_DIR"_s, u"LOG_DIR"_s}));
  EXPECT_EQ(editor->FilePathEdit()->text(), QString());
  editor->DirectoryCombo()->setCurrentIndex(1);
  editor->FilePathEdit()->setText(u"day.log"_s);
  Engine::ForgetUnavailableCalls();
  editor->btOKClick();
  // The port's core library has no server files: the call reaches it and is noted.
  const std::vector<std::string> calls = Engine::UnavailableCallsNoted();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "cc:updateBFileDirectoryAndFileName"), calls.end());
  EXPECT_FALSE(editor->isVisible());

  Data()->SetReadOnly(true);
  EXPECT_EQ(FFrame->ShowBFileEditor(cell, Grid()->visualRect(cell)), nullptr);
}

namespace {

// A frame over rows whose binary cells may not be read yet: the one byte FF stands for that.
class DataEditQuickModeFrameTest : public DataEditFixture {
protected:
  void SetUp() override
  {
    UseDefaultGridColours();
    FCenters.Start(FFacade.Handle());
    MakeDatabase();
    Exec("CREATE TABLE files (id INTEGER PRIMARY KEY, body BLOB, note BLOB)");
    Exec("INSERT INTO files VALUES (1, ?, ?), (2, ?, ?)",
         {QByteArray(1, char(0xFF)), QByteArray(1, char(0xFF)), QByteArray("ab"), QByteArray("cd")});
    OpenTable(u"files"_s);
    ShowFrame();
  }
};

} // namespace

// In quick mode the host reads a binary cell not read yet on a worker once the grid stands on it,
// and its record shows anew; a cell read already, or quick mode off, asks the host nothing.
TEST_F(DataEditQuickModeFrameTest, ACellNotReadYetIsReadThroughTheHostOnAWorker)
{
  std::mutex lock;
  QList<std::pair<int, int>> asked;
  bool onMainThread = false;
  QThread* const main = QThread::currentThread();
  FFrame->OnActionFetchBlob = [&](int column, int row) {
    const std::lock_guard guard(lock);
    asked.append({column, row});
    onMainThread = onMainThread || QThread::currentThread() == main;
  };
  QSignalSpy shown(Grid()->model(), &QAbstractItemModel::dataChanged);
  const auto standOn = [&](int row) { Grid()->setCurrentIndex(Grid()->model()->index(row, 1)); };
  standOn(0);
  standOn(1);
  Data()->SetQuickMode(true);
  standOn(0);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !shown.isEmpty(); }, GenerousMs));
  EXPECT_EQ(shown.first().at(0).toModelIndex().row(), 0);
  standOn(1);
  QCoreApplication::processEvents();
  const std::lock_guard guard(lock);
  EXPECT_EQ(asked, (QList<std::pair<int, int>>{{1, 0}}));
  EXPECT_FALSE(onMainThread);
}

// The form shows every field of its record: each cell of it not read yet is read, not only the
// grid's current one.
TEST_F(DataEditQuickModeFrameTest, TheFormViewReadsEveryCellOfItsRecordNotReadYet)
{
  std::mutex lock;
  QList<std::pair<int, int>> asked;
  FFrame->OnActionFetchBlob = [&](int column, int row) {
    const std::lock_guard guard(lock);
    asked.append({column, row});
  };
  QSignalSpy shown(Grid()->model(), &QAbstractItemModel::dataChanged);
  Grid()->setCurrentIndex(Grid()->model()->index(0, 0));
  Data()->SetQuickMode(true);
  FFrame->SetIsFormView(true);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !shown.isEmpty(); }, GenerousMs));
  const std::lock_guard guard(lock);
  EXPECT_EQ(asked, (QList<std::pair<int, int>>{{1, 0}, {2, 0}}));
}

// A cell whose read is still running is not asked for again when the grid comes back to it; once
// the read has ended, a cell still not read is asked for anew.
TEST_F(DataEditQuickModeFrameTest, ACellBeingReadIsNotAskedForAgain)
{
  std::mutex lock;
  std::condition_variable released;
  bool release = false;
  int asked = 0;
  FFrame->OnActionFetchBlob = [&](int, int) {
    std::unique_lock guard(lock);
    ++asked;
    released.wait(guard, [&] { return release; });
  };
  const auto letGo = [&] {
    const std::lock_guard guard(lock);
    release = true;
    released.notify_all();
  };
  const auto letGoAtEnd = qScopeGuard(letGo);
  const auto askedNow = [&] {
    const std::lock_guard guard(lock);
    return asked;
  };
  const auto standOn = [&](int row) { Grid()->setCurrentIndex(Grid()->model()->index(row, 1)); };
  Data()->SetQuickMode(true);
  standOn(0);
  ASSERT_TRUE(ProcessEventsUntil([&] { return askedNow() == 1; }, GenerousMs));
  standOn(1);
  standOn(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(askedNow(), 1);
  QSignalSpy shown(Grid()->model(), &QAbstractItemModel::dataChanged);
  letGo();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !shown.isEmpty(); }, GenerousMs));
  shown.clear();
  standOn(1);
  standOn(0);
  // The second read ends before the host's routine goes with the test.
  ASSERT_TRUE(ProcessEventsUntil([&] { return !shown.isEmpty(); }, GenerousMs));
  EXPECT_EQ(askedNow(), 2);
}

// The record navigator on its own over a data link that records the actions: the bar takes the
// keyboard focus from a press on a button, the arrows move the focus frame over the shown
// buttons, Space clicks the focused one, and the built-in delete asks first unless told not to.
namespace {

class TRecordingLink : public TNavigatorDataLink {
public:
  TNavigatorState NavigatorState() const override
  {
    TNavigatorState state;
    state.Active = true;
    state.Bof = false;
    state.Eof = false;
    state.CanModify = true;
    state.CachedChanges = true;
    return state;
  }
  void NavigatorAction(TKNavigateBtn button) override { Actions.append(button); }
  QList<TKNavigateBtn> Actions;
};

class KDBNavigatorTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    FWindow.resize(320, 60);
    FNavigator = new TKDBNavigator(&FWindow);
    FNavigator->setGeometry(10, 10, 240, 25);
    FNavigator->SetDataLink(&FLink);
    FOther = new QPushButton(u"Other"_s, &FWindow);
    FOther->setGeometry(260, 10, 50, 25);
    FWindow.show();
    QApplication::setActiveWindow(&FWindow);
    FOther->setFocus();
  }
  QImage Shot(TKNavigateBtn button) const { return FNavigator->Button(button)->grab().toImage(); }

  QWidget FWindow;
  TKDBNavigator* FNavigator = nullptr;
  QPushButton* FOther = nullptr;
  TRecordingLink FLink;
};

TEST_F(KDBNavigatorTest, TheArrowsMoveTheFocusFrameOverTheShownButtonsAndSpaceClicksIt)
{
  const QImage unfocused = Shot(nbAppend);
  QTest::mouseClick(FNavigator->Button(nbAppend), Qt::LeftButton);
  ASSERT_TRUE(FNavigator->hasFocus()) << "a press takes the focus";
  EXPECT_EQ(FNavigator->FocusedButton(), nbAppend);
  EXPECT_EQ(FLink.Actions, QList<TKNavigateBtn>{nbAppend});
  EXPECT_NE(Shot(nbAppend), unfocused) << "the focused button shows its frame";

  // Grid layout: the movement buttons and Insert are hidden, so the keys pass over them; Left
  // with no shown button before ends on the first button, hidden as it is.
  struct TStep {
    Qt::Key Key;
    TKNavigateBtn Focused;
  };
  const TStep steps[] = {{Qt::Key_Right, nbDelete}, {Qt::Key_Right, nbPost}, {Qt::Key_Left, nbDelete},
                         {Qt::Key_Left, nbAppend},  {Qt::Key_Left, nbFirst},  {Qt::Key_Right, nbAppend}};
  for (const TStep& step : steps) {
    QTest::keyClick(FNavigator, step.Key);
    EXPECT_EQ(FNavigator->FocusedButton(), step.Focused) << step.Key;
  }
  QTest::keyClick(FNavigator, Qt::Key_Right);
  QTest::keyClick(FNavigator, Qt::Key_Right);
  ASSERT_EQ(FNavigator->FocusedButton(), nbPost);
  QTest::keyClick(FNavigator, Qt::Key_Space);
  EXPECT_EQ(FLink.Actions, (QList<TKNavigateBtn>{nbAppend, nbPost}));

  // A disabled button takes no Space; without the focus no button shows the frame.
  FNavigator->Button(nbPost)->setEnabled(false);
  QTest::keyClick(FNavigator, Qt::Key_Space);
  EXPECT_EQ(FLink.Actions.size(), 2);
  FNavigator->Button(nbPost)->setEnabled(true);
  const QImage framed = Shot(nbPost);
  FOther->setFocus();
  EXPECT_NE(Shot(nbPost), framed);
}

TEST_F(KDBNavigatorTest, TheBuiltInDeleteAsksFirstUnlessConfirmationIsOff)
{
  struct TCase {
    const char* Name;
    bool Confirm;
    QPushButton* TWDialogForm::*Answer;
    bool Deleted;
  };
  const TStrayDialogGuard guard(5000);
  const TCase cases[] = {{"asked, cancelled", true, &TWDialogForm::btCancel, false},
                         {"asked, confirmed", true, &TWDialogForm::btOK, true},
                         {"not asked", false, nullptr, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FLink.Actions.clear();
    int after = 0;
    FNavigator->AfterAction = [&after](TKNavigateBtn button) { after += button == nbDelete ? 1 : 0; };
    FNavigator->SetConfirmDelete(c.Confirm);
    QString asked;
    if (c.Answer)
      OnModalDialog<TWDialogForm>([&asked, answer = c.Answer](TWDialogForm& box) {
        asked = box.laMessage->text();
        (box.*answer)->click();
      });
    QTest::mouseClick(FNavigator->Button(nbDelete), Qt::LeftButton);
    EXPECT_EQ(asked, c.Answer ? u"Delete record?"_s : QString());
    EXPECT_EQ(FLink.Actions.contains(nbDelete), c.Deleted);
    EXPECT_EQ(after, 1) << "the click ends as any other, cancelled or not";
  }
  FNavigator->AfterAction = nullptr;
}

} // namespace

namespace {

// A frame over pictures, dates and amounts, with the date pattern and the grouping of numbers set
// in the options before the grid is made; the rows said to come from the kind the case names (a
// SQLite file stands in for its server).
class DataEditCellShowTest : public DataEditFixture {
protected:
  enum { Id, Picture, Day, Total };

  void SetUp() override {}

  void ShowRows(int32_t connType)
  {
    UseDefaultGridColours();
    DeverirOptions.DateFormat = u"dd.mm.yyyy"_s;
    DeverirOptions.ShowThousandsSeparator = true;
    DeverirOptions.UseLocaleNumberFormat = false;
    FCenters.Start(FFacade.Handle());
    MakeDatabase();
    Exec("CREATE TABLE shows (id INTEGER PRIMARY KEY, picture BLOB, day DATE, total REAL)");
    Exec("INSERT INTO shows VALUES (1, ?, '2024-05-01', 1234567.5), (2, ?, 'not a day', -123456), "
         "(3, ?, NULL, -123.5)",
         {Png(QSize(100, 50), Qt::red), Png(QSize(8, 8), Qt::blue), QByteArray("plain bytes")});
    OpenTable(u"shows"_s, {16, 4}, connType);
    ShowFrame();
  }

  static QByteArray Png(const QSize& size, const QColor& colour)
  {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
  }

  QString Shown(int row, int column) const { return Grid()->model()->index(row, column).data().toString(); }

  // The box of the cell's pixels of the colour (near enough); empty when it has none.
  QRect ColouredIn(int row, int column, const QColor& colour) const
  {
    const QRect cell = Grid()->visualRect(Grid()->model()->index(row, column));
    const QImage shot = Grid()->viewport()->grab(cell).toImage();
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (const QColor pixel = shot.pixelColor(x, y); std::abs(pixel.red() - colour.red()) < 16 &&
                                                        std::abs(pixel.green() - colour.green()) < 16 &&
                                                        std::abs(pixel.blue() - colour.blue()) < 16)
          box |= QRect(x, y, 1, 1);
    return box;
  }
};

// A table longer than the rows read at first: the last record is not read when the form moves to
// it. The table view keeps every chunk it reads.
class DataEditFrameLongTableTest : public DataEditFrameTest {
protected:
  void SetUp() override
  {
    UseDefaultGridColours();
    FCenters.Start(FFacade.Handle());
    MakeTable(600, {16, 64});
    ShowFrame();
  }
};

// The record the form moves to shows its values once its row is read, also while the user's focus
// stays in the form, and takes what is typed into it.
TEST_F(DataEditFrameLongTableTest, TheFormReadsTheRecordItMovesToAndTakesItsEdit)
{
  FFrame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FFrame.get()));
  FFrame->SetIsFormView(true);
  TDataEditFormView* form = FFrame->FormView();
  QSignalSpy refused(form, &TDataEditFormView::EditRefused);
  form->Editor(1)->setFocus();
  FFrame->Navigator()->BtnClick(nbLast);
  ASSERT_EQ(form->Record(), 599);
  ASSERT_TRUE(ProcessEventsUntil([&] { return form->EditorText(0) == u"600"_s; }, GenerousMs))
    << form->EditorText(0).toStdString();
  EXPECT_FALSE(form->WaitsForRecord());

  QWidget* name = form->Editor(1);
  ASSERT_TRUE(name->isEnabled());
  name->setFocus();
  QTest::keyClicks(name, u"typed on the last record"_s);
  form->Editor(2)->setFocus();
  EXPECT_EQ(refused.count(), 0) << (refused.isEmpty() ? "" : refused.first().at(1).toString().toStdString());
  EXPECT_EQ(Data()->StringData(1, 599), u"typed on the last record"_s);
  EXPECT_TRUE(Data()->CellIsChanged(1, 599));
}

} // namespace

// The cells show their values as the options say: a date in the date pattern (SQLite's dates,
// text fields, too; a text that is no date as it is stored), numbers grouped by thousands with no
// separator after the minus; with memos hidden, a memo cell reads "(MEMO)".
TEST_F(DataEditCellShowTest, DatesShowInTheirPatternAndNumbersGroupedByThousands)
{
  ShowRows(ccSQLITE);
  EXPECT_EQ(Shown(0, Day), u"01.05.2024"_s);
  EXPECT_EQ(Shown(1, Day), u"not a day"_s);
  EXPECT_EQ(Shown(0, Total), u"1,234,567.5"_s);
  EXPECT_EQ(Shown(1, Total), u"-123,456"_s);
  EXPECT_EQ(Shown(2, Total), u"-123.5"_s);

  // Memos (SQLite's texts) hidden and shown again.
  ASSERT_TRUE(FFrame->ShowMemoInGrid());
  FFrame->SetShowMemoInGrid(false);
  EXPECT_EQ(Shown(0, Day), u"(MEMO)"_s);
  EXPECT_EQ(Shown(0, Id), u"1"_s);
  FFrame->SetShowMemoInGrid(true);
  EXPECT_EQ(Shown(0, Day), u"01.05.2024"_s);
}

// With pictures shown, a binary cell shows its picture in the middle of the cell, a wide one
// scaled down with its sides kept, a small one at its own size; bytes that are no picture leave
// the cell empty; with pictures off (as the frame starts), no picture is drawn.
TEST_F(DataEditCellShowTest, BinaryCellsShowTheirPicturesWhilePicturesAreShown)
{
  ShowRows(ccPGSQL);
  EXPECT_FALSE(FFrame->ShowImageInGrid());
  Grid()->setColumnWidth(Picture, 60);
  Grid()->verticalHeader()->setDefaultSectionSize(40);
  EXPECT_TRUE(ColouredIn(0, Picture, Qt::red).isEmpty());
  FFrame->SetShowImageInGrid(true);
  ASSERT_TRUE(FFrame->ShowImageInGrid());

  const QRect cell = Grid()->visualRect(Grid()->model()->index(0, Picture));
  const QRect wide = ColouredIn(0, Picture, Qt::red);
  ASSERT_FALSE(wide.isEmpty());
  EXPECT_LE(wide.width(), cell.width());
  EXPECT_NEAR(double(wide.width()) / wide.height(), 2.0, 0.2) << wide.width() << "x" << wide.height();
  EXPECT_NEAR(wide.center().x(), cell.width() / 2, 2);
  EXPECT_NEAR(wide.center().y(), cell.height() / 2, 2);
  const QRect small = ColouredIn(1, Picture, Qt::blue);
  EXPECT_EQ(small.size(), QSize(8, 8));
  EXPECT_NEAR(small.center().x(), cell.width() / 2, 2);
  EXPECT_TRUE(ColouredIn(2, Picture, Qt::red).isEmpty() && ColouredIn(2, Picture, Qt::blue).isEmpty());
  // No text is written there either.
  EXPECT_TRUE(ColouredIn(2, Picture, Grid()->palette().color(QPalette::Text)).isEmpty());

  FFrame->SetShowImageInGrid(false);
  EXPECT_TRUE(ColouredIn(0, Picture, Qt::red).isEmpty());
}
