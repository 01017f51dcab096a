/*
 * Translates between the documents of MongoDB pipeline stages (queries, projections and sorts) and
 * the object lists the stage builders store. WriteStageBuilder and ReadStageBuilder choose the
 * translation by the type of the builder object; for filters TReader turns a query into condition
 * rows and TWriter turns rows into a query, both using the shared criteria table. A document that
 * the rows cannot hold is refused with a message, and it is converted completely before the stored
 * list is touched, so such a refusal leaves the list as it was. MatchTextOnDateNote stands apart
 * and looks for text compared with date fields.
 */
#include "query/EnginePipelineBuilders.h"

#include "store/EngineCallbacks.h"
#include "query/EngineFilterApply.h"
#include "store/EngineFilterSorts.h"
#include "query/EngineFilterText.h"
#include "query/EngineMatchCriteria.h"
#include "store/EngineObjectStore.h"
#include "documents/EngineShellScript.h"
#include "store/EngineTexts.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

using Docs::TBsonType;
using Docs::TDocument;
using Docs::TValue;

namespace FC = FilterCriteria;

QString Quoted(const QString& text) { return u'"' + text + u'"'; }

TValue StringValue(const QString& text) { return TValue::String(text.toStdString()); }

QString TextOf(const std::string& text) { return QString::fromStdString(text); }

// The filter value types (TCMFilterValueType) the builder keeps with a value.
TValue TypedValue(const QString& text, int32_t valueType, QString& error)
{
  const QString trimmed = text.trimmed();
  // A stated type is binding: text that does not parse as that type is an error and does not fall
  // back to a string.
  const int32_t type = valueType == GuessedUndefined ? GuessValueType(text, ConnTypeMongoDb) : valueType;
  switch (type) {
  case GuessedNumber: {
    bool ok = false;
    // Integers are tried before doubles so that whole numbers keep an integer type: 5 becomes an
    // Int32, 3000000000 an Int64, 2.5 a Double. A whole number too large for 64 bits fails here
    // and is read as a Double.
    const qlonglong integer = trimmed.toLongLong(&ok);
    if (ok)
      return integer >= std::numeric_limits<int32_t>::min() && integer <= std::numeric_limits<int32_t>::max()
               ? TValue::Int32(int32_t(integer))
               : TValue::Int64(integer);
    const double number = trimmed.toDouble(&ok);
    if (ok)
      return TValue::Double(number);
    break;
  }
  case GuessedDate: {
    static const QRegularExpression call(u"^ISODate\\(\\s*[\"'](.*)[\"']\\s*\\)$"_s);
    const QRegularExpressionMatch match = call.match(trimmed);
    QString date = match.hasMatch() ? match.captured(1) : trimmed;
    // The ISO parser is given a T between date and time, so "2024-01-05 10:00" is accepted as
    // well.
    date.replace(u' ', u'T');
    QDateTime moment = QDateTime::fromString(date, Qt::ISODateWithMs);
    if (moment.isValid()) {
      // Text without an offset parses as local time. Setting the zone keeps the clock reading and
      // takes it as UTC, so 10:00 means 10:00 UTC whatever the machine's time zone; text with a Z
      // or an offset keeps its own.
      if (moment.timeSpec() == Qt::LocalTime)
        moment.setTimeZone(QTimeZone::utc());
      return TValue::DateTime(moment.toMSecsSinceEpoch());
    }
    break;
  }
  case GuessedObjectId: {
    // The pattern is not anchored, so the 24 digits are found bare or inside ObjectId("..."). They
    // are stored as 12 raw bytes.
    static const QRegularExpression hex(u"[0-9a-fA-F]{24}"_s);
    const QRegularExpressionMatch match = hex.match(trimmed);
    if (match.hasMatch())
      return TValue::Raw(TBsonType::ObjectId, QByteArray::fromHex(match.captured().toLatin1()).toStdString());
    break;
  }
  default:
    // A string takes the text as typed, not the trimmed one, because blanks at its ends are part
    // of the value.
    return StringValue(text);
  }
  // A condition just added has no value yet: that is no fault of a value.
  error = trimmed.isEmpty() ? LocaliseText(u"The condition has no value yet."_s)
                            : LocaliseText(u"The value %1 is no value of its type."_s).arg(Quoted(text));
  // The failure shows in error and not in the return type, so callers have to look at error before
  // they use the value.
  return {};
}

