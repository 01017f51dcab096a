// A chart view's right-click menu of colours: the menu context built from a scene (one colour
// action per name, the clicked one checked, each offering the colour it is drawn in), and the
// charts-workspace service running a colour action: the chart redrawn in the chosen colour,
// undone and made again through the edit history.
#include "EngineChartScene.h"
#include "EngineChartsFormService.h"
#include "EngineChartsRightClick.h"
#include "EngineChartsWorkspace.h"
#include "EngineContext.h"
#include "EngineDiagramPainter.h"
#include "EngineDiagrams.h"
#include "EngineFormServices.h"
#include "EngineObjectStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;
namespace Engine {
namespace {

// Builds colour menus from a scene, reads their actions back as plain values and runs them in a
// service. The first test needs no service: it fills a scene by hand. The fixture opens a sample
// workspace, waits until the first chart is drawn, and its tests write a colour into an action's
// info object before handing that action to the service. Results are checked twice, in the
// diagram's current scene and in a pixel painted from it. An action handle lives only as long as
// its menu.
struct TMenuEntry {
  QString Description;
  int32_t Indent = 0;
  bool Checked = false;
  int32_t Type = 0;
  TDeverirHandle Info = 0;
};

// A missing indent or type reads as -1, so it cannot pass for a real 0; a missing check mark reads
// as unchecked.
TMenuEntry EntryOf(TDeverirHandle action)
{
  return {
    ReadText(action, MenuActionProp::Description), ReadPlain<int32_t>(action, MenuActionProp::Indent).value_or(-1),
    ReadPlain<bool>(action, MenuActionProp::Checked).value_or(false),
    ReadPlain<int32_t>(action, MenuActionProp::ActionType).value_or(-1), ReadHandle(action, MenuActionProp::Info)};
}

// qRgb keeps the low eight bits of each channel, so a missing one (-1) reads as 255.
QRgb InfoColour(TDeverirHandle info)
{
  return qRgb(ReadPlain<int32_t>(info, ActionColorInfoProp::R).value_or(-1),
              ReadPlain<int32_t>(info, ActionColorInfoProp::G).value_or(-1),
              ReadPlain<int32_t>(info, ActionColorInfoProp::B).value_or(-1));
}

// Changes the action's own info object in place, which is how a colour is chosen: the next
// ColourChoiceOf of that action reads it as Chosen.
void WriteInfoColour(TDeverirHandle info, QRgb colour)
{
  TObjectWriter writer(info);
  writer.Set(ActionColorInfoProp::R, int32_t(qRed(colour)));
  writer.Set(ActionColorInfoProp::G, int32_t(qGreen(colour)));
  writer.Set(ActionColorInfoProp::B, int32_t(qBlue(colour)));
}

TEST(EngineChartsRightClick, TheMenuOffersEveryNamesColourAndChecksTheClickedOne)
{
  TChartScene scene;
  scene.ColourNames = {u"East"_s, u"West"_s};
  // Runs parallel to ColourNames: East is 3, West is 7. Marks and custom colours refer to these
  // indexes, not to positions in the list, so mark 1 with index 7 means West.
  scene.ColourIndexes = {3, 7};
  scene.Marks.resize(2);
  scene.Marks[0].ColourIndex = 3;
  scene.Marks[1].ColourIndex = 7;
  scene.CustomColours.insert(7, qRgb(1, 2, 3));

  // Only East's colour depends on the theme; West's custom colour must come out the same in both
  // rounds.
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    const TDeverirHandle menu = BuildChartColourMenu(42, scene, 1, dark);
    ASSERT_NE(menu, 0u);
    const TObjectList actions = ReadChildren(menu, MenuContextProp::Actions);
    // The header plus one action per name; the fixed indexes below rely on this count.
    ASSERT_EQ(actions.size(), 3u);
    const TMenuEntry header = EntryOf(actions[0]);
    EXPECT_EQ(header.Description, u"Change Color"_s);
    EXPECT_EQ(header.Indent, 0);
    EXPECT_EQ(header.Type, MenuActionTypeDefault);
    EXPECT_FALSE(ColourChoiceOf(actions[0]));

    const TMenuEntry east = EntryOf(actions[1]);
    const TMenuEntry west = EntryOf(actions[2]);
    EXPECT_EQ(east.Description, u"East"_s);
    EXPECT_EQ(west.Description, u"West"_s);
    EXPECT_EQ(east.Indent, 1);
    EXPECT_EQ(west.Type, MenuActionTypeColor);
    EXPECT_FALSE(east.Checked);
    EXPECT_TRUE(west.Checked);
    // Each offers the colour it is drawn in: the theme's, or the one chosen before.
    EXPECT_EQ(InfoColour(east.Info), DiagramPainter::SeriesColour(3, dark).rgb());
    EXPECT_EQ(InfoColour(west.Info), qRgb(1, 2, 3));

    const auto unchanged = ColourChoiceOf(actions[2]);
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->Diagram, 42u);
    EXPECT_EQ(unchanged->Name, u"West"_s);
    // Equal colours mark an action nobody has changed.
    EXPECT_EQ(unchanged->Chosen, unchanged->Offered);
    WriteInfoColour(west.Info, qRgb(255, 0, 0));
    EXPECT_EQ(ColourChoiceOf(actions[2])->Chosen, qRgb(255, 0, 0));
    EXPECT_EQ(ColourChoiceOf(actions[2])->Offered, qRgb(1, 2, 3));

