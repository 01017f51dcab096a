/*
 * Builds a definition's default name from the data set's name, a part chosen by class, and a
 * number counted from 1.
 */
#include "theme/DefCollectionNaming.h"

QString DefCollectionItemName(const QString& dataSetClassName, const QString& dataSetName, const QString& itemClassName,
                              int id)
{
  const QString number = QString::number(id + 1);
  if (dataSetClassName == QStringLiteral("TCCDataset"))
    return dataSetName + QStringLiteral("_DeverirInternalField") + number;
  return dataSetName + itemClassName.mid(1, 5) + number;
}
