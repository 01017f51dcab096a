// The overlay panel: the tinted picture of what lies beneath it, the untinted holes of plain
// controls and rectangles, and which mouse input passes through to what lies beneath.
#include "theme/OverlayPanel.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// A 300 × 200 parent painted green, with a 40 × 40 button-like child at (100, 80), and the
// overlay over all of it.
class OverlayPanelTest : public testing::Test {
protected:
  // Qt stacks a new sibling on top, so creating the child before the overlay leaves the overlay
  // above it. Both belong to the parent, whose destruction deletes them.
  void SetUp() override
  {
    parent.resize(300, 200);
    QPalette green = parent.palette();
    green.setColor(QPalette::Window, Qt::green);
    parent.setPalette(green);
    parent.setAutoFillBackground(true);
    child = new QWidget(&parent);
    child->setGeometry(100, 80, 40, 40);
    overlay = new TOverlayPanel(&parent);
    overlay->setGeometry(0, 0, 300, 200);
    overlay->SetColor(Qt::red);
    parent.show();
  }

  // The result of grab() is dropped: it is called only because it paints the overlay at once, so
  // that the cache can be read straight afterwards. The overlay sits at the parent's origin, so x
  // and y are the same in both.
  QColor CachePixel(int x, int y)
  {
    overlay->grab();
    return overlay->PaintCache().pixelColor(x, y);
  }

  QWidget parent;
  QWidget* child = nullptr;
  TOverlayPanel* overlay = nullptr;
};

TEST_F(OverlayPanelTest, StartsTranslucentAndTakesAllInput)
{
  EXPECT_EQ(overlay->Alpha(), 127);
  EXPECT_FALSE(overlay->IsOpaque());
  EXPECT_EQ(overlay->MouseMode, omNone);
  EXPECT_FALSE(overlay->PassesThrough(parent.mapToGlobal(QPoint(10, 10))));
}

TEST_F(OverlayPanelTest, AlphaZeroShowsTheBackgroundUntouched)
{
  overlay->SetAlpha(0);
  EXPECT_EQ(CachePixel(10, 10), QColor(Qt::green));
}

TEST_F(OverlayPanelTest, TranslucentTintBlendsOverTheBackground)
{
  const QColor blended = CachePixel(10, 10);
  // Red over green at alpha 127: red is 255 × 127 / 255 = 127 and green 255 × 128 / 255 = 128. The
  // tolerance of 2 allows for rounding.
  EXPECT_NEAR(blended.red(), 127, 2);
  EXPECT_NEAR(blended.green(), 128, 2);
  EXPECT_EQ(blended.blue(), 0);
}

TEST_F(OverlayPanelTest, PlainControlsAndRectanglesStayUntinted)
{
  QPalette blue = child->palette();
  blue.setColor(QPalette::Window, Qt::blue);
  child->setPalette(blue);
  // A child widget does not fill its own background by default; without this the parent's green
  // would show and the hole could not be told from its margin.
  child->setAutoFillBackground(true);
  overlay->AddPlainControl(child);
  overlay->AddPlainRect(QRect(200, 20, 30, 30));
  EXPECT_EQ(CachePixel(110, 90), QColor(Qt::blue));
  // The control begins at x = 100, so its margin begins at 92: 95 lies inside it, while 90 below
  // is already tinted.
  EXPECT_EQ(CachePixel(95, 90), QColor(Qt::green)) << "a clear margin of 8 around the control";
  EXPECT_NE(CachePixel(90, 90), QColor(Qt::green));
  EXPECT_EQ(CachePixel(210, 30), QColor(Qt::green));
  EXPECT_NE(CachePixel(195, 30), QColor(Qt::green)) << "rectangles are not inflated";

  // The control stays on the plain list; only its visibility changes.
  child->hide();
  overlay->Invalidate();
  EXPECT_NE(CachePixel(110, 90), QColor(Qt::blue)) << "a hidden control gets no hole";
}

TEST_F(OverlayPanelTest, OpaqueIsAnOrdinaryPanel)
{
  overlay->SetAlpha(255);
  // Read from the grabbed picture, not through CachePixel, because the cache stays null at full
  // alpha.
  const QImage picture = overlay->grab().toImage();
  EXPECT_EQ(picture.pixelColor(10, 10), QColor(Qt::red));
  EXPECT_TRUE(overlay->PaintCache().isNull()) << "no capture ever runs";
}

