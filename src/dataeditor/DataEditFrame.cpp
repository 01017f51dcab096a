// The frame's build, its dataset, the navigator's link to it, the views' zoom and the wheel.
#include "dataeditor/DataEditFrame.h"

#include "core/DeverirOptions.h"
#include "dataeditor/FetchingOverlay.h"
#include "dataset/CCDataset.h"
#include "grid/DeverirGrid.h"
#include "grid/GridRules.h"
#include "model/CONotificationCenter.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "widgets/SearchBar2.h"
#include "widgets/SearchBar2Handlers.h"
#include "widgets/SearchTargets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

DEVERIR_NOTIFICATION_TABLE(TDataEditFrame, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TDataEditFrame, OnCSDatasetPosterExecuted),
                           DEVERIR_NOTIFICATION_HANDLER(TDataEditFrame, OnCSDatasetPosterError))

TDataEditFrame::TDataEditFrame(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("DataEditFrame"));
  FLimit = DeverirOptions.NoOfRows > 0 ? DeverirOptions.NoOfRows : 1000;
  FUseLimit = DeverirOptions.LimitRecord;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FViews = new QStackedWidget(this);
  FViews->setObjectName(QStringLiteral("PanelMainClient"));
  auto* gridPanel = new QWidget(FViews);
  gridPanel->setObjectName(QStringLiteral("PanelGrid"));
  auto* gridLayout = new QVBoxLayout(gridPanel);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  FGrid = new TDeverirGrid(gridPanel);
  FGrid->setObjectName(QStringLiteral("NGrid"));
  FGrid->setFrameShape(QFrame::NoFrame);
  FGrid->SetEnableZoom(true);
  FGrid->SetRowHighlight(true);
  FGrid->SetHeaderBoldTitle(true);
  gridLayout->addWidget(FGrid);
  FViews->addWidget(gridPanel);
  layout->addWidget(FViews, 1);
  SetupSearchBar();
  layout->addWidget(FSearchBar);
  SetupBottomBar();
  layout->addWidget(FBottom);
  SetupZoom();
  FOverlay = new TFetchingOverlay(this);
  connect(FOverlay, &TFetchingOverlay::StopClicked, this, [this] {
    if (OnNavigatorStop)
      OnNavigatorStop();
  });
  connect(FGrid, &TDeverirGrid::CUAfterDatasetDone, this, &TDataEditFrame::RunAfterDone);
  connect(FGrid, &TDeverirGrid::CUDisableUI, this, &TDataEditFrame::DisableControls);
  connect(FGrid, &TDeverirGrid::CUEnableUI, this, &TDataEditFrame::EnableControls);
  FNavigator->SetDataLink(this);
}

TDataEditFrame::~TDataEditFrame()
{
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  FNavigator->SetDataLink(nullptr);
  FGrid->SetDataset(nullptr);
}

void TDataEditFrame::SetCCDataset(std::unique_ptr<TCCDataset> dataset)
{
  RemovePosterObservers();
  FGrid->SetDataset(nullptr);
  if (FDataset)
    FDataset->Close();
  FDataset = std::move(dataset);
  FGrid->SetDataset(FDataset.get());
  if (FDataset) {
    FDataset->SetDecimalSeparator(u'.');
    connect(FDataset.get(), &TCCDataset::PostAllRequested, this, &TDataEditFrame::DatasetPostAll);
    connect(FDataset.get(), &TCCDataset::ModifiedChanged, FNavigator, &TKDBNavigator::EnableBtnsAll);
    connect(FDataset.get(), &TCCDataset::ReadOnlyChanged, FNavigator, &TKDBNavigator::EnableBtnsAll);
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, FNavigator, &TKDBNavigator::EnableBtnsAll);
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TDataEditFrame::RowLeft);
    connect(FGrid->GridModel(), &QAbstractItemModel::rowsInserted, FNavigator, &TKDBNavigator::EnableBtnsAll);
    connect(FGrid->GridModel(), &QAbstractItemModel::rowsRemoved, FNavigator, &TKDBNavigator::EnableBtnsAll);
    connect(FGrid->GridModel(), &QAbstractItemModel::modelReset, FNavigator, &TKDBNavigator::EnableBtnsAll);
    if (FGrid->GridModel()->rowCount() > 0)
      FGrid->setCurrentIndex(FGrid->GridModel()->index(0, 0));
  }
  FNavigator->EnableBtnsAll();
  UpdatePageRecordViewControls();
}

void TDataEditFrame::RowLeft(const QModelIndex& current, const QModelIndex& previous)
{
  // With changes applied at once, a changed row posts when the user leaves it.
  if (!DeverirOptions.AutoApplyChanges || !previous.isValid() || current.row() == previous.row() || !FDataset ||
      previous.row() >= FDataset->RecordCount() || FDataset->RecordStatus(previous.row()) == drsUnchange ||
      FDataset->PostAllThreadActive() || FDataset->DisablePostAll())
    return;
  QTimer::singleShot(0, this, [this] {
    if (FDataset && !FDataset->PostAllThreadActive() && FDataset->CachedUpdateContentChanged())
      SaveDataset(false, false);
  });
}

