/*
 * Puts a widget tree into the dark or light theme. ApplyControlTheme looks a control up in a table
 * of class tests, runs the handler of the first match and then goes on to the child widgets,
 * unless that handler has done so. Handlers write named colour properties on classes that publish
 * DarkTheme, change the palette, or call the control's own theme method. Going light clears the
 * palettes, while published colours are still written with their dark values and only the
 * DarkTheme flag tells the themes apart. ApplyFormTheme adds the form's background after the walk.
 */
#include "theme/ControlTheme.h"

#include "theme/NotificationBar.h"
#include "theme/ProgramTabStrip.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"
#include "theme/ThemedListView.h"

#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <utility>

namespace {

using TColorValues = std::initializer_list<std::pair<const char*, TColor>>;

// Finds only properties declared by the class or its bases, not dynamic ones added to a single
// object at run time.
bool Publishes(const QWidget* control, const char* name) { return control->metaObject()->indexOfProperty(name) >= 0; }

// Sets the properties by name, in order; a class that publishes DarkTheme publishes every name of
// its row, so a missing one is a fault of that class.
void SetPublished(QWidget* control, bool dark, TColorValues colors, bool darkLast = false)
{
  // Lets a handler pass any control of its row: a plain Qt widget without the property is left as
  // it is.
  if (!Publishes(control, "DarkTheme"))
    return;
  if (!darkLast)
    control->setProperty("DarkTheme", dark);
  for (const auto& [name, color] : colors) {
    // Without this test setProperty would quietly create a dynamic property of that name, and the
    // mistake would go unnoticed. The remaining names are still set.
    if (!Publishes(control, name)) {
      qWarning("%s publishes DarkTheme but not %s", control->metaObject()->className(), name);
      continue;
    }
    control->setProperty(name, QVariant::fromValue<quint32>(color));
  }
  // With darkLast the flag changes when the new colours are already in place; otherwise it changes
  // before the first of them.
  if (darkLast)
    control->setProperty("DarkTheme", dark);
  control->update();
}

// The control's own background (the role it fills with) and text colour: the dark values, or
// the application palette back in the light theme.
void SetColors(QWidget* control, bool dark, QPalette::ColorRole background, TColor color, bool setFont = true)
{
  if (!dark) {
    // An empty palette drops every colour set on the control itself, including those set by other
    // code, so that it inherits again.
    control->setPalette(QPalette());
    return;
  }
  QPalette palette = control->palette();
  // Given without a group, the background holds for the disabled state as well. The text colours
  // below are set for the active and inactive groups only, so disabled text keeps the colour it
  // had.
  palette.setColor(background, ColorRefToQColor(color));
  if (setFont) {
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, QPalette::Text, ColorRefToQColor(clDarkText));
      palette.setColor(group, QPalette::WindowText, ColorRefToQColor(clDarkText));
      palette.setColor(group, QPalette::ButtonText, ColorRefToQColor(clDarkText));
    }
  }
  control->setPalette(palette);
}

// Changes the text role alone and leaves the background as it is. The disabled group is not
// touched; ThemeLabel hands that colour over as ColorDisabledText.
void SetFontColor(QWidget* control, bool dark)
{
  if (!dark) {
    control->setPalette(QPalette());
    return;
  }
  QPalette palette = control->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    palette.setColor(group, QPalette::WindowText, ColorRefToQColor(clDarkText));
  control->setPalette(palette);
}

// The edit set: edits, memos, spin boxes.
void ThemeEdit(QWidget* control, bool dark)
{
  SetColors(control, dark, QPalette::Base, clDarkWindow);
  SetPublished(control, dark,
               {{"ColorBorder", clDarkBorder},
                {"ColorBorderHot", clDarkBorder},
                {"ColorBorderFocused", clDarkFocus},
                {"ColorBorderDisabled", clDarkPressed}});
}

void ThemeButton(QWidget* control, bool dark)
{
  SetPublished(control, dark,
               {{"ColorBG", clDarkButtonFace},
                {"ColorBGHover", clDarkHover},
                {"ColorBGClick", clDarkPressed},
                {"ColorBorder", clDarkBorder},
                {"ColorDisabledBorder", clDarkPressed},
                {"ColorFocusedBorder", clDarkFocus},
                {"ColorText", clDarkText},
                {"ColorDisabledText", clDarkDisabledText}});
}

