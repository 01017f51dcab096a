// The theme's colour constants, converted from their $00BBGGRR form, the application palettes
// of both themes, the luminance shift and the scaling of lengths.
#include "theme/ThemePalette.h"

#include "core/DeverirOptions.h"

#include "support/ImageChecks.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// One row of the conversion table: the constant as the theme stores it and the colour it has to
// become.
struct TColorCase {
  // Becomes the suffix of the generated test's name through the lambda at the instantiation, so it
  // must be unique in the table and hold only letters, digits or underscores.
  std::string Name;
  TColor Value;
  QColor Expected;
};

class ThemeColorConstant : public testing::TestWithParam<TColorCase> {};

// The grey rows read the same in either byte order, so only rows whose red and blue differ can
// catch a swap. Focus is one: 0xF0C080 has 0x80 in its low byte and must give red 0x80, green
// 0xC0, blue 0xF0.
TEST_P(ThemeColorConstant, ConvertsWithRedInTheLowByte)
{
  const TColorCase& c = GetParam();
  EXPECT_EQ(ColorRefToQColor(c.Value), c.Expected);
}

// Expected values written as red, green, blue: the constants are the same colours written as
// blue, green, red.
INSTANTIATE_TEST_SUITE_P(Theme, ThemeColorConstant,
                         testing::Values(TColorCase{"Window", clDarkWindow, QColor(0x28, 0x28, 0x28)},
                                         TColorCase{"GridRow2", clDarkGridRow2, QColor(0x2E, 0x2E, 0x2E)},
                                         TColorCase{"GridRow3", clDarkGridRow3, QColor(0x2C, 0x2C, 0x2C)},
                                         TColorCase{"Panel", clDarkPanel, QColor(0x30, 0x30, 0x30)},
                                         TColorCase{"HexOffset", clDarkHexOffset, QColor(0x38, 0x38, 0x38)},
                                         TColorCase{"Form", clDarkForm, QColor(0x40, 0x40, 0x40)},
                                         TColorCase{"ButtonFace", clDarkButtonFace, QColor(0x48, 0x48, 0x48)},
                                         TColorCase{"Pressed", clDarkPressed, QColor(0x50, 0x50, 0x50)},
                                         TColorCase{"Hover", clDarkHover, QColor(0x58, 0x58, 0x58)},
                                         TColorCase{"DisabledText", clDarkDisabledText, QColor(0x60, 0x60, 0x60)},
                                         TColorCase{"Border", clDarkBorder, QColor(0x78, 0x78, 0x78)},
                                         TColorCase{"DisabledLabel", clDarkDisabledLabel, QColor(0x80, 0x80, 0x80)},
                                         TColorCase{"InactiveTabText", clDarkInactiveTabText, QColor(0xB0, 0xB0, 0xB0)},
                                         TColorCase{"Text", clDarkText, QColor(0xF0, 0xF0, 0xF0)},
                                         TColorCase{"Focus", clDarkFocus, QColor(0x80, 0xC0, 0xF0)},
                                         TColorCase{"MutedPressed", clDarkMutedPressed, QColor(0x60, 0x70, 0x80)},
                                         TColorCase{"ComboHotBorder", clDarkComboHotBorder, QColor(0x70, 0x80, 0xA0)},
                                         TColorCase{"FindHighlight", clDarkFindHighlight, QColor(0x80, 0x7C, 0x50)},
                                         TColorCase{"ProgressFill", clDarkProgressFill, QColor(0x06, 0xB0, 0x25)},
                                         TColorCase{"InfoBar", clDarkInfoBar, QColor(0x40, 0x60, 0x77)},
                                         TColorCase{"WarningBar", clDarkWarningBar, QColor(0x5F, 0x5F, 0x4E)},
                                         TColorCase{"HexOddColumn", clDarkHexOddColumn, QColor(0x79, 0xC4, 0xF0)},
                                         TColorCase{"HexEvenColumn", clDarkHexEvenColumn, QColor(0x59, 0xA4, 0xD0)},
                                         TColorCase{"LightInfoBar", clLightInfoBar, QColor(0xD5, 0xEB, 0xFD)},
                                         TColorCase{"LightWarningBar", clLightWarningBar, QColor(0xFF, 0xFF, 0xE1)},
                                         TColorCase{"Gray", clGray, QColor(0x80, 0x80, 0x80)},
                                         TColorCase{"White", clWhite, QColor(0xFF, 0xFF, 0xFF)}),
                         [](const testing::TestParamInfo<TColorCase>& info) { return info.param.Name; });

