// The colour drop-down palette: eight fixed colour cells, "More" for the platform colour dialog
// and "Default" for the owner's default. A choice goes back through ColorPickerCallback with the
// top byte set ($FF000000 or'ed in); the drop-down then closes and frees itself, as it does when
// it loses the activation.
//
// Main thread only.
#pragma once

#include "core/ColorRoutines.h"
#include "forms/PopupForm.h"
#include "theme/ThemedControls.h"

#include <array>
#include <functional>

// One colour cell: a one-pixel darker ring, or three yellow rings while highlighted.
class TColorButton : public TPanel {
  Q_OBJECT
public:
  TColorButton(TColor color, QWidget* parent);

  TColor Color() const { return FColor; }
  bool Highlight() const { return FHighlight; }
  void SetHighlight(bool value);

signals:
  void Clicked(TColorButton* sender);
  void MouseEntered(TColorButton* sender);
  void MouseLeft(TColorButton* sender);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  TColor FColor;
  bool FHighlight = false;
};

using TColorPickerCallback = std::function<void(TColor Color)>;
using TColorPickerResetColor = std::function<void()>;

// The eight colours, left to right.
extern const std::array<TColor, 8> DropDownPaletteColors;

class TDeverirColorPicker : public TPopupForm {
  Q_OBJECT
public:
  explicit TDeverirColorPicker(QWidget* owner);

  void SetColorPickerCallback(TColorPickerCallback callback) { FColorPickerCallback = std::move(callback); }
  void SetColorPickerResetColor(TColorPickerResetColor reset) { FColorPickerResetColor = std::move(reset); }
  // The first colour of the platform colour dialog.
  void SetDefaultColor(TColor color) { FDefaultColor = color; }

  // Creates the colour cells; once, before the drop-down is shown.
  void PrepareShow();
  const QList<TColorButton*>& ColorButtons() const { return FColorButtons; }
  TSpeedButton* MoreButton() const { return sbMore; }
  TSpeedButton* DefaultButton() const { return sbDefault; }

  void sbMoreClick();
  void sbDefaultClick();
  void ApplyTheme() override;

  // The platform colour dialog; a seam for tests.
  std::function<bool(QWidget* owner, TColor initial, TColor& color)> ChooseColor;

private:
  void ColorButtonClick(TColorButton* button);
  void ColorButtonMouseEnter(TColorButton* button);
  void ColorButtonMouseLeave(TColorButton* button);

  TPanel* PanelBorder;
  TPanel* Panel1;
  TSpeedButton* sbMore;
  TSpeedButton* sbDefault;
  QList<TColorButton*> FColorButtons;
  TColorPickerResetColor FColorPickerResetColor;
  TColorPickerCallback FColorPickerCallback;
  TColor FDefaultColor = 0;
};
