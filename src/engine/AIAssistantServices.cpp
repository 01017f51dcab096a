/*
 * Puts the core library's AI assistant calls behind functions with Qt types: texts go in as
 * TCCTextArg, answers come back through TCCTextResult, and the library's status becomes a bool or
 * an enum value. The global CCDeverir is checked before each library call, since its handle is the
 * context for testing, cancelling and listing. The two functions that send a key check it first
 * and report a refusal through errorText.
 */
#include "engine/AIAssistantServices.h"

#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

#include <algorithm>

namespace {

// The reason of a failure, or that the service answered nothing.
QString AIAssistantFailureText(const TCCTextResult& errorText)
{
  const QString text = errorText.Text();
  return text.isEmpty() ? Translate(QStringLiteral("The AI assistant is not available.")) : text;
}

// Dereferences CCDeverir unchecked, so callers test the pointer first.
TDeverirHandle AIAssistantContext() { return CCDeverir->FCCHandle; }

QString KeyRefusalText()
{
  return Translate(QStringLiteral("The API key holds a line break or another control character; enter the key again."));
}

} // namespace

QString AIAssistantGetChatAPIEndpoint(int32_t provider, const QString& apiHost)
{
  if (!CCDeverir)
    return {};
  TCCTextResult endpoint;
  LibCC::aiAssistantGetChatAPIEndpoint(provider, TCCTextArg(apiHost), endpoint.Out());
  return endpoint.Text();
}

bool AIAssistantKeyHasControlCharacter(const QString& apiKey)
{
  const QString key = apiKey.trimmed();
  // A tab (0x09) inside the key counts as a control character; a space (0x20) does not.
  return std::any_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

TCMAIAssistantTestModelConnectionResult AIAssistantTestModelConnection(int32_t provider, const QString& apiHost,
                                                                       const QString& apiKey, const QString& model,
                                                                       QString& errorText)
{
  uint8_t cancelled = 0;
  TCCTextResult error;
  errorText.clear();
  if (!CCDeverir || AIAssistantKeyHasControlCharacter(apiKey)) {
    // Without a facade, error is still empty here, which selects the fallback text.
    errorText = CCDeverir ? KeyRefusalText() : AIAssistantFailureText(error);
    return AIAssistantTestModelConnectionError;
  }
  const bool reached =
    LibCC::aiAssistantTestModelConnection(AIAssistantContext(), provider, TCCTextArg(apiHost), TCCTextArg(apiKey),
                                          TCCTextArg(model), &cancelled, error.Out()) != 0;
  if (reached)
    return AIAssistantTestModelConnectionSuccess;
  // The flag is read only after a test that did not succeed; errorText stays empty for a cancelled
  // one.
  if (cancelled)
    return AIAssistantTestModelConnectionCancelled;
  errorText = AIAssistantFailureText(error);
  return AIAssistantTestModelConnectionError;
}

void AIAssistantCancelTestModelConnection()
{
  if (CCDeverir)
    LibCC::aiAssistantCancelTestModelConnection(AIAssistantContext());
}

bool AIAssistantObtainModels(int32_t provider, const QString& apiHost, const QString& apiKey, QStringList& models,
                             QString& errorText)
{
  TCCTextResult list;
  TCCTextResult error;
  models.clear();
  errorText.clear();
  if (AIAssistantKeyHasControlCharacter(apiKey)) {
    errorText = KeyRefusalText();
    return false;
  }
  // The null test comes first so that AIAssistantContext() is not evaluated without a facade.
  if (!CCDeverir || !LibCC::aiAssistantObtainModels(AIAssistantContext(), provider, TCCTextArg(apiHost),
                                                    TCCTextArg(apiKey), list.Out(), error.Out())) {
    errorText = AIAssistantFailureText(error);
    return false;
  }
  // Splitting an empty text gives one empty piece, and so does a trailing break: "a\nb\n" must
  // yield just a and b.
  for (const QString& name : list.Text().split(u'\n'))
    if (!name.isEmpty())
      models.append(name);
  return true;
}
