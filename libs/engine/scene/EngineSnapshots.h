// Snapshot pictures of workspaces and charts, kept in the user's cache folder
// ($XDG_CACHE_HOME/deverir-dravent/snapshots): a chart's picture is drawn each time its data has
// been read, and the workspace's thumbnail is the picture of its first chart. Paths follow from
// the workspace file's path and the chart's name, so they are the same in every run; a path is
// answered whether or not its file exists yet. Each picture is kept in both themes, and a path
// names the one of the theme the program shows (dv_setThemeStyle).
//
// Threads: any.
#pragma once

#include "scene/EngineChartScene.h"

#include <QString>

namespace Engine {

// FileSnapshotTypeThumbnail and FileSnapshotTypePreview; empty for another type or no file.
QString WorkspaceSnapshotPath(const QString& workspaceFile, int32_t snapshotType);
// Empty without a workspace file or a name.
QString ChartSnapshotPath(const QString& workspaceFile, const QString& chartName);

// Draws the scene light and dark into the chart's pictures (and, for the workspace's first
// chart, into the workspace's thumbnails and previews); false when a file could not be written.
bool WriteChartSnapshot(const QString& workspaceFile, const QString& chartName, const TChartScene& scene,
                        bool firstChart);

} // namespace Engine
