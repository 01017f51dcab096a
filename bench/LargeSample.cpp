/*
 * Turns command-line options into a folder that holds a fresh copy of the sample workspace beside
 * a database kept between runs. The options are stripped from argv first, Google Benchmark then
 * judges what is left, and only after it accepts that are the files prepared, so a mistyped
 * argument never starts a long build.
 */
#include "LargeSample.h"

#include "InterleavedRounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

void TakeLargeSampleArguments(int& argc, char** argv, TLargeSample& sample,
                              const std::function<bool(const char* argument)>& takeOther)
{
  // Unclaimed arguments are moved forward in place; kept starts at 1 to leave the program name
  // alone and never passes i.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--folder=", 9) == 0)
      sample.Folder = QString::fromLocal8Bit(argv[i] + 9);
    else if (std::strncmp(argv[i], "--rows=", 7) == 0)
      sample.Rows = std::atoll(argv[i] + 7);
    else if (!takeOther || !takeOther(argv[i]))
      argv[kept++] = argv[i];
  }
  argc = kept;
}

QString PrepareLargeSample(TLargeSample& sample)
{
  const QString bin = QCoreApplication::applicationDirPath();
  // The row count is part of the default name, so 5000 rows go to "samples-5000" and each size
  // keeps its own database.
  if (sample.Folder.isEmpty())
    sample.Folder = bin + u"/../samples-"_s + QString::number(sample.Rows);
  sample.Folder = QDir::cleanPath(sample.Folder);
  QDir().mkpath(sample.Folder);
  const QString workspace = sample.Folder + u"/Sales.qbi"_s;
  // QFile::copy refuses to overwrite, so the copy from an earlier run has to go first.
  QFile::remove(workspace);
  const QString database = sample.Folder + u"/Sales.sqlite"_s;
  bool prepared = QFile::copy(bin + u"/../samples/Sales.qbi"_s, workspace);
  // Existence alone decides: a database already in the folder is used whatever Rows says.
  if (prepared && !QFileInfo::exists(database)) {
    std::printf("building %s with %lld orders\n", qPrintable(database), sample.Rows);
    prepared =
      QProcess::execute(bin + u"/deverir-sample-builder"_s, {u"--rows"_s, QString::number(sample.Rows), database}) == 0;
  }
  if (!prepared) {
    std::fprintf(stderr, "could not prepare %s\n", qPrintable(sample.Folder));
    return {};
  }
  return workspace;
}

QString StartLargeSampleBenchmarks(int& argc, char** argv, TLargeSample& sample,
                                   const std::function<bool(const char* argument)>& takeOther)
{
  TakeLargeSampleArguments(argc, argv, sample, takeOther);
  if (!StartBenchmarks(argc, argv))
    return {};
  return PrepareLargeSample(sample);
}
