// A designer keeps its window position per designed object: saved under the object's
// settings folder plus "\Pos" when it closes, restored when the same object is prepared
// again, and nothing at all without a folder.
#include "forms/DesignDockableBaseForm.h"
#include "forms/ObjectFolderPaths.h"

#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "model/CMObjectType.h"
#include "model/ObjectSettingsPaths.h"
#include "platform/DeverirRegistry.h"

#include "services/EngineFormServices.h"

#include "FormsFixture.h"
#include "src/platform/TemporaryRegistry.h"
#include "support/FacadeContext.h"

using namespace Qt::StringLiterals;

namespace {

// Served by the plain form service, as these tests look at the registry and not at the calls made.
constexpr TCMFormType PositionKind = 70102;
const QString ObjectKey = u"Software\\Ambervale\\DeverirOrvanta\\Servers\\kept"_s;

// The saved object is a root object whose folder is its key; anything else has no folder.
class TOneObjectLookup final : public TObjectFolderLookup {
public:
  // Zero until SetUp has saved the object. The lookup is already installed by then, and from then
  // on it knows this one handle.
  TDeverirHandle Object = 0;
  std::optional<TObjectFolderFacts> RegisteredObject(TDeverirHandle handle) const override
  {
    return handle == Object ? std::optional(TObjectFolderFacts{ObjectKey, {}, {}}) : std::nullopt;
  }
  QString ObjectTypeName(TDeverirHandle) const override { return u"Server_SQLITE"_s; }
  TDeverirHandle Ancestor(TDeverirHandle, TObjectFolderParent) const override { return 0; }
};

class TPositionDesigner : public TDesignDockableBaseForm {
public:
  TPositionDesigner() { SetFormType(PositionKind); }
  int32_t ObjectTypeIndex() override { return int32_t(TCMObjectType::AIAssistantConfig); }
};

class DesignerPositionTest : public FormsFixture {
protected:
  void SetUp() override
  {
    FormsFixture::SetUp();
    ASSERT_TRUE(FContext.IsOpen());
    Engine::RegisterFormServiceKind(PositionKind,
                                    [](int32_t kind) { return std::make_unique<Engine::TFormService>(kind); });
    // The call returns the lookup that was in place before, which TearDown needs to put back.
    FSavedLookup = SetObjectFolderLookup(&FLookup);
    const TDeverirHandle service = CCDeverir->createFormService(PositionKind);
    CCDeverir->openFormService(service);
    CCDeverir->designFormPrepareNewObject(service, CCDeverir->getOptions(), int32_t(TCMObjectType::AIAssistantConfig));
    ASSERT_EQ(CCDeverir->designFormSave(service, false), CC_DESIGN_FORM_SAVE_OK);
    // Read while the service still exists, since it is the service that knows the saved object.
    FLookup.Object = CCDeverir->designFormGetContextObjectRef(service);
    CCDeverir->deleteFormService(service);
  }
  void TearDown() override
  {
    // The installed lookup points at a member of this fixture, so it has to be replaced before the
    // fixture is destroyed.
    SetObjectFolderLookup(FSavedLookup);
    FormsFixture::TearDown();
    Engine::UnregisterFormServiceKind(PositionKind);
  }
  void PrepareReady(TPositionDesigner& designer, TDeverirHandle object)
  {
    bool ready = false;
    designer.PrepareShowLibCC(ccUnknown, object, 0, false, 0, [&](TDesignDockableBaseForm*) { ready = true; });
    designer.show();
    ASSERT_TRUE(WaitUntil([&] { return ready; }));
  }
  // Empty both when the key is missing and when it lacks the value, so a test can ask for nullopt
  // to show that nothing was written.
  static std::optional<uint32_t> Stored(const QString& name)
  {
    TDeverirRegistry reg;
    return reg.OpenKeyReadOnly(ObjectKey + u"\\Pos"_s) ? reg.ReadDword(name) : std::nullopt;
  }

  // Declared first, so it is set up before the context and the lookup and outlives them both.
  TTemporaryRegistry FRegistry;
  TFacadeContext FContext;
  TOneObjectLookup FLookup;
  const TObjectFolderLookup* FSavedLookup = nullptr;
};

TEST_F(DesignerPositionTest, ThePositionSavedForAnObjectComesBackWhenTheObjectIsOpenedAgain)
{
  ASSERT_NE(FLookup.Object, 0u);
  EXPECT_EQ(ObjectFormPositionKey(FLookup.Object), ObjectKey + u"\\Pos"_s);
  const QRect placed(120, 90, 320, 240);
  // In Qt, pos() includes the window frame while setGeometry() places the area inside it, so the
  // origin can differ from (120, 90) and has to be read back.
  QPoint origin; // of the frame, which the position keeps
  {
    TPositionDesigner designer;
    PrepareReady(designer, FLookup.Object);
    designer.setGeometry(placed);
    origin = designer.pos();
    // Called directly, without closing the form. The designer is destroyed at the end of the
    // block, so the second one can learn the position only from the registry.
    designer.SaveObjectFormPosition();
  }
  // The registry value is unsigned, so the expected one is cast the same way: a left edge of -8
  // would be stored as 4294967288.
  EXPECT_EQ(Stored(u"Left"_s), uint32_t(origin.x()));
  EXPECT_EQ(Stored(u"Width"_s), uint32_t(placed.width()));
  EXPECT_TRUE(Stored(u"WidthMilliPt"_s).has_value());

  TPositionDesigner again;
  // A size other than the stored 320 by 240, so that the match below can come only from restoring
  // it.
  again.resize(200, 150);
  again.PrepareShowLibCC(ccUnknown, FLookup.Object, 0, false, 0, nullptr);
  // The form has not been shown yet: the position is applied during the preparation itself.
  EXPECT_EQ(again.pos(), origin);
  EXPECT_EQ(again.size(), placed.size());
}

TEST_F(DesignerPositionTest, NothingIsKeptForADesignerUnderAModelOrAnObjectWithoutFolder)
{
  {
    TPositionDesigner underModel;
    // The object still has a folder here, so it is this flag alone that keeps the position from
    // being saved.
    underModel.SetIsDesignFormUnderModel(true);
    PrepareReady(underModel, FLookup.Object);
    underModel.SaveObjectFormPosition();
  }
  EXPECT_EQ(Stored(u"Left"_s), std::nullopt);

  // Without a lookup no object has a folder. TearDown puts the earlier lookup back whatever is set
  // here.
  SetObjectFolderLookup(nullptr);
  {
    TPositionDesigner noFolder;
    PrepareReady(noFolder, FLookup.Object);
    noFolder.SaveObjectFormPosition();
  }
  EXPECT_EQ(Stored(u"Left"_s), std::nullopt);
  EXPECT_TRUE(ObjectFormPositionKey(FLookup.Object).isEmpty());
}

} // namespace
