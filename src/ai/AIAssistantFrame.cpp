/*
 * Hosts the chat pane: a bar with the chat picker, a find bar, a search bar, and below them the
 * current chat, the list of chats or a panel saying why there is none. FMode says which of these
 * is up, and UpdateControls brings the widgets in line with it, so code that changes the mode or
 * the sessions ends there. UpdateSessionList reads the sessions from the service; SelectSession
 * makes a chat's panel on first use and keeps it by uuid. Changes to chats run as numbered service
 * operations whose callbacks wait in FOperations. Until the host calls PrepareShow, no chat is
 * shown.
 */
#include "ai/AIAssistantFrame.h"

#include "ai/AIChatListDelegate.h"
#include "ai/AIChatMessagePanel.h"
#include "ai/AIChatRoutines.h"
#include "ai/AIChatSessionPanel.h"
#include "core/FormRoutines.h"
#include "forms/InputBox.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "core/DeverirTheme.h"
#include "model/AIAssistantOptions.h"
#include "platform/DeverirRegistry.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"
#include "widgets/HintPopover.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The current chat is listed beyond these five if it stands further down, so the picker holds at
// most six chats.
constexpr int PickerSessions = 5;
// The steps of the Zoom menu. ZoomIn and ZoomOut spell out the same values, so a new step has to
// be added there too.
constexpr int Zooms[] = {100, 110, 125, 150};

} // namespace

// Builds the widgets once and wires them to the service. The order matters: both bars must exist
// before they go into the layout, and FSearchList before BuildChatListTop moves it onto its page.
TAIAssistantFrame::TAIAssistantFrame(TAIChatService& service, QWidget* parent) : QWidget(parent), FService(service)
{
  setObjectName(u"AIAssistantFrame"_s);
  auto* layout = NewColumnLayout(this);
  FFindTimer = new QTimer(this);
  FFindTimer->setSingleShot(true);
  // Each change of the text restarts the timer, so the find runs 300 ms after the last keystroke
  // and not at every letter.
  FFindTimer->setInterval(300);
  FSearchTimer = new QTimer(this);
  FSearchTimer->setSingleShot(true);
  FSearchTimer->setInterval(300);
  FElapsedTimer = new QTimer(this);
  // Every 15 seconds, and just while the pane is visible: showEvent starts it and hideEvent stops
  // it.
  FElapsedTimer->setInterval(15000);
  connect(FElapsedTimer, &QTimer::timeout, this, &TAIAssistantFrame::RefreshElapsedTime);
  BuildTopBar();
  BuildSearchBar();
  layout->addWidget(FChatBar);
  layout->addWidget(FFindBar);
  layout->addWidget(FSearchBar);
  FClient = new QStackedWidget(this);
  FChats = new QStackedWidget(FClient);
  FEmptyPanel = NewNamedPanel(FClient, u"plEmpty"_s);
  auto* empty = new QVBoxLayout(FEmptyPanel);
  empty->addStretch(2);
  FEmptyImage = new QLabel(FEmptyPanel);
  FEmptyImage->setAlignment(Qt::AlignCenter);
  FEmptyLabel = new QLabel(FEmptyPanel);
  FEmptyLabel->setObjectName(u"laEmpty"_s);
  FEmptyLabel->setAlignment(Qt::AlignCenter);
  FEmptyLabel->setWordWrap(true);
  FEmptyButton = new QPushButton(u"Options..."_s, FEmptyPanel);
  FEmptyButton->setObjectName(u"btEmpty"_s);
  empty->addWidget(FEmptyImage);
  empty->addWidget(FEmptyLabel);
  empty->addWidget(FEmptyButton, 0, Qt::AlignHCenter);
  empty->addStretch(3);
  FSearchList = new QListWidget(FClient);
  FSearchList->setObjectName(u"vtChatSearch"_s);
  FSearchList->setWordWrap(true);
  FSearchList->setUniformItemSizes(false);
  // Remembers the check state from before the click. The click handler compares against it to tell
  // whether the box itself was hit.
  connect(FSearchList, &QListWidget::itemPressed, this,
          [this](QListWidgetItem* item) { FPressedState = item->checkState(); });
  connect(FSearchList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const QString uuid = item->data(Qt::UserRole).toString();
    if (FMode == afmChatListManage) {
      // A click beside the check box toggles it too; one on the box has toggled it already.
      if (!uuid.isEmpty() && item->checkState() == FPressedState)
        item->setCheckState(FPressedState == Qt::Checked ? Qt::Unchecked : Qt::Checked);
      return;
    }
    // Headers and message rows such as "No items found" carry no uuid, so a click on them does
    // nothing.
    if (uuid.isEmpty())
      return;
    if (item->data(TAIChatListDelegate::HitRowRole).toBool())
      GoToSearchHit(item);
    else {
      // The search is closed first, so the chosen chat opens in chat mode with its own bar.
      CloseSearch();
      SelectSession(uuid);
    }
  });
  // Follows single clicks on check boxes. Code that changes many rows blocks this signal and calls
  // UpdateChatListBar once at the end.
  connect(FSearchList, &QListWidget::itemChanged, this, [this] { UpdateChatListBar(); });
  FSearchList->installEventFilter(this);
  // The delegate asks for the text when it needs it. It gets an empty one outside a message
  // search, also while managing, where the text merely narrows the list.
  FSearchList->setItemDelegate(new TAIChatListDelegate(
    [this] { return FMode == afmChatSearch ? FSearchBox->text().trimmed() : QString(); }, FSearchList));
  FSearchList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FSearchList, &QWidget::customContextMenuRequested, this, &TAIAssistantFrame::ShowChatListMenu);
  BuildChatListMenu();
  connect(&FService, &TAIChatService::PreviewsRead, this, &TAIAssistantFrame::ApplyPreviews);
  BuildChatListTop();
  FClient->addWidget(FEmptyPanel);
  FClient->addWidget(FChats);
  FClient->addWidget(FChatListPage);
  layout->addWidget(FClient, 1);
  connect(FEmptyButton, &QPushButton::clicked, this, &TAIAssistantFrame::OptionsRequested);
  connect(&FService, &TAIChatService::SaveLoadError, this, [](const QString& text) { WShowError(text); });
  connect(&FService, &TAIChatService::RequestStarted, this, [this] { UpdateSessionList(); });
  connect(&FService, &TAIChatService::RequestCompleted, this, [this] { UpdateSessionList(); });
  connect(&FService, &TAIChatService::SessionsChanged, this, [this] { UpdateSessionList(); });
  connect(&FService, &TAIChatService::OptionsChanged, this, &TAIAssistantFrame::FollowOptionsChanged);
  connect(&FService, &TAIChatService::SessionOperationDone, this, &TAIAssistantFrame::FinishSessionOperation);
  connect(&FService, &TAIChatService::ContinuedInNewChat, this, [this](const QString& uuid) {
    // The list is read again first, because JumpToSession ignores a uuid that FSessionList does
    // not hold yet.
    UpdateSessionList();
    JumpToSession(uuid);
  });
  connect(FFindTimer, &QTimer::timeout, this, &TAIAssistantFrame::FindPrevious);
  // The wheel goes to whatever child is under the mouse (a code block's editor zooms its own
  // text with Ctrl); the frame sees it first.
  qApp->installEventFilter(this);
  UpdateControls();
}

// Waits for the searches still running, since their threads use this frame and its service.
// Destroying a std::thread that was not joined would end the program.
TAIAssistantFrame::~TAIAssistantFrame()
{
  for (std::thread& search : FSearchThreads)
    search.join();
}

void TAIAssistantFrame::FollowOptionsChanged()
{
  UpdateSessionList();
  // Turned off, the assistant leaves its lists and finds: the chat's place shows why it is empty.
  if (!AIAssistantOptions.AIAssistantEnable && FMode != afmChat) {
    if (FMode == afmChatFind)
      CloseFind();
    else
      CloseSearch();
  }
  UpdateControls();
}

void TAIAssistantFrame::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  // The times went on while the pane was hidden.
  RefreshElapsedTime();
  FElapsedTimer->start();
}

void TAIAssistantFrame::hideEvent(QHideEvent* event)
{
  QWidget::hideEvent(event);
  FElapsedTimer->stop();
}

