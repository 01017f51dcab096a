// The AI assistant pane: a top bar (the session picker with New and More, or the find bar of the
// current chat) over the current chat session or, while there is none, a panel that welcomes the
// user or asks them to enable the assistant. It keeps the chat sessions of the service, one
// session panel per session shown, remembers the last session and the chat's zoom. No window of
// this build hosts it; a host creates it, calls ApplyTheme and PrepareShow, and hears
// OptionsRequested when the user asks for the AI options and NewQueryRequested when they ask for
// a query of a code block's text.
#pragma once

#include "ai/AIChatService.h"
#include "ai/AIAssistantComboBox.h"
#include "forms/BaseForm.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class TAIAssistantChatSessionPanel;
class TCMContext;
class TCMHolder;
class THintPopover;

enum TAIAssistantFrameMode { afmChat = 0, afmChatFind = 1, afmChatList = 2, afmChatListManage = 3, afmChatSearch = 4 };

class TAIAssistantFrame : public QWidget {
  Q_OBJECT
public:
  explicit TAIAssistantFrame(TAIChatService& service, QWidget* parent = nullptr);
  ~TAIAssistantFrame() override;

  void ApplyTheme();
  // Once: reads the sessions and makes the last one current.
  void PrepareShow();
  // "Chat 1" with the first visible configuration when there is no session yet.
  void AddDefaultSession();
  void NewChat();
  void SelectSession(const QString& uuid);
  // Shows the listed chat of the UUID (a note of a fork leads there); nothing for another.
  void JumpToSession(const QString& uuid);
  void RenameSession();
  // Renames or deletes the chat of the UUID, asking first.
  void RenameSessionOf(const QString& uuid);
  void DeleteSessionOf(const QString& uuid);
  void ClearSession();
  void DeleteSession();
  // A new chat with the current one's messages up to and including the message; it becomes current.
  void ForkSession(int64_t messageId);
  // What chats attach: the connections of the context, the host's open tabs (in tab order, the
  // first one of the host's window left out), the tab and the holder the host works on now.
  void SetCMContext(TCMContext* context);
  void SetOpenTabs(std::function<QList<TBaseForm*>()> openTabs);
  void SetActiveForm(TBaseForm* form);
  TBaseForm* ActiveForm() const { return FActiveForm; }
  void SetActiveHolder(TCMHolder* holder);
  TCMHolder* ActiveHolder() const { return FActiveHolder; }
  // The host closed the tab: no chat keeps it attached.
  void RemoveAttachedForm(TBaseForm* form);
  // Writes the relative times of the chat, the list of chats and the found messages again; the
  // elapsed timer does it every 15 seconds.
  void RefreshElapsedTime();
  QTimer* ElapsedTimer() const { return FElapsedTimer; }
  void SetChatZoom(int zoom);
  void ZoomIn();
  void ZoomOut();
  void EnterFindMode();
  void FindNext();
  void FindPrevious();
  void CloseFind();
  // The list of chats, or with a text the chats and messages that hold it, searched on a worker;
  // the results of an earlier text that arrive late are dropped.
  void EnterSearchMode();
  void CloseSearch();
  // The list of chats with check boxes, to delete several at once; Done goes back to the list.
  void EnterManageMode();
  void LeaveManageMode();
  void SelectAllChats(bool checked);
  // Asks, then deletes the checked chats; nothing when none is checked.
  void DeleteCheckedChats();

