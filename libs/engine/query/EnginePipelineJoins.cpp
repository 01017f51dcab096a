/*
 * Turns a chart source into documents and runs the caller's further stages over them.
 * RunPipelineSource picks the route: a sampled source is read by a nested call with its sampling
 * cleared and thinned by TDocumentSample, a joined one is assembled in memory, and a plain one
 * runs its own and the further stages as one pipeline on the collection file. For joins, ReadNode
 * loads a node's output, Join widens the rows by one place per node, and JoinedDocument keys a
 * finished row by node name. PipelineDistinctValues sits on top and ends its read through the Take
 * callback.
 */
#include "query/EnginePipelineJoins.h"

#include "store/EngineCallbacks.h"
#include "documents/EngineDocumentFile.h"
#include "query/EngineDocumentsDataset.h"

#include "documents/EngineBson.h"

#include <QDateTime>

#include <algorithm>
#include <deque>
#include <optional>
#include <random>
#include <set>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

using namespace Docs;

// A row of the join: each joined node's document, by the node's place in the tree (missing
// where an outer join found no match).
using TJoinedRow = std::vector<std::optional<TDocument>>;

// One node's finished output. Join refers to the documents by their index, so their order must
// stay fixed while it runs.
struct TNodeOutput {
  QString Name;
  std::vector<TDocument> Documents;
};

QString NodeStagesError(const QString& node, const QString& error)
{
  return LocaliseText(u"Node \"%1\": %2"_s).arg(node, error);
}

// The node's own stages over its collection, every document kept.
std::optional<TNodeOutput> ReadNode(const TChartNode& node, const QString& folder, const std::atomic<bool>* cancel,
                                    TPipelineResult& failure)
{
  // The parse error lands in failure.Error first and is then wrapped with the node's name.
  bson_t* stages = StagesFromJson(node.Stages, failure.Error);
  if (!stages) {
    failure.Error = NodeStagesError(node.Name, failure.Error);
    return std::nullopt;
  }
  // The node gets fresh options with just the cancel flag: the caller's other options are meant
  // for the final run over the joined rows, not for a single node.
  TPipelineOptions options;
  options.Cancel = cancel;
  TPipelineResult read = RunPipelineOnFile(CollectionFilePath(folder, node.Table), stages, options);
  // The parsed stages are owned here and are released ahead of the error check, so success and
  // failure both pass through it.
  Bson().Destroy(stages);
  if (read.Cancelled || !read.Error.isEmpty()) {
    // A cancelled read takes this path too, so callers have to look at Cancelled before they show
    // Error.
    failure.Cancelled = read.Cancelled;
    // A negative FailedStage means the error belongs to no stage. Otherwise it counts from zero
    // and is shown from one: index 0 becomes "stage 1".
    failure.Error = read.FailedStage < 0 ? NodeStagesError(node.Name, read.Error)
                                         : NodeStagesError(node.Name, LocaliseText(u"stage %1: %2"_s)
                                                                        .arg(read.FailedStage + 1)
                                                                        .arg(read.Error));
    return std::nullopt;
  }
  return TNodeOutput{node.Name, std::move(read.Documents)};
}

TValue FieldOf(const TDocument& doc, const QString& field)
{
  return PathValue(doc, SplitPath(field.toStdString()));
}

// Decides one join condition. Null or missing on either side fails it whatever the operator, so
// even <> does not hold against a null.
bool Holds(const TValue& left, const QString& op, const TValue& right)
{
  if (left.IsNullish() || right.IsNullish())
    return false;
  if (op == u"=")
    return Equal(left, right);
  if (op == u"<>" || op == u"!=")
    return !Equal(left, right);
  // Equality and inequality are settled above this test, so values of different type brackets can
  // still satisfy <>, but not an ordering.
  if (TypeBracket(left.Type()) != TypeBracket(right.Type()))
    return false;
  const int order = Compare(left, right);
  // The last arm tests the operator as well, so an unknown operator yields false instead of
  // passing as >=.
  return op == u"<" ? order < 0 : op == u"<=" ? order <= 0 : op == u">" ? order > 0 : op == u">=" && order >= 0;
}

// Join finds its candidates by this key, so values that Equal accepts must produce the same bytes
// or matches would be lost. A clash between unequal values does no harm, because the conditions
// are checked again on the documents.
std::string HashKey(const TValue& value)
{
  std::string key;
  AppendKey(value, key);
  return key;
}