void TAIAssistantFrame::RefreshElapsedTime()
{
  // Only the visible chat needs it; the times of the others are not on screen.
  if (FSessionPanel)
    FSessionPanel->RefreshElapsedTime();
  // A repaint is enough here: the rows keep the time of the last change itself, so no data has to
  // be set again.
  FSearchList->viewport()->update();
}

void TAIAssistantFrame::BuildTopBar()
{
  FChatBar = NewNamedPanel(this, u"plChatBar"_s);
  FChatBar->setFixedHeight(40);
  auto* bar = new QHBoxLayout(FChatBar);
  bar->setContentsMargins(8, 4, 8, 4);
  FChatList = new TAIAssistantComboBox(FChatBar);
  FChatList->setObjectName(u"cbChatList"_s);
  FChatList->SetDrawChecked(true);
  FChatList->SetDrawHover(true);
  FChatList->SetFlat(true);
  FManageButton = SetUpChatButton(new QToolButton(FChatBar), u"btChatBarManage"_s, u"Manage Chats"_s, u"TB_MENU"_s);
  bar->addWidget(FManageButton);
  connect(FManageButton, &QToolButton::clicked, this, &TAIAssistantFrame::EnterSearchMode);
  FNewButton = SetUpChatButton(new QToolButton(FChatBar), u"btChatBarNew"_s, u"New Chat"_s, u"AI_NEW"_s);
  FMoreButton = SetUpChatButton(new QToolButton(FChatBar), u"btChatBarMore"_s, u"More Chat Actions"_s, u"MORE"_s);
  bar->addWidget(FChatList, 1);
  bar->addWidget(FNewButton);
  bar->addWidget(FMoreButton);
  // Made without hint and picture, because both depend on the frame's width and come from
  // UpdateExpandButton.
  FExpandButton = SetUpChatButton(new QToolButton(FChatBar), u"btExpandCollapse"_s, {}, {});
  FExpandButton->setFixedSize(25, 25);
  bar->addWidget(FExpandButton);
  // Widening or narrowing the pane is the host's: the frame only says which the button offers.
  connect(FExpandButton, &QToolButton::clicked, this, &TAIAssistantFrame::ExpandCollapseClicked);
  UpdateExpandButton();
  // The activated signal comes from the user's own pick and not from setCurrentIndex, so
  // rebuilding the picker does not select a chat.
  connect(FChatList, &QComboBox::activated, this, [this](int index) {
    if (const TAIComboSessionItem* item = FChatList->SessionAt(index))
      for (const auto& held : FComboItems)
        if (held.get() == item)
          SelectSession(FSessionList[int(&held - FComboItems.data())].Uuid);
  });
  connect(FNewButton, &QToolButton::clicked, this, &TAIAssistantFrame::NewChat);
  BuildMoreMenu();
  connect(FMoreButton, &QToolButton::clicked, this, [this] {
    // The actions' states are worked out just before the menu opens, so they need not follow each
    // change in between.
    UpdateMoreMenu();
    FMoreMenu->popup(FMoreButton->mapToGlobal(FMoreButton->rect().bottomLeft()));
  });

  FFindBar = NewNamedPanel(this, u"plChatFindBar"_s);
  FFindBar->setFixedHeight(40);
  auto* find = new QHBoxLayout(FFindBar);
  find->setContentsMargins(8, 4, 8, 4);
  FFindBox = new QLineEdit(FFindBar);
  FFindBox->setObjectName(u"edChatFindBar"_s);
  FFindBox->setPlaceholderText(u"Find"_s);
  // Lets eventFilter handle Return, Escape, F3 and the zoom keys before the line edit sees them.
  FFindBox->installEventFilter(this);
  find->addWidget(FFindBox, 1);
  QToolButton* previous =
    SetUpChatButton(new QToolButton(FFindBar), u"btChatFindBarPrevious"_s, u"Previous"_s, u"BB2_FIND_PREVIOUS"_s);
  QToolButton* next = SetUpChatButton(new QToolButton(FFindBar), u"btChatFindBarNext"_s, u"Next"_s, u"BB2_FIND_NEXT"_s);
  QToolButton* close =
    SetUpChatButton(new QToolButton(FFindBar), u"btChatFindBarClose"_s, u"Close"_s, u"BB2_FIND_CANCEL"_s);
  find->addWidget(previous);
  find->addWidget(next);
  find->addWidget(close);
  FFindBar->hide();
  connect(FFindBox, &QLineEdit::textChanged, FFindTimer, qOverload<>(&QTimer::start));
  connect(previous, &QToolButton::clicked, this, &TAIAssistantFrame::FindPrevious);
  connect(next, &QToolButton::clicked, this, &TAIAssistantFrame::FindNext);
  connect(close, &QToolButton::clicked, this, &TAIAssistantFrame::CloseFind);
}

void TAIAssistantFrame::BuildSearchBar()
{
  FSearchBar = NewNamedPanel(this, u"plChatSearchBar"_s);
  FSearchBar->setFixedHeight(40);
  auto* bar = new QHBoxLayout(FSearchBar);
  bar->setContentsMargins(8, 4, 8, 4);
  // Kept in a member as well, because UpdateChatListBar hides it while chats are managed.
  QToolButton* close = FSearchClose =
    SetUpChatButton(new QToolButton(FSearchBar), u"btChatSearchBarClose"_s, {}, u"BB2_FIND_CANCEL"_s);
  FSearchBox = new QLineEdit(FSearchBar);
  FSearchBox->setObjectName(u"beChatSearchBar"_s);
  FSearchBox->setPlaceholderText(u"Search"_s);
  FSearchBox->setClearButtonEnabled(true);
  QToolButton* newChat = FSearchNew =
    SetUpChatButton(new QToolButton(FSearchBar), u"btChatSearchBarNew"_s, u"New Chat"_s, u"AI_NEW"_s);
  bar->addWidget(close);
  bar->addWidget(FSearchBox, 1);
  bar->addWidget(newChat);
  FSearchBar->hide();
  connect(close, &QToolButton::clicked, this, &TAIAssistantFrame::CloseSearch);
  connect(newChat, &QToolButton::clicked, this, [this] {
    // The search is left first, so that the new chat appears in chat mode.
    CloseSearch();
    NewChat();
  });
  // As with the find bar, the search waits until typing has paused for 300 ms. RunSearch stops the
  // timer itself when it is called directly.
  connect(FSearchBox, &QLineEdit::textChanged, FSearchTimer, qOverload<>(&QTimer::start));
  connect(FSearchTimer, &QTimer::timeout, this, &TAIAssistantFrame::RunSearch);
}

void TAIAssistantFrame::BuildChatListTop()
{
  FChatListPage = NewNamedPanel(FClient, u"plChatList"_s);
  auto* page = NewColumnLayout(FChatListPage);
  FChatListTop = NewNamedPanel(FChatListPage, u"plChatListTop"_s);
  auto* top = new QHBoxLayout(FChatListTop);
  top->setContentsMargins(8, 2, 8, 2);
  top->setSpacing(8);
  const auto label = [this](const QString& name, const QString& caption) {
    auto* button = new QToolButton(FChatListTop);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
  };
  FChatListEdit = label(u"laChatListEdit"_s, u"Edit"_s);
  FChatListDone = label(u"laChatListDone"_s, u"Done"_s);
  FChatListSelectAll = label(u"laChatListSelectAll"_s, u"Select All"_s);
  FChatListUnselectAll = label(u"laChatListUnselectAll"_s, u"Unselect All"_s);
  FChatListDelete = label(u"laChatListDelete"_s, u"Delete"_s);
  // Needed for the icon to show next to the caption; the other buttons of this row are text alone.
  FChatListDelete->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  SetChatListDeleteIcon();
  for (QToolButton* button : {FChatListEdit, FChatListDone, FChatListSelectAll, FChatListUnselectAll})
    top->addWidget(button);
  // The captions read as links: underlined while the mouse is over them.
  for (QToolButton* button : {FChatListEdit, FChatListDone, FChatListSelectAll, FChatListUnselectAll, FChatListDelete})
    button->installEventFilter(this);
  top->addStretch(1);
  top->addWidget(FChatListDelete);
  page->addWidget(FChatListTop);
  // The list was made as a child of FClient and moves here, so that the row of commands and the
  // list form one page of the stack.
  FSearchList->setParent(FChatListPage);
  page->addWidget(FSearchList, 1);
  connect(FChatListEdit, &QToolButton::clicked, this, &TAIAssistantFrame::EnterManageMode);
  connect(FChatListDone, &QToolButton::clicked, this, &TAIAssistantFrame::LeaveManageMode);
  connect(FChatListSelectAll, &QToolButton::clicked, this, [this] { SelectAllChats(true); });
  connect(FChatListUnselectAll, &QToolButton::clicked, this, [this] { SelectAllChats(false); });
  connect(FChatListDelete, &QToolButton::clicked, this, &TAIAssistantFrame::DeleteCheckedChats);
}

