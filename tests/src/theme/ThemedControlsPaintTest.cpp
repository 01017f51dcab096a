// How the dark members of the control set paint by state.
#include "ThemeFixture.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QToolBar>
#include <QStyleOptionSpinBox>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <ostream>
#include <string>

namespace {

struct TBorderCase {
  std::string Name;
  std::function<void(QWidget&)> Set;
  TColor Border;
};

// Names the case in test listings instead of printing its bytes.
void PrintTo(const TBorderCase& c, std::ostream* out) { *out << c.Name; }

class EditBorder : public ThemeFixture, public testing::WithParamInterface<TBorderCase> {};

// Focused, then under the mouse, then enabled or disabled: a disabled edit under the mouse shows
// the border colour of an enabled one.
TEST_P(EditBorder, FollowsTheStateInOrder)
{
  const TBorderCase& c = GetParam();
  SwitchTo(themeDark);
  QWidget form;
  form.resize(200, 60);
  auto edit = new TEdit(&form);
  edit->setGeometry(10, 10, 150, 24);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 5000));
  c.Set(*edit);
  const QImage image = Grab(*edit);
  EXPECT_EQ(Pixel(image, 0, 12), ColorRefToQColor(c.Border));
  EXPECT_EQ(Pixel(image, 1, 12), ColorRefToQColor(clDarkWindow));
}

INSTANTIATE_TEST_SUITE_P(Theme, EditBorder,
                         testing::Values(TBorderCase{"Enabled", [](QWidget& e) { e.clearFocus(); }, clDarkBorder},
                                         TBorderCase{"Disabled", [](QWidget& e) { e.setEnabled(false); },
                                                     clDarkPressed},
                                         TBorderCase{"Hot",
                                                     [](QWidget& e) {
                                                       e.clearFocus();
                                                       e.setAttribute(Qt::WA_UnderMouse);
                                                     },
                                                     clDarkBorder},
                                         TBorderCase{"DisabledHot",
                                                     [](QWidget& e) {
                                                       e.setEnabled(false);
                                                       e.setAttribute(Qt::WA_UnderMouse);
                                                     },
                                                     clDarkBorder},
                                         TBorderCase{"FocusedHot",
                                                     [](QWidget& e) {
                                                       e.setFocus();
                                                       e.setAttribute(Qt::WA_UnderMouse);
                                                     },
                                                     clDarkFocus}),
                         [](const testing::TestParamInfo<TBorderCase>& info) { return info.param.Name; });

using ThemedPaint = ThemeFixture;

TEST_F(ThemedPaint, EditWithoutFrameDrawsNoBorder)
{
  SwitchTo(themeDark);
  QWidget form;
  auto edit = new TEdit(&form);
  edit->setFrame(false);
  edit->resize(100, 24);
  form.show();
  EXPECT_NE(Pixel(Grab(*edit), 0, 12), ColorRefToQColor(clDarkBorder));
}

// Once, in the disabled colour: no lighter etched copy beside it.
TEST_F(ThemedPaint, DisabledDarkLabelDrawsInItsDisabledColour)
{
  SwitchTo(themeDark);
  QWidget form;
  auto label = new TLabel(QStringLiteral("WWWWWWWW"), &form);
  QFont font = label->font();
  font.setPixelSize(20);
  font.setBold(true);
  label->setFont(font);
  label->resize(200, 30);
  label->setEnabled(false);
  form.show();
  const QImage image = Grab(*label);
  const QColor disabled = ColorRefToQColor(clDarkDisabledLabel);
  int inDisabledColour = 0;
  int lighter = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      inDisabledColour += pixel == disabled;
      lighter += pixel.lightness() > disabled.lightness();
    }
  EXPECT_GT(inDisabledColour, 10);
  EXPECT_EQ(lighter, 0);
}

TEST_F(ThemedPaint, StatusBarTabSheetAndTrackBar)
{
  SwitchTo(themeDark);
  QWidget form;
  auto status = new TStatusBar(&form);
  status->setGeometry(0, 100, 200, 22);
  auto sheet = new TTabSheet(&form);
  sheet->setGeometry(0, 0, 100, 50);
  auto track = new TTrackBar(&form);
  track->setGeometry(0, 60, 150, 30);
  form.show();
  QImage image = Grab(*status);
  EXPECT_EQ(Pixel(image, 50, 0), ColorRefToQColor(clDarkPressed));
  EXPECT_EQ(Pixel(image, 50, 10), ColorRefToQColor(clDarkForm));
  image = Grab(*sheet);
  EXPECT_EQ(Pixel(image, 0, 20), ColorRefToQColor(clDarkPressed));
  EXPECT_EQ(Pixel(image, 99, 20), ColorRefToQColor(clDarkPressed));
  EXPECT_EQ(Pixel(image, 50, 49), ColorRefToQColor(clDarkPressed));
  EXPECT_EQ(Pixel(image, 50, 0), ColorRefToQColor(clDarkPanel));
  // The track bar shows its parent's background.
  image = Grab(form);
  EXPECT_EQ(Pixel(image, 1, 61), ColorRefToQColor(clDarkForm));
}

TEST_F(ThemedPaint, ScrollBoxReportsEveryScrollStep)
{
  TScrollBox box;
  box.resize(100, 100);
  auto content = new QWidget;
  content->resize(100, 1000);
  box.setWidget(content);
  QSignalSpy spy(&box, &TScrollBox::Scrolled);
  box.show();
  box.verticalScrollBar()->setValue(50);
  box.verticalScrollBar()->setValue(60);
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy.at(0).at(0).value<TScrollBox*>(), &box);
}

