// Stand-in entries of the charts family (chartsstructure.tbl): each hands its arguments
// unchanged to the engine's charts facade (EngineChartsFacade.h).
#include "cc.h"
#include "cc_exports.h"

#include "engine/EngineChartsFacade.h"

// Calls that shape the data behind charts pass through here to the facade: structure settings, the
// join tree, custom fields and the paged preview. Most of them are addressed by a form service and
// a data source handle, followed by the item to act on. The hSetting handle links the first group,
// as it is passed when a setting is prepared, when its fields are added or removed, when it is
// updated or dismissed, and when a join tree node is built from it. No order of calls is enforced
// and nothing is remembered between them, so keeping handles matched is up to the caller.
CC_EXPORT_chartsWorkspaceFormPrepareDataStructureSettingWithObject
{
  return Engine::ChartsWorkspaceFormPrepareDataStructureSettingWithObject(context, hCMFormService, hChartsDataSource,
                                                                          hBase, hSetting);
}
// This variant starts from a node already in the join tree, where the one above starts from hBase.
// The setting handle stays last in both.
CC_EXPORT_chartsWorkspaceFormPrepareDataStructureSettingWithJoinTreeNode
{
  return Engine::ChartsWorkspaceFormPrepareDataStructureSettingWithJoinTreeNode(context, hCMFormService,
                                                                                hChartsDataSource, hNode, hSetting);
}
// fieldName picks the field, and the values travel through vector because nothing is returned.
CC_EXPORT_chartsWorkspaceFormObtainDataStructureSettingTableOriginalFieldValues
{
  Engine::ChartsWorkspaceFormObtainDataStructureSettingTableOriginalFieldValues(
    context, hCMFormService, hChartsDataSource, hSetting, fieldName, vector);
}
// The field is chosen by name, not by position, and the remove entry below mirrors the same
// arguments. Adding and then removing one field therefore needs the same setting handle and the
// same name.
CC_EXPORT_chartsWorkspaceFormAddFieldToDataStructureSetting
{
  return Engine::ChartsWorkspaceFormAddFieldToDataStructureSetting(context, hCMFormService, hChartsDataSource, hSetting,
                                                                   fieldName);
}
CC_EXPORT_chartsWorkspaceFormRemoveFieldInDataStructureSetting
{
  return Engine::ChartsWorkspaceFormRemoveFieldInDataStructureSetting(context, hCMFormService, hChartsDataSource,
                                                                      hSetting, fieldName);
}
// The changed values are not arguments; only the setting handle is sent. Dismiss takes the same
// handles but returns nothing, so only this path reports back to the caller.
CC_EXPORT_chartsWorkspaceFormUpdateDataStructureSetting
{
  return Engine::ChartsWorkspaceFormUpdateDataStructureSetting(context, hCMFormService, hChartsDataSource, hSetting);
}
CC_EXPORT_chartsWorkspaceFormDismissDataStructureSetting
{
  Engine::ChartsWorkspaceFormDismissDataStructureSetting(context, hCMFormService, hChartsDataSource, hSetting);
}
CC_EXPORT_chartsWorkspaceFormAddJoinTreeNode
{
  return Engine::ChartsWorkspaceFormAddJoinTreeNode(context, hCMFormService, hChartsDataSource, hBase, hSetting);
}
CC_EXPORT_chartsWorkspaceFormObtainAvailableJoinTreeNodeDisplayName
{
  Engine::ChartsWorkspaceFormObtainAvailableJoinTreeNodeDisplayName(context, hCMFormService, hChartsDataSource,
                                                                    nodeType, result);
}
// Nothing here ties this answer to a later add. The add entries send their own displayName, so a
// caller should pass the very name it checked.
CC_EXPORT_chartsWorkspaceFormIsJoinTreeNodeNameAvailable
{
  return Engine::ChartsWorkspaceFormIsJoinTreeNodeNameAvailable(context, hCMFormService, hChartsDataSource,
                                                                displayName);
}
// The display name comes before the SQL text. If both are plain strings, swapping them would
// compile and send the query as the name.
CC_EXPORT_chartsWorkspaceFormAddJoinTreeQueryNode
{
  return Engine::ChartsWorkspaceFormAddJoinTreeQueryNode(context, hCMFormService, hChartsDataSource, hHolder,
                                                         displayName, sql);
}
// A new pipeline starts from hSrcHolder, while the entry below starts from an existing node,
// hSrcNode. Both also receive hFile.
CC_EXPORT_chartsWorkspaceFormPrepareNewJoinTreeAggregationPipeline
{
  return Engine::ChartsWorkspaceFormPrepareNewJoinTreeAggregationPipeline(context, hCMFormService, hChartsDataSource,
                                                                          hSrcHolder, hFile);
}
CC_EXPORT_chartsWorkspaceFormPrepareJoinTreeAggregationPipelineWithNode
{
  return Engine::ChartsWorkspaceFormPrepareJoinTreeAggregationPipelineWithNode(context, hCMFormService,
                                                                               hChartsDataSource, hSrcNode, hFile);
}
CC_EXPORT_chartsWorkspaceFormAddJoinTreeAggregationPipelineNode
{
  return Engine::ChartsWorkspaceFormAddJoinTreeAggregationPipelineNode(context, hCMFormService, hChartsDataSource,
                                                                       hForm, hFile, displayName);
}
// The node to change comes first, and no display name is sent, unlike in the add entry above.
// Renaming a node goes through the separate display name entry.
CC_EXPORT_chartsWorkspaceFormUpdateJoinTreeAggregationPipelineNode
{
  return Engine::ChartsWorkspaceFormUpdateJoinTreeAggregationPipelineNode(context, hCMFormService, hChartsDataSource,
                                                                          hSrcNode, hForm, hFile);
}
CC_EXPORT_chartsWorkspaceFormObtainFormattedAggregationPipelineScript
{
  Engine::ChartsWorkspaceFormObtainFormattedAggregationPipelineScript(context, hCMFormService, hChartsDataSource,
                                                                      script, result);
}
CC_EXPORT_chartsWorkspaceFormRemoveJoinTreeNode
{
  return Engine::ChartsWorkspaceFormRemoveJoinTreeNode(context, hCMFormService, hChartsDataSource, hNode);
}
CC_EXPORT_chartsWorkspaceFormUpdateJoinTreeNodeWithDataStructureSetting
{
  return Engine::ChartsWorkspaceFormUpdateJoinTreeNodeWithDataStructureSetting(context, hCMFormService,
                                                                               hChartsDataSource, hNode, hSetting);
}
CC_EXPORT_chartsWorkspaceFormUpdateJoinTreeNodeDisplayName
{
  return Engine::ChartsWorkspaceFormUpdateJoinTreeNodeDisplayName(context, hCMFormService, hChartsDataSource, hNode,
                                                                  newDisplayName);
}
// hNode selects the node, and the holder, name and SQL arguments travel beside the returned value.
// The macro fixes how those three are passed, so check its declaration before changing their types
// or order.
CC_EXPORT_chartsWorkspaceFormObtainJoinTreeNodeInfo
{
  return Engine::ChartsWorkspaceFormObtainJoinTreeNodeInfo(context, hCMFormService, hChartsDataSource, hNode, hHolder,
                                                           displayName, sql);
}
// No holder is among the arguments, so this entry can send a new name and new SQL but not a
// different holder.
CC_EXPORT_chartsWorkspaceFormUpdateJoinTreeQueryNode
{
  return Engine::ChartsWorkspaceFormUpdateJoinTreeQueryNode(context, hCMFormService, hChartsDataSource, hNode,
                                                            newDisplayName, newSQL);
}
// The source node precedes the target. Joining A to B sends A, B; reversing the two handles
// describes the join from the other side, which matters wherever direction does.
CC_EXPORT_chartsWorkspaceFormAddJoinTreeNodeJoin
{
  return Engine::ChartsWorkspaceFormAddJoinTreeNodeJoin(context, hCMFormService, hChartsDataSource, hSourceNode,
                                                        hTargetNode);
}
// Only the context is needed, so the new join is not tied to a data source or to any nodes by this
// call.
CC_EXPORT_chartsWorkspaceFormObtainNewJoin { return Engine::ChartsWorkspaceFormObtainNewJoin(context); }
// The existing join goes first and its replacement second. Reversed handles would ask the facade
// to replace the new join with the old one.
CC_EXPORT_chartsWorkspaceFormUpdateJoinTreeNodeJoin
{
  return Engine::ChartsWorkspaceFormUpdateJoinTreeNodeJoin(context, hCMFormService, hChartsDataSource, hOldJoin,
                                                           hNewJoin);
}
CC_EXPORT_chartsWorkspaceFormRemoveJoinTreeNodeJoin
{
  return Engine::ChartsWorkspaceFormRemoveJoinTreeNodeJoin(context, hCMFormService, hChartsDataSource, hJoin);
}
// This entry and the node count below take hChartsChart where the surrounding join tree entries
// take hChartsDataSource, so a body copied from a neighbour will not compile without changing that
// name.
CC_EXPORT_chartsWorkspaceFormClearJoinTree
{
  return Engine::ChartsWorkspaceFormClearJoinTree(context, hCMFormService, hChartsChart);
}
CC_EXPORT_chartsWorkspaceFormObtainJoinTreeNodeCount
{
  return Engine::ChartsWorkspaceFormObtainJoinTreeNodeCount(context, hCMFormService, hChartsChart);
}
// Lookup here is by full display name, while the custom field lookup below is by UUID. The two
// keys are not interchangeable.
CC_EXPORT_chartsWorkspaceFormObtainChartsChartField
{
  return Engine::ChartsWorkspaceFormObtainChartsChartField(context, hCMFormService, hChartsDataSource,
                                                           fieldFullDisplayName);
}
CC_EXPORT_chartsWorkspaceFormObtainCustomField
{
  return Engine::ChartsWorkspaceFormObtainCustomField(context, hCMFormService, hChartsDataSource, fieldUUID);
}
// A concatenated field needs the list of fields it depends on as well as the one being appended.
// The mapped, change-type and sorted variants below send just the single UUID.
CC_EXPORT_chartsWorkspaceFormAddCustomConcatField
{
  return Engine::ChartsWorkspaceFormAddCustomConcatField(context, hCMFormService, hChartsDataSource, appendingFieldUUID,
                                                         dependingFieldUUIDs);
}
CC_EXPORT_chartsWorkspaceFormAddCustomMappedField
{
  return Engine::ChartsWorkspaceFormAddCustomMappedField(context, hCMFormService, hChartsDataSource,
                                                         appendingFieldUUID);
}
CC_EXPORT_chartsWorkspaceFormAddCustomChangeTypeField
{
  return Engine::ChartsWorkspaceFormAddCustomChangeTypeField(context, hCMFormService, hChartsDataSource,
                                                             appendingFieldUUID);
}
CC_EXPORT_chartsWorkspaceFormAddCustomSortedField
{
  return Engine::ChartsWorkspaceFormAddCustomSortedField(context, hCMFormService, hChartsDataSource,
                                                         appendingFieldUUID);
}
// Calculated fields differ from the other custom kinds: the appended field is given by full
// display name, not UUID, and its dependencies come as dependingFields.
CC_EXPORT_chartsWorkspaceFormAddCustomCalculatedField
{
  return Engine::ChartsWorkspaceFormAddCustomCalculatedField(context, hCMFormService, hChartsDataSource,
                                                             appendingFieldFullDisplayName, dependingFields);
}
// Edit, update, cancel and remove all send the same customField object, so the called function
// alone tells the facade which step is meant. Nothing here checks that an update or cancel follows
// an edit.
CC_EXPORT_chartsWorkspaceFormEditCustomField
{
  return Engine::ChartsWorkspaceFormEditCustomField(context, hCMFormService, hChartsDataSource, customField);
}
CC_EXPORT_chartsWorkspaceFormUpdateCustomField
{
  return Engine::ChartsWorkspaceFormUpdateCustomField(context, hCMFormService, hChartsDataSource, customField);
}
CC_EXPORT_chartsWorkspaceFormCancelUpdateCustomField
{
  return Engine::ChartsWorkspaceFormCancelUpdateCustomField(context, hCMFormService, hChartsDataSource, customField);
}
CC_EXPORT_chartsWorkspaceFormRemoveCustomField
{
  return Engine::ChartsWorkspaceFormRemoveCustomField(context, hCMFormService, hChartsDataSource, customField);
}
// No verdict is returned, so a caller must not treat the end of this call as proof that the field
// is valid.
CC_EXPORT_chartsWorkspaceFormVerifyCustomField
{
  Engine::ChartsWorkspaceFormVerifyCustomField(context, hCMFormService, hChartsDataSource, customField);
}
// The error is looked up in a dataset by field UUID and row index, without a form service or data
// source. errorMsg is passed beside the returned value.
CC_EXPORT_chartsWorkspaceFormObtainCustomFieldErrorAtRow
{
  return Engine::ChartsWorkspaceFormObtainCustomFieldErrorAtRow(context, dataset, fieldUUID, rowIndex, errorMsg);
}
CC_EXPORT_chartsWorkspaceFormObtainCustomFieldAvailableValues
{
  Engine::ChartsWorkspaceFormObtainCustomFieldAvailableValues(context, hCMFormService, hChartsDataSource, customField,
                                                              vector);
}
CC_EXPORT_chartsWorkspaceFormObtainAllDataSourceFields
{
  return Engine::ChartsWorkspaceFormObtainAllDataSourceFields(context, hCMFormService, hChartsDataSource,
                                                              currentCustomField, fieldSortType, fieldList);
}
CC_EXPORT_chartsWorkspaceFormObtainChartFieldFullDisplayName
{
  Engine::ChartsWorkspaceFormObtainChartFieldFullDisplayName(context, hCMFormService, hChartsDataSource, field, result);
}
CC_EXPORT_chartsWorkspaceFormObtainChartFieldIdentifier
{
  Engine::ChartsWorkspaceFormObtainChartFieldIdentifier(context, hCMFormService, hChartsDataSource, field, result);
}
// Neither a field nor a sort type is sent, so the facade learns only which form service the call
// concerns.
CC_EXPORT_chartsWorkspaceFormUpdatedFieldSortType
{
  Engine::ChartsWorkspaceFormUpdatedFieldSortType(context, hCMFormService);
}
// The star is set for a function's full name under the form service, with no data source involved.
// Clearing all stars below has the same scope.
CC_EXPORT_chartsWorkspaceFormUpdateCustomCalculatedFieldFunctionStarState
{
  return Engine::ChartsWorkspaceFormUpdateCustomCalculatedFieldFunctionStarState(context, hCMFormService,
                                                                                 functionFullName, star);
}
CC_EXPORT_chartsWorkspaceFormUnstarAllCustomCalculatedFieldFunctions
{
  return Engine::ChartsWorkspaceFormUnstarAllCustomCalculatedFieldFunctions(context, hCMFormService);
}
// The first, last, next and previous entries send no page number, so the current page is not the
// caller's to supply. Jumping to a chosen page goes through the update page entry instead.
CC_EXPORT_chartsWorkspaceFormDataSourcePreviewFirstPage
{
  return Engine::ChartsWorkspaceFormDataSourcePreviewFirstPage(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormDataSourcePreviewLastPage
{
  return Engine::ChartsWorkspaceFormDataSourcePreviewLastPage(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormDataSourcePreviewNextPage
{
  return Engine::ChartsWorkspaceFormDataSourcePreviewNextPage(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormDataSourcePreviewPreviousPage
{
  return Engine::ChartsWorkspaceFormDataSourcePreviewPreviousPage(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormDataSourcePreviewObtainPage
{
  return Engine::ChartsWorkspaceFormDataSourcePreviewObtainPage(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormDataSourcePreviewObtainLimitNumber
{
  return Engine::ChartsWorkspaceFormDataSourcePreviewObtainLimitNumber(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormDataSourcePreviewObtainUseLimit
{
  return Engine::ChartsWorkspaceFormDataSourcePreviewObtainUseLimit(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormDataSourcePreviewUpdatePage
{
  return Engine::ChartsWorkspaceFormDataSourcePreviewUpdatePage(context, hCMFormService, hChartsDataSource, page);
}
// The switch and the number go over together, and the number is forwarded even when the switch is
// off. Sending true with 500 delivers both in one call, while the entry below sends only the
// number.
CC_EXPORT_chartsWorkspaceFormDataSourcePreviewUpdateUseLimit
{
  return Engine::ChartsWorkspaceFormDataSourcePreviewUpdateUseLimit(context, hCMFormService, hChartsDataSource,
                                                                    useLimit, limit);
}
CC_EXPORT_chartsWorkspaceFormDataSourcePreviewUpdateLimitNumber
{
  return Engine::ChartsWorkspaceFormDataSourcePreviewUpdateLimitNumber(context, hCMFormService, hChartsDataSource,
                                                                       limit);
}
CC_EXPORT_chartsWorkspaceFormObtainDataSourceLastUpdateTime
{
  return Engine::ChartsWorkspaceFormObtainDataSourceLastUpdateTime(context, hCMFormService, hChartsDataSource);
}
// No filters are passed, and nothing is returned. The sort and projection entries below follow the
// same pattern, so the data source handle is the only link to what gets saved.
CC_EXPORT_chartsWorkspaceFormDataSourceSaveFilters
{
  Engine::ChartsWorkspaceFormDataSourceSaveFilters(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormDataSourceSaveSorts
{
  Engine::ChartsWorkspaceFormDataSourceSaveSorts(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormDataSourceSaveProjections
{
  Engine::ChartsWorkspaceFormDataSourceSaveProjections(context, hCMFormService, hChartsDataSource);
}
CC_EXPORT_chartsWorkspaceFormDataSourceEmbeddedFormBeginEdit
{
  Engine::ChartsWorkspaceFormDataSourceEmbeddedFormBeginEdit(context, hCMFormService, hChartsDataSource);
}
// isEdited is the caller's own statement about whether the embedded form changed. Begin and end
// are separate calls with nothing here pairing them, so every exit path in the caller has to
// account for the end call.
CC_EXPORT_chartsWorkspaceFormDataSourceEmbeddedFormEndEdit
{
  Engine::ChartsWorkspaceFormDataSourceEmbeddedFormEndEdit(context, hCMFormService, hChartsDataSource, isEdited);
}