void ThemeCheck(QWidget* control, bool dark)
{
  SetPublished(control, dark, {{"ColorText", clDarkText}, {"ColorDisabledText", clDarkDisabledLabel}});
}

void ThemeCheckList(QWidget* control, bool dark)
{
  SetColors(control, dark, QPalette::Base, clDarkWindow);
  // The cast relies on the row's class test, so this handler must stay paired with the
  // TCheckListBox row. The same holds for the other handlers that cast.
  static_cast<TCheckListBox*>(control)->SetDarkTheme(dark);
}

void ThemeCombo(QWidget* control, bool dark)
{
  SetColors(control, dark, QPalette::Base, clDarkWindow);
  // Whether the box is editable is read now; if that changes later, the hot border keeps its
  // colour until the box is themed again.
  const auto combo = static_cast<QComboBox*>(control);
  // A list-style combo box shows its hot border in a colour of its own.
  SetPublished(control, dark,
               {{"ColorBorder", clDarkBorder},
                {"ColorBorderHot", combo->isEditable() ? clDarkBorder : clDarkComboHotBorder},
                {"ColorBorderFocused", clDarkFocus},
                {"ColorBorderDisabled", clDarkPressed},
                {"ColorButton", clDarkButtonFace},
                {"ColorButtonHot", clDarkHover},
                {"ColorButtonClick", clDarkPressed},
                {"ColorTextDisabled", clDarkDisabledText}});
}

void ThemeGroupBox(QWidget* control, bool dark)
{
  SetPublished(control, dark,
               {{"ColorText", clDarkText}, {"ColorDisabledText", clDarkDisabledLabel}, {"ColorBorder", clDarkPressed}});
}

void ThemeLabel(QWidget* control, bool dark)
{
  SetFontColor(control, dark);
  SetPublished(control, dark, {{"ColorDisabledText", clDarkDisabledLabel}});
}

void ThemeListBox(QWidget* control, bool dark) { SetColors(control, dark, QPalette::Base, clDarkWindow); }

void ThemeListView(QWidget* control, bool dark)
{
  SetColors(control, dark, QPalette::Base, clDarkWindow);
  SetPublished(control, dark,
               {{"ColorBG", clDarkWindow},
                {"ColorBGHover", clDarkPressed},
                {"ColorBGClick", clDarkButtonFace},
                {"ColorText", clDarkText},
                {"ColorTextDisabled", clDarkDisabledText},
                {"ColorBorder", clDarkPressed}});
}

void ThemePanel(QWidget* control, bool dark)
{
  // A plain widget does not paint its Window colour without this. It stays on after a return to
  // the light theme.
  control->setAutoFillBackground(true);
  SetColors(control, dark, QPalette::Window, clDarkPanel, false);
}

void ThemePageControl(QWidget* control, bool dark)
{
  // The final argument makes DarkTheme the last property set, after all five colours.
  SetPublished(control, dark,
               {{"ColorActiveBG", clDarkPanel},
                {"ColorActiveText", clDarkText},
                {"ColorInactiveBG", clDarkForm},
                {"ColorInactiveText", clDarkInactiveTabText},
                {"ColorBorder", clDarkPressed}},
               true);
}

void ThemeScrollBox(QWidget* control, bool dark)
{
  const auto box = static_cast<QScrollArea*>(control);
  // The viewport covers the inside of the scroll area, so the background has to be set there and
  // not on the area itself.
  box->viewport()->setAutoFillBackground(true);
  SetColors(box->viewport(), dark, QPalette::Window, clDarkPanel, false);
  // With no colours listed, this only switches the flag and repaints, where the class publishes
  // DarkTheme.
  SetPublished(control, dark, {});
}

void ThemeTrackBar(QWidget* control, bool dark)
{
  if (!Publishes(control, "DarkTheme"))
    return;
  if (dark) {
    // The slider takes the background of its direct parent: the parent's published ColorBG if
    // there is one, the panel colour on a TPanel, and the form colour otherwise or without a
    // parent. This relies on ApplyControlTheme running the parent's handler before its children,
    // so that a tab sheet's ColorBG, for one, is already the dark value when read here. In the
    // light theme ColorBG is left alone.
    const QWidget* parent = control->parentWidget();
    TColor background = clDarkForm;
    if (parent && Publishes(parent, "ColorBG"))
      background = parent->property("ColorBG").value<quint32>();
    else if (qobject_cast<const TPanel*>(parent))
      background = clDarkPanel;
    control->setProperty("ColorBG", QVariant::fromValue<quint32>(background));
  }
  control->setProperty("DarkTheme", dark);
}

