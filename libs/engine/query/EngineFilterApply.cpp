/*
 * Turns stored filter, sort and projection objects into plain lists, and those lists into the text
 * and bound values of SELECT clauses. The Read functions open an object with BeginAccess, copy its
 * properties out and close it, so their lists do not depend on the handle. FilterWhereClause
 * passes its list to a TWhereWriter, which walks the tree and fills one binding list while it
 * writes the text; the "?" marks are positional, so both must grow in the same order. The sort and
 * projection functions bind nothing and check each name against the context's columns before
 * writing it.
 */
#include "query/EngineFilterApply.h"

#include "model/EngineCustomFields.h"
#include "store/EngineFilterSorts.h"
#include "store/EngineNaming.h"
#include "store/EngineObjectStore.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Whether the condition's values are numbers: a number column, or a typeless one read as numbers.
bool IsNumberField(const TFilterCondition& condition)
{
  constexpr int32_t FirstNumberType = 2;
  constexpr int32_t LastNumberType = 7;
  constexpr int32_t NumberValueType = 2;
  // ValueType counts only when FieldType is 0: FieldType 0 with ValueType 2 is a number field,
  // FieldType 10 with ValueType 2 is not.
  return (condition.FieldType >= FirstNumberType && condition.FieldType <= LastNumberType) ||
         (condition.FieldType == 0 && condition.ValueType == NumberValueType);
}

// DynamicDate asks this to choose between binding bare dates and binding dates with a time of day.
bool IsDateOnlyField(const TFilterCondition& condition)
{
  constexpr int32_t DateType = 10;
  return condition.FieldType == DateType;
}

// A date in ISO form, or in the locale's short or long form (with a four-digit year too).
std::optional<QDate> ReadDate(const QString& text)
{
  // ISO is tried before the locale, so a text like "2024-05-03" means the same day for every user.
  if (const QDate iso = QDate::fromString(text, Qt::ISODate); iso.isValid())
    return iso;
  const QLocale locale;
  for (const QLocale::FormatType form : {QLocale::ShortFormat, QLocale::LongFormat}) {
    const QString format = locale.dateFormat(form);
    QString fullYear = format;
    // A short format like "M/d/yy" becomes "M/d/yyyy", which reads "3/5/2024". The check matters
    // because replacing "yy" in a format that already has "yyyy" would give eight letters.
    if (!fullYear.contains(u"yyyy"_s))
      fullYear.replace(u"yy"_s, u"yyyy"_s);
    // The four-digit form goes first and the locale's own form second, so a year typed with two
    // digits still has a format to match.
    for (const QString& each : {fullYear, format})
      if (const QDate date = locale.toDate(text, each); date.isValid())
        return date;
  }
  return std::nullopt;
}

// Reads ISO first, then the locale's short and long forms, and gives nullopt when none of them
// fits the whole text.
std::optional<QTime> ReadTime(const QString& text)
{
  if (const QTime iso = QTime::fromString(text, Qt::ISODate); iso.isValid())
    return iso;
  const QLocale locale;
  for (const QLocale::FormatType form : {QLocale::ShortFormat, QLocale::LongFormat})
    if (const QTime time = locale.toTime(text, form); time.isValid())
      return time;
  return std::nullopt;
}

