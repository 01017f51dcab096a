/*
 * Runs the window that lists the clouds and shows a page for the chosen one. Choosing a row drives
 * the right side: a cloud's page is made at its first choice and kept, and a row without a cloud
 * shows the promotion page. The form's own requests that change a cloud run on workers, and their
 * results, like the core library's notifications, come back as steps queued for the form before
 * they touch widgets. Those steps carry handles or UUIDs and look the row up again, since the list
 * may have changed meanwhile. A cloud asked for before it has a row waits in
 * FCMCloudHandleToBeSelected.
 */
#include "cloud/CloudManagerForm.h"

#include "cloud/CloudLinks.h"
#include "cloud/CloudPanel.h"
#include "cloud/CloudSignInFrame.h"
#include "cloud/PrivateCloudDialog.h"
#include "forms/URIDialog.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "core/KestrUtils.h"
#include "core/UtilityRoutines.h"
#include "engine/CCDeverir.h"
#include "forms/ImageLoadFunctions.h"
#include "forms/InputBox.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "icons/ImageControl.h"
#include "model/CMContext.h"
#include "model/CONotificationCenter.h"
#include "theme/ThemePalette.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <functional>
#include <cstdint>
#include <utility>

using namespace Qt::StringLiterals;

// The constructor registers its handlers by name, as text, and each of those names has its entry
// here. Keep the two lists in step when a handler is added or renamed, as the compiler does not
// compare the texts.
DEVERIR_NOTIFICATION_TABLE(TCloudManagerForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TCloudManagerForm, OnContextObjectListCached),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudManagerForm, OnQwsSigningIn),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudManagerForm, OnQwsSignInEnded),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudManagerForm, OnQwsSignInStateChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudManagerForm, OnQwsSessionStateChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudManagerForm, OnQwsCloudInstanceInfoChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TCloudManagerForm, OnRequestOpenCloudManager))

namespace {

constexpr int ObjectTypePrivateCloudNumber = 653;
constexpr int OnPremServerImage = 352;
// The first of 20 consecutive loading pictures: AnimationStep adds 0 to 19, so the images 241 to
// 260 are in use.
constexpr int LoadingFirstImage = 241;

// Rows 30 high with the red dot of an account that needs attention at their right end.
class TCloudRowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is replaced; the width stays what the text and icon need.
    size.setHeight(ScaleValue(option.widget, 30));
    return size;
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const bool badge = index.data(TCloudManagerForm::BadgeRole).toBool();
    const int dot = ScaleValue(option.widget, 8);
    // The row is drawn in a narrowed copy of the option, so long text ends before the dot. With a
    // right edge at 239 and no scaling, 8 for the dot and 8 for the gap move the row's edge to
    // 223, and the dot is drawn from 223 to 230.
    QStyleOptionViewItem room = option;
    if (badge)
      room.rect.setRight(room.rect.right() - dot - ScaleValue(option.widget, 8));
    QStyledItemDelegate::paint(painter, room, index);
    if (!badge)
      return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ThemeQColor(TThemeColor::CloudUsageFullBar));
    painter->drawEllipse(
      QRect(option.rect.right() - dot - ScaleValue(option.widget, 8), option.rect.center().y() - dot / 2, dot, dot));
    painter->restore();
  }
};

// The "Learn More" button of the on-prem server page: a coloured frame holding its caption, darker
// while the mouse holds it down, that acts on a click, Space or Enter.
class TLearnMoreButton : public QFrame {
public:
  TLearnMoreButton(QWidget* parent, std::function<void()> onClick) : QFrame(parent), FOnClick(std::move(onClick))
  {
    // Tab reaches the button, but a mouse click does not take the focus away from where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    // The frame paints only its background and focus line; the caption is a child label that Qt
    // draws on top afterwards.
    painter.fillRect(rect(), ThemeQColor(FPressed ? TThemeColor::CloudLearnMorePressed : TThemeColor::CloudLearnMoreButton));
    if (hasFocus()) {
      painter.setPen(QPen(ThemeQColor(TThemeColor::CloudLearnMoreText), 1, Qt::DotLine));
      // The outline of a rectangle drawn with a one-pixel pen is one pixel wider and higher than
      // the rectangle. For a button of 100 by 25 the rectangle is 97 by 22 at (1, 1), so the line
      // runs from 1 to 98 and from 1 to 23, one pixel inside each edge.
      painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
  }
  void mousePressEvent(QMouseEvent* event) override
  {
    if (event->button() != Qt::LeftButton)
      return;
    // The press is handled here and not passed to the base class, so Qt sends the matching release
    // to this button even if the mouse has left it by then.
    SetPressed(true);
  }
  void mouseReleaseEvent(QMouseEvent* event) override
  {
    if (event->button() != Qt::LeftButton || !FPressed)
      return;
    // The normal colour is restored before the click acts, and also when the release falls outside
    // the button and nothing else happens.
    SetPressed(false);
    if (rect().contains(event->position().toPoint()))
      FOnClick();
  }
  void keyPressEvent(QKeyEvent* event) override
  {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
      FOnClick();
    else
      QFrame::keyPressEvent(event);
  }

private:
  void SetPressed(bool pressed)
  {
    FPressed = pressed;
    update();
  }

  std::function<void()> FOnClick;
  bool FPressed = false;
};

// Gives the cloud a row stands for. The answer is null both for no row and for the promotion row,
// which has no CloudRole data; the rest of the form tells the promotion row by that null. The role
// must be stored from a TCMCloud pointer, as RefreshCloudList does, because the cast back from
// void* checks nothing.
TCMCloud* CloudOf(const QListWidgetItem* item)
{
  return item ? static_cast<TCMCloud*>(item->data(TCloudManagerForm::CloudRole).value<void*>()) : nullptr;
}

bool NeedsBadge(TCMCloud* cloud) { return cloud && cloud->NeedsAttention(); }

} // namespace

