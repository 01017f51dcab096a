// Row trees: one row of a dataset as a root node whose children are the row's columns, each with
// the column's name as its key and the cell's value. A text cell holding a JSON object or array
// is a document: its column node is an Object (Document) or Array node whose children are the
// document's fields and elements, with their JSON kinds, to any depth; fields keep the text's
// order. The tree's handle is its root's. Every node is an item of the handle table, so a node
// handle is refused once its tree is freed. A row's columns are fixed; inside a document fields
// are added, inserted, deleted, renamed and retyped. Saving writes each changed column into the
// dataset as a cell edit (kept with the other cached edits, bound into the save's statements): a
// document as compact JSON text, after every scalar was checked against its kind.
//
// A collection's row is a tree of its document's values instead: each node has the value type
// of its value (object ids, dates, the number types and the rest), a scalar the text it is
// typed as; a column a document expands into is left out, its field being in the document's
// node. A type change converts the value as a cell's Value Type does; saving puts each changed
// column's value into the document, a scalar that was not edited keeping its exact value.
#include "query/EngineCollectionDatasets.h"
#include "documents/EngineCollectionValueTypes.h"
#include "store/EngineContext.h"
#include "query/EngineDatasetItems.h"
#include "documents/EngineJsonTree.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <tuple>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// TCMDatasetValueType numbers of the values a relational row holds.
enum TNodeValueType : int32_t {
  NodeValueDouble = 1,
  NodeValueString = 2,
  NodeValueDocument = 3,
  NodeValueArray = 4,
  NodeValueBinary = 5,
  NodeValueBool = 12,
  NodeValueDateTime = 13,
  NodeValueNull = 14,
  NodeValueInt64 = 22,
};

struct TDatasetNode final : TEngineItem {
  bool IsRoot = false;
  TDeverirHandle Parent = 0;
  // The row's column the node is or lies in; -1 for the root.
  int32_t Column = -1;
  // The node is a document's field or element (below its column's node).
  bool Nested = false;
  // A JSON kind for document nodes and a column holding a document; 0 for relational values.
  int32_t JsonKind = 0;
  // A document column whose cells are bytes (a binary-collated JSON column): written as UTF-8.
  bool Bytes = false;
  QString Key;
  TCMDatasetFieldType FieldType = DatasetFieldTypeDefault;
  QList<TDeverirHandle> Children;
  // Where the node stood among its parent's children when last numbered: an element's key (its
  // place) is read without a scan of its siblings while nothing was inserted or deleted before it.
  mutable qsizetype Place = -1;
  // A relational column's value, or a document scalar's text; guarded by the tree lock.
  QVariant Value;
  bool Changed = false;
  // The raw bytes last handed out, alive until the next read of the node or the tree's end.
  QByteArray RawHandedOut;
  // The root's: the dataset of the row.
  TDeverirHandle Dataset = 0;
  // A node of a collection's row: JsonKind is its value type, Value a scalar's text, and Original
  // the scalar as read, until its text is edited.
  bool Collection = false;
  std::optional<Docs::TValue> Original;

  bool IsContainer() const { return JsonKind == JsonKindObject || JsonKind == JsonKindArray; }
};

// Guards every node's value, children and kind: readers may sit on other threads.
std::recursive_mutex DatasetTreeLock;
using TTreeLock = std::lock_guard<std::recursive_mutex>;

// The root of a tree; nil for any other handle.
std::shared_ptr<TDatasetNode> TreeRoot(TDeverirHandle context, TDeverirHandle tree)
{
  auto root = ContextObject(context) != 0 ? Find<TDatasetNode>(tree) : nullptr;
  return root && root->IsRoot ? root : nullptr;
}

std::shared_ptr<TDatasetNode> TreeNode(TDeverirHandle context, TDeverirHandle node)
{
  return ContextObject(context) != 0 ? Find<TDatasetNode>(node) : nullptr;
}

int32_t NodeValueTypeOf(const QVariant& value, TCMDatasetFieldType fieldType)
{
  if (value.isNull())
    return NodeValueNull;
  switch (FieldTypeCategory(fieldType)) {
  case FieldTypeCategoryNumber:
    return fieldType == DatasetFieldTypeDouble || fieldType == DatasetFieldTypeFloat ? NodeValueDouble : NodeValueInt64;
  case FieldTypeCategoryDateTime:
    return NodeValueDateTime;
  default:
    break;
  }
  if (fieldType == DatasetFieldTypeBlob)
    return NodeValueBinary;
  return fieldType == DatasetFieldTypeBool ? NodeValueBool : NodeValueString;
}

