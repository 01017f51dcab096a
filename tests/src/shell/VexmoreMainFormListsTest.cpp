// The hidden main form's shared lists: filtered copies of the stand-in's recent workspaces in its
// order, the services that refuse objects of the wrong kind, the workspace columns, the
// thumbnail cache (pictures of the theme shown), the callback registries and the jumps that reach the workspace windows.
#include "shell/VexmoreMainForm.h"

#include "model/CMBase.h"
#include "model/CMContext.h"

#include "src/shell/ShellFixture.h"
#include "support/ThemePictures.h"

#include "engine/LibDV.h"

#include "scene/EngineChartScene.h"
#include "scene/EngineSnapshots.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

class VexmoreMainFormLists : public ShellFixture {
protected:
  QStringList NamesOf(const QList<TCMBase*>& objects)
  {
    QStringList names;
    for (TCMBase* object : objects)
      names.append(object->FDisplayName_Cache);
    return names;
  }
};

TEST_F(VexmoreMainFormLists, CopyTheRecentWorkspacesInTheStandInsOrder)
{
  QStringList files;
  for (int i = 1; i <= 12; ++i)
    files.append(WorkspaceFile(u"w%1.qbi"_s.arg(i)));
  OpenInOrder(files);
  TVexmoreMainForm form;
  EXPECT_FALSE(form.isVisible());

  auto all = form.getRecentChartsList(nullptr);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(NamesOf(*all).first(3), (QStringList{u"w12"_s, u"w11"_s, u"w10"_s}));
  EXPECT_EQ(all->size(), 12);
  // The plain recent list stops at ten.
  EXPECT_EQ(NamesOf(*form.getRecentList()), NamesOf(*all).first(10));

  auto none = form.getRecentChartsList([](TCMBase*) { return false; });
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->isEmpty());
  EXPECT_EQ(NamesOf(*form.getRecentChartsList([](TCMBase* o) { return o->FDisplayName_Cache.endsWith(u'1'); })),
            (QStringList{u"w11"_s, u"w1"_s}));
}

TEST_F(VexmoreMainFormLists, RefuseObjectsOfTheWrongKind)
{
  OpenInOrder({WorkspaceFile(u"a.qbi"_s)});
  TVexmoreMainForm form;
  TCMBase* workspace = form.getRecentChartsList(nullptr)->first();
  EXPECT_EQ(form.getVirtualGroupAndWorkspaceList(workspace, nullptr), nullptr);
  EXPECT_EQ(form.getWorkspaceList(workspace, nullptr), nullptr);
  EXPECT_EQ(form.getWorkspaceCount(workspace), 0);
  EXPECT_EQ(form.getSnapshot(form.CMContext(), 120, 90), nullptr);
}

TEST(WorkspaceColumns, KeysAndColumnsAreInverseAndCaseSensitive)
{
  for (int column = workspaceNone; column <= workspaceModifiedUser; ++column)
    EXPECT_EQ(TVexmoreMainForm::getWorkspaceColumn(TVexmoreMainForm::getWorkspaceColumnKey(column)), column);
  EXPECT_EQ(TVexmoreMainForm::getWorkspaceColumnKey(workspaceModifiedDate), u"ModifiedDate"_s);
  EXPECT_EQ(TVexmoreMainForm::getWorkspaceColumn(u"name"_s), workspaceNone);
  EXPECT_EQ(TVexmoreMainForm::getWorkspaceColumnKey(7), QString());
  EXPECT_EQ(TVexmoreMainForm::getWorkspaceColumnCompareFunc(workspaceNone, false), nullptr);
}

TEST_F(VexmoreMainFormLists, SortByNameInNaturalOrderBothWays)
{
  OpenInOrder({WorkspaceFile(u"Report 10.qbi"_s), WorkspaceFile(u"Report 2.qbi"_s)});
  TVexmoreMainForm form;
  auto list = form.getRecentChartsList(nullptr);
  ASSERT_EQ(list->size(), 2);
  TCMBase* ten = list->at(1);
  TCMBase* two = list->at(0);
  const auto ascending = TVexmoreMainForm::getWorkspaceColumnCompareFunc(workspaceName, false);
  const auto descending = TVexmoreMainForm::getWorkspaceColumnCompareFunc(workspaceName, true);
  EXPECT_LT(ascending(two, ten), 0);
  EXPECT_GT(descending(two, ten), 0);
  EXPECT_LT(TVexmoreMainForm::getWorkspaceColumnCompareFunc(workspacePath, false)(two, ten), 0);
}