// Builds the controls and the menu without their texts, connects them and registers for the
// notifications. SetLocalization comes near the end because it writes to nearly all of them, the
// menu's actions included, so they must exist by then.
TCloudManagerForm::TCloudManagerForm(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(u"CloudManagerForm"_s);
  // The platform's close keys close the window as they close any dialog of its kind; Escape is
  // the dialog's own (keyPressEvent).
  auto* closeWindow = new QAction(this);
  closeWindow->setShortcuts(QKeySequence::Close);
  connect(closeWindow, &QAction::triggered, this, &QDialog::reject);
  addAction(closeWindow);
  auto* row = NewRowLayout(this);
  auto* plLeft = new QWidget(this);
  plLeft->setFixedWidth(ScaleValue(this, 240));
  auto* left = new QVBoxLayout(plLeft);
  beTextFilter = new QLineEdit(plLeft);
  beTextFilter->setObjectName(u"beTextFilter"_s);
  beTextFilter->setClearButtonEnabled(true);
  vtCloud = new QListWidget(plLeft);
  vtCloud->setObjectName(u"vtCloud"_s);
  vtCloud->setItemDelegate(new TCloudRowDelegate(vtCloud));
  vtCloud->setContextMenuPolicy(Qt::CustomContextMenu);
  vtCloud->setFrameShape(QFrame::NoFrame);
  plNewOnPremServer = NewNamedPanel(plLeft, u"plNewOnPremServer"_s);
  plNewOnPremServer->setFixedHeight(ScaleValue(this, 40));
  BindThemeColor(plNewOnPremServer, QPalette::Window, TThemeColor::Window);
  auto* newOnPremServer = new QVBoxLayout(plNewOnPremServer);
  newOnPremServer->setContentsMargins(ScaleValue(this, 16), ScaleValue(this, 8), 0, 0);
  // Both "New On-Prem Server" links open the same menu as the list does, cut down to its two New
  // entries by PreparePopup(true), just below the link.
  laNewOnPremServer = NewLink(plNewOnPremServer, u"laNewOnPremServer"_s, [this] {
    PreparePopup(true)->popup(laNewOnPremServer->mapToGlobal(laNewOnPremServer->rect().bottomLeft()));
  });
  laNewOnPremServer->setAlignment(Qt::AlignLeft);
  BindThemeColor(laNewOnPremServer, QPalette::WindowText, TThemeColor::CloudOnPremLinkText);
  newOnPremServer->addWidget(laNewOnPremServer, 0, Qt::AlignLeft | Qt::AlignTop);
  left->addWidget(beTextFilter);
  left->addWidget(vtCloud, 1);
  left->addWidget(plNewOnPremServer);
  row->addWidget(plLeft);
  // A plain filled line in the theme's colour; a styled frame line would draw the style's own light edge.
  auto* plLine = new QWidget(this);
  plLine->setObjectName(u"plLine"_s);
  plLine->setFixedWidth(1);
  BindThemeColor(plLine, QPalette::Window, TThemeColor::CloudManagerDivider);
  row->addWidget(plLine);
  plRight = new QStackedWidget(this);
  plRight->setObjectName(u"plRight"_s);
  BindThemeColor(plRight, QPalette::Window, TThemeColor::CloudManagerPage);
  plPrivateCloudAd = NewNamedPanel(plRight, u"plPrivateCloudAd"_s);
  auto* ad = new QVBoxLayout(plPrivateCloudAd);
  imgPrivateCloudAd = new TImage(plPrivateCloudAd);
  imgPrivateCloudAd->setObjectName(u"imgPrivateCloudAd"_s);
  imgPrivateCloudAd->setFixedSize(ScaleValue(this, 160), ScaleValue(this, 160));
  laPrivateCloudAdMessage = new QLabel(plPrivateCloudAd);
  laPrivateCloudAdMessage->setObjectName(u"laPrivateCloudAdMessage"_s);
  laPrivateCloudAdMessage->setWordWrap(true);
  laPrivateCloudAdMessage->setAlignment(Qt::AlignCenter);
  laPrivateCloudAdMessage->setFixedWidth(ScaleValue(this, 400));
  plPrivateCloudAdLearnMoreContainer = new TLearnMoreButton(
    plPrivateCloudAd, [] { ShellOpen(LearnMoreAddress, QString(), QCoreApplication::applicationDirPath()); });
  plPrivateCloudAdLearnMoreContainer->setObjectName(u"plPrivateCloudAdLearnMoreContainer"_s);
  plPrivateCloudAdLearnMoreContainer->setFixedSize(ScaleValue(this, 100), ScaleValue(this, 25));
  auto* learnMore = new QVBoxLayout(plPrivateCloudAdLearnMoreContainer);
  learnMore->setContentsMargins(0, 0, 0, 0);
  laPrivateCloudAdLearnMore = new QLabel(plPrivateCloudAdLearnMoreContainer);
  laPrivateCloudAdLearnMore->setObjectName(u"laPrivateCloudAdLearnMore"_s);
  laPrivateCloudAdLearnMore->setAlignment(Qt::AlignCenter);
  // The caption fills the button, so it lets the mouse through to the frame, which keeps the
  // pressed state and acts on the click.
  laPrivateCloudAdLearnMore->setAttribute(Qt::WA_TransparentForMouseEvents);
  BindThemeColor(laPrivateCloudAdLearnMore, QPalette::WindowText, TThemeColor::CloudLearnMoreText);
  learnMore->addWidget(laPrivateCloudAdLearnMore);
  laPrivateCloudAdNewOnPremServer = NewLink(plPrivateCloudAd, u"laPrivateCloudAdNewOnPremServer"_s, [this] {
    PreparePopup(true)->popup(
      laPrivateCloudAdNewOnPremServer->mapToGlobal(laPrivateCloudAdNewOnPremServer->rect().bottomLeft()));
  });
  BindThemeColor(laPrivateCloudAdNewOnPremServer, QPalette::WindowText, TThemeColor::CloudOnPremLinkText);
  ad->addStretch(1);
  ad->addWidget(imgPrivateCloudAd, 0, Qt::AlignHCenter);
  ad->addSpacing(ScaleValue(this, 16));
  ad->addWidget(laPrivateCloudAdMessage, 0, Qt::AlignHCenter);
  ad->addSpacing(ScaleValue(this, 16));
  ad->addWidget(plPrivateCloudAdLearnMoreContainer, 0, Qt::AlignHCenter);
  ad->addSpacing(ScaleValue(this, 16));
  ad->addWidget(laPrivateCloudAdNewOnPremServer, 0, Qt::AlignHCenter);
  ad->addStretch(1);
  plRight->addWidget(plPrivateCloudAd);
  plRight->addWidget(new QWidget(plRight));
  row->addWidget(plRight, 1);

  PopupMenuCloud = new QMenu(this);
  // A null cloud asks NewOrEditPrivateCloud for a new server instead of an edit.
  acNewCloud = PopupMenuCloud->addAction(QString(), this, [this] { NewOrEditPrivateCloud(nullptr); });
  acNewCloudWithURI = PopupMenuCloud->addAction(QString(), this, &TCloudManagerForm::NewCloudWithURI);
  // The cloud is looked up when the entry is chosen, not when the menu is built, so the action
  // works on the row selected at that moment.
  acEditCloud = PopupMenuCloud->addAction(QString(), this, [this] {
    if (TCMCloud* cloud = SelectedPrivateCloud();
        cloud && !RefuseWhileSignedIn(cloud, Translate(u"Please sign out before editing cloud."_s)))
      NewOrEditPrivateCloud(cloud);
  });
  acRemoveCloud = PopupMenuCloud->addAction(QString(), this, &TCloudManagerForm::RemoveSelectedCloud);
  N1 = PopupMenuCloud->addSeparator();
  acCopyCloudURI = PopupMenuCloud->addAction(QString(), this, &TCloudManagerForm::CopySelectedCloudURI);
  N2 = PopupMenuCloud->addSeparator();
  acRenameCloud = PopupMenuCloud->addAction(QString(), this, &TCloudManagerForm::RenameSelectedCloud);
  N3 = PopupMenuCloud->addSeparator();
  acClearCache = PopupMenuCloud->addAction(QString(), this, &TCloudManagerForm::ClearCacheForSelectedCloud);
  N4 = PopupMenuCloud->addSeparator();
  acEnablePushSync = PopupMenuCloud->addAction(QString(), this, &TCloudManagerForm::UpdatePushSyncForSelectedCloud);
  acEnablePushSync->setCheckable(true);

  // This connection is what shows a page: code that wants another page changes the current row.
  // Choosing the row that is already current sends no signal, and so shows nothing again.
  connect(vtCloud, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) { ShowCloudPanel(item); });
  connect(vtCloud, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (QListWidgetItem* item = vtCloud->itemAt(at)) {
      // The row under the mouse becomes current before the menu is prepared, because PreparePopup
      // and the menu's actions work on the selected cloud. A right click below the last row opens
      // no menu.
      vtCloud->setCurrentItem(item);
      PreparePopup(false)->popup(vtCloud->viewport()->mapToGlobal(at));
    }
  });
  connect(beTextFilter, &QLineEdit::textChanged, this, &TCloudManagerForm::FilterRows);
  // One step in 40 ms makes 25 a second, so the 20 loading pictures go round once in 0.8 seconds.
  tiLoadingAnimation.setInterval(40);
  connect(&tiLoadingAnimation, &QTimer::timeout, this, &TCloudManagerForm::AnimationStep);

  if (CONotificationCenter) {
    // Pairs of notice and handler. Signing out shares the handler of signing in, as both only
    // start the row's animation. The three session notices share one handler too, which tells them
    // apart by the notice's name, so it compares the same texts as stand here.
    const std::pair<const char*, const char*> notices[] = {
      {"ContextObjectListCached", "OnContextObjectListCached"},
      {"QwsSigningIn", "OnQwsSigningIn"},
      {"QwsSigningOut", "OnQwsSigningIn"},
      {"QwsSignInFailed", "OnQwsSignInEnded"},
      {"QwsShow2FAAndSignInRequired", "OnQwsSignInEnded"},
      {"QwsShowAgreementAndSignInRequired", "OnQwsSignInEnded"},
      {"QwsSignedIn", "OnQwsSignInStateChanged"},
      {"QwsSignedOut", "OnQwsSignInStateChanged"},
      {"QwsSignOutCancelled", "OnQwsSignInStateChanged"},
      {"QwsSignInExpired", "OnQwsSessionStateChanged"},
      {"QwsMaintenance", "OnQwsSessionStateChanged"},
      {"QwsMaintenanceEnded", "OnQwsSessionStateChanged"},
      {"QwsCloudInstanceInfoChanged", "OnQwsCloudInstanceInfoChanged"},
      {"RequestOpenCloudManager", "OnRequestOpenCloudManager"}};
    for (const auto& [notice, handler] : notices)
      CONotificationCenter->addObserver(this, this, QLatin1String(handler), QLatin1String(notice), 0, nullptr);
  }
  SetLocalization();
  resize(ScaleValue(this, 940), ScaleValue(this, 500));
}

