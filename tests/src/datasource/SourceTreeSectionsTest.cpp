// The source tree's sections: where a connection goes by the core library's ownership, the
// sections' captions, and which connection commands a connection's menu offers in each section.
#include "datasource/SourceTreeSections.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SourceTreeSections, AConnectionGoesToItsOwnershipsSectionAndAnUnknownOneIsNotFound)
{
  EXPECT_EQ(SectionOfOwnership(0), TSourceSection::Project);
  EXPECT_EQ(SectionOfOwnership(1), TSourceSection::Dangling);
  EXPECT_EQ(SectionOfOwnership(2), TSourceSection::Workspace);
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
  const QString sep;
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
    SCOPED_TRACE(testing::Message() << int(test.Section) << " cloud " << test.Cloud << " file " << test.File);
    EXPECT_EQ(ConnectionMenuEntries(test.Section, test.Cloud, test.File, test.Password), test.Entries);
  }
}

} // namespace