// A scalar's text and value type; nullopt for values the builder's rows cannot hold.
std::optional<std::pair<QString, int32_t>> ValueText(const TValue& value)
{
  // The reverse of TypedValue: text and type together must read back as an equal value. Null,
  // booleans, arrays and documents have no text here; the reader gives the first two criteria of
  // their own.
  switch (value.Type()) {
  case TBsonType::String:
    return std::pair{TextOf(value.Text()), int32_t(GuessedString)};
  case TBsonType::Int32:
  case TBsonType::Int64:
    return std::pair{QString::number(value.Integer()), int32_t(GuessedNumber)};
  case TBsonType::Double:
    // 17 significant digits are enough for any double to read back as the same number.
    return std::pair{QString::number(value.DoubleValue(), 'g', 17), int32_t(GuessedNumber)};
  case TBsonType::DateTime:
    // The time is written in UTC with a literal Z, so TypedValue reads it back as the same moment,
    // to the millisecond.
    return std::pair{QDateTime::fromMSecsSinceEpoch(value.Integer(), QTimeZone::utc()).toString(u"yyyy-MM-ddTHH:mm:ss.zzz'Z'"_s),
                     int32_t(GuessedDate)};
  case TBsonType::ObjectId:
    return std::pair{TextOf(QByteArray::fromStdString(value.Text()).toHex().toStdString()), int32_t(GuessedObjectId)};
  default:
    return std::nullopt;
  }
}

// RegexLiteral escapes these characters and LiteralOfRegex refuses them unescaped. Both must use
// the same set, or a written pattern would not read back.
const QString RegexSpecials = u"\\.^$*+?()[]{}|/"_s;

// The text as a regular expression that matches it literally.
QString RegexLiteral(const QString& text)
{
  QString regex;
  for (const QChar c : text)
    regex += RegexSpecials.contains(c) ? QString(u'\\') + c : QString(c);
  return regex;
}

// The literal text of a regular expression made of escaped characters only; nullopt otherwise.
std::optional<QString> LiteralOfRegex(const QString& regex)
{
  QString literal;
  for (qsizetype at = 0; at < regex.size(); ++at) {
    const QChar c = regex.at(at);
    if (c == u'\\') {
      // A backslash before a letter or digit is a class or a back reference (\d, \1), not a
      // literal, and a backslash at the end escapes nothing. So "a\.b" gives "a.b", while "a\d"
      // and "a.b" give nullopt.
      if (++at == regex.size() || regex.at(at).isLetterOrNumber())
        return std::nullopt;
      literal += regex.at(at);
    } else if (RegexSpecials.contains(c)) {
      return std::nullopt;
    } else {
      literal += c;
    }
  }
  return literal;
}

// The LIKE pattern of an anchored regular expression of literals, ".*" and "."; nullopt otherwise.
std::optional<QString> LikeOfRegex(const QString& regex)
{
  // A final "\$" is an escaped dollar sign, not the anchor, so such a pattern does not count as
  // anchored.
  if (!regex.startsWith(u'^') || !regex.endsWith(u'$') || regex.endsWith(u"\\$"_s))
    return std::nullopt;
  const QString body = regex.mid(1, regex.size() - 2);
  QString like;
  QString run;
  auto flush = [&]() -> bool {
    const std::optional<QString> literal = LiteralOfRegex(run);
    // LIKE reads % and _ as wildcards, so a literal one in the expression would change its meaning
    // in the pattern. Other regex operators, such as the + in "a+", already fail in
    // LiteralOfRegex.
    if (!literal || literal->contains(u'%') || literal->contains(u'_'))
      return false;
    like += *literal;
    run.clear();
    return true;
  };
  for (qsizetype at = 0; at < body.size(); ++at) {
    // An escape is moved as a pair, so that the dot of "\." is not taken for a wildcard below.
    if (body.at(at) == u'\\' && at + 1 < body.size()) {
      run += body.mid(at, 2);
      ++at;
    } else if (body.at(at) == u'.') {
      if (!flush())
        return std::nullopt;
      // ".*" becomes % and a single "." becomes _, after the literal run before it has been
      // flushed: "^a.*b\.c.$" gives "a%b.c_".
      const bool any = at + 1 < body.size() && body.at(at + 1) == u'*';
      like += any ? u'%' : u'_';
      at += any ? 1 : 0;
    } else {
      run += body.at(at);
    }
  }
  // The last literal run has no wildcard after it to flush it, and it can still make the whole
  // pattern unfit.
  return flush() ? std::optional<QString>(like) : std::nullopt;
}

TValue Doc(std::initializer_list<std::pair<std::string, TValue>> fields)
{
  TDocument document;
  for (const auto& [key, value] : fields)
    document.Fields.emplace_back(key, value);
  return TValue::Doc(std::move(document));
}

// ---- Filter rows to a query ---------------------------------------------------------------

struct TWriter {
  // Empty until a condition fails. It is not cleared between conditions; the walk ends at the
  // first failure, so no later condition meets an old message.
  QString Error;

