// The run panel of "Fill with AI": it runs the fill at once, shows a turning title and, in the
// popover's loading bar, the records done and the time left while the core library fills them
// in batches ("TableViewAIFillProgressed"), the error with Retry, and then the records the AI
// suggests beside the page's records in two grids that follow each other (record, column,
// scroll position, zoom). The suggested grid's first column is a check: the user keeps the
// records to take over, and "Fill" hands them to the host, which writes them into its grid's
// cached edits (ApplyAIQueryTableFill), where they are saved or cancelled like any edit.
#pragma once

#include "ai/AIAssistantQueryDesign_TableView.h"
#include "ai/AIAssistantQueryResultPanel.h"

#include <QTimer>

#include <atomic>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TCCDataset;
class TDataEditFrame;
class TDeverirGrid;

class TAIAssistantQueryPanel_TableView : public TAIAssistantQueryResultPanel {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TAIAssistantQueryPanel_TableView)
public:
  explicit TAIAssistantQueryPanel_TableView(QWidget* parent = nullptr);
  ~TAIAssistantQueryPanel_TableView() override;

  QWidget* plResultCompare;
  QLabel* laResultCompareLeft;
  QLabel* laResultCompareLeftValue;
  QWidget* plResultCompareLeft;
  QLabel* laResultCompareRight;
  QLabel* laResultCompareRightValue;
  QWidget* plResultCompareRight;
  QLabel* laResultBottomMessage;
  QPushButton* btResultBottomApply;

  TDataEditFrame* SourceFrame() const { return FSourceDataEditFrame; }
  TDataEditFrame* ResultFrame() const { return FResultDataEditFrame; }
  // The suggested grid's menu: Copy, Select All and Unselect All (the source grid's: Copy).
  QMenu* ResultMenu() const { return FResultMenu; }
  // Whether the record of the suggested grid is checked to be taken over.
  bool IsRecordSelected(int64_t row) const;
  void SetRecordSelected(int64_t row, bool selected);
  int64_t CountSelectedRecords() const;
  // Whether the suggestions are new records.
  bool IsInsert() const;

  void PrepareShow() override;
  void SetDefaultFocus() override;

  // A second of the run: the turning title, the counts and the time left.
  void ProgressTimer();

  void OnTableViewAIFillProgressed(void* observer, const QString& notificationName, TDeverirHandle subject,
                                   void* ccUserInfo, void* uiUserInfo);

protected:
  void StateChangedEvent() override;
  void UserInfoChanged() override;
  void ShowLoadingLayout() override;
  void LayoutResult() override;
  bool GetCanSave() const override { return QueryDesign() != nullptr; }
  bool GetCanEdit() const override { return !QueryDesign() && !IsHistory(); }
  bool GetCanGoBack() const override { return QueryDesign() || IsHistory(); }
  // The popover gives its controls back their states of before the run: the result's own are
  // laid out again.
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateResultViews();
  void LayoutResultCompare();
  TDataEditFrame* CreateResultDataEditFrame(QWidget* panel, bool withSelectionItems);
  void BindResultDataset(TDataEditFrame* frame, TDeverirHandle dataset);
  void UpdateSelectedCount(bool allSelected, int64_t count);
  void SetAllSelection(bool selected);
  void SyncGrids(TDataEditFrame* from, TDataEditFrame* to);
  void SyncZoom(TDataEditFrame* from, TDataEditFrame* to);
  void UpdateRecordMessage();

  TDataEditFrame* FSourceDataEditFrame = nullptr;
  TDataEditFrame* FResultDataEditFrame = nullptr;
  QMenu* FResultMenu = nullptr;
  // The loading page's clock, a second a tick ("tiProgress").
  QTimer* FProgressTimer = nullptr;
  TAIAssistantQueryUserInfo_TableView* FUserInfo_TableView = nullptr;
  // Written on the core library's thread, read by the timer.
  std::atomic<int64_t> FProgressedCount{0};
  std::atomic<int64_t> FTotalCount{0};
  int32_t FProgressTicks = 0;
  int32_t FTotalElapsedSeconds = 0;
  int32_t FLastProgressedCount = 0;
  int32_t FLastBatchElapsedSeconds = 0;
  double FAvgTimePerItem = 0;
  bool FSyncingGrids = false;
  bool FObservingProgress = false;
};

// The progress line of a fill: " (20/100) - 16s remaining" once more than three seconds have
// passed and a total is known; what is left is counted from the seconds per record at the last
// change of the count, less the seconds since.
QString TableFillProgressMessage(int64_t progressed, int64_t total, int32_t elapsedSeconds, int32_t sinceBatchSeconds,
                                 double secondsPerRecord);
// The turning title for the run's tick (from 1); ticks past 24 start again at 4.
QString TableFillProgressTitle(int32_t& ticks);

// Writes the records checked in the panel's suggested grid into the host's dataset as cached
// edits: new records appended, or the filled fields of the page's records changed. Empty on
// success, else the first refusal (the edits made before it stay pending, to keep or cancel).
QString ApplyAIQueryTableFill(const TAIAssistantQueryPanel_TableView& panel, TCCDataset& target);
