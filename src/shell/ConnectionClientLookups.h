// What the connection dialog finds on this machine for the user to pick instead of typing: the
// net service names of the Oracle client's tnsnames.ora, the installed SQL Server ODBC drivers
// and the ODBC data source names of unixODBC's odbc.ini files.
//
// None of them talks to a database; a missing file or driver manager gives an empty list. Main
// thread or any other: they share no state.
#pragma once

#include <QString>
#include <QStringList>

// The tnsnames.ora files to look at, in order, for the configured Oracle client library path:
// network/admin and net80/admin under the client's home (the library's folder, or the folder
// above it when that is named bin). None without a configured client: the file is never looked
// for at the root of the file system.
QStringList TnsNamesOraCandidates(const QString& clientLibraryPath);
// The net service names of a tnsnames.ora text, in file order: an entry ends where its
// parentheses balance, its name is the text before its first "=" (empty without one), comment
// lines are skipped and an entry whose parentheses never balance is left out.
QStringList ParseTnsNames(const QString& text);
// The names of the first of the candidates that exists; empty when none does or it cannot be
// read.
QStringList ObtainTNSNames(const QString& clientLibraryPath);

// The drivers among the installed ones that are a SQL Server native client ("SQL Server Native
// Client 11.0") or an ODBC driver for SQL Server ("ODBC Driver 18 for SQL Server"), in order.
QStringList SqlServerNativeClientDrivers(const QStringList& installedDrivers);
