// A second process for the settings-store tests: it writes to the store its environment points
// at while the test process writes too, or is killed in the middle of a write.
//   deverir-registry-writer loop            writes "Payload" = "<i>:" + 20000 "x", forever
//   deverir-registry-writer many PREFIX N   writes PREFIX0..PREFIX<N-1> = 0..N-1
//   deverir-registry-writer after-go        reads one byte from stdin, then writes "Child" = 2
#include "platform/DeverirRegistry.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString ProductKey = u"Software\\Ambervale\\DeverirOrvanta"_s;

int Loop(TDeverirRegistry& reg)
{
  const QString padding(20000, u'x');
  for (uint32_t i = 0;; ++i)
    reg.WriteString(u"Payload"_s, QString::number(i) + u':' + padding);
}

int Many(TDeverirRegistry& reg, const QString& prefix, int count)
{
  for (int i = 0; i < count; ++i)
    if (!reg.WriteDword(prefix + QString::number(i), static_cast<uint32_t>(i)))
      return 1;
  return 0;
}

int AfterGo(TDeverirRegistry& reg)
{
  if (std::fgetc(stdin) == EOF)
    return 1;
  return reg.WriteDword(u"Child"_s, 2) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  TDeverirRegistry reg;
  if (arguments.isEmpty() || !reg.OpenKey(ProductKey, false))
    return 2;
  if (arguments[0] == u"loop")
    return Loop(reg);
  if (arguments[0] == u"many" && arguments.size() == 3)
    return Many(reg, arguments[1], arguments[2].toInt());
  if (arguments[0] == u"after-go")
    return AfterGo(reg);
  return 2;
}
