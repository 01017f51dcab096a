// The frame's build, its dataset, the navigator's link to it, the views' zoom and the wheel.
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/DataEditJsonView.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "dataeditor/CachedUpdatesBar.h"
#include "dataeditor/DataEditColumnList.h"
#include "dataeditor/DataEditFormView.h"
#include "dataeditor/FetchingOverlay.h"
#include "dataeditor/SideEditorPane.h"
#include "engine/QDPContext.h"
#include "dataset/CCDataset.h"
#include "forms/InputBox.h"
#include "forms/WDialogs.h"
#include "grid/DeverirGrid.h"
#include "grid/GridOptions.h"
#include "grid/GridRules.h"
#include "model/CONotificationCenter.h"
#include "platform/DeverirRegistry.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "widgets/DocumentTreeFrame.h"
#include "widgets/ExEditor.h"
#include "widgets/SearchBar2.h"
#include "widgets/SearchBar2Handlers.h"
#include "widgets/SearchTargets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

DEVERIR_NOTIFICATION_TABLE(TDataEditFrame, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TDataEditFrame, OnDataProfilingWritePasteboard),
                           DEVERIR_NOTIFICATION_HANDLER(TDataEditFrame,
                                                        OnDataProfilingColumnQualityAndDistributionDiagramLayoutChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TDataEditFrame, OnDataProfilingDiagramHintChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TDataEditFrame, OnDataProfilingSpotlightRows))

