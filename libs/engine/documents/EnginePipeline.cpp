/*
 * Runs an aggregation pipeline over documents handed in one at a time. Build turns the pipeline
 * array into a chain of TStage objects, RunPipeline links them and ends the chain in a TSink, and
 * each document is then pushed in at the front. Streaming stages pass documents straight on, while
 * $sample, $group, $sort and $count keep state until Finish and hand their output on through Emit.
 * A false from Push travels back up the chain and stops the reading. Errors and cancellation leave
 * the chain as exceptions, which RunPipeline turns into fields of its result.
 */
#include "documents/EnginePipeline.h"

#include "documents/EngineDocumentFile.h"
#include "documents/EngineExtendedJson.h"
#include "documents/EnginePipelineExpressions.h"

#include "documents/EngineBson.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>
#include <unordered_set>

namespace Engine::Docs {
namespace {

// Carries an error out of the chain together with the index of the pipeline stage it belongs to,
// counted in the caller's pipeline and not in the built chain.
struct TStageFailure {
  int Stage;
  std::string Message;
};

// Thrown to unwind from the middle of a run. It is a type of its own so that RunPipeline can
// report a cancelled run apart from a failed one.
struct TCancelled {};

// One link of the chain. Link must be called before the first Push, since both Push and the
// default Finish go through FNext. A stage that holds documents back overrides Finish and ends it
// with Emit, which also passes the end of input on.
class TStage {
public:
  virtual ~TStage() = default;
  // Takes one document; false when the stages after it want no more.
  virtual bool Push(TValue doc) = 0;
  // The input has ended: blocking stages give what they kept.
  virtual void Finish() { FNext->Finish(); }
  void Link(TStage* next, int index, const std::atomic<bool>* cancel) {
    FNext = next;
    FIndex = index;
    FCancel = cancel;
  }

protected:
  // Runs the stage's own work, naming the stage in what fails.
  template <class F>
  auto Guard(F f) const {
    try {
      return f();
    } catch (const TPipelineError& e) {
      // The stage index is added here because a TPipelineError has only the message as far as this
      // code uses it. The new type is the one RunPipeline catches to fill FailedStage.
      throw TStageFailure{FIndex, e.Message};
    }
  }
  // Hands kept documents on, stopping when the next stage has enough or the run is cancelled.
  void Emit(std::vector<TValue>& docs) {
    for (size_t i = 0; i < docs.size(); ++i) {
      // The flag is looked at for documents 0, 1024, 2048 and so on, which keeps a long hand-over
      // cancellable without an atomic load per document.
      if ((i & 1023) == 0 && FCancel && FCancel->load())
        throw TCancelled{};
      // A false only ends the hand-over. Finish must still be called below, or a later $group or
      // $sort would never give its documents.
      if (!FNext->Push(std::move(docs[i])))
        break;
    }
    docs.clear();
    FNext->Finish();
  }
  // Not owned: RunPipeline holds the stages in a vector of unique_ptr and the sink on its stack,
  // and both outlive the pushing.
  TStage* FNext = nullptr;
  int FIndex = 0;
  const std::atomic<bool>* FCancel = nullptr;
};

// The end of the chain. With a take callback the documents go to it and Documents stays empty;
// without one they collect in Documents for RunPipeline to move out.
class TSink final : public TStage {
public:
  TSink(int64_t limit, const std::function<bool(TDocument&)>& take) : FLimit(limit), FTake(take) {}
  bool Push(TValue doc) override {
    if (FTake)
      return FTake(doc.MutableDoc());
    Documents.push_back(std::move(doc.MutableDoc()));
    // A negative limit means no limit. With a limit of 2 the first document returns true (1 < 2)
    // and the second false, so the stages above stop as soon as the sink is full.
    return FLimit < 0 || int64_t(Documents.size()) < FLimit;
  }
  // Must do nothing: the sink has no next stage, so the inherited Finish would follow a null
  // pointer.
  void Finish() override {}
  std::vector<TDocument> Documents;

private:
  // FTake is a reference to the caller's options.Take, so the options must live as long as the
  // sink.
  int64_t FLimit;
  const std::function<bool(TDocument&)>& FTake;
};

// Accepts a whole value of whatever numeric type: a double 5.0 gives 5, while 2.5, NaN and a
// string throw. The text in what opens the error message.
int64_t WholeNumber(const TValue& v, const std::string& what) {
  if (!v.IsNumber() || std::isnan(v.Number()) || v.Number() != std::trunc(v.Number()))
    Throw(what + " must be a whole number, not " + DisplayText(v));
  return int64_t(v.Number());
}

// ---- $match ----

class TMatchStage final : public TStage {
public:
  // The filter is compiled once here, so a bad one fails while the chain is built, before a
  // document is read.
  explicit TMatchStage(const TValue& spec) {
    if (!spec.IsDoc())
      Throw("the match filter must be an expression in an object");
    FCondition = CompileQuery(spec.DocValue());
  }
  bool Push(TValue doc) override {
    const bool keep = Guard([&] { return FCondition->Matches(doc); });
    // A rejected document returns true, since false would tell the stages before this one to stop
    // sending.
    return keep ? FNext->Push(std::move(doc)) : true;
  }

private:
  TConditionPtr FCondition;
};

// ---- $project and $unset ----

struct TProjection {
  // A specification becomes a tree with one node per path part. Nested marks a node that only
  // leads to its children, and Expression is set for Computed nodes alone. {"a.b": 1} gives a
  // Nested node a with an Include child b.
  enum class TKind { Include, Exclude, Computed, Nested };
  TKind Kind = TKind::Nested;
  TExpressionPtr Expression;
  std::vector<std::pair<std::string, TProjection>> Children;

