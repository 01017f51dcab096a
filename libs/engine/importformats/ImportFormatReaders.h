// The readers of the formats module, one per format; ImportFormatsModule.cpp chooses.
#pragma once

#include "import/EngineImportReaders.h"

namespace ImportFormats {

std::unique_ptr<Engine::TImportTableReader> OpenWorkbookReader(const QString& path, const QString& sheet,
                                                               QString& error);
[[nodiscard]] bool WorkbookSheets(const QString& path, QStringList& sheets, QString& error);

std::unique_ptr<Engine::TImportTableReader> OpenXlsReader(const QString& path, const QString& sheet, QString& error);
[[nodiscard]] bool XlsSheets(const QString& path, QStringList& sheets, QString& error);

std::unique_ptr<Engine::TImportTableReader> OpenDbfReader(const QString& path, bool readDeleted, QString& error);

std::unique_ptr<Engine::TImportTableReader> OpenParadoxReader(const QString& path, QString& error);

// A table of an MS Access database by its name (a database of one table also by an empty name).
std::unique_ptr<Engine::TImportTableReader> OpenAccessReader(const QString& path, const QString& table, QString& error);
[[nodiscard]] bool AccessTables(const QString& path, QStringList& tables, QString& error);

// A workbook's file is an .xls (BIFF) one rather than an .xlsx zip: it starts with the compound
// document signature.
bool IsBiffWorkbook(const QString& path);

} // namespace ImportFormats
