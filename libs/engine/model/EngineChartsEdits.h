// In-memory edits of a charts workspace and their history. An edit is a pair of steps, one
// that takes it back and one that makes it again; the history runs them in order and counts
// them. Removed objects are kept as snapshots of their whole subtree, so that taking a removal
// back rebuilds them where they stood, references from other objects included. Rebuilt objects
// get new handles (handles are never reused); the history's caller maps the old ones on.
//
// Threads: none of it locks; the form service that owns a history serialises its use.
#pragma once

#include "DeverirAbi.h"
#include "store/EngineObjectStore.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Engine {

// An object with everything below it, as it stood when taken.
struct TObjectSnapshot {
  TDeverirHandle Original = 0;
  int32_t Type = 0;
  // Plain values, text lists and references; variant references stay with the original.
  std::map<int32_t, TPropertyValue> Values;
  std::map<int32_t, std::vector<TObjectSnapshot>> Children;
};

TObjectSnapshot TakeSnapshot(TDeverirHandle object);

// A reference from an object outside a removed subtree to an object inside it.
struct TExternalReference {
  TDeverirHandle Object = 0;
  int32_t Property = 0;
  TDeverirHandle Target = 0;
};

// A child object taken out of a list of its parent.
struct TRemovedObject {
  TObjectSnapshot Tree;
  TDeverirHandle Parent = 0;
  int32_t List = 0;
  int64_t Index = 0;
  std::vector<TExternalReference> References;
};

// Takes the child out of the parent's list; the references to it from the objects below root
// are kept with it. Nothing when the child is not in that list.
std::optional<TRemovedObject> RemoveChild(TDeverirHandle root, TDeverirHandle parent, int32_t list,
                                          TDeverirHandle child);

using THandleMap = std::map<TDeverirHandle, TDeverirHandle>;
using THandleResolver = std::function<TDeverirHandle(TDeverirHandle)>;

// Builds the snapshot anew as a child of parent in list at index (-1 appends). References inside
// the subtree point to the new objects; references outside it go through resolve. made receives
// the new handle of every original. The new top object, or nil when the parent is gone.
TDeverirHandle RebuildSnapshot(const TObjectSnapshot& tree, TDeverirHandle parent, int32_t list, int64_t index,
                               const THandleResolver& resolve, THandleMap& made);
// Rebuilds a removed object where it stood and points its outside references at it again.
TDeverirHandle RestoreRemoved(const TRemovedObject& removed, const THandleResolver& resolve, THandleMap& made);

class TEditHistory {
public:
  struct TEdit {
    std::function<void()> Undo;
    std::function<void()> Redo;
  };

  // A new edit, already made; the edits taken back before it can no longer be made again.
  void Record(TEdit edit);
  bool Undo();
  bool Redo();
  int32_t UndoCount() const { return int32_t(FPosition); }
  int32_t RedoCount() const { return int32_t(FEdits.size() - FPosition); }
  // A change made that the history cannot take back (a connection converted): the
  // workspace stays modified whatever is undone.
  void MarkChangedOutside() { FChangedOutside = true; }
  // Whether the workspace differs from what was opened: not after everything was taken back,
  // unless it was changed outside the history.
  bool Modified() const { return FPosition != 0 || FChangedOutside; }

private:
  bool FChangedOutside = false;
  std::vector<std::shared_ptr<TEdit>> FEdits;
  size_t FPosition = 0;
};

} // namespace Engine
