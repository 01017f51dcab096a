// The rules of the data editor that need no widget: the texts of its questions, the numbers its
// page and row boxes take, the caption of a running save and which navigator buttons may act.
#pragma once

#include "widgets/ExEditorText.h"

#include <QString>
#include <QStringList>

#include <array>

// The buttons of the record navigator, in their order on the bar.
enum TKNavigateBtn {
  nbFirst,
  nbPrior,
  nbNext,
  nbLast,
  nbInsert,
  nbAppend,
  nbDelete,
  nbPost,
  nbCancel,
  nbRefresh,
  nbStop
};
inline constexpr int KNavigateBtnCount = 11;

// What the rows shown are, in the user's words: records, the documents of a collection, or the
// elements of an array opened from a document.
enum class TShownRowsKind { Records, Documents, Elements };

// What the navigator's buttons follow: the navigator switched on, a dataset open, the cursor at
// its first or last record, whether its rows may change, a new row being added, a record being
// edited and whether cached changes wait to be applied.
struct TNavigatorState {
  bool Enabled = true;
  bool Active = false;
  bool Bof = true;
  bool Eof = true;
  bool CanModify = false;
  bool Inserting = false;
  bool Editing = false;
  bool CachedChanges = false;
};
// Which buttons may be pressed in the state. Without an open dataset only Stop may.
std::array<bool, KNavigateBtnCount> NavigatorButtonsEnabled(const TNavigatorState& state);
// The hint of a button.
QString NavigatorDefaultHint(TKNavigateBtn button);
// The navigator's hints, in button order, over a collection's documents or over the elements of
// an array opened from one.
QStringList NavigatorCollectionHints(TShownRowsKind kind);
// Whether the button first posts the record being edited, with the cursor on `row` (from 0, -1
// for none) of `rows`. A move that cannot leave the record (back from the first, on from the
// last) leaves its edit open; without a current record, and before adding or applying, the edit
// is posted. Cancel, Delete, Refresh and Stop post nothing.
bool NavigatorPostsFirst(TKNavigateBtn button, int row, int rows);

// The number a page or rows box stands for: its digits as a number, 1 for a text that is no
// number, is empty, is zero or is beyond the range of a page number.
int DataEditBoxNumber(const QString& text);

// The question asked before cached changes are left: apply (or, with an open transaction,
// commit) them, discard (roll back) them, or stay. One record reads in the singular, any other
// count in the plural.
struct TPendingRecordsPrompt {
  QString Caption;
  QString Message;
  QString YesButton;
  QString NoButton;
};
TPendingRecordsPrompt PendingRecordsPrompt(int pendingRecords, bool commit);

// The confirmation of a deletion of count rows of the kind: the OK button's caption and the
// message. One document is named by the text of its "_id" field. The documents of a time-series
// collection on a server that deletes them only by their meta field (byMetaField) are asked about
// as such.
struct TDeleteRecordsConfirmation {
  QString Button;
  QString Message;
};
TDeleteRecordsConfirmation DeleteRecordsConfirmation(int count, TShownRowsKind kind = TShownRowsKind::Records,
                                                     const QString& documentId = QString(), bool byMetaField = false);

// The JSON view's text: each document (0-based r) as a block of a line break (none before the
// first), "// " and r + 1 on a line, the document and a line break; "// No Document" for none.
// ends, when given, gets where each block ends (the running total of the block lengths).
QString JsonViewText(const QStringList& documents, QList<int>* ends = nullptr);
// One document's block of that text (0-based row r).
QString JsonViewBlock(int row, const QString& document);
// The record (1-based) whose block holds the position: the first block ending after it, else the
// last; 0 without blocks.
int JsonViewRecordAt(const QList<int>& ends, int position);
// Where the document of the record (1-based) starts, after its number's line; -1 past the blocks.
int JsonViewDocumentStart(const QList<int>& ends, int record);

// The caption and the prompt of the question for a row number (1 to count) to go to.
struct TGoToRowPrompt {
  QString Caption;
  QString Prompt;
};
TGoToRowPrompt GoToRowPrompt(TShownRowsKind kind, int count);

// The caption of a running save: "33% -- " after one statement of three; 100 without statements.
QString PostProgressCaption(int finished, int total);

// The title of a data tab: "orders @main (Sales) - Table"; without a schema "orders (Sales) - Table".
QString DataTabTitle(const QString& object, const QString& schema, const QString& connection, const QString& kind);

// A column's name as one key of the settings store, whose keys part at "\": "\", "/" and "%"
// are written as %5C, %2F and %25, so that every name is one key and reads back as itself.
QString ColumnSettingsKey(const QString& columnName);
QString ColumnNameOfSettingsKey(const QString& key);

// Widths in the store are kept at zoom 100 % in thousandths of a point; a scale of 1.5 stands for
// 144 pixels per inch.
int ColumnWidthToMilliPt(int pixels, double scale);
int MilliPtToColumnWidth(int milliPt, double scale);

// The fraction of a second a date-time picker writes back. A collection's date-time: the digits
// after its first "." as milliseconds (one or two digits padded with zeros on the right, more kept
// as they are), three digits written; an empty text has none. A timestamp ("date time[.fraction]
// [zone]", parted by blanks): the digits after the time's ".", the column's precision, and the
// third part as its time zone.
TExEditorTimeParts CollectionDateTimeParts(const QString& text);
TExEditorTimeParts TimestampParts(const QString& text, int precision);
