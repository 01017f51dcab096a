// The charts workspace members of the facade inside one data source: data-structure settings,
// join tree, custom fields, field lists and preview.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirChartsStructureFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(ChartsStructure).
#include "CCDeverirChartsStructureForwarders.inc"

  // Inside one data source: data-structure settings.
  QStringList chartsWorkspaceFormObtainDataStructureSettingTableOriginalFieldValues(TDeverirHandle hCMFormService,
                                                                                    TDeverirHandle hChartsDataSource,
                                                                                    TDeverirHandle hSetting,
                                                                                    const QString& fieldName);

  // Join tree: nodes from tables and views, queries and aggregation pipelines, and their joins.
  // ClearJoinTree and ObtainJoinTreeNodeCount take the data source in hChartsChart.
  bool chartsWorkspaceFormObtainJoinTreeNodeInfo(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                 TDeverirHandle hNode, TDeverirHandle& hHolder, QString& displayName,
                                                 QString& sql);

  // Custom fields: the errors of a field's rows and the values a field takes.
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

  // A data source's join tree: its diagram as JSON, an edit of it in JSON (false and the reason
  // when refused), and the tables and views of one of its connections (server; nil for its own)
  // as JSON (empty and the reason when they cannot be read).
  bool chartsWorkspaceFormEditJoinTree(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                       const QString& edit, QString& error);
  QString chartsWorkspaceFormObtainDataSourceObjects(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                                     TDeverirHandle server, QString& error);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
