// The sample workspace beside a database of many orders, for the benchmarks that open it.
#pragma once

#include <QString>

#include <functional>

struct TLargeSample {
  QString Folder; // empty: "samples-<rows>" beside the build's folder of executables
  long long Rows = 1000000;
};

// Takes "--folder=" and "--rows=" out of the arguments, and every argument that takeOther takes;
// leaves the rest for Google Benchmark.
void TakeLargeSampleArguments(int& argc, char** argv, TLargeSample& sample,
                              const std::function<bool(const char* argument)>& takeOther = {});

// Copies the sample workspace into the folder and builds its database of Rows orders when it is
// missing (a large one takes a while, so it is kept for later runs). The workspace's path, or
// empty after a message when that failed.
QString PrepareLargeSample(TLargeSample& sample);

// The start of a benchmark program on the large sample: takes its arguments as
// TakeLargeSampleArguments does, gives the rest to Google Benchmark and prepares the sample. The
// workspace's path, or empty when an argument is unknown or the sample could not be prepared.
QString StartLargeSampleBenchmarks(int& argc, char** argv, TLargeSample& sample,
                                   const std::function<bool(const char* argument)>& takeOther = {});