// The commands for one chat act on FChatListMenuSession, which ShowChatListMenu sets before the
// menu opens, and not on the current chat.
void TAIAssistantFrame::BuildChatListMenu()
{
  FChatListMenu = new QMenu(this);
  FChatListMenu->setObjectName(u"pmChatList"_s);
  const auto item = [this](const QString& name, const QString& caption, auto slot) {
    QAction* action = FChatListMenu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, slot);
  };
  item(u"miChatListDelete"_s, u"Delete Chat"_s, [this] { DeleteSessionOf(FChatListMenuSession); });
  item(u"miChatListRename"_s, u"Rename Chat..."_s, [this] { RenameSessionOf(FChatListMenuSession); });
  item(u"miChatListSelectAll"_s, u"Select All"_s, [this] { SelectAllChats(true); });
  item(u"miChatListUnselectAll"_s, u"Unselect All"_s, [this] { SelectAllChats(false); });
  item(u"miChatListInvertSelection"_s, u"Invert Selection"_s, [this] {
    if (FMode != afmChatListManage)
      return;
    // Keeps itemChanged from recounting all rows after each single toggle; the one call below does
    // it for the whole list.
    const QSignalBlocker quiet(FSearchList);
    for (int row = 0; row < FSearchList->count(); ++row)
      if (QListWidgetItem* chat = FSearchList->item(row); chat->flags() & Qt::ItemIsUserCheckable)
        chat->setCheckState(chat->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    UpdateChatListBar();
  });
}

// Decides by mode what the menu offers: Delete and Rename on a chat of the plain list, the
// selection commands while managing. Among search results neither applies, and no menu opens.
void TAIAssistantFrame::ShowChatListMenu(const QPoint& at)
{
  const QListWidgetItem* row = FSearchList->itemAt(at);
  // Empty for a header, a message hit or the space below the rows, which hides the commands for a
  // single chat.
  FChatListMenuSession = row && row->data(TAIChatListDelegate::ChatRowRole).toBool()
                           ? row->data(TAIChatListDelegate::SessionRole).toString()
                           : QString();
  const bool onChat = FMode == afmChatList && !FChatListMenuSession.isEmpty();
  const bool manage = FMode == afmChatListManage;
  for (QAction* action : FChatListMenu->actions()) {
    const bool chatAction = action->objectName() == u"miChatListDelete"_s || action->objectName() == u"miChatListRename"_s;
    action->setVisible(chatAction ? onChat : manage);
  }
  if (onChat || manage)
    FChatListMenu->popup(FSearchList->viewport()->mapToGlobal(at));
}

// Takes the texts that ReadPreviews delivers later. They are kept in FSessionPreviews as well as
// set on the rows, so the next RunSearch can fill its new rows at once.
void TAIAssistantFrame::ApplyPreviews(const QHash<QString, QString>& previews)
{
  // A chat may have been deleted since its preview was asked for; such an answer is dropped.
  for (auto it = previews.cbegin(); it != previews.cend(); ++it)
    if (std::any_of(FSessionList.cbegin(), FSessionList.cend(), [&](const TAIChatSession& s) { return s.Uuid == it.key(); }))
      FSessionPreviews.insert(it.key(), it.value());
  // Setting the data would emit itemChanged for each row. The block covers the list widget's
  // signals and not its model's, so the view still repaints.
  const QSignalBlocker quiet(FSearchList);
  for (int row = 0; row < FSearchList->count(); ++row)
    if (QListWidgetItem* chat = FSearchList->item(row); chat->data(TAIChatListDelegate::ChatRowRole).toBool())
      chat->setData(TAIChatListDelegate::PreviewRole,
                    FSessionPreviews.value(chat->data(TAIChatListDelegate::SessionRole).toString()));
}

// Possible from the plain list alone, not from search results. The mode is set before RunSearch,
// which gives the rows their check boxes only in this mode.
void TAIAssistantFrame::EnterManageMode()
{
  if (FMode != afmChatList)
    return;
  FMode = afmChatListManage;
  RunSearch();
  UpdateControls();
}

void TAIAssistantFrame::LeaveManageMode()
{
  if (FMode != afmChatListManage)
    return;
  FMode = afmChatList;
  // Without the block, clearing the text would start FSearchTimer and the list would be built a
  // second time 300 ms later.
  const QSignalBlocker quiet(FSearchBox);
  FSearchBox->clear();
  RunSearch();
  UpdateControls();
}

// Changes just the rows that are visible and can be checked, then updates the command row once.
void TAIAssistantFrame::SelectAllChats(bool checked)
{
  if (FMode != afmChatListManage)
    return;
  const QSignalBlocker quiet(FSearchList);
  for (int row = 0; row < FSearchList->count(); ++row)
    if (QListWidgetItem* item = FSearchList->item(row); !item->isHidden() && (item->flags() & Qt::ItemIsUserCheckable))
      item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  UpdateChatListBar();
}

// Rows without a check box report Unchecked, so message rows never get into the result.
QStringList TAIAssistantFrame::CheckedChats() const
{
  QStringList uuids;
  for (int row = 0; row < FSearchList->count(); ++row)
    if (const QListWidgetItem* item = FSearchList->item(row); item->checkState() == Qt::Checked)
      uuids.append(item->data(Qt::UserRole).toString());
  return uuids;
}

void TAIAssistantFrame::DeleteCheckedChats()
{
  // The uuids are copied out before the question, so the deletion does not depend on rows that may
  // be rebuilt while the dialog is open.
  const QStringList uuids = CheckedChats();
  if (FMode != afmChatListManage || uuids.isEmpty())
    return;
  QString question = u"Are you sure you want to delete the %1 selected items?"_s.arg(uuids.size());
  // A single chat is named in the question; for several, their number has to do.
  if (uuids.size() == 1)
    for (const TAIChatSession& session : std::as_const(FSessionList))
      if (session.Uuid == uuids.front())
        question = u"Are you sure you want to delete \"%1\"?"_s.arg(session.Name);
  if (WConfirmDelete(question) != mrOk)
    return;
  // All of them in one operation; the list is read again after it.
  TAISessionOperation deletion;
  deletion.Kind = TAISessionOperationKind::Delete;
  deletion.SessionUuids = uuids;
  RunSessionOperation(deletion, [this](bool, const TAIChatSession&) {
    // Runs whether or not the deletion succeeded. The mode is tested again, because the user may
    // have left the list in the meantime.
    if (FMode == afmChatListManage)
      FMode = afmChatList;
    UpdateSessionList();
    // The current chat may be among those deleted. This stores the one that took its place, or
    // removes the stored uuid if no chat is left.
    SaveLastSession();
    if (FMode != afmChat)
      RunSearch();
  });
}

// Counts the checkable rows and sets the command row from that. With 2 of 5 checked it offers
// Select All, with 5 of 5 Unselect All; Delete needs at least one checked.
void TAIAssistantFrame::UpdateChatListBar()
{
  const bool manage = FMode == afmChatListManage;
  const bool list = FMode == afmChatList || manage;
  FChatListTop->setVisible(list);
  int items = 0, checked = 0;
  for (int row = 0; row < FSearchList->count(); ++row)
    if (const QListWidgetItem* item = FSearchList->item(row); item->flags() & Qt::ItemIsUserCheckable) {
      ++items;
      checked += item->checkState() == Qt::Checked;
    }
  FChatListEdit->setVisible(FMode == afmChatList);
  FChatListDone->setVisible(manage);
  FChatListSelectAll->setVisible(manage && checked < items);
  FChatListUnselectAll->setVisible(manage && checked >= items);
  FChatListDelete->setVisible(manage);
  FChatListDelete->setEnabled(checked > 0);
  // Managing is left through Done or Escape, so closing the search and starting a chat are not
  // offered meanwhile.
  FSearchClose->setVisible(!manage);
  FSearchNew->setVisible(!manage);
  // While chats are checked the list stays as it is.
  FSearchBox->setEnabled(!manage || checked == 0);
}

