// Row trees: one row of a dataset as a root node whose children are the row's columns, each with
// the column's name as its key and the cell's value. The tree's handle is its root's. Every node is an item of the handle table, so
// a node handle is refused once its tree is freed. Setting a node's value marks it changed; saving
// the tree writes the changed values into the dataset as cell edits (kept with the other cached
// edits, bound into the save's statements).
#include "EngineContext.h"
#include "EngineDatasetItems.h"
#include "EngineTexts.h"
#include "cc_engine.h"

#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// TCMDatasetValueType numbers of the values a relational row holds.
enum TNodeValueType : int32_t {
  NodeValueDouble = 1,
  NodeValueString = 2,
  NodeValueDocument = 3,
  NodeValueBinary = 5,
  NodeValueBool = 12,
  NodeValueDateTime = 13,
  NodeValueNull = 14,
  NodeValueInt64 = 22,
};

struct TDatasetNode final : TEngineItem {
  TDeverirHandle Parent = 0;
  int32_t Index = 0;
  int32_t Column = -1;
  QString Key;
  TCMDatasetFieldType FieldType = DatasetFieldTypeDefault;
  QList<TDeverirHandle> Children;
  // The value, and whether it was set since the tree was made; guarded by the tree lock.
  QVariant Value;
  bool Changed = false;
  // The raw bytes last handed out, alive until the next read of the node or the tree's end.
  QByteArray RawHandedOut;
  // The root's: the dataset of the row.
  TDeverirHandle Dataset = 0;
};

// The root of a tree; nil for any other handle.
std::shared_ptr<TDatasetNode> TreeRoot(TDeverirHandle context, TDeverirHandle tree)
{
  auto root = ContextObject(context) != 0 ? Find<TDatasetNode>(tree) : nullptr;
  return root && root->Column < 0 ? root : nullptr;
}

std::mutex DatasetTreeLock;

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

void HandOutNodeText(TDeverirHandle context, TDeverirHandle node, char** result,
                     const std::function<QString(const TDatasetNode&)>& text)
{
  if (!result)
    return;
  *result = nullptr;
  if (const auto found = TreeNode(context, node)) {
    const std::lock_guard lock(DatasetTreeLock);
    *result = DuplicateText(text(*found).toUtf8());
  }
}

} // namespace

TDeverirHandle ConstructDatasetTreeFromRow(TDeverirHandle context, TDeverirHandle hDataset, int32_t rowIndex)
{
  if (ContextObject(context) == 0)
    return 0;
  const auto dataset = Find<TDatasetItem>(hDataset);
  if (!dataset)
    return 0;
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
  root->Dataset = hDataset;
  const TDeverirHandle tree = AddItem(root);
  for (int32_t column = 0; column < values.size(); ++column) {
    auto node = std::make_shared<TDatasetNode>();
    const TDatasetColumn described = dataset->Column(column);
    node->Parent = tree;
    node->Index = column;
    node->Column = column;
    node->Key = described.Name;
    node->FieldType = described.Type;
    node->Value = values.at(column);
    const TDeverirHandle handle = AddItem(node);
    root->Children.append(handle);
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
  std::vector<std::pair<TDeverirHandle, std::shared_ptr<TDatasetNode>>> changed;
  {
    const std::lock_guard lock(DatasetTreeLock);
    for (const TDeverirHandle handle : tree->Children)
      if (const auto node = Find<TDatasetNode>(handle); node && node->Changed)
        changed.emplace_back(handle, node);
  }
  for (const auto& [handle, node] : changed) {
    QVariant value;
    {
      const std::lock_guard lock(DatasetTreeLock);
      value = node->Value;
    }
    const QString error =
      dataset ? dataset->View()->SetCell(node->Column, rowIndex, value) : u"The rows of a preview are not edited."_s;
    if (dataset)
      dataset->SetLastEditError(error);
    if (!error.isEmpty()) {
      if (hErrorNode)
        *hErrorNode = handle;
      return 0;
    }
    const std::lock_guard lock(DatasetTreeLock);
    node->Changed = false;
  }
  return 1;
}

void FreeDatasetTree(TDeverirHandle context, TDeverirHandle hDatasetTree)
{
  if (const auto tree = TreeRoot(context, hDatasetTree)) {
    TakeItem(hDatasetTree);
    for (const TDeverirHandle node : tree->Children)
      TakeItem(node);
  }
}

void ObtainKeyFromDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode, char** result)
{
  HandOutNodeText(context, hDatasetNode, result, [](const TDatasetNode& node) { return node.Key; });
}

void ObtainDisplayValueFromDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode, char** result)
{
  HandOutNodeText(context, hDatasetNode, result,
                  [](const TDatasetNode& node) { return DatasetDisplayText(node.Value); });
}

void ObtainStringValueFromDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode, char** result)
{
  HandOutNodeText(context, hDatasetNode, result, [](const TDatasetNode& node) { return DatasetCellText(node.Value); });
}

void ObtainRawValueFromDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode, const char** rawValue,
                                   int64_t* size)
{
  if (!rawValue || !size)
    return;
  *rawValue = nullptr;
  *size = 0;
  if (const auto node = TreeNode(context, hDatasetNode)) {
    const std::lock_guard lock(DatasetTreeLock);
    node->RawHandedOut = DatasetRawBytes(node->Value);
    *rawValue = node->RawHandedOut.constData();
    *size = node->RawHandedOut.size();
  }
}

int32_t ObtainValueTypeFromDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode)
{
  const auto node = TreeNode(context, hDatasetNode);
  if (!node)
    return 0;
  const std::lock_guard lock(DatasetTreeLock);
  return node->Column < 0 ? NodeValueDocument : NodeValueTypeOf(node->Value, node->FieldType);
}

TDeverirHandle ObtainParentNodeFromDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode)
{
  const auto node = TreeNode(context, hDatasetNode);
  return node ? node->Parent : 0;
}

int32_t ObtainIndexFromDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode)
{
  const auto node = TreeNode(context, hDatasetNode);
  return node ? node->Index : -1;
}

void SetValueToDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode, const char* value)
{
  const auto node = TreeNode(context, hDatasetNode);
  if (!node || node->Column < 0)
    return;
  const std::lock_guard lock(DatasetTreeLock);
  node->Value = value ? QVariant(QString::fromUtf8(value)) : QVariant();
  node->Changed = true;
}

void SetRawValueToDatasetNode(TDeverirHandle context, TDeverirHandle hDatasetNode, const char* rawValue, int64_t size)
{
  const auto node = TreeNode(context, hDatasetNode);
  if (!node || node->Column < 0)
    return;
  const QByteArray bytes = rawValue ? QByteArray(rawValue, qsizetype(std::max<int64_t>(0, size))) : QByteArray();
  const std::lock_guard lock(DatasetTreeLock);
  // A binary column takes the bytes; any other their UTF-8 text; no bytes at all are NULL.
  if (!rawValue)
    node->Value = QVariant();
  else if (node->FieldType == DatasetFieldTypeBlob)
    node->Value = bytes;
  else
    node->Value = QString::fromUtf8(bytes);
  node->Changed = true;
}

int32_t ObtainChildNodesCountFromDatasetNode(TDeverirHandle context, TDeverirHandle hParentNode)
{
  const auto node = TreeNode(context, hParentNode);
  return node ? int32_t(node->Children.size()) : 0;
}

TDeverirHandle ObtainChildNodeFromDatasetNode(TDeverirHandle context, TDeverirHandle hParentNode, int32_t index)
{
  const auto node = TreeNode(context, hParentNode);
  return node && index >= 0 && index < node->Children.size() ? node->Children.at(index) : 0;
}

} // namespace Engine
