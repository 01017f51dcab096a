// The charts workspace members of the facade: charts, their field lists, colour series, filter
// values and time structures.
#include "engine/CCDeverirCharts.h"

#include "engine/LibCC.h"
#include "engine/CCDeverirChartsLists.h"

namespace {

// Field names with their types, read row by row with the count of the names. A nil name leaves
// its row out of the list but not its sub-information text; nil sub-information texts are left
// out.
TStringItems TypedFieldList(const TCCStrVector& names, const TCCIntVector& types,
                            const TCCStrVector* subInfos = nullptr, QStringList* fieldSubInfoList = nullptr)
{
  TStringItems list;
  const int64_t count = LibCC::strVectorCount(names.Handle());
  for (int64_t index = 0; index < count; ++index) {
    if (const char* name = LibCC::strVectorItem(names.Handle(), index))
      list.append(
        {QString::fromUtf8(name), ChartsFieldTypeToDatasetFieldType(LibCC::intVectorItem(types.Handle(), index))});
    if (!subInfos)
      continue;
    if (const char* subInfo = LibCC::strVectorItem(subInfos->Handle(), index))
      fieldSubInfoList->append(QString::fromUtf8(subInfo));
  }
  return list;
}

TStringItems TypedFieldList(const TCCStrVector& names, const TCCIntVector& types, const TCCStrVector& subInfos,
                            QStringList& fieldSubInfoList)
{
  fieldSubInfoList.clear();
  return TypedFieldList(names, types, &subInfos, &fieldSubInfoList);
}

} // namespace

bool TCCDeverirChartsFamily::chartsWorkspaceFormOpenChartDesign(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsChart)
{
  return LibCC::chartsWorkspaceFormOpenChartDesign(FCCHandle, hCMFormService, hChartsChart) != 0;
}

int32_t TCCDeverirChartsFamily::chartsWorkspaceFormObtainNumberOfCharts(TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceFormObtainNumberOfCharts(FCCHandle, hCMFormService);
}

bool TCCDeverirChartsFamily::chartsWorkspaceFormAddChart(TDeverirHandle hCMFormService, const QString& name,
                                                         TDeverirHandle hChartsDataSource, TDeverirHandle& hChartsChart,
                                                         TDeverirHandle& hDiagram)
{
  return LibCC::chartsWorkspaceFormAddChart(FCCHandle, hCMFormService, TCCTextArg(name), hChartsDataSource,
                                            &hChartsChart, &hDiagram) != 0;
}

bool TCCDeverirChartsFamily::chartsWorkspaceFormDuplicateChart(TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsChart, bool openAfterDuplicated)
{
  return LibCC::chartsWorkspaceFormDuplicateChart(FCCHandle, hCMFormService, hChartsChart, openAfterDuplicated) != 0;
}

TDeverirHandle TCCDeverirChartsFamily::chartsWorkspaceFormObtainChart(TDeverirHandle hCMFormService, int32_t index)
{
  return LibCC::chartsWorkspaceFormObtainChart(FCCHandle, hCMFormService, index);
}

QString TCCDeverirChartsFamily::chartsWorkspaceFormObtainChartName(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsChart)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainChartName(FCCHandle, hCMFormService, hChartsChart, text.Out());
  return text.Text();
}

QString TCCDeverirChartsFamily::chartsWorkspaceFormObtainNewChartName(TDeverirHandle hCMFormService)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainNewChartName(FCCHandle, hCMFormService, text.Out());
  return text.Text();
}

bool TCCDeverirChartsFamily::chartsWorkspaceFormSetChartName(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart,
                                                             const QString& name)
{
  return LibCC::chartsWorkspaceFormSetChartName(FCCHandle, hCMFormService, hChartsChart, TCCTextArg(name)) != 0;
}

TDeverirHandle TCCDeverirChartsFamily::chartsWorkspaceFormObtainChartDataSource(TDeverirHandle hCMFormService,
                                                                                TDeverirHandle hChartsChart)
{
  return LibCC::chartsWorkspaceFormObtainChartDataSource(FCCHandle, hCMFormService, hChartsChart);
}

