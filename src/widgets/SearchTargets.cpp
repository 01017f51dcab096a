/*
 * Lets the find code search, mark and replace in three kinds of Qt view through adapters that each
 * hold a guarded pointer to their view. In the text editor every search runs through
 * FindInDocument, so options, wrapping and replacing share one notion of a match. The grid adapter
 * only gives out cell texts and takes the current cell, while the free function
 * FindNextMatchingCell walks any TSearchGrid. The tree adapter flattens its model into a list of
 * cells and searches or replaces over that list. A replace-all in the tree stays on record until
 * ReplaceDone keeps it or takes it back.
 */
#include "widgets/SearchTargets.h"

#include "core/ColorRoutines.h"
#include "core/DeverirTheme.h"
#include "theme/ThemePalette.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeView>

namespace {

// The next match from the cursor, or a null cursor. Zero-length matches of a regular expression
// count as none, so that replacing can never loop.
QTextCursor FindInDocument(QTextDocument* document, const QString& text, const TSearchTextOptions& options,
                           const QTextCursor& from, bool backwards)
{
  // Qt starts after the cursor's selection going forward and before it going backwards, so passing
  // the last match back in moves on to the next one.
  QTextDocument::FindFlags flags;
  if (backwards)
    flags |= QTextDocument::FindBackward;
  // The document sets a regular expression's case option from this flag too.
  if (options.MatchCase)
    flags |= QTextDocument::FindCaseSensitively;
  QTextCursor found;
  if (options.Regex) {
    // The group keeps an alternation together: cat|dog becomes \b(?:cat|dog)\b, whereas without it
    // the word boundaries would bind only to the outer ends and "cats" would match. Being
    // non-capturing, it leaves the numbers of the user's own captures alone.
    const QString pattern = options.WholeWord ? QStringLiteral("\\b(?:%1)\\b").arg(text) : text;
    const QRegularExpression expression(pattern);
    // A half-typed expression is normal while the user types; it ends as "no match" here, which
    // the callers turn into false or 0.
    if (!expression.isValid())
      return {};
    found = document->find(expression, from, flags);
  } else {
    if (options.WholeWord)
      flags |= QTextDocument::FindWholeWords;
    found = document->find(text, from, flags);
  }
  if (found.isNull() || !found.hasSelection())
    return {};
  return found;
}

// The second pass covers the whole document from the far end, not just the part before the cursor,
// so a match that is already selected is found again when it is the only one.
QTextCursor FindWithWrap(QTextDocument* document, const QString& text, const TSearchTextOptions& options,
                         const QTextCursor& from, bool backwards, bool wrap)
{
  QTextCursor found = FindInDocument(document, text, options, from, backwards);
  if (found.isNull() && wrap) {
    QTextCursor edge(document);
    edge.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    found = FindInDocument(document, text, options, edge, backwards);
  }
  return found;
}

// The replacement for one match: with a regular expression its captures are filled in.
QString ReplacementFor(const QString& matched, const QString& text, const QString& newText,
                       const TSearchTextOptions& options)
{
  // Plain text goes in as it stands, so a backslash in newText has a meaning only with Regex.
  if (!options.Regex)
    return newText;
  QString replaced = matched;
  // The expression runs again on the matched text alone to fill \1, \2 and so on: with (\w+)=(\d+)
  // the match "a=1" and the replacement "\2=\1" give "1=a". The case option has to be set on the
  // expression, since no document flag reaches this call.
  return replaced.replace(QRegularExpression(text, options.MatchCase ? QRegularExpression::NoPatternOption
                                                                     : QRegularExpression::CaseInsensitiveOption),
                          newText);
}

// Works on a to z only, by their distance of 32 from the capitals: 'a' (97) becomes 'A' (65),
// while 'ä' stays as it is.
QChar AsciiUpper(QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c; }

QString AsciiUpperCase(const QString& text)
{
  QString upper = text;
  for (QChar& c : upper)
    c = AsciiUpper(c);
  return upper;
}

} // namespace

// ---- Plain-text editor

QWidget* TPlainTextSearchMemo::Control() const { return FMemo; }

bool TPlainTextSearchMemo::FindText(const QString& SearchText, const TSearchTextOptions& Options, bool Backwards,
                                    bool WrapIfNotFound)
{
  if (!FMemo || SearchText.isEmpty())
    return false;
  QTextDocument* document = FMemo->document();
  QList<QTextEdit::ExtraSelection> marks;
  if (Options.HighlightAll) {
    const QColor mark = FindHighlightColor();
    // Each match carries its selection into the next search, which starts at its end; since empty
    // matches count as none, the loop moves forward every time and ends.
    for (QTextCursor match = FindInDocument(document, SearchText, Options, QTextCursor(document), false);
         !match.isNull(); match = FindInDocument(document, SearchText, Options, match, false)) {
      QTextEdit::ExtraSelection selection;
      selection.cursor = match;
      selection.format.setBackground(mark);
      marks.append(selection);
    }
  }
  // Set even when the list is empty, so a search without HighlightAll, or one that finds nothing,
  // removes the marks of the search before.
  FMemo->setExtraSelections(marks);
  const QTextCursor found = FindWithWrap(document, SearchText, Options, FMemo->textCursor(), Backwards, WrapIfNotFound);
  if (found.isNull())
    return false;
  FMemo->setTextCursor(found);
  return true;
}

