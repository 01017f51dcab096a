/*
 * Lists the projects of signed-in cloud accounts, offers them in submenus and copies or moves a
 * snippet into the chosen one. FetchProjects asks the core library on a worker and stores the
 * answer in FAccounts, from which FillMenu builds its cloud entries. A chosen entry leads to
 * CopyToProject or CopyToLocalProject, which differ in the library call they hand to StartCopy.
 * That call runs on a worker too, and its outcome appears in a bar kept in FBars and placed by
 * LayoutBars.
 */
#include "editor/SnippetCloudCopies.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "icons/ImageCollections.h"
#include "model/SignedInClouds.h"
#include "theme/NotificationBar.h"
#include "theme/ThemePalette.h"

#include <QEvent>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

TCMContext* CloudContext = nullptr;

constexpr int BarHeight = 32;
// The picture of the user's own connections in the project lists.
constexpr int MyConnectionsImage = 128;
constexpr int BufferMs = 500;
constexpr int ResultShownMs = 5000;

// "Copying snippet "a" to project "b"..." and the texts of the results, the names in order.
QString CopyText(const QString& pattern, const QString& snippet, const QString& project)
{
  // The pattern is translated before the names go in, because the lookup needs the fixed text.
  QString text = Translate(pattern);
  const qsizetype first = text.indexOf(u"%s"_s);
  if (first >= 0)
    text.replace(first, 2, snippet);
  // The search goes on behind the inserted name, so a %s within the name is not taken for the
  // project's place. With the first one at 17 and the name "a%s", it continues at 20.
  const qsizetype second = text.indexOf(u"%s"_s, first >= 0 ? first + snippet.size() : 0);
  if (second >= 0)
    text.replace(second, 2, project);
  return text;
}

} // namespace

void SetSnippetCloudContext(TCMContext* context) { CloudContext = context; }

TCMContext* SnippetCloudContext() { return CloudContext; }

TSnippetCloudCopies::TSnippetCloudCopies(QWidget* panel, QObject* parent) : QObject(parent), FPanel(panel)
{
  // The bars are placed by hand and not by a layout, so the panel's resize events are needed to
  // keep them at its bottom.
  FPanel->installEventFilter(this);
}

bool TSnippetCloudCopies::AnySignedIn(TCMContext* context) { return !SignedInClouds(context).isEmpty(); }

void TSnippetCloudCopies::FetchProjects(TCMContext* context)
{
  // The accounts are read before the worker starts, and the worker gets its own copy of the list.
  const QList<TSignedInCloud> clouds = SignedInClouds(context);
  // The object may be destroyed while the worker runs; the queued part checks this pointer before
  // it touches a member.
  const QPointer<TSnippetCloudCopies> self(this);
  DeverirThreadCenter->StartThread([self, clouds] {
    QList<TAccount> accounts;
    for (const TSignedInCloud& cloud : clouds) {
      TAccount account{cloud.Handle, cloud.Name, {}};
      // An account whose projects cannot be listed offers none until the next fetch.
      if (!CCDeverir->deverirSyncFetchProjects(cloud.Handle, account.Projects))
        CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
      accounts.append(account);
    }
    DeverirThreadCenter->Queue([self, accounts] {
      if (!self)
        return;
      // The list is replaced as a whole once every account has been asked. Until then FillMenu
      // offers the previous answer.
      self->FAccounts = accounts;
      emit self->ProjectsFetched();
    });
  });
}

void TSnippetCloudCopies::FillMenu(QMenu* menu, bool isMove, TDeverirHandle snippet, const QString& snippetName,
                                   TDeverirHandle localProject, const QString& ownProjectUuid,
                                   uint32_t ownerFormID)
{
  // Clearing also deletes the actions the menu owns, and their connections with them, so a
  // refilled menu does not start a copy twice.
  menu->clear();
  if (localProject)
    connect(menu->addAction(SmallCollectionIcon(MyConnectionsImage), Translate(u"My Connections"_s)),
            &QAction::triggered, this, [this, snippet, snippetName, localProject, isMove, ownerFormID] {
              CopyToLocalProject(snippet, snippetName, localProject, isMove, ownerFormID);
            });
  for (const TAccount& account : FAccounts) {
    if (account.Projects.isEmpty())
      continue;
    if (!menu->isEmpty())
      menu->addSeparator();
    // The account's name is a disabled entry that serves as a heading.
    menu->addAction(account.Name)->setEnabled(false);
    for (const TCloudProjectInfo& project : account.Projects)
      if (project.projectUUID != ownProjectUuid)
        connect(menu->addAction(project.name), &QAction::triggered, this,
                [this, snippet, snippetName, cloud = account.Cloud, project, isMove, ownerFormID] {
                  CopyToProject(snippet, snippetName, cloud, project, isMove, ownerFormID);
                });
  }
  menu->menuAction()->setEnabled(!menu->isEmpty());
}

