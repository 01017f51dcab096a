// Types that cross the boundary of the usage-statistics library (libstat.so).
#pragma once

#include "DeverirAbi.h"
