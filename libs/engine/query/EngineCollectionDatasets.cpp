/*
 * Keeps a collection file in memory as an editable stack of grid datasets: level 0 holds the
 * documents read from the file, and each further level the elements of an array opened from a cell
 * of the level under it. The handles of the levels share one stack, which FindLevel finds again
 * and a lock guards. An edit changes a level's values, rebuilds what the grid shows and carries
 * the change down to the root document, whose row status records it. Edits stay in memory until
 * SaveCollection writes the root's documents; DiscardCollectionEdits reads the file again instead.
 * The functions at the end that take a context check it first, then call the inner ones and hand
 * errors out as C strings.
 */
#include "query/EngineCollectionDatasets.h"

#include "documents/EngineCollectionValueTypes.h"
#include "documents/EngineExtendedJson.h"
#include "store/EngineContext.h"
#include "documents/EngineDocumentFile.h"
#include "query/EngineDocumentsDataset.h"
#include "store/EngineObjects.h"
#include "documents/EngineShellScript.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <QFileInfo>
#include <QSaveFile>

#include "documents/EngineBson.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

using Docs::TArray;
using Docs::TDocument;
using Docs::TValue;
using TPath = std::vector<std::string>;

} // namespace

// One dataset of the stack: its rows' values and what the grid shows of them.
struct TCollectionLevel {
  std::vector<TValue> Items; // the root's documents, or the array's elements
  std::set<std::string> Expanded; // dotted names of the expanded document columns
  QString Description;
  QString ArrayName; // the column of the elements that are not documents
  // The cell of the level below from which this level was opened.
  int32_t ParentRow = -1;
  int32_t ParentColumn = -1;
  // Where the array stands inside the parent row's value; empty when that row's element is itself
  // the array (an array within an array).
  TPath ParentPath;
  // The item registered for this level. Whoever drops the level must also take this handle out of
  // the registry, which DropAbove leaves to its caller.
  TDeverirHandle Handle = 0;
  // Rebuilt on every change: the rows as a dataset, and each column's path in a row's value.
  TDataset Shown;
  // Parallel to Shown.Columns(). An empty path stands for the element itself, in the column of the
  // elements that are not documents.
  std::vector<TPath> ColumnPaths;
};

// The state shared by the items of one opened collection. States runs parallel to the root's
// Items, so whatever adds, removes or reloads root rows must change both together.
class TCollectionStack {
public:
  // Guards the fields below. It is not recursive: code running under it, such as the body of an
  // EditLevel call, must not call a function here that locks the stack again.
  std::mutex Lock;
  QString Path;
  // Index 0 is the root, and level n + 1 was opened from a cell of level n. There is one chain,
  // not a tree: opening another array of a level first drops what stood above it.
  std::vector<TCollectionLevel> Levels;
  // The root's rows: Unchanged, Inserted or Updated; deleted documents leave the rows.
  std::vector<TRowStatus> States;
  // Counts deleted documents that the file still holds; one inserted and deleted again before a
  // save is not counted.
  int32_t DeletedCount = 0;
  // Why the last save failed; empty after one that succeeded.
  QString LastSaveError;
  // Why the last edit of a row or cell was refused; empty after one that was made.
  QString LastEditError;
};

