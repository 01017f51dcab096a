/*
 * Serves the workspace window with its cloud account area, the popup menu of its tabs and keys
 * that work across the application. The account area takes its data from the main form, through
 * callbacks and when the window is shown, and places itself over the right end of the menu bar's
 * row. The tab menu is built from copies that pass the clicked tab's index to the original
 * actions. The keys go through one application-wide filter to one target window at a time, which
 * the last call of InstallApplicationMessageHandler set.
 */
#include "workspace/ChartsWorkspaceServices.h"

#include "cloud/CloudManagerForm.h"
#include "cloud/CloudMembersAvatar.h"
#include "core/FormRoutines.h"
#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "forms/Dock2Form.h"
#include "icons/ResourceImages.h"
#include "model/CMChartsDashboard.h"
#include "model/CMCloud.h"
#include "model/CMContext.h"
#include "shell/GroupNames.h"
#include "shell/VexmoreMainForm.h"
#include "theme/ProgramTabStrip.h"
#include "theme/ThemePalette.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "ThemeImages.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace {

constexpr int AvatarSize = 25;
constexpr int SpaceWidth = 6;
// The badge reaches beyond the avatar: in a panel 25 + 6 = 31 wide it starts at 31 - 16 = 15 and
// ends at the panel's edge.
constexpr int BadgeSize = 16;

// The picture at its logical side, drawn for the density of the screen that shows it.
QPixmap ScaledProgramPicture(const QString& name, int side, qreal ratio)
{
  const QImage image = ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, name, ratio);
  return image.isNull() ? QPixmap() : PixmapFittedAtRatio(image, QSize(side, side), ratio);
}

} // namespace

// Zero and below give an empty name, which hides the badge; 3 gives "DEVERIR_CLOUD_BADGE3", and
// from 6 on the name ends in "5P".
QString CloudBadgeImageName(int badgeNumber)
{
  if (badgeNumber <= 0)
    return {};
  if (badgeNumber > 5)
    return u"DEVERIR_CLOUD_BADGE5P"_s;
  return u"DEVERIR_CLOUD_BADGE"_s + QString::number(badgeNumber);
}

// --- Cloud account area ----------------------------------------------------------------------

TCMCloud* SignedInViewCloud(TCMContext* context, TCMBase* startPageTarget)
{
  // The cast also accepts a null target. Null comes back when the target is no cloud, there is no
  // context or no cloud is logged in, and callers then fall back to their neutral state.
  auto* cloud = dynamic_cast<TCMCloud*>(startPageTarget);
  return cloud && context && context->getCloudLoggedInCount() > 0 ? cloud : nullptr;
}

// Builds the widgets, then hooks into the window and the main form. The first update runs with a
// null context and shows the signed-out look; the window's show event brings the real data.
TChartsCloudAccountArea::TChartsCloudAccountArea(QWidget* window, std::function<TCMBase*()> startPageTarget)
    : QWidget(window), FStartPageTarget(std::move(startPageTarget))
{
  setObjectName(u"plQSYUserInfo"_s);
  auto* layout = NewRowLayout(this);
  laCloudDesc = new QLabel(this);
  laCloudDesc->setObjectName(u"laCloudDesc"_s);
  laCloudDesc->setTextFormat(Qt::PlainText);
  laCloudDesc->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
  layout->addWidget(laCloudDesc);
  layout->addSpacing(SpaceWidth);
  plUserAvator = NewNamedPanel(this, u"plUserAvator"_s);
  plUserAvator->setFixedSize(AvatarSize + SpaceWidth, AvatarSize + SpaceWidth);
  imgUserAvatar = new TCloudAvatarView(plUserAvator);
  imgUserAvatar->setObjectName(u"imgUserAvatar"_s);
  imgUserAvatar->setGeometry(0, SpaceWidth / 2, AvatarSize, AvatarSize);
  imgUserAvatarBadge = new QLabel(plUserAvator);
  imgUserAvatarBadge->setObjectName(u"imgUserAvatarBadge"_s);
  imgUserAvatarBadge->setGeometry(AvatarSize + SpaceWidth - BadgeSize, 0, BadgeSize, BadgeSize);
  imgUserAvatarBadge->hide();
  layout->addWidget(plUserAvator);
  layout->addSpacing(SpaceWidth);
  setCursor(Qt::PointingHandCursor);
  // The area is a child placed by hand and in no layout of the window, so it has to watch the
  // window's events to follow its size.
  window->installEventFilter(this);
  // Sign-ins, sign-outs and a cloud's changed user data reach the windows through the hidden
  // main form's list and property notices.
  if (TVexmoreMainForm* mainForm = VexmoreMainForm()) {
    mainForm->registerObjectListChangeCallback(this, [this](TCMBase*, TGroupName group) {
      if (group == gnCloud)
        UpdateFromMainForm();
    });
    // A null object names nothing in particular, so it is treated as a possible change of a cloud.
    mainForm->registerObjectPropertiesChangeCallback(this, [this](TCMBase* object) {
      if (!object || dynamic_cast<TCMCloud*>(object))
        UpdateFromMainForm();
    });
  }
  UpdateCloudAccountArea(nullptr);
}

