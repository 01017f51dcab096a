/*
 * Edits the tree of nodes and joins that makes up a data source and translates it into the source
 * a chart query is built from. The first node is the root; another node hangs on the tree through
 * the join whose Right holds its name. Node names are unique regardless of case, while joins store
 * the node's exact spelling, so names from callers go through FindNode first. Editing functions
 * that can fail return an empty string on success, or a message, in which case the source is
 * unchanged. ChartSourceOf does the translation, and JoinTreeColumnsError checks the result's join
 * conditions against real columns.
 */
#include "query/EngineJoinTree.h"

#include "store/EngineCallbacks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Translates one node for the chart query. Documents are read through a pipeline, so only such a
// node gets stages here, with its field actions already added.
TChartNode ChartNodeOf(const TDataSourceNode& node)
{
  TChartNode made;
  made.Name = node.Name;
  made.Kind = node.Type == TJoinTreeNodeType::Query ? TChartNodeKind::Query
              : ReadsDocuments(node)                ? TChartNodeKind::Pipeline
                                                    : TChartNodeKind::Table;
  made.Schema = node.Schema;
  made.Table = NodeObjectName(node);
  made.Sql = node.Sql;
  if (made.Kind == TChartNodeKind::Pipeline)
    made.Stages = StagesWithFieldActions(node.Stages, node.Fields);
  // A pipeline's fields come from its stages; its node lists only array actions.
  for (const TNodeField& field : node.Fields) {
    if (made.Kind == TChartNodeKind::Pipeline)
      break;
    // Known fields include the disabled ones. With "amount" enabled and "note" disabled,
    // KnownFields holds both and Fields only "amount".
    made.KnownFields.append(field.Name);
    if (field.Enabled)
      made.Fields.append(field.Name);
  }
  // The reader and the settings check the rows before a node holds them.
  made.Filters = FilterConditionsOfRows(node.Filters).value_or(QList<TFilterCondition>());
  return made;
}

TChartSampling ChartSamplingOf(const TSampling& sampling)
{
  // The mode is carried over by its number, so a change to either enumeration that shifts the
  // values stops the build here instead of picking another mode.
  static_assert(int(TSamplingMode::All) == int(TChartSampling::TMode::All) &&
                int(TSamplingMode::First) == int(TChartSampling::TMode::First) &&
                int(TSamplingMode::Last) == int(TChartSampling::TMode::Last) &&
                int(TSamplingMode::Random) == int(TChartSampling::TMode::Random));
  TChartSampling made;
  made.Mode = TChartSampling::TMode(int(sampling.Mode));
  made.Percent = sampling.Unit == TSamplingUnit::Percent;
  made.Size = sampling.Size;
  made.Rate = sampling.Rate;
  return made;
}

// Ignores case and returns the end iterator when there is no such node. The iterator is
// invalidated by any change to the node list.
std::vector<TDataSourceNode>::iterator FindNode(TDataSource& source, const QString& name)
{
  return std::find_if(source.Nodes.begin(), source.Nodes.end(),
                      [&](const TDataSourceNode& node) { return node.Name.compare(name, Qt::CaseInsensitive) == 0; });
}

QString UnknownNodeError(const QString& name)
{
  return LocaliseText(u"The data source has no node \"%1\"."_s).arg(name);
}

} // namespace

