// The custom-sorted field editor over the sample workspace's "Orders" data source: the search
// rule, the moves between and within the lists with the selections they leave, loading a stored
// field, and what OK and Cancel tell the core library (recorded around the real calls).
#include "datasource/CustomSortedFieldForm.h"

#include "core/CustomDropSource.h"
#include "core/CustomDropTarget.h"
#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"
#include "icons/ImageCollections.h"
#include "icons/ImageControl.h"
#include "model/CMChartsCustomFields.h"
#include "model/CMObject.h"

#include "CustomFieldEditorFixture.h"
#include "forms/WDialogForm.h"
#include "support/ModalDialogs.h"
#include "support/ThemePictures.h"
#include "theme/ThemePalette.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class CustomSortedFieldForm : public TCustomFieldEditorFixture {
protected:
  // An editor of a new field sorting source, or of the sample's field of that name, once loaded
  // with its suggested values.
  std::unique_ptr<TChartsDataSourceCustomSortedFieldForm> Opened(const QString& field, const QString& source = {})
  {
    auto editor = std::make_unique<TChartsDataSourceCustomSortedFieldForm>(nullptr, FCalls);
    QSignalSpy loaded(editor.get(), &TChartsDataSourceCustomSortedFieldForm::Loaded);
    QSignalSpy suggested(editor.get(), &TChartsDataSourceCustomSortedFieldForm::SuggestionsShown);
    const TDeverirHandle handle = field.isEmpty() ? 0 : CCDeverir->chartsWorkspaceFormObtainCustomField(
                                                          Service(), FOrders, field);
    editor->PrepareShow(Service(), FOrders, handle, source);
    EXPECT_TRUE(
      WaitUntil([&] { return loaded.count() == 1 && (!suggested.isEmpty() || editor->WorkingField() == 0); }));
    return editor;
  }

  static QStringList Rows(const QListWidget* list)
  {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
      rows << list->item(i)->text();
    return rows;
  }
  static QStringList Selected(const QListWidget* list)
  {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->isSelected())
        rows << list->item(i)->text();
    return rows;
  }
  static void Select(QListWidget* list, const QList<int>& rows)
  {
    list->clearSelection();
    for (const int row : rows)
      list->item(row)->setSelected(true);
  }
  // Shown, so that the rows have their places.
  static void Show(TChartsDataSourceCustomSortedFieldForm& editor)
  {
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  }

  struct TDrop {
    Qt::DropAction Offered = Qt::IgnoreAction; // what the target offered over the point
    int Mark = -1;                             // the row that carried the drop mark meanwhile
  };
  // Drags what data holds over the row of the target list (below its rows for -1) and drops it
  // there when the target offers a drop, else leaves.
  static TDrop DropOn(TChartsDataSourceCustomSortedFieldForm& editor, const QMimeData& data, QListWidget* to, int row)
  {
    QWidget* viewport = to->viewport();
    const QPoint at = row >= 0 ? to->visualItemRect(to->item(row)).center() : QPoint(4, viewport->height() - 4);
    auto* payload = const_cast<QMimeData*>(&data);
    QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    TDrop drop{move.isAccepted() ? move.dropAction() : Qt::IgnoreAction, editor.DropMarkRow(to)};
    if (drop.Offered == Qt::IgnoreAction) {
      QDragLeaveEvent leave;
      QApplication::sendEvent(viewport, &leave);
    } else {
      QDropEvent dropped(at, drop.Offered, payload, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(viewport, &dropped);
    }
    EXPECT_EQ(editor.DropMarkRow(to), -1) << "the mark stays after the drag";
    return drop;
  }
  // Drags the selected rows of one list and drops them on the row of the other (or the same).
  static TDrop Drag(TChartsDataSourceCustomSortedFieldForm& editor, QListWidget* from, QListWidget* to, int row)
  {
    TCustomDropSource* source = editor.PrepareDrag(from);
    if (!source)
      return {};
    const std::unique_ptr<QMimeData> data(source->CreateMimeData());
    return DropOn(editor, *data, to, row);
  }
};

