// The bundled sample workspace as the build lays it out, beside the test program's folder.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

inline QString SamplePath()
{
  return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../samples/Sales.qbi"));
}
