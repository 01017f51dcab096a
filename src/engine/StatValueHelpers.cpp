/*
 * Both setters end in one library call that takes text, so an integer becomes its digits first: -5
 * goes as "-5".
 */
#include "engine/StatValueHelpers.h"

#include "core/KestrEncoding.h"
#include "engine/LibStat.h"

void SetStatValueText(TDeverirHandle settings, const char* name, const QString& value)
{
  LibStat::statSetSettingsValue(settings, name, StringToBytes(value, CP_UTF8).constData());
}

void SetStatValueInt(TDeverirHandle settings, const char* name, int value)
{
  SetStatValueText(settings, name, QString::number(value));
}
