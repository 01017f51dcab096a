// Where the Oracle client library is. The core library drives the client itself and only needs
// its path: start-up takes the first copy of libclntsh.so found through PATH or below the working
// folder, the options load may replace it, and the options dialog offers the copies found for the
// user to choose from.
// The program never loads the client itself.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The path of the Oracle client library the core library is to use; empty when none is known.
QString& OracleClientPath();
// The copies of the client library found by the last LocateOciLibraries, in the order found.
QStringList& OracleClientCandidates();

// The value of PATH; empty when it is not set.
QString GetPathVariable();
// Refills OracleClientCandidates from the PATH entries: for each, "<entry>/bin/libclntsh.so"
// when that file exists, otherwise "<entry>/libclntsh.so" when that one does; then every copy
// in the working folder and up to two folders below it. A copy reached both ways is listed twice.
void LocateOciLibraries();
// Adds every file named exactly libclntsh.so in the folder and in its subfolders that are neither
// hidden nor links, down to depth folders below it.
void ScanFolderForOciDll(const QString& folder, int depth);
// The program holds no client library of its own, so the options dialog always saves the
// path its Oracle client field shows.
bool IsOciLibraryLoaded();

// The options load's choice when the Oracle product's key opens, given the path stored there:
// the stored path; when it is blank, the instant client beside the executable when it is
// there; when still blank, the first candidate in a "bin" folder, or else the first one.
void ChooseOracleClientPath(const std::optional<QString>& storedPath);
