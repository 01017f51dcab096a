// The expression language of calculated fields (docs/expressions.md): an expression text is
// parsed into a bounded tree, its names and types are checked against the fields and parameters
// in scope, and it is compiled into one SQL expression for a kind of database.
//
// The text never reaches a statement: fields become the SQL their scope gives (a quoted column or
// another custom field's expression), every number and text written in the expression and every
// parameter's value becomes a bound value, and functions and operators come from the engine's own
// table. An error names its place as "line:column: message" ("1:14: unknown field 'amout'").
//
// Threads: any thread.
#pragma once

#include "sql/EngineConnections.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Engine {

// The type of a value. Any is a NULL or a value whose type is not known: it fits everywhere.
enum class TExpressionType { Any, Number, Text, Boolean, Date };

// The name of a type as messages write it ("a number", "text", …).
QString ExpressionTypeText(TExpressionType type);

// A field the expression may name: the SQL that reads it with the values that SQL binds.
struct TExpressionField {
  QString Name;
  TExpressionType Type = TExpressionType::Any;
  QString Sql;
  QVariantList Bindings{};
};

// A parameter the expression may name: its current value is bound (none: NULL).
struct TExpressionParameter {
  QString Name;
  TExpressionType Type = TExpressionType::Any;
  QVariant Value{};
};

struct TExpressionScope {
  QList<TExpressionField> Fields;
  QList<TExpressionParameter> Parameters{};
  // Asked for a name that is none of Fields: the field of that name, or nullopt for none.
  std::function<std::optional<TExpressionField>(const QString& name)> OtherField{};
  // Asked for a name that neither Fields nor OtherField gives: why, where more is known than that
  // the name is unknown (a name several columns share); empty for an unknown name.
  std::function<QString(const QString& name)> NoFieldReason{};
};

// The error for a name of no field in the scope: its reason, else "unknown field 'name'".
QString NoFieldError(const TExpressionScope& scope, const QString& name);

// The identifier of a field and of a parameter as an expression writes it: "[name]" and
// "{name}", the closing bracket doubled inside.
QString FieldIdentifierText(const QString& name);
QString ParameterIdentifierText(const QString& name);

// A filter value that is, exactly, a parameter's identifier stands for the parameter's current
// value (empty for none); any other text stands for itself.
QString ParameterSubstitutedText(const QString& text, const QList<TExpressionParameter>& parameters);

// The bounds of a parsed expression.
inline constexpr qsizetype MaxExpressionLength = 10000;
inline constexpr int MaxExpressionDepth = 100;

// A function of the language, as the function list shows it and as each kind writes it.
struct TExpressionFunction {
  QString Name;              // "ROUND"
  QString FullName;          // "ROUND(number, digits)": what is inserted; its arguments are the placeholders
  QString Group;             // "Number"
  QString Description;       // one sentence
  QStringList Parameters;    // "number: the value to round", …
  QString Example;           // "ROUND(2.345, 2) gives 2.35"
  QString ExampleExpression; // the example as an expression: "ROUND(2.345, 2)"
  QString ExampleResult;     // its value as text: "2.35"
  std::vector<TExpressionType> ArgumentTypes;
  // The result's type; Any with ResultFromArgument >= 0: the type of that argument.
  TExpressionType Result = TExpressionType::Any;
  int ResultFromArgument = -1;
  // The SQL per kind, "%1" … "%9" standing for the arguments.
  QString Sqlite;
  QString PostgreSql;
  QString MySql;
};

// Every function of the language, in the order the function list shows them.
const std::vector<TExpressionFunction>& ExpressionFunctions();
// A function by name, letter case ignored; nullptr for none.
const TExpressionFunction* FindExpressionFunction(const QString& name);
// Where the arguments stand in a function's full name: (start, length) per argument.
QList<std::pair<qsizetype, qsizetype>> FunctionPlaceholders(const TExpressionFunction& function);

struct TExpressionError {
  int Line = 0;
  int Column = 0;
  QString Message;
  // "line:column: message".
  QString Text() const;
};

struct TExpressionNode;

// A parsed and checked expression, or the first error found.
struct TParsedExpression {
  std::shared_ptr<const TExpressionNode> Root;
  TExpressionType Type = TExpressionType::Any;
  // The fields it names, each once, in the order they first appear.
  QStringList Fields;
  std::optional<TExpressionError> Error;
};

TParsedExpression ParseExpression(const QString& text, const TExpressionScope& scope);

// One SQL expression with its values in text order; Error (with its place) when the text does
// not parse or check, and then Sql is empty.
struct TCompiledExpression {
  QString Sql;
  QVariantList Bindings;
  TExpressionType Type = TExpressionType::Any;
  QStringList Fields;
  QString Error;
};

TCompiledExpression CompileExpression(const QString& text, const TExpressionScope& scope, TConnectionKind kind);
TCompiledExpression CompileParsedExpression(const TParsedExpression& parsed, TConnectionKind kind);

// Expands a SQL template: "%1" … "%9" take the argument's SQL, and its bindings join the result
// in the order the arguments appear in the text.
void ExpandSqlTemplate(const QString& pattern, const QList<std::pair<QString, QVariantList>>& arguments, QString& sql,
                       QVariantList& bindings);

} // namespace Engine