TEST(CustomSortedFieldFormSearch, OnlyTheLettersAToZIgnoreCase)
{
  const std::tuple<const char16_t*, const char16_t*, bool> cases[] = {
    {u"xAB", u"ab", true}, {u"Ab", u"ab", true},  {u"a b", u"ab", false}, {u"\u00C9", u"\u00E9", false},
    {u"\u00E9t\u00E9", u"\u00E9", true}, {u"anything", u"", true}, {u"", u"a", false},
  };
  for (const auto& [value, search, passes] : cases)
    EXPECT_EQ(TChartsDataSourceCustomSortedFieldForm::PassesSearch(QString::fromUtf16(value), QString::fromUtf16(search)),
              passes)
      << QString::fromUtf16(value).toStdString() << " / " << QString::fromUtf16(search).toStdString();
}

// The suggested values are the regions; moves leave the selections the author continues from.
// > and < are offered while values are selected on their side: pressed with none they would move
// nothing.
TEST_F(CustomSortedFieldForm, TheMovesOfSelectedValuesAreOfferedWhileValuesAreSelectedOnTheirSide)
{
  auto editor = Opened({}, u"region"_s);
  auto* toSorted = editor->findChild<QPushButton*>(u"btSetLeftRight"_s);
  auto* toSuggested = editor->findChild<QPushButton*>(u"btSetRightLeft"_s);
  ASSERT_TRUE(toSorted && toSuggested);
  editor->SuggestedList()->clearSelection();
  editor->SortedList()->clearSelection();
  EXPECT_FALSE(toSorted->isEnabled());
  EXPECT_FALSE(toSuggested->isEnabled());
  Select(editor->SuggestedList(), {0});
  EXPECT_TRUE(toSorted->isEnabled());
  toSorted->click();
  // The value moved stays selected on the sorted side.
  EXPECT_TRUE(toSuggested->isEnabled());
  toSuggested->click();
  EXPECT_TRUE(editor->SortedValues().isEmpty());
  EXPECT_FALSE(toSuggested->isEnabled());
}

TEST_F(CustomSortedFieldForm, MovesKeepTheValuesAndLeaveTheExpectedSelections)
{
  auto editor = Opened({}, u"region"_s);
  EXPECT_EQ(editor->windowTitle(), u"New Custom-Sorted Field"_s);
  QListWidget* suggested = editor->SuggestedList();
  QListWidget* sorted = editor->SortedList();
  const QStringList regions = Rows(suggested);
  ASSERT_EQ(regions.size(), 5);
  EXPECT_EQ(editor->SuggestedValues(), regions);

  // Rows 1 and 3 go over in their order and stay selected; the row after the last one moved is
  // selected where they left.
  Select(suggested, {1, 3});
  editor->MoveSelectedToSorted();
  EXPECT_EQ(editor->SortedValues(), (QStringList{regions[1], regions[3]}));
  EXPECT_EQ(Selected(sorted), (QStringList{regions[1], regions[3]}));
  EXPECT_EQ(Rows(suggested), (QStringList{regions[0], regions[2], regions[4]}));
  EXPECT_EQ(Selected(suggested), QStringList{regions[4]});

  // The last row moved back: the row before it is selected.
  Select(sorted, {1});
  editor->MoveSelectedToSuggested();
  EXPECT_EQ(Selected(sorted), QStringList{regions[1]});
  EXPECT_EQ(editor->SuggestedValues().last(), regions[3]);

  // ">>" takes the values the search hides too.
  editor->SuggestedSearch()->setText(regions[0]);
  EXPECT_TRUE(editor->SuggestedSearchTimer()->isActive());
  EXPECT_TRUE(WaitUntil([&] { return Rows(suggested) == QStringList{regions[0]}; }));
  EXPECT_EQ(Selected(suggested), QStringList{regions[0]});
  editor->MoveAllToSorted();
  EXPECT_TRUE(editor->SuggestedValues().isEmpty());
  EXPECT_EQ(editor->SortedValues().size(), 5);
  editor->SuggestedSearch()->clear();

  // Up moves each selected row above an unselected one; a block at the top stays.
  struct TCase {
    QList<int> Rows;
    bool Up;
    QList<int> Order; // positions of the values before in the new order
  };
  const TCase cases[] = {
    {{0, 1}, true, {0, 1, 2, 3, 4}},
    {{1, 3}, true, {1, 0, 3, 2, 4}},
    {{3, 4}, false, {0, 1, 2, 3, 4}},
    {{0, 2}, false, {1, 0, 3, 2, 4}},
  };
  for (const TCase& each : cases) {
    const QStringList all = editor->SortedValues();
    ASSERT_EQ(all.size(), 5);
    Select(sorted, each.Rows);
    each.Up ? editor->MoveUp() : editor->MoveDown();
    QStringList expected;
    for (const int position : each.Order)
      expected << all[position];
    EXPECT_EQ(editor->SortedValues(), expected);
    EXPECT_EQ(Rows(sorted), expected);
  }

  // While the sorted list is searched, rows are not values: up and down rest.
  editor->SortedSearch()->setText(u"a"_s);
  EXPECT_FALSE(editor->UpButton()->isEnabled());
  EXPECT_FALSE(editor->DownButton()->isEnabled());
  editor->SortedSearch()->clear();
  EXPECT_TRUE(editor->UpButton()->isEnabled());
}

