/*
 * Turns mapping methods and source values into the texts the editors show, and a method text back
 * into its number.
 */
#include "datasource/CustomMappingRules.h"

#include "core/Localization.h"

using namespace Qt::StringLiterals;

QStringList MappingMethodTexts()
{
  // The position in this list is the method's number, which both conversions below rely on.
  return {Translate(u"One-to-One"_s), Translate(u"Many-to-One"_s), Translate(u"Range"_s)};
}

QString MappingMethodToText(int32_t method) { return MappingMethodTexts().value(method); }

int32_t MappingMethodFromText(const QString& text)
{
  const QStringList texts = MappingMethodTexts();
  for (int32_t method = 0; method < int32_t(texts.size()); ++method)
    if (texts[method].compare(text, Qt::CaseInsensitive) == 0)
      return method;
  return MappingOneToOne;
}

QString MappingRangeText(const QString& lower, const QString& upper, bool includeLower, bool includeUpper)
{
  const QString value = Translate(u"Value"_s);
  const QString upperSign = includeUpper ? u" <= "_s : u" < "_s;
  if (!lower.isEmpty() && !upper.isEmpty())
    return lower + (includeLower ? u" <= "_s : u" < "_s) + value + upperSign + upper;
  // With one bound "Value" comes first, so the lower sign turns round: an inclusive 10 gives
  // "Value >= 10".
  if (!lower.isEmpty())
    return value + (includeLower ? u" >= "_s : u" > "_s) + lower;
  if (!upper.isEmpty())
    return value + upperSign + upper;
  return {};
}

QString MappingSourceValuesText(int32_t method, const QStringList& values, bool includeLower, bool includeUpper)
{
  switch (method) {
  case MappingManyToOne:
    return values.join(u", "_s);
  case MappingRange:
    // value() gives an empty text for a missing entry, so a list holding just "10" shows as a
    // range with an open upper side.
    return MappingRangeText(values.value(0), values.value(1), includeLower, includeUpper);
  default:
    return values.value(0);
  }
}

QString MappingNullText() { return u"(NULL)"_s; }