// The callbacks capture this and have to be removed before it is gone. The main form may have
// ended first, hence the test.
TChartsCloudAccountArea::~TChartsCloudAccountArea()
{
  if (TVexmoreMainForm* mainForm = VexmoreMainForm()) {
    mainForm->removeObjectListChangeCallback(this);
    mainForm->removeObjectPropertiesChangeCallback(this);
  }
}

void TChartsCloudAccountArea::UpdateFromMainForm()
{
  UpdateCloudAccountArea(VexmoreMainForm() ? VexmoreMainForm()->CMContext() : nullptr);
}

// The badge depends on the context and not on the signed-in branch, so it can show beside "Manage
// Cloud" too. Placement comes last because the label's new text changes the width.
void TChartsCloudAccountArea::UpdateCloudAccountArea(TCMContext* context)
{
  if (TCMCloud* cloud = SignedInViewCloud(context, FStartPageTarget ? FStartPageTarget() : nullptr)) {
    laCloudDesc->setText(cloud->FUserFullName_Cache);
    ShowAvatar(cloud->FUserAvatarPath_Cache);
    setToolTip(cloud->FUserFullName_Cache + u" ("_s + cloud->FUsername_Cache + u')');
  } else {
    laCloudDesc->setText(Translate(u"Manage Cloud"_s));
    ShowAvatar(QString());
    setToolTip(QString());
  }
  FBadgeImageName = CloudBadgeImageName(context ? context->getCloudBadgeNumber() : 0);
  imgUserAvatarBadge->setVisible(!FBadgeImageName.isEmpty());
  if (!FBadgeImageName.isEmpty())
    imgUserAvatarBadge->setPixmap(ScaledProgramPicture(FBadgeImageName, BadgeSize, devicePixelRatioF()));
  PlaceInWindow();
}

// The user's picture, or the default avatar when there is none or it cannot be read; either is
// drawn at the density of the screen it is painted on.
void TChartsCloudAccountArea::ShowAvatar(const QString& path)
{
  imgUserAvatar->SetPath(path);
}

// Works from the bar's height: at 22 the avatar gets min(25, 20) = 20, sits 1 below the top in a
// panel 26 wide, and the badge starts at 10. Without a bar, or before it has a height, 31 is used
// and the avatar keeps its 25.
void TChartsCloudAccountArea::PlaceInWindow()
{
  // The area shares the menu bar's row; the avatar shrinks to a lower bar.
  auto* menuBar = parentWidget()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  const int height = menuBar && menuBar->height() > 0 ? menuBar->height() : AvatarSize + SpaceWidth;
  const int avatar = std::min(AvatarSize, height - 2);
  plUserAvator->setFixedSize(avatar + SpaceWidth, height);
  imgUserAvatar->setGeometry(0, (height - avatar) / 2, avatar, avatar);
  // The badge keeps its whole size over the avatar's top right corner, inside the avatar's panel.
  imgUserAvatarBadge->setGeometry(avatar + SpaceWidth - BadgeSize, 0, BadgeSize, BadgeSize);
  // The label takes its natural width from the text first; the height is then forced to that of
  // the bar.
  laCloudDesc->adjustSize();
  laCloudDesc->setFixedHeight(height);
  const int width = laCloudDesc->width() + SpaceWidth + plUserAvator->width() + SpaceWidth;
  // Aligned to the window's right edge: with a label of 80 and a panel of 31 the width is 80 + 6 +
  // 31 + 6 = 123, so in a window 1000 wide the area starts at 877.
  setGeometry(parentWidget()->width() - width, 0, width, height);
  // The menu bar covers the same row, so the area has to lie above it to be seen and clicked.
  raise();
}

