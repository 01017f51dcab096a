/*
 * Shows the rows of one object in a tab. OpenObjectData makes a form service for the object, and
 * that call, RefreshData and PageMoved all read rows through StartFetch. Its worker runs the
 * engine calls and hands the resulting dataset to TakeDataset on the main thread; FetchDone then
 * ends the round and emits FetchEnded. FFetched is false in between, which lets a stop be sent and
 * keeps profiling from starting.
 */
#include "dataeditor/DataEditTab.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/DataEditMenus.h"
#include "dataeditor/DataEditRules.h"
#include "dataeditor/SideEditorPane.h"
#include "dataset/CCDataset.h"
#include "grid/DeverirGrid.h"
#include "engine/CCDeverir.h"
#include "engine/LibQDrawing.h"
#include "model/CMBase.h"
#include "model/CMTableViewForm.h"

#include <QVBoxLayout>

namespace {

// The statement history of the form service's table view form.
TDeverirHandle HistoryItemsOf(TDeverirHandle formService)
{
  // The list's handle is read inside a read access; without a form service the form gets the
  // handle 0.
  TCMTableViewForm form;
  form.setCCHandle(formService ? CCDeverir->obtainFormServiceCMFormRef(formService) : 0);
  form.beginReadAccess();
  const TDeverirHandle history = form.GetHistoryItems();
  form.endAccess();
  return history;
}

} // namespace

TDataEditTab::TDataEditTab(QWidget* owner) : TDataDockableBaseForm(owner)
{
  setObjectName(QStringLiteral("DataEditTab"));
  SetFormType(FormTypeTableView);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FFrame = new TDataEditFrame(this);
  FFrame->SetParentFormID(FormID());
  FFrame->CreatePageControls = true;
  FFrame->CreatePageUseLimitControls = true;
  FFrame->CreateViewControls = true;
  layout->addWidget(FFrame, 1);
  InstallDataEditMenus(*FFrame);
  FStatus = new QLabel(this);
  FStatus->setObjectName(QStringLiteral("StatusLine"));
  FStatus->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(FStatus);

  FFrame->OnActionPostAll = [this] { CCDeverir->postAllTableViewForm(FCSFormHandle, false); };
  FFrame->OnActionUpdateCaption = [this](TCCDataset*, const QString& caption) {
    FStatusCap = caption;
    RefreshCaption();
  };
  FFrame->OnActionUpdateStatusBar = [this](TCCDataset*, const QString& message, bool isError) {
    FStatus->setText(message);
    FStatus->setProperty("isError", isError);
  };
  FFrame->OnNavigatorRefresh = [this] {
    // Set before the save starts, so that its end cannot be missed. A save that reports no
    // success, such as one the user cancelled, leads to no refresh.
    FFrame->SetAfterDone([this](bool success, bool) {
      if (success)
        RefreshData();
    });
    FFrame->SaveDataset(false, true);
  };
  // A server drops a cancel that reaches it before the statement has started, so the stop is
  // sent again until the fetch has ended; each goes out from a worker, since MySQL/MariaDB's
  // opens a connection of its own.
  FStopRepeat.setInterval(StopRepeatMs);
  connect(&FStopRepeat, &QTimer::timeout, this, &TDataEditTab::SendStop);
  FFrame->OnNavigatorStop = [this] {
    if (FFetched)
      return;
    FFrame->ShowFetchingOverlay(TDataEditFrame::otStopping, nullptr);
    // The first stop goes out at once and the timer sends the later ones. The running timer also
    // tells TakeDataset that the user asked for the stop.
    SendStop();
    FStopRepeat.start();
  };
  connect(FFrame->SidePane(), &TSideEditorPane::AssistantEditorChanged, this, [this](int kind) {
    if (kind == aetColumnStat && !FFrame->CSDataProfiling())
      StartDataProfiling();
  });
  // Copy As's statements come from the form service: SQL for a table, mongosh for a collection.
  TDeverirGrid* grid = FFrame->NGrid();
  // Looked up at each call, since a fetch replaces the dataset; 0 stands for none shown.
  const auto shown = [this] {
    const TCCDataset* dataset = FFrame->CCDatasetForDisplay();
    return dataset ? dataset->CCHandle() : TDeverirHandle(0);
  };
  grid->OnObtainInsertStatement = [this, shown](int row) {
    return CCDeverir->obtainInsertStatementAtIndex(shown(), FCSFormHandle, row);
  };
  grid->OnObtainUpdateStatement = [this, shown](int row) {
    return CCDeverir->obtainUpdateStatementAtIndex(shown(), FCSFormHandle, row);
  };
  grid->OnObtainInsertBatchStatement = [this, shown](const QList<int>& rows) {
    return CCDeverir->obtainInsertStatementInBatch(shown(), FCSFormHandle, QList<int32_t>(rows.begin(), rows.end()),
                                                   InsertBatchSize);
  };
  // Also a dataset the frame stacks or reads anew (a collection's levels) keeps the caption true.
  connect(FFrame, &TDataEditFrame::DatasetModifiedChanged, this, &TDataEditTab::UpdateSaveCaption);
  // The paging call is not made here: PageMoved passes it on to run on the fetch's worker.
  ConnectTableViewPaging(FFrame, FCSFormHandle,
                         [this](const std::function<void()>& call, bool success) { PageMoved(call, success); });
  FFrame->DrawPageRecordViewControls();
}

