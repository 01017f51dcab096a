/*
 * Shows a popover in which saved AI Actions are listed, edited and run. The list on the left
 * drives the design page beside it: selecting a row fetches or builds that action's page from
 * FQueryDesignDict, keyed by handle with 0 for the "Untitled" row. Asking AI builds a query panel
 * over the form, whose begin and end callbacks move FPage between design and result. SetPage and
 * ApplyBorderColor turn FPage and the panel pointers into what is visible, and
 * UpdateSizeConstraints fits the window to it. Pinning, renaming and deleting run on a worker, and
 * the list follows when the project's list notification arrives.
 */
#include "ai/AIAssistantQueryManagerForm.h"

#include "model/CMObjectType.h"
#include "ai/AIAssistantQueryDesign_GeneralDesign.h"
#include "ai/AIAssistantQueryPanel_TableView.h"
#include "ai/AIAssistantQueryDesign_SQLEditor.h"
#include "ai/AIAssistantQueryDesignForm.h"
#include "ai/AIAssistantQueryManager.h"
#include "ai/AIAssistantQueryWidgets.h"
#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "engine/CCDeverir.h"
#include "forms/ImageLoadFunctions.h"
#include "forms/VTFilterFrame.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "model/CONotificationCenter.h"
#include "platform/DeverirRegistry.h"
#include "theme/NotificationBar.h"
#include "theme/ThemePalette.h"
#include "theme/TreeCellButtons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DEVERIR_NOTIFICATION_TABLE(TAIAssistantQueryManagerForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TAIAssistantQueryManagerForm, OnProjectObjectListCached))

namespace {

// Holds the action's wrapper pointer as an integer. The "Untitled" row stores 0 here.
constexpr int QueryRole = Qt::UserRole + 1;

// Gives nil both for an invalid index and for the "Untitled" row. A caller that must tell the two
// apart has to test index.isValid() itself.
TCMAIAssistantQuery* QueryOf(const QModelIndex& index)
{
  return index.isValid() ? reinterpret_cast<TCMAIAssistantQuery*>(index.data(QueryRole).value<quintptr>()) : nullptr;
}

// Maps the "Untitled" row to 0, which is also the key of its page in FQueryDesignDict.
TDeverirHandle HandleOf(const TCMAIAssistantQuery* query) { return query ? query->FCCHandle : 0; }

// "Untitled" before every action; actions in natural order of their names.
class TQueryRow : public QStandardItem {
public:
  explicit TQueryRow(TCMAIAssistantQuery* query) : QStandardItem(query ? query->FName_Cache : Translate(u"Untitled"_s))
  {
    setData(quintptr(query), QueryRole);
    setToolTip(text());
    // "Untitled" stands for no stored object, so there is nothing to rename.
    setEditable(query != nullptr);
  }
  bool operator<(const QStandardItem& other) const override
  {
    const bool mine = QueryOf(index()) == nullptr, theirs = QueryOf(other.index()) == nullptr;
    // Just one of the two is "Untitled" here: returning mine puts that one first, whichever side
    // it is on.
    if (mine != theirs)
      return mine;
    return CompareTextNatural(text(), other.text()) < 0;
  }
};

// Adds the margins to a size. With onlySet, an axis of zero or less means "no limit" and comes out
// as 0 instead of as bare margins: with margins of 6 on each side, 300 becomes 312 while 0 or -1
// becomes 0. Without onlySet, 0 would become 12.
QSize Padded(QSize size, const QMargins& padding, bool onlySet)
{
  const int w = size.width() > 0 || !onlySet ? size.width() + padding.left() + padding.right() : 0;
  const int h = size.height() > 0 || !onlySet ? size.height() + padding.top() + padding.bottom() : 0;
  return {w, h};
}

QWidget* NewLine(QWidget* parent, bool vertical)
{
  auto* line = new QWidget(parent);
  line->setAutoFillBackground(true);
  BindThemeColor(line, QPalette::Window, TThemeColor::AIQueryLine);
  if (vertical)
    line->setFixedWidth(1);
  else
    line->setFixedHeight(1);
  return line;
}

} // namespace

TAIAssistantQueryManagerForm::TAIAssistantQueryManagerForm(QWidget* owner)
    : TPopover(owner), plMain(new QWidget(this)), plLeft(new QWidget(plMain)), plClient(new QWidget(plMain)),
      plBottom(new QWidget(plMain)), plHidden(new QWidget(this)), FModel(new QStandardItemModel(this))
{
  SetWantFocus(true);
  SetWantMove(true);
  SetWantResize(true);
  for (QWidget* panel : {plLeft, plClient, plBottom}) {
    panel->setAutoFillBackground(true);
    BindThemeColor(panel, QPalette::Window, TThemeColor::AIQueryPanel);
  }
  plLeft->setFixedWidth(ScaleValue(this, 200));
  plHidden->hide();
  // CreateQueryDesign adds each design page to this layout. Pages other than the current one are
  // kept hidden, so one page fills the area.
  auto* clientLayout = new QVBoxLayout(plClient);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  CreateList();
  CreateBottomBar();
  auto* middle = new QHBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  middle->addWidget(plLeft);
  middle->addWidget(NewLine(plMain, true));
  middle->addWidget(plClient, 1);
  auto* mainLayout = NewColumnLayout(plMain);
  mainLayout->addLayout(middle, 1);
  mainLayout->addWidget(NewLine(plMain, false));
  mainLayout->addWidget(plBottom);
  // Both bars are children of plMain but in none of its layouts, since they float over the page.
  // LayoutPanels places them by hand.
  nbError = new TNotificationBar(plMain);
  nbError->SetStyle(nbsError);
  nbError->SetWordWrap(true);
  nbError->SetShowCopyButton(true);
  nbError->SetShowDismissButton(true);
  nbError->OnDismiss = [this] { nbError->hide(); };
  nbError->hide();
  nbLoading = new TNotificationBar(plMain);
  nbLoading->SetStyle(nbsLoading);
  nbLoading->SetWordWrap(true);
  nbLoading->SetShowCopyButton(false);
  nbLoading->SetShowDismissButton(false);
  nbLoading->AddButton(Translate(u"Stop"_s), [this] {
    if (FQueryPanel)
      FQueryPanel->StopExecution();
  });
  nbLoading->hide();
  if (CONotificationCenter)
    CONotificationCenter->addObserver(this, this, u"OnProjectObjectListCached"_s, u"ProjectObjectListCached"_s,
                                      FCMProjectHandle, nullptr);
  resize(ScaleValue(this, 600), ScaleValue(this, 400));
  UpdateSizeConstraints(true);
}

TAIAssistantQueryManagerForm::~TAIAssistantQueryManagerForm()
{
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  // Steps queued for this form name it by this ID and use the form itself, so the ID is withdrawn
  // before the members those steps touch are destroyed.
  RemoveFormID(FormID());
  // The panels and pages borrow the user info: they go first.
  delete FQueryPanel;
  delete FQueryPanelLastResult;
  // Pages not built yet stand as nil in the dictionary, and deleting nil does nothing.
  qDeleteAll(FQueryDesignDict);
}

