// Documents shown as a dataset: the pages the pipeline designer, the data profiler and the
// document datasets show of a collection.
//
// Threads: any thread.
#pragma once

#include "query/EngineDatasets.h"
#include "documents/EngineDocuments.h"

#include <cstdint>
#include <vector>

namespace Engine {

// A page of documents as a dataset: a column per top-level field, in the order the fields were
// first met; numbers (decimals too), texts, Booleans and dates as themselves, object ids as their
// hex digits, documents and arrays as their shell text; a field a document lacks is null. A
// column of whole numbers and fractions holds numbers, one of other mixed types texts. firstRow
// is the page's place in the whole result and more whether documents follow the page.
// A document's value as a dataset cell: numbers (decimals too), texts, Booleans and dates as
// themselves, object ids as their hex digits, documents and arrays as their shell text, a missing
// or null value as null.
QVariant CellOf(const Docs::TValue& value);

TDataset DocumentsDataset(const std::vector<Docs::TDocument>& documents, int64_t firstRow = 0, bool more = false);

} // namespace Engine
