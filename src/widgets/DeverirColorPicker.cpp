/*
 * Draws a row of colour cells and reports the user's choice to the owner through callbacks. Each
 * cell paints itself and turns mouse events into signals; the picker answers them by enlarging the
 * cell under the pointer or by handing its colour on. The two text buttons bypass the cells: one
 * asks the ChooseColor function for a colour, the other runs the reset callback. PrepareShow has
 * to run before showing, as the constructor makes no cells.
 */
#include "widgets/DeverirColorPicker.h"

#include "core/CustomColorDialog.h"
#include "core/Localization.h"
#include "theme/ThemePalette.h"

#include <QMouseEvent>
#include <QPainter>

const std::array<TColor, 8> DropDownPaletteColors = {RGB(255, 157, 157), RGB(255, 214, 147), RGB(255, 255, 132),
                                                     RGB(200, 255, 160), RGB(190, 220, 255), RGB(255, 200, 255),
                                                     RGB(255, 255, 255), RGB(0, 0, 0)};

namespace {

// Turns a chosen black, 0, into 0xFF000000, so it differs from a plain zero.
constexpr TColor ChosenColorMark = 0xFF000000;

// Clamps each channel at 0: (255, 157, 157) gives (233, 135, 135), while black keeps a black ring.
TColor DarkerRing(TColor color)
{
  auto down = [](int channel) { return std::max(0, channel - 0x16); };
  return RGB(down(GetRValue(color)), down(GetGValue(color)), down(GetBValue(color)));
}

} // namespace

TColorButton::TColorButton(TColor color, QWidget* parent) : TPanel(parent), FColor(color)
{
  setFrameShape(QFrame::NoFrame);
}

void TColorButton::SetHighlight(bool value)
{
  FHighlight = value;
  update();
}

void TColorButton::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  QRect area = rect();
  // Rings are filled from the outside in, each fill covering the inside of the one before; the
  // face takes what is left.
  const QList<TColor> rings = FHighlight ? QList<TColor>{RGB(255, 255, 170), RGB(255, 212, 0), RGB(255, 170, 0)}
                                         : QList<TColor>{DarkerRing(FColor)};
  for (TColor ring : rings) {
    painter.fillRect(area, ColorRefToQColor(ring));
    area.adjust(1, 1, -1, -1);
  }
  painter.fillRect(area, ColorRefToQColor(FColor));
}

void TColorButton::mouseReleaseEvent(QMouseEvent* event)
{
  // Qt sends the release to the pressed cell even when the pointer has left it, so dragging off
  // before letting go cancels the choice.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit Clicked(this);
}

void TColorButton::enterEvent(QEnterEvent*) { emit MouseEntered(this); }

void TColorButton::leaveEvent(QEvent*) { emit MouseLeft(this); }

TDeverirColorPicker::TDeverirColorPicker(QWidget* owner) : TPopupForm(owner), ChooseColor(ChooseCustomColor)
{
  setFixedSize(GetScaledValue(220), GetScaledValue(26));
  PanelBorder = new TPanel(this);
  PanelBorder->setGeometry(rect());
  SetPanelColor(PanelBorder, clGray);
  Panel1 = new TPanel(PanelBorder);
  Panel1->setGeometry(PanelBorder->rect().adjusted(1, 1, -1, -1));
  sbMore = new TSpeedButton(Panel1);
  sbMore->setText(Translate(QStringLiteral("More")));
  sbMore->setGeometry(GetScaledValue(181), GetScaledValue(3), GetScaledValue(36), GetScaledValue(20));
  sbDefault = new TSpeedButton(Panel1);
  sbDefault->setText(Translate(QStringLiteral("Default")));
  sbDefault->setGeometry(GetScaledValue(134), GetScaledValue(3), GetScaledValue(46), GetScaledValue(20));
  connect(sbMore, &QToolButton::clicked, this, &TDeverirColorPicker::sbMoreClick);
  connect(sbDefault, &QToolButton::clicked, this, &TDeverirColorPicker::sbDefaultClick);
}

void TDeverirColorPicker::PrepareShow()
{
  const int side = GetScaledValue(12);
  for (int i = 0; i < int(DropDownPaletteColors.size()); ++i) {
    auto* button = new TColorButton(DropDownPaletteColors[i], Panel1);
    // Unscaled, cells start at 6, 22 and so on to 118; the last ends at 130, just short of the
    // Default button at 134.
    button->setGeometry(GetScaledValue(6) + i * (GetScaledValue(4) + side), GetScaledValue(7), side, side);
    connect(button, &TColorButton::Clicked, this, &TDeverirColorPicker::ColorButtonClick);
    connect(button, &TColorButton::MouseEntered, this, &TDeverirColorPicker::ColorButtonMouseEnter);
    connect(button, &TColorButton::MouseLeft, this, &TDeverirColorPicker::ColorButtonMouseLeave);
    FColorButtons.append(button);
  }
}

void TDeverirColorPicker::ColorButtonClick(TColorButton* button)
{
  // Has to come before close(), after which the picker and its cells may be freed.
  if (FColorPickerCallback)
    FColorPickerCallback(button->Color() | ChosenColorMark);
  close();
}

void TDeverirColorPicker::ColorButtonMouseEnter(TColorButton* button)
{
  // ColorButtonMouseLeave must shrink by this same amount, or a cell would change size with every
  // pass of the pointer.
  const int grow = GetScaledValue(2);
  button->setGeometry(button->geometry().adjusted(-grow, -grow, grow, grow));
  button->SetHighlight(true);
  button->raise();
}

void TDeverirColorPicker::ColorButtonMouseLeave(TColorButton* button)
{
  const int grow = GetScaledValue(2);
  button->setGeometry(button->geometry().adjusted(grow, grow, -grow, -grow));
  button->SetHighlight(false);
}

void TDeverirColorPicker::sbMoreClick()
{
  // The platform dialog takes the activation; the drop-down stays until it is answered.
  FDisableWMActivate = true;
  TColor chosen = FDefaultColor;
  // An empty ChooseColor counts as a cancelled dialog: no callback runs and the drop-down stays
  // open.
  const bool confirmed = ChooseColor && ChooseColor(this, FDefaultColor, chosen);
  FDisableWMActivate = false;
  if (!confirmed)
    return;
  if (FColorPickerCallback)
    FColorPickerCallback(chosen | ChosenColorMark);
  close();
}

void TDeverirColorPicker::sbDefaultClick()
{
  if (FColorPickerResetColor)
    FColorPickerResetColor();
  close();
}

void TDeverirColorPicker::ApplyTheme()
{
  TPopupForm::ApplyTheme();
  SetPanelColor(PanelBorder, ThemeColor(TThemeColor::ColorPickerBorder));
}