TDataEditFrame::TDataEditFrame(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("DataEditFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FViews = new QStackedWidget(this);
  FViews->setObjectName(QStringLiteral("PanelMainClient"));
  auto* gridPanel = new QWidget(FViews);
  FGridPanel = gridPanel;
  gridPanel->setObjectName(QStringLiteral("PanelGrid"));
  auto* gridLayout = new QVBoxLayout(gridPanel);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  FGrid = new TDeverirGrid(gridPanel);
  FGrid->setObjectName(QStringLiteral("NGrid"));
  FGrid->setFrameShape(QFrame::NoFrame);
  FGrid->SetEnableZoom(true);
  FGrid->SetRowHighlight(true);
  FGrid->SetHeaderBoldTitle(true);
  FollowGridOptions(*FGrid);
  auto* gridSplitter = new QSplitter(Qt::Horizontal, gridPanel);
  gridSplitter->setObjectName(QStringLiteral("SplitterColumns"));
  gridSplitter->addWidget(FGrid);
  // Has to run before FColumnList is put into the splitter on the next line.
  SetupColumnList();
  gridSplitter->addWidget(FColumnList);
  // Extra width goes to the grid at index 0, while the column list keeps its own.
  gridSplitter->setStretchFactor(0, 1);
  gridLayout->addWidget(gridSplitter);
  // Added first, so that the grid is page 0 of the stack. SetIsFormView shows the grid by that
  // number, and a page put before it would appear in its place.
  FViews->addWidget(gridPanel);
  FJsonView = new TDataEditJsonView(*this, FViews);
  connect(FJsonView, &TDataEditJsonView::RecordPicked, this, &TDataEditFrame::MoveToRow);
  SetupDocuments();
  SetupSidePane(layout);
  // FSaving has to exist before its bar is asked for on the next line. The layout is vertical, so
  // that bar stands above FBottom.
  SetupSaving();
  layout->addWidget(FSaving->Bar());
  SetupEnumLists();
  SetupBottomBar();
  layout->addWidget(FBottom);
  SetupFindBar();
  SetupZoom();
  FOverlay = new TFetchingOverlay(this);
  // Only the interval is set here. QueryThreadForDataset has the timer started when its job
  // begins, and QueryThreadDone stops it.
  FFetchProgressTimer.setInterval(50);
  // The hook is tested at the click and not here, so the host may set or replace it after the
  // frame is built.
  connect(FOverlay, &TFetchingOverlay::StopClicked, this, [this] {
    if (OnNavigatorStop)
      OnNavigatorStop();
  });
  // A save keeps the rows: the grid stays where it stands.
  connect(FGrid, &TDeverirGrid::CUDisableUI, this, [this] { SetControlsEnabled(false); });
  connect(FGrid, &TDeverirGrid::CUEnableUI, this, [this] { SetControlsEnabled(true); });
  // Escape in the grid drops the changes as the navigator's Cancel does.
  FGrid->OnCancelAll = [this] { CancelCachedEdits(); };
  // From here the frame is the navigator's data link, for which the Navigator methods below
  // answer. The destructor sets the link back to null.
  FNavigator->SetDataLink(this);
  FGrid->installEventFilter(this);
  connect(FGrid, &TDeverirGrid::EditButtonClick, this, &TDataEditFrame::NGridEditButtonClick);
  // Each start gives one call of FlushPendingCellEdit 100 ms later, and a start while the timer
  // runs begins the wait again.
  FUpdateSelectedCellsTimer.setSingleShot(true);
  FUpdateSelectedCellsTimer.setInterval(100);
  connect(&FUpdateSelectedCellsTimer, &QTimer::timeout, this, &TDataEditFrame::FlushPendingCellEdit);
  connect(FGrid->CellDelegate(), &TDeverirGridDelegate::EditorTextEdited, this, &TDataEditFrame::ArmCellEditRelay);
  connect(FGrid->CellDelegate(), &QAbstractItemDelegate::closeEditor, this, &TDataEditFrame::CellEditorClosed);
  // The shortcut acts only while the focus is inside this frame, so several frames in one window
  // do not compete for Ctrl+G.
  auto* goTo =
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  // GoToRecord is overloaded; qOverload<>() picks the one without an argument, which asks for the
  // number.
  connect(goTo, &QShortcut::activated, this, qOverload<>(&TDataEditFrame::GoToRecord));
}

bool TDataEditFrame::event(QEvent* event)
{
  // Ctrl+F and F3 pressed in a view are that view's find keys, before any window's shortcut that
  // the same keys trigger: the override keeps the key out of the shortcuts, the press runs it.
  const bool key = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
  // With the focus outside the views, or nowhere, isAncestorOf is false and the keys take their
  // normal way through QWidget.
  if (key && FViews->isAncestorOf(QApplication::focusWidget())) {
    const auto* press = static_cast<QKeyEvent*>(event);
    const bool find = press->matches(QKeySequence::Find);
    if (find || (press->key() == Qt::Key_F3 && press->modifiers() == Qt::NoModifier)) {
      event->accept();
      // Both events are accepted but only the press searches, so one key stroke runs the search
      // once. Ctrl+F passes false for next, F3 passes true.
      if (event->type() == QEvent::KeyPress)
        ViewFindKey(!find);
      return true;
    }
  }
  return QWidget::event(event);
}

void TDataEditFrame::ViewFindKey(bool next)
{
  // The bar searches what the view shows: the tree's keys and values, the JSON text, else the cells.
  FFindBar->FindKey(FViewMode == vmTree   ? FTreeSearchHandler.get()
                    : FViewMode == vmJson ? FJsonSearchHandler.get()
                                          : nullptr,
                    next);
}

// FDataset is destroyed after this body but before QWidget deletes the child widgets. Each widget
// that holds the dataset therefore has to let go of it here, or it would be left with a dangling
// pointer.
TDataEditFrame::~TDataEditFrame()
{
  FFindBar->ForgetFrame();
  FinalizeDataProfilingControls();
  FreeTree();
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  FSaving->RemovePosterObservers();
  FNavigator->SetDataLink(nullptr);
  FSidePane->SetDataset(nullptr);
  FFindBar->ReleaseBar();
  // BuildFormView makes the form and the navigation grid together, so this one test covers both.
  if (FFormView) {
    FFormView->ForgetDataset();
    FNavigationGrid->SetDataset(nullptr);
  }
  FGrid->SetDataset(nullptr);
}

// Builds the form page when it is not there yet, so the result is not null. Code that must not
// build it reads FNavigationGrid directly and tests it.
TDeverirGrid* TDataEditFrame::NavigationGrid()
{
  SetupFormView();
  return FNavigationGrid;
}

TDataEditFormView* TDataEditFrame::FormView()
{
  SetupFormView();
  return FFormView;
}

void TDataEditFrame::SetupFormView()
{
  // Asking for the form's widgets makes them.
  if (!FFormPage)
    BuildFormView();
}

// Runs once, from SetupFormView. The widgets get no dataset here; BindFormView hands it to them
// when the form is shown.
void TDataEditFrame::BuildFormView()
{
  FFormPage = new QSplitter(Qt::Horizontal, FViews);
  FFormPage->setObjectName(QStringLiteral("PanelFormView"));
  auto* navigationPanel = new QWidget(FFormPage);
  navigationPanel->setObjectName(QStringLiteral("PanelFormViewGrid"));
  auto* navigationLayout = new QVBoxLayout(navigationPanel);
  navigationLayout->setContentsMargins(0, 0, 0, 0);
  navigationLayout->setSpacing(0);
  auto* navigationTop = new QWidget(navigationPanel);
  navigationTop->setObjectName(QStringLiteral("PanelFormViewGridTop"));
  auto* topLayout = new QHBoxLayout(navigationTop);
  topLayout->setContentsMargins(4, 2, 4, 2);
  FNavigationColumnsButton = new QToolButton(navigationTop);
  FNavigationColumnsButton->setObjectName(QStringLiteral("btNavigationColumns"));
  FNavigationColumnsButton->setText(QStringLiteral("Choose Columns"));
  FNavigationColumnsButton->setToolTip(QStringLiteral("Choose Columns"));
  FNavigationColumnsButton->setAutoRaise(true);
  connect(FNavigationColumnsButton, &QToolButton::clicked, this, &TDataEditFrame::NavigationColumnsButtonClick);
  topLayout->addWidget(FNavigationColumnsButton);
  topLayout->addStretch(1);
  navigationLayout->addWidget(navigationTop);
  FNavigationGrid = new TDeverirGrid(navigationPanel);
  navigationLayout->addWidget(FNavigationGrid, 1);
  FNavigationGrid->setObjectName(QStringLiteral("NavigationGrid"));
  // This grid only chooses a record: nothing is edited in it, and a click takes one whole row.
  FNavigationGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FNavigationGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FNavigationGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FNavigationGrid->SetEnableZoom(true);
  FollowGridOptions(*FNavigationGrid);
  FFormView = new TDataEditFormView(FFormPage);
  // The form reads these callbacks while it builds its rows, and they look at the main grid. A
  // column hidden there therefore leaves the form at the next Rebuild, which SetIsFormView does
  // each time the form opens.
  FFormView->PickListOf = [this](int column) { return FGrid->ColumnPickList(column); };
  FFormView->ColumnShown = [this](int column) { return !FGrid->isColumnHidden(column); };
  FFormView->HasPicker = [this](int column) { return HasCellPicker(column); };
  // The inner HasForeignKey is the frame's own hook. While it is unset no field gets a foreign key
  // button.
  FFormView->HasForeignKey = [this](int column) { return HasForeignKey && HasForeignKey(column); };
  static_cast<QSplitter*>(FFormPage)->addWidget(navigationPanel);
  static_cast<QSplitter*>(FFormPage)->addWidget(FFormView);
  static_cast<QSplitter*>(FFormPage)->setSizes({ScaleValue(this, 240), ScaleValue(this, 400)});
  FViews->addWidget(FFormPage);
  connect(FFormView, &TDataEditFormView::EditRefused, this, [this](int, const QString& reason) {
    if (OnActionUpdateStatusBar)
      OnActionUpdateStatusBar(FDataset.get(), reason, true);
  });
  // The field edited in the form is the grid's current column, so that the cell commands, the
  // picker and the side editors act on it.
  connect(FFormView, &TDataEditFormView::EditorEntered, this, [this](int column) { FormCellCurrent(column); });
  // The typed text is written first. If the dataset refuses it the picker does not open, and the
  // text stays in its editor to be mended.
  connect(FFormView, &TDataEditFormView::PickerRequested, this, [this](int column, const QRect& anchor) {
    if (!FFormView->PostFocusedEditor())
      return;
    // The form's editor keeps the focus while the picker shows, so the value the picker writes
    // is shown once it closes.
    if (TExEditorForm* picker = ShowCellPicker(FormCellCurrent(column), anchor))
      picker->UpdateProcedure = [this](TExEditorForm*) { FFormView->ShowRecord(FFormView->Record()); };
  });
  connect(FFormView, &TDataEditFormView::ForeignKeyRequested, this, [this](int column, const QRect& anchor) {
    if (!FFormView->PostFocusedEditor() || !PopForeignKeyForm || !HasForeignKey)
      return;
    // The picker acts on the grid's current field, which the form's field now is.
    if (const QModelIndex cell = FormCellCurrent(column); cell.isValid() && HasForeignKey(cell.column()))
      PopForeignKeyForm(anchor);
  });
  // Posting first makes sure the text editor opens on what was just typed and not on the value
  // before it.
  connect(FFormView, &TDataEditFormView::TextEditorRequested, this, [this](int column) {
    if (FFormView->PostFocusedEditor() && FormCellCurrent(column).isValid())
      EditCellInTextEditor();
  });
  // Asks the model for just this row. When it arrives, dataChanged reaches the handler connected
  // in SetCCDataset, which sees WaitsForRecord and shows the record again with its values.
  connect(FFormView, &TDataEditFormView::RecordNeeded, this, [this](int row) {
    if (TDatasetGridModel* model = FGrid->GridModel())
      model->RequestRows(row, row);
  });
  // The form writes straight into the dataset, so the main grid's cell is repainted from here and
  // the navigator's buttons are set anew.
  connect(FFormView, &TDataEditFormView::ValueWritten, this, [this](int column) {
    FGrid->update(FGrid->model()->index(FFormView->Record(), column));
    FNavigator->EnableBtnsAll();
  });
  // The keys and the zoom of the navigation grid act as the main grid's.
  FNavigationGrid->installEventFilter(this);
  // The option is a percentage: 150 becomes a ratio of 1.5, and zero or less leaves the grid as it
  // is. It is applied before ZoomRatioChanged is connected, so the zoom panel does not show for
  // it.
  if (DeverirOptions.GridZoom > 0)
    FNavigationGrid->SetZoomRatio(DeverirOptions.GridZoom / 100.0);
  connect(FNavigationGrid, &TDeverirGrid::ZoomRatioChanged, this, &TDataEditFrame::ShowGridZoomPanel);
}

void TDataEditFrame::SyncRecord(int row)
{
  // The grid, the navigation grid and the form show one current record.
  if (FSyncingRecord || row < 0)
    return;
  // Setting the current cell of either grid raises currentRowChanged, which leads back here. The
  // flag ends that circle after the first call.
  FSyncingRecord = true;
  // The navigation grid is null until the form is first built. A grid already on the row is left
  // alone, and each grid keeps its own current column; one without a current cell reports -1,
  // which becomes column 0.
  for (TDeverirGrid* grid : {FGrid, FNavigationGrid}) {
    const QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (model && row < model->rowCount() && grid->currentIndex().row() != row)
      grid->setCurrentIndex(model->index(row, std::max(0, grid->currentIndex().column())));
  }
  if (FViewMode == vmForm)
    FFormView->ShowRecord(row);
  if (FViewMode == vmTree)
    ShowTreeRow(row);
  if (FViewMode == vmJson && !FJsonView->PlacingCaret() && !FKeepJsonText)
    FJsonView->Refresh(true);
  FSyncingRecord = false;
}

// The tree and JSON views have their own ways in; the grid and the form go through SetIsFormView.
// When the tree cannot save its edits the view stays as it is.
void TDataEditFrame::SetViewMode(TViewMode mode)
{
  if (mode == vmTree) {
    ShowTreeView();
    return;
  }
  if (mode == vmJson) {
    ShowJsonView();
    return;
  }
  // The tree's edits go into the row before another view shows it.
  if (FViewMode == vmTree && !SaveTreeView())
    return;
  SetIsFormView(mode == vmForm);
  LeaveTreeView();
  LeaveJsonView();
  // The exchange reads and clears the flag in one step, so a saved tree has the dataset shown
  // again only once.
  if (std::exchange(FCollectionTreeSaved, false) && HasDocumentFields())
    ShowStackedDataset(FDataset->CCHandle(), CurrentRow(), CurrentColumnName());
}

void TDataEditFrame::SetIsFormView(bool formView)
{
  // Read before FViewMode changes, because GridZoomRatio asks the grid that belongs to the current
  // view.
  const double ratio = GridZoomRatio();
  // A value the dataset refuses keeps the form on screen, with the typed text still in its editor.
  if (FViewMode == vmForm && !FFormView->PostFocusedEditor())
    return;
  FGrid->PostEditor();
  // The column layout is stored while FViewMode still names the old view; RestoreCurrentColProps
  // is its counterpart after the switch.
  SaveCurrentColProps();
  FViewMode = formView ? vmForm : vmGrid;
  FGrid->clearSelection();
  if (formView) {
    SetupFormView();
    // Whether the navigation grid shows is the user's choice, applied as the form opens.
    TDeverirRegistry reg;
    // The navigation grid shows when the key or its value is missing; only a stored 0 hides it.
    bool navigation = true;
    if (reg.OpenKeyReadOnly(ProductKey))
      navigation = reg.ReadDword(QStringLiteral("TableViewNavigationGrid")).value_or(1) != 0;
    FNavigationGrid->parentWidget()->setVisible(navigation);
    // Returns at once when the dataset is already bound. Its rows may then date from an earlier
    // opening with other columns, hence the Rebuild below.
    BindFormView();
    FViews->setCurrentWidget(FFormPage);
    // The form has a row for each column the grid shows.
    FFormView->Rebuild();
    // Rebuild brings back the record the form had before, which need not be the grid's current
    // one, so the current row is shown after it.
    FFormView->ShowRecord(CurrentRow());
    // The default columns are set up only when no layout is kept yet and there is a dataset to
    // take columns from.
    if (FColPropsFormView.IsEmpty() && FDataset) {
      SaveColProps(FNavigationGrid, &FColPropsFormView);
      SetupNavigationColumnsDefault();
    }
  } else {
    FViews->setCurrentIndex(0);
  }
  FNavigator->SetIsFormView(formView);
  CheckViewButton(FViewMode);
  RestoreCurrentColProps();
  // The zoom goes with the view, without showing the zoom bar.
  for (TDeverirGrid* grid : {FGrid, FNavigationGrid}) {
    if (!grid)
      continue;
    const QSignalBlocker blocker(grid);
    grid->SetZoomRatio(ratio);
  }
  UpdatePageRecordViewControls();
  FNavigator->EnableBtnsAll();
  GetBlobData();
}

void TDataEditFrame::GoToRecord()
{
  if (!FDataset)
    return;
  const int count = FGrid->model() ? FGrid->model()->rowCount() : 0;
  const TGoToRowPrompt prompt = GoToRowPrompt(ShownRowsKind(), count);
  QString text;
  // Asks until a valid number is given or the dialog is left. Text that is no number counts as 1,
  // while a number out of range asks again: with 50 rows, "abc" goes to record 1 and "60" brings
  // the dialog back.
  while (WInputBox(prompt.Caption, prompt.Prompt, QString(), QChar(), text) == mrOk) {
    bool ok = false;
    int record = text.trimmed().toInt(&ok);
    record = ok ? record : 1;
    if (record >= 1 && record <= count) {
      GoToRecord(record);
      return;
    }
  }
}

// Records count from 1 here and rows from 0 in MoveToRow. A number past the end lands on the last
// row, since MoveToRow clamps it, and a refused value in the form keeps the cursor where it is.
void TDataEditFrame::GoToRecord(int record)
{
  if (!FDataset || record < 1)
    return;
  if (FViewMode == vmForm && !FFormView->PostFocusedEditor())
    return;
  MoveToRow(record - 1);
}

// Takes ownership of the dataset; null leaves the frame without one. The order matters: layouts
// are saved while the old columns exist, the grids and the form let go of the old dataset, it is
// closed and replaced, and only then is the new one bound and connected.
void TDataEditFrame::SetCCDataset(std::unique_ptr<TCCDataset> dataset)
{
  // The layouts carry the user's columns over to the new rows.
  SaveColProps(FGrid, ObtainCurrentColProps());
  SaveColProps(FNavigationGrid, &FColPropsFormView);
  FSaving->DatasetLeaving();
  if (FViewMode == vmTree)
    SetIsFormView(false);
  LeaveTreeView();
  if (FFormView) {
    FFormView->SetDataset(nullptr);
    FNavigationGrid->SetDataset(nullptr);
  }
  FGrid->SetDataset(nullptr);
  FFindBar->StopDatasetSearch();
  if (FDataset)
    FDataset->Close();
  // The assignment destroys the old dataset, and the signal connections made from it end with it.
  FDataset = std::move(dataset);
  // Stays set once a dataset has arrived, so that the end of a running job can tell new rows from
  // none. QueryThreadForDataset clears it at the start and QueryThreadDone at the end.
  FFetchedNewDataset = FFetchedNewDataset || FDataset;
  FGrid->SetDataset(FDataset.get());
  if (FDataset) {
    // The first signal comes for a new row only and moves all views. The second comes for a new
    // column too, as the cell button and the blob depend on the exact cell.
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { SyncRecord(current.row()); });
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
      UpdateCellEditButton(current);
      GetBlobData();
    });
    // The form shows a record anew when its row arrives, and otherwise while the user is not
    // typing into it.
    connect(FGrid->GridModel(), &QAbstractItemModel::dataChanged, this, [this] {
      if (FViewMode == vmForm && (FFormView->WaitsForRecord() ||
                                  (!FFormView->hasFocus() && !FFormView->isAncestorOf(focusWidget()))))
        FFormView->ShowRecord(CurrentRow());
    });
    FDataset->SetDecimalSeparator(u'.');
    // The navigator's state depends on pending changes, the read-only state, the current row and
    // the row count, so each of their signals sets the buttons anew.
    connect(FDataset.get(), &TCCDataset::ModifiedChanged, FNavigator, &TKDBNavigator::EnableBtnsAll);
    connect(FDataset.get(), &TCCDataset::ModifiedChanged, this, &TDataEditFrame::DatasetModifiedChanged);
    connect(FDataset.get(), &TCCDataset::ReadOnlyChanged, FNavigator, &TKDBNavigator::EnableBtnsAll);
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, FNavigator, &TKDBNavigator::EnableBtnsAll);
    connect(FGrid->GridModel(), &QAbstractItemModel::rowsInserted, FNavigator, &TKDBNavigator::EnableBtnsAll);
    connect(FGrid->GridModel(), &QAbstractItemModel::rowsRemoved, FNavigator, &TKDBNavigator::EnableBtnsAll);
    connect(FGrid->GridModel(), &QAbstractItemModel::modelReset, FNavigator, &TKDBNavigator::EnableBtnsAll);
    connect(FGrid->GridModel(), &TDatasetGridModel::RowCountCompleted, FPageBar,
            &TDataEditPageBar::UpdateLaterPageButtons);
    RestoreColProps(FGrid, ObtainCurrentColProps(), true, true);
    // In the other views the binding waits until SetIsFormView opens the form.
    if (FViewMode == vmForm)
      BindFormView();
    SetClColumns();
    SetGridButton();
    // Done after the connections above, so that their handlers see the first record become
    // current.
    if (FGrid->GridModel()->rowCount() > 0)
      FGrid->setCurrentIndex(FGrid->GridModel()->index(0, 0));
  }
  SetEnumLists();
  SidePaneDatasetShown();
  UpdateGridNavigatorHints();
  // A document's save changes only its own text.
  if (!FKeepJsonText) {
    FJsonView->MarkForRefresh();
    if (FViewMode == vmJson)
      FJsonView->Refresh(false);
  }
  FNavigator->EnableBtnsAll();
  UpdatePageRecordViewControls();
  emit DatasetModifiedChanged();
}

