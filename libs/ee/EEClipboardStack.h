// The library's own clipboard history: the texts cut or copied in any of its editors, the latest
// first, each once, at most ClipboardStackDepth of them. A paste from the stack puts the latest at
// the caret (over the selection) and selects it; pasting from the stack again while that text is
// still selected there puts the next older one in its place, back to the latest after the oldest.
// Main thread only.
#pragma once

#include <QStringList>

class QMimeData;

namespace Ee {

class TScintilla;

inline constexpr int ClipboardStackDepth = 10;

// Marks what an editor puts on the clipboard, so that the stack takes it and no other copy.
void MarkEditorCopy(QMimeData& data);
// Starts taking the editors' copies from the clipboard; later calls change nothing.
void WatchEditorCopies();
QStringList ClipboardStack();
void PasteFromClipboardStack(TScintilla& sci);

} // namespace Ee
