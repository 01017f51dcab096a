/*
 * Removes an object with everything below it from a document tree, keeps enough to put it back,
 * and steps through a list of recorded edits. Removal copies the subtree into a snapshot and notes
 * which objects outside it refer into it. Restoring creates new objects, which have handles of
 * their own, so a map from old to new handles is filled first and references are then written
 * through it. Handles outside the subtree go through the caller's resolver, since those objects
 * may have been rebuilt too. The edit history holds the edits in order, with a position dividing
 * the done from the undone.
 */
#include "model/EngineChartsEdits.h"

#include <algorithm>
#include <set>
#include <type_traits>

namespace Engine {

namespace {

void CollectHandles(const TObjectSnapshot& tree, std::set<TDeverirHandle>& handles)
{
  handles.insert(tree.Original);
  for (const auto& [list, children] : tree.Children)
    for (const TObjectSnapshot& child : children)
      CollectHandles(child, handles);
}

// The references held by the objects below root (outside the skipped subtree) to its objects.
void CollectReferences(TDeverirHandle root, const std::set<TDeverirHandle>& subtree,
                       std::vector<TExternalReference>& references)
{
  // References from inside the subtree are left out here: the snapshot holds them among its
  // values, and WriteValues redirects them.
  if (subtree.contains(root))
    return;
  const std::optional<TObjectContents> contents = ReadObjectContents(root);
  if (!contents)
    return;
  for (const auto& [property, value] : contents->Properties) {
    if (const THandleRef* ref = std::get_if<THandleRef>(&value); ref && subtree.contains(ref->Handle))
      references.push_back({root, property, ref->Handle});
    if (const TObjectList* children = std::get_if<TObjectList>(&value))
      for (const TDeverirHandle child : *children)
        CollectReferences(child, subtree, references);
  }
}

// First pass of a rebuild: creates the objects without their values and enters each in made under
// its old handle. Returns 0 when the object cannot be created, and its children are then not
// tried.
TDeverirHandle BuildObjects(const TObjectSnapshot& tree, TDeverirHandle parent, int32_t list, int64_t index,
                            THandleMap& made)
{
  const TDeverirHandle accessor = BeginAccess(parent, TAccessKind::ReadWrite);
  const TDeverirHandle object = accessor ? InsertNewObject(accessor, list, tree.Type, index) : 0;
  EndAccess(accessor);
  if (!object)
    return 0;
  made[tree.Original] = object;
  for (const auto& [childList, children] : tree.Children)
    for (const TObjectSnapshot& child : children)
      BuildObjects(child, object, childList, -1, made);
  return object;
}

// Second pass: fills in the values once the whole tree has been built, because an object may refer
// to one that comes later in the tree. An object missing from made is skipped along with its
// children.
void WriteValues(const TObjectSnapshot& tree, const THandleResolver& resolve, const THandleMap& made)
{
  const auto found = made.find(tree.Original);
  const TDeverirHandle accessor = found == made.end() ? 0 : BeginAccess(found->second, TAccessKind::ReadWrite);
  if (!accessor)
    return;
  for (const auto& [property, value] : tree.Values) {
    if (const THandleRef* ref = std::get_if<THandleRef>(&value)) {
      const auto inside = made.find(ref->Handle);
      // A target inside the subtree has a new handle in made; any other target is looked up by the
      // resolver.
      WriteProperty(accessor, property, THandleRef{inside != made.end() ? inside->second : resolve(ref->Handle)}, -1);
    } else if (const TTextList* texts = std::get_if<TTextList>(&value)) {
      for (const QString& text : *texts)
        InsertValue(accessor, property, text, -1);
    } else {
      WriteProperty(accessor, property, value, -1);
    }
  }
  EndAccess(accessor);
  for (const auto& [list, children] : tree.Children)
    for (const TObjectSnapshot& child : children)
      WriteValues(child, resolve, made);
}

} // namespace

// Copies an object and, recursively, the objects in its lists. Variant and interface references
// are not kept, so a rebuild does not write them. Unreadable contents give a default snapshot.
TObjectSnapshot TakeSnapshot(TDeverirHandle object)
{
  TObjectSnapshot tree;
  const std::optional<TObjectContents> contents = ReadObjectContents(object);
  if (!contents)
    return tree;
  tree.Original = object;
  tree.Type = contents->Type;
  for (const auto& [property, value] : contents->Properties) {
    if (const TObjectList* children = std::get_if<TObjectList>(&value)) {
      std::vector<TObjectSnapshot>& taken = tree.Children[property];
      for (const TDeverirHandle child : *children)
        taken.push_back(TakeSnapshot(child));
    } else if (!std::holds_alternative<TVariantRef>(value) && !std::holds_alternative<TInterfaceRef>(value)) {
      tree.Values.emplace(property, value);
    }
  }
  return tree;
}

// Returns nothing, with the tree unchanged, when the parent cannot be read or opened for writing,
// or the list does not hold the child.
std::optional<TRemovedObject> RemoveChild(TDeverirHandle root, TDeverirHandle parent, int32_t list,
                                          TDeverirHandle child)
{
  const std::optional<TObjectContents> contents = ReadObjectContents(parent);
  const auto held = contents ? contents->Properties.find(list) : std::map<int32_t, TPropertyValue>::const_iterator();
  const TObjectList* children =
    contents && held != contents->Properties.end() ? std::get_if<TObjectList>(&held->second) : nullptr;
  const auto at = children ? std::find(children->begin(), children->end(), child) : TObjectList::const_iterator();
  if (!children || at == children->end())
    return std::nullopt;

  // The snapshot and the references must be taken before RemoveObject, while the subtree can still
  // be read and its handles found in the tree.
  TRemovedObject removed{TakeSnapshot(child), parent, list, at - children->begin(), {}};
  std::set<TDeverirHandle> subtree;
  CollectHandles(removed.Tree, subtree);
  CollectReferences(root, subtree, removed.References);

  const TDeverirHandle accessor = BeginAccess(parent, TAccessKind::ReadWrite);
  if (!accessor)
    return std::nullopt;
  RemoveObject(0, accessor, list, child, false);
  EndAccess(accessor);
  return removed;
}

TDeverirHandle RebuildSnapshot(const TObjectSnapshot& tree, TDeverirHandle parent, int32_t list, int64_t index,
                               const THandleResolver& resolve, THandleMap& made)
{
  const TDeverirHandle object = BuildObjects(tree, parent, list, index, made);
  if (object)
    WriteValues(tree, resolve, made);
  return object;
}

TDeverirHandle RestoreRemoved(const TRemovedObject& removed, const THandleResolver& resolve, THandleMap& made)
{
  // Objects removed after this one may have left the list shorter than it was.
  const TDeverirHandle parent = resolve(removed.Parent);
  const std::optional<TObjectContents> contents = ReadObjectContents(parent);
  const auto held =
    contents ? contents->Properties.find(removed.List) : std::map<int32_t, TPropertyValue>::const_iterator();
  const TObjectList* children =
    contents && held != contents->Properties.end() ? std::get_if<TObjectList>(&held->second) : nullptr;
  // With a removed index of 2, a list now holding 4 objects gives 2, while one holding 2 gives -1,
  // as no object stands at that index to insert before.
  const int64_t index = children && removed.Index < int64_t(children->size()) ? removed.Index : -1;
  const TDeverirHandle object = RebuildSnapshot(removed.Tree, parent, removed.List, index, resolve, made);
  if (!object)
    return 0;
  // Points the outside objects at the rebuilt ones; this needs made as RebuildSnapshot filled it.
  // A holder that cannot be opened is passed over.
  for (const TExternalReference& reference : removed.References) {
    const TDeverirHandle accessor = BeginAccess(resolve(reference.Object), TAccessKind::ReadWrite);
    if (!accessor)
      continue;
    WriteProperty(accessor, reference.Property, THandleRef{made[reference.Target]}, -1);
    EndAccess(accessor);
  }
  return object;
}

// Stores an edit without running it. Undone edits are dropped first: with 3 edits and 2 undone,
// the position is 1, so the list is cut to 1 and the new edit makes it 2.
void TEditHistory::Record(TEdit edit)
{
  FEdits.resize(FPosition);
  FEdits.push_back(std::make_shared<TEdit>(std::move(edit)));
  FPosition = FEdits.size();
}

bool TEditHistory::Undo()
{
  if (FPosition == 0)
    return false;
  // The position counts the edits done, so the last one done stands just below it; Redo runs the
  // edit at the position and then moves past it.
  --FPosition;
  FEdits[FPosition]->Undo();
  return true;
}

bool TEditHistory::Redo()
{
  if (FPosition == FEdits.size())
    return false;
  FEdits[FPosition]->Redo();
  ++FPosition;
  return true;
}

} // namespace Engine
