// The tests' cloud service as a process of its own, for trying the program's cloud windows by hand
// against loopback. It serves TLS under the throwaway certificate authority it prints (a private
// cloud added with the certificate check off, or the public cloud address set to it), holding a
// few accounts, a project with members and a charts workspace of the sample given, until killed.
// While it serves it reads commands on standard input, one a line, that change how it answers
// (Usage lists them); each is answered on standard output with "ok" and the command, or with
// "error" and the reason.
#include "support/CloudTestService.h"
#include "support/CloudTourService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <iostream>
#include <functional>
#include <string>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr char Usage[] =
  "usage: deverir-cloud-test-service SAMPLE.qbi [PORT-FILE]\n"
  "The service's address, its authority's file and the accounts are printed on standard output;\n"
  "PORT-FILE, when given, receives the address once the service serves.\n"
  "Commands on standard input, one a line:\n"
  "  expire               the sessions handed out so far are no longer accepted\n"
  "  stall SECONDS        every answer waits that long (more than 60 makes the program give up)\n"
  "  stall off            answers go at once again\n"
  "  conflict             each project object changes on the service, unseen by the program:\n"
  "                       the next write of one of them meets a conflict\n"
  "  maintenance on|off   the service is under maintenance, or no longer\n"
  "  help                 this text\n";

// Every object of every project gets a new revision of the content it has, as another device's
// save would make it, without an activity that would tell the program.
void MoveObjectsOn(TCloudTestService& service)
{
  for (const TCloudTestProject& project : service.Projects())
    for (const TCloudTestObject& object : project.Objects)
      service.ChangeObject(project.ProjectUuid, object.ObjectUuid, object.Content);
}

// Carries out one command line; the answer to print.
QString Perform(TCloudTestService& service, const QString& line)
{
  const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
  if (words.isEmpty())
    return QString();
  const QString command = words.first();
  const QString argument = words.value(1);
  bool seconds = false;
  const int stall = argument.toInt(&seconds);
  if (command == u"help" && words.size() == 1)
    return QString::fromLatin1(Usage);
  if (command == u"expire" && words.size() == 1)
    service.ExpireSessions();
  else if (command == u"conflict" && words.size() == 1)
    MoveObjectsOn(service);
  else if (command == u"maintenance" && words.size() == 2 && (argument == u"on" || argument == u"off"))
    service.SetMaintenance(argument == u"on");
  else if (command == u"stall" && words.size() == 2 && argument == u"off")
    service.StallAnswers(0);
  else if (command == u"stall" && words.size() == 2 && seconds && stall >= 0 && stall <= 3600)
    service.StallAnswers(stall * 1000);
  else if (command == u"stall")
    return u"error stall takes a number of seconds from 0 to 3600, or off\n"_s;
  else
    return u"error unknown command \"%1\"; \"help\" lists the commands\n"_s.arg(line.simplified());
  return u"ok %1\n"_s.arg(words.join(u' '));
}

// Reads the commands until standard input ends; the service goes on serving after that.
void ReadCommands(TCloudTestService& service)
{
  std::string line;
  while (std::getline(std::cin, line)) {
    const QString answer = Perform(service, QString::fromStdString(line));
    std::fputs(qPrintable(answer), stdout);
    std::fflush(stdout);
  }
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2 || !QFileInfo::exists(args.at(1))) {
    std::fputs(Usage, stderr);
    return 2;
  }
  TCloudTestService service;
  const QString password = FillCloudTourService(service, QFileInfo(args.at(1)).absoluteFilePath());
  const QString lines = u"address %1\nca-file %2\npassword %3\n"
                        "accounts user@example.com (owner), user2@example.com (two-factor code 246810), "
                        "editor@example.com\n"_s.arg(service.Address(), CloudTestCertificates().CaFile, password);
  std::fputs(qPrintable(lines), stdout);
  std::fflush(stdout);
  if (args.size() > 2) {
    QSaveFile portFile(args.at(2));
    if (!portFile.open(QIODevice::WriteOnly) || portFile.write(service.Address().toUtf8()) < 0 || !portFile.commit())
      return 1;
  }
  // The service's calls are safe from any thread: the commands are carried out where they are read.
  std::thread(ReadCommands, std::ref(service)).detach();
  return app.exec();
}
