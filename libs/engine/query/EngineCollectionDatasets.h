// A collection file's documents as a dataset the data editor shows and edits, with the arrays
// opened from its cells stacked on it as datasets of their own.
//
// Rows and columns. The root dataset has a row per document and a column per top-level field, in
// the order the fields are first met; numbers, texts, Booleans and dates show as themselves,
// documents and arrays as their shell text, and a field a document lacks is null. Expanding a
// document column adds a column per sub-field ("address.city") right after it; collapsing takes
// them away again with the columns of the sub-fields expanded below them. An array cell opens as
// a dataset stacked on the one holding it: a row per element, a column per field of the elements
// that are documents, and a column named after the array for the elements that are not. Each
// stacked dataset is a handle of its own; going back to one frees the datasets above it.
//
// Edits are cached until saved: a document (or an element, in a stacked dataset) is added,
// replaced from its JSON text, or deleted; a change inside an array becomes a change of the
// document holding it. Save writes every document back into the collection file as canonical
// Extended JSON (every value keeps its exact type) through a temporary file that then replaces
// it, so that a failed write leaves the file as it was and keeps the edits. Discard reads the
// file again.
//
// The whole collection is held in memory while it is shown. Any thread; a lock guards the stack.
#pragma once

#include "query/EngineDatasetItems.h"
#include "documents/EngineDocuments.h"

#include <QString>

#include <memory>
#include <optional>

namespace Engine {

class TCollectionStack;

// The connection kind (TCCConnType) a collection's datasets say their rows come from.
inline constexpr int32_t CollectionConnType = 8;

// One dataset of a collection's stack.
class TCollectionDatasetItem final : public TDatasetItem {
public:
  TCollectionDatasetItem(std::shared_ptr<TCollectionStack> stack, int32_t level)
      : FStack(std::move(stack)), FLevel(level)
  {}

  int32_t ColumnCount() const override;
  int32_t RowCount() const override;
  TDatasetColumn Column(int32_t column) const override;
  std::optional<QVariant> Value(int32_t column, int32_t row) const override;
  bool Exists(int32_t column, int32_t row) const override;
  TDataset Snapshot(const QList<int32_t>& rows) const override;