// Takes the form off the notification centre, which would otherwise keep a pointer to a destroyed
// observer.
TCloudManagerForm::~TCloudManagerForm()
{
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

void TCloudManagerForm::SetLocalization()
{
  setWindowTitle(Translate(u"Manage Cloud"_s));
  beTextFilter->setPlaceholderText(Translate(u"Search"_s));
  // The plus sign here, like the dots on the menu entries below, is joined on after translation,
  // so one translated text serves the links and the menu.
  laNewOnPremServer->setText(u"+ "_s + Translate(u"New On-Prem Server"_s));
  laPrivateCloudAdNewOnPremServer->setText(u"+ "_s + Translate(u"New On-Prem Server"_s));
  laPrivateCloudAdLearnMore->setText(Translate(u"Learn More"_s));
  laPrivateCloudAdMessage->setText(
    Translate(u"Deverir On-Prem Server delivers sync and share solutions that are flexible and secure."_s) + u' ' +
    Translate(u"You can access your connection settings, queries and models easily with multiple devices and share "
              u"them easily to support collaboration with your coworkers from anywhere, on any device."_s));
  acNewCloud->setText(Translate(u"New On-Prem Server"_s) + u"..."_s);
  acNewCloudWithURI->setText(Translate(u"New On-Prem Server with URI"_s) + u"..."_s);
  acEditCloud->setText(Translate(u"Edit On-Prem Server"_s) + u"..."_s);
  acRemoveCloud->setText(Translate(u"Remove On-Prem Server"_s));
  acCopyCloudURI->setText(Translate(u"Copy On-Prem Server URI"_s));
  acRenameCloud->setText(Translate(u"Rename"_s) + u"..."_s);
  acClearCache->setText(Translate(u"Clear Cache and Local Copies"_s));
  acEnablePushSync->setText(Translate(u"Enable Push Synchronization"_s));
}

const QString TCloudManagerForm::LearnMoreAddress = u"https://www.example.com/on-prem-server/"_s;

// The on-prem server page's picture in the colours of the running theme, fitted to its place and
// loaded again on a screen of another density; its message keeps the height of all its wrapped
// lines, so a short window grows the page rather than cutting the text's first and last lines.
void TCloudManagerForm::LayoutPrivateCloudAd()
{
  LoadImageFromResourceName(this, imgPrivateCloudAd, DarkResourceName(u"PRIVATE_CLOUD_WELCOME"_s, IsDarkTheme()), true,
                            true);
  laPrivateCloudAdMessage->setMinimumHeight(laPrivateCloudAdMessage->heightForWidth(laPrivateCloudAdMessage->width()));
}

void TCloudManagerForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  LayoutPrivateCloudAd();
}