// The search boxes as the author types in them: the filter follows the last key by the box's
// interval, the clear button and the filled-box picture show while the box holds text, Escape
// empties it and then hands the focus to its list, Up and Down move in the list, and Enter
// presses no OK.
TEST_F(CustomSortedFieldForm, SearchBoxKeysWorkTheirListAndNeverCloseTheEditor)
{
  auto editor = Opened({}, u"region"_s);
  ASSERT_NO_FATAL_FAILURE(Show(*editor));
  editor->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
  QListWidget* suggested = editor->SuggestedList();
  QLineEdit* search = editor->SuggestedSearch();
  const QStringList regions = Rows(suggested);
  ASSERT_GE(regions.size(), 3);
  QAction* clear = search->findChild<QAction*>(u"ClearButton"_s);
  ASSERT_TRUE(clear);
  // The left picture: the collection's picture of an empty or a filled box.
  const auto leftPicture = [search] { return search->actions().first()->icon().cacheKey(); };
  const auto picture = [](const QString& name) {
    return ImageCollection16x16->Icon(ImageCollection16x16->IndexOf(name), false).cacheKey();
  };
  EXPECT_FALSE(clear->isVisible());
  EXPECT_EQ(leftPicture(), picture(u"TB_Search"_s));

  // Up and Down typed in the box move the list's focused row.
  suggested->setCurrentRow(0);
  search->setFocus();
  QTest::keyClick(search, Qt::Key_Down);
  EXPECT_EQ(suggested->currentRow(), 1);
  QTest::keyClick(search, Qt::Key_Up);
  EXPECT_EQ(suggested->currentRow(), 0);

  const QString typed = regions[1].left(3);
  QTest::keyClicks(search, typed);
  EXPECT_TRUE(clear->isVisible());
  EXPECT_EQ(leftPicture(), picture(u"TB_Searched"_s));
  QStringList expected;
  for (const QString& region : regions)
    if (TChartsDataSourceCustomSortedFieldForm::PassesSearch(region, typed))
      expected << region;
  ASSERT_TRUE(WaitUntil([&] { return Rows(suggested) == expected; }));
  EXPECT_EQ(Selected(suggested), QStringList{expected.first()});

  // Enter presses no OK: the editor stays open and commits nothing.
  QTest::keyClick(search, Qt::Key_Return);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->result(), 0);
  EXPECT_EQ(FCalls->Updates, 0);

  // Escape with text: every value is back at once and the editor stays; the box keeps the focus.
  QTest::keyClick(search, Qt::Key_Escape);
  EXPECT_TRUE(search->text().isEmpty());
  EXPECT_EQ(Rows(suggested), regions);
  EXPECT_FALSE(editor->SuggestedSearchTimer()->isActive());
  EXPECT_FALSE(clear->isVisible());
  EXPECT_EQ(leftPicture(), picture(u"TB_Search"_s));
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(search->hasFocus());
  // Escape in the empty box: the list takes the focus, the editor still stays.
  QTest::keyClick(search, Qt::Key_Escape);
  EXPECT_TRUE(suggested->hasFocus());
  EXPECT_TRUE(editor->isVisible());

  // The clear button on the sorted side does what Escape does, and Up and Down come back.
  editor->MoveAllToSorted();
  QLineEdit* sortedSearch = editor->SortedSearch();
  QTest::keyClicks(sortedSearch, typed);
  EXPECT_FALSE(editor->UpButton()->isEnabled());
  QAction* sortedClear = sortedSearch->findChild<QAction*>(u"ClearButton"_s);
  ASSERT_TRUE(sortedClear);
  sortedClear->trigger();
  EXPECT_TRUE(sortedSearch->text().isEmpty());
  EXPECT_EQ(Rows(editor->SortedList()), editor->SortedValues());
  EXPECT_TRUE(editor->UpButton()->isEnabled());
  EXPECT_TRUE(editor->DownButton()->isEnabled());
}

