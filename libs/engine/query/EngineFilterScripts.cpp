/*
 * Converts table view filters and sorts to a small script text and back, and keeps named filter
 * profiles in memory. FilterScript and SortScript write the text; the Parse functions read it by
 * pulling tokens from a TScriptReader, one condition at a time, and stop at the first token that
 * does not fit, with a message giving its position. Names and texts are written with doubled
 * quotes, which the reader makes single again. The profiles are separate from the scripts: three
 * functions share one map and hold its mutex for every access.
 */
#include "query/EngineFilterScripts.h"

#include <QStringList>

#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Always quotes the name, so a column called AND or one with blanks can be read back. A quote
// inside is doubled: a"b becomes "a""b".
QString ScriptName(const QString& column) { return u'"' + QString(column).replace(u'"', u"\"\""_s) + u'"'; }

// Writes Booleans and the listed number types bare and everything else as quoted text. A date
// therefore comes back from ValueOf as a text, not as a date.
QString ScriptValue(const QVariant& value)
{
  switch (value.metaType().id()) {
  case QMetaType::Bool:
    return value.toBool() ? u"TRUE"_s : u"FALSE"_s;
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Double:
    return value.toString();
  default:
    return u'\'' + value.toString().replace(u'\'', u"''"_s) + u'\'';
  }
}

QString OperatorText(TFilterOperator op)
{
  switch (op) {
  case TFilterOperator::Equal:
    return u"="_s;
  case TFilterOperator::NotEqual:
    return u"<>"_s;
  case TFilterOperator::Less:
    return u"<"_s;
  case TFilterOperator::LessOrEqual:
    return u"<="_s;
  case TFilterOperator::Greater:
    return u">"_s;
  case TFilterOperator::GreaterOrEqual:
    return u">="_s;
  case TFilterOperator::Contains:
    return u"CONTAINS"_s;
  case TFilterOperator::IsNull:
    return u"IS NULL"_s;
  case TFilterOperator::IsNotNull:
    return u"IS NOT NULL"_s;
  }
  return {};
}

// The words, names, values and operators of a script, read one at a time.
class TScriptReader {
public:
  enum class TKind { End, Name, Word, Text, Number, Operator, Error };
  struct TToken {
    // End is returned again on every call once the script is used up.
    TKind Kind = TKind::End;
    QString Text;
    qsizetype Position = 0;
  };

  explicit TScriptReader(const QString& script) : FScript(script) {}

  TToken Next()
  {
    while (FAt < FScript.size() && FScript.at(FAt).isSpace())
      ++FAt;
    // The position is taken after the blanks are skipped, so an error points at the token itself.
    // It counts from 0; ScriptError adds 1.
    TToken token{TKind::End, {}, FAt};
    if (FAt >= FScript.size())
      return token;
    const QChar c = FScript.at(FAt);
    if (c == u'"' || c == u'`' || c == u'\'') {
      token.Kind = c == u'\'' ? TKind::Text : TKind::Name;
      // An unclosed quote gives an Error token that still carries the text read so far, for the
      // message.
      if (!Quoted(c, token.Text))
        token.Kind = TKind::Error;
      return token;
    }
    // A sign or a point starts a number only when a digit follows it directly.
    if (c.isDigit() || ((c == u'-' || c == u'.') && FAt + 1 < FScript.size() && FScript.at(FAt + 1).isDigit())) {
      const qsizetype start = FAt++;
      // Letters are taken in on purpose of the whole token: "12abc" is one Number that ValueOf
      // then refuses, not 12 followed by a word. A sign continues the number only after an "e", as
      // in "1e-5".
      while (FAt < FScript.size() &&
             (FScript.at(FAt).isLetterOrNumber() || FScript.at(FAt) == u'.' ||
              ((FScript.at(FAt) == u'-' || FScript.at(FAt) == u'+') && FScript.at(FAt - 1).toLower() == u'e')))
        ++FAt;
      token.Kind = TKind::Number;
      token.Text = FScript.mid(start, FAt - start);
      return token;
    }
    if (c.isLetter() || c == u'_') {
      const qsizetype start = FAt;
      while (FAt < FScript.size() && (FScript.at(FAt).isLetterOrNumber() || FScript.at(FAt) == u'_'))
        ++FAt;
      token.Kind = TKind::Word;
      token.Text = FScript.mid(start, FAt - start);
      return token;
    }
    // The two-character operators must come first, or "<=" would be read as "<" followed by "=".
    for (const QString& op : {u"<="_s, u">="_s, u"<>"_s, u"!="_s, u"="_s, u"<"_s, u">"_s}) {
      if (QStringView(FScript).sliced(FAt).startsWith(op)) {
        FAt += op.size();
        token.Kind = TKind::Operator;
        token.Text = op;
        return token;
      }
    }
    // The reader does not move past an unknown character, so another call would return the same
    // error; callers stop at the first one.
    token.Kind = TKind::Error;
    token.Text = c;
    return token;
  }

private:
  // A quoted text, its doubled quotes made single; false when it does not end.
  bool Quoted(QChar quote, QString& text)
  {
    // Expects to stand on the opening quote and leaves the reader just behind the closing one.
    ++FAt;
    while (FAt < FScript.size()) {
      const QChar c = FScript.at(FAt++);
      if (c != quote) {
        text.append(c);
        continue;
      }
      // Two quotes in a row stand for one in the text; a single one ends it.
      if (FAt < FScript.size() && FScript.at(FAt) == quote) {
        text.append(quote);
        ++FAt;
        continue;
      }
      return true;
    }
    return false;
  }

