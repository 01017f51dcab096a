// The engine's module of the binary spreadsheet and table formats, libdeverir-import-formats.so:
// .xlsx workbooks (QuaZip), .xls workbooks (libfreexl), dBase tables (shapelib), Paradox tables
// (pxlib) and MS Access databases (mdbtools), kept out of the engine so that those libraries load
// with the first such file, not with the program.
#pragma once

#include "import/EngineImportReaders.h"

inline constexpr char ImportFormatsModuleFileName[] = "libdeverir-import-formats.so";

// A reader of a table of the file (type Excel, DBase, Paradox or MSAccessDatabase), nil with the reason in error; the caller
// owns the reader.
using TImportFormatsOpen = Engine::TImportTableReader* (*)(Engine::TImportType type, const QString& path,
                                                          const Engine::TImportReadOptions& options, QString& error);
inline constexpr char ImportFormatsOpenName[] = "deverir_import_formats_open";

// The tables of the file in order (a workbook's sheets, a database's tables); false with the reason in error.
using TImportFormatsTables = bool (*)(Engine::TImportType type, const QString& path, QStringList& tables,
                                      QString& error);
inline constexpr char ImportFormatsTablesName[] = "deverir_import_formats_tables";