void TSnippetCloudCopies::CopyToProject(TDeverirHandle snippet, const QString& snippetName, TDeverirHandle cloud,
                                        const TCloudProjectInfo& project, bool isMove, uint32_t ownerFormID)
{
  // Everything is captured by value, since the call runs on a worker after this method has
  // returned. A failure is reported by the bar alone, so the library's own message is discarded.
  const auto copy = [=] {
    const bool success = CCDeverir->deverirSyncCopySnippetToProject(cloud, project.projectUUID, snippet, isMove);
    if (!success)
      CCDeverir->qwsDiscardErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    return success;
  };
  StartCopy(copy, snippetName, project.name, isMove, ownerFormID);
}

void TSnippetCloudCopies::CopyToLocalProject(TDeverirHandle snippet, const QString& snippetName,
                                             TDeverirHandle localProject, bool isMove, uint32_t ownerFormID)
{
  // The library's file copy takes lists; the snippet is the single entry of the first and the
  // second stays empty.
  const auto copy = [=] { return CCDeverir->copyFiles({snippet}, {}, localProject, isMove); };
  StartCopy(copy, snippetName, Translate(u"My Connections"_s), isMove, ownerFormID);
}

void TSnippetCloudCopies::StartCopy(const std::function<bool()>& copy, const QString& snippetName,
                                    const QString& projectName, bool isMove, uint32_t ownerFormID)
{
  auto* bar = new TBufferNotificationBar(FPanel);
  bar->setObjectName(u"SnippetCopyBar"_s);
  bar->AutoHideAndFree = true;
  // Opaque: a translucent bar would draw the list under it from inside the list's own painting.
  bar->SetMessageColor(ThemeColor(TThemeColor::Text));
  bar->SetStyle(nbsLoading);
  bar->SetMessage(CopyText(isMove ? u"Moving snippet \"%s\" to project \"%s\"..."_s
                                  : u"Copying snippet \"%s\" to project \"%s\"..."_s,
                           snippetName, projectName));
  bar->SetBufferInterval(BufferMs);
  bar->SetBufferEnabled(true);
  // A bar that hides leaves a gap in the stack, so its entry is removed and the others are placed
  // again.
  bar->OnAutoHide = [this, bar] {
    FBars.removeAll(QPointer<TBufferNotificationBar>(bar));
    LayoutBars();
  };
  FBars.append(bar);
  bar->show();
  LayoutBars();
  // The bar can be gone before the copy ends, so the worker's result holds a guarded pointer
  // instead of the raw one.
  const QPointer<TBufferNotificationBar> shown(bar);
  DeverirThreadCenter->StartThread([=] {
    const bool success = copy();
    DeverirThreadCenter->Queue([=] {
      // Only the report is dropped here; the copy or move itself has already run.
      if (!IsFormIDAlive(ownerFormID) || !shown)
        return;
      // The loading state may end from here on, as the result is known.
      shown->SetCanEndBuffer(true);
      shown->SetStyle(success ? nbsReady : nbsError);
      const QString pattern = isMove ? (success ? u"Moved snippet \"%s\" to project \"%s\"."_s
                                                : u"Failed to move snippet \"%s\" to project \"%s\"."_s)
                                     : (success ? u"Copied snippet \"%s\" to project \"%s\"."_s
                                                : u"Failed to copy snippet \"%s\" to project \"%s\"."_s);
      shown->SetMessage(CopyText(pattern, snippetName, projectName));
      // The countdown starts with the result, so a slow copy does not shorten the time its outcome
      // can be read.
      shown->SetAutoHideInterval(ResultShownMs);
      shown->SetAutoHideEnabled(true);
    });
  });
}

bool TSnippetCloudCopies::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FPanel && event->type() == QEvent::Resize)
    LayoutBars();
  return QObject::eventFilter(watched, event);
}

// From the last bar up: the newest stands at the panel's bottom, each older one on top of the next.
void TSnippetCloudCopies::LayoutBars()
{
  // Pointers to destroyed bars have become null and are removed first, since the loop uses each
  // entry without a check.
  FBars.removeAll(QPointer<TBufferNotificationBar>());
  const int height = BarHeight;
  // In a panel 200 high, three bars get their tops at 168, 136 and 104, from the newest to the
  // oldest.
  int bottom = FPanel->height();
  for (qsizetype i = FBars.size() - 1; i >= 0; --i) {
    FBars[i]->setGeometry(0, bottom - height, FPanel->width(), height);
    FBars[i]->raise();
    bottom -= height;
  }
}