// Fills the list and picks the starting row: the cloud the caller named, else the context's
// default cloud, else the first row. The user name comes last, because the page that takes it may
// only be made when its row becomes current. If the named cloud has no row, the name is not used
// here.
void TCloudManagerForm::PrepareShow()
{
  LayoutPrivateCloudAd();
  RefreshCloudList();
  QListWidgetItem* first = FCMCloudHandleDefault ? FindRowByCloudHandle(FCMCloudHandleDefault) : nullptr;
  if (!first && FCMContext)
    first = FindRowByCloudHandle(FCMContext->getCloudHandleDefault());
  if (!first)
    first = vtCloud->item(0);
  if (first)
    vtCloud->setCurrentItem(first);
  if (FCMCloudHandleDefault && !FCloudUsernameDefault.isEmpty())
    if (TCloudPanel* panel = PanelOf(CloudOf(FindRowByCloudHandle(FCMCloudHandleDefault))))
      panel->SetUsername(FCloudUsernameDefault);
}

// The rows follow the context's cloud list; the promotion row stands while no private cloud does.
void TCloudManagerForm::RefreshCloudList()
{
  QList<TCMCloud*> clouds;
  bool anyPrivate = false;
  if (FCMContext) {
    // The lock lasts for this block only, while the pointers are copied; the work on the rows
    // below uses the copy.
    const auto locked = FCMContext->CloudList().LockList();
    for (const TDeverirHandle handle : locked.Items())
      if (auto* cloud = dynamic_cast<TCMCloud*>(ObtainCMBase(handle, false))) {
        clouds.append(cloud);
        anyPrivate = anyPrivate || dynamic_cast<TCMPrivateCloud*>(cloud);
      }
  }
  // The rows are walked from the last to the first, so taking one out does not shift those still
  // to be visited.
  for (int i = vtCloud->count() - 1; i >= 0; --i) {
    QListWidgetItem* item = vtCloud->item(i);
    TCMCloud* cloud = CloudOf(item);
    // removeOne tells whether the row's cloud is still listed and also strikes it off, so what is
    // left in the list afterwards are the clouds without a row. With rows A and B and a context
    // list of A and C, A stays, B goes and C is left to get a new row.
    const bool stays = cloud ? clouds.removeOne(cloud) : !anyPrivate;
    if (stays)
      continue;
    // The row above becomes current before this one is deleted, so its page replaces that of the
    // leaving cloud. For row 0 there is none above, and the choice is left to the list widget.
    if (item == vtCloud->currentItem() && i > 0)
      vtCloud->setCurrentRow(i - 1);
    delete vtCloud->takeItem(i);
  }
  const bool dark = IsDarkTheme();
  for (TCMCloud* cloud : std::as_const(clouds)) {
    // An item constructed with the list as its parent adds itself to the end of that list.
    auto* item = new QListWidgetItem(cloud->FDisplayName_Cache, vtCloud);
    item->setData(CloudRole, QVariant::fromValue<void*>(cloud));
    if (ImageCollection16x16)
      item->setIcon(ImageCollection16x16->Icon(cloud->GetImageIndex(), dark));
  }
  // A promotion row may have survived the loop above, so the rows are searched before one is
  // added; otherwise each refresh without a private cloud would add another.
  bool hasAd = false;
  for (int i = 0; i < vtCloud->count(); ++i)
    hasAd = hasAd || !CloudOf(vtCloud->item(i));
  if (!anyPrivate && !hasAd) {
    auto* item = new QListWidgetItem(Translate(u"Deverir On-Prem Server"_s), vtCloud);
    if (ImageCollection16x16)
      item->setIcon(ImageCollection16x16->Icon(OnPremServerImage, dark));
  }
  // The names are brought up to date before the sort, because SortRows compares the texts the rows
  // show.
  for (int i = 0; i < vtCloud->count(); ++i)
    RefreshCloudNode(vtCloud->item(i));
  SortRows();
  // A cloud asked for earlier may have received its row just now. If it still has none, the handle
  // stays and the next refresh tries again.
  if (FCMCloudHandleToBeSelected)
    SelectCloudByHandle(FCMCloudHandleToBeSelected);
  // Newly added rows come in visible, so the search has to be applied once more after them.
  FilterRows(beTextFilter->text());
}

// The public cloud first, then the private clouds or the promotion row, by name in natural order.
void TCloudManagerForm::SortRows()
{
  QList<QListWidgetItem*> items;
  QListWidgetItem* current = vtCloud->currentItem();
  // Taking the rows out moves the current row from one to the next: no panel follows that, nor
  // does a cloud waiting to be chosen count as shown.
  const QSignalBlocker blocker(vtCloud);
  // takeItem hands the item over to the caller and addItem gives it back to the list, so between
  // the two loops nothing but the local list holds the rows.
  while (vtCloud->count() > 0)
    items.append(vtCloud->takeItem(0));
  // The promotion row has no cloud, so the cast gives null and it ranks 0, the same as a private
  // cloud.
  const auto rank = [](const QListWidgetItem* item) { return dynamic_cast<TCMPublicCloud*>(CloudOf(item)) ? -1 : 0; };
  std::stable_sort(items.begin(), items.end(), [&rank](const QListWidgetItem* a, const QListWidgetItem* b) {
    if (rank(a) != rank(b))
      return rank(a) < rank(b);
    return CompareTextNatural(a->text(), b->text()) < 0;
  });
  for (QListWidgetItem* item : std::as_const(items))
    vtCloud->addItem(item);
  // The blocker still holds here, so putting the current row back sends no signal and the shown
  // page stays as it is.
  if (current)
    vtCloud->setCurrentItem(current);
}

// A row matches by its cloud's name (a server's host for the public cloud), not by the name it shows.
void TCloudManagerForm::FilterRows(const QString& text)
{
  const QString wanted = text.toUpper();
  for (int i = 0; i < vtCloud->count(); ++i) {
    QListWidgetItem* item = vtCloud->item(i);
    TCMCloud* cloud = CloudOf(item);
    // An empty search shows all rows. Any other text hides the promotion row, since it has no
    // cloud name to match. Both sides are upper-cased, so case does not matter. Hiding does not
    // change which row is current.
    item->setHidden(!wanted.isEmpty() && (!cloud || !cloud->FName_Cache.toUpper().contains(wanted)));
  }
}

