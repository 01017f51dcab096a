// The find and replace bar's handler of the data editor: it finds as the grid handler does and
// replaces in the shown rows of the frame's dataset. The bar offers Match Case and Whole Value
// (the cell's whole text is the find text) for both. Replace changes the first match in the
// current cell and finds the next; Replace All changes every match in the shown, editable text
// cells of the loaded rows (never the hidden row identifier), says "Matched %d, Replaced %d" and
// leaves the edits cached, with posting held back, until Apply saves them or Cancel takes the
// replacements back (the edits made before stay, and so does an edit typed over a replacement). A replace that matches nothing writes and posts
// nothing. A new text a column cannot take (a word in a number column) refuses the whole replace:
// the bar names the row and the column, and no cell changes.
//
// A search from the open cell editor goes on in the editor's text first, from its caret (after its
// selection) forward or before it backward, and selects the match there; without one it goes on
// past the cell and opens the editor of the cell it finds on the match. The editor stays open
// while the focus is in the bar, so a search from the find box does the same and leaves the focus
// in the box; a new find text looks at the editor's selection too (the text typed so far matched
// there).
//
// Find Field asks the dataset's own search (the core library) on a worker for the next field name
// holding the text, the hidden columns left out, and selects that column on the current row.
// Find Data asks the dataset's own search on a worker (TDatasetFinder) and selects the cell it
// finds; Replace All runs the dataset's own replace-all on a worker the same way, and the cells it
// changed come back with what they held, for Cancel. The window stays usable meanwhile, and a new
// search, or closing the bar, drops the running one. A replace-all writes into the cells, so the
// frame's views and the bar take no edit while it runs, and once it has written it is never
// dropped: a new search or closing the bar takes its replacements in at once, and a dataset that
// leaves (a refresh, the frame closing) has them taken back.
//
// The handler lives in this header alone: the frame's find bar (TDataEditFindBar) is its one user.
//
// Main thread only.
#pragma once

#include "core/Localization.h"
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/SideEditorPane.h"
#include "dataset/CCDataset.h"
#include "dataset/DatasetFinder.h"
#include "grid/DeverirGrid.h"
#include "widgets/SearchBar2Handlers.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>

#include <optional>

// The pattern of a find text (not empty): a part of a cell's text, or its whole text.
QRegularExpression DataFindPattern(const QString& text, bool matchCase, bool wholeValue);

class TSearchBar2HandlerForDataEdit : public TSearchBar2HandlerForMemoAndGrid {
public:
  TSearchBar2HandlerForDataEdit(TSearchBar2Frame* searchBar, TDataEditFrame& frame);

  // Whether the shown data takes replacements: a dataset that is not read-only.
  bool CanReplaceData() const;

  void InitControls() override;
  void BecomeActiveSearchBarHandler() override;
  // Offers replacing only while the data shown takes it, as it is when the bar opens.
  void ShowFind() override;
  void DoSearch(bool IsSearchNext) override;
  void CloseFind(bool CloseForm) override;
  void Replace(bool ReplaceAll) override;
  void Apply(bool Close) override;
  void Cancel(bool ResetData) override;
  // Whether a Find Data search or a Replace All is still walking the dataset.
  bool Searching() const { return FFinder && FFinder->Running(); }
  // Drops the search and waits for its walk to end, before the frame closes or replaces the
  // dataset it reads.
  void StopSearch();
  // Told when a search of the dataset starts walking and when it has ended (found, not found,
  // cancelled or dropped).
  std::function<void(TSearchBarEventType)> OnSearchBarEvent;

private:
  // A replace-all is told apart from a search: the host takes no edit while one runs.
  void AnnounceSearch(bool running, bool replacing = false);
  void FindInDataset(TCCDataset& dataset, bool forward);
  void ShowFoundCell(int64_t row, int32_t column);
  // Find Field through the dataset's own search.
  void FindColumnInDataset(TCCDataset& dataset, bool forward);
  void ShowFoundColumn(int32_t column);
  // The line of the grid's open cell editor; nil while none is open.
  QLineEdit* OpenEditorLine() const;
  // Selects the next match in the editor's text from the character position on (forward), or
  // the last that ends before it; false when there is none.
  bool SelectMatchInEditor(QLineEdit& line, bool forward, int from);
  // The same in the editor opened on the cell a search found, kept while rows arrive.
  void SelectMatchInCellFound(QLineEdit& line, const QModelIndex& cell);
  // A match in the open editor's text after (before) its selection, selected; false when the
  // editor is not open or holds none.
  bool FindInOpenEditor(bool forward);
  void ShowNothingFound();
  // A search asked for from the bar leaves the focus there.
  void FocusBackOnBar();
  // The finder of the dataset, made for it on first need.
  TDatasetFinder& FinderFor(TCCDataset& dataset);
  void ReplaceInCurrentCell();
  void ReplaceAllCells();
  // Checks the new texts against their columns, taking all of them back when one does not fit,
  // and holds posting back until Apply or Cancel.
  void TakeInReplacements(const TDatasetReplaced& replaced);
  // The replacements of a dataset that leaves are taken back.
  void UndoReplacements(const TDatasetReplaced& replaced);
  void ShowReplaced();
  void ReleasePostAll();
  // A cell is matched in part or whole: the bar's whole-word item stands for the whole value here.
  void ShowWholeValueOption();
  QRegularExpression ReplacePattern() const;
  // Names the cell that refused its new text in the bar; reason: the dataset's refusal, empty for
  // a text the column's type cannot hold.
  void ShowRefusal(int64_t row, int column, const QString& text, const QString& reason);

