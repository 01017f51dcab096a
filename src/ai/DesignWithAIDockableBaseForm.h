// The base of the object designers that offer the user's saved AI Actions ("Ask AI"): an AI menu
// under one button of the designer's tool bar (Ask AI, Ctrl+I; the AI configuration to use; the
// pinned actions), the Ask-AI popover run on the designed object, and its answer brought back:
// a new definition of the object, a generated comment, or code written into a script editor.
// Comment boxes can carry a "Fill with AI" button that keeps every generated text as a version
// the user steps through; nothing the user typed is lost on the way.
//
// The designer plugs in through IAskAIDesigner: what its object is, and how it takes a suggested
// definition. Threads: main thread; the notification handlers only queue a step, which finds
// the form only while its identity lives.
#pragma once

#include "ai/AIAssistantQueryUserInfo.h"
#include "forms/DesignDockableBaseForm.h"
#include "model/CMAIAssistantQuery.h"
#include "theme/ThemedButton.h"

#include <QPointer>
#include <QPushButton>

#include <map>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class TAIAssistantQueryManagerForm;
class TEEMemo;

// What a designer tells its Ask-AI base.
class IAskAIDesigner {
public:
  virtual ~IAskAIDesigner() = default;
  // The designed object's schema, server and definition as a run sends them; the base sets the
  // configuration, the form service's object and whether the object is new.
  virtual void FillAIQueryContext(TAIAssistantQueryUserInfo_GeneralDesign& info) = 0;
  // Makes the suggested definition the designed object; false leaves the designer as it was.
  // uniquifyName: a name taken by another object is made unique.
  virtual bool ApplyAIDefinition(const QString& sql, bool uniquifyName) = 0;
};

// The visible "Fill with AI" / "Regenerate" button of a comment box: a themed push button,
// which the program's style paints in the theme's button roles (its face hot under the mouse,
// pressed while held).
class TAskAIFillButton : public TButton {
  Q_OBJECT
public:
  explicit TAskAIFillButton(QWidget* parent);

protected:
  void leaveEvent(QEvent* event) override;

signals:
  void Left();
};

enum TAskAINavArrowKind { anakPrev, anakNext };

// "<" or ">" of a comment box's version navigator.
class TAskAIVersionNavArrow : public QWidget {
  Q_OBJECT
public:
  TAskAIVersionNavArrow(QWidget* parent, TAskAINavArrowKind kind);

  TAskAINavArrowKind NavKind() const { return FNavKind; }
  bool Hover() const { return FHover; }
  bool Interactive() const { return FInteractive; }
  QString ArrowText;
  void SetNavInteractive(bool value);
  void SetColors(const QColor& panelBg, const QColor& arrow, const QColor& arrowDisabled);

signals:
  void Clicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  bool FHover = false;
  bool FInteractive = true;
  TAskAINavArrowKind FNavKind;
  QColor FPanelBgColor, FArrowColor, FArrowDisabledColor;
};

// One comment box's controls and the versions its AI answers made.
struct TAskAIMemoHookInfo {
  QPointer<QPlainTextEdit> Memo;
  TAskAIFillButton* FillWithAIButton = nullptr;
  QWidget* VersionNavigator = nullptr;
  TAskAIVersionNavArrow* PrevArrow = nullptr;
  TAskAIVersionNavArrow* NextArrow = nullptr;
  QLabel* Counter = nullptr;
  // Entry 0 is the text from before the first answer, then every answer in order, and any text
  // the user typed over a version before the next answer or step.
  QStringList VersionHistory;
  int CurrentVersionIndex = 0;
  bool PendingShowAskAIOverlayAfterApply = false;
};

