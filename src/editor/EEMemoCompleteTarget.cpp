#include "editor/EEMemoCompleteTarget.h"

#include "editor/EEMemo.h"

#include <algorithm>

QWidget* TEEMemoCompleteTarget::Widget() const { return FMemo->EditorWidget(); }

QString TEEMemoCompleteTarget::Text() const { return QString::fromUtf8(FMemo->GetText()); }

int TEEMemoCompleteTarget::Caret() const
{
  return int(QString::fromUtf8(FMemo->GetText().left(FMemo->GetCurrentPosition())).size());
}

void TEEMemoCompleteTarget::ReplaceText(int start, int end, const QString& text)
{
  // The editor counts bytes of UTF-8.
  const QString current = Text();
  const int64_t from = current.left(start).toUtf8().size();
  const int64_t to = current.left(std::max(start, end)).toUtf8().size();
  FMemo->ReplaceText(from, to - from, text.toUtf8());
  FMemo->GotoPosition(from + text.toUtf8().size());
}

QPoint TEEMemoCompleteTarget::CaretScreenPos() const
{
  return FMemo->mapToGlobal(FMemo->GetPixelPosFromPos(FMemo->GetCurrentPosition()));
}

void TEEMemoCompleteTarget::OnTextModified(QObject* receiver, std::function<void()> changed)
{
  QObject::connect(FMemo, &TEEMemo::TextModified, receiver, [changed = std::move(changed)] { changed(); });
}
