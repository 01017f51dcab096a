// A wrapper's information line by its name, as the information pane shows it.
#pragma once

#include "model/CMBase.h"

#include <QString>

// The value of the wrapper's line called name; "(no line)" when it has none.
inline QString InfoLineValue(TCMBase& wrapper, const QString& name)
{
  TCMInfoLines lines;
  wrapper.getObjectInfo(lines);
  for (const TCMInfoLine& line : lines)
    if (line.Name() == name)
      return line.Value();
  return QStringLiteral("(no line)");
}