// Does nothing without chats or with the assistant unavailable. A text left in the box from last
// time is searched again, so the user returns to the earlier results.
void TAIAssistantFrame::EnterSearchMode()
{
  if (FSessionList.isEmpty() || !ChatEnabled())
    return;
  FMode = FSearchBox->text().isEmpty() ? afmChatList : afmChatSearch;
  RunSearch();
  UpdateControls();
  // Comes after UpdateControls, which makes the bar with the box visible.
  FSearchBox->setFocus();
}

void TAIAssistantFrame::CloseSearch()
{
  FSearchTimer->stop();
  // Makes the results of searches still running outdated, so ShowSearchHits drops them instead of
  // adding rows to a closed list.
  ++FSearchGeneration;
  FMode = afmChat;
  UpdateControls();
}

// Rebuilds the list from FSessionList and the text in the box. Names are matched here and now;
// messages are searched on a thread of their own, and their hits are added later by
// ShowSearchHits.
void TAIAssistantFrame::RunSearch()
{
  FSearchTimer->stop();
  // Numbers this run. Text typed later starts a run with a higher number, which is how late hits
  // of this one are recognised.
  const uint64_t generation = ++FSearchGeneration;
  const QString text = FSearchBox->text().trimmed();
  // Managing, the text only narrows the list of chats.
  const bool manage = FMode == afmChatListManage;
  if (!manage)
    FMode = text.isEmpty() ? afmChatList : afmChatSearch;
  // Filling the rows and their check boxes would otherwise emit itemChanged again and again.
  const QSignalBlocker quiet(FSearchList);
  FSearchList->clear();
  // The chats whose names hold the text come first, at once; the messages follow from the worker.
  for (const TAIChatSession& session : FSessionList)
    if (text.isEmpty() || session.Name.contains(text, Qt::CaseInsensitive)) {
      // Giving the list as parent appends the row to it, and the list then owns it.
      auto* item = new QListWidgetItem(session.Name, FSearchList);
      item->setData(TAIChatListDelegate::SessionRole, session.Uuid);
      item->setData(TAIChatListDelegate::ChatRowRole, true);
      item->setData(TAIChatListDelegate::ProviderRole, int(ObtainChatSessionProvider(session.ConfigUuid)));
      item->setData(TAIChatListDelegate::ModifiedRole, qlonglong(session.Modified));
      item->setData(TAIChatListDelegate::PreviewRole, FSessionPreviews.value(session.Uuid));
      if (manage) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
      }
    }
  // The header goes in last, at row 0, because only now is it known whether any name matched.
  if (FMode == afmChatSearch && FSearchList->count() > 0)
    AddSearchHeader(u"Chats"_s, 0);
  UpdateChatListBar();
  if (text.isEmpty() || manage)
    return;
  // Counted up here and down in ShowSearchHits, both on the frame's own thread, so the worker
  // never touches the number.
  ++FSearchesRunning;
  // The worker gets its own copy of the text and stays away from the widgets. Its result returns
  // as a queued call, which runs on the frame's thread.
  FSearchThreads.emplace_back([this, generation, text] {
    const std::optional<QList<TAIChatSearchHit>> hits = FService.SearchAllSessions(text);
    QMetaObject::invokeMethod(this, [this, generation, text, hits] { ShowSearchHits(generation, text, hits); },
                              Qt::QueuedConnection);
  });
}

// Adds the message hits below the chats found by name. The running count goes down before the
// generation is compared, because an outdated search has ended as well.
void TAIAssistantFrame::ShowSearchHits(uint64_t generation, const QString& text,
                                       const std::optional<QList<TAIChatSearchHit>>& hits)
{
  --FSearchesRunning;
  if (generation != FSearchGeneration)
    return;
  // No value means that the search failed, unlike an empty list, which means that nothing was
  // found. The error then stands in the list as a row.
  if (!hits) {
    new QListWidgetItem(FService.LastError(), FSearchList);
    return;
  }
  if (!hits->isEmpty())
    AddSearchHeader(u"Messages"_s, FSearchList->count());
  for (const TAIChatSearchHit& hit : *hits) {
    auto* item = new QListWidgetItem(FSearchList);
    // A hit whose chat is gone or whose text is empty stays an empty row that leads nowhere.
    const bool listed = std::any_of(FSessionList.begin(), FSessionList.end(),
                                    [&](const TAIChatSession& session) { return session.Uuid == hit.SessionUuid; });
    if (!listed || hit.Message.RawMessage.isEmpty())
      continue;
    QString line = hit.Message.RawMessage.simplified();
    // Looks for the first word of the text alone: for "group by" it finds the place of "group".
    const qsizetype at = line.indexOf(text.section(u' ', 0, 0, QString::SectionSkipEmpty), 0, Qt::CaseInsensitive);
    // Cuts long text so that the word stays in sight. Found at 100, the line starts at 70, and
    // behind the three dots the word stands at 33. Up to 40, or if the word is not found, the line
    // keeps its beginning.
    if (at > 40)
      line = u"..."_s + line.mid(at - 30);
    item->setText(hit.SessionName);
    item->setData(TAIChatListDelegate::SessionRole, hit.SessionUuid);
    item->setData(TAIChatListDelegate::HitRowRole, true);
    item->setData(TAIChatListDelegate::HitTextRole, line.left(200));
    item->setData(TAIChatListDelegate::MessageTypeRole, int(hit.Message.Type));
    // The row keeps the whole message beside the shortened line, because FindMessage gets the raw
    // text and the time to find the message in the chat.
    item->setData(TAIChatListDelegate::HitRawRole, hit.Message.RawMessage);
    item->setData(TAIChatListDelegate::HitFoundIndexRole, hit.FoundIndex);
    item->setData(TAIChatListDelegate::ProviderRole, int(hit.Message.ConfigProvider));
    item->setData(TAIChatListDelegate::ModifiedRole, qlonglong(hit.Message.UnixTimestamp));
  }
  // Chats matched by name count too, so this row appears only when neither the names nor the
  // messages gave anything.
  if (FSearchList->count() == 0)
    new QListWidgetItem(u"No items found"_s, FSearchList);
}

// The row can still be read after CloseSearch and SelectSession, because neither of them clears
// the list; RunSearch does that.
void TAIAssistantFrame::GoToSearchHit(const QListWidgetItem* hit)
{
  const QString searchText = FSearchBox->text();
  CloseSearch();
  SelectSession(hit->data(TAIChatListDelegate::SessionRole).toString());
  // SelectSession ignores a chat that is no longer listed and leaves the former one open, so the
  // hit must not be looked up there.
  if (!FSessionPanel || FSessionPanel->Session().Uuid != hit->data(TAIChatListDelegate::SessionRole).toString())
    return;
  FSessionPanel->FindMessage(hit->data(TAIChatListDelegate::HitRawRole).toString(),
                             hit->data(TAIChatListDelegate::ModifiedRole).toLongLong(), searchText.trimmed(),
                             hit->data(TAIChatListDelegate::HitFoundIndexRole).toInt());
}

void TAIAssistantFrame::AddSearchHeader(const QString& name, int row)
{
  auto* header = new QListWidgetItem(name);
  // Enabled but neither selectable nor checkable, so counting and checking pass over it.
  header->setFlags(Qt::ItemIsEnabled);
  header->setData(TAIChatListDelegate::HeaderRowRole, true);
  FSearchList->insertItem(row, header);
}