namespace {

// The stages that give an array field its action; none for the default.
QJsonArray FieldActionStages(const TNodeField& field)
{
  // The index of an unwound element passes through a field of its own, removed again.
  static const QString indexField = u"__deverirArrayIndex"_s;
  // A field "tags" is read as "$tags" in expressions but written under its plain name.
  const QString path = u'$' + field.Name;
  const auto stage = [](const QString& name, const QJsonValue& spec) { return QJsonObject{{name, spec}}; };
  const auto set = [&](const QJsonValue& value) { return stage(u"$set"_s, QJsonObject{{field.Name, value}}); };
  const QJsonObject isArray{{u"$isArray"_s, path}};
  // Replaces an array by one of its elements and leaves any other value alone. Index 0 takes the
  // first element and -1 the last, as $arrayElemAt counts negative indexes from the end.
  const auto element = [&](int index) {
    return set(QJsonObject{
      {u"$cond"_s, QJsonArray{isArray, QJsonObject{{u"$arrayElemAt"_s, QJsonArray{path, index}}}, path}}});
  };
  // Unwinding keeps a document whose array is empty or missing, once, without the field.
  QJsonObject unwind{{u"path"_s, path}, {u"preserveNullAndEmptyArrays"_s, true}};
  switch (field.Action) {
  case TFieldAction::None:
    return {};
  case TFieldAction::UnwindArray:
    return {stage(u"$unwind"_s, unwind)};
  case TFieldAction::ArrayToSize:
    // $size fails on a value that is no array, so the test comes first: [4, 5, 6] becomes 3, and
    // anything else becomes null.
    return {set(QJsonObject{{u"$cond"_s, QJsonArray{isArray, QJsonObject{{u"$size"_s, path}}, QJsonValue::Null}}})};
  case TFieldAction::ArrayToIndex:
    unwind.insert(u"includeArrayIndex"_s, indexField);
    // The order matters: unwinding writes the position to the helper field, the next stage copies
    // it over the element, and the last removes the helper. A document whose array has two
    // elements becomes two documents holding 0 and 1.
    return {stage(u"$unwind"_s, unwind), set(u'$' + indexField), stage(u"$unset"_s, indexField)};
  case TFieldAction::FirstElementInArray:
    return {element(0)};
  case TFieldAction::LastElementInArray:
    return {element(-1)};
  }
  return {};
}

} // namespace

// Appends the node's field actions and exclusions to its own pipeline. Actions follow the order of
// the fields, and each works on the output of the stages before it.
QByteArray StagesWithFieldActions(const QByteArray& stages, const std::vector<TNodeField>& fields)
{
  QJsonArray all = stages.isEmpty() ? QJsonArray() : QJsonDocument::fromJson(stages).array();
  const qsizetype own = all.size();
  for (const TNodeField& field : fields)
    for (const QJsonValue& stage : FieldActionStages(field))
      all.append(stage);
  // A field left out goes after every action, each on its own so that a field and one of its
  // own fields may both be left out.
  for (const TNodeField& field : fields)
    if (!field.Enabled)
      all.append(QJsonObject{{u"$unset"_s, field.Name}});
  // When nothing was appended the original text is returned as it came, without being parsed and
  // written anew.
  return all.size() == own ? stages : QJsonDocument(all).toJson(QJsonDocument::Compact);
}

TChartSource ChartSourceOf(const TDataSource& source)
{
  TChartSource made;
  made.DataSource = source.Name;
  made.Sampling = ChartSamplingOf(source.Sampling);
  made.CustomFields = source.CustomFields;
  // A source without nodes still passes on its name, sampling and custom fields.
  if (source.Nodes.empty())
    return made;
  const TChartNode root = ChartNodeOf(source.Nodes.front());
  made.Kind = root.Kind;
  made.Schema = root.Schema;
  made.Table = root.Table;
  made.Sql = root.Sql;
  made.Name = root.Name;
  made.Fields = root.Fields;
  made.KnownFields = root.KnownFields;
  made.Filters = root.Filters;
  made.Stages = StagesWithFieldActions(source.Nodes.front().Stages, source.Nodes.front().Fields);
  // Points into the source's own node list, which does not change during the call.
  std::map<QString, const TDataSourceNode*> nodes;
  for (const TDataSourceNode& node : source.Nodes)
    nodes.emplace(node.Name, &node);
  const std::set<QString> read = source.ReadNodeNames();
  for (const TDataSourceJoin& join : source.Joins) {
    // A join whose right node is not among the names to read is left out, so the query does not
    // touch that node.
    if (!read.count(join.Right))
      continue;
    TChartJoin joined;
    joined.Left = join.Left;
    if (const auto right = nodes.find(join.Right); right != nodes.end())
      joined.Right = ChartNodeOf(*right->second);
    joined.Type = TCMChartsDataSourceJoinType(join.Type);
    for (const TJoinCondition& condition : join.Conditions)
      joined.Conditions.push_back({condition.LeftField, condition.CompareOperator, condition.RightField});
    made.Joins.push_back(joined);
  }
  return made;
}