void ThemeSplitter(QWidget* control, bool dark) { SetColors(control, dark, QPalette::Window, clDarkForm, false); }

void ThemeStatusBar(QWidget* control, bool dark)
{
  SetPublished(control, dark, {{"ColorBG", clDarkForm}, {"ColorBorder", clDarkPressed}, {"ColorText", clDarkText}});
  SetColors(control, dark, QPalette::Window, clDarkForm);
}

void ThemeTabSheet(QWidget* control, bool dark)
{
  SetPublished(control, dark, {{"ColorBG", clDarkPanel}, {"ColorBorder", clDarkPressed}});
}

void ThemeTreeView(QWidget* control, bool dark) { SetColors(control, dark, QPalette::Base, clDarkWindow); }

void ThemeCalendar(QWidget* control, bool dark) { ApplyMonthCalColors(static_cast<QCalendarWidget*>(control), dark); }

void ThemeSpeedButton(QWidget* control, bool dark) { ApplySpeedButtonTheme(control, dark, false); }

// Declared ahead because the calls form a circle: ThemeNotificationBar calls ThemeChildren, which
// calls ApplyControlTheme, which finds ThemeNotificationBar in the table.
void ThemeChildren(QWidget* control, bool dark);

// Its own colours go over what its children took.
void ThemeNotificationBar(QWidget* control, bool dark)
{
  ThemeChildren(control, dark);
  static_cast<TNotificationBar*>(control)->ApplyTheme(dark);
}

void ThemeProgramTabStrip(QWidget* control, bool dark) { static_cast<TDeverirRkSmartTabs*>(control)->ApplyTheme(dark); }

struct TThemeRow {
  std::function<bool(const QWidget*)> Matches;
  void (*Handler)(QWidget*, bool);
  // The handler has themed the children itself.
  bool EndsCall = false;
};

template <typename T>
std::function<bool(const QWidget*)> IsA()
{
  // qobject_cast accepts derived classes too, which is why the order of the rows matters.
  return [](const QWidget* control) { return qobject_cast<const T*>(control) != nullptr; };
}

// The first row that the control matches, none when it matches none. In order: a class that
// derives from another comes before it.
const TThemeRow* MatchRow(const QWidget* control)
{
  // Built on the first call and then reused. A class without a row of its own falls to that of its
  // base: TCustomDrawGridView is a QListView and so gets ThemeListBox, while its frame, a plain
  // QFrame, matches nothing and only passes the theme on. A new row for a derived class has to go
  // above the row of its base, or it is never reached.
  static const TThemeRow Rows[] = {
    {IsA<TNotificationBar>(), ThemeNotificationBar, true},
    {IsA<QPushButton>(), ThemeButton},
    {IsA<TButtonedEdit>(), ThemeEdit},
    {IsA<QCheckBox>(), ThemeCheck},
    {IsA<TCheckListBox>(), ThemeCheckList},
    {IsA<QComboBox>(), ThemeCombo},
    {IsA<QLineEdit>(), ThemeEdit},
    {IsA<QGroupBox>(), ThemeGroupBox},
    {IsA<QLabel>(), ThemeLabel},
    {IsA<QListView>(), ThemeListBox},
    {IsA<TListView>(), ThemeListView},
    {IsA<QCalendarWidget>(), ThemeCalendar},
    {IsA<QPlainTextEdit>(), ThemeEdit},
    {IsA<TPanel>(), ThemePanel},
    {IsA<QTabWidget>(), ThemePageControl},
    {IsA<QRadioButton>(), ThemeCheck},
    {IsA<QTextEdit>(), ThemeListBox},
    {IsA<QScrollArea>(), ThemeScrollBox},
    {IsA<TDeverirRkSmartTabs>(), ThemeProgramTabStrip},
    {IsA<QToolButton>(), ThemeSpeedButton},
    {IsA<QAbstractSpinBox>(), ThemeEdit},
    {IsA<QSlider>(), ThemeTrackBar},
    {IsA<QSplitter>(), ThemeSplitter},
    {IsA<QStatusBar>(), ThemeStatusBar},
    {IsA<TTabSheet>(), ThemeTabSheet},
    {IsA<QTableView>(), ThemeListBox},
    {IsA<QTreeView>(), ThemeTreeView},
  };
  for (const TThemeRow& row : Rows)
    if (row.Matches(control))
      return &row;
  return nullptr;
}

} // namespace