// Showing the window reads the data again, which includes the placement; resizing just moves the
// area. The base class's answer is returned, so the window still receives both events.
bool TChartsCloudAccountArea::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == parentWidget() && event->type() == QEvent::Show)
    UpdateFromMainForm();
  else if (watched == parentWidget() && event->type() == QEvent::Resize)
    PlaceInWindow();
  return QWidget::eventFilter(watched, event);
}

void TChartsCloudAccountArea::mouseReleaseEvent(QMouseEvent* event)
{
  QWidget::mouseReleaseEvent(event);
  // The click counts on release inside the area, so dragging away before releasing cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    ShowCloudManager(window(), FStartPageTarget ? FStartPageTarget() : nullptr);
}

// Without a main form there is no context to manage, and nothing opens.
void ShowCloudManager(QWidget* owner, TCMBase* startPageTarget)
{
  TVexmoreMainForm* mainForm = VexmoreMainForm();
  if (!mainForm)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TCloudManagerForm manager(owner);
  manager.SetCMContext(mainForm->CMContext());
  if (TCMCloud* cloud = SignedInViewCloud(mainForm->CMContext(), startPageTarget))
    manager.SetCMCloudHandleDefault(cloud->CCHandle());
  manager.PrepareShow();
  // The wait cursor covers the preparation and has to go before exec, which returns only when the
  // dialog is closed.
  QApplication::restoreOverrideCursor();
  manager.exec();
}

// --- Tab strip menu --------------------------------------------------------------------------

void BuildTabPopupMenuItems(TChartsWorkspaceDesignForm* window, QMenu* popupTab, int popUpTab, int tabCount,
                            QMenu& customMenu, bool& includeTabsItems)
{
  // Gives null without a window or for an action the window does not have, so the steps below test
  // what they get.
  const auto action = [window](TWindowAction id) { return window ? window->Action(id) : nullptr; };
  const auto enable = [&action](TWindowAction id, bool enabled) {
    if (QAction* item = action(id))
      item->setEnabled(enabled);
  };
  // An index of -1 means no tab was hit, and tab 0 cannot be closed. With three tabs, index 2
  // disables closing to the right because 2 == 3 - 1, while index 0 leaves it enabled.
  enable(TWindowAction::acCloseTab, popUpTab > 0);
  enable(TWindowAction::acCloseOtherTabs, popUpTab != -1);
  enable(TWindowAction::acCloseRightTabs, popUpTab != -1 && popUpTab != tabCount - 1);
  enable(TWindowAction::acCloseAllTabs, popUpTab > 0);
  for (TWindowAction id : {TWindowAction::acDeleteTab, TWindowAction::acDuplicateTab, TWindowAction::acRenameTab})
    if (QAction* item = action(id))
      item->setVisible(false);
  customMenu.clear();
  if (popupTab) {
    const QList<QAction*> items = popupTab->actions();
    // The separator before the delete, duplicate and rename items goes with them.
    const QAction* lastSeparator = nullptr;
    // Runs to the end without a break, so the last separator of the menu is the one that remains.
    for (QAction* item : items)
      if (item->isSeparator())
        lastSeparator = item;
    for (QAction* item : items) {
      // The three actions hidden above drop out here, which is why hiding them has to come before
      // the copying.
      if (!item->isVisible() || item == lastSeparator)
        continue;
      if (item->isSeparator()) {
        customMenu.addSeparator();
        continue;
      }
      QAction* copy = AddTabMenuItemCopy(customMenu, item, popUpTab);
      // Hide names the key that hides a tab: the active tab's, which the window's own action holds.
      if (QAction* keys = action(TWindowAction::acCloseActiveTab); keys && item == action(TWindowAction::acCloseTab))
        copy->setShortcut(keys->shortcut());
      QObject::connect(copy, &QAction::triggered, item, [item, popUpTab] {
        // The index is stored before the trigger, because the handlers run inside trigger and
        // could not read it afterwards.
        item->setData(popUpTab);
        item->trigger();
      });
    }
  }
  includeTabsItems = true;
}

// --- Application keys ------------------------------------------------------------------------

