// The base form's UI bookmark, row layout and keyboard-shortcut overlay.
#include "forms/BaseForm.h"
#include "forms/ShortCutOverlay.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A form with one control of each sort that matters to a bookmark: a direct child, a nested child,
// one already disabled, and an action. The parents own them all, so nothing is deleted by hand.
struct TBookmarkForm : TBaseForm {
  TBookmarkForm()
  {
    resize(300, 200);
    Edit = new QLineEdit(this);
    Panel = new QWidget(this);
    Nested = new QPushButton(Panel);
    AlreadyOff = new QCheckBox(Panel);
    // Disabled in its own right before any bookmark is taken, so restoring must not switch it on.
    AlreadyOff->setEnabled(false);
    Action = new QAction(this);
  }
  QLineEdit* Edit;
  QWidget* Panel;
  QPushButton* Nested;
  QCheckBox* AlreadyOff;
  QAction* Action;
};

TEST(BaseForm, EnableUIGivesBackWhatDisableUITook)
{
  TBookmarkForm form;
  form.show();
  QApplication::setActiveWindow(&form);
  // Keyboard focus is only given within an active window, so the focus checks below depend on
  // this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.Edit->setFocus();

  TEnableDisableBookmark bookmark;
  form.DisableUI(bookmark);
  // The casts give the braced list a single element type; without them the mixed pointer types
  // would not compile.
  for (QWidget* control : {static_cast<QWidget*>(form.Edit), form.Panel, static_cast<QWidget*>(form.Nested)})
    EXPECT_FALSE(control->isEnabled());
  EXPECT_FALSE(form.Action->isEnabled());
  // With the other controls off, the trap stays enabled and visible to hold the focus.
  EXPECT_TRUE(form.FocusTrap()->isVisible());
  EXPECT_TRUE(form.FocusTrap()->isEnabled());
  EXPECT_EQ(bookmark.FocusedControl(), form.Edit);

  form.EnableUI(bookmark);
  EXPECT_TRUE(form.Edit->isEnabled());
  EXPECT_TRUE(form.Nested->isEnabled());
  EXPECT_TRUE(form.Action->isEnabled());
  EXPECT_FALSE(form.AlreadyOff->isEnabled()) << "a control disabled before stays disabled";
  EXPECT_FALSE(form.FocusTrap()->isVisible());
  EXPECT_TRUE(form.Edit->hasFocus());
  // Restoring empties the bookmark as well, so no stale control pointers remain in it.
  EXPECT_TRUE(bookmark.ControlsDict().isEmpty());
  EXPECT_TRUE(bookmark.ActionsDict().isEmpty());
}

TEST(BaseForm, BookmarksNestWhenRestoredInReverseOrder)
{
  TBookmarkForm form;
  TEnableDisableBookmark outer, inner;
  form.DisableUI(outer);
  // Created after the outer bookmark was taken, so only the inner one knows it, and knows it as
  // enabled.
  auto* late = new QPushButton(&form);
  form.DisableUI(inner);
  EXPECT_FALSE(late->isEnabled());
  // The default of true makes a missing entry fail as well as a wrong one.
  EXPECT_FALSE(inner.ControlsDict().value(form.Edit, true)) << "the inner bookmark records them disabled";
  // The inner bookmark puts Edit back to disabled, as it found it. Restoring the outer one first
  // would enable Edit, only for the inner one to disable it again.
  form.EnableUI(inner);
  EXPECT_FALSE(form.Edit->isEnabled());
  EXPECT_TRUE(late->isEnabled()) << "the late control is the inner bookmark's";
  form.EnableUI(outer);
  EXPECT_TRUE(form.Edit->isEnabled());
  EXPECT_TRUE(form.Nested->isEnabled());

  // A second DisableUI with one bookmark keeps the first recorded states.
  TEnableDisableBookmark same;
  form.DisableUI(same);
  // If this call recorded anew, Edit would be noted as disabled and EnableUI would leave it off.
  form.DisableUI(same);
  form.EnableUI(same);
  EXPECT_TRUE(form.Edit->isEnabled());
  // The same round trip without a bookmark passed in by the caller.
  form.DisableUIOwn();
  EXPECT_FALSE(form.Edit->isEnabled());
  form.EnableUIOwn();
  EXPECT_TRUE(form.Edit->isEnabled());
}