// A cell holding a JSON object or array as text, or as bytes that are UTF-8 text.
bool CellJsonTree(const QVariant& value, TJsonNode& json)
{
  if (value.typeId() == QMetaType::QString)
    return ReadJsonTree(value.toString(), json);
  if (value.typeId() != QMetaType::QByteArray)
    return false;
  const QByteArray bytes = value.toByteArray();
  const QString text = QString::fromUtf8(bytes);
  return text.toUtf8() == bytes && ReadJsonTree(text, json);
}

void FreeSubtree(const TDatasetNode& node)
{
  for (const TDeverirHandle child : node.Children)
    if (const auto taken = std::dynamic_pointer_cast<TDatasetNode>(TakeItem(child)))
      FreeSubtree(*taken);
}

// Makes the JSON tree's children the node's children.
void AddJsonChildren(TDatasetNode& node, TDeverirHandle handle, std::vector<TJsonNode>& children)
{
  node.Children.reserve(qsizetype(children.size()));
  for (TJsonNode& json : children) {
    auto child = std::make_shared<TDatasetNode>();
    child->Parent = handle;
    child->Column = node.Column;
    child->Nested = true;
    child->JsonKind = json.Kind;
    child->Key = std::move(json.Key);
    if (!child->IsContainer())
      child->Value = std::move(json.Text);
    child->Place = node.Children.size();
    const TDeverirHandle childHandle = AddItem(child);
    node.Children.append(childHandle);
    AddJsonChildren(*child, childHandle, json.Children);
  }
}

void FillFromValue(TDatasetNode& node, TDeverirHandle handle, const Docs::TValue& value);

// A field or element of a collection's node.
void AddValueChild(TDatasetNode& parent, TDeverirHandle parentHandle, const std::string& key,
                   const Docs::TValue& value)
{
  auto child = std::make_shared<TDatasetNode>();
  child->Parent = parentHandle;
  child->Column = parent.Column;
  child->Nested = true;
  child->Key = QString::fromStdString(key);
  child->Place = parent.Children.size();
  const TDeverirHandle handle = AddItem(child);
  parent.Children.append(handle);
  FillFromValue(*child, handle, value);
}

// Makes a collection's node show the value: its type, a scalar's text, a container's fields or
// elements as children. A field the document lacks shows as an empty null.
void FillFromValue(TDatasetNode& node, TDeverirHandle handle, const Docs::TValue& value)
{
  node.Collection = true;
  node.JsonKind = value.IsMissing() ? NodeValueNull : CollectionValueTypeOf(value);
  node.Original.reset();
  node.Value = QVariant();
  if (value.IsDoc()) {
    for (const auto& [key, field] : value.DocValue().Fields)
      AddValueChild(node, handle, key, field);
  } else if (value.IsArray()) {
    for (const Docs::TValue& element : value.ArrayValue())
      AddValueChild(node, handle, {}, element);
  } else {
    node.Original = value;
    QString ignored;
    const std::optional<Docs::TValue> text =
      value.IsNullish() ? std::nullopt : ConvertCollectionValue(value, NodeValueString, ignored);
    node.Value = text ? QString::fromStdString(text->Text()) : QString();
  }
}

