// The one table of chart kinds as the engine reads it: every kind's name in a workspace file
// reads as that kind, a name outside the table is refused, and the chart service offers exactly
// the table's kinds.
#include "ChartKinds.h"

#include "services/EngineChartsFormService.h"
#include "model/EngineWorkspaceFile.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

// A workspace with one chart of the given type and no fields on its shelves.
QByteArray OneChartOfType(const char* type)
{
  return QByteArray(R"({"format": "deverir-charts-workspace", "version": 1,
    "connections": [ { "name": "Db", "kind": "sqlite", "database": "Sales.sqlite" } ],
    "dataSources": [ { "name": "Orders", "connection": "Db",
                       "nodes": [ { "name": "orders", "type": "table", "object": "orders" } ] } ],
    "charts": [ { "name": "Chart", "type": ")") +
         type + R"(", "dataSource": "Orders" } ] })";
}

TEST(ChartKinds, EachKindsFileNameReadsAsThatKind)
{
  for (const TChartKindRow& row : ChartKinds) {
    const TWorkspaceReadResult result = ReadWorkspaceDocument(OneChartOfType(row.FileName), u"/w/Sales.qbi"_s);
    ASSERT_TRUE(result.Document) << row.FileName << ": " << result.Error.toStdString();
    EXPECT_EQ(result.Document->Charts.at(0).Type, row.Kind) << row.FileName;
  }
  const TWorkspaceReadResult unknown = ReadWorkspaceDocument(OneChartOfType("bubble"), u"/w/Sales.qbi"_s);
  EXPECT_FALSE(unknown.Document);
  EXPECT_TRUE(unknown.Error.contains(u"bubble"_s)) << unknown.Error.toStdString();
}

TEST(ChartKinds, TheChartServiceOffersEveryKindOfTheTableInItsOrder)
{
  std::vector<int32_t> kinds;
  for (const TChartKindRow& row : ChartKinds)
    kinds.push_back(row.Kind);
  EXPECT_EQ(TChartsWorkspaceService::SupportedChartTypes(), kinds);
  EXPECT_EQ(ChartKindCount, 23);
  EXPECT_FALSE(IsChartKind(ChartKindCount));
  EXPECT_FALSE(IsChartKind(-1));
}

} // namespace
} // namespace Engine