  // The operator document of a condition ({ $gt: 5 }), or, for an equality, the value itself
  // when plain is allowed; nullopt with the error for a condition the language cannot express.
  std::optional<TValue> OperatorOf(const TFilterCondition& c, bool plain)
  {
    const TMatchCriterion* row = FindMatchCriterion(c.Criteria);
    if (!row) {
      const TCriteriaRow* criteria = FindCriteria(c.Criteria);
      Error = LocaliseText(u"The condition %1 on %2 cannot be written as a MongoDB query."_s)
                .arg(Quoted(criteria ? LocaliseText(QString::fromUtf8(criteria->Text)) : QString::number(c.Criteria)),
                     Quoted(c.FieldName));
      return std::nullopt;
    }
    // A criterion that denies another and has no operator of its own is the other under $not.
    if (row->Denies >= 0 && !row->Operator) {
      TFilterCondition denied = c;
      // The denied criteria deny nothing themselves, so this recursion ends after one step. plain
      // is false because $not needs an operator document: not between 1 and 5 becomes { $not: {
      // $gte: 1, $lte: 5 } }.
      denied.Criteria = row->Denies;
      const std::optional<TValue> op = OperatorOf(denied, false);
      return op ? std::optional<TValue>(Doc({{"$not", *op}})) : std::nullopt;
    }
    const auto value = [&](const QString& text) { return TypedValue(text, c.ValueType, Error); };
    auto checked = [&](TValue v) -> std::optional<TValue> {
      // TypedValue reports a bad value through Error alone. The document around it is built first
      // and is dropped here when a message was set.
      if (!Error.isEmpty())
        return std::nullopt;
      return v;
    };
    switch (row->Shape) {
    case TMatchShape::Compare: {
      const TValue v = value(c.Value1);
      // An equality is written as the bare value, { a: 5 }, where the caller allows it; under $not
      // it has to be { $eq: 5 }.
      return checked(plain && c.Criteria == FC::Equal ? v : Doc({{row->Operator, v}}));
    }
    case TMatchShape::Range:
      // The lower bound must come first, because the reader recognises a range by the position of
      // its two operators.
      return checked(Doc({{row->Operator, value(c.Value1)}, {row->Upper, value(c.Value2)}}));
    case TMatchShape::Pattern: {
      // The text is escaped, so its special characters match themselves: begins with "a.b" gives
      // "^a\.b". The condition's value type plays no part here.
      const QString regex = (row->Start ? u"^"_s : QString()) + RegexLiteral(c.Value1) + (row->End ? u"$"_s : QString());
      return Doc({{"$regex", StringValue(regex)}});
    }
    case TMatchShape::Like:
      return Doc({{"$regex", StringValue(LikeRegex(c.Value1))}});
    case TMatchShape::Null:
      // In MongoDB a comparison with null also matches documents that lack the field.
      return plain && c.Criteria == FC::IsNull ? TValue::Null() : Doc({{row->Operator, TValue::Null()}});
    case TMatchShape::Empty:
      // Null first and the empty text second: ConditionOf takes exactly this pair, in this order,
      // for the criterion IsEmpty or IsNotEmpty instead of a list.
      return Doc({{row->Operator, TValue::Array({TValue::Null(), StringValue(QString())})}});
    case TMatchShape::Bool:
      return plain ? TValue::Bool(c.Criteria == FC::IsTrue) : Doc({{"$eq", TValue::Bool(c.Criteria == FC::IsTrue)}});
    case TMatchShape::Type:
      return Doc({{"$type", StringValue(c.Value1.trimmed())}});
    case TMatchShape::List: {
      Docs::TArray items;
      // Items are typed one by one, so with an undefined value type the type is guessed anew for
      // each item. One bad item fails the whole list.
      for (const QString& item : SplitFilterValueList(c.Value1))
        items.push_back(value(item));
      return checked(Doc({{row->Operator, TValue::Array(std::move(items))}}));
    }
    }
    return std::nullopt;
  }

  // One condition or group as a document of one member.
  std::optional<TValue> TermOf(const TFilterCondition& c)
  {
    if (c.Criteria == FC::Group) {
      // Passing true for group keeps the result at one member, $and or $or, which RunDocument
      // relies on when it reads just the first member of a term.
      std::optional<TValue> inner = ExpressionOf(c.Children, true);
      // $not applies to the operators of a field and cannot stand before a $and or $or document,
      // so a negated group is written with $nor.
      if (inner && c.Negate)
        return NorOf(*inner);
      return inner;
    }
    if (c.FieldName.isEmpty()) {
      Error = LocaliseText(u"A condition names no field."_s);
      return std::nullopt;
    }
    // A negated condition asks for the operator form, since the value is put under $not below.
    std::optional<TValue> op = OperatorOf(c, !c.Negate);
    if (!op)
      return std::nullopt;
    if (c.Negate) {
      // $not takes an operator document; one that already negates becomes what it negates.
      const TDocument& inner = op->DocValue();
      // The chosen value is a new TValue before op is overwritten, so inner may still refer into
      // op. A negated "does not contain x" turns from { $not: { $regex: "x" } } into { $regex: "x"
      // }.
      op = inner.Fields.size() == 1 && inner.Fields.front().first == "$not" ? inner.Fields.front().second
                                                                             : Doc({{"$not", *op}});
    }
    return Doc({{c.FieldName.toStdString(), *op}});
  }

