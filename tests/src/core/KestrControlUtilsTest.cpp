// Finding the shown control under a screen point, and filling image controls.
#include "core/KestrControlUtils.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A shown window with two overlapping buttons, a check box beside them and a hidden button.
class ControlsUnderPoint : public testing::Test {
protected:
  // The first button covers x 0 to 99 and the second 50 to 149, so they share 50 to 99. The first
  // is created earlier and comes first among the children, but the second is stacked above it. The
  // explicit hide() keeps the last button hidden when the window is shown.
  void SetUp() override
  {
    Window = std::make_unique<QWidget>();
    Window->setGeometry(100, 100, 300, 200);
    Panel = new QWidget(Window.get());
    Panel->setGeometry(10, 10, 280, 180);
    First = new QPushButton(Panel);
    First->setGeometry(0, 0, 100, 30);
    Second = new QPushButton(Panel);
    Second->setGeometry(50, 0, 100, 30);
    Check = new QCheckBox(Panel);
    Check->setGeometry(0, 50, 100, 30);
    Hidden = new QPushButton(Panel);
    Hidden->setGeometry(0, 100, 100, 30);
    Hidden->hide();
    Window->show();
  }

  QPoint ScreenPoint(const QWidget* control, QPoint local) const { return control->mapToGlobal(local); }

  // The window owns the panel and, through it, the buttons; the raw pointers below are valid only
  // as long as it lives.
  std::unique_ptr<QWidget> Window;
  QWidget* Panel = nullptr;
  QPushButton* First = nullptr;
  QPushButton* Second = nullptr;
  QCheckBox* Check = nullptr;
  QPushButton* Hidden = nullptr;
};

TEST_F(ControlsUnderPoint, ReallyVisibleNeedsEveryParentShown)
{
  EXPECT_TRUE(IsControlReallyVisible(First));
  EXPECT_FALSE(IsControlReallyVisible(Hidden));
  EXPECT_FALSE(IsControlReallyVisible(nullptr));
  Panel->hide();
  EXPECT_FALSE(IsControlReallyVisible(First));
  // The panel is shown again so that the next check depends on the hidden window alone.
  Panel->show();
  Window->hide();
  EXPECT_FALSE(IsControlReallyVisible(First));
}

TEST_F(ControlsUnderPoint, ContainsScreenPointWithinTheClientRectangle)
{
  EXPECT_TRUE(ControlContainsScreenPoint(First, ScreenPoint(First, QPoint(0, 0))));
  // The button is 100 by 30, so (99, 29) is its last pixel and x = 100 is already outside.
  EXPECT_TRUE(ControlContainsScreenPoint(First, ScreenPoint(First, QPoint(99, 29))));
  EXPECT_FALSE(ControlContainsScreenPoint(First, ScreenPoint(First, QPoint(100, 10))));
  EXPECT_FALSE(ControlContainsScreenPoint(First, ScreenPoint(First, QPoint(10, -1))));
  // The point lies within the button's rectangle; being hidden is what rules it out.
  EXPECT_FALSE(ControlContainsScreenPoint(Hidden, ScreenPoint(Hidden, QPoint(5, 5))));
}

TEST_F(ControlsUnderPoint, FindVisibleChildAtTakesTheFirstShownChildOfTheClass)
{
  const QPoint overlap = ScreenPoint(Panel, QPoint(60, 10));
  // Both buttons contain x = 60, and the one earlier in the child list wins, not the one drawn on
  // top.
  EXPECT_EQ(FindVisibleChildAt(Panel, QPushButton::staticMetaObject, overlap), First);
  // At x = 120 the first button has ended, so the search goes on to the second.
  EXPECT_EQ(FindVisibleChildAt(Panel, QPushButton::staticMetaObject, ScreenPoint(Panel, QPoint(120, 10))), Second);
  // A base class finds its descendants; another class does not.
  const QPoint onCheck = ScreenPoint(Panel, QPoint(10, 60));
  EXPECT_EQ(FindVisibleChildAt(Panel, QAbstractButton::staticMetaObject, onCheck), Check);
  EXPECT_EQ(FindVisibleChildAt(Panel, QPushButton::staticMetaObject, onCheck), nullptr);
  EXPECT_EQ(FindVisibleChildAt(Panel, QPushButton::staticMetaObject, ScreenPoint(Panel, QPoint(10, 110))), nullptr);
  // Only direct children count.
  EXPECT_EQ(FindVisibleChildAt(Window.get(), QPushButton::staticMetaObject, overlap), nullptr);
  // The same screen point, searched from the window, stops at the panel and does not descend to
  // the button inside it.
  EXPECT_EQ(FindVisibleChildAt(Window.get(), QWidget::staticMetaObject, overlap), Panel);
  EXPECT_EQ(FindVisibleChildAt(nullptr, QWidget::staticMetaObject, overlap), nullptr);
}

TEST(KestrControlUtils, AssignPngToImageScaledFitsTheControlAndKeepsAlpha)
{
  QLabel image;
  // Both sides grow by the same factor, 4 to 20 and 2 to 10, so this case does not show what
  // happens when the proportions differ.
  image.resize(20, 10);
  QImage png(4, 2, QImage::Format_ARGB32);
  png.fill(QColor(0, 0, 255, 128));
  AssignPngToImageScaled(&image, png);
  const QImage shown = image.pixmap().toImage();
  EXPECT_EQ(shown.size(), QSize(20, 10));
  EXPECT_TRUE(shown.hasAlphaChannel());
  // A pixmap may hold premultiplied colour, where blue 255 at alpha 128 is stored as 128;
  // pixelColor undoes that, so 255 is expected again.
  EXPECT_EQ(shown.pixelColor(10, 5).alpha(), 128);
  EXPECT_EQ(shown.pixelColor(10, 5).blue(), 255);
}

} // namespace
