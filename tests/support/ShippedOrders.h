// A copy of the sample workspace whose pipeline data source "Sales Lines" keeps each shipped
// order whole (its stages only pick the shipped orders), over a small collection of orders
// counted by hand, with the chart "Lines by Region" on it:
//   Europe:       order 1 (2 lines, quantities 1, 2), order 2 (3 lines, quantities 1, 1, 4)
//   Asia Pacific: order 3 (no lines), order 4 (1 line, quantity 3)
//   order 5 is pending (1 line) and is left out.
#pragma once

#include "SampleWorkspace.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

inline constexpr char ShippedOrdersDocuments[] = R"([
  {"_id": 1, "status": "shipped", "customer": {"region": "Europe"},
   "lines": [{"product": "A", "quantity": 1}, {"product": "B", "quantity": 2}]},
  {"_id": 2, "status": "shipped", "customer": {"region": "Europe"},
   "lines": [{"product": "C", "quantity": 1}, {"product": "D", "quantity": 1}, {"product": "E", "quantity": 4}]},
  {"_id": 3, "status": "shipped", "customer": {"region": "Asia Pacific"}, "lines": []},
  {"_id": 4, "status": "shipped", "customer": {"region": "Asia Pacific"}, "lines": [{"product": "F", "quantity": 3}]},
  {"_id": 5, "status": "pending", "customer": {"region": "Europe"}, "lines": [{"product": "G", "quantity": 1}]}
])";

// Writes the workspace, its database and the collection into the folder; the workspace's path,
// empty when a file could not be written.
inline QString WriteShippedOrdersSample(const QTemporaryDir& folder)
{
  QFile sample(SamplePath());
  if (!sample.open(QIODevice::ReadOnly))
    return {};
  QJsonObject document = QJsonDocument::fromJson(sample.readAll()).object();
  QJsonArray sources = document[QStringLiteral("dataSources")].toArray();
  for (QJsonValueRef source : sources) {
    QJsonObject object = source.toObject();
    if (object[QStringLiteral("name")].toString() != QStringLiteral("Sales Lines"))
      continue;
    QJsonArray nodes = object[QStringLiteral("nodes")].toArray();
    QJsonObject node = nodes[0].toObject();
    node[QStringLiteral("stages")] = QJsonDocument::fromJson(R"([{"$match": {"status": "shipped"}}])").array();
    nodes[0] = node;
    object[QStringLiteral("nodes")] = nodes;
    source = object;
  }
  document[QStringLiteral("dataSources")] = sources;
  QJsonArray charts = document[QStringLiteral("charts")].toArray();
  charts.append(QJsonDocument::fromJson(R"({"name": "Lines by Region", "type": "verticalBar",
    "dataSource": "Sales Lines", "dimensions": [{"shelf": "category", "field": "customer.region"}],
    "measures": [{"shelf": "value", "aggregation": "count"}]})")
                  .object());
  document[QStringLiteral("charts")] = charts;

  const QDir dir(folder.path());
  const auto write = [&](const QString& name, const QByteArray& contents) {
    QFile file(dir.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
  };
  if (!dir.mkpath(QStringLiteral("documents")) || !write(QStringLiteral("Sales.qbi"), QJsonDocument(document).toJson()) ||
      !write(QStringLiteral("documents/orders.json"), ShippedOrdersDocuments) ||
      !QFile::copy(QFileInfo(SamplePath()).dir().filePath(QStringLiteral("Sales.sqlite")),
                   dir.filePath(QStringLiteral("Sales.sqlite"))))
    return {};
  return dir.filePath(QStringLiteral("Sales.qbi"));
}
