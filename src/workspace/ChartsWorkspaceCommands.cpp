// The workspace window: the commands of its menus (URI, passwords, undo, copy and paste, the
// start page); printing and export go to their controller.
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceDesignFormShared.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormWorkerMarks.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "shell/URIDialog.h"
#include "workspace/ChartsWorkspacePrinting.h"

#include <QApplication>

using namespace Qt::StringLiterals;
using namespace WorkspaceFormShared;

void TChartsWorkspaceDesignForm::CreateMenuActions()
{
  // Cloud accounts are not part of this build.
  NewWindowAction(TWindowAction::acOpenCloudWorkspace, Translate(u"Cloud Workspace"_s) + u"..."_s, {}, {})
    ->setEnabled(false);
  NewWindowAction(TWindowAction::acOpenURI, Translate(u"Open with Deverir URI"_s) + u"..."_s, {},
                  [this] { acOpenURIExecute(); });
  NewWindowAction(TWindowAction::acClearAllPasswords,
                  Translate(u"Clear All Cached Passwords/File Connection Paths for This Workspace"_s), {},
                  [this] { acClearAllPasswordsExecute(); });
  // The options dialog is not part of this build: the entry and Ctrl+, stay without effect.
  NewWindowAction(TWindowAction::acOptions, Translate(u"Options"_s) + u"..."_s, {}, {})->setEnabled(false);
  NewWindowAction(TWindowAction::acStartupScreen, Translate(u"Deverir Dravent"_s), {},
                  [this] { acStartupScreenExecute(); });
  FPrinting = new TChartsWorkspacePrinting(
    this, [this] { return FTabs ? FTabs->ActiveDesignTab() : nullptr; }, [this] { return !IsStartPageShown(); });
}

void TChartsWorkspaceDesignForm::acOpenURIExecute()
{
  if (FIsOpeningURIDialog)
    return;
  FIsOpeningURIDialog = true;
  const uint32_t formID = FormID();
  try {
    ShowURIDialog(this, Translate(u"Open with Deverir URI"_s),
                  Translate(u"Deverir URI helps to locate connections and objects."_s) + u"\r\n"_s +
                    Translate(u"Paste the shared Deverir URI here:"_s),
                  {}, QString());
  } catch (...) {
    if (IsFormIDAlive(formID))
      FIsOpeningURIDialog = false;
    throw;
  }
  if (IsFormIDAlive(formID))
    FIsOpeningURIDialog = false;
}

void TChartsWorkspaceDesignForm::acClearAllPasswordsExecute()
{
  if (WConfirmWarning(Translate(u"Confirm"_s), Translate(u"Clear"_s),
                      Translate(u"Are your sure you want to clear all cached passwords/file connection paths?"_s),
                      true) != mrOk)
    return;
  const TDeverirHandle service = FCSFormHandle;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DeverirThreadCenter->StartThread([service] {
    CCDeverir->chartsWorkspaceFormResetAllServerPasswordsAndClearLocalCache(service);
    DeverirThreadCenter->Synchronize([] { QApplication::restoreOverrideCursor(); });
  });
}

void TChartsWorkspaceDesignForm::acClearPasswordsExecute()
{
  const QList<TCMChartsObject*> selected = FObjects->SelectedObjects();
  TCMChartsObject* object = selected.value(0);
  if (!dynamic_cast<TCMChartsChart*>(object) && !dynamic_cast<TCMChartsDashboard*>(object))
    return;
  if (WConfirmWarning(Translate(u"Confirm"_s), Translate(u"Clear"_s),
                      Translate(u"Are you sure you want to clear all passwords?"_s), true) != mrOk)
    return;
  const TDeverirHandle service = FCSFormHandle;
  const TDeverirHandle handle = object->CCHandle();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DeverirThreadCenter->StartThread([service, handle] {
    CCDeverir->chartsWorkspaceFormResetServerPasswords(service, handle);
    DeverirThreadCenter->Synchronize([] { QApplication::restoreOverrideCursor(); });
  });
}

void TChartsWorkspaceDesignForm::acStartupScreenExecute()
{
  for (TWindowBaseForm* window : WindowFormList())
    if (auto* form = qobject_cast<TChartsWorkspaceDesignForm*>(window); form && form->IsStartPageShown()) {
      BringWindowToFront(form);
      return;
    }
  OpenStartupWorkspaceForm();
}