TDataEditTab::~TDataEditTab()
{
  FFrame->FinalizeDataProfilingControls();
  // The widths are saved while the frame still has the dataset whose columns they belong to.
  FFrame->SaveColumns(ColumnsKey());
  FFrame->SetCCDataset(nullptr);
}

// Objects with the same title share one set of widths. The title is escaped to stay a single key:
// a\b ends the path as a%5Cb.
QString TDataEditTab::ColumnsKey() const
{
  return ProductKey + QStringLiteral("\\DataEditor\\") + ColumnSettingsKey(FTitle);
}

void TDataEditTab::OpenObjectData(TDeverirHandle handle, const QString& title)
{
  SetContextObject(handle ? ObtainCMBase(handle, true) : nullptr);
  FFrame->SetCMBase(ContextObject());
  FTitle = title;
  FTitleCap = title;
  RefreshCaption();
  FHolder = handle ? TCCDeverir::getHolder(handle) : 0;
  CreateFormService(FHolder);
  // The frame's limit is read before the worker starts, which then needs nothing from the widgets.
  const bool useLimit = FFrame->UseLimit();
  const int rows = FFrame->Limit();
  const TDeverirHandle form = FCSFormHandle;
  // The form is prepared first, then gets its limit, and only then is fetched by StartFetch, which
  // the true asks for.
  StartFetch(
    [form, handle, useLimit, rows] {
      CCDeverir->prepareTableViewForm(form, handle);
      CCDeverir->updateUseLimitTableViewForm(form, useLimit, rows);
    },
    true);
}

void TDataEditTab::RefreshData()
{
  // With false no fetchTableViewForm follows the refresh, so only a missing dataset handle counts
  // as failure.
  const TDeverirHandle form = FCSFormHandle;
  StartFetch([form] { CCDeverir->refreshTableViewForm(form); }, false);
}

void TDataEditTab::StartFetch(std::function<void()> work, bool fetch)
{
  FFetched = false;
  FFrame->ShowFetchingOverlay(TDataEditFrame::otFetching, nullptr);
  const uint32_t formID = FormID();
  const TDeverirHandle form = FCSFormHandle;
  // The rows read are shown from the worker's step on the main thread; the frame brings its
  // controls back, on the record the grid stood on, once they show.
  FFrame->QueryThreadForDataset(
    [this, formID, form, work, fetch] {
      work();
      const bool fetched = !fetch || CCDeverir->fetchTableViewForm(form, false);
      const TDeverirHandle dataset = fetched ? CCDeverir->obtainTableViewFormDataset(form) : 0;
      DeverirThreadCenter->Synchronize([this, formID, dataset] {
        // The worker's step holds a bare this, so the form's identity is checked before the tab is
        // touched; if the tab is gone, the dataset is not taken.
        if (IsFormIDAlive(formID))
          TakeDataset(dataset);
      });
    },
    nullptr, [this](bool) { FetchDone(); });
}

void TDataEditTab::SendStop()
{
  if (const TDeverirHandle form = FCSFormHandle)
    DeverirThreadCenter->StartThread([form] { CCDeverir->stopTableViewForm(form); });
}