  // The enabled conditions of a list: runs joined by AND, the runs joined by OR. group makes the
  // result always a $and or $or document (a bracket group reads back as one).
  std::optional<TValue> ExpressionOf(const QList<TFilterCondition>& conditions, bool group)
  {
    const std::optional<std::vector<Docs::TArray>> runs =
      MatchRuns(conditions, [this](const TFilterCondition& c) { return TermOf(c); });
    if (!runs)
      return std::nullopt;
    // One run means that no OR was met. Without conditions, and outside a group, the result is an
    // empty document, which matches every document.
    if (runs->size() == 1) {
      if (group)
        return Doc({{"$and", TValue::Array(runs->front())}});
      return RunDocument(runs->front());
    }
    Docs::TArray alternatives;
    // "a = 1 AND b = 2 OR c = 3" becomes { $or: [ { a: 1, b: 2 }, { c: 3 } ] }.
    for (const Docs::TArray& run : *runs)
      alternatives.push_back(run.size() == 1 ? run.front() : RunDocument(run));
    return Doc({{"$or", TValue::Array(std::move(alternatives))}});
  }

  // A run of terms as one document: its members side by side when no key repeats, else $and.
  static TValue RunDocument(const Docs::TArray& terms)
  {
    TDocument merged;
    for (const TValue& term : terms) {
      const auto& [key, value] = term.DocValue().Fields.front();
      // A repeated key (a > 1 and a < 5) cannot stand twice in one document. A "$" key forces $and
      // as well, even for a single term: a lone $or group becomes { $and: [ { $or: [...] } ] },
      // which reads back as a bracket group, whereas a bare $or at the top reads back as the
      // list's own OR joins.
      if (merged.Find(key) || key.starts_with('$'))
        return Doc({{"$and", TValue::Array(terms)}});
      merged.Fields.emplace_back(key, value);
    }
    return TValue::Doc(std::move(merged));
  }
};

// ---- A query to filter rows ----------------------------------------------------------------

struct TReader {
  QString Error;

  // Returns false so that a caller can refuse and leave in one statement.
  bool Refuse(const QString& what)
  {
    Error = LocaliseText(u"The filter builder cannot show %1; the stage is kept as text."_s).arg(what);
    return false;
  }

  bool Scalar(const TValue& value, TFilterCondition& c, bool second = false)
  {
    const std::optional<std::pair<QString, int32_t>> text = ValueText(value);
    if (!text)
      return Refuse(LocaliseText(u"the value of %1"_s).arg(Quoted(c.FieldName)));
    (second ? c.Value2 : c.Value1) = text->first;
    c.ValueType = text->second;
    return true;
  }