// A blob column whose whole content is the single byte 0xFF counts as not fetched. The size is
// compared first, so a long value is not read just to find that out.
bool TDataEditFrame::BlobNotFetched(int column, int row) const
{
  if (column < 0 || column >= FDataset->FieldCount())
    return false;
  const TCMDatasetFieldType type = FDataset->FieldInfos().at(column).FieldType;
  return (type == DatasetFieldTypeStringBlob || type == DatasetFieldTypeBlob) &&
         FDataset->GetRecordInfoDataSize(column, row) == 1 &&
         FDataset->ReadRecordInfoData(column, row, 0, 1) == QByteArray(1, char(0xFF));
}

// Acts only for a dataset in quick mode whose host can fetch blobs. The columns to read are
// gathered here, read in a thread, and the cells are then announced as changed back in the queued
// part.
void TDataEditFrame::GetBlobData()
{
  const QModelIndex current = FGrid->currentIndex();
  if (!FDataset || !FDataset->QuickMode() || !OnActionFetchBlob || !current.isValid())
    return;
  // The form shows every field of the record; the grid the current cell.
  const int row = current.row();
  QList<int> columns;
  for (int column = 0; column < FDataset->FieldCount(); ++column) {
    // FBlobFetches lists what is already being read, so moving away from a cell and back does not
    // start a second fetch of it.
    const TBlobFetch fetch{FDataset.get(), column, row};
    if ((column == current.column() || FViewMode == vmForm) && BlobNotFetched(column, row) &&
        !FBlobFetches.contains(fetch)) {
      columns.append(column);
      FBlobFetches.append(fetch);
    }
  }
  if (columns.isEmpty())
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The ID is copied now, because the frame may be gone when the queued part runs; that part
  // touches members only after the ID proves alive.
  const uint32_t formID = FParentFormID;
  // This pointer turns null when the dataset is destroyed. An answer that comes after SetCCDataset
  // has replaced the dataset then leaves the new one's cells alone.
  const QPointer<TCCDataset> dataset = FDataset.get();
  DeverirThreadCenter->StartThread([this, fetch = OnActionFetchBlob, dataset, columns, row, formID] {
    for (const int column : columns)
      fetch(column, row);
    DeverirThreadCenter->Queue([this, dataset, columns, row, formID] {
      if (!IsFormIDAlive(formID))
        return;
      for (const int column : columns)
        FBlobFetches.removeOne(TBlobFetch{dataset, column, row});
      // The record shows anew with what was read.
      if (dataset && dataset == FDataset.get() && row < FDataset->RecordCount())
        for (int32_t shown = 0; shown < FDataset->FieldCount(); ++shown)
          emit FDataset->CellChanged(shown, row);
    });
  });
  QApplication::restoreOverrideCursor();
}

