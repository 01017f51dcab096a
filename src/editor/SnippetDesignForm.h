// The snippet designer: the modal dialog in which one snippet of a project is created, edited or
// duplicated (its name, database type, label, remarks, code and the placeholders in the code).
// It never edits the snippet itself: a form service of the core library holds a working copy,
// every edit is written into that copy, and Save asks the form service to save it. Presets open
// read-only.
//
// Threads: the dialog lives on the main thread. Opening, fetching and saving run on workers; what
// they hand back first asks whether the dialog's form id is alive. The core library may report a
// new working copy from any thread (DirtyObjectChange): that only queues.
#pragma once

#include "engine/CCConnType.h"
#include "forms/BaseForm.h"
#include "model/NotificationHandlers.h"

#include "DeverirAbi.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TCMSnippet;
class TEEMemo;

// One database type a snippet can be written for: the list text, the connection type stored, the
// editor language (TEECodeLanguage) and the images of a user snippet and of a preset.
struct TSnippetDatabaseType {
  QString Text;
  TCCConnType ConnType;
  int32_t Language;
  int UserImage;
  int PresetImage;
};
const QList<TSnippetDatabaseType>& SnippetDatabaseTypes();
// The image of a snippet of the connection type; other types take the "General" images.
int SnippetImageIndex(TCCConnType connType, bool preset);
// The four built-in labels are stored as English keys and shown as translatable texts; any other
// label is stored and shown as typed.
QString SnippetLabelText(const QString& stored);
QString SnippetLabelKey(const QString& shown);

// Shows the box in which the user resolves a conflict of a cloud object with the service's
// version, modally over owner; the program's shell sets it.
using TSnippetConflictBox = std::function<void(QWidget* owner, TDeverirHandle object)>;
void SetSnippetConflictBox(TSnippetConflictBox box);
// The box over owner for the object; nothing before the shell set it.
void ShowSnippetConflictBox(QWidget* owner, TDeverirHandle object);

class TSnippetDesignForm : public TBaseForm, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TSnippetDesignForm)
public:
  explicit TSnippetDesignForm(QWidget* owner = nullptr);
  ~TSnippetDesignForm() override;

  TCCConnType ConnType() const { return FConnType; }
  void SetConnType(TCCConnType value) { FConnType = value; }
  bool FilterConnType() const { return FFilterConnType; }
  void SetFilterConnType(bool value) { FFilterConnType = value; }
  TEEMemo* EEMemo_Code() const { return FEEMemo_Code; }
  TEEMemo* EEMemo_Remarks() const { return FEEMemo_Remarks; }
  TDeverirHandle CSFormHandle() const { return FCSFormHandle; }
  // The wrapper of the working copy; its handle follows the core library's dirty object.
  TCMSnippet* CMObject() const { return FCMObject.get(); }
  bool CanClose() const { return FCanClose; }
  bool IsBusy() const { return FBusy; }

  // Binds a form service to the snippet (objectHandle nil: a new one under parentHandle; nil
  // parentHandle: the snippet's holder) and starts loading it.
  void PrepareShowLibCC(TDeverirHandle objectHandle, TDeverirHandle parentHandle, bool isDuplicate);

  // The code a new snippet starts with, put in once the working copy is loaded.
  void SetInitialCode(const QString& code) { FInitialCode = code; }

  void ApplyTheme() override;

  // Registered with the core library for every form service of a designer; any thread.
  static void DirtyObjectChange(TDeverirHandle formServiceHandle, TDeverirHandle newDirtyObjectHandle);

  // A save into a cloud account's project that the service refused for the plan's quota (the
  // cloud as subject, the service's message as user information): the upgrade page is offered.
  // The snippet changed on the service meanwhile (the snippet as subject): the conflict box,
  // then the dialog closes. Any thread; both only queue.
  void OnDeverirCloudSaveFileQuotaExceeded(void*, const QString&, TDeverirHandle subject, void* ccUserInfo, void*);
  void OnDeverirCloudSaveFileConflict(void*, const QString&, TDeverirHandle subject, void*, void*);

  QLabel* imgIcon = nullptr;
  QLineEdit* edSnippetName = nullptr;
  QFrame* shSeparator = nullptr;
  QLabel* laDatabaseType = nullptr;
  QComboBox* cbDatabaseType = nullptr;
  QLabel* laLabel = nullptr;
  QComboBox* cbLabel = nullptr;
  QLabel* laRemarks = nullptr;
  QFrame* plRemarks = nullptr;
  QLabel* laCode = nullptr;
  QFrame* plCode = nullptr;
  QToolButton* btAddPlaceholder = nullptr;
  QToolButton* btRemovePlaceholder = nullptr;
  QPushButton* btSave = nullptr;
  QPushButton* btCancel = nullptr;

  void btSaveClick();
  // Cancel and Escape close through the question about unsaved changes.
  void reject() override;

signals:
  // The working copy is in the controls (or the dialog found it gone).
  void Prepared();
  // A save came back with the core library's result (0: saved).
  void SaveFinished(int32_t result);

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void BuildControls();
  void SetLocalization();
  void PrepareControls();
  void UpdateTitleCaption();
  void RefreshCaption();
  void LoadSnippetToControls();
  void ControlChanged();
  void SetReadOnlyMode();
  void SaveSnippet();
  void SetBusy(bool busy);
  // Whether the dialog may close now; asks about unsaved changes.
  bool FormCloseQuery();
  void PrepareCompleted(TDeverirHandle objectHandle, bool isDuplicate);
  void SaveCompleted(int32_t result);
  void ResolveConflict(TDeverirHandle object);

  void edSnippetNameChange();
  void cbDatabaseTypeChange();
  void cbLabelChange();
  void MemoTextModified(TEEMemo* memo, int32_t property, int64_t length);

  std::unique_ptr<TCMSnippet> FCMObject;
  TDeverirHandle FCSFormHandle = 0;
  // The snippet being edited (nil for a new one), and the cloud a running save goes to (nil when
  // none runs or the project is no cloud's): what the cloud notifications are matched with.
  std::atomic<TDeverirHandle> FEditedObject = 0;
  std::atomic<TDeverirHandle> FSavingToCloud = 0;
  TCCConnType FConnType = ccUnknown;
  bool FFilterConnType = true;
  std::optional<QString> FInitialCode;
  QString FStatusCap;
  QString FTitleCap;
  QString FSaveCap;
  bool FCanClose = false;
  bool FIsDuplicate = false;
  bool FBusy = false;
  bool FLoading = false;
  bool FReadOnly = false;
  TEEMemo* FEEMemo_Remarks = nullptr;
  TEEMemo* FEEMemo_Code = nullptr;
};
