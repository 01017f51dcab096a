// The Ask-AI popover of the designers: on its left the user's saved AI Actions of one place
// (headed by "Untitled" for a new one: filter, rename in place, delete, pin to the Ask AI menu, a
// pane the user may hide), beside it the page that edits the chosen action, and the run's panel
// with its answer, the previous answer kept as "Last Result". It runs nothing itself: saving
// belongs to the pages, running, stopping and applying to the panels.
//
// Threads: main thread. Rename, delete and pin each take a worker; every step that comes back
// first checks that the popover still lives; the list refills when the core library reports the
// actions changed.
#pragma once

#include "ai/AIAssistantQueryPanel.h"
#include "ai/AIAssistantQueryUserInfo.h"
#include "model/CMAIAssistantQuery.h"
#include "model/NotificationHandlers.h"
#include "widgets/Popover.h"

#include <QHash>
#include <QModelIndex>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QToolButton;
class TAIAssistantQueryDesignForm;
class TNotificationBar;
class TTreeCellButtons;
class TVTFilterFrame;

enum TAIAssistantQueryManagerPage {
  aqmpUnknown = 0,
  aqmpDesign = 1,
  aqmpExecute = 2,
  aqmpResult = 3,
  aqmpLastResult = 4,
};

class TAIAssistantQueryManagerForm : public TPopover, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TAIAssistantQueryManagerForm)
public:
  explicit TAIAssistantQueryManagerForm(QWidget* owner);
  ~TAIAssistantQueryManagerForm() override;

  QWidget* plMain;
  QWidget* plLeft;
  QWidget* plClient;
  QWidget* plBottom;
  QWidget* plHidden;
  QToolButton* btLeftPanel;
  QToolButton* btSave;
  QAction* miSave;
  QAction* miSaveAs;
  QPushButton* btLastResult;
  QPushButton* btAskAI;
  QPushButton* btClose;
  TVTFilterFrame* vtQuery;
  QWidget* plNew;
  QToolButton* btNew;
  QMenu* pmQuery;
  QAction* miQueryPin;
  QAction* miQueryDelete;
  QAction* miQueryRename;
  TNotificationBar* nbError;
  TNotificationBar* nbLoading;

  TCMAIAssistantQueryUseCase UseCase() const { return FUseCase; }
  void SetUseCase(TCMAIAssistantQueryUseCase value) { FUseCase = value; }
  TDeverirHandle DefaultQueryHandle() const { return FDefaultQueryHandle; }
  void SetDefaultQueryHandle(TDeverirHandle value) { FDefaultQueryHandle = value; }
  TAIAssistantQueryUserInfo* UserInfo() const { return FUserInfo.get(); }
  // Keeps a copy; nil drops it and every page lets go of it.
  void SetUserInfo(const TAIAssistantQueryUserInfo* value);
  TAIAssistantQueryDesignForm* QueryDesign() const { return FQueryDesign; }
  // The current run's panel, else the last result's.
  TAIAssistantQueryPanel* QueryPanel() const { return FQueryPanel ? FQueryPanel : FQueryPanelLastResult; }
  TAIAssistantQueryPanel* LastResultPanel() const { return FQueryPanelLastResult; }
  TAIAssistantQueryManagerPage Page() const { return FPage; }
  QStandardItemModel* QueryModel() const { return FModel; }

  QSize GetDefaultSize();
  QSize GetMinimumSize();
  QSize GetMaximumSize();

  // Host events; Sender is always the popover.
  std::function<void()> OnApply;
  std::function<void()> OnConfigChange;
  TAIAssistantQueryExecuteBeginEvent OnExecuteBegin;
  TAIAssistantQueryExecuteEndEvent OnExecuteEnd;

  void PrepareShow() override;
  // Runs the saved action of this place at once, without the design page.
  void AskAIWithoutDesign(TDeverirHandle query);
  void ResetLastResult();
  void ApplyTheme() override;

  // The list.
  void ReloadQueryList();
  QModelIndex FindQueryNode(TDeverirHandle query) const;
  // The row of the action; nil: "Untitled".
  QModelIndex FindRow(const TCMAIAssistantQuery* query) const;
  bool SelectQuery(TDeverirHandle query);
  void PinQuery(TDeverirHandle query, bool pin);
  void RenameQuery(TDeverirHandle query, const QString& name);
  void DeleteQuery(TDeverirHandle query);
  // The selected row's action; nil for "Untitled" or none.
  TCMAIAssistantQuery* SelectedQuery() const;
  void DeleteSelectedQuery();
  void btNewClick();
  void SaveQuery();
  void SaveQueryAs();
  void OnProjectObjectListCached(void* observer, const QString& notificationName, TDeverirHandle subject,
                                 void* ccUserInfo, void* uiUserInfo);