  TAIAssistantFrameMode Mode() const { return FMode; }
  const QList<TAIChatSession>& SessionList() const { return FSessionList; }
  const TAIChatSession* CurrentSession() const;
  TAIAssistantChatSessionPanel* SessionPanel() const { return FSessionPanel; }
  TAIAssistantComboBox* ChatList() const { return FChatList; }
  QToolButton* NewButton() const { return FNewButton; }
  QMenu* MoreMenu() const { return FMoreMenu; }
  QToolButton* MoreButton() const { return FMoreButton; }
  // Offers to widen the pane while it is narrower than 600 pixels, else to narrow it.
  QToolButton* ExpandButton() const { return FExpandButton; }
  // The one-time hint at an answer's fork button; nil once it was closed for good.
  THintPopover* ForkHint() const { return FForkHint.data(); }
  QLabel* EmptyLabel() const { return FEmptyLabel; }
  QPushButton* EmptyButton() const { return FEmptyButton; }
  QLineEdit* FindBox() const { return FFindBox; }
  QWidget* EmptyPanel() const { return FEmptyPanel; }
  QToolButton* ManageButton() const { return FManageButton; }
  QLineEdit* SearchBox() const { return FSearchBox; }
  QListWidget* SearchList() const { return FSearchList; }
  // The menu of the list of chats' rows.
  QMenu* ChatListMenu() const { return FChatListMenu; }
  // The bar over the list of chats: Edit or Done, Select All or Unselect All, Delete.
  QToolButton* ChatListEdit() const { return FChatListEdit; }
  QToolButton* ChatListDone() const { return FChatListDone; }
  QToolButton* ChatListSelectAll() const { return FChatListSelectAll; }
  QToolButton* ChatListUnselectAll() const { return FChatListUnselectAll; }
  QToolButton* ChatListDelete() const { return FChatListDelete; }
  // Searches that have not yet come back.
  int SearchesRunning() const { return FSearchesRunning; }
  // A session operation runs on its worker: New and the picker wait, the empty pane says so.
  bool Preparing() const { return !FOperations.isEmpty(); }

signals:
  // The user asked for the AI assistant's options.
  void OptionsRequested();
  // The user asked to widen or narrow the pane (ExpandButton's hint says which); the host does it.
  void ExpandCollapseClicked();
  // The user asked for a new query holding a code block's text; the host opens a query editor
  // tab with it.
  void NewQueryRequested(const QString& text);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The relative times are written again every 15 seconds while the pane shows.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildTopBar();
  void AddSession(const QString& name, const QString& configUuid);
  // Starts the operation on the service's worker; done runs on its result while the frame lives.
  using TOperationDone = std::function<void(bool succeeded, const TAIChatSession& made)>;
  void RunSessionOperation(const TAISessionOperation& operation, TOperationDone done);
  void FinishSessionOperation(uint64_t number, bool succeeded, const TAIChatSession& made, const QString& error);
  // The options changed: the sessions are read again and the pane follows the assistant's switch.
  void FollowOptionsChanged();
  void BuildMoreMenu();
  bool HandleKey(QKeyEvent* event);
  // A key typed in the list of chats goes on in the search box: Backspace takes its last
  // character, a character replaces its text. Whether the key was taken.
  bool TypeIntoSearchBox(const QKeyEvent& key);
  // The wheel anywhere over the frame: over the chat it scrolls the chat, or zooms with Ctrl held;
  // over the bars it does nothing. The lists of chats and hits scroll as lists do.
  bool RouteWheel(QWidget* target, QWheelEvent* event);
  void MakeForkHint();
  void PointForkHint(QToolButton* button);
  void UpdateSessionList();
  void UpdateChatCombo();
  void UpdateControls();
  void UpdateEmptyPanel();
  void UpdatePickerWidth();
  void UpdateExpandButton();
  void UpdateMoreMenu();
  void SaveLastSession();
  void RestoreLastSession();
  bool ChatEnabled() const;
  void RunFind(bool forward);
  void BuildSearchBar();
  void BuildChatListTop();
  void BuildChatListMenu();
  void SetChatListDeleteIcon();
  void ShowChatListMenu(const QPoint& at);
  void ApplyPreviews(const QHash<QString, QString>& previews);
  void UpdateChatListBar();
  QStringList CheckedChats() const;
  void RunSearch();
  // A title over the found chats or messages, not selectable, at row.
  void AddSearchHeader(const QString& name, int row);
  // Shows the found message's chat, scrolled to the message with the search text marked in it.
  void GoToSearchHit(const QListWidgetItem* hit);
  void ShowSearchHits(uint64_t generation, const QString& text, const std::optional<QList<TAIChatSearchHit>>& hits);

  TAIChatService& FService;
  TCMContext* FCMContext = nullptr;
  std::function<QList<TBaseForm*>()> FOpenTabs;
  QPointer<TBaseForm> FActiveForm;
  TCMHolder* FActiveHolder = nullptr;
  QPointer<THintPopover> FForkHint;
  QList<TAIChatSession> FSessionList;
  std::vector<std::unique_ptr<TAIComboSessionItem>> FComboItems;
  QHash<QString, TAIAssistantChatSessionPanel*> FSessionPanels;
  TAIAssistantChatSessionPanel* FSessionPanel = nullptr;
  QString FCurrentUuid;
  TAIAssistantFrameMode FMode = afmChat;
  bool FPrepareShowDone = false;
  QString FFindText;
  bool FFindTextFound = false;
  // Why the session store cannot be read; the empty panel says it while it is set.
  QString FStoreProblem;
  uint64_t FSearchGeneration = 0;
  QHash<uint64_t, TOperationDone> FOperations;
  int FSearchesRunning = 0;
  std::vector<std::thread> FSearchThreads;

  QWidget* FChatBar = nullptr;
  QWidget* FFindBar = nullptr;
  QWidget* FSearchBar = nullptr;
  QToolButton* FManageButton = nullptr;
  QLineEdit* FSearchBox = nullptr;
  QTimer* FSearchTimer = nullptr;
  QListWidget* FSearchList = nullptr;
  QMenu* FChatListMenu = nullptr;
  // The chat the menu was opened on; empty for none.
  QString FChatListMenuSession;
  // The latest message of each listed chat, as the last read of them found it.
  QHash<QString, QString> FSessionPreviews;
  QWidget* FChatListPage = nullptr;
  QWidget* FChatListTop = nullptr;
  QToolButton* FChatListEdit = nullptr;
  QToolButton* FChatListDone = nullptr;
  QToolButton* FChatListSelectAll = nullptr;
  QToolButton* FChatListUnselectAll = nullptr;
  QToolButton* FChatListDelete = nullptr;
  QToolButton* FSearchClose = nullptr;
  QToolButton* FSearchNew = nullptr;
  Qt::CheckState FPressedState = Qt::Unchecked;
  TAIAssistantComboBox* FChatList = nullptr;
  QToolButton* FNewButton = nullptr;
  QToolButton* FMoreButton = nullptr;
  QMenu* FMoreMenu = nullptr;
  QToolButton* FExpandButton = nullptr;
  QLineEdit* FFindBox = nullptr;
  QTimer* FFindTimer = nullptr;
  QTimer* FElapsedTimer = nullptr;
  QStackedWidget* FClient = nullptr;
  QStackedWidget* FChats = nullptr;
  QWidget* FEmptyPanel = nullptr;
  QLabel* FEmptyImage = nullptr;
  QLabel* FEmptyLabel = nullptr;
  QPushButton* FEmptyButton = nullptr;
};