class TDesignWithAIDockableBaseForm : public TDesignDockableBaseForm {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TDesignWithAIDockableBaseForm)
public:
  explicit TDesignWithAIDockableBaseForm(QWidget* owner = nullptr);
  ~TDesignWithAIDockableBaseForm() override;

  QAction* acAIAssistantAskAI = nullptr;
  QAction* acAIAssistantConfig = nullptr;

  // Builds the AI menu under item when the designer, the item and the form's tool bar exist;
  // in any case follows the AI options and the saved actions, and hooks memo when given.
  virtual void SetupAskAI(IAskAIDesigner* designer, QToolButton* item, QPlainTextEdit* memo);
  // Opens the popover at once, or once the form's preparation has ended.
  void RequestOpenAskAI();
  bool PendingOpenAskAIOnShow() const { return FPendingOpenAskAIOnShow; }
  // The popover on the designer's AI Actions.
  void OpenAskAI();
  // Runs one saved action at once.
  void AskAIWithQuery(TCMAIAssistantQuery* query);
  // The menu built again from the options and the saved actions.
  void SetupAIQueryActions();

  // Hooks a comment box: "Fill with AI" over its top right while the mouse is over it. Returns
  // the button; nil for no box. A box hooked again keeps its hook.
  TAskAIFillButton* AddAskAIButtonToMemo(QPlainTextEdit* memo);
  TAskAIMemoHookInfo* FindAskAIMemoHook(const QPlainTextEdit* memo) const;
  // Steps a box's versions by delta; the text the user typed over the shown version is kept as
  // the newest version first.
  void StepAskAIVersion(QPlainTextEdit* memo, int delta);
  // The fill button shown again on the boxes that took a comment, once its popover has closed.
  void ShowPendingAskAIOverlays();

  QString AIConfigUUID() const { return FAIConfigUUID; }
  TAIAssistantQueryManagerForm* AIQueryManager() const { return FAIQueryManager; }
  QToolButton* AskAIActionClientItem() const { return FAskAIActionClientItem; }
  // The script editor that answers of the script editor's kind go into; none by default.
  void SetAskAIEEMemo(TEEMemo* memo) { FAskAIEEMemo = memo; }
  // The designed object is treated as new, in the run's context and when a definition is taken.
  void SetForceAskAICreateMode(bool value) { FForceAskAICreateMode = value; }
  bool ForceAskAICreateMode() const { return FForceAskAICreateMode; }

  // Closes the popover first; a popover that stays keeps the designer open.
  void CanCloseHook(bool& canClose) override;

  void OnProjectObjectListCached(void* observer, const QString& notificationName, TDeverirHandle subject,
                                 void* ccUserInfo, void* uiUserInfo);
  void OnAIFeatureVisibleChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                 void* ccUserInfo, void* uiUserInfo);
  void OnCMOptionsChanged(void* observer, const QString& notificationName, TDeverirHandle subject, void* ccUserInfo,
                          void* uiUserInfo);

protected:
  void PrepareShowCompleted() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The popover's answer taken into the designer.
  virtual void ApplyAIQueryResult(TAIAssistantQueryManagerForm* popover);
  virtual void AIQueryManagerClose(TAIAssistantQueryManagerForm* popover);
  virtual TAIAssistantQueryUserInfo_GeneralDesign ObtainAIQueryUserInfo_GeneralDesign();
  virtual TAIAssistantQueryUserInfo_SQLEditor ObtainAIQueryUserInfo_SQLEditor(TEEMemo* memo);

private:
  void TryOpenPendingAskAI();
  void SetItemVisible(bool visible);
  TAIAssistantQueryManagerForm* NewAIQueryManager();
  void ConfigureAIQueryManager(TAIAssistantQueryManagerForm* popover);
  void PlaceAndPopup(TAIAssistantQueryManagerForm* popover, bool isNew);
  void AIQueryManagerExecuteEnd(TAIAssistantQueryManagerForm* popover, bool success, bool& applyNow);
  void AIQueryManagerConfigChange(TAIAssistantQueryManagerForm* popover);
  void ChooseAIConfig(const QString& uuid);
  void ApplySQLEditorResult(TAIAssistantQueryManagerForm* popover);
  void ApplyComment(const QString& comment);
  void FillButtonClicked();
  void PushVersion(TAskAIMemoHookInfo& hook, const QString& generated);
  void KeepUserText(TAskAIMemoHookInfo& hook);
  void ShowVersion(TAskAIMemoHookInfo& hook);
  void UpdateNavigator(TAskAIMemoHookInfo& hook);
  void UpdateFillButtonCaption(TAskAIMemoHookInfo& hook);
  void LayoutHook(TAskAIMemoHookInfo& hook);
  void BuildNavigator(TAskAIMemoHookInfo& hook);
  void ShowOverlay(TAskAIMemoHookInfo& hook);
  void HideIfNotHovered(TAskAIMemoHookInfo& hook);
  TAskAIMemoHookInfo* HookOfControl(const QObject* control);

  IAskAIDesigner* FDesigner = nullptr;
  QPointer<QToolButton> FAskAIActionClientItem;
  bool FItemVisible = false;
  QMenu* FAskAIMenu = nullptr;
  QMenu* FConfigMenu = nullptr;
  // Holds the actions made for each build of the menu.
  QObject* ActionListBatch = nullptr;
  std::map<const QPlainTextEdit*, std::unique_ptr<TAskAIMemoHookInfo>> FAskAIMemoHookDict;
  QPointer<TEEMemo> FAskAIEEMemo;
  QString FAIConfigUUID;
  TAIAssistantQueryManagerForm* FAIQueryManager = nullptr;
  bool FPendingOpenAskAIOnShow = false;
  bool FForceAskAICreateMode = false;
};