namespace {

// A row's fields as the grid shows them: an expanded document's fields follow it, named by their
// dotted path.
void Flatten(const TDocument& doc, const std::string& prefix, const TPath& path,
             const std::set<std::string>& expanded, TDocument& out, std::map<std::string, TPath>& paths)
{
  // With "address" expanded, the document {address: {city: "Rome"}} gives the column "address"
  // with the path {address}, then "address.city" with the path {address, city}. The path is kept
  // apart from the name because a key may itself contain a dot, so the name cannot be split back
  // into keys.
  for (const auto& [key, value] : doc.Fields) {
    const std::string name = prefix.empty() ? key : prefix + '.' + key;
    TPath inner = path;
    inner.push_back(key);
    // A key that really is "a.b" and the field b of an expanded a share one name. The first one
    // met gives the row its value.
    if (!out.Find(name))
      out.Fields.emplace_back(name, value);
    // The map is shared by the rows of a level, and emplace leaves an existing entry alone, so the
    // first row that has a name decides its path.
    paths.emplace(name, inner);
    if (value.IsDoc() && expanded.contains(name))
      Flatten(value.DocValue(), name, inner, expanded, out, paths);
  }
}

void Rebuild(TCollectionLevel& level)
{
  // Has to run after each change of Items or Expanded, since the grid reads Shown and cell access
  // goes through ColumnPaths. Both are made anew, so column numbers and references into
  // ColumnPaths from before the call no longer hold.
  std::vector<TDocument> rows;
  rows.reserve(level.Items.size());
  std::map<std::string, TPath> paths;
  for (const TValue& item : level.Items) {
    TDocument row;
    if (item.IsDoc()) {
      Flatten(item.DocValue(), {}, {}, level.Expanded, row, paths);
    } else {
      row.Fields.emplace_back(level.ArrayName.toStdString(), item);
      // An array may mix kinds: [{a: 1}, 5] shows a column "a" for the first row and the array's
      // own column for the second, whose empty path means the element as a whole.
      paths.emplace(level.ArrayName.toStdString(), TPath());
    }
    rows.push_back(std::move(row));
  }
  level.Shown = DocumentsDataset(rows);
  level.ColumnPaths.clear();
  // The dataset decides the order of the columns, so the paths are looked up by column name to
  // line up with it.
  for (const TDatasetColumn& column : level.Shown.Columns())
    level.ColumnPaths.push_back(paths[column.Name.toStdString()]);
}

// Whether the level has the row and the column.
bool ValidCell(const TCollectionLevel& level, int32_t column, int32_t row)
{
  // The signs are tested before the casts, because a negative number cast to size_t would become a
  // huge one.
  return row >= 0 && size_t(row) < level.Items.size() && column >= 0 && size_t(column) < level.ColumnPaths.size();
}

// The value a row holds at a column's path; Missing when there is none.
TValue CellValue(const TCollectionLevel& level, int32_t column, int32_t row)
{
  if (!ValidCell(level, column, row))
    return {};
  const TValue& item = level.Items[size_t(row)];
  const TPath& path = level.ColumnPaths[size_t(column)];
  // The column of plain elements has nothing to show for a row that is a document, and the test
  // after it covers the reverse: a field's column over a plain element.
  if (path.empty())
    return item.IsDoc() ? TValue() : item;
  if (!item.IsDoc())
    return {};
  const TValue* value = &item;
  for (const std::string& key : path) {
    // A step through something that is no document ends the walk. For the path {address, city}, a
    // row whose address is the text "unknown" gives Missing, just as a row without an address
    // does.
    value = value->IsDoc() ? value->DocValue().Find(key) : nullptr;
    if (!value)
      return {};
  }
  return *value;
}

// A handle resolved to its stack and level. Holding the shared pointer keeps the stack, and the
// lock inside it, alive while the caller takes the handles of its levels out of the registry.
struct TFound {
  std::shared_ptr<TCollectionStack> Stack;
  int32_t Level = -1;
  explicit operator bool() const { return Stack != nullptr; }
};

// Looks the handle up without the stack's lock. Another call may drop the level before the caller
// has locked the stack, so an index found here has to be compared with Levels.size() under the
// lock before it is used.
TFound FindLevel(TDeverirHandle dataset)
{
  const auto item = Find<TCollectionDatasetItem>(dataset);
  return item ? TFound{item->Stack(), item->Level()} : TFound{};
}

// Frees the levels above the given one; their handles go after the lock is let go.
std::vector<TDeverirHandle> DropAbove(TCollectionStack& stack, int32_t level)
{
  // The caller holds the lock. With three levels and level 0 given, the handles of levels 2 and 1
  // come back in that order and the root stays. References to the levels that stay remain good, as
  // only the vector's end is removed.
  std::vector<TDeverirHandle> handles;
  while (int32_t(stack.Levels.size()) > level + 1) {
    handles.push_back(stack.Levels.back().Handle);
    stack.Levels.pop_back();
  }
  return handles;
}

// To be called once the stack's lock has been released, with the handles DropAbove collected under
// it.
void TakeAll(const std::vector<TDeverirHandle>& handles)
{
  for (const TDeverirHandle handle : handles)
    TakeItem(handle);
}

// A value as the shell writes it (unquoted keys, single quotes, ObjectId("..."), ISODate("..."),
// NumberLong(...), ...); the error of the JSON reading stays when the shell cannot read it either.
std::optional<TValue> ParseShellValue(const QString& text, QString& error)
{
  TShellScriptError shellError;
  const TBsonDocument holder = ReadShellValue(text, QString(), shellError);
  // Leaves the error as the JSON reader set it, so the user is told about the JSON and not about
  // the second attempt.
  if (!holder)
    return std::nullopt;
  TDocument doc = Docs::FromBson(holder.get());
  const TValue* value = doc.Find("v");
  if (!value)
    return std::nullopt;
  // The text was read after all, so the JSON reader's message must go: ValidateCollectionDocument
  // takes any text left in error for a refusal.
  error.clear();
  return *value;
}

// A value read from JSON text: one document, or (wrapped) any value.
std::optional<TValue> ParseValue(const QString& text, bool documentOnly, QString& error)
{
  // The reader takes whole documents, so a lone value such as 5 is read as the field v of {"v": 5}
  // and taken out again at the end.
  const QByteArray json = documentOnly ? text.toUtf8() : "{\"v\": " + text.toUtf8() + "\n}";
  bson_t bson;
  if (text.trimmed().isEmpty()) {
    error = u"Document cannot be empty."_s;
    return std::nullopt;
  }
  // The reader would take a top-level array for a document numbered by its places.
  if (documentOnly && !text.trimmed().startsWith(u'{')) {
    error = u"The text is no document: a document begins with \"{\"."_s;
    return std::nullopt;
  }
  // What is no Extended JSON may still be shell notation. The second reader gets the text as
  // typed, without the wrapping, and puts its value under v itself.
  if (!Docs::BsonFromExtendedJson(json.toStdString(), &bson, error))
    return ParseShellValue(text, error);
  // The fields are converted before the BSON is destroyed, because the result is made from doc
  // afterwards.
  TDocument doc = Docs::FromBson(&bson);
  Bson().Destroy(&bson);
  if (documentOnly)
    return TValue::Doc(std::move(doc));
  const TValue* value = doc.Find("v");
  return value ? std::optional<TValue>(*value) : std::nullopt;
}

// Carries a changed level's elements down into the cell it was opened from, level by level, and
// marks the root document changed.
void Propagate(TCollectionStack& stack, int32_t level)
{
  // Starts at the changed level and ends at the root, where the loop does nothing. An edit in
  // level 2 writes that level's elements into their row of level 1, then level 1's elements into
  // their row of the root, so the root's documents hold nested edits too and a save needs nothing
  // but them.
  for (; level > 0; --level) {
    TCollectionLevel& above = stack.Levels[size_t(level)];
    TCollectionLevel& below = stack.Levels[size_t(level - 1)];
    TValue& holder = below.Items[size_t(above.ParentRow)];
    // In an array within an array the parent row is the array itself, so the whole element is
    // replaced instead of a field in it.
    if (above.ParentPath.empty())
      holder = TValue::Array(above.Items);
    else
      Docs::SetPath(holder.MutableDoc(), above.ParentPath, TValue::Array(above.Items));
    Rebuild(below);
    // An Inserted document stays Inserted: it is still new to the file, whatever is changed in it
    // before the save.
    if (level - 1 == 0 && stack.States[size_t(above.ParentRow)] == TRowStatus::Unchanged)
      stack.States[size_t(above.ParentRow)] = TRowStatus::Updated;
  }
}

// A value as relaxed Extended JSON, a text in quotes: what reading it back as a value gives again.
std::string ValueJson(const TValue& value)
{
  TDocument wrap;
  wrap.Set("v", value);
  const std::string json = Docs::ToExtendedJson(wrap);
  // { "v" : ... }
  const size_t start = json.find(':');
  // In { "v" : 5 } the first colon is at 6 and the length is 11, so the cut starts at 8 and takes
  // 11 - 6 - 4 = 1 character, the 5. The 4 stands for the colon, the space after it and the
  // closing space and brace. Colons within the value do no harm, since the key's own comes first.
  return start == std::string::npos ? json : json.substr(start + 2, json.size() - start - 4);
}

QString ReadDocuments(const QString& path, std::vector<TValue>& documents)
{
  Docs::TCollectionReader reader(path);
  TDocument doc;
  while (reader.Next(doc)) {
    documents.push_back(TValue::Doc(std::move(doc)));
    // The document was moved from, so it is made empty again before the next one is read into it.
    doc = {};
  }
  // Next ends the loop both at the end of the file and at a failure, and the error text tells them
  // apart. After a failure the list may hold the documents read before it, so callers look at the
  // error before they use the list.
  return reader.Error();
}

// Runs an edit under the stack's lock: the edit answers an error or empty.
template <class Edit>
QString EditLevel(TDeverirHandle dataset, Edit edit)
{
  // The edit gets the stack and a level index already checked against it. Handles it frees have to
  // be collected in a variable outside the edit and taken after this function returns, when the
  // lock is released.
  const TFound found = FindLevel(dataset);
  if (!found)
    return u"The dataset is no dataset of a collection."_s;
  const std::lock_guard lock(found.Stack->Lock);
  // The level may have been dropped by another call after its handle was found.
  if (size_t(found.Level) >= found.Stack->Levels.size())
    return u"The dataset is no longer shown."_s;
  return edit(*found.Stack, found.Level);
}

} // namespace