// The value a collection's node holds now; nothing, with the reason and the node at fault, for a
// text that is no value of its node's type or a key written twice.
std::optional<Docs::TValue> BuildValue(const TDatasetNode& node, TDeverirHandle handle, QString& error,
                                       TDeverirHandle& errorNode)
{
  if (node.IsContainer()) {
    Docs::TDocument doc;
    Docs::TArray elements;
    for (const TDeverirHandle childHandle : node.Children) {
      const auto child = Find<TDatasetNode>(childHandle);
      if (!child)
        continue;
      std::optional<Docs::TValue> value = BuildValue(*child, childHandle, error, errorNode);
      if (!value)
        return std::nullopt;
      if (node.JsonKind == JsonKindArray) {
        elements.push_back(std::move(*value));
        continue;
      }
      if (doc.Find(child->Key.toStdString())) {
        error = u"The key \"%1\" appears twice."_s.arg(child->Key);
        errorNode = childHandle;
        return std::nullopt;
      }
      doc.Fields.emplace_back(child->Key.toStdString(), std::move(*value));
    }
    return node.JsonKind == JsonKindArray ? Docs::TValue::Array(std::move(elements)) : Docs::TValue::Doc(std::move(doc));
  }
  if (node.Original && (node.Original->IsMissing() || CollectionValueTypeOf(*node.Original) == node.JsonKind))
    return node.Original;
  if (node.JsonKind == NodeValueNull)
    return Docs::TValue::Null();
  std::optional<Docs::TValue> value =
    ConvertCollectionValue(Docs::TValue::String(node.Value.toString().toStdString()), node.JsonKind, error);
  if (!value)
    errorNode = handle;
  return value;
}

TDeverirHandle DatasetOfNode(TDeverirHandle handle)
{
  auto node = Find<TDatasetNode>(handle);
  while (node && !node->IsRoot)
    node = Find<TDatasetNode>(node->Parent);
  return node ? node->Dataset : 0;
}

// The node's column node: itself for a column, its ancestor there for a document's node.
std::shared_ptr<TDatasetNode> ColumnNodeOf(std::shared_ptr<TDatasetNode> node)
{
  while (node && node->Nested)
    node = Find<TDatasetNode>(node->Parent);
  return node && !node->IsRoot ? node : nullptr;
}

void MarkChanged(const std::shared_ptr<TDatasetNode>& node)
{
  if (const auto column = ColumnNodeOf(node))
    column->Changed = true;
}

// A collection's node given another type, its value converted; a refusal leaves it as it was and
// is kept as the dataset's edit error. A text that is no document becomes an empty one.
void ChangeCollectionType(const std::shared_ptr<TDatasetNode>& node, TDeverirHandle handle, int32_t valueType)
{
  QString error;
  TDeverirHandle at = 0;
  std::optional<Docs::TValue> value = BuildValue(*node, handle, error, at);
  if (value && value->IsMissing())
    value = Docs::TValue::Null();
  if (value && valueType == NodeValueNull)
    value = Docs::TValue::Null();
  else if (value)
    value = ConvertCollectionValue(*value, valueType, error);
  if (!value && valueType == NodeValueDocument && !node->IsContainer())
    value = Docs::TValue::Doc({});
  if (!value) {
    SetCollectionLastEditError(DatasetOfNode(handle), error);
    return;
  }
  FreeSubtree(*node);
  node->Children.clear();
  FillFromValue(*node, handle, *value);
  MarkChanged(node);
}

bool ParentIsArray(const TDatasetNode& node)
{
  if (!node.Nested)
    return false;
  const auto parent = Find<TDatasetNode>(node.Parent);
  return parent && parent->JsonKind == JsonKindArray;
}

// Numbers every child by its place, in one pass: reading all keys of an array stays linear
// after an insert or a delete.
void NumberPlaces(const TDatasetNode& parent)
{
  for (qsizetype i = 0; i < parent.Children.size(); ++i)
    if (const auto child = Find<TDatasetNode>(parent.Children.at(i)))
      child->Place = i;
}

QString KeyOf(const TDatasetNode& node, TDeverirHandle handle)
{
  // Elements are named by their place, so a delete or an insert renumbers the ones after it.
  const auto parent = node.Nested ? Find<TDatasetNode>(node.Parent) : nullptr;
  if (!parent || parent->JsonKind != JsonKindArray)
    return node.Key;
  if (parent->Children.value(node.Place) != handle)
    NumberPlaces(*parent);
  return QString::number(parent->Children.value(node.Place) == handle ? node.Place : -1);
}

QString DisplayOf(const TDatasetNode& node)
{
  if (node.IsRoot)
    return {};
  if (node.JsonKind == JsonKindObject)
    return u"{ %1 fields }"_s.arg(node.Children.size());
  if (node.JsonKind == JsonKindArray)
    return u"[ %1 elements ]"_s.arg(node.Children.size());
  if (node.JsonKind != 0)
    return node.Value.toString();
  return DatasetDisplayText(node.Value);
}