// Finds the row of a handle, or null. Handle 0 stands for no cloud and ends the loop before it
// starts, so callers can pass an unset handle.
QListWidgetItem* TCloudManagerForm::FindRowByCloudHandle(TDeverirHandle handle) const
{
  for (int i = 0; handle && i < vtCloud->count(); ++i)
    if (TCMCloud* cloud = CloudOf(vtCloud->item(i)); cloud && cloud->CCHandle() == handle)
      return vtCloud->item(i);
  return nullptr;
}

// An empty UUID finds nothing, so a notice without one cannot hit a cloud whose own UUID is still
// empty.
QListWidgetItem* TCloudManagerForm::FindRowByCloudInstanceUUID(const QString& uuid) const
{
  for (int i = 0; !uuid.isEmpty() && i < vtCloud->count(); ++i)
    if (TCMCloud* cloud = CloudOf(vtCloud->item(i)); cloud && cloud->FCloudInstanceUUID_Cache == uuid)
      return vtCloud->item(i);
  return nullptr;
}

// Makes the cloud's row current, which shows its page through the list's signal if another row was
// current before. False means the cloud has no row yet; the selection is then left alone.
bool TCloudManagerForm::SelectCloudByHandle(TDeverirHandle handle)
{
  QListWidgetItem* item = FindRowByCloudHandle(handle);
  if (!item)
    return false;
  vtCloud->setCurrentItem(item);
  vtCloud->scrollToItem(item);
  return true;
}

// Brings a row's name and badge, and its page if one has been made, in line with the cloud's
// cached values. It fetches nothing, so call it after RefetchCloud. Null is allowed, since callers
// pass on the result of a search, and the promotion row is left unchanged.
void TCloudManagerForm::RefreshCloudNode(QListWidgetItem* item)
{
  TCMCloud* cloud = CloudOf(item);
  if (!cloud)
    return;
  item->setText(cloud->FDisplayName_Cache);
  item->setData(BadgeRole, NeedsBadge(cloud));
  if (TCloudPanel* panel = PanelOf(cloud))
    panel->RefreshControls();
}

// Switches the right side to the page of the newly current row. The cloud being left is found by
// ShownCloud, from the page still on display, so that question has to come before the switch. A
// null item, as when the list runs empty, leaves the last page up.
void TCloudManagerForm::ShowCloudPanel(QListWidgetItem* item)
{
  if (!item)
    return;
  TCMCloud* cloud = CloudOf(item);
  // Leaving an account for another one is when the user has seen its usage-exceeded history.
  if (TCMCloud* shown = ShownCloud(); cloud && shown && shown != cloud && !shown->FUsageExceedHistoryRead_Cache)
    SetUsageExceedHistoryAsRead(shown);
  if (!cloud) {
    plRight->setCurrentWidget(plPrivateCloudAd);
    return;
  }
  TCloudPanel* panel = PanelOf(cloud);
  const bool made = !panel;
  // The first choice of a cloud makes its page, which then stays in the dictionary. The page gets
  // its form ID and its cloud before PrepareShow, and it is entered in the dictionary first too,
  // so a lookup by cloud made from then on finds it.
  if (made) {
    panel = new TCloudPanel(plRight);
    panel->SetFormID(FormID());
    panel->SetCMCloud(cloud);
    panel->SetOnSignInCancel([this](TDeverirHandle handle) { SetAnimated(handle, false); });
    plRight->addWidget(panel);
    FCloudPanelDictionary.insert(cloud, panel);
    panel->PrepareShow();
  }
  plRight->setCurrentWidget(panel);
  TakeWaitingSelection(cloud, panel);
  if (QWidget* control = panel->ObtainDefaultActiveControl())
    control->setFocus();
  // What the server says of itself may have changed since the page was made: its name,
  // addresses and maintenance come back as notifications. A page made now asked already.
  if (!made && dynamic_cast<TCMPrivateCloud*>(cloud))
    CCDeverir->qwsFetchCloudInstanceInfoAsync(cloud->FCloudInstanceUUID_Cache);
}

// The cloud waited for is shown: its waiting user name goes into its sign-in ID field.
void TCloudManagerForm::TakeWaitingSelection(TCMCloud* cloud, TCloudPanel* panel)
{
  if (cloud->CCHandle() != FCMCloudHandleToBeSelected)
    return;
  // The exchange empties the waiting name as it is used, so it is filled in once and does not
  // overwrite what the user types later.
  if (!FCloudUsernameToBeSet.isEmpty())
    panel->SetUsername(std::exchange(FCloudUsernameToBeSet, QString()));
  FCMCloudHandleToBeSelected = 0;
}

// Works back from the visible page to its cloud, and gives null on the promotion page.
// SelectedCloud goes by the current row instead; the two differ while a row change is being
// handled.
TCMCloud* TCloudManagerForm::ShownCloud() const
{
  for (auto it = FCloudPanelDictionary.cbegin(); it != FCloudPanelDictionary.cend(); ++it)
    if (plRight->currentWidget() == it.value())
      return it.key();
  return nullptr;
}

// Tells the service on a worker that the usage-exceeded history was seen. On success the cloud is
// read again, so the cached flag can follow. A failure is not shown: its error is discarded and
// this method leaves the flag as it was. The row is refreshed in both cases.
void TCloudManagerForm::SetUsageExceedHistoryAsRead(TCMCloud* cloud)
{
  const TDeverirHandle handle = cloud->CCHandle();
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([this, cloud, handle, formID] {
    if (CCDeverir->deverirSyncSetUsageExceedHistoryAsRead(handle, nullptr))
      RefetchCloud(cloud);
    else
      CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    DeverirThreadCenter->QueueForForm(formID, [this, handle] { RefreshCloudNode(FindRowByCloudHandle(handle)); });
  });
}

// Moves the current row by step, passing over rows the search hides. With rows 1 and 2 of four
// hidden, a step of 1 goes from row 0 to row 3; from row 3 it reaches 4, the row count, and the
// selection stays. The step must not be 0, or a hidden current row would keep the loop running.
void TCloudManagerForm::MoveSelection(int step)
{
  for (int row = vtCloud->currentRow() + step; row >= 0 && row < vtCloud->count(); row += step)
    if (!vtCloud->item(row)->isHidden()) {
      vtCloud->setCurrentRow(row);
      vtCloud->scrollToItem(vtCloud->item(row));
      return;
    }
}

