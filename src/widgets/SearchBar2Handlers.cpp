/*
 * Turns the find bar's text and menu checks into searches of a text editor, a grid or a tree, and
 * shows the outcome on the bar. The handlers work on a frame handed to them, so one that takes
 * over sets up the menu again in BecomeActiveSearchBarHandler. A search goes through DoSearch: it
 * opens a hidden bar with ShowFind, which may put selected text into the box, and then reads the
 * text. Empty text ends the search; otherwise the target is searched and UpdateResultState gets
 * the outcome. The grid and tree handlers also remember the last text, to decide whether the
 * current position may match again.
 */
#include "widgets/SearchBar2Handlers.h"

#include "core/Localization.h"
#include "theme/ThemedControls.h"

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>

namespace {

// The four flags are given by position and are all bools, so their order has to match that of
// TSearchTextOptions: a swapped pair would still compile.
TSearchTextOptions BarOptions(const TSearchBar2Frame* frame)
{
  return {frame->miMatchCase->isChecked(), frame->miWholeWord->isChecked(), frame->miRegex->isChecked(),
          frame->miHighlightAll->isChecked()};
}

void ShowMenuItems(std::initializer_list<std::pair<QAction*, bool>> items)
{
  for (const auto& [item, visible] : items)
    item->setVisible(visible);
}

void SetFindText(TSearchBar2Frame* frame, const QString& text) { frame->FindBox()->setEditText(text); }

void FocusWhenPossible(QWidget* control)
{
  if (control && control->isEnabled() && control->isVisible())
    control->setFocus();
}

// The hourglass while a search runs.
class TSearchWaitCursor {
public:
  // Qt keeps override cursors on a stack, so instances may nest: the tree's Replace holds one
  // while the DoSearch it calls pushes and pops another.
  TSearchWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TSearchWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  TSearchWaitCursor(const TSearchWaitCursor&) = delete;
  TSearchWaitCursor& operator=(const TSearchWaitCursor&) = delete;
};

} // namespace

// ---- Memo and grid

TSearchBar2HandlerForMemoAndGrid::TSearchBar2HandlerForMemoAndGrid(TSearchBar2Frame* SearchBar2Frame)
    : TSearchBar2Handler(SearchBar2Frame)
{
  // Both targets are still null here, so the menu is first laid out as for a bar without a grid;
  // SetNGrid repeats the setup once a grid arrives.
  InitControls();
  FSearchBar2Frame->FindBox()->SearchListBoxEnabled = false;
}

void TSearchBar2HandlerForMemoAndGrid::SetNGrid(TSearchGrid* Value)
{
  // Setting the same grid again must not reach InitControls, which would put the bar back into
  // data mode.
  if (Value == FNGrid)
    return;
  FNGrid = Value;
  InitControls();
}

void TSearchBar2HandlerForMemoAndGrid::SetIgnoreValueForGrid(const QString& Value) { FIgnoreValueForGrid = Value; }

void TSearchBar2HandlerForMemoAndGrid::SetupMenu()
{
  TSearchBar2Frame* f = FSearchBar2Frame;
  const bool grid = FNGrid != nullptr;
  f->miFindData->setText(Translate(QStringLiteral("Find Data")));
  f->miFindColumn->setText(Translate(QStringLiteral("Find Field")));
  ShowMenuItems({{f->miFindData, grid},
                 {f->miFindColumn, grid},
                 {f->miBar1, grid},
                 {f->miHighlightAll, true},
                 {f->miIncrementalSearch, true},
                 {f->miBar2, !grid},
                 {f->miMatchCase, true},
                 {f->miRegex, !grid},
                 {f->miWholeWord, !grid}});
}

// Data mode is the starting point. The menu checks have to be set before UpdateFindList, which
// reads the mode from miFindData and not from the fields.
void TSearchBar2HandlerForMemoAndGrid::InitControls()
{
  TSearchBar2Handler::InitControls();
  SetupMenu();
  FFindDataChecked = true;
  FFindColumnChecked = false;
  FSearchBar2Frame->miFindData->setChecked(true);
  FSearchBar2Frame->miFindColumn->setChecked(false);
  UpdateFindList();
  FSearchBar2Frame->UpdateLayout();
}

