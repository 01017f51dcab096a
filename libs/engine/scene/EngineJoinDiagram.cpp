/*
 * Turns a data source's join tree into positioned boxes and labelled joins, writes that scene as
 * compact JSON, and applies JSON edits to the tree. JoinDiagramScene does the layout and
 * JoinDiagramJson serialises what it placed; in the other direction ApplyJoinTreeEditText picks an
 * operation by the edit's name and hands the values to the join tree functions. Join types travel
 * as the enum's integer and conditions as left/operator/right objects both ways, so writer and
 * reader have to change together. Nothing here keeps state between calls.
 */
#include "scene/EngineJoinDiagram.h"

#include "query/EngineJoinTree.h"
#include "store/EngineCallbacks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Columns are 170 + 120 = 290 apart and rows 48 + 28 = 76. A label 90 wide, centred in the 120 gap
// between neighbouring columns, leaves 15 free on each side.
constexpr double DiagramNodeWidth = 170;
constexpr double DiagramNodeHeight = 48;
constexpr double DiagramColumnGap = 120;
constexpr double DiagramRowGap = 28;
constexpr double DiagramMargin = 20;
constexpr double DiagramLabelWidth = 90;
constexpr double DiagramLabelHeight = 20;

QJsonArray RectJson(const QRectF& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

// A value that is no array gives no conditions, and an item without an operator compares with "=".
std::vector<TJoinCondition> ConditionsOf(const QJsonValue& value)
{
  std::vector<TJoinCondition> conditions;
  for (const QJsonValue& item : value.toArray()) {
    const QJsonObject object = item.toObject();
    conditions.push_back({object.value("left"_L1).toString(), object.value("operator"_L1).toString(u"="_s),
                          object.value("right"_L1).toString()});
  }
  return conditions;
}

// A missing type, or one that is no whole number, counts as Inner, because toInt falls back to its
// default. Only whole numbers outside Inner to Full give nullopt, which relies on those two being
// the lowest and highest enum values.
std::optional<TJoinType> JoinTypeOf(const QJsonObject& edit)
{
  const int type = edit.value("type"_L1).toInt(int(TJoinType::Inner));
  if (type < int(TJoinType::Inner) || type > int(TJoinType::Full))
    return std::nullopt;
  return TJoinType(type);
}

} // namespace

