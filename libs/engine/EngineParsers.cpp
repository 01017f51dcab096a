/*
 * Serves parser objects behind handles that split a script into a vector of statements, and a
 * separate function that dequotes text. Each split replaces and frees the parser's previous
 * vector, so a caller must finish with the old statements before splitting again with the same
 * parser.
 */
#include "EngineParsers.h"

#include "EngineObjects.h"
#include "EngineScriptSplitter.h"
#include "EngineVectors.h"

#include <mutex>
#include <utility>

namespace Engine {

namespace {

class TParser final : public TEngineItem {
public:
  // Swaps in the new statements and answers the ones they replace, for the caller to release.
  TDeverirHandle ReplaceStatements(TDeverirHandle statements)
  {
    std::lock_guard guard(FLock);
    return std::exchange(FStatements, statements);
  }

private:
  std::mutex FLock;
  TDeverirHandle FStatements = 0;
};

} // namespace

TDeverirHandle ParserCreate() { return AddItem(std::make_shared<TParser>()); }

TDeverirHandle ParserSplit(TDeverirHandle parser, const char* script)
{
  const auto found = Find<TParser>(parser);
  if (!found || !script)
    return 0;
  const TDeverirHandle statements = StrVectorCreate();
  for (const QByteArray& statement : SplitScript(script))
    StrVectorAppend(statements, statement.constData());
  // The swap runs under the parser's lock, so two splits at once cannot both free the same old
  // vector.
  StrVectorFree(found->ReplaceStatements(statements));
  return statements;
}

const char* ParserDequote(const char* text)
{
  if (!text)
    return nullptr;
  // One buffer per thread: the returned pointer holds until the same thread calls again with a
  // text.
  thread_local QByteArray result;
  result = DequoteText(text);
  return result.constData();
}

} // namespace Engine
