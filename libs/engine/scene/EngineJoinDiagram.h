// The join diagram of a data source as a scene: a box per node laid out as the tree runs (the
// root on the left, each joined node one column right of the node it joins, one row per node in
// the order they attach) and a line per join from its left node's box to its right node's, with
// the join's type as its label. The scene crosses to the program as JSON; it paints the scene and
// finds what is under the mouse from the same boxes.
//
// The join tree also crosses as JSON the other way: an edit the designer asks for.
#pragma once

#include "model/EngineWorkspaceFile.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <vector>

namespace Engine {

struct TJoinDiagramNode {
  QString Name;
  QString Caption; // the table as schema.table, or "SQL Query"
  bool IsQuery = false;
  bool IsPipeline = false; // an aggregation pipeline over a collection
  QString Sql; // a query node's statement
  QRectF Box;
};

struct TJoinDiagramJoin {
  QString Left;
  QString Right;
  TJoinType Type = TJoinType::Inner;
  QString Label;      // "INNER JOIN", "LEFT JOIN", "RIGHT JOIN", "FULL OUTER JOIN"
  QString Conditions; // "customer_id = id", one line per condition
  std::vector<TJoinCondition> ConditionList;
  QRectF LabelBox; // the label's place halfway along the line, also what a click on the join hits
};

struct TJoinDiagramScene {
  std::vector<TJoinDiagramNode> Nodes;
  std::vector<TJoinDiagramJoin> Joins;
  QRectF Bounds;
};

TJoinDiagramScene JoinDiagramScene(const TDataSource& source);
QString JoinTypeLabel(TJoinType type);
// The scene as JSON: {"nodes": [{name, caption, query, box: [x, y, w, h]}], "joins": [{left,
// right, type, label, conditions, conditionList: [{left, operator, right}], labelBox}], "bounds":
// [x, y, w, h]}.
QByteArray JoinDiagramJson(const TJoinDiagramScene& scene);

// Applies an edit described in JSON to the tree: {"edit": "addTable", "schema", "table", "name",
// "left", "type", "conditions": [{"left", "operator", "right"}]}, "addQuery" (with "sql" instead
// of the table), "addCollection" (with "collection", a collection of a MongoDB connection's
// folder, instead of the table), "remove" ("node"), "rename" ("node", "name"), "join" ("node", "type",
// "conditions"), "query" ("node", "sql") or "clear". What is wrong with it, else empty.
QString ApplyJoinTreeEditText(TDataSource& source, const QByteArray& edit);
// Reads the join of a node to be added ({"left", "type", "conditions"}, as in the edits above);
// what is wrong with it, else empty.
QString JoinOfEditText(const QByteArray& text, TDataSourceJoin& join);

} // namespace Engine