// The node as JSON text; on a scalar that is not a value of its kind, or a key written twice
// in one object, the error and its node instead.
struct TJsonWriteResult {
  QString Text;
  QString Error;
  TDeverirHandle ErrorNode = 0;
};

bool WriteJson(const TDatasetNode& node, TDeverirHandle handle, QString& out, TJsonWriteResult& result)
{
  if (!node.IsContainer()) {
    const auto kind = TJsonKind(node.JsonKind);
    const QString text = node.Value.toString();
    if (QString error = JsonScalarError(kind, text); !error.isEmpty()) {
      result.Error = std::move(error);
      result.ErrorNode = handle;
      return false;
    }
    out += JsonScalarText(kind, text);
    return true;
  }
  const bool object = node.JsonKind == JsonKindObject;
  out += object ? u'{' : u'[';
  QSet<QString> keys;
  for (qsizetype i = 0; i < node.Children.size(); ++i) {
    const auto child = Find<TDatasetNode>(node.Children.at(i));
    if (!child)
      continue;
    if (i > 0)
      out += u',';
    if (object) {
      if (keys.contains(child->Key)) {
        result.Error = u"The key \"%1\" appears twice."_s.arg(child->Key);
        result.ErrorNode = node.Children.at(i);
        return false;
      }
      keys.insert(child->Key);
      out += JsonQuoted(child->Key);
      out += u':';
    }
    if (!WriteJson(*child, node.Children.at(i), out, result))
      return false;
  }
  out += object ? u'}' : u']';
  return true;
}

TJsonWriteResult DocumentText(const TDatasetNode& node, TDeverirHandle handle)
{
  TJsonWriteResult result;
  if (!WriteJson(node, handle, result.Text, result))
    result.Text.clear();
  return result;
}

// What a scalar's text becomes when its kind changes: kept where it is a value of the new kind.
QString ConvertedText(const QString& text, TJsonKind kind)
{
  switch (kind) {
  case JsonKindString: return text;
  case JsonKindNull: return u"null"_s;
  case JsonKindBool: return text == u"true"_s ? text : u"false"_s;
  default: return JsonScalarError(kind, text).isEmpty() ? text.trimmed() : u"0"_s;
  }
}

bool IsJsonKind(int32_t kind)
{
  switch (kind) {
  case JsonKindDouble:
  case JsonKindString:
  case JsonKindObject:
  case JsonKindArray:
  case JsonKindBool:
  case JsonKindNull:
  case JsonKindInt32:
  case JsonKindInt64: return true;
  default: return false;
  }
}

// A relational column node: Null clears the cell; a text column can become a document (empty)
// and a document column text again (its JSON text).
void ChangeColumnType(const std::shared_ptr<TDatasetNode>& node, TDeverirHandle handle, int32_t valueType)
{
  // Text columns, and binary ones (a JSON column with a binary collation reads as bytes), whose
  // documents are then written as UTF-8 bytes.
  const bool textColumn =
    FieldTypeCategory(node->FieldType) == FieldTypeCategoryString || node->FieldType == DatasetFieldTypeBlob;
  if (node->FieldType == DatasetFieldTypeBlob)
    node->Bytes = true;
  if (valueType == NodeValueNull) {
    FreeSubtree(*node);
    node->Children.clear();
    node->JsonKind = 0;
    node->Value = QVariant();
  } else if ((valueType == NodeValueDocument || valueType == NodeValueArray) && textColumn) {
    FreeSubtree(*node);
    node->Children.clear();
    node->JsonKind = valueType;
    node->Value = QVariant();
  } else if (valueType == NodeValueString && textColumn) {
    if (node->IsContainer()) {
      const QString text = DocumentText(*node, handle).Text;
      node->Value = node->Bytes ? QVariant(text.toUtf8()) : QVariant(text);
    }
    FreeSubtree(*node);
    node->Children.clear();
    node->JsonKind = 0;
  } else {
    return;
  }
  node->Changed = true;
}

void ChangeNestedType(const std::shared_ptr<TDatasetNode>& node, int32_t valueType)
{
  if (!IsJsonKind(valueType) || valueType == node->JsonKind)
    return;
  const QString text = node->IsContainer() ? QString() : node->Value.toString();
  FreeSubtree(*node);
  node->Children.clear();
  node->JsonKind = valueType;
  node->Value = node->IsContainer() ? QVariant() : QVariant(ConvertedText(text, TJsonKind(valueType)));
  MarkChanged(node);
}

