// Start-up without a session bus: the process says the bus is absent instead of letting each
// library that asks for one start dbus-launch, and leaves a bus that is there to the libraries.
// The process case runs the real executable on an X server of its own (Xvfb), where Qt's
// accessibility bridge and global menu ask for the session bus while the first windows are made.
#include "platform/SessionBus.h"
#include "workspace/WhatsNew.h"

#include "src/platform/ScopedEnvironment.h"
#include "support/Waiting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What the process's address is after the call, for the address and the user's bus socket it
// started with.
TEST(SessionBus, OnlyAProcessThatFindsNoBusMarksItAbsent)
{
  const struct {
    const char* Name;
    std::optional<QByteArray> Address;
    bool UserBusSocket;
    std::optional<QByteArray> Expected;
  } cases[] = {
    {"no address, no socket", std::nullopt, false, "disabled:"},
    {"an address", "unix:path=/run/user/1000/bus", false, "unix:path=/run/user/1000/bus"},
    {"an address and the socket", "unix:abstract=/tmp/dbus-test", true, "unix:abstract=/tmp/dbus-test"},
    {"the user's bus socket alone", std::nullopt, true, std::nullopt},
    {"an empty address", "", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QLocalServer bus;
    if (c.UserBusSocket)
      ASSERT_TRUE(bus.listen(runtime.filePath(u"bus"_s)));
    TScopedEnvironment environment;
    environment.Set("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    if (c.Address)
      environment.Set("DBUS_SESSION_BUS_ADDRESS", *c.Address);
    else
      environment.Unset("DBUS_SESSION_BUS_ADDRESS");

    MarkAbsentSessionBus();

    EXPECT_EQ(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), c.Expected.has_value());
    if (c.Expected)
      EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), *c.Expected);
  }
}

// An X server of the test's own, on the first free display.
class TXServer {
public:
  TXServer()
  {
    QString program = QStandardPaths::findExecutable(u"Xvfb"_s);
    if (program.isEmpty())
      program = QStandardPaths::findExecutable(u"Xvfb"_s, {u"/usr/bin"_s});
    if (program.isEmpty())
      return;
    FProcess.start(program, {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s,
                             u"1280x1024x24"_s});
    // Xvfb writes the display's number once it takes connections.
    while (!FProcess.canReadLine() && FProcess.waitForReadyRead(GenerousMs)) {
    }
    const QByteArray number = FProcess.readLine().trimmed();
    if (!number.isEmpty())
      FDisplay = ":" + number;
  }
  ~TXServer()
  {
    FProcess.terminate();
    if (!FProcess.waitForFinished(GenerousMs))
      FProcess.kill();
  }

  bool Available() const { return !FDisplay.isEmpty(); }
  QString Display() const { return QString::fromLatin1(FDisplay); }

private:
  QProcess FProcess;
  QByteArray FDisplay;
};

TEST(SessionBusProcess, WithoutASessionBusTheProgramStartsNoDbusLaunch)
{
  const TXServer server;
  if (!server.Available())
    GTEST_SKIP() << "Xvfb is not installed";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QDir folder(home.path());
  ASSERT_TRUE(folder.mkpath(u"run"_s) && folder.mkpath(u"bin"_s));
  QFile::setPermissions(folder.filePath(u"run"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  {
    // A later start: the welcome window of a first one does not stand over the window.
    TScopedEnvironment environment;
    environment.Set("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(u"config"_s)));
    MarkWelcomeScreenShown();
  }
  // The only dbus-launch on the program's path notes each call.
  const QString calls = folder.filePath(u"dbus-launch-calls"_s);
  QFile launcher(folder.filePath(u"bin/dbus-launch"_s));
  ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
  launcher.write("#!/bin/sh\necho \"$*\" >> '" + QFile::encodeName(calls) + "'\nexit 1\n");
  launcher.close();
  ASSERT_TRUE(launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
  environment.insert(u"HOME"_s, home.path());
  environment.insert(u"XDG_RUNTIME_DIR"_s, folder.filePath(u"run"_s));
  environment.insert(u"XDG_CONFIG_HOME"_s, folder.filePath(u"config"_s));
  environment.insert(u"XDG_DATA_HOME"_s, folder.filePath(u"data"_s));
  environment.insert(u"XDG_CACHE_HOME"_s, folder.filePath(u"cache"_s));
  environment.insert(u"PATH"_s, folder.filePath(u"bin"_s));
  environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
  environment.insert(u"DISPLAY"_s, server.Display());
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(QDir(QCoreApplication::applicationDirPath()).filePath(u"deverir-dravent"_s));
  ASSERT_TRUE(program.waitForStarted(GenerousMs));
  // The workspace window is up once the start has logged its completion.
  const QString usage = folder.filePath(u"Documents/Deverir Orvanta/stats/usage.log"_s);
  const auto launched = [&] {
    QFile log(usage);
    return log.open(QIODevice::ReadOnly) && log.readAll().contains("Event:App:LaunchCompleted");
  };
  EXPECT_TRUE(PollUntil(launched, GenerousMs)) << program.readAll().toStdString();
  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  EXPECT_TRUE(program.waitForFinished(GenerousMs));
  EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();

  QFile noted(calls);
  EXPECT_FALSE(noted.exists()) << (noted.open(QIODevice::ReadOnly) ? noted.readAll().toStdString() : std::string());
}

} // namespace
