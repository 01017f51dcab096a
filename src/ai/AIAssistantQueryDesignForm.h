// The page of the Ask-AI popover on which the user writes or edits one saved AI Action of a place:
// the configuration to ask, the request (Ctrl+Enter asks at once) and, for some places, suggested
// instructions to start from. It edits the action through its form service: the dirty copy is
// the action as edited, saved on a worker under a name asked for when the action is new or saved
// as another. Each place derives its own page and sets its use case.
//
// The caller's context (UserInfo) is borrowed: the popover owns it and hands every page the same
// object, or nil before it drops it.
#pragma once

#include "ai/AIAssistantQueryUserInfo.h"
#include "forms/LibccBaseForm.h"
#include "model/CMAIAssistantQuery.h"
#include "theme/RoundedPanel.h"

#include <QList>
#include <QStringList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class TAIAssistantComboBox;
class TAIAssistantQueryExpandCollapseButton;

// A suggested instruction: its text, and the request it fills in when it differs from the text.
class TAIAssistantQuerySuggestionBubble : public TRoundedPanel {
  Q_OBJECT
public:
  explicit TAIAssistantQuerySuggestionBubble(QWidget* parent = nullptr);
  QString Text2;
  // Wraps the caption at maxWidth and takes the height the lines need.
  void FitTo(int maxWidth);

protected:
  void DrawCaption(QPainter& painter) override;
  void changeEvent(QEvent* event) override;

private:
  void ApplyThemeColors();
};

class TAIAssistantQueryDesignForm : public TLibccBaseForm {
  Q_OBJECT
public:
  explicit TAIAssistantQueryDesignForm(QWidget* owner = nullptr);
  ~TAIAssistantQueryDesignForm() override;

  TAIAssistantComboBox* cbConfig;
  QPlainTextEdit* meRequest;
  TAIAssistantQueryExpandCollapseButton* btExpandCollapse;

  TCMAIAssistantQueryUseCase UseCase() const { return FUseCase; }
  TAIAssistantQueryUserInfo* UserInfo() const { return FUserInfo; }
  // Stores the reference (no copy) and lets the page follow it.
  void SetUserInfo(TAIAssistantQueryUserInfo* value);
  bool PrepareShowDone() const { return FPrepareShowDone; }
  bool Saving() const { return FSaving; }
  // The action as edited, the page's controls written into it first for an action of the user's.
  TCMAIAssistantQuery* GetDirtyQuery();

  // Asks for a name when saveAs or the action is new; a worker saves; SaveEnd tells the result.
  void SaveAIAssistantQuery(bool saveAs);
  // "Do you want to save your changes to the AI Action?"; the modal result.
  int AskSave();
  // Unsaved changes of a saved action.
  bool NeedAskSave();
  // Whether the page closes now: refused while saving; otherwise it may ask to save.
  bool CloseQuery();
  virtual void SetDefaultFocus();
  virtual bool CanAskAI() { return true; }
  void RequestAskAI();
  // The suggestions drawn for the empty request; visible only while the request is empty.
  QList<TAIAssistantQuerySuggestionBubble*> SuggestionBubbles() const { return FBubbles; }
  QWidget* SuggestionPanel() const { return plRequestSuggestion; }

  int32_t ObjectTypeIndex() override;
  void BuildTitleCaption() override;
  void ClearAskTexts() override;
  TDeverirHandle GetContextObjectHandle() override;

signals:
  void ConfigChanged();
  void ControlChanged();
  void PrepareShowDoneSignal();
  void AskAIRequested();
  void SaveBegin();
  void SaveEnd(int32_t saveResult);

protected:
  void PrepareShowCompleted() override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  virtual void ControlChange();
  // The controls of the place written into the dirty action.
  virtual void UpdateCustomQuery() {}
  virtual void PrepareControls();
  virtual void UserInfoChanged() {}
  virtual bool NeedRequestSuggestion() { return false; }
  virtual int ObtainMaxRequestSuggestionCount() { return 2; }
  virtual QString ObtainTitle() { return {}; }
  virtual QStringList ObtainOptionsList() { return {}; }
  virtual QStringList ObtainOptionsList2() { return {}; }
  // Writes into the action as edited.
  void EditDirtyQuery(const std::function<void(TCMAIAssistantQuery& query)>& edit);
  void LoadConfigs();
  void LoadRequestSuggestions();
  void LayoutRequestSuggestions();

  void cbConfigChange(bool byUser);

  TCMAIAssistantQuery* FDirtyQuery = nullptr;
  bool FPrepareShowDone = false;
  bool FSaving = false;
  TCMAIAssistantQueryUseCase FUseCase = TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseUnknown;
  TAIAssistantQueryUserInfo* FUserInfo = nullptr;

private:
  void meRequestChange();
  void UpdateRequestSuggestionVisible();
  void RequestSuggestionClick(TAIAssistantQuerySuggestionBubble* bubble);
  void SaveFinished(int32_t result);
  void FollowDirtyObject();

  QWidget* plRequestSuggestion = nullptr;
  QLabel* laRequestSuggestion = nullptr;
  QList<TAIAssistantQuerySuggestionBubble*> FBubbles;
};
