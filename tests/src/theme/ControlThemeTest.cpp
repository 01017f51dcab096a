// The theme dispatch: which controls take which colours and flags in each theme.
#include "theme/ControlTheme.h"

#include "ThemeFixture.h"
#include "theme/NotificationBar.h"
#include "theme/ProgramTabStrip.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"
#include "theme/ThemedListView.h"
#include "theme/ThemedPageControl.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTableView>
#include <QSpinBox>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One kind of control with the colour properties the dark theme must write to it. Only the listed
// names are compared, so a list may be partial: the editable combo names just the one colour in
// which it differs from the list-style combo.
struct TPropertyCase {
  std::string Name;
  // A factory and not a finished widget, because gtest builds the parameters when it registers the
  // tests, while the control has to be created under the form of its own running test.
  std::function<QWidget*(QWidget* parent)> Make;
  std::vector<std::pair<const char*, TColor>> Colors;
};

// The edit mode is set before the control is handed out, since the theme looks at it: the hot
// border is 0xA08070 for a list-style combo and 0x707070 for an editable one.
QWidget* MakeCombo(QWidget* parent, bool editable)
{
  auto combo = new TComboBox(parent);
  combo->setEditable(editable);
  return combo;
}

// WithParamInterface adds the parameter to ThemeFixture, which already is a gtest fixture;
// TestWithParam would bring in a second testing::Test base.
class ThemedControlProperties : public ThemeFixture, public testing::WithParamInterface<TPropertyCase> {};

// Dark writes DarkTheme and the kind's colours; light turns DarkTheme off and leaves the dark
// colours in place, where the control ignores them.
TEST_P(ThemedControlProperties, DarkSetsTheKindsColoursAndLightOnlyTheFlag)
{
  const TPropertyCase& c = GetParam();
  QWidget form;
  QWidget* control = c.Make(&form);
  // The control is themed directly, not through its form, so the form itself stays unthemed here.
  ApplyControlDarkTheme(control);
  EXPECT_TRUE(control->property("DarkTheme").toBool());
  for (const auto& [name, color] : c.Colors)
    EXPECT_EQ(control->property(name).value<quint32>(), color) << name;
  // The same colours are expected again after the switch to light. Code that reads them must look
  // at DarkTheme first, because a dark value left in a property does not mean that the dark theme
  // is on.
  ApplyControlLightTheme(control);
  EXPECT_FALSE(control->property("DarkTheme").toBool());
  for (const auto& [name, color] : c.Colors)
    EXPECT_EQ(control->property(name).value<quint32>(), color) << name;
  // Every name set is declared by the class, none made up on the fly.
  const QList<QByteArray> dynamic = control->dynamicPropertyNames();
  // setProperty with an undeclared name silently creates a dynamic property, and property() then
  // reads it back. The comparisons above would therefore pass for a misspelt name; only this list
  // gives it away.
  EXPECT_FALSE(dynamic.contains("DarkTheme"));
  for (const auto& [name, color] : c.Colors)
    EXPECT_FALSE(dynamic.contains(name)) << name;
}

