// Text services of the engine.
#include "cc_exports.h"

#include "engine/EngineCallbacks.h"
#include "engine/EngineTexts.h"

#include <QByteArray>

// A nil plain is encrypted as an empty text; an empty result comes out as nil.
CC_EXPORT_encryptStr
{
  const QByteArray text = Engine::EncryptText(QByteArray(plain ? plain : ""));
  *enciphered = text.isEmpty() ? nullptr : Engine::DuplicateText(text);
}