QString JoinTypeLabel(TJoinType type)
{
  switch (type) {
  case TJoinType::Inner:
    return LocaliseText(u"INNER JOIN"_s);
  case TJoinType::Left:
    return LocaliseText(u"LEFT JOIN"_s);
  case TJoinType::Right:
    return LocaliseText(u"RIGHT JOIN"_s);
  case TJoinType::Full:
    return LocaliseText(u"FULL OUTER JOIN"_s);
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a type is added without a label.
  return {};
}

TJoinDiagramScene JoinDiagramScene(const TDataSource& source)
{
  TJoinDiagramScene scene;
  std::map<QString, int> columns;
  std::map<QString, size_t> placed;
  for (size_t row = 0; row < source.Nodes.size(); ++row) {
    const TDataSourceNode& node = source.Nodes[row];
    // A node stands one column right of the left end of the join that names it as Right, else in
    // column 0. The left node has to come earlier in source.Nodes, as one not met yet counts as
    // column 0. With b joined to a and c joined to b, the columns are 0, 1 and 2.
    int column = 0;
    for (const TDataSourceJoin& join : source.Joins)
      if (join.Right == node.Name)
        column = columns[join.Left] + 1;
    columns[node.Name] = column;
    TJoinDiagramNode made;
    made.Name = node.Name;
    made.IsQuery = node.Type == TJoinTreeNodeType::Query;
    made.IsPipeline = node.Type == TJoinTreeNodeType::AggregationPipeline;
    made.Sql = node.Sql;
    made.Caption = made.IsQuery            ? LocaliseText(u"SQL Query"_s)
                   : node.Schema.isEmpty() ? NodeObjectName(node)
                                           : node.Schema + u'.' + node.Object;
    made.Box =
      QRectF(DiagramMargin + column * (DiagramNodeWidth + DiagramColumnGap),
             DiagramMargin + double(row) * (DiagramNodeHeight + DiagramRowGap), DiagramNodeWidth, DiagramNodeHeight);
    placed[node.Name] = scene.Nodes.size();
    scene.Nodes.push_back(made);
    // A union ignores the null rectangle Bounds starts as, so the first box at 20,20 gives 0,0
    // with size 210 x 88. Without nodes Bounds stays null.
    scene.Bounds |= made.Box.adjusted(-DiagramMargin, -DiagramMargin, DiagramMargin, DiagramMargin);
  }
  for (const TDataSourceJoin& join : source.Joins) {
    const auto left = placed.find(join.Left);
    const auto right = placed.find(join.Right);
    // Both ends need a box to run the line between, so a join naming an absent node is left out of
    // the scene.
    if (left == placed.end() || right == placed.end())
      continue;
    TJoinDiagramJoin made;
    made.Left = join.Left;
    made.Right = join.Right;
    made.Type = join.Type;
    made.Label = JoinTypeLabel(join.Type);
    QStringList conditions;
    // One arg call with all three strings fills the places in a single pass; chained calls would
    // substitute again inside a field name that contains "%1".
    for (const TJoinCondition& condition : join.Conditions)
      conditions << u"%1 %2 %3"_s.arg(condition.LeftField, condition.CompareOperator, condition.RightField);
    made.Conditions = conditions.join(u'\n');
    made.ConditionList = join.Conditions;
    const QPointF from(scene.Nodes[left->second].Box.right(), scene.Nodes[left->second].Box.center().y());
    const QPointF to(scene.Nodes[right->second].Box.left(), scene.Nodes[right->second].Box.center().y());
    // For boxes at 20,20 and 310,96 the line runs from 190,44 to 310,120, its middle is 250,82 and
    // the label box starts at 205,72.
    const QPointF middle = (from + to) / 2;
    made.LabelBox = QRectF(middle.x() - DiagramLabelWidth / 2, middle.y() - DiagramLabelHeight / 2, DiagramLabelWidth,
                           DiagramLabelHeight);
    scene.Joins.push_back(made);
  }
  return scene;
}

QByteArray JoinDiagramJson(const TJoinDiagramScene& scene)
{
  QJsonArray nodes;
  for (const TJoinDiagramNode& node : scene.Nodes)
    nodes.append(QJsonObject{{"name"_L1, node.Name},
                             {"caption"_L1, node.Caption},
                             {"query"_L1, node.IsQuery},
                             {"pipeline"_L1, node.IsPipeline},
                             {"sql"_L1, node.Sql},
                             {"box"_L1, RectJson(node.Box)}});
  QJsonArray joins;
  for (const TJoinDiagramJoin& join : scene.Joins) {
    // The conditions again as separate fields, in the shape ConditionsOf reads, so they can come
    // back unchanged in an edit.
    QJsonArray conditions;
    for (const TJoinCondition& condition : join.ConditionList)
      conditions.append(QJsonObject{{"left"_L1, condition.LeftField},
                                    {"operator"_L1, condition.CompareOperator},
                                    {"right"_L1, condition.RightField}});
    joins.append(QJsonObject{{"left"_L1, join.Left},
                             {"right"_L1, join.Right},
                             {"type"_L1, int(join.Type)},
                             {"label"_L1, join.Label},
                             {"conditions"_L1, join.Conditions},
                             {"conditionList"_L1, conditions},
                             {"labelBox"_L1, RectJson(join.LabelBox)}});
  }
  return QJsonDocument(QJsonObject{{"nodes"_L1, nodes}, {"joins"_L1, joins}, {"bounds"_L1, RectJson(scene.Bounds)}})
    .toJson(QJsonDocument::Compact);
}

// The caller's join is assigned only after the text has parsed and the type is in range, so an
// error leaves it as it was.
QString JoinOfEditText(const QByteArray& text, TDataSourceJoin& join)
{
  QJsonParseError parsed{};
  const QJsonObject edit = QJsonDocument::fromJson(text, &parsed).object();
  if (parsed.error != QJsonParseError::NoError)
    return LocaliseText(u"The join cannot be read: %1."_s).arg(parsed.errorString());
  const std::optional<TJoinType> type = JoinTypeOf(edit);
  if (!type)
    return LocaliseText(u"The edit names no join type."_s);
  join = {edit.value("left"_L1).toString(), {}, *type, ConditionsOf(edit.value("conditions"_L1))};
  return {};
}

QString ApplyJoinTreeEditText(TDataSource& source, const QByteArray& text)
{
  QJsonParseError parsed{};
  const QJsonObject edit = QJsonDocument::fromJson(text, &parsed).object();
  if (parsed.error != QJsonParseError::NoError)
    return LocaliseText(u"The edit cannot be read: %1."_s).arg(parsed.errorString());
  const QString kind = edit.value("edit"_L1).toString();
  const QString node = edit.value("node"_L1).toString();
  // Read for every kind of edit: a "remove" without a type passes, as a missing one counts as
  // Inner, but an out-of-range number is refused whatever the kind.
  const std::optional<TJoinType> type = JoinTypeOf(edit);
  if (!type)
    return LocaliseText(u"The edit names no join type."_s);
  if (kind == "addTable"_L1 || kind == "addQuery"_L1 || kind == "addCollection"_L1) {
    TDataSourceNode added;
    added.Name = edit.value("name"_L1).toString();
    added.Type = kind == "addQuery"_L1 ? TJoinTreeNodeType::Query : TJoinTreeNodeType::Table;
    added.Schema = edit.value("schema"_L1).toString();
    added.Object = edit.value("table"_L1).toString();
    added.Sql = edit.value("sql"_L1).toString();
    if (kind == "addCollection"_L1) {
      added.Collection = edit.value("collection"_L1).toString();
      // Checked before AddJoinTreeNode is called, so a refused name leaves the tree untouched.
      if (added.Collection.isEmpty() || LeavesCollectionFolder(added.Collection))
        return LocaliseText(u"\"%1\" is no collection of the connection's folder."_s).arg(added.Collection);
    }
    return AddJoinTreeNode(source, added,
                           {edit.value("left"_L1).toString(), {}, *type, ConditionsOf(edit.value("conditions"_L1))});
  }
  if (kind == "remove"_L1)
    return RemoveJoinTreeNode(source, node);
  if (kind == "rename"_L1)
    return RenameJoinTreeNode(source, node, edit.value("name"_L1).toString());
  if (kind == "join"_L1)
    return UpdateJoinTreeJoin(source, node, *type, ConditionsOf(edit.value("conditions"_L1)));
  if (kind == "query"_L1)
    return UpdateJoinTreeQueryNode(source, node, edit.value("sql"_L1).toString());
  if (kind == "clear"_L1) {
    ClearJoinTree(source);
    return {};
  }
  // Valid JSON that is no object, or has no "edit", also ends here, with an empty kind.
  return LocaliseText(u"The edit \"%1\" is unknown."_s).arg(kind);
}

} // namespace Engine
