#include "query/EngineFilterApply.h"
#include "query/EngineFilterText.h"

#include "query/EngineChartQuery.h"
#include "store/EngineFilterSorts.h"
#include "store/EngineNaming.h"
#include "store/EngineObjectStore.h"

#include <QJsonArray>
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
  return (condition.FieldType >= FirstNumberType && condition.FieldType <= LastNumberType) ||
         (condition.FieldType == 0 && condition.ValueType == NumberValueType);
}

bool IsDateOnlyField(const TFilterCondition& condition)
{
  constexpr int32_t DateType = 10;
  return condition.FieldType == DateType;
}

// A LIKE pattern whose own wildcards are taken literally (escaped with "!").
QString LiteralLikeText(const QString& text)
{
  QString escaped = text;
  return escaped.replace(u'!', u"!!"_s).replace(u'%', u"!%"_s).replace(u'_', u"!_"_s);
}

// The pattern around the value of each criterion that looks for a text.
struct TLikeShape {
  int32_t Code;
  const char* Before;
  const char* After;
};

constexpr TLikeShape LikeShapes[] = {
  {7, "%", "%"}, {8, "", "%"}, {9, "%", "%"}, {10, "", "%"}, {11, "%", ""}, {12, "%", ""},
};

class TWhereWriter {
public:
  explicit TWhereWriter(const TFilterContext& context) : FContext(context), FNow(context.Now()) {}

  TStatementPart Write(const QList<TFilterCondition>& filters)
  {
    TStatementPart part;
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
    TFilterJoin join = fjAnd;
    for (const TFilterCondition& condition : conditions) {
      if (!condition.Enable)
        continue;
      const QString written = Condition(condition);
      if (!FError.isEmpty())
        return {};
      if (written.isEmpty())
        continue;
      if (!sql.isEmpty())
        sql += join == fjOr || join == fjOrNot ? u" OR "_s : u" AND "_s;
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
      sql = u'(' + sql + u')';
    } else {
      sql = Comparison(condition);
    }
    if (sql.isEmpty() || !FError.isEmpty())
      return {};
    return condition.Negate ? u"NOT "_s + (sql.startsWith(u'(') ? sql : u'(' + sql + u')') : sql;
  }

  QString Fail(const QString& error)
  {
    if (FError.isEmpty())
      FError = error;
    return {};
  }

  QString Column(const TFilterCondition& condition)
  {
    if (!FContext.Columns.contains(condition.FieldName))
      return Fail(u"There is no column \"%1\" to filter on."_s.arg(condition.FieldName));
    return FContext.ColumnSql(condition.FieldName);
  }

