// The expressions and query conditions of aggregation pipelines, compiled once from their BSON
// form and then evaluated per document. Compiling and evaluating throw TPipelineError with the
// message the user reads. The operators read are listed in docs/pipelines.md; any other gives
// "$name is not available in this build".
#pragma once

#include "documents/EngineDocuments.h"

#include <memory>
#include <string>

namespace Engine::Docs {

struct TPipelineError {
  std::string Message;
};
[[noreturn]] void Throw(std::string message);
[[noreturn]] void ThrowNotAvailable(std::string_view name);

class TExpression {
public:
  virtual ~TExpression() = default;
  // root is the document the stage reads ($$ROOT), a document value.
  virtual TValue Eval(const TValue& root) const = 0;
};
using TExpressionPtr = std::unique_ptr<TExpression>;

// An aggregation expression: "$field.path", "$$ROOT", {"$op": args}, a document or array of
// expressions, or a literal.
TExpressionPtr CompileExpression(const TValue& spec);

class TCondition {
public:
  virtual ~TCondition() = default;
  virtual bool Matches(const TValue& root) const = 0;
};
using TConditionPtr = std::unique_ptr<TCondition>;

// A query document as $match takes it.
TConditionPtr CompileQuery(const TDocument& query);

// The arithmetic and accumulation rules shared with $group: int + int stays int while it fits,
// then long, then double; a double makes double and a decimal decimal.
TValue Add(const TValue& a, const TValue& b);
// a - b as $subtract computes it: null when either is null or missing.
TValue Difference(const TValue& a, const TValue& b);

} // namespace Engine::Docs
