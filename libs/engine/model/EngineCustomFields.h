// A data source's custom fields as SQL: each field becomes one SQL expression over the source's
// row set for a kind of database, so that it stands wherever a column does (groups, measures,
// filters, sorts).
//
// - concatenated: the items joined as texts, a NULL field read as empty; with the null rule, NULL
//   when every field of it is NULL or empty;
// - changed type: a cast to the target type; a text is read by the field's data format (date
//   order and delimiter, decimal symbol, thousand separator), and a text that does not read is
//   NULL, never an error of the whole statement;
// - mapped: a CASE over the rules in order (a value, a set of values, a range with its bounds),
//   else the default value or the source value as text;
// - custom-sorted: the source value, ordered by a CASE of the listed values (unlisted values
//   last) or by another field;
// - calculated: the expression (docs/expressions.md).
// A field may use another custom field; a cycle is refused naming its fields. Every value a
// field holds (texts, rule values, bounds, format symbols) is bound, never written into the SQL.
//
// Threads: any thread.
#pragma once

#include "model/EngineExpressions.h"
#include "model/EngineWorkspaceFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace Engine {

// The expression type of a field type (Any for the types no expression reads).
TExpressionType ExpressionTypeOf(TChartsFieldType type);

struct TCompiledCustomField {
  QString Name;
  TExpressionType Type = TExpressionType::Any;
  QString Sql;
  QVariantList Bindings;
  // Custom-sorted fields: what the field is ordered by; empty for the others.
  QString OrderSql{};
  QVariantList OrderBindings{};
  // The fields of the source it reads, directly or through other custom fields, as the source's
  // scope names them (a joined source's "orders.amount" for "[amount]").
  QStringList Reads{};
  // The other custom fields it uses, directly or through others.
  QStringList Uses{};
  // Not empty: the field cannot be computed, and Sql is empty.
  QString Error{};
};

// The source's custom fields in their order, compiled over the fields of source (a custom field
// shadows a source field of the same name).
QList<TCompiledCustomField> CompileCustomFields(const std::vector<TCustomField>& fields, const TExpressionScope& source,
                                                TConnectionKind kind);

// The workspace's parameters as expressions read them: each with its current value.
QList<TExpressionParameter> ExpressionParametersOf(const std::vector<TParameter>& parameters);

// The compiled field of that name; nullptr for none.
const TCompiledCustomField* FindCompiledField(const QList<TCompiledCustomField>& fields, const QString& name);

// A number written as text as the value bound for it: a whole number where the text is one, else
// a real; nullopt for a text that is no number.
std::optional<QVariant> NumberFromWrittenText(const QString& text);

} // namespace Engine
