/*
 * Turns custom field definitions into SQL expressions with bound values, in the dialect of the
 * given connection kind. CompileCustomFields runs a one-time compiler over all definitions;
 * compiling a field resolves the names it uses, which compiles other custom fields first and
 * places their SQL inside its own. A stack of the fields in progress reveals cycles and credits
 * each source field read to every field that depends on it. SQL and bindings are built in step:
 * the order of the values must match the order of the "?" marks in the finished text. A failure is
 * recorded in that field's result, and the other fields are still compiled.
 */
#include "model/EngineCustomFields.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

using TCustomSqlPart = std::pair<QString, QVariantList>;

// MySQL's CAST takes CHAR as its text target and does not accept TEXT, hence the two forms.
QString CustomTextCast(const QString& sql, TConnectionKind kind)
{
  return (kind == TConnectionKind::MySql ? u"CAST(%1 AS CHAR)"_s : u"CAST(%1 AS TEXT)"_s).arg(sql);
}

// A bound value; PostgreSQL prepares before it sees the value, so the value carries its type.
QString CustomBound(TExpressionType type, TConnectionKind kind, bool whole = false)
{
  // The other databases take a bare mark, so type and whole matter for PostgreSQL alone.
  if (kind != TConnectionKind::PostgreSql)
    return u"?"_s;
  switch (type) {
  case TExpressionType::Number:
    // A whole number is cast to BIGINT because a double cannot hold every 64-bit integer exactly.
    return whole ? u"CAST(? AS BIGINT)"_s : u"CAST(? AS DOUBLE PRECISION)"_s;
  case TExpressionType::Date:
    return u"CAST(? AS DATE)"_s;
  default:
    return u"CAST(? AS TEXT)"_s;
  }
}

// A text as a bound value: an empty text stays a text, never NULL.
QVariant BoundCustomText(const QString& text) { return QVariant(text.isNull() ? u""_s : text); }

// A value written in a rule as the bound value a field of that type compares with; nullopt
// for a value that is no number where a number is wanted.
std::optional<QVariant> MappingRuleValue(const QString& text, TExpressionType type)
{
  // Dates are bound as texts too; CustomBound adds the cast to DATE where PostgreSQL needs it.
  if (type != TExpressionType::Number)
    return BoundCustomText(text);
  return NumberFromWrittenText(text);
}

// The order of the parts of a date in a text: the positions (0, 1, 2) of year, month and day.
struct TTextDateParts {
  // Each position is an index from 0 among the three pieces of the text; PostgreSQL's array
  // subscripts add 1 to it.
  int Year;
  int Month;
  int Day;
};

// Example: MDY gives {2, 0, 1}, so in 12/31/2024 the year is piece 2, the month piece 0 and the
// day piece 1.
TTextDateParts TextDatePartsOf(TDateOrder order)
{
  switch (order) {
  case TDateOrder::MDY:
    return {2, 0, 1};
  case TDateOrder::DMY:
    return {2, 1, 0};
  case TDateOrder::YDM:
    return {0, 2, 1};
  case TDateOrder::DYM:
    return {1, 2, 0};
  case TDateOrder::MYD:
    return {1, 0, 2};
  case TDateOrder::YMD:
    break;
  }
  return {0, 1, 2};
}

