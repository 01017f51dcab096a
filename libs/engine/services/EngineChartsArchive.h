// The archive of a workspace's data sources: a SQLite file in the data folder,
// "Archives/<hash of the workspace's path>.sqlite", with one table per archived data source (named
// after it) holding the rows it had when its snapshot was taken, and the table
// "archive_refresh_times" with the time of each snapshot. A data source in archive mode reads its
// charts and previews from there through the same statement builder, as a table of that file; the
// workspace file is never written.
//
// A snapshot is written whole into a copy of the archive and the copy renamed over it, so a
// snapshot that fails leaves the archive as it was.
//
// Threads: any thread; a snapshot of one archive file at a time (the service serialises them).
#pragma once

#include "query/EngineChartQuery.h"
#include "sql/EngineConnections.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace Engine {

// The archive of the workspace at that path (made absolute).
QString ArchivePath(const QString& workspacePath);

// Reads every row of the source (its sampling left out: the archived source samples as the live
// one does) on the executor and writes them as the data source's table of the archive, with the
// refresh time (Unix seconds). The reason when it could not; the archive is then as it was.
QString WriteArchiveSnapshot(TConnectionExecutor& live, const TChartSource& source, const QString& archivePath,
                             int64_t refreshTime);

// Runs the pipeline source over its folder of collection files, its sampling left out, and writes
// its output rows as the preview shows them as the data source's table of the archive, with the
// refresh time. The reason when it could not (the source gives no rows, among others); the archive
// is then as it was.
QString WritePipelineArchiveSnapshot(const TChartSource& source, const QString& folder, const QString& archivePath,
                                     int64_t refreshTime);

// The source as its archive table, with its custom fields computed over the table's columns; a
// field "node.column" of a joined source is that column of the table.
TChartSource ArchivedSource(const TChartSource& source);

// When the data source's snapshot was taken; nothing without one.
std::optional<int64_t> ArchiveRefreshTime(const QString& archivePath, const QString& dataSource);

} // namespace Engine
