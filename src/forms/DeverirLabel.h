// A label that draws its caption itself in one text call, optionally semi-bold without touching
// its font. The text starts at the top of the label whatever its vertical alignment; tabs expand;
// an "&" marks the next character as an accelerator: it is not drawn and that character is
// underlined. A disabled label keeps its text colour.
// Switching SemiBold does not repaint by itself.
#pragma once

#include "theme/ThemedControls.h"

class TDeverirLabel : public TLabel {
  Q_OBJECT
public:
  explicit TDeverirLabel(QWidget* parent = nullptr);

  bool SemiBold = false;

  // The font the caption is drawn in: the label's font, at weight 600 when SemiBold.
  QFont PaintFont() const;

protected:
  void paintEvent(QPaintEvent* event) override;
};
