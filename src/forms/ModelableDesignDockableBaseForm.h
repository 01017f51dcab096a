// The base of the object designers that can also work inside a model workspace: bound to one
// (PrepareModelWorkspaceForm) the designer designs an object of a data model instead of a live
// database, follows the model object's renaming, reports the model's compatibility state for an
// object stored by a newer version, shows no script preview and never shows the unsaved marker
// in its caption.
//
// Threads: the two notification handlers run on whatever thread posted the notification; each
// only queues a step to the main thread, and the step first asks whether the form is still alive.
#pragma once

#include "forms/DesignDockableBaseForm.h"

#include "ChartsEnums.h"

#include <QList>

class QAction;

// The menu groups a host can ask a designer for.
enum class TActionClientsType { actFile, actEdit, actView, actRun, actFormat, actHelp };
using TActionClients = QList<QAction*>;

class TModelableDesignDockableBaseForm : public TDesignDockableBaseForm {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TModelableDesignDockableBaseForm)
public:
  using TDesignDockableBaseForm::TDesignDockableBaseForm;

  TDeverirHandle ModelWorkspaceDesignHandle() const { return FModelWorkspaceDesignHandle; }
  TDeverirHandle ModelHandle() const { return FModelHandle; }
  TDeverirHandle OldContextObjectHandle() const { return FOldContextObjectHandle; }
  bool CloseAfterSave() const { return FCloseAfterSave; }

  // Asks the model workspace for the state of the designed object and shows it.
  virtual void RefreshCompatibleState();
  // A subclass shows the state and its message; this base shows nothing.
  virtual void ShowCompatibleState(TCMJsonForwardCompatibleState /*state*/, const QString& /*message*/) {}
  // Binds the form to a model workspace: it follows the model object's name and compatibility
  // state from then on.
  virtual void PrepareModelWorkspaceForm(TDeverirHandle modelWorkspaceHandle, TDeverirHandle modelHandle,
                                         int32_t objectType);
  virtual void JumpToTab(int32_t /*objectType*/) {}
  // The designer's menu items of a group; none in this base.
  virtual TActionClients ObtainActionClients(TActionClientsType /*type*/) { return {}; }
  virtual bool UnderModelWorkspaceDesignForm() const { return FModelWorkspaceDesignHandle != 0; }

  // Inside a model the caption is the status and title only: the model keeps the changes.
  void RefreshCaption() override;
  // Closes and deletes the form service on a worker and forgets it.
  void resetCSFormHandle();

  void OnModelWorkspaceModelObjectNameChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                              void* ccUserInfo, void* uiUserInfo);
  void OnModelWorkspaceCompatibleStateChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                              void* ccUserInfo, void* uiUserInfo);

private:
  // The step of a rename: the dirty object takes the renamed object's name.
  void TakeModelObjectName(TDeverirHandle object);

  TDeverirHandle FOldContextObjectHandle = 0;
  TDeverirHandle FModelWorkspaceDesignHandle = 0;
  TDeverirHandle FModelHandle = 0;
};