bool HasNode(const TDataSource& source, const QString& name)
{
  return std::any_of(source.Nodes.begin(), source.Nodes.end(),
                     [&](const TDataSourceNode& node) { return node.Name.compare(name, Qt::CaseInsensitive) == 0; });
}

// Counts up from 2 until a name is free. With "Orders" and "Orders 2" taken, the result is "Orders
// 3"; the node list is finite, so the loop ends.
QString FreeNodeName(const TDataSource& source, const QString& base)
{
  if (!HasNode(source, base))
    return base;
  for (int number = 2;; ++number)
    if (const QString name = u"%1 %2"_s.arg(base, QString::number(number)); !HasNode(source, name))
      return name;
}

// Applies to nodes that read documents. A dot in the name would make it unclear where the node
// ends and the field begins: "a.b.c" could be field "c" of "a.b" or field "b.c" of "a".
QString DocumentNodeNameError(const QString& name)
{
  if (!name.contains(u'.'))
    return {};
  return LocaliseText(u"The name \"%1\" cannot contain \".\": the node's fields are named \"node.field\"."_s)
    .arg(name);
}

// Adds a node and the join that attaches it. Both are taken by value because the name and the
// join's ends are corrected before they are stored, and every check comes before the first change
// to the source.
QString AddJoinTreeNode(TDataSource& source, TDataSourceNode node, TDataSourceJoin join)
{
  if (node.Type == TJoinTreeNodeType::Query ? node.Sql.trimmed().isEmpty() : NodeObjectName(node).isEmpty())
    return LocaliseText(u"A node needs a table or a query."_s);
  node.Name = node.Name.trimmed();
  const bool documents = ReadsDocuments(node);
  // A missing name is derived from the object. For documents the dots are replaced, so "logs.app"
  // becomes "logs_app" and meets the rule on dots without being checked.
  if (node.Name.isEmpty())
    node.Name = FreeNodeName(source, node.Type == TJoinTreeNodeType::Query ? u"Query"_s
                                     : documents ? QString(NodeObjectName(node)).replace(u'.', u'_')
                                                 : NodeObjectName(node));
  else if (HasNode(source, node.Name))
    return LocaliseText(u"The data source already has a node \"%1\"."_s).arg(node.Name);
  else if (QString error = documents ? DocumentNodeNameError(node.Name) : QString(); !error.isEmpty())
    return error;
  // The first node becomes the root, and the join passed with it is ignored.
  if (source.Nodes.empty()) {
    source.Nodes.push_back(node);
    return {};
  }
  // Checked before the new node is added, so a node cannot be joined to itself.
  if (!HasNode(source, join.Left))
    return UnknownNodeError(join.Left);
  // Stores the node's own spelling, because later steps compare join names exactly: "ORDERS" given
  // for the node "Orders" is kept as "Orders".
  join.Left = FindNode(source, join.Left)->Name;
  join.Right = node.Name;
  source.Nodes.push_back(node);
  source.Joins.push_back(join);
  return {};
}

// Removes a node together with everything joined below it. With joins A-B, B-C and A-D, removing B
// also takes C and leaves A and D.
QString RemoveJoinTreeNode(TDataSource& source, const QString& name)
{
  const auto found = FindNode(source, name);
  if (found == source.Nodes.end())
    return UnknownNodeError(name);
  // The node and, in the order they attach, every node joined below one already removed.
  std::set<QString> removed{found->Name};
  for (const TDataSourceJoin& join : source.Joins)
    if (removed.count(join.Left))
      removed.insert(join.Right);
  std::erase_if(source.Nodes, [&](const TDataSourceNode& node) { return removed.count(node.Name) > 0; });
  // Testing the right end covers both: a join whose left node is removed has had its right node
  // added to the set above.
  std::erase_if(source.Joins, [&](const TDataSourceJoin& join) { return removed.count(join.Right) > 0; });
  return {};
}

void ClearJoinTree(TDataSource& source)
{
  source.Nodes.clear();
  source.Joins.clear();
}

