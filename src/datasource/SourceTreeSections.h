// The sections of the data source designer's source tree: where each connection of the data
// source lives (the workspace's project, not found there, or the workspace file itself), the
// section's caption, and which connection commands the menu of a connection in the section offers.
//
// Pure functions; any thread.
#pragma once

#include <QString>
#include <QStringList>

// In the order the sections stand in the tree; the first three are the core library's ownership
// values of a source connection.
enum class TSourceSection { Project = 0, Dangling = 1, Workspace = 2, Cloud = 3 };

// The section a source connection of the ownership goes to; an unknown value counts as not found.
TSourceSection SectionOfOwnership(int ownership);

// The caption of a section: the cloud's or the project's name for those two, else the fixed text
// (the not-found one depends on whether the project lies in a cloud).
QString SectionCaption(TSourceSection section, bool cloud, const QString& name);

// The object names of the connection entries of a connection's menu in the section, in menu order
// (an empty name is a separator): cloud says the workspace's project lies in a cloud, file that
// the connection reads a file, passwordChangeable that it signs in with a password.
QStringList ConnectionMenuEntries(TSourceSection section, bool cloud, bool file, bool passwordChangeable);
