#include "theme/ThemeStyle.h"

#include "theme/ControlTheme.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

bool IsDark(const QWidget* widget) { return widget && widget->property("DarkTheme").toBool(); }

TColor ColorProperty(const QWidget* widget, const char* name) { return widget->property(name).value<quint32>(); }

// Border colour of a dark edit-like control by its state: focused, under the mouse, enabled,
// disabled, first match wins; a spin edit looks at disabled first and has no hover colour.
TColor EditBorderColor(const QWidget* widget)
{
  const bool spin = qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
  if (spin && !widget->isEnabled())
    return ColorProperty(widget, "ColorBorderDisabled");
  if (widget->hasFocus())
    return ColorProperty(widget, "ColorBorderFocused");
  if (!spin && widget->testAttribute(Qt::WA_Hover) && widget->underMouse())
    return ColorProperty(widget, "ColorBorderHot");
  return ColorProperty(widget, widget->isEnabled() ? "ColorBorder" : "ColorBorderDisabled");
}

bool IsDarkEditLike(const QWidget* widget)
{
  return IsDark(widget) && widget->metaObject()->indexOfProperty("ColorBorderFocused") >= 0;
}

// A one-pixel frame in the border colour with a one-pixel ring of the background inside it.
void DrawEditBorder(QPainter* painter, const QRect& rect, TColor border, const QColor& background)
{
  painter->fillRect(rect, ColorRefToQColor(border));
  painter->fillRect(rect.adjusted(1, 1, -1, -1), background);
}

// A chevron pointing down, two pixels thick, v wide by half.
void DrawChevron(QPainter* painter, const QRect& area, int v, const QColor& color)
{
  const QPoint origin(area.left() + (area.width() - 2 * v) / 2, area.top() + (area.height() - v) / 2);
  const QPoint points[] = {origin, origin + QPoint(v - 1, v - 1), origin + QPoint(2 * v - 1, -1)};
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(color);
  painter->drawPolyline(points, 3);
  painter->translate(0, 1);
  painter->drawPolyline(points, 3);
  painter->restore();
}

QPalette WithTextColor(QPalette palette, QPalette::ColorRole role, TColor color)
{
  palette.setColor(role, ColorRefToQColor(color));
  return palette;
}

} // namespace

void DrawDarkCheckGlyph(QPainter* painter, const QRect& rect, Qt::CheckState state, bool enabled, bool radio)
{
  const QColor border = ColorRefToQColor(enabled ? clDarkBorder : clDarkPressed);
  const QColor mark = ColorRefToQColor(enabled ? clDarkText : clDarkPressed);
  const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, radio);
  painter->setPen(border);
  painter->setBrush(ColorRefToQColor(clDarkWindow));
  if (radio)
    painter->drawEllipse(box);
  else
    painter->drawRect(box);
  const qreal unit = rect.width() / 16.0;
  if (radio && state == Qt::Checked) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(mark);
    painter->drawEllipse(QRectF(rect).center(), 3.5 * unit, 3.5 * unit);
  } else if (state == Qt::Checked) {
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(mark, 2 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF origin = rect.topLeft();
    const QPointF tick[] = {origin + QPointF(3.5, 8) * unit, origin + QPointF(6.5, 11) * unit,
                            origin + QPointF(12.5, 4.5) * unit};
    painter->drawPolyline(tick, 3);
  } else if (state == Qt::PartiallyChecked) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(mark);
    painter->drawRect(QRectF(rect).adjusted(4 * unit, 4 * unit, -4 * unit, -4 * unit));
  }
  painter->restore();
}

TDeverirStyle::TDeverirStyle(TDeverirTheme theme)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), FTheme(theme)
{}

QPalette TDeverirStyle::standardPalette() const { return ThemePalette(FTheme); }

int TDeverirStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
  switch (metric) {
  case PM_IndicatorWidth:
  case PM_IndicatorHeight:
  case PM_ExclusiveIndicatorWidth:
  case PM_ExclusiveIndicatorHeight:
    return ScaleValue(widget, 16);
  default:
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

void TDeverirStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
  if (FTheme == themeDark) {
    switch (element) {
    case PE_PanelLineEdit:
      if (IsDarkEditLike(widget) && DrawDarkFrame(option, painter, widget))
        return;
      break;
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton:
      if (IsDark(widget)) {
        const int side = ScaleValue(widget, 16);
        const QRect glyph(option->rect.left(), option->rect.top() + (option->rect.height() - side) / 2, side, side);
        const Qt::CheckState state = (option->state & State_NoChange) ? Qt::PartiallyChecked
                                     : (option->state & State_On)     ? Qt::Checked
                                                                      : Qt::Unchecked;
        DrawDarkCheckGlyph(painter, glyph, state, option->state & State_Enabled, element == PE_IndicatorRadioButton);
        return;
      }
      break;
    case PE_IndicatorItemViewItemCheck:
      if (auto list = qobject_cast<const TCheckListBox*>(widget); list && list->DarkTheme()) {
        const int side = ScaleValue(widget, 16);
        const QRect& r = option->rect;
        const QRect glyph(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
        const Qt::CheckState state = (option->state & State_NoChange) ? Qt::PartiallyChecked
                                     : (option->state & State_On)     ? Qt::Checked
                                                                      : Qt::Unchecked;
        DrawDarkCheckGlyph(painter, glyph, state, option->state & State_Enabled, false);
        return;
      }
      break;
    case PE_FrameGroupBox:
      if (IsDark(widget)) {
        painter->save();
        painter->setPen(ColorRefToQColor(ColorProperty(widget, "ColorBorder")));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
      }
      break;
    case PE_PanelButtonTool:
      if (IsDark(widget) && DrawDarkSpeedButton(option, painter, widget))
        return;
      break;
    default:
      break;
    }
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

bool TDeverirStyle::DrawDarkFrame(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
  if (auto edit = qobject_cast<const QLineEdit*>(widget); edit && !edit->hasFrame())
    return true;
  DrawEditBorder(painter, option->rect, EditBorderColor(widget), option->palette.color(QPalette::Base));
  return true;
}

bool TDeverirStyle::DrawDarkSpeedButton(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
  const auto button = qobject_cast<const QToolButton*>(widget);
  if (!button)
    return false;
  const bool enabled = option->state & State_Enabled;
  const bool held = button->isChecked();
  const bool pressed = button->isDown();
  const bool hot = option->state & State_MouseOver;
  TColor face = ColorProperty(widget, "ColorBG");
  if (enabled && held)
    face = ColorProperty(widget, "ColorButtonPressed");
  else if (enabled && pressed)
    face = ColorProperty(widget, "ColorButtonClick");
  else if (enabled && hot)
    face = ColorProperty(widget, "ColorButtonHot");
  if (button->autoRaise()) {
    if (enabled && (held || pressed || hot))
      painter->fillRect(option->rect, ColorRefToQColor(face));
    return true;
  }
  const qreal corner = 4;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(Qt::NoPen);
  painter->setBrush(ColorRefToQColor(ColorProperty(widget, enabled ? "ColorBorder" : "ColorDisabledBorder")));
  painter->drawRoundedRect(QRectF(option->rect), corner, corner);
  painter->setBrush(ColorRefToQColor(face));
  painter->drawRoundedRect(QRectF(option->rect.adjusted(1, 1, -1, -1)), corner, corner);
  painter->restore();
  return true;
}

void TDeverirStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
  if (FTheme == themeDark && IsDark(widget)) {
    switch (element) {
    case CE_ShapedFrame:
      if (IsDarkEditLike(widget)) {
        const auto frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (frame && frame->frameShape == QFrame::NoFrame)
          return;
        DrawEditBorder(painter, option->rect, EditBorderColor(widget), widget->palette().color(QPalette::Base));
        return;
      }
      break;
    case CE_CheckBoxLabel:
    case CE_RadioButtonLabel:
      if (auto button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        QStyleOptionButton copy(*button);
        const bool enabled = option->state & State_Enabled;
        const TColor text = ColorProperty(widget, enabled ? "ColorText" : "ColorDisabledText");
        copy.palette = WithTextColor(copy.palette, QPalette::WindowText, text);
        copy.palette.setColor(QPalette::Disabled, QPalette::WindowText, ColorRefToQColor(text));
        QProxyStyle::drawControl(element, &copy, painter, widget);
        return;
      }
      break;
    case CE_ComboBoxLabel:
      if (auto combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
          combo && !(option->state & State_Enabled)) {
        QStyleOptionComboBox copy(*combo);
        copy.palette.setColor(QPalette::Disabled, QPalette::ButtonText,
                              ColorRefToQColor(ColorProperty(widget, "ColorTextDisabled")));
        copy.palette.setColor(QPalette::Disabled, QPalette::Text,
                              ColorRefToQColor(ColorProperty(widget, "ColorTextDisabled")));
        QProxyStyle::drawControl(element, &copy, painter, widget);
        return;
      }
      break;
    default:
      break;
    }
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void TDeverirStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const
{
  if (FTheme == themeDark && IsDark(widget)) {
    if (control == CC_ComboBox && IsDarkEditLike(widget)) {
      const auto combo = qobject_cast<const QComboBox*>(widget);
      const bool enabled = option->state & State_Enabled;
      const bool dropped = combo && combo->view() && combo->view()->isVisible();
      TColor border = ColorProperty(widget, "ColorBorderDisabled");
      if (enabled)
        border = (dropped || widget->hasFocus()) ? ColorProperty(widget, "ColorBorderFocused")
                 : widget->underMouse()          ? ColorProperty(widget, "ColorBorderHot")
                                                 : ColorProperty(widget, "ColorBorder");
      DrawEditBorder(painter, option->rect, border, option->palette.color(QPalette::Base));
      const int strip = ScaleValue(widget, 17);
      const QRect button = option->rect.adjusted(1, 1, -1, -1).adjusted(option->rect.width() - 2 - strip, 0, 0, 0);
      if (enabled && button.contains(widget->mapFromGlobal(QCursor::pos())))
        painter->fillRect(button,
                          ColorRefToQColor(ColorProperty(widget, dropped ? "ColorButtonClick" : "ColorButtonHot")));
      const TColor arrow =
        enabled ? QColorToColorRef(option->palette.color(QPalette::Text)) : ColorProperty(widget, "ColorTextDisabled");
      const int v = ScaleValue(widget, 4);
      const QRect arrowArea(option->rect.right() - 2 * v - ScaleValue(widget, 5) + 1, option->rect.top(), 2 * v,
                            option->rect.height());
      DrawChevron(painter, arrowArea, v, ColorRefToQColor(arrow));
      return;
    }
    if (control == CC_SpinBox && IsDarkEditLike(widget)) {
      // The frame of the edits; the arrows flat on the edit's background, light, in the focus
      // colour under the mouse.
      DrawEditBorder(painter, option->rect, EditBorderColor(widget), option->palette.color(QPalette::Base));
      const bool enabled = option->state & State_Enabled;
      painter->save();
      for (const SubControl part : {SC_SpinBoxUp, SC_SpinBoxDown}) {
        const QRect r = subControlRect(CC_SpinBox, option, part, widget);
        const bool hot = (option->activeSubControls & part) && (option->state & State_MouseOver);
        painter->setPen(ColorRefToQColor(!enabled ? clDarkDisabledText : hot ? clDarkFocus : clDarkText));
        const QPoint c = r.center();
        for (int i = 0; i < 4; ++i) {
          const int b = part == SC_SpinBoxUp ? i : 3 - i;
          painter->drawLine(c.x() - b, c.y() - 2 + i, c.x() + b, c.y() - 2 + i);
        }
      }
      painter->restore();
      return;
    }
    if (control == CC_GroupBox) {
      auto box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
      if (box && !(box->subControls & SC_GroupBoxCheckBox)) {
        // A one-pixel frame from the middle of the caption's line down; the caption, on the
        // group's background, breaks the frame's top line.
        const bool enabled = option->state & State_Enabled;
        const int h = widget->fontMetrics().height();
        painter->save();
        painter->setPen(ColorRefToQColor(ColorProperty(widget, "ColorBorder")));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(
          QRect(0, h / 2 - 1, option->rect.width(), option->rect.height() - h / 2 + 1).adjusted(0, 0, -1, -1));
        if (!box->text.isEmpty()) {
          const int width = widget->fontMetrics().horizontalAdvance(box->text);
          const int left = option->direction == Qt::RightToLeft ? option->rect.width() - width - 8 : 8;
          const QRect caption(left, 0, width, h);
          painter->fillRect(caption, widget->palette().color(QPalette::Window));
          painter->setPen(ColorRefToQColor(ColorProperty(widget, enabled ? "ColorText" : "ColorDisabledText")));
          painter->drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                            box->text);
        }
        painter->restore();
        return;
      }
      if (box) {
        QStyleOptionGroupBox copy(*box);
        const bool enabled = option->state & State_Enabled;
        copy.textColor = ColorRefToQColor(ColorProperty(widget, enabled ? "ColorText" : "ColorDisabledText"));
        copy.palette.setColor(QPalette::WindowText, copy.textColor);
        copy.palette.setColor(QPalette::Disabled, QPalette::WindowText, copy.textColor);
        QProxyStyle::drawComplexControl(control, &copy, painter, widget);
        return;
      }
    }
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

namespace {

void ApplyStyle(TDeverirTheme theme, bool notifyForms)
{
  QApplication::setStyle(new TDeverirStyle(theme));
  QApplication::setPalette(ThemePalette(theme));
  if (notifyForms) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      ApplyFormTheme(window, theme == themeDark);
      window->update();
    }
  }
  emit TThemeNotifier::Instance().ThemeChanged(theme);
}

} // namespace

void ApplyDarkStyle(bool notifyForms) { ApplyStyle(themeDark, notifyForms); }

void ApplyLightStyle(bool notifyForms) { ApplyStyle(themeWindows, notifyForms); }