// Builds the filter frame with its tree, the pin buttons inside the rows, the context menu and the
// "New" button below. The rows themselves come later, from ReloadQueryList.
void TAIAssistantQueryManagerForm::CreateList()
{
  vtQuery = new TVTFilterFrame(plLeft);
  QTreeView* tree = vtQuery->VTree;
  tree->setModel(FModel);
  tree->setHeaderHidden(true);
  tree->setRootIsDecorated(false);
  tree->setIndentation(ScaleValue(this, 14));
  // Editing starts from the Rename menu item alone. A double click or F2 does not open the editor.
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tree->setTextElideMode(Qt::ElideRight);
  tree->setUniformRowHeights(true);
  tree->installEventFilter(this);
  vtQuery->beTextFilter->setPlaceholderText(Translate(u"Search"_s));
  vtQuery->SetAlwaysShowTextFilter(true);
  // The node's text is upper-cased to match the filter text, so letter case does not count. An
  // empty filter shows every row, and "Untitled" is filtered like the others.
  vtQuery->OnTextFilterQueryVisible = [](TVTFilterFrame*, const QModelIndex& node, const QString& upper) {
    return upper.isEmpty() || node.data().toString().toUpper().contains(upper) ? tvfVisible : tvfNotVisible;
  };
  FPinButtons = new TTreeCellButtons(tree);
  // With this off, the callback below decides row by row: a pinned action keeps its pin in view,
  // while an unpinned one shows a grey pin just under the mouse. "Untitled" has no pin.
  FPinButtons->OnlyHotNodeShowCustomButton = false;
  FPinButtons->OnCustomButtonShow = [this](const QModelIndex& node) {
    const TCMAIAssistantQuery* query = QueryOf(node);
    return query && (query->FPinned_Cache || node == FPinButtons->HotNode());
  };
  FPinButtons->OnCustomButtonObtainIcon = [this](const QModelIndex& node, bool, bool) {
    const TCMAIAssistantQuery* query = QueryOf(node);
    const int image = query && query->FPinned_Cache ? ImageIndex16x16::TB_Pin : ImageIndex16x16::TB_Pin_Grey;
    return TNotificationBar::CollectionImage(image, vtQuery);
  };
  FPinButtons->OnCustomButtonObtainHint = [](const QModelIndex& node) {
    const TCMAIAssistantQuery* query = QueryOf(node);
    if (query && query->FPinned_Cache)
      return Translate(u"Unpin from AI Action Menu"_s);
    return Translate(u"Pin to AI Action Menu"_s) + u"\r\n"_s +
           Translate(u"The pinned item can be found in the Ask AI menu."_s);
  };
  FPinButtons->OnCustomButtonGetCursor = [](Qt::CursorShape& cursor) { cursor = Qt::PointingHandCursor; };
  // Puts the 16 pixel icon 4 pixels from the right edge: unscaled, a right edge at 190 gives x =
  // 190 - 4 - 16 = 170.
  FPinButtons->OnCustomButtonAdjustPosition = [this](const QModelIndex&, const QRect& content, int& x, int&) {
    x = content.right() - ScaleValue(vtQuery, 4) - ScaleValue(vtQuery, 16);
  };
  // Asks for the opposite of the cached state and leaves the row alone. FPinned_Cache is not
  // changed here, so the icon follows the cache and not the click.
  connect(FPinButtons, &TTreeCellButtons::CustomButtonClick, this, [this](const QModelIndex& node) {
    if (TCMAIAssistantQuery* query = QueryOf(node))
      PinQuery(query->FCCHandle, !query->FPinned_Cache);
  });
  // This has to come after setModel, because a view gets a new selection model along with its
  // model, and a connection made to the earlier one would hear nothing.
  connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TAIAssistantQueryManagerForm::SelectionChanged);
  // itemChanged also fires when code sets a row's text, not just after the user's edit. ItemEdited
  // sorts these cases out.
  connect(FModel, &QStandardItemModel::itemChanged, this, &TAIAssistantQueryManagerForm::ItemEdited);
  connect(tree, &QWidget::customContextMenuRequested, this, &TAIAssistantQueryManagerForm::ShowListMenu);

  pmQuery = new QMenu(this);
  miQueryPin = pmQuery->addAction(Translate(u"Pin to AI Action Menu"_s), this, [this] {
    if (TCMAIAssistantQuery* query = SelectedQuery())
      PinQuery(query->FCCHandle, !query->FPinned_Cache);
  });
  miQueryDelete = pmQuery->addAction(Translate(u"Delete"_s), this, &TAIAssistantQueryManagerForm::DeleteSelectedQuery);
  miQueryRename = pmQuery->addAction(Translate(u"Rename"_s), this, [this] {
    if (SelectedQuery())
      vtQuery->VTree->edit(vtQuery->VTree->currentIndex());
  });

  plNew = new QWidget(plLeft);
  plNew->setAutoFillBackground(true);
  BindThemeColor(plNew, QPalette::Window, TThemeColor::AIQueryPanel);
  btNew = new QToolButton(plNew);
  btNew->setAutoRaise(true);
  btNew->setToolTip(Translate(u"New AI Action"_s));
  LoadImageFromImageList(il16x16, this, btNew, ImageIndex16x16::TB_New_Grey, true);
  connect(btNew, &QToolButton::clicked, this, &TAIAssistantQueryManagerForm::btNewClick);
  auto* newLayout = new QHBoxLayout(plNew);
  newLayout->setContentsMargins(ScaleValue(this, 14), ScaleValue(this, 4), 0, ScaleValue(this, 4));
  newLayout->addWidget(btNew);
  newLayout->addStretch();
  auto* leftLayout = NewColumnLayout(plLeft);
  leftLayout->addWidget(vtQuery, 1);
  leftLayout->addWidget(plNew);
}

void TAIAssistantQueryManagerForm::CreateBottomBar()
{
  btLeftPanel = new QToolButton(plBottom);
  // The checked state is the record of whether the list is shown: ApplyBorderColor reads it, and
  // SaveListVisibility stores it.
  btLeftPanel->setCheckable(true);
  btLeftPanel->setChecked(true);
  btLeftPanel->setAutoRaise(true);
  btLeftPanel->setFixedSize(ScaleValue(this, 25), ScaleValue(this, 25));
  btLeftPanel->setToolTip(Translate(u"Hide or show the AI Action"_s));
  LoadImageFromResourceName(this, btLeftPanel, u"GLYPH_LEFTPANEL"_s, false, true);
  // clicked comes after the button has toggled, so both calls see the new state. Calling
  // setChecked from code does not emit it, and such callers must make these two calls themselves.
  connect(btLeftPanel, &QToolButton::clicked, this, [this] {
    ApplyBorderColor();
    SaveListVisibility();
  });
  btSave = new QToolButton(plBottom);
  btSave->setText(Translate(u"Save AI Action"_s));
  btSave->setPopupMode(QToolButton::MenuButtonPopup);
  btSave->setMinimumWidth(ScaleValue(this, 120));
  auto* pmSave = new QMenu(btSave);
  miSave = pmSave->addAction(Translate(u"Save AI Action"_s), this, &TAIAssistantQueryManagerForm::SaveQuery);
  miSaveAs = pmSave->addAction(Translate(u"Save AI Action As"_s), this, &TAIAssistantQueryManagerForm::SaveQueryAs);
  btSave->setMenu(pmSave);
  connect(btSave, &QToolButton::clicked, this, &TAIAssistantQueryManagerForm::SaveQuery);
  btLastResult = new QPushButton(Translate(u"Last Result"_s), plBottom);
  btLastResult->setMinimumWidth(ScaleValue(this, 120));
  connect(btLastResult, &QPushButton::clicked, this, [this] { SetPage(aqmpLastResult); });
  btAskAI = new QPushButton(Translate(u"Ask AI"_s), plBottom);
  btAskAI->setDefault(true);
  connect(btAskAI, &QPushButton::clicked, this, [this] {
    if (FQueryDesign && FQueryDesign->CanAskAI())
      AskAI(FQueryDesign);
  });
  btClose = new QPushButton(Translate(u"Close"_s), plBottom);
  // Goes through closeEvent, so unsaved changes or a running query can still refuse.
  connect(btClose, &QPushButton::clicked, this, &QWidget::close);
  auto* layout = new QHBoxLayout(plBottom);
  const int g = ScaleValue(this, 8);
  layout->setContentsMargins(g, g, g, g);
  layout->setSpacing(g);
  layout->addWidget(btLeftPanel);
  layout->addWidget(btSave);
  layout->addStretch();
  layout->addWidget(btLastResult);
  layout->addWidget(btAskAI);
  layout->addWidget(btClose);
}

