// Driving the real connection dialog from a test, wherever it is shown (its own window, or
// embedded in a picker or the wizard): what a user types on its General page, Test Connection
// and OK, each waiting for the dialog's worker to come back.
#pragma once

#include "shell/ConnectionForm.h"

#include "support/TestServers.h"
#include "support/Waiting.h"

#include <QDir>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

// What a user types; empty texts are left as the dialog shows them.
struct TDialogEntries {
  QString Name{};
  QString Host{};
  int Port = 0;
  QString Database{};
  QString User{};
  QString Password{};
  // A SQLite connection's database file.
  QString File{};
};

// The dialog inside host (or host itself) once its preparation has come back; nil when none. A
// dialog that its host dropped (hidden, deleted later) does not count.
inline TConnectionForm* ReadyConnectionDialog(QWidget* host)
{
  auto* dialog = qobject_cast<TConnectionForm*>(host);
  if (!dialog && host)
    for (TConnectionForm* child : host->findChildren<TConnectionForm*>())
      if (!child->isHidden())
        dialog = child;
  if (dialog && !ServeMainThreadUntil([dialog] { return !dialog->IsBusy(); }, GenerousMs))
    return nullptr;
  return dialog;
}

inline void TypeIntoDialog(TConnectionForm& dialog, const TDialogEntries& entries)
{
  const auto type = [&dialog](const char* name, const QString& text) {
    if (text.isEmpty())
      return;
    auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(text);
  };
  type("edConnectionName", entries.Name);
  type("edHost", entries.Host);
  type("edPort", entries.Port ? QString::number(entries.Port) : QString());
  type("edInitialDatabase", entries.Database);
  type("edUserName", entries.User);
  type("edPassword", entries.Password);
  type("edDatabaseFileName", entries.File);
}

// Test Connection; the status it ended with, -1 when it did not end.
inline int TestDialogConnection(TConnectionForm& dialog)
{
  int status = -1;
  const QMetaObject::Connection connection =
    QObject::connect(&dialog, &TConnectionForm::TestFinished, [&status](int result) { status = result; });
  dialog.btTestConnectionClick();
  EXPECT_TRUE(ServeMainThreadUntil([&status] { return status >= 0; }, GenerousMs));
  QObject::disconnect(connection);
  return status;
}

// OK; whether the dialog saved. A dialog that refuses at once (a box) ends no save.
inline bool SaveDialog(TConnectionForm& dialog)
{
  bool finished = false, saved = false;
  const QMetaObject::Connection connection = QObject::connect(
    &dialog, &TConnectionForm::SaveFinished, [&finished, &saved](bool ok) { finished = true, saved = ok; });
  dialog.btOKClick();
  if (dialog.IsBusy()) {
    EXPECT_TRUE(ServeMainThreadUntil([&finished] { return finished; }, GenerousMs));
  }
  QObject::disconnect(connection);
  return saved;
}

// The login of the PostgreSQL test server (scripts/with-test-servers.sh); nothing without it.
inline std::optional<TDialogEntries> PostgreSqlTestLogin()
{
  Engine::TConnectionSettings settings;
  if (!TestServerSettings(Engine::TConnectionKind::PostgreSql, settings))
    return std::nullopt;
  return TDialogEntries{.Host = settings.Host,
                        .Port = settings.Port,
                        .Database = settings.Database,
                        .User = settings.User,
                        .Password = settings.Password};
}

// A SQLite file in folder with one table, as a user's database would be; its path.
inline QString SqliteFileWithTable(const QDir& folder, const QString& fileName)
{
  const QString path = folder.filePath(fileName);
  const QString connection = QStringLiteral("file-with-table");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    EXPECT_TRUE(db.open());
    EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS items (id INTEGER PRIMARY KEY)")));
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return path;
}
