// The chart designer's tests' common ground: the view library loaded, the notification center
// and the core library's callbacks in place, the charts' object rows registered, message boxes
// recorded instead of shown, and a workspace window that opens a workspace file and a chart's
// design tab in it.
#pragma once

#include "chart/ChartsChartDesign.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "engine/LibVF.h"
#include "engine/VFRequestCallback.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsObjectTypeRows.h"
#include "model/CONotificationCenter.h"
#include "startup/EngineCallbacks.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "../forms/FormsFixture.h"
#include "support/FacadeContext.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

class TChartTabFixture : public FormsFixture {
protected:
  void SetUp() override
  {
    FormsFixture::SetUp();
    ASSERT_TRUE(FContext.IsOpen());
    LoadLibVF();
    ASSERT_EQ(LibVFLoadState(), lsLoaded);
    RegisterVFCallback();
    FCenter = std::make_unique<TCONotificationCenter>(FContext.Handle());
    CONotificationCenter = FCenter.get();
    LibCC::registerCallbacks(&EngineCallbackSet());
    RegisterChartsObjectTypeRows();
    SetMessagePresenter([this](const QString& message, int) { FBoxes.append(message); });
    if (!ImageCollection16x16) {
      InitializeImageCollections();
      FOwnImages = true;
    }
    FSavedQuit = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override
  {
    delete FWindow;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FormsFixture::TearDown();
    SetMessagePresenter({});
    UnregisterChartsObjectTypeRows();
    CONotificationCenter = nullptr;
    FCenter.reset();
    if (FOwnImages)
      FinalizeImageCollections();
    UnloadLibVF();
    QGuiApplication::setQuitOnLastWindowClosed(FSavedQuit);
  }

  // The workspace window with the file open and its object list filled.
  void OpenWorkspace(const QString& path)
  {
    FWindow = OpenNewWorkspaceForm(true, QString(), false);
    ASSERT_TRUE(FWindow);
    FWindow->OpenWorkspaceFile(path, 0, false);
    ASSERT_TRUE(WaitUntil([this] { return !FWindow->IsPreparingWorkspace(); }));
  }
  TDeverirHandle Service() const { return FWindow->CSFormHandle(); }
  QList<TDeverirHandle> Charts() const
  {
    QList<TDeverirHandle> charts;
    for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(Service()); ++i)
      charts.append(CCDeverir->chartsWorkspaceFormObtainChart(Service(), i));
    return charts;
  }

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

  TFacadeContext FContext;
  std::unique_ptr<TCONotificationCenter> FCenter;
  TChartsWorkspaceDesignForm* FWindow = nullptr;
  QStringList FBoxes;
  bool FOwnImages = false;
  bool FSavedQuit = true;
};