    FreeRightClickMenu(menu);
    // Freeing the menu frees its actions too, and a stale handle gives no choice.
    EXPECT_FALSE(ObjectExists(actions[2]));
    EXPECT_FALSE(ColourChoiceOf(actions[2]));
  }
  // No mark there, or no names: no menu.
  EXPECT_EQ(BuildChartColourMenu(42, scene, 2, false), 0u);
  // With two marks the valid indexes are 0 and 1, so 2 and -1 fall just outside on either side.
  EXPECT_EQ(BuildChartColourMenu(42, scene, -1, false), 0u);
  EXPECT_EQ(BuildChartColourMenu(42, TChartScene(), 0, false), 0u);
}

class EngineChartsRightClickService : public testing::Test {
protected:
  // TearDown also runs when an assertion here fails, so the members start at 0 or null.
  void SetUp() override
  {
    FContext = ContextCreate(0);
    FHandle = CreateFormService(FContext, FormTypeChartsWorkspace);
    FService = std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(FHandle));
    ASSERT_TRUE(FService);
    FService->Open();
    FService->PrepareExternalFileSource(
      QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(u"../samples/Sales.qbi"_s), 0);
    ASSERT_TRUE(FService->Fetch()) << FService->LastError().toStdString();
    FChart = FService->Objects(ChartsProp::Charts).front();
    FDiagram = FService->ChartDiagram(FChart);
    ASSERT_TRUE(FService->OpenChartDesign(FChart));
    // The data arrives while events are processed, so this waits up to 20 seconds. Names are
    // awaited as well, since a scene without them gives no menu.
    ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto state = ViewDiagramState(FDiagram);
        return state && state->Scene && state->Scene->Drawable && !state->Scene->ColourNames.isEmpty();
      },
      20000));
  }
  void TearDown() override
  {
    FreeRightClickMenu(FMenu);
    // Drops the fixture's share first; otherwise it would keep the service object alive beyond its
    // deletion and the context's release.
    FService.reset();
    DeleteFormService(FHandle);
    ContextRelease(FContext);
  }

  std::shared_ptr<const TChartScene> Scene() const { return ViewDiagramState(FDiagram)->Scene; }
  // The colour action of the first mark's name in a new menu of the diagram.
  TDeverirHandle FirstMarksAction()
  {
    // Each call invalidates the actions returned by the previous one.
    FreeRightClickMenu(FMenu);
    FMenu = BuildChartColourMenu(FDiagram, *Scene(), 0, false);
    for (const TDeverirHandle action : ReadChildren(FMenu, MenuContextProp::Actions))
      if (EntryOf(action).Checked)
        return action;
    return 0;
  }
  // The colour the first mark is drawn in, at the middle of where it is drawn.
  QRgb FirstMarksPixel() const
  {
    const QRectF area(0, 0, 480, 320);
    QImage image(area.size().toSize(), QImage::Format_RGB32);
    QPainter painter(&image);
    // One scene serves both painting and bounds, so the sampled point belongs to what was painted.
    const auto scene = Scene();
    DiagramPainter::PaintScene(painter, area, *scene, DiagramPainter::PrintTheme());
    // Painting must be finished before the image is read.
    painter.end();
    return image.pixel(DiagramPainter::MarkBounds(*scene, area, 0).center().toPoint());
  }

  TDeverirHandle FContext = 0;
  TDeverirHandle FHandle = 0;
  std::shared_ptr<TChartsWorkspaceService> FService;
  TDeverirHandle FChart = 0;
  TDeverirHandle FDiagram = 0;
  TDeverirHandle FMenu = 0;
};

