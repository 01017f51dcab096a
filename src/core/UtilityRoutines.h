// Shell opening, file-extension splitting and the system version that callers compare with.
#pragma once

#include <QString>

// The Windows version as major × 10 + minor, which callers compare to choose between an old and
// a modern path. Linux runs no Windows version, so every caller takes its modern path.
inline constexpr int WindowsVersionNumber = 100;

// Opens a file, folder or address with the desktop's default application; with parameters, runs
// the file as a program with them, split like a command line but never through a shell. A
// relative file is taken in directory, which is also the program's working folder. The outcome
// is not looked at.
void ShellOpen(const QString& file, const QString& parameters, const QString& directory);

// Opens a local file or folder with the desktop's default application; when the desktop has no
// program for it, an error box shows failure, which names the path where the user can find it.
// Main thread.
void OpenLocalPathOrTell(const QString& path, const QString& failure);

// Splits off the extension at the last "." after any "/", "\" or ":", the "." included; no such
// "." gives the whole name as base and an empty extension.
void SplitFileExtension(const QString& name, QString& base, QString& extension);
