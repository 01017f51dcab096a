// Jumps and holder paths over objects of the real stand-in's store: the place text, the image of
// the form a jump opens, and the caches a jump fetch fills.
#include "model/CMJump.h"

#include "model/CMBaseCreation.h"
#include "model/CMDbObjectTypeRows.h"
#include "model/CMObjectTypeTable.h"
#include "model/CMProjectObjectTypeRows.h"

#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"

#include "support/FacadeContext.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The engine builds no jumps or holder paths of its own: the tests give them their properties.
// The holder path's number is one the program never names.
constexpr int32_t HolderPathTestType = 31;

// Declares which properties the two object types have and of which kind, so that CreateObject can
// make them and the wrappers can write them. SetUp runs it before every test, so the same type
// numbers are registered repeatedly within one process.
void RegisterJumpTypes()
{
  using enum Engine::TPropertyKind;
  Engine::RegisterObjectType(HolderPathTestType, {{TCMHolderPath::pnIsLocal, {Bool}},
                                                  {TCMHolderPath::pnCloudProjectName, {Text}},
                                                  {TCMHolderPath::pnServerName, {Text}},
                                                  {TCMHolderPath::pnCatalogName, {Text}},
                                                  {TCMHolderPath::pnSchemaName, {Text}}});
  Engine::RegisterObjectType(int32_t(TCMObjectType::JumpRecent), {{TCMJump::pnName, {Text}},
                                                                  {TCMJump::pnHolderPath, {Handle}},
                                                                  {TCMJump::pnFormType, {Int32}},
                                                                  {TCMJump::pnSerializedObjectType, {Int32}}});
}

// Each test runs with the jump types and both sets of object type rows registered. TearDown takes
// the rows back in the reverse order of their registration; the jump types stay registered.
class CMJumpTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    RegisterJumpTypes();
    RegisterProjectObjectTypeRows();
    RegisterDbObjectTypeRows();
  }
  void TearDown() override
  {
    UnregisterDbObjectTypeRows();
    UnregisterProjectObjectTypeRows();
  }

  // A holder path object with the given parts written.
  TDeverirHandle NewHolderPath(bool isLocal, const QString& project, const QString& server, const QString& catalog,
                               const QString& schema)
  {
    TCMHolderPath path;
    // The object is created under the context and belongs to the store, not to the local wrapper,
    // so the returned handle stays usable after the wrapper is gone.
    path.setCCHandle(Engine::CreateObject(Engine::TObjectType(HolderPathTestType), FContext.Handle()));
    // Declared after the wrapper, so the bracket is closed before the wrapper is destroyed. The
    // setters below write through it.
    const TCMReadWriteAccess access(path);
    path.SetIsLocal(isLocal);
    path.SetCloudProjectName(project);
    path.SetServerName(server);
    path.SetCatalogName(catalog);
    path.SetSchemaName(schema);
    return path.CCHandle();
  }

  static QString PathOf(TDeverirHandle handle)
  {
    TCMHolderPath path;
    path.setCCHandle(handle);
    const TCMReadAccess access(path);
    // The path text is put together during the fetch and left in the cache, so a fresh wrapper has
    // to fetch inside a bracket before the cache can be read.
    path.fetchProperties();
    return path.FPath_Cache;
  }

  TFacadeContext FContext;
};

TEST_F(CMJumpTest, AHolderPathNamesItsPlacesAndEndsWithASlash)
{
  struct TCase {
    bool IsLocal;
    QString Project, Server, Catalog, Schema, Expected;
  };
  // Empty parts are left out together with their slash: server Sales and schema public without a
  // catalog give "My Connections/Sales/public/". With all parts empty just the root remains. A
  // path that is not local starts from the cloud root and puts the project before the server.
  const TCase cases[] = {
    {true, {}, u"Sales"_s, {}, u"public"_s, u"My Connections/Sales/public/"_s},
    {true, {}, u"Sales"_s, u"crm"_s, u"public"_s, u"My Connections/Sales/crm/public/"_s},
    {true, {}, {}, {}, {}, u"My Connections/"_s},
    {false, u"Team"_s, {}, {}, {}, u"Deverir Cloud/Team/"_s},
    {false, u"Team"_s, u"Ops"_s, {}, {}, u"Deverir Cloud/Team/Ops/"_s},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PathOf(NewHolderPath(c.IsLocal, c.Project, c.Server, c.Catalog, c.Schema)), c.Expected)
      << c.Expected.toStdString();
}

