// The readers of the engine's own formats, which OpenImportReader chooses between.
#pragma once

#include "import/EngineImportReaders.h"

namespace Engine {

std::unique_ptr<TImportTableReader> OpenDelimitedReader(const QString& path, const TTextFormat& format,
                                                        QString& error);
std::unique_ptr<TImportTableReader> OpenJsonReader(const QString& path, const QString& recordPath, QString& error);
std::unique_ptr<TImportTableReader> OpenXmlReader(const QString& path, const TImportReadOptions& options,
                                                  QString& error);
// The table (or the user query) of an ODBC source, read on the calling thread over a connection of
// its own that only reads.
std::unique_ptr<TImportTableReader> OpenOdbcReader(const TImportReadOptions& options, QString& error);

} // namespace Engine