  const std::shared_ptr<TCollectionStack>& Stack() const { return FStack; }
  int32_t Level() const { return FLevel; }

private:
  const std::shared_ptr<TCollectionStack> FStack;
  const int32_t FLevel;
};

// Reads the collection file and adds its root dataset to the handle table; 0 with the reader's
// error when the file cannot be read. The root's description is the collection's name (the
// file's base name).
TDeverirHandle OpenCollectionDataset(const QString& path, QString& error);
// Frees every dataset of the stack the dataset belongs to.
void CloseCollectionDataset(TDeverirHandle dataset);
// Whether the handle is a dataset of a collection.
bool IsCollectionDataset(TDeverirHandle dataset);

// Document fields of a dataset's columns (0-based); false when the column holds no document
// (expand) or is not expanded (collapse).
bool ExpandCollectionDocumentField(TDeverirHandle dataset, int32_t column);
bool CollapseCollectionDocumentField(TDeverirHandle dataset, int32_t column);
void CollapseAllCollectionDocumentFields(TDeverirHandle dataset);
bool CollectionDocumentFieldIsExpanded(TDeverirHandle dataset, int32_t column);

// Opens the array in the cell as a dataset on top of the dataset's (the datasets above it are
// freed first); its handle, or 0 when the cell holds no array.
TDeverirHandle ExpandCollectionArrayCell(TDeverirHandle dataset, int32_t column, int32_t row);
// Frees the datasets above the target, a dataset of the same stack; false for a target that
// is not one.
bool CollapseCollectionArrayDatasetAt(TDeverirHandle dataset, TDeverirHandle target);
// Frees every dataset above the root; the root's handle.
TDeverirHandle RestoreCollectionRootDataset(TDeverirHandle dataset);
int32_t CollectionStackedDatasetsCount(TDeverirHandle dataset);
TDeverirHandle CollectionStackedDatasetAt(TDeverirHandle dataset, int32_t index);
// The collection's name for the root, "items [3]" (the array's column and the 1-based record
// it was opened from) for a stacked dataset.
QString CollectionStackedDatasetDescription(TDeverirHandle dataset);
// The 0-based row and column of the target's cell from which the dataset above the target was
// opened; -1 when nothing is stacked above it.
int32_t CollectionRowAtDataset(TDeverirHandle dataset, TDeverirHandle target);
int32_t CollectionColumnAtDataset(TDeverirHandle dataset, TDeverirHandle target);
// The dotted path of a cell's value in its root document ("lines.1.tags" for the tags of the
// second line, "lines.1.tags.0" for its first tag one level up); empty for no such cell.
QString CollectionCellPath(TDeverirHandle dataset, int32_t column, int32_t row);

// Editing. A row's JSON text (a document, or an element's value), relaxed as the shell writes it.
QString CollectionRowJson(TDeverirHandle dataset, int32_t row);
// Checks a document's text (Extended JSON, one document); empty when it is one, else what is
// wrong.
QString ValidateCollectionDocument(const QString& text);
// Adds a row at the end, replaces one, or deletes one; the root takes documents only, a stacked
// dataset any value. Empty on success, else what is wrong (nothing changed).
QString InsertCollectionDocument(TDeverirHandle dataset, const QString& text);
QString UpdateCollectionDocument(TDeverirHandle dataset, int32_t row, const QString& text);
QString DeleteCollectionDocument(TDeverirHandle dataset, int32_t row);
// A cell's value type (TCMDatasetValueType; 0 for a field the row lacks) and the cell given
// another type, its value converted (EngineCollectionValueTypes.h); the change is cached as an
// edit of the document holding the cell. Empty on success, else why (kept for
// CollectionLastEditError, nothing changed).
int32_t CollectionCellValueType(TDeverirHandle dataset, int32_t column, int32_t row);
QString SetCollectionCellType(TDeverirHandle dataset, int32_t column, int32_t row, int32_t valueType);
// A cell's value (Missing when its row lacks the field); nothing for no such cell.
std::optional<Docs::TValue> CollectionCellValue(TDeverirHandle dataset, int32_t column, int32_t row);
// Whether a column shows a field of an expanded document column.
bool CollectionColumnIsExpandedField(TDeverirHandle dataset, int32_t column);
// Puts the value into the cell (a Missing one removes the field) as SetCollectionCellType does;
// the root's _id and a field of an element that is no document are refused. Empty on success, else why (kept).
QString SetCollectionCellValue(TDeverirHandle dataset, int32_t column, int32_t row, const Docs::TValue& value);
// Keeps why a change of the stack's rows was refused, for CollectionLastEditError.
void SetCollectionLastEditError(TDeverirHandle dataset, const QString& error);
// A value as relaxed Extended JSON, a text in quotes.
QString CollectionValueJson(const Docs::TValue& value);
// Whether a text typed into the cell can stand for its value: a cell of a row or element that
// has the field or may take it, holding no container, bytes or value-less type; the root's _id
// is not.
bool CollectionCellIsEditable(TDeverirHandle dataset, int32_t column, int32_t row);
// Puts a text into the cell read as a value of the type (TCMDatasetValueType; Null takes no
// text), or, for Default, of the type the cell holds (a text where it holds none or null) when
// it can be typed in. The root's _id is refused. Empty on success, else why (kept).
QString SetCollectionCellText(TDeverirHandle dataset, int32_t column, int32_t row, int32_t valueType,
                              const QString& text);
// Removes the field a cell shows from the document (or element) holding it, cached as an edit of
// the document; a cell whose row lacks the field stays as it is. The root's _id, and an element
// that is no document (deleted as a whole element), are refused. Empty on success, else why (kept
// for CollectionLastEditError, nothing changed).
QString DeleteCollectionCell(TDeverirHandle dataset, int32_t column, int32_t row);
// Why the stack's last cell change, deletion or discard was refused; empty when it was made.
QString CollectionLastEditError(TDeverirHandle dataset);
// The rows as the statement mongosh runs. The root's documents: insertOne or insertMany, or
// (replace, one row) replaceOne by the document's _id. An opened array's elements: updateOne of
// the document holding the array by its _id, pushing them at the array's end ($push, $each for
// several) or (replace, one row) setting the element in its place ($set "items.2"). Empty for
// no row.
QString CollectionStatement(TDeverirHandle dataset, const QList<int32_t>& rows, bool replace);
// The pending documents of the stack by their row status (TRowStatus): added, replaced or deleted.
int32_t CollectionPendingCount(TDeverirHandle dataset, TRowStatus status);
// The row status of a row of the root dataset; a stacked dataset's rows are Unchanged.
TRowStatus CollectionRowStatus(TDeverirHandle dataset, int32_t row);
// Writes the documents into the file; empty on success (nothing is pending then), else what is
// wrong, the file and the edits as they were. Discard reads the file again (every stacked dataset
// is freed); a file that cannot be read keeps the edits.
QString SaveCollection(TDeverirHandle dataset);
// Why the stack's last save failed; empty when it succeeded or none was made.
QString CollectionLastSaveError(TDeverirHandle dataset);
QString DiscardCollectionEdits(TDeverirHandle dataset);

} // namespace Engine