void TSearchBar2HandlerForMemoAndGrid::UpdateFindList()
{
  TSearchBar2Frame* f = FSearchBar2Frame;
  const bool dataMode = f->miFindData->isChecked();
  f->FindBox()->Items()->Clear();
  f->SetSupportFindWithRecents(dataMode);
  TDeverirComboBox* box = f->FindBox();
  box->lineEdit()->setPlaceholderText(Translate(dataMode ? QStringLiteral("Find Data") : QStringLiteral("Find Field")));
  box->SearchListBoxEnabled = FNGrid && !dataMode;
  if (FNGrid) {
    if (dataMode) {
      for (const QString& text : FSearchHistoryList)
        box->Items()->Add(text);
    } else {
      // One item per column, in column order: the item's index is its column.
      for (int column = 0; column < FNGrid->ColumnCount(); ++column)
        box->Items()->Add(FNGrid->ColumnDisplayName(column));
    }
    box->SetItemIndex(-1);
  }
  FocusFindBox();
}

void TSearchBar2HandlerForMemoAndGrid::UpdateResultState(bool Found)
{
  TSearchBar2Handler::UpdateResultState(Found);
  // A leftover replace count would no longer fit the new result, so the message is hidden here;
  // Replace therefore sets its own message after calling this.
  FSearchBar2Frame->MessageLabel()->hide();
}

void TSearchBar2HandlerForMemoAndGrid::HighlightGrid(THighlightFindMode mode, bool highlightAll)
{
  if (!FNGrid)
    return;
  FNGrid->SetFindHighlight({FindText(), FIgnoreValueForGrid, mode, highlightAll});
}

// With a grid and a memo in data mode the memo is tried first, so further matches inside the shown
// cell come before the move to another cell. The grid is searched when the memo finds nothing.
void TSearchBar2HandlerForMemoAndGrid::DoSearch(bool IsSearchNext)
{
  TSearchBar2Frame* f = FSearchBar2Frame;
  // ShowFind may replace the text in the box with the memo's selection, so it has to run before
  // the text is read.
  if (f->isHidden())
    ShowFind();
  const QString text = FindText();
  if (text.isEmpty()) {
    if (FNGrid)
      FNGrid->SetFindHighlight({});
    PreviousSearchString.clear();
    return;
  }
  TSearchWaitCursor waiting;
  bool found = false;
  // An open cell editor is left before the search; the result is kept so that a failed data search
  // without a memo can reopen it.
  const bool editorWasOpen = FNGrid && FNGrid->LeaveEditor();
  const TSearchTextOptions options = BarOptions(f);
  if (FNGrid && f->miFindColumn->isChecked()) {
    HighlightGrid(hlColumnWithCaseInSensitive, options.HighlightAll);
    found = SearchGridColumns();
  } else {
    if (EEMemo)
      found = EEMemo->FindText(text, options, !IsSearchNext, !FNGrid);
    if (FNGrid) {
      HighlightGrid(hlDataWithCaseInSensitive, options.HighlightAll);
      if (!found) {
        found = SearchGridData(IsSearchNext, FIgnoreValueForGrid);
        // The editor shows the new cell: it selects the match there.
        if (found && EEMemo)
          EEMemo->FindText(text, options, !IsSearchNext, true);
      }
      if (EEMemo) {
        // With incremental search on, the focus is not moved, so typing can go on; otherwise a
        // match hands it to the memo.
        if (!f->miIncrementalSearch->isChecked() && found)
          FocusWhenPossible(EEMemo->Control());
      } else if (editorWasOpen && !found) {
        FNGrid->ReopenEditor();
      }
    }
  }
  UpdateResultState(found);
}

