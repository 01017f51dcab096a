// The sections of the data source designer's source tree: where each connection of the data
// source lives (the workspace's project, not found there, or the workspace file itself), the
// section's caption, which connection commands the menu of a connection in the section offers, and
// the hint of a connection that was not found.
//
// Pure functions; any thread.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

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

// What the hint of a connection not found names: a database file and its user where the
// connection reads a file, else its host and user; then its HTTP tunnel's address and its SSH
// host where it goes through them.
struct TConnectionHintFacts {
  bool ReadsFile = false;
  QString DatabaseFile;
  QString Host;
  QString User;
  std::optional<QString> HttpTunnelUrl;
  std::optional<QString> SshHost;
};
// One "caption: value" line each: "Database File" and, when there is a user, "User Name" for a
// file; else "Host" and "User Name"; then "HTTP Tunnel URL" and "SSH Host" where they are used.
// A connection of which none of these is known has no hint.
QString NotFoundConnectionHint(const TConnectionHintFacts& facts);
