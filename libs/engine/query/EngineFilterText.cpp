/*
 * Turns a tree of filter conditions into SQL condition text and parses such text back into a tree,
 * with the connection kind deciding how quotes and backslashes are treated. Writing recurses
 * through groups and stops at the first condition that has no text form. Reading first cuts the
 * whole text into tokens, then walks them by recursive descent, moving one shared index forward
 * and keeping the first error. Both directions share the criteria codes and the table of LIKE
 * shapes, so a change on one side usually needs its counterpart on the other. A separate step
 * stores a condition tree as nested filter objects.
 */
#include "query/EngineFilterText.h"

#include "store/EngineFilterSorts.h"
#include "store/EngineObjectStore.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// ---- Writing ----

bool IsNumberFieldType(int32_t fieldType)
{
  constexpr int32_t FirstNumberType = 2;
  constexpr int32_t LastNumberType = 7;
  return fieldType >= FirstNumberType && fieldType <= LastNumberType;
}

// Doubles quotes, so O'Brien becomes 'O''Brien'. For MySQL a backslash is doubled too, because
// there it escapes the next character: a value ending in one would otherwise swallow the closing
// quote.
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

// Used in both directions: the writer finds a row by its code, and the reader tries the rows with
// the same Negated against a pattern. Code 8 with the value ab is written LIKE 'ab%', and that
// text reads back as code 8 with ab.
constexpr TLikeForm LikeForms[] = {
  {7, false, "%", "%"}, {8, false, "", "%"},  {9, true, "%", "%"},
  {10, true, "", "%"},  {11, false, "%", ""}, {12, true, "%", ""},
};

// Indexed by criteria code, with an empty entry to fill place 0. The sign list in Compare has the
// same order without that entry and adds 1, so the two have to change together.
constexpr const char* ComparisonSigns[] = {"", "=", "<>", "<", "<=", ">", ">="};

// Writes one tree. Inside it, nullopt means a condition was refused and ends the whole run, while
// an empty string only means that there was nothing to write and is skipped.
class TTextWriter {
public:
  explicit TTextWriter(TConnectionKind kind) : FKind(kind) {}

  // A condition's Join links it to the next one, so it is held in join until another condition is
  // actually written. Skipped conditions leave it alone: with a (fjOr), b (disabled, fjAnd) and c,
  // the result is "a OR c". The Join of the last condition is not written.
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
      // Without this, a group with no children, or with only disabled ones, would be written as a
      // bare pair of brackets.
      if (inner->isEmpty())
        return QString();
      text = u'(' + *inner + u')';
    } else {
      std::optional<QString> single = Comparison(condition);
      if (!single)
        return std::nullopt;
      text = *single;
    }
    // This NOT is the condition's own and comes on top of one from the join before it: fjAndNot
    // followed by a negated condition gives AND NOT NOT, which Sequence and Term of the reader
    // take apart again, one NOT each.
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
    // The range check also keeps the code within the bounds of ComparisonSigns.
    if (code >= 1 && code <= 6) {
      const QString sign = QString::fromLatin1(ComparisonSigns[code]);
      return column + u' ' + sign + u' ' + FilterValueText(condition.Value1, condition, FKind);
    }
    for (const TLikeForm& form : LikeForms)
      if (form.Code == code)
        return Like(column, form.Negated, QString::fromLatin1(form.Before), condition.Value1,
                    QString::fromLatin1(form.After));
    switch (code) {
    // The value is itself a pattern here, so its wildcards go out unescaped, unlike in Like.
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
      // Value1 holds the whole list as one string. Items are split first and quoted one by one, so
      // that numbers of a number field stay bare.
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
    // The lookup may find no row for a code; the message then shows the number instead.
    const TCriteriaRow* row = FindCriteria(code);
    return Refuse(u"The condition \"%1\" on \"%2\" cannot be shown as text."_s.arg(
      row ? QString::fromUtf8(row->Text) : QString::number(code), condition.FieldName));
  }

  // A pattern around a literal text: its own wildcards escaped with "!" when it has any.
  QString Like(const QString& column, bool negated, const QString& before, const QString& value, const QString& after)
  {
    QString literal = value;
    const bool escape = literal.contains(u'%') || literal.contains(u'_') || literal.contains(u'!');
    // "!" has to be doubled first, or the marks put before % and _ would be doubled as well. A
    // contains condition on 50%! becomes LIKE '%50!%!!%' ESCAPE '!'.
    if (escape)
      literal.replace(u'!', u"!!"_s).replace(u'%', u"!%"_s).replace(u'_', u"!_"_s);
    return column + (negated ? u" NOT LIKE "_s : u" LIKE "_s) + TextLiteral(before + literal + after, FKind) +
           (escape ? u" ESCAPE '!'"_s : QString());
  }

  const TConnectionKind FKind;
};

// ---- Reading ----

enum class TFilterTextTokenKind { End, Name, QuotedName, Text, Number, Symbol };