// A held-down button shows the focus colour, muted on a tool bar.
TEST_F(ThemedPaint, DarkSpeedButtonFacesByState)
{
  SwitchTo(themeDark);
  QWidget form;
  auto onForm = new TSpeedButton(&form);
  QToolBar bar;
  auto onBar = new TSpeedButton(&bar);
  for (TSpeedButton* button : {onForm, onBar}) {
    button->setAutoRaise(true);
    button->setCheckable(true);
    button->setGeometry(0, 0, 40, 30);
  }
  form.show();
  bar.show();
  // A flat button at rest shows its parent.
  EXPECT_EQ(Pixel(Grab(*onForm), 20, 15), form.palette().color(QPalette::Window));
  onForm->setChecked(true);
  onBar->setChecked(true);
  EXPECT_EQ(Pixel(Grab(*onForm), 20, 15), ColorRefToQColor(clDarkFocus));
  EXPECT_EQ(Pixel(Grab(*onBar), 20, 15), ColorRefToQColor(clDarkMutedPressed));
  onForm->setChecked(false);
  onForm->setDown(true);
  EXPECT_EQ(Pixel(Grab(*onForm), 20, 15), ColorRefToQColor(clDarkPressed));
}

} // namespace

namespace {

TEST_F(ThemedPaint, SplitterWithTag101DrawsItsLineAndFace)
{
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    QWidget form;
    form.resize(200, 100);
    auto splitter = new TSplitter(Qt::Horizontal, &form);
    splitter->setGeometry(0, 0, 200, 100);
    splitter->Tag = 101;
    splitter->LightFace = clWhite;
    splitter->addWidget(new QWidget);
    splitter->addWidget(new QWidget);
    splitter->setHandleWidth(5);
    form.show();
    QSplitterHandle* handle = splitter->handle(1);
    const QImage image = Grab(*handle);
    EXPECT_EQ(Pixel(image, 0, 50), splitter->palette().color(QPalette::Window));
    EXPECT_EQ(Pixel(image, 2, 50), ColorRefToQColor(theme == themeDark ? clDarkPanel : clWhite));
    if (theme == themeDark) {
      EXPECT_EQ(Pixel(image, 0, 50), ColorRefToQColor(clDarkForm));
    }
  }
}

} // namespace

namespace {

TEST_F(ThemedPaint, DarkSpinEditDrawsFlatArrows)
{
  SwitchTo(themeDark);
  QWidget form;
  auto spin = new TSpinEdit(&form);
  spin->setGeometry(0, 0, 100, 26);
  form.show();
  QStyleOptionSpinBox option;
  option.initFrom(spin);
  option.rect = spin->rect();
  option.subControls = QStyle::SC_All;
  option.frame = true;
  option.buttonSymbols = spin->buttonSymbols();
  const QRect up = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin);
  const QImage image = Grab(*spin);
  EXPECT_EQ(Pixel(image, 0, 13), ColorRefToQColor(clDarkBorder));
  // The up arrow's widest row, one below its tip, and the background beside it.
  EXPECT_EQ(Pixel(image, up.center().x(), up.center().y() + 1), ColorRefToQColor(clDarkText));
  EXPECT_EQ(Pixel(image, up.center().x() + 3, up.center().y() + 1), ColorRefToQColor(clDarkText));
  EXPECT_EQ(Pixel(image, up.center().x() + 3, up.center().y() - 2), ColorRefToQColor(clDarkWindow));
}

} // namespace

namespace {

// Dark menus: a frame of two lines around the form colour, the chosen entry in the hover
// colour; dark hints: the form colour inside a border line. Light ones stay the platform's.
TEST_F(ThemeFixture, MenusAndHintsAreDrawnDarkInTheDarkTheme)
{
  SwitchTo(themeDark);
  QMenu menu;
  QAction* first = menu.addAction(QStringLiteral("First entry"));
  menu.addAction(QStringLiteral("Second entry"));
  menu.setActiveAction(first);
  menu.ensurePolished();
  menu.adjustSize();
  const QImage image = Grab(menu);
  EXPECT_EQ(Pixel(image, 0, 0), ColorRefToQColor(clDarkBorder));
  EXPECT_EQ(Pixel(image, 1, 1), ColorRefToQColor(clDarkPressed));
  const QRect second = menu.actionGeometry(menu.actions().at(1));
  EXPECT_EQ(Pixel(image, second.right() - 2, second.center().y()), ColorRefToQColor(clDarkForm));
  const QRect chosen = menu.actionGeometry(first);
  EXPECT_EQ(Pixel(image, chosen.right() - 2, chosen.center().y()), ColorRefToQColor(clDarkHover));
  SaveScreenshot(image, QStringLiteral("menu-dark.png"));

  QImage tip(40, 20, QImage::Format_RGB32);
  tip.fill(Qt::white);
  {
    QPainter painter(&tip);
    QStyleOptionFrame option;
    option.rect = tip.rect();
    QApplication::style()->drawPrimitive(QStyle::PE_PanelTipLabel, &option, &painter, nullptr);
  }
  EXPECT_EQ(Pixel(tip, 0, 0), ColorRefToQColor(clDarkBorder));
  EXPECT_EQ(Pixel(tip, 20, 10), ColorRefToQColor(clDarkForm));

  SwitchTo(themeWindows);
  const QImage light = Grab(menu);
  EXPECT_GT(Pixel(light, second.right() - 2, second.center().y()).lightness(), 180);
}

} // namespace
