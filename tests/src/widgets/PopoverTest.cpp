/*
 * Checks popovers on three levels. The placement cases hand plain rectangles to PlacePopoverRects,
 * so their results can be worked out by hand without a window. The PopoverTest cases show a real
 * form with a button as target, hang a TTestPopover on it through its info and then move, hide,
 * minimize or deactivate what it depends on. The last two cases work on the hook manager alone and
 * check who is still called or listed once a listener or its control is gone.
 */
#include "src/widgets/WidgetsFixture.h"

#include "theme/ThemedControls.h"
#include "widgets/Popover.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// WantedDirection can differ from the direction the position asks for: poadNone means that no
// arrow is shown, and WantedArrow is then not compared.
struct PlacementCase {
  const char* Name;
  TPopoverPosition Position;
  QRect Target;
  TPopoverFallback Fallback;
  QRect WantedPopover;
  QRect WantedArrow;
  TPopoverArrowDirection WantedDirection;
};

// The area ends at x = 8 + 784 = 792, so a popover 31 wide can start at 761 at the most. Both
// cases that are pushed back from the right edge land there.
const QRect PlacementWorkArea(8, 8, 784, 584);

class PopoverPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PopoverPlacementTest, PlacesPopoverAndArrowBesideTheTarget)
{
  const PlacementCase& c = GetParam();
  const TPopoverArrowDirection direction = ArrowDirectionFor(c.Position);
  // The arrow lies flat, 16 by 8, above or below the target and is turned to 8 by 16 at its sides.
  // The popover overlaps the arrow by one pixel: in "Bottom" the arrow covers rows 320 to 327 and
  // the popover starts at 327.
  const TPopoverPlacement placement =
    PlacePopoverRects(c.Target, c.Position,
                      QRect(0, 0, direction == poadLeft || direction == poadRight ? 8 : 16,
                            direction == poadLeft || direction == poadRight ? 16 : 8),
                      QRect(0, 0, 31, 20), direction, PlacementWorkArea, c.Fallback, 1, 0);
  EXPECT_EQ(placement.Popover, c.WantedPopover);
  if (c.WantedDirection != poadNone)
    EXPECT_EQ(placement.Arrow, c.WantedArrow);
  EXPECT_EQ(placement.Direction, c.WantedDirection);
}

// In "StickToTargetKeepsArrow" centering gives 770 + (20 - 31) / 2 = 765, and sliding to 761 still
// leaves the arrow, 772 to 787, over the popover. In "StickToScreenEdgeDropsArrow" the arrow would
// span 787 to 802, beyond the popover's last column 791, so it goes. "NoCorrection" keeps both
// where centering puts them, partly outside the area.
INSTANTIATE_TEST_SUITE_P(Positions, PopoverPlacementTest,
                         testing::Values(
                           // 100 wide target, 31 wide popover: (100 - 31) / 2 truncates to 34.
                           PlacementCase{"Bottom", popoBottom, QRect(300, 300, 100, 20), pofbStickToTarget,
                                         QRect(334, 327, 31, 20), QRect(342, 320, 16, 8), poadTop},
                           PlacementCase{"Top", popoTop, QRect(300, 300, 100, 20), pofbStickToTarget,
                                         QRect(334, 273, 31, 20), QRect(342, 292, 16, 8), poadBottom},
                           PlacementCase{"Left", popoLeft, QRect(300, 300, 100, 20), pofbStickToTarget,
                                         QRect(262, 300, 31, 20), QRect(292, 302, 8, 16), poadRight},
                           PlacementCase{"Right", popoRight, QRect(300, 300, 100, 20), pofbStickToTarget,
                                         QRect(407, 300, 31, 20), QRect(400, 302, 8, 16), poadLeft},
                           PlacementCase{"Center", popoCenter, QRect(300, 300, 100, 20), pofbStickToTarget,
                                         QRect(334, 300, 31, 20), QRect(), poadNone},
                           // Past the right edge: slides left, but only until the arrow would leave its edge.
                           PlacementCase{"StickToTargetKeepsArrow", popoBottom, QRect(770, 300, 20, 20),
                                         pofbStickToTarget, QRect(761, 327, 31, 20), QRect(772, 320, 16, 8), poadTop},
                           // Fully inside the work area: the arrow no longer meets the popover's edge and goes.
                           PlacementCase{"StickToScreenEdgeDropsArrow", popoBottom, QRect(780, 300, 30, 20),
                                         pofbStickToScreenEdge, QRect(761, 327, 31, 20), QRect(), poadNone},
                           PlacementCase{"NoCorrection", popoBottom, QRect(780, 300, 30, 20), pofbNone,
                                         QRect(780, 327, 31, 20), QRect(787, 320, 16, 8), poadTop}),
                         [](const testing::TestParamInfo<PlacementCase>& info) {
                           return std::string(info.param.Name);
                         });

