#include "ai/AIAssistantQueryEEMemo.h"

#include <QCoreApplication>
#include <QKeyEvent>

void TAIAssistantQueryEEMemo::InitEditor(QWidget* parent)
{
  TEEPairMemo::InitEditor(parent);
  // The rows that differ are tinted, the characters that differ within a changed row more
  // strongly; the text keeps the editor's colours over both. On a dark background both stay dark
  // enough for the editor's light text to read at 4.5:1 over them.
  const struct {
    const char* Name;
    QColor Color;
  } colors[] = {
    {"srcChar", QColor(147, 227, 212)},  {"trgChar", QColor(147, 227, 212)},
    {"srcRow", QColor(214, 240, 234)},   {"trgRow", QColor(214, 240, 234)},
    {"srcCharDark", QColor(36, 92, 80)}, {"trgCharDark", QColor(36, 92, 80)},
    {"srcRowDark", QColor(44, 58, 54)},  {"trgRowDark", QColor(44, 58, 54)},
  };
  for (const auto& [name, color] : colors)
    SetCompareColor(name, color);
  EditorWidget()->installEventFilter(this);
}

bool TAIAssistantQueryEEMemo::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == EditorWidget() && event->type() == QEvent::KeyPress && parentWidget()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool tab = (key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier) ||
                     (key->key() == Qt::Key_Backtab && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier);
    const bool enterOrEscape =
      (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) &&
      modifiers == Qt::NoModifier;
    if (tab || enterOrEscape) {
      // Handed on as the page would get it had the editor not taken it: a key the parent leaves
      // travels on up to the window.
      QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
      QCoreApplication::sendEvent(parentWidget(), &copy);
      return true;
    }
  }
  return TEEPairMemo::eventFilter(watched, event);
}
