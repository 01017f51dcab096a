// The source tree's sections: where a connection goes by the core library's ownership, the
// sections' captions, and which connection commands a connection's menu offers in each section.
#include "datasource/SourceTreeSections.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Four functions are checked by input and expected value alone, with no window and no state
// carried from one test to the next. An ownership number picks a section; the section and the
// cloud flag then decide the caption and, with two more flags, the menu entries. The hint is built
// apart from these, out of its own record of facts. Lists and strings are compared whole, so a
// changed order, separator or wording fails a case.
TEST(SourceTreeSections, AConnectionGoesToItsOwnershipsSectionAndAnUnknownOneIsNotFound)
{
  EXPECT_EQ(SectionOfOwnership(0), TSourceSection::Project);
  EXPECT_EQ(SectionOfOwnership(1), TSourceSection::Dangling);
  EXPECT_EQ(SectionOfOwnership(2), TSourceSection::Workspace);
  // One value below the known range 0 to 2, the first above it and one far above: each falls back
  // to the section of connections not found.
  for (const int unknown : {-1, 3, 99})
    EXPECT_EQ(SectionOfOwnership(unknown), TSourceSection::Dangling) << unknown;
}

TEST(SourceTreeSections, CaptionsNameTheProjectAndTheCloudAndSayWhereAConnectionWasNotFound)
{
  struct TCase {
    TSourceSection Section;
    bool Cloud;
    QString Caption;
  };
  // The cloud flag changes the caption of the Dangling section, while Project and Cloud show the
  // name passed in and Workspace leaves it out.
  for (const TCase& test : {TCase{TSourceSection::Dangling, false, u"Not Found in My Connections"_s},
                            TCase{TSourceSection::Dangling, true, u"Not Found in Project"_s},
                            TCase{TSourceSection::Workspace, true, u"Workspace"_s},
                            TCase{TSourceSection::Project, false, u"Sales Team"_s},
                            TCase{TSourceSection::Cloud, true, u"Sales Team"_s}}) {
    SCOPED_TRACE(int(test.Section));
    EXPECT_EQ(SectionCaption(test.Section, test.Cloud, u"Sales Team"_s), test.Caption);
  }
}

TEST(SourceTreeSections, AConnectionsMenuOffersTheCommandsOfItsSection)
{
  struct TCase {
    TSourceSection Section;
    bool Cloud;
    bool File;
    bool Password;
    QStringList Entries;
  };
  // Stands where the menu has a separator. It is compared like the other entries, so its place in
  // the list counts too.
  const QString sep;
  // The password flag puts its command first, and the file flag puts the path command right after
  // the edit command. For a connection not found, the cloud flag turns recreation from the
  // workspace to the project and adds the conversion.
  const TCase cases[] = {
    {TSourceSection::Workspace, false, false, true,
     {u"acChangeConnectionPassword"_s, u"acEditConnection"_s, u"acRemoveConnection"_s}},
    {TSourceSection::Workspace, false, true, false,
     {u"acEditConnection"_s, u"acChangeLinkedFilePath"_s, u"acRemoveConnection"_s}},
    // Only a cloud's workspace connection that reads no file is duplicated into the project.
    {TSourceSection::Workspace, true, false, false,
     {u"acEditConnection"_s, u"acRemoveConnection"_s, sep, u"miDuplicateConnection"_s}},
    {TSourceSection::Workspace, true, true, false,
     {u"acEditConnection"_s, u"acChangeLinkedFilePath"_s, u"acRemoveConnection"_s}},
    {TSourceSection::Project, false, false, false,
     {u"acEditConnection"_s, u"acRemoveConnection"_s, sep, u"acSelectAnotherConnection"_s,
      u"miConvertToWorkspaceConnection"_s}},
    // A connection not found has nothing to edit unless it reads a file.
    {TSourceSection::Dangling, false, false, true,
     {u"acChangeConnectionPassword"_s, u"acRemoveConnection"_s, u"acSelectAnotherConnection"_s,
      u"miRecreateConnectionInWorkspace"_s}},
    {TSourceSection::Dangling, true, false, false,
     {u"acRemoveConnection"_s, sep, u"acSelectAnotherConnection"_s, u"miRecreateConnectionInProject"_s,
      u"miConvertToWorkspaceConnection"_s}},
    {TSourceSection::Dangling, false, true, false,
     {u"acEditConnection"_s, u"acChangeLinkedFilePath"_s, u"acRemoveConnection"_s, u"acSelectAnotherConnection"_s,
      u"miRecreateConnectionInWorkspace"_s}},
  };
  for (const TCase& test : cases) {
    // Section, cloud and file together differ in every row, so the trace singles out the failing
    // case without the password flag.
    SCOPED_TRACE(testing::Message() << int(test.Section) << " cloud " << test.Cloud << " file " << test.File);
    EXPECT_EQ(ConnectionMenuEntries(test.Section, test.Cloud, test.File, test.Password), test.Entries);
  }
}

TEST(SourceTreeSections, TheHintOfAConnectionNotFoundNamesItsFileOrHostItsUserAndItsTunnels)
{
  struct TCase {
    const char* Name;
    // Filled by position: whether it reads a file, the file's path, host, user, HTTP tunnel, SSH
    // host.
    TConnectionHintFacts Facts;
    QString Hint;
  };
  // For a host the user line stays even when the user is empty; for a file it is left out. In the
  // HTTP tunnel's place {} gives no line, but QString() gives the line with nothing after the
  // colon, so the two can't be exchanged.
  const TCase cases[] = {
    {"server", {false, {}, u"db.example.com"_s, u"user"_s, {}, {}}, u"Host: db.example.com\nUser Name: user"_s},
    {"server without a user", {false, {}, u"db.example.com"_s, {}, {}, {}}, u"Host: db.example.com\nUser Name: "_s},
    {"file", {true, u"/data/sales.sqlite"_s, u"ignored"_s, {}, {}, {}}, u"Database File: /data/sales.sqlite"_s},
    {"file with a user", {true, u"/data/sales.sqlite"_s, {}, u"user"_s, {}, {}},
     u"Database File: /data/sales.sqlite\nUser Name: user"_s},
    {"both tunnels, HTTP first",
     {false, {}, u"10.0.0.5"_s, u"user"_s, u"https://example.com/tunnel.php"_s, u"ssh.example.com"_s},
     u"Host: 10.0.0.5\nUser Name: user\nHTTP Tunnel URL: https://example.com/tunnel.php\nSSH Host: ssh.example.com"_s},
    {"SSH only", {false, {}, u"10.0.0.5"_s, u"user"_s, {}, u"ssh.example.com"_s},
     u"Host: 10.0.0.5\nUser Name: user\nSSH Host: ssh.example.com"_s},
    {"nothing known", {false, {}, {}, {}, {}, {}}, QString()},
    {"nothing known of a file", {true, {}, {}, {}, {}, {}}, QString()},
    {"a tunnel used without an address still says so", {true, u"/data/a.db"_s, {}, {}, QString(), {}},
     u"Database File: /data/a.db\nHTTP Tunnel URL: "_s},
  };
  for (const TCase& test : cases)
    EXPECT_EQ(NotFoundConnectionHint(test.Facts), test.Hint) << test.Name;
}

} // namespace
