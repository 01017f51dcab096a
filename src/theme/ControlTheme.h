// Gives a widget tree the colours of a theme, control by control, by class.
//
// Each control is matched against one table of classes, in order, with an is-a test (the first
// match wins). Its row sets the control's own colours (its palette; the light theme gives the
// palette back to the application's, which holds the platform colours) and, when the control
// publishes a DarkTheme property, the DarkTheme flag and the colour properties of its kind by name
// (the themed control set, ThemedControls.h). Unless a row says otherwise the colour properties
// hold the dark values in both themes and only DarkTheme carries the theme. Then the control's
// child widgets are visited in order (windows of their own are not).
//
// Forms call ApplyFormTheme when they are built; code that adds controls later calls
// ApplyControlDarkTheme or ApplyControlLightTheme on them. Main thread only.
#pragma once

class QCalendarWidget;
class QWidget;

void ApplyControlTheme(QWidget* control, bool dark);
void ApplyControlDarkTheme(QWidget* control);
void ApplyControlLightTheme(QWidget* control);

// The form, its colour ($404040 dark, the palette's window colour light) and everything on it.
// The title bar is the window manager's and is not touched.
void ApplyFormDarkTheme(QWidget* form);
void ApplyFormLightTheme(QWidget* form);
void ApplyFormTheme(QWidget* form, bool dark);
// ApplyFormDarkTheme in the dark theme, else ApplyFormLightTheme.
void ApplyFormTheme(QWidget* form);

// One speed button (a tool button), or every one in the tree: its DarkTheme and colours, held-down
// face muted for tool bars; its text colour. The arrows of a spin box are left alone.
void ApplySpeedButtonTheme(QWidget* button, bool dark, bool mutedPressed);
void ApplySpeedButtonsTheme(QWidget* control, bool dark, bool mutedPressed);

// A calendar's colours: its days on the window colour, the title on the form colour, the days of
// the months around it dimmed; the light theme gives it the application palette back.
void ApplyMonthCalColors(QCalendarWidget* calendar, bool dark);
