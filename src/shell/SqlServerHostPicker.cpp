#include "shell/SqlServerHostPicker.h"

#include "core/Localization.h"
#include "core/MessageBoxes.h"

using namespace Qt::StringLiterals;

QString PickSqlServerHost(QWidget*)
{
  ShowErrorBox(Translate(u"Searching the network for SQL Server instances is not available."_s));
  return QString();
}