int32_t TCollectionDatasetItem::ColumnCount() const
{
  const std::lock_guard lock(FStack->Lock);
  // A level already dropped reads as an empty dataset, so a grid that still holds its item gets no
  // rows instead of an index past the end. The other readers of this item answer in the same way.
  return size_t(FLevel) < FStack->Levels.size() ? FStack->Levels[size_t(FLevel)].Shown.ColumnCount() : 0;
}

int32_t TCollectionDatasetItem::RowCount() const
{
  const std::lock_guard lock(FStack->Lock);
  return size_t(FLevel) < FStack->Levels.size() ? FStack->Levels[size_t(FLevel)].Shown.RowCount() : 0;
}

TDatasetColumn TCollectionDatasetItem::Column(int32_t column) const
{
  const std::lock_guard lock(FStack->Lock);
  if (size_t(FLevel) >= FStack->Levels.size())
    return {};
  const QList<TDatasetColumn>& columns = FStack->Levels[size_t(FLevel)].Shown.Columns();
  return column >= 0 && column < columns.size() ? columns.at(column) : TDatasetColumn();
}

std::optional<QVariant> TCollectionDatasetItem::Value(int32_t column, int32_t row) const
{
  const std::lock_guard lock(FStack->Lock);
  if (size_t(FLevel) >= FStack->Levels.size())
    return std::nullopt;
  const QVariant* cell = FStack->Levels[size_t(FLevel)].Shown.Cell(column, row);
  // The cell is copied while the lock is held, because the pointer leads into Shown, which the
  // next edit replaces.
  return cell ? std::optional<QVariant>(*cell) : std::nullopt;
}

bool TCollectionDatasetItem::Exists(int32_t column, int32_t row) const
{
  const std::lock_guard lock(FStack->Lock);
  if (size_t(FLevel) >= FStack->Levels.size())
    return false;
  const TCollectionLevel& level = FStack->Levels[size_t(FLevel)];
  // Tells a field that is absent from the row's document from one that is there with a null value.
  return ValidCell(level, column, row) && !CellValue(level, column, row).IsMissing();
}

TDataset TCollectionDatasetItem::Snapshot(const QList<int32_t>& rows) const
{
  const std::lock_guard lock(FStack->Lock);
  if (size_t(FLevel) >= FStack->Levels.size())
    return {};
  const TDataset& shown = FStack->Levels[size_t(FLevel)].Shown;
  QList<QVariantList> values;
  // Rows come in the order asked for. A row outside the dataset is skipped, and one named twice is
  // copied twice. The result owns its values, so later edits do not change it.
  for (const int32_t row : rows) {
    if (row < 0 || row >= shown.RowCount())
      continue;
    QVariantList cells;
    for (int32_t column = 0; column < shown.ColumnCount(); ++column)
      cells.append(*shown.Cell(column, row));
    values.append(cells);
  }
  return TDataset(shown.Columns(), values, 0, false);
}

TDeverirHandle OpenCollectionDataset(const QString& path, QString& error)
{
  auto stack = std::make_shared<TCollectionStack>();
  stack->Path = path;
  TCollectionLevel root;
  // The file is read before anything is registered, so a failed read gives 0 and leaves no handle
  // behind.
  error = ReadDocuments(path, root.Items);
  if (!error.isEmpty())
    return 0;
  root.Description = QFileInfo(path).completeBaseName();
  Rebuild(root);
  stack->States.assign(root.Items.size(), TRowStatus::Unchanged);
  stack->Levels.push_back(std::move(root));
  // The item needs the stack and the handle comes from the item, so the root's Handle can be
  // filled in only after its level has been added. The stack is not locked here, as its handle has
  // not been given out yet.
  const TDeverirHandle handle = AddItem(std::make_shared<TCollectionDatasetItem>(stack, 0));
  stack->Levels.front().Handle = handle;
  return handle;
}

void CloseCollectionDataset(TDeverirHandle dataset)
{
  const TFound found = FindLevel(dataset);
  if (!found)
    return;
  std::vector<TDeverirHandle> handles;
  {
    const std::lock_guard lock(found.Stack->Lock);
    // The handle of any level closes the whole stack. The file is not written, so edits that were
    // not saved are lost with it.
    handles = DropAbove(*found.Stack, 0);
    if (!found.Stack->Levels.empty())
      handles.push_back(found.Stack->Levels.front().Handle);
  }
  TakeAll(handles);
}

bool IsCollectionDataset(TDeverirHandle dataset) { return bool(FindLevel(dataset)); }

bool ExpandCollectionDocumentField(TDeverirHandle dataset, int32_t column)
{
  return EditLevel(dataset, [column](TCollectionStack& stack, int32_t index) {
           TCollectionLevel& level = stack.Levels[size_t(index)];
           for (int32_t row = 0; row < int32_t(level.Items.size()); ++row) {
             // One document in the column is enough, since the expansion is kept by name for the
             // whole level. Rows with another kind of value there show nothing in the new
             // sub-columns. A column out of range yields Missing in each row and ends in the
             // refusal below.
             if (CellValue(level, column, row).IsDoc()) {
               level.Expanded.insert(level.Shown.FieldName(column).toStdString());
               Rebuild(level);
               return QString();
             }
           }
           return u"The column holds no document."_s;
         })
    .isEmpty();
}

bool CollapseCollectionDocumentField(TDeverirHandle dataset, int32_t column)
{
  return EditLevel(dataset, [column](TCollectionStack& stack, int32_t index) {
           TCollectionLevel& level = stack.Levels[size_t(index)];
           const std::string name = level.Shown.FieldName(column).toStdString();
           if (!level.Expanded.contains(name))
             return u"The column is not expanded."_s;
           // The sub-fields expanded below it go with it.
           std::erase_if(level.Expanded, [&name](const std::string& expanded) {
             // Collapsing "address" also removes "address.geo" but keeps "address2", because the
             // dot is part of the prefix compared. Left in the set, "address.geo" would open again
             // by itself the next time "address" is expanded.
             return expanded == name || expanded.starts_with(name + '.');
           });
           Rebuild(level);
           return QString();
         })
    .isEmpty();
}

void CollapseAllCollectionDocumentFields(TDeverirHandle dataset)
{
  EditLevel(dataset, [](TCollectionStack& stack, int32_t index) {
    TCollectionLevel& level = stack.Levels[size_t(index)];
    level.Expanded.clear();
    Rebuild(level);
    return QString();
  });
}