  // Finds the child or adds it as Nested. Adding may move the siblings, so a reference from an
  // earlier call on the same node must not be kept across another one.
  TProjection& Child(const std::string& key) {
    for (auto& [k, c] : Children)
      if (k == key)
        return c;
    Children.emplace_back(key, TProjection{});
    return Children.back().second;
  }
  const TProjection* Find(const std::string& key) const {
    for (const auto& [k, c] : Children)
      if (k == key)
        return &c;
    return nullptr;
  }
  // Looks through the whole subtree. Inclusion needs this to know whether an object must be
  // created where the document has none.
  bool HasComputed() const {
    return Kind == TKind::Computed ||
           std::any_of(Children.begin(), Children.end(), [](const auto& c) { return c.second.HasComputed(); });
  }
};

// Tells an operator such as {$op: ...} from a nested specification such as {b: 1} by the first
// field's name alone. An empty object is not an expression object, so callers that care test for
// it separately.
bool IsExpressionObject(const TValue& v) {
  return v.IsDoc() && !v.DocValue().Fields.empty() && v.DocValue().Fields.front().first.starts_with('$');
}

// Serves both $project and $unset with one tree, FRoot. The whole specification is read first,
// because whether it includes or excludes can only be decided once its fields are known; Push then
// rebuilds each document by Include or Exclude.
class TProjectStage final : public TStage {
public:
  TProjectStage(const TValue& spec, const char* name) {
    if (!spec.IsDoc())
      Throw(std::string(name) + " specification must be an object");
    if (spec.DocValue().Fields.empty())
      Throw(std::string("Invalid ") + name + " :: caused by :: projection specification must have at least one field");
    Read(FRoot, spec.DocValue(), "");
    Decide(name);
  }
  // $unset: the fields to take out.
  explicit TProjectStage(const std::vector<std::string>& fields) {
    for (const auto& field : fields)
      Place(FRoot, SplitPath(field), TProjection::TKind::Exclude, nullptr);
    FInclusion = false;
  }
  bool Push(TValue doc) override {
    // The document is passed twice: as the value being walked and as the root. Nested calls change
    // the first, while computed fields are evaluated against the whole document at whatever depth
    // they stand.
    TValue out = Guard([&] { return TValue::Doc(FInclusion ? Include(&doc, FRoot, doc) : Exclude(doc, FRoot)); });
    return FNext->Push(std::move(out));
  }

private:
  static void Place(TProjection& root, const std::vector<std::string>& path, TProjection::TKind kind, TExpressionPtr e) {
    TProjection* node = &root;
    for (size_t i = 0; i < path.size(); ++i) {
      // Runs for each part, so "a..b" or "a.$b" is refused as well as a bad first part, given that
      // the path was split at its dots.
      if (path[i].empty() || path[i].starts_with('$'))
        Throw("FieldPath field names may not be empty strings or start with '$'");
      node = &node->Child(path[i]);
      // Catches a longer path after a shorter one: in {a: 1, "a.b": 1} node a is already Include
      // when "a.b" tries to pass through it.
      if (i + 1 < path.size() && node->Kind != TProjection::TKind::Nested)
        Throw("Invalid $project :: caused by :: Path collision at " + path[i]);
    }
    // Catches the opposite order: in {"a.b": 1, a: 1} node a already has the child b when it would
    // become a leaf.
    if (!node->Children.empty())
      Throw("Invalid $project :: caused by :: Path collision at " + path.back());
    node->Kind = kind;
    node->Expression = std::move(e);
  }

  void Read(TProjection& node, const TDocument& spec, const std::string& prefix) {
    for (const auto& [key, value] : spec.Fields) {
      const std::string dotted = prefix.empty() ? key : prefix + "." + key;
      // Numbers count as flags, so 0 excludes and 5 includes just as 1 does. A constant number
      // therefore cannot be given as a computed value in this plain form.
      if (value.Type() == TBsonType::Bool || value.IsNumber()) {
        const bool include = value.Truthy();
        // The id is kept out of both lists because it may differ from the other fields: {_id: 0,
        // a: 1} is a valid inclusion and must not trip the check for mixing in Decide.
        if (dotted != "_id")
          (include ? FIncludes : FExcludes).push_back(dotted);
        else
          FIdExcluded = !include;
        Place(node, SplitPath(key), include ? TProjection::TKind::Include : TProjection::TKind::Exclude, nullptr);
      } else if (value.IsDoc() && !IsExpressionObject(value) && !value.DocValue().Fields.empty()) {
        // Walks to the node for the nested object, so {a: {b: 1}} builds the same tree as {"a.b":
        // 1}. The recursive call places paths relative to that node, while dotted keeps the full
        // name for the lists and messages.
        TProjection* sub = &node;
        for (const auto& part : SplitPath(key))
          sub = &sub->Child(part);
        Read(*sub, value.DocValue(), dotted);
      } else {
        // Strings, operator objects, arrays and empty objects end up here, among others, and are
        // compiled as expressions.
        FComputed.push_back(dotted);
        Place(node, SplitPath(key), TProjection::TKind::Computed, CompileExpression(value));
      }
    }
  }

  void Decide(const char* name) {
    // Computed fields count as inclusion, so {a: 0, b: "$c"} is refused just like {a: 0, b: 1}.
    if (!FExcludes.empty() && (!FIncludes.empty() || !FComputed.empty())) {
      const std::string& field = FExcludes.front();
      Throw(std::string("Invalid ") + name + " :: caused by :: Cannot do exclusion on field " + field +
            " in inclusion projection");
    }
    // {_id: 1} alone keeps only the id; {_id: 0} alone takes it out.
    FInclusion = !FIncludes.empty() || !FComputed.empty() || (FExcludes.empty() && !FIdExcluded);
    // An inclusion keeps the id unless it was excluded or already has a node of its own, such as a
    // computed "_id" or a path like "_id.x".
    if (FInclusion && !FIdExcluded && !FRoot.Find("_id"))
      FRoot.Children.insert(FRoot.Children.begin(), {"_id", TProjection{TProjection::TKind::Include, nullptr, {}}});
  }

