/*
 * Gives a filter builder its sample values, their cancellation and its hints by way of the core
 * library; fetch and cancel refer to each other solely through the service handle that both pass.
 */
#include "widgets/WorkspaceFilterHost.h"

#include "engine/CCDeverir.h"
#include "widgets/ChartsParameterRoutines.h"

TWorkspaceFilterHost::TWorkspaceFilterHost(TDeverirHandle service, std::function<TDeverirHandle()> dataSource,
                                           TParameterKinds parameters)
    : FService(service), FDataSource(std::move(dataSource)), FParameters(parameters)
{
}

std::function<QStringList()> TWorkspaceFilterHost::SampleValueFetcher(const QString& fieldName)
{
  // The owner is asked for its data source now, not when the closure runs; copies of every input
  // let it run on a worker without touching the host.
  return [service = FService, source = DataSource(), parameters = FParameters, fieldName] {
    QStringList values;
    if (source)
      CCDeverir->obtainFilterSampleValueList(service, source, fieldName, values);
    ObtainParameterIdentifierList(service, values, parameters.DataSourceRetrieval, parameters.ClientAttribute);
    return values;
  };
}

std::function<void()> TWorkspaceFilterHost::SampleValueCanceller()
{
  return [service = FService] { CCDeverir->cancelFilterSampleValueList(service); };
}

QString TWorkspaceFilterHost::ObtainHint(const QString& text, bool inValueList)
{
  return CCDeverir->chartsWorkspaceFormObtainFilterHint(FService, DataSource(), text, inValueList);
}
