// The drop-down button: its arrow area opens the menu instead of clicking, elsewhere it clicks.
#include "workspace/PngDropDownSpeedButton.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One button and one menu serve all the cases, each a press and a release at chosen x positions;
// exactly one of the two outcomes, a click or an open menu, must follow.
TEST(PngDropDownSpeedButton, TheArrowAreaOpensTheMenuAndTheRestClicks)
{
  TPngDropDownSpeedButton button;
  button.ShowDownArrow = true;
  button.SetCaption(u"Refresh"_s);
  EXPECT_EQ(button.text(), u"Refresh    "_s);
  button.resize(100, 24);
  QMenu menu;
  menu.addAction(u"Every minute"_s);
  button.PopupMenu = &menu;
  button.show();
  QSignalSpy clicks(&button, &QAbstractButton::clicked);
  // The arrow area's left edge scales with the DPI: at 96 it is 100 - 4 * 4 = 84, at 144 it is 100
  // - 4 * 6 = 76.
  const int arrow = 100 - 4 * int(std::lround(4 * button.logicalDpiX() / 96.0));

  struct TCase {
    int PressX;
    int ReleaseX;
    bool Clicks;
  };
  // The edge itself still clicks, and a press inside the area released left of it clicks too.
  for (const TCase& c :
       {TCase{arrow + 1, arrow + 1, false}, TCase{arrow, arrow, true}, TCase{arrow + 1, arrow - 10, true}}) {
    menu.hide();
    clicks.clear();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(c.PressX, 10));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(c.ReleaseX, 10));
    EXPECT_EQ(clicks.size(), c.Clicks ? 1 : 0) << c.PressX << " " << c.ReleaseX;
    EXPECT_EQ(menu.isVisible(), !c.Clicks) << c.PressX << " " << c.ReleaseX;
  }
}

TEST(PngDropDownSpeedButton, WithoutTheArrowTheCaptionStaysAsGiven)
{
  TPngDropDownSpeedButton button;
  button.SetCaption(u"Refresh"_s);
  EXPECT_EQ(button.text(), u"Refresh"_s);
}

} // namespace