// Removes only the join. The node stays in the source, and nodes joined below it remain joined to
// it.
QString RemoveJoinTreeJoin(TDataSource& source, const QString& right)
{
  const auto found = FindNode(source, right);
  if (found == source.Nodes.end())
    return UnknownNodeError(right);
  if (std::erase_if(source.Joins, [&](const TDataSourceJoin& join) { return join.Right == found->Name; }) == 0)
    return LocaliseText(u"The node \"%1\" is joined to no other node."_s).arg(found->Name);
  return {};
}

QString RenameJoinTreeNode(TDataSource& source, const QString& name, const QString& newName)
{
  const auto found = FindNode(source, name);
  if (found == source.Nodes.end())
    return UnknownNodeError(name);
  const QString to = newName.trimmed();
  if (to.isEmpty())
    return LocaliseText(u"A node needs a name."_s);
  // A name that differs from the old one only in case is allowed, since the clash found would be
  // the node itself: "orders" can become "Orders".
  if (to.compare(found->Name, Qt::CaseInsensitive) != 0 && HasNode(source, to))
    return LocaliseText(u"The data source already has a node \"%1\"."_s).arg(to);
  if (QString error = ReadsDocuments(*found) ? DocumentNodeNameError(to) : QString(); !error.isEmpty())
    return error;
  // The old name is copied before it is overwritten, because the joins still hold it and are
  // matched against it exactly.
  const QString from = found->Name;
  found->Name = to;
  for (TDataSourceJoin& join : source.Joins) {
    if (join.Left == from)
      join.Left = to;
    if (join.Right == from)
      join.Right = to;
  }
  return {};
}

// Replaces the join's type and its whole list of conditions; old conditions are not merged. The
// root has no join of its own, so it is refused.
QString UpdateJoinTreeJoin(TDataSource& source, const QString& right, TJoinType type,
                           const std::vector<TJoinCondition>& conditions)
{
  const auto found = FindNode(source, right);
  if (found == source.Nodes.end())
    return UnknownNodeError(right);
  const auto join = std::find_if(source.Joins.begin(), source.Joins.end(),
                                 [&](const TDataSourceJoin& each) { return each.Right == found->Name; });
  if (join == source.Joins.end())
    return LocaliseText(u"The node \"%1\" is the root of the data source and has no join."_s).arg(found->Name);
  join->Type = type;
  join->Conditions = conditions;
  return {};
}

QString UpdateJoinTreeQueryNode(TDataSource& source, const QString& name, const QString& sql)
{
  const auto found = FindNode(source, name);
  if (found == source.Nodes.end())
    return UnknownNodeError(name);
  if (found->Type != TJoinTreeNodeType::Query)
    return LocaliseText(u"The node \"%1\" is no query."_s).arg(found->Name);
  // Trimming serves only this test; the SQL is stored exactly as given.
  if (sql.trimmed().isEmpty())
    return LocaliseText(u"A query node needs its SQL."_s);
  found->Sql = sql;
  return {};
}

// Reads the columns of the root and of each joined node from the database, then compares both
// sides of every join condition with them. It stops at the first failed read or missing column and
// returns that message; an empty string means all were found.
QString JoinTreeColumnsError(QSqlDatabase& database, const TChartSource& source, TConnectionKind kind)
{
  std::map<QString, QStringList> columns;
  QList<TChartNode> nodes{SourceRoot(source)};
  for (const TChartJoin& join : source.Joins)
    nodes.append(join.Right);
  for (const TChartNode& node : nodes) {
    QStringList read;
    if (const QString error = ReadNodeColumns(database, node, kind, read); !error.isEmpty())
      return error;
    columns[node.Name] = read;
  }
  const auto check = [&](const QString& node, const QString& field) {
    // Field names must match in case too. A join naming a node that was not read gets an empty
    // column list here, so it is reported as a missing column.
    return columns[node].contains(field) ? QString() : LocaliseText(u"no column '%1' in node '%2'"_s).arg(field, node);
  };
  for (const TChartJoin& join : source.Joins)
    for (const TChartJoinCondition& condition : join.Conditions) {
      if (QString error = check(join.Left, condition.LeftField); !error.isEmpty())
        return error;
      if (QString error = check(join.Right.Name, condition.RightField); !error.isEmpty())
        return error;
    }
  return {};
}

} // namespace Engine
