// Writing one named value into a settings set of the usage-statistics library (LibStat.h). The
// caller makes sure the library is loaded.
#pragma once

#include "DeverirAbi.h"

#include <QString>

// The value goes to the library as UTF-8.
void SetStatValueText(TDeverirHandle settings, const char* name, const QString& value);
// The value's decimal text.
void SetStatValueInt(TDeverirHandle settings, const char* name, int value);
