/*
 * Lets a completion list, which counts characters, work on an editor that counts UTF-8 bytes. Each
 * callback holds the plain memo pointer, so the memo must outlive every use of the target.
 */
#include "editor/EEMemoCompleteTarget.h"

#include "editor/EEMemo.h"

#include <algorithm>

namespace {

// The characters before the caret: the editor counts bytes of UTF-8.
int CaretOf(TEEMemo* memo) { return int(QString::fromUtf8(memo->GetText().left(memo->GetCurrentPosition())).size()); }

// Both ends are measured as the UTF-8 length of the text before them. In "é=ab", characters 2 to 4
// become bytes 3 to 5. An end before start gives an empty range, so the text is only inserted.
void ReplaceCharacters(TEEMemo* memo, int start, int end, const QString& text)
{
  const QString current = QString::fromUtf8(memo->GetText());
  const int64_t from = current.left(start).toUtf8().size();
  const int64_t to = current.left(std::max(start, end)).toUtf8().size();
  const QByteArray bytes = text.toUtf8();
  memo->ReplaceText(from, to - from, bytes);
  memo->GotoPosition(from + bytes.size());
}

} // namespace

std::unique_ptr<TCodeCompleteTarget> EEMemoCompleteTarget(TEEMemo* memo)
{
  return std::make_unique<TCodeCompleteTarget>(TCodeCompleteTarget{
    .Widget = [memo] { return memo->EditorWidget(); },
    .Text = [memo] { return QString::fromUtf8(memo->GetText()); },
    .Caret = [memo] { return CaretOf(memo); },
    .ReplaceText = [memo](int start, int end, const QString& text) { ReplaceCharacters(memo, start, end, text); },
    .CaretScreenPos = [memo] { return memo->mapToGlobal(memo->GetPixelPosFromPos(memo->GetCurrentPosition())); },
    .OnTextModified =
      [memo](QObject* receiver, std::function<void()> changed) {
        // The receiver is the connection's context, so the callback stops when either object is
        // destroyed.
        QObject::connect(memo, &TEEMemo::TextModified, receiver, [changed = std::move(changed)] { changed(); });
      },
  });
}
