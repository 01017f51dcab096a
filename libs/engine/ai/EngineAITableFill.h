// Filling a table view's records with the AI: the request map the Ask-AI page writes into the
// action (the dataset, the fields to fill and to draw on, which records or how many new ones),
// the requests sent in batches, and the answers' records checked against the request and the
// columns' types before anything is shown.
//
// What comes back is outside input: its records are read as JSON values and kept as values of
// their columns, never spliced into a statement. A batch whose answer has no JSON code block,
// another number of records, other records or fields, a value its column cannot hold or a value
// longer than MaxFillValueLength fails the whole fill with the reason, and nothing is kept.
//
// The result is two datasets: the records as they are on the page (none when new records are
// generated), and the suggested records as pending added rows of a table of their own, the
// first column a check ("Selected", set) the user may clear, the second the record's number on
// the page (or the new record's ordinal), then the page's columns with the suggested values in
// the fields filled. Nothing is written into the table view: the program puts the records the
// user keeps into the view's cached edits.
#pragma once

#include "query/EngineDatasets.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Engine {

class TDatasetItem;

// The request map's contents.
struct TTableFillRequest {
  TDeverirHandle Dataset = 0;
  QStringList TargetFields;
  QStringList SourceFields;
  QString Records;
  bool Insert = false;
};

// The request map's keys as they are set; false with the reason when it is no map or names no
// dataset.
bool TableFillRequestOf(TDeverirHandle map, TTableFillRequest& request, QString& problem);

// The records (page rows from 0, ascending, each once) a records text names on a page of
// rowCount rows: every row for an empty text, else numbers and ranges "A-B" from 1.
bool TableFillRows(const QString& records, int32_t rowCount, QList<int32_t>& rows, QString& problem);

inline constexpr int32_t TableFillBatchRecords = 50;
inline constexpr qsizetype MaxFillValueLength = 65536;

// One batch's records sent, and the records its answer must hold: the page rows to fill, or the
// number of new records (rows empty).
struct TTableFillBatch {
  QList<int32_t> Rows;
  int32_t NewRecords = 0;
};

// A checked record of an answer: its page row (-1 for a new record) and its values, one for each
// field filled, in the request's order.
struct TTableFillRecord {
  int32_t Row = -1;
  QVariantList Values;
};

// The columns of the dataset the fields name; false with the reason when a field is not one of
// its columns (names compared exactly) or holds binary data.
bool TableFillColumns(const QList<TDatasetColumn>& columns, const QStringList& fields, QList<int32_t>& indexes,
                      QString& problem);

// The page's records a fill reads, read at once (rows not read yet are read first), by their
// page row.
class TTableFillPage {
public:
  TTableFillPage(const TDatasetItem& dataset, const QList<int32_t>& rows);
  const QList<TDatasetColumn>& Columns() const { return FRecords.Columns(); }
  const QList<int32_t>& Rows() const { return FRows; }
  // Null for a row or column the page does not hold.
  QVariant Value(int32_t column, int32_t row) const;
  const TDataset& Records() const { return FRecords; }

private:
  QList<int32_t> FRows;
  TDataset FRecords;
  QHash<int32_t, int32_t> FIndex;
};

// The user's turn for a batch: the fields to fill with their kinds, and the records' reference
// values as JSON (for new records, the page's records read, as samples).
inline constexpr int32_t SampleRecords = 20;
QString TableFillPrompt(const TTableFillPage& page, const QList<int32_t>& targets, const QList<int32_t>& sources,
                        const TTableFillBatch& batch);
// The system turn's instructions on the answer's form.
QString TableFillAnswerForm(bool insert);

// The answer's records, checked; false with the reason.
bool ParseTableFillAnswer(const QString& answer, const QList<TDatasetColumn>& columns, const QStringList& fields,
                          const QList<int32_t>& targets, const TTableFillBatch& batch, QList<TTableFillRecord>& records,
                          QString& problem);

// The two datasets of a fill's result as items of the handle table: the page's records (none
// for new records), and the suggested records as pending added rows. Empty with the reason
// when the result table cannot be made.
struct TTableFillDatasets {
  TDeverirHandle Source = 0;
  TDeverirHandle Result = 0;
};
TTableFillDatasets MakeTableFillDatasets(const TTableFillPage& page, const QList<int32_t>& targets,
                                         const QList<TTableFillRecord>& records, bool insert, QString& problem);
// Takes the items out of the handle table (their table goes with the last reference).
void FreeTableFillDatasets(const TTableFillDatasets& datasets);

// A fill in batches. ask sends one user turn and answers the reply or the reason (cancelled: the
// run ends without anything); progressed hears the records done and the total after each batch.
struct TTableFillOutcome {
  TTableFillDatasets Datasets;
  QString Problem;
  bool Cancelled = false;
  QString Request; // the first batch's request, as the session shows it
  QString Answer;  // the answers, one after the other
};
struct TTableFillAsk {
  QString Text;
  QString Problem;
  bool Cancelled = false;
};
TTableFillOutcome RunTableFill(const TTableFillRequest& request, const QString& instruction,
                               const std::function<TTableFillAsk(const QString& turn)>& ask,
                               const std::function<void(int64_t done, int64_t total)>& progressed);

} // namespace Engine
