// The data profiling members of the facade.
#include "engine/CCDeverirProfiling.h"

#include "engine/LibCC.h"

// The entry takes a number in place of the bool: 1 for the compact layout, 0 for the other.
void TCCDeverirProfilingFamily::updateColumnQualityAndDistributionDiagramLayout(TDeverirHandle hDataProfiling,
                                                                                bool isCompact)
{
  LibCC::updateColumnQualityAndDistributionDiagramLayout(FCCHandle, hDataProfiling, isCompact ? 1 : 0);
}

// isNull travels beside the text because the text alone cannot tell a null cell from an empty one:
// both would arrive as an empty string. The value is converted and passed even when isNull is
// true.
bool TCCDeverirProfilingFamily::dataProfilingSpotlightThisValue(TDeverirHandle hDataProfiling, int32_t columnIndex,
                                                                bool isNull, const QString& value)
{
  return LibCC::dataProfilingSpotlightThisValue(FCCHandle, hDataProfiling, columnIndex, isNull,
                                                value.toUtf8().constData()) != 0;
}

// Takes the same cell description as dataProfilingSpotlightThisValue, so one column, null flag and
// value can serve all the spotlight members.
bool TCCDeverirProfilingFamily::dataProfilingSpotlightAdd(TDeverirHandle hDataProfiling, int32_t columnIndex,
                                                          bool isNull, const QString& value)
{
  return LibCC::dataProfilingSpotlightAdd(FCCHandle, hDataProfiling, columnIndex, isNull,
                                          value.toUtf8().constData()) != 0;
}

bool TCCDeverirProfilingFamily::dataProfilingSpotlightRemove(TDeverirHandle hDataProfiling, int32_t columnIndex,
                                                             bool isNull, const QString& value)
{
  return LibCC::dataProfilingSpotlightRemove(FCCHandle, hDataProfiling, columnIndex, isNull,
                                             value.toUtf8().constData()) != 0;
}

// The mask is returned whole, without the != 0 test of the members above: a mask of 6 has two bits
// set, and a test would reduce it to 1.
int32_t TCCDeverirProfilingFamily::obtainDataProfilingSpotlightMenuMask(TDeverirHandle hDataProfiling,
                                                                        int32_t columnIndex, bool isNull,
                                                                        const QString& value)
{
  return LibCC::obtainDataProfilingSpotlightMenuMask(FCCHandle, hDataProfiling, columnIndex, isNull,
                                                     value.toUtf8().constData());
}