  // Inclusion: the included fields in the document's order, then the computed ones in the
  // specification's order.
  static TDocument Include(const TValue* input, const TProjection& node, const TValue& root) {
    TDocument out;
    if (input && input->IsDoc())
      for (const auto& [key, value] : input->DocValue().Fields) {
        const TProjection* child = node.Find(key);
        // Fields without a node are dropped. The old value of a Computed field is passed over too,
        // since the loop below writes its new one.
        if (!child || child->Kind == TProjection::TKind::Exclude || child->Kind == TProjection::TKind::Computed)
          continue;
        if (child->Kind == TProjection::TKind::Include)
          out.Fields.emplace_back(key, value);
        else if (TValue v = IncludeValue(value, *child, root); !v.IsMissing())
          out.Fields.emplace_back(key, std::move(v));
      }
    for (const auto& [key, child] : node.Children) {
      if (child.Kind == TProjection::TKind::Computed) {
        if (TValue v = child.Expression->Eval(root); !v.IsMissing())
          out.Set(key, std::move(v));
      } else if (child.Kind == TProjection::TKind::Nested && child.HasComputed() &&
                 !(input && input->IsDoc() && input->DocValue().Find(key))) {
        out.Set(key, TValue::Doc(Include(nullptr, child, root)));
      }
    }
    return out;
  }

  // Applies a Nested node to an existing value, going into arrays element by element. With b
  // included below a, [{b: 1, c: 2}, 5] becomes [{b: 1}]: the scalar 5 is dropped, or replaced by
  // an object when the node has computed fields.
  static TValue IncludeValue(const TValue& value, const TProjection& node, const TValue& root) {
    if (value.IsDoc())
      return TValue::Doc(Include(&value, node, root));
    if (value.IsArray()) {
      TArray items;
      for (const auto& item : value.ArrayValue())
        if (item.IsDoc() || item.IsArray())
          items.push_back(IncludeValue(item, node, root));
        else if (node.HasComputed())
          items.push_back(TValue::Doc(Include(nullptr, node, root)));
      return TValue::Array(std::move(items));
    }
    return node.HasComputed() ? TValue::Doc(Include(nullptr, node, root)) : TValue();
  }

  // Copies fields without a node unchanged and in their order, and goes down into Nested ones:
  // {"a.b": 0} on {a: {b: 1, c: 2}} gives {a: {c: 2}}. The input must be a document, which
  // ExcludeValue checks before calling.
  static TDocument Exclude(const TValue& input, const TProjection& node) {
    TDocument out;
    for (const auto& [key, value] : input.DocValue().Fields) {
      const TProjection* child = node.Find(key);
      if (!child)
        out.Fields.emplace_back(key, value);
      else if (child->Kind == TProjection::TKind::Nested)
        out.Fields.emplace_back(key, ExcludeValue(value, *child));
    }
    return out;
  }

  static TValue ExcludeValue(const TValue& value, const TProjection& node) {
    if (value.IsDoc())
      return TValue::Doc(Exclude(value, node));
    if (value.IsArray()) {
      TArray items;
      // Unlike inclusion, array elements keep their number and places: a scalar among them comes
      // back unchanged.
      for (const auto& item : value.ArrayValue())
        items.push_back(ExcludeValue(item, node));
      return TValue::Array(std::move(items));
    }
    return value;
  }

