/*
 * Runs the form helpers against real widgets: focus and visibility along a chain of parents, hit
 * tests, modifier bits, tool bar lookups, the password reveal and the header's sort arrow. The
 * focus, visibility and point tests build a fresh window each and show it themselves, because the
 * state before showing is also under test. The focus and arrow suites feed a table of cases to a
 * single test body, while the password tests share a fixture that digs the reveal action and the
 * timer out of the edit. Widgets need a live QApplication before a test body runs.
 */
#include "core/FormRoutines.h"

#include "support/QtPrinters.h"
#include "forms/PasswordEdit.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A window holding two panels, the first with an edit inside.
struct TForm {
  // Both panels are children of the window and the edit is a child of the first panel, so
  // destroying Window deletes them all. Nothing is shown here; showing the window later also shows
  // these children, since they exist by then and none was hidden explicitly.
  TForm()
  {
    auto* layout = new QVBoxLayout(&Window);
    Panel = new QWidget(&Window);
    OtherPanel = new QWidget(&Window);
    Edit = new QLineEdit(Panel);
    layout->addWidget(Panel);
    layout->addWidget(OtherPanel);
    Window.resize(200, 120);
  }

  QWidget Window;
  QWidget* Panel;
  QWidget* OtherPanel;
  QLineEdit* Edit;
};

// Container is a function rather than a pointer because the table is built before any TForm
// exists; it picks the widget from the form the test has just made.
struct TFocusCase {
  const char* Name;
  std::function<void(TForm&)> Prepare;
  std::function<QWidget*(TForm&)> Container;
  bool Expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TFocusCase. A failure then prints the case's name instead of the raw bytes of the struct.
void PrintTo(const TFocusCase& c, std::ostream* out) { *out << c.Name; }

class CanFocusControlWithinTest : public testing::TestWithParam<TFocusCase> {};

TEST_P(CanFocusControlWithinTest, TheControlMustBeReachableAndFocusable)
{
  TForm form;
  // The window is shown before Prepare runs. In the other order, show() would undo the hide() of
  // the WindowNotShown case.
  form.Window.show();
  GetParam().Prepare(form);

  EXPECT_EQ(CanFocusControlWithin(GetParam().Container(form), form.Edit), GetParam().Expected);
}

QWidget* WindowOf(TForm& form) { return &form.Window; }

// The last argument turns Name into the test's suffix, so names must be unique and made of
// letters, digits or underscores. The false cases break one condition at a time, which tells which
// check failed.
INSTANTIATE_TEST_SUITE_P(
  Chains, CanFocusControlWithinTest,
  testing::Values(TFocusCase{"Reachable", [](TForm&) {}, WindowOf, true},
                  TFocusCase{"FromItsOwnPanel", [](TForm&) {}, [](TForm& f) -> QWidget* { return f.Panel; }, true},
                  TFocusCase{"ContainerIsTheControl", [](TForm&) {}, [](TForm& f) -> QWidget* { return f.Edit; }, true},
                  TFocusCase{"InsideAHiddenPanel", [](TForm& f) { f.Panel->hide(); }, WindowOf, false},
                  TFocusCase{"InsideADisabledPanel", [](TForm& f) { f.Panel->setEnabled(false); }, WindowOf, false},
                  TFocusCase{"ControlHidden", [](TForm& f) { f.Edit->hide(); }, WindowOf, false},
                  TFocusCase{"ControlDisabled", [](TForm& f) { f.Edit->setEnabled(false); }, WindowOf, false},
                  TFocusCase{"NotInTheContainer", [](TForm&) {}, [](TForm& f) -> QWidget* { return f.OtherPanel; },
                             false},
                  TFocusCase{"WindowNotShown", [](TForm& f) { f.Window.hide(); }, WindowOf, false},
                  TFocusCase{"NoContainer", [](TForm&) {}, [](TForm&) -> QWidget* { return nullptr; }, false}),
  [](const testing::TestParamInfo<TFocusCase>& info) { return std::string(info.param.Name); });

TEST(FormRoutinesTest, NoControlCannotTakeTheFocus)
{
  TForm form;
  form.Window.show();

  EXPECT_FALSE(CanFocusControlWithin(&form.Window, nullptr));
}

TEST(FormRoutinesTest, AChainIsVisibleOnlyWhenEveryParentIsShown)
{
  TForm form;
  EXPECT_FALSE(IsControlChainVisible(nullptr));
  // No widget was hidden explicitly, yet the edit is not visible until its window is shown.
  EXPECT_FALSE(IsControlChainVisible(form.Edit));

  form.Window.show();
  EXPECT_TRUE(IsControlChainVisible(form.Edit));

  form.Panel->hide();
  EXPECT_FALSE(IsControlChainVisible(form.Edit));
  // Hiding one panel breaks the chain of its own descendants and leaves its sibling visible.
  EXPECT_TRUE(IsControlChainVisible(form.OtherPanel));
}

TEST(FormRoutinesTest, APointIsInTheControlWithinItsRectangle)
{
  TForm form;
  form.Window.show();
  QWidget* control = form.Edit;
  // Taking the origin from the shown control keeps the test independent of where the window system
  // places the window.
  const QPoint origin = control->mapToGlobal(QPoint(0, 0));
  const QSize size = control->size();

  EXPECT_FALSE(IsPointInControl(nullptr, origin));
  EXPECT_TRUE(IsPointInControl(control, origin));
  // The right and bottom edges are exclusive: for a width of 100, x = 99 is inside and x = 100 is
  // outside.
  EXPECT_TRUE(IsPointInControl(control, origin + QPoint(size.width() - 1, size.height() - 1)));
  EXPECT_FALSE(IsPointInControl(control, origin + QPoint(size.width(), 0)));
  EXPECT_FALSE(IsPointInControl(control, origin - QPoint(1, 0)));
  EXPECT_FALSE(IsPointInControl(control, origin + QPoint(0, size.height())));
}

// Shift counts 1, Alt 2 and Control 4, so Control with Shift gives 4 + 1 = 5. Meta and the keypad
// flag add nothing, and do not disturb the bits beside them.
TEST(FormRoutinesTest, ModifierKeysAddUpTheirBits)
{
  const std::pair<Qt::KeyboardModifiers, int> cases[] = {
    {Qt::NoModifier, 0},
    {Qt::ShiftModifier, 1},
    {Qt::AltModifier, 2},
    {Qt::ControlModifier, 4},
    {Qt::ControlModifier | Qt::ShiftModifier, 5},
    {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, 7},
    {Qt::MetaModifier, 0},
    {Qt::KeypadModifier | Qt::ShiftModifier, 1},
  };
  for (const auto& [modifiers, bits] : cases)
    EXPECT_EQ(ModifierKeyBits(modifiers), bits) << modifiers.toInt();
}

TEST(FormRoutinesTest, TheBarGivesItsWidgetForAnAction)
{
  QToolBar bar;
  QAction* shown = bar.addAction(u"Shown"_s);
  QAction elsewhere(u"Elsewhere"_s);

  // qobject_cast gives null both for a missing widget and for one of another class, so the
  // assertion below covers both before the button is dereferenced.
  auto* button = qobject_cast<QToolButton*>(FindActionBarControl(&bar, shown));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->defaultAction(), shown);
  // An action that was never added to this bar has no widget there.
  EXPECT_EQ(FindActionBarControl(&bar, &elsewhere), nullptr);
  EXPECT_EQ(FindActionBarControl(nullptr, shown), nullptr);
  EXPECT_EQ(FindActionBarControl(&bar, nullptr), nullptr);
}

