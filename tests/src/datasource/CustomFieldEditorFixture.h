// The custom-field editors' tests: a chart tab over a copy of the sample workspace with its
// "Orders" data source found, and calls that record what the editors ask of the engine.
#pragma once

#include "../chart/ChartTabFixture.h"
#include "RecordingCustomFieldCalls.h"

#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"

#include <QTemporaryDir>

#include <memory>

class TCustomFieldEditorFixture : public TChartTabFixture {
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(SetUpOnSampleCopy(FFolder));
    for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(Service(), true); ++i) {
      const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(Service(), i, true);
      if (CCDeverir->chartsWorkspaceFormObtainDataSourceName(Service(), source) == QStringLiteral("Orders"))
        FOrders = source;
    }
    ASSERT_NE(FOrders, 0u);
  }
  // The editors' queues outlive them: their last work (a preview, a discard) ends before the
  // workspace and the libraries go.
  void TearDown() override
  {
    DeverirThreadCenter->WaitThreadsTerminate();
    TChartTabFixture::TearDown();
  }

  QTemporaryDir FFolder;
  TDeverirHandle FOrders = 0;
  std::shared_ptr<TRecordingCalls> FCalls = std::make_shared<TRecordingCalls>();
};
