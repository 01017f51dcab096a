// How the dark members of the control set paint by state.
#include "ThemeFixture.h"
#include "theme/ControlTheme.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"

#include <QScrollBar>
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
// the hot colour.
TEST_P(EditBorder, FollowsTheStateInOrder)
{
  const TBorderCase& c = GetParam();
  SwitchTo(themeDark);
  QWidget form;
  form.resize(200, 60);
  auto edit = new TEdit(&form);
  edit->setGeometry(10, 10, 150, 24);
  ApplyFormDarkTheme(&form);
  // The hot colour told apart from the others.
  edit->setProperty("ColorBorderHot", QVariant::fromValue<quint32>(0x0000FF));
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
                                                     0x0000FF},
                                         TBorderCase{"DisabledHot",
                                                     [](QWidget& e) {
                                                       e.setEnabled(false);
                                                       e.setAttribute(Qt::WA_UnderMouse);
                                                     },
                                                     0x0000FF},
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
  ApplyFormDarkTheme(&form);
  form.show();
  EXPECT_NE(Pixel(Grab(*edit), 0, 12), ColorRefToQColor(clDarkBorder));
}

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
  ApplyFormDarkTheme(&form);
  label->setProperty("ColorDisabledText", QVariant::fromValue<quint32>(0x0000FF));
  label->setEnabled(false);
  form.show();
  const QImage image = Grab(*label);
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == QColor(0xFF, 0, 0))
        ++red;
  EXPECT_GT(red, 10);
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
  ApplyFormDarkTheme(&form);
  form.show();
  QImage image = Grab(*status);
  EXPECT_EQ(Pixel(image, 50, 0), ColorRefToQColor(clDarkPressed));
  EXPECT_EQ(Pixel(image, 50, 10), ColorRefToQColor(clDarkForm));
  image = Grab(*sheet);
  EXPECT_EQ(Pixel(image, 0, 20), ColorRefToQColor(clDarkPressed));
  EXPECT_EQ(Pixel(image, 99, 20), ColorRefToQColor(clDarkPressed));
  EXPECT_EQ(Pixel(image, 50, 49), ColorRefToQColor(clDarkPressed));
  EXPECT_EQ(Pixel(image, 50, 0), ColorRefToQColor(clDarkPanel));
  image = Grab(*track);
  EXPECT_EQ(Pixel(image, 1, 1), ColorRefToQColor(clDarkForm));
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

TEST_F(ThemedPaint, DarkSpeedButtonFacesByState)
{
  SwitchTo(themeDark);
  QWidget bar;
  auto flat = new TSpeedButton(&bar);
  flat->setAutoRaise(true);
  flat->setCheckable(true);
  flat->setGeometry(0, 0, 40, 30);
  ApplySpeedButtonsTheme(&bar, true, true);
  bar.show();
  // A flat button at rest shows its parent.
  EXPECT_EQ(Pixel(Grab(bar), 20, 15), bar.palette().color(QPalette::Window));
  flat->setChecked(true);
  EXPECT_EQ(Pixel(Grab(bar), 20, 15), ColorRefToQColor(clDarkMutedPressed));
  flat->setChecked(false);
  flat->setDown(true);
  EXPECT_EQ(Pixel(Grab(bar), 20, 15), ColorRefToQColor(clDarkPressed));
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
    ApplyFormTheme(&form);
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
  ApplyFormDarkTheme(&form);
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