// The form's widgets have to exist already. The early return also keeps the row signal from being
// connected again each time the form opens on the same dataset.
void TDataEditFrame::BindFormView()
{
  if (!FDataset || FNavigationGrid->Dataset() == FDataset.get())
    return;
  FNavigationGrid->SetDataset(FDataset.get());
  FFormView->SetDataset(FDataset.get());
  connect(FNavigationGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { SyncRecord(current.row()); });
  RestoreColProps(FNavigationGrid, &FColPropsFormView, true, false);
  // The navigation grid starts on the main grid's record; without a current record, or with one it
  // does not hold, nothing is selected.
  const int row = CurrentRow();
  if (row >= 0 && row < FNavigationGrid->model()->rowCount())
    FNavigationGrid->setCurrentIndex(FNavigationGrid->model()->index(row, 0));
}

TCCConnType TDataEditFrame::CCConnType() const { return FDataset ? FDataset->ConnType() : ccUnknown; }

// The main grid's current cell is the one source of the current record, also while the form, the
// tree or the JSON text is on screen.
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
  // Clamping lets the navigator step past either end without harm: with 10 rows, -1 becomes 0 and
  // 10 becomes 9.
  row = std::clamp(row, 0, model->rowCount() - 1);
  const int column = std::max(0, FGrid->currentIndex().column());
  // A record still in sight stays where it stands on the screen, also while a bar under the grid
  // takes some of its height for a moment.
  const QModelIndex current = model->index(row, column);
  const bool autoScroll = FGrid->hasAutoScroll();
  FGrid->setAutoScroll(false);
  FGrid->setCurrentIndex(current);
  FGrid->setAutoScroll(autoScroll);
  // Scrolls only when no part of the cell is in sight; a row cut by the edge stays where it is.
  if (!FGrid->viewport()->rect().intersects(FGrid->visualRect(current)))
    static_cast<QTableView*>(FGrid)->scrollTo(current);
}

