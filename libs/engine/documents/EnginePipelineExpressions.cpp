/*
 * Turns aggregation expressions and query filters, given as BSON values, into trees of objects,
 * then runs those trees against one document at a time. CompileExpression and CompileQuery are the
 * entry points: they call themselves for nested parts, check most of the shape up front and return
 * a tree that owns its children. Eval walks an expression tree and gives a value, Matches walks a
 * condition tree and gives a yes or no, and $expr joins the two. An absent field travels as a
 * Missing value, distinct from null, and each operator decides what it makes of it. Errors in a
 * specification or in the data leave as a thrown TPipelineError, either while compiling or later,
 * when a document reaches the failing operator.
 */
#include "documents/EnginePipelineExpressions.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>

namespace Engine::Docs {

// Takes the message by value so that it can be moved into the exception; callers rely on this not
// returning.
void Throw(std::string message) { throw TPipelineError{std::move(message)}; }

// For operators and variables of the language that this evaluator does not implement, so the
// caller sees the operator's own name in the error.
void ThrowNotAvailable(std::string_view name) { Throw(std::string(name) + " is not available in this build"); }

namespace {

// ---- Numbers ----

enum class TNumberKind { Int32, Int64, Double, Decimal };

// The enumerators run from narrowest to widest, so std::max of two kinds is the kind of the
// result. A type not listed counts as Decimal, so callers check IsNumber first.
TNumberKind KindOf(const TValue& v) {
  switch (v.Type()) {
  case TBsonType::Int32: return TNumberKind::Int32;
  case TBsonType::Int64: return TNumberKind::Int64;
  case TBsonType::Double: return TNumberKind::Double;
  default: return TNumberKind::Decimal;
  }
}

// Picks the narrowest type allowed for an integer result. Two Int32 operands stay Int32 while the
// value fits: 2147483647 + 1 gives the Int64 2147483648. With an Int64 operand the result is not
// narrowed, so 5 - 3 there stays Int64.
TValue IntegerResult(__int128 r, bool bothInt32) {
  if (bothInt32 && r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())
    return TValue::Int32(int32_t(r));
  if (r >= std::numeric_limits<int64_t>::min() && r <= std::numeric_limits<int64_t>::max())
    return TValue::Int64(int64_t(r));
  // Past the Int64 range the result goes on as a Double, which may lose low digits but does not
  // wrap around.
  return TValue::Double(double(r));
}

// +, -, * of two numbers with the database's widening.
TValue Arith(char op, const TValue& a, const TValue& b) {
  // The wider operand sets the kind: Int32 with Double computes as Double, and a Decimal on either
  // side gives Decimal.
  const TNumberKind kind = std::max(KindOf(a), KindOf(b));
  if (kind <= TNumberKind::Int64) {
    // 128 bits hold the sum, difference or product of any two 64-bit integers (a product is at
    // most 2 to the power 126), so overflow is judged afterwards, in IntegerResult.
    const __int128 x = a.Integer(), y = b.Integer();
    return IntegerResult(op == '+' ? x + y : op == '-' ? x - y : x * y, kind == TNumberKind::Int32);
  }
  const long double x = a.Number(), y = b.Number();
  const long double r = op == '+' ? x + y : op == '-' ? x - y : x * y;
  return kind == TNumberKind::Decimal ? TValue::Decimal(r) : TValue::Double(double(r));
}

// Adds no quotation marks; it makes a std::string of the view so that the message can be joined
// with +.
std::string Quote(std::string_view name) { return std::string(name); }

// Null and missing are not numbers either, so operators that answer null for them test IsNullish
// before calling this.
void RequireNumber(std::string_view op, const TValue& v) {
  if (!v.IsNumber())
    Throw(Quote(op) + " only supports numeric types, not " + v.TypeName());
}

// ---- Expressions ----

class TLiteral final : public TExpression {
public:
  // Holds the value as given and ignores the document; also used with a Missing value for
  // $$REMOVE.
  explicit TLiteral(TValue v) : FValue(std::move(v)) {}
  TValue Eval(const TValue&) const override { return FValue; }

private:
  TValue FValue;
};

class TFieldPath final : public TExpression {
public:
  explicit TFieldPath(std::vector<std::string> path) : FPath(std::move(path)) {}
  TValue Eval(const TValue& root) const override { return PathValue(root, FPath); }

private:
  std::vector<std::string> FPath; // empty: the root itself
};

// Builds a new document, its fields in the order they were added.
class TObjectExpression final : public TExpression {
public:
  void Add(std::string key, TExpressionPtr e) { FFields.emplace_back(std::move(key), std::move(e)); }
  TValue Eval(const TValue& root) const override {
    TDocument doc;
    for (const auto& [key, e] : FFields) {
      TValue v = e->Eval(root);
      // A field whose expression gives Missing is left out instead of becoming null: {x: "$a"}
      // over a document without a gives {}. $$REMOVE works through this rule.
      if (!v.IsMissing())
        doc.Fields.emplace_back(key, std::move(v));
    }
    return TValue::Doc(std::move(doc));
  }

private:
  std::vector<std::pair<std::string, TExpressionPtr>> FFields;
};

// Unlike a document, an array keeps a place for each item: ["$a", "$b"] with a = 1 and no b gives
// [1, null], so later items do not shift.
class TArrayExpression final : public TExpression {
public:
  explicit TArrayExpression(std::vector<TExpressionPtr> items) : FItems(std::move(items)) {}
  TValue Eval(const TValue& root) const override {
    TArray out;
    for (const auto& e : FItems) {
      TValue v = e->Eval(root);
      out.push_back(v.IsMissing() ? TValue::Null() : std::move(v));
    }
    return TValue::Array(std::move(out));
  }

private:
  std::vector<TExpressionPtr> FItems;
};

using TArgs = std::vector<TExpressionPtr>;
using TFunction = std::function<TValue(const std::vector<TValue>&)>;

// An operator that evaluates all its arguments, then computes.
class TCall final : public TExpression {
public:
  // The function is held by pointer and not owned. It points into the static table of Functions(),
  // whose entries stay in place once built.
  TCall(TArgs args, const TFunction* f) : FArgs(std::move(args)), FFunction(f) {}
  TValue Eval(const TValue& root) const override {
    std::vector<TValue> values;
    values.reserve(FArgs.size());
    // Arguments are evaluated in order and in full before the function runs, so an error in any of
    // them ends the call. Operators that must skip an argument are built as TLazy instead.
    for (const auto& e : FArgs)
      values.push_back(e->Eval(root));
    return (*FFunction)(values);
  }

private:
  TArgs FArgs;
  const TFunction* FFunction;
};

// $cond, $ifNull, $and and $or read their arguments only as far as they need.
class TLazy final : public TExpression {
public:
  using TBody = std::function<TValue(const TArgs&, const TValue&)>;
  // The body receives the compiled arguments, not their values, and decides which to evaluate. An
  // argument may be null if the body expects it, as the last one of $switch.
  TLazy(TArgs args, TBody body) : FArgs(std::move(args)), FBody(std::move(body)) {}
  TValue Eval(const TValue& root) const override { return FBody(FArgs, root); }

private:
  TArgs FArgs;
  TBody FBody;
};

// The functions of the table call this on evaluation, so there a wrong count shows only once a
// document arrives; $cond calls it while compiling.
void CheckArity(std::string_view op, size_t got, size_t want) {
  if (got != want)
    Throw("Expression " + std::string(op) + " takes exactly " + std::to_string(want) + " arguments. " +
          std::to_string(got) + " were passed in.");
}

// $add: numbers and at most one date, in any order. The total starts as Int32 0, so Int32 inputs
// give an Int32 and no arguments give 0. A null or missing argument ends it with null at once,
// before the types of later arguments are looked at.
TValue Sum(const std::vector<TValue>& a) {
  TValue total = TValue::Int32(0);
  bool date = false;
  for (const auto& v : a) {
    if (v.IsNullish())
      return TValue::Null();
    if (v.Type() == TBsonType::DateTime) {
      if (date)
        Throw("only one date allowed in an $add expression");
      date = true;
      // The date joins the total as its milliseconds: a date at 1000 plus 500 adds up to 1500, and
      // the flag turns that back into a date at the end.
      total = Arith('+', total, TValue::Int64(v.Integer()));
      continue;
    }
    if (!v.IsNumber())
      Throw(std::string("$add only supports numeric or date types, not ") + v.TypeName());
    total = Arith('+', total, v);
  }
  // A date has whole milliseconds, so a fractional total is rounded: 1000 + 0.6 becomes 1001.
  return date ? TValue::DateTime(int64_t(std::llround(double(total.Number())))) : total;
}

// $subtract by type: date minus date gives the milliseconds between them as Int64, date minus
// number gives an earlier date, number minus number goes to Arith. A number minus a date is an
// error. The exported Difference uses this too.
TValue Subtract(const std::vector<TValue>& a) {
  CheckArity("$subtract", a.size(), 2);
  const TValue &x = a[0], &y = a[1];
  if (x.IsNullish() || y.IsNullish())
    return TValue::Null();
  if (x.Type() == TBsonType::DateTime && y.Type() == TBsonType::DateTime)
    return TValue::Int64(x.Integer() - y.Integer());
  if (x.Type() == TBsonType::DateTime && y.IsNumber())
    return TValue::DateTime(x.Integer() - int64_t(std::llround(double(y.Number()))));
  if (!x.IsNumber() || !y.IsNumber())
    Throw(std::string("can't $subtract ") + y.TypeName() + " from " + x.TypeName());
  return Arith('-', x, y);
}

// Starts from Int32 1, the neutral factor, so no arguments give 1 and Int32 factors stay Int32
// until the product outgrows it.
TValue Multiply(const std::vector<TValue>& a) {
  TValue product = TValue::Int32(1);
  for (const auto& v : a) {
    if (v.IsNullish())
      return TValue::Null();
    RequireNumber("$multiply", v);
    product = Arith('*', product, v);
  }
  return product;
}

// The quotient is not an integer type even for integer operands: 6 / 3 gives the Double 2, and 7 /
// 2 gives 3.5. A Decimal on either side makes it Decimal.
TValue Divide(const std::vector<TValue>& a) {
  CheckArity("$divide", a.size(), 2);
  if (a[0].IsNullish() || a[1].IsNullish())
    return TValue::Null();
  if (!a[0].IsNumber() || !a[1].IsNumber())
    Throw(std::string("$divide only supports numeric types, not ") + a[0].TypeName() + " and " + a[1].TypeName());
  // Tested before dividing, so that zero of any numeric type ends in an error and not in an
  // infinity or NaN.
  if (a[1].Number() == 0)
    Throw("can't $divide by zero");
  const long double r = a[0].Number() / a[1].Number();
  return KindOf(a[0]) == TNumberKind::Decimal || KindOf(a[1]) == TNumberKind::Decimal ? TValue::Decimal(r)
                                                                                        : TValue::Double(double(r));
}

TValue Mod(const std::vector<TValue>& a) {
  CheckArity("$mod", a.size(), 2);
  if (a[0].IsNullish() || a[1].IsNullish())
    return TValue::Null();
  if (!a[0].IsNumber() || !a[1].IsNumber())
    Throw(std::string("$mod only supports numeric types, not ") + a[0].TypeName() + " and " + a[1].TypeName());
  if (a[1].Number() == 0)
    Throw("can't $mod by zero");
  const TNumberKind kind = std::max(KindOf(a[0]), KindOf(a[1]));
  // Integers use the integer remainder, which keeps them exact and in their type; fmod serves once
  // a Double or Decimal is involved.
  if (kind <= TNumberKind::Int64)
    return IntegerResult(a[0].Integer() % a[1].Integer(), kind == TNumberKind::Int32);
  const long double r = std::fmod(a[0].Number(), a[1].Number());
  return kind == TNumberKind::Decimal ? TValue::Decimal(r) : TValue::Double(double(r));
}

// $abs, $ceil, $floor: one number in, the same type out.
TFunction UnaryNumber(std::string op, long double (*f)(long double)) {
  return [op, f](const std::vector<TValue>& a) {
    CheckArity(op, a.size(), 1);
    if (a[0].IsNullish())
      return TValue::Null();
    RequireNumber(op, a[0]);
    switch (KindOf(a[0])) {
    case TNumberKind::Int32:
    case TNumberKind::Int64:
      // Going through IntegerResult covers the one Int32 whose absolute value does not fit: $abs
      // of -2147483648 gives the Int64 2147483648.
      return IntegerResult(__int128(f((long double)a[0].Integer())), KindOf(a[0]) == TNumberKind::Int32);
    case TNumberKind::Double:
      return TValue::Double(double(f(a[0].Number())));
    case TNumberKind::Decimal:
      return TValue::Decimal(f(a[0].Number()));
    }
    return TValue::Null();
  };
}

// Turns the sign that Compare gives into a Boolean through holds. Null and missing operands are
// compared like other values, so unlike in arithmetic a null does not make the result null.
TFunction Comparison(std::string op, std::function<bool(int)> holds) {
  return [op, holds](const std::vector<TValue>& a) {
    CheckArity(op, a.size(), 2);
    return TValue::Bool(holds(Compare(a[0], a[1])));
  };
}

TValue Cmp(const std::vector<TValue>& a) {
  CheckArity("$cmp", a.size(), 2);
  return TValue::Int32(Compare(a[0], a[1]));
}

TValue Not(const std::vector<TValue>& a) {
  CheckArity("$not", a.size(), 1);
  return TValue::Bool(!a[0].Truthy());
}

// One null or missing argument makes the whole result null, and numbers are refused, not
// converted. No arguments give an empty string.
TValue Concat(const std::vector<TValue>& a) {
  std::string out;
  for (const auto& v : a) {
    if (v.IsNullish())
      return TValue::Null();
    if (!v.IsString())
      Throw(std::string("$concat only supports strings, not ") + v.TypeName());
    out += v.Text();
  }
  return TValue::String(std::move(out));
}

// The lenient reading shared by the text operators: null and missing read as empty text, numbers
// and dates as their display text, and other types throw.
std::string StringOf(std::string_view op, const TValue& v) {
  if (v.IsNullish())
    return {};
  if (v.IsString())
    return v.Text();
  if (v.IsNumber() || v.Type() == TBsonType::DateTime)
    return DisplayText(v);
  Throw(std::string(op) + " requires a string, not " + v.TypeName());
}

// Null or missing input gives an empty string, not null, because StringOf reads it so. QString is
// used because it maps the case of letters beyond ASCII.
TFunction CaseChange(std::string op, bool upper) {
  return [op, upper](const std::vector<TValue>& a) {
    CheckArity(op, a.size(), 1);
    const QString text = QString::fromStdString(StringOf(op, a[0]));
    return TValue::String((upper ? text.toUpper() : text.toLower()).toStdString());
  };
}

// Positions count code points, not bytes, hence the trip through UTF-32: of "héllo", start 1 and
// length 3 give "éll", although é takes two bytes in UTF-8.
TValue SubstrCP(const std::vector<TValue>& a) {
  CheckArity("$substrCP", a.size(), 3);
  if (!a[1].IsNumber() || !a[2].IsNumber())
    Throw("$substrCP: the starting index and the length must be numbers");
  const std::u32string text = QString::fromStdString(StringOf("$substrCP", a[0])).toStdU32String();
  const long double start = a[1].Number(), length = a[2].Number();
  if (start < 0 || length < 0)
    Throw("$substrCP: the starting index and the length must not be negative");
  // substr throws for a position past the end, so the start is held to the text's size: start 9 in
  // "abc" becomes 3 and gives empty text.
  const size_t from = std::min<size_t>(size_t(start), text.size());
  // The length is cut to the text's size while still a floating number, so that a huge length is
  // not converted to size_t.
  const std::u32string part = text.substr(from, size_t(std::min<long double>(length, text.size())));
  return TValue::String(QString::fromStdU32String(part).toStdString());
}

// Stricter than the other text operators: null, missing and numbers are errors here, as StringOf
// is not used. Like $substrCP it counts code points.
TValue StrLenCP(const std::vector<TValue>& a) {
  CheckArity("$strLenCP", a.size(), 1);
  if (!a[0].IsString())
    Throw(std::string("$strLenCP requires a string argument, found: ") + a[0].TypeName());
  return TValue::Int32(int32_t(QString::fromStdString(a[0].Text()).toStdU32String().size()));
}

// Null and missing are errors too, so a field that may be absent needs an $ifNull around it.
TValue Size(const std::vector<TValue>& a) {
  CheckArity("$size", a.size(), 1);
  if (!a[0].IsArray())
    Throw(std::string("The argument to $size must be an array. Type of argument was: ") + a[0].TypeName());
  return TValue::Int32(int32_t(a[0].ArrayValue().size()));
}

// A negative index counts from the end: with three items, -1 becomes 3 - 1 = 2, the last one.
TValue ArrayElemAt(const std::vector<TValue>& a) {
  CheckArity("$arrayElemAt", a.size(), 2);
  if (a[0].IsNullish() || a[1].IsNullish())
    return TValue::Null();
  if (!a[0].IsArray())
    Throw(std::string("$arrayElemAt's first argument must be an array, but is ") + a[0].TypeName());
  if (!a[1].IsNumber() || a[1].Number() != std::trunc(a[1].Number()))
    Throw("$arrayElemAt's second argument must be a whole number");
  const auto& items = a[0].ArrayValue();
  const long long i = (long long)a[1].Number();
  const long long at = i < 0 ? (long long)items.size() + i : i;
  // An index out of range gives Missing, not null, so a field built from it is left out of the
  // document: with three items, -4 becomes -1 and falls outside.
  return at >= 0 && at < (long long)items.size() ? items[size_t(at)] : TValue();
}

// The value is compared whole with each element. The $in of a query filter works differently:
// there a field holding an array also matches by its own elements.
TValue In(const std::vector<TValue>& a) {
  CheckArity("$in", a.size(), 2);
  if (!a[1].IsArray())
    Throw(std::string("$in requires an array as a second argument, found: ") + a[1].TypeName());
  for (const auto& item : a[1].ArrayValue())
    if (Equal(item, a[0]))
      return TValue::Bool(true);
  return TValue::Bool(false);
}

TValue IsArray(const std::vector<TValue>& a) {
  CheckArity("$isArray", a.size(), 1);
  return TValue::Bool(a[0].IsArray());
}

TValue Type(const std::vector<TValue>& a) {
  CheckArity("$type", a.size(), 1);
  return TValue::String(a[0].TypeName());
}

// Null must be caught here, since StringOf would turn it into an empty string, and Booleans are
// spelled out here because StringOf takes only strings, numbers and dates.
TValue ToString(const std::vector<TValue>& a) {
  CheckArity("$toString", a.size(), 1);
  if (a[0].IsNullish())
    return TValue::Null();
  return TValue::String(a[0].Type() == TBsonType::Bool ? (a[0].Integer() ? "true" : "false") : StringOf("$toString", a[0]));
}

// $year, $month, ...: one part of a date, in UTC.
TFunction DatePart(std::string op, int (*part)(const QDateTime&)) {
  return [op, part](const std::vector<TValue>& a) {
    CheckArity(op, a.size(), 1);
    if (a[0].IsNullish())
      return TValue::Null();
    if (a[0].Type() != TBsonType::DateTime)
      Throw(std::string("can't convert from BSON type ") + a[0].TypeName() + " to Date");
    return TValue::Int32(part(QDateTime::fromMSecsSinceEpoch(a[0].Integer(), Qt::UTC)));
  };
}

// A number, Boolean or text of a whole number as an int; a fraction is cut towards zero.
TValue ToInt(const std::vector<TValue>& a) {
  CheckArity("$toInt", a.size(), 1);
  const TValue& v = a[0];
  if (v.IsNullish())
    return TValue::Null();
  long double number = 0;
  if (v.IsNumber() || v.Type() == TBsonType::Bool) {
    number = v.IsNumber() ? v.Number() : v.Integer();
  } else if (v.IsString()) {
    bool ok = false;
    // Text must be a whole number in full: "12" converts, while "1.5" and "12a" are errors, though
    // the number 1.5 would be cut to 1.
    number = QString::fromStdString(v.Text()).toInt(&ok);
    if (!ok)
      Throw("Failed to parse number '" + v.Text() + "' in $convert with no onError value");
  } else {
    Throw(std::string("Unsupported conversion from ") + v.TypeName() + " to int in $convert with no onError value");
  }
  // Cut before the range check, so 2147483647.9 still converts, to 2147483647, and -2.7 becomes
  // -2.
  number = std::trunc(number);
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // as well.
  if (!(number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()))
    Throw("Conversion would overflow target type in $convert with no onError value");
  return TValue::Int32(int32_t(number));
}

// $sum, $avg, $min, $max as expressions: over one array argument's elements or over the
// arguments; values of other types are left out as the accumulators leave them.
std::vector<TValue> Operands(const std::vector<TValue>& a) {
  return a.size() == 1 && a[0].IsArray() ? a[0].ArrayValue() : a;
}

// Unlike $add, what is not a number is skipped and does not make the result null: 1, null, 2 gives
// 3. With no numbers the result is the Int32 0.
TValue SumOf(const std::vector<TValue>& a) {
  TValue total = TValue::Int32(0);
  for (const auto& v : Operands(a))
    if (v.IsNumber())
      total = Arith('+', total, v);
  return total;
}

// Divides by the count of numbers found, not of arguments: 1, null, 2 gives 1.5. Integers average
// to a Double, and one Decimal among the values makes the result Decimal.
TValue AvgOf(const std::vector<TValue>& a) {
  long double total = 0;
  int64_t count = 0;
  bool decimal = false;
  for (const auto& v : Operands(a))
    if (v.IsNumber()) {
      total += v.Number();
      ++count;
      decimal = decimal || v.Type() == TBsonType::Decimal128;
    }
  // Without this an input with no numbers would divide zero by zero; the answer is null instead.
  if (count == 0)
    return TValue::Null();
  return decimal ? TValue::Decimal(total / count) : TValue::Double(double(total / count));
}

// One body for $min and $max. Null stands for "nothing found yet", which works because null and
// missing values are skipped, and so an input of only those gives null. Values of mixed types are
// ranked by Compare, and the first of equal values stays.
TFunction Extreme(bool least) {
  return [least](const std::vector<TValue>& a) {
    TValue best = TValue::Null();
    for (const auto& v : Operands(a))
      if (!v.IsNullish() && (best.IsNullish() || (least ? Compare(v, best) < 0 : Compare(v, best) > 0)))
        best = v;
    return best;
  };
}

// Name to function for the operators that need all their arguments evaluated. The operators that
// CompileOperator handles itself are not in here, so adding one of that sort means adding a branch
// there.
const std::map<std::string, TFunction, std::less<>>& Functions() {
  // Built on the first call and unchanged after it, which TCall depends on for its pointers. For
  // $dayOfWeek, Qt counts Monday as 1 to Sunday as 7, and % 7 + 1 moves that to Sunday 1, Monday
  // 2, Saturday 7.
  static const std::map<std::string, TFunction, std::less<>> functions = {
    {"$add", Sum},
    {"$subtract", Subtract},
    {"$multiply", Multiply},
    {"$divide", Divide},
    {"$mod", Mod},
    {"$sum", SumOf},
    {"$avg", AvgOf},
    {"$min", Extreme(true)},
    {"$max", Extreme(false)},
    {"$abs", UnaryNumber("$abs", [](long double x) { return std::fabs(x); })},
    {"$ceil", UnaryNumber("$ceil", [](long double x) { return std::ceil(x); })},
    {"$floor", UnaryNumber("$floor", [](long double x) { return std::floor(x); })},
    {"$eq", Comparison("$eq", [](int c) { return c == 0; })},
    {"$ne", Comparison("$ne", [](int c) { return c != 0; })},
    {"$gt", Comparison("$gt", [](int c) { return c > 0; })},
    {"$gte", Comparison("$gte", [](int c) { return c >= 0; })},
    {"$lt", Comparison("$lt", [](int c) { return c < 0; })},
    {"$lte", Comparison("$lte", [](int c) { return c <= 0; })},
    {"$cmp", Cmp},
    {"$not", Not},
    {"$concat", Concat},
    {"$toUpper", CaseChange("$toUpper", true)},
    {"$toLower", CaseChange("$toLower", false)},
    {"$substrCP", SubstrCP},
    {"$strLenCP", StrLenCP},
    {"$size", Size},
    {"$arrayElemAt", ArrayElemAt},
    {"$in", In},
    {"$isArray", IsArray},
    {"$type", Type},
    {"$toString", ToString},
    {"$year", DatePart("$year", [](const QDateTime& d) { return d.date().year(); })},
    {"$month", DatePart("$month", [](const QDateTime& d) { return d.date().month(); })},
    {"$dayOfMonth", DatePart("$dayOfMonth", [](const QDateTime& d) { return d.date().day(); })},
    {"$dayOfWeek", DatePart("$dayOfWeek", [](const QDateTime& d) { return d.date().dayOfWeek() % 7 + 1; })},
    {"$hour", DatePart("$hour", [](const QDateTime& d) { return d.time().hour(); })},
    {"$minute", DatePart("$minute", [](const QDateTime& d) { return d.time().minute(); })},
    {"$second", DatePart("$second", [](const QDateTime& d) { return d.time().second(); })},
    {"$dayOfYear", DatePart("$dayOfYear", [](const QDateTime& d) { return d.date().dayOfYear(); })},
    {"$toInt", ToInt},
  };
  return functions;
}

// An array is the list of arguments and anything else is a single one, so {$abs: "$x"} and {$abs:
// ["$x"]} compile alike. To pass a literal array as one argument it needs a second pair of
// brackets: {$size: [[1, 2]]}.
TArgs CompileArgs(const TValue& spec) {
  TArgs args;
  if (spec.IsArray())
    for (const auto& item : spec.ArrayValue())
      args.push_back(CompileExpression(item));
  else
    args.push_back(CompileExpression(spec));
  return args;
}

// Accepts both the document form and the three-item array. The document's members are fetched in
// the order if, then, else, so both forms end in the same argument positions.
TExpressionPtr CompileCond(const TValue& spec) {
  TArgs args;
  if (spec.IsDoc()) {
    const TDocument& d = spec.DocValue();
    for (const char* key : {"if", "then", "else"}) {
      const TValue* v = d.Find(key);
      if (!v)
        Throw(std::string("Missing '") + key + "' parameter to $cond");
      args.push_back(CompileExpression(*v));
    }
    // The three names have been found by now, so any other count means an extra member.
    if (d.Fields.size() != 3)
      Throw("$cond takes 'if', 'then' and 'else' only");
  } else {
    args = CompileArgs(spec);
    CheckArity("$cond", args.size(), 3);
  }
  // Only the chosen branch is evaluated, so {$cond: [{$eq: ["$b", 0]}, 0, {$divide: ["$a",
  // "$b"]}]} does not fail when b is 0.
  return std::make_unique<TLazy>(std::move(args), [](const TArgs& a, const TValue& root) {
    return a[0]->Eval(root).Truthy() ? a[1]->Eval(root) : a[2]->Eval(root);
  });
}

// The members of an operator's document argument, each required one there and no other.
const TDocument& NamedArguments(std::string_view op, const TValue& spec, std::initializer_list<const char*> required,
                                std::initializer_list<const char*> optional) {
  if (!spec.IsDoc())
    Throw(std::string(op) + " requires an object as an argument, found: " + spec.TypeName());
  const TDocument& d = spec.DocValue();
  for (const char* key : required)
    if (!d.Find(key))
      Throw(std::string(op) + " requires '" + key + "' to be specified");
  for (const auto& [key, value] : d.Fields)
    if (std::none_of(required.begin(), required.end(), [&](const char* k) { return key == k; }) &&
        std::none_of(optional.begin(), optional.end(), [&](const char* k) { return key == k; }))
      Throw(std::string(op) + " found an unknown argument: " + key);
  return d;
}

// {$switch: {branches: [{case, then}, ...], default}}: the then of the first case that holds.
TExpressionPtr CompileSwitch(const TValue& spec) {
  const TDocument& d = NamedArguments("$switch", spec, {"branches"}, {"default"});
  const TValue& branches = *d.Find("branches");
  if (!branches.IsArray())
    Throw(std::string("$switch expected an array for 'branches', found: ") + branches.TypeName());
  // Laid out flat as case, then, case, then, and last the default, so the size is odd and two
  // branches make five entries.
  TArgs args;
  for (const TValue& branch : branches.ArrayValue()) {
    const TDocument& b = NamedArguments("$switch's branch", branch, {"case", "then"}, {});
    args.push_back(CompileExpression(*b.Find("case")));
    args.push_back(CompileExpression(*b.Find("then")));
  }
  const TValue* otherwise = d.Find("default");
  // A missing default still takes its place, as a null pointer, because the loop below relies on
  // the last entry not being a case.
  args.push_back(otherwise ? CompileExpression(*otherwise) : nullptr);
  return std::make_unique<TLazy>(std::move(args), [](const TArgs& a, const TValue& root) {
    // With five entries i takes 0 and 2 and stops before the default at 4. Cases after the first
    // that holds are not evaluated, and an empty list of branches goes straight to the default.
    for (size_t i = 0; i + 1 < a.size(); i += 2)
      if (a[i]->Eval(root).Truthy())
        return a[i + 1]->Eval(root);
    // A missing default is an error only for a document that no case fits, so it shows up while
    // running, not while compiling.
    if (!a.back())
      Throw("$switch could not find a matching branch for an input, and no default was specified.");
    return a.back()->Eval(root);
  });
}

// A date's text in the format's terms (UTC): %Y year, %m month, %d day, %H hour, %M minute,
// %S second, %L millisecond, %j day of the year, %w day of the week (1 for Sunday), %u ISO day
// of the week (1 for Monday), %% a percent sign.
std::string FormatDate(const std::string& format, int64_t msecs) {
  const QDateTime d = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
  // Fills with zeros on the left and does not shorten: 7 at width 2 gives "07", and a value longer
  // than the width is kept whole.
  const auto padded = [](int value, int width) { return QString::number(value).rightJustified(width, u'0').toStdString(); };
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    // Copying byte by byte keeps UTF-8 text intact, since a percent sign cannot occur inside a
    // multi-byte character.
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    // Steps onto the letter after the percent sign; a format ending in a lone one has no letter to
    // read and is refused.
    if (++i == format.size())
      Throw("$dateToString: the format ends in an unmatched '%'");
    switch (format[i]) {
    case 'Y': out += padded(d.date().year(), 4); break;
    case 'm': out += padded(d.date().month(), 2); break;
    case 'd': out += padded(d.date().day(), 2); break;
    case 'H': out += padded(d.time().hour(), 2); break;
    case 'M': out += padded(d.time().minute(), 2); break;
    case 'S': out += padded(d.time().second(), 2); break;
    case 'L': out += padded(d.time().msec(), 3); break;
    case 'j': out += padded(d.date().dayOfYear(), 3); break;
    // Qt's Sunday is 7, and 7 % 7 + 1 = 1; its Monday is 1, which becomes 2.
    case 'w': out += std::to_string(d.date().dayOfWeek() % 7 + 1); break;
    case 'u': out += std::to_string(d.date().dayOfWeek()); break;
    case '%': out += '%'; break;
    default: Throw(std::string("$dateToString: invalid format character '%") + format[i] + "'");
    }
  }
  return out;
}

// {$dateToString: {date, format, onNull}}: null (or onNull) for a null or missing date.
TExpressionPtr CompileDateToString(const TValue& spec) {
  const TDocument& d = NamedArguments("$dateToString", spec, {"date"}, {"format", "onNull"});
  // The format is taken as fixed text when compiling and not evaluated as an expression, though
  // its letters are checked only when a date is formatted.
  const TValue* format = d.Find("format");
  if (format && !format->IsString())
    Throw(std::string("$dateToString requires that 'format' be a string, found: ") + format->TypeName());
  TArgs args;
  args.push_back(CompileExpression(*d.Find("date")));
  const TValue* onNull = d.Find("onNull");
  // Without onNull a null is compiled in its place, so the second argument exists for the body
  // below.
  args.push_back(CompileExpression(onNull ? *onNull : TValue::Null()));
  // The default gives ISO 8601 text in UTC: 0 milliseconds becomes 1970-01-01T00:00:00.000Z.
  const std::string text = format ? format->Text() : "%Y-%m-%dT%H:%M:%S.%LZ";
  return std::make_unique<TLazy>(std::move(args), [text](const TArgs& a, const TValue& root) {
    const TValue date = a[0]->Eval(root);
    // Missing dates count as null here, and onNull is evaluated only in this case.
    if (date.IsNullish())
      return a[1]->Eval(root);
    if (date.Type() != TBsonType::DateTime)
      Throw(std::string("can't convert from BSON type ") + date.TypeName() + " to Date");
    return TValue::String(FormatDate(text, date.Integer()));
  });
}

// {$sortArray: {input, sortBy}}: the array's elements by value (sortBy 1 or -1) or by fields of
// its documents ({field: 1, ...}); equal elements keep their order.
TExpressionPtr CompileSortArray(const TValue& spec) {
  const TDocument& d = NamedArguments("$sortArray", spec, {"input", "sortBy"}, {});
  const TValue& sortBy = *d.Find("sortBy");
  // Each key is a path and a direction, most significant first. An empty path stands for the
  // element itself, which is how sortBy: 1 and sortBy: {a: 1} share one comparison.
  std::vector<std::pair<std::vector<std::string>, int>> keys;
  if (sortBy.IsNumber() && std::fabs(double(sortBy.Number())) == 1)
    keys.emplace_back(std::vector<std::string>{}, int(sortBy.Number()));
  else if (sortBy.IsDoc() && !sortBy.DocValue().Fields.empty())
    for (const auto& [field, direction] : sortBy.DocValue().Fields) {
      if (!direction.IsNumber() || std::fabs(double(direction.Number())) != 1)
        Throw("$sortArray: a sort direction must be 1 or -1");
      keys.emplace_back(SplitPath(field), int(direction.Number()));
    }
  else
    Throw("$sortArray: 'sortBy' must be 1, -1 or a document of fields with 1 or -1");
  TArgs args;
  args.push_back(CompileExpression(*d.Find("input")));
  return std::make_unique<TLazy>(std::move(args), [keys](const TArgs& a, const TValue& root) {
    const TValue input = a[0]->Eval(root);
    if (input.IsNullish())
      return TValue::Null();
    if (!input.IsArray())
      Throw(std::string("The 'input' argument to $sortArray must be an array, but was of type: ") + input.TypeName());
    // A copy, because sorting rearranges the items and the evaluated input is read only.
    TArray items = input.ArrayValue();
    std::stable_sort(items.begin(), items.end(), [&keys](const TValue& x, const TValue& y) {
      for (const auto& [path, direction] : keys) {
        const int order = path.empty() ? Compare(x, y) : Compare(PathValue(x, path), PathValue(y, path));
        // The first key that differs decides. A direction of -1 flips the sign: x above y gives
        // order 1, 1 * -1 is below 0, so x comes first.
        if (order != 0)
          return order * direction < 0;
      }
      // Elements equal in all keys must not count as less than each other; the stable sort then
      // keeps them in input order.
      return false;
    });
    return TValue::Array(std::move(items));
  });
}

// The operators tested before CompileArgs need their argument in raw form: $literal must keep "$x"
// as text, and the others read named members. The rest take an ordinary argument list.
TExpressionPtr CompileOperator(const std::string& op, const TValue& spec) {
  if (op == "$switch")
    return CompileSwitch(spec);
  if (op == "$dateToString")
    return CompileDateToString(spec);
  if (op == "$sortArray")
    return CompileSortArray(spec);
  if (op == "$literal")
    return std::make_unique<TLiteral>(spec);
  if (op == "$cond")
    return CompileCond(spec);
  TArgs args = CompileArgs(spec);
  // Gives the first argument that is neither null nor missing. The last one is the fallback and is
  // returned as it is, even when it is null itself.
  if (op == "$ifNull") {
    if (args.size() < 2)
      Throw("$ifNull needs at least two arguments, had: " + std::to_string(args.size()));
    return std::make_unique<TLazy>(std::move(args), [](const TArgs& a, const TValue& root) {
      for (size_t i = 0; i + 1 < a.size(); ++i)
        if (TValue v = a[i]->Eval(root); !v.IsNullish())
          return v;
      return a.back()->Eval(root);
    });
  }
  if (op == "$and" || op == "$or") {
    // One loop serves both: it stops at the first value that settles the answer, a false one for
    // $and, a true one for $or. With no arguments $and gives true and $or gives false.
    const bool all = op == "$and";
    return std::make_unique<TLazy>(std::move(args), [all](const TArgs& a, const TValue& root) {
      for (const auto& e : a)
        if (e->Eval(root).Truthy() != all)
          return TValue::Bool(!all);
      return TValue::Bool(all);
    });
  }
  // An unknown name is reported here, after its arguments have compiled, so an error inside the
  // arguments is the one seen first.
  const auto& functions = Functions();
  const auto f = functions.find(op);
  if (f == functions.end())
    ThrowNotAvailable(op);
  return std::make_unique<TCall>(std::move(args), &f->second);
}

// Splits at the first dot: "$$ROOT.a.b" has it at position 6, so the name is the 4 characters from
// position 2, and the path is a, b. ROOT and CURRENT both mean the incoming document here.
TExpressionPtr CompileVariable(const std::string& text) {
  const auto dot = text.find('.');
  const std::string name = text.substr(2, dot == std::string::npos ? std::string::npos : dot - 2);
  std::vector<std::string> path = dot == std::string::npos ? std::vector<std::string>{} : SplitPath(text.substr(dot + 1));
  // Compiles to a Missing literal, which makes an enclosing document expression drop the field.
  if (name == "REMOVE")
    return std::make_unique<TLiteral>(TValue());
  if (name != "ROOT" && name != "CURRENT")
    Throw("Use of undefined variable: " + name);
  return std::make_unique<TFieldPath>(std::move(path));
}

// ---- Query conditions ----

// The values a dotted path reaches for a query: through arrays into each document; a field
// that is not there gives Missing, so that {field: null} finds it.
void Collect(const TValue& v, const std::vector<std::string>& path, size_t i, std::vector<TValue>& out) {
  if (i == path.size()) {
    out.push_back(v);
    return;
  }
  if (v.IsDoc()) {
    const TValue* child = v.DocValue().Find(path[i]);
    if (child)
      Collect(*child, path, i + 1, out);
    else
      out.emplace_back();
    return;
  }
  if (v.IsArray()) {
    const auto& items = v.ArrayValue();
    const std::string& part = path[i];
    // On an array, a part made of digits is a position: a.0 means the first item. A position past
    // the end adds no value at all, not even Missing.
    if (!part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      const size_t at = std::stoul(part);
      if (at < items.size())
        Collect(items[at], path, i + 1, out);
      return;
    }
    // i does not advance, since the array itself uses up no part of the path. Only documents are
    // entered, so arrays directly inside arrays are not searched, and an empty array adds nothing.
    for (const auto& item : items)
      if (item.IsDoc())
        Collect(item, path, i, out);
    return;
  }
  // The path goes on but the value is a scalar, so the field is not there: {"a.b": null} finds {a:
  // 5}.
  out.emplace_back();
}

using TPredicate = std::function<bool(const TValue&)>;

// A condition on one path: holds when the predicate holds for a value the path reaches or, for
// an array there, for one of its elements (unless the predicate reads arrays whole).
class TFieldCondition final : public TCondition {
public:
  TFieldCondition(std::vector<std::string> path, TPredicate p, bool wholeArraysOnly, bool negate)
      : FPath(std::move(path)), FPredicate(std::move(p)), FWholeArraysOnly(wholeArraysOnly), FNegate(negate) {}
  // Tries each reached value whole first, then its elements if it is an array, so {a: 2} finds
  // both a = 2 and a = [1, 2].
  bool Matches(const TValue& root) const override {
    std::vector<TValue> values;
    Collect(root, FPath, 0, values);
    bool any = false;
    for (const auto& v : values) {
      if (FPredicate(v)) {
        any = true;
        break;
      }
      // Operators about the array itself set FWholeArraysOnly; without it $size: 2 would also find
      // [[1, 2]] through its inner array.
      if (!FWholeArraysOnly && v.IsArray())
        for (const auto& item : v.ArrayValue())
          if (FPredicate(item)) {
            any = true;
            break;
          }
      if (any)
        break;
    }
    // Negation applies to the search as a whole, not to each value: {a: {$ne: 1}} rejects a = [1,
    // 2], because one element equals 1, and accepts a document without a.
    return any != FNegate;
  }

private:
  std::vector<std::string> FPath;
  TPredicate FPredicate;
  bool FWholeArraysOnly;
  bool FNegate;
};

// Parts are tested in order and the first that settles the answer ends the loop: a failing part
// for And, a matching one for Or and Nor.
class TLogical final : public TCondition {
public:
  enum class TKind { And, Or, Nor };
  TLogical(TKind kind, std::vector<TConditionPtr> parts) : FKind(kind), FParts(std::move(parts)) {}
  bool Matches(const TValue& root) const override {
    for (const auto& p : FParts) {
      const bool m = p->Matches(root);
      if (FKind == TKind::And && !m)
        return false;
      if (FKind != TKind::And && m)
        return FKind == TKind::Or;
    }
    // Reached when no part settled it. With no parts And and Nor hold and Or does not; $options
    // and an empty $all are built on that.
    return FKind != TKind::Or;
  }

private:
  TKind FKind;
  std::vector<TConditionPtr> FParts;
};

// Lets a filter compare fields with each other, judging the expression's value by Truthy, the same
// test $cond uses.
class TExprCondition final : public TCondition {
public:
  explicit TExprCondition(TExpressionPtr e) : FExpression(std::move(e)) {}
  bool Matches(const TValue& root) const override { return FExpression->Eval(root).Truthy(); }

private:
  TExpressionPtr FExpression;
};

// Built once at compile time, so a bad pattern or flag stops the run before any document is
// tested. The flags are combined with |=, so a repeated letter changes nothing.
QRegularExpression MakeRegex(const std::string& pattern, const std::string& options) {
  QRegularExpression::PatternOptions o = QRegularExpression::NoPatternOption;
  for (char c : options) {
    if (c == 'i')
      o |= QRegularExpression::CaseInsensitiveOption;
    else if (c == 'm')
      o |= QRegularExpression::MultilineOption;
    else if (c == 's')
      o |= QRegularExpression::DotMatchesEverythingOption;
    else if (c == 'x')
      o |= QRegularExpression::ExtendedPatternSyntaxOption;
    else
      Throw(std::string("invalid flag in regex options: ") + c);
  }
  QRegularExpression re(QString::fromStdString(pattern), o);
  if (!re.isValid())
    Throw("Regular expression is invalid: " + re.errorString().toStdString());
  return re;
}

// A BSON regular expression value ({"$regularExpression": ...}): its pattern and options.
std::pair<std::string, std::string> RegexParts(const TValue& v) {
  // Kept as a one-field document holding the element: type, key "", pattern, options.
  const std::string& bytes = v.Text();
  // Skips the document's 4 length bytes, 1 type byte and the terminator of the empty key, so the
  // pattern begins at 6. For pattern "ab" with option "i" the pattern ends at 8 and the options
  // run from 9 to 10.
  const size_t start = 4 + 1 + 1;
  const size_t patternEnd = bytes.find('\0', start);
  const size_t optionsEnd = bytes.find('\0', patternEnd + 1);
  return {bytes.substr(start, patternEnd - start), bytes.substr(patternEnd + 1, optionsEnd - patternEnd - 1)};
}

// Finds the pattern anywhere in the text unless it is anchored; a value that is not a string does
// not match, and numbers are not converted.
TPredicate RegexPredicate(const QRegularExpression& re) {
  return [re](const TValue& v) { return v.IsString() && re.match(QString::fromStdString(v.Text())).hasMatch(); };
}

// Decides what "equals" means in a filter, for plain {field: value}, $eq, $ne, $in, $nin and $all
// alike.
TPredicate EqualPredicate(const TValue& operand) {
  if (operand.Type() == TBsonType::Regex) {
    const auto [pattern, options] = RegexParts(operand);
    const TPredicate byRegex = RegexPredicate(MakeRegex(pattern, options));
    // A regular expression operand finds texts it matches and also a field that stores an equal
    // regular expression.
    return [byRegex, operand](const TValue& v) { return Equal(v, operand) || byRegex(v); };
  }
  // Null as operand finds missing fields too, which the type bracket test below is not relied on
  // for.
  if (operand.IsNullish())
    return [](const TValue& v) { return v.IsNullish(); };
  return [operand](const TValue& v) { return TypeBracket(v.Type()) == TypeBracket(operand.Type()) && Equal(v, operand); };
}

// $gt, $gte, $lt, $lte compare within the operand's type bracket only (MinKey and MaxKey
// compare with everything); null bounds that include equality find null and missing.
TPredicate OrderPredicate(const TValue& operand, std::function<bool(int)> holds) {
  // There is nothing to order against null, so holds(0) asks only whether the operator includes
  // equality: $gte and $lte with null find null and missing, $gt and $lt find nothing.
  if (operand.IsNullish())
    return [holds](const TValue& v) { return v.IsNullish() && holds(0); };
  const bool any = operand.Type() == TBsonType::MinKey || operand.Type() == TBsonType::MaxKey;
  return [operand, holds, any](const TValue& v) {
    return (any || TypeBracket(v.Type()) == TypeBracket(operand.Type())) && holds(Compare(v, operand));
  };
}

// The type may be a name, with "number" for any numeric type, or a numeric code, where MinKey goes
// by -1. A missing field has no type and does not match. A spec of another kind throws during
// matching, not while compiling.
bool TypeMatches(const TValue& v, const TValue& spec) {
  if (spec.IsString()) {
    if (spec.Text() == "number")
      return v.IsNumber();
    return !v.IsMissing() && spec.Text() == v.TypeName();
  }
  if (spec.IsNumber())
    return !v.IsMissing() && int(spec.Number()) == (v.Type() == TBsonType::MinKey ? -1 : int(v.Type()));
  Throw("type must be represented as a number or a string");
}

// Declared ahead because $not, further down, compiles its operand through CompileField, which in
// turn calls the operator code.
TConditionPtr CompileField(const std::string& field, const TValue& spec);

// whole keeps the predicate from being tried on array elements, and negate turns the final answer
// around.
TConditionPtr FieldCondition(const std::string& field, TPredicate p, bool whole = false, bool negate = false) {
  return std::make_unique<TFieldCondition>(SplitPath(field), std::move(p), whole, negate);
}

// The first field alone decides, and CompileField then rejects a mix. An empty document is not an
// operator document, so {a: {}} asks for equality with {}.
bool IsOperatorDocument(const TValue& spec) {
  return spec.IsDoc() && !spec.DocValue().Fields.empty() && spec.DocValue().Fields.front().first.starts_with('$');
}

// All conditions must hold for one and the same element. With a = [0, 10], {$gt: 1, $lt: 5}
// written directly on the field matches, through 10 and 0 in turn, but inside $elemMatch it does
// not.
TConditionPtr ElemMatch(const std::string& field, const TValue& spec) {
  if (!spec.IsDoc())
    Throw("$elemMatch needs an Object");
  // Shared, not unique, because the lambda that captures it goes into a std::function, which must
  // be copyable.
  std::shared_ptr<TCondition> inner;
  const bool scalar = IsOperatorDocument(spec);
  if (scalar) {
    // Conditions on each element itself: compiled against a one-field wrapper.
    TDocument wrap;
    // The name "e" must be the same as in the wrapper built around each item when matching, or the
    // conditions would look at a missing field.
    wrap.Set("e", spec);
    inner = CompileQuery(wrap);
  } else {
    inner = CompileQuery(spec.DocValue());
  }
  return FieldCondition(
    field,
    [inner, scalar](const TValue& v) {
      // The predicate opens the array itself, hence the whole flag passed at the end; a field that
      // holds no array does not match.
      if (!v.IsArray())
        return false;
      for (const auto& item : v.ArrayValue()) {
        if (scalar) {
          TDocument wrap;
          wrap.Set("e", item);
          if (inner->Matches(TValue::Doc(std::move(wrap))))
            return true;
        } else if (item.IsDoc() && inner->Matches(item)) {
          return true;
        }
      }
      return false;
    },
    true);
}

// Builds the condition for one operator on a field. all is the whole operator document, needed
// because $regex reads its neighbour $options.
TConditionPtr CompileOperatorCondition(const std::string& field, const std::string& op, const TValue& operand,
                                       const TDocument& all) {
  if (op == "$eq")
    return FieldCondition(field, EqualPredicate(operand));
  if (op == "$ne")
    return FieldCondition(field, EqualPredicate(operand), false, true);
  if (op == "$gt")
    return FieldCondition(field, OrderPredicate(operand, [](int c) { return c > 0; }));
  if (op == "$gte")
    return FieldCondition(field, OrderPredicate(operand, [](int c) { return c >= 0; }));
  if (op == "$lt")
    return FieldCondition(field, OrderPredicate(operand, [](int c) { return c < 0; }));
  if (op == "$lte")
    return FieldCondition(field, OrderPredicate(operand, [](int c) { return c <= 0; }));
  if (op == "$in" || op == "$nin") {
    if (!operand.IsArray())
      Throw(op + " needs an array");
    // Each listed value becomes its own equality test, so regular expressions and null inside the
    // list work as they do alone. $nin is the same search negated, and so also accepts a missing
    // field when the list has no null.
    std::vector<TPredicate> options;
    for (const auto& item : operand.ArrayValue())
      options.push_back(EqualPredicate(item));
    return FieldCondition(
      field,
      [options](const TValue& v) {
        return std::any_of(options.begin(), options.end(), [&v](const TPredicate& p) { return p(v); });
      },
      false, op == "$nin");
  }
  // The predicate asks whether the field is there, and a false operand negates it. A field holding
  // null exists.
  if (op == "$exists")
    return FieldCondition(field, [](const TValue& v) { return !v.IsMissing(); }, true, !operand.Truthy());
  if (op == "$type") {
    // Elements are tried as well as the array: a = ["x"] matches both "array" and "string". A list
    // of types matches when any of them does.
    return FieldCondition(field, [operand](const TValue& v) {
      if (operand.IsArray())
        return std::any_of(operand.ArrayValue().begin(), operand.ArrayValue().end(),
                           [&v](const TValue& t) { return TypeMatches(v, t); });
      return TypeMatches(v, operand);
    });
  }
  if (op == "$size") {
    if (!operand.IsNumber())
      Throw("$size needs a number");
    // Kept as a floating number so that 2.5 matches no array instead of being cut to 2.
    const long double n = operand.Number();
    return FieldCondition(field, [n](const TValue& v) { return v.IsArray() && (long double)v.ArrayValue().size() == n; }, true);
  }
  if (op == "$all") {
    if (!operand.IsArray())
      Throw("$all needs an array");
    std::vector<TConditionPtr> parts;
    // One condition per listed value, each free to be met by a different element: a = [1, 2, 3]
    // satisfies $all: [1, 3]. An $elemMatch entry is compiled as such, not compared as a document.
    for (const auto& item : operand.ArrayValue())
      parts.push_back(item.IsDoc() && item.DocValue().Find("$elemMatch")
                        ? ElemMatch(field, *item.DocValue().Find("$elemMatch"))
                        : FieldCondition(field, EqualPredicate(item)));
    // An empty list is to match nothing, but an And without parts would match everything, so an
    // empty Or is used.
    if (parts.empty())
      return std::make_unique<TLogical>(TLogical::TKind::Or, std::vector<TConditionPtr>{});
    return std::make_unique<TLogical>(TLogical::TKind::And, std::move(parts));
  }
  if (op == "$elemMatch")
    return ElemMatch(field, operand);
  if (op == "$regex") {
    const TValue* options = all.Find("$options");
    // Flags from $options and those of a regular expression value are joined, so either place or
    // both may give them.
    std::string pattern, flags = options && options->IsString() ? options->Text() : std::string();
    if (operand.Type() == TBsonType::Regex) {
      auto parts = RegexParts(operand);
      pattern = parts.first;
      flags += parts.second;
    } else if (operand.IsString()) {
      pattern = operand.Text();
    } else {
      Throw("$regex has to be a string");
    }
    return FieldCondition(field, RegexPredicate(MakeRegex(pattern, flags)));
  }
  // Already read by $regex through all, in whichever order the two stand, so here it becomes a
  // condition that holds for each document.
  if (op == "$options")
    return std::make_unique<TLogical>(TLogical::TKind::And, std::vector<TConditionPtr>{});
  if (op == "$not") {
    if (operand.Type() == TBsonType::Regex) {
      const auto [pattern, flags] = RegexParts(operand);
      // Same search as $regex, negated as a whole, so fields that are missing or hold no text
      // match.
      return FieldCondition(field, RegexPredicate(MakeRegex(pattern, flags)), false, true);
    }
    if (!IsOperatorDocument(operand))
      Throw("$not needs a regex or a document");
    std::vector<TConditionPtr> inner;
    inner.push_back(CompileField(field, operand));
    // Nor over a single part is plain negation, so {a: {$not: {$gt: 5}}} also accepts a document
    // without a.
    return std::make_unique<TLogical>(TLogical::TKind::Nor, std::move(inner));
  }
  ThrowNotAvailable(op);
}

// A value that is no operator document is an equality test. Otherwise each operator becomes a
// condition of its own and all must hold, each searching an array's elements separately.
TConditionPtr CompileField(const std::string& field, const TValue& spec) {
  if (!IsOperatorDocument(spec))
    return FieldCondition(field, EqualPredicate(spec));
  std::vector<TConditionPtr> parts;
  for (const auto& [op, operand] : spec.DocValue().Fields) {
    if (!op.starts_with('$'))
      Throw("unknown operator: " + op);
    parts.push_back(CompileOperatorCondition(field, op, operand, spec.DocValue()));
  }
  // A single condition is returned without an And around it, which spares a level on each match.
  return parts.size() == 1 ? std::move(parts.front()) : std::make_unique<TLogical>(TLogical::TKind::And, std::move(parts));
}

// Each entry is a complete query compiled by CompileQuery, so these operators can be nested. An
// empty list is refused here and does not fall back to the result of an empty TLogical.
TConditionPtr CompileLogical(const std::string& op, const TValue& spec) {
  if (!spec.IsArray() || spec.ArrayValue().empty())
    Throw(op + " argument must be a non-empty array");
  std::vector<TConditionPtr> parts;
  for (const auto& item : spec.ArrayValue()) {
    if (!item.IsDoc())
      Throw(op + " argument's entries must be objects");
    parts.push_back(CompileQuery(item.DocValue()));
  }
  const auto kind = op == "$and" ? TLogical::TKind::And : op == "$or" ? TLogical::TKind::Or : TLogical::TKind::Nor;
  return std::make_unique<TLogical>(kind, std::move(parts));
}

} // namespace

