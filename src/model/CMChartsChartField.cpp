/*
 * Sets the numbers under which the base finds a field's names.
 */
#include "model/CMChartsChartField.h"

TCMChartsChartField::TCMChartsChartField()
{
  FNamePropertyIndex = pnName;
  FDisplayNamePropertyIndex = pnDisplayName;
}
