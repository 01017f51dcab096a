#include "theme/ThemePalette.h"

#include "core/DeverirOptions.h"

#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

struct TPaletteEntry {
  QPalette::ColorRole Role;
  TColor Active;
  TColor Disabled;
};

// The dark colours of each palette role; the disabled group differs only in text.
constexpr TPaletteEntry DarkEntries[] = {
  {QPalette::Window, clDarkForm, clDarkForm},
  {QPalette::WindowText, clDarkText, clDarkDisabledLabel},
  {QPalette::Base, clDarkWindow, clDarkWindow},
  {QPalette::AlternateBase, clDarkGridRow2, clDarkGridRow2},
  {QPalette::Text, clDarkText, clDarkDisabledText},
  {QPalette::PlaceholderText, clDarkDisabledLabel, clDarkDisabledText},
  {QPalette::Button, clDarkButtonFace, clDarkButtonFace},
  {QPalette::ButtonText, clDarkText, clDarkDisabledText},
  {QPalette::BrightText, clDarkText, clDarkText},
  {QPalette::Light, clDarkBorder, clDarkPressed},
  {QPalette::Midlight, clDarkHover, clDarkPressed},
  {QPalette::Mid, clDarkPressed, clDarkPressed},
  {QPalette::Dark, clDarkPanel, clDarkPanel},
  {QPalette::Shadow, clDarkWindow, clDarkWindow},
  {QPalette::Highlight, clDarkHover, clDarkPressed},
  {QPalette::HighlightedText, clDarkText, clDarkDisabledText},
  {QPalette::ToolTipBase, clDarkForm, clDarkForm},
  {QPalette::ToolTipText, clDarkText, clDarkText},
  {QPalette::Link, clDarkFocus, clDarkFocus},
  {QPalette::LinkVisited, clDarkFocus, clDarkFocus},
};

QPalette DarkPalette()
{
  QPalette palette;
  for (const TPaletteEntry& entry : DarkEntries) {
    palette.setColor(QPalette::Active, entry.Role, ColorRefToQColor(entry.Active));
    palette.setColor(QPalette::Inactive, entry.Role, ColorRefToQColor(entry.Active));
    palette.setColor(QPalette::Disabled, entry.Role, ColorRefToQColor(entry.Disabled));
  }
  return palette;
}

} // namespace

QPalette ThemePalette(TDeverirTheme theme)
{
  if (theme == themeDark)
    return DarkPalette();
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  return fusion->standardPalette();
}

TColor GetShadowColor(TColor color, int luminance)
{
  constexpr double Steps = 240;
  double hue = 0;
  double saturation = 0;
  double lightness = 0;
  RgbToHsl(ColorToRGB(color), hue, saturation, lightness);
  return HslToRgb(hue, saturation, std::clamp(lightness + luminance / Steps, 0.0, 1.0));
}

TThemeNotifier& TThemeNotifier::Instance()
{
  static TThemeNotifier notifier;
  return notifier;
}

void SetPanelColor(QWidget* panel, TColor color)
{
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, ColorRefToQColor(color));
  panel->setPalette(palette);
  panel->setAutoFillBackground(true);
}

void SetTextColor(QWidget* label, TColor color)
{
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ColorRefToQColor(color));
  label->setPalette(palette);
}

int ScaleValue(const QWidget* widget, int value)
{
  const int dpi = widget ? widget->logicalDpiX() : 96;
  return value * dpi / 96;
}

int ImagePixelsPerInch(const QWidget* widget)
{
  const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
  return qRound(96 * ratio);
}
