/*
 * Passes the find bar's requests on to the editor, turning away those that come when the editor is
 * gone, the search text is empty or a needed selection is missing. Results are brought into the
 * form the bar expects.
 */
#include "editor/EEMemoSearchTarget.h"

#include <algorithm>

QWidget* TEEMemoSearchTarget::Control() const { return FMemo; }

bool TEEMemoSearchTarget::FindText(const QString& SearchText, const TSearchTextOptions& Options, bool Backwards,
                                   bool WrapIfNotFound)
{
  if (!FMemo || SearchText.isEmpty())
    return false;
  return FMemo->FindText(SearchText, Options.MatchCase, Options.WholeWord, Options.Regex, Options.HighlightAll,
                         Backwards, false, WrapIfNotFound);
}

int TEEMemoSearchTarget::FindAndReplaceText(const QString& SearchText, const QString& NewText,
                                            const TSearchTextOptions& Options, bool ReplaceAll, bool WrapIfNotFound)
{
  if (!FMemo || SearchText.isEmpty())
    return 0;
  // A negative result from the editor is reported as 0 replacements, so callers can use the number
  // as a count.
  return std::max(0, FMemo->FindAndReplaceText(SearchText, NewText, Options.MatchCase, Options.WholeWord, Options.Regex,
                                               ReplaceAll, false, WrapIfNotFound));
}

void TEEMemoSearchTarget::ClearFindResultHighlight()
{
  if (FMemo)
    FMemo->ClearFindResultHighlight();
}

QString TEEMemoSearchTarget::SelectedText() const
{
  if (!FMemo || FMemo->GetSelectionCount() < 1)
    return {};
  return QString::fromUtf8(FMemo->GetSelectedText(0));
}

void TEEMemoSearchTarget::MoveCaretToSelectionStart()
{
  if (!FMemo || FMemo->GetSelectionCount() < 1)
    return;
  // The lower end is the start whichever way the selection was made: 9 and 4 give 4, as do 4 and
  // 9.
  FMemo->SetCurrentPosition(std::min(FMemo->GetSelectionStart(0), FMemo->GetSelectionEnd(0)));
}