bool CollectionDocumentFieldIsExpanded(TDeverirHandle dataset, int32_t column)
{
  return EditLevel(dataset, [column](TCollectionStack& stack, int32_t index) {
           const TCollectionLevel& level = stack.Levels[size_t(index)];
           // The text "no" is never shown: an empty answer means yes, and the caller turns it into
           // a bool.
           return level.Expanded.contains(level.Shown.FieldName(column).toStdString()) ? QString() : u"no"_s;
         })
    .isEmpty();
}

TDeverirHandle ExpandCollectionArrayCell(TDeverirHandle dataset, int32_t column, int32_t row)
{
  const TFound found = FindLevel(dataset);
  if (!found)
    return 0;
  std::vector<TDeverirHandle> freed;
  TDeverirHandle handle = 0;
  {
    const std::lock_guard lock(found.Stack->Lock);
    TCollectionStack& stack = *found.Stack;
    if (size_t(found.Level) >= stack.Levels.size())
      return 0;
    // CellValue gives a copy, so the new level owns its elements. Edits to them reach this cell
    // through Propagate and not by sharing.
    const TValue array = CellValue(stack.Levels[size_t(found.Level)], column, row);
    if (!array.IsArray())
      return 0;
    // A level has at most one opened array above it, so arrays opened before are closed first,
    // also when the same cell is opened again.
    freed = DropAbove(stack, found.Level);
    // This reference must not be used after the push_back below, which may move the levels in
    // memory.
    const TCollectionLevel& below = stack.Levels[size_t(found.Level)];
    TCollectionLevel level;
    level.Items = array.ArrayValue();
    const QString name = below.Shown.FieldName(column);
    // The last part of a dotted column name: elements of "customer.phones" are shown under
    // "phones".
    level.ArrayName = name.section(u'.', -1);
    // Rows are counted from 1 for the reader: row 2 of "customer.phones" is described as
    // "customer.phones [3]".
    level.Description = u"%1 [%2]"_s.arg(name, QString::number(row + 1));
    level.ParentRow = row;
    level.ParentColumn = column;
    level.ParentPath = below.ColumnPaths[size_t(column)];
    Rebuild(level);
    // The size before the push is the index the new level will have. The item is registered first
    // so that the level already carries its handle when it joins the stack.
    handle = AddItem(std::make_shared<TCollectionDatasetItem>(found.Stack, int32_t(stack.Levels.size())));
    level.Handle = handle;
    stack.Levels.push_back(std::move(level));
  }
  TakeAll(freed);
  return handle;
}

namespace {

// The level of a handle in the stack; -1 for one that is not in it.
int32_t LevelOf(const TCollectionStack& stack, TDeverirHandle handle)
{
  // The caller holds the lock. Handles are compared instead of looked up, so a handle of another
  // stack is not found here.
  for (size_t index = 0; index < stack.Levels.size(); ++index)
    if (stack.Levels[index].Handle == handle)
      return int32_t(index);
  return -1;
}

} // namespace

bool CollapseCollectionArrayDatasetAt(TDeverirHandle dataset, TDeverirHandle target)
{
  const TFound found = FindLevel(dataset);
  if (!found)
    return false;
  std::vector<TDeverirHandle> freed;
  {
    const std::lock_guard lock(found.Stack->Lock);
    const int32_t level = LevelOf(*found.Stack, target);
    if (level < 0)
      return false;
    // The target itself stays open. When it is already the top level nothing is dropped, and the
    // answer is still true.
    freed = DropAbove(*found.Stack, level);
  }
  TakeAll(freed);
  return true;
}

TDeverirHandle RestoreCollectionRootDataset(TDeverirHandle dataset)
{
  const TFound found = FindLevel(dataset);
  if (!found)
    return 0;
  std::vector<TDeverirHandle> freed;
  TDeverirHandle root = 0;
  {
    const std::lock_guard lock(found.Stack->Lock);
    // The handle passed in may itself be among those dropped, so the caller goes on with the
    // root's handle returned here.
    freed = DropAbove(*found.Stack, 0);
    root = found.Stack->Levels.empty() ? 0 : found.Stack->Levels.front().Handle;
  }
  TakeAll(freed);
  return root;
}

int32_t CollectionStackedDatasetsCount(TDeverirHandle dataset)
{
  const TFound found = FindLevel(dataset);
  if (!found)
    return 0;
  const std::lock_guard lock(found.Stack->Lock);
  return int32_t(found.Stack->Levels.size());
}

TDeverirHandle CollectionStackedDatasetAt(TDeverirHandle dataset, int32_t index)
{
  const TFound found = FindLevel(dataset);
  if (!found)
    return 0;
  const std::lock_guard lock(found.Stack->Lock);
  return index >= 0 && size_t(index) < found.Stack->Levels.size() ? found.Stack->Levels[size_t(index)].Handle : 0;
}

QString CollectionStackedDatasetDescription(TDeverirHandle dataset)
{
  const TFound found = FindLevel(dataset);
  if (!found)
    return {};
  const std::lock_guard lock(found.Stack->Lock);
  return size_t(found.Level) < found.Stack->Levels.size() ? found.Stack->Levels[size_t(found.Level)].Description
                                                          : QString();
}

namespace {

// The row or the column (part) of the target's cell that the level stacked right above it was
// opened from; -1 when no level stands above the target.
int32_t OpenedFromCell(TDeverirHandle dataset, TDeverirHandle target, int32_t TCollectionLevel::*part)
{
  const TFound found = FindLevel(dataset);
  if (!found)
    return -1;
  const std::lock_guard lock(found.Stack->Lock);
  const TCollectionStack& stack = *found.Stack;
  const int32_t level = LevelOf(stack, target);
  // A level records the cell it was opened from in the level below, so the answer for the target
  // is read from the level after it. If level 1 was opened from row 4 of the root, asking for the
  // root gives 4.
  return level >= 0 && size_t(level) + 1 < stack.Levels.size() ? stack.Levels[size_t(level) + 1].*part : -1;
}

} // namespace

QString CollectionCellPath(TDeverirHandle dataset, int32_t column, int32_t row)
{
  const TFound found = FindLevel(dataset);
  if (!found)
    return {};
  const std::lock_guard lock(found.Stack->Lock);
  const TCollectionStack& stack = *found.Stack;
  // From the cell down to the root: each level's part is its row (an element of the array it was
  // opened from) and its column's path in that element; the root's rows are the documents.
  QStringList parts;
  // With "orders" opened from row 4 of the root and "qty" asked for in its row 2, the pass for
  // level 1 gives "2.qty" and the pass for the root puts "orders" before it: "orders.2.qty".
  for (int32_t level = found.Level; level >= 0; --level) {
    const TCollectionLevel& at = stack.Levels[size_t(level)];
    if (row < 0 || size_t(row) >= at.Items.size() || column < 0 || size_t(column) >= at.ColumnPaths.size())
      return {};
    const TPath& path = at.ColumnPaths[size_t(column)];
    // The keys are taken from last to first because each is put in front of the parts already
    // there.
    for (auto name = path.rbegin(); name != path.rend(); ++name)
      parts.prepend(QString::fromStdString(*name));
    // The root's row chooses the document and is no place within it, so it stays out of the path.
    if (level > 0)
      parts.prepend(QString::number(row));
    // The next pass looks at the cell this level was opened from.
    column = at.ParentColumn;
    row = at.ParentRow;
  }
  return parts.join(u'.');
}

