// The tests' cloud service as a process of its own, for trying the program's cloud windows by hand
// against loopback. It serves TLS under the throwaway certificate authority it prints (a private
// cloud added with the certificate check off, or the public cloud address set to it), holding a
// few accounts, a project with members and a charts workspace of the sample given, until killed.
//   deverir-cloud-test-service SAMPLE.qbi [PORT-FILE]
// The service's address, its authority's file and the accounts are printed on standard output;
// PORT-FILE, when given, receives the address once the service serves.
#include "support/CloudTestService.h"
#include "support/CloudTourService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2 || !QFileInfo::exists(args.at(1))) {
    std::fprintf(stderr, "usage: deverir-cloud-test-service SAMPLE.qbi [PORT-FILE]\n");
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
  return app.exec();
}