  TDataEditFrame& FFrame;
  // The dataset whose posting a replace-all holds back until Apply or Cancel.
  QPointer<TCCDataset> FHeldDataset;
  // A cell a replace-all changed: what it held before, and what the replace wrote into it.
  struct TReplacedCell {
    TCCCellState Before;
    TCCCellState Written;
  };
  // The cells the replace-alls changed, in the order they were changed.
  QList<TReplacedCell> FReplaced;
  // The search of the dataset it was made for.
  std::unique_ptr<TDatasetFinder> FFinder;
  // The end to tell of the start told; none while nothing runs.
  std::optional<TSearchBarEventType> FAnnouncedEnd;
  // The finder stops because its dataset leaves.
  bool FDatasetLeaving = false;
  QPointer<TCCDataset> FFinderDataset;
  // Whether a cell editor was open when the search started: it opens again on the cell found,
  // or on its own cell when nothing is found.
  bool FEditorWasOpen = false;
  bool FSearchForward = true;
  // Whether the focus was in the bar when the search started.
  bool FSearchFromBar = false;
};

// What the handler's members use; nothing else should.
namespace DataEditFindDetail {

// Whether a cell holds what a state says: no edit, or the same edit.
inline bool HoldsState(const TCCDataset& dataset, const TCCCellState& state)
{
  const TCCCellState now = dataset.CellState(state.Column, state.Row);
  return now.Changed == state.Changed && now.Null == state.Null && now.Bytes == state.Bytes;
}

inline void TakeBack(TCCDataset& dataset, const QList<TCCCellState>& before)
{
  for (auto undo = before.crbegin(); undo != before.crend(); ++undo)
    dataset.RestoreCell(*undo);
  dataset.SyncModified();
}

inline bool HoldsReplaceableText(const TCCDataset& dataset, const TDeverirGrid& grid, int column)
{
  const TFieldInfo& info = dataset.FieldInfos().at(column);
  return !grid.isColumnHidden(column) && info.Editable && info.Kind != TFieldKind::Blob &&
         info.Kind != TFieldKind::Boolean;
}

// Selects the next match of the pattern in the line's text from the character position on
// (forward), or the last that ends before it; false when there is none.
inline bool SelectMatch(QLineEdit& line, const QRegularExpression& pattern, bool forward, int from)
{
  const QString text = line.text();
  QRegularExpressionMatch found;
  if (forward) {
    found = pattern.match(text, from);
  } else {
    for (QRegularExpressionMatchIterator matches = pattern.globalMatch(text); matches.hasNext();) {
      const QRegularExpressionMatch match = matches.next();
      if (match.capturedEnd() > from)
        break;
      found = match;
    }
  }
  if (!found.hasMatch())
    return false;
  line.setSelection(int(found.capturedStart()), int(found.capturedLength()));
  return true;
}

} // namespace DataEditFindDetail

