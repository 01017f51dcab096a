// Program pictures that follow the theme: a label's pixmap or a button's icon drawn from the
// variant of the picture made for the theme on, light glyphs on the dark theme's backgrounds.
// The program's style keeps them (ThemeStyle.cpp).
#pragma once

#include "core/DeverirTheme.h"

#include <QImage>
#include <QString>

class QWidget;

// The picture of that full name (its theme and density variant named already), the program's own
// or else the shared-forms or the charts library's, as the forms look them up; null when none has it.
QImage FormPicture(const QString& fullName, qreal ratio = 1);

// Binds the widget's picture (a label's pixmap, a button's icon) to the picture of that name, the
// program's own or else the shared-forms or the charts library's: the widget shows the current
// theme's variant drawn for its screen's density (1x, 1.5x, 2x) now, the program's style gives it
// the variant of each theme it switches to (polish), and a move to a screen of another density
// draws it for that density. An empty name unbinds the widget and takes its picture away.
void BindThemePicture(QWidget* widget, const QString& name);
// The bound picture of the widget set to the theme's variant at the widget's density; nothing for a
// widget without one.
void ApplyBoundThemePicture(QWidget* widget, TDeverirTheme theme);
