// Texts for the core library's values (database kinds and brands, server versions), the default
// colour series of control panels, and dynamic date expressions of filters: converted from a
// featured choice, validated, shown and turned into the span of time they stand for.
#pragma once

#include "cc_engine.h"

#include <QDateTime>
#include <QRgb>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace Engine {

// The colours (0x00RRGGBB) of the program-wide colour series template; none past the last.
std::vector<QRgb> ColourSeriesTemplate(uint32_t index);
uint32_t ColourSeriesTemplateCount();

// A server version number as "major.minor.patch" by the kind's numbering (MySQL and MariaDB
// 80035, PostgreSQL 160002 or 90624, SQLite 3045001); empty for 0.
QString VersionText(int32_t connType, int32_t versionNum);

// The span [Start, End) that an expression stands for at now; nothing for an expression that
// does not hold. Weeks begin on Monday.
struct TDynamicDateSpan {
  QDateTime Start;
  QDateTime End;
};
std::optional<TDynamicDateSpan> DynamicDateSpan(int32_t dynamicDateTime, const QString& value, int32_t unit,
                                                const QDateTime& now);

// The choices of the filter builder's dynamic date lists, each text with its value: the kinds of
// expression, the units, and the featured choices (the last, "Customize", keeps the expression).
enum class TDynamicDateList { Kinds, Units, Featured };
std::vector<std::pair<QString, int64_t>> DynamicDateChoices(TDynamicDateList list);

} // namespace Engine
