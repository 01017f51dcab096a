#include "shell/VexmoreMainForm.h"

#include "engine/CCDeverir.h"
#include "platform/DeverirRegistry.h"
#include "platform/InstanceChannel.h"
#include "startup/DeverirThreadCenter.h"
#include "startup/FormRoutines.h"
#include "startup/ShellRegistration.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

TVexmoreMainForm::TVexmoreMainForm(QWidget* parent)
  : QWidget(parent),
    FHandOffChannel(new TInstanceChannelServer(QString::fromLatin1(staticMetaObject.className()),
                                               [this](const QByteArray& payload) { WMCopyData(payload); }, this))
{
  // The program's own style from the first window on; forms made earlier get the dark theme too.
  if (IsDarkTheme())
    ApplyDarkStyle(true);
  else
    ApplyLightStyle(false);
  FHandOffChannel->Listen();
}

void TVexmoreMainForm::WMCopyData(const QByteArray& payload)
{
  const QStringList arguments = ParseCopyDataPayload(payload);
  if (!CCDeverir->commandManagerIsValidCommand(&arguments))
    return;
  DeverirThreadCenter->StartThread([arguments] { CCDeverir->commandManagerExecuteCommand(&arguments); });
}

void DefaultAutoCheckUpdate()
{
  TDeverirRegistry registry;
  if (!registry.OpenKey(u"Software\\Ambervale\\DeverirOrvanta"_s, false))
    return;
  if (!registry.ValueExists(u"AutoCheckUpdate"_s))
    registry.WriteDword(u"AutoCheckUpdate"_s, 1);
  registry.CloseKey();
}

void AfterFirstShowStartUp()
{
  if (QCoreApplication::arguments().size() > 1 || IsExeRunningInAnotherProcess())
    return;
  DefaultAutoCheckUpdate();
  RegisterOpenWithList(false);
  RegisterUrlProtocols(false);
}