inline QRegularExpression DataFindPattern(const QString& text, bool matchCase, bool wholeValue)
{
  QString pattern = QRegularExpression::escape(text);
  if (wholeValue)
    pattern = QStringLiteral("\\A(?:") + pattern + QStringLiteral(")\\z");
  return QRegularExpression(pattern, matchCase ? QRegularExpression::NoPatternOption
                                               : QRegularExpression::CaseInsensitiveOption);
}

inline TSearchBar2HandlerForDataEdit::TSearchBar2HandlerForDataEdit(TSearchBar2Frame* searchBar,
                                                                    TDataEditFrame& frame)
    : TSearchBar2HandlerForMemoAndGrid(searchBar), FFrame(frame)
{
}

inline bool TSearchBar2HandlerForDataEdit::CanReplaceData() const
{
  const TCCDataset* dataset = FFrame.CCDatasetForDisplay();
  return !dataset || !dataset->ReadOnly();
}

inline void TSearchBar2HandlerForDataEdit::ShowWholeValueOption()
{
  FSearchBar2Frame->miWholeWord->setText(Translate(QStringLiteral("Whole Value")));
  FSearchBar2Frame->miWholeWord->setVisible(true);
}

inline void TSearchBar2HandlerForDataEdit::InitControls()
{
  TSearchBar2HandlerForMemoAndGrid::InitControls();
  ShowWholeValueOption();
}

inline void TSearchBar2HandlerForDataEdit::BecomeActiveSearchBarHandler()
{
  TSearchBar2HandlerForMemoAndGrid::BecomeActiveSearchBarHandler();
  SetAllowReplace(CanReplaceData());
  ShowWholeValueOption();
}

inline void TSearchBar2HandlerForDataEdit::ShowFind()
{
  // A handler made for the bar is its handler from the start and never becomes active again.
  SetAllowReplace(CanReplaceData());
  // The bar opened from the cell editor looks for what is selected there.
  if (const QLineEdit* line = OpenEditorLine(); FSearchBar2Frame->isHidden() && line && line->hasSelectedText())
    FSearchBar2Frame->FindBox()->setEditText(line->selectedText());
  TSearchBar2HandlerForMemoAndGrid::ShowFind();
}

inline void TSearchBar2HandlerForDataEdit::DoSearch(bool IsSearchNext)
{
  TCCDataset* dataset = FFrame.CCDatasetForDisplay();
  if (FindText().isEmpty() || EEMemo || !NGrid() || !dataset || !dataset->Active()) {
    if (FFinder)
      FFinder->Cancel();
    TSearchBar2HandlerForMemoAndGrid::DoSearch(IsSearchNext);
    return;
  }
  if (FSearchBar2Frame->isHidden())
    ShowFind();
  FSearchFromBar = FSearchBar2Frame->isAncestorOf(QApplication::focusWidget());
  if (FSearchBar2Frame->miFindColumn->isChecked()) {
    FEditorWasOpen = NGrid()->LeaveEditor();
    HighlightGrid(hlColumnWithCaseInSensitive, FSearchBar2Frame->miHighlightAll->isChecked());
    FindColumnInDataset(*dataset, IsSearchNext);
    return;
  }
  FSearchForward = IsSearchNext;
  if (FindInOpenEditor(IsSearchNext))
    return;
  // The open editor's cell holds no further match: the search goes on past it.
  if (OpenEditorLine())
    PreviousSearchString = FindText();
  // A search that replaces a running one keeps what the first found of the editor.
  FEditorWasOpen = NGrid()->LeaveEditor() || (Searching() && FEditorWasOpen);
  HighlightGrid(hlDataWithCaseInSensitive, FSearchBar2Frame->miHighlightAll->isChecked());
  FindInDataset(*dataset, IsSearchNext);
}

inline TDatasetFinder& TSearchBar2HandlerForDataEdit::FinderFor(TCCDataset& dataset)
{
  if (!FFinder || FFinderDataset != &dataset) {
    FFinder = std::make_unique<TDatasetFinder>(dataset);
    FFinderDataset = &dataset;
    QObject::connect(FFinder.get(), &TDatasetFinder::Found, FFinder.get(),
                     [this](int64_t row, int32_t column) { ShowFoundCell(row, column); });
    QObject::connect(FFinder.get(), &TDatasetFinder::NotFound, FFinder.get(), [this] { ShowNothingFound(); });
    QObject::connect(FFinder.get(), &TDatasetFinder::ColumnFound, FFinder.get(),
                     [this](int32_t column) { ShowFoundColumn(column); });
    QObject::connect(FFinder.get(), &TDatasetFinder::Replaced, FFinder.get(), [this](const TDatasetReplaced& replaced) {
      if (FDatasetLeaving)
        UndoReplacements(replaced);
      else
        TakeInReplacements(replaced);
    });
  }
  return *FFinder;
}