namespace {

// Becomes null by itself when the window is destroyed; the key filter then lets the keys pass.
QPointer<TChartsWorkspaceDesignForm> KeyTargetWindow;

TChartsDesignTabForm* ActiveDashboardTabOf(TChartsWorkspaceDesignForm* window)
{
  TDeverirRkSmartTabs* strip = window->Tabs();
  const int active = strip->ActiveTab();
  auto* tab = active >= 0 && active < strip->Count()
                ? qobject_cast<TChartsDesignTabForm*>(strip->Model().TabObject(active))
                : nullptr;
  return tab && tab->Kind() == TChartsDesignKind::Dashboard ? tab : nullptr;
}

// Installed on the application, so it sees key presses before the widget they are meant for.
// Answering true stops the key there; false lets it go on.
class TApplicationKeyFilter : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() != QEvent::KeyPress || !KeyTargetWindow)
      return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    return HandleApplicationKey(KeyTargetWindow.data(), key->key(), key->modifiers());
  }
};

} // namespace

// Moves by offset through the dashboards in the order of their names in the switcher and wraps at
// both ends. Nothing happens when the active tab is no dashboard or its object is not in the list.
void SwitchDashboardBy(TChartsWorkspaceDesignForm* window, int offset)
{
  TChartsDesignTabForm* tab = window ? ActiveDashboardTabOf(window) : nullptr;
  if (!tab)
    return;
  // The dashboards as the designer's switcher lists them.
  QList<TCMChartsObject*> dashboards;
  // Objects already taken are skipped, so two dashboards of the same name each get their own place
  // in the list.
  for (const QString& name : window->ObtainDashboardList())
    for (TCMChartsObject* object : window->ObjectList())
      if (dynamic_cast<TCMChartsDashboard*>(object) && object->FName_Cache == name && !dashboards.contains(object)) {
        dashboards.append(object);
        break;
      }
  const qsizetype count = dashboards.size();
  qsizetype current = -1;
  for (qsizetype i = 0; i < count; ++i)
    if (dashboards[i]->CCHandle() == tab->ObjectHandle())
      current = i;
  if (count == 0 || current < 0)
    return;
  // The remainder of a negative number is negative in C++, hence the added count: with 4
  // dashboards, from 0 by -1 it gives (-1 + 4) % 4 = 3, and from 3 by 1 it gives 0.
  const qsizetype next = ((current + offset) % count + count) % count;
  if (next != current)
    window->OpenDashboardObject(dashboards[next]->CCHandle());
}

TDock2Form* FindSecondaryWindowOfObject(TDeverirHandle object)
{
  // Handle 0 stands for no object; without this test it would match a tab that has none.
  if (!object)
    return nullptr;
  for (TDock2Form* secondary : SecondaryWindowList()) {
    if (secondary->DeverirRkSmartTabs->Count() == 0)
      continue;
    // The first tab alone decides which object a secondary window stands for.
    auto* tab = qobject_cast<TChartsDesignTabForm*>(secondary->DeverirRkSmartTabs->Model().TabObject(0));
    if (tab && tab->ObjectHandle() == object)
      return secondary;
  }
  return nullptr;
}

// Can be called repeatedly: the filter is made once and belongs to the application, and later
// calls just change the target. A null window turns the keys off.
void InstallApplicationMessageHandler(TChartsWorkspaceDesignForm* window)
{
  static QPointer<TApplicationKeyFilter> filter;
  if (!filter && qApp) {
    filter = new TApplicationKeyFilter(qApp);
    qApp->installEventFilter(filter);
  }
  KeyTargetWindow = window;
}

// Returns true when the key is used up. While a modal dialog is open it claims nothing, so the
// dialog keeps its own Tab handling.
bool HandleApplicationKey(TChartsWorkspaceDesignForm* window, int key, Qt::KeyboardModifiers modifiers)
{
  if (!window || QApplication::activeModalWidget())
    return false;
  // Other modifier flags, such as the one for the keypad, are masked out so that they do not spoil
  // the comparisons.
  const Qt::KeyboardModifiers held = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  const bool pageKey = key == Qt::Key_Tab || key == Qt::Key_Backtab;
  if (pageKey && (held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::ShiftModifier))) {
    // Qt can report Tab with Shift as Key_Backtab, so either the key or the held Shift means back;
    // plain Ctrl+Tab goes forward.
    const bool back = held != Qt::ControlModifier || key == Qt::Key_Backtab;
    if (back)
      window->PreviousDashboardPage();
    else
      window->NextDashboardPage();
    return true;
  }
  if (key == Qt::Key_Comma && held == Qt::ControlModifier) {
    if (QAction* options = window->Action(TWindowAction::acOptions))
      options->trigger();
    return true;
  }
  return false;
}
