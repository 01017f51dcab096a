// Points the settings stores at a fresh temporary folder for the life of the object: the
// current user's under <folder>/config, the local machine's under <folder>/system. Restores
// the previous environment afterwards.
#pragma once

#include "src/platform/ScopedEnvironment.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TTemporaryRegistry {
public:
  TTemporaryRegistry();

  QString Path() const { return FFolder.path(); }
  QString UserFile() const;
  QString MachineFile() const;
  QByteArray UserFileBytes() const;

private:
  QTemporaryDir FFolder;
  TScopedEnvironment FEnvironment;
};
