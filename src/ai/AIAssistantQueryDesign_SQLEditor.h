// The Ask-AI pieces of a script editor: the page that edits an AI Action of the editor (request,
// whether the answer is code or prose, which of the editor's texts, schema and server go with
// it), the panel that runs one (a conversion first asks for the target database type and
// version) and shows its answer side by side with the editor's text or alone, and how the host
// puts the chosen code into its editor.
#pragma once

#include "ai/AIAssistantQueryDesignForm.h"
#include "ai/AIAssistantQueryResultPanel.h"

#include <QPointer>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TAIAssistantChatSessionPanel;
class TAIQuerySessionService;
class QToolButton;
class TAIAssistantQueryAttachButton;
class QAction;
class TAIAssistantQueryEEMemo;
class TEEMemo;

// How the host puts the answer's code into its editor.
enum TAIAssistantQueryApplyType {
  aqatUnknown = 0,
  aqatAppend = 1,
  aqatInsert = 2,
  aqatReplaceAll = 3,
  aqatReplaceSelected = 4,
};

// The caption of the Apply button for the type; empty for aqatUnknown.
QString AIQueryApplyCaption(TAIAssistantQueryApplyType type);
// Puts the code into the editor as the type says and selects it; nothing for aqatUnknown.
// Replacing the selection drops a final ";" of the code when the selection has none.
void ApplyAIQueryCode(TEEMemo& editor, TAIAssistantQueryApplyType type, const QString& code);

class TAIAssistantQueryDesignForm_SQLEditor : public TAIAssistantQueryDesignForm {
  Q_OBJECT
public:
  explicit TAIAssistantQueryDesignForm_SQLEditor(QWidget* owner = nullptr);

  QLabel* laTitle;
  QWidget* plRequest;
  QLabel* laAIResponse;
  QComboBox* cbAIResponse;
  QLabel* imgAIResponse;
  QWidget* plAttach;
  QLabel* laAttach;
  QList<TAIAssistantQueryAttachButton*> AttachButtons() const { return FAttachButtonList; }
  TAIAssistantQueryAttachButton* AttachButton(TCMAIAssistantQueryInputType type) const;

  void SetupControls() override;
  void AfterObjectRelatedProperties() override;
  void SetDefaultFocus() override;
  static QString ObtainAttachTypeDescription(TCMAIAssistantQueryInputType type);

protected:
  void UpdateCustomQuery() override;
  void PrepareControls() override;
  void UserInfoChanged() override;
  // The place's starting inputs of a new action.
  virtual void PresetInputTypes();
  // Which chips show for the place's context.
  virtual void AdjustAttachButtons();
  virtual QString AttachTypeDescription(TCMAIAssistantQueryInputType type) const
  {
    return ObtainAttachTypeDescription(type);
  }
  // The inputs of the checked chips.
  TCMAIAssistantQueryInputTypeSet CheckedInputTypes() const;

  QList<TAIAssistantQueryAttachButton*> FAttachButtonList;
  bool FLoading = false;

private:
  void AttachButtonChecked(TAIAssistantQueryAttachButton* button, bool byUser);
  void cbAIResponseChange();

  TCMAIAssistantQueryInputTypeSet FDirtyInputTypeSet;
  TAIAssistantQueryUserInfo_SQLEditor* FUserInfo_SQLEditor = nullptr;
};

class TAIAssistantQueryPanel_SQLEditor : public TAIAssistantQueryResultPanel {
  Q_OBJECT
public:
  explicit TAIAssistantQueryPanel_SQLEditor(QWidget* parent = nullptr);
  ~TAIAssistantQueryPanel_SQLEditor() override;

  // The conversion's page.
  QWidget* plQuery;
  QLabel* laQueryConvertSQLTitle;
  QComboBox* cbQueryConvertSQLConnType;
  QLineEdit* edQueryConvertSQLServerVersion;
  QPushButton* btQueryConvertSQL;
  QPushButton* btQueryConvertSQLCancel;
  // The result's page.
  QWidget* plResultCompare;
  QLabel* laResultCompareLeft;
  QLabel* laResultCompareRight;
  QWidget* plResultPreview;
  QLabel* laResultPreview;
  QWidget* plResultText;
  // Holds the chat view of the answer, made the first time the answer shows as text.
  QWidget* plResultTextSession;
  QLabel* laResultTextRemark;
  QPushButton* btResultBottomNewQuery;
  QToolButton* btResultBottomApply;
  QPushButton* btResultBottomContinue;
  QMenu* pmApply;
  // The result editors' right-click menu.
  QMenu* pmEEMemo;
  QAction* miEEMemoCopy;
  QAction* miEEMemoSelectAll;
  QAction* miEEMemoDiff;
  QAction* miEEMemoWordWrap;