// A value typed by hand: one already sorted in any case is asked for again with the same text;
// a value also suggested, in any case, leaves the suggested values.
TEST_F(CustomSortedFieldForm, AValueAddedByHandIsAskedAgainWhenSortedAndLeavesTheSuggestedValues)
{
  auto editor = Opened({}, u"region"_s);
  ASSERT_NO_FATAL_FAILURE(Show(*editor));
  const QStringList regions = Rows(editor->SuggestedList());
  ASSERT_GE(regions.size(), 2);
  const QString lower = regions[1].toLower();
  ASSERT_NE(lower, regions[1]);
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    EXPECT_EQ(box.windowTitle(), u"Add Value"_s);
    EXPECT_TRUE(box.edUserInput->text().isEmpty());
    box.edUserInput->setText(lower);
    QTest::keyClick(box.edUserInput, Qt::Key_Return);
  });
  editor->AddValue();
  EXPECT_EQ(editor->SortedValues(), QStringList{lower});
  EXPECT_EQ(Selected(editor->SortedList()), QStringList{lower});
  EXPECT_FALSE(editor->SuggestedValues().contains(regions[1]));
  EXPECT_FALSE(Rows(editor->SuggestedList()).contains(regions[1]));

  const QString upper = regions[1].toUpper();
  QStringList asked;
  std::function<void(TWDialogForm&)> answer = [&](TWDialogForm& box) {
    asked << box.edUserInput->text();
    if (asked.size() == 1) {
      box.edUserInput->setText(upper);
      OnModalDialog<TWDialogForm>(answer);
      QTest::keyClick(box.edUserInput, Qt::Key_Return);
    } else {
      QTest::keyClick(box.edUserInput, Qt::Key_Escape);
    }
  };
  OnModalDialog<TWDialogForm>(answer);
  editor->AddValue();
  EXPECT_EQ(asked, (QStringList{lower, upper}));
  EXPECT_EQ(editor->SortedValues(), QStringList{lower});
}