inline void TSearchBar2HandlerForDataEdit::FindInDataset(TCCDataset& dataset, bool forward)
{
  TDatasetFinder& finder = FinderFor(dataset);
  const TDeverirGrid& grid = *FFrame.NGrid();
  TDatasetFind find;
  find.Text = FindText();
  find.Forward = forward;
  find.CaseSensitive = FSearchBar2Frame->miMatchCase->isChecked();
  find.WholeValue = FSearchBar2Frame->miWholeWord->isChecked();
  find.Excluded = IgnoreValueForGrid();
  // The shown columns in the order the grid shows them.
  const QHeaderView& header = *grid.horizontalHeader();
  for (int visual = 0; visual < header.count(); ++visual)
    if (const int column = header.logicalIndex(visual); column < dataset.FieldCount() && !grid.isColumnHidden(column))
      find.Columns.append(column);
  const QModelIndex current = grid.currentIndex();
  int position = int(find.Columns.indexOf(current.column()));
  // A new text looks at the current cell too; a repeated one steps past it.
  if (find.Text != PreviousSearchString) {
    PreviousSearchString = find.Text;
    if (position >= 0)
      position -= forward ? 1 : -1;
  }
  AnnounceSearch(true);
  finder.Find(find, std::max(current.row(), 0), position);
}

inline void TSearchBar2HandlerForDataEdit::FindColumnInDataset(TCCDataset& dataset, bool forward)
{
  const TDeverirGrid& grid = *FFrame.NGrid();
  TDatasetColumnFind find;
  find.Text = FindText();
  find.Forward = forward;
  find.CaseSensitive = FSearchBar2Frame->miMatchCase->isChecked();
  find.Row = grid.currentIndex().row();
  for (int column = 0; column < dataset.FieldCount(); ++column)
    if (grid.isColumnHidden(column))
      find.Hidden.append(dataset.FieldInfos().at(column).CoreName);
  // A repeated text steps past the current column; a new one looks at it too, so the search
  // starts after the shown column before it (before the one after it, backward).
  const int step = forward ? 1 : -1;
  int after = grid.currentIndex().column();
  if (find.Text != PreviousSearchString) {
    PreviousSearchString = find.Text;
    after -= step;
    while (after >= 0 && after < dataset.FieldCount() && grid.isColumnHidden(after))
      after -= step;
  }
  if (after >= 0 && after < dataset.FieldCount())
    find.After = dataset.FieldInfos().at(after).CoreName;
  FinderFor(dataset).FindColumn(find);
}

inline void TSearchBar2HandlerForDataEdit::ShowFoundColumn(int32_t column)
{
  // The rows may have been read again meanwhile; the current record stays.
  if (column >= NGrid()->ColumnCount()) {
    ShowNothingFound();
    return;
  }
  NGrid()->SetCurrentCell({std::max(NGrid()->CurrentCell().Row, 0), int(column)});
  UpdateResultState(true);
}

inline void TSearchBar2HandlerForDataEdit::AnnounceSearch(bool running, bool replacing)
{
  if (FAnnouncedEnd.has_value() == running)
    return;
  const TSearchBarEventType event = !running ? *FAnnouncedEnd : replacing ? stReplaceStart : stSearchStart;
  FAnnouncedEnd = !running ? std::nullopt : std::optional(replacing ? stReplaceEnd : stSearchEnd);
  if (OnSearchBarEvent)
    OnSearchBarEvent(event);
}

inline QLineEdit* TSearchBar2HandlerForDataEdit::OpenEditorLine() const
{
  const TDeverirGrid& grid = *FFrame.NGrid();
  QWidget* editor = grid.IsEditing() ? grid.CellEditor() : nullptr;
  if (auto* line = qobject_cast<QLineEdit*>(editor))
    return line;
  return editor ? editor->findChild<QLineEdit*>() : nullptr;
}