TEST(FormRoutinesTest, AToolBarOffersItsOverflowButton)
{
  QToolBar bar;
  // Twenty buttons cannot fit into a bar 60 pixels wide, which forces the tool bar to show its
  // overflow button once it is laid out.
  for (int i = 0; i < 20; ++i)
    bar.addAction(u"Action %1"_s.arg(i));
  bar.resize(60, 30);
  bar.show();
  QWidget plain;
  // The plain widget owns a tool button too, so a lookup that accepted just any QToolButton child
  // would fail the check on it below.
  new QToolButton(&plain);

  QWidget* overflow = FindToolScrollButton(&bar);
  ASSERT_NE(overflow, nullptr);
  EXPECT_EQ(overflow->parentWidget(), &bar);
  EXPECT_TRUE(overflow->isVisible());
  EXPECT_EQ(FindToolScrollButton(&plain), nullptr);
  EXPECT_EQ(FindToolScrollButton(nullptr), nullptr);
}

// A password edit as a form sets it up, with its reveal button and its timer.
class PasswordEditTest : public testing::Test {
protected:
  // A failed assertion here keeps the test body from running, so the tests can use FReveal and
  // FTimer without null checks.
  void SetUp() override
  {
    SetupPasswordEdit(&FEdit);
    ASSERT_EQ(FEdit.actions().size(), 1);
    FReveal = FEdit.actions().first();
    // The timer is recognised by its interval of 15000 ms. If that interval changes in the setup
    // code, FTimer stays null and every test of this fixture fails here.
    for (QTimer* timer : FEdit.findChildren<QTimer*>())
      if (timer->interval() == 15000)
        FTimer = timer;
    ASSERT_NE(FTimer, nullptr);
  }

  // sendEvent delivers the event before it returns and does not take ownership, so the event can
  // live on the stack and the effect can be checked at once. The edit needs neither focus nor a
  // shown window.
  void PressKey(Qt::Key key, const QString& text)
  {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&FEdit, &press);
  }

  bool Masked() const { return FEdit.echoMode() == QLineEdit::Password; }

  QLineEdit FEdit;
  QAction* FReveal = nullptr;
  QTimer* FTimer = nullptr;
};

