/*
 * Copies texts into memory the program can hand back for release, and shortens names for messages.
 */
#include "EngineTexts.h"

#include <cstdlib>
#include <cstring>

namespace Engine {

char* DuplicateText(const QByteArray& text)
{
  char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(text.size()) + 1));
  std::memcpy(copy, text.constData(), static_cast<size_t>(text.size()));
  copy[text.size()] = '\0';
  return copy;
}

void FreeText(char* text) { std::free(text); }

QString MessageName(const QString& name)
{
  if (name.size() <= MessageNameLength)
    return name;
  // Cutting between the halves of a surrogate pair would leave a broken character, so the pair
  // goes whole.
  qsizetype length = MessageNameLength;
  if (name.at(length - 1).isHighSurrogate())
    --length;
  return name.left(length) + QChar(0x2026);
}

} // namespace Engine
