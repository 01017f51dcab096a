// The charts workspace members of the facade inside one data source: data-structure settings,
// join tree, custom fields, field lists and preview.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirChartsStructureFamily : protected TCCDeverirFamily {
public:
  // Inside one data source: data-structure settings.
  bool chartsWorkspaceFormPrepareDataStructureSettingWithObject(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsDataSource, TDeverirHandle hBase,
                                                                TDeverirHandle& hSetting);
  bool chartsWorkspaceFormPrepareDataStructureSettingWithJoinTreeNode(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      TDeverirHandle hNode, TDeverirHandle& hSetting);
  QStringList chartsWorkspaceFormObtainDataStructureSettingTableOriginalFieldValues(TDeverirHandle hCMFormService,
                                                                                    TDeverirHandle hChartsDataSource,
                                                                                    TDeverirHandle hSetting,
                                                                                    const QString& fieldName);
  bool chartsWorkspaceFormAddFieldToDataStructureSetting(TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource, TDeverirHandle hSetting,
                                                         const QString& fieldName);
  bool chartsWorkspaceFormRemoveFieldInDataStructureSetting(TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsDataSource, TDeverirHandle hSetting,
                                                            const QString& fieldName);
  bool chartsWorkspaceFormUpdateDataStructureSetting(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                     TDeverirHandle hSetting);
  void chartsWorkspaceFormDismissDataStructureSetting(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                      TDeverirHandle hSetting);

  // Join tree: nodes from tables and views, queries and aggregation pipelines, and their joins.
  // ClearJoinTree and ObtainJoinTreeNodeCount take the data source in hChartsChart.
  bool chartsWorkspaceFormAddJoinTreeNode(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                          TDeverirHandle hBase, TDeverirHandle hSetting);
  QString chartsWorkspaceFormObtainAvailableJoinTreeNodeDisplayName(TDeverirHandle hCMFormService,
                                                                    TDeverirHandle hChartsDataSource,
                                                                    TCMChartsDataSourceJoinTreeNodeType nodeType);
  bool chartsWorkspaceFormIsJoinTreeNodeNameAvailable(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                      const QString& displayName);
  bool chartsWorkspaceFormAddJoinTreeQueryNode(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                               TDeverirHandle hHolder, const QString& displayName, const QString& sql);
  bool chartsWorkspaceFormPrepareNewJoinTreeAggregationPipeline(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsDataSource,
                                                                TDeverirHandle hSrcHolder, TDeverirHandle& hFile);
  bool chartsWorkspaceFormPrepareJoinTreeAggregationPipelineWithNode(TDeverirHandle hCMFormService,
                                                                     TDeverirHandle hChartsDataSource,
                                                                     TDeverirHandle hSrcNode, TDeverirHandle& hFile);
  bool chartsWorkspaceFormAddJoinTreeAggregationPipelineNode(TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource, TDeverirHandle hForm,
                                                             TDeverirHandle hFile, const QString& displayName);
  bool chartsWorkspaceFormUpdateJoinTreeAggregationPipelineNode(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsDataSource,
                                                                TDeverirHandle hSrcNode, TDeverirHandle hForm,
                                                                TDeverirHandle hFile);
  QString chartsWorkspaceFormObtainFormattedAggregationPipelineScript(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      const QString& script);
  bool chartsWorkspaceFormRemoveJoinTreeNode(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                             TDeverirHandle hNode);
  bool chartsWorkspaceFormUpdateJoinTreeNodeWithDataStructureSetting(TDeverirHandle hCMFormService,
                                                                     TDeverirHandle hChartsDataSource,
                                                                     TDeverirHandle hNode, TDeverirHandle hSetting);
  bool chartsWorkspaceFormUpdateJoinTreeNodeDisplayName(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                        TDeverirHandle hNode, const QString& newDisplayName);
  bool chartsWorkspaceFormObtainJoinTreeNodeInfo(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                 TDeverirHandle hNode, TDeverirHandle& hHolder, QString& displayName,
                                                 QString& sql);
  bool chartsWorkspaceFormUpdateJoinTreeQueryNode(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                  TDeverirHandle hNode, const QString& newDisplayName,
                                                  const QString& newSQL);
  bool chartsWorkspaceFormAddJoinTreeNodeJoin(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                              TDeverirHandle hSourceNode, TDeverirHandle hTargetNode);
  TDeverirHandle chartsWorkspaceFormObtainNewJoin();
  bool chartsWorkspaceFormUpdateJoinTreeNodeJoin(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                 TDeverirHandle hOldJoin, TDeverirHandle hNewJoin);
  bool chartsWorkspaceFormRemoveJoinTreeNodeJoin(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                 TDeverirHandle hJoin);
  bool chartsWorkspaceFormClearJoinTree(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);
  uint32_t chartsWorkspaceFormObtainJoinTreeNodeCount(TDeverirHandle hCMFormService, TDeverirHandle hChartsChart);

  // Custom fields. The add calls answer the new field (nil on failure); the depending fields pass
  // as one string vector.
  TDeverirHandle chartsWorkspaceFormObtainChartsChartField(TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource,
                                                           const QString& fieldFullDisplayName);
  TDeverirHandle chartsWorkspaceFormObtainCustomField(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                      const QString& fieldUUID);
  TDeverirHandle chartsWorkspaceFormAddCustomConcatField(TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource,
                                                         const QString& appendingFieldUUID,
                                                         const QStringList& dependingFieldUUIDs);
  TDeverirHandle chartsWorkspaceFormAddCustomMappedField(TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource,
                                                         const QString& appendingFieldUUID);
  TDeverirHandle chartsWorkspaceFormAddCustomChangeTypeField(TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource,
                                                             const QString& appendingFieldUUID);
  TDeverirHandle chartsWorkspaceFormAddCustomSortedField(TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource,
                                                         const QString& appendingFieldUUID);
  TDeverirHandle chartsWorkspaceFormAddCustomCalculatedField(TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource,
                                                             const QString& appendingFieldFullDisplayName,
                                                             const QStringList& dependingFields);
  TDeverirHandle chartsWorkspaceFormEditCustomField(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                    TDeverirHandle customField);
  bool chartsWorkspaceFormUpdateCustomField(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                            TDeverirHandle customField);
  bool chartsWorkspaceFormCancelUpdateCustomField(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                  TDeverirHandle customField);
  bool chartsWorkspaceFormRemoveCustomField(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                            TDeverirHandle customField);
  void chartsWorkspaceFormVerifyCustomField(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                            TDeverirHandle customField);
  bool chartsWorkspaceFormObtainCustomFieldErrorAtRow(TDeverirHandle dataset, const QString& fieldUUID,
                                                      int64_t rowIndex, QString& errorMsg);
  QStringList chartsWorkspaceFormObtainCustomFieldAvailableValues(TDeverirHandle hCMFormService,
                                                                  TDeverirHandle hChartsDataSource,
                                                                  TDeverirHandle customField);

  // Field lists and names; field handles are appended to the caller's list, nil ones skipped.
  bool chartsWorkspaceFormObtainAllDataSourceFields(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                    TDeverirHandle currentCustomField,
                                                    TCMChartsFieldSortType fieldSortType,
                                                    QList<TDeverirHandle>& fieldList);
  QString chartsWorkspaceFormObtainChartFieldFullDisplayName(TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource, TDeverirHandle field);
  QString chartsWorkspaceFormObtainChartFieldIdentifier(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                        TDeverirHandle field);
  void chartsWorkspaceFormUpdatedFieldSortType(TDeverirHandle hCMFormService);
  bool chartsWorkspaceFormUpdateCustomCalculatedFieldFunctionStarState(TDeverirHandle hCMFormService,
                                                                       const QString& functionFullName, bool star);
  bool chartsWorkspaceFormUnstarAllCustomCalculatedFieldFunctions(TDeverirHandle hCMFormService);

  // A data source's join tree: its diagram as JSON, an edit of it in JSON (false and the reason
  // when refused), and the tables and views of one of its connections (server; nil for its own)
  // as JSON (empty and the reason when they cannot be read).
  QString chartsWorkspaceFormObtainJoinDiagram(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormEditJoinTree(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                       const QString& edit, QString& error);
  QString chartsWorkspaceFormObtainDataSourceObjects(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                     TDeverirHandle server, QString& error);

  // The paged preview; the new dataset arrives as a notification. The last update time is in
  // seconds since 1970-01-01 UTC.
  bool chartsWorkspaceFormDataSourcePreviewFirstPage(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormDataSourcePreviewLastPage(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormDataSourcePreviewNextPage(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormDataSourcePreviewPreviousPage(TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDataSource);
  int64_t chartsWorkspaceFormDataSourcePreviewObtainPage(TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource);
  // The rows the preview pages through, counted in the database (the caller waits) for the page
  // whose dataset is hPreviewDataset: -1 when they cannot be counted or that page is no longer
  // the one shown.
  int64_t chartsWorkspaceFormDataSourcePreviewCountRows(TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDataSource,
                                                        TDeverirHandle hPreviewDataset);
  int64_t chartsWorkspaceFormDataSourcePreviewObtainLimitNumber(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormDataSourcePreviewObtainUseLimit(TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource);
  bool chartsWorkspaceFormDataSourcePreviewUpdatePage(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                      int32_t page);
  bool chartsWorkspaceFormDataSourcePreviewUpdateUseLimit(TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource, bool useLimit,
                                                          int32_t limit);
  bool chartsWorkspaceFormDataSourcePreviewUpdateLimitNumber(TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource, int32_t limit);
  int64_t chartsWorkspaceFormObtainDataSourceLastUpdateTime(TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsDataSource);

  // Storing what the designer changed, and the embedded property form's edit bracket.
  void chartsWorkspaceFormDataSourceSaveFilters(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  void chartsWorkspaceFormDataSourceSaveSorts(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  void chartsWorkspaceFormDataSourceSaveProjections(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource);
  void chartsWorkspaceFormDataSourceEmbeddedFormBeginEdit(TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource);
  void chartsWorkspaceFormDataSourceEmbeddedFormEndEdit(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                        bool isEdited);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