int TPlainTextSearchMemo::FindAndReplaceText(const QString& SearchText, const QString& NewText,
                                             const TSearchTextOptions& Options, bool ReplaceAll, bool WrapIfNotFound)
{
  if (!FMemo || SearchText.isEmpty())
    return 0;
  QTextDocument* document = FMemo->document();
  if (!ReplaceAll) {
    // The selection when it is a match, else the next match.
    QTextCursor current = FMemo->textCursor();
    // Searching from a bare caret at the selection's start tells whether the selection is itself a
    // match: with 4 to 7 selected, a match at 4 to 7 is replaced in place. Any other result, or an
    // empty selection, falls through to a search from the current cursor.
    QTextCursor start(document);
    start.setPosition(current.selectionStart());
    QTextCursor match = FindInDocument(document, SearchText, Options, start, false);
    if (match.isNull() || match.selectionStart() != current.selectionStart() ||
        match.selectionEnd() != current.selectionEnd())
      match = FindWithWrap(document, SearchText, Options, current, false, WrapIfNotFound);
    if (match.isNull())
      return 0;
    match.insertText(ReplacementFor(match.selectedText(), SearchText, NewText, Options));
    // Leaves the caret behind the inserted text, which is where it stays if there is no further
    // match.
    FMemo->setTextCursor(match);
    const QTextCursor next = FindWithWrap(document, SearchText, Options, match, false, WrapIfNotFound);
    if (!next.isNull())
      FMemo->setTextCursor(next);
    return 1;
  }
  int count = 0;
  QTextCursor edit(document);
  // The edit block belongs to the document, so the insertions made through the match cursors below
  // join into one undo step. It has to be closed on the way out.
  edit.beginEditBlock();
  for (QTextCursor match = FindInDocument(document, SearchText, Options, QTextCursor(document), false); !match.isNull();
       match = FindInDocument(document, SearchText, Options, match, false)) {
    // insertText leaves the cursor behind the new text, so the next search skips it; replacing "a"
    // with "aa" therefore ends instead of matching its own output.
    match.insertText(ReplacementFor(match.selectedText(), SearchText, NewText, Options));
    ++count;
  }
  edit.endEditBlock();
  return count;
}

void TPlainTextSearchMemo::ClearFindResultHighlight()
{
  if (FMemo)
    FMemo->setExtraSelections({});
}

