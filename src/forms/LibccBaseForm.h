// The base of every form that edits or shows one object through a form service of the core
// library: the service handle, a wrapper of the service's dirty copy of the object (kept on
// the handle the core library reports through DirtyObjectChange), the preparation protocol
// with its worker, the save, and the caption: "* " while there are unsaved changes, a status
// ("Preparing", "Saving", "Error" + " - ") while it lasts, then the title.
//
// Threads: the form lives on the main thread. Its workers read only what they captured, and
// every step they hand back first asks IsFormIDAlive; a step for a form that is gone does
// nothing. The keyboard-shortcut sheet is read in such a step, so a freed form is never touched.
#pragma once

#include "core/DeverirEvent.h"
#include "engine/CCConnType.h"
#include "engine/CCDeverir.h"
#include "forms/BaseForm.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>

#include <functional>
#include <memory>

class QTabWidget;
class TCMBase;
class TCMVirtualGroup;
class TSQLPreviewTabSheet;

using TWorkerProc = std::function<void()>;

class TLibccBaseForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TLibccBaseForm(QWidget* owner = nullptr);
  ~TLibccBaseForm() override;

  TCMFormType FormType() const { return FFormType; }
  void SetFormType(TCMFormType value) { FFormType = value; }
  TDeverirHandle CSFormHandle() const { return FCSFormHandle; }
  TCCConnType CCConnType() const { return FCCConnType; }
  void SetCCConnType(TCCConnType value) { FCCConnType = value; }
  TCMBase* DirtyObject() const { return FDirtyObject.get(); }
  TDeverirEvent& PrepareShowEvent() { return *FPrepareShowEvent; }
  bool CanClose() const { return FCanClose; }
  void SetCanClose(bool value) { FCanClose = value; }
  bool ThreadOpened() const { return FThreadOpened; }
  bool IsNewDesignForm() { return GetIsNewDesignForm(); }
  const TCCSet& PropertySetGeneral() const { return FPropertySet_General; }
  const TCCSet& PropertySetObjectRelated() const { return FPropertySet_ObjectRelated; }
  QString StatusCap() const { return FStatusCap; }
  QString TitleCap() const { return FTitleCap; }
  QString FormTypeName() const { return FFormTypeName; }
  void SetFormTypeName(const QString& value) { FFormTypeName = value; }
  // The virtual group that an object saved as new joins; nil for none. Not owned.
  TCMVirtualGroup* VirtualGroup() const { return FVirtualGroup; }
  void SetVirtualGroup(TCMVirtualGroup* value) { FVirtualGroup = value; }
  TSQLPreviewTabSheet* SQLPreviewTabSheet() const;

  // Prepares an existing object (objectHandle) or a new one under parentHandle; the worker
  // opens and fetches once the form has been shown. Call before the form is first shown.
  void PrepareShowLibcc_HolderDesign(TCCConnType connType, TDeverirHandle objectHandle, TDeverirHandle parentHandle);

  TDeverirHandle GetUsingHolder();
  void SetUsingHolder(TDeverirHandle UsingHolderHandle);
  TDeverirHandle GetDirtyObjectHandle() const;
  void ObtainProperties_General();
  void ObtainProperties_ObjectRelated();
  void SetControlChangeEnabled(bool enable);
  bool IsControlChangeEnabled() const { return FControlChangeDisabledCount == 0; }

  virtual bool GetIsNewDesignForm();
  virtual QByteArray ObtainSQLForPreviewType(int previewType);
  virtual bool UseSimpleSQLPreview();
  virtual void RefreshCaption();
  virtual void RepositionInRow(QWidget* control, int row);
  virtual void RepositionBelow(QWidget* control, int row, QWidget* anchor);
  virtual void SetTabOrders(const QList<QWidget*>& controls);
  virtual void BuildTitleCaption();
  virtual void SetupControls() {}
  virtual void ClearAskTexts();
  virtual void AfterObjectRelatedProperties() {}
  // Work for the preparation worker; none here.
  virtual TWorkerProc ObtainWorkerProc(TDeverirHandle stakeHolderHandle, uint32_t formID);
  virtual int32_t ObjectTypeIndex();
  virtual void SaveObject(bool asNew, bool askName);
  virtual void PrepareShowCompleted() {}
  virtual void SaveCompleted(int32_t /*saveResult*/) {}
  // The SQL preview page, made once on that page control.
  virtual void AddSQLPreviewTabSheet(QTabWidget* pageControl);
  virtual void SetupSQLPreviewTabSheet();
  virtual TDeverirHandle GetShortCutVariant();
  virtual void LoadShortCutSheet();
  virtual void PrepareJumpInfo(TDeverirHandle /*JumpFollowUpInfoHandle*/) {}
  virtual void PostPendingChanges() {}
  virtual TDeverirHandle GetContextObjectHandle();

  // Registered with every form service: moves the form's dirty wrapper to the new handle,
  // on the main thread (at once when called there).
  static void DirtyObjectChange(TDeverirHandle service, TDeverirHandle newHandle);
  // Through which the core library asks, from its own threads, whether a designer holds
  // unsaved changes: nonzero while the form of that id lives and may not close unasked. The
  // form is read on the main thread, and only while its id is alive.
  static uint8_t IsFormModifiedCallback(void* UIForm, int64_t FormID);

  // For a save worker: when the object was saved as new (a result of 0 or 1) and a virtual
  // group is given, puts the form's context object into it. The context object is asked on
  // the main thread, and only while the form of formID lives. True when the object joined.
  static bool JoinVirtualGroupAfterSave(TLibccBaseForm* form, uint32_t formID, TDeverirHandle virtualGroup, bool asNew,
                                        int32_t saveResult);

