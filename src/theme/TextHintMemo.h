// A memo that shows a grey placeholder while empty, can show its vertical scroll bar only when
// the text needs it, can hand Enter and Escape on to its dialog (so that a memo does not swallow
// the default and cancel buttons), and scrolls line by line under the wheel when it wraps words.
#pragma once

#include "theme/ThemedControls.h"

#include <optional>

class TTextHintMemo : public TMemo {
  Q_OBJECT
public:
  explicit TTextHintMemo(QWidget* parent = nullptr);

  QString TextHint() const { return placeholderText(); }
  void SetTextHint(const QString& hint) { setPlaceholderText(hint); }
  // The hint's colour: the one set, else the theme's placeholder colour.
  TColor TextHintColor() const;
  void SetTextHintColor(TColor color);
  bool AutoUpdateScrollBars() const { return FAutoUpdateScrollBars; }
  // On: the vertical scroll bar shows exactly when the lines do not fit.
  void SetAutoUpdateScrollBars(bool value);
  bool ForwardEnterKey() const { return FForwardEnterKey; }
  void SetForwardEnterKey(bool value) { FForwardEnterKey = value; }
  bool ForwardEscapeKey() const { return FForwardEscapeKey; }
  void SetForwardEscapeKey(bool value) { FForwardEscapeKey = value; }

protected:
  // The hint keeps its colour when the theme gives the memo a new palette.
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  bool FAutoUpdateScrollBars = false;
  bool FForwardEnterKey = false;
  bool FForwardEscapeKey = false;
  // Unset, the hint takes the theme's placeholder colour.
  std::optional<TColor> FTextHintColor;
};
