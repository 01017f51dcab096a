/*
 * Replaces text in the cells of the dataset the frame shows, as cached edits. Replace checks the
 * state, posts the open cell editor and goes on to the current cell or to a walk over the rows.
 * The walk holds back posting and notes the dataset in FHeldDataset; Apply and Cancel let it go
 * through ReleasePostAll. DataFindPattern turns the find text and the bar's options into the one
 * pattern both ways of replacing use.
 */
#include "dataeditor/DataEditFind.h"

#include "core/Localization.h"
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/SideEditorPane.h"
#include "dataset/CCDataset.h"
#include "grid/DeverirGrid.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// Hidden columns are left out so that a replace does not change values the user cannot see; blobs
// and booleans are not handled as text.
bool HoldsReplaceableText(const TCCDataset& dataset, const TDeverirGrid& grid, int column)
{
  const TFieldInfo& info = dataset.FieldInfos().at(column);
  return !grid.isColumnHidden(column) && info.Editable && info.Kind != TFieldKind::Blob &&
         info.Kind != TFieldKind::Boolean;
}

TSearchTextOptions OptionsOf(const TSearchBar2Frame& bar)
{
  // The values are given by position, so their order has to follow the fields of
  // TSearchTextOptions.
  return {bar.miMatchCase->isChecked(), bar.miWholeWord->isChecked(), bar.miRegex->isChecked(),
          bar.miHighlightAll->isChecked()};
}

} // namespace

QRegularExpression DataFindPattern(const QString& text, const TSearchTextOptions& options)
{
  // Plain text is escaped so that its special characters match themselves: "a.b" does not match
  // "axb".
  QString pattern = options.Regex ? text : QRegularExpression::escape(text);
  // The group keeps alternatives together: without it "cat|dog" would become \bcat|dog\b, which
  // also matches the start of "category".
  if (options.WholeWord)
    pattern = u"\\b(?:"_s + pattern + u")\\b"_s;
  QRegularExpression expression(pattern, options.MatchCase ? QRegularExpression::NoPatternOption
                                                           : QRegularExpression::CaseInsensitiveOption);
  // A faulty regular expression comes back as it is, so callers must ask isValid() before
  // matching.
  return text.isEmpty() ? QRegularExpression() : expression;
}

TSearchBar2HandlerForDataEdit::TSearchBar2HandlerForDataEdit(TSearchBar2Frame* searchBar, TDataEditFrame& frame)
    : TSearchBar2HandlerForMemoAndGrid(searchBar), FFrame(frame)
{
}

bool TSearchBar2HandlerForDataEdit::CanReplaceData() const
{
  const TCCDataset* dataset = FFrame.CCDatasetForDisplay();
  // No dataset counts as replaceable here; Replace tests for one again before it touches data.
  return !dataset || !dataset->ReadOnly();
}

void TSearchBar2HandlerForDataEdit::BecomeActiveSearchBarHandler()
{
  TSearchBar2HandlerForMemoAndGrid::BecomeActiveSearchBarHandler();
  SetAllowReplace(CanReplaceData());
}

void TSearchBar2HandlerForDataEdit::Replace(bool ReplaceAll)
{
  if (!AllowReplace())
    return;
  // The first press just opens the replace part of the bar; data changes from the next press on.
  if (!ShowingReplace()) {
    ShowReplace();
    return;
  }
  const TCCDataset* dataset = FFrame.CCDatasetForDisplay();
  // Both helpers below dereference the frame's dataset without a test and rely on this one.
  if (!dataset || !dataset->Active() || dataset->ReadOnly() || FindText().isEmpty())
    return;
  // Text still being typed in a cell must reach the dataset first, or the replace would work on
  // the old value.
  FFrame.NGrid()->PostEditor();
  if (ReplaceAll)
    ReplaceAllCells();
  else
    ReplaceInCurrentCell();
  FFrame.NGrid()->viewport()->update();
  FFrame.SidePane()->SetEditor(true);
}

