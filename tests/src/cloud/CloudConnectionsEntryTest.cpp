// The hidden Tools entry "Manage Cloud Connections" of the workspace window, opened directly: with
// a signed-in account it shows the connection manager over the saved connections and the account's
// cloud, modal, with nothing asked to be selected and no double-click that closes it.
#include "src/cloud/CloudFormsFixture.h"

#include "shell/ManageConnectionsForm.h"
#include "shell/ProgramManageConnectionsHost.h"
#include "workspace/ChartsWorkspaceMenus.h"

#include <QMenu>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

class CloudConnectionsEntry : public CloudFormsFixture {};

TEST_F(CloudConnectionsEntry, OpensTheConnectionManagerOverTheSavedConnections)
{
  const TDeverirHandle cloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, FService.Address(), true);
  CCDeverir->deverirSyncSignIn(cloud, CloudUserId, CloudPassword, nullptr);
  ASSERT_TRUE(SignedIn());
  bool shown = false;
  QStringList newEntries;
  int clouds = 0;
  OnModalDialog<TManageConnectionsForm>([&](TManageConnectionsForm& manager) {
    shown = true;
    EXPECT_TRUE(manager.isModal());
    for (QAction* entry : manager.PreparedNewMenu()->actions())
      if (entry->isVisible() && !entry->isSeparator())
        newEntries.append(entry->text() + (entry->isEnabled() ? QString() : u" (off)"_s));
    clouds = manager.Tree()->model()->rowCount() - 1;
    manager.reject();
  });
  ShowManageCloudConnections(nullptr);
  EXPECT_TRUE(shown);
  // The local project is selected first: it takes connections and groups, not projects.
  EXPECT_EQ(newEntries, (QStringList{u"New Connection"_s, u"New Group"_s, u"New Project (off)"_s}));
  EXPECT_EQ(clouds, 1);
  EXPECT_FALSE(QApplication::overrideCursor()) << "the hourglass ends before the window waits for the user";
}

} // namespace
