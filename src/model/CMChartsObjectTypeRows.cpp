/*
 * Ties the object types of the charts workspace to the class descriptions of their wrappers, and
 * adds or removes these rows in the general object-type table. One function owns the rows, and
 * both the registering and the unregistering call take them from it, so the two work on the same
 * set.
 */
#include "model/CMChartsObjectTypeRows.h"

#include "model/CMChartsChart.h"
#include "model/CMChartsChartField.h"
#include "model/CMChartsCustomFields.h"
#include "model/CMChartsDashboard.h"
#include "model/CMChartsDataSource.h"
#include "model/CMChartsFileServer.h"
#include "model/CMChartsJoin.h"
#include "model/CMChartsParameter.h"
#include "model/CMChartsWorkspace.h"

namespace {

// The class name must be declared where a row uses it, so a row for a new wrapper also needs that
// wrapper's header among the includes above.
template <class T>
const TCMBaseClass* ClassOf()
{
  return TCMBaseClass::Of<T>();
}

} // namespace

std::span<const TCMObjectTypeRow> ChartsObjectTypeRows()
{
  // Static because the returned span only points at the rows and does not own them; an automatic
  // array would be gone on return and leave the span dangling. Later calls give the same rows
  // without building them again. Each object type has a single row here, and a wrapper added to
  // this list takes part in both registration and unregistration.
  static const TCMObjectTypeRow rows[] = {
    {TCMObjectType::ChartsChart, ClassOf<TCMChartsChart>()},
    {TCMObjectType::ChartsDashboardChart, ClassOf<TCMChartsDashboardChart>()},
    {TCMObjectType::ChartsChartField, ClassOf<TCMChartsChartField>()},
    {TCMObjectType::ChartsDashboard, ClassOf<TCMChartsDashboard>()},
    {TCMObjectType::ChartsDataSource, ClassOf<TCMChartsDataSource>()},
    {TCMObjectType::ChartsDataSourceImportFileSession, ClassOf<TCMChartsDataSourceImportFileSession>()},
    {TCMObjectType::ChartsFileServer, ClassOf<TCMChartsFileServer>()},
    {TCMObjectType::ChartsDataSourceCustomBaseField, ClassOf<TCMChartsDataSourceCustomBaseField>()},
    {TCMObjectType::ChartsDataSourceCustomCalculatedField, ClassOf<TCMChartsDataSourceCustomCalculatedField>()},
    {TCMObjectType::ChartsDataSourceCustomChangeTypeField, ClassOf<TCMChartsDataSourceCustomChangeTypeField>()},
    {TCMObjectType::ChartsDataSourceCustomConcatField, ClassOf<TCMChartsDataSourceCustomConcatField>()},
    {TCMObjectType::ChartsDataSourceCustomFieldItem, ClassOf<TCMChartsDataSourceCustomFieldItem>()},
    {TCMObjectType::ChartsDataSourceCustomMappedField, ClassOf<TCMChartsDataSourceCustomMappedField>()},
    {TCMObjectType::ChartsDataSourceCustomMappedFieldRule, ClassOf<TCMChartsDataSourceCustomMappedFieldRule>()},
    {TCMObjectType::ChartsDataSourceCustomSortedField, ClassOf<TCMChartsDataSourceCustomSortedField>()},
    {TCMObjectType::ChartsDataSourceJoin, ClassOf<TCMChartsDataSourceJoin>()},
    {TCMObjectType::ChartsDataSourceJoinCondition, ClassOf<TCMChartsDataSourceJoinCondition>()},
    {TCMObjectType::ChartsDataSourceJoinTreeNode, ClassOf<TCMChartsDataSourceJoinTreeNode>()},
    {TCMObjectType::ChartsWorkspace, ClassOf<TCMChartsWorkspace>()},
    {TCMObjectType::ChartsUnknownObject, ClassOf<TCMChartsUnknownObject>()},
    {TCMObjectType::ChartsParameter, ClassOf<TCMChartsParameter>()},
  };
  return rows;
}

void RegisterChartsObjectTypeRows() { RegisterCMObjectTypeRows(ChartsObjectTypeRows()); }

// Passes the same span as the registration, down to the addresses of the rows.
void UnregisterChartsObjectTypeRows() { UnregisterCMObjectTypeRows(ChartsObjectTypeRows()); }