void HandOutNodeText(TDeverirHandle context, TDeverirHandle handle, char** result,
                     const std::function<QString(const TDatasetNode&, TDeverirHandle)>& text)
{
  if (!result)
    return;
  *result = nullptr;
  if (const auto found = TreeNode(context, handle)) {
    const TTreeLock lock(DatasetTreeLock);
    *result = DuplicateText(text(*found, handle).toUtf8());
  }
}

// A collection's row as its document's tree; the columns a document expands into are left out.
TDeverirHandle CollectionRowTree(TDeverirHandle hDataset, const TDatasetItem& dataset, int32_t row)
{
  std::vector<std::pair<int32_t, Docs::TValue>> values;
  for (int32_t column = 0; column < dataset.ColumnCount(); ++column) {
    if (CollectionColumnIsExpandedField(hDataset, column))
      continue;
    std::optional<Docs::TValue> value = CollectionCellValue(hDataset, column, row);
    if (!value)
      return 0;
    values.emplace_back(column, std::move(*value));
  }
  auto root = std::make_shared<TDatasetNode>();
  root->IsRoot = true;
  root->Dataset = hDataset;
  const TDeverirHandle tree = AddItem(root);
  const TTreeLock lock(DatasetTreeLock);
  for (const auto& [column, value] : values) {
    auto node = std::make_shared<TDatasetNode>();
    node->Parent = tree;
    node->Column = column;
    node->Key = dataset.Column(column).Name;
    node->FieldType = dataset.Column(column).Type;
    const TDeverirHandle handle = AddItem(node);
    root->Children.append(handle);
    FillFromValue(*node, handle, value);
  }
  return tree;
}

// Puts each changed column's value into the collection's row, right to left (a document's new
// fields change the columns right of it); a value that cannot be built or put fails the save.
uint8_t SaveCollectionRowTree(const TDatasetNode& tree, TDeverirHandle hDataset, int32_t row,
                              TDeverirHandle* hErrorNode)
{
  std::vector<std::tuple<std::shared_ptr<TDatasetNode>, TDeverirHandle, Docs::TValue>> changed;
  {
    const TTreeLock lock(DatasetTreeLock);
    for (const TDeverirHandle handle : tree.Children) {
      const auto node = Find<TDatasetNode>(handle);
      if (!node || !node->Changed)
        continue;
      QString error;
      TDeverirHandle at = 0;
      std::optional<Docs::TValue> value = BuildValue(*node, handle, error, at);
      if (!value) {
        SetCollectionLastEditError(hDataset, error);
        if (hErrorNode)
          *hErrorNode = at;
        return 0;
      }
      changed.emplace_back(node, handle, std::move(*value));
    }
  }
  std::sort(changed.begin(), changed.end(),
            [](const auto& a, const auto& b) { return std::get<0>(a)->Column > std::get<0>(b)->Column; });
  for (const auto& [node, handle, value] : changed) {
    if (!SetCollectionCellValue(hDataset, node->Column, row, value).isEmpty()) {
      if (hErrorNode)
        *hErrorNode = handle;
      return 0;
    }
    const TTreeLock lock(DatasetTreeLock);
    node->Changed = false;
  }
  return 1;
}

// A document written back the same as the row read it, whatever the read text's spacing, goes
// back as the text read: the cell then holds its value as read and no edit.
QVariant AsReadWhenSameDocument(const TTableView& view, int32_t column, int32_t row, const QVariant& written)
{
  const std::optional<QVariant> read = view.ReadValue(column, row);
  TJsonNode json;
  if (!read || !CellJsonTree(*read, json))
    return written;
  const QString text =
    written.typeId() == QMetaType::QByteArray ? QString::fromUtf8(written.toByteArray()) : written.toString();
  return WriteJsonTree(json) == text ? *read : written;
}

// A container's text: a collection's as relaxed Extended JSON, any other as compact JSON.
QString ContainerText(const TDatasetNode& node, TDeverirHandle handle)
{
  if (!node.Collection)
    return DocumentText(node, handle).Text;
  QString error;
  TDeverirHandle at = 0;
  const std::optional<Docs::TValue> value = BuildValue(node, handle, error, at);
  return value ? CollectionValueJson(*value) : QString();
}

} // namespace