inline bool TSearchBar2HandlerForDataEdit::SelectMatchInEditor(QLineEdit& line, bool forward, int from)
{
  if (line.text() == IgnoreValueForGrid() && !IgnoreValueForGrid().isNull())
    return false;
  return DataEditFindDetail::SelectMatch(line, ReplacePattern(), forward, from);
}

inline void TSearchBar2HandlerForDataEdit::SelectMatchInCellFound(QLineEdit& line, const QModelIndex& cell)
{
  const bool forward = FSearchForward;
  if (!SelectMatchInEditor(line, forward, forward ? 0 : int(line.text().size())))
    return;
  // Rows arriving from the database put the cell's text into the open editor again, which drops
  // the selection: the match is selected again while the editor is left as it opened.
  QObject::connect(FFrame.NGrid()->model(), &QAbstractItemModel::dataChanged, &line,
                   [&line, cell = QPersistentModelIndex(cell), pattern = ReplacePattern(),
                    forward](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                     const bool covered = cell.row() >= topLeft.row() && cell.row() <= bottomRight.row() &&
                                          cell.column() >= topLeft.column() && cell.column() <= bottomRight.column();
                     if (covered && !line.isModified() && !line.hasSelectedText())
                       DataEditFindDetail::SelectMatch(line, pattern, forward, forward ? 0 : int(line.text().size()));
                   });
}

inline bool TSearchBar2HandlerForDataEdit::FindInOpenEditor(bool forward)
{
  // From the open editor the search goes on in its text first: after its selection (or caret)
  // forward, before it backward.
  QLineEdit* line = OpenEditorLine();
  const QModelIndex cell = FFrame.NGrid()->currentIndex();
  if (!line || !cell.isValid() || FFrame.NGrid()->isColumnHidden(cell.column()))
    return false;
  // A repeated text steps past the selected match; a new one may match where the selection is.
  const bool past = FindText() == PreviousSearchString;
  const int from = !line->hasSelectedText() ? line->cursorPosition()
                   : forward == past        ? line->selectionEnd()
                                            : line->selectionStart();
  if (!SelectMatchInEditor(*line, forward, from))
    return false;
  if (FFinder)
    FFinder->Cancel();
  AnnounceSearch(false);
  PreviousSearchString = FindText();
  HighlightGrid(hlDataWithCaseInSensitive, FSearchBar2Frame->miHighlightAll->isChecked());
  UpdateResultState(true);
  return true;
}

inline void TSearchBar2HandlerForDataEdit::ShowFoundCell(int64_t row, int32_t column)
{
  AnnounceSearch(false);
  // The rows may have been read again meanwhile.
  if (row < NGrid()->RowCount() && column < NGrid()->ColumnCount()) {
    NGrid()->SetCurrentCell({int(row), int(column)});
    // A search from the open editor goes on in the editor of the cell found, on the match.
    if (FEditorWasOpen) {
      NGrid()->ReopenEditor();
      if (QLineEdit* line = OpenEditorLine())
        SelectMatchInCellFound(*line, FFrame.NGrid()->currentIndex());
      FocusBackOnBar();
    }
    UpdateResultState(true);
    return;
  }
  ShowNothingFound();
}

inline void TSearchBar2HandlerForDataEdit::ShowNothingFound()
{
  AnnounceSearch(false);
  if (FEditorWasOpen) {
    NGrid()->ReopenEditor();
    FocusBackOnBar();
  }
  UpdateResultState(false);
}

inline void TSearchBar2HandlerForDataEdit::FocusBackOnBar()
{
  // The editor opened again took the focus; the grid keeps it open while the focus is in the bar.
  if (FSearchFromBar && FSearchBar2Frame->isVisible() && FSearchBar2Frame->FindBox()->isEnabled())
    FSearchBar2Frame->FindBox()->setFocus(Qt::OtherFocusReason);
}

inline void TSearchBar2HandlerForDataEdit::StopSearch()
{
  if (FFinder) {
    const QScopedValueRollback leaving(FDatasetLeaving, true);
    FFinder->Cancel();
  }
  FFinder.reset();
  FFinderDataset = nullptr;
  AnnounceSearch(false);
}

inline void TSearchBar2HandlerForDataEdit::CloseFind(bool CloseForm)
{
  if (FFinder)
    FFinder->Cancel();
  AnnounceSearch(false);
  TSearchBar2HandlerForMemoAndGrid::CloseFind(CloseForm);
}