// Splits the columns into those to try first, from the current one rightwards, and a full list for
// the rest of the search. With visible columns 0 to 3 and column 1 current, a new text gives first
// = 1, 2, 3 and others = 0, 1, 2, 3; repeating the text gives first = 2, 3.
bool TSearchBar2HandlerForMemoAndGrid::SearchGridData(bool IsSearchNext, const QString& IgnoreValue)
{
  const QString text = FindText();
  if (!FNGrid || text.isEmpty())
    return false;
  const int selected = FNGrid->CurrentCell().Column;
  QList<int> first;
  QList<int> others;
  // A new text looks at the current cell too; a repeated one steps past it.
  if (text != PreviousSearchString && selected >= 0) {
    first.append(selected);
    PreviousSearchString = text;
  }
  for (int column = 0; column < FNGrid->ColumnCount(); ++column) {
    if (!FNGrid->ColumnVisible(column))
      continue;
    if (column > selected)
      first.append(column);
    others.append(column);
  }
  const std::optional<TGridCell> found = FindNextMatchingCell(*FNGrid, first, others, text, IsSearchNext,
                                                              FSearchBar2Frame->miMatchCase->isChecked(), IgnoreValue);
  if (!found)
    return false;
  FNGrid->SetCurrentCell(*found);
  return true;
}

// Builds one list that starts at the current column and wraps around. With visible columns 0 to 3
// and column 1 current, a new text tries 1, 2, 3, 0, 1 and a repeated one 2, 3, 0, 1, so a lone
// match is found again. With a current column of -1 the first loop covers the whole grid and the
// second adds nothing.
bool TSearchBar2HandlerForMemoAndGrid::SearchGridColumns()
{
  const QString text = FindText();
  if (!FNGrid || text.isEmpty() || FNGrid->ColumnCount() == 0)
    return false;
  const TGridCell current = FNGrid->CurrentCell();
  const int selected = current.Column;
  QList<int> columns;
  if (text != PreviousSearchString && selected >= 0) {
    columns.append(selected);
    PreviousSearchString = text;
  }
  for (int column = selected + 1; column < FNGrid->ColumnCount(); ++column)
    if (FNGrid->ColumnVisible(column))
      columns.append(column);
  for (int column = 0; column <= selected; ++column)
    if (FNGrid->ColumnVisible(column))
      columns.append(column);
  for (int column : columns) {
    if (GridValueContains(FNGrid->ColumnDisplayName(column), text, false)) {
      // A negative row, as when no cell is current, becomes row 0, so the column can still be
      // selected.
      FNGrid->SetCurrentCell({std::max(0, current.Row), column});
      return true;
    }
  }
  return false;
}

bool TSearchBar2HandlerForMemoAndGrid::HasDataTarget() const
{
  return !FindText().isEmpty() && (EEMemo || (FNGrid && FNGrid->RowCount() > 0));
}

// Handles a pick in field mode, while HandleCbFindSelectItem handles one in data mode. The two
// check miFindData in opposite ways, so they do not both act on the same pick.
void TSearchBar2HandlerForMemoAndGrid::HandleCbFindSelect()
{
  if (!HasDataTarget() || !FNGrid || FSearchBar2Frame->miFindData->isChecked())
    return;
  TSearchWaitCursor waiting;
  // Makes the next search with this text step past the picked column instead of stopping on it
  // again.
  PreviousSearchString = FindText();
  HighlightGrid(hlColumnWithCaseInSensitive, FSearchBar2Frame->miHighlightAll->isChecked());
  const int column = FSearchBar2Frame->FindBox()->currentIndex();
  // The index is -1 when no list item is chosen, and hidden columns are listed too, so both are
  // checked before the cell moves.
  if (column >= 0 && column < FNGrid->ColumnCount() && FNGrid->ColumnVisible(column)) {
    FNGrid->SetCurrentCell({std::max(0, FNGrid->CurrentCell().Row), column});
    UpdateResultState(true);
  }
  if (ProcedureAfterSearch)
    ProcedureAfterSearch();
}

void TSearchBar2HandlerForMemoAndGrid::HandleCbFindSelectItem()
{
  if (HasDataTarget() && FSearchBar2Frame->miFindData->isChecked())
    DoSearch(true);
}

