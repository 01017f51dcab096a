/*
 * Shows the records of a dataset as one read-only text of JSON documents and ties the caret to the
 * current record. A full refresh builds the text and fills FDocumentEnds, the end position of each
 * document in row order; appending or replacing one document then edits just that part and keeps
 * the positions in step. Caret moves are looked up in the same list and reported through
 * RecordPicked. FPlacingCaret is set while the code itself changes the text or caret, so that
 * those moves are not taken for the user's.
 */
#include "dataeditor/DataEditJsonView.h"

#include "dataeditor/DataEditRules.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"

#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextCursor>

#include <utility>

TDataEditJsonView::TDataEditJsonView(TDataEditJsonViewHost& host, QStackedWidget* views)
    : QObject(views), FHost(host), FViews(views)
{
}

QPlainTextEdit* TDataEditJsonView::Memo()
{
  if (FMemo)
    return FMemo;
  FMemo = new QPlainTextEdit(FViews);
  FMemo->setObjectName(QStringLiteral("JsonViewMemo"));
  // Must come before the interaction flags are set: setReadOnly puts its own flags in place and
  // would drop selection by keyboard.
  FMemo->setReadOnly(true);
  FMemo->setFrameShape(QFrame::NoFrame);
  FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Read-only, the text still takes the keys that move the caret, and with it the record.
  FMemo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  connect(FMemo, &QPlainTextEdit::cursorPositionChanged, this, &TDataEditJsonView::CaretMoved);
  FViews->addWidget(FMemo);
  return FMemo;
}

QString TDataEditJsonView::DocumentBlock(int row) const
{
  return JsonViewBlock(row, CCDeverir->obtainJsonStringFromDatasetRow(FHost.JsonViewDataset()->CCHandle(), row));
}

void TDataEditJsonView::Refresh(bool updateFirstVisibleLine)
{
  TCCDataset* dataset = FHost.JsonViewDataset();
  if (!dataset || !FMemo)
    return;
  const QScopedValueRollback placing(FPlacingCaret, true);
  const int firstLine = FMemo->verticalScrollBar()->value();
  // The mark is cleared as it is read, so later calls keep the text and just place the caret until
  // it is set again.
  if (std::exchange(FNeedsRefresh, false)) {
    QStringList documents;
    for (int64_t row = 0; row < dataset->RecordCount(); ++row)
      documents << CCDeverir->obtainJsonStringFromDatasetRow(dataset->CCHandle(), int32_t(row));
    FDocumentEnds.clear();
    FMemo->setPlainText(JsonViewText(documents, &FDocumentEnds));
  }
  QTextCursor caret(FMemo->document());
  const int start = JsonViewDocumentStart(FDocumentEnds, FHost.JsonViewCurrentRow() + 1);
  // With no start for the current record, the caret goes to the end of the text; characterCount
  // also counts the closing paragraph separator, hence the minus one.
  caret.setPosition(start >= 0 ? start : FMemo->document()->characterCount() - 1);
  FMemo->setTextCursor(caret);
  if (updateFirstVisibleLine)
    FMemo->centerCursor();
  else
    FMemo->verticalScrollBar()->setValue(firstLine);
}

void TDataEditJsonView::AppendDocument(int row)
{
  // Only the row right after the last known document fits here; with a refresh due, the rebuild
  // will read the new row anyway.
  if (!FMemo || FNeedsRefresh || !FHost.JsonViewDataset() || row != FDocumentEnds.size())
    return;
  const QScopedValueRollback placing(FPlacingCaret, true);
  const QString block = DocumentBlock(row);
  if (FDocumentEnds.isEmpty()) {
    // The text said there was no document: the new one is all of it.
    FMemo->setPlainText(block);
  } else {
    QTextCursor end(FMemo->document());
    end.movePosition(QTextCursor::End);
    end.insertText(block);
  }
  FDocumentEnds.append(int(FMemo->document()->characterCount() - 1));
  QTextCursor caret(FMemo->document());
  caret.setPosition(JsonViewDocumentStart(FDocumentEnds, row + 1));
  FMemo->setTextCursor(caret);
  FMemo->ensureCursorVisible();
}

void TDataEditJsonView::ReplaceDocument(int row)
{
  if (!FMemo || FNeedsRefresh || !FHost.JsonViewDataset() || row < 0 || row >= FDocumentEnds.size())
    return;
  const QScopedValueRollback placing(FPlacingCaret, true);
  const int start = row == 0 ? 0 : FDocumentEnds.at(row - 1);
  const QString block = DocumentBlock(row);
  const int firstLine = FMemo->verticalScrollBar()->value();
  QTextCursor range(FMemo->document());
  range.setPosition(start);
  range.setPosition(FDocumentEnds.at(row), QTextCursor::KeepAnchor);
  range.insertText(block);
  // The row's own end moves too: with ends 10, 25, 40, an 18-character block for row 1 gives 10 +
  // 18 - 25 = 3, so the ends become 10, 28, 43.
  const int shift = start + int(block.size()) - FDocumentEnds.at(row);
  for (qsizetype later = row; later < FDocumentEnds.size(); ++later)
    FDocumentEnds[later] += shift;
  QTextCursor caret(FMemo->document());
  caret.setPosition(JsonViewDocumentStart(FDocumentEnds, row + 1));
  FMemo->setTextCursor(caret);
  FMemo->verticalScrollBar()->setValue(firstLine);
}

void TDataEditJsonView::CaretMoved()
{
  if (FPlacingCaret || !FHost.JsonViewDataset() || FDocumentEnds.isEmpty())
    return;
  const int record = JsonViewRecordAt(FDocumentEnds, FMemo->textCursor().position());
  // Records count from 1 in the text helpers, rows from 0. Moves within the current document emit
  // nothing, and the guard stops caret moves made by the signal's receivers from emitting again.
  if (record - 1 != FHost.JsonViewCurrentRow()) {
    const QScopedValueRollback placing(FPlacingCaret, true);
    emit RecordPicked(record - 1);
  }
}
