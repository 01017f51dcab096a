// A home of the program's own for benchmarks that start deverir-dravent: the same for every
// iteration, as for a user's later starts, with the program offscreen.
#pragma once

#include "InterleavedRounds.h"

#include "workspace/WhatsNew.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <csignal>

// A bound for a start that ends long before it unless something is wrong.
inline constexpr int GenerousMs = 60000;

class TBenchHome {
public:
  // The runtime folder is the owner's alone, as Qt asks of it (else it warns at every start).
  // As for a user's later starts, the welcome window was seen in an earlier one: no start waits
  // in it, nor makes it.
  TBenchHome()
  {
    QDir(FHome.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(FHome.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", ConfigFolder().toLocal8Bit());
    MarkWelcomeScreenShown();
    qputenv("XDG_CONFIG_HOME", saved);
  }

  QProcessEnvironment Environment() const
  {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), FHome.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FHome.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), FHome.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), FHome.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), FHome.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
  }

  // The folder of the home's settings store.
  QString ConfigFolder() const { return FHome.filePath(QStringLiteral("config")); }

  // Starts the program in the home and gives the seconds until it reported its launch completed,
  // right after its first workspace window showed; then ends it. -1 when it showed no window.
  double TimeToFirstWindow(const QString& program, benchmark::State& state) const
  {
    const int before = LaunchesCompleted();
    QProcess process;
    process.setProcessEnvironment(Environment());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QDeadlineTimer deadline(GenerousMs);
    while (LaunchesCompleted() == before && !deadline.hasExpired() && process.state() != QProcess::NotRunning)
      QThread::usleep(200);
    const double seconds = SecondsSince(clock);
    const bool shown = LaunchesCompleted() != before;
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    process.waitForFinished(GenerousMs);
    if (!shown) {
      state.SkipWithError("deverir-dravent showed no window");
      return -1.0;
    }
    return seconds;
  }

  int LaunchesCompleted() const
  {
    QFile log(FHome.filePath(QStringLiteral("Documents/Deverir Orvanta/stats/usage.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll().count("Event:App:LaunchCompleted") : 0;
  }

private:
  QTemporaryDir FHome;
};