// ThemePalette is asked for the dark theme by argument, so neither the option nor the
// application's own palette has to be switched first.
TEST(ThemePalette, DarkPaletteHoldsTheDarkColoursByRole)
{
  const QPalette palette = ThemePalette(themeDark);
  EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window), ColorRefToQColor(clDarkForm));
  EXPECT_EQ(palette.color(QPalette::Active, QPalette::Base), ColorRefToQColor(clDarkWindow));
  EXPECT_EQ(palette.color(QPalette::Active, QPalette::Text), ColorRefToQColor(clDarkText));
  EXPECT_EQ(palette.color(QPalette::Active, QPalette::Button), ColorRefToQColor(clDarkButtonFace));
  // QPalette keeps a colour per group, so a base set for Active alone would let an edit change
  // colour when its window loses activation.
  EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Base), ColorRefToQColor(clDarkWindow));
  // Disabled text has two greys: 0x60 for Text here and the lighter 0x80 for WindowText on the
  // next line.
  EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), ColorRefToQColor(clDarkDisabledText));
  EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::WindowText), ColorRefToQColor(clDarkDisabledLabel));
  EXPECT_EQ(palette.color(QPalette::Active, QPalette::ToolTipBase), ColorRefToQColor(clDarkForm));
}

// The bounds sit on the 0 to 255 scale of QColor::lightness. The dark palette would fail each of
// them: its window is 0x40 (64), its base 0x28 (40) and its text 0xF0 (240).
TEST(ThemePalette, LightPaletteIsLightAndDiffersFromTheDarkOne)
{
  const QPalette light = ThemePalette(themeWindows);
  EXPECT_GT(light.color(QPalette::Window).lightness(), 200);
  EXPECT_GT(light.color(QPalette::Base).lightness(), 200);
  EXPECT_LT(light.color(QPalette::Text).lightness(), 60);
}

TEST(ThemePalette, AppThemeFollowsTheOption)
{
  // The option is global and this test has no fixture to put it back. The checks are EXPECT, not
  // ASSERT, so a failure still reaches the line that restores it.
  const TDeverirTheme saved = DeverirOptions.DeverirTheme;
  for (const TDeverirTheme theme : {themeDark, themeWindows}) {
    DeverirOptions.DeverirTheme = theme;
    EXPECT_EQ(AppTheme(), theme);
    EXPECT_EQ(IsDarkTheme(), theme == themeDark);
    // Without a theme argument ThemeColor goes by the option. The light form colour is compared as
    // the constant clBtnFace itself, not as the colour it resolves to.
    EXPECT_EQ(ThemeColor(TThemeColor::Form), theme == themeDark ? clDarkForm : clBtnFace);
  }
  // Tells a test for the dark value apart from a test for "not themeWindows", which would call
  // this value dark.
  DeverirOptions.DeverirTheme = static_cast<TDeverirTheme>(7);
  EXPECT_FALSE(IsDarkTheme()); // any value but the dark one is light
  DeverirOptions.DeverirTheme = saved;
}

struct TShadowCase {
  std::string Name;
  TColor Color;
  // A signed shift in steps of 1/240 of the full lightness; negative darkens.
  int Luminance;
  TColor Expected;
};

class ShadowColor : public testing::TestWithParam<TShadowCase> {};