  // The operand as the column's type wants it; nothing, with the error, for a number column
  // given a text that is no number.
  std::optional<QVariant> Value(const TFilterCondition& condition, const QString& text)
  {
    if (!IsNumberField(condition))
      return QVariant(text);
    if (std::optional<QVariant> number = NumberFromWrittenText(text))
      return number;
    Fail(u"\"%1\" is not a number for the column \"%2\"."_s.arg(text, condition.FieldName));
    return std::nullopt;
  }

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
    if (row->Operands == TCriteriaOperands::Expression)
      return CustomExpression(condition);
    if (row->Operands == TCriteriaOperands::TypeName)
      return Fail(u"The criterion \"%1\" is not available for SQL databases."_s.arg(QString::fromUtf8(row->Text)));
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
    for (const QString& column : FContext.Columns)
      scope.Fields.append({column, TExpressionType::Any, FContext.ColumnSql(column)});
    scope.Parameters = FContext.Parameters;
    const TCompiledExpression compiled = CompileExpression(condition.Value1, scope, FContext.Kind);
    if (!compiled.Error.isEmpty())
      return Fail(u"The custom expression cannot be used: %1"_s.arg(compiled.Error));
    if (compiled.Type != TExpressionType::Boolean && compiled.Type != TExpressionType::Any)
      return Fail(u"The custom expression gives %1, not a condition."_s.arg(ExpressionTypeText(compiled.Type)));
    FBindings += compiled.Bindings;
    return compiled.Sql;
  }

  QString OneValue(const TFilterCondition& condition, const TCriteriaRow& row, const QString& column)
  {
    for (const TLikeShape& shape : LikeShapes)
      if (shape.Code == row.Code) {
        FBindings << QString::fromUtf8(shape.Before) + LiteralLikeText(condition.Value1) +
                       QString::fromUtf8(shape.After);
        return QString::fromUtf8(row.Sql).arg(column);
      }
    // The pattern criteria take the user's own wildcards; the rest compare as the column's type.
    if (QByteArray(row.Sql).contains("LIKE")) {
      FBindings << condition.Value1;
      return QString::fromUtf8(row.Sql).arg(column);
    }
    if (!Bind(condition, condition.Value1))
      return {};
    return QString::fromUtf8(row.Sql).arg(column);
  }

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
    return QString::fromUtf8(row.Sql).arg(column, marks.join(u", "_s));
  }

  QString DynamicDate(const TFilterCondition& condition, const QString& column)
  {
    const std::optional<TDynamicDateSpan> span =
      DynamicDateSpan(condition.DynamicDateTime, condition.Value1, condition.DynamicDateTimeUnit, FNow);
    if (!span)
      return Fail(u"The date range of the column \"%1\" is not valid."_s.arg(condition.FieldName));
    const bool dateOnly = IsDateOnlyField(condition);
    const QString format = dateOnly ? u"yyyy-MM-dd"_s : u"yyyy-MM-dd HH:mm:ss"_s;
    // A date column holds whole days: a span that ends during a day ("Past 7 Days", "Month to
    // Date" end now) takes that day in.
    QDateTime end = span->End;
    if (dateOnly && end.time() != QTime(0, 0))
      end = QDateTime(end.date().addDays(1), QTime(0, 0));
    FBindings << span->Start.toString(format) << end.toString(format);
    return u"(%1 >= ? AND %1 < ?)"_s.arg(column);
  }

  const TFilterContext& FContext;
  const QDateTime FNow;
  QVariantList FBindings;
  QString FError;
};

TFilterCondition ReadStoredCondition(TDeverirHandle filter, int depth);

QList<TFilterCondition> ReadStoredConditionList(TDeverirHandle accessor, int32_t property, int depth)
{
  QList<TFilterCondition> conditions;
  const std::optional<TPropertyValue> list = ReadProperty(accessor, property, -1);
  if (const auto* handles = list ? std::get_if<TObjectList>(&*list) : nullptr)
    for (const TDeverirHandle item : *handles)
      conditions << ReadStoredCondition(item, depth);
  return conditions;
}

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
  if (!accessor)
    return condition;
  condition.Value1 = PropertyOr<QString>(accessor, 0, {});
  condition.Value2 = PropertyOr<QString>(accessor, 1, {});
  condition.Criteria = PropertyOr<int32_t>(accessor, 2, FilterCriteria::Equal);
  condition.FieldName = PropertyOr<QString>(accessor, 3, {});
  condition.FieldType = PropertyOr<int32_t>(accessor, 5, 0);
  condition.Join = TFilterJoin(PropertyOr<int32_t>(accessor, 6, fjAnd));
  condition.Enable = PropertyOr<bool>(accessor, 7, true);
  condition.Negate = PropertyOr<bool>(accessor, 8, false);
  condition.ValueType = PropertyOr<int32_t>(accessor, 9, 0);
  condition.TagGroup = PropertyOr<QString>(accessor, 10, {});
  condition.DynamicDateTime = PropertyOr<int32_t>(accessor, 11, 0);
  condition.DynamicDateTimeUnit = PropertyOr<int32_t>(accessor, 12, 0);
  if (depth < MaxFilterDepth)
    condition.Children = ReadStoredConditionList(accessor, FilterSortProp::FilterChildren, depth + 1);
  EndAccess(accessor);
  return condition;
}

} // namespace