void TDataEditTab::TakeDataset(TDeverirHandle handle)
{
  // Read before the timer is stopped, as it is inactive afterwards. When no dataset came, this
  // tells a cancelled query from a failed one; rows that arrive despite a stop are shown as usual.
  const bool stopped = FStopRepeat.isActive();
  FStopRepeat.stop();
  FFrame->HideFetchingOverlay();
  // The fetch stopped the profiling of the rows shown before.
  if (FFrame->CSDataProfiling()) {
    FFrame->FinalizeDataProfilingControls();
    CCDeverir->exitDataProfilingTableViewForm(FCSFormHandle);
  }
  FFetchError = handle    ? QString()
                : stopped ? QStringLiteral("The query was cancelled.")
                          : QStringLiteral("The rows of %1 could not be read.").arg(FTitle);
  if (handle) {
    // The widths the user gave the columns outlive the rows they showed.
    FFrame->SaveColumns(ColumnsKey());
    auto dataset = std::make_unique<TCCDataset>(*CCDeverir);
    dataset->SetCCHandle(handle);
    // The form service stands in as holder when the object has none.
    dataset->SetCMHolder(FHolder ? FHolder : FCSFormHandle);
    dataset->Open();
    FFrame->SetCCDataset(std::move(dataset));
    // The widths go onto the new dataset's columns, so this follows SetCCDataset.
    FFrame->RestoreColumns(ColumnsKey());
    // The local pointer is empty after the move, so the dataset is reached through the frame. An
    // empty reason also clears an earlier message.
    FStatus->setText(FFrame->CCDatasetForDisplay()->ReadOnlyReason());
    FFrame->SidePane()->SetTabShown(aetColumnStat, true);
  } else {
    // SetCCDataset is not called here, so the frame keeps the dataset it had.
    FStatus->setText(FFetchError);
  }
}

void TDataEditTab::FetchDone()
{
  FFetched = true;
  FFrame->SetHistory(HistoryItemsOf(FCSFormHandle));
  FStatusCap.clear();
  UpdateSaveCaption();
  // TakeDataset has set the error; it is empty when rows came.
  emit FetchEnded(FFetchError);
}

bool TDataEditTab::StartDataProfiling()
{
  if (LibQDrawingLoadState() != lsLoaded) {
    FStatus->setText(QStringLiteral("Data profiling is not available: the drawing library %1 cannot be used.")
                       .arg(QStringLiteral("libqdrawing.so")));
    return false;
  }
  // The order of the tests counts: the engine is asked to start only once the fetch has ended and
  // a dataset is shown.
  if (!FFetched || !FFrame->CCDatasetForDisplay() || !CCDeverir->startDataProfilingTableViewForm(FCSFormHandle)) {
    FStatus->setText(QStringLiteral("Data profiling could not start: no rows are shown."));
    return false;
  }
  // The profiling object's diagrams exist from its start and follow its columns as they end.
  FFrame->FinalizeDataProfilingControls();
  FFrame->SetupDataProfilingControls(CCDeverir->obtainCSDataProfiling(FCSFormHandle));
  FFrame->UpdateDataProfilingDiagrams();
  FFrame->ShowDataStatForCurrentColumn();
  return true;
}

void TDataEditTab::PageMoved(const std::function<void()>& move, bool success)
{
  if (!success || !FCSFormHandle)
    return;
  StartFetch(move, false);
}

void TDataEditTab::UpdateSaveCaption()
{
  // Runs on each DatasetModifiedChanged and at the end of a fetch, so FCanClose follows the cached
  // changes; no dataset counts as nothing pending.
  const TCCDataset* dataset = FFrame->CCDatasetForDisplay();
  FCanClose = !dataset || !dataset->CachedUpdateContentChanged();
  RefreshCaption();
}

bool TDataEditTab::CloseQuery()
{
  const TCCDataset* dataset = FFrame->CCDatasetForDisplay();
  // Without pending changes the base class alone decides.
  if (!dataset || !dataset->CachedUpdateContentChanged())
    return TDataDockableBaseForm::CloseQuery();
  bool saved = false;
  FFrame->SetAfterDone([&saved](bool success, bool) { saved = success; });
  FFrame->SaveDataset(false, true);
  return saved && TDataDockableBaseForm::CloseQuery();
}