// Rows dragged to the other list go before the value of the row they are dropped on (hidden
// values counted), or after every value, and end selected there; the suggested list takes rows
// of the sorted list only, and neither takes what another program drags.
TEST_F(CustomSortedFieldForm, RowsDraggedToTheOtherListLandBeforeTheRowUnderTheDrop)
{
  auto editor = Opened({}, u"region"_s);
  ASSERT_NO_FATAL_FAILURE(Show(*editor));
  QListWidget* suggested = editor->SuggestedList();
  QListWidget* sorted = editor->SortedList();
  const QStringList r = Rows(suggested);
  ASSERT_EQ(r.size(), 5);
  EXPECT_EQ(editor->PrepareDrag(sorted), nullptr) << "nothing selected, nothing to drag";

  Select(suggested, {1, 3});
  TDrop drop = Drag(*editor, suggested, sorted, -1);
  EXPECT_EQ(drop.Offered, Qt::MoveAction);
  EXPECT_EQ(editor->SortedValues(), (QStringList{r[1], r[3]}));
  EXPECT_EQ(Selected(sorted), (QStringList{r[1], r[3]}));
  EXPECT_EQ(editor->SuggestedValues(), (QStringList{r[0], r[2], r[4]}));
  EXPECT_EQ(Rows(suggested), editor->SuggestedValues());

  Select(suggested, {0});
  drop = Drag(*editor, suggested, sorted, 1);
  EXPECT_EQ(drop.Mark, 1);
  EXPECT_EQ(editor->SortedValues(), (QStringList{r[1], r[0], r[3]}));
  EXPECT_EQ(Selected(sorted), QStringList{r[0]});

  // The suggested search shows r[4] alone: the rows dropped on it go before its value, after the
  // hidden r[2].
  editor->SuggestedSearch()->setText(r[4]);
  ASSERT_TRUE(WaitUntil([&] { return Rows(suggested) == QStringList{r[4]}; }));
  Select(sorted, {0, 2});
  drop = Drag(*editor, sorted, suggested, 0);
  EXPECT_EQ(drop.Offered, Qt::MoveAction);
  EXPECT_EQ(editor->SuggestedValues(), (QStringList{r[2], r[1], r[3], r[4]}));
  EXPECT_EQ(editor->SortedValues(), QStringList{r[0]});
  EXPECT_EQ(Selected(suggested), QStringList{r[4]}) << "the moved values are hidden: the row dropped on is selected";
  editor->SuggestedSearch()->clear();

  // Refused: rows of the suggested list over itself, and a text from elsewhere over either list.
  const QStringList suggestedBefore = editor->SuggestedValues();
  const QStringList sortedBefore = editor->SortedValues();
  Select(suggested, {0});
  EXPECT_EQ(Drag(*editor, suggested, suggested, 2).Offered, Qt::IgnoreAction);
  QMimeData foreign;
  foreign.setText(r[0]);
  EXPECT_EQ(DropOn(*editor, foreign, sorted, -1).Offered, Qt::IgnoreAction);
  EXPECT_EQ(DropOn(*editor, foreign, suggested, 0).Offered, Qt::IgnoreAction);
  EXPECT_EQ(editor->SuggestedValues(), suggestedBefore);
  EXPECT_EQ(editor->SortedValues(), sortedBefore);
}