void TAIAssistantQueryManagerForm::SetUserInfo(const TAIAssistantQueryUserInfo* value)
{
  // The design forms borrow the copy: each of them, the hidden one of a direct run included,
  // lets go of the old copy before it goes and takes the new one.
  const QList<TAIAssistantQueryDesignForm*> forms = BorrowingDesignForms();
  for (TAIAssistantQueryDesignForm* form : forms)
    form->SetUserInfo(nullptr);
  // Assigning destroys the former copy, which is why the forms were given nil above. A nil value
  // leaves them without user info; pages built later get the current copy in
  // ShowSelectedQueryDesign.
  FUserInfo = value ? value->Clone() : nullptr;
  if (!FUserInfo)
    return;
  for (TAIAssistantQueryDesignForm* form : forms)
    form->SetUserInfo(FUserInfo.get());
}

// Gathers the hidden pages under plHidden, which are not in the dictionary, and the built pages
// that are. The contains test keeps a form from being listed twice.
QList<TAIAssistantQueryDesignForm*> TAIAssistantQueryManagerForm::BorrowingDesignForms() const
{
  QList<TAIAssistantQueryDesignForm*> forms = plHidden->findChildren<TAIAssistantQueryDesignForm*>(Qt::FindDirectChildrenOnly);
  for (TAIAssistantQueryDesignForm* form : std::as_const(FQueryDesignDict))
    if (form && !forms.contains(form))
      forms << form;
  return forms;
}

TCMAIAssistantQuery* TAIAssistantQueryManagerForm::SelectedQuery() const
{
  return QueryOf(vtQuery->VTree->currentIndex());
}

// The size wanted for the present page, margins included. Table view design pages get 720 x 520,
// panels decide for themselves, and whatever is left, the unknown page included, falls back to 600
// x 400 before scaling.
QSize TAIAssistantQueryManagerForm::GetDefaultSize()
{
  QSize size(ScaleValue(this, 600), ScaleValue(this, 400));
  if (FPage == aqmpDesign && FQueryDesign && FUseCase == TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseTableView)
    size = {ScaleValue(this, 720), ScaleValue(this, 520)};
  else if ((FPage == aqmpExecute || FPage == aqmpResult) && FQueryPanel)
    size = FQueryPanel->GetDefaultSize();
  else if (FPage == aqmpLastResult && FQueryPanelLastResult)
    size = FQueryPanelLastResult->GetDefaultSize();
  return Padded(size, contentsMargins(), false);
}

// A default QSize is -1 x -1, which Padded turns into 0 x 0. That is what a page without a minimum
// returns.
QSize TAIAssistantQueryManagerForm::GetMinimumSize()
{
  QSize size;
  if (FPage == aqmpDesign && FQueryDesign && FUseCase != TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseUnknown)
    size = FUseCase == TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseTableView
             ? QSize(ScaleValue(this, 720), ScaleValue(this, 520))
             : QSize(ScaleValue(this, 600), ScaleValue(this, 400));
  else if ((FPage == aqmpExecute || FPage == aqmpResult) && FQueryPanel)
    size = FQueryPanel->GetMinimumSize();
  else if (FPage == aqmpLastResult && FQueryPanelLastResult)
    size = FQueryPanelLastResult->GetMinimumSize();
  return Padded(size, contentsMargins(), true);
}

// The design page sets no maximum. Its result is 0 x 0, which UpdateSizeConstraints reads as
// unlimited.
QSize TAIAssistantQueryManagerForm::GetMaximumSize()
{
  QSize size;
  if ((FPage == aqmpExecute || FPage == aqmpResult) && FQueryPanel)
    size = FQueryPanel->GetMaximumSize();
  else if (FPage == aqmpLastResult && FQueryPanelLastResult)
    size = FQueryPanelLastResult->GetMaximumSize();
  return Padded(size, contentsMargins(), true);
}

// Applies the limits of the present page and then the size. With resetSize the window takes the
// wanted size; otherwise it can grow but is not shrunk to it: a 600 x 400 window going to a 720 x
// 520 page grows, and a later 600 x 400 page leaves it at 720 x 520, unless a maximum cuts it.
void TAIAssistantQueryManagerForm::UpdateSizeConstraints(bool resetSize)
{
  const QSize before = size();
  // The default size first: a panel lays its page out for it, and its limits follow from that.
  const QSize wanted = GetDefaultSize(), maximum = GetMaximumSize(), minimum = GetMinimumSize();
  // The limits go in before resize, because Qt clamps a resize to the limits in force. Each axis
  // is treated on its own, so a maximum may bind the width and leave the height free.
  setMaximumSize(maximum.width() > 0 ? maximum.width() : QWIDGETSIZE_MAX,
                 maximum.height() > 0 ? maximum.height() : QWIDGETSIZE_MAX);
  setMinimumSize(minimum);
  if (resetSize)
    resize(wanted);
  else
    resize(std::max(width(), wanted.width()), std::max(height(), wanted.height()));
  // Without a change of size no resize event comes, yet the page may have changed, so the layout
  // is done here.
  if (size() == before)
    LayoutPanels();
  // The user may resize when there is no maximum, or when it leaves room above the minimum. Equal
  // limits mean a fixed size.
  SetWantResize(maximum == QSize(0, 0) || maximum != minimum);
}

void TAIAssistantQueryManagerForm::KeepInsideWorkArea()
{
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return;
  const int margin = ScaleValue(this, 8);
  const QRect area = screen->availableGeometry().adjusted(margin, margin, -margin, -margin);
  QRect r = frameGeometry();
  // Right and bottom are corrected before left and top, so a window too big for the area keeps its
  // top left corner in view. With an area from x = 8 to 1007 and a window 1200 wide, moving the
  // right edge to 1007 puts the left at -192, and the later step brings it to 8.
  if (r.right() > area.right())
    r.moveRight(area.right());
  if (r.bottom() > area.bottom())
    r.moveBottom(area.bottom());
  if (r.left() < area.left())
    r.moveLeft(area.left());
  if (r.top() < area.top())
    r.moveTop(area.top());
  move(r.topLeft());
}