  // A field's condition from its value: a plain value (equality) or an operator document.
  bool ConditionOf(const TValue& value, TFilterCondition& c)
  {
    // A document whose first key is no operator is a value to be equal to; it reaches Scalar
    // below, which refuses it because a row holds no documents.
    if (!value.IsDoc() || value.DocValue().Fields.empty() || !value.DocValue().Fields.front().first.starts_with('$')) {
      if (value.Type() == TBsonType::Null) {
        c.Criteria = FC::IsNull;
        return true;
      }
      if (value.Type() == TBsonType::Bool) {
        c.Criteria = value.Integer() ? FC::IsTrue : FC::IsFalse;
        return true;
      }
      c.Criteria = FC::Equal;
      return Scalar(value, c);
    }
    const TDocument& ops = value.DocValue();
    // Two operators are read as the bounds of a range or not at all. This also refuses a $regex
    // with $options, whose options a row could not keep.
    if (ops.Fields.size() == 2)
      return RangeOf(ops, c);
    const auto& [op, argument] = ops.Fields.front();
    if (ops.Fields.size() != 1)
      return Refuse(LocaliseText(u"the conditions of %1"_s).arg(Quoted(c.FieldName)));
    if (op == "$not") {
      if (!argument.IsDoc())
        return Refuse(LocaliseText(u"the $not of %1"_s).arg(Quoted(c.FieldName)));
      const TDocument& inner = argument.DocValue();
      // The closed range has a denying criterion of its own. Other ranges under $not go on to the
      // end of this branch: { $not: { $gte: 1, $lt: 5 } } becomes FromAndLess with Negate set.
      if (inner.Fields.size() == 2 && inner.Fields[0].first == "$gte" && inner.Fields[1].first == "$lte") {
        c.Criteria = FC::IsNotBetween;
        return Scalar(inner.Fields[0].second, c) && Scalar(inner.Fields[1].second, c, true);
      }
      if (inner.Fields.size() == 1 && (inner.Fields[0].first == "$regex" || inner.Fields[0].first == "$type")) {
        // The positive form is read first and then exchanged for the criterion that denies it: {
        // $not: { $regex: "abc" } } reads as Contains and ends as DoesNotContain.
        if (!ConditionOf(argument, c))
          return false;
        if (const int32_t denying = DenyingCriterion(c.Criteria); denying >= 0)
          c.Criteria = denying;
        else
          c.Negate = true;
        return true;
      }
      c.Negate = true;
      return ConditionOf(argument, c);
    }
    if (op == "$eq") {
      // Without this test ConditionOf could take a document under $eq for a set of operators.
      // Scalars go on as plain values, so { $eq: null } becomes IsNull.
      if (argument.IsDoc() || argument.IsArray())
        return Refuse(LocaliseText(u"the value of %1"_s).arg(Quoted(c.FieldName)));
      return ConditionOf(argument, c);
    }
    if (const int32_t compared = CompareCriterion(op); compared >= 0) {
      c.Criteria = compared;
      // ValueText has no text for null, so "not equal to null" must become IsNotNull before Scalar
      // would refuse it.
      if (compared == FC::NotEqual && argument.Type() == TBsonType::Null) {
        c.Criteria = FC::IsNotNull;
        return true;
      }
      return Scalar(argument, c);
    }
    if (op == "$in" || op == "$nin") {
      if (!argument.IsArray())
        return Refuse(LocaliseText(u"the list of %1"_s).arg(Quoted(c.FieldName)));
      const Docs::TArray& items = argument.ArrayValue();
      if (items.size() == 2 && items[0].Type() == TBsonType::Null && items[1].IsString() && items[1].Text().empty()) {
        c.Criteria = op == "$in" ? FC::IsEmpty : FC::IsNotEmpty;
        return true;
      }
      QStringList texts;
      int32_t type = GuessedUndefined;
      for (const TValue& item : items) {
        const std::optional<std::pair<QString, int32_t>> text = ValueText(item);
        // A row has one value type for its whole list, so items of different types are refused,
        // though integers and doubles both count as numbers. A comma inside an item is refused
        // because commas separate the items in Value1.
        if (!text || (type != GuessedUndefined && type != text->second) || text->first.contains(u','))
          return Refuse(LocaliseText(u"the list of %1"_s).arg(Quoted(c.FieldName)));
        type = text->second;
        // Single quotes protect an item that holds a double quote or has blanks at its ends: ["
        // a", "b"] is kept as ' a', b.
        texts << (text->first.contains(u'"') || text->first.trimmed() != text->first ? u'\'' + text->first + u'\''
                                                                                    : text->first);
      }
      c.Criteria = op == "$in" ? FC::InList : FC::NotInList;
      c.Value1 = texts.join(u", "_s);
      c.ValueType = type;
      return true;
    }
    if (op == "$regex" && argument.IsString())
      return PatternOf(TextOf(argument.Text()), c);
    if (op == "$type" && argument.IsString()) {
      c.Criteria = FC::IsOfType;
      c.Value1 = TextOf(argument.Text());
      return true;
    }
    return Refuse(LocaliseText(u"the operator %1"_s).arg(TextOf(op)));
  }

  bool PatternOf(const QString& regex, TFilterCondition& c)
  {
    const bool start = regex.startsWith(u'^');
    const bool end = regex.endsWith(u'$') && !regex.endsWith(u"\\$"_s);
    const QString body = regex.mid(start ? 1 : 0, regex.size() - (start ? 1 : 0) - (end ? 1 : 0));
    // With one anchor or none the literal is a pattern criterion: "abc" contains, "^abc" begins
    // with, "abc$" ends with. No pattern criterion has both anchors, so "^abc$" goes on and
    // becomes IsLike "abc".
    if (const std::optional<QString> literal = LiteralOfRegex(body); literal && !(start && end)) {
      c.Criteria = PatternCriterion(start, end);
      c.Value1 = *literal;
      c.ValueType = GuessedString;
      return true;
    }
    if (const std::optional<QString> like = LikeOfRegex(regex)) {
      c.Criteria = FC::IsLike;
      c.Value1 = *like;
      c.ValueType = GuessedString;
      return true;
    }
    return Refuse(LocaliseText(u"the regular expression of %1"_s).arg(Quoted(c.FieldName)));
  }

  bool RangeOf(const TDocument& ops, TFilterCondition& c)
  {
    // The bounds are matched in their order, lower operator first; { $lt: 5, $gt: 1 } finds no row
    // and is refused.
    if (const int32_t range = RangeCriterion(ops.Fields[0].first, ops.Fields[1].first); range >= 0) {
      c.Criteria = range;
      return Scalar(ops.Fields[0].second, c) && Scalar(ops.Fields[1].second, c, true);
    }
    return Refuse(LocaliseText(u"the conditions of %1"_s).arg(Quoted(c.FieldName)));
  }

