// The builders' objects of the pipeline designer's match, project and sort stages and the
// stages' texts, converted both ways: a filter list becomes a query document
// ({ status: 'A', qty: { $gt: 5 } }, $or between the runs of AND, $and for a bracket group,
// $not for a negated condition, $nor for a NOT join), a projection list a document of 1s or 0s
// (with _id: 0 when the list leaves the identifier out), a sort list a document of 1s and -1s.
//
// A text that reads but holds what the builder has no row for (an operator expression, an
// $expr, a value that is a document) is refused with a message naming it: the stage then stays
// with its text. A row the query language cannot express (a custom expression, a dynamic date
// range) is refused the same way and the text is left as it was.
//
// Nothing here keeps state; any thread.
#pragma once

#include "DeverirAbi.h"
#include "documents/EngineDocuments.h"

#include <QString>

#include <functional>
#include <optional>

namespace Engine {

// A LIKE pattern as an anchored regular expression: % any run of characters, _ one character,
// everything else literally.
QString LikeRegex(const QString& pattern);

// Writes the stage argument (the operator's document) into the builder list of the operator's
// kind ($match: Filters, $project: Projections, $sort: Sorts); false, with the reason and the
// list unchanged, when the builder cannot hold it.
[[nodiscard]] bool WriteStageBuilder(const QString& op, const Docs::TDocument& argument, TDeverirHandle builder,
                                     QString& error);
// The stage argument the builder list holds; nullopt with the reason when a row cannot be written.
std::optional<Docs::TDocument> ReadStageBuilder(const QString& op, TDeverirHandle builder, QString& error);

// A note on the first condition of a $match argument that compares a field whose values are
// dates with a text: a text never equals, precedes or follows a date, so the condition matches no
// document. fieldType gives a field's value type (TGuessedValueType, as sampled). Empty when no
// condition does.
QString MatchTextOnDateNote(const Docs::TDocument& argument, const std::function<int32_t(const QString&)>& fieldType);

} // namespace Engine
