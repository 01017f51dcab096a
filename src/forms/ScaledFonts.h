// Fonts scaled to a control's pixels per inch, shared through the options' cache so that the
// controls of one font and density use one font.
//
// Main thread only.
#pragma once

#include <QFont>

#include <optional>

class QWidget;

// A control's current pixels per inch: 96 times the scale of the screen it is on.
float ControlPixelsPerInch(const QWidget* control);

// The copy of font for the control's current pixels per inch, made the first time and then
// served from the cache: the font's family and size only (style and the rest at their
// defaults). Nothing when either argument is nil.
std::optional<QFont> ObtainScaledFont(const QWidget* control, const QFont* font);
// The same for an explicit pixels per inch.
QFont ObtainScaledFontForPixelsPerInch(float pixelsPerInch, const QFont& font);
