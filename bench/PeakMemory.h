// The benchmarks' memory figures: the process's peak resident size so far, and its resident
// size now.
#pragma once

#include <fstream>

#include <malloc.h>

#include <sys/resource.h>
#include <unistd.h>

// Peak resident set size of this process, in megabytes.
inline double PeakResidentMegabytes()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

// The heap the process has in use now (every arena's allocated chunks and the blocks mapped on
// their own), in megabytes: unlike the resident size it falls again when memory is freed, so the
// difference across an operation is what the operation still holds.
inline double HeapInUseMegabytes()
{
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The resident size of the process now, in megabytes.
inline double ResidentMegabytes()
{
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