TDataEditFrame::TGridPosition TDataEditFrame::SaveGridPosition() const
{
  const QModelIndex current = FGrid->currentIndex();
  return {current.row(), current.column(), FGrid->verticalScrollBar()->value(), FGrid->horizontalScrollBar()->value()};
}

void TDataEditFrame::RestoreGridPosition(const TGridPosition& position)
{
  const QAbstractItemModel* model = FGrid->model();
  if (!model || model->rowCount() == 0)
    return;
  // The scroll ranges follow the rows shown only once the grid has laid them out.
  FGrid->doItemsLayout();
  FGrid->verticalScrollBar()->setValue(position.VerticalScroll);
  FGrid->horizontalScrollBar()->setValue(position.HorizontalScroll);
  // The rows may be fewer than when the position was saved: row 40 of a grid that now has 25 rows
  // becomes row 24. A column that is gone, or was -1, gives way to the current column or the
  // first.
  const int row = std::clamp(position.Row, 0, model->rowCount() - 1);
  const int column = position.Column >= 0 && position.Column < model->columnCount()
                       ? position.Column
                       : std::max(0, FGrid->currentIndex().column());
  // A record still in sight stays where it stands on the screen, also while a bar under the grid
  // takes some of its height for a moment.
  const QModelIndex current = model->index(row, column);
  const bool autoScroll = FGrid->hasAutoScroll();
  FGrid->setAutoScroll(false);
  FGrid->setCurrentIndex(current);
  FGrid->setAutoScroll(autoScroll);
  if (!FGrid->viewport()->rect().intersects(FGrid->visualRect(current)))
    static_cast<QTableView*>(FGrid)->scrollTo(current);
}