// A popover with an info of its own, as subclasses give one.
class TTestPopover : public TPopover {
public:
  explicit TTestPopover(QWidget* owner) : TPopover(owner)
  {
    FPanel = new QWidget(this);
    FLabel = new QLabel(QStringLiteral("Hint"), FPanel);
    FLabel->move(4, 4);
    FLabel->adjustSize();
    resize(160, 80);
    FPanel->setGeometry(1, 1, 158, 78);
  }
  TPopoverInfo* GetPopoverInfo() override { return &Info; }

  TPopoverInfo Info;
  QWidget* FPanel;
  QLabel* FLabel;
};

class PopoverTest : public WidgetsFixture {
protected:
  void SetUp() override
  {
    WidgetsFixture::SetUp();
    FForm = std::make_unique<QWidget>();
    FForm->resize(400, 300);
    FTarget = new QPushButton(QStringLiteral("Target"), FForm.get());
    FTarget->setGeometry(100, 100, 100, 30);
    // A fatal failure in SetUp keeps gtest from running the test body, so no test works with a
    // form that did not become active.
    ASSERT_TRUE(ShowActive(*FForm));
  }
  void TearDown() override
  {
    FForm.reset();
    WidgetsFixture::TearDown();
  }

  TTestPopover* MakePopover(TPopoverPosition position)
  {
    auto* popover = new TTestPopover(FForm.get());
    popover->Info.SetTargetInfo(position, FTarget, nullptr);
    popover->PrepareShow();
    return popover;
  }