// The object names are more than labels: UpdateMoreMenu finds the actions by them and decides
// their state, so a renamed action has to be renamed there too.
void TAIAssistantFrame::BuildMoreMenu()
{
  FMoreMenu = new QMenu(this);
  FMoreMenu->setObjectName(u"pmChatMore"_s);
  const auto item = [this](const QString& name, const QString& caption, auto slot) {
    QAction* action = FMoreMenu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  item(u"miViewInstructions"_s, u"View Instructions..."_s, [this] {
    if (CurrentSession() && FSessionPanel)
      FSessionPanel->ShowInstructions();
  });
  item(u"miFind"_s, u"Find"_s, &TAIAssistantFrame::EnterFindMode);
  QMenu* zoom = FMoreMenu->addMenu(u"Zoom"_s);
  zoom->menuAction()->setObjectName(u"miZoom"_s);
  for (int value : Zooms) {
    QAction* action = zoom->addAction(u"%1%"_s.arg(value));
    action->setObjectName(u"miZoom%1"_s.arg(value));
    action->setCheckable(true);
    action->setData(value);
    connect(action, &QAction::triggered, this, [this, value] { SetChatZoom(value); });
  }
  FMoreMenu->addSeparator();
  item(u"miRenameChat"_s, u"Rename Chat..."_s, &TAIAssistantFrame::RenameSession);
  item(u"miClearChat"_s, u"Clear Chat"_s, &TAIAssistantFrame::ClearSession);
  item(u"miDeleteChat"_s, u"Delete Chat"_s, &TAIAssistantFrame::DeleteSession);
  FMoreMenu->addSeparator();
  item(u"miOptions"_s, u"Options..."_s, &TAIAssistantFrame::OptionsRequested);
}

// The assistant is turned on, at least one configuration is visible and the store could be read.
// NewChat and AddDefaultSession rely on it before they take the first configuration.
bool TAIAssistantFrame::ChatEnabled() const
{
  return AIAssistantOptions.AIAssistantEnable && !VisibleAIAssistantConfigs.empty() && FStoreProblem.isEmpty();
}

// Points into FSessionList, so the result holds only until UpdateSessionList replaces the list.
// Null when no chat is chosen or the chosen one is gone.
const TAIChatSession* TAIAssistantFrame::CurrentSession() const
{
  for (const TAIChatSession& session : FSessionList)
    if (session.Uuid == FCurrentUuid)
      return &session;
  return nullptr;
}

// Disabled, the picture shows at half its opacity, in either theme.
void TAIAssistantFrame::SetChatListDeleteIcon()
{
  if (ImageCollection16x16)
    FChatListDelete->setIcon(
      IconFadedWhenDisabled(ImageCollection16x16->Icon(ImageIndex16x16::TB_Delete, IsDarkTheme()), 128));
}

void TAIAssistantFrame::ApplyTheme()
{
  // The icon is made for a dark or a light theme, so it has to be made anew when the theme
  // changes.
  SetChatListDeleteIcon();
  for (QWidget* widget : {static_cast<QWidget*>(this), FChatBar, FFindBar, static_cast<QWidget*>(FClient),
                          FEmptyPanel})
    BindThemeColor(widget, QPalette::Window, TThemeColor::ChatBack);
  BindThemeColor(FEmptyLabel, QPalette::WindowText, TThemeColor::InactiveTabText);
  // Goes to the hidden chats as well, since SelectSession applies the theme just to a panel it has
  // newly made.
  for (TAIAssistantChatSessionPanel* panel : FSessionPanels)
    panel->ApplyTheme();
}

// Runs once. FPrepareShowDone stays false until the end, so UpdateSessionList does not pick the
// first chat by itself; that choice would be saved over the last session before RestoreLastSession
// could read it.
void TAIAssistantFrame::PrepareShow()
{
  if (FPrepareShowDone)
    return;
  UpdateSessionList();
  RestoreLastSession();
  // Reached when no last chat was stored or it no longer exists.
  if (!CurrentSession() && !FSessionList.isEmpty())
    SelectSession(FSessionList.first().Uuid);
  MakeForkHint();
  FPrepareShowDone = true;
  UpdateControls();
}

// Replaces the sessions with the service's present ones and brings previews, panels and the
// current chat in line. Pointers and iterators into the old FSessionList are invalid afterwards.
void TAIAssistantFrame::UpdateSessionList()
{
  const std::optional<QList<TAIChatSession>> sessions = FService.Sessions();
  // A store that cannot be read is the chat's own trouble: the pane says so and the rest of the
  // program goes on.
  FStoreProblem = sessions ? QString() : FService.LastError();
  if (!sessions) {
    // The former list and its panels stay as they are; ChatEnabled is false now, so the empty
    // panel covers them with the error text.
    UpdateControls();
    return;
  }
  FSessionList = *sessions;
  QStringList listed;
  for (const TAIChatSession& session : std::as_const(FSessionList))
    listed.append(session.Uuid);
  for (auto it = FSessionPreviews.begin(); it != FSessionPreviews.end();)
    it = listed.contains(it.key()) ? std::next(it) : FSessionPreviews.erase(it);
  // The answer comes through PreviewsRead and ApplyPreviews. Until then the rows show the previews
  // already kept.
  FService.ReadPreviews(listed);
  for (auto it = FSessionPanels.begin(); it != FSessionPanels.end();) {
    const auto kept = std::find_if(FSessionList.begin(), FSessionList.end(),
                                   [&](const TAIChatSession& s) { return s.Uuid == it.key(); });
    if (kept == FSessionList.end()) {
      // Cleared before the panel is deleted, because the controls and the find use FSessionPanel
      // whenever it is not null.
      if (it.value() == FSessionPanel)
        FSessionPanel = nullptr;
      delete it.value();
      it = FSessionPanels.erase(it);
    } else {
      // An open panel holds its own session data, so it is handed the new name and configuration.
      it.value()->SetSession(*kept);
      ++it;
    }
  }
  if (!CurrentSession()) {
    FCurrentUuid.clear();
    // Before PrepareShow has finished, the choice is left to the stored last session.
    if (!FSessionList.isEmpty() && FPrepareShowDone)
      SelectSession(FSessionList.first().Uuid);
  }
  UpdateControls();
}

// Fills the picker anew. With eight chats and the seventh current, it lists the first five, the
// seventh and "More...", and selects index 5.
void TAIAssistantFrame::UpdateChatCombo()
{
  const QSignalBlocker blocker(FChatList);
  // The picker is emptied before FComboItems, because its rows point to those items.
  FChatList->clear();
  FComboItems.clear();
  int current = -1;
  for (qsizetype i = 0; i < FSessionList.size(); ++i) {
    const TAIChatSession& session = FSessionList[i];
    // Made for each session, even one that is not listed, so that an item's position in
    // FComboItems is also its session's position in FSessionList.
    FComboItems.push_back(std::make_unique<TAIComboSessionItem>(
      TAIComboSessionItem{session.Name, ObtainChatSessionProvider(session.ConfigUuid)}));
    const bool shown = i < PickerSessions || session.Uuid == FCurrentUuid;
    if (!shown)
      continue;
    FChatList->AddSessionItem(FComboItems.back().get());
    if (session.Uuid == FCurrentUuid)
      current = FChatList->count() - 1;
  }
  if (FChatList->count() < FSessionList.size())
    FChatList->AddTextItem(u"More..."_s);
  FChatList->SetItemIndex(current);
}

// Makes the chat current and shows its panel, which is created on the first visit and then kept
// with its state. An unknown uuid changes nothing.
void TAIAssistantFrame::SelectSession(const QString& uuid)
{
  const auto found = std::find_if(FSessionList.begin(), FSessionList.end(),
                                  [&](const TAIChatSession& s) { return s.Uuid == uuid; });
  if (found == FSessionList.end())
    return;
  FCurrentUuid = uuid;
  // The lookup adds a null entry for a new uuid, and the reference lets the new panel be stored
  // straight into it.
  TAIAssistantChatSessionPanel*& panel = FSessionPanels[uuid];
  if (!panel) {
    panel = new TAIAssistantChatSessionPanel(FService, *found, FChats);
    connect(panel, &TAIAssistantChatSessionPanel::ConfigChosen, this, [this, uuid](const QString& config) {
      // The configuration is changed just for the chat on screen; a signal from another panel is
      // ignored.
      if (const TAIChatSession* session = CurrentSession(); session && session->Uuid == uuid)
        RunSessionOperation({TAISessionOperationKind::Edit, uuid, session->Name, config},
                            [this](bool, const TAIChatSession&) { UpdateSessionList(); });
    });
    connect(panel, &TAIAssistantChatSessionPanel::ForkRequested, this, &TAIAssistantFrame::ForkSession);
    connect(panel, &TAIAssistantChatSessionPanel::JumpRequested, this, &TAIAssistantFrame::JumpToSession);
    connect(panel, &TAIAssistantChatSessionPanel::NewQueryRequested, this, &TAIAssistantFrame::NewQueryRequested);
    connect(panel, &TAIAssistantChatSessionPanel::ForkButtonChanged, this, &TAIAssistantFrame::PointForkHint);
    // The answer goes back through the bool reference, which works because the connection is
    // direct and the slot runs before the panel goes on.
    connect(panel, &TAIAssistantChatSessionPanel::KeyForFrame, this,
            [this](QKeyEvent* event, bool& handled) { handled = HandleKey(event); });
    connect(panel, &TAIAssistantChatSessionPanel::FindFinished, this, [this, panel](bool found) {
      // A result counts only for the visible chat and while a text is being sought; after
      // CloseFind it would colour the box for nothing.
      if (panel != FSessionPanel || FFindText.isEmpty())
        return;
      FFindTextFound = found;
      UpdateControls();
    });
    // The frame keeps these values because its setters reach only panels that exist already; a new
    // one has to be given them here.
    panel->SetCMContext(FCMContext);
    panel->SetOpenTabs(FOpenTabs);
    panel->SetActiveForm(FActiveForm);
    panel->SetActiveHolder(FActiveHolder);
    FChats->addWidget(panel);
    panel->ApplyTheme();
    FChats->setCurrentWidget(panel);
    panel->PrepareShow();
  }
  FSessionPanel = panel;
  // SetActiveForm and SetActiveHolder tell just the visible panel, so a panel shown again may have
  // missed a change.
  panel->SetActiveForm(FActiveForm);
  panel->SetActiveHolder(FActiveHolder);
  FChats->setCurrentWidget(panel);
  SaveLastSession();
  UpdateControls();
}

void TAIAssistantFrame::SetCMContext(TCMContext* context)
{
  FCMContext = context;
  for (TAIAssistantChatSessionPanel* panel : std::as_const(FSessionPanels))
    panel->SetCMContext(context);
}

void TAIAssistantFrame::SetOpenTabs(std::function<QList<TBaseForm*>()> openTabs)
{
  FOpenTabs = std::move(openTabs);
  for (TAIAssistantChatSessionPanel* panel : std::as_const(FSessionPanels))
    panel->SetOpenTabs(FOpenTabs);
}

void TAIAssistantFrame::SetActiveForm(TBaseForm* form)
{
  FActiveForm = form;
  if (FSessionPanel)
    FSessionPanel->SetActiveForm(form);
}

void TAIAssistantFrame::SetActiveHolder(TCMHolder* holder)
{
  FActiveHolder = holder;
  if (FSessionPanel)
    FSessionPanel->SetActiveHolder(holder);
}

void TAIAssistantFrame::RemoveAttachedForm(TBaseForm* form)
{
  // Hidden chats are told too, because a form may be attached in a chat that is not on screen.
  for (TAIAssistantChatSessionPanel* panel : std::as_const(FSessionPanels))
    panel->RemoveAttachedForm(form);
}

// Makes "Chat 1" with the first visible configuration, and only if there is no chat at all.
void TAIAssistantFrame::AddDefaultSession()
{
  if (!FSessionList.isEmpty() || !ChatEnabled())
    return;
  AddSession(u"Chat 1"_s, VisibleAIAssistantConfigs.front()->FUUID_Cache);
}

void TAIAssistantFrame::AddSession(const QString& name, const QString& configUuid)
{
  RunSessionOperation({TAISessionOperationKind::Add, {}, name, configUuid}, [this](bool done, const TAIChatSession& made) {
    if (!done)
      return;
    // The new chat must be in FSessionList before JumpToSession can find it.
    UpdateSessionList();
    JumpToSession(made.Uuid);
  });
}

void TAIAssistantFrame::NewChat()
{
  if (!ChatEnabled())
    return;
  QString config = VisibleAIAssistantConfigs.front()->FUUID_Cache;
  // A new chat takes over the current chat's configuration if that one can still be found;
  // otherwise the first visible one remains.
  if (FSessionPanel && FSessionPanel->Config())
    config = FSessionPanel->Session().ConfigUuid;
  QString name;
  // Takes the lowest free number without regard to case: beside "Chat 1" and "chat 3" the new one
  // is "Chat 2".
  for (int n = 1;; ++n) {
    name = u"Chat %1"_s.arg(n);
    if (std::none_of(FSessionList.begin(), FSessionList.end(),
                     [&](const TAIChatSession& s) { return s.Name.compare(name, Qt::CaseInsensitive) == 0; }))
      break;
  }
  AddSession(name, config);
}

void TAIAssistantFrame::RenameSession()
{
  if (const TAIChatSession* session = CurrentSession())
    RenameSessionOf(session->Uuid);
}

void TAIAssistantFrame::RenameSessionOf(const QString& uuid)
{
  const auto listed = [this, &uuid]() -> const TAIChatSession* {
    for (const TAIChatSession& session : std::as_const(FSessionList))
      if (session.Uuid == uuid)
        return &session;
    return nullptr;
  };
  const TAIChatSession* session = listed();
  if (!session)
    return;
  QString name = session->Name;
  if (WInputBox(u"Rename"_s, u"Name:"_s, u"Rename"_s, QChar(), name) != mrOk)
    return;
  // Looked up again, because the list may have been read anew while the dialog was open, which
  // would leave the old pointer dangling.
  session = listed();
  // An unchanged name or one of blanks alone starts no operation.
  if (!session || name == session->Name || name.trimmed().isEmpty())
    return;
  RunSessionOperation({TAISessionOperationKind::Edit, session->Uuid, name, session->ConfigUuid},
                      [this](bool, const TAIChatSession&) {
                        UpdateSessionList();
                        if (FMode == afmChatList || FMode == afmChatSearch)
                          RunSearch();
                      });
}

void TAIAssistantFrame::ClearSession()
{
  const TAIChatSession* session = CurrentSession();
  if (!session ||
      WConfirmWarning(u"Confirm"_s, u"Clear"_s, u"Are you sure you want to clear all messages in \"%1\"?"_s.arg(session->Name),
                      true) != mrOk)
    return;
  const QString uuid = session->Uuid;
  RunSessionOperation({TAISessionOperationKind::Clear, uuid}, [this, uuid](bool, const TAIChatSession&) {
    // The panel is looked up when the operation ends and not captured, since the chat may be gone
    // by then. A chat never opened has no panel.
    if (TAIAssistantChatSessionPanel* panel = FSessionPanels.value(uuid)) {
      panel->LoadChatHistory();
      panel->UpdateControls();
    }
    UpdateSessionList();
  });
}

void TAIAssistantFrame::DeleteSession()
{
  if (const TAIChatSession* session = CurrentSession())
    DeleteSessionOf(session->Uuid);
}

void TAIAssistantFrame::DeleteSessionOf(const QString& uuid)
{
  const auto session = std::find_if(FSessionList.cbegin(), FSessionList.cend(),
                                    [&](const TAIChatSession& s) { return s.Uuid == uuid; });
  if (session == FSessionList.cend() ||
      WConfirmDelete(u"Are you sure you want to delete \"%1\"?"_s.arg(session->Name)) != mrOk)
    return;
  TAISessionOperation deletion;
  deletion.Kind = TAISessionOperationKind::Delete;
  deletion.SessionUuids = {uuid};
  RunSessionOperation(deletion, [this](bool, const TAIChatSession&) {
    // Picks another chat if the deleted one was current, so it has to run before SaveLastSession
    // stores the choice.
    UpdateSessionList();
    SaveLastSession();
    if (FMode == afmChatList || FMode == afmChatSearch)
      RunSearch();
  });
}

void TAIAssistantFrame::ForkSession(int64_t messageId)
{
  const TAIChatSession* session = CurrentSession();
  // A message id of 0 stands for no message and cannot be forked from.
  if (!session || !messageId)
    return;
  // Forking once is what the hint teaches: it is closed for good.
  if (FForkHint) {
    FForkHint->SetAlreadyShow(true);
    FForkHint->close();
  }
  RunSessionOperation({TAISessionOperationKind::Fork, session->Uuid, {}, {}, messageId},
                      [this](bool done, const TAIChatSession& made) {
                        if (!done)
                          return;
                        UpdateSessionList();
                        JumpToSession(made.Uuid);
                      });
}

// Starts the operation and files the callback under the number the service returns.
// FinishSessionOperation calls it, so nothing after this call may count on the result yet.
void TAIAssistantFrame::RunSessionOperation(const TAISessionOperation& operation, TOperationDone done)
{
  FOperations.insert(FService.StartSessionOperation(operation), std::move(done));
  UpdateControls();
}

void TAIAssistantFrame::FinishSessionOperation(uint64_t number, bool succeeded, const TAIChatSession& made,
                                               const QString& error)
{
  // Taking the callback out makes sure it runs once. A number not started by this frame gives an
  // empty function and is passed over.
  const TOperationDone done = FOperations.take(number);
  if (!done)
    return;
  if (!succeeded && !error.isEmpty())
    WShowError(error);
  // Called after a failure too, with false, so callbacks that need the new chat have to test it.
  done(succeeded, made);
  UpdateControls();
}

void TAIAssistantFrame::JumpToSession(const QString& uuid)
{
  // Callers read the session list first; a uuid that is not in it leaves the pane as it is.
  if (std::none_of(FSessionList.cbegin(), FSessionList.cend(), [&](const TAIChatSession& s) { return s.Uuid == uuid; }))
    return;
  if (FMode != afmChat)
    CloseSearch();
  FSearchBox->clear();
  SelectSession(uuid);
}

void TAIAssistantFrame::MakeForkHint()
{
  const QString key = ObtainAIAssistantRegistryKey();
  const QString flag = u"AlreadyShowForkHint"_s;
  // Made at most once, and not at all if the registry says that the user has seen it.
  if (FForkHint || THintPopover::AlreadyShow(key, flag))
    return;
  auto info = std::make_unique<THintPopoverInfo>();
  info->Caption = u"You can now fork the conversation."_s;
  info->ImageResourceName = u"TB_FORK"_s;
  info->RegistryKey = key;
  info->RegistryValueName = flag;
  info->Position = popoBottom;
  FForkHint = new THintPopover(this);
  FForkHint->SetHintInfo(std::move(info));
  FForkHint->SetPopupParent(window());
  FForkHint->SetFreeOnClose(true);
  FForkHint->PrepareShow();
}

// Moves the hint along to the button that the panel names. Null means there is no button to point
// at, so the hint hides until the next one.
void TAIAssistantFrame::PointForkHint(QToolButton* button)
{
  if (!FForkHint)
    return;
  if (!button) {
    FForkHint->hide();
    return;
  }
  FForkHint->HintInfo()->SetTargetInfo(popoBottom, button, nullptr);
  FForkHint->Popup();
}

void TAIAssistantFrame::SaveLastSession()
{
  TDeverirRegistry registry;
  if (!registry.OpenKey(ObtainAIAssistantRegistryKey(), true))
    return;
  // Deleted first, so that without a current chat no old uuid stays behind to be restored.
  registry.DeleteValue(u"LastSession"_s);
  if (const TAIChatSession* session = CurrentSession())
    registry.WriteString(u"LastSession"_s, session->Uuid);
}

void TAIAssistantFrame::RestoreLastSession()
{
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(ObtainAIAssistantRegistryKey()))
    return;
  // A stored chat that no longer exists is ignored by SelectSession; PrepareShow then falls back
  // to the first one.
  if (const std::optional<QString> last = registry.ReadString(u"LastSession"_s))
    SelectSession(*last);
}

