// The charts workspace members of the facade inside one data source: data-structure settings,
// join tree, custom fields, field lists and preview.
#include "engine/CCDeverirChartsStructure.h"

#include "engine/LibCC.h"

// Reads and edits the inside of one data source through LibCC and brings the answers back as Qt
// types. Text goes in through TCCTextArg; text answers arrive in TCCTextResult locals and lists in
// vectors, both filled through Out() and converted only once the entry has returned. Calls that
// return bool report success there and fill the caller's variables in either case, so the result
// must be checked before those are relied on. The custom field error is the one call that takes a
// dataset handle instead of a form service and a data source.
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

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainJoinTreeNodeInfo(TDeverirHandle hCMFormService,
                                                                                TDeverirHandle hChartsDataSource,
                                                                                TDeverirHandle hNode,
                                                                                TDeverirHandle& hHolder,
                                                                                QString& displayName, QString& sql)
{
  // Two separate results are needed because the entry fills both texts in one call; each must
  // outlive the call and be read after it.
  TCCTextResult displayNameText;
  TCCTextResult sqlText;
  // hHolder is written by the entry directly, whereas the two texts reach the caller only through
  // the assignments below.
  const bool result =
    LibCC::chartsWorkspaceFormObtainJoinTreeNodeInfo(FCCHandle, hCMFormService, hChartsDataSource, hNode, &hHolder,
                                                     displayNameText.Out(), sqlText.Out()) != 0;
  // Both texts are replaced even when the result is false, so nothing the caller held in them
  // before survives the call.
  displayName = displayNameText.Text();
  sql = sqlText.Text();
  return result;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormObtainCustomFieldErrorAtRow(TDeverirHandle dataset,
                                                                                     const QString& fieldUUID,
                                                                                     int64_t rowIndex,
                                                                                     QString& errorMsg)
{
  TCCTextResult errorMsgText;
  // rowIndex is passed on as given, with no check of its range here; the result says whether the
  // entry had an answer for the row.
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
  // Starts empty, so a nil vector and a vector without values both end as an empty list, and no
  // error is reported for either.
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
  // Adds to fieldList without clearing it, and does so before the result is looked at. With 2
  // handles already in the list and a vector of 3 items, one of them nil, the list ends with 4. A
  // caller that reuses a list must clear it first.
  PourPtrVector(fieldListVector.Handle(), fieldList, TCCNilHandle::Skip);
  return result;
}

bool TCCDeverirChartsStructureFamily::chartsWorkspaceFormEditJoinTree(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      const QString& edit, QString& error)
{
  TCCTextResult reason;
  const bool done = LibCC::chartsWorkspaceFormEditJoinTree(FCCHandle, hCMFormService, hChartsDataSource,
                                                           TCCTextArg(edit), reason.Out()) != 0;
  // Assigned on success too, so a reason left over from an earlier refused edit does not stay in
  // the caller's variable.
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
  // No result flag is taken from this call: the outcome is carried by the two texts alone. The
  // caller therefore has to look at error, since the returned text by itself does not say why it
  // is empty.
  LibCC::chartsWorkspaceFormObtainDataSourceObjects(FCCHandle, hCMFormService, hChartsDataSource, server, text.Out(),
                                                    reason.Out());
  // Set before the return so that the caller has both the reason and the text of the same call.
  error = reason.Text();
  return text.Text();
}
