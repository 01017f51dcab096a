// What the usage frame shows of the account's plan and storage: the plan line, the date line,
// the units text, the width of the used part of the bar and the units of one kind of object.
#pragma once

#include "engine/CCDeverirCloud.h"
#include "theme/ThemePalette.h"

#include <QString>

#include <cstdint>

enum class TCloudKind { Public, Private, Other };

// "Usage", with the plan's name for the public cloud's basic and pro plans.
QString CloudPlanText(TCloudKind kind, int32_t planKind);
// "Expiry Date: …" (kind 1) or "Next Payment Date: …" (2, 3), the date in local time as
// "dd, MMMM yyyy" or "N/A" for none; empty for other kinds and for clouds other than the public.
QString CloudDateText(TCloudKind kind, int32_t dateKind, int64_t unixSeconds);
// "%1 of %2 Units Used", with " (Including %3 unsupported)" when the kinds add up to less.
QString CloudUnitsText(const TCloudUsageInfo& usage);
// The used part of a track that wide: floor(used / total × width) when both are above 0, not
// capped (the track clips it); 0 otherwise.
int CloudUsageBarWidth(const TCloudUsageInfo& usage, int trackWidth);
// The colours of the bar and of the units text by the storage status.
TThemeColor CloudUsageBarColor(int32_t status);
bool CloudUnitsTextIsAlarm(int32_t status);
// "1 Unit", "2 Units"; 0 and negative counts take "Unit".
QString FormatUnitCount(int32_t count);
