// The core library's entries over the shell-syntax tokenizer: the script editor's completion
// questions and the filter value editor's type guess. Texts cross as UTF-8.
#include "documents/EngineShellScript.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <algorithm>
#include <cstring>

namespace Engine {

uint8_t ParseJavaScript(TDeverirHandle context, const char* script, int64_t scriptPos, int32_t* parentType,
                        char** parentDBName, uint8_t* dbNameIdentified)
{
  if (!script || !parentType || !parentDBName || !dbNameIdentified)
    return 0;
  // The caret is a byte offset into the UTF-8 text; the tokenizer counts UTF-16 units.
  const int64_t bytes = std::clamp<int64_t>(scriptPos, 0, int64_t(std::strlen(script)));
  const QString text = QString::fromUtf8(script);
  const std::optional<TJavaScriptContext> parsed =
    ParseJavaScriptContext(text, QString::fromUtf8(script, qsizetype(bytes)).size());
  if (!parsed)
    return 0;
  *parentType = parsed->ParentType;
  *parentDBName = DuplicateText(parsed->DbName.toUtf8());
  *dbNameIdentified = parsed->DbNameIdentified ? 1 : 0;
  return 1;
}

void ParseScriptForVariableList(TDeverirHandle context, const char* script, TDeverirHandle names)
{
  if (!script)
    return;
  for (const QString& name : ScriptVariables(QString::fromUtf8(script)))
    StrVectorAppend(names, name.toUtf8().constData());
}

int32_t GuessFieldValueType(TDeverirHandle context, const char* value, int32_t connType)
{
  return GuessValueType(QString::fromUtf8(value ? value : ""), connType);
}

} // namespace Engine
