// The charts-workspace service's diagrams: one per chart made on the first ask, its scene set
// when the chart's data arrives, the chart-type change (refusals, undo and redo) redrawing it.
#include "EngineChartScene.h"
#include "EngineChartsFormService.h"
#include "EngineContext.h"
#include "EngineDiagrams.h"
#include "EngineFormServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace Engine {
namespace {

class EngineChartsServiceDiagram : public testing::Test {
protected:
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
  }
  void TearDown() override
  {
    FService.reset();
    DeleteFormService(FHandle);
    ContextRelease(FContext);
  }

  int SceneType(TDeverirHandle diagram) const
  {
    const auto state = ViewDiagramState(diagram);
    return state && state->Scene ? state->Scene->ChartType : -1;
  }
  // Waits (generous bound) until the diagram shows the chart's computed data.
  bool WaitForData(TDeverirHandle diagram)
  {
    return QTest::qWaitFor(
      [&] {
        const auto state = ViewDiagramState(diagram);
        return state && state->Scene && state->Scene->Drawable;
      },
      20000);
  }

  TDeverirHandle FContext = 0;
  TDeverirHandle FHandle = 0;
  std::shared_ptr<TChartsWorkspaceService> FService;
  TDeverirHandle FChart = 0;
};

TEST_F(EngineChartsServiceDiagram, EachChartHasOneDiagramWhoseSceneFollowsItsData)
{
  const TDeverirHandle diagram = FService->ChartDiagram(FChart);
  ASSERT_NE(diagram, 0u);
  EXPECT_EQ(FService->ChartDiagram(FChart), diagram);
  // Before any data: a scene that says there is nothing to draw.
  EXPECT_FALSE(ViewDiagramState(diagram)->Scene->Drawable);
  const TDeverirHandle other = FService->Objects(ChartsProp::Charts).back();
  EXPECT_NE(FService->ChartDiagram(other), diagram);
  // No diagram for what is no chart.
  EXPECT_EQ(FService->ChartDiagram(FService->Objects(ChartsProp::DataSources).front()), 0u);
  EXPECT_EQ(FService->ChartDiagram(0), 0u);

  ASSERT_TRUE(FService->OpenChartDesign(FChart));
  ASSERT_TRUE(WaitForData(diagram));
  EXPECT_EQ(DiagramSceneJson(diagram), ChartSceneJson(FHandle, FChart));
}

TEST_F(EngineChartsServiceDiagram, TheChartTypeChangesRedrawTheDiagramAlsoOnUndoAndRedo)
{
  const TDeverirHandle diagram = FService->ChartDiagram(FChart);
  ASSERT_TRUE(FService->OpenChartDesign(FChart));
  ASSERT_TRUE(WaitForData(diagram));
  const int original = SceneType(diagram);
  const int other = original == ChartsChartPie ? ChartsChartLine : ChartsChartPie;

  // Refused: a type this build does not draw, a handle that is no chart.
  EXPECT_FALSE(FService->UpdateChartType(FChart, ChartsChartTreeMap));
  EXPECT_FALSE(FService->UpdateChartType(FService->Objects(ChartsProp::DataSources).front(), other));
  EXPECT_EQ(SceneType(diagram), original);

  ASSERT_TRUE(FService->UpdateChartType(FChart, other));
  EXPECT_EQ(SceneType(diagram), other);
  EXPECT_TRUE(ViewDiagramState(diagram)->Scene->Drawable);
  EXPECT_EQ(DiagramSceneJson(diagram), ChartSceneJson(FHandle, FChart));
  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(SceneType(diagram), original);
  ASSERT_TRUE(FService->Redo());
  EXPECT_EQ(SceneType(diagram), other);
  // The same type again changes nothing and records nothing.
  ASSERT_TRUE(FService->UpdateChartType(FChart, other));
  ASSERT_TRUE(FService->Undo());
  EXPECT_EQ(SceneType(diagram), original);
}

} // namespace
} // namespace Engine
