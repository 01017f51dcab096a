/*
 * Answers the completion's questions about a script by handing its UTF-8 bytes to the core
 * library's parsers, and reports failure or an empty list while the facade does not exist.
 */
#include "engine/CCMongoScripts.h"

#include "engine/CCDeverir.h"
#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

#include <QStringList>

bool ParseMongoScriptParent(const QByteArray& script, int64_t position, TCCMongoParsedParent& parent)
{
  int32_t type = 0;
  uint8_t identified = 0;
  TCCTextResult name;
  // The null test comes first, so the handle is never read without a facade. On false, parent
  // keeps what the caller put there.
  if (!CCDeverir ||
      !LibCC::parseJavaScript(CCDeverir->FCCHandle, script.constData(), position, &type, name.Out(), &identified))
    return false;
  parent = {type, name.Text().toUtf8(), identified != 0};
  return true;
}

QList<QByteArray> MongoScriptVariables(const QByteArray& script)
{
  QList<QByteArray> variables;
  if (!CCDeverir)
    return variables;
  // Created before the call because the entry fills a vector it is given, not one it returns.
  const TCCStrVector names = TCCStrVector::Create();
  LibCC::parseScriptForVariableList(CCDeverir->FCCHandle, script.constData(), names.Handle());
  QStringList texts;
  PourStrVector(names.Handle(), texts, TCCNilText::Skip);
  for (const QString& text : texts)
    variables.append(text.toUtf8());
  return variables;
}
