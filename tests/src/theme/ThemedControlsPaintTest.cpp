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
#include <QStyleOptionMenuItem>
#include <QStyleOptionSpinBox>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <ostream>
#include <string>
#include <utility>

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

namespace {

// The first and last column of light ink (a caption's strokes) in the rows of the area; {-1, -1}
// when there is none.
std::pair<int, int> InkColumns(const QImage& image, const QRect& area)
{
  int first = -1;
  int last = -1;
  for (int x = area.left(); x <= area.right(); ++x)
    for (int y = area.top(); y <= area.bottom(); ++y)
      if (QColor(image.pixel(x, y)).lightness() > 150) {
        first = first < 0 ? x : first;
        last = x;
        break;
      }
  return {first, last};
}

// Dark popup menu entries: the caption after a 24-pixel icon column (26 beside 16-pixel icons)
// and a 6-pixel gap, a shortcut right-aligned 8 pixels from the edge only beside an entry without
// a submenu (one with a submenu shows its whole caption), separators 9 high, entries at least 22
// high, and an entry under the keys in the hover colour, a disabled one in its own.
TEST_F(ThemeFixture, DarkMenuEntriesKeepTheirColumnsHeightsAndColours)
{
  SwitchTo(themeDark);
  QMenu menu;
  QAction* open = menu.addAction(QStringLiteral("Open\tCtrl+O"));
  menu.addSeparator();
  QMenu* more = menu.addMenu(QStringLiteral("More\tCtrl+M"));
  more->addAction(QStringLiteral("Inner"));
  // A wide entry leaves room on the right of the others.
  menu.addAction(QStringLiteral("An entry with a much longer caption"));
  menu.ensurePolished();
  menu.adjustSize();
  const QRect openRect = menu.actionGeometry(open);
  const QRect moreRect = menu.actionGeometry(more->menuAction());
  EXPECT_EQ(menu.actionGeometry(menu.actions().at(1)).height(), 9);
  EXPECT_GE(openRect.height(), 22);
  const QImage image = Grab(menu);
  const auto [openFirst, openLast] = InkColumns(image, openRect);
  EXPECT_GE(openFirst, openRect.left() + 30);
  EXPECT_LE(openFirst, openRect.left() + 32);
  EXPECT_GE(openLast, openRect.right() - 9 - 2);
  EXPECT_LE(openLast, openRect.right() - 8);
  // The submenu's entry: ink of its caption from the same start, then nothing until its arrow.
  const auto [moreFirst, moreLast] = InkColumns(image, moreRect);
  EXPECT_EQ(moreFirst, openFirst);
  const QRect beforeArrow(moreRect.right() - 40, moreRect.top(), 26, moreRect.height());
  EXPECT_EQ(InkColumns(image, beforeArrow).first, -1) << "the submenu's entry shows no shortcut on the right";
  EXPECT_GE(moreLast, moreRect.right() - 11) << "the submenu arrow";
  SaveScreenshot(image, QStringLiteral("menu-dark-entries.png"));

  // Beside 16-pixel icons the column is 26 wide.
  QMenu withIcons;
  QPixmap icon(16, 16);
  icon.fill(Qt::black);
  QAction* iconEntry = withIcons.addAction(QIcon(icon), QStringLiteral("Open"));
  withIcons.ensurePolished();
  withIcons.adjustSize();
  const QRect iconRect = withIcons.actionGeometry(iconEntry);
  const int captionStart = InkColumns(Grab(withIcons), iconRect.adjusted(20, 0, 0, 0)).first;
  EXPECT_GE(captionStart, iconRect.left() + 32);
  EXPECT_LE(captionStart, iconRect.left() + 34);

  // An entry under the keys: the hover colour; a disabled one there: its own, darker colour.
  struct TCase {
    bool Enabled;
    TColor Face;
  };
  for (const TCase& c : {TCase{true, clDarkHover}, TCase{false, clDarkButtonFace}}) {
    QStyleOptionMenuItem option;
    option.initFrom(&menu);
    option.rect = QRect(0, 0, 120, 22);
    option.state = QStyle::State_Selected | (c.Enabled ? QStyle::State_Enabled : QStyle::State_None);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = QStringLiteral("Entry");
    QImage entry(option.rect.size(), QImage::Format_RGB32);
    entry.fill(Qt::white);
    QPainter painter(&entry);
    QApplication::style()->drawControl(QStyle::CE_MenuItem, &option, &painter, &menu);
    painter.end();
    EXPECT_EQ(Pixel(entry, 2, 2), ColorRefToQColor(c.Face)) << c.Enabled;
  }
}

} // namespace