void TAIAssistantFrame::SetChatZoom(int zoom)
{
  // Choosing the zoom in use again writes nothing and redraws nothing.
  if (zoom == AIAssistantOptions.AIAssistantChatZoom)
    return;
  AIAssistantOptions.AIAssistantChatZoom = zoom;
  TDeverirRegistry registry;
  if (registry.OpenKey(ObtainAIAssistantRegistryKey(), true))
    registry.WriteDword(u"AIAssistantChatZoom"_s, uint32_t(zoom));
  if (FSessionPanel)
    FSessionPanel->UpdateControls();
}

void TAIAssistantFrame::ZoomIn()
{
  UpdateMoreMenu();
  if (!CurrentSession() || !ChatEnabled())
    return;
  const int zoom = AIAssistantOptions.AIAssistantChatZoom;
  // Goes to the next higher step: 110 becomes 125, and 150 stays. A value between the steps, such
  // as 115, also lands on 125.
  SetChatZoom(zoom < 100 ? 100 : zoom < 110 ? 110 : zoom < 125 ? 125 : 150);
}

void TAIAssistantFrame::ZoomOut()
{
  UpdateMoreMenu();
  if (!CurrentSession() || !ChatEnabled())
    return;
  const int zoom = AIAssistantOptions.AIAssistantChatZoom;
  // The way back: 125 becomes 110, 115 becomes 110, and 100 is the lowest.
  SetChatZoom(zoom > 150 ? 150 : zoom > 125 ? 125 : zoom > 110 ? 110 : 100);
}