int32_t CollectionRowAtDataset(TDeverirHandle dataset, TDeverirHandle target)
{
  return OpenedFromCell(dataset, target, &TCollectionLevel::ParentRow);
}

int32_t CollectionColumnAtDataset(TDeverirHandle dataset, TDeverirHandle target)
{
  return OpenedFromCell(dataset, target, &TCollectionLevel::ParentColumn);
}

QString CollectionRowJson(TDeverirHandle dataset, int32_t row)
{
  QString json;
  EditLevel(dataset, [row, &json](TCollectionStack& stack, int32_t index) {
    const TCollectionLevel& level = stack.Levels[size_t(index)];
    if (row < 0 || size_t(row) >= level.Items.size())
      return u"no row"_s;
    const TValue& item = level.Items[size_t(row)];
    // The text suits the edit functions, which take a whole document at the root and any value in
    // an opened array. A text element therefore comes with its quotes. When the row does not exist
    // the result stays empty and the reason is not passed on.
    json = QString::fromStdString(item.IsDoc() ? Docs::ToExtendedJson(item.DocValue()) : ValueJson(item));
    return QString();
  });
  return json;
}

QString ValidateCollectionDocument(const QString& text)
{
  QString error;
  // The parsed value is thrown away; what counts is whether an error was left.
  ParseValue(text, true, error);
  return error;
}

QString InsertCollectionDocument(TDeverirHandle dataset, const QString& text)
{
  return EditLevel(dataset, [&text](TCollectionStack& stack, int32_t index) {
    QString error;
    // The root takes documents alone, while an array takes any value: 5 is refused at level 0 and
    // appended at level 1.
    std::optional<TValue> value = ParseValue(text, index == 0, error);
    if (!value)
      return error;
    TCollectionLevel& level = stack.Levels[size_t(index)];
    level.Items.push_back(std::move(*value));
    // Has to go along with the new item, since States is indexed by the root's rows.
    if (index == 0)
      stack.States.push_back(TRowStatus::Inserted);
    Rebuild(level);
    Propagate(stack, index);
    return QString();
  });
}

QString UpdateCollectionDocument(TDeverirHandle dataset, int32_t row, const QString& text)
{
  return EditLevel(dataset, [row, &text](TCollectionStack& stack, int32_t index) {
    TCollectionLevel& level = stack.Levels[size_t(index)];
    if (row < 0 || size_t(row) >= level.Items.size())
      return u"There is no document to edit"_s;
    QString error;
    std::optional<TValue> value = ParseValue(text, index == 0, error);
    if (!value)
      return error;
    level.Items[size_t(row)] = std::move(*value);
    // Replacing a document that is not saved yet leaves it Inserted.
    if (index == 0 && stack.States[size_t(row)] == TRowStatus::Unchanged)
      stack.States[size_t(row)] = TRowStatus::Updated;
    Rebuild(level);
    Propagate(stack, index);
    return QString();
  });
}

QString DeleteCollectionDocument(TDeverirHandle dataset, int32_t row)
{
  // Declared outside the edit so that the handles outlive the lock and are taken after it.
  std::vector<TDeverirHandle> freed;
  const QString error = EditLevel(dataset, [row, &freed](TCollectionStack& stack, int32_t index) {
    TCollectionLevel& level = stack.Levels[size_t(index)];
    if (row < 0 || size_t(row) >= level.Items.size())
      return stack.LastEditError = u"There is no document to delete."_s;
    stack.LastEditError.clear();
    // The arrays opened above it no longer have their place.
    freed = DropAbove(stack, index);
    level.Items.erase(level.Items.begin() + row);
    if (index == 0) {
      // The status is read before it is erased below. A document inserted since the last save is
      // not in the file, so its removal is no pending deletion.
      if (stack.States[size_t(row)] != TRowStatus::Inserted)
        ++stack.DeletedCount;
      stack.States.erase(stack.States.begin() + row);
    }
    Rebuild(level);
    Propagate(stack, index);
    return QString();
  });
  TakeAll(freed);
  return error;
}

int32_t CollectionPendingCount(TDeverirHandle dataset, TRowStatus status)
{
  int32_t count = 0;
  EditLevel(dataset, [status, &count](TCollectionStack& stack, int32_t) {
    // Deleted documents have left the rows and so have no entry in States; their number is kept on
    // its own.
    count = status == TRowStatus::Deleted ? stack.DeletedCount
                                          : int32_t(std::count(stack.States.begin(), stack.States.end(), status));
    return QString();
  });
  return count;
}

TRowStatus CollectionRowStatus(TDeverirHandle dataset, int32_t row)
{
  TRowStatus status = TRowStatus::Unchanged;
  EditLevel(dataset, [row, &status](TCollectionStack& stack, int32_t index) {
    // Statuses belong to root documents, so a row of an opened array answers Unchanged even after
    // an edit. The edit shows on the document that holds the array.
    if (index == 0 && row >= 0 && size_t(row) < stack.States.size())
      status = stack.States[size_t(row)];
    return QString();
  });
  return status;
}

QString SaveCollection(TDeverirHandle dataset)
{
  const QString error = EditLevel(dataset, [](TCollectionStack& stack, int32_t) {
    // QSaveFile writes to a temporary file and puts it in place of the real one at commit, so a
    // save that fails before that leaves the old file as it was.
    QSaveFile file(stack.Path);
    if (!file.open(QIODevice::WriteOnly))
      return u"%1: %2"_s.arg(QFileInfo(stack.Path).fileName(), file.errorString());
    file.write("[");
    // The root is written whichever level's handle was given, as nested edits have already been
    // carried into it.
    const std::vector<TValue>& documents = stack.Levels.front().Items;
    for (size_t index = 0; index < documents.size(); ++index) {
      bson_t* bson = Docs::ToBson(documents[index].DocValue());
      // The canonical form writes each number with its BSON type, so a 64-bit integer does not
      // come back as a 32-bit one when the file is read again.
      char* json = Bson().AsCanonicalExtendedJson(bson, nullptr);
      // The comma goes before each document but the first, so none is left after the last one.
      file.write(index == 0 ? "\n" : ",\n");
      file.write(json ? json : "{}");
      Bson().Free(json);
      Bson().Destroy(bson);
    }
    file.write("\n]\n");
    if (!file.commit())
      return u"%1: %2"_s.arg(QFileInfo(stack.Path).fileName(), file.errorString());
    // Done only after the commit has succeeded; after a failure the edits are still counted as
    // pending and can be saved again.
    std::fill(stack.States.begin(), stack.States.end(), TRowStatus::Unchanged);
    stack.DeletedCount = 0;
    return QString();
  });
  // EditLevel has released the lock by now, so it is taken again. Storing the result here also
  // covers the refusals EditLevel makes itself, and a success stores the empty text that clears
  // the last failure.
  if (const TFound found = FindLevel(dataset)) {
    const std::lock_guard lock(found.Stack->Lock);
    found.Stack->LastSaveError = error;
  }
  return error;
}