// For quoted tokens Text is the content without its quotes and with escapes resolved, while
// Position stays on the opening quote for error messages.
struct TFilterTextToken {
  TFilterTextTokenKind Kind = TFilterTextTokenKind::End;
  QString Text;
  qsizetype Position = 0; // from 0
};

// Reads one text once: Tokenize appends to FTokens and nothing resets FIndex, so each text needs
// its own reader. After Tokenize the tokens no longer change, which keeps the references from
// Current valid.
class TTextReader {
public:
  TTextReader(const QString& text, TConnectionKind kind, const QList<TFilterTextColumn>& columns)
      : FText(text), FKind(kind), FColumns(columns)
  {}

  std::optional<QList<TFilterCondition>> Read()
  {
    if (!Tokenize())
      return std::nullopt;
    // front() can be called even for a blank text, because Tokenize ends the list with an End
    // token whenever it succeeds.
    if (FTokens.front().Kind == TFilterTextTokenKind::End)
      return QList<TFilterCondition>();
    std::optional<QList<TFilterCondition>> conditions = Sequence();
    // Sequence stops at the first token that is no AND or OR. Anything left over, such as a second
    // closing bracket, has to be refused here or it would be dropped silently.
    if (conditions && Current().Kind != TFilterTextTokenKind::End)
      return Unexpected();
    return conditions;
  }

  QString Error;

private:
  // -- Tokens --

  bool Fail(qsizetype position, const QString& what)
  {
    // The first error wins, as it is the one nearest to where reading stopped. The result is false
    // so that callers can return it directly.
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
        // A minus sign is not part of the number; it becomes a symbol that Value joins to the
        // number after it. Digits and dots come first, then an optional exponent, so 1.5e-3 is one
        // token.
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
        // The two-character signs must come before their one-character beginnings, since the first
        // match is taken: otherwise <= would be read as < and then =.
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
    // The End token lets the grammar look at the current token without a bounds check. No step
    // moves past it, and its position makes an early end point just behind the text.
    FTokens << TFilterTextToken{TFilterTextTokenKind::End, {}, FText.size()};
    return true;
  }

  // Reads a quoted text from at (on the opening quote) past its closing quote.
  bool ReadQuoted(qsizetype& at, QChar quote, bool backslashEscapes, QString& text)
  {
    ++at;
    while (at < FText.size()) {
      const QChar c = FText.at(at++);
      // Tested before the closing quote, so that \' does not end the text. The backslash is
      // dropped and the next character kept as it is, which undoes the doubling in TextLiteral.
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
  // Only bare names count as words, so a column quoted as "and" is never mistaken for the keyword.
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

  // T only chooses the type of the empty result. Methods that return bool call it with bool and
  // has_value(), which records the error and gives false.
  template <typename T = QList<TFilterCondition>>
  std::optional<T> Unexpected()
  {
    const TFilterTextToken& token = Current();
    Fail(token.Position, token.Kind == TFilterTextTokenKind::End ? u"The condition ends too early"_s
                                                                 : u"\"%1\" is not expected"_s.arg(token.Text));
    return std::nullopt;
  }

  // Builds a flat list in text order, giving AND no precedence over OR; only brackets make a
  // group. Each join is stored on the condition before it, matching how the writer uses Join.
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
      // A NOT straight after the join belongs to the join, so "a = 1 AND NOT b = 2" sets fjAndNot
      // on the first condition and leaves Negate false on the second.
      const bool negated = Take("NOT");
      conditions.back().Join = isOr ? (negated ? fjOrNot : fjOr) : (negated ? fjAndNot : fjAnd);
      std::optional<TFilterCondition> next = Term();
      if (!next)
        return std::nullopt;
      conditions << *next;
    }
    return conditions;
  }

  // Reads one comparison or a bracketed group, which recurses into Sequence. At most one leading
  // NOT is taken and ends up in Negate, for a group as for a single condition.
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
    // A bare keyword cannot be a column, but the same word in quotes can.
    if (name.Kind != TFilterTextTokenKind::QuotedName &&
        (name.Kind != TFilterTextTokenKind::Name || IsKeyword(name.Text)))
      return Unexpected<TFilterCondition>();
    // Names must match exactly, including letter case, even when written bare. The matching column
    // also supplies the field type, which the text itself does not carry.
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