// Fits the shared menu to where it opens. From a link, or on the promotion row, the cloud is null
// and only the two New entries remain. The public cloud adds clearing the cache and push
// synchronization, and a private cloud shows everything. The separators are switched with their
// groups, so none is left standing alone.
QMenu* TCloudManagerForm::PreparePopup(bool links)
{
  TCMCloud* cloud = links ? nullptr : SelectedCloud();
  const bool isPrivate = dynamic_cast<TCMPrivateCloud*>(cloud) != nullptr;
  const bool isCloud = cloud != nullptr;
  for (QAction* action : {acEditCloud, acRemoveCloud, N1, acCopyCloudURI, N2, acRenameCloud})
    action->setVisible(isPrivate);
  for (QAction* action : {N3, acClearCache, N4, acEnablePushSync})
    action->setVisible(isCloud);
  // A checkable action flips its own tick when clicked, whatever becomes of the request, so the
  // tick is set from the cloud's cached value at each opening.
  acEnablePushSync->setChecked(isCloud && cloud->FEnablePushSync_Cache);
  return PopupMenuCloud;
}

TCMCloud* TCloudManagerForm::SelectedCloud() const { return CloudOf(vtCloud->currentItem()); }

TCMCloud* TCloudManagerForm::SelectedPrivateCloud() const { return dynamic_cast<TCMPrivateCloud*>(SelectedCloud()); }

// An account whose session expired is still the user's: its pending changes wait for the next
// sign-in, so it is refused like a signed-in one.
bool TCloudManagerForm::RefuseWhileSignedIn(TCMCloud* cloud, const QString& message) const
{
  const QString& uuid = cloud->FCloudInstanceUUID_Cache;
  if (!CCDeverir->deverirSyncIsSignedIn(uuid) && !CCDeverir->deverirSyncIsExpired(uuid))
    return false;
  // The message is shown here, so a caller that gets true only has to stop.
  WShowError(message);
  return true;
}

// Hands a step to the thread centre under this form's ID. Workers and notification handlers use it
// to get back to code that touches widgets, so steps should capture values and not references to a
// handler's locals.
void TCloudManagerForm::QueueStep(std::function<void()> step)
{
  DeverirThreadCenter->QueueForForm(FormID(), std::move(step));
}

// Reads the wrapper's properties again (on the calling worker).
void TCloudManagerForm::RefetchCloud(TCMCloud* cloud)
{
  // The access object lives until the end of the method and so covers the whole fetch. Removing
  // the variable would end the access before the properties are read.
  const TCMReadAccess access(*cloud);
  cloud->fetchProperties();
}

