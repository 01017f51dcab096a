// The recent workspace files the core-library stand-in keeps: most recent first, one entry per
// file, kept across runs in the data folder, emptied on request.
#include "engine/LibCC.h"
#include "model/CMBase.h"
#include "model/CMChartsWorkspace.h"

#include "src/shell/ShellFixture.h"

using namespace Qt::StringLiterals;

namespace {

using RecentWorkspaces = ShellFixture;

// Turns the handles into file paths in the order given, so a test can compare a whole recent list,
// order included, in one step. A handle that is no charts workspace replaces the whole result with
// one marker text, which makes the comparison fail readably instead of reading through a null
// pointer.
QStringList PathsOf(const QList<TDeverirHandle>& handles)
{
  QStringList paths;
  for (const TDeverirHandle handle : handles) {
    auto* workspace = dynamic_cast<TCMChartsWorkspace*>(ObtainCMBase(handle, true));
    if (!workspace)
      return {u"not a workspace"_s};
    // Lives to the end of the loop step, so it spans both the fetch and the read of the cached
    // path.
    const TCMReadAccess access(*workspace);
    workspace->fetchProperties();
    paths.append(workspace->FPath_Cache);
  }
  return paths;
}

TEST_F(RecentWorkspaces, ListTheLastOpenedFirstAndKeepThemForTheNextRun)
{
  const QString a = WorkspaceFile(u"a.qbi"_s), b = WorkspaceFile(u"b.qcharts"_s), c = WorkspaceFile(u"c.qbi"_s);
  // The file opened first is opened again at the end: it moves to the front instead of adding a
  // fourth entry, hence a, c, b.
  OpenInOrder({a, b, c, a});
  EXPECT_EQ(PathsOf(CCDeverir->obtainRecentChartsWorkspaces()), (QStringList{a, c, b}));
  EXPECT_FALSE(CCDeverir->addRecentChartsWorkspace(QString()));

  // The next run: a new engine context reads the same list.
  FContext.reset();
  // The old context is already gone here; assigning without the reset would build the new one
  // while the old still existed.
  FContext = std::make_unique<TFacadeContext>();
  EXPECT_EQ(PathsOf(CCDeverir->obtainRecentChartsWorkspaces()), (QStringList{a, c, b}));

  CCDeverir->removeAllRecents();
  EXPECT_TRUE(CCDeverir->obtainRecentChartsWorkspaces().isEmpty());
  // Emptying is checked again in a new context, because a list cleared only in memory would come
  // back here.
  FContext.reset();
  FContext = std::make_unique<TFacadeContext>();
  EXPECT_TRUE(CCDeverir->obtainRecentChartsWorkspaces().isEmpty());
}

TEST_F(RecentWorkspaces, AreNamedAfterTheirFiles)
{
  const QString path = WorkspaceFile(u"Sales 2026.qbi"_s);
  // The blank in the name stays, while the folder and the extension do not appear in either name.
  OpenInOrder({path});
  const QList<TDeverirHandle> handles = CCDeverir->obtainRecentChartsWorkspaces();
  ASSERT_EQ(handles.size(), 1);
  TCMBase* workspace = ObtainCMBase(handles.first(), true);
  ASSERT_NE(workspace, nullptr);
  const TCMReadAccess access(*workspace);
  workspace->fetchProperties();
  EXPECT_EQ(workspace->FName_Cache, u"Sales 2026"_s);
  EXPECT_EQ(workspace->FDisplayName_Cache, u"Sales 2026"_s);
}

} // namespace