TEST_F(EngineChartsRightClickService, AColourActionRecoloursTheChartUndoably)
{
  const QRgb drawn = FirstMarksPixel();

  // The colour offered, unchanged: nothing happens and nothing is recorded.
  TDeverirHandle action = FirstMarksAction();
  ASSERT_NE(action, 0u);
  EXPECT_TRUE(FService->RunRightClickAction(action));
  EXPECT_TRUE(Scene()->CustomColours.isEmpty());
  // Undo finds no step, which shows that the run above returned true without recording one.
  EXPECT_FALSE(FService->Undo()) << "the workspace's history was empty";

  const QRgb chosen = qRgb(250, 10, 20);
  // The action is still valid because no new menu has been built since.
  WriteInfoColour(EntryOf(action).Info, chosen);
  ASSERT_TRUE(FService->RunRightClickAction(action));
  // The choice is stored under the mark's colour index, not under the mark itself.
  EXPECT_EQ(Scene()->CustomColours.value(Scene()->Marks.at(0).ColourIndex), chosen);
  EXPECT_EQ(FirstMarksPixel(), chosen);
  EXPECT_TRUE(DiagramSceneJson(FDiagram).contains("customColours"));
  EXPECT_EQ(DiagramSceneJson(FDiagram), ChartSceneJson(FHandle, FChart));
  // The next menu offers the chosen colour.
  EXPECT_EQ(InfoColour(EntryOf(FirstMarksAction()).Info), chosen);

  // A single step takes the custom colour away entirely, back to the theme's colour.
  ASSERT_TRUE(FService->Undo());
  EXPECT_TRUE(Scene()->CustomColours.isEmpty());
  EXPECT_EQ(FirstMarksPixel(), drawn);
  ASSERT_TRUE(FService->Redo());
  EXPECT_EQ(FirstMarksPixel(), chosen);
}

TEST_F(EngineChartsRightClickService, ActionsOfNoChartOfTheWorkspaceAreRefused)
{
  // A menu of a diagram the service did not make, the header entry, a stale action.
  const TDeverirHandle foreign = BuildChartColourMenu(FDiagram + 1000000, *Scene(), 0, false);
  const TObjectList foreignActions = ReadChildren(foreign, MenuContextProp::Actions);
  // Entry 0 is the header, so entry 1 is the first real colour action.
  ASSERT_GE(foreignActions.size(), 2u);
  EXPECT_FALSE(FService->RunRightClickAction(foreignActions[1]));
  FreeRightClickMenu(foreign);
  const TDeverirHandle action = FirstMarksAction();
  EXPECT_FALSE(FService->RunRightClickAction(ReadChildren(FMenu, MenuContextProp::Actions).front()));
  // Clears FMenu as it frees the menu, so TearDown does not free the same handle again.
  FreeRightClickMenu(std::exchange(FMenu, 0));
  EXPECT_FALSE(FService->RunRightClickAction(action));
  EXPECT_FALSE(FService->RunRightClickAction(0));
}

} // namespace
} // namespace Engine
