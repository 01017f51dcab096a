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
  // The names alone set the number of rows; types and sub-information texts are read at the same
  // index, so the entry has to fill its vectors in parallel.
  const int64_t count = LibCC::strVectorCount(names.Handle());
  for (int64_t index = 0; index < count; ++index) {
    // The index runs over the vector's rows, not the list's items, so a skipped name does not
    // shift the types: names A, nil, C with types 1, 2, 3 give A with 1 and C with 3, each type
    // converted to its dataset form.
    if (const char* name = LibCC::strVectorItem(names.Handle(), index))
      list.append(
        {QString::fromUtf8(name), ChartsFieldTypeToDatasetFieldType(LibCC::intVectorItem(types.Handle(), index))});
    // The two optional arguments go together: once subInfos is given, fieldSubInfoList is used
    // without a check and must not be nil.
    if (!subInfos)
      continue;
    // This is tested apart from the name, so the two lists can differ in length. Names A, nil, C
    // with texts nil, x, y give the items A, C and the texts x, y; position 0 then holds A in one
    // list and x, the text of the second row, in the other.
    if (const char* subInfo = LibCC::strVectorItem(subInfos->Handle(), index))
      fieldSubInfoList->append(QString::fromUtf8(subInfo));
  }
  return list;
}

// Calls an entry that answers the names and types of a form service's fields for a subject (a data
// source or a chart), and reads them.
template <typename TEntry>
TStringItems ObtainTypedFields(TEntry entry, TDeverirHandle context, TDeverirHandle hService, TDeverirHandle hSubject)
{
  TCCStrVector names;
  TCCIntVector types;
  entry(context, hService, hSubject, names.Out(), types.Out());
  // The names are copied into QStrings here, while the local vectors still exist, so the returned
  // list does not depend on them.
  return TypedFieldList(names, types);
}

// The same for an entry that answers each field's sub-information text too.
template <typename TEntry>
TStringItems ObtainTypedFields(TEntry entry, TDeverirHandle context, TDeverirHandle hService, TDeverirHandle hSubject,
                               QStringList& fieldSubInfoList)
{
  TCCStrVector names;
  TCCIntVector types;
  TCCStrVector subInfos;
  entry(context, hService, hSubject, names.Out(), types.Out(), subInfos.Out());
  // TypedFieldList only appends, so the caller's earlier texts have to go first. Clearing after
  // the entry call also empties the list when no fields come back.
  fieldSubInfoList.clear();
  return TypedFieldList(names, types, &subInfos, &fieldSubInfoList);
}

} // namespace

bool TCCDeverirChartsFamily::chartsWorkspaceFormFetchDataSourceFields(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      TCMChartsFieldSortType fieldSortType,
                                                                      QList<TDeverirHandle>& fieldList)
{
  TCCPtrVector fieldListVector;
  const bool result = LibCC::chartsWorkspaceFormFetchDataSourceFields(FCCHandle, hCMFormService, hChartsDataSource,
                                                                      fieldSortType, fieldListVector.Out()) != 0;
  // The list is not cleared here, so a caller that refills the same list has to empty it first.
  // Fields are added even when the result is false, and with nil handles skipped a position in the
  // list may differ from the one in the vector.
  PourPtrVector(fieldListVector.Handle(), fieldList, TCCNilHandle::Skip);
  return result;
}

TStringItems TCCDeverirChartsFamily::chartsWorkspaceFormObtainAllFieldsFromDataSource(TDeverirHandle hCMFormService,
                                                                                      TDeverirHandle hChartsDataSource)
{
  // The helper is a free function outside the family class, so the context handle is handed to it
  // as an argument. Three arguments after the entry select the overload without sub-information
  // texts.
  return ObtainTypedFields(LibCC::chartsWorkspaceFormObtainAllFieldsFromDataSource, FCCHandle, hCMFormService,
                           hChartsDataSource);
}

TStringItems TCCDeverirChartsFamily::chartsWorkspaceFormObtainAllFieldsForChartFilters(TDeverirHandle hCMFormService,
                                                                                       TDeverirHandle hChartsChart)
{
  return ObtainTypedFields(LibCC::chartsWorkspaceFormObtainAllFieldsForChartFilters, FCCHandle, hCMFormService,
                           hChartsChart);
}

