// The chart designer's tests' common ground: the workspace window's fixture with the view and
// dashboard libraries loaded, and a window that opens a workspace file and a chart's design tab.
#pragma once

#include "chart/ChartsChartDesign.h"
#include "datasource/ChartsDataSourceDesign.h"
#include "datasource/DataSourceProfiling.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDesignTabForm.h"
#include "support/WorkspaceDataSources.h"

#include "scene/EngineDiagrams.h"

#include "../workspace/WorkspaceWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

class TChartTabFixture : public TWorkspaceWindowFixture {
protected:
  void SetUp() override
  {
    TWorkspaceWindowFixture::SetUp();
    if (!HasFatalFailure())
      LoadViewLibraries();
  }

  // The fixture's set-up, then a window on the sample workspace.
  void SetUpOnSample()
  {
    TChartTabFixture::SetUp();
    if (!HasFatalFailure())
      OpenWorkspace(SamplePath());
  }
  // The fixture's set-up, then a window on a writable copy of the sample, with its database, in
  // folder; beforeOpen runs just before the window opens it.
  void SetUpOnSampleCopy(const QTemporaryDir& folder, const std::function<void()>& beforeOpen = {})
  {
    TChartTabFixture::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(folder.isValid());
    if (beforeOpen)
      beforeOpen();
    OpenWorkspace(WriteSampleCopy(folder, QStringLiteral("Sales.qbi"), {}, true));
  }

  // A window on a writable copy of the sample in folder with its document collection beside it;
  // source: the copy's data source over that collection.
  void OpenDocumentsSampleCopy(const QTemporaryDir& folder, TDeverirHandle& source)
  {
    ASSERT_TRUE(folder.isValid());
    const QString path = WriteSampleCopy(folder, QStringLiteral("Sales.qbi"), {}, true);
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("documents")));
    ASSERT_TRUE(QFile::copy(QFileInfo(SamplePath()).dir().filePath(QStringLiteral("documents/orders.json")),
                            folder.filePath(QStringLiteral("documents/orders.json"))));
    OpenWorkspace(path);
    source = DataSourceNamed(QStringLiteral("Sales Lines"));
    ASSERT_TRUE(source);
  }

  // The workspace window with the file open and its object list filled.
  void OpenWorkspace(const QString& path)
  {
    FWindow = NewWindow();
    ASSERT_TRUE(FWindow);
    OpenAndWaitUntilPrepared(FWindow, path);
  }
  TDeverirHandle Service() const { return FWindow->CSFormHandle(); }
  QList<TDeverirHandle> Charts() const
  {
    QList<TDeverirHandle> charts;
    for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(Service()); ++i)
      charts.append(CCDeverir->chartsWorkspaceFormObtainChart(Service(), i));
    return charts;
  }
  // The workspace's chart of that name; 0 when there is none.
  TDeverirHandle ChartNamed(const QString& name) const
  {
    for (const TDeverirHandle chart : Charts())
      if (CCDeverir->chartsWorkspaceFormObtainChartName(Service(), chart) == name)
        return chart;
    return 0;
  }
  // The workspace's data source of that name; 0 when there is none.
  TDeverirHandle DataSourceNamed(const QString& name) const { return ::DataSourceNamed(Service(), name); }

  // Opens the chart through the window's design tab and waits until its open chain has ended.
  TChartsChartDesignForm* OpenChart(TDeverirHandle chart)
  {
    FWindow->OpenChartObject(chart);
    TChartsChartDesignForm* found = nullptr;
    for (int index = 1; index < FWindow->Tabs()->Count(); ++index)
      if (auto* tab = qobject_cast<TChartsDesignTabForm*>(FWindow->Tabs()->Model().TabObject(index)))
        if (tab->ObjectHandle() == chart)
          found = tab->findChild<TChartsChartDesignForm*>();
    if (!found || !WaitUntil([found] { return found->IsOpened(); }))
      return nullptr;
    return found;
  }

  // The data source designer in the window's tab of the data source; null without that tab.
  TChartsDataSourceDesignForm* DataSourceDesignerInTab(TDeverirHandle source) const
  {
    const int index = FWindow->FindTabIndexOfObject(source);
    auto* tab = index > 0 ? qobject_cast<TChartsDesignTabForm*>(FWindow->Tabs()->Model().TabObject(index)) : nullptr;
    return tab ? tab->findChild<TChartsDataSourceDesignForm*>() : nullptr;
  }
  // Opens the profiling strip, starts a profiling with its settings and waits until it completes.
  static void Profile(TDataSourceProfiling* profiling)
  {
    QSignalSpy completed(profiling, &TDataSourceProfiling::Completed);
    profiling->ToggleButton()->click();
    profiling->StartButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return completed.count() > 0; }));
  }
  // The diagram the chart designer's view shows; 0 without a view.
  static TDeverirHandle DiagramOf(TChartsChartDesignForm* form)
  {
    return form->VFView() ? Engine::ViewControlState(form->VFView()->VFControlHandle())->Diagram : 0;
  }
  // The scene the diagram draws; null before it has one.
  static std::shared_ptr<const Engine::TChartScene> DiagramScene(TDeverirHandle diagram)
  {
    const auto state = Engine::ViewDiagramState(diagram);
    return state ? state->Scene : nullptr;
  }

  // The window the test opened; the fixture closes every workspace window at its end.
  TChartsWorkspaceDesignForm* FWindow = nullptr;
};