QString CollectionLastSaveError(TDeverirHandle dataset)
{
  const TFound found = FindLevel(dataset);
  if (!found)
    return {};
  const std::lock_guard lock(found.Stack->Lock);
  return found.Stack->LastSaveError;
}

QString DiscardCollectionEdits(TDeverirHandle dataset)
{
  std::vector<TDeverirHandle> freed;
  const QString error = EditLevel(dataset, [&freed](TCollectionStack& stack, int32_t) {
    std::vector<TValue> documents;
    // The file is read into a separate list first. If that fails, the edits and the opened arrays
    // stay as they are.
    if (const QString error = ReadDocuments(stack.Path, documents); !error.isEmpty())
      return stack.LastEditError = error;
    stack.LastEditError.clear();
    freed = DropAbove(stack, 0);
    TCollectionLevel& root = stack.Levels.front();
    // Only the root's values are exchanged. Its expanded fields are kept, so the grid shows the
    // same sub-columns over the reloaded documents.
    root.Items = std::move(documents);
    Rebuild(root);
    stack.States.assign(root.Items.size(), TRowStatus::Unchanged);
    stack.DeletedCount = 0;
    return QString();
  });
  TakeAll(freed);
  return error;
}

int32_t CollectionCellValueType(TDeverirHandle dataset, int32_t column, int32_t row)
{
  int32_t type = 0;
  EditLevel(dataset, [&](TCollectionStack& stack, int32_t index) {
    type = CollectionValueTypeOf(CellValue(stack.Levels[size_t(index)], column, row));
    return QString();
  });
  return type;
}

namespace {

// Removes the field at the path from the document, when it has one.
void RemovePath(TDocument& doc, const TPath& path)
{
  TDocument* holder = &doc;
  // The path must not be empty. For {address, city} the loop steps into address and city is
  // removed from it; address itself stays, even with no fields left. If a step is missing or no
  // document, there is nothing to remove.
  for (size_t index = 0; index + 1 < path.size(); ++index) {
    TValue* inner = holder->Find(path[index]);
    if (!inner || !inner->IsDoc())
      return;
    holder = &inner->MutableDoc();
  }
  holder->Remove(path.back());
}

// Puts the value into a valid cell (a Missing one removes the field), cached as an edit of the
// document holding it; the arrays opened above the level, which may have come from the cell, go.
void PutCellValue(TCollectionStack& stack, int32_t index, int32_t column, int32_t row, const TValue& value,
                  std::vector<TDeverirHandle>& freed)
{
  // The caller has checked the cell and that a column with a path stands over a document, and it
  // takes the freed handles after the lock is released.
  stack.LastEditError.clear();
  freed = DropAbove(stack, index);
  TCollectionLevel& level = stack.Levels[size_t(index)];
  TValue& item = level.Items[size_t(row)];
  // A reference into ColumnPaths, which Rebuild clears, so the rebuild has to come after its last
  // use.
  const TPath& path = level.ColumnPaths[size_t(column)];
  if (path.empty())
    item = value;
  else if (value.IsMissing())
    RemovePath(item.MutableDoc(), path);
  else
    Docs::SetPath(item.MutableDoc(), path, value);
  if (index == 0 && stack.States[size_t(row)] == TRowStatus::Unchanged)
    stack.States[size_t(row)] = TRowStatus::Updated;
  Rebuild(level);
  Propagate(stack, index);
}

} // namespace

QString SetCollectionCellType(TDeverirHandle dataset, int32_t column, int32_t row, int32_t valueType)
{
  std::vector<TDeverirHandle> freed;
  const QString error = EditLevel(dataset, [&](TCollectionStack& stack, int32_t index) {
    QString reason;
    const std::optional<TValue> converted =
      ConvertCollectionValue(CellValue(stack.Levels[size_t(index)], column, row), valueType, reason);
    if (!converted)
      return stack.LastEditError = reason;
    PutCellValue(stack, index, column, row, *converted, freed);
    return QString();
  });
  TakeAll(freed);
  return error;
}

QString SetCollectionCellValue(TDeverirHandle dataset, int32_t column, int32_t row, const TValue& value)
{
  std::vector<TDeverirHandle> freed;
  const QString error = EditLevel(dataset, [&](TCollectionStack& stack, int32_t index) {
    const TCollectionLevel& level = stack.Levels[size_t(index)];
    if (!ValidCell(level, column, row))
      return stack.LastEditError = u"There is no such value."_s;
    // The whole path is compared, and at the root alone: "customer._id" and the _id of a document
    // inside an array can be changed.
    if (index == 0 && level.ColumnPaths[size_t(column)] == TPath{"_id"})
      return stack.LastEditError = u"A document keeps its _id."_s;
    // True for a column that names a field, false for the one that shows plain elements
    // themselves.
    const bool field = !level.ColumnPaths[size_t(column)].empty();
    if (field && !level.Items[size_t(row)].IsDoc())
      return stack.LastEditError = u"An element that is no document has no fields."_s;
    // A Missing value means removing the field. A plain element has none, and removing the element
    // is the work of DeleteCollectionDocument, which also moves up the rows after it.
    if (!field && value.IsMissing())
      return stack.LastEditError = u"An element that is no document is deleted as a whole element."_s;
    PutCellValue(stack, index, column, row, value, freed);
    return QString();
  });
  TakeAll(freed);
  return error;
}

namespace {

// The value types a text typed into a cell cannot stand for: containers (changed through their
// own dataset or the document dialog), bytes, and the types that hold no value.
bool TypedInto(int32_t valueType)
{
  switch (valueType) {
  case vtDocument:
  case vtArray:
  case vtBinary:
  case vtFunction:
  case vtMD5:
  case vtUser:
  case vtUndefined:
  case vtMaxKey:
  case vtMinKey:
    return false;
  // Null counts as typed into: SetCollectionCellText makes the typed text a string there.
  default:
    return true;
  }
}

} // namespace

