// Features and text forms, over the engine's tables and dialect rules.
#include "cc_exports.h"

#include "engine/EngineFeatures.h"
#include "engine/EngineObjectStore.h"
#include "engine/EngineTextForms.h"
#include "engine/EngineTexts.h"

#include <QByteArray>

#include <optional>

namespace {

// The caller's bytes; a nil text or a negative length is no text.
QByteArray BytesOf(const char* text, int64_t length)
{
  return text && length > 0 ? QByteArray(text, qsizetype(length)) : QByteArray();
}

// Hands a result out through out: new, or nil when there is none.
void HandOut(const std::optional<QByteArray>& result, char** out)
{
  if (out)
    *out = result ? Engine::DuplicateText(*result) : nullptr;
}

} // namespace

CC_EXPORT_featureIsSupported { return Engine::FeatureIsSupported(appFeature) ? 1 : 0; }
CC_EXPORT_featureIsVisible { return Engine::FeatureIsVisible(appFeature) ? 1 : 0; }
CC_EXPORT_connectionIsSupported
{
  return Engine::ConnectionIsSupported(connType, serviceProvider, connUseCase) ? 1 : 0;
}

CC_EXPORT_jsonBeautify
{
  const std::optional<QByteArray> pretty = Engine::JsonBeautify(BytesOf(data, length));
  HandOut(pretty, beautified);
  return pretty ? 1 : 0;
}

CC_EXPORT_escapeStr { HandOut(Engine::EscapeString(BytesOf(text, length), connType), escaped); }
CC_EXPORT_unescapeStr { HandOut(Engine::UnescapeString(BytesOf(text, length), connType), unescaped); }
CC_EXPORT_escapeBytea { HandOut(Engine::EscapeBytea(BytesOf(text, length), connType), escaped); }

// The dialects served quote alike in every server version.
CC_EXPORT_formatIdentifier { HandOut(Engine::FormatIdentifier(BytesOf(identifier, length), connType), formatted); }
CC_EXPORT_smartFormatIdentifier
{
  HandOut(Engine::SmartFormatIdentifier(BytesOf(identifier, length), connType), formatted);
}
CC_EXPORT_unformatIdentifier
{
  HandOut(Engine::UnformatIdentifier(BytesOf(identifier, length), connType), unformatted);
}
CC_EXPORT_smartFormatIdentifierWithHolder
{
  HandOut(Engine::SmartFormatIdentifier(BytesOf(identifier, length), Engine::ConnTypeOf(holder)), formatted);
}
