// The settings folder of a core-library object, as the forms use it: designers keep their
// window position under it plus "\Pos", tab forms their grid column widths under it plus
// "\Columns\". The facts the path is made of come from the object model's lookup, which
// start-up installs; without one every path is empty and the forms keep nothing.
//
// Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QString>

class QWidget;
class TObjectFolderLookup;

// Replaces the lookup (nullptr for none) and answers the previous one; not owned.
const TObjectFolderLookup* SetObjectFolderLookup(const TObjectFolderLookup* lookup);
// Empty without a lookup or when the object keeps no settings.
QString ObjectFolderPath(TDeverirHandle handle);
// The object's position key, folder path + "\Pos"; empty with an empty path.
QString ObjectFormPositionKey(TDeverirHandle handle);