inline void TSearchBar2HandlerForDataEdit::Replace(bool ReplaceAll)
{
  if (!AllowReplace())
    return;
  if (!ShowingReplace()) {
    ShowReplace();
    return;
  }
  const TCCDataset* dataset = FFrame.CCDatasetForDisplay();
  if (!dataset || !dataset->Active() || dataset->ReadOnly() || FindText().isEmpty())
    return;
  FFrame.NGrid()->PostEditor();
  if (ReplaceAll) {
    ReplaceAllCells();
    return;
  }
  ReplaceInCurrentCell();
  ShowReplaced();
}

inline void TSearchBar2HandlerForDataEdit::ShowReplaced()
{
  FFrame.NGrid()->viewport()->update();
  FFrame.SidePane()->SetEditor(true);
}

inline QRegularExpression TSearchBar2HandlerForDataEdit::ReplacePattern() const
{
  return DataFindPattern(FindText(), FSearchBar2Frame->miMatchCase->isChecked(),
                         FSearchBar2Frame->miWholeWord->isChecked());
}

inline void TSearchBar2HandlerForDataEdit::ShowRefusal(int64_t row, int column, const QString& text,
                                                       const QString& reason)
{
  const TCCDataset& dataset = *FFrame.CCDatasetForDisplay();
  const QString why =
    reason.isEmpty() ? Translate(QStringLiteral("\"%1\" is not a value of this column.")).arg(text) : reason;
  UpdateResultState(true);
  FSearchBar2Frame->WarningLabel()->setText(Translate(QStringLiteral("Row %1, column \"%2\": %3 Nothing was replaced."))
                                              .arg(row + 1)
                                              .arg(dataset.FieldInfos().at(column).FieldName, why));
  FSearchBar2Frame->WarningLabel()->show();
  FSearchBar2Frame->MessageLabel()->hide();
  QApplication::beep();
}

inline void TSearchBar2HandlerForDataEdit::ReplaceInCurrentCell()
{
  TCCDataset& dataset = *FFrame.CCDatasetForDisplay();
  TDeverirGrid& grid = *FFrame.NGrid();
  const QModelIndex cell = grid.currentIndex();
  const QRegularExpression pattern = ReplacePattern();
  // The current cell is replaced only when it holds the text as the options say (match case
  // included); otherwise the first press finds the next match.
  if (cell.isValid() && DataEditFindDetail::HoldsReplaceableText(dataset, grid, cell.column()) &&
      !dataset.CellIsNull(cell.column(), cell.row())) {
    const QString text = dataset.StringData(cell.column(), cell.row());
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch()) {
      const QString replaced = text.left(match.capturedStart()) + FSearchBar2Frame->ReplaceEdit()->text() +
                               text.mid(match.capturedEnd());
      if (!grid.ColumnAcceptsText(cell.column(), replaced)) {
        ShowRefusal(cell.row(), cell.column(), replaced, {});
        return;
      }
      if (const QString refused = dataset.SetCellText(cell.column(), cell.row(), replaced); !refused.isEmpty()) {
        ShowRefusal(cell.row(), cell.column(), replaced, refused);
        return;
      }
      PreviousSearchString = FindText();
    }
  }
  SearchNext();
}

inline void TSearchBar2HandlerForDataEdit::ReplaceAllCells()
{
  TCCDataset& dataset = *FFrame.CCDatasetForDisplay();
  const TDeverirGrid& grid = *FFrame.NGrid();
  // The replace covers the rows the frame shows (one page), in the shown, editable text columns.
  TDatasetReplaceAll replace;
  replace.Text = FindText();
  replace.Replacement = FSearchBar2Frame->ReplaceEdit()->text();
  replace.CaseSensitive = FSearchBar2Frame->miMatchCase->isChecked();
  replace.WholeValue = FSearchBar2Frame->miWholeWord->isChecked();
  for (int column = 0; column < dataset.FieldCount(); ++column)
    if (DataEditFindDetail::HoldsReplaceableText(dataset, grid, column))
      replace.Columns.append(column);
  TDatasetFinder& finder = FinderFor(dataset);
  // A search still running ends first: the replace-all is told of on its own.
  finder.Cancel();
  AnnounceSearch(false);
  AnnounceSearch(true, true);
  finder.ReplaceAll(replace);
}