void TCloudManagerForm::NewOrEditPrivateCloud(TCMCloud* cloud)
{
  TPrivateCloudDesignForm dialog(cloud, this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  // A new cloud may not have a row yet. Its handle is kept, so that RefreshCloudList can choose it
  // when the row arrives; the attempt at the end of this method covers a cloud that is already
  // listed.
  FCMCloudHandleToBeSelected = dialog.SavedCloud();
  if (cloud) {
    // The fetch runs directly here, not on a worker, so the row and page below are redrawn from
    // the edited values.
    RefetchCloud(cloud);
    RefreshCloudNode(FindRowByCloudHandle(cloud->CCHandle()));
    // A failure of the old address says nothing about the new one.
    if (TCloudPanel* panel = PanelOf(cloud))
      panel->LoginFrame()->ClearErrorMessages();
  }
  SelectCloudByHandle(FCMCloudHandleToBeSelected);
}

// A closing window stops the sign-in requests its panels run; their answers reach no one. The
// account shown has been seen: its usage-exceeded history is read.
void TCloudManagerForm::done(int result)
{
  if (TCMCloud* shown = ShownCloud(); shown && !shown->FUsageExceedHistoryRead_Cache)
    SetUsageExceedHistoryAsRead(shown);
  // Pages stay alive when another one is shown, so a request started on an earlier page may still
  // be running. For that reason the loop goes through all pages made, not just the visible one.
  for (TCloudPanel* panel : std::as_const(FCloudPanelDictionary))
    panel->LoginFrame()->CancelRunningRequest();
  TBaseForm::done(result);
}

// The core library makes the cloud from the URI; its row comes with the next list refresh.
void TCloudManagerForm::NewCloudWithURI()
{
  // Remembers which control had the focus, so it can go back there when the dialog is done.
  QWidget* focused = focusWidget();
  ShowURIDialog(this, Translate(u"New On-Prem Server with URI"_s), QString(), {ufNewPrivateCloud}, QString());
  if (focused)
    focused->setFocus();
}

void TCloudManagerForm::RemoveSelectedCloud()
{
  TCMCloud* cloud = SelectedPrivateCloud();
  if (!cloud || RefuseWhileSignedIn(cloud, Translate(u"Please sign out before deleting cloud."_s)))
    return;
  if (WConfirmDelete(Translate(u"Are you sure you want to delete \"%s\"?"_s).replace(u"%s"_s, cloud->FName_Cache)) != 1)
    return;
  // The worker gets the handle and not the cloud pointer, since the object may not outlast its own
  // removal. The row is not deleted here: it goes when RefreshCloudList no longer finds the cloud
  // in the context's list.
  const TDeverirHandle handle = cloud->CCHandle();
  SetAnimated(handle, true);
  DeverirThreadCenter->StartThread([this, handle] {
    const bool removed = CCDeverir->deverirSyncRemovePrivateCloud(handle);
    // The message is fetched right after the failed call, on the same worker, because it is asked
    // for as the last error. An empty message means success to the step below.
    const QString message =
      removed ? QString() : CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    QueueStep([this, handle, message] {
      SetAnimated(handle, false);
      if (!message.isEmpty())
        WShowError(message);
    });
  });
}

void TCloudManagerForm::RenameSelectedCloud()
{
  TCMCloud* cloud = SelectedPrivateCloud();
  if (!cloud || RefuseWhileSignedIn(cloud, Translate(u"Please sign out before renaming cloud."_s)))
    return;
  // The input box edits this copy in place. Cancelling, or leaving the name as it was, ends here
  // without a request.
  QString name = cloud->FName_Cache;
  if (WInputBox(Translate(u"Rename"_s), Translate(u"On-Prem Server Name"_s) + u':', Translate(u"Rename"_s), QChar(),
                name) != QDialog::Accepted ||
      name == cloud->FName_Cache)
    return;
  const TDeverirHandle handle = cloud->CCHandle();
  SetAnimated(handle, true);
  DeverirThreadCenter->StartThread([this, cloud, handle, name] {
    const bool renamed = CCDeverir->deverirSyncRenamePrivateCloud(handle, name);
    const QString message =
      renamed ? QString() : CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    // The cloud is read again on the worker before the step is queued, so the row finds the new
    // name in the cache.
    if (renamed)
      RefetchCloud(cloud);
    QueueStep([this, handle, message] {
      SetAnimated(handle, false);
      // The row takes its new text first and is sorted afterwards, since the sort goes by the
      // shown text.
      RefreshCloudNode(FindRowByCloudHandle(handle));
      SortRows();
      if (!message.isEmpty())
        WShowError(message);
    });
  });
}

void TCloudManagerForm::CopySelectedCloudURI()
{
  TCMCloud* cloud = SelectedPrivateCloud();
  if (!cloud)
    return;
  const TDeverirHandle handle = cloud->CCHandle();
  DeverirThreadCenter->StartThread([this, handle] {
    const QString uri = CCDeverir->deverirSyncGeneratePrivateCloudURI(handle);
    // The URI is made on the worker, but the clipboard belongs to the GUI and is written in the
    // queued step.
    QueueStep([uri] { QGuiApplication::clipboard()->setText(uri); });
  });
}

void TCloudManagerForm::ClearCacheForSelectedCloud()
{
  TCMCloud* cloud = SelectedCloud();
  // Unlike removing and renaming, this works for the public cloud too, hence SelectedCloud. The
  // account must be signed out before the question is even asked.
  if (!cloud || RefuseWhileSignedIn(cloud, Translate(u"Please sign out before clearing cache."_s)))
    return;
  if (WConfirm(Translate(u"This will clear your local copies of BI workspaces, model workspaces, snippets and "
                         u"connections."_s) +
                 u"\r\n"_s + Translate(u"All pending and conflicting changes will also be discarded."_s) + u"\r\n"_s +
                 Translate(u"Are you sure you want to clear?"_s),
               nullptr, QString(), Translate(u"Clear"_s), false, 32515, true) != 1)
    return;
  // A copy of the UUID goes to the worker, so the request does not depend on the cloud object
  // afterwards.
  const QString uuid = cloud->FCloudInstanceUUID_Cache;
  DeverirThreadCenter->StartThread([this, uuid] {
    const bool cleared = CCDeverir->deverirSyncClearCloudInstanceCache(uuid);
    const QString message =
      cleared ? QString() : CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    QueueStep([message] {
      if (!message.isEmpty())
        WShowError(message);
    });
  });
}

void TCloudManagerForm::UpdatePushSyncForSelectedCloud()
{
  TCMCloud* cloud = SelectedCloud();
  if (!cloud)
    return;
  // The new state is the opposite of the cached one, not the tick of the menu entry. If the
  // request fails, the cache is not read again here, and the entry shows the cached state when the
  // menu next opens.
  const bool enable = !cloud->FEnablePushSync_Cache;
  const TDeverirHandle handle = cloud->CCHandle();
  DeverirThreadCenter->StartThread([this, cloud, handle, enable] {
    if (CCDeverir->deverirSyncSetEnablePushSync(handle, enable))
      RefetchCloud(cloud);
    else
      CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
  });
}

// Starts or ends the loading picture of one cloud's row. All animated clouds share one timer,
// which runs while at least one handle is in the set. Calls are not counted: a single false ends
// the animation, however many times true was passed before.
void TCloudManagerForm::SetAnimated(TDeverirHandle cloud, bool animated)
{
  if (animated)
    FLoadingAnimation.insert(cloud);
  else
    FLoadingAnimation.remove(cloud);
  if (!FLoadingAnimation.isEmpty() && !tiLoadingAnimation.isActive()) {
    FAnimationTick = 0;
    tiLoadingAnimation.start();
    // The first picture is shown at once instead of 40 ms later. A cloud that joins while the
    // timer runs gets its picture with the next tick.
    AnimationStep();
  } else if (FLoadingAnimation.isEmpty()) {
    tiLoadingAnimation.stop();
    FAnimationTick = 0;
  }
  // The cloud's own icon comes back after its handle has left the set; in the other order the next
  // tick could draw over it. FindRowByCloudHandle returns only rows that have a cloud, so CloudOf
  // is not null here.
  if (!animated)
    if (QListWidgetItem* item = FindRowByCloudHandle(cloud); item && ImageCollection16x16)
      item->setIcon(ImageCollection16x16->Icon(CloudOf(item)->GetImageIndex(), IsDarkTheme()));
}

void TCloudManagerForm::AnimationStep()
{
  // The tick is raised before use, so a fresh animation starts at 241 + 1 = 242, reaches 260 at
  // tick 19 and wraps to 241 at tick 20.
  ++FAnimationTick;
  if (!ImageCollection16x16)
    return;
  // A handle without a row, such as a cloud just removed from the list, is passed over and stays
  // in the set until SetAnimated takes it out.
  for (const TDeverirHandle cloud : std::as_const(FLoadingAnimation))
    if (QListWidgetItem* item = FindRowByCloudHandle(cloud))
      item->setIcon(ImageCollection16x16->Icon(LoadingFirstImage + FAnimationTick % 20, IsDarkTheme()));
}

// Offers a key to the selected cloud's page first, provided that page is the one on display, then
// tries the window's own keys and at last the base form. The order matters: a key the page has
// used must not also delete a cloud or move the selection.
void TCloudManagerForm::keyPressEvent(QKeyEvent* event)
{
  if (TCloudPanel* panel = PanelOf(SelectedCloud());
      panel && plRight->currentWidget() == panel && panel->HandleKeyDown(event->key(), event->modifiers()))
    return;
  // Escape in the search box empties it, as the clear button does, and leaves the window open.
  if (event->key() == Qt::Key_Escape && focusWidget() == beTextFilter) {
    beTextFilter->clear();
    return;
  }
  // Delete removes a cloud only while the list has the focus, so the key does no harm when pressed
  // elsewhere in the window. RemoveSelectedCloud still asks first, and does nothing for the public
  // cloud.
  if (event->key() == Qt::Key_Delete && focusWidget() == vtCloud) {
    RemoveSelectedCloud();
    return;
  }
  // The list moves its own selection while it has the focus; from anywhere else the arrows move it.
  if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && focusWidget() != vtCloud &&
      vtCloud->currentItem()) {
    MoveSelection(event->key() == Qt::Key_Up ? -1 : 1);
    return;
  }
  TBaseForm::keyPressEvent(event);
}

