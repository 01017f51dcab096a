/*
 * Keeps a hint colour across palette changes and decides for each Enter, Escape and wheel event
 * who handles it. SetTextHintColor stores the colour and writes it to the palette; changeEvent
 * writes it again when a new palette has dropped it. Keys and wheel turns not handled here go on
 * to TMemo.
 */
#include "theme/TextHintMemo.h"

#include "core/ColorRoutines.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

TTextHintMemo::TTextHintMemo(QWidget* parent) : TMemo(parent) {}

TColor TTextHintMemo::TextHintColor() const
{
  return FTextHintColor.value_or(QColorToColorRef(palette().color(QPalette::PlaceholderText)));
}

void TTextHintMemo::SetTextHintColor(TColor color)
{
  FTextHintColor = color;
  QPalette palette = this->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::PlaceholderText, ColorRefToQColor(color));
  setPalette(palette);
}

void TTextHintMemo::changeEvent(QEvent* event)
{
  TMemo::changeEvent(event);
  // The colour comparison ends the recursion: SetTextHintColor calls setPalette, which raises
  // another PaletteChange, and on that pass the colours match. Without it the two would keep
  // calling each other.
  if (event->type() == QEvent::PaletteChange && FTextHintColor &&
      palette().color(QPalette::PlaceholderText) != ColorRefToQColor(*FTextHintColor))
    SetTextHintColor(*FTextHintColor);
}

void TTextHintMemo::SetAutoUpdateScrollBars(bool value)
{
  FAutoUpdateScrollBars = value;
  if (value)
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TTextHintMemo::keyPressEvent(QKeyEvent* event)
{
  const bool plain = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (event->key() == Qt::Key_Escape) {
    // Ignored, the key goes on to the dialog; accepted, the memo keeps it.
    event->setAccepted(!(FForwardEscapeKey && plain));
    return;
  }
  if (enter && FForwardEnterKey) {
    // No line break either way; only a plain Enter reaches the dialog's default button.
    event->setAccepted(!plain);
    return;
  }
  TMemo::keyPressEvent(event);
}

void TTextHintMemo::wheelEvent(QWheelEvent* event)
{
  if (event->modifiers() != Qt::NoModifier || lineWrapMode() == QPlainTextEdit::NoWrap) {
    TMemo::wheelEvent(event);
    return;
  }
  const int lines = QApplication::wheelScrollLines();
  if (lines >= 0) {
    // Only the sign of the turn counts: with 3 wheel lines, a turn up from value 10 goes to 10 - 4
    // = 6.
    const int step = event->angleDelta().y() > 0 ? -1 : 1;
    verticalScrollBar()->setValue(verticalScrollBar()->value() + step * (lines + 1));
  }
  event->accept();
}