// Compiles each definition at most once, on demand and depth first. An instance serves one
// CompileAll call, as the states and results are not reset afterwards.
class TCustomFieldCompiler {
public:
  // The fields and the source scope are held by reference and must outlive the compiler.
  TCustomFieldCompiler(const std::vector<TCustomField>& fields, const TExpressionScope& source, TConnectionKind kind)
      : FFields(fields), FSource(source), FKind(kind)
  {
    // The results get their full size here and never grow, so the reference that Compile holds
    // stays valid while nested calls fill other entries.
    FResults.resize(qsizetype(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i)
      FResults[qsizetype(i)].Name = fields[i].Name;
  }

  // Results come back in the order of the definitions, even though a field may have been compiled
  // earlier because another one uses it.
  QList<TCompiledCustomField> CompileAll()
  {
    for (size_t i = 0; i < FFields.size(); ++i)
      Compile(i);
    return FResults;
  }

private:
  // Waiting must stay the first value: a field without an entry in FStates gets the zero value,
  // which has to mean that it is not yet compiled.
  enum class TState { Waiting, Compiling, Done };

  // Names compare exactly, case included, and the first of several equal names wins.
  std::optional<size_t> CustomIndex(const QString& name) const
  {
    for (size_t i = 0; i < FFields.size(); ++i)
      if (FFields[i].Name == name)
        return i;
    return std::nullopt;
  }

  void Compile(size_t index)
  {
    // A finished field is not compiled again. One that is still compiling does not get here
    // through Resolve, which reports the cycle first.
    if (FStates[index] != TState::Waiting)
      return;
    FStates[index] = TState::Compiling;
    // The field stays on the stack while its dependencies compile, so that Read and Use can credit
    // it and Resolve can name it in a cycle.
    FStack.push_back(index);
    TCompiledCustomField& result = FResults[qsizetype(index)];
    const TCustomField& field = FFields[index];
    switch (field.Kind) {
    case TCustomFieldKind::Concat:
      Concatenation(field, result);
      break;
    case TCustomFieldKind::ChangeType:
      ChangeType(field, result);
      break;
    case TCustomFieldKind::Mapped:
      Mapped(field, result);
      break;
    case TCustomFieldKind::Sorted:
      Sorted(field, result);
      break;
    case TCustomFieldKind::Calculated:
      Calculated(field, result);
      break;
    }
    // A failed field gives no partial SQL, but keeps its error and the names in Reads and Uses.
    if (!result.Error.isEmpty()) {
      result.Sql.clear();
      result.Bindings.clear();
      result.OrderSql.clear();
      result.OrderBindings.clear();
    }
    FStack.pop_back();
    FStates[index] = TState::Done;
  }

  // The first error is kept, and later ones do not replace it.
  bool Fail(TCompiledCustomField& result, const QString& error)
  {
    if (result.Error.isEmpty())
      result.Error = error;
    return false;
  }

  // Credits a source field to every field on the stack: if a uses b and b reads amount, both a and
  // b list amount, once each.
  void Read(const QString& name)
  {
    for (const size_t index : FStack)
      if (!FResults[qsizetype(index)].Reads.contains(name))
        FResults[qsizetype(index)].Reads.append(name);
  }

  // Does the same for the names of custom fields, so Uses holds indirect dependencies as well as
  // direct ones.
  void Use(const QString& name)
  {
    for (const size_t index : FStack)
      if (!FResults[qsizetype(index)].Uses.contains(name))
        FResults[qsizetype(index)].Uses.append(name);
  }

  // A field the custom field uses: another custom field (compiled first) or a field of the
  // source. The error says why it cannot be used.
  std::optional<TExpressionField> Resolve(const QString& name, QString& error)
  {
    // Custom fields are looked up before the source, so a custom field hides a source field of the
    // same name.
    if (const std::optional<size_t> index = CustomIndex(name)) {
      // Meeting a field that is still compiling closes a cycle. With a, b, c on the stack and c
      // using b, the text lists 'b' → 'c' → 'b'; a leads to the cycle but is not part of it.
      if (FStates[*index] == TState::Compiling) {
        QStringList cycle;
        const auto from = std::find(FStack.begin(), FStack.end(), *index);
        for (auto it = from; it != FStack.end(); ++it)
          cycle.append(u"'%1'"_s.arg(FFields[*it].Name));
        cycle.append(u"'%1'"_s.arg(name));
        error = u"the custom fields use each other in a cycle: %1"_s.arg(cycle.join(u" → "_s));
        return std::nullopt;
      }
      Compile(*index);
      const TCompiledCustomField& used = FResults[qsizetype(*index)];
      // A dependency finished earlier did not have the current fields on the stack when it was
      // compiled, so its Reads and Uses are passed on here. This comes before the error check, so
      // the names are known for a failed dependency too.
      for (const QString& read : used.Reads)
        Read(read);
      Use(name);
      for (const QString& further : used.Uses)
        Use(further);
      if (!used.Error.isEmpty()) {
        // A cycle's text already names all its members and passes through unchanged; another error
        // gains the name of the field that failed at each level.
        error = used.Error.startsWith(u"the custom fields use each other"_s)
                  ? used.Error
                  : u"the custom field '%1' cannot be computed: %2"_s.arg(name, used.Error);
        return std::nullopt;
      }
      // The dependency's SQL is handed out whole, to be written into the user's expression, and
      // its bindings must be repeated wherever that SQL is.
      return TExpressionField{name, used.Type, used.Sql, used.Bindings};
    }
    // The listed fields are tried first, and the source's callback is asked only for a name that
    // is not among them.
    std::optional<TExpressionField> field;
    const auto found = std::find_if(FSource.Fields.cbegin(), FSource.Fields.cend(),
                                    [&](const TExpressionField& candidate) { return candidate.Name == name; });
    if (found != FSource.Fields.cend())
      field = *found;
    else if (FSource.OtherField)
      field = FSource.OtherField(name);
    if (!field) {
      error = NoFieldError(FSource, name);
      return field;
    }
    // Read by the source's own name for it ("orders.amount" for "amount"), which the check of
    // the columns looks for.
    Read(field->Name);
    return field;
  }

  // Resolves a name for a field being compiled and records a failure in its result, so callers
  // need only return when nothing comes back.
  std::optional<TExpressionField> Source(const QString& name, TCompiledCustomField& result)
  {
    QString error;
    std::optional<TExpressionField> field = Resolve(name, error);
    if (!field)
      Fail(result, error);
    return field;
  }

  // A field's value as a text, NULL read as empty.
  QString EmptyIfNull(const TExpressionField& field) const
  {
    // Joining with a NULL would make the whole text NULL, so each field is wrapped in COALESCE. A
    // value that is no text is cast first, as the fallback is an empty text.
    const QString value =
      field.Type == TExpressionType::Text ? u"(%1)"_s.arg(field.Sql) : CustomTextCast(field.Sql, FKind);
    return u"COALESCE(%1, '')"_s.arg(value);
  }

  // Each item becomes one part with its own bindings; the parts are then joined by a numbered
  // pattern.
  void Concatenation(const TCustomField& field, TCompiledCustomField& result)
  {
    QList<TCustomSqlPart> parts;
    QList<TCustomSqlPart> emptyChecks;
    for (const TCustomFieldItem& item : field.Items) {
      if (item.IsParameter) {
        // The parameter's current value, bound as a text (none: empty).
        const auto parameter =
          std::find_if(FSource.Parameters.cbegin(), FSource.Parameters.cend(),
                       [&](const TExpressionParameter& each) { return each.Name == item.Text; });
        if (parameter == FSource.Parameters.cend()) {
          Fail(result, u"unknown parameter '%1'"_s.arg(item.Text));
          return;
        }
        // The value is taken at compile time, so the compiled field carries the value the
        // parameter had then.
        const QString value = parameter->Value.isNull() ? QString() : parameter->Value.toString();
        parts.append({CustomBound(TExpressionType::Text, FKind), {BoundCustomText(value)}});
        continue;
      }
      if (!item.IsField) {
        parts.append({CustomBound(TExpressionType::Text, FKind), {BoundCustomText(item.Text)}});
        continue;
      }
      const std::optional<TExpressionField> source = Source(item.Text, result);
      if (!source)
        return;
      parts.append({EmptyIfNull(*source), source->Bindings});
      // Only fields are checked for emptiness. Fixed texts and parameters do not count, so
      // [region] & ' / ' & [city] can still become NULL although it contains a text.
      emptyChecks.append({EmptyIfNull(*source) + u" = ''"_s, source->Bindings});
    }
    // Three parts give "%1 || %2 || %3", or "CONCAT(%1, %2, %3)" for MySQL, where || means a
    // logical OR by default.
    QString pattern;
    for (qsizetype i = 0; i < parts.size(); ++i)
      pattern +=
        (i ? (FKind == TConnectionKind::MySql ? u", "_s : u" || "_s) : QString()) + u'%' + QString::number(i + 1);
    if (FKind == TConnectionKind::MySql)
      pattern = u"CONCAT("_s + pattern + u')';
    result.Type = TExpressionType::Text;
    Join(pattern, parts, result.Sql, result.Bindings);
    if (!field.NullIfAllFieldValuesAreNullOrEmpty || emptyChecks.isEmpty())
      return;
    QString condition;
    QVariantList conditionBindings;
    QString checks;
    for (qsizetype i = 0; i < emptyChecks.size(); ++i)
      checks += (i ? u" AND "_s : QString()) + u'%' + QString::number(i + 1);
    Join(checks, emptyChecks, condition, conditionBindings);
    // Both texts go into one arg call, which fills its marks in a single pass; with two calls, a
    // "%2" inside the first text would be replaced as well.
    result.Sql = u"CASE WHEN %1 THEN NULL ELSE %2 END"_s.arg(condition, result.Sql);
    // The condition stands before the joined text in the SQL, so its values come first. Each
    // field's values are bound twice, once for the check and once for the text.
    result.Bindings = conditionBindings + result.Bindings;
  }

  // Fills a pattern of up to nine parts; more parts are joined in groups.
  static void Join(const QString& pattern, const QList<TCustomSqlPart>& parts, QString& sql, QVariantList& bindings)
  {
    if (parts.size() <= 9) {
      ExpandSqlTemplate(pattern, parts, sql, bindings);
      return;
    }
    // Beyond nine the numbers would read as two digits: write the parts in place.
    static const QRegularExpression mark(u"%(\\d+)"_s);
    // Marks count from 1 and the list from 0, so "%12" takes parts.at(11). The values are appended
    // in the order in which the marks are met.
    qsizetype last = 0;
    for (const QRegularExpressionMatch& match : mark.globalMatch(pattern)) {
      sql += pattern.mid(last, match.capturedStart() - last);
      const TCustomSqlPart& part = parts.at(match.captured(1).toInt() - 1);
      sql += part.first;
      bindings += part.second;
      last = match.capturedEnd();
    }
    sql += pattern.mid(last);
  }

  // A text made a number by the data format: the thousand separators dropped, the decimal
  // symbol made a point; NULL when what is left is no number.
  TCustomSqlPart NumberFromText(const TCustomSqlPart& text, const TFieldDataFormat& format) const
  {
    // Example with "." for thousands and "," for decimals: "1.234,56" becomes "1234,56" and then
    // "1234.56". The separators must go first; otherwise the new decimal point would be dropped
    // with them.
    TCustomSqlPart normal{u"TRIM(%1)"_s.arg(text.first), text.second};
    if (!format.ThousandSeparator.isEmpty())
      normal = {u"REPLACE(%1, %2, '')"_s.arg(normal.first, CustomBound(TExpressionType::Text, FKind)),
                normal.second + QVariantList{format.ThousandSeparator}};
    if (!format.DecimalSymbol.isEmpty() && format.DecimalSymbol != u".")
      normal = {u"REPLACE(%1, %2, '.')"_s.arg(normal.first, CustomBound(TExpressionType::Text, FKind)),
                normal.second + QVariantList{format.DecimalSymbol}};
    QString sql;
    QVariantList bindings;
    // The whole text is tested before it is converted: PostgreSQL's cast raises an error on a text
    // that is no number, while MySQL and SQLite would read "12abc" as 12.
    switch (FKind) {
    case TConnectionKind::PostgreSql:
      ExpandSqlTemplate(
        u"CASE WHEN %1 ~ '^[+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)$' THEN CAST(%1 AS DOUBLE PRECISION) END"_s, {normal},
        sql, bindings);
      break;
    case TConnectionKind::MySql:
      // Adding 0e0 makes MySQL convert the text to a double.
      ExpandSqlTemplate(u"CASE WHEN %1 REGEXP '^[+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)$' THEN (%1 + 0e0) END"_s, {normal},
                        sql, bindings);
      break;
    // The tests compare lengths: "-1.5" loses one sign and one point and passes, while "--5" loses
    // two signs and "1.2.3" two points, so both give NULL.
    case TConnectionKind::Sqlite:
      // Without regular expressions: an optional sign, then digits with at most one point.
      ExpandSqlTemplate(u"CASE WHEN LTRIM(%1, '+-') <> '' AND LENGTH(%1) - LENGTH(LTRIM(%1, '+-')) <= 1 "
                        "AND LTRIM(%1, '+-') NOT GLOB '*[^0-9.]*' AND LTRIM(%1, '+-') GLOB '*[0-9]*' "
                        "AND LENGTH(%1) - LENGTH(REPLACE(%1, '.', '')) <= 1 THEN CAST(%1 AS REAL) END"_s,
                        {normal}, sql, bindings);
      break;
    case TConnectionKind::Odbc:
      break;
    }
    return {sql, bindings};
  }

  // A whole number, halves rounded away from zero.
  TCustomSqlPart Whole(const TCustomSqlPart& number) const
  {
    // PostgreSQL and MySQL convert to an exact decimal first, because their rounding of doubles
    // may take halves to the even neighbour. With the cast, 2.5 gives 3 and -2.5 gives -3.
    switch (FKind) {
    case TConnectionKind::PostgreSql:
      return {u"CAST(ROUND(CAST(%1 AS NUMERIC)) AS BIGINT)"_s.arg(number.first), number.second};
    case TConnectionKind::MySql:
      return {u"CAST(ROUND(CAST(%1 AS DECIMAL(65, 10))) AS SIGNED)"_s.arg(number.first), number.second};
    case TConnectionKind::Sqlite:
    case TConnectionKind::Odbc:
      break;
    }
    // SQLite's ROUND already rounds halves away from zero but returns a real number, so the cast
    // makes it an integer.
    return {u"CAST(ROUND(%1) AS INTEGER)"_s.arg(number.first), number.second};
  }

  // A text read as a date by the data format's order and delimiter; NULL when it reads as none.
  TCustomSqlPart DateFromText(const TCustomSqlPart& text, const TFieldDataFormat& format) const
  {
    const TTextDateParts parts = TextDatePartsOf(format.DateOrder);
    // Without a delimiter the dash of ISO dates is used, so the SQLite cutting below has something
    // to search for.
    const QString delimiter = format.DateDelimiter.isEmpty() ? u"-"_s : format.DateDelimiter;
    QString sql;
    QVariantList bindings;
    if (FKind == TConnectionKind::MySql) {
      // STR_TO_DATE answers NULL for a text that does not fit, but keeps an impossible day (the
      // 31st of April), which adding no days makes NULL.
      QStringList pieces(3);
      pieces[parts.Year] = u"%Y"_s;
      pieces[parts.Month] = u"%m"_s;
      pieces[parts.Day] = u"%d"_s;
      // DMY with "/" gives "%d/%m/%Y". A percent sign in the delimiter is doubled so that MySQL
      // reads it as a plain character.
      const QString mask = pieces.join(QString(delimiter).replace(u"%"_s, u"%%"_s));
      ExpandSqlTemplate(u"DATE_ADD(STR_TO_DATE(TRIM(%1), ?), INTERVAL 0 DAY)"_s, {text}, sql, bindings);
      // The mask's mark stands after the text in the SQL, so its value follows the text's
      // bindings.
      bindings.append(mask);
      return {sql, bindings};
    }
    if (FKind == TConnectionKind::PostgreSql) {
      // The parts are taken by a pattern of digits, then checked against the length of their
      // month before MAKE_DATE sees them, so that an impossible date is NULL, not an error.
      QStringList pieces(3);
      pieces[parts.Year] = u"([0-9]{4})"_s;
      pieces[parts.Month] = u"([0-9]{1,2})"_s;
      pieces[parts.Day] = u"([0-9]{1,2})"_s;
      // DMY with "." gives a day and a month of one or two digits and a year of four, between "^"
      // and "$". The delimiter is escaped, or the dot would match any character.
      const QString pattern = u'^' + pieces.join(QRegularExpression::escape(delimiter)) + u'$';
      // The month is tested in the outer CASE, so MAKE_DATE never sees a month 13. For 2023-02-30
      // the last day works out as 28, the day fails the test and the result is NULL. A text that
      // does not match gives NULL parts and so NULL too.
      const QString date =
        u"(SELECT CASE WHEN p.m BETWEEN 1 AND 12 AND p.y >= 1 THEN CASE WHEN p.d BETWEEN 1 AND "
        "EXTRACT(DAY FROM MAKE_DATE(p.y, p.m, 1) + INTERVAL '1 month' - INTERVAL '1 day') "
        "THEN MAKE_DATE(p.y, p.m, p.d) END END FROM (SELECT CAST(r[%2] AS INTEGER) AS y, "
        "CAST(r[%3] AS INTEGER) AS m, CAST(r[%4] AS INTEGER) AS d FROM (SELECT REGEXP_MATCH(TRIM(%1), "
        "CAST(? AS TEXT)) AS r) AS deverir_match) AS p)"_s;
      // "%1" is replaced by itself so that the text's place survives for ExpandSqlTemplate. The
      // positions gain 1 because PostgreSQL numbers the matched groups from 1.
      ExpandSqlTemplate(date.arg(u"%1"_s, QString::number(parts.Year + 1), QString::number(parts.Month + 1),
                                 QString::number(parts.Day + 1)),
                        {text}, sql, bindings);
      bindings.append(pattern);
      return {sql, bindings};
    }
    // SQLite: the parts cut at the delimiter, made ISO, and kept only when DATE() reads back
    // the same day.
    const QString first = u"SUBSTR(TRIM(%1), 1, INSTR(TRIM(%1), ?) - 1)"_s;
    // The rest is everything after the first delimiter, and it is cut again at its own first one:
    // "31/12/2024" leaves "12/2024", which gives "12" and "2024".
    const QString rest = u"SUBSTR(TRIM(%1), INSTR(TRIM(%1), ?) + LENGTH(?))"_s;
    const QString second = u"SUBSTR(%1, 1, INSTR(%1, ?) - 1)"_s.arg(rest);
    const QString third = u"SUBSTR(%1, INSTR(%1, ?) + LENGTH(?))"_s.arg(rest);
    const QStringList pieces{first, second, third};
    // Pads with zeros on the left by keeping the last characters: "4" becomes "00004" and, at
    // width 2, "04". The single arg call leaves the "%1" inside the piece for the later expansion.
    const auto padded = [&](int at, int width) {
      return u"SUBSTR('0000' || %1, -%2)"_s.arg(pieces[at], QString::number(width));
    };
    const QString iso =
      padded(parts.Year, 4) + u" || '-' || "_s + padded(parts.Month, 2) + u" || '-' || "_s + padded(parts.Day, 2);
    // DATE() alone keeps a 31st of April; a modifier makes it count on into May.
    const QString checked = u"CASE WHEN DATE(%2, '+0 days') = %2 THEN DATE(%2) END"_s;
    // Each "?" of the cutting is the delimiter: bind it wherever it stands.
    QString isoSql;
    // The bindings collected while nesting the templates are not used, as they lack the
    // delimiter's values; BindDelimiters works them out from the finished SQL.
    QVariantList isoBindings;
    ExpandSqlTemplate(iso, {text}, isoSql, isoBindings);
    QString checkSql;
    QVariantList ignored;
    ExpandSqlTemplate(checked, {text, {isoSql, {}}}, checkSql, ignored);
    // A text already in ISO form needs no cutting: DATE() reading it back unchanged is enough.
    // Most stored dates are, and the cutting costs SQLite several times the rest of a row.
    if (parts.Year == 0 && parts.Month == 1 && parts.Day == 2 && delimiter == u"-"_s) {
      const QString iso = u"CASE WHEN TRIM(%1) GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' "
                          "AND DATE(TRIM(%1), '+0 days') = TRIM(%1) THEN TRIM(%1) ELSE %2 END"_s;
      QString isoFirstSql;
      ExpandSqlTemplate(iso, {text, {checkSql, {}}}, isoFirstSql, ignored);
      checkSql = isoFirstSql;
    }
    // This has to run on the final SQL, since each wrapping step repeats or moves the marks.
    return {checkSql, BindDelimiters(checkSql, text, delimiter)};
  }

  // The bindings of SQL in which the text's own SQL appears with its bindings, and every other
  // "?" stands for the delimiter.
  static QVariantList BindDelimiters(const QString& sql, const TCustomSqlPart& text, const QString& delimiter)
  {
    QVariantList bindings;
    qsizetype at = 0;
    while (at < sql.size()) {
      // The text's SQL is stepped over as a whole, so that its own "?" marks get its own values
      // and are not counted as delimiters.
      if (!text.second.isEmpty() && sql.mid(at, text.first.size()) == text.first) {
        bindings += text.second;
        at += text.first.size();
        continue;
      }
      if (sql.at(at) == u'?')
        bindings.append(delimiter);
      ++at;
    }
    return bindings;
  }

  // Numbers convert directly to number types; any other source goes through its text form, which
  // the data format tells how to read.
  void ChangeType(const TCustomField& field, TCompiledCustomField& result)
  {
    const std::optional<TExpressionField> source = Source(field.Source, result);
    if (!source)
      return;
    // The brackets keep the source's SQL together as one operand inside the casts and functions
    // around it.
    const TCustomSqlPart value{u"(%1)"_s.arg(source->Sql), source->Bindings};
    const TCustomSqlPart text{source->Type == TExpressionType::Text ? value.first : CustomTextCast(value.first, FKind),
                              value.second};
    const bool fromNumber = source->Type == TExpressionType::Number;
    TCustomSqlPart converted;
    switch (field.FieldType) {
    case TChartsFieldType::Int:
    case TChartsFieldType::UInt:
    case TChartsFieldType::Int64:
    case TChartsFieldType::UInt64:
      converted = Whole(fromNumber ? value : NumberFromText(text, field.DataFormat));
      break;
    case TChartsFieldType::Double:
    case TChartsFieldType::Float:
      converted = fromNumber ? value : NumberFromText(text, field.DataFormat);
      break;
    case TChartsFieldType::String:
    case TChartsFieldType::StringBlob:
      converted = {CustomTextCast(value.first, FKind), value.second};
      break;
    case TChartsFieldType::Date:
      // A date source only loses its time of day. SQLite has no date type to cast to, so its DATE
      // function does this.
      if (source->Type == TExpressionType::Date)
        converted = {FKind == TConnectionKind::Sqlite ? u"DATE(%1)"_s.arg(value.first)
                                                      : u"CAST(%1 AS DATE)"_s.arg(value.first),
                     value.second};
      else
        converted = DateFromText(text, field.DataFormat);
      break;
    // Types not listed above, such as a date with a time, are refused with an error.
    default:
      Fail(result, u"changing a field to the type %1 is not available"_s.arg(int(field.FieldType)));
      return;
    }
    // The type follows the requested target, so fields using this one see the new type and not
    // that of the source.
    result.Type = ExpressionTypeOf(field.FieldType);
    result.Sql = converted.first;
    result.Bindings = converted.second;
  }

  // The test of one rule against the source value.
  std::optional<TCustomSqlPart> RuleTest(const TMappedFieldRule& rule, size_t number, const TExpressionField& source,
                                         bool caseSensitive, TCompiledCustomField& result)
  {
    // A field whose type is not known compares with numbers when the rule's values all are.
    const auto isNumber = [](const QString& value) {
      return MappingRuleValue(value, TExpressionType::Number).has_value();
    };
    // At least one value must be a number: a range open on both sides has only empty bounds and
    // would otherwise count as numeric. An empty bound beside a number does no harm.
    const bool numbers = std::any_of(rule.SourceValues.begin(), rule.SourceValues.end(), isNumber) &&
                         std::all_of(rule.SourceValues.begin(), rule.SourceValues.end(), [&](const QString& value) {
                           return (rule.Method == TMappingMethod::Range && value.isEmpty()) || isNumber(value);
                         });
    // A known number or date type decides by itself. For an unknown one, the values "10" and "20"
    // compare as numbers, while "10" and "n/a" compare as texts.
    const TExpressionType type = source.Type == TExpressionType::Number           ? TExpressionType::Number
                                 : source.Type == TExpressionType::Date           ? TExpressionType::Date
                                 : source.Type == TExpressionType::Any && numbers ? TExpressionType::Number
                                                                                  : TExpressionType::Text;
    // A source that is no text is cast when the comparison is made as text, so both sides have the
    // same type.
    QString subject = type == TExpressionType::Text && source.Type != TExpressionType::Text
                        ? CustomTextCast(source.Sql, FKind)
                        : u"(%1)"_s.arg(source.Sql);
    // Ignoring case needs LOWER on both sides: here on the subject, and in bound on each value.
    // When case counts, BINARY makes MySQL compare bytes, as its default collations ignore case.
    const bool folded = type == TExpressionType::Text && !caseSensitive;
    if (folded)
      subject = u"LOWER(%1)"_s.arg(subject);
    else if (type == TExpressionType::Text && FKind == TConnectionKind::MySql)
      subject = u"BINARY %1"_s.arg(subject);
    // Adds one rule value to the bindings and returns its mark. The calls must follow the order of
    // the marks in the test, because the values are later taken one by one from left to right.
    const auto bound = [&](const QString& text, QVariantList& bindings) -> std::optional<QString> {
      const std::optional<QVariant> value = MappingRuleValue(text, type);
      if (!value) {
        Fail(result, u"rule %1: '%2' is not a number"_s.arg(number).arg(text));
        return std::nullopt;
      }
      bindings.append(*value);
      const QString mark = CustomBound(type, FKind, value->typeId() == QMetaType::LongLong);
      return folded ? u"LOWER(%1)"_s.arg(mark) : mark;
    };
    QVariantList bindings;
    QString test;
    switch (rule.Method) {
    // Both methods share this path: the number of values decides between "=" and IN, and a rule
    // without values is an error.
    case TMappingMethod::Single:
    case TMappingMethod::Set: {
      QStringList marks;
      for (const QString& value : rule.SourceValues) {
        const std::optional<QString> mark = bound(value, bindings);
        if (!mark)
          return std::nullopt;
        marks.append(*mark);
      }
      if (marks.isEmpty()) {
        Fail(result, u"rule %1 has no value"_s.arg(number));
        return std::nullopt;
      }
      test = marks.size() == 1 ? u"%1 = "_s + marks.first() : u"%1 IN ("_s + marks.join(u", "_s) + u')';
      break;
    }
    case TMappingMethod::Range: {
      if (rule.SourceValues.size() != 2) {
        Fail(result, u"rule %1 needs a lower and an upper bound"_s.arg(number));
        return std::nullopt;
      }
      // The bounds "10" and "", with the lower one included, give just "%1 >= ?".
      QStringList conditions;
      // An empty bound leaves its side open.
      if (!rule.SourceValues[0].isEmpty()) {
        const std::optional<QString> mark = bound(rule.SourceValues[0], bindings);
        if (!mark)
          return std::nullopt;
        conditions.append((rule.IncludeLowerBound ? u"%1 >= "_s : u"%1 > "_s) + *mark);
      }
      if (!rule.SourceValues[1].isEmpty()) {
        const std::optional<QString> mark = bound(rule.SourceValues[1], bindings);
        if (!mark)
          return std::nullopt;
        conditions.append((rule.IncludeUpperBound ? u"%1 <= "_s : u"%1 < "_s) + *mark);
      }
      // With both sides open, every value except NULL matches.
      test = conditions.isEmpty() ? u"%1 IS NOT NULL"_s : conditions.join(u" AND "_s);
      break;
    }
    }
    // The subject stands once per comparison, its own values with it each time.
    QString sql;
    QVariantList all;
    // For "%1 >= ? AND %1 < ?" with 10 and 20, the result holds the source's values, 10, the
    // source's values again, then 20. Rule values are bound, never written into the test, so each
    // "?" seen here is a mark.
    qsizetype next = 0;
    for (qsizetype at = 0; at < test.size(); ++at) {
      if (test.mid(at, 2) == u"%1") {
        sql += subject;
        all += source.Bindings;
        ++at;
        continue;
      }
      if (test.at(at) == u'?')
        all.append(bindings.at(next++));
      sql += test.at(at);
    }
    return TCustomSqlPart{sql, all};
  }

  // The rules become the branches of a CASE in their given order, so the first match wins. A NULL
  // source value matches no rule and gets the default.
  void Mapped(const TCustomField& field, TCompiledCustomField& result)
  {
    const std::optional<TExpressionField> source = Source(field.Source, result);
    if (!source)
      return;
    QString sql = u"CASE"_s;
    QVariantList bindings;
    for (size_t i = 0; i < field.Rules.size(); ++i) {
      const std::optional<TCustomSqlPart> test =
        RuleTest(field.Rules[i], i + 1, *source, field.CaseSensitiveCompare, result);
      if (!test)
        return;
      // A branch's test stands before its THEN value, and the bindings are added in that order.
      bindings += test->second;
      if (field.Rules[i].MappedValueIsNull) {
        sql += u" WHEN "_s + test->first + u" THEN NULL"_s;
        continue;
      }
      sql += u" WHEN "_s + test->first + u" THEN "_s + CustomBound(TExpressionType::Text, FKind);
      bindings.append(BoundCustomText(field.Rules[i].MappedValue));
    }
    // DefaultIsNull goes before DefaultValue. With neither, an unmatched value is kept, cast to
    // text so that all branches have the same type.
    if (field.DefaultIsNull) {
      sql += u" ELSE NULL"_s;
    } else if (field.DefaultValue) {
      sql += u" ELSE "_s + CustomBound(TExpressionType::Text, FKind);
      bindings.append(BoundCustomText(*field.DefaultValue));
    } else {
      sql += u" ELSE "_s + CustomTextCast(u"(%1)"_s.arg(source->Sql), FKind);
      bindings += source->Bindings;
    }
    result.Type = TExpressionType::Text;
    result.Sql = sql + u" END"_s;
    result.Bindings = bindings;
  }

  // The field's value stays that of its source; only OrderSql and its bindings carry the order.
  void Sorted(const TCustomField& field, TCompiledCustomField& result)
  {
    const std::optional<TExpressionField> source = Source(field.Source, result);
    if (!source)
      return;
    result.Type = source->Type;
    result.Sql = source->Sql;
    result.Bindings = source->Bindings;
    // A field to sort by takes precedence over listed values, which are then ignored. It is
    // resolved like any other source, so it also appears in Reads or Uses.
    if (!field.SortByField.isEmpty()) {
      const std::optional<TExpressionField> by = Source(field.SortByField, result);
      if (!by)
        return;
      result.OrderSql = by->Sql;
      result.OrderBindings = by->Bindings;
      return;
    }
    // The listed values by their place, any other value after them.
    QString sql = u"CASE"_s;
    QVariantList bindings;
    // Each listed value is tested as a rule that respects case. The values "low" and "high" get
    // places 0 and 1 and everything else gets 2; a value listed twice keeps its first place.
    for (size_t i = 0; i < field.SortedValues.size(); ++i) {
      TMappedFieldRule rule;
      rule.SourceValues = {field.SortedValues[i]};
      const std::optional<TCustomSqlPart> test = RuleTest(rule, i + 1, *source, true, result);
      if (!test)
        return;
      sql += u" WHEN "_s + test->first + u" THEN "_s + QString::number(i);
      bindings += test->second;
    }
    result.OrderSql = sql + u" ELSE "_s + QString::number(field.SortedValues.size()) + u" END"_s;
    result.OrderBindings = bindings;
  }

  // The body is compiled by CompileExpression, in a scope that lists no fields itself, so names
  // reach Resolve through the callback and may be custom fields or source fields.
  void Calculated(const TCustomField& field, TCompiledCustomField& result)
  {
    TExpressionScope scope;
    scope.Parameters = FSource.Parameters;
    scope.NoFieldReason = FSource.NoFieldReason;
    QString dependencyError;
    scope.OtherField = [&](const QString& name) -> std::optional<TExpressionField> {
      QString error;
      std::optional<TExpressionField> found = Resolve(name, error);
      if (!found && CustomIndex(name)) {
        // A custom field that cannot be used: the parse goes on, the field fails with the reason.
        if (dependencyError.isEmpty())
          dependencyError = error;
        return TExpressionField{name, TExpressionType::Any, u"NULL"_s};
      }
      return found;
    };
    const TCompiledExpression compiled = CompileExpression(field.Body, scope, FKind);
    // An error in the body is reported before one in a dependency.
    if (!compiled.Error.isEmpty()) {
      Fail(result, compiled.Error);
      return;
    }
    if (!dependencyError.isEmpty()) {
      Fail(result, dependencyError);
      return;
    }
    result.Type = compiled.Type;
    result.Sql = compiled.Sql;
    result.Bindings = compiled.Bindings;
  }

  const std::vector<TCustomField>& FFields;
  const TExpressionScope& FSource;
  const TConnectionKind FKind;
  QList<TCompiledCustomField> FResults;
  // Filled on first access through operator[], which starts a field as Waiting.
  std::map<size_t, TState> FStates;
  // Indexes of the fields being compiled, the outermost first; each entry uses the one after it.
  std::vector<size_t> FStack;
};

} // namespace