// Similar kinds do not share all their colours, so a value can't be copied from one case to the
// next. Disabled text is 0x606060 on buttons, combos and list views but 0x808080 on check boxes,
// radio buttons, group boxes and labels. An edit's hot border equals its normal one, 0x707070, so
// hovering does not change it. Case names become part of the test names and must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
  Theme, ThemedControlProperties,
  testing::Values(
    TPropertyCase{"Button",
                  [](QWidget* p) { return new TButton(p); },
                  {{"ColorBG", 0x484848},
                   {"ColorBGHover", 0x585858},
                   {"ColorBGClick", 0x505050},
                   {"ColorBorder", 0x707070},
                   {"ColorDisabledBorder", 0x505050},
                   {"ColorFocusedBorder", 0xF0C080},
                   {"ColorText", 0xF0F0F0},
                   {"ColorDisabledText", 0x606060}}},
    TPropertyCase{"Edit",
                  [](QWidget* p) { return new TEdit(p); },
                  {{"ColorBorder", 0x707070},
                   {"ColorBorderHot", 0x707070},
                   {"ColorBorderFocused", 0xF0C080},
                   {"ColorBorderDisabled", 0x505050}}},
    TPropertyCase{"ButtonedEdit",
                  [](QWidget* p) { return new TButtonedEdit(p); },
                  {{"ColorBorder", 0x707070}, {"ColorBorderFocused", 0xF0C080}, {"ColorBorderDisabled", 0x505050}}},
    TPropertyCase{
      "Memo", [](QWidget* p) { return new TMemo(p); }, {{"ColorBorder", 0x707070}, {"ColorBorderFocused", 0xF0C080}}},
    TPropertyCase{"SpinEdit",
                  [](QWidget* p) { return new TSpinEdit(p); },
                  {{"ColorBorder", 0x707070}, {"ColorBorderDisabled", 0x505050}}},
    TPropertyCase{"ListStyleCombo",
                  [](QWidget* p) { return MakeCombo(p, false); },
                  {{"ColorBorder", 0x707070},
                   {"ColorBorderHot", 0xA08070},
                   {"ColorBorderFocused", 0xF0C080},
                   {"ColorBorderDisabled", 0x505050},
                   {"ColorButton", 0x484848},
                   {"ColorButtonHot", 0x585858},
                   {"ColorButtonClick", 0x505050},
                   {"ColorTextDisabled", 0x606060}}},
    TPropertyCase{"EditableCombo", [](QWidget* p) { return MakeCombo(p, true); }, {{"ColorBorderHot", 0x707070}}},
    TPropertyCase{"CheckBox",
                  [](QWidget* p) { return new TCheckBox(p); },
                  {{"ColorText", 0xF0F0F0}, {"ColorDisabledText", 0x808080}}},
    TPropertyCase{"RadioButton",
                  [](QWidget* p) { return new TRadioButton(p); },
                  {{"ColorText", 0xF0F0F0}, {"ColorDisabledText", 0x808080}}},
    TPropertyCase{"GroupBox",
                  [](QWidget* p) { return new TGroupBox(p); },
                  {{"ColorText", 0xF0F0F0}, {"ColorDisabledText", 0x808080}, {"ColorBorder", 0x505050}}},
    TPropertyCase{"Label", [](QWidget* p) { return new TLabel(p); }, {{"ColorDisabledText", 0x808080}}},
    TPropertyCase{"ListView",
                  [](QWidget* p) { return new TListView(p); },
                  {{"ColorBG", 0x282828},
                   {"ColorBGHover", 0x505050},
                   {"ColorBGClick", 0x484848},
                   {"ColorText", 0xF0F0F0},
                   {"ColorTextDisabled", 0x606060},
                   {"ColorBorder", 0x505050}}},
    TPropertyCase{"PageControl",
                  [](QWidget* p) { return new TPageControl(p); },
                  {{"ColorActiveBG", 0x303030},
                   {"ColorActiveText", 0xF0F0F0},
                   {"ColorInactiveBG", 0x404040},
                   {"ColorInactiveText", 0xB0B0B0},
                   {"ColorBorder", 0x505050}}},
    TPropertyCase{"SpeedButton",
                  [](QWidget* p) { return new TSpeedButton(p); },
                  {{"ColorBG", 0x484848},
                   {"ColorButtonPressed", 0xF0C080},
                   {"ColorButtonHot", 0x585858},
                   {"ColorButtonClick", 0x505050},
                   {"ColorBorder", 0x707070},
                   {"ColorDisabledBorder", 0x505050}}},
    TPropertyCase{"StatusBar",
                  [](QWidget* p) { return new TStatusBar(p); },
                  {{"ColorBG", 0x404040}, {"ColorBorder", 0x505050}, {"ColorText", 0xF0F0F0}}},
    TPropertyCase{
      "TabSheet", [](QWidget* p) { return new TTabSheet(p); }, {{"ColorBG", 0x303030}, {"ColorBorder", 0x505050}}}),
  [](const testing::TestParamInfo<TPropertyCase>& info) { return info.param.Name; });

using ControlTheme = ThemeFixture;