std::optional<QList<TFilterCondition>> ReadFilterConditions(TDeverirHandle filters)
{
  if (ObjectTypeOf(filters) != FilterSortType::Filters)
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
  DropFilterSortInstance(instance);
  return conditions;
}

QByteArray FilterRowsOf(TDeverirHandle filters)
{
  const QJsonArray rows =
    QJsonDocument::fromJson(FilterSortClipboardText(filters).toUtf8()).object().value(u"items"_s).toArray();
  return rows.isEmpty() ? QByteArray() : QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

std::optional<QList<TSortItem>> ReadSortItems(TDeverirHandle sorts)
{
  if (ObjectTypeOf(sorts) != FilterSortType::Sorts)
    return std::nullopt;
  const TDeverirHandle accessor = BeginAccess(sorts, TAccessKind::Read);
  if (!accessor)
    return std::nullopt;
  QList<TSortItem> items;
  const std::optional<TPropertyValue> list = ReadProperty(accessor, FilterSortProp::Items, -1);
  if (const auto* handles = list ? std::get_if<TObjectList>(&*list) : nullptr)
    for (const TDeverirHandle item : *handles) {
      const TDeverirHandle itemAccessor = BeginAccess(item, TAccessKind::Read);
      if (!itemAccessor)
        continue;
      items << TSortItem{PropertyOr<QString>(itemAccessor, 0, {}),
                         ::TCMTableColumnSortType(PropertyOr<int32_t>(itemAccessor, 1, cstAscending)),
                         PropertyOr<bool>(itemAccessor, 2, false), PropertyOr<bool>(itemAccessor, 3, true)};
      EndAccess(itemAccessor);
    }
  EndAccess(accessor);
  return items;
}

QStringList SplitFilterValueList(const QString& text)
{
  QStringList items;
  QString rest = text.trimmed();
  while (!rest.isEmpty()) {
    const QChar first = rest.front();
    if (first == u'"' || first == u'\'') {
      const qsizetype end = rest.indexOf(QString(first) + u',', 1);
      if (end >= 0) {
        items << rest.mid(1, end - 1);
        rest = rest.mid(end + 2).trimmed();
        continue;
      }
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
    items << QuoteIdentifier(column, context.Kind);
  }
  return {items.isEmpty() ? u"*"_s : items.join(u", "_s), {}, {}};
}

std::optional<TProjectionItems> ReadProjectionItems(TDeverirHandle projections)
{
  if (ObjectTypeOf(projections) != FilterSortType::Projections)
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
      const QString name = PropertyOr<QString>(itemAccessor, 0, {});
      if (PropertyOr<bool>(itemAccessor, 3, true) && !name.isEmpty() && !projection.Fields.contains(name))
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
  if (kept.isEmpty())
    return {{}, {}, u"The projection leaves out every column."_s};
  return ProjectionSelectList(kept, context);
}

} // namespace Engine

// ---- The text mode ----

namespace Engine {

namespace {

// ---- Writing ----

bool IsNumberFieldType(int32_t fieldType)
{
  constexpr int32_t FirstNumberType = 2;
  constexpr int32_t LastNumberType = 7;
  return fieldType >= FirstNumberType && fieldType <= LastNumberType;
}

QString TextLiteral(const QString& text, TConnectionKind kind)
{
  QString escaped = text;
  if (kind == TConnectionKind::MySql)
    escaped.replace(u'\\', u"\\\\"_s);
  escaped.replace(u'\'', u"''"_s);
  return u'\'' + escaped + u'\'';
}

QString FilterValueText(const QString& value, const TFilterCondition& condition, TConnectionKind kind)
{
  bool number = false;
  value.trimmed().toDouble(&number);
  return IsNumberFieldType(condition.FieldType) && number ? value.trimmed() : TextLiteral(value, kind);
}

struct TLikeForm {
  int32_t Code;
  bool Negated;
  const char* Before;
  const char* After;
};

constexpr TLikeForm LikeForms[] = {
  {7, false, "%", "%"}, {8, false, "", "%"},  {9, true, "%", "%"},
  {10, true, "", "%"},  {11, false, "%", ""}, {12, true, "%", ""},
};

constexpr const char* ComparisonSigns[] = {"", "=", "<>", "<", "<=", ">", ">="};

class TTextWriter {
public:
  explicit TTextWriter(TConnectionKind kind) : FKind(kind) {}

  std::optional<QString> Sequence(const QList<TFilterCondition>& conditions)
  {
    QString text;
    TFilterJoin join = fjAnd;
    for (const TFilterCondition& condition : conditions) {
      if (!condition.Enable)
        continue;
      std::optional<QString> written = Condition(condition);
      if (!written)
        return std::nullopt;
      if (written->isEmpty())
        continue;
      if (!text.isEmpty())
        text += (join == fjOr || join == fjOrNot ? u" OR "_s : u" AND "_s) +
                (join == fjAndNot || join == fjOrNot ? u"NOT "_s : QString());
      text += *written;
      join = condition.Join;
    }
    return text;
  }

  QString Error;

private:
  std::optional<QString> Condition(const TFilterCondition& condition)
  {
    QString text;
    if (condition.Criteria == FilterCriteria::Group) {
      std::optional<QString> inner = Sequence(condition.Children);
      if (!inner)
        return std::nullopt;
      if (inner->isEmpty())
        return QString();
      text = u'(' + *inner + u')';
    } else {
      std::optional<QString> single = Comparison(condition);
      if (!single)
        return std::nullopt;
      text = *single;
    }
    return condition.Negate ? u"NOT "_s + text : text;
  }

  std::optional<QString> Refuse(const QString& reason)
  {
    Error = reason;
    return std::nullopt;
  }

  std::optional<QString> Comparison(const TFilterCondition& condition)
  {
    const int32_t code = condition.Criteria;
    const QString column = QuoteIdentifier(condition.FieldName, FKind);
    if (code >= 1 && code <= 6) {
      const QString sign = QString::fromLatin1(ComparisonSigns[code]);
      return column + u' ' + sign + u' ' + FilterValueText(condition.Value1, condition, FKind);
    }
    for (const TLikeForm& form : LikeForms)
      if (form.Code == code)
        return Like(column, form.Negated, QString::fromLatin1(form.Before), condition.Value1,
                    QString::fromLatin1(form.After));
    switch (code) {
    case 13:
    case 14:
      return column + (code == 14 ? u" NOT LIKE "_s : u" LIKE "_s) + TextLiteral(condition.Value1, FKind);
    case 15:
      return column + u" IS NULL"_s;
    case 16:
      return column + u" IS NOT NULL"_s;
    case 19:
    case 20:
      return column + (code == 20 ? u" NOT BETWEEN "_s : u" BETWEEN "_s) +
             FilterValueText(condition.Value1, condition, FKind) + u" AND "_s +
             FilterValueText(condition.Value2, condition, FKind);
    case 24:
    case 25: {
      QStringList values;
      for (const QString& value : SplitFilterValueList(condition.Value1))
        values << FilterValueText(value, condition, FKind);
      return column + (code == 25 ? u" NOT IN ("_s : u" IN ("_s) + values.join(u", "_s) + u')';
    }
    case 26:
    case 27:
      return column + (code == 26 ? u" = TRUE"_s : u" = FALSE"_s);
    default:
      break;
    }
    const TCriteriaRow* row = FindCriteria(code);
    return Refuse(u"The condition \"%1\" on \"%2\" cannot be shown as text."_s.arg(
      row ? QString::fromUtf8(row->Text) : QString::number(code), condition.FieldName));
  }

  // A pattern around a literal text: its own wildcards escaped with "!" when it has any.
  QString Like(const QString& column, bool negated, const QString& before, const QString& value, const QString& after)
  {
    QString literal = value;
    const bool escape = literal.contains(u'%') || literal.contains(u'_') || literal.contains(u'!');
    if (escape)
      literal.replace(u'!', u"!!"_s).replace(u'%', u"!%"_s).replace(u'_', u"!_"_s);
    return column + (negated ? u" NOT LIKE "_s : u" LIKE "_s) + TextLiteral(before + literal + after, FKind) +
           (escape ? u" ESCAPE '!'"_s : QString());
  }

  const TConnectionKind FKind;
};

// ---- Reading ----

enum class TFilterTextTokenKind { End, Name, QuotedName, Text, Number, Symbol };

struct TFilterTextToken {
  TFilterTextTokenKind Kind = TFilterTextTokenKind::End;
  QString Text;
  qsizetype Position = 0; // from 0
};

class TTextReader {
public:
  TTextReader(const QString& text, TConnectionKind kind, const QList<TFilterTextColumn>& columns)
      : FText(text), FKind(kind), FColumns(columns)
  {}

  std::optional<QList<TFilterCondition>> Read()
  {
    if (!Tokenize())
      return std::nullopt;
    if (FTokens.front().Kind == TFilterTextTokenKind::End)
      return QList<TFilterCondition>();
    std::optional<QList<TFilterCondition>> conditions = Sequence();
    if (conditions && Current().Kind != TFilterTextTokenKind::End)
      return Unexpected();
    return conditions;
  }

  QString Error;

private:
  // -- Tokens --

  bool Fail(qsizetype position, const QString& what)
  {
    if (Error.isEmpty())
      Error = u"%1 at position %2."_s.arg(what).arg(position + 1);
    return false;
  }

  bool Tokenize()
  {
    qsizetype at = 0;
    while (true) {
      while (at < FText.size() && FText.at(at).isSpace())
        ++at;
      if (at >= FText.size())
        break;
      const QChar c = FText.at(at);
      TFilterTextToken token;
      token.Position = at;
      if (c == u'\'') {
        if (!ReadQuoted(at, u'\'', FKind == TConnectionKind::MySql, token.Text))
          return Fail(token.Position, u"A text is not closed"_s);
        token.Kind = TFilterTextTokenKind::Text;
      } else if (c == u'"' || (c == u'`' && FKind == TConnectionKind::MySql)) {
        if (!ReadQuoted(at, c, false, token.Text))
          return Fail(token.Position, u"A name is not closed"_s);
        token.Kind = TFilterTextTokenKind::QuotedName;
      } else if (c.isDigit() || (c == u'.' && at + 1 < FText.size() && FText.at(at + 1).isDigit())) {
        const qsizetype start = at;
        while (at < FText.size() && (FText.at(at).isDigit() || FText.at(at) == u'.'))
          ++at;
        if (at < FText.size() && (FText.at(at) == u'e' || FText.at(at) == u'E')) {
          ++at;
          if (at < FText.size() && (FText.at(at) == u'+' || FText.at(at) == u'-'))
            ++at;
          while (at < FText.size() && FText.at(at).isDigit())
            ++at;
        }
        token.Kind = TFilterTextTokenKind::Number;
        token.Text = FText.mid(start, at - start);
      } else if (c.isLetter() || c == u'_') {
        const qsizetype start = at;
        while (at < FText.size() && (FText.at(at).isLetterOrNumber() || FText.at(at) == u'_' || FText.at(at) == u'$'))
          ++at;
        token.Kind = TFilterTextTokenKind::Name;
        token.Text = FText.mid(start, at - start);
      } else {
        static const QStringList symbols = {u"<>"_s, u"!="_s, u"<="_s, u">="_s, u"="_s, u"<"_s,
                                            u">"_s,  u"("_s,  u")"_s,  u","_s,  u"-"_s};
        const auto symbol =
          std::find_if(symbols.begin(), symbols.end(), [&](const QString& s) { return FText.mid(at, s.size()) == s; });
        if (symbol == symbols.end())
          return Fail(at, u"\"%1\" is not understood"_s.arg(c));
        token.Kind = TFilterTextTokenKind::Symbol;
        token.Text = *symbol;
        at += symbol->size();
      }
      FTokens << token;
    }
    FTokens << TFilterTextToken{TFilterTextTokenKind::End, {}, FText.size()};
    return true;
  }

  // Reads a quoted text from at (on the opening quote) past its closing quote.
  bool ReadQuoted(qsizetype& at, QChar quote, bool backslashEscapes, QString& text)
  {
    ++at;
    while (at < FText.size()) {
      const QChar c = FText.at(at++);
      if (backslashEscapes && c == u'\\' && at < FText.size()) {
        text += FText.at(at++);
      } else if (c == quote) {
        if (at < FText.size() && FText.at(at) == quote) {
          text += quote;
          ++at;
        } else {
          return true;
        }
      } else {
        text += c;
      }
    }
    return false;
  }

  // -- Grammar --

  const TFilterTextToken& Current() const { return FTokens.at(FIndex); }
  bool IsWord(const char* word, qsizetype ahead = 0) const
  {
    const qsizetype index = std::min(FIndex + ahead, FTokens.size() - 1);
    return FTokens.at(index).Kind == TFilterTextTokenKind::Name &&
           FTokens.at(index).Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
  }
  bool IsSymbol(const char* symbol) const
  {
    return Current().Kind == TFilterTextTokenKind::Symbol && Current().Text == QLatin1String(symbol);
  }
  bool Take(const char* word)
  {
    if (!IsWord(word))
      return false;
    ++FIndex;
    return true;
  }

  template <typename T = QList<TFilterCondition>>
  std::optional<T> Unexpected()
  {
    const TFilterTextToken& token = Current();
    Fail(token.Position, token.Kind == TFilterTextTokenKind::End ? u"The condition ends too early"_s
                                                                 : u"\"%1\" is not expected"_s.arg(token.Text));
    return std::nullopt;
  }

  std::optional<QList<TFilterCondition>> Sequence()
  {
    QList<TFilterCondition> conditions;
    std::optional<TFilterCondition> first = Term();
    if (!first)
      return std::nullopt;
    conditions << *first;
    while (IsWord("AND") || IsWord("OR")) {
      const bool isOr = IsWord("OR");
      ++FIndex;
      const bool negated = Take("NOT");
      conditions.back().Join = isOr ? (negated ? fjOrNot : fjOr) : (negated ? fjAndNot : fjAnd);
      std::optional<TFilterCondition> next = Term();
      if (!next)
        return std::nullopt;
      conditions << *next;
    }
    return conditions;
  }

  std::optional<TFilterCondition> Term()
  {
    const bool negate = Take("NOT");
    std::optional<TFilterCondition> condition;
    if (IsSymbol("(")) {
      ++FIndex;
      std::optional<QList<TFilterCondition>> children = Sequence();
      if (!children)
        return std::nullopt;
      if (!IsSymbol(")"))
        return Unexpected<TFilterCondition>();
      ++FIndex;
      condition = TFilterCondition();
      condition->Criteria = FilterCriteria::Group;
      condition->Children = *children;
    } else {
      condition = Comparison();
    }
    if (condition)
      condition->Negate = negate;
    return condition;
  }

  std::optional<TFilterCondition> Comparison()
  {
    const TFilterTextToken& name = Current();
    if (name.Kind != TFilterTextTokenKind::QuotedName &&
        (name.Kind != TFilterTextTokenKind::Name || IsKeyword(name.Text)))
      return Unexpected<TFilterCondition>();
    const auto column = std::find_if(FColumns.begin(), FColumns.end(),
                                     [&](const TFilterTextColumn& known) { return known.Name == name.Text; });
    if (column == FColumns.end()) {
      Fail(name.Position, u"There is no column \"%1\""_s.arg(name.Text));
      return std::nullopt;
    }
    ++FIndex;
    TFilterCondition condition;
    condition.FieldName = column->Name;
    condition.FieldType = column->FieldType;
    if (!Predicate(condition))
      return std::nullopt;
    return condition;
  }

  static bool IsKeyword(const QString& word)
  {
    static const QStringList keywords = {u"AND"_s, u"OR"_s,   u"NOT"_s,    u"IN"_s,   u"BETWEEN"_s, u"LIKE"_s,
                                         u"IS"_s,  u"NULL"_s, u"ESCAPE"_s, u"TRUE"_s, u"FALSE"_s};
    return keywords.contains(word.toUpper());
  }

  bool Predicate(TFilterCondition& condition)
  {
    if (Take("IS")) {
      const bool negated = Take("NOT");
      if (!Take("NULL"))
        return Unexpected<bool>().has_value();
      condition.Criteria = negated ? 16 : 15;
      return true;
    }
    const bool negated = Take("NOT");
    if (Take("IN"))
      return InList(condition, negated);
    if (Take("BETWEEN")) {
      condition.Criteria = negated ? 20 : 19;
      if (!Value(condition.Value1) || !Take("AND"))
        return Error.isEmpty() ? Unexpected<bool>().has_value() : false;
      return Value(condition.Value2);
    }
    if (Take("LIKE"))
      return Like(condition, negated);
    if (negated)
      return Unexpected<bool>().has_value();
    return Compare(condition);
  }

  bool Compare(TFilterCondition& condition)
  {
    static const QStringList signs = {u"="_s, u"<>"_s, u"<"_s, u"<="_s, u">"_s, u">="_s};
    if (Current().Kind != TFilterTextTokenKind::Symbol)
      return Unexpected<bool>().has_value();
    const QString sign = Current().Text == u"!="_s ? u"<>"_s : Current().Text;
    const qsizetype index = signs.indexOf(sign);
    if (index < 0)
      return Unexpected<bool>().has_value();
    ++FIndex;
    if (sign == u"="_s && (IsWord("TRUE") || IsWord("FALSE"))) {
      condition.Criteria = IsWord("TRUE") ? 26 : 27;
      ++FIndex;
      return true;
    }
    condition.Criteria = int32_t(index) + 1;
    return Value(condition.Value1);
  }

  bool InList(TFilterCondition& condition, bool negated)
  {
    condition.Criteria = negated ? 25 : 24;
    if (!IsSymbol("("))
      return Unexpected<bool>().has_value();
    ++FIndex;
    QStringList items;
    do {
      QString value;
      if (!Value(value))
        return false;
      // An item with a comma keeps it inside quotes.
      items << (value.contains(u',') || value != value.trimmed() ? u'"' + value + u'"' : value);
    } while (IsSymbol(",") && ++FIndex);
    if (!IsSymbol(")"))
      return Unexpected<bool>().has_value();
    ++FIndex;
    condition.Value1 = items.join(u", "_s);
    return true;
  }

  bool Like(TFilterCondition& condition, bool negated)
  {
    if (Current().Kind != TFilterTextTokenKind::Text)
      return Unexpected<bool>().has_value();
    const QString pattern = Current().Text;
    ++FIndex;
    QChar escape;
    if (Take("ESCAPE")) {
      if (Current().Kind != TFilterTextTokenKind::Text || Current().Text.size() != 1)
        return Unexpected<bool>().has_value();
      escape = Current().Text.front();
      ++FIndex;
    }
    for (const TLikeForm& form : LikeForms) {
      if (form.Negated != negated)
        continue;
      const std::optional<QString> literal =
        LiteralBetween(pattern, QString::fromLatin1(form.Before), QString::fromLatin1(form.After), escape);
      if (literal) {
        condition.Criteria = form.Code;
        condition.Value1 = *literal;
        return true;
      }
    }
    if (!escape.isNull()) {
      Fail(Current().Position, u"ESCAPE is understood only around a plain text"_s);
      return false;
    }
    condition.Criteria = negated ? 14 : 13;
    condition.Value1 = pattern;
    return true;
  }

  // The text of a pattern that is before + a literal + after, its wildcards escaped; nothing
  // for any other pattern.
  static std::optional<QString> LiteralBetween(const QString& pattern, const QString& before, const QString& after,
                                               QChar escape)
  {
    if (!pattern.startsWith(before) || pattern.size() < before.size() + after.size() + 1)
      return std::nullopt;
    const QString middle = pattern.mid(before.size(), pattern.size() - before.size() - after.size());
    if (pattern.mid(before.size() + middle.size()) != after)
      return std::nullopt;
    QString literal;
    for (qsizetype i = 0; i < middle.size(); ++i) {
      const QChar c = middle.at(i);
      if (!escape.isNull() && c == escape) {
        if (++i >= middle.size())
          return std::nullopt;
        literal += middle.at(i);
      } else if (c == u'%' || c == u'_') {
        return std::nullopt;
      } else {
        literal += c;
      }
    }
    return literal;
  }

  bool Value(QString& value)
  {
    const TFilterTextToken& token = Current();
    if (token.Kind == TFilterTextTokenKind::Text || token.Kind == TFilterTextTokenKind::Number) {
      value = token.Text;
      ++FIndex;
      return true;
    }
    if (IsSymbol("-") && FTokens.at(FIndex + 1).Kind == TFilterTextTokenKind::Number) {
      value = u'-' + FTokens.at(FIndex + 1).Text;
      FIndex += 2;
      return true;
    }
    return Unexpected<bool>().has_value();
  }

  const QString FText;
  const TConnectionKind FKind;
  const QList<TFilterTextColumn> FColumns;
  QList<TFilterTextToken> FTokens;
  qsizetype FIndex = 0;
};

TValueMap ConditionValues(const TFilterCondition& condition)
{
  return {{0, condition.Value1},    {1, condition.Value2},           {2, condition.Criteria},
          {3, condition.FieldName}, {5, condition.FieldType},        {6, int32_t(condition.Join)},
          {7, condition.Enable},    {8, condition.Negate},           {9, condition.ValueType},
          {10, condition.TagGroup}, {11, condition.DynamicDateTime}, {12, condition.DynamicDateTimeUnit}};
}

void WriteConditionList(TDeverirHandle accessor, int32_t property, const QList<TFilterCondition>& conditions)
{
  for (const TFilterCondition& condition : conditions) {
    const TDeverirHandle child =
      InsertNewObjectWith(accessor, property, FilterSortType::Filter, -1, ConditionValues(condition));
    if (!child || condition.Children.isEmpty())
      continue;
    TObjectWriter writer(child);
    WriteConditionList(writer.Accessor(), FilterSortProp::FilterChildren, condition.Children);
  }
}

} // namespace

std::optional<QString> FilterConditionsText(const QList<TFilterCondition>& filters, TConnectionKind kind,
                                            QString& error)
{
  TTextWriter writer(kind);
  std::optional<QString> text = writer.Sequence(filters);
  error = writer.Error;
  return text;
}

std::optional<QList<TFilterCondition>> ParseFilterText(const QString& text, TConnectionKind kind,
                                                       const QList<TFilterTextColumn>& columns, QString& error)
{
  TTextReader reader(text, kind, columns);
  std::optional<QList<TFilterCondition>> conditions = reader.Read();
  error = reader.Error;
  return conditions;
}

bool WriteFilterConditions(TDeverirHandle filters, const QList<TFilterCondition>& conditions)
{
  if (ObjectTypeOf(filters) != FilterSortType::Filters)
    return false;
  TObjectWriter writer(filters);
  if (!writer.Accessor())
    return false;
  RemoveAllObjects(0, writer.Accessor(), FilterSortProp::Items, false);
  WriteConditionList(writer.Accessor(), FilterSortProp::Items, conditions);
  return true;
}

} // namespace Engine