void TCCDeverirChartsFamily::chartsWorkspaceFormSetChartDataSource(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsChart,
                                                                   TDeverirHandle hChartsDataSource)
{
  LibCC::chartsWorkspaceFormSetChartDataSource(FCCHandle, hCMFormService, hChartsChart, hChartsDataSource);
}

void TCCDeverirChartsFamily::chartsWorkspaceFormSetChartsDataSource(TDeverirHandle hCMFormService,
                                                                    const QList<TDeverirHandle>& hChartsCharts,
                                                                    TDeverirHandle hChartsDataSource)
{
  const TCCPtrVector hChartsChartsVector = TCCPtrVector::Of(hChartsCharts);
  LibCC::chartsWorkspaceFormSetChartsDataSource(FCCHandle, hCMFormService, hChartsChartsVector.Handle(),
                                                hChartsDataSource);
}

bool TCCDeverirChartsFamily::chartsWorkspaceFormFetchDataSourceFields(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      TCMChartsFieldSortType fieldSortType,
                                                                      QList<TDeverirHandle>& fieldList)
{
  TCCPtrVector fieldListVector;
  const bool result = LibCC::chartsWorkspaceFormFetchDataSourceFields(FCCHandle, hCMFormService, hChartsDataSource,
                                                                      fieldSortType, fieldListVector.Out()) != 0;
  PourPtrVector(fieldListVector.Handle(), fieldList, TCCNilHandle::Skip);
  return result;
}

void TCCDeverirChartsFamily::chartsWorkspaceFormRefreshDataSourcePropertyControl(TDeverirHandle hCMFormService,
                                                                                 TDeverirHandle hChartsDataSource)
{
  LibCC::chartsWorkspaceFormRefreshDataSourcePropertyControl(FCCHandle, hCMFormService, hChartsDataSource);
}

TStringItems TCCDeverirChartsFamily::chartsWorkspaceFormObtainAllFieldsFromDataSource(TDeverirHandle hCMFormService,
                                                                                      TDeverirHandle hChartsDataSource)
{
  TCCStrVector names;
  TCCIntVector types;
  LibCC::chartsWorkspaceFormObtainAllFieldsFromDataSource(FCCHandle, hCMFormService, hChartsDataSource, names.Out(),
                                                          types.Out());
  return TypedFieldList(names, types);
}

TStringItems TCCDeverirChartsFamily::chartsWorkspaceFormObtainAllFieldsForChartFilters(TDeverirHandle hCMFormService,
                                                                                       TDeverirHandle hChartsChart)
{
  TCCStrVector names;
  TCCIntVector types;
  LibCC::chartsWorkspaceFormObtainAllFieldsForChartFilters(FCCHandle, hCMFormService, hChartsChart, names.Out(),
                                                           types.Out());
  return TypedFieldList(names, types);
}

TStringItems
TCCDeverirChartsFamily::chartsWorkspaceFormObtainAllFieldsForChartHavingFilters(TDeverirHandle hCMFormService,
                                                                                TDeverirHandle hChartsChart)
{
  TCCStrVector names;
  TCCIntVector types;
  LibCC::chartsWorkspaceFormObtainAllFieldsForChartHavingFilters(FCCHandle, hCMFormService, hChartsChart, names.Out(),
                                                                 types.Out());
  return TypedFieldList(names, types);
}

TStringItems TCCDeverirChartsFamily::chartsWorkspaceFormObtainAllFieldsForChartSorts(TDeverirHandle hCMFormService,
                                                                                     TDeverirHandle hChartsChart,
                                                                                     QStringList& fieldSubInfoList)
{
  TCCStrVector names;
  TCCIntVector types;
  TCCStrVector subInfos;
  LibCC::chartsWorkspaceFormObtainAllFieldsForChartSorts(FCCHandle, hCMFormService, hChartsChart, names.Out(),
                                                         types.Out(), subInfos.Out());
  return TypedFieldList(names, types, subInfos, fieldSubInfoList);
}

TStringItems TCCDeverirChartsFamily::chartsWorkspaceFormObtainAllAggregateFieldsForChartSorts(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, QStringList& fieldSubInfoList)
{
  TCCStrVector names;
  TCCIntVector types;
  TCCStrVector subInfos;
  LibCC::chartsWorkspaceFormObtainAllAggregateFieldsForChartSorts(FCCHandle, hCMFormService, hChartsChart, names.Out(),
                                                                  types.Out(), subInfos.Out());
  return TypedFieldList(names, types, subInfos, fieldSubInfoList);
}

