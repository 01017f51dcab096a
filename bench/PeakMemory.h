// The benchmarks' memory figure: the process's peak resident size so far.
#pragma once

#include <sys/resource.h>

// Peak resident set size of this process, in megabytes.
inline double PeakResidentMegabytes()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}