// A block of sorted rows dragged within the list moves before the row it is dropped on, or to
// the end, and stays selected; a broken selection, a drop onto the block or just below it, and a
// drop while the list is searched change nothing.
TEST_F(CustomSortedFieldForm, SortedRowsDraggedWithinTheListMoveAsOneBlock)
{
  auto editor = Opened({}, u"region"_s);
  ASSERT_NO_FATAL_FAILURE(Show(*editor));
  editor->MoveAllToSorted();
  QListWidget* sorted = editor->SortedList();
  struct TCase {
    const char* Name;
    QList<int> Rows;
    int DropRow;      // -1: below the rows
    QList<int> Order; // positions of the values before in the new order
  };
  const TCase cases[] = {
    {"down before a later row", {1, 2}, 4, {0, 3, 1, 2, 4}},
    {"up to the top", {3, 4}, 0, {3, 4, 0, 1, 2}},
    {"to the end", {0}, -1, {1, 2, 3, 4, 0}},
    {"onto the row just below the block", {1, 2}, 3, {0, 1, 2, 3, 4}},
    {"onto the block itself", {1, 2}, 2, {0, 1, 2, 3, 4}},
    {"a broken selection", {1, 3}, 0, {0, 1, 2, 3, 4}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QStringList all = editor->SortedValues();
    ASSERT_EQ(all.size(), 5);
    Select(sorted, c.Rows);
    QStringList block;
    for (const int row : c.Rows)
      block << all[row];
    EXPECT_EQ(Drag(*editor, sorted, sorted, c.DropRow).Offered, Qt::MoveAction);
    QStringList expected;
    for (const int position : c.Order)
      expected << all[position];
    EXPECT_EQ(editor->SortedValues(), expected);
    EXPECT_EQ(Rows(sorted), expected);
    if (c.Order != QList<int>{0, 1, 2, 3, 4}) {
      EXPECT_EQ(Selected(sorted), block);
      EXPECT_EQ(sorted->currentItem()->text(), block.last());
    }
  }
  const QStringList all = editor->SortedValues();
  editor->SortedSearch()->setText(u"a"_s);
  ASSERT_TRUE(WaitUntil([&] { return sorted->count() < all.size(); }));
  Select(sorted, {0});
  Drag(*editor, sorted, sorted, -1);
  EXPECT_EQ(editor->SortedValues(), all);
}

// A press of the left button on a selected row and a move start the drag of the list's rows;
// with Ctrl held, or after a double-click, the move starts none.
TEST_F(CustomSortedFieldForm, ALeftButtonPressAndMoveStartTheDrag)
{
  auto editor = Opened({}, u"region"_s);
  ASSERT_NO_FATAL_FAILURE(Show(*editor));
  editor->MoveAllToSorted();
  QListWidget* sorted = editor->SortedList();
  QWidget* viewport = sorted->viewport();
  struct TCase {
    const char* Name;
    Qt::KeyboardModifiers Held;
    bool DoubleClick;
    bool Starts;
  };
  const TCase cases[] = {
    {"the left button alone", Qt::NoModifier, false, true},
    {"with Ctrl held", Qt::ControlModifier, false, false},
    {"after a double-click", Qt::NoModifier, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Select(sorted, {1});
    const QPoint at = sorted->visualItemRect(sorted->item(1)).center();
    if (c.DoubleClick) {
      // The second press of a double-click, the button still held.
      QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
      QTest::mousePress(viewport, Qt::LeftButton, {}, at);
      QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(viewport, &twice);
      Select(sorted, {1});
    } else {
      QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    }
    // The list takes the first move off the press as the start of a drag and the next as the drag.
    const QPoint away = at + QPoint(0, 3 * QApplication::startDragDistance());
    for (const QPoint& to : {at + QPoint(0, 1), away}) {
      QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, c.Held);
      QApplication::sendEvent(viewport, &move);
    }
    const QDrag* drag = sorted->findChild<QDrag*>();
    EXPECT_EQ(drag != nullptr, c.Starts);
    if (drag) {
      TCustomDropTarget read;
      ASSERT_TRUE(read.ReadData(drag->mimeData()));
      EXPECT_EQ(read.Items, QList<void*>{sorted});
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, away);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    editor->MoveAllToSorted();
  }
}

// A stored field loads its mode, source and order; the mode decides what can be used.
TEST_F(CustomSortedFieldForm, AStoredFieldLoadsItsSourceModeAndOrder)
{
  auto editor = Opened(u"Size Band"_s);
  EXPECT_EQ(editor->windowTitle(), u"Edit Custom-Sorted Field"_s);
  EXPECT_EQ(editor->NameEdit()->text(), u"Size Band"_s);
  EXPECT_EQ(editor->SourceFieldBox()->currentText(), u"Order Size"_s);
  // The field cannot sort by itself.
  EXPECT_EQ(editor->SourceFieldBox()->findText(u"Size Band"_s), -1);
  EXPECT_TRUE(editor->CustomButton()->isChecked());
  EXPECT_EQ(editor->SortedValues(), (QStringList{u"Small"_s, u"Medium"_s, u"Large"_s}));
  EXPECT_EQ(Rows(editor->SortedList()), editor->SortedValues());
  EXPECT_FALSE(editor->SortByFieldBox()->isEnabled());
  EXPECT_FALSE(editor->ErrorImage()->isVisibleTo(editor.get()));
  editor->ReferenceFieldButton()->click();
  EXPECT_TRUE(editor->SortByFieldBox()->isEnabled());
  EXPECT_FALSE(editor->SortedList()->isEnabled());
  editor->CustomButton()->click();
  EXPECT_TRUE(editor->SortedList()->isEnabled());
  EXPECT_EQ(editor->SortedValues().size(), 3);
}

// OK commits the order the lists hold; Cancel of a new field discards it once.
TEST_F(CustomSortedFieldForm, OKCommitsTheOrderAndCancelDiscardsTheNewField)
{
  QStringList order;
  {
    auto editor = Opened({}, u"region"_s);
    editor->MoveAllToSorted();
    order = editor->SortedValues();
    editor->NameEdit()->setText(u"Region Order"_s);
    QSignalSpy answered(editor.get(), &TChartsDataSourceCustomSortedFieldForm::CommitAnswered);
    editor->OKButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return answered.count() == 1; }));
    EXPECT_TRUE(answered.first().first().toBool());
    EXPECT_EQ(editor->result(), QDialog::Accepted);
  }
  DeverirThreadCenter->WaitThreadsTerminate();
  EXPECT_EQ(FCalls->Updates, 1);
  EXPECT_EQ(FCalls->Cancels, 0);
  TCMChartsDataSourceCustomSortedField stored;
  stored.setCCHandle(CCDeverir->chartsWorkspaceFormObtainCustomField(Service(), FOrders, u"Region Order"_s));
  ASSERT_NE(stored.CCHandle(), 0u);
  {
    const TCMReadAccess access(stored);
    QStringList values;
    for (uint32_t i = 0; i < stored.SortedValuesCount(); ++i)
      values << stored.GetSortedValue(i);
    EXPECT_EQ(values, order);
    EXPECT_EQ(stored.SrcFieldFullDisplayName(), u"region"_s);
    EXPECT_FALSE(stored.IsSortByField());
  }

  FCalls = std::make_shared<TRecordingCalls>();
  Opened({}, u"region"_s).reset();
  DeverirThreadCenter->WaitThreadsTerminate();
  EXPECT_EQ(FCalls->Adds, 1);
  EXPECT_EQ(FCalls->Updates, 0);
  EXPECT_EQ(FCalls->Cancels, 1);
}

// The editor in both themes: the bottom strip takes the theme's colour.
TEST_F(CustomSortedFieldForm, PicturesInBothThemesShowTheStripInTheThemesColours)
{
  auto editor = Opened(u"Size Band"_s);
  editor->show();
  const auto pictures = ShootInBothThemes(editor.get(), u"custom-fields"_s, editor->objectName());
  const QWidget* bottom = editor->OKButton()->parentWidget();
  const QPoint strip = bottom->mapTo(editor.get(), QPoint(4, bottom->height() / 2));
  for (const bool dark : {false, true}) {
    const QImage& picture = pictures[dark];
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(strip * picture.devicePixelRatio()).rgb(),
              ThemeQColor(TThemeColor::Form, dark ? themeDark : themeWindows).rgb())
      << (dark ? "dark" : "light");
  }
  EXPECT_NE(pictures[0], pictures[1]);
}

} // namespace