QString TCCDeverirChartsFamily::chartsWorkspaceFormObtainFilterHint(TDeverirHandle hCMFormService,
                                                                    TDeverirHandle hChartsObject, const QString& str,
                                                                    bool obtainHintInValueList)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainFilterHint(FCCHandle, hCMFormService, hChartsObject, TCCTextArg(str),
                                             obtainHintInValueList, text.Out());
  return text.Text();
}

void TCCDeverirChartsFamily::chartsWorkspaceFormUpdateChartType(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsChart,
                                                                TCMChartsChartType chartType)
{
  LibCC::chartsWorkspaceFormUpdateChartType(FCCHandle, hCMFormService, hChartsChart, chartType);
}

std::optional<QList<TCMChartsChartType>>
TCCDeverirChartsFamily::chartsWorkspaceFormObtainSupportChartTypes(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsChart)
{
  TCCIntVector chartTypes;
  LibCC::chartsWorkspaceFormObtainSupportChartTypes(FCCHandle, hCMFormService, hChartsChart, chartTypes.Out());
  if (chartTypes.Handle() == 0)
    return std::nullopt;
  return IntVectorItemsAs<TCMChartsChartType>(chartTypes.Handle());
}

void TCCDeverirChartsFamily::chartsWorkspaceFormRefreshChartPropertyControl(TDeverirHandle hCMFormService,
                                                                            TDeverirHandle hChartsChart)
{
  LibCC::chartsWorkspaceFormRefreshChartPropertyControl(FCCHandle, hCMFormService, hChartsChart);
}

uint32_t
TCCDeverirChartsFamily::chartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateCount(TDeverirHandle hCMFormService,
                                                                                          TDeverirHandle hChartsChart)
{
  return LibCC::chartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateCount(FCCHandle, hCMFormService,
                                                                                  hChartsChart);
}

TCMChartsColorSeriesTemplate TCCDeverirChartsFamily::chartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateEnum(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, uint32_t index)
{
  return static_cast<TCMChartsColorSeriesTemplate>(
    LibCC::chartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateEnum(FCCHandle, hCMFormService, hChartsChart,
                                                                            index));
}

void TCCDeverirChartsFamily::chartsWorkspaceFormApplyChartsPropertiesColorSeriesTemplate(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, TCMChartsColorSeriesTemplate tmplateEnum)
{
  LibCC::chartsWorkspaceFormApplyChartsPropertiesColorSeriesTemplate(FCCHandle, hCMFormService, hChartsChart,
                                                                     tmplateEnum);
}

void TCCDeverirChartsFamily::chartsWorkspaceFormResetChartsPropertiesColorSeriesValues(TDeverirHandle hCMFormService,
                                                                                       TDeverirHandle hChartsChart)
{
  LibCC::chartsWorkspaceFormResetChartsPropertiesColorSeriesValues(FCCHandle, hCMFormService, hChartsChart);
}

uint32_t TCCDeverirChartsFamily::chartsWorkspaceFormObtainColorSeriesTemplateCount(TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceFormObtainColorSeriesTemplateCount(FCCHandle, hCMFormService);
}

QList<TColor> TCCDeverirChartsFamily::chartsWorkspaceFormObtainColorSeriesValues(TDeverirHandle hCMFormService,
                                                                                 uint32_t index)
{
  TCCIntVector values;
  LibCC::chartsWorkspaceFormObtainColorSeriesValues(FCCHandle, hCMFormService, index, values.Out());
  QList<TColor> colours;
  for (const int32_t rgb : IntVectorItemsAs<int32_t>(values.Handle()))
    colours.append(CCColorToColor(rgb));
  return colours;
}

void TCCDeverirChartsFamily::chartsWorkspaceFormChartSaveFilters(TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsChart)
{
  LibCC::chartsWorkspaceFormChartSaveFilters(FCCHandle, hCMFormService, hChartsChart);
}

void TCCDeverirChartsFamily::chartsWorkspaceFormChartSaveHavingFilters(TDeverirHandle hCMFormService,
                                                                       TDeverirHandle hChartsChart)
{
  LibCC::chartsWorkspaceFormChartSaveHavingFilters(FCCHandle, hCMFormService, hChartsChart);
}

