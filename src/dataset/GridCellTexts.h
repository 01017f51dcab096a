// How a data grid writes its cells' values: the NULL text, numbers grouped by thousands or laid
// out by a number pattern, dates and times in a display pattern, and masked texts. The grid
// model asks these for every cell it answers; they hold no state.
#pragma once

#include "GridDateTimeText.h"
#include "dataset/FieldInfo.h"
#include "engine/CCConnType.h"
#include "engine/CMChartsTypes.h"

#include <QChar>
#include <QString>

// The display settings of a grid's texts. Empty formats leave the values as the dataset gives
// them.
struct TGridDisplayFormats {
  // NULL cells show NullDisplayStr, or "(NULL)" when it is empty; off, they show an empty text.
  bool ShowNull = true;
  QString NullDisplayStr;
  // Memo columns show their text; off, they read "(MEMO)".
  bool ShowMemo = true;
  // Blob columns (other than memos) show their picture instead of a text.
  bool ShowImage = false;
  bool ShowThousandsSeparator = false;
  QChar DecimalSeparator = u'.';
  QChar ThousandSeparator = u',';
  // Number patterns ("#,##0.00": 0 a digit always, # a digit when there is one, "," grouping,
  // "." the decimal point; other characters stand as they are).
  QString IntegerFormat;
  QString FloatFormat;
  // Date and time patterns in the toolkit's letters (DateTimeFormat.h).
  QString DateFormat;
  QString TimeFormat;
  QString DateTimeFormat;

  bool operator==(const TGridDisplayFormats&) const = default;
};

// What kind of value a cell shows, which decides how its text is laid out.
enum class TGridValueKind { Other, Integer, Float, Date, Time, DateTime };

// The kind of a column's cell: numbers of the relational kinds by their field type, of MongoDB
// by the cell's value type; dates and times by the column's field kind, else (a relational date
// type shown as text) by the field type, of MongoDB by the cell's value type.
TGridValueKind GridValueKind(TCCConnType connType, TCMDatasetFieldType fieldType, TFieldKind fieldKind,
                             TCMDatasetValueType cellValueType);

// A number text with its integer part grouped by thousands: the integer part ends at the first
// decimal separator. No separator goes right after a leading minus; at most 255 characters.
QString GridThousandsText(const QString& text, QChar decimalSeparator, QChar thousandSeparator);

// A number text ("." as decimal point) laid out by a number pattern; the text unchanged when it
// does not read as a number or the pattern is empty.
QString GridNumberPatternText(const QString& pattern, const QString& text, QChar decimalSeparator,
                              QChar thousandSeparator);

// One "*" per character of the text (a surrogate pair is one character).
QString GridMaskedText(const QString& text);

// Whether a cell text reads as a true Boolean: a number other than 0, or "true", "t", "yes" or
// "on" in any case.
bool GridTextIsTrue(const QString& text);

// The text a cell of a value shows, from the dataset's display text, by the kind of its value.
QString GridValueText(const QString& displayText, TGridValueKind kind, const TGridDisplayFormats& formats);