// Does nothing when the page is already shown. A caller that changed the panels or the "Untitled"
// flag must therefore call ApplyBorderColor itself.
void TAIAssistantQueryManagerForm::SetPage(TAIAssistantQueryManagerPage page)
{
  if (page == FPage)
    return;
  // Set before the calls below, since each of them reads FPage. ShowSelectedQueryDesign, for one,
  // returns at once unless the page is the design page.
  FPage = page;
  ApplyBorderColor();
  if (page == aqmpDesign)
    ShowSelectedQueryDesign();
  UpdateSizeConstraints(false);
}

// Beyond the border, this is where visibility is brought in line with the state. Call it after
// changing FPage, FShowDefaultNode, the list button or either panel pointer. It can be repeated
// freely, as it derives everything from those fields.
void TAIAssistantQueryManagerForm::ApplyBorderColor()
{
  TPopover::ApplyBorderColor();
  plMain->setVisible(FPage == aqmpDesign);
  if (FPage == aqmpDesign) {
    plLeft->setVisible(btLeftPanel->isChecked());
    // While an "Untitled" row is in the list there is no need for a second one, so the "New"
    // button is hidden.
    plNew->setVisible(!FShowDefaultNode);
    btLastResult->setVisible(FQueryPanelLastResult != nullptr);
    if (FQueryDesign) {
      FQueryDesign->show();
      FQueryDesign->raise();
    }
    plMain->raise();
  }
  if (FQueryPanel) {
    FQueryPanel->setVisible(FPage == aqmpExecute || FPage == aqmpResult);
    FQueryPanel->raise();
  }
  if (FQueryPanelLastResult) {
    FQueryPanelLastResult->setVisible(FPage == aqmpLastResult);
    FQueryPanelLastResult->raise();
  }
  LayoutPanels();
}

void TAIAssistantQueryManagerForm::LayoutPanels()
{
  const QRect content = contentsRect();
  plMain->setGeometry(content);
  for (TAIAssistantQueryPanel* panel : {FQueryPanel, FQueryPanelLastResult})
    if (panel)
      panel->setGeometry(content);
  // The bars lie over the foot of the design page, just above the bottom bar.
  int bottom = plBottom->y();
  // Stacks the visible bars upwards: with the bottom bar at y = 360, a loading bar 40 high goes to
  // 320 and an error bar 30 high to 290. isVisibleTo asks about the bar relative to plMain, so the
  // bars are placed even while plMain is hidden.
  for (TNotificationBar* bar : {nbLoading, nbError})
    if (bar->isVisibleTo(plMain)) {
      // The width comes before UpdateLayout, because the bars wrap their text and the height used
      // below depends on it.
      bar->setFixedWidth(plMain->width());
      bar->UpdateLayout();
      bar->move(0, bottom - bar->height());
      bottom = bar->y();
      bar->raise();
    }
}

void TAIAssistantQueryManagerForm::resizeEvent(QResizeEvent* event)
{
  TPopover::resizeEvent(event);
  // Resizes before the first PrepareShow has finished are skipped. PrepareShow lays the panels out
  // itself through ApplyBorderColor.
  if (FPrepareShowDone)
    LayoutPanels();
}

bool TAIAssistantQueryManagerForm::CanHookControl(QWidget* control) const
{
  if (qobject_cast<TAIAssistantQueryAttachButton*>(control) ||
      qobject_cast<TAIAssistantQuerySuggestionBubble*>(control))
    return false;
  return TPopover::CanHookControl(control);
}

void TAIAssistantQueryManagerForm::ApplyTheme()
{
  TPopover::ApplyTheme();
  ApplyBorderColor();
}

// Gets the form ready for a new showing, before showEvent. The page is left unknown and the list
// is refilled, while the design page itself is not built until showEvent moves to the design page.
void TAIAssistantQueryManagerForm::PrepareShow()
{
  TPopover::PrepareShow();
  // Drops the row of the last showing so that it does not become the target in ReloadQueryList.
  // With no new current row, SelectionChanged does not ask about saving.
  vtQuery->VTree->selectionModel()->clearCurrentIndex();
  if (FDefaultQueryHandle)
    FQueryHandleToBeSelected = FDefaultQueryHandle;
  FShowDefaultNode = true;
  // The stored state is read for the first showing. After that the button's own state carries on.
  if (!FPrepareShowDone)
    LoadListVisibility();
  // Going through the unknown page makes the later SetPage(aqmpDesign) take effect. If the page
  // were still aqmpDesign, SetPage would return early and no page would be built or sized.
  SetPage(aqmpUnknown);
  ReloadQueryList();
  ShowSelectedQueryDesign();
  ReleaseQueryPanel();
  ApplyBorderColor();
  vtQuery->beTextFilterChange();
  FPrepareShowDone = true;
}

void TAIAssistantQueryManagerForm::showEvent(QShowEvent* event)
{
  TPopover::showEvent(event);
  // A direct run may have set aqmpExecute before the form is shown. That page is kept.
  if (FPage == aqmpUnknown)
    SetPage(aqmpDesign);
  ApplyBorderColor();
  if (FQueryDesign)
    FQueryDesign->SetDefaultFocus();
  if (FQueryPanel)
    FQueryPanel->SetDefaultFocus();
  if (FQueryPanelLastResult)
    FQueryPanelLastResult->SetDefaultFocus();
  // Comes last, when the page change above has settled the window's size.
  KeepInsideWorkArea();
}

void TAIAssistantQueryManagerForm::hideEvent(QHideEvent* event)
{
  // The page is hidden, not freed: it stays in FQueryDesignDict with its edits, and
  // ApplyBorderColor shows it again on the design page.
  if (FQueryDesign)
    FQueryDesign->hide();
  TPopover::hideEvent(event);
}

void TAIAssistantQueryManagerForm::closeEvent(QCloseEvent* event)
{
  // A current panel is asked in place of the design page; the design page is asked when there is
  // no panel, and with neither the form just closes.
  const bool mayClose = FQueryPanel ? FQueryPanel->CloseQuery() : !FQueryDesign || FQueryDesign->CloseQuery();
  if (!mayClose) {
    event->ignore();
    return;
  }
  if (FQueryPanel)
    FQueryPanel->Close();
  TPopover::closeEvent(event);
}

void TAIAssistantQueryManagerForm::keyPressEvent(QKeyEvent* event)
{
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  // The modifiers are compared for equality, so Ctrl+Shift+S does not fall into the plain save.
  if (event->key() == Qt::Key_S && modifiers == Qt::ControlModifier) {
    SaveQuery();
    return;
  }
  if (event->key() == Qt::Key_S && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
    SaveQueryAs();
    return;
  }
  // Escape closes as Close does, asking the page and the panel first.
  if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
    close();
    return;
  }
  TPopover::keyPressEvent(event);
}

bool TAIAssistantQueryManagerForm::eventFilter(QObject* watched, QEvent* event)
{
  // Catches Delete before the tree handles it. The key is consumed even on "Untitled", where
  // DeleteSelectedQuery does nothing.
  if (watched == vtQuery->VTree && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    DeleteSelectedQuery();
    return true;
  }
  return TPopover::eventFilter(watched, event);
}