void TCloudManagerForm::showEvent(QShowEvent* event)
{
  TBaseForm::showEvent(event);
  // Showing the window again need not change the current row, so ShowCloudPanel may not run; the
  // page's preferred control gets the focus here.
  if (TCloudPanel* panel = PanelOf(SelectedCloud()))
    if (QWidget* control = panel->ObtainDefaultActiveControl())
      control->setFocus();
}

// Notifications.

void TCloudManagerForm::OnContextObjectListCached(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  // For this notice the pointer argument carries a plain number, the type of the list that was
  // cached, and must not be dereferenced. Lists of other types do not concern this window.
  if (reinterpret_cast<intptr_t>(ccUserInfo) != ObjectTypePrivateCloudNumber)
    return;
  QueueStep([this] { RefreshCloudList(); });
}

void TCloudManagerForm::OnQwsSigningIn(void*, const QString&, TDeverirHandle subject, void*, void*)
{
  // The subject is the cloud's handle, captured by value, as the step runs after the handler has
  // returned.
  QueueStep([this, subject] { SetAnimated(subject, true); });
}

void TCloudManagerForm::OnQwsSignInEnded(void*, const QString&, TDeverirHandle subject, void*, void*)
{
  // These notices end an attempt without a sign-in, so only the animation stops and the cloud is
  // not read again.
  QueueStep([this, subject] { SetAnimated(subject, false); });
}

// The wrapper is read again on a worker, then the row and its panel follow.
void TCloudManagerForm::OnQwsSignInStateChanged(void*, const QString&, TDeverirHandle subject, void*, void*)
{
  // The subject may be unknown or something other than a cloud; the cast then gives null and the
  // notice is dropped.
  auto* cloud = dynamic_cast<TCMCloud*>(ObtainCMBase(subject, false));
  if (!cloud)
    return;
  DeverirThreadCenter->StartThread([this, cloud, subject] {
    RefetchCloud(cloud);
    QueueStep([this, cloud, subject] {
      // Signing in or out settles both an expired session and a maintenance notice, so the flags
      // are cleared before the row and its page are drawn from them. The focus comes last, because
      // which control the page prefers can depend on the refreshed state.
      cloud->FUnderMaintenance_Cache = false;
      cloud->FSignInExpired_Cache = false;
      SetAnimated(subject, false);
      RefreshCloudNode(FindRowByCloudHandle(subject));
      FocusShownPanel(cloud);
    });
  });
}

// The account's page changed (signed in or out) while the sign-in had its controls disabled, which
// put the focus in the search box, where Escape only empties the box: the focus goes where the page
// wants it, or to the list. A search the user is typing keeps it.
void TCloudManagerForm::FocusShownPanel(TCMCloud* cloud)
{
  TCloudPanel* panel = PanelOf(cloud);
  QWidget* focus = focusWidget();
  // The focus stays where it is in four cases: the cloud has no page, another page is on display,
  // the focus is already inside this page, or the search box holds text.
  if (!panel || plRight->currentWidget() != panel || (focus && panel->isAncestorOf(focus)) ||
      (focus == beTextFilter && !beTextFilter->text().isEmpty()))
    return;
  if (QWidget* control = panel->ObtainDefaultActiveControl())
    control->setFocus();
  else
    vtCloud->setFocus();
}

void TCloudManagerForm::OnQwsSessionStateChanged(void*, const QString& name, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ccUserInfo)
    return;
  // The session is turned into a UUID now, and only that text travels with the step, so the step
  // does not need the session pointer later.
  const QString uuid = CCDeverir->qwsObtainCloudInstanceUUIDOfSignInSession(ccUserInfo);
  const bool maintenance = name == u"QwsMaintenance"_s;
  const bool ended = name == u"QwsMaintenanceEnded"_s;
  const bool expired = name == u"QwsSignInExpired"_s;
  QueueStep([this, uuid, maintenance, ended, expired] {
    QListWidgetItem* item = FindRowByCloudInstanceUUID(uuid);
    if (TCMCloud* cloud = CloudOf(item)) {
      // A start of maintenance sets the flag to true and an end sets it to false, since
      // maintenance is false then. An expired session is neither and leaves this flag alone.
      if (maintenance || ended)
        cloud->FUnderMaintenance_Cache = maintenance;
      if (expired)
        cloud->FSignInExpired_Cache = true;
      // Whichever of the three notices came, a sign-in still shown as running has come to its end.
      SetAnimated(cloud->CCHandle(), false);
    }
    if (item)
      RefreshCloudNode(item);
  });
}

// Only the row still selected follows the answer: one that came after the user moved on waits
// for that row's next selection.
void TCloudManagerForm::OnQwsCloudInstanceInfoChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ccUserInfo)
    return;
  // Here the pointer argument is UTF-8 text holding the UUID, not a session as in the handler
  // above. It is copied into a string before the step is queued.
  const QString uuid = QString::fromUtf8(static_cast<const char*>(ccUserInfo));
  QueueStep([this, uuid] {
    if (TCMCloud* cloud = SelectedCloud(); cloud && cloud->FCloudInstanceUUID_Cache == uuid)
      RefreshCloudNode(vtCloud->currentItem());
  });
}

// The core library asks to choose a cloud (one just made from a URI), with a user name for its
// sign-in. The user name is read while the notice's information lives. A cloud not listed yet is
// chosen by the list refresh that brings its row.
void TCloudManagerForm::OnRequestOpenCloudManager(void*, const QString&, TDeverirHandle subject, void* ccUserInfo,
                                                  void*)
{
  // The pointer argument carries the handle of a variant map as a number. Without one the user
  // name is empty, and the sign-in field is then left as it is.
  const auto info = TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo));
  const QString username = info ? CCDeverir->variantMapGetString(info, u"username"_s) : QString();
  QueueStep([this, subject, username] {
    // Both waiting values are set before the row is chosen, because choosing it runs
    // ShowCloudPanel at once and that takes them through TakeWaitingSelection. In the other order
    // the page would come up without the user name.
    FCMCloudHandleToBeSelected = subject;
    FCloudUsernameToBeSet = username;
    SelectCloudByHandle(subject);
    // Already the shown cloud: no change of row shows its page again.
    if (TCMCloud* shown = ShownCloud(); shown && shown->CCHandle() == subject)
      TakeWaitingSelection(shown, PanelOf(shown));
  });
}