// The two checks are set as a pair, so one mode is on at a time, and before UpdateFindList, which
// reads them. The fields keep the choice for BecomeActiveSearchBarHandler.
void TSearchBar2HandlerForMemoAndGrid::ChooseMode(bool findData)
{
  FSearchBar2Frame->miFindData->setChecked(findData);
  FSearchBar2Frame->miFindColumn->setChecked(!findData);
  FFindDataChecked = findData;
  FFindColumnChecked = !findData;
  UpdateFindList();
  FSearchBar2Frame->UpdateLayout();
  SearchNext();
}

void TSearchBar2HandlerForMemoAndGrid::HandleMiFindDataClick() { ChooseMode(true); }

void TSearchBar2HandlerForMemoAndGrid::HandleMiFindColumnClick() { ChooseMode(false); }

void TSearchBar2HandlerForMemoAndGrid::BecomeActiveSearchBarHandler()
{
  SetupMenu();
  FSearchBar2Frame->miFindData->setChecked(FFindDataChecked);
  FSearchBar2Frame->miFindColumn->setChecked(FFindColumnChecked);
  UpdateFindList();
  FSearchBar2Frame->UpdateLayout();
  FSearchBar2Frame->FindBox()->SearchListBoxEnabled = FNGrid && FFindColumnChecked;
}

void TSearchBar2HandlerForMemoAndGrid::ApplyHighlightAll()
{
  if (FindText().isEmpty())
    return;
  const bool highlightAll = FSearchBar2Frame->miHighlightAll->isChecked();
  if (FNGrid) {
    const THighlightFindMode mode =
      FSearchBar2Frame->miFindColumn->isChecked() ? hlColumnWithCaseInSensitive : hlDataWithCaseInSensitive;
    HighlightGrid(mode, highlightAll);
  }
  if (!EEMemo)
    return;
  if (highlightAll) {
    // The caret goes back to the start of the selection before ShowFind searches the memo again
    // with highlight-all on.
    EEMemo->MoveCaretToSelectionStart();
    ShowFind();
  } else {
    EEMemo->ClearFindResultHighlight();
  }
}

// A selection in the memo becomes the search text even when the bar is already open, unlike in the
// other two handlers.
void TSearchBar2HandlerForMemoAndGrid::ShowFind()
{
  TSearchBar2Frame* f = FSearchBar2Frame;
  const TSearchTextOptions options = BarOptions(f);
  if (EEMemo) {
    if (const QString selected = EEMemo->SelectedText(); !selected.isEmpty())
      SetFindText(f, selected);
    if (options.HighlightAll && !FindText().isEmpty())
      EEMemo->FindText(FindText(), options, false, !FNGrid);
  }
  if (FNGrid && options.HighlightAll && !FindText().isEmpty())
    HighlightGrid(options.MatchCase ? hlDataWithCaseSensitive : hlDataWithCaseInSensitive, true);
  TSearchBar2Handler::ShowFind();
}

void TSearchBar2HandlerForMemoAndGrid::CloseFind(bool CloseForm)
{
  TSearchBar2Handler::CloseFind(CloseForm);
  RecordSearchHistory();
  if (EEMemo)
    EEMemo->ClearFindResultHighlight();
  if (FNGrid)
    FNGrid->SetFindHighlight({});
  // A visible memo gets the focus first; the grid is a fallback for a missing or hidden memo, not
  // for a disabled one.
  if (EEMemo && EEMemo->Control() && EEMemo->Control()->isVisible())
    FocusWhenPossible(EEMemo->Control());
  else if (FNGrid)
    FocusWhenPossible(FNGrid->Control());
}

// The first call opens the replace controls and changes no text; later ones act on the memo, and
// the grid is not touched.
void TSearchBar2HandlerForMemoAndGrid::Replace(bool ReplaceAll)
{
  if (!AllowReplace())
    return;
  if (!ShowingReplace()) {
    ShowReplace();
    return;
  }
  TSearchBar2Frame* f = FSearchBar2Frame;
  if (!FindText().isEmpty() && EEMemo) {
    TSearchWaitCursor waiting;
    const int replaced =
      EEMemo->FindAndReplaceText(FindText(), f->ReplaceEdit()->text(), BarOptions(f), ReplaceAll, true);
    UpdateResultState(replaced > 0);
    if (ReplaceAll && replaced > 0) {
      f->MessageLabel()->setText(QString::asprintf(qPrintable(Translate(QStringLiteral("Replaced %d;"))), replaced));
      f->MessageLabel()->show();
    }
  }
  FocusWhenPossible(f->ReplaceEdit());
  f->ReplaceEdit()->end(false);
}