TNavigatorState TDataEditFrame::NavigatorState() const
{
  TNavigatorState state;
  // While a job reads the rows anew only Stop acts.
  state.Enabled = isEnabled() && !FLastPosition;
  state.Active = FDataset && FDataset->Active();
  // Without an open dataset the other fields keep their defaults, since the calls below need one.
  if (!state.Active)
    return state;
  const int rows = FGrid->model() ? FGrid->model()->rowCount() : 0;
  const int row = CurrentRow();
  // With no current cell the row is -1, which counts as the beginning but, when there are rows,
  // not as the end: Next still works and leads to the first row. With a single current row both
  // are true.
  state.Bof = rows == 0 || row <= 0;
  state.Eof = rows == 0 || row >= rows - 1;
  // While a thread is posting the changes nothing may be modified, even in a writable dataset.
  state.CanModify = !FDataset->ReadOnly() && !FDataset->PostAllThreadActive();
  state.Inserting = row >= 0 && FDataset->RecordStatus(row) == drsInsert;
  state.Editing = FGrid->IsEditing();
  state.CachedChanges = FDataset->CachedUpdateContentChanged();
  return state;
}

// Refresh, delete and stop have no case here because NavigatorBeforeAction has already carried
// them out.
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
    // AppendRow answers with the new row, or a negative number when none was added; the cursor
    // then stays where it is.
    if (const int64_t row = FDataset->AppendRow(); row >= 0)
      MoveToRow(int(row));
    break;
  case nbPost:
    SaveDataset(false, false);
    break;
  case nbCancel:
    CancelCachedEdits();
    break;
  default:
    break;
  }
}

