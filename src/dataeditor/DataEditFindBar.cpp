/*
 * Puts one search bar under several views and switches which handler drives it. Everything starts
 * in Setup, which builds the bar, the grid wrapper and the grid's handler once; Attach and Detach
 * then swap a view's handler in and out, with the grid's handler as the one to fall back on. Most
 * other methods ask the bar for its current handler, so they act on whichever view holds it, and
 * do nothing while no bar exists. Events from the grid's handler drive both the signals and
 * FCanClose.
 */
#include "dataeditor/DataEditFindBar.h"

#include "dataeditor/DataEditFind.h"
#include "dataeditor/DataEditFormView.h"
#include "dataeditor/DataEditSaving.h"
#include "widgets/SearchBar2.h"
#include "widgets/SearchBar2Handlers.h"
#include "widgets/SearchTargets.h"

#include <QBoxLayout>

#include <utility>

namespace {

// The grid's find marks, which the form view shows too while every match is marked.
class TFormMarkingSearchGrid final : public TItemViewSearchGrid {
public:
  TFormMarkingSearchGrid(QTableView* grid, TDataEditFrame& frame) : TItemViewSearchGrid(grid), FFrame(frame) {}

  void SetFindHighlight(const TGridFindHighlight& Highlight) override
  {
    TItemViewSearchGrid::SetFindHighlight(Highlight);
    // The form view gets the find text only for a data mode with HighlightAll set. Any other
    // highlight passes it an empty string, so the text from an earlier find is not left there.
    const bool data = Highlight.Mode == hlDataWithCaseSensitive || Highlight.Mode == hlDataWithCaseInSensitive;
    if (TDataEditFormView* form = FFrame.FormView())
      form->SetFindHighlight(Highlight.HighlightAll && data ? Highlight.FindString : QString());
  }

private:
  TDataEditFrame& FFrame;
};

} // namespace

TDataEditFindBar::TDataEditFindBar(TDataEditFrame& frame, TDataEditSaving& saving, QBoxLayout* layout,
                                   QWidget* before)
    : QObject(&frame), FFrame(frame), FSaving(saving), FLayout(layout), FBefore(before)
{
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
TDataEditFindBar::~TDataEditFindBar() = default;

TSearchBar2Frame* TDataEditFindBar::Bar()
{
  Setup();
  return FBar;
}

TSearchBar2HandlerForMemoAndGrid* TDataEditFindBar::GridHandler()
{
  Setup();
  return FHandler.get();
}

void TDataEditFindBar::Setup()
{
  if (FBar)
    return;
  FBar = new TSearchBar2Frame(&FFrame);
  FBar->hide();
  FLayout->insertWidget(FLayout->indexOf(FBefore), FBar);
  FSearchGrid = std::make_unique<TFormMarkingSearchGrid>(FFrame.NGrid(), FFrame);
  auto handler = std::make_unique<TSearchBar2HandlerForDataEdit>(FBar, FFrame);
  // The handler keeps a plain pointer to FSearchGrid, which is declared before FHandler and so is
  // destroyed after it.
  handler->SetNGrid(FSearchGrid.get());
  handler->OnCustomCloseFind = [this] { CloseFind(); };
  handler->OnSearchBarEvent = [this](TSearchBarEventType eventType) {
    if (eventType == stSearchStart || eventType == stReplaceStart) {
      // Cleared before the start signal and set again after the end signal, so slots directly
      // connected to any of the four see CanClose() as false.
      FCanClose = false;
      if (eventType == stSearchStart)
        emit SearchStarted();
      else
        emit ReplaceStarted();
      return;
    }
    if (eventType == stSearchEnd)
      emit SearchEnded();
    else
      emit ReplaceEnded();
    FCanClose = true;
  };
  FHandler = std::move(handler);
  FBar->UpdateSearchBarHandler(FHandler.get());
  FFrame.NGrid()->SetEditorCompanion(FBar);
}

void TDataEditFindBar::Attach(TSearchBar2Handler* handler)
{
  Bar()->UpdateSearchBarHandler(nullptr);
  FBar->UpdateSearchBarHandler(handler);
}

void TDataEditFindBar::Detach(TSearchBar2Handler* handler)
{
  // A view that detaches late, after another handler has taken the bar, changes nothing.
  if (!handler || !FBar || FBar->Handler() != handler)
    return;
  handler->CloseFind(false);
  FBar->UpdateSearchBarHandler(FHandler.get());
}

void TDataEditFindBar::FindKey(TSearchBar2Handler* viewHandler, bool next)
{
  TSearchBar2Handler* handler = viewHandler ? viewHandler : GridHandler();
  if (next)
    handler->SearchNext();
  else
    handler->ShowFind();
}

void TDataEditFindBar::SetControlsEnabled(bool enabled)
{
  TSearchBar2Handler* handler = FBar ? FBar->Handler() : nullptr;
  if (!handler)
    return;
  if (enabled)
    handler->EnableControls();
  else
    handler->DisableControls();
}

void TDataEditFindBar::CloseFind()
{
  TSearchBar2Handler* search = FBar->Handler();
  if (!search)
    return;
  if (!search->ReplaceAllMode()) {
    search->CloseFind(false);
    return;
  }
  // The replaced values are still pending: the save asks whether to apply or discard them, and
  // reports to a continuation waiting before it as well.
  FSaving.SetAfterDone([search, waiting = FSaving.TakeAfterDone()](bool success, bool usedDataset) {
    if (waiting)
      waiting(success, usedDataset);
    if (success)
      search->CloseFind(false);
  });
  FSaving.SaveDataset(false, true);
}

TSearchBar2Handler* TDataEditFindBar::WaitingReplaceAll() const
{
  TSearchBar2Handler* search = FBar ? FBar->Handler() : nullptr;
  return search && search->ReplaceAllMode() ? search : nullptr;
}

void TDataEditFindBar::StopDatasetSearch()
{
  // The handler made in Setup is the data editor's own.
  if (FHandler)
    static_cast<TSearchBar2HandlerForDataEdit&>(*FHandler).StopSearch();
}

void TDataEditFindBar::CancelRun()
{
  if (TSearchBar2Handler* handler = FBar ? FBar->Handler() : nullptr)
    handler->Cancel(true);
}

void TDataEditFindBar::ForgetFrame()
{
  // The host may be gone already: a search dropped now tells nobody.
  if (FHandler)
    static_cast<TSearchBar2HandlerForDataEdit&>(*FHandler).OnSearchBarEvent = nullptr;
  StopDatasetSearch();
}

void TDataEditFindBar::ReleaseBar()
{
  // The bar belongs to the frame while FHandler goes with this object, so the bar must not be left
  // pointing at it.
  if (FBar)
    FBar->UpdateSearchBarHandler(nullptr);
}
