// A filter builder's host inside a workspace: a field's sample values are the distinct values of
// the data source's column (none without a data source), read by the core library on the popup's
// worker, followed by the identifiers of the workspace's parameters, which a filter value may
// name; a value that names one has its hint.
#pragma once

#include "widgets/FilterBuilderHost.h"

#include "DeverirAbi.h"

#include <functional>

class TWorkspaceFilterHost : public TFilterBuilderHost {
public:
  // Which parameters a value may name, as ObtainParameterIdentifierList takes them.
  struct TParameterKinds {
    bool DataSourceRetrieval = false;
    bool ClientAttribute = false;
  };

  // dataSource is asked each time, so a host follows the data source its owner uses now.
  TWorkspaceFilterHost(TDeverirHandle service, std::function<TDeverirHandle()> dataSource, TParameterKinds parameters);

  std::function<QStringList()> SampleValueFetcher(const QString& fieldName) override;
  std::function<void()> SampleValueCanceller() override;
  QString ObtainHint(const QString& text, bool inValueList) override;

protected:
  TDeverirHandle Service() const { return FService; }

private:
  TDeverirHandle DataSource() const { return FDataSource ? FDataSource() : 0; }

  const TDeverirHandle FService;
  const std::function<TDeverirHandle()> FDataSource;
  const TParameterKinds FParameters;
};