  // One member of a query document: a field's condition, a bracket group ($and, $or) or a
  // negated term ($nor of one). The join of the condition before it is set by the caller.
  bool TermsOf(const std::string& key, const TValue& value, QList<TFilterCondition>& into, bool& negatedJoin)
  {
    // On success exactly one row is appended, whichever branch is taken; RunOf counts on that when
    // it sets the join or Negate by index.
    negatedJoin = false;
    if (key == "$and" || key == "$or") {
      TFilterCondition group;
      group.Criteria = FC::Group;
      if (!ExpressionOf(key, value, group.Children))
        return false;
      into.append(group);
      return true;
    }
    if (key == "$nor") {
      // Accepts the form NorOf writes for a term of one member. A $nor over several terms or
      // members has no single row to deny.
      if (!value.IsArray() || value.ArrayValue().size() != 1 || !value.ArrayValue().front().IsDoc() ||
          value.ArrayValue().front().DocValue().Fields.size() != 1)
        return Refuse(u"$nor"_s);
      const auto& [innerKey, innerValue] = value.ArrayValue().front().DocValue().Fields.front();
      bool unused = false;
      if (!TermsOf(innerKey, innerValue, into, unused))
        return false;
      // The denial is handed to the caller because it belongs in the Join of the row before, which
      // this method does not know.
      negatedJoin = true;
      return true;
    }
    if (key.starts_with('$'))
      return Refuse(LocaliseText(u"the operator %1"_s).arg(TextOf(key)));
    TFilterCondition c;
    c.FieldName = TextOf(key);
    if (!ConditionOf(value, c))
      return false;
    into.append(c);
    return true;
  }

  // The members of a document, joined by AND, appended with the join before the first.
  bool RunOf(const TValue& run, TFilterJoin before, QList<TFilterCondition>& into)
  {
    if (!run.IsDoc())
      return Refuse(LocaliseText(u"a condition that is no document"_s));
    std::vector<std::pair<std::string, TValue>> members = run.DocValue().Fields;
    // Undoes the $and that RunDocument writes when members cannot stand side by side: the terms
    // become members of the run again, and a repeated key is no problem in this vector.
    if (members.size() == 1 && members.front().first == "$and" && members.front().second.IsArray()) {
      std::vector<std::pair<std::string, TValue>> flat;
      for (const TValue& term : members.front().second.ArrayValue()) {
        if (!term.IsDoc() || term.DocValue().Fields.size() != 1)
          return Refuse(u"$and"_s);
        flat.push_back(term.DocValue().Fields.front());
      }
      members = std::move(flat);
    }
    TFilterJoin join = before;
    for (const auto& [key, value] : members) {
      // The index the next appended row will get; the row before it, at - 1, carries the join
      // between the two.
      const qsizetype at = into.size();
      bool negated = false;
      if (!TermsOf(key, value, into, negated))
        return false;
      // { a: 1, $nor: [ { b: 2 } ] } sets fjAndNot on the row of a. The first row of a list has no
      // row before it to hold the join, so its own Negate is flipped instead.
      if (at > 0)
        into[at - 1].Join = TFilterJoin(negated ? (join == fjOr ? fjOrNot : fjAndNot) : join);
      else if (negated)
        into[at].Negate = !into[at].Negate;
      // The join passed in attaches the first member; the members after it belong to the same run
      // and follow with AND.
      join = fjAnd;
    }
    return true;
  }

  // A $and or $or list.
  bool ExpressionOf(const std::string& key, const TValue& list, QList<TFilterCondition>& into)
  {
    if (!list.IsArray() || list.ArrayValue().empty())
      return Refuse(TextOf(key));
    // Each item of a $or opens with fjOr, so { $or: [ { a: 1, b: 2 }, { c: 3 } ] } reads as "a AND
    // b OR c". For the very first item there is no earlier row and the join goes unused.
    for (const TValue& item : list.ArrayValue())
      if (!RunOf(item, key == "$or" ? fjOr : fjAnd, into))
        return false;
    return true;
  }

  bool QueryOf(const TDocument& query, QList<TFilterCondition>& into)
  {
    // A $or that stands alone is the list's own OR joins. Beside other members it has to stay a
    // bracket group, since "a AND (b OR c)" is not "a AND b OR c".
    if (query.Fields.size() == 1 && query.Fields.front().first == "$or")
      return ExpressionOf("$or", query.Fields.front().second, into);
    return RunOf(TValue::Doc(query), fjAnd, into);
  }
};

// ---- Projections and sorts -------------------------------------------------------------------

bool WriteItems(TDeverirHandle list, const std::vector<TValueMap>& items)
{
  TObjectWriter writer(list);
  // Fails without a message; WriteStageBuilder then supplies a general one.
  if (!writer.Accessor())
    return false;
  // The new items replace the list, so the old ones are removed before the first is inserted.
  RemoveAllObjects(0, writer.Accessor(), FilterSortProp::Items, false);
  const int32_t itemType =
    ObjectTypeOf(list) == ObjectTypeNumber::Sorts ? ObjectTypeNumber::Sort : ObjectTypeNumber::Projection;
  for (const TValueMap& item : items)
    InsertNewObjectWith(writer.Accessor(), FilterSortProp::Items, itemType, -1, item);
  return true;
}

