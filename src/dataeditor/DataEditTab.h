// The tab that shows the rows of a table or view in a data edit frame: it opens a table view form
// service on the object, fetches on a worker under the fetching overlay (whose Stop ends the
// query), pages through the service, and saves the frame's cached changes through it. The
// caption reads like "orders @main (Sales) - Table", with the share of a running save before it
// ("33% -- ") and "* " while changes wait to be applied.
#pragma once

#include "forms/DataDockableBaseForm.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>

class TDataEditFrame;

class TDataEditTab : public TDataDockableBaseForm {
  Q_OBJECT
public:
  explicit TDataEditTab(QWidget* owner = nullptr);
  ~TDataEditTab() override;

  TDataEditFrame* Frame() const { return FFrame; }
  // The status line: the last save's statement or the database's message.
  QLabel* StatusLine() const { return FStatus; }

  // Opens the rows of the table or view object under the title; the fetch runs on a worker. The
  // object's wrapper becomes the tab's context object.
  void OpenObjectData(TDeverirHandle object, const QString& title);
  // Fetches the rows again, the page and page size kept.
  void RefreshData();
  // Whether the last fetch has ended (with rows or an error).
  bool Fetched() const { return FFetched; }
  QString FetchError() const { return FFetchError; }
  // Profiles the rows' table: the frame shows each column's diagram above it and the current
  // column's statistics in its "Column Statistics" page, which starts it. A new fetch stops it
  // and a later choice of that page profiles the new rows. False, with the reason in the status
  // line, when profiling cannot start.
  bool StartDataProfiling();

signals:
  // A fetch has ended; error is empty when it brought rows.
  void FetchEnded(const QString& error);

protected:
  bool CloseQuery() override;

private:
  // Runs the work on a worker under the overlay, then (with fetch) fetches the rows anew, and
  // shows the service's dataset.
  void StartFetch(std::function<void()> work, bool fetch);
  void TakeDataset(TDeverirHandle dataset);
  // After the frame's controls came back: the history and the caption follow what was read.
  void FetchDone();
  void PageMoved(const std::function<void()>& move, bool success);
  void UpdateSaveCaption();
  // Asks the form service, from a worker, to stop the read under way.
  void SendStop();
  // Where the column widths of this table are kept.
  QString ColumnsKey() const;

  TDataEditFrame* FFrame;
  QLabel* FStatus;
  QString FTitle;
  TDeverirHandle FHolder = 0;
  bool FFetched = false;
  static constexpr int StopRepeatMs = 250;
  // Rows per statement of Copy As's batch insert.
  static constexpr int64_t InsertBatchSize = 1000;
  QTimer FStopRepeat;
  QString FFetchError;
};