// False means the action is finished or must not go on; true lets NavigatorAction follow. Refresh
// and delete are done here in full and so answer false.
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
    // The cell editor is closed without writing, and the early return skips the posting below,
    // which would save the very text being dropped.
    FGrid->CancelEditor();
    return true;
  case nbInsert:
  case nbAppend:
    // The JSON text, or an empty collection's grid, has no row to add beside: the document dialog
    // adds the document.
    if (HasDocumentFields() && (FViewMode == vmJson || (FViewMode == vmGrid && FDataset->RecordCount() == 0))) {
      InsertDocument();
      return false;
    }
    FGrid->clearSelection();
    break;
  case nbPost:
    FSaving->AllowPostAll();
    break;
  default:
    break;
  }
  // The record being edited goes into the dataset before the cursor leaves it or the changes
  // apply; a move that stays on the record keeps its edit open.
  const int rows = FGrid->model() ? FGrid->model()->rowCount() : 0;
  if (!NavigatorPostsFirst(button, CurrentRow(), rows))
    return true;
  // The form's editor is posted before the grid's, and a refusal by the first skips the second.
  // Either one stops the action, so the cursor does not leave text that was not taken.
  return (FViewMode != vmForm || FFormView->PostFocusedEditor()) && FGrid->PostEditor();
}

void TDataEditFrame::NavigatorAfterAction(TKNavigateBtn button)
{
  if (button == nbCancel) {
    // A text typed into a side editor and not yet written is dropped with the edits: the editors
    // show the cell again.
    FSidePane->SetEditor(true);
    if (FGrid->IsEditing())
      FGrid->CancelEditor();
  }
  // The tree was built anew by the move to the added row (in the shape of the row before) or by
  // the discard; the pending bar follows the rows here.
  if ((button == nbAppend || button == nbCancel) && FViewMode == vmTree)
    ShowHidePostAllPanel();
}

void TDataEditFrame::DisableControls()
{
  // A second call while the controls are off keeps the place saved first.
  if (!FLastPosition) {
    // The first column in sight and the number of frozen columns are kept too. They have to be
    // read before UnFreezeCol below changes them.
    FLastPosition = TLastGridPosition{SaveGridPosition(), FGrid->columnAt(0), FGrid->FixedCols()};
    // Noted before the controls go off, since a disabled widget loses the focus. TryFocusOnMain
    // uses it to decide whether to bring the focus back.
    FFocusInFrameWhenDisabled = isAncestorOf(QApplication::focusWidget());
  }
  FGrid->UnFreezeCol();
  FFindBar->SetControlsEnabled(false);
  SetControlsEnabled(false);
}

void TDataEditFrame::EnableControls()
{
  // Taking the position out also ends the busy state that NavigatorState reads from it. That has
  // to happen before SetControlsEnabled sets the navigator's buttons.
  const std::optional<TLastGridPosition> last = std::exchange(FLastPosition, std::nullopt);
  TCCDataset* dataset = FDataset.get();
  // Moving back onto the record must not save the rows' pending changes.
  if (dataset)
    dataset->SetDisablePostAll(true);
  if (last && dataset && dataset->Active())
    RestoreLastGridPosition(*last);
  SetGridButton();
  FFindBar->SetControlsEnabled(true);
  SetControlsEnabled(true);
  // The calls above run host code, which may have put another dataset in place. The old pointer is
  // only compared, and used again only if it is still the frame's.
  if (dataset && dataset == FDataset.get())
    dataset->SetDisablePostAll(false);
}

// Disables the controls, runs threadExec in a thread and ends in QueryThreadDone. Both callbacks
// are told whether a new dataset came in during the job, and each of them may be empty.
void TDataEditFrame::QueryThreadForDataset(std::function<void()> threadExec,
                                           std::function<void(bool)> beforeThreadDone,
                                           std::function<void(bool)> afterThreadDone)
{
  FFindBar->CancelRun();
  FFetchedNewDataset = false;
  DisableControls();
  const uint32_t formID = FParentFormID;
  const QPointer<TDataEditFrame> frame = this;
  // Evaluated anew before each use of the frame, which can be closed while the job runs.
  const auto alive = [frame, formID] { return frame && IsFormIDAlive(formID); };
  DeverirThreadCenter->StartThread([alive, frame, threadExec = std::move(threadExec),
                                    before = std::move(beforeThreadDone), after = std::move(afterThreadDone)] {
    // A QTimer can only be started in its own thread, so the worker hands the start over instead
    // of calling it.
    DeverirThreadCenter->Synchronize([alive, frame] {
      if (alive())
        frame->FFetchProgressTimer.start();
    });
    threadExec();
    DeverirThreadCenter->Queue([alive, frame, before, after] {
      if (alive())
        frame->QueryThreadDone(before, after);
    });
  });
}