TEST_F(VexmoreMainFormLists, KeepOneThumbnailPerSizeUntilDropped)
{
  OpenInOrder({WorkspaceFile(u"a.qbi"_s)});
  TVexmoreMainForm form;
  TCMBase* workspace = form.getRecentChartsList(nullptr)->first();
  const QPixmap* first = form.getSnapshot(workspace, 120, 90);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->isNull());
  EXPECT_LE(first->width(), 120);
  EXPECT_LE(first->height(), 90);
  EXPECT_EQ(form.getSnapshot(workspace, 120, 90), first);
  const QPixmap* second = form.getSnapshot(workspace, 240, 180);
  EXPECT_NE(second, first);
  EXPECT_EQ(form.getSnapshot(workspace, 120, 90), first);
}

// How much neighbouring pixels of a picture differ, summed over its rows: a picture drawn at its
// pixels has sharper edges than one enlarged from fewer pixels.
double EdgeEnergy(const QImage& image)
{
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  double energy = 0;
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 1; x < rgb.width(); ++x)
      energy += std::abs(qGray(rgb.pixel(x, y)) - qGray(rgb.pixel(x - 1, y))) / 255.0;
  return energy;
}

// On a screen of two device pixels per logical pixel the start page's thumbnail keeps its
// logical size and has twice the pixels, drawn from the snapshot's own pixels: its edges are as
// sharp as the snapshot's, sharper than the thumbnail of one device pixel enlarged.
TEST_F(VexmoreMainFormLists, AThumbnailAtTwoDevicePixelsIsDrawnFromTheSnapshotsOwnPixels)
{
  const QString file = WorkspaceFile(u"sharp.qbi"_s);
  OpenInOrder({file});
  Engine::TChartData data;
  data.DimensionNames = {u"region"_s};
  data.MeasureNames = {u"Amount"_s};
  data.Rows = {{u"Europe"_s, 40}, {u"Asia Pacific"_s, 25}, {u"Americas"_s, 32}};
  ASSERT_TRUE(Engine::WriteChartSnapshot(
    file, u"Amount by Region"_s, Engine::BuildChartScene(Engine::ChartsChartVerticalBar, {}, data, true), true));
  TVexmoreMainForm form;
  TCMBase* workspace = form.getRecentChartsList(nullptr)->first();
  const QPixmap* single = form.getSnapshot(workspace, 200, 125, 1);
  const QPixmap* twice = form.getSnapshot(workspace, 200, 125, 2);
  ASSERT_TRUE(single && twice && !single->isNull() && !twice->isNull());
  EXPECT_NE(single, twice);
  EXPECT_EQ(twice->devicePixelRatio(), 2.0);
  EXPECT_EQ(twice->deviceIndependentSize(), single->deviceIndependentSize());
  EXPECT_EQ(twice->size(), single->size() * 2);
  const QImage enlarged = single->toImage().scaled(twice->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  EXPECT_GT(EdgeEnergy(twice->toImage()), 1.3 * EdgeEnergy(enlarged));
  EXPECT_EQ(form.getSnapshot(workspace, 200, 125, 2), twice) << "kept per ratio";
}

// A workspace whose first chart was drawn shows, on the start page, the thumbnail of the theme
// shown: a dark picture in the dark theme, a light one in the light theme, also after a switch
// while the thumbnails are cached.
TEST_F(VexmoreMainFormLists, TheThumbnailIsDrawnInTheThemeShown)
{
  // The dashboard library, told the theme, loads on first use as at start-up.
  LoadLibDVOnFirstUse();
  const QString file = WorkspaceFile(u"drawn.qbi"_s);
  OpenInOrder({file});
  Engine::TChartData data;
  data.DimensionNames = {u"region"_s};
  data.MeasureNames = {u"Amount"_s};
  data.Rows = {{u"Europe"_s, 40}, {u"Asia Pacific"_s, 25}};
  ASSERT_TRUE(Engine::WriteChartSnapshot(
    file, u"Amount by Region"_s, Engine::BuildChartScene(Engine::ChartsChartVerticalBar, {}, data, true), true));
  TVexmoreMainForm form;
  TCMBase* workspace = form.getRecentChartsList(nullptr)->first();
  // The picture's background, at its top left corner, as the start page's card shows it.
  const auto corner = [&form, workspace] {
    const QPixmap* picture = form.getSnapshot(workspace, 200, 125);
    return picture ? picture->toImage().pixelColor(2, 2) : QColor();
  };
  const std::array<QImage, 2> shown = DrawInBothThemes([&](bool) {
    QImage swatch(1, 1, QImage::Format_RGB32);
    swatch.setPixelColor(0, 0, corner());
    return swatch;
  });
  EXPECT_GT(shown[0].pixelColor(0, 0).lightnessF(), 0.8) << "light theme";
  EXPECT_LT(shown[1].pixelColor(0, 0).lightnessF(), 0.25) << "dark theme";
  // Back in the light theme, the light picture again.
  EXPECT_GT(corner().lightnessF(), 0.8);
}

TEST_F(VexmoreMainFormLists, BroadcastToEveryRegisteredWindowOnce)
{
  TVexmoreMainForm form;
  QObject first, second;
  QStringList calls;
  form.registerObjectListChangeCallback(&first,
                                        [&](TCMBase*, TGroupName group) { calls.append(u"1:%1"_s.arg(group)); });
  form.registerObjectListChangeCallback(&second,
                                        [&](TCMBase*, TGroupName group) { calls.append(u"2:%1"_s.arg(group)); });
  form.registerUpdateStatusBarCallback(&first, [&] { calls.append(u"status"_s); });
  form.removeUpdateStatusBarCallback(&second);
  form.NotifyObjectListChanged(form.CMContext(), gnCharts);
  form.NotifyUpdateStatusBar();
  calls.sort();
  EXPECT_EQ(calls, (QStringList{u"1:%1"_s.arg(int(gnCharts)), u"2:%1"_s.arg(int(gnCharts)), u"status"_s}));

  calls.clear();
  form.removeObjectListChangeCallback(&first);
  form.DeverirCloudUpdateUserInfo();
  EXPECT_EQ(calls, QStringList{u"2:%1"_s.arg(int(gnCloud))});
}

// The core library's jump record: a target pointer, the object, and the follow-up at 40.
std::array<char, 48> JumpRecord(void* target, TDeverirHandle object, TDeverirHandle followUp)
{
  std::array<char, 48> record{};
  std::memcpy(record.data(), &target, sizeof(target));
  std::memcpy(record.data() + 8, &object, sizeof(object));
  std::memcpy(record.data() + 40, &followUp, sizeof(followUp));
  return record;
}

TEST_F(VexmoreMainFormLists, AJumpOpensItsWorkspaceAndAJumpWithoutTargetOpensNothing)
{
  OpenInOrder({WorkspaceFile(u"a.qbi"_s)});
  TVexmoreMainForm form;
  TCMBase* workspace = form.getRecentChartsList(nullptr)->first();
  int marker = 0;
  auto toWorkspace = JumpRecord(&marker, workspace->CCHandle(), 0);
  auto toNothing = JumpRecord(nullptr, 0, 0);
  auto toContext = JumpRecord(&marker, form.CMContext()->CCHandle(), 0);
  for (auto* record : {&toNothing, &toContext, &toWorkspace})
    form.OnJumpOpenFormForObject(nullptr, u"JumpOpenFormForObject"_s, 0, record->data(), nullptr);
  QList<TWorkspaceRequest> requests;
  const QDeadlineTimer deadline(20000);
  while (requests.isEmpty() && !deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    requests += TakeRecordedWorkspaceRequests();
  }
  FCenter.WaitThreadsTerminate();
  QApplication::processEvents();
  requests += TakeRecordedWorkspaceRequests();
  EXPECT_EQ(requests, (QList<TWorkspaceRequest>{{QString(), workspace->CCHandle(), 0}}));
}

} // namespace
