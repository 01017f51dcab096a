// The data profiling members of the facade.
#include "engine/CCDeverir.h"

#include "engine/LibCC.h"

bool TCCDeverir::startDataProfilingTableViewForm(TDeverirHandle hFormService)
{
  return LibCC::startDataProfilingTableViewForm(FCCHandle, hFormService) != 0;
}

void TCCDeverir::exitDataProfilingTableViewForm(TDeverirHandle hFormService)
{
  LibCC::exitDataProfilingTableViewForm(FCCHandle, hFormService);
}

TDeverirHandle TCCDeverir::obtainCSDataProfiling(TDeverirHandle hFormService)
{
  return LibCC::obtainCSDataProfiling(FCCHandle, hFormService);
}

bool TCCDeverir::startDataProfilingInCharts(TDeverirHandle hFormService, TDeverirHandle hChartsDataSource)
{
  return LibCC::startDataProfilingInCharts(FCCHandle, hFormService, hChartsDataSource) != 0;
}

void TCCDeverir::exitDataProfilingInCharts(TDeverirHandle hFormService, TDeverirHandle hChartsDataSource)
{
  LibCC::exitDataProfilingInCharts(FCCHandle, hFormService, hChartsDataSource);
}

TDeverirHandle TCCDeverir::obtainCSDataProfilingInCharts(TDeverirHandle hFormService, TDeverirHandle hChartsDataSource)
{
  return LibCC::obtainCSDataProfilingInCharts(FCCHandle, hFormService, hChartsDataSource);
}

TCMDataProfilingState TCCDeverir::obtainDataProfilingState(TDeverirHandle hDataProfiling, int32_t dataIndex)
{
  return TCMDataProfilingState(LibCC::obtainDataProfilingState(FCCHandle, hDataProfiling, dataIndex));
}

TDeverirHandle TCCDeverir::obtainQDPContext(TDeverirHandle hDataProfiling)
{
  return LibCC::obtainQDPContext(FCCHandle, hDataProfiling);
}

void TCCDeverir::setQDPContextTimerControl(TDeverirHandle hDataProfiling, TDeverirHandle vfTimerControl)
{
  LibCC::setQDPContextTimerControl(FCCHandle, hDataProfiling, vfTimerControl);
}

TDeverirHandle TCCDeverir::obtainDataQualityDiagram(TDeverirHandle hDataProfiling, int32_t dataIndex)
{
  return LibCC::obtainDataQualityDiagram(FCCHandle, hDataProfiling, dataIndex);
}

TDeverirHandle TCCDeverir::obtainDataStatisticsDiagram(TDeverirHandle hDataProfiling)
{
  return LibCC::obtainDataStatisticsDiagram(FCCHandle, hDataProfiling);
}

double TCCDeverir::obtainProposedWidthOfDataDistributionDiagram(TDeverirHandle hDataProfiling)
{
  return LibCC::obtainProposedWidthOfDataDistributionDiagram(FCCHandle, hDataProfiling);
}

void TCCDeverir::showDataProfilingDataStatistics(TDeverirHandle hDataProfiling, int64_t columnIndex)
{
  LibCC::showDataProfilingDataStatistics(FCCHandle, hDataProfiling, columnIndex);
}

bool TCCDeverir::obtainColumnQualityAndDistributionDiagramIsCompact(TDeverirHandle hDataProfiling)
{
  return LibCC::obtainColumnQualityAndDistributionDiagramIsCompact(FCCHandle, hDataProfiling) != 0;
}

void TCCDeverir::updateColumnQualityAndDistributionDiagramLayout(TDeverirHandle hDataProfiling, bool isCompact)
{
  LibCC::updateColumnQualityAndDistributionDiagramLayout(FCCHandle, hDataProfiling, isCompact ? 1 : 0);
}

bool TCCDeverir::dataProfilingSpotlightThisValue(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull,
                                                 const QString& value)
{
  return LibCC::dataProfilingSpotlightThisValue(FCCHandle, hDataProfiling, columnIndex, isNull,
                                                value.toUtf8().constData()) != 0;
}

bool TCCDeverir::dataProfilingSpotlightAdd(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull,
                                           const QString& value)
{
  return LibCC::dataProfilingSpotlightAdd(FCCHandle, hDataProfiling, columnIndex, isNull,
                                          value.toUtf8().constData()) != 0;
}

bool TCCDeverir::dataProfilingSpotlightRemove(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull,
                                              const QString& value)
{
  return LibCC::dataProfilingSpotlightRemove(FCCHandle, hDataProfiling, columnIndex, isNull,
                                             value.toUtf8().constData()) != 0;
}

bool TCCDeverir::dataProfilingSpotlightRemoveAll(TDeverirHandle hDataProfiling)
{
  return LibCC::dataProfilingSpotlightRemoveAll(FCCHandle, hDataProfiling) != 0;
}

bool TCCDeverir::dataProfilingSpotlightInvert(TDeverirHandle hDataProfiling)
{
  return LibCC::dataProfilingSpotlightInvert(FCCHandle, hDataProfiling) != 0;
}

int32_t TCCDeverir::obtainDataProfilingSpotlightMenuMask(TDeverirHandle hDataProfiling, int32_t columnIndex, bool isNull,
                                                         const QString& value)
{
  return LibCC::obtainDataProfilingSpotlightMenuMask(FCCHandle, hDataProfiling, columnIndex, isNull,
                                                     value.toUtf8().constData());
}
