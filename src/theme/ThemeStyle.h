// The program's style, one per theme, over Qt's Fusion style, and the switch of the whole
// application between the light and the dark theme.
//
// Light: Fusion as it stands, with its standard palette. Dark: the dark palette (ThemePalette.h),
// and the parts that the themed controls (ThemedControls.h) describe with their colour properties
// drawn from those properties: edit and combo-box frames, check and radio glyphs, group-box
// frames and captions, speed-button faces. A control that does not publish DarkTheme, or has it
// off, is drawn from the palette alone.
//
// Title bars are the window manager's: the program does not colour them in either theme.
// Main thread only.
#pragma once

#include "core/DeverirTheme.h"

#include <QProxyStyle>

class TDeverirStyle : public QProxyStyle {
  Q_OBJECT
public:
  explicit TDeverirStyle(TDeverirTheme theme);

  TDeverirTheme Theme() const { return FTheme; }

  QPalette standardPalette() const override;
  // Check and radio glyphs are 16 pixels square at 96 DPI, scaled to the widget's logical DPI.
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;

private:
  bool DrawDarkFrame(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  bool DrawDarkSpeedButton(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;

  TDeverirTheme FTheme;
};

// Draws the dark check-box glyph (radio: the round one) for the check state into rect: a
// $282828 box with a one-pixel border, a light check mark, or a filled square for the third state.
void DrawDarkCheckGlyph(QPainter* painter, const QRect& rect, Qt::CheckState state, bool enabled, bool radio);

// The application's style and palette switched to the theme, then TThemeNotifier's
// ThemeChanged. With notifyForms every top-level widget is also re-themed (ControlTheme.h)
// and repainted.
void ApplyDarkStyle(bool notifyForms);
void ApplyLightStyle(bool notifyForms);