  // A reference, so the script must outlive the reader.
  const QString& FScript;
  qsizetype FAt = 0;
};

using TToken = TScriptReader::TToken;
using TKind = TScriptReader::TKind;

// Matches bare words only, in any case. A quoted "AND" is a Name and never a keyword.
bool IsWord(const TToken& token, const char* word)
{
  return token.Kind == TKind::Word && token.Text.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
}

QString ScriptError(const TToken& token, const QString& expected)
{
  const QString found = token.Kind == TKind::End ? u"the end"_s : u"\"%1\""_s.arg(token.Text);
  // The found text is filled in last, so a "%1" typed in the script is not taken for a place to
  // fill.
  return u"The script expects %1 at character %2, not %3."_s.arg(expected).arg(token.Position + 1).arg(found);
}

// Bare AND, IS and NULL are refused as columns and have to be quoted. Other words of the language,
// such as CONTAINS, may name a column without quotes.
bool IsColumn(const TToken& token)
{
  return token.Kind == TKind::Name ||
         (token.Kind == TKind::Word && !IsWord(token, "AND") && !IsWord(token, "IS") && !IsWord(token, "NULL"));
}

std::optional<QVariant> ValueOf(const TToken& token)
{
  if (token.Kind == TKind::Text)
    return QVariant(token.Text);
  if (IsWord(token, "TRUE") || IsWord(token, "FALSE"))
    return QVariant(IsWord(token, "TRUE"));
  if (token.Kind != TKind::Number)
    return std::nullopt;
  bool ok = false;
  // Whole numbers are tried first, so 42 stays an integer and 4.5 becomes a double. An integer too
  // large for 64 bits also ends up as a double.
  if (const qlonglong whole = token.Text.toLongLong(&ok); ok)
    return QVariant(whole);
  if (const double number = token.Text.toDouble(&ok); ok)
    return QVariant(number);
  return std::nullopt;
}

std::optional<TFilterOperator> ComparisonOf(const QString& op)
{
  if (op == u"=")
    return TFilterOperator::Equal;
  if (op == u"<>" || op == u"!=")
    return TFilterOperator::NotEqual;
  if (op == u"<")
    return TFilterOperator::Less;
  if (op == u"<=")
    return TFilterOperator::LessOrEqual;
  if (op == u">")
    return TFilterOperator::Greater;
  if (op == u">=")
    return TFilterOperator::GreaterOrEqual;
  return std::nullopt;
}

// One condition from the reader; nullopt with the error.
std::optional<TTableViewFilter> ReadCondition(TScriptReader& reader, QString& error)
{
  const TToken column = reader.Next();
  if (!IsColumn(column)) {
    error = ScriptError(column, u"a column"_s);
    return std::nullopt;
  }
  TTableViewFilter filter;
  filter.Column = column.Text;
  const TToken op = reader.Next();
  // IS takes no value: it must be followed by NULL or NOT NULL, and the condition ends there.
  if (IsWord(op, "IS")) {
    TToken next = reader.Next();
    filter.Operator = TFilterOperator::IsNull;
    if (IsWord(next, "NOT")) {
      filter.Operator = TFilterOperator::IsNotNull;
      next = reader.Next();
    }
    if (!IsWord(next, "NULL")) {
      error = ScriptError(next, u"NULL"_s);
      return std::nullopt;
    }
    return filter;
  }
  const std::optional<TFilterOperator> comparison =
    IsWord(op, "CONTAINS") ? TFilterOperator::Contains
                           : (op.Kind == TKind::Operator ? ComparisonOf(op.Text) : std::nullopt);
  if (!comparison) {
    error = ScriptError(op, u"a comparison"_s);
    return std::nullopt;
  }
  filter.Operator = *comparison;
  const TToken value = reader.Next();
  const std::optional<QVariant> bound = ValueOf(value);
  // CONTAINS accepts only a quoted text. NULL is not a value either, so "a = NULL" is an error and
  // IS NULL has to be used.
  if (!bound || (filter.Operator == TFilterOperator::Contains && value.Kind != TKind::Text)) {
    error = ScriptError(value, filter.Operator == TFilterOperator::Contains ? u"a text"_s : u"a value"_s);
    return std::nullopt;
  }
  filter.Value = *bound;
  return filter;
}

