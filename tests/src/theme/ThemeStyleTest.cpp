// The theming path: the theme colours by role, and what the program's style sets up by class
// when a control is polished and when the theme switches.
#include "theme/ThemeStyle.h"

#include "ThemeFixture.h"
#include "theme/NotificationBar.h"
#include "theme/ProgramTabStrip.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"
#include "theme/ThemedControls.h"
#include "theme/ThemedPageControl.h"

#include "ThemeImages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QProxyStyle>
#include <QScreen>
#include <QTest>

#include <utility>

namespace {

using ThemeStyle = ThemeFixture;

// The dark colours every themed control draws with, by role.
TEST_F(ThemeStyle, DarkColoursByRole)
{
  const std::pair<TThemeColor, TColor> cases[] = {
    {TThemeColor::Form, 0x404040},
    {TThemeColor::Window, 0x282828},
    {TThemeColor::Panel, 0x303030},
    {TThemeColor::Text, 0xF0F0F0},
    {TThemeColor::DisabledText, 0x606060},
    {TThemeColor::DisabledLabel, 0x808080},
    {TThemeColor::InactiveTabText, 0xB0B0B0},
    {TThemeColor::Border, 0x787878},
    {TThemeColor::BorderDisabled, 0x505050},
    {TThemeColor::BorderFocused, 0xF0C080},
    {TThemeColor::ComboBorderHot, 0xA08070},
    {TThemeColor::Line, 0x505050},
    {TThemeColor::ButtonFace, 0x484848},
    {TThemeColor::ButtonFaceHot, 0x585858},
    {TThemeColor::ButtonFacePressed, 0x505050},
    {TThemeColor::ToolBarButtonHeld, 0x807060},
    {TThemeColor::ListRowHot, 0x505050},
    {TThemeColor::ListRowPressed, 0x484848},
  };
  for (const auto& [role, dark] : cases)
    EXPECT_EQ(ThemeColor(role, themeDark), dark) << int(role);
  EXPECT_NE(ThemeQColor(TThemeColor::Form, themeWindows), ThemeQColor(TThemeColor::Form, themeDark));
  EXPECT_NE(ThemeQColor(TThemeColor::Text, themeWindows), ThemeQColor(TThemeColor::Text, themeDark));
  DeverirOptions.DeverirTheme = themeDark;
  EXPECT_EQ(ThemeColor(TThemeColor::Window), clDarkWindow);
}

TEST_F(ThemeStyle, PanelsTakeThePanelColourAndPlainControlsThePalette)
{
  QWidget form;
  auto edit = new QLineEdit(&form);
  auto panel = new TPanel(&form);
  auto nested = new TPanel(panel);
  SwitchTo(themeDark);
  form.ensurePolished();
  EXPECT_EQ(edit->palette().color(QPalette::Base), ColorRefToQColor(clDarkWindow));
  EXPECT_EQ(edit->palette().color(QPalette::Text), ColorRefToQColor(clDarkText));
  EXPECT_EQ(panel->palette().color(QPalette::Window), ColorRefToQColor(clDarkPanel));
  EXPECT_EQ(nested->palette().color(QPalette::Window), ColorRefToQColor(clDarkPanel));
  EXPECT_TRUE(panel->autoFillBackground());
  EXPECT_EQ(form.palette().color(QPalette::Window), ColorRefToQColor(clDarkForm));

  SwitchTo(themeWindows);
  EXPECT_EQ(edit->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
  EXPECT_EQ(panel->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
  EXPECT_EQ(form.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
}

// A colour the code chose survives both themes.
TEST_F(ThemeStyle, PanelKeepsAPaletteOfItsOwn)
{
  QWidget form;
  auto panel = new TPanel(&form);
  QPalette own = panel->palette();
  own.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
  panel->setPalette(own);
  SwitchTo(themeDark);
  form.ensurePolished();
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
  SwitchTo(themeWindows);
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
}

// Controls added after the form was shown need no call of their own.
TEST_F(ThemeStyle, ControlsAddedLaterAreThemedWhenShown)
{
  SwitchTo(themeDark);
  QWidget form;
  form.resize(200, 100);
  form.show();
  auto panel = new TPanel(&form);
  panel->setGeometry(0, 0, 100, 50);
  auto box = new TScrollBox(&form);
  box->setGeometry(100, 0, 100, 50);
  panel->show();
  box->show();
  const QImage image = Grab(form);
  EXPECT_EQ(Pixel(image, 50, 25), ColorRefToQColor(clDarkPanel));
  EXPECT_EQ(Pixel(image, 150, 25), ColorRefToQColor(clDarkPanel));
  EXPECT_EQ(Pixel(image, 50, 80), ColorRefToQColor(clDarkForm));
}

// A palette role bound to a theme colour takes each theme's value through every switch; a second
// binding of the role replaces the first, and the other roles follow the application palette.
TEST_F(ThemeStyle, BoundColoursFollowEveryThemeSwitch)
{
  QWidget form;
  auto label = new QLabel(&form);
  BindThemeColor(label, QPalette::Window, TThemeColor::ShelfView);
  BindThemeColor(label, QPalette::Window, TThemeColor::DesignerPane);
  BindThemeColor(label, QPalette::WindowText, TThemeColor::ShelfTitle);
  form.show();
  EXPECT_TRUE(label->autoFillBackground());
  for (const TDeverirTheme theme : {themeDark, themeWindows, themeDark}) {
    SCOPED_TRACE(int(theme));
    SwitchTo(theme);
    EXPECT_EQ(label->palette().color(QPalette::Window), ThemeQColor(TThemeColor::DesignerPane, theme));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), ThemeQColor(TThemeColor::ShelfTitle, theme));
    EXPECT_EQ(label->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(Pixel(Grab(*label), 2, 2), ThemeQColor(TThemeColor::DesignerPane, theme));
  }
  EXPECT_NE(ThemeQColor(TThemeColor::DesignerPane, themeDark), ThemeQColor(TThemeColor::DesignerPane, themeWindows));
}

TEST_F(ThemeStyle, ThemingTwiceGivesTheSameResult)
{
  QWidget form;
  auto panel = new TPanel(&form);
  SwitchTo(themeDark);
  form.ensurePolished();
  const QPalette once = panel->palette();
  SwitchTo(themeDark);
  EXPECT_EQ(panel->palette(), once);
}

TEST_F(ThemeStyle, NotificationBarAndTabStripFollowTheTheme)
{
  QWidget form;
  auto bar = new TNotificationBar(&form);
  bar->SetStyle(nbsInfo);
  auto tabs = new TDeverirRkSmartTabs(&form);
  auto pages = new TPageControl(&form);
  SwitchTo(themeDark);
  form.ensurePolished();
  EXPECT_EQ(bar->BarColor(), clDarkInfoBar);
  EXPECT_EQ(bar->MessageColor(), clDarkText);
  EXPECT_TRUE(tabs->DarkTheme);
  EXPECT_EQ(tabs->ColorBackground, clDarkWindow);
  EXPECT_TRUE(pages->DarkTheme());
  SwitchTo(themeWindows);
  EXPECT_EQ(bar->BarColor(), clLightInfoBar);
  EXPECT_EQ(bar->MessageColor(), clWindowText);
  EXPECT_FALSE(tabs->DarkTheme);
  EXPECT_EQ(tabs->ColorBackground, clBtnFace);
  EXPECT_FALSE(pages->DarkTheme());
}

TEST_F(ThemeStyle, DrawsDarkFollowsTheStyleNotTheOption)
{
  QWidget widget;
  DeverirOptions.DeverirTheme = themeDark;
  EXPECT_FALSE(DrawsDark(&widget));
  SwitchTo(themeDark);
  EXPECT_TRUE(DrawsDark(&widget));
  EXPECT_TRUE(DrawsDark(nullptr));
}

// A line edit's clear button shows the program's own picture, drawn sharp at the ratio asked
// for, in both themes, and the style keeps one icon for every line edit.
TEST_F(ThemeStyle, ClearButtonIconIsTheProgramsOwn)
{
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    SCOPED_TRACE(int(theme));
    SwitchTo(theme);
    QLineEdit edit;
    edit.setClearButtonEnabled(true);
    const QIcon icon = edit.style()->standardIcon(QStyle::SP_LineEditClearButton, nullptr, &edit);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.cacheKey(), edit.style()->standardIcon(QStyle::SP_LineEditClearButton).cacheKey());
    const QImage picture = icon.pixmap(QSize(16, 16), 2.0).toImage();
    EXPECT_EQ(picture.size(), QSize(32, 32));
    bool drawn = false;
    for (int y = 0; y < picture.height() && !drawn; ++y)
      for (int x = 0; x < picture.width() && !drawn; ++x)
        drawn = qAlpha(picture.pixel(x, y)) > 0;
    EXPECT_TRUE(drawn);
  }
}

// The bars' extension buttons show the base style's pictures, taken when first drawn.
TEST_F(ThemeStyle, ExtensionButtonIconsAreTheBaseStylesWhenDrawn)
{
  SwitchTo(themeDark);
  auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
  ASSERT_TRUE(style);
  for (const QStyle::StandardPixmap which :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    SCOPED_TRACE(int(which));
    const QIcon icon = style->standardIcon(which);
    const QIcon base = style->baseStyle()->standardIcon(which);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), base.availableSizes());
    EXPECT_EQ(icon.pixmap(QSize(16, 16), 2.0).toImage(), base.pixmap(QSize(16, 16), 2.0).toImage());
    EXPECT_EQ(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage(),
              base.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage());
  }
}