void TAIAssistantQueryManagerForm::ShowListMenu(const QPoint& pos)
{
  const QModelIndex index = vtQuery->VTree->indexAt(pos);
  if (!QueryOf(index))
    return;
  // The selection may not stay on this row: with unsaved changes SelectionChanged asks the user
  // and can put the former row back. That is why the action is read again below, and why the items
  // are disabled if the selection is on "Untitled".
  SelectIndex(index);
  const TCMAIAssistantQuery* query = SelectedQuery();
  miQueryPin->setText(
    Translate(query && query->FPinned_Cache ? u"Unpin from AI Action Menu"_s : u"Pin to AI Action Menu"_s));
  for (QAction* item : {miQueryPin, miQueryDelete, miQueryRename})
    item->setEnabled(query != nullptr);
  pmQuery->popup(vtQuery->VTree->viewport()->mapToGlobal(pos));
}

// Brings the rows in line with the project's actions without rebuilding the list: rows still
// wanted stay and get their current name, the others are removed, and missing ones are added. Then
// it chooses the selection and shows its page.
void TAIAssistantQueryManagerForm::ReloadQueryList()
{
  QList<TCMAIAssistantQuery*> wanted;
  for (TCMAIAssistantQuery* query : ObtainAIAssistantQueries(int32_t(FUseCase)))
    if (query->FQueryType_Cache == TCMAIAssistantQueryType::AIAssistantQueryTypeCustom)
      wanted.append(query);
  // The list must not end up empty, so "Untitled" comes back when there are no actions. It is
  // represented by nullptr in wanted.
  if (wanted.isEmpty())
    FShowDefaultNode = true;
  if (FShowDefaultNode)
    wanted.append(nullptr);
  QTreeView* tree = vtQuery->VTree;
  const QModelIndex current = tree->currentIndex();
  // Optional because nullptr is a real answer here: an empty target means no row, while a target
  // holding nullptr means the "Untitled" row.
  std::optional<TCMAIAssistantQuery*> target;
  if (current.isValid())
    target = QueryOf(current);
  QList<int> gone;
  for (int row = 0; row < FModel->rowCount(); ++row) {
    TCMAIAssistantQuery* query = QueryOf(FModel->index(row, 0));
    // Each match is taken out of wanted, so what is left after the loop is just what has no row
    // yet.
    if (wanted.removeOne(query)) {
      if (query)
        FModel->item(row)->setText(query->FName_Cache);
      continue;
    }
    gone.append(row);
    // A vanished action loses its page as well, and FQueryDesign is cleared first so that it does
    // not point to a deleted form. For a vanished "Untitled" row the dictionary entry is left
    // alone.
    if (TAIAssistantQueryDesignForm* form = query ? FQueryDesignDict.take(query->FCCHandle) : nullptr) {
      if (form == FQueryDesign)
        FQueryDesign = nullptr;
      FreeQueryDesign(form);
    }
  }
  // A selected row that goes hands the selection to the row before it.
  if (current.isValid() && gone.contains(current.row())) {
    // Walks up to the nearest row that stays: with row 3 selected and rows 2 and 3 going, row 1 is
    // taken. If none is above, the target stays empty and the first visible row is chosen further
    // down.
    target.reset();
    for (int row = current.row() - 1; row >= 0 && !target; --row)
      if (!gone.contains(row))
        target = QueryOf(FModel->index(row, 0));
  }
  // Removing the current row moves the selection, and SelectionChanged would then ask about saving
  // or show pages in the middle of the change.
  const QScopedValueRollback guard(FSelectionGuard, true);
  // Runs from the last row to the first, so the numbers still to be removed stay right. With rows
  // 1 and 3 going, removing 1 first would move row 3 to 2.
  for (auto row = gone.rbegin(); row != gone.rend(); ++row)
    FModel->removeRow(*row);
  for (TCMAIAssistantQuery* query : std::as_const(wanted)) {
    FModel->appendRow(new TQueryRow(query));
    // The nil entry is a page still to be built. An existing entry is kept, since FormSaveEnd may
    // already have filed the live page under the new action's handle.
    if (!FQueryDesignDict.contains(HandleOf(query)))
      FQueryDesignDict.insert(HandleOf(query), nullptr);
  }
  FModel->sort(0);
  QModelIndex selected;
  // An action just saved may be listed only by a later report: it stays wanted until then.
  if (FQueryHandleToBeSelected && (selected = FindQueryNode(FQueryHandleToBeSelected)).isValid())
    FQueryHandleToBeSelected = 0;
  if (!selected.isValid() && target)
    selected = FindRow(*target);
  // Last choice after the wanted handle and the former row: the first row the text filter leaves
  // visible. If every row is hidden, selected stays invalid and the selection is cleared.
  for (int row = 0; row < FModel->rowCount() && !selected.isValid(); ++row)
    if (!tree->isRowHidden(row, {}))
      selected = FModel->index(row, 0);
  SelectIndex(selected);
  tree->scrollTo(selected);
  // Lifted before the page is shown. When the method returns, the rollback puts back whatever
  // value the flag had on entry.
  FSelectionGuard = false;
  ShowSelectedQueryDesign();
}

// Passing nullptr finds the "Untitled" row, as its stored pointer is nil.
QModelIndex TAIAssistantQueryManagerForm::FindRow(const TCMAIAssistantQuery* query) const
{
  for (int row = 0; row < FModel->rowCount(); ++row)
    if (const QModelIndex index = FModel->index(row, 0); QueryOf(index) == query)
      return index;
  return {};
}

// Handle 0 finds nothing: without the query test in the loop it would match "Untitled", whose
// handle is also 0.
QModelIndex TAIAssistantQueryManagerForm::FindQueryNode(TDeverirHandle query) const
{
  for (int row = 0; query && row < FModel->rowCount(); ++row)
    if (const QModelIndex index = FModel->index(row, 0); HandleOf(QueryOf(index)) == query)
      return index;
  return {};
}

// True means that the row was found. The selection may still go back to the former row if the user
// declines to leave unsaved changes.
bool TAIAssistantQueryManagerForm::SelectQuery(TDeverirHandle query)
{
  const QModelIndex index = FindQueryNode(query);
  if (!index.isValid())
    return false;
  SelectIndex(index);
  vtQuery->ScrollToSelectedNode();
  return true;
}

