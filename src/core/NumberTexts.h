// Number texts: turning "." decimals into the user's display form and back, and parsing
// unsigned 64-bit numbers. They may run on any thread.
#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

// The two options that govern number display, as the options store holds them.
struct TNumberTextOptions {
  bool UseLocaleNumberFormat = true;
  bool ShowThousandsSeparator = false;
};

// The options store hands in the function that answers its current values; until then the
// options' defaults apply. The reader may be called on any thread.
using TNumberTextOptionsReader = TNumberTextOptions (*)();
void SetNumberTextOptionsReader(TNumberTextOptionsReader reader);

struct TNumberSeparators {
  QChar Decimal;
  QChar Thousands;
};

// The system locale's separators.
TNumberSeparators SystemNumberSeparators();

// A number text with "." as decimal point in display form: the locale's decimal separator when
// the locale format is used, and grouped thousands when they are shown.
QString LocalizeNumberText(const QString& text);
QString LocalizeNumberText(const QString& text, TNumberTextOptions options, TNumberSeparators separators);

// A display text back to "." as decimal point and no grouping.
QString DelocalizeNumberText(const QString& text);
QString DelocalizeNumberText(const QString& text, TNumberTextOptions options, TNumberSeparators separators);

// Decimal, or hexadecimal behind "$"; no sign, no value beyond the 64-bit range.
bool TryStrToUInt64(const QString& text, uint64_t& value);
uint64_t StrToUInt64Def(const QString& text, uint64_t defaultValue);
