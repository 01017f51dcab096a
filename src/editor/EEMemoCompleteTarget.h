// The script editor as the editor a code-complete list completes in: its UTF-8 text and byte
// positions read and written as characters.
#pragma once

#include "widgets/CodeCompleteListBox.h"

class TEEMemo;

class TEEMemoCompleteTarget : public TCodeCompleteTarget {
public:
  explicit TEEMemoCompleteTarget(TEEMemo* memo) : FMemo(memo) {}
  QWidget* Widget() const override;
  QString Text() const override;
  int Caret() const override;
  void ReplaceText(int start, int end, const QString& text) override;
  QPoint CaretScreenPos() const override;
  void OnTextModified(QObject* receiver, std::function<void()> changed) override;

private:
  TEEMemo* FMemo;
};
