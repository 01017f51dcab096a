/*
 * Decides by section what the source tree shows for a connection. SectionOfOwnership turns the
 * stored number into a section, which the caller then passes on for the caption and the menu
 * entries; the hint depends on the connection's facts alone. No state is kept between calls.
 */
#include "datasource/SourceTreeSections.h"

#include "core/Localization.h"

using namespace Qt::StringLiterals;

// Only 0 and 2 pass through as Project and Workspace. Everything else becomes Dangling, including
// 3: Cloud is a section of the tree but not an ownership value.
TSourceSection SectionOfOwnership(int ownership)
{
  switch (ownership) {
  case int(TSourceSection::Project):
  case int(TSourceSection::Workspace):
    return TSourceSection(ownership);
  default:
    return TSourceSection::Dangling;
  }
}

QString SectionCaption(TSourceSection section, bool cloud, const QString& name)
{
  switch (section) {
  case TSourceSection::Dangling:
    return Translate(cloud ? u"Not Found in Project"_s : u"Not Found in My Connections"_s);
  case TSourceSection::Workspace:
    return Translate(u"Workspace"_s);
  // Project and Cloud show the given name as it is, untranslated.
  default:
    return name;
  }
}

// Builds the list from the common entries, then the section's own group. A workspace connection
// with a password, no file and a project in a cloud gives acChangeConnectionPassword,
// acEditConnection, acRemoveConnection, a separator and miDuplicateConnection. A separator is
// added only together with entries after it, so the list never ends in one.
QStringList ConnectionMenuEntries(TSourceSection section, bool cloud, bool file, bool passwordChangeable)
{
  QStringList entries;
  if (passwordChangeable)
    entries << u"acChangeConnectionPassword"_s;
  // A connection not found in the project has nothing to edit.
  if (section != TSourceSection::Dangling || file)
    entries << u"acEditConnection"_s;
  if (file)
    entries << u"acChangeLinkedFilePath"_s;
  entries << u"acRemoveConnection"_s;
  // The duplicate and convert group stands after a separator; a connection not found in a project
  // outside a cloud gets its two entries without one.
  switch (section) {
  case TSourceSection::Project:
    entries << QString() << u"acSelectAnotherConnection"_s << u"miConvertToWorkspaceConnection"_s;
    break;
  case TSourceSection::Workspace:
    if (cloud && !file)
      entries << QString() << u"miDuplicateConnection"_s;
    break;
  case TSourceSection::Dangling:
    if (cloud)
      entries << QString() << u"acSelectAnotherConnection"_s << u"miRecreateConnectionInProject"_s
              << u"miConvertToWorkspaceConnection"_s;
    else
      entries << u"acSelectAnotherConnection"_s << u"miRecreateConnectionInWorkspace"_s;
    break;
  // Listed without entries rather than covered by a default, so that compilers can warn when a new
  // section is not handled here.
  case TSourceSection::Cloud:
    break;
  }
  return entries;
}

QString NotFoundConnectionHint(const TConnectionHintFacts& facts)
{
  // ReadsFile alone does not count as knowledge. The tunnel and SSH host count as soon as they are
  // set, even to an empty text.
  if (facts.DatabaseFile.isEmpty() && facts.Host.isEmpty() && facts.User.isEmpty() && !facts.HttpTunnelUrl &&
      !facts.SshHost)
    return {};
  QStringList lines;
  const auto add = [&lines](const QString& caption, const QString& value) {
    lines << Translate(caption) + u": "_s + value;
  };
  if (facts.ReadsFile) {
    add(u"Database File"_s, facts.DatabaseFile);
    if (!facts.User.isEmpty())
      add(u"User Name"_s, facts.User);
  } else {
    // Both lines appear even when one value is empty: host db1 without a user gives "Host: db1"
    // and "User Name: ". Only the file branch leaves out an empty user.
    add(u"Host"_s, facts.Host);
    add(u"User Name"_s, facts.User);
  }
  if (facts.HttpTunnelUrl)
    add(u"HTTP Tunnel URL"_s, *facts.HttpTunnelUrl);
  if (facts.SshHost)
    add(u"SSH Host"_s, *facts.SshHost);
  return lines.join(u'\n');
}
