/*
 * Builds settings paths for objects through one lookup pointer shared by the forms.
 */
#include "forms/ObjectFolderPaths.h"

#include "model/ObjectSettingsPaths.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const TObjectFolderLookup* FolderLookup = nullptr;

} // namespace

const TObjectFolderLookup* SetObjectFolderLookup(const TObjectFolderLookup* lookup)
{
  return std::exchange(FolderLookup, lookup);
}

QString ObjectFolderPath(TDeverirHandle handle)
{
  return FolderLookup && handle ? GetObjectFolderPath(handle, *FolderLookup) : QString();
}

QString ObjectFormPositionKey(TDeverirHandle handle)
{
  const QString path = ObjectFolderPath(handle);
  // A folder "A\B" gives "A\B\Pos"; an empty path stays empty, or objects without a folder would
  // share "\Pos".
  return path.isEmpty() ? QString() : path + u"\\Pos"_s;
}