// A type not listed gives Any, for which RuleTest decides by the rule's values whether to compare
// numbers or texts.
TExpressionType ExpressionTypeOf(TChartsFieldType type)
{
  switch (type) {
  case TChartsFieldType::Int:
  case TChartsFieldType::UInt:
  case TChartsFieldType::Int64:
  case TChartsFieldType::UInt64:
  case TChartsFieldType::Double:
  case TChartsFieldType::Float:
  case TChartsFieldType::Bit:
    return TExpressionType::Number;
  case TChartsFieldType::String:
  case TChartsFieldType::StringBlob:
  case TChartsFieldType::Enum:
  case TChartsFieldType::Set:
  case TChartsFieldType::GUID:
    return TExpressionType::Text;
  case TChartsFieldType::Date:
  case TChartsFieldType::DateTime:
  case TChartsFieldType::DateTimeWithTimeZone:
    return TExpressionType::Date;
  default:
    return TExpressionType::Any;
  }
}

// Gives one result per definition, in the same order. Failures do not stop the run, so callers
// have to look at each result's Error.
QList<TCompiledCustomField> CompileCustomFields(const std::vector<TCustomField>& fields, const TExpressionScope& source,
                                                TConnectionKind kind)
{
  return TCustomFieldCompiler(fields, source, kind).CompileAll();
}

