/*
 * Keeps the latest texts copied in the editors, newest first, and pastes them in turn. Once
 * WatchEditorCopies has been called, each clipboard change passes through TakeClipboard, which
 * picks out the marked copies. PasteFromClipboardStack remembers its last paste, so that calling
 * it again replaces that text with the next older one.
 */
#include "EEClipboardStack.h"

#include "EEEditor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace Ee {

namespace {

const QString EditorCopyFormat = QStringLiteral("application/x-deverir-editor-copy");

struct TStack {
  QStringList Texts;
  // The last paste from the stack: where it went and which entry it was.
  QPointer<TScintilla> PastedIn;
  long PastedAt = 0;
  int PastedEntry = -1;
};

TStack& Stack()
{
  static TStack stack;
  return stack;
}

void TakeClipboard()
{
  const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  // Text without the mark that MarkEditorCopy sets comes from elsewhere and is left out.
  if (!data || !data->hasFormat(EditorCopyFormat) || !data->hasText() || data->text().isEmpty())
    return;
  QStringList& texts = Stack().Texts;
  // A text copied again moves to the front and is not held twice.
  texts.removeAll(data->text());
  texts.prepend(data->text());
  while (texts.size() > ClipboardStackDepth)
    texts.removeLast();
}

// The selection of the editor, in bytes.
std::pair<long, long> Selection(const TScintilla& sci)
{
  return {sci.Send(QsciScintillaBase::SCI_GETSELECTIONSTART), sci.Send(QsciScintillaBase::SCI_GETSELECTIONEND)};
}

} // namespace

void MarkEditorCopy(QMimeData& data) { data.setData(EditorCopyFormat, {}); }

void WatchEditorCopies()
{
  static bool watching = false;
  // A second connection would take each copy twice.
  if (watching)
    return;
  watching = true;
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, QGuiApplication::clipboard(), &TakeClipboard);
}

QStringList ClipboardStack() { return Stack().Texts; }

void PasteFromClipboardStack(TScintilla& sci)
{
  TStack& stack = Stack();
  if (stack.Texts.isEmpty() || sci.isReadOnly())
    return;
  // The entry pasted last is still selected where it went: the next older one takes its place.
  int entry = 0;
  if (stack.PastedIn == &sci && stack.PastedEntry >= 0 && stack.PastedEntry < stack.Texts.size()) {
    const QByteArray pasted = stack.Texts[stack.PastedEntry].toUtf8();
    // Place and text must both match: the user may have moved on, or a new copy may have shifted
    // the entries. After the oldest it starts over: with 3 texts, entry 2 is followed by (2 + 1) %
    // 3 = 0.
    if (Selection(sci) == std::pair<long, long>(stack.PastedAt, stack.PastedAt + long(pasted.size())) &&
        sci.selectedText().toUtf8() == pasted)
      entry = (stack.PastedEntry + 1) % int(stack.Texts.size());
  }
  const QByteArray text = stack.Texts[entry].toUtf8();
  const long at = Selection(sci).first;
  sci.Send(QsciScintillaBase::SCI_REPLACESEL, 0, reinterpret_cast<long>(text.constData()));
  // Left selected so that the next call can recognise and replace it; lengths are in UTF-8 bytes,
  // as Scintilla counts positions.
  sci.Send(QsciScintillaBase::SCI_SETSEL, at, at + long(text.size()));
  stack.PastedIn = &sci;
  stack.PastedAt = at;
  stack.PastedEntry = entry;
}

} // namespace Ee