// Goes straight to Arith with no test of type or null, so both values must be numbers.
TValue Add(const TValue& a, const TValue& b) { return Arith('+', a, b); }

// Follows the rules of $subtract, so null gives null, two dates give milliseconds and unsuitable
// types throw.
TValue Difference(const TValue& a, const TValue& b) { return Subtract({a, b}); }

// The shape of the value decides: a string with a dollar sign is a variable or path, an array or
// document is compiled item by item, and anything else, plain strings included, stands for itself.
TExpressionPtr CompileExpression(const TValue& spec) {
  // Must be tested before the single dollar sign, which would also accept "$$ROOT" and read it as
  // a field path.
  if (spec.IsString() && spec.Text().starts_with("$$"))
    return CompileVariable(spec.Text());
  if (spec.IsString() && spec.Text().starts_with('$')) {
    if (spec.Text().size() == 1)
      Throw("'$' by itself is not a valid FieldPath");
    return std::make_unique<TFieldPath>(SplitPath(std::string_view(spec.Text()).substr(1)));
  }
  if (spec.IsArray()) {
    std::vector<TExpressionPtr> items;
    for (const auto& item : spec.ArrayValue())
      items.push_back(CompileExpression(item));
    return std::make_unique<TArrayExpression>(std::move(items));
  }
  if (!spec.IsDoc())
    return std::make_unique<TLiteral>(spec);
  const TDocument& doc = spec.DocValue();
  // The first key tells an operator call from a document to build; an operator must stand alone.
  // An empty document falls through and builds {}.
  if (!doc.Fields.empty() && doc.Fields.front().first.starts_with('$')) {
    if (doc.Fields.size() != 1)
      Throw("an expression specification must contain exactly one field, the name of the expression, found " +
            std::to_string(doc.Fields.size()) + " fields");
    return CompileOperator(doc.Fields.front().first, doc.Fields.front().second);
  }
  auto object = std::make_unique<TObjectExpression>();
  for (const auto& [key, value] : doc.Fields) {
    // Reached when a plain field came first, as in {a: 1, $add: [...]}; mixing the two forms is an
    // error.
    if (key.starts_with('$'))
      Throw("field path references must be prefixed with a '$' ('" + key + "')");
    object->Add(key, CompileExpression(value));
  }
  return object;
}

// The members of a query must all hold, so {a: 1, b: 2} needs both, and an empty query matches
// each document. Operators other than those named here are refused at compile time, before
// documents are tested.
TConditionPtr CompileQuery(const TDocument& query) {
  std::vector<TConditionPtr> parts;
  for (const auto& [key, value] : query.Fields) {
    if (key == "$and" || key == "$or" || key == "$nor")
      parts.push_back(CompileLogical(key, value));
    else if (key == "$expr")
      parts.push_back(std::make_unique<TExprCondition>(CompileExpression(value)));
    else if (key.starts_with('$'))
      ThrowNotAvailable(key);
    else
      parts.push_back(CompileField(key, value));
  }
  return std::make_unique<TLogical>(TLogical::TKind::And, std::move(parts));
}

} // namespace Engine::Docs