void TDataEditFrame::QueryThreadDone(const std::function<void(bool)>& beforeThreadDone,
                                     const std::function<void(bool)>& afterThreadDone)
{
  // Read once, so that both callbacks and the setup of the controls are told the same.
  const bool fetchedNewDataset = FFetchedNewDataset;
  // A standard exception from the callback or the setup ends in a message. afterThreadDone stands
  // outside the block, so it still runs after one.
  try {
    FFetchProgressTimer.stop();
    if (beforeThreadDone)
      beforeThreadDone(fetchedNewDataset);
    // A job marked as failed skips the setup, and EnableControls with it. The mark is cleared
    // below and so holds for one job only.
    if (!FExecFailInQueryThreadForDataset)
      SetupControlsForQueryThreadDone(fetchedNewDataset);
  } catch (const std::exception& failure) {
    WShowError(QString::fromUtf8(failure.what()));
  }
  if (afterThreadDone)
    afterThreadDone(fetchedNewDataset);
  FFetchedNewDataset = false;
  FExecFailInQueryThreadForDataset = false;
}

void TDataEditFrame::SetupControlsForQueryThreadDone(bool fetchedNewDataset)
{
  // The callback that ran just before may have closed the form.
  if (!IsFormIDAlive(FParentFormID))
    return;
  UpdatePageRecordViewControls();
  EnableControls();
  if (fetchedNewDataset) {
    // The summary of the selection described the rows that went.
    emit FGrid->UpdateStatusBar(QString());
    // New rows leave the tree to be built again, and the grid and form to fetch their blobs. The
    // JSON text is left out, as SetCCDataset deals with it.
    if (FViewMode == vmTree)
      RefreshTreeView();
    else if (FViewMode != vmJson)
      GetBlobData();
  }
  // Comes after EnableControls because a disabled view cannot take the focus.
  TryFocusOnMain();
}

void TDataEditFrame::TryFocusOnMain()
{
  // The focus comes back to the view when the job took it from the frame, or left it nowhere.
  QWidget* focused = QApplication::focusWidget();
  // The focus is left alone only when the frame did not have it before the job and it now rests on
  // a widget outside. The exchange clears the note, so it serves one job.
  if (!std::exchange(FFocusInFrameWhenDisabled, false) && focused && !isAncestorOf(focused))
    return;
  QWidget* view = FViewMode == vmForm   ? static_cast<QWidget*>(FFormView)
                  : FViewMode == vmJson ? static_cast<QWidget*>(JsonView())
                  : FViewMode == vmTree ? static_cast<QWidget*>(FTreeViewFrame)
                                        : static_cast<QWidget*>(FGrid);
  if (view && view->isVisible())
    view->setFocus();
}

void TDataEditFrame::RestoreLastGridPosition(const TLastGridPosition& last)
{
  const QAbstractItemModel* model = FGrid->model();
  if (!model)
    return;
  const int columns = model->columnCount();
  // A copy, so that its horizontal scroll can be replaced. With a saved left column of 8 and only
  // 5 columns now, the grid keeps the scroll it has.
  TGridPosition position = last.Position;
  // The horizontal scroll comes back only while the rows still have the column it started at.
  if (last.LeftCol >= columns)
    position.HorizontalScroll = FGrid->horizontalScrollBar()->value();
  // DisableControls released the frozen columns. They are frozen again before the scrolling, and
  // only when the rows still have that many columns.
  if (last.FixedCols <= columns)
    FGrid->SetFixedCols(last.FixedCols);
  RestoreGridPosition(position);
}

// Used around a save and, through DisableControls and EnableControls, around a job. While off, the
// navigator keeps just its Stop button, so that the work can still be ended.
void TDataEditFrame::SetControlsEnabled(bool enabled)
{
  FViews->setEnabled(enabled);
  if (CreatePageControls)
    FPageBar->PageControls()->setEnabled(enabled);
  if (CreateRecordControls)
    FPageBar->RecordControls()->setEnabled(enabled);
  if (CreateViewControls)
    for (QToolButton* button : {FGridViewButton, FFormViewButton, FTreeViewButton, FJsonViewButton})
      button->setEnabled(enabled);
  FZoomIconPanel->setEnabled(enabled);
  if (enabled)
    FNavigator->EnableBtnsAll();
  else
    FNavigator->DisableBtnsExceptStopBtn();
  // The host is told last, when the frame's own controls already have their new state.
  const std::function<void()>& told = enabled ? OnEnableControls : OnDisableControls;
  if (told)
    told();
}

// In the form the navigation grid carries the zoom; every other view, the tree and the JSON text
// included, answers with the main grid's.
double TDataEditFrame::GridZoomRatio() const
{
  return FViewMode == vmForm ? FNavigationGrid->ZoomRatio() : FGrid->ZoomRatio();
}

void TDataEditFrame::SetGridZoomRatio(double ratio)
{
  if (ratio <= 0 || FViewMode == vmTree || FViewMode == vmJson)
    return;
  (FViewMode == vmForm ? FNavigationGrid : FGrid)->SetZoomRatio(ratio);
}

// In the tree and JSON views a step does nothing, because SetGridZoomRatio returns early there.
void TDataEditFrame::StepGridZoomRatio(bool stepIn) { SetGridZoomRatio(NextGridZoomRatio(GridZoomRatio(), stepIn)); }

void TDataEditFrame::wheelEvent(QWheelEvent* event)
{
  // A wheel inside the frame goes nowhere else.
  event->accept();
}

// Dark drawing needs the panels to fill their own background. Otherwise the filling is switched
// off and an empty palette is set, which makes a panel inherit its colours again and removes the
// dark one.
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
      palette.setColor(QPalette::Window, ThemeQColor(TThemeColor::Form, themeDark));
    panel->setPalette(dark ? palette : QPalette());
  }
  FOverlay->ApplyTheme();
}