// One row to lay out: the heights of its controls and whether the first is visible, then the
// expected growth of the running top and the y of each control.
struct TFormRowCase {
  const char* Label;
  QList<int> Heights; // empty: no controls
  bool FirstVisible;
  int ExpectedRowHeight;
  QList<int> ExpectedTops;
};

// A row is at least 28 high. A 20-pixel control leaves 8 over and so moves from 100 to 104. A
// 30-pixel one keeps 4 above and below, giving 38. Beside it the short control also stays at 104
// rather than being centred in the taller row.
TEST(BaseForm, LayoutRowCentresControlsInARowOf28)
{
  const QList<TFormRowCase> cases{
    {"no controls", {}, true, 0, {}},
    {"invisible first control", {20}, false, 0, {100}},
    {"a 20-pixel control", {20}, true, 28, {104}},
    {"a 30-pixel control", {30}, true, 38, {104}},
    {"a short and a tall control", {20, 30}, true, 38, {104, 104}},
  };
  for (const TFormRowCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TBaseForm form;
    if (form.GetScaledValue(28) != 28)
      GTEST_SKIP() << "the row sizes are those of 96 pixels per inch";
    // A child on the stack works because it is declared after the form: it is destroyed first and
    // leaves its parent, which therefore does not delete it.
    QWidget container(&form);
    // The height of 5 matches no row, so it shows when LayoutRow leaves the container alone.
    container.resize(10, 5);
    QList<QWidget*> controls;
    for (int height : c.Heights) {
      auto* control = new QWidget(&container);
      control->setGeometry(0, 100, 10, height);
      controls.append(control);
    }
    // The form is never shown, so isVisible() is false for each control. What counts as visible in
    // a row must be that the control was not explicitly hidden.
    if (!c.FirstVisible)
      controls.first()->hide();
    int top = 100;
    // The top goes in as the start of the row and comes back as the start of the next, for example
    // 100 and then 128.
    form.LayoutRow(top, controls, &container);
    EXPECT_EQ(top, 100 + c.ExpectedRowHeight);
    // The container is stretched down to the new top; a row without height leaves it at 5.
    EXPECT_EQ(container.height(), c.ExpectedRowHeight ? top : 5);
    for (qsizetype i = 0; i < c.ExpectedTops.size(); ++i)
      EXPECT_EQ(controls[i]->y(), c.ExpectedTops[i]) << i;
  }
}

// A form with a sheet of three sections.
struct TSheetForm : TBaseForm {
  bool Offers = true;
  bool ShouldShowShortCutOverlay() override { return Offers; }
  QString GetShortCutSheetTitle() override { return QStringLiteral("Keyboard Shortcuts"); }
  int GetShortCutSectionCount() override { return 3; }
  QString GetShortCutSectionTitle(int section) override { return QStringLiteral("Section %1").arg(section); }
  // Sections 0, 1 and 2 have one, two and three items, so "Action 2.2" is the very last.
  int GetShortCutItemCount(int section) override { return section + 1; }
  QString GetShortCutItemKey(int section, int item) override
  {
    return QStringLiteral("Action %1.%2").arg(section).arg(item);
  }
  QString GetShortCutItemValue(int, int item) override { return QStringLiteral("Ctrl+%1").arg(item); }
};