  // Reads what follows the column. A NOT here picks the negated criteria code, so "a NOT IN (1)"
  // is code 25, while "NOT a IN (1)" is code 24 with Negate set.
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
      // The AND between the bounds is consumed here, so Sequence does not see it as a join. A
      // failed Value has already set Error; a missing AND has not, hence the check before
      // reporting.
      if (!Value(condition.Value1) || !Take("AND"))
        return Error.isEmpty() ? Unexpected<bool>().has_value() : false;
      return Value(condition.Value2);
    }
    if (Take("LIKE"))
      return Like(condition, negated);
    // After the column, NOT may stand only before IN, BETWEEN or LIKE; "a NOT = 1" is refused.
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
    // TRUE and FALSE have criteria of their own and are accepted only after "=". After another
    // sign Value refuses them, as they are names and not values.
    if (sign == u"="_s && (IsWord("TRUE") || IsWord("FALSE"))) {
      condition.Criteria = IsWord("TRUE") ? 26 : 27;
      ++FIndex;
      return true;
    }
    // For <= the index is 3 and the code 4, the place of the same sign in ComparisonSigns.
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
    // The list needs at least one value, and a value after each comma. ++FIndex steps over the
    // comma and is never zero, so it does not end the loop.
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
    // The items go back into one string, the form the writer passes to SplitFilterValueList: IN
    // ('a,b', 'c') gives "a,b", c.
    condition.Value1 = items.join(u", "_s);
    return true;
  }

  bool Like(TFilterCondition& condition, bool negated)
  {
    if (Current().Kind != TFilterTextTokenKind::Text)
      return Unexpected<bool>().has_value();
    const QString pattern = Current().Text;
    ++FIndex;
    // A null character stands for no ESCAPE clause.
    QChar escape;
    if (Take("ESCAPE")) {
      if (Current().Kind != TFilterTextTokenKind::Text || Current().Text.size() != 1)
        return Unexpected<bool>().has_value();
      escape = Current().Text.front();
      ++FIndex;
    }
    // A pattern that fits one of the simple shapes becomes that criteria with the bare text:
    // '%abc%' gives code 7 with abc. One such as 'a%c' fits none and is kept whole as code 13 or
    // 14.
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
    // Codes 13 and 14 keep just the pattern, with no place for the escape character, so accepting
    // it here would change what the pattern matches.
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
    // The middle must have at least one character. This also stops a lone % from serving as both
    // the leading and the trailing wildcard; '%%' therefore stays a plain pattern.
    if (!pattern.startsWith(before) || pattern.size() < before.size() + after.size() + 1)
      return std::nullopt;
    const QString middle = pattern.mid(before.size(), pattern.size() - before.size() - after.size());
    if (pattern.mid(before.size() + middle.size()) != after)
      return std::nullopt;
    QString literal;
    for (qsizetype i = 0; i < middle.size(); ++i) {
      const QChar c = middle.at(i);
      // An escape with nothing after it in the middle means that the trailing wildcard was itself
      // escaped. With escape "!", '%a!%' is thus no contains, but fits the shape with only a
      // leading % and gives a%.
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

  // Text and number tokens both end up as plain strings, so whether the value was quoted is not
  // kept; on writing, the field type decides again.
  bool Value(QString& value)
  {
    const TFilterTextToken& token = Current();
    if (token.Kind == TFilterTextTokenKind::Text || token.Kind == TFilterTextTokenKind::Number) {
      value = token.Text;
      ++FIndex;
      return true;
    }
    // Looking one token ahead stays in range, because a symbol is always followed by at least the
    // End token.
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

// The values for a new filter object, keyed by number. Children are left out, as
// WriteConditionList inserts them as objects of their own.
TValueMap ConditionValues(const TFilterCondition& condition)
{
  return {{0, condition.Value1},    {1, condition.Value2},           {2, condition.Criteria},
          {3, condition.FieldName}, {5, condition.FieldType},        {6, int32_t(condition.Join)},
          {7, condition.Enable},    {8, condition.Negate},           {9, condition.ValueType},
          {10, condition.TagGroup}, {11, condition.DynamicDateTime}, {12, condition.DynamicDateTimeUnit}};
}

// Inserts depth first: a condition's object has to exist before its children can be placed under
// it, and each level opens a writer on its own parent.
void WriteConditionList(TDeverirHandle accessor, int32_t property, const QList<TFilterCondition>& conditions)
{
  for (const TFilterCondition& condition : conditions) {
    const TDeverirHandle child =
      InsertNewObjectWith(accessor, property, ObjectTypeNumber::Filter, -1, ConditionValues(condition));
    if (!child || condition.Children.isEmpty())
      continue;
    TObjectWriter writer(child);
    WriteConditionList(writer.Accessor(), FilterProp::ChildFilters, condition.Children);
  }
}

} // namespace

std::optional<QString> FilterConditionsText(const QList<TFilterCondition>& filters, TConnectionKind kind,
                                            QString& error)
{
  TTextWriter writer(kind);
  std::optional<QString> text = writer.Sequence(filters);
  // Empty on success, so a message left in the caller's string from an earlier attempt is cleared.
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
  // Both checks come before the removal, so a refused handle keeps the filters it had.
  if (ObjectTypeOf(filters) != ObjectTypeNumber::Filters)
    return false;
  TObjectWriter writer(filters);
  if (!writer.Accessor())
    return false;
  // The old items have to go first; otherwise the new conditions would be added to them instead of
  // replacing them.
  RemoveAllObjects(0, writer.Accessor(), FilterSortProp::Items, false);
  WriteConditionList(writer.Accessor(), FilterSortProp::Items, conditions);
  return true;
}

} // namespace Engine