TEST_F(CMJumpTest, TheImageFollowsTheFormAndForADesignFormTheObjectKind)
{
  EXPECT_EQ(TCMJump::ImageIndexOfForm(FormTypeTableView, TCMObjectType::Table_MYSQL), 455);
  // Viewing and designing a report share one image. The object kind passed here is Jump, which has
  // no influence on these forms.
  EXPECT_EQ(TCMJump::ImageIndexOfForm(FormTypeReportView, TCMObjectType::Jump), 415);
  EXPECT_EQ(TCMJump::ImageIndexOfForm(FormTypeReportDesign, TCMObjectType::Jump), 415);
  EXPECT_EQ(TCMJump::ImageIndexOfForm(FormTypeQueryView, TCMObjectType::Jump), 402);
  EXPECT_EQ(TCMJump::ImageIndexOfForm(FormTypeAggregationPipelineForm_MONGODB, TCMObjectType::Jump), 1);
  // A form without an image of its own answers -1, even though the object kind passed with it has
  // one.
  EXPECT_EQ(TCMJump::ImageIndexOfForm(FormTypeChartsWorkspace, TCMObjectType::Table_MYSQL), -1);

  const std::unique_ptr<TCMBase> mysqlTable(CreateCMBaseForObjectType(TCMObjectType::Table_MYSQL));
  ASSERT_NE(mysqlTable, nullptr);
  // The expected number comes from the table wrapper itself. Without this check the comparison
  // below could pass with -1 on both sides.
  ASSERT_NE(mysqlTable->GetImageIndex(), -1);
  EXPECT_EQ(TCMJump::ImageIndexOfForm(FormTypeDesignForm, TCMObjectType::Table_MYSQL), mysqlTable->GetImageIndex());
  // No class is registered for this kind, so there is no wrapper to ask for an image. The check
  // keeps the case meaningful should a class be added later.
  ASSERT_EQ(ObtainClassForObjectType(int32_t(TCMObjectType::ModelWorkspaceFile)), nullptr);
  EXPECT_EQ(TCMJump::ImageIndexOfForm(FormTypeDesignForm, TCMObjectType::ModelWorkspaceFile), -1);
}

TEST_F(CMJumpTest, AJumpFetchFillsItsCachesAndTakesItsHolderPath)
{
  const TDeverirHandle jumpHandle =
    Engine::CreateObject(Engine::TObjectType(TCMObjectType::JumpRecent), FContext.Handle());
  const std::unique_ptr<TCMBase> wrapper(CreateCMBaseForHandle(jumpHandle));
  // The factory chooses the class from the object's type, and the cast checks that a recent jump
  // becomes a TCMJump. The unique_ptr keeps ownership; this pointer is borrowed.
  auto* jump = dynamic_cast<TCMJump*>(wrapper.get());
  ASSERT_NE(jump, nullptr);
  {
    const TCMReadWriteAccess access(*jump);
    jump->SetName(u"orders"_s);
    jump->SetFormType(FormTypeQueryView);
    jump->SetSerializedObjectType(TCMObjectType::Query);
    jump->SetHolderPath(NewHolderPath(true, {}, u"Sales"_s, {}, u"main"_s));
  }
  // The setters write to the object and leave the caches alone, so these still hold their initial
  // values until fetchProperties runs.
  EXPECT_EQ(jump->FImageIndex_Cache, -1);
  EXPECT_EQ(jump->FFormObjectType_Cache, TCMObjectType::Jump);

  {
    const TCMReadAccess access(*jump);
    jump->fetchProperties();
  }
  EXPECT_EQ(jump->FName_Cache, u"orders"_s);
  // 402 is the image of a query view, worked out from the form type just stored.
  EXPECT_EQ(jump->FImageIndex_Cache, 402);
  EXPECT_EQ(jump->FFormObjectType_Cache, TCMObjectType::Query);
  // The fetch follows the stored handle to the holder path object and takes its text: local root,
  // server Sales, no catalog, schema main.
  EXPECT_EQ(jump->FPath_Cache, u"My Connections/Sales/main/"_s);
  // The engine names the form the jump opens.
  EXPECT_FALSE(jump->FLocalizedDescription_Cache.isEmpty());
}

} // namespace