TDeverirHandle ConstructDatasetTreeFromRow(TDeverirHandle context, TDeverirHandle hDataset, int32_t rowIndex)
{
  if (ContextObject(context) == 0)
    return 0;
  const auto dataset = Find<TDatasetItem>(hDataset);
  if (!dataset)
    return 0;
  if (IsCollectionDataset(hDataset))
    return CollectionRowTree(hDataset, *dataset, rowIndex);
  if (TTableView* view = dataset->View(); view && !view->IsRowLoaded(rowIndex))
    view->LoadRows(rowIndex, 1);
  QVariantList values;
  for (int32_t column = 0; column < dataset->ColumnCount(); ++column) {
    const std::optional<QVariant> value = dataset->FullValue(column, rowIndex);
    if (!value)
      return 0;
    values.append(*value);
  }
  auto root = std::make_shared<TDatasetNode>();
  root->IsRoot = true;
  root->Dataset = hDataset;
  const TDeverirHandle tree = AddItem(root);
  const TTreeLock lock(DatasetTreeLock);
  for (int32_t column = 0; column < values.size(); ++column) {
    auto node = std::make_shared<TDatasetNode>();
    const TDatasetColumn described = dataset->Column(column);
    node->Parent = tree;
    node->Column = column;
    node->Key = described.Name;
    node->FieldType = described.Type;
    node->Value = values.at(column);
    const TDeverirHandle handle = AddItem(node);
    root->Children.append(handle);
    TJsonNode json;
    node->Bytes = node->Value.typeId() == QMetaType::QByteArray;
    if (CellJsonTree(node->Value, json)) {
      node->JsonKind = json.Kind;
      node->Value = QVariant();
      AddJsonChildren(*node, handle, json.Children);
    }
  }
  return tree;
}

uint8_t SaveDatasetTreeToRow(TDeverirHandle context, TDeverirHandle hDataset, int32_t rowIndex,
                             TDeverirHandle hDatasetTree, TDeverirHandle* hErrorNode, void* reserved)
{
  if (hErrorNode)
    *hErrorNode = 0;
  const auto tree = TreeRoot(context, hDatasetTree);
  const auto dataset = std::dynamic_pointer_cast<TTableViewDatasetItem>(FindItem(hDataset));
  if (!tree || tree->Dataset != hDataset)
    return 0;
  if (IsCollectionDataset(hDataset))
    return SaveCollectionRowTree(*tree, hDataset, rowIndex, hErrorNode);
  // Every changed column's new value, documents written out and checked before any cell is set.
  std::vector<std::pair<std::shared_ptr<TDatasetNode>, QVariant>> changed;
  {
    const TTreeLock lock(DatasetTreeLock);
    for (const TDeverirHandle handle : tree->Children) {
      const auto node = Find<TDatasetNode>(handle);
      if (!node || !node->Changed)
        continue;
      if (!node->IsContainer()) {
        changed.emplace_back(node, node->Value);
        continue;
      }
      TJsonWriteResult written = DocumentText(*node, handle);
      if (!written.Error.isEmpty()) {
        if (dataset)
          dataset->SetLastEditError(written.Error);
        if (hErrorNode)
          *hErrorNode = written.ErrorNode;
        return 0;
      }
      changed.emplace_back(node, node->Bytes ? QVariant(written.Text.toUtf8()) : QVariant(written.Text));
    }
  }
  // A column that holds what it held (an edit taken back, a document written as it was read)
  // leaves the row alone.
  const auto source = Find<TDatasetItem>(hDataset);
  std::erase_if(changed, [&](const auto& change) {
    const std::optional<QVariant> held = source ? source->FullValue(change.first->Column, rowIndex) : std::nullopt;
    if (!held)
      return false;
    TJsonNode json;
    if (change.first->IsContainer() && CellJsonTree(*held, json))
      return WriteJsonTree(json) == (change.first->Bytes ? QString::fromUtf8(change.second.toByteArray())
                                                         : change.second.toString());
    return held->isNull() == change.second.isNull() && *held == change.second;
  });
  for (auto& [node, value] : changed)
    if (dataset && node->IsContainer())
      value = AsReadWhenSameDocument(*dataset->View(), node->Column, rowIndex, value);
  for (const auto& [node, value] : changed) {
    const QString error =
      dataset ? dataset->View()->SetCell(node->Column, rowIndex, value) : u"The rows of a preview are not edited."_s;
    if (dataset)
      dataset->SetLastEditError(error);
    if (!error.isEmpty()) {
      if (hErrorNode)
        *hErrorNode = tree->Children.value(node->Column);
      return 0;
    }
    const TTreeLock lock(DatasetTreeLock);
    node->Changed = false;
  }
  return 1;
}