// Nullopt marks a projection value that is neither a number nor a boolean, such as an expression,
// which the builder's list cannot hold.
std::optional<bool> FlagOf(const TValue& value)
{
  if (value.Type() == TBsonType::Bool || value.IsNumber())
    return value.Truthy();
  return std::nullopt;
}

bool WriteProjection(const TDocument& projection, TDeverirHandle list, QString& error)
{
  std::optional<bool> include;
  bool withoutId = false;
  std::vector<TValueMap> items;
  for (const auto& [key, value] : projection.Fields) {
    const std::optional<bool> flag = FlagOf(value);
    if (!flag) {
      error = LocaliseText(u"The projection builder cannot show the expression of %1; the stage is kept as text."_s)
                .arg(Quoted(TextOf(key)));
      return false;
    }
    // MongoDB allows _id to be excluded beside included fields, so _id: 0 is kept as a separate
    // flag and does not count as mixing. _id: 1 is an ordinary included field.
    if (key == "_id" && !*flag) {
      withoutId = true;
      continue;
    }
    if (include && *include != *flag) {
      error = LocaliseText(u"A projection cannot both include and exclude fields (%1)."_s).arg(Quoted(TextOf(key)));
      return false;
    }
    include = *flag;
    items.push_back(TValueMap{{0, TextOf(key)}, {3, true}});
  }
  // Reached after each member has passed, so a refused projection changes nothing in the list.
  if (!WriteItems(list, items))
    return false;
  TObjectWriter writer(list);
  // With no field listed, as in { _id: 0 }, the projection counts as including.
  writer.Set(FilterSortProp::ProjectionType, int32_t(include.value_or(true) ? 0 : 1));
  writer.Set(FilterSortProp::ExcludeUnderScoreID, withoutId);
  return true;
}

std::optional<TDocument> ReadProjection(TDeverirHandle list)
{
  const std::optional<TProjectionItems> items = ReadProjectionItems(list);
  if (!items)
    return std::nullopt;
  const std::optional<TPropertyValue> withoutId = ReadObjectProperty(list, FilterSortProp::ExcludeUnderScoreID);
  TDocument projection;
  for (const QString& field : items->Fields)
    projection.Fields.emplace_back(field.toStdString(), TValue::Int32(items->Exclude ? 0 : 1));
  // The flag adds _id: 0 unless _id is among the listed fields, because the key may not appear
  // twice. The property is checked to hold a bool before it is read as one.
  if (withoutId && std::get_if<bool>(&*withoutId) && std::get<bool>(*withoutId) && !projection.Find("_id"))
    projection.Fields.emplace_back("_id", TValue::Int32(0));
  return projection;
}

bool WriteSorts(const TDocument& sorts, TDeverirHandle list, QString& error)
{
  std::vector<TValueMap> items;
  for (const auto& [key, value] : sorts.Fields) {
    // A value that is no number counts as 0 and is refused by the next test, so a { $meta: ... }
    // order does not become a plain direction.
    const long double direction = value.IsNumber() ? value.Number() : 0;
    if (direction != 1 && direction != -1) {
      error = LocaliseText(u"The sort builder cannot show the order of %1; the stage is kept as text."_s)
                .arg(Quoted(TextOf(key)));
      return false;
    }
    items.push_back(TValueMap{{0, TextOf(key)},
                              {1, int32_t(direction < 0 ? cstDescending : cstAscending)},
                              {2, false},
                              {3, true}});
  }
  return WriteItems(list, items);
}

std::optional<TDocument> ReadSorts(TDeverirHandle list, QString& error)
{
  const std::optional<QList<TSortItem>> items = ReadSortItems(list);
  if (!items)
    return std::nullopt;
  TDocument sorts;
  for (const TSortItem& item : *items) {
    // Skipped before the custom test, so a disabled custom sort does not make the whole stage
    // fail.
    if (!item.Enable || item.FieldName.isEmpty())
      continue;
    if (item.IsCustom) {
      error = LocaliseText(u"The custom sort of %1 cannot be written as a MongoDB sort."_s).arg(Quoted(item.FieldName));
      return std::nullopt;
    }
    sorts.Set(item.FieldName.toStdString(), TValue::Int32(item.SortType == cstDescending ? -1 : 1));
  }
  return sorts;
}

} // namespace

QString LikeRegex(const QString& pattern)
{
  QString regex = u"^"_s;
  // Each % and _ is a wildcard, and other characters are escaped one at a time: "a%b_" becomes
  // "^a.*b.$". LikeOfRegex reads this form back, so the two must change together.
  for (const QChar c : pattern)
    regex += c == u'%' ? u".*"_s : c == u'_' ? u"."_s : RegexLiteral(QString(c));
  return regex + u'$';
}