// A tool button with a caption that opens a menu shows the menu's arrow in its corner beside the
// caption: the corner is drawn as on a button of the same size without a caption, in both themes.
TEST_F(ThemeStyle, AMenuButtonsArrowStandsBesideItsCaption)
{
  for (const TDeverirTheme theme : {themeWindows, themeDark})
    for (const QToolButton::ToolButtonPopupMode mode : {QToolButton::InstantPopup, QToolButton::DelayedPopup}) {
      SCOPED_TRACE(testing::Message() << "theme " << int(theme) << ", mode " << int(mode));
      SwitchTo(theme);
      QMenu menu;
      QToolButton captioned;
      QToolButton bare;
      for (QToolButton* button : {&captioned, &bare}) {
        button->setPopupMode(mode);
        button->setMenu(&menu);
      }
      captioned.setText(QStringLiteral("New Custom Field"));
      captioned.resize(captioned.sizeHint());
      bare.resize(captioned.size());
      const int arrow = captioned.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &captioned);
      const QImage withCaption = Grab(captioned);
      const QImage without = Grab(bare);
      const QRect corner(captioned.width() - arrow, 2, arrow - 2, captioned.height() - 4);
      EXPECT_EQ(withCaption.copy(corner), without.copy(corner)) << "the caption reaches into the arrow's corner";
      EXPECT_GE(captioned.width(), captioned.fontMetrics().horizontalAdvance(captioned.text()) + arrow);
    }
}

