// The find bar's view of a script editor: the bar's handlers (widgets/SearchBar2Handlers.h)
// search and replace in a TEEMemo through this adapter, over the editor's own find commands.
// The adapter does not own the editor and does nothing once the editor is gone.
//
// Main thread only.
#pragma once

#include "editor/EEMemo.h"
#include "widgets/SearchTargets.h"

#include <QPointer>

class TEEMemoSearchTarget : public TSearchMemo {
public:
  explicit TEEMemoSearchTarget(TEEMemo* memo) : FMemo(memo) {}

  QWidget* Control() const override;
  bool FindText(const QString& SearchText, const TSearchTextOptions& Options, bool Backwards,
                bool WrapIfNotFound) override;
  int FindAndReplaceText(const QString& SearchText, const QString& NewText, const TSearchTextOptions& Options,
                         bool ReplaceAll, bool WrapIfNotFound) override;
  void ClearFindResultHighlight() override;
  // The first selection, decoded from the editor's UTF-8.
  QString SelectedText() const override;
  void MoveCaretToSelectionStart() override;

private:
  QPointer<TEEMemo> FMemo;
};