void TAIAssistantFrame::UpdateMoreMenu()
{
  const bool enabled = ChatEnabled() && CurrentSession();
  // Renaming, deleting and clearing are not offered while the chat waits.
  const bool idle = enabled && FSessionPanel && !FSessionPanel->Waiting();
  // The search includes submenus, so the zoom steps are found as well. The plain "miZoom" is
  // matched by name before the prefix test, which would otherwise treat the submenu itself as a
  // step.
  for (QAction* action : FMoreMenu->findChildren<QAction*>()) {
    const QString name = action->objectName();
    if (name == u"miViewInstructions"_s || name == u"miFind"_s || name == u"miZoom"_s)
      action->setEnabled(enabled);
    else if (name == u"miRenameChat"_s || name == u"miDeleteChat"_s)
      action->setEnabled(idle);
    else if (name == u"miClearChat"_s)
      action->setEnabled(idle && !FSessionPanel->MessagePanels().isEmpty());
    else if (name.startsWith(u"miZoom"_s))
      action->setChecked(action->data().toInt() == AIAssistantOptions.AIAssistantChatZoom);
  }
}

// Derives the visible bars, the shown page and the enabled buttons from the mode, the sessions and
// the options. It can be called at any time and as often as needed.
void TAIAssistantFrame::UpdateControls()
{
  // Find and lists need a usable assistant; without one the mode falls back to the chat, whose
  // place can show the reason.
  if (!ChatEnabled())
    FMode = afmChat;
  // Filled first, because the picker's enabled state and width below depend on its items.
  UpdateChatCombo();
  const bool enabled = ChatEnabled();
  FNewButton->setEnabled(enabled && !Preparing());
  FChatList->setEnabled(enabled && !Preparing() && FChatList->count() > 0);
  UpdatePickerWidth();
  const bool searching = FMode == afmChatList || FMode == afmChatSearch || FMode == afmChatListManage;
  FChatBar->setVisible(FMode == afmChat);
  FFindBar->setVisible(FMode == afmChatFind);
  FSearchBar->setVisible(searching);
  FManageButton->setEnabled(enabled && !FSessionList.isEmpty());
  // A panel alone is not enough: until PrepareShow has finished, the empty panel says that the
  // chat is being prepared.
  const bool chat = enabled && FSessionPanel && FPrepareShowDone;
  UpdateChatListBar();
  if (searching && enabled)
    FClient->setCurrentWidget(FChatListPage);
  else
    FClient->setCurrentWidget(chat ? static_cast<QWidget*>(FChats) : FEmptyPanel);
  if (!chat)
    UpdateEmptyPanel();
  // FFindText is the text last sought, not the one being typed, so the box takes the colour for
  // "not found" only after a find has failed.
  const bool foundOrEmpty = FFindText.isEmpty() || FFindTextFound;
  BindThemeColor(FFindBox, QPalette::Base, foundOrEmpty ? TThemeColor::Window : TThemeColor::ChatFindNotFound);
}

void TAIAssistantFrame::UpdatePickerWidth()
{
  // As wide as the current item needs, but leaving 80 pixels of the frame for the buttons and
  // never under 60. In a frame of 300 it gets at most 220.
  FChatList->setFixedWidth(std::min(FChatList->ObtainFitWidth(), std::max(width() - 80, 60)));
  FChatList->SetDropDownWidth(FChatList->ObtainFitDropDownWidth());
}

void TAIAssistantFrame::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  // The picker's room follows the frame's width.
  UpdatePickerWidth();
  UpdateExpandButton();
}

void TAIAssistantFrame::UpdateExpandButton()
{
  // Below 600 pixels the button offers to expand, from 600 on to collapse.
  const bool narrow = width() < 600;
  FExpandButton->setToolTip(narrow ? u"Expand"_s : u"Collapse"_s);
  BindThemePicture(FExpandButton, narrow ? u"TB_EXPAND"_s : u"TB_COLLAPSE"_s);
}

