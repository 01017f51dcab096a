#include "editor/EEMemoCompleteTarget.h"

#include "editor/EEMemo.h"

QWidget* TEEMemoCompleteTarget::Widget() const { return FMemo->EditorWidget(); }

QString TEEMemoCompleteTarget::Text() const { return QString::fromUtf8(FMemo->GetText()); }

int TEEMemoCompleteTarget::Caret() const
{
  return int(QString::fromUtf8(FMemo->GetText().left(FMemo->GetCurrentPosition())).size());
}

void TEEMemoCompleteTarget::SetTextAndCaret(const QString& text, int caret)
{
  FMemo->SetText(text.toUtf8());
  const int64_t position = text.left(caret).toUtf8().size();
  FMemo->SetSelectionStart(0, position);
  FMemo->SetSelectionEnd(0, position);
}

QPoint TEEMemoCompleteTarget::CaretScreenPos() const
{
  return FMemo->mapToGlobal(FMemo->GetPixelPosFromPos(FMemo->GetCurrentPosition()));
}

void TEEMemoCompleteTarget::OnTextModified(QObject* receiver, std::function<void()> changed)
{
  QObject::connect(FMemo, &TEEMemo::TextModified, receiver, [changed = std::move(changed)] { changed(); });
}
