#include "support/LibraryFolderFixture.h"

#include "core/DeverirOptions.h"
#include "forms/WDialogs.h"
#include "platform/LibraryFolder.h"

#include "store/EngineCallbacks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

QStringList TLibraryFolderFixture::Boxes;
QStringList TLibraryFolderFixture::LogLines;

namespace {

QtMessageHandler PreviousHandler = nullptr;

void CaptureLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
  if (context.category && QByteArray(context.category).startsWith("deverir."))
    TLibraryFolderFixture::LogLines.append(message);
  else if (PreviousHandler)
    PreviousHandler(type, context, message);
}

} // namespace

void TLibraryFolderFixture::SetUp()
{
  FSavedCallbacks = Engine::Callbacks();
  FSavedOptions = DeverirOptions;
  FSavedOptionDefaults = DeverirOptionDefaults;
  ASSERT_TRUE(FFolder.isValid());
  const QDir built(QCoreApplication::applicationDirPath());
  for (const QString& name : built.entryList({QStringLiteral("*.so")}, QDir::Files))
    ASSERT_TRUE(QFile::copy(built.filePath(name), QDir(FFolder.path()).filePath(name))) << name.toStdString();
  SetLibraryFolder(FFolder.path());
  Boxes.clear();
  LogLines.clear();
  SetMessagePresenter([](const QString& message, int) { Boxes.append(message); });
  QLoggingCategory::setFilterRules(QStringLiteral("deverir.*.info=true"));
  PreviousHandler = qInstallMessageHandler(CaptureLog);
}

void TLibraryFolderFixture::TearDown()
{
  qInstallMessageHandler(PreviousHandler);
  QLoggingCategory::setFilterRules(QString());
  SetMessagePresenter({});
  SetLibraryFolder(QString());
  Engine::RegisterCallbacks(&FSavedCallbacks);
  DeverirOptions = FSavedOptions;
  DeverirOptionDefaults = FSavedOptionDefaults;
}

void TLibraryFolderFixture::RemoveLibrary(const QString& fileName)
{
  ASSERT_TRUE(QFile::remove(QDir(FFolder.path()).filePath(fileName))) << fileName.toStdString();
}

void TLibraryFolderFixture::UseVariant(const QString& variant, const QString& fileName)
{
  const QString source =
    QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("variants/%1/%2").arg(variant, fileName));
  RemoveLibrary(fileName);
  ASSERT_TRUE(QFile::copy(source, QDir(FFolder.path()).filePath(fileName))) << source.toStdString();
}