// Guards FilterProfiles; each function below takes it before touching the map.
std::mutex FilterProfilesLock;
// Profiles by table, then by name. They are held in memory only and end with the process.
std::map<QString, std::map<QString, TFilterProfile>> FilterProfiles;

} // namespace

QString FilterScript(const QList<TTableViewFilter>& filters)
{
  QStringList conditions;
  for (const TTableViewFilter& filter : filters) {
    QString condition = ScriptName(filter.Column) + u' ' + OperatorText(filter.Operator);
    if (filter.Operator != TFilterOperator::IsNull && filter.Operator != TFilterOperator::IsNotNull)
      condition +=
        u' ' + ScriptValue(filter.Operator == TFilterOperator::Contains ? filter.Value.toString() : filter.Value);
    conditions.append(condition);
  }
  return conditions.join(u" AND "_s);
}

std::optional<QList<TTableViewFilter>> ParseFilterScript(const QString& script, QString& error)
{
  QList<TTableViewFilter> filters;
  TScriptReader reader(script);
  // A blank script means no filters and is not an error.
  if (script.trimmed().isEmpty())
    return filters;
  for (;;) {
    const std::optional<TTableViewFilter> filter = ReadCondition(reader, error);
    if (!filter)
      return std::nullopt;
    filters.append(*filter);
    const TToken next = reader.Next();
    if (next.Kind == TKind::End)
      return filters;
    // Conditions can be joined by AND only. After it the loop demands another condition, so "a = 1
    // AND" fails with "a column" expected at character 10.
    if (!IsWord(next, "AND")) {
      error = ScriptError(next, u"AND"_s);
      return std::nullopt;
    }
  }
}

QString SortScript(const TSortScript& sort)
{
  // A default order or an empty column gives an empty script, which ParseSortScript reads as no
  // sort.
  if (sort.Order == TColumnSortType::Default || sort.Column.isEmpty())
    return {};
  return ScriptName(sort.Column) + (sort.Order == TColumnSortType::Descending ? u" DESC"_s : u" ASC"_s);
}

std::optional<TSortScript> ParseSortScript(const QString& script, QString& error)
{
  TSortScript sort;
  if (script.trimmed().isEmpty())
    return sort;
  TScriptReader reader(script);
  const TToken column = reader.Next();
  if (!IsColumn(column)) {
    error = ScriptError(column, u"a column"_s);
    return std::nullopt;
  }
  sort.Column = column.Text;
  // A column without a direction sorts ascending.
  sort.Order = TColumnSortType::Ascending;
  TToken next = reader.Next();
  if (IsWord(next, "ASC") || IsWord(next, "DESC")) {
    sort.Order = IsWord(next, "DESC") ? TColumnSortType::Descending : TColumnSortType::Ascending;
    next = reader.Next();
  }
  // Only one column is supported, so anything after the direction is an error.
  if (next.Kind != TKind::End) {
    error = ScriptError(next, u"ASC, DESC or the end"_s);
    return std::nullopt;
  }
  return sort;
}

bool KeepFilterProfile(const QString& table, const QString& name, const TFilterProfile& profile, bool saveAs)
{
  // The name is trimmed for this test only; it is stored as given, so "a" and " a" are two
  // profiles.
  if (name.trimmed().isEmpty())
    return false;
  const std::lock_guard lock(FilterProfilesLock);
  auto& profiles = FilterProfiles[table];
  // With saveAs an existing profile is left alone and false returned; without it the profile is
  // replaced. The lock covers both the check and the write, so two threads cannot both save a new
  // profile under one name.
  if (saveAs && profiles.contains(name))
    return false;
  profiles[name] = profile;
  return true;
}

std::optional<TFilterProfile> FindFilterProfile(const QString& table, const QString& name)
{
  const std::lock_guard lock(FilterProfilesLock);
  const auto profiles = FilterProfiles.find(table);
  if (profiles == FilterProfiles.end())
    return std::nullopt;
  const auto profile = profiles->second.find(name);
  // Returns a copy, which stays valid after the lock is released and the profile is changed or
  // dropped.
  return profile != profiles->second.end() ? std::optional(profile->second) : std::nullopt;
}

bool DropFilterProfile(const QString& table, const QString& name)
{
  const std::lock_guard lock(FilterProfilesLock);
  const auto profiles = FilterProfiles.find(table);
  // Looks the table up with find, so asking for an unknown table adds no entry. The result is
  // false when there was nothing to drop.
  return profiles != FilterProfiles.end() && profiles->second.erase(name) > 0;
}

} // namespace Engine
