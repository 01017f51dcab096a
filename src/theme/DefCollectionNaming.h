// The name an unnamed field or index definition takes when it is added to the definitions of a
// data set: the program's own data set gives its definitions names of a form of its own.
#pragma once

#include <QString>

// dataSetClassName "TCCDataset": dataSetName + "_DeverirInternalField" + (id + 1); any other data
// set: dataSetName + characters 2 to 6 of the definition's class name ("Field" of
// "TFieldDef", "Index" of "TIndexDef") + (id + 1). id numbers the collection's items from 0 in
// the order they were made, never reused.
QString DefCollectionItemName(const QString& dataSetClassName, const QString& dataSetName, const QString& itemClassName,
                              int id);