  // The tree and FInclusion are what Push uses. The lists of names and FIdExcluded serve only to
  // settle the mode in Decide.
  TProjection FRoot;
  std::vector<std::string> FIncludes, FExcludes, FComputed;
  bool FIdExcluded = false;
  bool FInclusion = true;
};

// Turns both forms into a list: "a" becomes one field, ["a", "b"] two. An empty array is refused,
// so the stage is not built without fields.
std::vector<std::string> UnsetFields(const TValue& spec) {
  std::vector<std::string> fields;
  if (spec.IsString())
    fields.push_back(spec.Text());
  else if (spec.IsArray())
    for (const auto& item : spec.ArrayValue()) {
      if (!item.IsString())
        Throw("$unset specification must be a string or an array containing only string values");
      fields.push_back(item.Text());
    }
  else
    Throw("$unset specification must be a string or an array");
  if (fields.empty())
    Throw("$unset specification must be a string or an array with at least one field");
  return fields;
}

// ---- $addFields and $set ----

class TAddFieldsStage final : public TStage {
public:
  TAddFieldsStage(const TValue& spec, const char* name) {
    if (!spec.IsDoc())
      Throw(std::string(name) + " specification stage must be an object, got " + spec.TypeName());
    Read(spec.DocValue(), {});
  }
  bool Push(TValue doc) override {
    Guard([&] {
      // All expressions are evaluated before the first write, so each sees the document as it came
      // in: {a: "$b", b: "$a"} swaps the two fields. Writing as it went would give both the same
      // value.
      std::vector<TValue> values;
      values.reserve(FFields.size());
      for (const auto& [path, e] : FFields)
        values.push_back(e->Eval(doc));
      TDocument& out = doc.MutableDoc();
      for (size_t i = 0; i < FFields.size(); ++i) {
        const auto& path = FFields[i].first;
        if (!values[i].IsMissing())
          SetPath(out, path, std::move(values[i]));
        else if (path.size() == 1)
          out.Remove(path[0]);
      }
      return 0;
    });
    return FNext->Push(std::move(doc));
  }

private:
  // Flattens nested objects into full paths, so {a: {b: 1}} and {"a.b": 1} both give the path a,
  // b. The prefix is copied per key because the siblings share it.
  void Read(const TDocument& spec, const std::vector<std::string>& prefix) {
    for (const auto& [key, value] : spec.Fields) {
      std::vector<std::string> path = prefix;
      for (auto& part : SplitPath(key)) {
        if (part.empty() || part.starts_with('$'))
          Throw("FieldPath field names may not be empty strings or start with '$'");
        path.push_back(std::move(part));
      }
      if (value.IsDoc() && !IsExpressionObject(value) && !value.DocValue().Fields.empty())
        Read(value.DocValue(), path);
      else
        FFields.emplace_back(std::move(path), CompileExpression(value));
    }
  }
  std::vector<std::pair<std::vector<std::string>, TExpressionPtr>> FFields;
};

// ---- $unwind ----

class TUnwindStage final : public TStage {
public:
  explicit TUnwindStage(const TValue& spec) {
    // Points at the specification itself for the short form "$a", and is moved to the path field
    // for the object form. Both are then checked by the same lines below.
    const TValue* path = &spec;
    if (spec.IsDoc()) {
      const TDocument& d = spec.DocValue();
      path = d.Find("path");
      if (!path)
        Throw("no path specified to $unwind stage");
      for (const auto& [key, value] : d.Fields) {
        if (key == "includeArrayIndex") {
          if (!value.IsString() || value.Text().empty() || value.Text().starts_with('$'))
            Throw("includeArrayIndex option to $unwind stage must be a non-empty string not starting with '$'");
          FIndexField = SplitPath(value.Text());
        } else if (key == "preserveNullAndEmptyArrays") {
          if (value.Type() != TBsonType::Bool)
            Throw("expected a boolean for the preserveNullAndEmptyArrays option to $unwind stage");
          FPreserve = value.Truthy();
        } else if (key != "path") {
          Throw("unrecognized option to $unwind stage: " + key);
        }
      }
    }
    if (!path->IsString() || !path->Text().starts_with('$') || path->Text().size() < 2)
      Throw("$unwind path must be a string prefixed with '$'");
    // Drops the leading '$', so "$a.b" is kept as the parts a and b.
    FPath = SplitPath(std::string_view(path->Text()).substr(1));
  }
  bool Push(TValue doc) override {
    // Held in a local of its own, because the document is changed or moved further down while the
    // items are still read.
    const TValue value = PathValue(doc, FPath);
    if (!value.IsArray()) {
      // A null or missing value gives no output unless preserving was asked for. Other values that
      // are no array pass through as one document with a null index.
      if (value.IsNullish() && !FPreserve)
        return true;
      return FNext->Push(WithIndex(std::move(doc), TValue::Null()));
    }
    const TArray& items = value.ArrayValue();
    if (items.empty()) {
      if (!FPreserve)
        return true;
      TDocument& out = doc.MutableDoc();
      // A preserved empty array loses its top-level field, so the output does not show [] as
      // though it were an element.
      if (FPath.size() == 1)
        out.Remove(FPath[0]);
      return FNext->Push(WithIndex(std::move(doc), TValue::Null()));
    }
    for (size_t i = 0; i < items.size(); ++i) {
      // Each element needs its own document: {a: [7, 8]} gives {a: 7} and {a: 8}, with indexes 0
      // and 1. When a later stage wants no more, the remaining elements are not copied.
      TValue copy = doc;
      SetPath(copy.MutableDoc(), FPath, items[i]);
      if (!FNext->Push(WithIndex(std::move(copy), TValue::Int64(int64_t(i)))))
        return false;
    }
    return true;
  }

private:
  // Does nothing but return the document when no index field was asked for, so callers need not
  // test for that.
  TValue WithIndex(TValue doc, TValue index) const {
    if (!FIndexField.empty())
      SetPath(doc.MutableDoc(), FIndexField, std::move(index));
    return doc;
  }
  std::vector<std::string> FPath;
  std::vector<std::string> FIndexField;
  bool FPreserve = false;
};

// ---- $replaceRoot and $replaceWith ----

class TReplaceRootStage final : public TStage {
public:
  TReplaceRootStage(const TValue& spec, bool with) {
    // $replaceWith gives the expression directly, $replaceRoot wraps it in a newRoot field;
    // afterwards both behave alike.
    if (with) {
      FExpression = CompileExpression(spec);
      return;
    }
    if (!spec.IsDoc() || !spec.DocValue().Find("newRoot") || spec.DocValue().Fields.size() != 1)
      Throw("$replaceRoot takes an object with the one field 'newRoot'");
    FExpression = CompileExpression(*spec.DocValue().Find("newRoot"));
  }
  bool Push(TValue doc) override {
    TValue root = Guard([&] {
      TValue v = FExpression->Eval(doc);
      // A missing result fails here too, which stops the whole run rather than dropping the one
      // document.
      if (!v.IsDoc())
        Throw("'newRoot' expression must evaluate to an object, but resulting value was: " + DisplayText(v) +
              ". Type of resulting value: '" + v.TypeName() + "'");
      return v;
    });
    return FNext->Push(std::move(root));
  }

private:
  TExpressionPtr FExpression;
};

// ---- $skip and $limit ----

class TSkipStage final : public TStage {
public:
  explicit TSkipStage(const TValue& spec) : FSkip(WholeNumber(spec, "$skip")) {
    if (FSkip < 0)
      Throw("invalid argument to $skip stage: Expected a non-negative number in: $skip: " + DisplayText(spec));
  }
  // The old count is compared, so with a skip of 2 the documents seen as 0 and 1 are swallowed and
  // the third goes on.
  bool Push(TValue doc) override { return FSeen++ < FSkip ? true : FNext->Push(std::move(doc)); }

private:
  int64_t FSkip;
  int64_t FSeen = 0;
};

class TLimitStage final : public TStage {
public:
  explicit TLimitStage(const TValue& spec) : FLimit(WholeNumber(spec, "$limit")) {
    // Zero is refused because Push sends a document on before it counts, so it could not give an
    // empty result.
    if (FLimit <= 0)
      Throw("the limit must be positive");
  }
  // Returns false along with the last wanted document and not one later: with a limit of 2 the
  // second push compares 2 < 2. The reader thus stops without fetching a document that would be
  // thrown away.
  bool Push(TValue doc) override { return FNext->Push(std::move(doc)) && ++FTaken < FLimit; }

private:
  int64_t FLimit;
  int64_t FTaken = 0;
};

// ---- $sample: a uniform draw of the input, kept as it streams by ----

class TReservoir {
public:
  // Seeded from the system, so repeated runs over the same input may draw different documents.
  explicit TReservoir(int64_t size) : FSize(size), FRandom(std::random_device{}()) {}
  void Offer(TValue doc) {
    ++FSeen;
    if (int64_t(FKept.size()) < FSize) {
      FKept.push_back(std::move(doc));
      return;
    }
    // Once full, document number n takes a random slot out of n and is kept only if that slot lies
    // within the size. With size 2 the third document draws from 0 to 2 and stays with chance 2/3,
    // which leaves all documents seen so far equally likely. Memory stays bound by the size, not
    // the input.
    const auto at = std::uniform_int_distribution<int64_t>(0, FSeen - 1)(FRandom);
    if (at < FSize)
      FKept[size_t(at)] = std::move(doc);
  }
  std::vector<TValue>& Shuffled() {
    // Slots are first filled in input order, so without the shuffle the sample would still lean
    // towards that order.
    std::shuffle(FKept.begin(), FKept.end(), FRandom);
    return FKept;
  }

private:
  int64_t FSize;
  int64_t FSeen = 0;
  std::mt19937_64 FRandom;
  std::vector<TValue> FKept;
};

class TSampleStage final : public TStage {
public:
  explicit TSampleStage(const TValue& spec) : FReservoir(Size(spec)) {}
  bool Push(TValue doc) override {
    FReservoir.Offer(std::move(doc));
    return true;
  }
  void Finish() override { Emit(FReservoir.Shuffled()); }

private:
  // Static because it runs in the constructor's initializer, before FReservoir exists. A size of 0
  // is allowed and gives no documents.
  static int64_t Size(const TValue& spec) {
    const TValue* size = spec.IsDoc() ? spec.DocValue().Find("size") : nullptr;
    if (!size || spec.DocValue().Fields.size() != 1)
      Throw("$sample stage must specify a size");
    const int64_t n = WholeNumber(*size, "size argument to $sample");
    if (n < 0)
      Throw("size argument to $sample must not be negative");
    return n;
  }
  TReservoir FReservoir;
};

// ---- $group ----

enum class TAccumulatorKind { Sum, Avg, Min, Max, First, Last, Push, AddToSet, Count };

struct TAccumulatorSpec {
  std::string Name;
  TAccumulatorKind Kind;
  TExpressionPtr Expression; // none for $count
};

// Running state of one accumulator in one group; each kind uses only some fields. $avg needs
// Total, Count and Decimal, $addToSet both Items and Keys, while Seen separates "nothing yet" from
// a stored value.
struct TAccumulatorState {
  TValue Value;
  long double Total = 0;
  int64_t Count = 0;
  bool Decimal = false;
  bool Seen = false;
  std::vector<TValue> Items;
  std::unordered_set<std::string> Keys;
};

TAccumulatorKind AccumulatorKind(const std::string& op) {
  static const std::pair<const char*, TAccumulatorKind> kinds[] = {
    {"$sum", TAccumulatorKind::Sum},     {"$avg", TAccumulatorKind::Avg},   {"$min", TAccumulatorKind::Min},
    {"$max", TAccumulatorKind::Max},     {"$first", TAccumulatorKind::First}, {"$last", TAccumulatorKind::Last},
    {"$push", TAccumulatorKind::Push},   {"$addToSet", TAccumulatorKind::AddToSet},
    {"$count", TAccumulatorKind::Count}};
  for (const auto& [name, kind] : kinds)
    if (op == name)
      return kind;
  ThrowNotAvailable(op);
}

void Accumulate(const TAccumulatorSpec& spec, TAccumulatorState& s, const TValue& doc) {
  // Must come before the evaluation below, since $count has no expression and the pointer is null.
  if (spec.Kind == TAccumulatorKind::Count) {
    ++s.Count;
    return;
  }
  TValue v = spec.Expression->Eval(doc);
  switch (spec.Kind) {
  case TAccumulatorKind::Sum:
    // The first number is stored as it is, so a sum over one value keeps that value's type. Values
    // that are not numbers are skipped and do not fail the run.
    if (v.IsNumber())
      s.Value = s.Seen ? Add(s.Value, v) : v;
    s.Seen = s.Seen || v.IsNumber();
    return;
  case TAccumulatorKind::Avg:
    // Only numbers enter the count as well as the total: 1, "x" and 4 average to 2.5, not to 5/3.
    // One decimal among them makes the result a decimal.
    if (v.IsNumber()) {
      s.Total += v.Number();
      ++s.Count;
      s.Decimal = s.Decimal || v.Type() == TBsonType::Decimal128;
    }
    return;
  case TAccumulatorKind::Min:
  case TAccumulatorKind::Max:
    // Null and missing values never compete, so a null cannot win as the minimum. Ties keep the
    // earlier value, since the comparison is strict.
    if (!v.IsNullish() && (!s.Seen || (spec.Kind == TAccumulatorKind::Min ? Compare(v, s.Value) < 0 : Compare(v, s.Value) > 0))) {
      s.Value = std::move(v);
      s.Seen = true;
    }
    return;
  case TAccumulatorKind::First:
    // Seen is set even when the value was missing, so the group's first document decides and a
    // later one cannot fill the gap; the result is then null.
    if (!s.Seen)
      s.Value = v.IsMissing() ? TValue::Null() : std::move(v);
    s.Seen = true;
    return;
  case TAccumulatorKind::Last:
    s.Value = v.IsMissing() ? TValue::Null() : std::move(v);
    return;
  case TAccumulatorKind::Push:
    if (!v.IsMissing())
      s.Items.push_back(std::move(v));
    return;
  case TAccumulatorKind::AddToSet:
    if (!v.IsMissing()) {
      // Equality is decided by the key text from AppendKey, which makes the lookup a hash probe
      // instead of a comparison with each item. Items keeps the order of first appearance.
      std::string key;
      AppendKey(v, key);
      if (s.Keys.insert(std::move(key)).second)
        s.Items.push_back(std::move(v));
    }
    return;
  case TAccumulatorKind::Count:
    return;
  }
}

// Called once per state, from Finish, because $push and $addToSet move their items out. A group
// without usable values gives 0 for $sum, null for $avg, $min and $max, and an empty array for the
// two lists.
TValue AccumulatorResult(const TAccumulatorSpec& spec, TAccumulatorState& s) {
  switch (spec.Kind) {
  case TAccumulatorKind::Sum:
    return s.Seen ? s.Value : TValue::Int32(0);
  case TAccumulatorKind::Avg:
    if (s.Count == 0)
      return TValue::Null();
    return s.Decimal ? TValue::Decimal(s.Total / s.Count) : TValue::Double(double(s.Total / s.Count));
  case TAccumulatorKind::Min:
  case TAccumulatorKind::Max:
  case TAccumulatorKind::First:
  case TAccumulatorKind::Last:
    return s.Value.IsMissing() ? TValue::Null() : s.Value;
  case TAccumulatorKind::Push:
  case TAccumulatorKind::AddToSet:
    return TValue::Array(std::move(s.Items));
  case TAccumulatorKind::Count:
    return s.Count <= INT32_MAX ? TValue::Int32(int32_t(s.Count)) : TValue::Int64(s.Count);
  }
  return TValue::Null();
}

// Keeps one row of accumulator states per distinct _id and writes nothing until the input ends.
// Memory grows with the number of groups and with whatever $push and $addToSet gather.
class TGroupStage final : public TStage {
public:
  explicit TGroupStage(const TValue& spec) {
    if (!spec.IsDoc())
      Throw("a group's fields must be specified in an object");
    const TValue* id = spec.DocValue().Find("_id");
    if (!id)
      Throw("a group specification must include an _id");
    FId = CompileExpression(*id);
    for (const auto& [name, value] : spec.DocValue().Fields) {
      if (name == "_id")
        continue;
      if (name.find('.') != std::string::npos)
        Throw("The field name '" + name + "' cannot contain '.'");
      if (!value.IsDoc() || value.DocValue().Fields.size() != 1)
        Throw("The field '" + name + "' must be an accumulator object");
      const auto& [op, argument] = value.DocValue().Fields.front();
      TAccumulatorSpec accumulator{name, AccumulatorKind(op), nullptr};
      if (accumulator.Kind == TAccumulatorKind::Count) {
        if (!argument.IsDoc() || !argument.DocValue().Fields.empty())
          Throw("$count takes no arguments, i.e. $count:{}");
      } else {
        // A list of arguments is refused here, before compiling, because it would otherwise be
        // read as one array value.
        if (argument.IsArray())
          Throw("The " + op + " accumulator is a unary operator");
        accumulator.Expression = CompileExpression(argument);
      }
      FAccumulators.push_back(std::move(accumulator));
    }
  }
  // A $sortByCount's grouping: its expression and a count.
  explicit TGroupStage(TExpressionPtr id) : FId(std::move(id)) {
    // Adds 1 per document under the name "count", which is the field the $sort built after it in
    // AddStage orders by.
    FAccumulators.push_back({"count", TAccumulatorKind::Sum, CompileExpression(TValue::Int32(1))});
  }
  bool Push(TValue doc) override {
    Guard([&] {
      TValue id = FId->Eval(doc);
      FKey.clear();
      AppendKey(id, FKey);
      // The index maps a key to a position in FGroups, not to a pointer, since the vector moves
      // its rows as it grows. For a new key the size before the insertion is the position the row
      // is about to take.
      auto [at, added] = FIndex.try_emplace(FKey, FGroups.size());
      if (added)
        FGroups.push_back({id.IsMissing() ? TValue::Null() : std::move(id), std::vector<TAccumulatorState>(FAccumulators.size())});
      auto& states = FGroups[at->second].second;
      for (size_t i = 0; i < FAccumulators.size(); ++i)
        Accumulate(FAccumulators[i], states[i], doc);
      return 0;
    });
    return true;
  }
  void Finish() override {
    // Groups come out in the order their keys first appeared, with _id first and the accumulators
    // in the order of the specification.
    std::vector<TValue> out;
    out.reserve(FGroups.size());
    for (auto& [id, states] : FGroups) {
      TDocument doc;
      doc.Fields.emplace_back("_id", std::move(id));
      for (size_t i = 0; i < FAccumulators.size(); ++i)
        doc.Fields.emplace_back(FAccumulators[i].Name, AccumulatorResult(FAccumulators[i], states[i]));
      out.push_back(TValue::Doc(std::move(doc)));
    }
    FGroups.clear();
    FIndex.clear();
    Emit(out);
  }

private:
  TExpressionPtr FId;
  std::vector<TAccumulatorSpec> FAccumulators;
  std::unordered_map<std::string, size_t> FIndex;
  std::vector<std::pair<TValue, std::vector<TAccumulatorState>>> FGroups;
  std::string FKey;
};

// ---- $sort ----

// The value a document sorts by on one key: through arrays, the least element ascending and
// the greatest descending; an empty array sorts before null and missing.
TValue SortValue(const TValue& doc, const std::vector<std::string>& path, bool ascending) {
  std::vector<TValue> reached;
  // Follows the path and gathers what it reaches. An array on the way does not use up a path part:
  // for a.b on {a: [{b: 3}, {b: 1}]} it reaches 3 and 1, so ascending sorts by 1 and descending by
  // 3. Elements that are no documents are passed over.
  std::function<void(const TValue&, size_t)> collect = [&](const TValue& v, size_t i) {
    if (i == path.size()) {
      reached.push_back(v);
    } else if (v.IsDoc()) {
      if (const TValue* child = v.DocValue().Find(path[i]))
        collect(*child, i + 1);
      else
        reached.emplace_back();
    } else if (v.IsArray()) {
      for (const auto& item : v.ArrayValue())
        if (item.IsDoc())
          collect(item, i);
    } else {
      reached.emplace_back();
    }
  };
  collect(doc, 0);
  std::vector<TValue> candidates;
  bool emptyArray = false;
  for (auto& v : reached) {
    // An array at the end of the path competes by its elements, one level deep.
    if (v.IsArray()) {
      emptyArray = emptyArray || v.ArrayValue().empty();
      candidates.insert(candidates.end(), v.ArrayValue().begin(), v.ArrayValue().end());
    } else {
      candidates.push_back(std::move(v));
    }
  }
  // MinKey stands in for an empty array to rank it lowest. If other candidates exist, an empty
  // array adds nothing to them.
  if (candidates.empty())
    return emptyArray ? TValue::Raw(TBsonType::MinKey, {}) : TValue();
  auto best = candidates.begin();
  for (auto it = candidates.begin() + 1; it != candidates.end(); ++it)
    if (ascending ? Compare(*it, *best) < 0 : Compare(*it, *best) > 0)
      best = it;
  return *best;
}

class TSortStage final : public TStage {
public:
  explicit TSortStage(const TValue& spec) {
    if (!spec.IsDoc() || spec.DocValue().Fields.empty())
      Throw("$sort stage must have at least one sort key");
    for (const auto& [key, value] : spec.DocValue().Fields) {
      if (!value.IsNumber() || (value.Number() != 1 && value.Number() != -1))
        Throw("$sort key ordering must be 1 (for ascending) or -1 (for descending)");
      FKeys.push_back({SplitPath(key), value.Number() == 1});
    }
  }
  explicit TSortStage(std::string field, bool ascending) { FKeys.push_back({{std::move(field)}, ascending}); }
  bool Push(TValue doc) override {
    // The sort values are worked out once per document here; doing it in the comparison would walk
    // the paths again for each pair compared.
    std::vector<TValue> values;
    values.reserve(FKeys.size());
    for (const auto& [path, ascending] : FKeys)
      values.push_back(SortValue(doc, path, ascending));
    FRows.push_back({std::move(values), std::move(doc)});
    return true;
  }
  void Finish() override {
    // The first key that differs decides, and documents equal on all keys keep their input order
    // because the sort is stable.
    std::stable_sort(FRows.begin(), FRows.end(), [this](const auto& a, const auto& b) {
      for (size_t i = 0; i < FKeys.size(); ++i)
        if (int c = Compare(a.first[i], b.first[i]); c != 0)
          return FKeys[i].second ? c < 0 : c > 0;
      return false;
    });
    std::vector<TValue> out;
    out.reserve(FRows.size());
    for (auto& row : FRows)
      out.push_back(std::move(row.second));
    FRows.clear();
    Emit(out);
  }

private:
  std::vector<std::pair<std::vector<std::string>, bool>> FKeys;
  std::vector<std::pair<std::vector<TValue>, TValue>> FRows;
};

// ---- $count ----

class TCountStage final : public TStage {
public:
  explicit TCountStage(const TValue& spec) {
    if (!spec.IsString() || spec.Text().empty())
      Throw("the count field must be a non-empty string");
    if (spec.Text().starts_with('$'))
      Throw("the count field cannot be a $-prefixed path");
    if (spec.Text().find('.') != std::string::npos)
      Throw("the count field cannot contain '.'");
    FField = spec.Text();
  }
  bool Push(TValue) override {
    ++FCount;
    return true;
  }
  void Finish() override {
    std::vector<TValue> out;
    // With no input there is no output document at all, not one holding 0.
    if (FCount > 0) {
      TDocument doc;
      doc.Set(FField, FCount <= INT32_MAX ? TValue::Int32(int32_t(FCount)) : TValue::Int64(FCount));
      out.push_back(TValue::Doc(std::move(doc)));
    }
    Emit(out);
  }

private:
  std::string FField;
  int64_t FCount = 0;
};

// ---- Building the chain ----

using TStages = std::vector<std::unique_ptr<TStage>>;

// Maps an operator to its stage; the constructors check the specification and throw if it is
// wrong. One name may add more than one stage, as $sortByCount does, so a position in stages is
// not a position in the pipeline.
void AddStage(TStages& stages, const std::string& name, const TValue& spec) {
  if (name == "$match")
    stages.push_back(std::make_unique<TMatchStage>(spec));
  else if (name == "$project")
    stages.push_back(std::make_unique<TProjectStage>(spec, "$project"));
  else if (name == "$unset")
    stages.push_back(std::make_unique<TProjectStage>(UnsetFields(spec)));
  else if (name == "$addFields" || name == "$set")
    stages.push_back(std::make_unique<TAddFieldsStage>(spec, name.c_str()));
  else if (name == "$unwind")
    stages.push_back(std::make_unique<TUnwindStage>(spec));
  else if (name == "$replaceRoot" || name == "$replaceWith")
    stages.push_back(std::make_unique<TReplaceRootStage>(spec, name == "$replaceWith"));
  else if (name == "$skip")
    stages.push_back(std::make_unique<TSkipStage>(spec));
  else if (name == "$limit")
    stages.push_back(std::make_unique<TLimitStage>(spec));
  else if (name == "$sample")
    stages.push_back(std::make_unique<TSampleStage>(spec));
  else if (name == "$group")
    stages.push_back(std::make_unique<TGroupStage>(spec));
  else if (name == "$sort")
    stages.push_back(std::make_unique<TSortStage>(spec));
  else if (name == "$count")
    stages.push_back(std::make_unique<TCountStage>(spec));
  else if (name == "$sortByCount") {
    if (!IsExpressionObject(spec) && !(spec.IsString() && spec.Text().starts_with('$')))
      Throw("the sortByCount field must be defined as a $-prefixed path or an expression object");
    stages.push_back(std::make_unique<TGroupStage>(CompileExpression(spec)));
    stages.push_back(std::make_unique<TSortStage>("count", false));
  } else
    ThrowNotAvailable(name);
}

// The stages to run and, per built stage, the index of the stage it came from.
std::vector<int> Build(const TValue& pipeline, int count, TStages& stages) {
  std::vector<int> origins;
  const auto& items = pipeline.ArrayValue();
  // A negative count takes the whole pipeline, and a count past the end is cut to its length, so a
  // caller can run just the first few stages.
  const int n = count < 0 ? int(items.size()) : std::min(count, int(items.size()));
  for (int i = 0; i < n; ++i) {
    try {
      if (!items[size_t(i)].IsDoc() || items[size_t(i)].DocValue().Fields.size() != 1)
        Throw("A pipeline stage specification object must contain exactly one field.");
      const auto& [name, spec] = items[size_t(i)].DocValue().Fields.front();
      AddStage(stages, name, spec);
    } catch (const TPipelineError& e) {
      // Building happens before Link, so the stages do not know their index yet and the loop
      // supplies it.
      throw TStageFailure{i, e.Message};
    }
    // Fills in the index for however many stages were just added: $match, $sortByCount, $limit
    // build four stages with origins 0, 1, 1, 2.
    origins.resize(stages.size(), i);
  }
  return origins;
}

} // namespace

TPipelineResult RunPipeline(const TDocumentSource& source, const bson_t* pipeline, const TPipelineOptions& options) {
  return RunPipeline(source, ArrayFromBson(pipeline), options);
}

// Holds the same names AddStage accepts; a new stage has to be added in both places.
QStringList PipelineStageOperators()
{
  return {QStringLiteral("$match"),       QStringLiteral("$project"),     QStringLiteral("$addFields"),
          QStringLiteral("$set"),         QStringLiteral("$unset"),       QStringLiteral("$unwind"),
          QStringLiteral("$group"),       QStringLiteral("$sort"),        QStringLiteral("$limit"),
          QStringLiteral("$skip"),        QStringLiteral("$count"),       QStringLiteral("$sortByCount"),
          QStringLiteral("$replaceRoot"), QStringLiteral("$replaceWith"), QStringLiteral("$sample")};
}

TPipelineResult RunPipeline(const TDocumentSource& source, const TValue& pipeline, const TPipelineOptions& options) {
  TPipelineResult result;
  TStages stages;
  TSink sink(options.OutputLimit, options.Take);
  try {
    const std::vector<int> origins = Build(pipeline, options.StageCount, stages);
    for (size_t i = 0; i < stages.size(); ++i)
      stages[i]->Link(i + 1 < stages.size() ? stages[i + 1].get() : &sink, origins[i], options.Cancel);
    // With no stages the documents go straight to the sink, so an empty pipeline returns its
    // input.
    TStage* first = stages.empty() ? static_cast<TStage*>(&sink) : stages.front().get();
    TReservoir reservoir(options.Mode == TPipelineSampleMode::Random ? options.SampleSize : 0);
    int64_t read = 0;
    TDocument doc;
    QString error;
    bool more = true;
    // In First mode the bound is checked before reading, so no document beyond SampleSize is
    // fetched from the source.
    while (more && !(options.Mode == TPipelineSampleMode::First && read >= options.SampleSize)) {
      if ((read & 255) == 0 && options.Cancel && options.Cancel->load())
        throw TCancelled{};
      if (!source(doc, error))
        break;
      ++read;
      // In Random mode nothing enters the chain until the source has ended, because a kept
      // document may still be replaced by a later one.
      if (options.Mode == TPipelineSampleMode::Random)
        reservoir.Offer(TValue::Doc(std::move(doc)));
      else
        more = first->Push(TValue::Doc(std::move(doc)));
      // The document was moved from, so it is reset before the source fills it again.
      doc = {};
    }
    // The source returns false both at its end and on failure; only the error text tells them
    // apart. On failure the stages are not finished and no collected documents are returned.
    if (!error.isEmpty()) {
      result.Error = error;
      return result;
    }
    if (options.Mode == TPipelineSampleMode::Random)
      for (auto& kept : reservoir.Shuffled())
        if (!first->Push(std::move(kept)))
          break;
    // Needed even when a stage stopped the input early, since stages that hold documents back only
    // give them now.
    first->Finish();
    // Reached only by a run that completed: after a stage error or a cancel the result's Documents
    // stays as it was created.
    result.Documents = std::move(sink.Documents);
  } catch (const TStageFailure& failure) {
    result.Error = QString::fromStdString(failure.Message);
    result.FailedStage = failure.Stage;
  } catch (const TCancelled&) {
    result.Cancelled = true;
  }
  return result;
}

TPipelineResult RunPipelineOnFile(const QString& path, const bson_t* stages, const TPipelineOptions& options) {
  return RunPipelineOnFile(path, ArrayFromBson(stages), options);
}

TPipelineResult RunPipelineOnFile(const QString& path, const TValue& stages, const TPipelineOptions& options) {
  TCollectionReader reader(path);
  return RunPipeline(
    [&reader](TDocument& doc, QString& error) {
      if (reader.Next(doc))
        return true;
      // Passes on the reader's error text, which RunPipeline takes as a plain end of input when it
      // is empty.
      error = reader.Error();
      return false;
    },
    stages, options);
}

// Returns a new bson_t that the caller must destroy, or null with the reason in error. Empty text
// counts as an empty pipeline, not as an error.
bson_t* StagesFromJson(const QByteArray& json, QString& error) {
  if (!BsonLibraryLoaded(error))
    return nullptr;
  if (json.isEmpty())
    return Bson().New();
  // The array is wrapped as the field s of an object, so [{"$limit": 5}] is parsed as {"s":
  // [{"$limit": 5}]} and then found by that name.
  const QByteArray wrapped = "{\"s\": " + json + "\n}";
  bson_t doc;
  if (!BsonFromExtendedJson(wrapped.toStdString(), &doc, error))
    return nullptr;
  bson_iter_t iter;
  bson_t* stages = nullptr;
  if (Bson().IterInitFind(&iter, &doc, "s") && BsonHolds(&iter, BSON_TYPE_ARRAY)) {
    uint32_t length = 0;
    const uint8_t* data = nullptr;
    Bson().IterArray(&iter, &length, &data);
    // The array's bytes lie inside doc, so the result is made from them before doc is destroyed
    // below.
    stages = Bson().NewFromData(data, length);
  } else {
    error = QStringLiteral("the stages are no array");
  }
  Bson().Destroy(&doc);
  return stages;
}

} // namespace Engine::Docs