TEST_F(OverlayPanelTest, PlainListsCountOccurrences)
{
  overlay->AddPlainControl(child);
  overlay->AddPlainControl(child);
  // A null entry must not disturb the counting of the child's two occurrences.
  overlay->AddPlainControl(nullptr);
  overlay->MouseMode = omPlainControl;
  const QPoint inChild = child->mapToGlobal(QPoint(5, 5));
  overlay->RemovePlainControl(child);
  EXPECT_TRUE(overlay->PassesThrough(inChild)) << "one removal takes one occurrence";
  overlay->RemovePlainControl(child);
  EXPECT_FALSE(overlay->PassesThrough(inChild));

  overlay->MouseMode = omPlainRect;
  overlay->AddPlainRect(QRect(10, 10, 20, 20));
  // One pixel taller than the rectangle added, so it matches nothing: removal needs an equal
  // rectangle, not an overlapping one.
  overlay->RemovePlainRect(QRect(10, 10, 20, 21));
  EXPECT_TRUE(overlay->PassesThrough(overlay->mapToGlobal(QPoint(15, 15))));
  overlay->ClearPlainRects();
  EXPECT_FALSE(overlay->PassesThrough(overlay->mapToGlobal(QPoint(15, 15))));
}

struct TPassCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // or underscores.
  const char* name;
  TOverlayMouseMode mode;
  QPoint point; // in the parent
  bool passes;
};

class OverlayPassThrough : public OverlayPanelTest, public testing::WithParamInterface<TPassCase> {};

TEST_P(OverlayPassThrough, FollowsTheMouseMode)
{
  // A control and a rectangle are registered in every case, so that the mode and the point alone
  // decide the result.
  overlay->AddPlainControl(child);
  overlay->AddPlainRect(QRect(200, 20, 30, 30));
  overlay->MouseMode = GetParam().mode;
  EXPECT_EQ(overlay->PassesThrough(parent.mapToGlobal(GetParam().point)), GetParam().passes);
}

// The child covers (110, 90) and the rectangle (210, 30), while (10, 10) is in neither. The point
// (95, 90) lies in the control's untinted margin, which lets no input through: the hole drawn is
// larger than the one for the mouse.
INSTANTIATE_TEST_SUITE_P(Table, OverlayPassThrough,
                         testing::Values(TPassCase{"NoneOverControl", omNone, {110, 90}, false},
                                         TPassCase{"ControlOverControl", omPlainControl, {110, 90}, true},
                                         TPassCase{"ControlInMargin", omPlainControl, {95, 90}, false},
                                         TPassCase{"ControlOverRect", omPlainControl, {210, 30}, false},
                                         TPassCase{"RectOverRect", omPlainRect, {210, 30}, true},
                                         TPassCase{"RectOverControl", omPlainRect, {110, 90}, false},
                                         TPassCase{"AllOverControl", omPlainAll, {110, 90}, true},
                                         TPassCase{"AllOverRect", omPlainAll, {210, 30}, true},
                                         TPassCase{"AllElsewhere", omPlainAll, {10, 10}, false},
                                         TPassCase{"FullAnywhere", omFull, {10, 10}, true}),
                         [](const testing::TestParamInfo<TPassCase>& info) { return std::string(info.param.name); });

TEST_F(OverlayPanelTest, AClickPassingThroughReachesTheControlBeneath)
{
  struct TRecorder : QWidget {
    using QWidget::QWidget;
    int presses = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
  };
  auto* target = new TRecorder(&parent);
  target->setGeometry(20, 20, 30, 30);
  target->show();
  // The target was created after the overlay and so lies above it until this call.
  overlay->raise();
  overlay->AddPlainControl(target);
  overlay->MouseMode = omPlainControl;
  const QPoint inside(25, 25);
  QMouseEvent press(QEvent::MouseButtonPress, inside, overlay->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // sendEvent delivers to the overlay directly, without Qt's search for the widget under the
  // mouse, so the target's count can rise only if the overlay hands the press on.
  QApplication::sendEvent(overlay, &press);
  EXPECT_EQ(target->presses, 1);
  overlay->MouseMode = omNone;
  QApplication::sendEvent(overlay, &press);
  // Still 1: with omNone the same press stays with the overlay.
  EXPECT_EQ(target->presses, 1);
}

} // namespace