QList<TExpressionParameter> ExpressionParametersOf(const std::vector<TParameter>& parameters)
{
  QList<TExpressionParameter> made;
  for (const TParameter& parameter : parameters) {
    TExpressionType type = ExpressionTypeOf(parameter.DataType);
    QVariant value = parameter.CurrentValue;
    // Dates are kept as texts; a date and time reads as its ISO text too.
    if (type == TExpressionType::Date && value.isValid())
      value = value.toString();
    made.append({parameter.Name, type, value});
  }
  return made;
}

// The pointer leads into the given list, so it is valid only while that list lives unchanged. An
// unknown name gives nullptr.
const TCompiledCustomField* FindCompiledField(const QList<TCompiledCustomField>& fields, const QString& name)
{
  const auto found =
    std::find_if(fields.begin(), fields.end(), [&](const TCompiledCustomField& field) { return field.Name == name; });
  return found == fields.end() ? nullptr : &*found;
}

// Whole numbers are tried first to keep all 64 bits: "42" becomes an integer, while "4.5" and a
// number too large for 64 bits become doubles. Reading does not depend on the user's locale, so
// "1,5" is no number, and neither is an empty text.
std::optional<QVariant> NumberFromWrittenText(const QString& text)
{
  bool ok = false;
  const qlonglong whole = text.trimmed().toLongLong(&ok);
  if (ok)
    return QVariant(whole);
  const double real = text.trimmed().toDouble(&ok);
  if (ok)
    return QVariant(real);
  return std::nullopt;
}

} // namespace Engine
