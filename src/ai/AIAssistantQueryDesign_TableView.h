// The Ask-AI page of a data viewer: "Fill with AI". The user picks the fields the AI reads
// (reference fields), which records of the current page to fill or how many new records to
// generate, writes an instruction and picks the fields to fill (destination fields). The page
// writes that as the action's request map, which the core library reads when it runs the fill:
//   "dataset"      weak pointer  the viewer's dataset (its current page)
//   "targetfields" list of texts the destination fields, in the order added (absent when none)
//   "sourcefields" list of texts the reference fields, likewise
//   "records"      text          update: records as "1-5, 8" (empty: the whole page); insert: a count
//   "insert"       Boolean       generate new records instead of filling existing ones
// The host answers the page's request for its grid selection (OnUpdateSelectedColsRows) with
// UpdateSelectedColsRows.
#pragma once

#include "ai/AIAssistantQueryDesignForm.h"
#include "model/NotificationHandlers.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TAIAssistantChatAttachmentBubble;
class TColumnsPopupEditForm;
class TCMSchema;

// Which records of the page an update fill covers.
enum TAITableViewRecordsType { artAll = 0, artSelection = 1, artCustom = 2 };

// manualSync: the user pressed the sync button.
using TAITableViewUpdateSelectedColsRowsEvent = std::function<void(QObject* sender, bool manualSync)>;

// A data viewer: its dataset, its schema, its fields, the fields and records chosen and whether
// new records are generated. Field names are looked up ignoring letter case.
class TAIAssistantQueryUserInfo_TableView : public TAIAssistantQueryUserInfo {
public:
  std::unique_ptr<TAIAssistantQueryUserInfo> Clone() const override
  {
    return std::make_unique<TAIAssistantQueryUserInfo_TableView>(*this);
  }

  TDeverirHandle CMDataset = 0;
  TCMSchema* CMSchema = nullptr;
  QStringList FieldList;
  QStringList TargetFieldList;
  QStringList RefFieldList;
  QString RowsStr;
  QString CustomRowsStr;
  bool IsInsert = false;
  bool IsFullRowSelection = false;
  TAITableViewUpdateSelectedColsRowsEvent OnUpdateSelectedColsRows;
};

// The position of a name in the list, letter case ignored; -1 when it is not there.
qsizetype IndexOfField(const QStringList& list, const QString& name);

class TAIAssistantQueryDesignForm_TableView : public TAIAssistantQueryDesignForm, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TAIAssistantQueryDesignForm_TableView)
public:
  explicit TAIAssistantQueryDesignForm_TableView(QWidget* owner = nullptr);
  ~TAIAssistantQueryDesignForm_TableView() override;

  QWidget* plTitle;
  QLabel* laTitle;
  QWidget* plSource;
  QLabel* laSource;
  QLabel* imgSourceInfo;
  QPushButton* btSource;
  QWidget* plSourceBubble;
  QToolButton* btAddSource;
  QWidget* plRecords;
  QRadioButton* rbUpdateRecords;
  QRadioButton* rbInsertRecords;
  QLabel* laRecords;
  QLabel* imgRecordsWarning;
  QComboBox* cbRecords;
  QLineEdit* edCustom;
  QLineEdit* edInsertRecords;
  QToolButton* btSyncRecords;
  QWidget* plClient;
  QLabel* laInstructions;
  QLabel* imgInstructionsWarning;
  QWidget* plRequest;
  QWidget* plTarget;
  QLabel* laTarget;
  QLabel* ImgTargetWarning;
  QPushButton* btTarget;
  QWidget* plTargetBubble;
  QToolButton* btAddTarget;

  QList<TAIAssistantChatAttachmentBubble*> TargetBubbles() const { return FTargetButtonList; }
  QList<TAIAssistantChatAttachmentBubble*> SourceBubbles() const { return FAttachButtonList; }
  // The field chooser open now; nil when none is.
  TColumnsPopupEditForm* FieldPicker() const { return FFieldPicker.data(); }
  TAITableViewRecordsType RecordsType() const;

  // The host's grid selection: the selected columns, the first and last selected record (from 1;
  // below 1: no range), whether whole rows are selected, the records selected one by one, and
  // whether the user asked with the sync button.
  void UpdateSelectedColsRows(const QStringList& fieldList, int32_t startRecord, int32_t endRecord,
                              bool isFullRowSelection, const QList<int32_t>& selectedRows, bool manualSync);
  // Shows every warning from now on; false, after a warning box, when something required is
  // missing or wrong.
  bool CheckAllowAskAI();
  bool CanAskAI() override { return CheckAllowAskAI(); }

  void SetupControls() override;
  void AfterObjectRelatedProperties() override;
  void SetDefaultFocus() override;

  // The options changed (on the thread that posted it): the configurations are listed again on
  // the main thread while the page lives.
  void OnCMOptionsChanged(void* observer, const QString& notificationName, TDeverirHandle subject, void* ccUserInfo,
                          void* uiUserInfo);

protected:
  void ControlChange() override;
  void UpdateCustomQuery() override;
  void PrepareControls() override;
  void UserInfoChanged() override;
  bool NeedRequestSuggestion() override { return true; }
  int ObtainMaxRequestSuggestionCount() override { return 4; }
  QString ObtainTitle() override;
  QStringList ObtainOptionsList() override;
  QStringList ObtainOptionsList2() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void SetCaptions();
  void PresetInputTypes();
  bool ValidateRecords() const;
  bool ValidateTargetFields() const;
  // The records edit judged in the current mode; nil for all records of the page.
  QLineEdit* JudgedRecordsEdit() const;
  void UpdateWarnings();
  void LayoutRecordsControls(bool focus);
  void LayoutBubbles(QWidget* panel, const QList<TAIAssistantChatAttachmentBubble*>& bubbles, QToolButton* add);
  void cbRecordsChange();
  void StoreRecordsInUserInfo();
  void RecordsModeClick();
  void edCustomChange();
  void edInsertRecordsChange();
  void btSyncRecordsClick();
  void OpenFieldPicker(QWidget* button, bool target);
  void TargetFieldCheckChanged(const QString& fieldName, bool checked);
  void RefFieldCheckChanged(const QString& fieldName, bool checked);
  void TargetFieldCheckAllChanged(bool allChecked);
  void RefFieldCheckAllChanged(bool allChecked);
  void SelectSameAsReferencedFields();
  void SetFieldBubble(QList<TAIAssistantChatAttachmentBubble*>& list, const QString& fieldName, bool visible);
  void ClearFieldBubbles(QList<TAIAssistantChatAttachmentBubble*>& list);
  void AttachButtonDetachClick(TAIAssistantChatAttachmentBubble* bubble);
  QStringList BubbleCaptions(const QList<TAIAssistantChatAttachmentBubble*>& list) const;
  int32_t DatasetRowCount() const;

  QList<TAIAssistantChatAttachmentBubble*> FTargetButtonList;
  QList<TAIAssistantChatAttachmentBubble*> FAttachButtonList;
  TAIAssistantQueryUserInfo_TableView* FUserInfo_TableView = nullptr;
  // The chooser closes itself (and may go) when the user leaves it.
  QPointer<TColumnsPopupEditForm> FFieldPicker;
  bool FAskedOnce = false;
  bool FLoading = false;
};
