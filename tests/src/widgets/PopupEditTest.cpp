/*
 * Drives the popup editors as a user would: popups are made for a common owner, given callbacks,
 * opened at a point and sent keys, clicks and drags, and the tests look at what the callbacks
 * received and at the popup's state and place afterwards. A popup that has been answered or closed
 * goes away later, from the event loop, so tests that wait for this hold it in a QPointer until
 * that becomes null. Popups made on the stack end with their test instead. DragWindow is shared by
 * the two tests that resize and move popups.
 */
#include "widgets/PopupEdit.h"

#include "WidgetsFixture.h"
#include "forms/VTFilterFrame.h"
#include "widgets/ExEditor.h"
#include "widgets/IndexFieldsModel.h"

#include <QAbstractItemModelTester>
#include <QCalendarWidget>
#include <QListWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PopupEditTest : public WidgetsFixture {
protected:
  // As a member of the fixture the owner outlives the popups that a test body builds on the stack.
  QWidget FOwner;
};

TEST_F(PopupEditTest, EditFormHandsBackItsTextOnEnterAndNothingOnEsc)
{
  QPointer<TEditForm> edit = new TEditForm(&FOwner);
  EXPECT_EQ(edit->height(), edit->GetScaledValue(100));
  QStringList values;
  edit->EditStringEvent = [&](TEditForm*, const QString& value) { values << value; };
  // Setting the hint alone does not show it; the placeholder stays empty until
  // SetShouldShowTextHint(true).
  edit->SetTextHint(u"Interval in seconds"_s);
  EXPECT_TRUE(edit->Edit()->placeholderText().isEmpty());
  edit->SetShouldShowTextHint(true);
  EXPECT_EQ(edit->Edit()->placeholderText(), u"Interval in seconds"_s);
  edit->Popup(20, 20);
  QTest::keyClicks(edit->Edit(), u"30"_s);
  // Ctrl+Enter is not OK.
  QTest::keyClick(edit->Edit(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(values.isEmpty());
  QTest::keyClick(edit->Edit(), Qt::Key_Return);
  EXPECT_EQ(values, QStringList{u"30"_s});
  EXPECT_TRUE(WaitUntil([&] { return edit.isNull(); }));

  edit = new TEditForm(&FOwner);
  edit->EditStringEvent = [&](TEditForm*, const QString& value) { values << value; };
  edit->Popup(20, 20);
  QTest::keyClick(edit->Edit(), Qt::Key_Escape);
  EXPECT_TRUE(WaitUntil([&] { return edit.isNull(); }));
  // Both forms add to the same list, so a count still at 1 shows that Esc handed back nothing.
  EXPECT_EQ(values.size(), 1);
}

TEST_F(PopupEditTest, ReadOnlyMemoHasOneButtonThatCloses)
{
  QPointer<TReadOnlyMemoForm> memo = new TReadOnlyMemoForm(&FOwner);
  memo->Memo()->setPlainText(u"select 1"_s);
  memo->Popup(20, 20);
  EXPECT_TRUE(memo->Memo()->isReadOnly());
  EXPECT_FALSE(memo->CancelButton()->isVisible());
  // Enter does nothing special here.
  QTest::keyClick(memo->Memo(), Qt::Key_Return);
  // If Enter had closed the memo, it could be gone already; the pointer is checked before the next
  // line uses it.
  ASSERT_FALSE(memo.isNull());
  EXPECT_TRUE(memo->isVisible());
  memo->OKButton()->click();
  EXPECT_TRUE(WaitUntil([&] { return memo.isNull(); }));
}

TEST_F(PopupEditTest, KitControlsAreMadeShownAndEnabledOnFirstUse)
{
  TPopupEditForm popup(&FOwner);
  // The popup is opened before the controls are asked for. Qt keeps a child hidden that is added
  // to a visible parent, so the accessors must show what they make.
  popup.Popup(20, 20);
  for (QWidget* control : std::initializer_list<QWidget*>{popup.ListBox(), popup.Calendar(), popup.TimePicker()}) {
    EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
    EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
  }
  EXPECT_EQ(popup.ListBox(), popup.ListBox());
  EXPECT_FALSE(popup.UpButton()->isVisible());
  EXPECT_FALSE(popup.UpButton()->isEnabled());
  // Asking for the grid is enough to bring out the move buttons; just before, the up button was
  // still hidden and disabled.
  popup.IndexFieldGrid();
  EXPECT_TRUE(popup.UpButton()->isVisible());
  EXPECT_TRUE(popup.DownButton()->isEnabled());
}

TEST_F(PopupEditTest, AReleaseOverAListItemAnswersOK)
{
  TPopupEditForm popup(&FOwner);
  int oks = 0;
  QObject::connect(popup.OKButton(), &QPushButton::clicked, [&] { ++oks; });
  QListWidget* list = popup.ListBox();
  list->addItems({u"id"_s, u"name"_s});
  popup.Popup(20, 20);
  // Two pixels above the bottom of the viewport there is no item, as the list has just two at its
  // top; a click there must not answer.
  const QPoint below(10, list->viewport()->height() - 2);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
  EXPECT_EQ(oks, 0);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(oks, 1);
}

TEST_F(PopupEditTest, IndexFieldsMoveByWholeStepsAndRefuseInsertsWhenAsked)
{
  TPopupEditForm popup(&FOwner);
  TIndexFieldsModel* fields = popup.IndexFields();
  // Follows the model's signals and aborts at the first inconsistency, so a move that gives the
  // right order with wrong signals fails too.
  QAbstractItemModelTester tester(fields, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QTableView* grid = popup.IndexFieldGrid();
  const auto names = [&] {
    QStringList list;
    for (const TIndexField& field : fields->Fields())
      list << field.Name;
    return list;
  };
  struct MoveCase {
    const char* Name;
    int Row;
    QToolButton* Button;
    QStringList Names;
    // The moved field stays current, so pressing the button again moves it on.
    int RowAfter;
  } cases[] = {
    {"up", 1, popup.UpButton(), {u"b"_s, u"a"_s, u"c"_s}, 0},
    {"down", 1, popup.DownButton(), {u"a"_s, u"c"_s, u"b"_s}, 2},
    {"up from the top", 0, popup.UpButton(), {u"a"_s, u"b"_s, u"c"_s}, 0},
    {"down from the bottom", 2, popup.DownButton(), {u"a"_s, u"b"_s, u"c"_s}, 2},
  };
  for (const MoveCase& c : cases) {
    fields->Clear();
    // Only "b" is switched on and only "c" has a sub-part of 10, so the checks can tell whether
    // those values moved with their field or stayed with the row.
    for (const char* name : {"a", "b", "c"})
      ASSERT_TRUE(fields->Append({name[0] == 'b', QString::fromLatin1(name), name[0] == 'c' ? 10 : 0}));
    grid->setCurrentIndex(fields->index(c.Row, TIndexFieldsModel::colName));
    c.Button->click();
    EXPECT_EQ(names(), c.Names) << c.Name;
    EXPECT_EQ(grid->currentIndex().row(), c.RowAfter) << c.Name;
    // A field keeps its own switch and sub-part wherever it goes.
    const int b = int(names().indexOf(u"b"_s));
    EXPECT_TRUE(fields->Fields()[b].Selected) << c.Name;
    EXPECT_EQ(fields->Fields()[int(names().indexOf(u"c"_s))].SubPart, 10) << c.Name;
  }
  EXPECT_FALSE(fields->flags(fields->index(0, TIndexFieldsModel::colName)) & Qt::ItemIsEditable);
  EXPECT_FALSE(fields->setData(fields->index(0, TIndexFieldsModel::colSubPart), -1));
  popup.SetDisableInsert(true);
  EXPECT_FALSE(fields->Append({false, u"d"_s, 0}));
  EXPECT_FALSE(fields->insertRows(0, 1));
  EXPECT_EQ(fields->rowCount(), 3);
}

TEST_F(PopupEditTest, TheIndexFieldNameColumnTakesTheWidthTheOthersLeave)
{
  TPopupEditForm popup(&FOwner);
  QTableView* grid = popup.IndexFieldGrid();
  popup.Popup(20, 20);
  // 5 is below the least width. The resize that follows lays out the columns again and raises it
  // to 20 scaled pixels.
  grid->setColumnWidth(TIndexFieldsModel::colSubPart, 5);
  popup.resize(popup.GetScaledValue(400), popup.height());
  const int least = popup.GetScaledValue(20);
  EXPECT_EQ(grid->columnWidth(TIndexFieldsModel::colSubPart), least);
  // Before scaling this is 400 - 60 - 32 - 20 = 288 for the name column. With the sub-part column
  // hidden and the popup 300 wide it is 300 - 60 - 32 = 208.
  EXPECT_EQ(grid->columnWidth(TIndexFieldsModel::colName),
            popup.width() - popup.GetScaledValue(60) - popup.GetScaledValue(32) - least);
  grid->setColumnHidden(TIndexFieldsModel::colSubPart, true);
  popup.resize(popup.GetScaledValue(300), popup.height());
  EXPECT_EQ(grid->columnWidth(TIndexFieldsModel::colName),
            popup.width() - popup.GetScaledValue(60) - popup.GetScaledValue(32));
}

TEST_F(PopupEditTest, TreePicksTextRowsOnlyAndFiltersAroundTitles)
{
  QPointer<TVirtualTreeForm> tree = new TVirtualTreeForm(&FOwner);
  tree->AddItem({u"Joins"_s, -1, 0, TPopupEditVTItemType::peitTitle, false});
  tree->AddItem({u"Inner"_s, -1, 1, TPopupEditVTItemType::peitText, true});
  tree->AddItem({u"Left outer"_s, -1, 2, TPopupEditVTItemType::peitText, true});
  tree->AddItem({QString(), -1, 0, TPopupEditVTItemType::peitSeparator, false});
  tree->AddItem({u"Cross"_s, -1, 3, TPopupEditVTItemType::peitText, false});
  QList<int> picked;
  tree->SelectObjectEvent = [&](TVirtualTreeForm*, const TPopupEditVTItem& item) { picked << item.Value; };
  tree->Popup(20, 20);
  QTreeView* view = tree->FilterFrame()->VTree;

  // Titles, separators and rows that cannot be picked do nothing when clicked.
  for (int row : {0, 3, 4}) {
    const QRect rect = view->visualRect(tree->Items()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  }
  EXPECT_TRUE(picked.isEmpty());
  ASSERT_FALSE(tree.isNull());

  tree->FilterFrame()->beTextFilter->setFocus();
  QTest::keyClicks(tree->FilterFrame()->beTextFilter, u"out"_s);
  // The filter may take effect after the typing, hence the wait. "out" is found in "Left outer"
  // only; the title and the separator stay although neither contains it.
  EXPECT_TRUE(WaitUntil([&] { return view->isRowHidden(1, QModelIndex()); }));
  EXPECT_FALSE(view->isRowHidden(0, QModelIndex()));
  EXPECT_FALSE(view->isRowHidden(2, QModelIndex()));
  EXPECT_FALSE(view->isRowHidden(3, QModelIndex()));
  // Esc in the filter belongs to the filter.
  QTest::keyClick(tree->FilterFrame()->beTextFilter, Qt::Key_Escape);
  ASSERT_FALSE(tree.isNull());

  // The rectangle is taken only now because hiding rows moves the ones below them.
  const QRect left = view->visualRect(tree->Items()->index(2, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, left.center());
  EXPECT_EQ(picked, QList<int>{2});
  EXPECT_TRUE(WaitUntil([&] { return tree.isNull(); }));
}

TEST_F(PopupEditTest, TreeSizesItselfToItsItems)
{
  // Builds a tree of count equal items, lets it fit itself and returns the size. The tree is never
  // opened, so no answer or closing ends it and it is deleted here.
  auto sized = [&](int count, const QString& text, QSize restore) {
    auto* tree = new TVirtualTreeForm(&FOwner);
    for (int i = 0; i < count; ++i)
      tree->AddItem({text, -1, i, TPopupEditVTItemType::peitText, true});
    tree->FormRestoreSize = restore;
    tree->FitToItems();
    const QSize size = tree->size();
    delete tree;
    return size;
  };
  auto s = [&](int v) { return TVirtualTreeForm(&FOwner).GetScaledValue(v); };
  // Three short items give the smallest size, 200 by 150, and forty rows of 200 letters stop at
  // 300 by 300. A restored size is taken as it is, even beyond that limit.
  EXPECT_EQ(sized(3, u"a"_s, {}), QSize(s(200), s(150)));
  EXPECT_EQ(sized(40, QString(200, u'W'), {}), QSize(s(300), s(300)));
  EXPECT_EQ(sized(3, u"a"_s, QSize(s(400), s(350))), QSize(s(400), s(350)));
}

// Presses the left button at a point of the popup's window, moves by delta and lets go, as a user
// drags the mouse.
void DragWindow(QWindow* window, QPoint from, QPoint delta)
{
  // The mouse stays where the user moves it while the window moves under it.
  const QPoint target = window->mapToGlobal(from + delta);
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  QTest::mouseMove(window, from + delta);
  // When the drag moves the window, the mouse's place within it changes, so the release point is
  // mapped anew. A press at (120, 30) dragged by (30, 15) goes to (150, 45); once the window has
  // followed, the same screen point is (120, 30) again, and a release at (150, 45) would count as
  // a second step.
  QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(target));
}

TEST_F(PopupEditTest, OnlyTheResizableKindsResizeWhenTheirFrameIsDragged)
{
  const struct {
    const char* Kind;
    std::function<TPopupForm*(QWidget*)> Make;
    bool Resizable;
  } cases[] = {
    {"edit form", [](QWidget* owner) { return new TPopupEditForm(owner); }, false},
    {"resizable edit form", [](QWidget* owner) { return new TPopupEditCanResizeForm(owner); }, true},
    {"read-only memo", [](QWidget* owner) { return new TReadOnlyMemoForm(owner); }, true},
    {"value editor", [](QWidget* owner) { return new TExEditorForm(owner); }, false},
    {"resizable value editor", [](QWidget* owner) { return new TExEditorCanResizeForm(owner); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    QPointer<TPopupForm> popup = c.Make(&FOwner);
    popup->resize(240, 200);
    popup->Popup(100, 100);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    QWindow* window = popup->windowHandle();
    const QRect start = popup->geometry();
    // The right edge, the bottom-right corner, then the left edge (its right side stays put).
    DragWindow(window, {start.width() - 1, start.height() / 2}, {40, 0});
    // The first drag has made a resizable window 40 wider, so its last column is now start.width()
    // + 39.
    DragWindow(window, {start.width() + 39, start.height() - 1}, {30, 20});
    DragWindow(window, {0, start.height() / 2}, {-25, 0});
    // The edge of a popup that cannot be resized is its background: it drags the popup whole.
    if (c.Resizable) {
      // Width grows by 40 + 30 + 25 = 95 and height by 20, so 240 by 200 becomes 335 by 220. Only
      // the drag of the left edge changes the position.
      const QRect expected(start.left() - 25, start.top(), start.width() + 95, start.height() + 20);
      EXPECT_TRUE(WaitUntil([&] { return popup->geometry() == expected; }));
      EXPECT_EQ(popup->geometry(), expected);
    } else {
      // Only the size is compared, since the drag moves such a popup.
      EXPECT_EQ(popup->size(), start.size());
    }
    // A drag inward stops at the popup's smallest size.
    if (c.Resizable) {
      popup->setMinimumSize(150, 120);
      DragWindow(window, {popup->width() - 1, popup->height() - 1}, {-400, -400});
      EXPECT_TRUE(WaitUntil([&] { return popup->size() == QSize(150, 120); }));
    }
    popup->close();
    EXPECT_TRUE(WaitUntil([&] { return popup.isNull(); }));
  }
}

// A press on the popup's empty background drags the popup, a press on one of its controls stays
// the control's; neither changes the popup's size.
TEST_F(PopupEditTest, DraggingTheBackgroundMovesThePopupAndAControlDoesNot)
{
  for (const bool resizable : {false, true}) {
    SCOPED_TRACE(resizable ? "resizable" : "fixed size");
    QPointer<TPopupForm> popup = resizable ? new TPopupEditCanResizeForm(&FOwner) : new TPopupEditForm(&FOwner);
    popup->resize(240, 200);
    popup->Popup(100, 100);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    QWindow* window = popup->windowHandle();
    const QRect start = popup->geometry();
    // The room above the button bar holds no control.
    const QPoint background(start.width() / 2, 30);
    // Guards the premise of the drag: a layout change that put a control at (120, 30) would
    // otherwise look like a failed move.
    ASSERT_EQ(popup->childAt(background), nullptr);
    DragWindow(window, background, {30, 15});
    EXPECT_TRUE(WaitUntil([&] { return popup->geometry() == start.translated(30, 15); }));
    EXPECT_EQ(popup->geometry(), start.translated(30, 15));
    // Both kinds are a TPopupEditForm, so the cast holds for either.
    auto* edit = static_cast<TPopupEditForm*>(popup.data());
    const QPoint onButton = edit->PanelBottom()->mapTo(popup, edit->PanelBottom()->rect().center());
    const QRect moved = popup->geometry();
    DragWindow(window, onButton, {-40, -20});
    EXPECT_EQ(popup->geometry(), moved);
    popup->close();
    EXPECT_TRUE(WaitUntil([&] { return popup.isNull(); }));
  }
}

TEST_F(PopupEditTest, ScreenshotsInBothThemes)
{
  for (TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    auto* edit = new TEditForm(&FOwner);
    edit->Edit()->setText(u"30"_s);
    edit->ApplyTheme();
    edit->Popup(20, 20);
    const bool dark = theme == themeDark;
    const QImage shot = Grab(*edit);
    SaveWidgetScreenshot(shot, dark ? u"popup-edit-dark.png"_s : u"popup-edit-light.png"_s);
    const QRect bar = edit->PanelBottom()->geometry();
    // Three pixels in from the lower left corner the pixel shows the bar's own face, clear of its
    // border and buttons.
    const QColor face = Pixel(shot, bar.left() + 3, bar.bottom() - 3);
    ExpectPanelFace(face, dark, QColor(0x40, 0x40, 0x40));
    edit->close();
  }
}

} // namespace