bool CollectionCellIsEditable(TDeverirHandle dataset, int32_t column, int32_t row)
{
  bool editable = false;
  EditLevel(dataset, [&](TCollectionStack& stack, int32_t index) {
    const TCollectionLevel& level = stack.Levels[size_t(index)];
    if (!ValidCell(level, column, row))
      return QString();
    const TPath& path = level.ColumnPaths[size_t(column)];
    // The same conditions under which SetCollectionCellValue refuses a value, with the type's own
    // limit added. A change to one belongs in the other, or the grid would offer cells whose edit
    // is then refused.
    const bool rootId = index == 0 && path == TPath{"_id"};
    const bool elementField = !path.empty() && !level.Items[size_t(row)].IsDoc();
    editable = !rootId && !elementField && TypedInto(CollectionValueTypeOf(CellValue(level, column, row)));
    return QString();
  });
  return editable;
}

QString SetCollectionCellText(TDeverirHandle dataset, int32_t column, int32_t row, int32_t valueType,
                              const QString& text)
{
  QString reason;
  std::optional<TValue> value;
  // No type was asked for, so the cell keeps the one it holds: "12" typed over a number is
  // converted to that number type, and typed over a null it becomes the text "12".
  if (valueType == vtDefault) {
    // This call locks and releases the stack by itself, as do the ones below, which is why this
    // function does not run inside EditLevel.
    const int32_t held = CollectionCellValueType(dataset, column, row);
    if (!TypedInto(held)) {
      SetCollectionLastEditError(dataset, reason = u"This value cannot be typed in: give it another Value Type first."_s);
      return reason;
    }
    valueType = held == vtDefault || held == vtNull ? vtString : held;
  }
  // Null needs no text, so whatever was typed is ignored.
  if (valueType == vtNull)
    value = TValue::Null();
  else
    value = ConvertCollectionValue(TValue::String(text.toStdString()), valueType, reason);
  if (!value) {
    SetCollectionLastEditError(dataset, reason);
    return reason;
  }
  return SetCollectionCellValue(dataset, column, row, *value);
}

std::optional<TValue> CollectionCellValue(TDeverirHandle dataset, int32_t column, int32_t row)
{
  std::optional<TValue> value;
  EditLevel(dataset, [&](TCollectionStack& stack, int32_t index) {
    // Nothing for a cell outside the level, but a Missing value for a cell whose document lacks
    // the field.
    if (ValidCell(stack.Levels[size_t(index)], column, row))
      value = CellValue(stack.Levels[size_t(index)], column, row);
    return QString();
  });
  return value;
}

bool CollectionColumnIsExpandedField(TDeverirHandle dataset, int32_t column)
{
  bool expanded = false;
  EditLevel(dataset, [&](TCollectionStack& stack, int32_t index) {
    const TCollectionLevel& level = stack.Levels[size_t(index)];
    // The length of the path decides, not a dot in the name: a plain element has 0 keys, a
    // top-level field 1 (even one named "a.b"), and a field of an expanded document at least 2.
    expanded = column >= 0 && size_t(column) < level.ColumnPaths.size() && level.ColumnPaths[size_t(column)].size() > 1;
    return QString();
  });
  return expanded;
}

void SetCollectionLastEditError(TDeverirHandle dataset, const QString& error)
{
  EditLevel(dataset, [&error](TCollectionStack& stack, int32_t) { return stack.LastEditError = error; });
}

QString CollectionValueJson(const TValue& value) { return QString::fromStdString(ValueJson(value)); }


QString DeleteCollectionCell(TDeverirHandle dataset, int32_t column, int32_t row)
{
  std::vector<TDeverirHandle> freed;
  const QString error = EditLevel(dataset, [&](TCollectionStack& stack, int32_t index) {
    const TCollectionLevel& level = stack.Levels[size_t(index)];
    if (!ValidCell(level, column, row))
      return stack.LastEditError = u"There is no value to delete."_s;
    const TPath& path = level.ColumnPaths[size_t(column)];
    if (path.empty() || !level.Items[size_t(row)].IsDoc())
      return stack.LastEditError = u"An element that is no document is deleted as a whole element."_s;
    if (index == 0 && path == TPath{"_id"})
      return stack.LastEditError = u"A document keeps its _id."_s;
    stack.LastEditError.clear();
    // Deleting a field the document does not have succeeds without touching anything: the row
    // keeps its status and the arrays opened above stay open.
    if (!CellValue(level, column, row).IsMissing())
      PutCellValue(stack, index, column, row, TValue(), freed);
    return QString();
  });
  TakeAll(freed);
  return error;
}

QString CollectionLastEditError(TDeverirHandle dataset)
{
  const TFound found = FindLevel(dataset);
  if (!found)
    return {};
  const std::lock_guard lock(found.Stack->Lock);
  return found.Stack->LastEditError;
}

namespace {

// The dotted path, in its root document, of the array a stacked level shows: the path of each
// level's array, then the place of the element the next one was opened from, and so on.
std::string ArrayPath(const TCollectionStack& stack, int32_t index)
{
  std::string path;
  const auto append = [&path](const std::string& part) { path += (path.empty() ? "" : ".") + part; };
  // With "orders" opened from the root, then "items" from its element 2, level 1 gives "orders"
  // and level 2 adds "2" and "items": "orders.2.items".
  for (int32_t level = 1; level <= index; ++level) {
    const TCollectionLevel& opened = stack.Levels[size_t(level)];
    // Level 1's parent row is the document's place in the collection and not a step within the
    // document.
    if (level > 1)
      append(std::to_string(opened.ParentRow));
    // Adds nothing for an array within an array, whose place alone names it, as in "matrix.1".
    for (const std::string& key : opened.ParentPath)
      append(key);
  }
  return path;
}

// The statement that changes an opened array's elements in their document: updateOne pushing
// them at the array's end (each of several), or setting the one row's element in its place.
QString ElementsStatement(const TCollectionStack& stack, int32_t index, const QString& collection,
                          const QList<int32_t>& rows, bool replace)
{
  const std::vector<TValue>& elements = stack.Levels[size_t(index)].Items;
  TArray chosen;
  int32_t place = -1;
  for (const int32_t row : rows)
    if (row >= 0 && size_t(row) < elements.size()) {
      chosen.push_back(elements[size_t(row)]);
      place = row;
    }
  if (chosen.empty() || (replace && chosen.size() != 1))
    return {};
  const std::string path = ArrayPath(stack, index);
  TDocument change;
  if (replace) {
    // The place is a step of the path: element 2 of "orders" is set as "orders.2".
    change.Set(path + '.' + std::to_string(place), chosen.front());
  } else if (chosen.size() == 1) {
    change.Set(path, chosen.front());
  } else {
    TDocument each;
    // $push without $each would append the list as one single element, an array within the array.
    each.Set("$each", TValue::Array(std::move(chosen)));
    change.Set(path, TValue::Doc(std::move(each)));
  }
  TDocument update;
  update.Set(replace ? "$set" : "$push", TValue::Doc(std::move(change)));
  // However deep the array lies, the statement changes the root document, which is the row that
  // level 1 was opened from. The index must therefore be at least 1, which the caller sees to.
  const TValue& holder = stack.Levels.front().Items[size_t(stack.Levels[1].ParentRow)];
  bson_t* document = Docs::ToBson(holder.DocValue());
  bson_t* written = Docs::ToBson(update);
  const QString statement = WriteShellUpdate(collection, document, written);
  // Both BSON documents belong to this function and are freed once the text has been written.
  Bson().Destroy(written);
  Bson().Destroy(document);
  return statement;
}

} // namespace