void TSearchBar2HandlerForDataEdit::ReplaceInCurrentCell()
{
  TCCDataset& dataset = *FFrame.CCDatasetForDisplay();
  TDeverirGrid& grid = *FFrame.NGrid();
  const QModelIndex cell = grid.currentIndex();
  const QRegularExpression pattern = DataFindPattern(FindText(), OptionsOf(*FSearchBar2Frame));
  // The current cell is replaced only when it holds the text as the options say (match case
  // included); otherwise the first press finds the next match.
  if (cell.isValid() && pattern.isValid() && HoldsReplaceableText(dataset, grid, cell.column()) &&
      !dataset.CellIsNull(cell.column(), cell.row())) {
    const QString text = dataset.StringData(cell.column(), cell.row());
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch()) {
      // Spliced by position, so just the first match changes: "foo bar foo" with foo replaced by x
      // gives "x bar foo". The replacement is taken literally.
      const QString replaced = text.left(match.capturedStart()) + FSearchBar2Frame->ReplaceEdit()->text() +
                               text.mid(match.capturedEnd());
      // A refused text beeps and leaves the cell as it was; the search moves on in either case.
      if (!grid.ColumnAcceptsText(cell.column(), replaced) ||
          !dataset.SetCellText(cell.column(), cell.row(), replaced).isEmpty())
        QApplication::beep();
      else
        PreviousSearchString = FindText();
    }
  }
  SearchNext();
}

void TSearchBar2HandlerForDataEdit::ReplaceAllCells()
{
  TCCDataset& dataset = *FFrame.CCDatasetForDisplay();
  TDeverirGrid& grid = *FFrame.NGrid();
  const QRegularExpression pattern = DataFindPattern(FindText(), OptionsOf(*FSearchBar2Frame));
  const QString replacement = FSearchBar2Frame->ReplaceEdit()->text();
  // The walk covers the rows the frame shows (one page), read in before it starts.
  const int64_t rows = dataset.RecordCount();
  dataset.LoadRows(0, rows);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Posting is held back before the first cell is written. A hold left from an earlier replace-all
  // is kept and not taken twice.
  if (!FHeldDataset) {
    dataset.SetDisablePostAll(true);
    FHeldDataset = &dataset;
  }
  int matched = 0;
  int replaced = 0;
  // An invalid pattern ends the loop before its first row, which then counts as nothing matched.
  for (int64_t row = 0; pattern.isValid() && row < rows; ++row) {
    for (int column = 0; column < dataset.FieldCount(); ++column) {
      if (!HoldsReplaceableText(dataset, grid, column) || dataset.CellIsNull(column, row))
        continue;
      const QString text = dataset.StringData(column, row);
      if (!pattern.match(text).hasMatch())
        continue;
      // Counts cells, not occurrences: "foo foo" adds one.
      ++matched;
      // Unlike the single replace, this fills references such as \1 in the replacement from the
      // match's groups.
      const QString changed = QString(text).replace(pattern, replacement);
      // A cell whose text comes out the same, or is refused, counts as matched but not as
      // replaced, so the second number may be lower.
      if (changed != text && grid.ColumnAcceptsText(column, changed) &&
          dataset.SetCellText(column, row, changed).isEmpty())
        ++replaced;
    }
  }
  QApplication::restoreOverrideCursor();
  UpdateResultState(matched > 0);
  SetReplaceAllMode(true);
  if (matched > 0)
    FSearchBar2Frame->SetMessageText(
      false, QString::asprintf(qPrintable(Translate(u"Matched %d, Replaced %d"_s)), matched, replaced));
  else
    ReleasePostAll();
}

void TSearchBar2HandlerForDataEdit::ReleasePostAll()
{
  // Only the dataset that was held is let go; a dataset shown since was never held.
  if (FHeldDataset)
    FHeldDataset->SetDisablePostAll(false);
  FHeldDataset = nullptr;
}

void TSearchBar2HandlerForDataEdit::Apply(bool Close)
{
  TSearchBar2HandlerForMemoAndGrid::Apply(Close);
  SetReplaceAllMode(false);
  // The hold has to end before SaveDataset, which would otherwise meet a dataset with posting
  // still disabled.
  ReleasePostAll();
  FFrame.SaveDataset(Close, false);
}

void TSearchBar2HandlerForDataEdit::Cancel(bool ResetData)
{
  // Read before the base class runs, because the rest depends on the mode as it was on entry.
  const bool inMode = ReplaceAllMode();
  TSearchBar2HandlerForMemoAndGrid::Cancel(ResetData);
  if (!inMode)
    return;
  SetReplaceAllMode(false);
  ReleasePostAll();
  TCCDataset* dataset = FFrame.CCDatasetForDisplay();
  // Edits are left alone while a post is running, or when the caller passes ResetData as false.
  if (dataset && dataset->Active() && !dataset->PostAllThreadActive() && ResetData)
    dataset->CancelAll();
  FFrame.NGrid()->viewport()->update();
  FFrame.SidePane()->SetEditor(true);
  FFrame.ShowHidePostAllPanel();
}
