// Services of the workspace window that belong to no pane: the cloud account area in the top
// right corner, the tab strip's context menu, and the keys that the application hands to the
// window created last (Ctrl+Tab and Ctrl+Shift+Tab go to the next or
// previous dashboard, Ctrl+, opens the options).
//
// Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class TCloudAvatarView;
class TChartsWorkspaceDesignForm;
class TCMBase;
class TCMCloud;
class TCMContext;
class TDock2Form;

// The picture of a notification count: none for 0 or less, one per count up to 5, then "5+".
QString CloudBadgeImageName(int badgeNumber);

// The cloud whose account the window stands for: the start page's view target (startPageTarget)
// when it is a cloud and some cloud of the context is signed in; nil otherwise.
TCMCloud* SignedInViewCloud(TCMContext* context, TCMBase* startPageTarget);

// The account area: the signed-in user's full name and avatar while the start page shows a cloud
// of a signed-in account, else "Manage Cloud" and the default avatar (both as discs of one size),
// and a badge with the number
// of cloud notifications. A click opens the cloud manager. It follows the hidden main form's
// cloud notices and keeps itself right-aligned at the top of its window.
class TChartsCloudAccountArea : public QWidget {
  Q_OBJECT
public:
  // startPageTarget answers the start page's current view target (nil for none).
  TChartsCloudAccountArea(QWidget* window, std::function<TCMBase*()> startPageTarget);
  ~TChartsCloudAccountArea() override;

  // Refreshes name, avatar, hint and badge from the context (nil: signed out, no badge).
  void UpdateCloudAccountArea(TCMContext* context);
  // The same from the hidden main form's context.
  void UpdateFromMainForm();
  QString BadgeImageName() const { return FBadgeImageName; }

  QLabel* laCloudDesc = nullptr;
  QWidget* plUserAvator = nullptr;
  TCloudAvatarView* imgUserAvatar = nullptr;
  QLabel* imgUserAvatarBadge = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void PlaceInWindow();
  void ShowAvatar(const QString& path);

  std::function<TCMBase*()> FStartPageTarget;
  QString FBadgeImageName;
};

// Opens the hidden main form's cloud manager modally over owner, the cloud of
// SignedInViewCloud(startPageTarget) selected first; nothing without the main form.
void ShowCloudManager(QWidget* owner, TCMBase* startPageTarget);

// The tab strip's menu: copies of the visible items of popupTab with the enabled states for the
// tab that was right-clicked (popUpTab, -1 for none) among tabCount tabs; the delete, duplicate
// and rename items and the separator before them stay hidden. Each copy carries the tab index.
void BuildTabPopupMenuItems(TChartsWorkspaceDesignForm* window, QMenu* popupTab, int popUpTab, int tabCount,
                            QMenu& customMenu, bool& includeTabsItems);

// Ctrl+Tab and Ctrl+Shift+Tab: with a dashboard tab active, the next or previous dashboard of the
// workspace (in the designer's switcher order, wrapping) comes to a tab of its own.
void SwitchDashboardBy(TChartsWorkspaceDesignForm* window, int offset);

// The secondary window whose first tab designs the object, nil when none (the windows in the
// order they were made).
TDock2Form* FindSecondaryWindowOfObject(TDeverirHandle object);

// The window created last receives the application's keys (until it goes).
void InstallApplicationMessageHandler(TChartsWorkspaceDesignForm* window);
// Handles a key of the application for that window; true when the key was taken.
bool HandleApplicationKey(TChartsWorkspaceDesignForm* window, int key, Qt::KeyboardModifiers modifiers);