protected:
  void DoShow() override;
  // The form service is made, given its holder and the dirty-object callback.
  void CreateFormService(TDeverirHandle parentHandle);
  void ReplaceDirtyObject();
  // Moves the dirty wrapper to the handle, ending its open bracket and opening one on the new
  // handle (none on nil).
  void SetDirtyObjectHandle(TDeverirHandle handle);
  // The preparation worker is done, or failed: the form may close, its caption shows statusCap
  // (empty once prepared) and no worker is counted open.
  void EndPreparing(const QString& statusCap);

  TCMFormType FFormType = FormTypeDesignForm;
  TDeverirHandle FCSFormHandle = 0;
  TCCConnType FCCConnType = ccUnknown;
  std::unique_ptr<TCMBase> FDirtyObject;
  bool FDirtyObjectAccessOpen = false;
  // Shared with the preparation worker that waits on it, which may outlive the form.
  std::shared_ptr<TDeverirEvent> FPrepareShowEvent = std::make_shared<TDeverirEvent>(TEventReset::Automatic, true);
  bool FCanClose = true;
  bool FCloseAfterSave = false;
  bool FCloseQueryPassed = false;
  int FControlChangeDisabledCount = 0;
  bool FThreadOpened = false;
  QString FStatusCap;
  QString FTitleCap;
  QString FSaveCap;
  QString FEnteredObjectName;
  QString FFormTypeName;
  QString FSaveCancelMessage, FAskNameTitle, FAskNameMessage, FDuplicateNameMessage;
  int FCurrentRowPos_ForReposition = 0;
  int FHandledRow_ForReposition = 0;
  QWidget* FHandledControl_ForReposition = nullptr;
  int FPosOffset_ForReposition = 0;
  TCCSet FPropertySet_General{};
  TCCSet FPropertySet_ObjectRelated{};
  // Owned through the page control it stands on.
  QPointer<TSQLPreviewTabSheet> FSQLPreviewTabSheet;
  TCMVirtualGroup* FVirtualGroup = nullptr;
  bool FIsControlsSetup = false;
};

// The keyboard-shortcut sheet a core-library variant describes (a map of "Title" and
// "Sections"); empty for nil.
TShortCutSheet ReadShortCutSheet(TDeverirHandle variant);

// The status words of the caption, each followed by " - ".
QString PreparingStatusCap();
QString SavingStatusCap();
QString ErrorStatusCap();
// Waits on the prepare event without a time limit.
void WaitForPrepareEvent(TDeverirEvent& event);