namespace {

bool WriteBuilderOfKind(const QString& op, const TDocument& argument, TDeverirHandle builder, QString& error)
{
  // The object's type decides, not the stage name; op is used in the message alone.
  switch (ObjectTypeOf(builder)) {
  case ObjectTypeNumber::Filters: {
    TReader reader;
    QList<TFilterCondition> conditions;
    if (!reader.QueryOf(argument, conditions)) {
      error = reader.Error;
      return false;
    }
    return WriteFilterConditions(builder, conditions);
  }
  case ObjectTypeNumber::Projections:
    return WriteProjection(argument, builder, error);
  case ObjectTypeNumber::Sorts:
    return WriteSorts(argument, builder, error);
  default:
    error = LocaliseText(u"The stage %1 has no builder."_s).arg(op);
    return false;
  }
}

} // namespace

bool WriteStageBuilder(const QString& op, const TDocument& argument, TDeverirHandle builder, QString& error)
{
  // A list that could not be written says so too: the builder shows the reason of every refusal.
  const bool written = WriteBuilderOfKind(op, argument, builder, error);
  if (!written && error.isEmpty())
    error = LocaliseText(u"The builder of %1 could not be written."_s).arg(op);
  return written;
}

std::optional<TDocument> ReadStageBuilder(const QString& op, TDeverirHandle builder, QString& error)
{
  switch (ObjectTypeOf(builder)) {
  case ObjectTypeNumber::Filters: {
    const std::optional<QList<TFilterCondition>> conditions = ReadFilterConditions(builder);
    // A list that cannot be read gives nullopt with error left as it was, unlike a condition that
    // cannot be written, which sets it.
    if (!conditions)
      return std::nullopt;
    TWriter writer;
    // The top level is no bracket group, so terms may stand side by side in the query, and a list
    // without enabled conditions gives an empty query.
    const std::optional<TValue> query = writer.ExpressionOf(*conditions, false);
    if (!query) {
      error = writer.Error;
      return std::nullopt;
    }
    return query->DocValue();
  }
  case ObjectTypeNumber::Projections:
    return ReadProjection(builder);
  case ObjectTypeNumber::Sorts:
    return ReadSorts(builder, error);
  default:
    error = LocaliseText(u"The stage %1 has no builder."_s).arg(op);
    return std::nullopt;
  }
}

namespace {

// The first text a field's condition compares the field with: a plain value, the operand of a
// comparison or of $not, an item of $in or $nin.
std::optional<std::string> ComparedText(const TValue& condition)
{
  if (condition.IsString())
    return condition.Text();
  if (!condition.IsDoc())
    return std::nullopt;
  // $regex and $type also take text operands, but that text is no value compared with the field.
  // CompareCriterion lets through the plain comparisons alone, $eq to $gte.
  for (const auto& [op, operand] : condition.DocValue().Fields) {
    if (op == "$not") {
      if (std::optional<std::string> text = ComparedText(operand))
        return text;
    } else if (op == "$in" || op == "$nin") {
      if (operand.IsArray())
        for (const TValue& item : operand.ArrayValue())
          if (item.IsString())
            return item.Text();
    } else if (CompareCriterion(op) >= 0 && operand.IsString()) {
      return operand.Text();
    }
  }
  return std::nullopt;
}

// The text as Extended JSON writes a date, where it reads as one; else as it stands.
QString DateExample(const QString& text)
{
  QString error;
  const TValue date = TypedValue(text, GuessedDate, error);
  // "2024-01-05" becomes "2024-01-05T00:00:00.000Z". A failed parse is no error here, so its
  // message is dropped and the text is shown unchanged.
  return date.Type() == TBsonType::DateTime ? ValueText(date)->first : text;
}

} // namespace

QString MatchTextOnDateNote(const TDocument& argument, const std::function<int32_t(const QString&)>& fieldType)
{
  // Searches in document order, going down into the terms of $and, $or and $nor, and returns the
  // note for the first field that fits.
  for (const auto& [key, value] : argument.Fields) {
    if (key == "$and" || key == "$or" || key == "$nor") {
      if (value.IsArray())
        for (const TValue& term : value.ArrayValue())
          if (term.IsDoc())
            if (QString note = MatchTextOnDateNote(term.DocValue(), fieldType); !note.isEmpty())
              return note;
      continue;
    }
    if (key.starts_with('$'))
      continue;
    const QString field = TextOf(key);
    // fieldType gets the key as it stands in the query, dotted paths included, and answers with a
    // filter value type; fields it does not report as dates are passed over.
    if (fieldType(field) != GuessedDate)
      continue;
    if (const std::optional<std::string> text = ComparedText(value))
      return LocaliseText(u"The field %1 holds dates, but %2 is a string: a string never matches a date, so this "
                          "condition matches no document. Choose the date in the builder, or write it as "
                          "{ $date: \"%3\" }."_s)
        .arg(Quoted(field), Quoted(TextOf(*text)), DateExample(TextOf(*text)));
  }
  return {};
}

} // namespace Engine