protected:
  void ApplyBorderColor() override;
  bool CanHookControl(QWidget* control) const override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateList();
  void CreateBottomBar();
  void SetPage(TAIAssistantQueryManagerPage page);
  void UpdateSizeConstraints(bool resetSize);
  void KeepInsideWorkArea();
  TAIAssistantQueryDesignForm* CreateQueryDesign();
  void FreeQueryDesign(TAIAssistantQueryDesignForm* form);
  // Every design form holding a pointer to the popover's copy of the user info.
  QList<TAIAssistantQueryDesignForm*> BorrowingDesignForms() const;
  void ShowSelectedQueryDesign();
  TAIAssistantQueryPanel* CreateQueryPanel();
  void FreeQueryPanel(TAIAssistantQueryPanel* panel);
  void ReleaseQueryPanel();
  void AskAI(TAIAssistantQueryDesignForm* form);
  void StartAskAIWithoutDesign(TDeverirHandle query);
  void HiddenFormPrepared(TAIAssistantQueryDesignForm* form);
  void PanelExecuteBegin(TAIAssistantQueryPanel* panel, TAIAssistantQueryUserInfo* userInfo, bool& stopNow);
  void PanelExecuteEnd(TAIAssistantQueryPanel* panel, bool success, const QString& error, bool& applyNow);
  void PanelEdit();
  void FormSaveEnd(TAIAssistantQueryDesignForm* form, int32_t result);
  void SelectionChanged(const QModelIndex& current, const QModelIndex& previous);
  void SelectIndex(const QModelIndex& index);
  void ItemEdited(QStandardItem* item);
  void LoadListVisibility();
  void SaveListVisibility();
  void RunListStep(std::function<void()> call);
  void LayoutPanels();
  void ShowListMenu(const QPoint& pos);

  bool FAskAIWithoutDesign = false;
  TDeverirHandle FCMProjectHandle = 0;
  TDeverirHandle FDefaultQueryHandle = 0;
  TAIAssistantQueryManagerPage FPage = aqmpUnknown;
  bool FPrepareShowDone = false;
  TAIAssistantQueryDesignForm* FQueryDesign = nullptr;
  // One entry per row, keyed by the row's action (0: "Untitled"); nil until its page is made.
  QHash<TDeverirHandle, TAIAssistantQueryDesignForm*> FQueryDesignDict;
  TDeverirHandle FQueryHandleToBeSelected = 0;
  // The row to move to once the save under way succeeds, by its action (0: "Untitled").
  std::optional<TDeverirHandle> FQueryAfterSave;
  TAIAssistantQueryPanel* FQueryPanel = nullptr;
  TAIAssistantQueryPanel* FQueryPanelLastResult = nullptr;
  bool FShowDefaultNode = true;
  TCMAIAssistantQueryUseCase FUseCase = TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseUnknown;
  std::unique_ptr<TAIAssistantQueryUserInfo> FUserInfo;
  QStandardItemModel* FModel;
  TTreeCellButtons* FPinButtons = nullptr;
  bool FSelectionGuard = false;
  bool FEditGuard = false;
  bool FResizing = false;
};