TCCConnType TDataEditFrame::CCConnType() const { return FDataset ? FDataset->ConnType() : ccUnknown; }

int TDataEditFrame::CurrentRow() const
{
  const QModelIndex current = FGrid->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TDataEditFrame::MoveToRow(int row)
{
  const QAbstractItemModel* model = FGrid->model();
  if (!model || model->rowCount() == 0)
    return;
  row = std::clamp(row, 0, model->rowCount() - 1);
  const int column = std::max(0, FGrid->currentIndex().column());
  FGrid->setCurrentIndex(model->index(row, column));
  static_cast<QTableView*>(FGrid)->scrollTo(model->index(row, column));
}

TNavigatorState TDataEditFrame::NavigatorState() const
{
  TNavigatorState state;
  state.Enabled = isEnabled();
  state.Active = FDataset && FDataset->Active();
  if (!state.Active)
    return state;
  const int rows = FGrid->model() ? FGrid->model()->rowCount() : 0;
  const int row = CurrentRow();
  state.Bof = rows == 0 || row <= 0;
  state.Eof = rows == 0 || row >= rows - 1;
  state.CanModify = !FDataset->ReadOnly() && !FDataset->PostAllThreadActive();
  state.Inserting = row >= 0 && FDataset->RecordStatus(row) == drsInsert;
  state.Editing = FGrid->IsEditing();
  state.CachedChanges = FDataset->CachedUpdateContentChanged();
  return state;
}

void TDataEditFrame::NavigatorAction(TKNavigateBtn button)
{
  const int rows = FGrid->model() ? FGrid->model()->rowCount() : 0;
  switch (button) {
  case nbFirst:
    MoveToRow(0);
    break;
  case nbPrior:
    MoveToRow(CurrentRow() - 1);
    break;
  case nbNext:
    MoveToRow(CurrentRow() + 1);
    break;
  case nbLast:
    MoveToRow(rows - 1);
    break;
  case nbAppend:
    if (const int64_t row = FDataset->AppendRow(); row >= 0)
      MoveToRow(int(row));
    break;
  case nbPost:
    SaveDataset(false, false);
    break;
  case nbCancel:
    FDataset->CancelAll();
    break;
  default:
    break;
  }
}

bool TDataEditFrame::NavigatorBeforeAction(TKNavigateBtn button)
{
  switch (button) {
  case nbRefresh:
    if (OnNavigatorRefresh)
      OnNavigatorRefresh();
    return false;
  case nbDelete:
    DeleteRecords();
    return false;
  case nbStop:
    if (OnNavigatorStop)
      OnNavigatorStop();
    return true;
  case nbCancel:
    FGrid->CancelEditor();
    return true;
  case nbPost:
    FCanPostAll = true;
    [[fallthrough]];
  default:
    // The record being edited goes into the dataset before the cursor moves or the changes apply.
    return FGrid->PostEditor();
  }
}

void TDataEditFrame::DisableControls()
{
  FNavigator->DisableBtnsExceptStopBtn();
  FViews->setEnabled(false);
  if (OnDisableControls)
    OnDisableControls();
}

void TDataEditFrame::EnableControls()
{
  FViews->setEnabled(true);
  FNavigator->EnableBtnsAll();
  if (OnEnableControls)
    OnEnableControls();
}

double TDataEditFrame::GridZoomRatio() const { return FGrid->ZoomRatio(); }

void TDataEditFrame::SetGridZoomRatio(double ratio)
{
  if (ratio <= 0 || FViewMode == vmTree || FViewMode == vmJson)
    return;
  FGrid->SetZoomRatio(ratio);
}

void TDataEditFrame::StepGridZoomRatio(bool stepIn) { SetGridZoomRatio(NextGridZoomRatio(GridZoomRatio(), stepIn)); }

void TDataEditFrame::wheelEvent(QWheelEvent* event)
{
  // A wheel inside the frame goes nowhere else.
  event->accept();
}

void TDataEditFrame::ApplyTheme()
{
  const bool dark = DrawsDark(this);
  FNavigator->SetupButtonsImage();
  for (QWidget* panel : {FBottom, FZoomIconPanel}) {
    if (!panel)
      continue;
    panel->setAutoFillBackground(dark);
    QPalette palette = panel->palette();
    if (dark)
      palette.setColor(QPalette::Window, ColorRefToQColor(clDarkForm));
    panel->setPalette(dark ? palette : QPalette());
  }
  FOverlay->ApplyTheme();
}
