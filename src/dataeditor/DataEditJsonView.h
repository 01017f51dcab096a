// The data editor's JSON view: every record of the rows shown as JSON text under its number
// ("// 1", the record, a blank line, "// 2", ...; "// No Document" for none), read-only. The
// record whose text holds the caret is the current one, and going to a record puts the caret at
// its document. The controller owns the text box, where each record's block ends and whether the
// text still matches the records; the frame gives it the rows and the current record through
// TDataEditJsonViewHost and hears RecordPicked when the caret moves into another record's block.
// A saved document changes only its own block (or adds one at the end), so the text keeps its
// place. Main thread only.
#pragma once

#include <QList>
#include <QObject>

class QPlainTextEdit;
class QStackedWidget;
class TCCDataset;

class TDataEditJsonViewHost {
public:
  virtual ~TDataEditJsonViewHost() = default;
  // The rows shown, or nil.
  virtual TCCDataset* JsonViewDataset() const = 0;
  // The current record (0-based), -1 without one.
  virtual int JsonViewCurrentRow() const = 0;
};

class TDataEditJsonView : public QObject {
  Q_OBJECT
public:
  // The text box is made in views when first asked for: most frames never show it.
  TDataEditJsonView(TDataEditJsonViewHost& host, QStackedWidget* views);

  QPlainTextEdit* Memo();
  // Where each record's block ends in the text, in record order.
  const QList<int>& DocumentEnds() const { return FDocumentEnds; }
  // The records changed: the text is written anew at the next Refresh.
  void MarkForRefresh() { FNeedsRefresh = true; }
  bool NeedsRefresh() const { return FNeedsRefresh; }
  // While the caret is being put at the current record (its move is not the user's).
  bool PlacingCaret() const { return FPlacingCaret; }
  // Writes the text anew when it no longer matches the records and puts the caret at the current
  // record's document; with updateFirstVisibleLine the text scrolls to it, else it keeps its place.
  void Refresh(bool updateFirstVisibleLine);
  // The record (0-based) was added at the end or changed: only its block is written, the blocks
  // after it moved by the change in length, and its document gets the caret. The text keeps its
  // place (an added record's is scrolled to when it lies outside).
  void AppendDocument(int row);
  void ReplaceDocument(int row);

signals:
  // The caret went into the block of another record (0-based).
  void RecordPicked(int row);

private:
  void CaretMoved();
  // The record's block as the text holds it, read from the rows shown.
  QString DocumentBlock(int row) const;

  TDataEditJsonViewHost& FHost;
  QStackedWidget* FViews;
  QPlainTextEdit* FMemo = nullptr;
  QList<int> FDocumentEnds;
  bool FPlacingCaret = false;
  bool FNeedsRefresh = true;
};
