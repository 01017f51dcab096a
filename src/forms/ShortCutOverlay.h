// The keyboard-shortcut sheet of a form, shown over its whole top-level window: a dimmed
// overlay with a centred card holding the title, a close button and the sections in two
// columns. Built once from the form's sheet operations the first time it is shown; Enter,
// Escape, a click on the dimmed area and the close button hide it, Tab stays inside.
//
// Main thread only; owned by its form.
#pragma once

#include "theme/OverlayPanel.h"

class QScrollArea;
class TBaseForm;

class TShortCutOverlay : public TOverlayPanel {
  Q_OBJECT
public:
  explicit TShortCutOverlay(TBaseForm* form);

  QWidget* Card() const { return FCard; }
  QScrollArea* ScrollBox() const { return FScrollBox; }
  // Parents the overlay to the top-level form, covers it and shows it focused.
  void ShowOver(QWidget* topForm);
  // Covers the parent again and centres the card, as tall as the client height allows.
  void FitToParent();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool focusNextPrevChild(bool next) override;

private:
  void Build();

  TBaseForm* FForm;
  QWidget* FCard = nullptr;
  QScrollArea* FScrollBox = nullptr;
  int FContentHeight = 0;
};