QString TPlainTextSearchMemo::SelectedText() const
{
  if (!FMemo)
    return {};
  // The editor marks line ends in a selection with the paragraph separator.
  return FMemo->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

// Drops the selection and puts the caret before it, so that a forward FindText afterwards can
// match the same place again, as when the search text grows by a letter.
void TPlainTextSearchMemo::MoveCaretToSelectionStart()
{
  if (!FMemo)
    return;
  QTextCursor cursor = FMemo->textCursor();
  cursor.setPosition(cursor.selectionStart());
  FMemo->setTextCursor(cursor);
}

int TPlainTextSearchMemo::HighlightCount() const { return FMemo ? int(FMemo->extraSelections().size()) : 0; }

// ---- Table view

QWidget* TItemViewSearchGrid::Control() const { return FView; }

int TItemViewSearchGrid::RowCount() const { return FView && FView->model() ? FView->model()->rowCount() : 0; }

int TItemViewSearchGrid::ColumnCount() const { return FView && FView->model() ? FView->model()->columnCount() : 0; }

bool TItemViewSearchGrid::ColumnVisible(int Column) const { return FView && !FView->isColumnHidden(Column); }

QString TItemViewSearchGrid::ColumnDisplayName(int Column) const
{
  // A title of two lines names the column on the first; the second says its type.
  return FView->model()->headerData(Column, Qt::Horizontal).toString().section(u'\n', 0, 0);
}

// Needs a live view with a model. FindNextMatchingCell meets this by returning early when RowCount
// is 0, which is also the answer without a view or model.
QString TItemViewSearchGrid::CellText(int Row, int Column) const
{
  return FView->model()->index(Row, Column).data().toString();
}

// Without a current cell both numbers are -1, which FindNextMatchingCell takes as row 0.
TGridCell TItemViewSearchGrid::CurrentCell() const
{
  const QModelIndex current = FView ? FView->currentIndex() : QModelIndex();
  return current.isValid() ? TGridCell{current.row(), current.column()} : TGridCell{};
}

void TItemViewSearchGrid::SetCurrentCell(TGridCell Cell)
{
  const QModelIndex index = FView->model()->index(Cell.Row, Cell.Column);
  FView->setCurrentIndex(index);
  FView->scrollTo(index);
}

// Only stores the highlight and asks for a repaint; FindHighlight() gives it out for drawing.
void TItemViewSearchGrid::SetFindHighlight(const TGridFindHighlight& Highlight)
{
  FHighlight = Highlight;
  if (FView)
    FView->viewport()->update();
}

bool TItemViewSearchGrid::LeaveEditor()
{
  // The view keeps the open cell editor as the current cell's index widget.
  QWidget* editor = FView ? FView->indexWidget(FView->currentIndex()) : nullptr;
  if (!editor)
    return false;
  // The view's own slots keep the editor's value and close it.
  QMetaObject::invokeMethod(FView, "commitData", Q_ARG(QWidget*, editor));
  // Comes after commitData, because closing first would lose the typed value. Both slots are
  // protected in the view and so are called by name; NoHint keeps the view from opening an editor
  // in a neighbouring cell.
  QMetaObject::invokeMethod(FView, "closeEditor", Q_ARG(QWidget*, editor),
                            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
  return true;
}

// Opens the editor on whatever cell is current now, which need not be the one LeaveEditor closed
// if the current cell has moved since.
void TItemViewSearchGrid::ReopenEditor()
{
  if (FView)
    FView->edit(FView->currentIndex());
}

bool GridValueContains(const QString& Value, const QString& Text, bool MatchCase)
{
  if (MatchCase)
    return Value.contains(Text);
  // Letters outside a to z must agree exactly even here: "äpfel" does not find "ÄPFEL", since the
  // first letters stay different after folding.
  return AsciiUpperCase(Value).contains(AsciiUpperCase(Text));
}

QColor FindHighlightColor() { return ThemeQColor(TThemeColor::FindHighlight); }

std::optional<TGridCell> FindNextMatchingCell(const TSearchGrid& Grid, const QList<int>& FirstColumns,
                                              const QList<int>& OtherColumns, const QString& Text, bool Forward,
                                              bool MatchCase, const QString& IgnoreValue)
{
  const int rows = Grid.RowCount();
  if (rows == 0 || Text.isEmpty())
    return std::nullopt;
  const auto matches = [&](int row, int column) {
    const QString value = Grid.CellText(row, column);
    // IgnoreValue is compared exactly, whatever MatchCase says, and an empty one switches the
    // check off rather than skipping empty cells.
    return (IgnoreValue.isEmpty() || value != IgnoreValue) && GridValueContains(value, Text, MatchCase);
  };
  const int start = std::max(0, Grid.CurrentCell().Row);
  // Columns are tried in the order of the list in both directions; Forward changes only the order
  // of the rows.
  for (int column : FirstColumns)
    if (matches(start, column))
      return TGridCell{start, column};
  // The last step returns to the starting row, so its OtherColumns are tried too. With 5 rows and
  // row 3 current, forward visits 4, 0, 1, 2, 3 and backwards 2, 1, 0, 4, 3; adding rows before
  // the last remainder keeps it from going negative.
  for (int step = 1; step <= rows; ++step) {
    const int row = Forward ? (start + step) % rows : (start - step % rows + rows) % rows;
    for (int column : OtherColumns)
      if (matches(row, column))
        return TGridCell{row, column};
  }
  return std::nullopt;
}

// ---- Tree view of keys and values

QWidget* TItemViewSearchTree::Control() const { return FView; }

// Walks the model rather than the view, so cells in collapsed branches are included. The indexes
// are plain ones and are meant for use at once, not for keeping.
QList<QModelIndex> TItemViewSearchTree::Cells(bool Keys, bool Values) const
{
  QList<QModelIndex> cells;
  if (!FView || !FView->model())
    return cells;
  const QAbstractItemModel* model = FView->model();
  // A std::function, because the lambda has to call itself by name.
  const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
      const QModelIndex key = model->index(row, 0, parent);
      if (Keys)
        cells.append(key);
      if (Values && model->columnCount(parent) > 1)
        cells.append(model->index(row, 1, parent));
      // Children hang on the key in column 0, so the walk goes down through it even when keys are
      // not wanted.
      walk(key);
    }
  };
  walk(QModelIndex());
  return cells;
}

