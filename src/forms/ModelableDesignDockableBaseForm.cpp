/*
 * Ties an object designer to a model workspace. Binding stores the handles and registers for two
 * notifications about the context object; each handler unpacks its value and passes a step to the
 * main thread. A rename step copies the new name into the dirty object and rebuilds the caption,
 * while a state step ends in ShowCompatibleState, as RefreshCompatibleState does on request.
 */
#include "forms/ModelableDesignDockableBaseForm.h"

#include "core/FormIdentities.h"
#include "engine/CCDeverir.h"
#include "forms/MainThreadSteps.h"
#include "forms/SQLPreviewTabSheet.h"
#include "model/CMBase.h"
#include "model/CMObject.h"
#include "model/CONotificationCenter.h"
#include "model/DeverirRoutinesLibCC.h"

#include <QTabWidget>

#include <cstdint>

// PrepareModelWorkspaceForm registers these handlers by name as strings, so a renamed handler has
// to change there too.
DEVERIR_NOTIFICATION_TABLE(TModelableDesignDockableBaseForm, TDesignDockableBaseForm,
                           DEVERIR_NOTIFICATION_HANDLER(TModelableDesignDockableBaseForm,
                                                        OnModelWorkspaceModelObjectNameChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TModelableDesignDockableBaseForm,
                                                        OnModelWorkspaceCompatibleStateChanged))

void TModelableDesignDockableBaseForm::RefreshCompatibleState()
{
  const TCMJsonForwardCompatibleState state =
    CCDeverir->modelWorkspaceFormObtainForwardCompatibleState(FModelWorkspaceDesignHandle, FOldContextObjectHandle);
  ShowCompatibleState(state, CCDeverir->modelWorkspaceFormObtainIncompatibleObjectErrorMessage(
                               FModelWorkspaceDesignHandle, FOldContextObjectHandle));
}

void TModelableDesignDockableBaseForm::PrepareModelWorkspaceForm(TDeverirHandle modelWorkspaceHandle,
                                                                 TDeverirHandle modelHandle, int32_t /*objectType*/)
{
  FModelWorkspaceDesignHandle = modelWorkspaceHandle;
  FModelHandle = modelHandle;
  // Taken before the registrations, which pass it as their subject; later state queries use this
  // stored handle as well.
  FOldContextObjectHandle = GetContextObjectHandle();
  if (CONotificationCenter) {
    CONotificationCenter->addObserver(this, this, QStringLiteral("OnModelWorkspaceModelObjectNameChanged"),
                                      QStringLiteral("ModelWorkspaceModelObjectNameChanged"), FOldContextObjectHandle,
                                      nullptr);
    // Cleared before it is added, so that preparing the form again does not stack a second
    // registration.
    CONotificationCenter->removeAllObserver(this, QStringLiteral("ModelWorkspaceCompatibleStateChanged"));
    CONotificationCenter->addObserver(this, this, QStringLiteral("OnModelWorkspaceCompatibleStateChanged"),
                                      QStringLiteral("ModelWorkspaceCompatibleStateChanged"), FOldContextObjectHandle,
                                      nullptr);
  }
  // A designer inside a model workspace shows no script preview.
  if (TSQLPreviewTabSheet* sheet = SQLPreviewTabSheet()) {
    // QTabWidget keeps its pages in an inner stacked widget, so the sheet's direct parent is not
    // the tab widget and the walk goes up to it.
    for (QWidget* parent = sheet->parentWidget(); parent; parent = parent->parentWidget()) {
      if (auto* pages = qobject_cast<QTabWidget*>(parent)) {
        pages->setTabVisible(pages->indexOf(sheet), false);
        break;
      }
    }
  }
}

void TModelableDesignDockableBaseForm::RefreshCaption()
{
  // With unsaved changes, status "S " and title "T", the caption is "* S T" outside a model and "S
  // T" inside one.
  FSaveCap = FCanClose ? QString() : QStringLiteral("* ");
  setWindowTitle(FModelHandle ? FStatusCap + FTitleCap : FSaveCap + FStatusCap + FTitleCap);
}

void TModelableDesignDockableBaseForm::resetCSFormHandle()
{
  if (FCSFormHandle)
    CloseDeleteFormServiceAsync(FCSFormHandle);
  // Cleared at once, as the close is asynchronous; a second call then finds 0 and does nothing.
  FCSFormHandle = 0;
}

void TModelableDesignDockableBaseForm::OnModelWorkspaceModelObjectNameChanged(void*, const QString&, TDeverirHandle,
                                                                              void* ccUserInfo, void*)
{
  // The pointer is the handle itself, not an address to read from.
  const auto object = TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo));
  // The step may run after the form has gone, so it carries the ID to check before it uses the
  // form.
  const uint32_t formID = FormID();
  QueueStepInMainThread([this, formID, object] {
    if (IsFormIDAlive(formID))
      TakeModelObjectName(object);
  });
}

void TModelableDesignDockableBaseForm::TakeModelObjectName(TDeverirHandle object)
{
  TCMBase* renamed = object ? ObtainCMBase(object, false) : nullptr;
  if (!renamed)
    return;
  QString name;
  {
    TCMReadAccess access(*renamed);
    renamed->fetchProperties();
    // A copy that outlives the read access, which ends with this block, before the write access to
    // the dirty object begins.
    name = renamed->Name();
  }
  if (FDirtyObject) {
    const TCMReadWriteAccess access(*FDirtyObject);
    FDirtyObject->SetName(name);
    FDirtyObject->FName_Cache = name;
  }
  // RefreshCaption only joins stored parts, so the title part is rebuilt first.
  BuildTitleCaption();
  RefreshCaption();
}

void TModelableDesignDockableBaseForm::OnModelWorkspaceCompatibleStateChanged(void*, const QString&, TDeverirHandle,
                                                                              void* ccUserInfo, void*)
{
  const auto state = TCMJsonForwardCompatibleState(reinterpret_cast<intptr_t>(ccUserInfo));
  const uint32_t formID = FormID();
  // The state is the one posted, but the message is asked for when the step runs.
  QueueStepInMainThread([this, formID, state] {
    if (IsFormIDAlive(formID))
      ShowCompatibleState(state, CCDeverir->modelWorkspaceFormObtainIncompatibleObjectErrorMessage(
                                   FModelWorkspaceDesignHandle, FOldContextObjectHandle));
  });
}