void TAIAssistantFrame::UpdateEmptyPanel()
{
  // Tested first, because an unreadable store also makes ChatEnabled false, and the last branch
  // would then tell the user to enable an assistant that may be on.
  if (!FStoreProblem.isEmpty()) {
    BindThemePicture(FEmptyImage, u"AI_NO_ITEM"_s);
    FEmptyLabel->setText(FStoreProblem);
    FEmptyButton->hide();
  } else if (ChatEnabled()) {
    BindThemePicture(FEmptyImage, u"AI_NO_ITEM_2"_s);
    FEmptyLabel->setText(FPrepareShowDone && !Preparing()
                           ? u"Welcome to AI Assistant!\r\nClick New Chat above to start asking your question."_s
                           : u"Preparing..."_s);
    FEmptyButton->hide();
  } else {
    BindThemePicture(FEmptyImage, u"AI_NO_ITEM"_s);
    FEmptyLabel->setText(u"AI Assistant helps you work more efficiently on SQL editing. To get started, you will need to "
                         u"enable AI Assistant in %1 first."_s.arg(u"Options"_s));
    FEmptyButton->show();
  }
}

// Without an open chat there is nothing to search, so the mode stays.
void TAIAssistantFrame::EnterFindMode()
{
  if (!FSessionPanel)
    return;
  FMode = afmChatFind;
  UpdateControls();
  FFindBox->setFocus();
}

void TAIAssistantFrame::RunFind(bool forward)
{
  FFindTimer->stop();
  if (!FSessionPanel)
    return;
  // Whether this is the first find is read from the old FFindText, so the new text may be stored
  // only afterwards.
  FFindTextFound = FSessionPanel->FindText(FFindBox->text(), forward, FFindText.isEmpty());
  FFindText = FFindBox->text();
  UpdateControls();
}

void TAIAssistantFrame::FindNext() { RunFind(true); }

void TAIAssistantFrame::FindPrevious() { RunFind(false); }

void TAIAssistantFrame::CloseFind()
{
  FFindTimer->stop();
  // An empty text ends the find in the panel as well. The focus returns to the input box, where
  // the user can go on writing.
  if (FSessionPanel)
    FSessionPanel->FindText({}, false, false);
  FFindText.clear();
  FFindTextFound = false;
  FMode = afmChat;
  UpdateControls();
  if (FSessionPanel)
    FSessionPanel->InputBox()->setFocus();
}

// Handles the pane's shortcuts and returns true when the key is used up. It serves the frame's own
// key events, those the chat panels pass on and those of the find box.
bool TAIAssistantFrame::HandleKey(QKeyEvent* event)
{
  // Keys on the number pad carry an extra modifier; without removing it, Ctrl with the pad's plus
  // or minus would fail the exact comparisons below.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  switch (event->key()) {
  case Qt::Key_F:
    if (!(modifiers & Qt::ControlModifier) || !FSessionPanel)
      return false;
    {
      // Read before EnterFindMode moves the focus to the find box.
      const QString selected = FSessionPanel->ObtainSelectedText();
      EnterFindMode();
      // The find box has a single line, so a selection over several lines is not taken over.
      // Setting a new text starts the find timer, and the search follows by itself.
      if (!selected.isEmpty() && !selected.contains(u'\n') && !selected.contains(u'\r'))
        FFindBox->setText(selected);
    }
    return true;
  case Qt::Key_F3:
    // Searches only while the find bar is open, yet the key counts as handled in the other modes
    // too.
    if (FMode == afmChatFind)
      (modifiers & Qt::ShiftModifier) ? FindPrevious() : FindNext();
    return true;
  case Qt::Key_Plus:
  // Ctrl must be the only modifier. The equals key is accepted too, so that on keyboards where
  // plus needs Shift the same key zooms without it.
  case Qt::Key_Equal:
    if (modifiers != Qt::ControlModifier)
      return false;
    ZoomIn();
    return true;
  case Qt::Key_Minus:
    if (modifiers != Qt::ControlModifier)
      return false;
    ZoomOut();
    return true;
  default:
    return false;
  }
}

// Lets the user type while the focus is in the list: the key goes to the search box and the focus
// follows. It refuses when the box is disabled, as it is while chats are checked.
bool TAIAssistantFrame::TypeIntoSearchBox(const QKeyEvent& key)
{
  if (!FSearchBox->isEnabled() || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return false;
  // Backspace shortens the text that is there by its last character, whereas a typed character
  // replaces it and starts a new search.
  if (key.key() == Qt::Key_Backspace) {
    FSearchBox->setFocus();
    FSearchBox->end(false);
    FSearchBox->backspace();
    return true;
  }
  // The list's own keys for opening and closing rows stay with it.
  const QString typed = key.text();
  // Takes one printable character. Space is refused along with the control characters and stays
  // with the list.
  if (typed.size() != 1 || typed.front() <= u' ' || u"*+-/"_s.contains(typed.front()))
    return false;
  FSearchBox->setFocus();
  FSearchBox->setText(typed);
  FSearchBox->end(false);
  return true;
}

void TAIAssistantFrame::keyPressEvent(QKeyEvent* event)
{
  if (!HandleKey(event))
    QWidget::keyPressEvent(event);
}

// Decides what the wheel does over the pane; true means the target does not get the event. Over
// the transcript it scrolls or, with Ctrl, zooms. The lists and the area around the input box keep
// their own scrolling. Elsewhere, such as over the picker, the wheel is swallowed, so it cannot
// change the chosen chat.
bool TAIAssistantFrame::RouteWheel(QWidget* target, QWheelEvent* event)
{
  // The filter sits on the whole application, so wheel events of other windows come by here and
  // must pass untouched.
  if (!target || !isAncestorOf(target) || FMode == afmChatList || FMode == afmChatListManage ||
      FMode == afmChatSearch)
    return false;
  QScrollArea* transcript = FSessionPanel && FSessionPanel->isVisible() ? FSessionPanel->Transcript() : nullptr;
  if (transcript && transcript->isAncestorOf(target)) {
    QScrollBar* bar = transcript->verticalScrollBar();
    if (event->modifiers() & Qt::ControlModifier)
      event->angleDelta().y() < 0 ? ZoomOut() : ZoomIn();
    else if (target == bar)
      return false;
    else
      QApplication::sendEvent(bar, event);
    return true;
  }
  // The input box scrolls its own text.
  return !(FSessionPanel && FSessionPanel->isAncestorOf(target) && !FSessionPanel->Transcript()->isAncestorOf(target));
}

// Sees the events of the whole application, and those of the watched boxes and labels as well.
// Each branch therefore tests which object is meant, and true keeps the event from reaching it.
bool TAIAssistantFrame::eventFilter(QObject* watched, QEvent* event)
{
  // Any tool button directly in the command row is underlined this way. The event is not used up,
  // so the button still gets its own hover handling.
  if ((event->type() == QEvent::Enter || event->type() == QEvent::Leave) && watched->parent() == FChatListTop)
    if (auto* label = qobject_cast<QToolButton*>(watched)) {
      QFont font = label->font();
      font.setUnderline(event->type() == QEvent::Enter && label->isEnabled());
      label->setFont(font);
    }
  if (event->type() == QEvent::Wheel)
    return RouteWheel(qobject_cast<QWidget*>(watched), static_cast<QWheelEvent*>(event));
  if (watched == FSearchList && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
      // Escape goes back one step: from managing to the plain list, from there or from a search to
      // the chat.
      FMode == afmChatListManage ? LeaveManageMode() : CloseSearch();
      return true;
    }
    // The Delete key follows the button, which is enabled only while something is checked.
    if (key->key() == Qt::Key_Delete && FMode == afmChatListManage && FChatListDelete->isEnabled()) {
      DeleteCheckedChats();
      return true;
    }
    if (TypeIntoSearchBox(*key))
      return true;
  }
  if (watched == FSearchBox && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
      // The text goes first; an empty box leaves the list (managing it, Done).
      if (!FSearchBox->text().isEmpty())
        FSearchBox->clear();
      else
        FMode == afmChatListManage ? LeaveManageMode() : CloseSearch();
      return true;
    }
  }
  if (watched == FFindBox && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The shortcuts come first, so Ctrl+F, F3 and the zoom keys also work while the find box has
    // the focus.
    if (HandleKey(key))
      return true;
    if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Escape) {
      CloseFind();
      return true;
    }
    // Return searches forward, while the search that follows typing goes backward.
    if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      FindNext();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
