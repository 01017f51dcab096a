// The settings path of a core-library object: the key of the database holder it lives in, a
// folder named after its kind, then its name (with "%", "\\" and "/" escaped as "%25", "%5C" and
// "%2F", so that a name is always one level of its own). Designers keep their window placement under the
// path plus "\Pos", dockable forms their column widths, and a server its "LabelColor" value; a
// caller skips its settings when the path is empty.
//
// The routine reads only what the lookup answers (cached wrapper fields and the core library's
// type and ancestor queries): it opens no access bracket, takes no lock and may run on any
// thread that the lookup allows.
#pragma once

#include "DeverirAbi.h"

#include <QString>

#include <optional>

// The ancestor under whose path an object's folder lies.
enum class TObjectFolderParent { Holder, Server, Catalog, Schema };

// What the routine reads of a handle's registered wrapper.
struct TObjectFolderFacts {
  // The holder key (FKey_Cache); read for the objects whose path is their holder key.
  QString Key;
  // FName_Cache and FDisplayName_Cache.
  QString Name;
  QString DisplayName;
};

class TObjectFolderLookup {
public:
  virtual ~TObjectFolderLookup() = default;
  // The registered wrapper's fields; none when the handle has no registered wrapper. Never
  // makes a wrapper.
  virtual std::optional<TObjectFolderFacts> RegisteredObject(TDeverirHandle handle) const = 0;
  // The name of the handle's TCMObjectType member ("Table_MYSQL").
  virtual QString ObjectTypeName(TDeverirHandle handle) const = 0;
  // The handle's ancestor of that kind; nil when it has none.
  virtual TDeverirHandle Ancestor(TDeverirHandle handle, TObjectFolderParent kind) const = 0;
};

// Empty when the handle has no registered wrapper or its kind keeps no settings. A missing
// ancestor, or one without a path, contributes nothing, so the path then starts with "\".
QString GetObjectFolderPath(TDeverirHandle handle, const TObjectFolderLookup& lookup);
