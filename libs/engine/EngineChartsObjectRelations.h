// What a charts object uses and what uses it, as the core library hands it to the program: a
// relation handle names an object and two pointer vectors of further relation handles (the
// objects it uses, the objects that use it), built recursively in one direction below the root.
// A chart uses its data source; a dashboard uses the charts on its pages.
//
// Threads: every member may be called from any thread. The program reads relations between Lock
// and Unlock; the relations kept are freed only under that lock.
#pragma once

#include "DeverirAbi.h"

#include <deque>
#include <mutex>

namespace Engine {

class TChartsObjectRelations {
public:
  ~TChartsObjectRelations();

  // The relation tree of the object among the top objects of the charts object; its root handle.
  // The newest trees are kept; older ones are freed.
  TDeverirHandle Build(TDeverirHandle charts, TDeverirHandle object);
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }

  // Reads of a relation handle; nil for a handle that is no relation.
  static TDeverirHandle ObjectOf(TDeverirHandle relation);
  static TDeverirHandle UsingListOf(TDeverirHandle relation);
  static TDeverirHandle UsedByListOf(TDeverirHandle relation);

private:
  static constexpr size_t KeptTrees = 16;
  std::recursive_mutex FLock;
  std::deque<TDeverirHandle> FTrees;
};

} // namespace Engine