// Fires SelectionChanged before it returns. Callers that do not want its questions set
// FSelectionGuard first.
void TAIAssistantQueryManagerForm::SelectIndex(const QModelIndex& index)
{
  vtQuery->VTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// Guards unsaved changes when the row changes. Yes saves and moves on once the save has ended, No
// moves at once and drops the changes, and any other answer stays on the former row.
void TAIAssistantQueryManagerForm::SelectionChanged(const QModelIndex& current, const QModelIndex& previous)
{
  if (FSelectionGuard)
    return;
  if (current.isValid() && previous.isValid() && current != previous && FQueryDesign && FQueryDesign->NeedAskSave()) {
    FSelectionGuard = true;
    // The former row is selected again before the question, so the list agrees with the page still
    // on view and nothing needs undoing on a cancel.
    SelectIndex(previous);
    const int answer = FQueryDesign->AskSave();
    if (answer == mrYes) {
      // Saving goes on after this call, so the row to move to is remembered here and picked up by
      // FormSaveEnd.
      FQueryAfterSave = HandleOf(QueryOf(current));
      SaveQuery();
    } else if (answer == mrNo) {
      SelectIndex(current);
      // The page of a saved action goes with its changes.
      FQueryDesign->SetCanClose(true);
      // The guard kept SelectionChanged from reacting to the move above, so the page has to be
      // switched by hand.
      ShowSelectedQueryDesign();
    }
    FSelectionGuard = false;
    return;
  }
  ShowSelectedQueryDesign();
  nbError->hide();
  nbLoading->hide();
}

// Builds a hidden page for the form's use case, or gives nil for an unknown one. The caller
// supplies the user info and the query, and files the page in the dictionary if it is to be kept.
TAIAssistantQueryDesignForm* TAIAssistantQueryManagerForm::CreateQueryDesign()
{
  TAIAssistantQueryDesignForm* form = nullptr;
  switch (FUseCase) {
  case TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseSQLEditor:
    form = new TAIAssistantQueryDesignForm_SQLEditor(plClient);
    break;
  case TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseGeneralDesign:
    form = new TAIAssistantQueryDesignForm_GeneralDesign(plClient);
    break;
  case TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseTableView:
    form = new TAIAssistantQueryDesignForm_TableView(plClient);
    break;
  default:
    return nullptr;
  }
  form->setWindowFlags(Qt::Widget);
  form->hide();
  plClient->layout()->addWidget(form);
  form->btExpandCollapse->SetTarget(this, [this] { return GetDefaultSize(); });
  // Several pages can exist at once, such as a hidden "Untitled" draft beside a saved action.
  // Signals are acted on just for the one in FQueryDesign.
  connect(form, &TAIAssistantQueryDesignForm::ConfigChanged, this, [this, form] {
    if (form == FQueryDesign && OnConfigChange)
      OnConfigChange();
  });
  connect(form, &TAIAssistantQueryDesignForm::ControlChanged, this, [this] {
    nbError->update();
    nbLoading->update();
  });
  connect(form, &TAIAssistantQueryDesignForm::AskAIRequested, this, [this, form] {
    if (form == FQueryDesign)
      AskAI(form);
  });
  connect(form, &TAIAssistantQueryDesignForm::SaveBegin, this, &TBaseForm::DisableUIOwn);
  connect(form, &TAIAssistantQueryDesignForm::SaveEnd, this,
          [this, form](int32_t result) { FormSaveEnd(form, result); });
  HookMoveResize(form);
  return form;
}

// Deletes at once and accepts nil. The caller must clear the dictionary entry and FQueryDesign
// where they refer to the form.
void TAIAssistantQueryManagerForm::FreeQueryDesign(TAIAssistantQueryDesignForm* form)
{
  if (!form)
    return;
  UnhookMoveResize(form);
  delete form;
}

// Shows the page of the selected row, building it on first use. It does nothing without a
// selection or off the design page, so it may be called at moments when the page is not yet
// settled.
void TAIAssistantQueryManagerForm::ShowSelectedQueryDesign()
{
  const QModelIndex current = vtQuery->VTree->currentIndex();
  if (!current.isValid() || FPage != aqmpDesign)
    return;
  const TDeverirHandle key = HandleOf(QueryOf(current));
  TAIAssistantQueryDesignForm* form = FQueryDesignDict.value(key);
  if (!form) {
    form = CreateQueryDesign();
    if (!form)
      return;
    form->SetUserInfo(FUserInfo.get());
    form->PrepareShowLibcc_HolderDesign(ccUnknown, key, AIAssistantQueryProject());
    FQueryDesignDict.insert(key, form);
  } else
    form->SetUserInfo(FUserInfo.get());
  form->SetupControls();
  form->show();
  // The page being left is treated by whether it is stored: a saved action's page is freed and its
  // entry set to nil, to be rebuilt from the project next time, while an unsaved page is hidden
  // and keeps its draft. Going from "Untitled" to A to B thus keeps the draft and deletes A's
  // page.
  if (FQueryDesign && FQueryDesign != form) {
    if (const TDeverirHandle old = FQueryDesign->GetContextObjectHandle()) {
      FQueryDesignDict.insert(old, nullptr);
      FreeQueryDesign(FQueryDesign);
    } else
      FQueryDesign->hide();
  }
  FQueryDesign = form;
  UpdateSizeConstraints(false);
}

void TAIAssistantQueryManagerForm::FormSaveEnd(TAIAssistantQueryDesignForm* form, int32_t result)
{
  // Undoes the DisableUIOwn of SaveBegin. It stands before the tests so that a failed save also
  // gives the form back.
  EnableUIOwn();
  if (result != CC_DESIGN_FORM_SAVE_OK || form != FQueryDesign)
    return;
  // The key under which the page was filed before saving. Not found has to be -1, because 0 is the
  // valid key of "Untitled".
  const TDeverirHandle key = FQueryDesignDict.key(form, TDeverirHandle(-1));
  if (key == TDeverirHandle(-1))
    return;
  if (!key)
    FShowDefaultNode = false;
  const TDeverirHandle saved = form->GetContextObjectHandle();
  FQueryHandleToBeSelected = saved;
  // The order matters when an action is saved over itself. "Untitled" saved as 57 gives 0 to nil
  // and 57 to the page; saving 57 again sets 57 to nil first and then back to the page. The other
  // way round the page would be lost from the dictionary.
  FQueryDesignDict.insert(key, nullptr);
  FQueryDesignDict.insert(saved, form);
  // The row the user was heading for takes precedence over the saved one. The exchange empties the
  // wish so that it counts for one save.
  if (FQueryAfterSave)
    FQueryHandleToBeSelected = *std::exchange(FQueryAfterSave, std::nullopt);
  // If the action is not listed yet, the reload waits for the project's notification, and
  // FQueryHandleToBeSelected keeps the wish until then.
  const std::vector<TCMAIAssistantQuery*> listed = ObtainAIAssistantQueries(int32_t(FUseCase));
  if (std::any_of(listed.begin(), listed.end(),
                  [saved](const TCMAIAssistantQuery* query) { return query->FCCHandle == saved; }))
    ReloadQueryList();
  ApplyBorderColor();
  // The first save of a new action brings the list into view. Since setChecked emits no clicked
  // signal, the layout and the stored state are updated here.
  if (!key) {
    btLeftPanel->setChecked(true);
    ApplyBorderColor();
    SaveListVisibility();
  }
}

void TAIAssistantQueryManagerForm::SaveQuery()
{
  if (FQueryDesign)
    FQueryDesign->SaveAIAssistantQuery(false);
}

void TAIAssistantQueryManagerForm::SaveQueryAs()
{
  if (FQueryDesign)
    FQueryDesign->SaveAIAssistantQuery(true);
}

// The panel is a child of the form, not of plMain, because plMain is hidden on the execute and
// result pages that the panel fills.
TAIAssistantQueryPanel* TAIAssistantQueryManagerForm::CreateQueryPanel()
{
  TAIAssistantQueryPanel* panel = nullptr;
  switch (FUseCase) {
  case TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseSQLEditor:
    panel = new TAIAssistantQueryPanel_SQLEditor(this);
    break;
  case TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseGeneralDesign:
    panel = new TAIAssistantQueryPanel_GeneralDesign(this);
    break;
  case TCMAIAssistantQueryUseCase::AIAssistantQueryUseCaseTableView:
    panel = new TAIAssistantQueryPanel_TableView(this);
    break;
  default:
    return nullptr;
  }
  panel->hide();
  panel->setGeometry(contentsRect());
  panel->btExpandCollapse->SetTarget(this, [this] { return GetDefaultSize(); });
  connect(panel, &TAIAssistantQueryPanel::Applied, this, [this] {
    if (OnApply)
      OnApply();
  });
  connect(panel, &TAIAssistantQueryPanel::Closed, this, &QWidget::close);
  connect(panel, &TAIAssistantQueryPanel::EditRequested, this, &TAIAssistantQueryManagerForm::PanelEdit);
  connect(panel, &TAIAssistantQueryPanel::StateChanged, this, [this, panel] {
    // A hidden panel must not change the window's size to suit itself.
    if (panel->isVisible())
      UpdateSizeConstraints(false);
    HookMoveResize(panel);
  });
  connect(panel, &TAIAssistantQueryPanel::ProgressUpdated, this, [this, panel] {
    nbLoading->SetTitle(panel->ProgressLoadingTitle());
    nbLoading->SetMessage(panel->ProgressLoadingMessage());
    nbLoading->SetMessageAlignment(Qt::AlignRight);
  });
  // Plain callbacks, since the panel waits for an answer through the references: stopNow at the
  // beginning and applyNow at the end.
  panel->OnExecuteBegin = [this, panel](TAIAssistantQueryUserInfo* info, bool& stopNow) {
    PanelExecuteBegin(panel, info, stopNow);
  };
  panel->OnExecuteEnd = [this, panel](bool success, const QString& error, bool& applyNow) {
    PanelExecuteEnd(panel, success, error, applyNow);
  };
  HookMoveResize(panel);
  return panel;
}

// Accepts nil. The caller clears its own pointer, because the panel lives on until the event loop
// deletes it.
void TAIAssistantQueryManagerForm::FreeQueryPanel(TAIAssistantQueryPanel* panel)
{
  if (!panel)
    return;
  UnhookMoveResize(panel);
  if (TAIAssistantQueryDesignForm* hidden = panel->QueryDesignHidden())
    FreeQueryDesign(hidden);
  // A panel may be the one whose own event is running: it goes once that has returned.
  panel->hide();
  // Until that deletion the panel could still report. Cutting the callbacks and signals keeps it
  // from acting on a form that has moved on.
  panel->OnExecuteBegin = nullptr;
  panel->OnExecuteEnd = nullptr;
  panel->disconnect(this);
  panel->deleteLater();
}

// Ends the current panel: one with a result becomes the last result and replaces the one before,
// any other is freed. Visibility is not updated here, so callers follow up with SetPage or
// ApplyBorderColor.
void TAIAssistantQueryManagerForm::ReleaseQueryPanel()
{
  if (!FQueryPanel)
    return;
  if (FQueryPanel->State() == aqsResult) {
    FreeQueryPanel(FQueryPanelLastResult);
    FQueryPanelLastResult = FQueryPanel;
    // The link is cut because a design page can be freed while this panel remains as history.
    FQueryPanelLastResult->SetQueryDesign(nullptr);
    FQueryPanelLastResult->SetIsHistory(true);
  } else
    FreeQueryPanel(FQueryPanel);
  FQueryPanel = nullptr;
}

void TAIAssistantQueryManagerForm::ResetLastResult()
{
  if (!FQueryPanelLastResult)
    return;
  FreeQueryPanel(FQueryPanelLastResult);
  FQueryPanelLastResult = nullptr;
  ApplyBorderColor();
}

void TAIAssistantQueryManagerForm::PanelEdit()
{
  ReleaseQueryPanel();
  SetPage(aqmpDesign);
  // Repeated after SetPage, which does nothing if the design page is already current and otherwise
  // applies visibility before the page is chosen. This call also brings up the "Last Result"
  // button.
  ApplyBorderColor();
  if (FQueryDesign)
    FQueryDesign->SetDefaultFocus();
}

// Runs the query from an open design page. FPage stays on design meanwhile, with the panel hidden
// and the loading bar over the page, until PanelExecuteEnd changes it.
void TAIAssistantQueryManagerForm::AskAI(TAIAssistantQueryDesignForm* form)
{
  if (!CheckAIAssistantAvailable(this))
    return;
  // Read by PanelExecuteBegin and PanelExecuteEnd, which treat a direct run differently.
  FAskAIWithoutDesign = false;
  ReleaseQueryPanel();
  FQueryPanel = CreateQueryPanel();
  if (!FQueryPanel)
    return;
  FQueryPanel->SetQuery(form->GetDirtyQuery());
  FQueryPanel->SetQueryDesign(form);
  FQueryPanel->SetUserInfo(FUserInfo.get());
  FQueryPanel->PrepareShow();
  ApplyBorderColor();
}

void TAIAssistantQueryManagerForm::PanelExecuteBegin(TAIAssistantQueryPanel* panel, TAIAssistantQueryUserInfo* info,
                                                     bool& stopNow)
{
  if (OnExecuteBegin)
    OnExecuteBegin(info, stopNow);
  // A direct run has no design page to lock or to return to, so stopping it closes the form.
  if (FAskAIWithoutDesign) {
    if (stopNow)
      close();
    return;
  }
  if (stopNow) {
    // Cleared before the release, so that the pointer does not outlast the panel.
    if (panel == FQueryPanel)
      FQueryPanel = nullptr;
    FreeQueryPanel(panel);
    return;
  }
  nbError->hide();
  // The bar is taken out of the form while the rest is disabled, so that its Stop button stays
  // usable. A child of a disabled widget is disabled too, hence plMain is enabled again below.
  // Changing the parent hides a widget, which is why show follows.
  nbLoading->setParent(nullptr);
  DisableUIOwn();
  nbLoading->setParent(plMain);
  plMain->setEnabled(true);
  nbLoading->SetTitle(Translate(u"Asking AI"_s) + u"..."_s);
  nbLoading->SetMessage({});
  nbLoading->show();
  nbLoading->raise();
  nbLoading->setFocus();
  // Comes after show, because LayoutPanels skips bars that are not visible.
  LayoutPanels();
}

void TAIAssistantQueryManagerForm::PanelExecuteEnd(TAIAssistantQueryPanel* panel, bool success, const QString& error,
                                                   bool& applyNow)
{
  if (FAskAIWithoutDesign) {
    // In a direct run the host is asked first, as its applyNow decides whether the result is shown
    // at all.
    if (OnExecuteEnd)
      OnExecuteEnd(success, error, applyNow);
    if (success && applyNow) {
      // Set directly instead of through SetPage: the result is applied without being displayed, so
      // nothing should be shown or resized for it.
      FPage = aqmpResult;
      return;
    }
    SetPage(aqmpResult);
    ApplyBorderColor();
    if (success && panel->IsFocusWithin())
      panel->SetDefaultFocus();
    return;
  }
  // Matches the DisableUIOwn in PanelExecuteBegin, which a direct run did not make.
  EnableUIOwn();
  // The focus is moved further down just if the user is in this window, so that a late answer does
  // not take it from another one.
  const bool focusWithin = isActiveWindow();
  nbLoading->hide();
  if (success) {
    SetPage(aqmpResult);
    ApplyBorderColor();
    if (focusWithin)
      panel->SetDefaultFocus();
  } else {
    SetPage(aqmpDesign);
    // An end without success or text, with nothing to tell, goes back to the design page without a
    // bar.
    if (!error.isEmpty()) {
      nbError->SetMessage(error);
      nbError->show();
      nbError->raise();
    }
    if (panel == FQueryPanel)
      FQueryPanel = nullptr;
    FreeQueryPanel(panel);
    ApplyBorderColor();
    if (focusWithin && FQueryDesign)
      FQueryDesign->SetDefaultFocus();
  }
  // Told last, when the page is already switched and a failed panel has been let go.
  if (OnExecuteEnd)
    OnExecuteEnd(success, error, applyNow);
}

// Runs a saved action without showing its design page. A handle of 0, or one not offered for this
// use case, is ignored.
void TAIAssistantQueryManagerForm::AskAIWithoutDesign(TDeverirHandle query)
{
  if (!query)
    return;
  for (TCMAIAssistantQuery* listed : ObtainAIAssistantQueries(int32_t(FUseCase)))
    if (listed->FCCHandle == query) {
      StartAskAIWithoutDesign(query);
      // Comes after the start, because the execute page takes its size from the panel created
      // there.
      SetPage(aqmpExecute);
      return;
    }
}

// Uses a page outside the dictionary to turn the saved action into a query. The panel shows its
// loading state until HiddenFormPrepared hands it the prepared query.
void TAIAssistantQueryManagerForm::StartAskAIWithoutDesign(TDeverirHandle query)
{
  if (!CheckAIAssistantAvailable(this))
    return;
  FAskAIWithoutDesign = true;
  TAIAssistantQueryDesignForm* form = CreateQueryDesign();
  if (!form)
    return;
  // CreateQueryDesign put the page into plClient. Under plHidden it is out of the design layout,
  // and BorrowingDesignForms can still find it.
  form->setParent(plHidden);
  form->setWindowFlags(Qt::Widget);
  form->SetUserInfo(FUserInfo.get());
  connect(form, &TAIAssistantQueryDesignForm::PrepareShowDoneSignal, this, [this, form] { HiddenFormPrepared(form); });
  form->PrepareShowLibcc_HolderDesign(ccUnknown, query, AIAssistantQueryProject());
  plHidden->show();
  plHidden->lower();
  form->show();
  ReleaseQueryPanel();
  FQueryPanel = CreateQueryPanel();
  FQueryPanel->SetQuery(form->GetDirtyQuery());
  // Makes the panel responsible for the page: FreeQueryPanel frees both together.
  FQueryPanel->SetQueryDesignHidden(form);
  FQueryPanel->SetUserInfo(FUserInfo.get());
  FQueryPanel->ShowLoading();
}

void TAIAssistantQueryManagerForm::HiddenFormPrepared(TAIAssistantQueryDesignForm* form)
{
  // The panel may have been released or replaced while the page was being prepared. A late signal
  // must not start the newer one.
  if (!FQueryPanel || FQueryPanel->QueryDesignHidden() != form)
    return;
  FQueryPanel->SetQuery(form->GetDirtyQuery());
  FQueryPanel->PrepareShow();
  form->hide();
  plHidden->hide();
}

void TAIAssistantQueryManagerForm::btNewClick()
{
  FShowDefaultNode = true;
  ReloadQueryList();
  ApplyBorderColor();
  // ReloadQueryList keeps the row that was selected, so the new one is chosen separately. This
  // passes through SelectionChanged, and unsaved changes are asked about.
  SelectIndex(FindRow(nullptr));
}

// Turns an edited row into a rename request. Changes made by code end here too, and are dropped by
// the guard or by the comparison with the cached name.
void TAIAssistantQueryManagerForm::ItemEdited(QStandardItem* item)
{
  if (FEditGuard)
    return;
  TCMAIAssistantQuery* query = QueryOf(item->index());
  if (!query)
    return;
  const QString name = item->text();
  {
    // The row keeps the cached name until the core library reports the change.
    const QScopedValueRollback guard(FEditGuard, true);
    // Setting the text fires itemChanged again. Without the guard this method would call itself.
    item->setText(query->FName_Cache);
  }
  if (name == query->FName_Cache)
    return;
  const TDeverirHandle handle = query->FCCHandle;
  // Queued so that the rename begins after the editor's change has been dealt with. The handle is
  // passed on, not the wrapper, which belongs to the registry.
  DeverirThreadCenter->QueueForForm(FormID(), [this, handle, name] { RenameQuery(handle, name); });
}

// Runs one call to the core library on a worker, with the form disabled meanwhile. The call must
// not touch widgets. Its outcome is not looked at: the list changes when the project reports it.
void TAIAssistantQueryManagerForm::RunListStep(std::function<void()> call)
{
  DisableUIOwn();
  // Read on the main thread, so that the worker needs nothing from the form but the ID to queue
  // its last step.
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([this, formID, call = std::move(call)] {
    call();
    DeverirThreadCenter->QueueForForm(formID, [this] { EnableUIOwn(); });
  });
}

void TAIAssistantQueryManagerForm::PinQuery(TDeverirHandle query, bool pin)
{
  RunListStep([query, pin] { CCDeverir->aiAssistantMarkQueryAsPinned(query, pin); });
}

void TAIAssistantQueryManagerForm::RenameQuery(TDeverirHandle query, const QString& name)
{
  RunListStep([query, name] { CCDeverir->renameObject(query, name); });
}

void TAIAssistantQueryManagerForm::DeleteQuery(TDeverirHandle query)
{
  RunListStep([query] { CCDeverir->deleteObject(query, false, 0); });
}

void TAIAssistantQueryManagerForm::DeleteSelectedQuery()
{
  const TCMAIAssistantQuery* query = SelectedQuery();
  if (!query)
    return;
  // The name goes in after the translation, as the text looked up must be the fixed one with its
  // placeholder.
  const QString message = Translate(u"Are you sure you want to delete \"%s\"?"_s).replace(u"%s"_s, query->FName_Cache);
  if (WConfirmDelete(message) == mrOk)
    DeleteQuery(query->FCCHandle);
}

void TAIAssistantQueryManagerForm::OnProjectObjectListCached(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                             void*)
{
  // The object type travels as a number in the pointer parameter. Lists of other types are
  // ignored.
  if (intptr_t(ccUserInfo) != intptr_t(TCMObjectType::AIAssistantQuery))
    return;
  // The reload removes rows and may free pages, so it is queued for the form and not done inside
  // the notification.
  DeverirThreadCenter->QueueForForm(FormID(), [this] {
    ReloadQueryList();
    ApplyBorderColor();
  });
}

// If the key or value is missing, the button keeps the checked state from CreateBottomBar and the
// list is shown.
void TAIAssistantQueryManagerForm::LoadListVisibility()
{
  TDeverirRegistry reg;
  if (!reg.OpenKeyReadOnly(ProductKey + u"\\AIAction"_s))
    return;
  if (const std::optional<uint32_t> shown = reg.ReadDword(u"ShowAIActionList"_s))
    btLeftPanel->setChecked(*shown != 0);
}

void TAIAssistantQueryManagerForm::SaveListVisibility()
{
  TDeverirRegistry reg;
  if (reg.OpenKey(ProductKey + u"\\AIAction"_s, true))
    reg.WriteDword(u"ShowAIActionList"_s, btLeftPanel->isChecked() ? 1 : 0);
}