  // A popover's geometry is in screen coordinates, the target's in those of its form, so the
  // target is mapped before the two are compared.
  static QRect Global(QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

  std::unique_ptr<QWidget> FForm;
  QPushButton* FTarget = nullptr;
};

TEST_F(PopoverTest, FollowsItsTargetAndHidesWithIt)
{
  TTestPopover* popover = MakePopover(popoBottom);
  popover->Popup();
  ASSERT_TRUE(popover->isVisible());
  ASSERT_TRUE(popover->Arrow()->isVisible());
  const QRect target = Global(FTarget);
  // The popover is wider than its target, so (100 - 160) / 2 = -30 puts it 30 to the left; the
  // same 30 is expected after the move.
  EXPECT_EQ(popover->geometry().left(), target.left() + (100 - 160) / 2);
  EXPECT_EQ(popover->Arrow()->geometry().top(), target.top() + target.height());
  EXPECT_EQ(popover->geometry().top(), popover->Arrow()->geometry().bottom());

  FTarget->move(150, 120);
  EXPECT_TRUE(WaitUntil([&] { return popover->geometry().left() == Global(FTarget).left() - 30; }));

  FTarget->hide();
  EXPECT_FALSE(popover->isVisible());
  EXPECT_FALSE(popover->Arrow()->isVisible());
  // Hiding with the target does not close the popover, which is why it comes back without another
  // Popup.
  FTarget->show();
  EXPECT_TRUE(popover->isVisible());
}

TEST_F(PopoverTest, OwnerDeactivationHidesUnlessItWantsFocus)
{
  TTestPopover* plain = MakePopover(popoBottom);
  TTestPopover* focused = MakePopover(popoTop);
  focused->SetWantFocus(true);
  plain->Popup();
  focused->Popup();
  ASSERT_TRUE(plain->isVisible() && focused->isVisible());
  FForm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
  // The event is sent by hand, so no second window has to take the activation, and sendEvent
  // returns after it is handled, so the result can be checked at once.
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(FForm.get(), &deactivate);
  EXPECT_FALSE(plain->isVisible());
  EXPECT_TRUE(focused->isVisible());
}

TEST_F(PopoverTest, MinimizedOwnerHidesAndRestoringShowsAfterADelay)
{
  TTestPopover* popover = MakePopover(popoBottom);
  popover->Popup();
  FForm->setWindowState(Qt::WindowMinimized);
  EXPECT_TRUE(WaitUntil([&] { return !popover->isVisible(); }));
  FForm->setWindowState(Qt::WindowNoState);
  FForm->activateWindow();
  EXPECT_TRUE(WaitUntil([&] { return popover->isVisible(); }));
}

TEST_F(PopoverTest, ClosedPopoverStaysClosedWhenItsDelayRunsOut)
{
  TTestPopover* popover = MakePopover(popoBottom);
  popover->PopupWithDelay(50);
  // Closing falls within the 50 ms; waiting 150 ms gives the delay time to run out, which must not
  // bring the popover up.
  popover->close();
  QTest::qWait(150);
  EXPECT_FALSE(popover->isVisible());
  EXPECT_TRUE(popover->Closed());
}

TEST_F(PopoverTest, TargetOutOfViewFallsBack)
{
  TTestPopover* hidden = MakePopover(popoBottom);
  FTarget->hide();
  hidden->Popup();
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_FALSE(hidden->Closed());

  auto orphan = std::make_unique<TTestPopover>(nullptr);
  // Without a popup parent there is no form to center on, so the fallback ends in closing the
  // popover.
  orphan->SetPopupParent(nullptr);
  orphan->Info.SetTargetInfo(popoBottom, FTarget, nullptr);
  orphan->Info.FallbackIfTargetOutOfView = pofbShowFormCenter;
  orphan->Popup();
  EXPECT_TRUE(orphan->Closed());
  EXPECT_FALSE(orphan->isVisible());
}

TEST_F(PopoverTest, CenterNeverShowsAnArrow)
{
  TTestPopover* popover = MakePopover(popoCenter);
  popover->Popup();
  EXPECT_TRUE(popover->isVisible());
  EXPECT_FALSE(popover->Arrow()->isVisible());
  EXPECT_EQ(popover->geometry().center().x(), Global(FTarget).center().x());
}

TEST_F(PopoverTest, OnlyEmptyPanelAreasStartADrag)
{
  auto* popover = new TTestPopover(FForm.get());
  popover->SetWantMove(true);
  auto* tree = new QTreeWidget(popover->FPanel);
  tree->setHeaderHidden(true);
  tree->setGeometry(60, 2, 90, 74);
  tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("Node")}));
  popover->Info.SetTargetInfo(popoBottom, FTarget, nullptr);
  popover->PrepareShow();
  popover->Popup();

  EXPECT_FALSE(popover->DragHitAt(popover->FPanel, popover->FLabel->geometry().center()).IsDrag());
  // This point lies left of the tree, which starts at x = 60, and below the label.
  EXPECT_TRUE(popover->DragHitAt(popover->FPanel, QPoint(40, 30)).Move);
  const QRect node = tree->visualItemRect(tree->topLevelItem(0));
  EXPECT_FALSE(popover->DragHitAt(tree->viewport(), node.center()).Move);
  // The tree has a single node at its top, so a point 3 pixels above the bottom of the viewport is
  // empty.
  EXPECT_TRUE(popover->DragHitAt(tree->viewport(), QPoint(5, tree->viewport()->height() - 3)).Move);
}

TEST(PopoverHookChainTest, ListenerRemovedDuringDispatchIsNotCalled)
{
  QWidget control;
  QObject first, second;
  int secondCalls = 0;
  WndProcHookManager().RegisterHook(&control, {&first, [&](QWidget*, QEvent* event) {
                                                 if (event->type() == QEvent::Resize)
                                                   WndProcHookManager().UnregisterHook(&control, &second);
                                               }});
  // Order matters: the second listener is registered after the first, which removes it while the
  // event is still on its way through the chain.
  WndProcHookManager().RegisterHook(&control, {&second, [&](QWidget*, QEvent* event) {
                                                 if (event->type() == QEvent::Resize)
                                                   ++secondCalls;
                                               }});
  QResizeEvent resize(QSize(10, 10), QSize(5, 5));
  QApplication::sendEvent(&control, &resize);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(WndProcHookManager().Chain(&control)->ListenerCount(), 1);
}

TEST(PopoverHookChainTest, ChainGoesWithItsControlAndListenersWithTheirObjects)
{
  auto control = std::make_unique<QWidget>();
  QWidget* raw = control.get();
  {
    // The listener ends before its control here, so the chain must lose the entry by itself and
    // stay, empty.
    QObject listener;
    WndProcHookManager().RegisterHook(raw, {&listener, [](QWidget*, QEvent*) {}});
    ASSERT_EQ(WndProcHookManager().Chain(raw)->ListenerCount(), 1);
  }
  EXPECT_EQ(WndProcHookManager().Chain(raw)->ListenerCount(), 0);
  control.reset();
  EXPECT_EQ(WndProcHookManager().Chain(raw), nullptr);
}

} // namespace
