/*
 * Joins a filterable parameter list to a query editor and swaps it for an empty panel when there
 * is nothing to list. Refresh starts a read on a worker, SetupTreeForParameterInThread fills the
 * tree on the main thread, and its callback ends in ShowEmptyState. The pane registers an identity
 * of its own, so that a read returning after the pane has gone is dropped.
 */
#include "workspace/ChartsParameterPane.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "forms/BaseForm.h"
#include "forms/VTFilterFrame.h"
#include "widgets/HintPopover.h"
#include "widgets/ChartsParameterRoutines.h"
#include "widgets/QueryTextEditor.h"
#include "workspace/ChartsParameterTree.h"

#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TChartsParameterPane::TChartsParameterPane(QWidget* parent, TBaseForm* form, TDeverirHandle service,
                                           TQueryTextEditor& editor)
    : QFrame(parent), FForm(form), FService(service), FTree(new TVTFilterFrame(this)), FFormID(RegisterNewFormID())
{
  setObjectName(u"plParameters"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FTree->setObjectName(u"vtParameters"_s);
  layout->addWidget(FTree);
  SetupParameterTreeFilterFrame(FTree);
  // Drags and the text filter; the double-click goes to this pane's editor.
  AttachParameterTreeEvents(FTree, nullptr);
  connect(FTree->VTree, &QTreeView::doubleClicked, this, [this, &editor](const QModelIndex& index) {
    if (const std::optional<TChartsParameterVTItemNodeObject> node = ParameterNodeOf(index)) {
      editor.InsertAtCaret(node->DragValue);
      // The user has found the parameters: the hint has done its work.
      if (FHints)
        FHints->CloseHints(ParameterTabTourHint, true);
    }
  });
  Refresh();
}

TChartsParameterPane::~TChartsParameterPane()
{
  // The identity goes first, so that a pending read finds it dead. Detaching must happen while
  // FTree still exists, before the base class deletes it as a child.
  RemoveFormID(FFormID);
  DetachParameterTreeEvents(FTree);
}

void TChartsParameterPane::showEvent(QShowEvent* event)
{
  QFrame::showEvent(event);
  if (FHints && TryShowParameterTabTourHint(FHints, FForm, parentWidget(), this, HintArea()))
    FHints->ShowHintsInOwnerForm(FForm, ParameterTabTourHint);
}

QRect TChartsParameterPane::HintArea() const
{
  // The pane's lowest rows: the hint beside them leaves the editor's first lines, where the user
  // types, in view.
  const int row = 2 * FTree->VTree->fontMetrics().height();
  // With a font height of 16, row is 32, so a pane 400 high gives a strip from 336 to 368. The
  // bounds keep it inside a very low pane.
  return QRect(0, std::max(0, height() - 2 * row), width(), std::min(height(), row));
}

void TChartsParameterPane::hideEvent(QHideEvent* event)
{
  QFrame::hideEvent(event);
  if (FHints)
    FHints->HideHintsInOwnerForm(FForm, ParameterTabTourHint);
}

void TChartsParameterPane::Refresh()
{
  if (!DeverirThreadCenter)
    return;
  const TDeverirHandle service = FService;
  QTreeView* tree = FTree->VTree;
  const uint32_t formID = FFormID;
  // The worker doesn't touch the pane; the callback that uses this runs on the main thread after
  // the identity check.
  DeverirThreadCenter->StartThread([this, service, tree, formID] {
    SetupTreeForParameterInThread(service, tree, formID, true, false, [this](bool empty) { ShowEmptyState(empty); });
  });
}

void TChartsParameterPane::ShowEmptyState(bool empty)
{
  // Built the first time the list is empty, then kept and only shown or hidden.
  if (empty && !FEmptyPanel)
    FEmptyPanel = CreateParameterEmptyPanel(FForm, this, FService);
  FTree->setVisible(!empty);
  if (FEmptyPanel)
    FEmptyPanel->setVisible(empty);
}