inline void TSearchBar2HandlerForDataEdit::UndoReplacements(const TDatasetReplaced& replaced)
{
  AnnounceSearch(false);
  if (FFinderDataset && FFinderDataset->Active())
    DataEditFindDetail::TakeBack(*FFinderDataset, replaced.Before);
}

inline void TSearchBar2HandlerForDataEdit::TakeInReplacements(const TDatasetReplaced& replaced)
{
  AnnounceSearch(false);
  TCCDataset* shown = FFrame.CCDatasetForDisplay();
  if (!shown || shown != FFinderDataset || !shown->Active())
    return;
  TCCDataset& dataset = *shown;
  TDeverirGrid& grid = *FFrame.NGrid();
  if (!replaced.Refusal.isEmpty()) {
    // The dataset took none of them; the cell that refused is named as the grid would name it.
    if (replaced.RefusedColumn >= 0) {
      const QString& text = replaced.RefusedText;
      const bool fits = grid.ColumnAcceptsText(replaced.RefusedColumn, text);
      ShowRefusal(replaced.RefusedRow, replaced.RefusedColumn, text, fits ? replaced.Refusal : QString());
    } else {
      UpdateResultState(true);
      FSearchBar2Frame->WarningLabel()->setText(replaced.Refusal);
      FSearchBar2Frame->WarningLabel()->show();
    }
    return;
  }
  // A new text the column does not take as typed takes every replacement back.
  for (const TCCCellState& cell : replaced.Before)
    if (const QString text = dataset.StringData(cell.Column, cell.Row); !grid.ColumnAcceptsText(cell.Column, text)) {
      DataEditFindDetail::TakeBack(dataset, replaced.Before);
      ShowRefusal(cell.Row, cell.Column, text, {});
      ShowReplaced();
      return;
    }
  dataset.SyncModified();
  for (const TCCCellState& cell : replaced.Before)
    FReplaced.append({cell, dataset.CellState(cell.Column, cell.Row)});
  if (!FHeldDataset && !FReplaced.isEmpty()) {
    dataset.SetDisablePostAll(true);
    FHeldDataset = &dataset;
  }
  UpdateResultState(replaced.Matched > 0);
  // Only replacements wait for Apply or Discard.
  SetReplaceAllMode(!FReplaced.isEmpty());
  if (replaced.Matched > 0)
    FSearchBar2Frame->SetMessageText(false,
                                     QString::asprintf(qPrintable(Translate(QStringLiteral("Matched %d, Replaced %d"))),
                                                       int(replaced.Matched), int(replaced.Before.size())));
  ShowReplaced();
  // The pending-changes bar shows the replacements at once, however the dataset's counts settle.
  FFrame.ShowHidePostAllPanel();
}

inline void TSearchBar2HandlerForDataEdit::ReleasePostAll()
{
  // Only the dataset that was held is let go; a dataset shown since was never held.
  if (FHeldDataset)
    FHeldDataset->SetDisablePostAll(false);
  FHeldDataset = nullptr;
  FReplaced.clear();
}

inline void TSearchBar2HandlerForDataEdit::Apply(bool Close)
{
  TSearchBar2HandlerForMemoAndGrid::Apply(Close);
  SetReplaceAllMode(false);
  ReleasePostAll();
  FFrame.SaveDataset(Close, false);
}

inline void TSearchBar2HandlerForDataEdit::Cancel(bool ResetData)
{
  const bool inMode = ReplaceAllMode();
  TSearchBar2HandlerForMemoAndGrid::Cancel(ResetData);
  if (!inMode)
    return;
  SetReplaceAllMode(false);
  // The replaced cells get back what they held; edits made before the replace stay, and so does
  // one typed over a replacement since.
  TCCDataset* dataset = FHeldDataset;
  if (dataset && dataset->Active() && !dataset->PostAllThreadActive() && ResetData)
    for (auto cell = FReplaced.crbegin(); cell != FReplaced.crend(); ++cell)
      if (DataEditFindDetail::HoldsState(*dataset, cell->Written))
        dataset->RestoreCell(cell->Before);
  ReleasePostAll();
  FFrame.NGrid()->viewport()->update();
  FFrame.SidePane()->SetEditor(true);
  FFrame.ShowHidePostAllPanel();
}
