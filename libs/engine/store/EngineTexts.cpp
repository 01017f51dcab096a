/*
 * Copies texts into malloc'ed memory for the program, releases them again, and shortens names for
 * messages. DuplicateText and the five free entries belong together: each entry calls free, so the
 * allocation must stay a malloc.
 */
#include "store/EngineTexts.h"

#include "store/EngineCallbacks.h"
#include "cc_engine.h"
#include "cf_engine.h"
#include "dv_engine.h"
#include "qdrawing_engine.h"
#include "vf_engine.h"

#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace Engine {

char* DuplicateText(const QByteArray& text)
{
  char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(text.size()) + 1));
  std::memcpy(copy, text.constData(), static_cast<size_t>(text.size()));
  copy[text.size()] = '\0';
  return copy;
}

void FreeString(char* text) { std::free(text); }
void CfFreeStringWcharT(char* text) { std::free(text); }
void QdrawFreeString(char* text) { std::free(text); }
void VfFreeString(char* text) { std::free(text); }
void DvFreeString(char* text) { std::free(text); }

void EncryptStr(TDeverirHandle context, const char* plain, char** enciphered)
{
  // A nil plain text is enciphered as an empty one, since QByteArray and EncryptText then see the
  // same thing for both.
  const QByteArray text = EncryptText(QByteArray(plain ? plain : ""));
  *enciphered = text.isEmpty() ? nullptr : DuplicateText(text);
}

QString MessageName(const QString& name)
{
  if (name.size() <= MessageNameLength)
    return name;
  // A name of 250 characters keeps 200 and gains the ellipsis; it keeps 199 if the 200th opens a
  // surrogate pair.
  qsizetype length = MessageNameLength;
  if (name.at(length - 1).isHighSurrogate())
    --length;
  return name.left(length) + QChar(0x2026);
}

QString QuotedName(const QString& name) { return u"'"_s + MessageName(name) + u"'"_s; }

} // namespace Engine
