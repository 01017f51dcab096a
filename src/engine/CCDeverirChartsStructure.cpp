// The charts workspace members of the facade inside one data source: data-structure settings,
// join tree, custom fields, field lists and preview.
#include "engine/CCDeverirChartsStructure.h"

#include "engine/LibCC.h"

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormPrepareDataStructureSettingWithObject(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hBase, TDeverirHandle& hSetting)
{
  return LibCC::chartsWorkspaceFormPrepareDataStructureSettingWithObject(FCCHandle, hCMFormService, hChartsDataSource,
                                                                         hBase, &hSetting) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormPrepareDataStructureSettingWithJoinTreeNode(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hNode, TDeverirHandle& hSetting)
{
  return LibCC::chartsWorkspaceFormPrepareDataStructureSettingWithJoinTreeNode(
           FCCHandle, hCMFormService, hChartsDataSource, hNode, &hSetting) != 0;
}

QStringList TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainDataStructureSettingTableOriginalFieldValues(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hSetting, const QString& fieldName)
{
  TCCStrVector values;
  LibCC::chartsWorkspaceFormObtainDataStructureSettingTableOriginalFieldValues(
    FCCHandle, hCMFormService, hChartsDataSource, hSetting, TCCTextArg(fieldName), values.Out());
  QStringList list;
  PourStrVector(values.Handle(), list, TCCNilText::Skip);
  return list;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormAddFieldToDataStructureSetting(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hSetting, const QString& fieldName)
{
  return LibCC::chartsWorkspaceFormAddFieldToDataStructureSetting(FCCHandle, hCMFormService, hChartsDataSource,
                                                                  hSetting, TCCTextArg(fieldName)) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormRemoveFieldInDataStructureSetting(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hSetting, const QString& fieldName)
{
  return LibCC::chartsWorkspaceFormRemoveFieldInDataStructureSetting(FCCHandle, hCMFormService, hChartsDataSource,
                                                                     hSetting, TCCTextArg(fieldName)) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormUpdateDataStructureSetting(TDeverirHandle hCMFormService,
                                                                                    TDeverirHandle hChartsDataSource,
                                                                                    TDeverirHandle hSetting)
{
  return LibCC::chartsWorkspaceFormUpdateDataStructureSetting(FCCHandle, hCMFormService, hChartsDataSource, hSetting) !=
         0;
}

void TCCDeverirChartsStructureFamily::chartsWorkspaceFormDismissDataStructureSetting(TDeverirHandle hCMFormService,
                                                                                     TDeverirHandle hChartsDataSource,
                                                                                     TDeverirHandle hSetting)
{
  LibCC::chartsWorkspaceFormDismissDataStructureSetting(FCCHandle, hCMFormService, hChartsDataSource, hSetting);
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormAddJoinTreeNode(TDeverirHandle hCMFormService,
                                                                         TDeverirHandle hChartsDataSource,
                                                                         TDeverirHandle hBase, TDeverirHandle hSetting)
{
  return LibCC::chartsWorkspaceFormAddJoinTreeNode(FCCHandle, hCMFormService, hChartsDataSource, hBase, hSetting) != 0;
}

QString TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainAvailableJoinTreeNodeDisplayName(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TCMChartsDataSourceJoinTreeNodeType nodeType)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainAvailableJoinTreeNodeDisplayName(FCCHandle, hCMFormService, hChartsDataSource,
                                                                   nodeType, text.Out());
  return text.Text();
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormIsJoinTreeNodeNameAvailable(TDeverirHandle hCMFormService,
                                                                                     TDeverirHandle hChartsDataSource,
                                                                                     const QString& displayName)
{
  return LibCC::chartsWorkspaceFormIsJoinTreeNodeNameAvailable(FCCHandle, hCMFormService, hChartsDataSource,
                                                               TCCTextArg(displayName)) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormAddJoinTreeQueryNode(TDeverirHandle hCMFormService,
                                                                              TDeverirHandle hChartsDataSource,
                                                                              TDeverirHandle hHolder,
                                                                              const QString& displayName,
                                                                              const QString& sql)
{
  return LibCC::chartsWorkspaceFormAddJoinTreeQueryNode(FCCHandle, hCMFormService, hChartsDataSource, hHolder,
                                                        TCCTextArg(displayName), TCCTextArg(sql)) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormPrepareNewJoinTreeAggregationPipeline(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hSrcHolder, TDeverirHandle& hFile)
{
  return LibCC::chartsWorkspaceFormPrepareNewJoinTreeAggregationPipeline(FCCHandle, hCMFormService, hChartsDataSource,
                                                                         hSrcHolder, &hFile) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormPrepareJoinTreeAggregationPipelineWithNode(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hSrcNode, TDeverirHandle& hFile)
{
  return LibCC::chartsWorkspaceFormPrepareJoinTreeAggregationPipelineWithNode(FCCHandle, hCMFormService,
                                                                              hChartsDataSource, hSrcNode, &hFile) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormAddJoinTreeAggregationPipelineNode(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hForm, TDeverirHandle hFile,
  const QString& displayName)
{
  return LibCC::chartsWorkspaceFormAddJoinTreeAggregationPipelineNode(FCCHandle, hCMFormService, hChartsDataSource,
                                                                      hForm, hFile, TCCTextArg(displayName)) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormUpdateJoinTreeAggregationPipelineNode(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hSrcNode, TDeverirHandle hForm,
  TDeverirHandle hFile)
{
  return LibCC::chartsWorkspaceFormUpdateJoinTreeAggregationPipelineNode(FCCHandle, hCMFormService, hChartsDataSource,
                                                                         hSrcNode, hForm, hFile) != 0;
}

QString TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainFormattedAggregationPipelineScript(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, const QString& script)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainFormattedAggregationPipelineScript(FCCHandle, hCMFormService, hChartsDataSource,
                                                                     TCCTextArg(script), text.Out());
  return text.Text();
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormRemoveJoinTreeNode(TDeverirHandle hCMFormService,
                                                                            TDeverirHandle hChartsDataSource,
                                                                            TDeverirHandle hNode)
{
  return LibCC::chartsWorkspaceFormRemoveJoinTreeNode(FCCHandle, hCMFormService, hChartsDataSource, hNode) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormUpdateJoinTreeNodeWithDataStructureSetting(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hNode, TDeverirHandle hSetting)
{
  return LibCC::chartsWorkspaceFormUpdateJoinTreeNodeWithDataStructureSetting(FCCHandle, hCMFormService,
                                                                              hChartsDataSource, hNode, hSetting) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormUpdateJoinTreeNodeDisplayName(TDeverirHandle hCMFormService,
                                                                                       TDeverirHandle hChartsDataSource,
                                                                                       TDeverirHandle hNode,
                                                                                       const QString& newDisplayName)
{
  return LibCC::chartsWorkspaceFormUpdateJoinTreeNodeDisplayName(FCCHandle, hCMFormService, hChartsDataSource, hNode,
                                                                 TCCTextArg(newDisplayName)) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainJoinTreeNodeInfo(TDeverirHandle hCMFormService,
                                                                                TDeverirHandle hChartsDataSource,
                                                                                TDeverirHandle hNode,
                                                                                TDeverirHandle& hHolder,
                                                                                QString& displayName, QString& sql)
{
  TCCTextResult displayNameText;
  TCCTextResult sqlText;
  const bool result =
    LibCC::chartsWorkspaceFormObtainJoinTreeNodeInfo(FCCHandle, hCMFormService, hChartsDataSource, hNode, &hHolder,
                                                     displayNameText.Out(), sqlText.Out()) != 0;
  displayName = displayNameText.Text();
  sql = sqlText.Text();
  return result;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormUpdateJoinTreeQueryNode(TDeverirHandle hCMFormService,
                                                                                 TDeverirHandle hChartsDataSource,
                                                                                 TDeverirHandle hNode,
                                                                                 const QString& newDisplayName,
                                                                                 const QString& newSQL)
{
  return LibCC::chartsWorkspaceFormUpdateJoinTreeQueryNode(FCCHandle, hCMFormService, hChartsDataSource, hNode,
                                                           TCCTextArg(newDisplayName), TCCTextArg(newSQL)) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormAddJoinTreeNodeJoin(TDeverirHandle hCMFormService,
                                                                             TDeverirHandle hChartsDataSource,
                                                                             TDeverirHandle hSourceNode,
                                                                             TDeverirHandle hTargetNode)
{
  return LibCC::chartsWorkspaceFormAddJoinTreeNodeJoin(FCCHandle, hCMFormService, hChartsDataSource, hSourceNode,
                                                       hTargetNode) != 0;
}

TDeverirHandle TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainNewJoin()
{
  return LibCC::chartsWorkspaceFormObtainNewJoin(FCCHandle);
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormUpdateJoinTreeNodeJoin(TDeverirHandle hCMFormService,
                                                                                TDeverirHandle hChartsDataSource,
                                                                                TDeverirHandle hOldJoin,
                                                                                TDeverirHandle hNewJoin)
{
  return LibCC::chartsWorkspaceFormUpdateJoinTreeNodeJoin(FCCHandle, hCMFormService, hChartsDataSource, hOldJoin,
                                                          hNewJoin) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormRemoveJoinTreeNodeJoin(TDeverirHandle hCMFormService,
                                                                                TDeverirHandle hChartsDataSource,
                                                                                TDeverirHandle hJoin)
{
  return LibCC::chartsWorkspaceFormRemoveJoinTreeNodeJoin(FCCHandle, hCMFormService, hChartsDataSource, hJoin) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormClearJoinTree(TDeverirHandle hCMFormService,
                                                                       TDeverirHandle hChartsChart)
{
  return LibCC::chartsWorkspaceFormClearJoinTree(FCCHandle, hCMFormService, hChartsChart) != 0;
}

uint32_t TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainJoinTreeNodeCount(TDeverirHandle hCMFormService,
                                                                                     TDeverirHandle hChartsChart)
{
  return LibCC::chartsWorkspaceFormObtainJoinTreeNodeCount(FCCHandle, hCMFormService, hChartsChart);
}

TDeverirHandle TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainChartsChartField(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, const QString& fieldFullDisplayName)
{
  return LibCC::chartsWorkspaceFormObtainChartsChartField(FCCHandle, hCMFormService, hChartsDataSource,
                                                          TCCTextArg(fieldFullDisplayName));
}

TDeverirHandle TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainCustomField(TDeverirHandle hCMFormService,
                                                                                     TDeverirHandle hChartsDataSource,
                                                                                     const QString& fieldUUID)
{
  return LibCC::chartsWorkspaceFormObtainCustomField(FCCHandle, hCMFormService, hChartsDataSource,
                                                     TCCTextArg(fieldUUID));
}

TDeverirHandle TCCDeverirChartsStructureFamily::chartsWorkspaceFormAddCustomConcatField(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, const QString& appendingFieldUUID,
  const QStringList& dependingFieldUUIDs)
{
  const TCCStrVector dependingFieldUUIDsVector = TCCStrVector::Of(dependingFieldUUIDs);
  return LibCC::chartsWorkspaceFormAddCustomConcatField(
    FCCHandle, hCMFormService, hChartsDataSource, TCCTextArg(appendingFieldUUID), dependingFieldUUIDsVector.Handle());
}

TDeverirHandle TCCDeverirChartsStructureFamily::chartsWorkspaceFormAddCustomMappedField(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, const QString& appendingFieldUUID)
{
  return LibCC::chartsWorkspaceFormAddCustomMappedField(FCCHandle, hCMFormService, hChartsDataSource,
                                                        TCCTextArg(appendingFieldUUID));
}

TDeverirHandle TCCDeverirChartsStructureFamily::chartsWorkspaceFormAddCustomChangeTypeField(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, const QString& appendingFieldUUID)
{
  return LibCC::chartsWorkspaceFormAddCustomChangeTypeField(FCCHandle, hCMFormService, hChartsDataSource,
                                                            TCCTextArg(appendingFieldUUID));
}

TDeverirHandle TCCDeverirChartsStructureFamily::chartsWorkspaceFormAddCustomSortedField(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, const QString& appendingFieldUUID)
{
  return LibCC::chartsWorkspaceFormAddCustomSortedField(FCCHandle, hCMFormService, hChartsDataSource,
                                                        TCCTextArg(appendingFieldUUID));
}

TDeverirHandle TCCDeverirChartsStructureFamily::chartsWorkspaceFormAddCustomCalculatedField(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, const QString& appendingFieldFullDisplayName,
  const QStringList& dependingFields)
{
  const TCCStrVector dependingFieldsVector = TCCStrVector::Of(dependingFields);
  return LibCC::chartsWorkspaceFormAddCustomCalculatedField(FCCHandle, hCMFormService, hChartsDataSource,
                                                            TCCTextArg(appendingFieldFullDisplayName),
                                                            dependingFieldsVector.Handle());
}

TDeverirHandle TCCDeverirChartsStructureFamily::chartsWorkspaceFormEditCustomField(TDeverirHandle hCMFormService,
                                                                                   TDeverirHandle hChartsDataSource,
                                                                                   TDeverirHandle customField)
{
  return LibCC::chartsWorkspaceFormEditCustomField(FCCHandle, hCMFormService, hChartsDataSource, customField);
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormUpdateCustomField(TDeverirHandle hCMFormService,
                                                                           TDeverirHandle hChartsDataSource,
                                                                           TDeverirHandle customField)
{
  return LibCC::chartsWorkspaceFormUpdateCustomField(FCCHandle, hCMFormService, hChartsDataSource, customField) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormCancelUpdateCustomField(TDeverirHandle hCMFormService,
                                                                                 TDeverirHandle hChartsDataSource,
                                                                                 TDeverirHandle customField)
{
  return LibCC::chartsWorkspaceFormCancelUpdateCustomField(FCCHandle, hCMFormService, hChartsDataSource, customField) !=
         0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormRemoveCustomField(TDeverirHandle hCMFormService,
                                                                           TDeverirHandle hChartsDataSource,
                                                                           TDeverirHandle customField)
{
  return LibCC::chartsWorkspaceFormRemoveCustomField(FCCHandle, hCMFormService, hChartsDataSource, customField) != 0;
}

void TCCDeverirChartsStructureFamily::chartsWorkspaceFormVerifyCustomField(TDeverirHandle hCMFormService,
                                                                           TDeverirHandle hChartsDataSource,
                                                                           TDeverirHandle customField)
{
  LibCC::chartsWorkspaceFormVerifyCustomField(FCCHandle, hCMFormService, hChartsDataSource, customField);
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainCustomFieldErrorAtRow(TDeverirHandle dataset,
                                                                                     const QString& fieldUUID,
                                                                                     int64_t rowIndex,
                                                                                     QString& errorMsg)
{
  TCCTextResult errorMsgText;
  const bool result = LibCC::chartsWorkspaceFormObtainCustomFieldErrorAtRow(FCCHandle, dataset, TCCTextArg(fieldUUID),
                                                                            rowIndex, errorMsgText.Out()) != 0;
  errorMsg = errorMsgText.Text();
  return result;
}

QStringList TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainCustomFieldAvailableValues(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle customField)
{
  TCCStrVector values;
  LibCC::chartsWorkspaceFormObtainCustomFieldAvailableValues(FCCHandle, hCMFormService, hChartsDataSource, customField,
                                                             values.Out());
  QStringList list;
  PourStrVector(values.Handle(), list, TCCNilText::Skip);
  return list;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainAllDataSourceFields(TDeverirHandle hCMFormService,
                                                                                   TDeverirHandle hChartsDataSource,
                                                                                   TDeverirHandle currentCustomField,
                                                                                   TCMChartsFieldSortType fieldSortType,
                                                                                   QList<TDeverirHandle>& fieldList)
{
  TCCPtrVector fieldListVector;
  const bool result =
    LibCC::chartsWorkspaceFormObtainAllDataSourceFields(FCCHandle, hCMFormService, hChartsDataSource,
                                                        currentCustomField, fieldSortType, fieldListVector.Out()) != 0;
  PourPtrVector(fieldListVector.Handle(), fieldList, TCCNilHandle::Skip);
  return result;
}

QString TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainChartFieldFullDisplayName(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle field)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainChartFieldFullDisplayName(FCCHandle, hCMFormService, hChartsDataSource, field,
                                                            text.Out());
  return text.Text();
}

QString TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainChartFieldIdentifier(TDeverirHandle hCMFormService,
                                                                                       TDeverirHandle hChartsDataSource,
                                                                                       TDeverirHandle field)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainChartFieldIdentifier(FCCHandle, hCMFormService, hChartsDataSource, field, text.Out());
  return text.Text();
}

void TCCDeverirChartsStructureFamily::chartsWorkspaceFormUpdatedFieldSortType(TDeverirHandle hCMFormService)
{
  LibCC::chartsWorkspaceFormUpdatedFieldSortType(FCCHandle, hCMFormService);
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormUpdateCustomCalculatedFieldFunctionStarState(
  TDeverirHandle hCMFormService, const QString& functionFullName, bool star)
{
  return LibCC::chartsWorkspaceFormUpdateCustomCalculatedFieldFunctionStarState(
           FCCHandle, hCMFormService, TCCTextArg(functionFullName), star) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormUnstarAllCustomCalculatedFieldFunctions(
  TDeverirHandle hCMFormService)
{
  return LibCC::chartsWorkspaceFormUnstarAllCustomCalculatedFieldFunctions(FCCHandle, hCMFormService) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourcePreviewFirstPage(TDeverirHandle hCMFormService,
                                                                                    TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormDataSourcePreviewFirstPage(FCCHandle, hCMFormService, hChartsDataSource) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourcePreviewLastPage(TDeverirHandle hCMFormService,
                                                                                   TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormDataSourcePreviewLastPage(FCCHandle, hCMFormService, hChartsDataSource) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourcePreviewNextPage(TDeverirHandle hCMFormService,
                                                                                   TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormDataSourcePreviewNextPage(FCCHandle, hCMFormService, hChartsDataSource) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourcePreviewPreviousPage(TDeverirHandle hCMFormService,
                                                                                       TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormDataSourcePreviewPreviousPage(FCCHandle, hCMFormService, hChartsDataSource) != 0;
}

int64_t
TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourcePreviewObtainPage(TDeverirHandle hCMFormService,
                                                                                TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormDataSourcePreviewObtainPage(FCCHandle, hCMFormService, hChartsDataSource);
}

int64_t TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourcePreviewCountRows(TDeverirHandle hCMFormService,
                                                                                       TDeverirHandle hChartsDataSource,
                                                                                       TDeverirHandle hPreviewDataset)
{
  return LibCC::chartsWorkspaceFormDataSourcePreviewCountRows(FCCHandle, hCMFormService, hChartsDataSource,
                                                              hPreviewDataset);
}

int64_t
TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourcePreviewObtainLimitNumber(TDeverirHandle hCMFormService,
                                                                                       TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormDataSourcePreviewObtainLimitNumber(FCCHandle, hCMFormService, hChartsDataSource);
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourcePreviewObtainUseLimit(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormDataSourcePreviewObtainUseLimit(FCCHandle, hCMFormService, hChartsDataSource) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourcePreviewUpdatePage(TDeverirHandle hCMFormService,
                                                                                     TDeverirHandle hChartsDataSource,
                                                                                     int32_t page)
{
  return LibCC::chartsWorkspaceFormDataSourcePreviewUpdatePage(FCCHandle, hCMFormService, hChartsDataSource, page) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourcePreviewUpdateUseLimit(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, bool useLimit, int32_t limit)
{
  return LibCC::chartsWorkspaceFormDataSourcePreviewUpdateUseLimit(FCCHandle, hCMFormService, hChartsDataSource,
                                                                   useLimit, limit) != 0;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourcePreviewUpdateLimitNumber(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, int32_t limit)
{
  return LibCC::chartsWorkspaceFormDataSourcePreviewUpdateLimitNumber(FCCHandle, hCMFormService, hChartsDataSource,
                                                                      limit) != 0;
}

int64_t
TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainDataSourceLastUpdateTime(TDeverirHandle hCMFormService,
                                                                                   TDeverirHandle hChartsDataSource)
{
  return LibCC::chartsWorkspaceFormObtainDataSourceLastUpdateTime(FCCHandle, hCMFormService, hChartsDataSource);
}

void TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourceSaveFilters(TDeverirHandle hCMFormService,
                                                                               TDeverirHandle hChartsDataSource)
{
  LibCC::chartsWorkspaceFormDataSourceSaveFilters(FCCHandle, hCMFormService, hChartsDataSource);
}

void TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourceSaveSorts(TDeverirHandle hCMFormService,
                                                                             TDeverirHandle hChartsDataSource)
{
  LibCC::chartsWorkspaceFormDataSourceSaveSorts(FCCHandle, hCMFormService, hChartsDataSource);
}

void TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourceSaveProjections(TDeverirHandle hCMFormService,
                                                                                   TDeverirHandle hChartsDataSource)
{
  LibCC::chartsWorkspaceFormDataSourceSaveProjections(FCCHandle, hCMFormService, hChartsDataSource);
}

void TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourceEmbeddedFormBeginEdit(
  TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource)
{
  LibCC::chartsWorkspaceFormDataSourceEmbeddedFormBeginEdit(FCCHandle, hCMFormService, hChartsDataSource);
}

void TCCDeverirChartsStructureFamily::chartsWorkspaceFormDataSourceEmbeddedFormEndEdit(TDeverirHandle hCMFormService,
                                                                                       TDeverirHandle hChartsDataSource,
                                                                                       bool isEdited)
{
  LibCC::chartsWorkspaceFormDataSourceEmbeddedFormEndEdit(FCCHandle, hCMFormService, hChartsDataSource, isEdited);
}

QString TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainJoinDiagram(TDeverirHandle hCMFormService,
                                                                              TDeverirHandle hChartsDataSource)
{
  TCCTextResult text;
  LibCC::chartsWorkspaceFormObtainJoinDiagram(FCCHandle, hCMFormService, hChartsDataSource, text.Out());
  return text.Text();
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormEditJoinTree(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      const QString& edit, QString& error)
{
  TCCTextResult reason;
  const bool done = LibCC::chartsWorkspaceFormEditJoinTree(FCCHandle, hCMFormService, hChartsDataSource,
                                                           TCCTextArg(edit), reason.Out()) != 0;
  error = reason.Text();
  return done;
}

QString TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainDataSourceObjects(TDeverirHandle hCMFormService,
                                                                                    TDeverirHandle hChartsDataSource,
                                                                                    TDeverirHandle server,
                                                                                    QString& error)
{
  TCCTextResult text;
  TCCTextResult reason;
  LibCC::chartsWorkspaceFormObtainDataSourceObjects(FCCHandle, hCMFormService, hChartsDataSource, server, text.Out(),
                                                    reason.Out());
  error = reason.Text();
  return text.Text();
}