// A plain QLineEdit declares no theme properties, so it is coloured through its palette alone and
// must not be given dynamic ones. After the light theme the colours are compared with the
// application's palette instead of fixed values, as light means going back to what the application
// uses.
TEST_F(ControlTheme, PlainControlsTakeColoursButNoProperties)
{
  QWidget form;
  auto edit = new QLineEdit(&form);
  auto panel = new TPanel(&form);
  ApplyFormDarkTheme(&form);
  EXPECT_TRUE(edit->dynamicPropertyNames().isEmpty());
  EXPECT_EQ(edit->palette().color(QPalette::Base), ColorRefToQColor(clDarkWindow));
  EXPECT_EQ(edit->palette().color(QPalette::Text), ColorRefToQColor(clDarkText));
  EXPECT_EQ(panel->palette().color(QPalette::Window), ColorRefToQColor(clDarkPanel));
  EXPECT_EQ(form.palette().color(QPalette::Window), ColorRefToQColor(clDarkForm));

  ApplyFormLightTheme(&form);
  EXPECT_EQ(edit->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
  EXPECT_EQ(panel->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
  EXPECT_EQ(form.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
}

// The walk goes down through nested containers, here form, panel and check box. A child with a
// window flag such as Qt::Dialog is skipped together with its contents, although the form is its
// parent, so a dialog has to be themed by a call of its own.
TEST_F(ControlTheme, ChildrenAreVisitedButNotSeparateWindows)
{
  QWidget form;
  auto panel = new TPanel(&form);
  auto nested = new TCheckBox(panel);
  auto dialog = new QWidget(&form, Qt::Dialog);
  auto inDialog = new TCheckBox(dialog);
  ApplyFormDarkTheme(&form);
  EXPECT_TRUE(nested->property("DarkTheme").toBool());
  EXPECT_FALSE(inDialog->property("DarkTheme").toBool());
}

// Each entry point must return quietly on a null pointer; there is nothing to compare afterwards,
// so reaching the end is the result.
TEST_F(ControlTheme, NilIsLeftAlone)
{
  ApplyControlDarkTheme(nullptr);
  ApplyFormDarkTheme(nullptr);
  ApplySpeedButtonsTheme(nullptr, true, false);
}

// The second pass starts from the palette the first one left. Colours derived from the current
// palette instead of set outright would drift with each call, and the comparison would show it.
TEST_F(ControlTheme, ThemingTwiceGivesTheSameResult)
{
  QWidget form;
  auto edit = new TEdit(&form);
  ApplyFormDarkTheme(&form);
  const QPalette once = edit->palette();
  ApplyFormDarkTheme(&form);
  EXPECT_EQ(edit->palette(), once);
  EXPECT_TRUE(edit->property("DarkTheme").toBool());
}

// The background is chosen by the parent: its ColorBG if it is a tab sheet, the panel colour on a
// panel, otherwise the form colour.
TEST_F(ControlTheme, TrackBarTakesItsBackgroundFromItsParent)
{
  QWidget form;
  auto sheet = new TTabSheet(&form);
  // A value unlike the 0x303030 that the theme gives a tab sheet, so a match below can only come
  // from this property. Only the bars are themed afterwards, which keeps the sheet's value from
  // being overwritten.
  sheet->setProperty("ColorBG", QVariant::fromValue<quint32>(0x123456));
  auto onSheet = new TTrackBar(sheet);
  auto panel = new TPanel(&form);
  auto onPanel = new TTrackBar(panel);
  auto onForm = new TTrackBar(&form);
  for (TTrackBar* bar : {onSheet, onPanel, onForm})
    ApplyControlDarkTheme(bar);
  EXPECT_EQ(onSheet->property("ColorBG").value<quint32>(), 0x123456u);
  EXPECT_EQ(onPanel->property("ColorBG").value<quint32>(), clDarkPanel);
  EXPECT_EQ(onForm->property("ColorBG").value<quint32>(), clDarkForm);
  EXPECT_TRUE(onForm->DarkTheme());
  // Light leaves the background alone.
  ApplyControlLightTheme(onSheet);
  EXPECT_EQ(onSheet->property("ColorBG").value<quint32>(), 0x123456u);
  EXPECT_FALSE(onSheet->DarkTheme());
}

// Here the flag is set without the dispatch and without a parent to ask, so the bar itself has to
// supply a background.
TEST_F(ControlTheme, TrackBarSwitchedDarkWithoutBackgroundUsesTheFormColour)
{
  TTrackBar bar;
  bar.SetDarkTheme(true);
  EXPECT_EQ(bar.property("ColorBG").value<quint32>(), clDarkForm);
}

// ApplySpeedButtonsTheme reaches buttons at any depth, such as the one inside the panel, but
// leaves out those whose parent is a spin box.
TEST_F(ControlTheme, SpeedButtons)
{
  QWidget bar;
  auto first = new TSpeedButton(&bar);
  auto inner = new TPanel(&bar);
  auto second = new TSpeedButton(inner);
  auto spin = new QSpinBox(&bar);
  auto arrow = new TSpeedButton(spin);
  auto edit = new TEdit(&bar);
  // The second argument turns the dark theme on, the third asks for the muted pressed colour.
  ApplySpeedButtonsTheme(&bar, true, true);
  for (TSpeedButton* button : {first, second}) {
    EXPECT_TRUE(button->property("DarkTheme").toBool());
    EXPECT_EQ(button->property("ColorButtonPressed").value<quint32>(), clDarkMutedPressed);
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), ColorRefToQColor(clDarkText));
  }
  // The arrows of a spin box keep their look; nothing but speed buttons is themed.
  EXPECT_FALSE(arrow->property("DarkTheme").toBool());
  // The colour was never written, so the property still has its initial 0.
  EXPECT_EQ(arrow->property("ColorBG").value<quint32>(), 0u);
  EXPECT_FALSE(edit->property("DarkTheme").toBool());
  // The dispatch never mutes.
  ApplyControlDarkTheme(&bar);
  // The general dispatch replaces the muted colour with the normal one. A caller that wants the
  // muted look must call ApplySpeedButtonsTheme after theming the form, not before.
  EXPECT_EQ(first->property("ColorButtonPressed").value<quint32>(), clDarkFocus);
}

// The list box takes both parts of the theme: the flag, read here through its accessor, and the
// window colour in its palette.
TEST_F(ControlTheme, CheckListBoxFlagIsSetDirectly)
{
  QWidget form;
  auto list = new TCheckListBox(&form);
  ApplyFormDarkTheme(&form);
  EXPECT_TRUE(list->DarkTheme());
  EXPECT_EQ(list->palette().color(QPalette::Base), ColorRefToQColor(clDarkWindow));
  ApplyFormLightTheme(&form);
  EXPECT_FALSE(list->DarkTheme());
}

// ApplyFormTheme takes no theme argument but reads DeverirOptions, so the option has to be set
// before each call. The second half checks that a form already dark is turned back.
TEST_F(ControlTheme, FormThemeFollowsAppTheme)
{
  QWidget form;
  auto box = new TCheckBox(&form);
  DeverirOptions.DeverirTheme = themeDark;
  ApplyFormTheme(&form);
  EXPECT_TRUE(box->property("DarkTheme").toBool());
  DeverirOptions.DeverirTheme = themeWindows;
  ApplyFormTheme(&form);
  EXPECT_FALSE(box->property("DarkTheme").toBool());
}

} // namespace