  TAIAssistantQueryEEMemo* CompareLeft() const { return FCompareLeft; }
  TAIAssistantQueryEEMemo* CompareRight() const { return FCompareRight; }
  TAIAssistantQueryEEMemo* Preview() const { return FPreview; }
  QList<QWidget*> AttachmentChips() const { return FAttachmentPanelList; }
  // The answer's conversation shown read-only; nil until the answer first shows as text.
  TAIAssistantChatSessionPanel* QuerySessionPanel() const { return FQuerySessionPanel; }
  // Whether the code views show a block the user picked in the text ("Compare or Preview").
  bool CompareOrPreview() const { return FCompareOrPreview; }

  TAIAssistantQueryApplyType ResultApplyType() const { return FResultApplyType; }
  TAIAssistantQueryApplyType ResultApplyTypeDefault() const { return FResultApplyTypeDefault; }
  void SetResultApplyTypeDefault(TAIAssistantQueryApplyType value);
  QString ResultCodeBlock() const { return FResultCodeBlock; }
  bool Diff() const { return FDiff; }
  bool WordWrap() const { return FWordWrap; }
  void SetDiff(bool value);
  void SetWordWrap(bool value);

  void PrepareShow() override;
  void SetDefaultFocus() override;
  void Apply(TAIAssistantQueryApplyType type);
  void ContinueInNewChat();
  // Back to the Convert page, its target and version kept, to convert to another one.
  void NewQuery();

protected:
  // The text the suggestion is compared with.
  virtual QString OriginalText() const;
  virtual TCCConnType ServerConnType() const;
  // Whether an answer without code shows as text with "Continue in New Chat", and Apply offers
  // the kinds of apply.
  virtual bool OffersChatText() const { return true; }
  void StateChangedEvent() override;
  void UserInfoChanged() override;
  TAIQueryInputs ObtainInputs() override;
  void ApplyIfClosingWithApply() override;
  QWidget* QueryPage() const override { return plQuery; }
  void LayoutQuery() override;
  void LayoutResult() override;
  bool GetCanGoBack() const override;
  bool GetCanEdit() const override;
  bool GetCanSave() const override;
  void GoBack() override;
  void CloseWithoutApply() override;
  // Enter applies a suggestion shown, as the page's default button would.
  void keyPressEvent(QKeyEvent* event) override;

private:
  // The data role of a conversion target's provider (its kind is the item's data).
  static constexpr int ConvertTargetProviderRole = Qt::UserRole + 1;
  void CreateQueryPage();
  void FillConvertTargets();
  void CreateResultViews();
  void LayoutCompare();
  void LayoutPreview();
  void LayoutText();
  // The actions the chat view offers on each code block of the answer.
  QList<STAICodeBlockAction> QuerySessionPanelGetCodeBlockActions();
  void QuerySessionPanelCodeBlockCompareOrPreview(const QString& code);
  TAIAssistantQueryEEMemo* CreateEditor(QWidget* holder, TCCConnType connType);
  void CreateEditorMenu();
  // The menu's entries as they apply to the editor it opens on.
  void pmEEMemoPopup(TEEMemo* editor);
  // The conversation the query result holds now.
  TDeverirHandle ResultQuerySession() const;
  bool IsConvert() const;
  bool IsCustom() const;
  bool ShowsCode() const;
  void LoadSettings();
  void SaveSettings();

  QList<QWidget*> FAttachmentPanelList;
  bool FCloseWithContinueInNewChat = false;
  bool FCompareOrPreview = false;
  TDeverirHandle FQuerySession = 0;
  std::unique_ptr<TAIQuerySessionService> FQuerySessionService;
  TAIAssistantChatSessionPanel* FQuerySessionPanel = nullptr;
  TAIAssistantQueryApplyType FResultApplyType = aqatUnknown;
  TAIAssistantQueryApplyType FResultApplyTypeDefault = aqatUnknown;
  QString FResultCodeBlock;
  TAIAssistantQueryUserInfo_SQLEditor* FUserInfo_SQLEditor = nullptr;
  bool FDiff = true;
  bool FWordWrap = true;
  TAIAssistantQueryEEMemo* FCompareLeft = nullptr;
  TAIAssistantQueryEEMemo* FCompareRight = nullptr;
  TAIAssistantQueryEEMemo* FPreview = nullptr;
  TCCConnType FPreviewConnType = ccUnknown;
  // The editor the menu was last opened on.
  QPointer<TEEMemo> FMenuEditor;
  QString FShownLeft, FShownRight, FShownPreview;
};
