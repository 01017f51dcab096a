// The data profiling members of the facade.
#include "engine/CCDeverirProfiling.h"

#include "engine/LibCC.h"

bool TCCDeverirProfilingFamily::startDataProfilingTableViewForm(TDeverirHandle hFormService)
{
  return LibCC::startDataProfilingTableViewForm(FCCHandle, hFormService) != 0;
}

void TCCDeverirProfilingFamily::exitDataProfilingTableViewForm(TDeverirHandle hFormService)
{
  LibCC::exitDataProfilingTableViewForm(FCCHandle, hFormService);
}

TDeverirHandle TCCDeverirProfilingFamily::obtainCSDataProfiling(TDeverirHandle hFormService)
{
  return LibCC::obtainCSDataProfiling(FCCHandle, hFormService);
}

bool TCCDeverirProfilingFamily::startDataProfilingInCharts(TDeverirHandle hFormService,
                                                           TDeverirHandle hChartsDataSource)
{
  return LibCC::startDataProfilingInCharts(FCCHandle, hFormService, hChartsDataSource) != 0;
}

void TCCDeverirProfilingFamily::exitDataProfilingInCharts(TDeverirHandle hFormService, TDeverirHandle hChartsDataSource)
{
  LibCC::exitDataProfilingInCharts(FCCHandle, hFormService, hChartsDataSource);
}

TDeverirHandle TCCDeverirProfilingFamily::obtainCSDataProfilingInCharts(TDeverirHandle hFormService,
                                                                        TDeverirHandle hChartsDataSource)
{
  return LibCC::obtainCSDataProfilingInCharts(FCCHandle, hFormService, hChartsDataSource);
}

TCMDataProfilingState TCCDeverirProfilingFamily::obtainDataProfilingState(TDeverirHandle hDataProfiling,
                                                                          int32_t dataIndex)
{
  return TCMDataProfilingState(LibCC::obtainDataProfilingState(FCCHandle, hDataProfiling, dataIndex));
}

TDeverirHandle TCCDeverirProfilingFamily::obtainQDPContext(TDeverirHandle hDataProfiling)
{
  return LibCC::obtainQDPContext(FCCHandle, hDataProfiling);
}

void TCCDeverirProfilingFamily::setQDPContextTimerControl(TDeverirHandle hDataProfiling, TDeverirHandle vfTimerControl)
{
  LibCC::setQDPContextTimerControl(FCCHandle, hDataProfiling, vfTimerControl);
}

TDeverirHandle TCCDeverirProfilingFamily::obtainDataQualityDiagram(TDeverirHandle hDataProfiling, int32_t dataIndex)
{
  return LibCC::obtainDataQualityDiagram(FCCHandle, hDataProfiling, dataIndex);
}

TDeverirHandle TCCDeverirProfilingFamily::obtainDataStatisticsDiagram(TDeverirHandle hDataProfiling)
{
  return LibCC::obtainDataStatisticsDiagram(FCCHandle, hDataProfiling);
}

double TCCDeverirProfilingFamily::obtainProposedWidthOfDataDistributionDiagram(TDeverirHandle hDataProfiling)
{
  return LibCC::obtainProposedWidthOfDataDistributionDiagram(FCCHandle, hDataProfiling);
}

void TCCDeverirProfilingFamily::showDataProfilingDataStatistics(TDeverirHandle hDataProfiling, int64_t columnIndex)
{
  LibCC::showDataProfilingDataStatistics(FCCHandle, hDataProfiling, columnIndex);
}

bool TCCDeverirProfilingFamily::obtainColumnQualityAndDistributionDiagramIsCompact(TDeverirHandle hDataProfiling)
{
  return LibCC::obtainColumnQualityAndDistributionDiagramIsCompact(FCCHandle, hDataProfiling) != 0;
}

void TCCDeverirProfilingFamily::updateColumnQualityAndDistributionDiagramLayout(TDeverirHandle hDataProfiling,
                                                                                bool isCompact)
{
  LibCC::updateColumnQualityAndDistributionDiagramLayout(FCCHandle, hDataProfiling, isCompact ? 1 : 0);
}

bool TCCDeverirProfilingFamily::dataProfilingSpotlightThisValue(TDeverirHandle hDataProfiling, int32_t columnIndex,
                                                                bool isNull, const QString& value)
{
  return LibCC::dataProfilingSpotlightThisValue(FCCHandle, hDataProfiling, columnIndex, isNull,
                                                value.toUtf8().constData()) != 0;
}

bool TCCDeverirProfilingFamily::dataProfilingSpotlightAdd(TDeverirHandle hDataProfiling, int32_t columnIndex,
                                                          bool isNull, const QString& value)
{
  return LibCC::dataProfilingSpotlightAdd(FCCHandle, hDataProfiling, columnIndex, isNull,
                                          value.toUtf8().constData()) != 0;
}

bool TCCDeverirProfilingFamily::dataProfilingSpotlightRemove(TDeverirHandle hDataProfiling, int32_t columnIndex,
                                                             bool isNull, const QString& value)
{
  return LibCC::dataProfilingSpotlightRemove(FCCHandle, hDataProfiling, columnIndex, isNull,
                                             value.toUtf8().constData()) != 0;
}

bool TCCDeverirProfilingFamily::dataProfilingSpotlightRemoveAll(TDeverirHandle hDataProfiling)
{
  return LibCC::dataProfilingSpotlightRemoveAll(FCCHandle, hDataProfiling) != 0;
}

bool TCCDeverirProfilingFamily::dataProfilingSpotlightInvert(TDeverirHandle hDataProfiling)
{
  return LibCC::dataProfilingSpotlightInvert(FCCHandle, hDataProfiling) != 0;
}

int32_t TCCDeverirProfilingFamily::obtainDataProfilingSpotlightMenuMask(TDeverirHandle hDataProfiling,
                                                                        int32_t columnIndex, bool isNull,
                                                                        const QString& value)
{
  return LibCC::obtainDataProfilingSpotlightMenuMask(FCCHandle, hDataProfiling, columnIndex, isNull,
                                                     value.toUtf8().constData());
}