TStringItems
TCCDeverirChartsFamily::chartsWorkspaceFormObtainAllFieldsForChartHavingFilters(TDeverirHandle hCMFormService,
                                                                                TDeverirHandle hChartsChart)
{
  return ObtainTypedFields(LibCC::chartsWorkspaceFormObtainAllFieldsForChartHavingFilters, FCCHandle, hCMFormService,
                           hChartsChart);
}

TStringItems TCCDeverirChartsFamily::chartsWorkspaceFormObtainAllFieldsForChartSorts(TDeverirHandle hCMFormService,
                                                                                     TDeverirHandle hChartsChart,
                                                                                     QStringList& fieldSubInfoList)
{
  // The extra list argument selects the overload that passes a third output vector, which this
  // entry's signature needs.
  return ObtainTypedFields(LibCC::chartsWorkspaceFormObtainAllFieldsForChartSorts, FCCHandle, hCMFormService,
                           hChartsChart, fieldSubInfoList);
}

TStringItems TCCDeverirChartsFamily::chartsWorkspaceFormObtainAllAggregateFieldsForChartSorts(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsChart, QStringList& fieldSubInfoList)
{
  return ObtainTypedFields(LibCC::chartsWorkspaceFormObtainAllAggregateFieldsForChartSorts, FCCHandle, hCMFormService,
                           hChartsChart, fieldSubInfoList);
}

std::optional<QList<TCMChartsChartType>>
TCCDeverirChartsFamily::chartsWorkspaceFormObtainSupportChartTypes(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hChartsChart)
{
  TCCIntVector chartTypes;
  LibCC::chartsWorkspaceFormObtainSupportChartTypes(FCCHandle, hCMFormService, hChartsChart, chartTypes.Out());
  // The handle can be judged only after the entry has run. A zero handle means no list was given
  // at all, which differs from a list without items: that one yields an engaged optional holding
  // an empty QList.
  if (chartTypes.Handle() == 0)
    return std::nullopt;
  return IntVectorItemsAs<TCMChartsChartType>(chartTypes.Handle());
}

QList<TColor> TCCDeverirChartsFamily::chartsWorkspaceFormObtainColorSeriesValues(TDeverirHandle hCMFormService,
                                                                                 uint32_t index)
{
  TCCIntVector values;
  LibCC::chartsWorkspaceFormObtainColorSeriesValues(FCCHandle, hCMFormService, index, values.Out());
  QList<TColor> colours;
  // The loop keeps the temporary list alive until it ends. Each number is converted on its own, so
  // the colours keep the order of the series.
  for (const int32_t rgb : IntVectorItemsAs<int32_t>(values.Handle()))
    colours.append(CCColorToColor(rgb));
  return colours;
}

STChartsTimeStructure* TCCDeverirChartsFamily::chartsWorkspaceFormObtainNewSTChartsTimeStructure()
{
  // The pointer is handed on bare, with no owner object around it, so it has to go back through
  // chartsWorkspaceFormFreeSTChartsTimeStructure and not through delete.
  return LibCC::chartsWorkspaceFormObtainNewSTChartsTimeStructure(FCCHandle);
}

bool TCCDeverirChartsFamily::chartsWorkspaceFormConvertISODateTimeToSTChartsTimeStructure(
  TDeverirHandle hCMFormService, TCMChartsFieldType fieldType, const QString& isoDateTime,
  STChartsTimeStructure* timeStructure)
{
  // The TCCTextArg temporary lives until the end of the full expression, so its UTF-8 text stays
  // valid throughout the call.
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
  // The returned QString is a copy, so it stays valid after the local result has released the
  // library's text.
  return text.Text();
}

void TCCDeverirChartsFamily::chartsWorkspaceFormFreeSTChartsTimeStructure(STChartsTimeStructure* timeStructure)
{
  // The pointer is passed by value, so the caller's variable still holds the old address
  // afterwards and must not be used or freed again.
  LibCC::chartsWorkspaceFormFreeSTChartsTimeStructure(FCCHandle, timeStructure);
}
