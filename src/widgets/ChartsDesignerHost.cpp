#include "widgets/ChartsDesignerHost.h"

#include <QMetaEnum>

QString WindowActionName(TWindowAction action)
{
  return QString::fromLatin1(QMetaEnum::fromType<TWindowAction>().valueToKey(int(action)));
}