void FreeDatasetTree(TDeverirHandle context, TDeverirHandle hDatasetTree)
{
  if (const auto tree = TreeRoot(context, hDatasetTree)) {
    const TTreeLock lock(DatasetTreeLock);
    TakeItem(hDatasetTree);
    FreeSubtree(*tree);
  }
}

void ObtainKeyFromDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode, char** result)
{
  HandOutNodeText(context, hDatasetNode, result, KeyOf);
}

void ObtainDisplayValueFromDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode, char** result)
{
  HandOutNodeText(context, hDatasetNode, result, [](const TDatasetNode& node, TDeverirHandle) { return DisplayOf(node); });
}

void ObtainStringValueFromDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode, char** result)
{
  HandOutNodeText(context, hDatasetNode, result, [](const TDatasetNode& node, TDeverirHandle handle) {
    if (node.IsContainer())
      return ContainerText(node, handle);
    return node.JsonKind != 0 ? node.Value.toString() : DatasetCellText(node.Value);
  });
}

void ObtainRawValueFromDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode, const char** rawValue,
                                   int64_t* size)
{
  if (!rawValue || !size)
    return;
  *rawValue = nullptr;
  *size = 0;
  if (const auto node = TreeNode(context, hDatasetNode)) {
    const TTreeLock lock(DatasetTreeLock);
    node->RawHandedOut = node->IsContainer() ? ContainerText(*node, hDatasetNode).toUtf8()
                         : node->JsonKind != 0 ? node->Value.toString().toUtf8()
                                               : DatasetRawBytes(node->Value);
    *rawValue = node->RawHandedOut.constData();
    *size = node->RawHandedOut.size();
  }
}

int32_t ObtainValueTypeFromDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode)
{
  const auto node = TreeNode(context, hDatasetNode);
  if (!node)
    return 0;
  const TTreeLock lock(DatasetTreeLock);
  if (node->IsRoot)
    return NodeValueDocument;
  return node->JsonKind != 0 ? node->JsonKind : NodeValueTypeOf(node->Value, node->FieldType);
}

TDeverirHandle ObtainParentNodeFromDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode)
{
  const auto node = TreeNode(context, hDatasetNode);
  return node ? node->Parent : 0;
}

int32_t ObtainIndexFromDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode)
{
  const auto node = TreeNode(context, hDatasetNode);
  if (!node || node->IsRoot)
    return -1;
  const TTreeLock lock(DatasetTreeLock);
  const auto parent = Find<TDatasetNode>(node->Parent);
  return parent ? int32_t(parent->Children.indexOf(hDatasetNode)) : -1;
}

void SetValueToDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode, const char* value)
{
  const auto node = TreeNode(context, hDatasetNode);
  if (!node || node->IsRoot)
    return;
  const TTreeLock lock(DatasetTreeLock);
  if (node->IsContainer())
    return;
  if (node->JsonKind != 0) {
    // A document's null stays null; a scalar keeps the text, checked against its kind on save.
    if (node->JsonKind != JsonKindNull) {
      node->Value = QString::fromUtf8(value ? value : "");
      node->Original.reset();
    }
  } else {
    node->Value = value ? QVariant(QString::fromUtf8(value)) : QVariant();
  }
  MarkChanged(node);
}

void SetRawValueToDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode, const char* rawValue, int64_t size)
{
  const auto node = TreeNode(context, hDatasetNode);
  if (!node || node->IsRoot)
    return;
  const QByteArray bytes = rawValue ? QByteArray(rawValue, qsizetype(std::max<int64_t>(0, size))) : QByteArray();
  const TTreeLock lock(DatasetTreeLock);
  if (node->IsContainer())
    return;
  // A binary column takes the bytes; a document's scalar or any other column their UTF-8 text;
  // no bytes at all are NULL in a column.
  if (node->JsonKind != 0) {
    node->Value = QString::fromUtf8(bytes);
    node->Original.reset();
  } else if (!rawValue)
    node->Value = QVariant();
  else if (node->FieldType == DatasetFieldTypeBlob)
    node->Value = bytes;
  else
    node->Value = QString::fromUtf8(bytes);
  MarkChanged(node);
}

int32_t ObtainChildNodesCountFromDatasetNode(TDeverirHandle context, TDeverirHandle hParentNode)
{
  const auto node = TreeNode(context, hParentNode);
  if (!node)
    return 0;
  const TTreeLock lock(DatasetTreeLock);
  return int32_t(node->Children.size());
}

TDeverirHandle ObtainChildNodeFromDatasetNode(TDeverirHandle context, TDeverirHandle hParentNode, int32_t index)
{
  const auto node = TreeNode(context, hParentNode);
  if (!node)
    return 0;
  const TTreeLock lock(DatasetTreeLock);
  return index >= 0 && index < node->Children.size() ? node->Children.at(index) : 0;
}

void SetKeyToDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode, const char* key)
{
  // Only an object's fields are renamed: columns keep their names, elements their places.
  const auto node = TreeNode(context, hDatasetNode);
  if (!node || !node->Nested)
    return;
  const TTreeLock lock(DatasetTreeLock);
  if (ParentIsArray(*node))
    return;
  node->Key = QString::fromUtf8(key ? key : "");
  MarkChanged(node);
}

void ChangeTypeForDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode, int32_t valueType)
{
  const auto node = TreeNode(context, hDatasetNode);
  if (!node || node->IsRoot)
    return;
  const TTreeLock lock(DatasetTreeLock);
  if (node->Collection)
    ChangeCollectionType(node, hDatasetNode, valueType);
  else if (node->Nested)
    ChangeNestedType(node, valueType);
  else
    ChangeColumnType(node, hDatasetNode, valueType);
}

TDeverirHandle InsertChildNodeToDatasetNode(TDeverirHandle context, TDeverirHandle hParentNode, int32_t index)
{
  // A new empty text field or element of a document; the row itself takes no new columns.
  const auto parent = TreeNode(context, hParentNode);
  if (!parent || parent->IsRoot)
    return 0;
  const TTreeLock lock(DatasetTreeLock);
  if (!parent->IsContainer())
    return 0;
  auto child = std::make_shared<TDatasetNode>();
  child->Parent = hParentNode;
  child->Column = parent->Column;
  child->Nested = true;
  child->Collection = parent->Collection;
  child->JsonKind = JsonKindString;
  child->Value = QString();
  const TDeverirHandle handle = AddItem(child);
  const qsizetype at = index < 0 || index > parent->Children.size() ? parent->Children.size() : index;
  parent->Children.insert(at, handle);
  MarkChanged(parent);
  return handle;
}

TDeverirHandle AddChildNodeToDatasetNode(TDeverirHandle context, TDeverirHandle hParentNode)
{
  return InsertChildNodeToDatasetNode(context, hParentNode, -1);
}

void DeleteChildNodeAtDatasetNode(TDeverirHandle context, TDeverirHandle hParentNode, TDeverirHandle hChildNode)
{
  const auto parent = TreeNode(context, hParentNode);
  if (!parent || parent->IsRoot)
    return;
  const TTreeLock lock(DatasetTreeLock);
  if (!parent->Children.removeOne(hChildNode))
    return;
  if (const auto child = std::dynamic_pointer_cast<TDatasetNode>(TakeItem(hChildNode)))
    FreeSubtree(*child);
  MarkChanged(parent);
}

void DeleteAllChildNodesAtDatasetNode(TDeverirHandle context, TDeverirHandle hParentNode)
{
  const auto parent = TreeNode(context, hParentNode);
  if (!parent || parent->IsRoot)
    return;
  const TTreeLock lock(DatasetTreeLock);
  if (parent->Children.isEmpty())
    return;
  FreeSubtree(*parent);
  parent->Children.clear();
  MarkChanged(parent);
}

} // namespace Engine