namespace {

// The colour groups are named explicitly because disabled text has a colour of its own; asking for
// a role alone would answer for the widget's current group only.
TEST_F(ControlTheme, CalendarAndTablesTakeTheWindowColours)
{
  QWidget form;
  auto calendar = new QCalendarWidget(&form);
  auto table = new QTableView(&form);
  ApplyFormDarkTheme(&form);
  const QPalette palette = calendar->palette();
  EXPECT_EQ(palette.color(QPalette::Active, QPalette::Base), ColorRefToQColor(clDarkWindow));
  EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window), ColorRefToQColor(clDarkForm));
  EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), ColorRefToQColor(clDarkDisabledText));
  EXPECT_EQ(table->palette().color(QPalette::Base), ColorRefToQColor(clDarkWindow));
  ApplyFormLightTheme(&form);
  EXPECT_EQ(calendar->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
}

} // namespace

namespace {

// The bar's colour depends on its style as well as on the theme, so the style is set before the
// first theming. Info gives clDarkInfoBar or clLightInfoBar, and the message text changes along
// with it.
TEST_F(ControlTheme, NotificationBarTakesItsOwnColoursAfterItsChildren)
{
  QWidget form;
  auto bar = new TNotificationBar(&form);
  bar->SetStyle(nbsInfo);
  ApplyFormDarkTheme(&form);
  EXPECT_EQ(bar->BarColor(), clDarkInfoBar);
  EXPECT_EQ(bar->MessageColor(), clDarkText);
  ApplyFormLightTheme(&form);
  EXPECT_EQ(bar->BarColor(), clLightInfoBar);
  EXPECT_EQ(bar->MessageColor(), clWindowText);
}

// The strip keeps its theme in plain members, not in properties. Unlike the controls in the
// property table, it gets a new background from the light theme too, so the dark colour does not
// stay behind.
TEST_F(ControlTheme, ProgramTabStripTakesTheThemesColours)
{
  QWidget form;
  auto tabs = new TDeverirRkSmartTabs(&form);
  ApplyFormDarkTheme(&form);
  EXPECT_TRUE(tabs->DarkTheme);
  EXPECT_EQ(tabs->ColorBackground, clDarkWindow);
  ApplyFormLightTheme(&form);
  EXPECT_FALSE(tabs->DarkTheme);
  EXPECT_EQ(tabs->ColorBackground, clBtnFace);
}

} // namespace