// White stands at 240, so -20 leaves 220, and 220 * 255 / 240 = 233.75 is expected as 234. Pure
// red stands at 120; -60 leaves 60, a lightness of 63.75, which at full saturation gives a red of
// 127.5, expected as 128, with green and blue still 0.
TEST_P(ShadowColor, ShiftsLightnessOnA240Scale)
{
  const TShadowCase& c = GetParam();
  EXPECT_EQ(GetShadowColor(c.Color, c.Luminance), c.Expected);
}

// Two rows hold the ends of the scale: black shifted down stays at 0 and white shifted up by 50
// stays at 240, without wrapping round.
INSTANTIATE_TEST_SUITE_P(Theme, ShadowColor,
                         testing::Values(TShadowCase{"WhiteDown20", clWhite, -20, RGB(234, 234, 234)},
                                         TShadowCase{"BlackStaysBlack", clBlack, -20, clBlack},
                                         TShadowCase{"WhiteCannotBrighten", clWhite, 50, clWhite},
                                         TShadowCase{"GreyUp120", RGB(0, 0, 0), 120, RGB(128, 128, 128)},
                                         TShadowCase{"RedKeepsHue", RGB(255, 0, 0), -60, RGB(128, 0, 0)}),
                         [](const testing::TestParamInfo<TShadowCase>& info) { return info.param.Name; });

// clBtnFace names a system colour instead of holding red, green and blue, so it has to be resolved
// before its lightness can be shifted. Shifting the name and shifting the resolved colour must
// agree.
TEST(ThemePalette, ShadowColorResolvesSystemColours)
{
  const TColor face = ColorToRGB(clBtnFace);
  EXPECT_EQ(GetShadowColor(clBtnFace, -20), GetShadowColor(face, -20));
}

// Light colours the table holds as numbers that were once worked out from the light palette at
// each paint: they are still what that working out gives.
TEST(ThemePalette, LightRolesWorkedOutFromThePaletteMatchIt)
{
  const QPalette saved = QApplication::palette();
  // Has to come before the table: its initialisers read the application palette as they run.
  QApplication::setPalette(ThemePalette(themeWindows));
  const struct {
    const char* Name;
    TThemeColor Role;
    QColor Expected;
  } cases[] = {
    {"popup editor separator", TThemeColor::PopupEditSeparator, ColorRefToQColor(GetShadowColor(clBtnFace, -25))},
    {"find bar separator", TThemeColor::SearchBarSeparator, ColorRefToQColor(GetShadowColor(clMenuBar, -30))},
    {"property pane title", TThemeColor::ControlTitleText, ColorRefToQColor(clHighlight).darker(120)},
    {"memo frame", TThemeColor::MemoPanelBorder, QApplication::palette().color(QPalette::Mid)},
    {"panel separator", TThemeColor::PanelSeparator, QApplication::palette().color(QPalette::Mid)},
    {"shortcut group caption", TThemeColor::ShortCutSectionTitleText,
     QApplication::palette().color(QPalette::Highlight)},
  };
  // Compared by name, as #rrggbb, because QColor's own equality also looks at the 16-bit channels,
  // where the result of darker() can differ by a rounding that no 8-bit colour shows.
  for (const auto& each : cases)
    EXPECT_EQ(ThemeQColor(each.Role, themeWindows).name(), each.Expected.name()) << each.Name;
  QApplication::setPalette(saved);
}

TEST(ThemePalette, ScaleValueFollowsTheLogicalDpi)
{
  QWidget widget;
  // Read from the widget, so the test holds on a screen of any density. At 144 dpi a length of 4
  // becomes 6 and 150 becomes 225; the integer division drops any fraction.
  const int dpi = widget.logicalDpiX();
  for (const int value : {0, 4, 16, 150})
    EXPECT_EQ(ScaleValue(&widget, value), value * dpi / 96);
  // With no widget to ask, the length comes back unscaled, as at 96 dpi.
  EXPECT_EQ(ScaleValue(nullptr, 16), 16);
  // This one follows the device pixel ratio, not the logical dpi: a ratio of 1.25 gives 120.
  EXPECT_EQ(ImagePixelsPerInch(&widget), qRound(96 * widget.devicePixelRatioF()));
}

