// Filter, sort and projection lists as objects: a filter list (type Filters) holds filters (type
// Filter), each of which may hold child filters (a bracket group); a sort list (type Sorts) holds
// sorts (type Sort); a projection list (type Projections) holds projections (type Projection) and
// says whether its fields are the ones passed on or the ones left out. The builders copy and paste
// through a detached list made for the purpose (an instance): they write their rows into it, take
// its clipboard text, or read a clipboard text into it and read the rows back.
//
// The clipboard text is JSON that names what it holds; pasting reads it strictly: a text that is
// not a copy of a list of the same type, a value of the wrong kind, or nesting deeper than
// MaxFilterDepth is refused and leaves the list as it was.
#pragma once

#include "ObjectTypes.h"
#include "PropertyNumbers.h"
#include "cc_engine.h"

#include <QByteArray>
#include <QString>

namespace Engine {

// The properties of the lists. Every kind of list holds its items under the same number,
// FilterSortProp::Items; a projection list also says whether its fields are the ones passed on (0)
// or the ones left out (1), and holds its MongoDB "_id" switch.
namespace FilterSortProp {
#define DEVERIR_PROPERTY_TABLE "properties/filters/Projections.tbl"
#include "PropertyConstants.inc"
} // namespace FilterSortProp
namespace FiltersProp {
#define DEVERIR_PROPERTY_TABLE "properties/filters/Filters.tbl"
#include "PropertyConstants.inc"
} // namespace FiltersProp
namespace SortsProp {
#define DEVERIR_PROPERTY_TABLE "properties/filters/Sorts.tbl"
#include "PropertyConstants.inc"
} // namespace SortsProp
static_assert(FiltersProp::Items == FilterSortProp::Items && SortsProp::Items == FilterSortProp::Items,
              "every kind of list holds its items under one number");

// The properties of the items; a filter's child filters make a bracket group.
namespace FilterProp {
#define DEVERIR_PROPERTY_TABLE "properties/filters/Filter.tbl"
#include "PropertyConstants.inc"
} // namespace FilterProp
namespace SortProp {
#define DEVERIR_PROPERTY_TABLE "properties/filters/Sort.tbl"
#include "PropertyConstants.inc"
} // namespace SortProp
namespace ProjectionProp {
#define DEVERIR_PROPERTY_TABLE "properties/filters/Projection.tbl"
#include "PropertyConstants.inc"
} // namespace ProjectionProp

inline constexpr int MaxFilterDepth = 16;

void RegisterFilterSortTypes();

// A detached, empty list of the type (Filters, Sorts or Projections); nil for any other type.
TDeverirHandle CreateFilterSortInstance(int32_t type);
// Takes an instance out of the store with everything in it; any other handle is left alone.
void DropFilterSortInstance(TDeverirHandle instance);
// The list's items as clipboard text; empty for a handle that is no filter, sort or projection list.
QString FilterSortClipboardText(TDeverirHandle list);
// Adds the items of a clipboard text after those the list holds; false, with the list unchanged,
// for a text that is not a copy of a list of the same type.
bool PasteFilterSortClipboardText(const QString& text, TDeverirHandle list);
// The items of a clipboard text in place of those the list holds; false, with the list unchanged,
// for a text that is not a copy of a list of the same type.
bool ReplaceFilterSortItems(const QString& text, TDeverirHandle list);
// The clipboard text of an empty list of the type (Filters or Sorts); empty for any other type.
QString EmptyFilterSortText(int32_t type);
// A detached filter list holding the filters of a JSON array of filter rows, as a filter list's
// clipboard text holds them, read as strictly as a paste; nil for a text that is no such array.
// The caller drops it (DropFilterSortInstance).
TDeverirHandle FilterListOfRows(const QByteArray& rows);
// Whether a text is such an array of filter rows.
bool AreFilterRows(const QByteArray& rows);

} // namespace Engine