namespace {

// Handles the direct children only; ApplyControlTheme calls back here for the levels below.
// Layouts and other objects that are not widgets drop out at the cast. Dialogs and other windows
// owned by the control are passed over and need a call of their own.
void ThemeChildren(QWidget* control, bool dark)
{
  for (QObject* child : control->children()) {
    auto widget = qobject_cast<QWidget*>(child);
    if (widget && !widget->isWindow())
      ApplyControlTheme(widget, dark);
  }
}

} // namespace

void ApplyControlTheme(QWidget* control, bool dark)
{
  if (!control)
    return;
  const TThemeRow* row = MatchRow(control);
  if (row)
    row->Handler(control, dark);
  // A control without a row still has its children themed, so plain containers do not stop the
  // walk.
  if (!row || !row->EndsCall)
    ThemeChildren(control, dark);
}

void ApplyControlDarkTheme(QWidget* control) { ApplyControlTheme(control, true); }

void ApplyControlLightTheme(QWidget* control) { ApplyControlTheme(control, false); }

void ApplyFormTheme(QWidget* form, bool dark)
{
  if (!form)
    return;
  ApplyControlTheme(form, dark);
  // Follows the walk so that the form colour replaces any Window colour a row gave the form
  // itself. Children with a Window colour of their own, such as panels, keep it.
  SetColors(form, dark, QPalette::Window, clDarkForm, false);
  form->update();
}

void ApplyFormDarkTheme(QWidget* form) { ApplyFormTheme(form, true); }

void ApplyFormLightTheme(QWidget* form) { ApplyFormTheme(form, false); }

// Reads the theme at the moment of the call, so it has to be called again after a switch.
void ApplyFormTheme(QWidget* form) { ApplyFormTheme(form, IsDarkTheme()); }

// Themes a single tool button, except one placed directly in a spin box, which is left as it is.
// The table's handler passes false for mutedPressed, so a later walk by ApplyControlTheme or
// ApplyFormTheme puts ColorButtonPressed back to clDarkFocus; a muted look has to be applied after
// it.
void ApplySpeedButtonTheme(QWidget* button, bool dark, bool mutedPressed)
{
  if (!button || qobject_cast<QAbstractSpinBox*>(button->parentWidget()))
    return;
  SetPublished(button, dark,
               {{"ColorBG", clDarkButtonFace},
                {"ColorButtonPressed", mutedPressed ? clDarkMutedPressed : clDarkFocus},
                {"ColorButtonHot", clDarkHover},
                {"ColorButtonClick", clDarkPressed},
                {"ColorBorder", clDarkBorder},
                {"ColorDisabledBorder", clDarkPressed}});
  // The palette part also reaches tool buttons that do not publish DarkTheme, which SetPublished
  // has skipped.
  if (!dark) {
    button->setPalette(QPalette());
    return;
  }
  QPalette palette = button->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    palette.setColor(group, QPalette::ButtonText, ColorRefToQColor(clDarkText));
  button->setPalette(palette);
}

// Searches the tree below control for tool buttons and changes nothing else. The search ends at
// each button found, and child windows are left out as in ThemeChildren.
void ApplySpeedButtonsTheme(QWidget* control, bool dark, bool mutedPressed)
{
  if (!control)
    return;
  if (qobject_cast<QToolButton*>(control)) {
    ApplySpeedButtonTheme(control, dark, mutedPressed);
    return;
  }
  for (QObject* child : control->children())
    if (auto widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
      ApplySpeedButtonsTheme(widget, dark, mutedPressed);
}

// Sets the palette of the calendar alone. Its inner controls get their own handlers only when the
// call comes through ApplyControlTheme, which goes on to the children afterwards.
void ApplyMonthCalColors(QCalendarWidget* calendar, bool dark)
{
  if (!calendar)
    return;
  if (!dark) {
    calendar->setPalette(QPalette());
    return;
  }
  QPalette palette = calendar->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Base, ColorRefToQColor(clDarkWindow));
    palette.setColor(group, QPalette::Text, ColorRefToQColor(clDarkText));
    palette.setColor(group, QPalette::Window, ColorRefToQColor(clDarkForm));
    palette.setColor(group, QPalette::WindowText, ColorRefToQColor(clDarkText));
  }
  // Days of the months before and after.
  palette.setColor(QPalette::Disabled, QPalette::Text, ColorRefToQColor(clDarkDisabledText));
  calendar->setPalette(palette);
}
