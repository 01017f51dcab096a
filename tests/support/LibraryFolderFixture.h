// A test fixture that starts the program's libraries from a folder of its own: a copy of the
// built libraries in which one can be removed or replaced by a purpose-built variant. Message
// boxes are captured instead of shown, and so are the library and client logs. The engine keeps
// the callback set that a start-up registers for the whole process; the fixture puts back the set
// it found, and the options a start-up reads, so that a later test of the same process finds the
// engine and the options as a fresh process would.
#pragma once

#include "core/DeverirOptions.h"
#include "support/QtPrinters.h"

#include "cc_engine.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TLibraryFolderFixture : public testing::Test {
public:
  // Message-box texts and the "loaded"/"unloaded"/"released" log lines, in order.
  static QStringList Boxes;
  static QStringList LogLines;

protected:
  void SetUp() override;
  void TearDown() override;

  // Removes lib<name>.so from the folder.
  void RemoveLibrary(const QString& fileName);
  // Replaces a library with the one the variant target built, under the same file name.
  void UseVariant(const QString& variant, const QString& fileName);
  QString FolderPath() const { return FFolder.path(); }

private:
  QTemporaryDir FFolder;
  TCCCallbackSet FSavedCallbacks{};
  TDeverirOptions FSavedOptions;
  TDeverirOptions FSavedOptionDefaults;
};