// A bound picture is drawn for the density of the screen its widget shows on (these cases run at
// 1x and at 2x), sharp at its plain size in logical pixels, in the variant of the theme on; moved
// to a screen of another density, it is drawn anew for that one.
TEST_F(ThemeStyle, ABoundPictureIsDrawnForItsScreensDensityInTheThemesVariant)
{
  const QString name = QStringLiteral("PROFILING_EXPAND_UP");
  const QSize plain = ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, name).size();
  ASSERT_FALSE(plain.isEmpty());
  QWidget window;
  auto* button = new QToolButton(&window);
  auto* label = new QLabel(&window);
  label->move(0, 40);
  for (QWidget* widget : std::initializer_list<QWidget*>{button, label})
    BindThemePicture(widget, name);
  window.resize(120, 120);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The pictures the label and the button hold.
  const auto pictures = [&] {
    const qreal ratio = label->pixmap().devicePixelRatio();
    return std::pair(label->pixmap().toImage(),
                     button->icon().pixmap(plain, ratio).toImage().convertToFormat(label->pixmap().toImage().format()));
  };
  // Each holds one picture of the density's device pixels, marked as drawn for it.
  const auto expectDrawnFor = [&](qreal ratio) {
    EXPECT_EQ(label->pixmap().devicePixelRatio(), ratio);
    EXPECT_EQ(label->pixmap().size(), plain * ratio);
    EXPECT_EQ(button->icon().availableSizes(), QList<QSize>{plain * ratio});
  };
  expectDrawnFor(window.devicePixelRatioF());
  const QImage light = pictures().first;
  EXPECT_EQ(pictures().second, light);
  SwitchTo(themeDark);
  expectDrawnFor(window.devicePixelRatioF());
  EXPECT_NE(pictures().first, light) << "the dark theme shows the light variant";
  EXPECT_EQ(pictures().second, pictures().first);
  SwitchTo(themeWindows);
  EXPECT_EQ(pictures().first, light);

  const QList<QScreen*> screens = QGuiApplication::screens();
  const auto other = std::find_if(screens.begin(), screens.end(), [&](const QScreen* screen) {
    return screen->devicePixelRatio() != window.devicePixelRatioF();
  });
  if (other == screens.end())
    return; // one density only: the two-screen run moves the window
  window.move((*other)->geometry().topLeft() + QPoint(50, 50));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.screen() == *other; }));
  EXPECT_TRUE(QTest::qWaitFor([&] { return label->pixmap().devicePixelRatio() == (*other)->devicePixelRatio(); }));
  expectDrawnFor((*other)->devicePixelRatio());
}

} // namespace