// Attaches the right node's documents to the rows, by the join's kind and conditions.
std::vector<TJoinedRow> Join(std::vector<TJoinedRow> rows, size_t width, size_t leftNode, const TNodeOutput& right,
                             const TChartJoin& join)
{
  // A full join sets both flags and an inner join neither, so the loops below need no further case
  // for the kind.
  const bool keepLeft = join.Type == ChartsDataSourceJoinTypeLeft || join.Type == ChartsDataSourceJoinTypeFull;
  const bool keepRight = join.Type == ChartsDataSourceJoinTypeRight || join.Type == ChartsDataSourceJoinTypeFull;
  // An equality condition narrows the candidates through a hash of the right node's values.
  const auto equality = std::find_if(join.Conditions.begin(), join.Conditions.end(),
                                     [](const TChartJoinCondition& c) { return c.Operator == u"="; });
  // Maps the key of a right document's value to its index. Documents whose value is null or
  // missing stay out, since no condition can hold for them; a right or full join still emits them
  // as unmatched.
  std::unordered_multimap<std::string, size_t> index;
  if (equality != join.Conditions.end())
    for (size_t i = 0; i < right.Documents.size(); ++i)
      if (const TValue value = FieldOf(right.Documents[i], equality->RightField); !value.IsNullish())
        index.emplace(HashKey(value), i);
  // Tests the complete list of conditions, including the one the index was built on. With an empty
  // list it is true, so each left document pairs with each right one.
  const auto matches = [&](const TDocument& leftDoc, const TDocument& rightDoc) {
    return std::all_of(join.Conditions.begin(), join.Conditions.end(), [&](const TChartJoinCondition& c) {
      return Holds(FieldOf(leftDoc, c.LeftField), c.Operator, FieldOf(rightDoc, c.RightField));
    });
  };
  std::vector<bool> rightMatched(right.Documents.size(), false);
  std::vector<TJoinedRow> joined;
  for (TJoinedRow& row : rows) {
    bool matched = false;
    // The row is copied for each match because one left row may match several right documents;
    // three matches give three joined rows.
    const auto attach = [&](size_t i) {
      if (!matches(*row[leftNode], right.Documents[i]))
        return;
      matched = true;
      rightMatched[i] = true;
      TJoinedRow made = row;
      made.push_back(right.Documents[i]);
      joined.push_back(std::move(made));
    };
    // A row whose left node is missing after an earlier outer join enters neither branch. It stays
    // unmatched, so it survives only where the join keeps left rows.
    if (row[leftNode] && equality != join.Conditions.end()) {
      const TValue value = FieldOf(*row[leftNode], equality->LeftField);
      if (!value.IsNullish()) {
        // The hash container promises no useful order among equal keys, so the indexes are
        // collected and sorted before they are attached.
        const auto [from, to] = index.equal_range(HashKey(value));
        std::vector<size_t> candidates;
        for (auto at = from; at != to; ++at)
          candidates.push_back(at->second);
        // The right node's order within a row's matches.
        std::sort(candidates.begin(), candidates.end());
        for (const size_t i : candidates)
          attach(i);
      }
    } else if (row[leftNode]) {
      for (size_t i = 0; i < right.Documents.size(); ++i)
        attach(i);
    }
    // An empty place is added for the right node to keep the row as wide as the list of names. The
    // row can be moved here because no match has copied it and the loop is done with it.
    if (!matched && keepLeft) {
      row.emplace_back();
      joined.push_back(std::move(row));
    }
  }
  if (keepRight)
    for (size_t i = 0; i < right.Documents.size(); ++i)
      if (!rightMatched[i]) {
        // The width counts the nodes joined so far. With two of them the row starts as two empty
        // places and the right document goes to index 2, the place its name gets in RunJoined.
        TJoinedRow made(width);
        made.push_back(right.Documents[i]);
        joined.push_back(std::move(made));
      }
  return joined;
}

// Relies on place i of the row belonging to names[i]. Empty places are skipped, so an unmatched
// node has no field at all instead of a null one.
TDocument JoinedDocument(const TJoinedRow& row, const std::vector<QString>& names)
{
  TDocument doc;
  for (size_t i = 0; i < row.size(); ++i)
    if (row[i])
      doc.Fields.emplace_back(names[i].toStdString(), TValue::Doc(*row[i]));
  return doc;
}

