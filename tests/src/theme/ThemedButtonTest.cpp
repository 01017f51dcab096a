// The push button: frame and face colours by state, drawn by the program's style while dark only.
#include "theme/ThemedButton.h"

#include "ThemeFixture.h"
#include "theme/ThemePalette.h"

#include <QMenu>

#include <functional>
#include <ostream>
#include <string>

namespace {

// One row of the state table. Set brings a fresh button into the state under test, and Frame and
// Face are the dark colours expected for it, checked against the button's colour roles and against
// the painted pixels.
struct TButtonCase {
  std::string Name;
  std::function<void(TButton&)> Set;
  TColor Frame;
  TColor Face;
};

// Names the case in test listings instead of printing its bytes.
void PrintTo(const TButtonCase& c, std::ostream* out) { *out << c.Name; }

class ThemedButtonState : public ThemeFixture, public testing::WithParamInterface<TButtonCase> {};

// The roles are compared before the pixels, so a failure tells a wrongly chosen role from a wrong
// drawing of the right one.
TEST_P(ThemedButtonState, FrameAndFaceFollowTheState)
{
  const TButtonCase& c = GetParam();
  QWidget form;
  form.resize(200, 100);
  auto button = new TButton(QStringLiteral("Apply"), &form);
  button->setGeometry(10, 10, 100, 30);
  SwitchTo(themeDark);
  // Set runs once the dark theme is on and before the form is shown, so the grab sees the final
  // state.
  c.Set(*button);
  form.show();
  EXPECT_EQ(ThemeColor(button->FrameRole(), themeDark), c.Frame);
  EXPECT_EQ(ThemeColor(button->FaceRole(), themeDark), c.Face);
  const QImage image = Grab(*button);
  // Column 0 at half the height of 30 lies on the left frame line; (2, 2) lies inside the frame,
  // clear of the centred caption.
  EXPECT_EQ(Pixel(image, 0, 15), ColorRefToQColor(c.Frame));
  EXPECT_EQ(Pixel(image, 2, 2), ColorRefToQColor(c.Face));
}

// The last argument turns Name into the test's suffix, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
  Theme, ThemedButtonState,
  testing::Values(TButtonCase{"AtRest", [](TButton&) {}, clDarkBorder, clDarkButtonFace},
                  TButtonCase{"Hovered", [](TButton& b) { b.setAttribute(Qt::WA_UnderMouse); }, clDarkBorder,
                              clDarkHover},
                  TButtonCase{"Pushed", [](TButton& b) { b.setDown(true); }, clDarkBorder, clDarkPressed},
                  // The default button shows the focused frame even without the focus.
                  TButtonCase{"Default", [](TButton& b) { b.setDefault(true); }, clDarkFocus, clDarkButtonFace},
                  // Disabled never shows the hover face.
                  TButtonCase{"DisabledHovered",
                              [](TButton& b) {
                                b.setEnabled(false);
                                b.setAttribute(Qt::WA_UnderMouse);
                              },
                              clDarkPressed, clDarkButtonFace}),
  [](const testing::TestParamInfo<TButtonCase>& info) { return info.param.Name; });

using ThemedButton = ThemeFixture;

// Going through dark first proves that no dark face is left behind after the switch back.
TEST_F(ThemedButton, LightButtonIsQtsOwn)
{
  QWidget form;
  auto button = new TButton(QStringLiteral("Apply"), &form);
  button->setGeometry(10, 10, 100, 30);
  SwitchTo(themeDark);
  SwitchTo(themeWindows);
  form.show();
  const QImage image = Grab(*button);
  EXPECT_NE(Pixel(image, 5, 15), ColorRefToQColor(clDarkButtonFace));
  EXPECT_GT(Pixel(image, 5, 15).lightness(), 180);
}

TEST_F(ThemedButton, MenuButtonDrawsItsArrowPart)
{
  QWidget form;
  auto button = new TButton(QStringLiteral("More"), &form);
  // The button does not own its menu. Declared after the form, the menu is destroyed before it.
  QMenu menu;
  button->setMenu(&menu);
  button->setGeometry(0, 0, 100, 30);
  SwitchTo(themeDark);
  form.show();
  const QImage image = Grab(*button);
  // Column 99 is the button's last. If ScaleValue leaves 15 as it is, the separator is at 84.
  const int separator = 99 - ScaleValue(button, 15);
  EXPECT_EQ(Pixel(image, separator, 15), ColorRefToQColor(clDarkBorder));
  // The arrow, in the text colour, in the middle of its part.
  const int v = ScaleValue(button, 4);
  // With unscaled values, left is 84 + (15 - 8 + 1) / 2 = 88, and the pixel checked below is (91,
  // 14).
  const int left = separator + (ScaleValue(button, 15) - 2 * v + 1) / 2;
  EXPECT_EQ(Pixel(image, left + v - 1, (30 - v) / 2 + 1), ColorRefToQColor(clDarkText));
}

} // namespace