// ---- Tree view

TSearchBar2HandlerForMemoAndTreeView::TSearchBar2HandlerForMemoAndTreeView(TSearchBar2Frame* SearchBar2Frame)
    : TSearchBar2Handler(SearchBar2Frame)
{
  FPreviousMatchCase = SearchBar2Frame->miMatchCase->isChecked();
  // TreeViewFrame is a plain field that the host sets afterwards, so the whole menu is hidden at
  // first and appears when BecomeActiveSearchBarHandler runs SetupMenu.
  InitControls();
  FSearchBar2Frame->FindBox()->SearchListBoxEnabled = false;
}

// At least one of this and FindValues is true, so a search covers something. With both items
// checked both are true; with Find Value alone, keys give false || !true = false and values give
// true.
bool TSearchBar2HandlerForMemoAndTreeView::FindKeys() const
{
  return FSearchBar2Frame->miFindColumn->isChecked() || !FSearchBar2Frame->miFindData->isChecked();
}

bool TSearchBar2HandlerForMemoAndTreeView::FindValues() const
{
  return FSearchBar2Frame->miFindData->isChecked() || !FSearchBar2Frame->miFindColumn->isChecked();
}

void TSearchBar2HandlerForMemoAndTreeView::SetupMenu()
{
  TSearchBar2Frame* f = FSearchBar2Frame;
  const bool tree = TreeViewFrame != nullptr;
  f->miFindData->setText(Translate(QStringLiteral("Find Value")));
  f->miFindColumn->setText(Translate(QStringLiteral("Find Field")));
  ShowMenuItems({{f->miFindData, tree},
                 {f->miFindColumn, tree},
                 {f->miBar1, tree},
                 {f->miHighlightAll, tree},
                 {f->miIncrementalSearch, tree},
                 {f->miBar2, tree},
                 {f->miMatchCase, tree},
                 {f->miRegex, false},
                 {f->miWholeWord, false}});
}

// Unlike the grid's modes the two checks are independent, and both start on, so keys and values
// are searched together.
void TSearchBar2HandlerForMemoAndTreeView::InitControls()
{
  TSearchBar2Handler::InitControls();
  SetupMenu();
  FFindDataChecked = true;
  FFindColumnChecked = true;
  FSearchBar2Frame->miFindData->setChecked(true);
  FSearchBar2Frame->miFindColumn->setChecked(true);
  FSearchBar2Frame->UpdateLayout();
}

void TSearchBar2HandlerForMemoAndTreeView::DoSearch(bool IsSearchNext)
{
  if (!TreeViewFrame)
    return;
  if (FSearchBar2Frame->isHidden())
    ShowFind();
  const QString text = FindText();
  if (text.isEmpty()) {
    TreeViewFrame->EndFind();
    if (EEMemo)
      EEMemo->ClearFindResultHighlight();
    FPreviousTreeSearch.clear();
    return;
  }
  TSearchWaitCursor waiting;
  const bool matchCase = FSearchBar2Frame->miMatchCase->isChecked();
  // A changed text or case setting may match at the current position; a plain repeat has to leave
  // it, or the search would stay on the same match.
  const bool includeCurrent = text != FPreviousTreeSearch || matchCase != FPreviousMatchCase;
  const bool found = TreeViewFrame->FindText(text, IsSearchNext, includeCurrent, FindKeys(), FindValues(), matchCase,
                                             FSearchBar2Frame->miHighlightAll->isChecked());
  ReflectFindResult();
  if (found && SetFocusToMainControl)
    TreeViewFrame->FocusTreeView();
  UpdateResultState(found);
  FPreviousTreeSearch = text;
  FPreviousMatchCase = matchCase;
}