void TCCDeverirChartsFamily::chartsWorkspaceFormChartSaveSorts(TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsChart)
{
  LibCC::chartsWorkspaceFormChartSaveSorts(FCCHandle, hCMFormService, hChartsChart);
}

bool TCCDeverirChartsFamily::chartsWorkspaceFormDeleteChartCheckInUse(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsChart)
{
  return LibCC::chartsWorkspaceFormDeleteChartCheckInUse(FCCHandle, hCMFormService, hChartsChart) != 0;
}

bool TCCDeverirChartsFamily::chartsWorkspaceFormDeleteChartDataSourceInUse(TDeverirHandle hCMFormService,
                                                                           TDeverirHandle hChartsChart,
                                                                           TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormDeleteChartDataSourceInUse(FCCHandle, hCMFormService, hChartsChart,
                                                              hChartsDataSource) != 0;
}

bool TCCDeverirChartsFamily::chartsWorkspaceFormValidateChart(TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsChart, bool forceSilence)
{
  return LibCC::chartsWorkspaceFormValidateChart(FCCHandle, hCMFormService, hChartsChart, forceSilence) != 0;
}

QString TCCDeverirChartsFamily::chartsWorkspaceFormConvertToRawData(TDeverirHandle hCMFormService,
                                                                    TDeverirHandle hChartsChart,
                                                                    const QString& fieldFullDisplayName,
                                                                    const QString& displayData)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormConvertToRawData(FCCHandle, hCMFormService, hChartsChart, TCCTextArg(fieldFullDisplayName),
                                             TCCTextArg(displayData), text.Out());
  return text.Text();
}

QString TCCDeverirChartsFamily::chartsWorkspaceFormConvertToDisplayData(TDeverirHandle hCMFormService,
                                                                        TDeverirHandle hChartsChart,
                                                                        const QString& fieldFullDisplayName,
                                                                        const QString& rawData)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormConvertToDisplayData(FCCHandle, hCMFormService, hChartsChart,
                                                 TCCTextArg(fieldFullDisplayName), TCCTextArg(rawData), text.Out());
  return text.Text();
}

bool TCCDeverirChartsFamily::chartsWorkspaceFormIsValidDisplayData(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsChart,
                                                                   const QString& fieldFullDisplayName,
                                                                   const QString& displayData, bool isList)
{
  return LibCC::chartsWorkspaceFormIsValidDisplayData(FCCHandle, hCMFormService, hChartsChart,
                                                      TCCTextArg(fieldFullDisplayName), TCCTextArg(displayData),
                                                      isList) != 0;
}

STChartsTimeStructure* TCCDeverirChartsFamily::chartsWorkspaceFormObtainNewSTChartsTimeStructure()
{
  return LibCC::chartsWorkspaceFormObtainNewSTChartsTimeStructure(FCCHandle);
}

bool TCCDeverirChartsFamily::chartsWorkspaceFormConvertISODateTimeToSTChartsTimeStructure(
  TDeverirHandle hCMFormService, TCMChartsFieldType fieldType, const QString& isoDateTime,
  STChartsTimeStructure* timeStructure)
{
  return LibCC::chartsWorkspaceFormConvertISODateTimeToSTChartsTimeStructure(
           FCCHandle, hCMFormService, fieldType, TCCTextArg(isoDateTime), timeStructure) != 0;
}

QString TCCDeverirChartsFamily::chartsWorkspaceFormConvertISODateTimeFromSTChartsTimeStructure(
  TDeverirHandle hCMFormService, TCMChartsFieldType fieldType, TCMChartsAggregateType aggregateType,
  STChartsTimeStructure* timeStructure)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormConvertISODateTimeFromSTChartsTimeStructure(FCCHandle, hCMFormService, fieldType,
                                                                        aggregateType, timeStructure, text.Out());
  return text.Text();
}

void TCCDeverirChartsFamily::chartsWorkspaceFormFreeSTChartsTimeStructure(STChartsTimeStructure* timeStructure)
{
  LibCC::chartsWorkspaceFormFreeSTChartsTimeStructure(FCCHandle, timeStructure);
}
