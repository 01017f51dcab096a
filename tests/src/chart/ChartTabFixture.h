// The chart designer's tests' common ground: the workspace window's fixture with the view and
// dashboard libraries loaded, and a window that opens a workspace file and a chart's design tab.
#pragma once

#include "chart/ChartsChartDesign.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDesignTabForm.h"
#include "support/WorkspaceDataSources.h"

#include "../workspace/WorkspaceWindowFixture.h"

class TChartTabFixture : public TWorkspaceWindowFixture {
protected:
  void SetUp() override
  {
    TWorkspaceWindowFixture::SetUp();
    if (!HasFatalFailure())
      LoadViewLibraries();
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

  // The window the test opened; the fixture closes every workspace window at its end.
  TChartsWorkspaceDesignForm* FWindow = nullptr;
};