// The flag goes back to true after the base call, so a caller that cleared it to keep the focus
// affects no search after this one.
void TSearchBar2HandlerForMemoAndTreeView::SearchNext()
{
  TSearchBar2Handler::SearchNext();
  SetFocusToMainControl = true;
}

void TSearchBar2HandlerForMemoAndTreeView::SearchPrevious()
{
  TSearchBar2Handler::SearchPrevious();
  SetFocusToMainControl = true;
}

// Searches the side editor for the same text. Whole word and regex keep their default values, as
// the tree's menu does not offer them.
void TSearchBar2HandlerForMemoAndTreeView::ReflectFindResult()
{
  if (!EEMemo || FindText().isEmpty())
    return;
  TSearchTextOptions options;
  options.MatchCase = FSearchBar2Frame->miMatchCase->isChecked();
  options.HighlightAll = FSearchBar2Frame->miHighlightAll->isChecked();
  EEMemo->FindText(FindText(), options, false, true);
}

void TSearchBar2HandlerForMemoAndTreeView::HandleMiFindDataClick()
{
  FFindDataChecked = FSearchBar2Frame->miFindData->isChecked();
  FSearchBar2Frame->UpdateLayout();
  SearchNext();
}

void TSearchBar2HandlerForMemoAndTreeView::HandleMiFindColumnClick()
{
  FFindColumnChecked = FSearchBar2Frame->miFindColumn->isChecked();
  FSearchBar2Frame->UpdateLayout();
  SearchNext();
}

void TSearchBar2HandlerForMemoAndTreeView::ApplyHighlightAll()
{
  if (!FindText().isEmpty() && TreeViewFrame)
    TreeViewFrame->RefreshFindHighlight(FSearchBar2Frame->miHighlightAll->isChecked());
}

void TSearchBar2HandlerForMemoAndTreeView::BecomeActiveSearchBarHandler()
{
  SetupMenu();
  FSearchBar2Frame->miFindData->setChecked(FFindDataChecked);
  FSearchBar2Frame->miFindColumn->setChecked(FFindColumnChecked);
  FSearchBar2Frame->UpdateLayout();
  FSearchBar2Frame->FindBox()->SearchListBoxEnabled = false;
  // Replacing depends on the tree at hand, so it is decided anew at each takeover; without a tree
  // it is off.
  SetAllowReplace(TreeViewFrame && !TreeViewFrame->ReadOnly());
}

// The box is filled when a hidden bar opens, so text typed into an open one is kept. The source is
// the memo's selection if the memo has the focus, otherwise the text marked in the tree.
void TSearchBar2HandlerForMemoAndTreeView::ShowFind()
{
  if (FSearchBar2Frame->isHidden() && TreeViewFrame) {
    const bool memoFocused = EEMemo && EEMemo->Control() && EEMemo->Control()->hasFocus();
    if (!memoFocused) {
      if (const QString marked = TreeViewFrame->HighlightedText(); !marked.isEmpty())
        SetFindText(FSearchBar2Frame, marked);
    } else if (const QString selected = EEMemo->SelectedText(); !selected.isEmpty()) {
      SetFindText(FSearchBar2Frame, selected);
    }
  }
  TSearchBar2Handler::ShowFind();
}

void TSearchBar2HandlerForMemoAndTreeView::CloseFind(bool CloseForm)
{
  TSearchBar2Handler::CloseFind(CloseForm);
  if (EEMemo)
    EEMemo->ClearFindResultHighlight();
  if (TreeViewFrame) {
    TreeViewFrame->EndFind();
    TreeViewFrame->FocusTreeView();
  }
}

