// A flat coloured action button: a panel filled with a background colour around a centred
// caption label. Pressing the mouse shows a second colour; a click is reported with the caption
// label as sender, which carries the button's tag in its "Tag" property.
#pragma once

#include "core/ColorRoutines.h"

#include <QFont>
#include <QFrame>

class TLabel;

class TDeverirColorButton : public QFrame {
  Q_OBJECT
public:
  explicit TDeverirColorButton(QWidget* parent = nullptr);

  QString ButtonCaption() const;
  void SetButtonCaption(const QString& caption);
  qint64 ButtonTag() const;
  void SetButtonTag(qint64 tag);
  TColor BackgroundColor() const { return FBackgroundColor; }
  // Shown at once while the button is enabled.
  void SetBackgroundColor(TColor color);
  TColor MouseDownColor() const { return FMouseDownColor; }
  void SetMouseDownColor(TColor color) { FMouseDownColor = color; }
  void SetFontColor(TColor color);
  // The caption takes the font, keeping its own colour and size.
  void SetFont(const QFont& font);
  // The caption takes the button's font at that point size, keeping its colour.
  void SetFontSize(int size);
  // The caption's size in the caption's font.
  int GetButtonCaptionWidth() const;
  int GetButtonCaptionHeight() const;
  // On a move to a screen of another resolution the caption takes the button's font again, at its
  // own size (point sizes keep their size on every resolution by themselves).
  void SyncFontScale();
  TLabel* Label() const { return FLabel; }
  // The colour the panel shows now.
  TColor Color() const { return FColor; }

signals:
  void Click(QObject* sender);

protected:
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void ShowColor(TColor color);
  void ApplyEnabledLook();

  TLabel* FLabel;
  TColor FBackgroundColor = 0;
  TColor FMouseDownColor = 0;
  TColor FColor = 0;
};
