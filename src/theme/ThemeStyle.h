// The program's style, one per theme, over Qt's Fusion style, and the switch of the whole
// application between the light and the dark theme.
//
// This is the one place where the theme reaches the controls. Light: Fusion as it stands, with
// its standard palette but a darker selection and disabled text (ThemePalette.cpp), and the
// program's check and radio glyphs, whose box and ring stand out by 3:1 in both themes. Dark: the
// dark palette (ThemePalette.h), and the themed controls (ThemedControls.h, ThemedButton.h)
// drawn from the theme colours (TThemeColor): edit and combo-box frames, push buttons, check and
// radio glyphs, group-box frames and captions, speed-button faces, scroll bars, progress bars,
// date-time edits and calendars, in-place item editors, the trees' expand glyphs, header, sort
// arrow, check boxes and selection, and the popup menus' frame and entries, measured and drawn at
// the menu's pixels per inch (MenuDpi; a menu bar's own items stay Fusion's). polish() sets a
// control up by its class when it is first shown and again when the theme switches: panel
// colours, the tab strips and notification bars, menus. A widget of any other class is drawn by
// Fusion from the palette alone.
//
// To theme a new control class: give it a row in polish() if it needs setting up, and a case in
// the draw function of the element it draws, reading its colours with ThemeColor(role, Theme()).
//
// Title bars are the window manager's: the program does not colour them in either theme.
// Main thread only.
#pragma once

#include "core/DeverirTheme.h"
#include "theme/ThemePalette.h"

#include <QIcon>
#include <QProxyStyle>

class QFont;
class QFrame;
class QPushButton;

// Marks a push button as its form's action: the style draws it as a flat face in the theme's
// action colour with a white caption, darker while it is held down, and sizes it with ten pixels
// beside the caption and five above and below it.
void MarkActionButton(QPushButton* button);

// Marks a frame laid along a window's edge: the style draws its line in the theme colour role, so
// that a window shown without a frame of its own stands out of a window of the same face behind it.
void MarkWindowEdge(QFrame* edge, TThemeColor role);

class TDeverirStyle : public QProxyStyle {
  Q_OBJECT
public:
  explicit TDeverirStyle(TDeverirTheme theme);

  TDeverirTheme Theme() const { return FTheme; }

  QPalette standardPalette() const override;
  void polish(QWidget* widget) override;
  using QProxyStyle::polish;
  void unpolish(QWidget* widget) override;
  using QProxyStyle::unpolish;
  // Check and radio glyphs are 16 pixels square at 96 DPI, scaled to the widget's logical DPI.
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  // A tool button with a caption that opens its menu at once is widened by the menu arrow the base
  // style draws in its corner, so that the arrow stands beside the caption rather than over it.
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  // The line edits' clear button is drawn from the image table: the platform's icon theme would
  // load every image format plug-in on the way to the first window.
  QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
  // In the dark theme a disabled icon is the enabled one faded: the base style's grey ramp leaves
  // a light icon on a dark background as bright as an enabled one.
  QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override;

private:
  QColor Color(TThemeColor role) const;
  bool DrawDarkPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const;
  bool DrawDarkControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const;
  bool DrawElidedComboLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  bool DrawDarkFrame(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  bool DrawDarkSpeedButton(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  void FrameHeldToggle(const QStyleOption* option, QPainter* painter) const;
  void FrameFocusedItem(const QStyleOption* option, QPainter* painter) const;
  void DrawDarkPushButton(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  bool DrawActionPushButton(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  bool DrawWindowEdge(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  void DrawDarkComboBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
  void DrawDarkSpinBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
  void DrawDarkGroupBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
  void DrawDarkScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
  void DrawDarkDateTimeEdit(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const;
  bool DrawDarkProgress(const QStyleOption* option, QPainter* painter) const;
  bool DrawDarkBranch(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  bool DrawDarkSortArrow(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  bool DrawDarkTreeSelection(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;

  TDeverirTheme FTheme;
  mutable QIcon FClearButtonIcon;
};

// A length of value pixels at 96 pixels per inch, at dpi pixels per inch and rounded to the
// nearest pixel (halves away from zero); a dpi of 0 or less means the primary screen's.
int ScaleBy96(int value, int dpi);

// The pixels per inch the dark theme measures and draws a popup menu's entries at: the menu's
// screen's, in proportion to how much larger or smaller font is than the application's menu
// font (no menu: the primary screen's).
int MenuDpi(const QWidget* menu, const QFont& font);

// True when the widget is drawn by the program's style in the dark theme. Controls that paint a
// part themselves ask this before they pick their colours.
bool DrawsDark(const QWidget* widget);

// Draws the dark check-box glyph (radio: the round one) for the check state into rect: a
// $282828 box with a one-pixel border, a light check mark, or a filled square for the third state.
void DrawDarkCheckGlyph(QPainter* painter, const QRect& rect, Qt::CheckState state, bool enabled, bool radio);

// The application's style and palette switched to the theme (every widget is set up again by
// the new style), then TThemeNotifier's ThemeChanged. With notifyForms (the user's switch while
// forms show) every top-level widget is also repainted at once, and a popup menu open at the
// time keeps the look it opened with until it closes; without, open menus take the new theme at
// once too.
void ApplyDarkStyle(bool notifyForms);
void ApplyLightStyle(bool notifyForms);