TEST(ThemePalette, NotifierIsOneObject)
{
  EXPECT_EQ(&TThemeNotifier::Instance(), &TThemeNotifier::Instance());
  // The spy records only what is emitted after it is connected, so it comes before the emit.
  QSignalSpy spy(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged);
  emit TThemeNotifier::Instance().ThemeChanged(themeDark);
  // Must stop the test on failure, since the next line reads the first recorded signal.
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<TDeverirTheme>(), themeDark);
}

} // namespace

namespace {

// The texts of the filter, sort and projection builders' rows (a condition's field and keyword,
// its hints, the plain text) over every state of a row (plain, under the pointer, selected while
// the list has the focus, selected while a popup of the row has it). A thin stroke on an X server
// reaches only about nine tenths of its colour, so each text keeps 4.5:1 at that coverage too:
// the field name on a row whose field popup is open read 4.49:1 in the dark theme.
TEST(ThemePalette, PlaceholderTextsReadOnTheirEditsInBothThemes)
{
  for (const TDeverirTheme theme : {themeDark, themeWindows}) {
    const QPalette palette = ThemePalette(theme);
    // An edit in a window that is not active paints with the Inactive group, so its hint has to
    // read there too.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      EXPECT_GE(ContrastRatio(palette.color(group, QPalette::PlaceholderText), palette.color(group, QPalette::Base)), 4.5)
        << (theme == themeDark ? "dark" : "light") << ", group " << int(group);
  }
}

// Crosses three text roles with four row backgrounds in two themes, 24 pairs in all. A new text or
// row state needs only a new entry in its array.
TEST(ThemePalette, TheBuildersRowTextsReadOnEveryStateOfTheRowInBothThemes)
{
  constexpr double strokeCoverage = 0.9;
  // The colour a partly covering stroke leaves on its background, channel by channel. Ink 240 over
  // 40 at a coverage of 0.9 gives 216 + 4 = 220.
  const auto blended = [](const QColor& ink, const QColor& back, double coverage) {
    const auto mix = [coverage](int a, int b) { return int(std::lround(a * coverage + b * (1 - coverage))); };
    return QColor(mix(ink.red(), back.red()), mix(ink.green(), back.green()), mix(ink.blue(), back.blue()));
  };
  // One unnamed struct serves both arrays. They hold roles, not colours, so that each is looked up
  // anew for the theme of the loop.
  const struct {
    const char* Name;
    TThemeColor Role;
  } texts[] = {{"field and keyword", TThemeColor::FilterKeywordText},
               {"hint", TThemeColor::FilterHintText},
               {"text", TThemeColor::Text}},
    backs[] = {{"plain", TThemeColor::DesignerPane},
               {"under the pointer", TThemeColor::FilterRowHot},
               {"selected", TThemeColor::NestedListSelection},
               {"selected, popup open", TThemeColor::NestedListSelectionInactive}};
  for (const TDeverirTheme theme : {themeDark, themeWindows})
    for (const auto& text : texts)
      for (const auto& back : backs) {
        const QColor ink = ThemeQColor(text.Role, theme);
        const QColor behind = ThemeQColor(back.Role, theme);
        // The blended ink is measured against the same background it was mixed with, while the
        // failure message names the unblended colours, the ones to look up in the theme's table.
        EXPECT_GE(ContrastRatio(blended(ink, behind, strokeCoverage), behind), 4.5)
          << (theme == themeDark ? "dark: " : "light: ") << text.Name << " on a " << back.Name << " row, "
          << ink.name().toStdString() << " on " << behind.name().toStdString();
      }
}

} // namespace
