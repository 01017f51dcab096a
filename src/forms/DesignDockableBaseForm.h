// The base of the object designers: tab forms that open one object (or a new one) through a
// form service, let the user edit its dirty copy and save it.
//
// Preparation (PrepareShowLibCC) runs on the main thread up to the start of a worker; the
// worker waits until the tab has been shown, opens the service, waits for a project's holder
// to open, fetches an existing object and reads its object-related properties, handing each
// result back in a step that first tests the form id. While it runs the controls are
// disabled, the caption reads "Preparing - " and the designer refuses to close.
//
// Main thread only, except the workers described above.
#pragma once

#include "forms/DockableBaseForm.h"
#include "model/NotificationHandlers.h"

#include <functional>

class TDesignDockableBaseForm;
using TDesignerProc = std::function<void(TDesignDockableBaseForm* form)>;

class TDesignDockableBaseForm : public TDockableBaseForm, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TDesignDockableBaseForm)
public:
  explicit TDesignDockableBaseForm(QWidget* owner = nullptr);

  bool IsFileBaseObjectDesignForm() const { return FIsFileBaseObjectDesignForm; }
  void SetIsFileBaseObjectDesignForm(bool value) { FIsFileBaseObjectDesignForm = value; }
  QString EnteredObjectName() const { return FEnteredObjectName; }
  void SetEnteredObjectName(const QString& value) { FEnteredObjectName = value; }

  virtual void CanCloseHook(bool& /*CanClose*/) {}
  virtual void PrepareShowHook(TDeverirHandle /*objectHandle*/, TDeverirHandle /*parentHandle*/,
                               TDeverirHandle /*JumpFollowUpInfoHandle*/)
  {}
  virtual bool IsPrepareShowWizardCancelled() { return false; }
  virtual void PrepareShowLibCC(TCCConnType connType, TDeverirHandle objectHandle, TDeverirHandle parentHandle,
                                bool isDuplicate, TDeverirHandle JumpFollowUpInfoHandle, TDesignerProc AProc);
  virtual void acSaveExecute() { SaveObject(false, true); }

  bool GetIsNewDesignForm() override;
  TDeverirHandle GetContextObjectHandle() override;
  void SaveObject(bool asNew, bool askName) override;

  void OnCMDesignFormModified(void* observer, const QString& notificationName, TDeverirHandle subject, void* ccUserInfo,
                              void* uiUserInfo);
  void AskSaveBeforeClose(bool& CanClose);
  // Keeps the window position under the designed object's folder ("\Pos"); designers call it
  // when they close. Preparing an existing object restores it.
  void SaveObjectFormPosition();
  // The next save shows its statements for the user to confirm, whatever the preview option
  // says: set when the definition was written by someone other than the user (an AI answer).
  void RequireSQLReviewOnSave() { FSQLReviewOnSave = true; }
  bool SQLReviewOnSave() const { return FSQLReviewOnSave; }

protected:
  bool CloseQuery() override;

private:
  // The naming step of a save: false stops the save.
  bool AskSaveName(bool asNew, bool askName);
  bool NameAvailable();

  bool FIsPrepareShowLibCCWaitingForSingleObject = false;
  bool FIsFileBaseObjectDesignForm = false;
  bool FSQLReviewOnSave = false;
};

// The form type a tab's form is recorded with to be continued at the next start: the design
// form's for a designer, 0 for any other form.
TCMFormType GetContinueFormType(const QObject* form);

// Waits without a time limit until the holder has opened; false when it has no wrapper or
// does not end up open. Worker threads only.
bool WaitHolderOpened(TDeverirHandle holderHandle);
