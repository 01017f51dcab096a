/*
 * Keeps one path for the whole process, which callers read or assign.
 */
#include "startup/OracleClientLocator.h"

QString& OracleClientPath()
{
  static QString path;
  return path;
}