TPipelineResult RunJoined(const TChartSource& source, const QString& folder, const TValue& stages,
                          const TPipelineOptions& options)
{
  TPipelineResult failure;
  TChartNode root = SourceRoot(source);
  // The root's own stages are taken from the source, so ReadNode treats it like any other node.
  root.Stages = source.Stages;
  const std::optional<TNodeOutput> first = ReadNode(root, folder, options.Cancel, failure);
  if (!first)
    return failure;
  std::vector<QString> names{first->Name};
  std::vector<TJoinedRow> rows;
  for (const TDocument& doc : first->Documents)
    rows.push_back({doc});
  // Joins are applied in list order, and the left node must already be among the names. With names
  // {a}, joining b to a and then c to b finds b at index 1 with width 2.
  for (const TChartJoin& join : source.Joins) {
    const auto left = std::find(names.begin(), names.end(), join.Left);
    if (left == names.end()) {
      failure.Error = LocaliseText(u"The node \"%1\" is not joined yet."_s).arg(join.Left);
      return failure;
    }
    const std::optional<TNodeOutput> right = ReadNode(join.Right, folder, options.Cancel, failure);
    if (!right)
      return failure;
    rows = Join(std::move(rows), names.size(), size_t(left - names.begin()), *right, join);
    // The name is added after the rows have been widened, so the size passed to Join is still the
    // width without the right node.
    names.push_back(right->Name);
  }
  size_t next = 0;
  return RunPipeline(
    [&](TDocument& doc, QString&) {
      if (next >= rows.size())
        return false;
      doc = JoinedDocument(rows[next++], names);
      return true;
    },
    stages, options);
}

// The documents a data source's sampling keeps of its output, in the output's order: the first or
// the last Size, Size at random, or with Percent the first, last or random Rate percent (rounded
// up, as the database path counts them). The first Size end the read; the others see it all.
class TDocumentSample {
public:
  // The sampling is copied, so the sample does not depend on the source staying alive.
  explicit TDocumentSample(const TChartSampling& sampling) : FSampling(sampling) {}

  // Offers the next document; false once no further one can be kept.
  bool Offer(TDocument& doc)
  {
    ++FSeen;
    // A percentage needs the total count, so everything is held until Kept is called.
    if (FSampling.Percent) {
      FKept.push_back(std::move(doc));
      return true;
    }
    switch (FSampling.Mode) {
    case TChartSampling::TMode::Last:
      FKept.push_back(std::move(doc));
      // Keeps a sliding window: once Size is exceeded the oldest document drops out, leaving the
      // last Size when the input ends.
      if (int64_t(FKept.size()) > FSampling.Size)
        FKept.pop_front();
      return true;
    case TChartSampling::TMode::Random:
      // Reservoir sampling: each document seen is kept with the same chance.
      if (int64_t(FKept.size()) < FSampling.Size)
        FKept.push_back(std::move(doc));
      else if (const int64_t at = std::uniform_int_distribution<int64_t>(0, FSeen - 1)(FRandom); at < FSampling.Size)
        FKept[size_t(at)] = std::move(doc);
      return true;
    default:
      FKept.push_back(std::move(doc));
      return int64_t(FKept.size()) < FSampling.Size;
    }
  }

  // Moves the documents out, so it is meant to be called once, after the last Offer.
  std::deque<TDocument> Kept()
  {
    if (!FSampling.Percent)
      return std::move(FKept);
    // The rows numbered n = 1..c whose (n - 1) * 100 < c * rate: the first ceil(c * rate / 100).
    const int64_t count = int64_t(FKept.size());
    int64_t share = 0;
    // With 7 documents and a rate of 50, the share grows while share * 100 < 350 and stops at 4,
    // the rounded-up half. The count bounds it when the rate is above 100.
    while (share < count && double(share) * 100 < double(count) * FSampling.Rate)
      ++share;
    // After shuffling, the first share documents are a random choice, so the random mode can use
    // the same cut as the first mode.
    if (FSampling.Mode == TChartSampling::TMode::Random)
      std::shuffle(FKept.begin(), FKept.end(), FRandom);
    if (FSampling.Mode == TChartSampling::TMode::Last)
      FKept.erase(FKept.begin(), FKept.end() - share);
    else
      FKept.erase(FKept.begin() + share, FKept.end());
    return std::move(FKept);
  }

private:
  const TChartSampling FSampling;
  std::deque<TDocument> FKept;
  int64_t FSeen = 0;
  std::mt19937_64 FRandom{std::random_device{}()};
};