bool TItemViewSearchTree::FindText(const QString& Text, bool IsSearchNext, bool IncludeCurrentFindPos, bool FindKey,
                                   bool FindValue, bool MatchCase, bool HighlightAll)
{
  const QList<QModelIndex> cells = Cells(FindKey, FindValue);
  const int count = int(cells.size());
  if (count == 0 || Text.isEmpty())
    return false;
  const Qt::CaseSensitivity sensitivity = MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // Also -1 when the current cell is of a kind not searched, such as a value cell in a search of
  // keys only.
  const int current = int(cells.indexOf(QModelIndex(FView->currentIndex())));
  // Without a current cell the search starts at the first (or, backwards, the last) one.
  const int origin = current >= 0 ? current : (IsSearchNext ? count - 1 : 0);
  const bool includeOrigin = current >= 0 && IncludeCurrentFindPos;
  // Running up to count brings the search back to the origin last, so a sole match in the current
  // cell is still found without IncludeCurrentFindPos.
  for (int step = includeOrigin ? 0 : 1; step <= count; ++step) {
    const int at = IsSearchNext ? (origin + step) % count : (origin - step % count + count) % count;
    const QString value = cells[at].data().toString();
    const qsizetype position = value.indexOf(Text, 0, sensitivity);
    if (position < 0)
      continue;
    FView->setCurrentIndex(cells[at]);
    FView->scrollTo(cells[at]);
    // Keeps the spelling of the cell, not of the search: looking for "foo" in "My Food" stores
    // "Foo".
    FHighlightedText = value.mid(position, Text.size());
    FHighlightAll = HighlightAll;
    FView->viewport()->update();
    return true;
  }
  // A failed search leaves the current cell and the earlier highlight untouched; EndFind clears
  // the highlight.
  return false;
}

void TItemViewSearchTree::ReplaceText(const QString& Text, const QString& NewText, bool ReplaceKey, bool ReplaceValue,
                                      bool MatchCase, bool ReplaceAll, STTreeViewReplaceResultInfo& Info)
{
  Info = {};
  if (!FView || !FView->model() || Text.isEmpty())
    return;
  QAbstractItemModel* model = FView->model();
  const Qt::CaseSensitivity sensitivity = MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const auto replaceIn = [&](const QModelIndex& cell, bool all) {
    const QString old = cell.data().toString();
    const int matched = all ? int(old.count(Text, sensitivity)) : (old.contains(Text, sensitivity) ? 1 : 0);
    Info.MatchedCount += matched;
    // A matching cell that may not be edited, or whose setData is refused below, counts in
    // MatchedCount but not in ReplacedCount, so the two can differ.
    if (matched == 0 || !(cell.flags() & Qt::ItemIsEditable))
      return false;
    QString changed = old;
    if (all)
      changed.replace(Text, NewText, sensitivity);
    else
      changed.replace(changed.indexOf(Text, 0, sensitivity), Text.size(), NewText);
    if (!model->setData(cell, changed))
      return false;
    Info.ReplacedCount += matched;
    // Recorded only after the model took the change. The persistent index follows the cell if rows
    // move before ReplaceDone, and the records pile up until that call, so each replace-all needs
    // its own.
    if (ReplaceAll)
      FPendingReplaces.append({QPersistentModelIndex(cell), old});
    return true;
  };
  if (ReplaceAll) {
    for (const QModelIndex& cell : Cells(ReplaceKey, ReplaceValue))
      replaceIn(cell, true);
    return;
  }
  // A single replace changes only the first occurrence in the current cell and does not search for
  // another; if that cell is of a kind not asked for, Info stays at zero.
  const QModelIndex current = FView->currentIndex();
  if (Cells(ReplaceKey, ReplaceValue).contains(current))
    replaceIn(current, false);
}

void TItemViewSearchTree::ReplaceDone(bool CancelReplace)
{
  if (CancelReplace && FView && FView->model())
    for (auto replaced = FPendingReplaces.crbegin(); replaced != FPendingReplaces.crend(); ++replaced)
      if (replaced->Cell.isValid())
        FView->model()->setData(replaced->Cell, replaced->OldText);
  FPendingReplaces.clear();
}

void TItemViewSearchTree::RefreshFindHighlight(bool HighlightAll)
{
  FHighlightAll = HighlightAll;
  if (FView)
    FView->viewport()->update();
}

void TItemViewSearchTree::EndFind()
{
  FHighlightedText.clear();
  FHighlightAll = false;
  if (FView)
    FView->viewport()->update();
}

void TItemViewSearchTree::FocusTreeView()
{
  if (FView && FView->isEnabled() && FView->isVisible())
    FView->setFocus();
}

bool TItemViewSearchTree::ReadOnly() const
{
  // A missing view counts as read-only, so nobody is offered a replace without a target.
  return !FView || FView->editTriggers() == QAbstractItemView::NoEditTriggers;
}
