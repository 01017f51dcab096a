// The parsers that the parser library hands out. A parser owns the statements of the last script
// it split: splitting again releases them, so a program that never frees anything (the library has
// no free entry) holds one statement list per parser. Thread-safe.
#include "store/EngineObjects.h"
#include "sql/EngineScriptSplitter.h"
#include "cc_engine.h"
#include "qparser_engine.h"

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

TDeverirHandle NewParser() { return AddItem(std::make_shared<TParser>()); }

// The statements of script as a text vector that lives until parser splits again; nil for an
// unknown parser or a nil script.
TDeverirHandle NewSplitter(TDeverirHandle parser, const char* script)
{
  const auto found = Find<TParser>(parser);
  if (!found || !script)
    return 0;
  const TDeverirHandle statements = StrVectorCreate();
  for (const QByteArray& statement : SplitScript(script))
    StrVectorAppend(statements, statement.constData());
  StrVectorFree(found->ReplaceStatements(statements));
  return statements;
}

// text without one level of quotes, in a buffer of the calling thread that stays valid until that
// thread's next call; nil for nil.
const char* IDequote(const char* text)
{
  if (!text)
    return nullptr;
  thread_local QByteArray result;
  result = DequoteText(text);
  return result.constData();
}

int64_t GetVectorSize(TDeverirHandle vector) { return StrVectorCount(vector); }

const char* GetVectorItem(TDeverirHandle vector, int64_t index) { return StrVectorItem(vector, index); }

} // namespace Engine