// The source's output as its sampling keeps it, then the further stages over that.
TPipelineResult RunSampledSource(const TChartSource& source, const QString& folder, const TValue& stages,
                                 const TPipelineOptions& options)
{
  if (QString error = SamplingError(source.Sampling); !error.isEmpty()) {
    TPipelineResult refused;
    refused.Error = error;
    return refused;
  }
  TChartSource whole = source;
  // Without clearing the sampling, the nested RunPipelineSource call would come straight back here
  // and recurse without end.
  whole.Sampling = {};
  TDocumentSample sample(source.Sampling);
  TPipelineOptions own;
  // Only the cancel flag is passed on. The caller's Take and limits must act on the output of the
  // further stages, not on the documents being sampled.
  own.Cancel = options.Cancel;
  own.Take = [&sample](TDocument& doc) { return sample.Offer(doc); };
  TPipelineResult read = RunPipelineSource(whole, folder, TValue::Array({}), own);
  if (read.Cancelled || !read.Error.isEmpty())
    return read;
  std::deque<TDocument> kept = sample.Kept();
  return RunPipeline(
    [&kept](TDocument& doc, QString&) {
      if (kept.empty())
        return false;
      doc = std::move(kept.front());
      kept.pop_front();
      return true;
    },
    stages, options);
}

} // namespace

TPipelineResult RunPipelineSource(const TChartSource& source, const QString& folder, const TValue& stages,
                                  const TPipelineOptions& options)
{
  // Sampling is tested before joins, because a sample is drawn from the joined output and not from
  // the separate nodes.
  if (IsSampled(source.Sampling))
    return RunSampledSource(source, folder, stages, options);
  if (!source.Joins.isEmpty())
    return RunJoined(source, folder, stages, options);
  QString error;
  bson_t* own = StagesFromJson(source.Stages, error);
  if (!own) {
    TPipelineResult failure;
    failure.Error = error;
    return failure;
  }
  TValue all = ArrayFromBson(own);
  Bson().Destroy(own);
  // Stages that are not an array add nothing, and the source's own stages run alone.
  if (stages.IsArray())
    for (const TValue& stage : stages.ArrayValue())
      all.MutableArray().push_back(stage);
  return RunPipelineOnFile(CollectionFilePath(folder, source.Table), all, options);
}

// Opens one level only: {"orders": {"id": 1}} becomes {"orders.id": 1}, while a document nested
// deeper stays a value of its column.
TDocument FlattenJoinedDocument(const TDocument& joined)
{
  TDocument flat;
  for (const auto& [node, value] : joined.Fields)
    if (value.IsDoc())
      for (const auto& [field, fieldValue] : value.DocValue().Fields)
        flat.Fields.emplace_back(node + '.' + field, fieldValue);
  return flat;
}

TDistinctValues PipelineDistinctValues(const TChartSource& source, const QString& folder, const QString& column,
                                       int32_t limit, const std::atomic<bool>* cancel)
{
  if (limit < 1)
    return {{}, u"At least one value must be asked for."_s};
  // The documents pass one at a time; the read ends with the limit's last new value.
  const std::string key = column.toStdString();
  // Set as soon as a document has the column, even with a null, which tells a column full of nulls
  // from one that does not exist.
  bool held = false;
  int64_t read = 0;
  std::set<std::string> keys;
  std::vector<Docs::TValue> found;
  Docs::TPipelineOptions options;
  options.Cancel = cancel;
  options.Take = [&](Docs::TDocument& document) {
    ++read;
    const Docs::TDocument flat = source.Joins.isEmpty() ? Docs::TDocument() : FlattenJoinedDocument(document);
    const Docs::TValue* value = (source.Joins.isEmpty() ? document : flat).Find(key);
    held = held || value;
    if (!value || value->IsNullish())
      return true;
    std::string valueKey;
    Docs::AppendKey(*value, valueKey);
    // The first of several equal values is the one kept and shown. Returning false below once the
    // limit is reached ends the read.
    if (keys.insert(std::move(valueKey)).second)
      found.push_back(*value);
    return found.size() < size_t(limit);
  };
  const Docs::TPipelineResult result = RunPipelineSource(source, folder, Docs::TValue::Array({}), options);
  if (result.Cancelled)
    return {};
  if (!result.Error.isEmpty())
    return {{}, result.Error};
  // When nothing was read, the column cannot be judged missing, so the result is empty without an
  // error.
  if (!held && read > 0)
    return {{}, u"There is no column \"%1\"."_s.arg(column)};
  // Sorting comes after the limit, so these are the first distinct values met put in order, not
  // the smallest of the column.
  std::stable_sort(found.begin(), found.end(),
                   [](const Docs::TValue& a, const Docs::TValue& b) { return Docs::Compare(a, b) < 0; });
  TDistinctValues values;
  for (const Docs::TValue& value : found) {
    const QVariant cell = CellOf(value);
    values.Values << (cell.typeId() == QMetaType::QDateTime ? cell.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s)
                                                            : cell.toString());
  }
  return values;
}

} // namespace Engine