QString CollectionStatement(TDeverirHandle dataset, const QList<int32_t>& rows, bool replace)
{
  QString statement;
  EditLevel(dataset, [&](TCollectionStack& stack, int32_t index) {
    const QString collection = QFileInfo(stack.Path).completeBaseName();
    // An opened array is no collection, so its elements become an update of the document that
    // holds them.
    if (index != 0) {
      statement = ElementsStatement(stack, index, collection, rows, replace);
      return QString();
    }
    const std::vector<TValue>& documents = stack.Levels.front().Items;
    std::vector<bson_t*> written;
    for (const int32_t row : rows)
      if (row >= 0 && size_t(row) < documents.size())
        written.push_back(Docs::ToBson(documents[size_t(row)].DocValue()));
    // A replacement is written for exactly one document, an insertion for one or more. Otherwise
    // the statement stays empty, which callers can take as nothing to write.
    if (replace && written.size() == 1)
      statement = WriteShellReplace(collection, written.front());
    else if (!replace && !written.empty())
      statement = WriteShellInsert(collection, std::vector<const bson_t*>(written.begin(), written.end()));
    // Runs after either branch, and also when no statement was written, because the documents were
    // converted before the choice.
    for (bson_t* document : written)
      Bson().Destroy(document);
    return QString();
  });
  return statement;
}

namespace {

// An entry's answer: true on success, else false with the reason handed out.
uint8_t Answer(const QString& error, char** errorOut)
{
  // The caller may pass no place for the error. When it does, success stores null there, so the
  // pointer alone also tells whether the call failed.
  if (errorOut)
    *errorOut = error.isEmpty() ? nullptr : DuplicateText(error.toUtf8());
  return error.isEmpty();
}

QString ContextError(TDeverirHandle context)
{
  return ContextObject(context) == 0 ? u"The context is gone."_s : QString();
}

} // namespace

TDeverirHandle OpenCollectionDataset(TDeverirHandle context, const char* path, char** error)
{
  QString reason = ContextError(context);
  // The collection is opened only when the context exists. A null path is read as an empty one,
  // and a failure shows as the handle 0 with the reason in error.
  const TDeverirHandle dataset =
    reason.isEmpty() ? OpenCollectionDataset(QString::fromUtf8(path ? path : ""), reason) : 0;
  Answer(reason, error);
  return dataset;
}

void CloseCollectionDataset(TDeverirHandle context, TDeverirHandle hDataset)
{
  if (ContextObject(context) != 0)
    CloseCollectionDataset(hDataset);
}

uint8_t InsertDocumentInDataset(TDeverirHandle context, TDeverirHandle hDataset, const char* document, char** error)
{
  QString reason = ContextError(context);
  if (reason.isEmpty())
    reason = InsertCollectionDocument(hDataset, QString::fromUtf8(document ? document : ""));
  return Answer(reason, error);
}

uint8_t UpdateDocumentInDataset(TDeverirHandle context, TDeverirHandle hDataset, int32_t rowIndex,
                                const char* document, char** error)
{
  QString reason = ContextError(context);
  if (reason.isEmpty())
    reason = UpdateCollectionDocument(hDataset, rowIndex, QString::fromUtf8(document ? document : ""));
  return Answer(reason, error);
}

uint8_t DeleteDocumentInDataset(TDeverirHandle context, TDeverirHandle hDataset, int32_t rowIndex, char** error)
{
  QString reason = ContextError(context);
  if (reason.isEmpty())
    reason = DeleteCollectionDocument(hDataset, rowIndex);
  return Answer(reason, error);
}

uint8_t ValidateDocumentString(TDeverirHandle context, const char* document, char** error)
{
  QString reason = ContextError(context);
  if (reason.isEmpty())
    reason = ValidateCollectionDocument(QString::fromUtf8(document ? document : ""));
  return Answer(reason, error);
}

uint8_t SaveCollectionDataset(TDeverirHandle context, TDeverirHandle hDataset, char** error)
{
  QString reason = ContextError(context);
  if (reason.isEmpty())
    reason = SaveCollection(hDataset);
  return Answer(reason, error);
}

int32_t ObtainValueTypeAtIndex(TDeverirHandle context, TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex)
{
  // A missing context and a dataset that is not found both give 0.
  return ContextError(context).isEmpty() ? CollectionCellValueType(hDataset, columnIndex, rowIndex) : 0;
}

void SetCellTypeInDataset(TDeverirHandle context, TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex,
                          int32_t rowIndex, int32_t valueType)
{
  // Nothing is returned, so a refused conversion can be seen only through CollectionLastEditError.
  // Without a holder or a context the call does nothing.
  if (hCMHolder != 0 && ContextError(context).isEmpty())
    SetCollectionCellType(hDataset, columnIndex, rowIndex, valueType);
}

void DeleteCellInDataset(TDeverirHandle context, TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex,
                         int32_t rowIndex)
{
  if (hCMHolder != 0 && ContextError(context).isEmpty())
    DeleteCollectionCell(hDataset, columnIndex, rowIndex);
}

void SetCellValueInDataset(TDeverirHandle context, TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex,
                           int32_t rowIndex, int32_t valueType, const char* value)
{
  // A null value is typed in as empty text; the value type decides whether that can be converted.
  if (hCMHolder != 0 && ContextError(context).isEmpty())
    SetCollectionCellText(hDataset, columnIndex, rowIndex, valueType, QString::fromUtf8(value ? value : ""));
}

uint8_t DiscardCollectionDataset(TDeverirHandle context, TDeverirHandle hDataset, char** error)
{
  QString reason = ContextError(context);
  if (reason.isEmpty())
    reason = DiscardCollectionEdits(hDataset);
  return Answer(reason, error);
}

} // namespace Engine
