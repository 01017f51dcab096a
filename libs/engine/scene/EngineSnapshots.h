// Snapshot pictures of workspaces and charts, kept in the user's cache folder
// ($XDG_CACHE_HOME/deverir-dravent/snapshots): a chart's picture is drawn each time its data has
// been read, and the workspace's thumbnail is the picture of its first chart. Paths follow from
// the workspace file's path and the chart's name, so they are the same in every run; a path is
// answered whether or not its file exists yet. A chart's picture carries what it was drawn of, so
// that a picture of the chart as it was before is told from one of the chart as it is. Each picture is kept in both themes, and a path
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
// Whether the chart's picture at path was drawn of the chart as key words what it shows (its
// type, what it reads and its look), or no picture is there yet; false for a picture of the chart
// as it was in an edit since left or never saved.
bool IsChartSnapshotOf(const QString& path, const QString& key);

// Draws the scene light and dark into the chart's pictures, each marked with key (and, for the
// workspace's first chart, into the workspace's thumbnails and previews); false when a file could
// not be written.
bool WriteChartSnapshot(const QString& workspaceFile, const QString& chartName, const TChartScene& scene,
                        bool firstChart, const QString& key = {});

} // namespace Engine
