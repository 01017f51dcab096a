// A themed form with several controls drawn offscreen in both themes: the images land in the
// build folder (theme-screenshots) and the palette's key colours are checked at known points.
// Also the switch at run time, which re-themes forms that already exist.
#include "ThemeFixture.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"

#include <QApplication>
#include <QSignalSpy>

namespace {

// Fixed places, so that the checks below know where each control is.
struct TThemedForm {
  QWidget Form;
  TLabel* Label = new TLabel(QStringLiteral("Name"), &Form);
  TEdit* Edit = new TEdit(&Form);
  TButton* Button = new TButton(QStringLiteral("OK"), &Form);
  TCheckBox* Check = new TCheckBox(QStringLiteral("Remember"), &Form);
  TRadioButton* Radio = new TRadioButton(QStringLiteral("Choice"), &Form);
  TComboBox* Combo = new TComboBox(&Form);
  TGroupBox* Group = new TGroupBox(QStringLiteral("Options"), &Form);
  TPanel* Panel = new TPanel(&Form);
  TSpeedButton* Speed = new TSpeedButton(&Form);

  TThemedForm()
  {
    Form.resize(320, 260);
    Label->setGeometry(10, 10, 100, 20);
    Edit->setGeometry(10, 40, 150, 24);
    Button->setGeometry(10, 80, 100, 26);
    Check->setGeometry(10, 120, 150, 20);
    Check->setChecked(true);
    Radio->setGeometry(10, 145, 150, 20);
    Combo->setGeometry(170, 40, 140, 24);
    Combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    Group->setGeometry(170, 80, 140, 80);
    Panel->setGeometry(10, 180, 100, 40);
    Speed->setGeometry(170, 180, 60, 30);
    Speed->setText(QStringLiteral("Go"));
    // No control holds the focus, so that every border shows its resting colour.
    for (QWidget* widget : Form.findChildren<QWidget*>())
      widget->setFocusPolicy(Qt::NoFocus);
  }
};

using ThemeScreenshot = ThemeFixture;

TEST_F(ThemeScreenshot, DarkFormShowsTheDarkPalette)
{
  SwitchTo(themeDark);
  TThemedForm f;
  f.Form.show();
  const QImage image = Grab(f.Form);
  SaveScreenshot(image, QStringLiteral("themed-form-dark.png"));

  EXPECT_EQ(Pixel(image, 300, 250), ColorRefToQColor(clDarkForm));     // form
  EXPECT_EQ(Pixel(image, 10, 52), ColorRefToQColor(clDarkBorder));     // edit border
  EXPECT_EQ(Pixel(image, 12, 52), ColorRefToQColor(clDarkWindow));     // edit inside
  EXPECT_EQ(Pixel(image, 10, 93), ColorRefToQColor(clDarkBorder));     // button frame
  EXPECT_EQ(Pixel(image, 14, 84), ColorRefToQColor(clDarkButtonFace)); // button face
  EXPECT_EQ(Pixel(image, 10, 130), ThemeQColor(TThemeColor::CheckBorder, themeDark)); // check glyph border
  EXPECT_EQ(Pixel(image, 12, 124), ColorRefToQColor(clDarkWindow));    // check glyph inside
  EXPECT_EQ(Pixel(image, 170, 52), ColorRefToQColor(clDarkBorder));    // combo border
  EXPECT_EQ(Pixel(image, 175, 43), ColorRefToQColor(clDarkWindow));    // combo inside
  EXPECT_EQ(Pixel(image, 50, 210), ColorRefToQColor(clDarkPanel));     // panel
  EXPECT_EQ(Pixel(image, 170, 195), ColorRefToQColor(clDarkBorder));   // speed button rim
  EXPECT_EQ(Pixel(image, 200, 195), ColorRefToQColor(clDarkButtonFace));
  // The group box frame is one pixel in the group border colour, from the middle of the
  // caption's line down; the caption breaks its top line.
  EXPECT_EQ(Pixel(image, 170, 150), ColorRefToQColor(clDarkPressed));
  const int frameTop = 80 + f.Group->fontMetrics().height() / 2 - 1;
  EXPECT_EQ(Pixel(image, 173, frameTop), ColorRefToQColor(clDarkPressed));
  EXPECT_NE(Pixel(image, 180, frameTop), ColorRefToQColor(clDarkPressed));
  EXPECT_EQ(Pixel(image, 305, frameTop), ColorRefToQColor(clDarkPressed));
}

TEST_F(ThemeScreenshot, LightFormShowsThePlatformPalette)
{
  SwitchTo(themeWindows);
  TThemedForm f;
  f.Form.show();
  const QImage image = Grab(f.Form);
  SaveScreenshot(image, QStringLiteral("themed-form-light.png"));

  const QPalette palette = QApplication::palette();
  EXPECT_EQ(Pixel(image, 300, 250), palette.color(QPalette::Window));
  EXPECT_EQ(Pixel(image, 50, 210), palette.color(QPalette::Window));
  EXPECT_EQ(Pixel(image, 80, 52), palette.color(QPalette::Base));
  EXPECT_NE(Pixel(image, 14, 84), ColorRefToQColor(clDarkButtonFace));
  EXPECT_GT(Pixel(image, 12, 124).lightness(), 200); // check glyph inside: light
}

TEST_F(ThemeScreenshot, SwitchAtRunTimeRethemesExistingForms)
{
  SwitchTo(themeWindows);
  TThemedForm f;
  f.Form.show();
  QSignalSpy spy(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged);

  SwitchTo(themeDark, true);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<TDeverirTheme>(), themeDark);
  QImage image = Grab(f.Form);
  SaveScreenshot(image, QStringLiteral("themed-form-switched-dark.png"));
  EXPECT_EQ(Pixel(image, 300, 250), ColorRefToQColor(clDarkForm));
  EXPECT_EQ(Pixel(image, 12, 52), ColorRefToQColor(clDarkWindow));
  EXPECT_EQ(Pixel(image, 14, 84), ColorRefToQColor(clDarkButtonFace));

  SwitchTo(themeWindows, true);
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy.at(1).at(0).value<TDeverirTheme>(), themeWindows);
  image = Grab(f.Form);
  EXPECT_EQ(Pixel(image, 300, 250), QApplication::palette().color(QPalette::Window));
  EXPECT_EQ(Pixel(image, 80, 52), QApplication::palette().color(QPalette::Base));
}

// The new style sets up the controls that exist; notifying only repaints the windows at once.
TEST_F(ThemeScreenshot, SwitchWithoutNotifyStillRethemesExistingControls)
{
  TThemedForm f;
  f.Form.ensurePolished();
  SwitchTo(themeDark, false);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), ColorRefToQColor(clDarkForm));
  EXPECT_EQ(qobject_cast<TDeverirStyle*>(QApplication::style())->Theme(), themeDark);
  EXPECT_TRUE(DrawsDark(f.Edit));
  EXPECT_EQ(f.Panel->palette().color(QPalette::Window), ColorRefToQColor(clDarkPanel));
}

} // namespace

namespace {

TEST_F(ThemeScreenshot, CheckGlyphsAreSixteenPixelsScaled)
{
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    TCheckBox box;
    for (const QStyle::PixelMetric metric : {QStyle::PM_IndicatorWidth, QStyle::PM_IndicatorHeight,
                                             QStyle::PM_ExclusiveIndicatorWidth, QStyle::PM_ExclusiveIndicatorHeight})
      EXPECT_EQ(box.style()->pixelMetric(metric, nullptr, &box), ScaleValue(&box, 16));
  }
}

} // namespace