std::optional<QDateTime> ReadDateTime(const QString& text)
{
  // These two fixed forms have a blank between date and time and do not depend on the locale, so
  // they are tried before it.
  for (const QString& format : {u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-dd HH:mm"_s})
    if (const QDateTime iso = QDateTime::fromString(text, format); iso.isValid())
      return iso;
  // Takes the ISO forms the two fixed ones above miss, such as a "T" separator or an offset.
  if (const QDateTime iso = QDateTime::fromString(text, Qt::ISODate); iso.isValid())
    return iso;
  const QLocale locale;
  for (const QLocale::FormatType form : {QLocale::ShortFormat, QLocale::LongFormat}) {
    QString format = locale.dateTimeFormat(form);
    if (!format.contains(u"yyyy"_s))
      format.replace(u"yy"_s, u"yyyy"_s);
    if (const QDateTime read = locale.toDateTime(text, format); read.isValid())
      return read;
  }
  // A date alone is the start of its day.
  if (const std::optional<QDate> date = ReadDate(text))
    return QDateTime(*date, QTime(0, 0));
  return std::nullopt;
}

// Tests the shape only: a date, a date with a time and an optional offset, or a time alone.
// "2024-13-45" matches too, so a caller that needs a real date has to parse the text as well. The
// expression is static and therefore built once.
bool IsIsoText(const QString& text)
{
  static const QRegularExpression iso(uR"(^\d{4}-\d{2}-\d{2}([ T]\d{2}:\d{2}(:\d{2}(\.\d+)?)?([+-]\d{2}:?\d{2}|Z)?)?$|^\d{2}:\d{2}(:\d{2}(\.\d+)?)?$)"_s);
  return iso.match(text).hasMatch();
}

// A LIKE pattern whose own wildcards are taken literally (escaped with "!").
QString LiteralLikeText(const QString& text)
{
  QString escaped = text;
  // The "!" must be doubled first. "50%" becomes "50!%"; if "%" were handled before "!", the new
  // "!" would itself be doubled and the "%" would act as a wildcard again.
  return escaped.replace(u'!', u"!!"_s).replace(u'%', u"!%"_s).replace(u'_', u"!_"_s);
}

// The pattern around the value of each criterion that looks for a text.
struct TLikeShape {
  int32_t Code;
  const char* Before;
  const char* After;
};

// With the value "abc", code 7 binds "%abc%", code 8 "abc%" and code 11 "%abc". A code that is not
// in this table is handled by the later branches of OneValue.
constexpr TLikeShape LikeShapes[] = {
  {7, "%", "%"}, {8, "", "%"}, {9, "%", "%"}, {10, "", "%"}, {11, "%", ""}, {12, "%", ""},
};

// Writes one WHERE clause by recursion: Sequence joins a level, Condition adds group parentheses
// and negation, Comparison picks the SQL for a criterion. Bindings and the first error collect in
// members, so an instance serves for a single Write; a second one would start with the bindings of
// the first.
class TWhereWriter {
public:
  explicit TWhereWriter(const TFilterContext& context) : FContext(context), FNow(context.Now()) {}

  TStatementPart Write(const QList<TFilterCondition>& filters)
  {
    TStatementPart part;
    // The text is written before the bindings are copied, because writing it is what fills
    // FBindings.
    part.Sql = Sequence(filters);
    if (!FError.isEmpty())
      return {{}, {}, FError};
    part.Bindings = FBindings;
    return part;
  }

private:
  // The enabled conditions of one level, joined in order: a disabled one leaves its place to
  // the next, whose join is the one before it.
  QString Sequence(const QList<TFilterCondition>& conditions)
  {
    QString sql;
    // Holds the join of the last condition that was written, not of the last one seen. With A
    // (Or), B disabled (And) and C, the result is "A OR C".
    TFilterJoin join = fjAnd;
    for (const TFilterCondition& condition : conditions) {
      if (!condition.Enable)
        continue;
      const QString written = Condition(condition);
      // Condition returns an empty text both for a failure and for a group with nothing enabled in
      // it; only FError tells them apart. A failure stops the level, an empty group is passed
      // over.
      if (!FError.isEmpty())
        return {};
      if (written.isEmpty())
        continue;
      // Any join value other than fjOr and fjOrNot is written as AND. No parentheses are added
      // within a level, so SQL's precedence applies: "A OR B AND C" groups B with C unless the
      // tree holds a group.
      if (!sql.isEmpty())
        sql += join == fjOr || join == fjOrNot ? u" OR "_s : u" AND "_s;
      // The NOT of a join belongs to the condition that follows it: A with fjAndNot before B gives
      // "A AND NOT B". The first condition written has no join in front of it.
      if (!sql.isEmpty() && (join == fjAndNot || join == fjOrNot))
        sql += u"NOT "_s;
      sql += written;
      join = condition.Join;
    }
    return sql;
  }

  QString Condition(const TFilterCondition& condition)
  {
    QString sql;
    if (condition.Criteria == FilterCriteria::Group) {
      sql = Sequence(condition.Children);
      if (sql.isEmpty())
        return {};
      // The parentheses keep an OR inside the group from mixing with an AND outside it.
      sql = u'(' + sql + u')';
    } else {
      sql = Comparison(condition);
    }
    if (sql.isEmpty() || !FError.isEmpty())
      return {};
    return condition.Negate ? u"NOT "_s + (sql.startsWith(u'(') ? sql : u'(' + sql + u')') : sql;
  }

  // Keeps the first error only, since later ones may just follow from it, and returns an empty
  // text so that a caller can write "return Fail(...)".
  QString Fail(const QString& error)
  {
    if (FError.isEmpty())
      FError = error;
    return {};
  }

  // Checks the name against the known columns before it reaches the SQL text. An empty result
  // tells Comparison that the error is already recorded.
  QString Column(const TFilterCondition& condition)
  {
    if (!FContext.Columns.contains(condition.FieldName))
      return Fail(u"There is no column \"%1\" to filter on."_s.arg(condition.FieldName));
    return FContext.ColumnSql(condition.FieldName);
  }

  // Parameters are replaced before a value is converted, so a parameter's content goes through the
  // same number and date reading as typed text, and still ends up bound.
  QString Substituted(const QString& text) const { return ParameterSubstitutedText(text, FContext.Parameters); }

  // The operand as the column's type wants it; nothing, with the error, for a number column
  // given a text that is no number.
  std::optional<QVariant> Value(const TFilterCondition& condition, const QString& given)
  {
    const QString typed = Substituted(given);
    // A number, date or time typed in the user's locale is read in the form the column holds.
    const QString text = RawFilterValue(condition.FieldType, typed).value_or(typed);
    if (!IsNumberField(condition))
      return QVariant(text);
    if (std::optional<QVariant> number = NumberFromWrittenText(text))
      return number;
    Fail(u"\"%1\" is not a number for the column \"%2\"."_s.arg(text, condition.FieldName));
    return std::nullopt;
  }

  // Adds exactly one binding when it returns true and none when it returns false, in which case
  // Value has already recorded the error.
  bool Bind(const TFilterCondition& condition, const QString& text)
  {
    const std::optional<QVariant> value = Value(condition, text);
    if (value)
      FBindings << *value;
    return value.has_value();
  }

  QString Comparison(const TFilterCondition& condition)
  {
    const TCriteriaRow* row = FindCriteria(condition.Criteria);
    if (!row)
      return Fail(u"The filter criterion %1 is unknown."_s.arg(condition.Criteria));
    // Expression criteria carry their own SQL in Value1 and name no column, so they leave before
    // the column check.
    if (row->Operands == TCriteriaOperands::Expression)
      return CustomExpression(condition);
    if (row->Operands == TCriteriaOperands::TypeName)
      return Fail(u"The criterion \"%1\" is not available for SQL databases."_s.arg(QString::fromUtf8(row->Text)));
    // The text of such a criterion is complete as it stands: it has no column to fill in and binds
    // nothing.
    if (!row->NeedsColumn)
      return QString::fromUtf8(row->Sql);
    // Only a text is empty: any other column is empty when it is NULL.
    if ((row->Code == 17 || row->Code == 18) && IsNumberField(condition))
      row = FindCriteria(row->Code - 2);
    const QString column = Column(condition);
    if (column.isEmpty())
      return {};
    switch (row->Operands) {
    case TCriteriaOperands::None:
      return QString::fromUtf8(row->Sql).arg(column);
    case TCriteriaOperands::One:
      return OneValue(condition, *row, column);
    case TCriteriaOperands::Two:
      // Value1 has to be bound before Value2, in the order of the two marks in the criterion's
      // SQL.
      if (!Bind(condition, condition.Value1) || !Bind(condition, condition.Value2))
        return {};
      return QString::fromUtf8(row->Sql).arg(column);
    case TCriteriaOperands::List:
      return ValueList(condition, *row, column);
    case TCriteriaOperands::DynamicDate:
      return DynamicDate(condition, column);
    default:
      return {};
    }
  }

  // The expression in Value1 as a condition: it must give a true or false value.
  QString CustomExpression(const TFilterCondition& condition)
  {
    TExpressionScope scope;
    scope.Fields = FContext.CustomFields;
    // The columns' types are not known here, so they enter as Any; this is why a result of type
    // Any is accepted below along with Boolean.
    for (const QString& column : FContext.Columns)
      scope.Fields.append({column, TExpressionType::Any, FContext.ColumnSql(column)});
    scope.Parameters = FContext.Parameters;
    const TCompiledExpression compiled = CompileExpression(condition.Value1, scope, FContext.Kind);
    if (!compiled.Error.isEmpty())
      return Fail(u"The custom expression cannot be used: %1"_s.arg(compiled.Error));
    if (compiled.Type != TExpressionType::Boolean && compiled.Type != TExpressionType::Any)
      return Fail(u"The custom expression gives %1, not a condition."_s.arg(ExpressionTypeText(compiled.Type)));
    // Appended at the moment the text is returned, so the expression's bindings take their place
    // between those of the conditions before and after it.
    FBindings += compiled.Bindings;
    return compiled.Sql;
  }

  QString OneValue(const TFilterCondition& condition, const TCriteriaRow& row, const QString& column)
  {
    // The table is searched first because its criteria may use LIKE as well, and the test for
    // "LIKE" below would bind their value without escaping its wildcards.
    for (const TLikeShape& shape : LikeShapes)
      if (shape.Code == row.Code) {
        FBindings << QString::fromUtf8(shape.Before) + LiteralLikeText(Substituted(condition.Value1)) +
                       QString::fromUtf8(shape.After);
        return QString::fromUtf8(row.Sql).arg(column);
      }
    // The pattern criteria take the user's own wildcards; the rest compare as the column's type.
    if (QByteArray(row.Sql).contains("LIKE")) {
      FBindings << Substituted(condition.Value1);
      return QString::fromUtf8(row.Sql).arg(column);
    }
    if (!Bind(condition, condition.Value1))
      return {};
    return QString::fromUtf8(row.Sql).arg(column);
  }

  // Writes one mark per value: "1, 2, 3" gives "?, ?, ?" with three bindings. The list is split
  // before parameters are replaced, so a parameter whose content has commas remains a single
  // value.
  QString ValueList(const TFilterCondition& condition, const TCriteriaRow& row, const QString& column)
  {
    const QStringList values = SplitFilterValueList(condition.Value1);
    if (values.isEmpty())
      return Fail(u"The list of values for the column \"%1\" is empty."_s.arg(condition.FieldName));
    QStringList marks;
    for (const QString& value : values) {
      if (!Bind(condition, value))
        return {};
      marks << u"?"_s;
    }
    // Both places are filled in one call, so a "%2" within a column name is not taken for the
    // place of the marks.
    return QString::fromUtf8(row.Sql).arg(column, marks.join(u", "_s));
  }

  QString DynamicDate(const TFilterCondition& condition, const QString& column)
  {
    const std::optional<TDynamicDateSpan> span =
      DynamicDateSpan(condition.DynamicDateTime, condition.Value1, condition.DynamicDateTimeUnit, FNow);
    if (!span)
      return Fail(u"The date range of the column \"%1\" is not valid."_s.arg(condition.FieldName));
    const bool dateOnly = IsDateOnlyField(condition);
    // The bounds are bound as text in these fixed formats, which sort in the same order as the
    // moments they stand for.
    const QString format = dateOnly ? u"yyyy-MM-dd"_s : u"yyyy-MM-dd HH:mm:ss"_s;
    // A date column holds whole days: a span that ends during a day ("Past 7 Days", "Month to
    // Date" end now) takes that day in.
    QDateTime end = span->End;
    // An end of 2024-05-10 14:30 becomes 2024-05-11 00:00, so "< 2024-05-11" still includes the
    // 10th. An end at exactly midnight is left alone, since the upper bound is exclusive.
    if (dateOnly && end.time() != QTime(0, 0))
      end = QDateTime(end.date().addDays(1), QTime(0, 0));
    FBindings << span->Start.toString(format) << end.toString(format);
    // The parentheses make a NOT in front cover both bounds; without them it would negate only the
    // first.
    return u"(%1 >= ? AND %1 < ?)"_s.arg(column);
  }

  // A reference, so the context must outlive the writer.
  const TFilterContext& FContext;
  // The clock is read once in the constructor, so all dynamic dates of a clause are measured from
  // the same moment even if midnight passes while it is written.
  const QDateTime FNow;
  QVariantList FBindings;
  QString FError;
};

TFilterCondition ReadStoredCondition(TDeverirHandle filter, int depth);

// Reads a list property into conditions, in order. A property that is missing or holds something
// other than an object list gives an empty list.
QList<TFilterCondition> ReadStoredConditionList(TDeverirHandle accessor, int32_t property, int depth)
{
  QList<TFilterCondition> conditions;
  const std::optional<TPropertyValue> list = ReadProperty(accessor, property, -1);
  if (const auto* handles = list ? std::get_if<TObjectList>(&*list) : nullptr)
    for (const TDeverirHandle item : *handles)
      conditions << ReadStoredCondition(item, depth);
  return conditions;
}

// Reads a property as exactly type T. Nothing is converted: a missing value and a value of another
// type both give the fallback.
template <typename T>
T PropertyOr(TDeverirHandle accessor, int32_t property, T fallback)
{
  const std::optional<TPropertyValue> value = ReadProperty(accessor, property, -1);
  const T* typed = value ? std::get_if<T>(&*value) : nullptr;
  return typed ? *typed : fallback;
}

TFilterCondition ReadStoredCondition(TDeverirHandle filter, int depth)
{
  TFilterCondition condition;
  const TDeverirHandle accessor = BeginAccess(filter, TAccessKind::Read);
  // The default condition is returned here, so the list keeps an entry for a filter that cannot be
  // opened.
  if (!accessor)
    return condition;
  condition.Value1 = PropertyOr<QString>(accessor, FilterProp::Value1, {});
  condition.Value2 = PropertyOr<QString>(accessor, FilterProp::Value2, {});
  condition.Criteria = PropertyOr<int32_t>(accessor, FilterProp::Criteria, FilterCriteria::Equal);
  condition.FieldName = PropertyOr<QString>(accessor, FilterProp::FieldName, {});
  condition.FieldType = PropertyOr<int32_t>(accessor, FilterProp::FieldType, 0);
  // The number is cast without a range check; Sequence writes AND for one that is not a known
  // join.
  condition.Join = TFilterJoin(PropertyOr<int32_t>(accessor, FilterProp::Operator, fjAnd));
  condition.Enable = PropertyOr<bool>(accessor, FilterProp::Enable, true);
  condition.Negate = PropertyOr<bool>(accessor, FilterProp::Negate, false);
  condition.ValueType = PropertyOr<int32_t>(accessor, FilterProp::ValueType, 0);
  condition.TagGroup = PropertyOr<QString>(accessor, FilterProp::TagGroup, {});
  condition.DynamicDateTime = PropertyOr<int32_t>(accessor, FilterProp::DynamicDateTime, 0);
  condition.DynamicDateTimeUnit = PropertyOr<int32_t>(accessor, FilterProp::DynamicDateTimeUnit, 0);
  // The depth starts at 0 for the top level and bounds the recursion, so even filters that contain
  // each other come to an end.
  if (depth < MaxFilterDepth)
    condition.Children = ReadStoredConditionList(accessor, FilterProp::ChildFilters, depth + 1);
  EndAccess(accessor);
  return condition;
}

} // namespace

std::optional<QList<TFilterCondition>> ReadFilterConditions(TDeverirHandle filters)
{
  // The type is checked before the object is opened. A filter list without items gives an empty
  // list, which is different from nullopt.
  if (ObjectTypeOf(filters) != ObjectTypeNumber::Filters)
    return std::nullopt;
  const TDeverirHandle accessor = BeginAccess(filters, TAccessKind::Read);
  if (!accessor)
    return std::nullopt;
  QList<TFilterCondition> conditions = ReadStoredConditionList(accessor, FilterSortProp::Items, 0);
  EndAccess(accessor);
  return conditions;
}

std::optional<QList<TFilterCondition>> FilterConditionsOfRows(const QByteArray& rows)
{
  const TDeverirHandle instance = FilterListOfRows(rows);
  if (!instance)
    return std::nullopt;
  std::optional<QList<TFilterCondition>> conditions = ReadFilterConditions(instance);
  // The instance exists only for this call. It must be dropped whether or not the reading
  // succeeded, and only after the conditions have been copied out of it.
  DropFilterSortInstance(instance);
  return conditions;
}

QByteArray FilterRowsOf(TDeverirHandle filters)
{
  // A text that is not JSON, or has no "items" array, also ends as an empty array and so as an
  // empty result.
  const QJsonArray rows =
    QJsonDocument::fromJson(FilterSortClipboardText(filters).toUtf8()).object().value(u"items"_s).toArray();
  return rows.isEmpty() ? QByteArray() : QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

std::optional<QList<TSortItem>> ReadSortItems(TDeverirHandle sorts)
{
  if (ObjectTypeOf(sorts) != ObjectTypeNumber::Sorts)
    return std::nullopt;
  const TDeverirHandle accessor = BeginAccess(sorts, TAccessKind::Read);
  if (!accessor)
    return std::nullopt;
  QList<TSortItem> items;
  const std::optional<TPropertyValue> list = ReadProperty(accessor, FilterSortProp::Items, -1);
  if (const auto* handles = list ? std::get_if<TObjectList>(&*list) : nullptr)
    for (const TDeverirHandle item : *handles) {
      const TDeverirHandle itemAccessor = BeginAccess(item, TAccessKind::Read);
      // A sort that cannot be opened is skipped; the others keep their order.
      if (!itemAccessor)
        continue;
      items << TSortItem{PropertyOr<QString>(itemAccessor, SortProp::FieldName, {}),
                         ::TCMTableColumnSortType(PropertyOr<int32_t>(itemAccessor, SortProp::SortType, cstAscending)),
                         PropertyOr<bool>(itemAccessor, SortProp::IsCustom, false),
                         PropertyOr<bool>(itemAccessor, SortProp::Enable, true)};
      EndAccess(itemAccessor);
    }
  EndAccess(accessor);
  return items;
}

std::optional<QString> RawFilterValue(int32_t fieldType, const QString& shown)
{
  const QString text = shown.trimmed();
  // Blank text comes back unchanged and not as nullopt, which is kept for values that cannot be
  // read.
  if (text.isEmpty())
    return shown;
  switch (fieldType) {
  case DatasetFieldTypeInt:
  case DatasetFieldTypeUInt:
  case DatasetFieldTypeInt64:
  case DatasetFieldTypeUInt64:
  case DatasetFieldTypeDouble:
  case DatasetFieldTypeFloat: {
    if (NumberFromWrittenText(text))
      return text;
    bool read = false;
    // Where the locale uses a decimal comma, "1.234,5" is read here and returned as "1234.5", with
    // as many digits as are needed to get the same double back.
    const double number = QLocale().toDouble(text, &read);
    return read ? std::optional<QString>(QString::number(number, 'g', QLocale::FloatingPointShortest))
                : std::nullopt;
  }
  case DatasetFieldTypeDate:
    if (IsIsoText(text) && ReadDate(text))
      return text;
    if (const std::optional<QDate> date = ReadDate(text))
      return date->toString(u"yyyy-MM-dd"_s);
    return std::nullopt;
  case DatasetFieldTypeTime:
  case DatasetFieldTypeTimeWithTimeZone:
    if (IsIsoText(text) && ReadTime(text))
      return text;
    if (const std::optional<QTime> time = ReadTime(text))
      return time->toString(u"HH:mm:ss"_s);
    return std::nullopt;
  case DatasetFieldTypeDateTime:
  case DatasetFieldTypeDateTimeWithTimeZone:
    // Kept as typed, because rewriting it in the format below would lose a fraction of a second or
    // an offset. A date alone also stays without a time.
    if (IsIsoText(text))
      return text;
    if (const std::optional<QDateTime> moment = ReadDateTime(text))
      return moment->toString(u"yyyy-MM-dd HH:mm:ss"_s);
    return std::nullopt;
  default:
    return shown;
  }
}

// Takes items off the front until nothing is left. "1,,2" gives an empty item in the middle, while
// a trailing comma as in "1,2," adds none.
QStringList SplitFilterValueList(const QString& text)
{
  QStringList items;
  QString rest = text.trimmed();
  while (!rest.isEmpty()) {
    const QChar first = rest.front();
    if (first == u'"' || first == u'\'') {
      // A quoted item ends at its quote followed directly by a comma. In "a,b", c (quotes
      // included) that is position 4, so the item is a,b and the rest starts at position 6.
      const qsizetype end = rest.indexOf(QString(first) + u',', 1);
      if (end >= 0) {
        items << rest.mid(1, end - 1);
        rest = rest.mid(end + 2).trimmed();
        continue;
      }
      // The last item has no comma after it. The size check stops a lone quote from counting as
      // both the opening and the closing one; an item that is not closed keeps its quote.
      const bool enclosed = rest.size() >= 2 && rest.back() == first;
      items << (enclosed ? rest.mid(1, rest.size() - 2) : rest);
      break;
    }
    const qsizetype comma = rest.indexOf(u',');
    if (comma < 0) {
      items << rest;
      break;
    }
    items << rest.left(comma).trimmed();
    rest = rest.mid(comma + 1).trimmed();
  }
  return items;
}

// Does not check that the column is known; callers do that first.
QString TFilterContext::ColumnSql(const QString& column) const
{
  return Reference ? Reference(column) : QuoteIdentifier(column, Kind);
}

TStatementPart FilterWhereClause(const QList<TFilterCondition>& filters, const TFilterContext& context)
{
  return TWhereWriter(context).Write(filters);
}

TStatementPart SortOrderByClause(const QList<TSortItem>& sorts, const TFilterContext& context)
{
  QStringList items;
  for (const TSortItem& sort : sorts) {
    // Disabled sorts are skipped before any check, so a disabled custom sort or unknown column
    // does not fail the clause.
    if (!sort.Enable)
      continue;
    if (sort.IsCustom)
      return {{}, {}, u"Custom sorts of \"%1\" are not available."_s.arg(sort.FieldName)};
    if (!context.Columns.contains(sort.FieldName))
      return {{}, {}, u"There is no column \"%1\" to sort on."_s.arg(sort.FieldName)};
    items << context.ColumnSql(sort.FieldName) + (sort.SortType == cstDescending ? u" DESC"_s : u" ASC"_s);
  }
  return {items.join(u", "_s), {}, {}};
}

TStatementPart ProjectionSelectList(const QStringList& columns, const TFilterContext& context)
{
  QStringList items;
  for (const QString& column : columns) {
    if (!context.Columns.contains(column))
      return {{}, {}, u"There is no column \"%1\" to show."_s.arg(column)};
    // Uses the quoted name directly, so the context's Reference has no effect on the select list.
    items << QuoteIdentifier(column, context.Kind);
  }
  return {items.isEmpty() ? u"*"_s : items.join(u", "_s), {}, {}};
}

std::optional<TProjectionItems> ReadProjectionItems(TDeverirHandle projections)
{
  if (ObjectTypeOf(projections) != ObjectTypeNumber::Projections)
    return std::nullopt;
  const TDeverirHandle accessor = BeginAccess(projections, TAccessKind::Read);
  if (!accessor)
    return std::nullopt;
  TProjectionItems projection;
  projection.Exclude = PropertyOr<int32_t>(accessor, FilterSortProp::ProjectionType, 0) == 1;
  const std::optional<TPropertyValue> list = ReadProperty(accessor, FilterSortProp::Items, -1);
  if (const auto* handles = list ? std::get_if<TObjectList>(&*list) : nullptr)
    for (const TDeverirHandle item : *handles) {
      const TDeverirHandle itemAccessor = BeginAccess(item, TAccessKind::Read);
      if (!itemAccessor)
        continue;
      const QString name = PropertyOr<QString>(itemAccessor, ProjectionProp::FieldName, {});
      // A repeated name counts once, at its first place.
      if (PropertyOr<bool>(itemAccessor, ProjectionProp::Enable, true) && !name.isEmpty() &&
          !projection.Fields.contains(name))
        projection.Fields << name;
      EndAccess(itemAccessor);
    }
  EndAccess(accessor);
  return projection;
}

TStatementPart ProjectionColumns(const TProjectionItems& projection, const TFilterContext& context)
{
  if (!projection.Exclude)
    return ProjectionSelectList(projection.Fields, context);
  for (const QString& field : projection.Fields)
    if (!context.Columns.contains(field))
      return {{}, {}, u"There is no column \"%1\" to leave out."_s.arg(field)};
  QStringList kept;
  for (const QString& column : context.Columns)
    if (!projection.Fields.contains(column))
      kept << column;
  // This has to be an error here, because ProjectionSelectList turns an empty list into "*" and
  // would show every column instead of none.
  if (kept.isEmpty())
    return {{}, {}, u"The projection leaves out every column."_s};
  return ProjectionSelectList(kept, context);
}

} // namespace Engine