// A single replace goes on to the next match through DoSearch, which also reports the result. A
// replace-all stays pending: it shows the counts and turns on replace-all mode until Apply or
// Cancel turns it off.
void TSearchBar2HandlerForMemoAndTreeView::Replace(bool ReplaceAll)
{
  if (!AllowReplace())
    return;
  if (!ShowingReplace()) {
    ShowReplace();
    return;
  }
  const QString text = FindText();
  if (!TreeViewFrame || text.isEmpty())
    return;
  TSearchWaitCursor waiting;
  STTreeViewReplaceResultInfo info;
  TreeViewFrame->ReplaceText(text, FSearchBar2Frame->ReplaceEdit()->text(), FindKeys(), FindValues(),
                             FSearchBar2Frame->miMatchCase->isChecked(), ReplaceAll, info);
  if (!ReplaceAll) {
    DoSearch(true);
    return;
  }
  if (info.MatchedCount <= 0) {
    UpdateResultState(false);
    return;
  }
  FSearchBar2Frame->SetMessageText(false,
                                   QString::asprintf(qPrintable(Translate(QStringLiteral("Matched %d, Replaced %d"))),
                                                     info.MatchedCount, info.ReplacedCount));
  SetReplaceAllMode(true);
}

// Mirrors Cancel step by step; the difference for the tree is the flag, false here and true when
// the replacements are cancelled.
void TSearchBar2HandlerForMemoAndTreeView::Apply(bool Close)
{
  TSearchBar2Handler::Apply(Close);
  SetReplaceAllMode(false);
  if (TreeViewFrame) {
    TreeViewFrame->ReplaceDone(false);
    TreeViewFrame->FocusTreeView();
  }
}

void TSearchBar2HandlerForMemoAndTreeView::Cancel(bool ResetData)
{
  TSearchBar2Handler::Cancel(ResetData);
  SetReplaceAllMode(false);
  if (TreeViewFrame) {
    TreeViewFrame->ReplaceDone(true);
    TreeViewFrame->FocusTreeView();
  }
}

// ---- Script editor

TSearchBar2HandlerForEEMemo::TSearchBar2HandlerForEEMemo(TSearchBar2Frame* SearchBar2Frame)
    : TSearchBar2Handler(SearchBar2Frame)
{
  InitControls();
  FSearchBar2Frame->FindBox()->SearchListBoxEnabled = false;
}

// The mode items stay hidden for this handler; the rest depends on whether a memo is set, so
// SetupMenu has to run again after the host sets EEMemo.
void TSearchBar2HandlerForEEMemo::SetupMenu()
{
  TSearchBar2Frame* f = FSearchBar2Frame;
  const bool memo = EEMemo != nullptr;
  ShowMenuItems({{f->miFindData, false},
                 {f->miFindColumn, false},
                 {f->miBar1, false},
                 {f->miBar2, memo},
                 {f->miMatchCase, memo},
                 {f->miRegex, memo},
                 {f->miWholeWord, memo}});
}

void TSearchBar2HandlerForEEMemo::InitControls()
{
  TSearchBar2Handler::InitControls();
  SetupMenu();
  FSearchBar2Frame->UpdateLayout();
}

void TSearchBar2HandlerForEEMemo::DoSearch(bool IsSearchNext)
{
  if (!EEMemo)
    return;
  if (FSearchBar2Frame->isHidden())
    ShowFind();
  if (FindText().isEmpty()) {
    EEMemo->ClearFindResultHighlight();
    return;
  }
  TSearchWaitCursor waiting;
  UpdateResultState(EEMemo->FindText(FindText(), BarOptions(FSearchBar2Frame), !IsSearchNext, true));
}

void TSearchBar2HandlerForEEMemo::BecomeActiveSearchBarHandler()
{
  SetupMenu();
  FSearchBar2Frame->UpdateLayout();
  FSearchBar2Frame->FindBox()->SearchListBoxEnabled = false;
  // Replacing is switched off at takeover because the handler before this one may have allowed it
  // on the same frame.
  SetAllowReplace(false);
}

void TSearchBar2HandlerForEEMemo::ShowFind()
{
  if (FSearchBar2Frame->isHidden() && EEMemo)
    if (const QString selected = EEMemo->SelectedText(); !selected.isEmpty())
      SetFindText(FSearchBar2Frame, selected);
  TSearchBar2Handler::ShowFind();
}

void TSearchBar2HandlerForEEMemo::CloseFind(bool CloseForm)
{
  TSearchBar2Handler::CloseFind(CloseForm);
  if (EEMemo)
    EEMemo->ClearFindResultHighlight();
}