TEST_F(PasswordEditTest, TheButtonAppearsOnceTheUserTypesIntoTheEmptyEdit)
{
  EXPECT_TRUE(Masked());
  EXPECT_FALSE(FReveal->isVisible());

  PressKey(Qt::Key_A, u"a"_s);

  EXPECT_TRUE(FReveal->isVisible());
  EXPECT_EQ(FEdit.text(), u"a"_s);
  EXPECT_TRUE(Masked());
}

TEST_F(PasswordEditTest, AFilledInPasswordCannotBeRevealed)
{
  // Text set by the program makes the edit non-empty before the first key, so the x typed at its
  // end must not bring up the reveal action.
  FEdit.setText(u"stored secret"_s);

  PressKey(Qt::Key_End, QString());
  PressKey(Qt::Key_X, u"x"_s);

  EXPECT_FALSE(FReveal->isVisible());
  EXPECT_TRUE(Masked());
}

TEST_F(PasswordEditTest, TheButtonTogglesAndTheTimerMasksAgain)
{
  PressKey(Qt::Key_A, u"a"_s);

  FReveal->trigger();
  EXPECT_FALSE(Masked());
  EXPECT_TRUE(FTimer->isActive());

  FReveal->trigger();
  EXPECT_TRUE(Masked());
  EXPECT_FALSE(FTimer->isActive());

  FReveal->trigger();
  // The third trigger has revealed the text again. A zero interval makes the timeout due on the
  // next pass of the event loop, sparing the test the 15 seconds; the loop below gives up after 10
  // seconds if masking never happens.
  FTimer->setInterval(0);
  FTimer->start();
  const QDeadlineTimer deadline(10000);
  while (!Masked() && !deadline.hasExpired())
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(Masked());
}

TEST_F(PasswordEditTest, TypingWhileRevealedRestartsTheTimer)
{
  PressKey(Qt::Key_A, u"a"_s);
  FReveal->trigger();
  // Stopping the timer by hand means that only the following key press can have made it active
  // again.
  FTimer->stop();

  PressKey(Qt::Key_B, u"b"_s);

  EXPECT_TRUE(FTimer->isActive());
  EXPECT_FALSE(Masked());
}

// Order 1 asks for ascending and 2 for descending; 0 and 3 remove the arrow. Section is the column
// expected to carry it afterwards, with -1 for none, in which case SortOrder is not compared.
struct TSortArrowCase {
  const char* Name;
  int StartColumn; // the arrow before, -1 for none
  int Column;
  int Order;
  int Section;
  Qt::SortOrder SortOrder;
};

void PrintTo(const TSortArrowCase& c, std::ostream* out) { *out << c.Name; }

class SortArrowTest : public testing::TestWithParam<TSortArrowCase> {};

TEST_P(SortArrowTest, TheHeaderShowsTheArrowAsked)
{
  const TSortArrowCase& c = GetParam();
  // Three columns make 0 to 2 the valid range, so the case with column 3 lies just beyond the end.
  QStandardItemModel model(2, 3);
  QTableView view;
  view.setModel(&model);
  QHeaderView* header = view.horizontalHeader();
  header->setSortIndicatorShown(true);
  // Starting from descending makes a change to ascending visible, and lets the cases that must
  // change nothing prove that the order survived as well.
  header->setSortIndicator(c.StartColumn, Qt::DescendingOrder);

  SetListViewSortArrow(header, c.Column, c.Order);

  EXPECT_EQ(header->sortIndicatorSection(), c.Section);
  if (c.Section >= 0) {
    EXPECT_EQ(header->sortIndicatorOrder(), c.SortOrder);
    EXPECT_TRUE(header->isSortIndicatorShown());
  }
}

// Removing the arrow applies only to the column that carries it: with the arrow on 0, order 0 for
// column 1 leaves section 0, while with the arrow on 1 it gives -1. Columns out of range also
// leave the arrow on 0.
INSTANTIATE_TEST_SUITE_P(
  Orders, SortArrowTest,
  testing::Values(TSortArrowCase{"Ascending", -1, 1, 1, 1, Qt::AscendingOrder},
                  TSortArrowCase{"Descending", -1, 2, 2, 2, Qt::DescendingOrder},
                  TSortArrowCase{"MovesFromAnotherColumn", 0, 2, 1, 2, Qt::AscendingOrder},
                  TSortArrowCase{"NoneClearsTheColumn", 1, 1, 0, -1, Qt::DescendingOrder},
                  TSortArrowCase{"AnyOtherOrderClearsIt", 1, 1, 3, -1, Qt::DescendingOrder},
                  TSortArrowCase{"NoneLeavesAnotherColumnAlone", 0, 1, 0, 0, Qt::DescendingOrder},
                  TSortArrowCase{"AColumnBeyondTheHeader", 0, 3, 1, 0, Qt::DescendingOrder},
                  TSortArrowCase{"ANegativeColumn", 0, -1, 1, 0, Qt::DescendingOrder}),
  [](const testing::TestParamInfo<TSortArrowCase>& info) { return std::string(info.param.Name); });

} // namespace
