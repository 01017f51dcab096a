// The rules of a mapped field as its editors show them: the three mapping methods and their
// texts, and the text that shows a rule's source values (a range as "10 <= Value < 20").
//
// Any thread (no widgets).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The mapping methods, numbered as the core library numbers them.
enum TMappingRuleMethod : int32_t { MappingOneToOne = 0, MappingManyToOne = 1, MappingRange = 2 };

// One rule: the source values it matches (for a range: lower, then upper bound; an empty bound
// leaves its side open) and what they map to. A NULL mapped value is a flag, so that a text
// "(NULL)" stays a text.
struct TMappingRule {
  int32_t Method = MappingOneToOne;
  QStringList SourceValues;
  bool IncludeLowerBound = false;
  bool IncludeUpperBound = false;
  QString MappedValue;
  bool MappedValueIsNull = false;

  bool operator==(const TMappingRule&) const = default;
};

// "One-to-One", "Many-to-One", "Range", localized, in method order.
QStringList MappingMethodTexts();
QString MappingMethodToText(int32_t method);
// The method of a text (letter case ignored); One-to-One for a text that names none.
int32_t MappingMethodFromText(const QString& text);

// The range text: "L <= Value < U", "Value >= L", "Value < U", or empty without bounds.
QString MappingRangeText(const QString& lower, const QString& upper, bool includeLower, bool includeUpper);
// What a rule's source values show: the first value, the values joined by ", ", or the range.
QString MappingSourceValuesText(int32_t method, const QStringList& values, bool includeLower, bool includeUpper);

// The entry that stands for NULL in the lists of values.
QString MappingNullText();