// Escape closes a form that is a window of its own, but a form placed inside another (a designer
// in a tab) stays where it is.
TEST(BaseForm, EscapeClosesAWindowButLeavesAFormInsideAnother)
{
  QWidget host;
  host.resize(400, 300);
  auto* inside = new TBaseForm(&host);
  // A dialog is a window by default even with a parent; this flag turns it into an ordinary child,
  // shown along with the host.
  inside->setWindowFlags(Qt::Widget);
  auto* edit = new QLineEdit(inside);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  ASSERT_TRUE(inside->isVisible());
  // Sent to the edit, which does not use Escape, so the key travels up to the form as it would for
  // a user.
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_TRUE(inside->isVisible()) << "the form inside the host was hidden";

  TBaseForm window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  // Closing by Escape counts as a rejection, not merely as hiding the window.
  EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST(BaseForm, CtrlShiftSlashShowsTheOverlayOnlyWhereOffered)
{
  for (const bool offers : {false, true}) {
    SCOPED_TRACE(offers ? "offered" : "not offered");
    TSheetForm form;
    form.Offers = offers;
    form.resize(800, 600);
    auto* edit = new QLineEdit(&form);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    QTest::keyClick(&form, Qt::Key_Slash, Qt::ControlModifier | Qt::ShiftModifier);
    // The overlay is created on demand: where the form does not offer it, the shortcut leaves the
    // pointer null.
    ASSERT_EQ(form.ShortCutOverlay() != nullptr, offers);
    if (!offers)
      continue;
    TShortCutOverlay* overlay = form.ShortCutOverlay();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), form.rect());
    // The card's position is relative to the overlay. A card 300 wide in an overlay of 800 would
    // sit at x = 250. Kept as a lambda because it is checked again after the resize.
    const auto expectCentred = [overlay] {
      const QRect card = overlay->Card()->geometry();
      EXPECT_EQ(card.x(), (overlay->width() - card.width()) / 2);
      EXPECT_EQ(card.y(), (overlay->height() - card.height()) / 2);
    };
    expectCentred();

    QStringList texts;
    // findChildren also searches nested widgets, so labels deep inside the card are found.
    for (const QLabel* label : overlay->findChildren<QLabel*>())
      texts << label->text();
    // "Action 2.2" and "Ctrl+2" occur only in the last row of the last section, so finding them
    // shows that the sheet was filled to its end.
    for (const char* text : {"Keyboard Shortcuts", "Section 0", "Section 1", "Section 2", "Action 2.2", "Ctrl+2"})
      EXPECT_TRUE(texts.contains(QString::fromLatin1(text))) << text;

    // Tab must neither close the overlay nor move on to the form behind it, while Escape and
    // Return both close it.
    QTest::keyClick(overlay, Qt::Key_Tab);
    EXPECT_TRUE(overlay->isVisible());
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(edit->hasFocus()) << "the focus goes back";

    // The pointer from the first showing is used again: closing only hides the overlay, and the
    // form keeps it.
    form.ShowShortCutOverlay();
    form.resize(900, 700);
    EXPECT_EQ(overlay->geometry(), form.rect()) << "the overlay keeps covering the form";
    expectCentred();
    QTest::keyClick(overlay, Qt::Key_Return);
    EXPECT_FALSE(overlay->isVisible());
  }
}

// No control carries a what's-this text: a right click on the free part of a form's menu bar, or on
// a control without a menu of its own, opens no menu (Qt's dialog offered "What's This?" on the
// menu bar, which explained nothing).
TEST(BaseForm, ARightClickOnTheMenuBarOrAControlWithoutAMenuOpensNone)
{
  TBaseForm form;
  form.resize(300, 200);
  auto* bar = new QMenuBar(&form);
  bar->addMenu(QStringLiteral("&File"));
  bar->setGeometry(0, 0, 300, 24);
  auto* label = new QLabel(QStringLiteral("Sales"), &form);
  label->setGeometry(20, 40, 120, 30);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // A menu would run a loop of its own: this timer notes and closes it.
  QStringList offered;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&offered] {
    // Sending the event would not return while a menu runs its loop, but the timer still fires
    // inside that loop. It records the entries before closing, so a failure can name them.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (const QAction* action : menu->actions())
        offered << action->text();
      menu->close();
    }
  });
  closer.start(10);
  for (QWidget* target : {static_cast<QWidget*>(bar), static_cast<QWidget*>(label)}) {
    // Far to the right of the only menu, "File", and so on the empty part of the bar.
    const QPoint at = target == bar ? QPoint(280, 12) : label->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    // sendEvent delivers the event at once, so any menu run from its handler has been noted before
    // the check below.
    QApplication::sendEvent(target, &event);
  }
  EXPECT_TRUE(offered.isEmpty()) << offered.join(u", ").toStdString();
}

} // namespace
