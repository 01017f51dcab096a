// Form services and lists of choices through the facade against the real core-library
// stand-in: a kind registered in the engine for the test designs AI configurations below the
// context's options object, so that every step lands in the real object store.
#include "engine/CCDeverir.h"
#include "engine/CMChartsTypes.h"
#include "engine/LibCC.h"

#include "services/EngineFormServices.h"
#include "store/EngineMiscLists.h"
#include "store/EngineObjectStore.h"
#include "store/EngineTexts.h"
#include "store/EngineUnavailableCalls.h"
#include "model/CMObjectType.h"

#include "support/EngineObjectProperties.h"
#include "support/FacadeContext.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Engine::TObjectList;
using Engine::TPropertyValue;

// Kinds no issue of the program uses: the engine serves them only while a test registers them.
constexpr TCMFormType GenericKind = 70001;
constexpr TCMFormType AnsweringKind = 70002;
// Never registered, neither by the fixture nor by a test, so it stands for a kind the engine does
// not know.
constexpr TCMFormType UnservedKind = 70003;

constexpr int32_t OptionsType = 600;
// The property of the options object that holds the list of its AI configurations. The tests read
// this list to see what a save added, and one of them empties it.
constexpr int32_t OptionsAIConfigs = 24;
// Property numbers of a configuration, used for writing through an accessor and as keys of the map
// that Properties returns.
constexpr int32_t ConfigName = 1;
constexpr int32_t ConfigMaxTokens = 7;

// A kind that answers the designer's questions with texts of its own.
class TAnsweringFormService final : public Engine::TFormService {
public:
  using TFormService::TFormService;
  // Only the value 3 has an answer. Its text mixes blanks, quotes and numbers that do not belong
  // in the set: the test expects exactly 1, 5 and 7 from it, with 300 and -1 dropped.
  QString PropertiesGeneral(int32_t value) override { return value == 3 ? u" 1, 5 ,\"7\" 300,-1"_s : QString(); }
  QString MiscList(int32_t miscEnum, bool, const void*) override
  {
    // Items are separated by the character U+0007, and each is a caption, a colon and a value. The
    // last one shows the edge case: "a:b:x" is expected as the caption "a:b" with the value -1, so
    // the last colon divides and a value that is no number becomes -1.
    return miscEnum == 4 ? u"Ascending:1\u0007Descending:2\u0007a:b:x"_s : QString();
  }
  QByteArray SaveStatements(bool saveAs, const QString& newName) override
  {
    // The new name matters only for a save under another name, and it enters the statement as
    // UTF-8. "Ré" gives CREATE VIEW "R\xC3\xA9" AS SELECT 1, while a plain save ignores the name.
    return saveAs ? "CREATE VIEW \"" + newName.toUtf8() + "\" AS SELECT 1" : QByteArray("ALTER VIEW v");
  }
  QByteArray PreviewStatements(int32_t previewType) override
  {
    // Answers preview type 2 alone, so the test can also ask for a type that this kind leaves
    // empty.
    return previewType == 2 ? QByteArray("SELECT '\xC3\xA9' -- after") : QByteArray();
  }
};

// Reads a list property of an object. A property the object does not have gives an empty list, so
// an options object without configurations needs no special case; a property that holds something
// other than a list makes std::get throw.
TObjectList Children(TDeverirHandle object, int32_t property)
{
  // Kept in a variable because the iterator found below points into it.
  const auto properties = Properties(object);
  const auto it = properties.find(property);
  return it == properties.end() ? TObjectList() : std::get<TObjectList>(it->second);
}

struct TDirtyUpdate {
  TDeverirHandle FormService;
  TDeverirHandle DirtyObject;
  bool operator==(const TDirtyUpdate&) const = default;
  // Google Test finds this function by its name and argument type, and uses it to show the handles
  // instead of raw bytes when a comparison fails.
  friend void PrintTo(const TDirtyUpdate& update, std::ostream* out)
  {
    *out << "dirty object " << update.DirtyObject << " of " << update.FormService;
  }
};
// The callback receives two handles and nothing that could lead back to a test, so what it records
// has to live outside the fixture. SetUp empties it.
std::vector<TDirtyUpdate> DirtyUpdates;

void RecordDirtyUpdate(TDeverirHandle formService, TDeverirHandle dirtyObject)
{
  DirtyUpdates.push_back({formService, dirtyObject});
}

class CCDeverirFormServices : public testing::Test {
protected:
  void SetUp() override
  {
    // Everything after this line needs the open context. If it is not open, the body of the test
    // is skipped, though TearDown still runs.
    ASSERT_TRUE(FContext.IsOpen());
    // The engine receives a factory, not a service: each createFormService call for this kind
    // makes a new one. The generic kind uses the engine's base class as it is, so it shows how a
    // kind behaves that overrides nothing.
    Engine::RegisterFormServiceKind(GenericKind,
                                    [](int32_t kind) { return std::make_unique<Engine::TFormService>(kind); });
    Engine::RegisterFormServiceKind(AnsweringKind,
                                    [](int32_t kind) { return std::make_unique<TAnsweringFormService>(kind); });
    // The parent of every configuration the tests make. It belongs to the context, so nothing has
    // to be deleted for it.
    FOptions = CCDeverir->getOptions();
    ASSERT_NE(FOptions, 0u);
    DirtyUpdates.clear();
  }
  void TearDown() override
  {
    // Runs while the context is still open, as FContext is destroyed only with the fixture. One
    // test has already unregistered this kind itself, so unregistering twice must stay harmless.
    Engine::UnregisterFormServiceKind(GenericKind);
    Engine::UnregisterFormServiceKind(AnsweringKind);
  }

  // Writes the plain properties of the object through the facade's bracket.
  static void Write(TDeverirHandle object, const QString& name, int32_t maxTokens)
  {
    const TDeverirHandle accessor = CCDeverir->beginReadWriteAccess(object);
    // Leaves only this helper when it fails. The calling test carries on, with the failure
    // recorded and nothing written.
    ASSERT_NE(accessor, 0u);
    // The temporary UTF-8 copy lives until the end of the statement, so the pointer is valid for
    // the duration of the call and no longer.
    LibCC::writeString(accessor, ConfigName, name.toUtf8().constData(), -1);
    LibCC::writeInt(accessor, ConfigMaxTokens, maxTokens, -1);
    CCDeverir->endAccess(accessor);
  }

  // A form service of the generic kind, open, with a saved configuration as its context object.
  TDeverirHandle SavedConfig(const QString& name)
  {
    // The service is only a means to the end: it is gone when this method returns, and the caller
    // receives the handle of the saved configuration, which remains in the options object's list.
    const TDeverirHandle service = CCDeverir->createFormService(GenericKind);
    // A save is refused with CC_DESIGN_FORM_SAVE_NOT_OPEN unless this comes first.
    CCDeverir->openFormService(service);
    CCDeverir->designFormPrepareNewObject(service, FOptions, int32_t(TCMObjectType::AIAssistantConfig));
    Write(CCDeverir->designFormGetDirtyObjectRef(service), name, 100);
    // Not an ASSERT, because Google Test's fatal assertions return without a value and cannot be
    // used in a method that returns a handle.
    EXPECT_EQ(CCDeverir->designFormSave(service, false), CC_DESIGN_FORM_SAVE_OK);
    // Fetched before the deletion, since the handle of a deleted service answers nothing more.
    const TDeverirHandle saved = CCDeverir->designFormGetContextObjectRef(service);
    CCDeverir->deleteFormService(service);
    return saved;
  }

  TFacadeContext FContext;
  TDeverirHandle FOptions = 0;
};

TEST_F(CCDeverirFormServices, AKindNobodyServesIsNotAvailable)
{
  // A number that is merely unregistered and a negative one get the same answer, the nil handle,
  // not a service that fails later.
  for (const TCMFormType kind : {UnservedKind, TCMFormType(-1)})
    EXPECT_EQ(CCDeverir->createFormService(kind), 0u) << kind;

  // Every member given the nil handle answers "not available".
  EXPECT_FALSE(CCDeverir->designFormFetch(0));
  EXPECT_FALSE(CCDeverir->designFormIsNew(0));
  // Save alone has a code of its own for an unknown service; the other members here fall back to
  // false or 0.
  EXPECT_EQ(CCDeverir->designFormSave(0, false), CC_DESIGN_FORM_SAVE_UNKNOWN_SERVICE);
  EXPECT_EQ(CCDeverir->designFormGetContextObjectRef(0), 0u);
  EXPECT_EQ(CCDeverir->obtainFormServiceCMFormRef(0), 0u);
}

TEST_F(CCDeverirFormServices, ARegisteredKindStopsBeingServedWhenUnregistered)
{
  const TDeverirHandle service = CCDeverir->createFormService(GenericKind);
  EXPECT_NE(service, 0u);
  Engine::UnregisterFormServiceKind(GenericKind);
  EXPECT_EQ(CCDeverir->createFormService(GenericKind), 0u);
  // A service made before lives on until it is deleted.
  CCDeverir->openFormService(service);
  // Prepared with no object at all, so there is nothing to save. The code expected next proves
  // that the service is still known, since a dead handle would answer
  // CC_DESIGN_FORM_SAVE_UNKNOWN_SERVICE. The form is opened beforehand because a closed one would
  // answer CC_DESIGN_FORM_SAVE_NOT_OPEN.
  CCDeverir->designFormPrepareExistingObject(service, 0);
  EXPECT_EQ(CCDeverir->designFormSave(service, false), CC_DESIGN_FORM_SAVE_NOT_PREPARED);
  CCDeverir->deleteFormService(service);
}

TEST_F(CCDeverirFormServices, ANewObjectIsSavedIntoItsParentsList)
{
  const TDeverirHandle service = CCDeverir->createFormService(GenericKind);
  ASSERT_NE(service, 0u);
  // Set before the preparation, because preparing a new object already creates the dirty object
  // and reports it. Set later, the callback would miss that update.
  CCDeverir->designFormSetDirtyObjectUpdatedCallback(service, RecordDirtyUpdate);
  CCDeverir->designFormPrepareNewObject(service, FOptions, int32_t(TCMObjectType::AIAssistantConfig));

  const TDeverirHandle dirty = CCDeverir->designFormGetDirtyObjectRef(service);
  ASSERT_NE(dirty, 0u);
  // Exactly one report, carrying the handle of the service and that of the object just created.
  EXPECT_EQ(DirtyUpdates, (std::vector<TDirtyUpdate>{{service, dirty}}));
  EXPECT_TRUE(CCDeverir->designFormIsNew(service));
  EXPECT_EQ(CCDeverir->designFormObtainDesignFormMode(service), DesignFormModeNewObject);
  EXPECT_EQ(CCDeverir->designFormGetContextObjectRef(service), 0u);
  // The editable copy is in no list until it is saved.
  EXPECT_TRUE(Children(FOptions, OptionsAIConfigs).empty());

  Write(dirty, u"Größe 東京"_s, 512);
  // The refused save must leave the edited copy intact: the same text and number are expected in
  // the saved object after the form is opened, and they are not written again.
  EXPECT_EQ(CCDeverir->designFormSave(service, false), CC_DESIGN_FORM_SAVE_NOT_OPEN);
  CCDeverir->openFormService(service);
  EXPECT_EQ(CCDeverir->designFormSave(service, false), CC_DESIGN_FORM_SAVE_OK);

  const TDeverirHandle saved = CCDeverir->designFormGetContextObjectRef(service);
  EXPECT_EQ(Children(FOptions, OptionsAIConfigs), TObjectList{saved});
  // The whole map is compared, so a property that the save added on its own would fail the test as
  // well.
  EXPECT_EQ(Properties(saved),
            (std::map<int32_t, TPropertyValue>{{ConfigName, u"Größe 東京"_s}, {ConfigMaxTokens, 512}}));
  // After its first save the service edits the object it has made, so a second plain save would
  // not count as new.
  EXPECT_FALSE(CCDeverir->designFormIsNew(service));
  EXPECT_EQ(CCDeverir->designFormObtainDesignFormMode(service), DesignFormModeEditObject);
  CCDeverir->deleteFormService(service);
}

TEST_F(CCDeverirFormServices, AnExistingObjectIsFetchedIntoACopyAndSavedBack)
{
  const TDeverirHandle saved = SavedConfig(u"first"_s);
  const TDeverirHandle service = CCDeverir->createFormService(GenericKind);
  // Preparing is allowed before the form is open, while fetching is not. The fetch after opening
  // succeeds without a second preparation.
  CCDeverir->designFormPrepareExistingObject(service, saved);
  EXPECT_EQ(CCDeverir->designFormObtainDesignFormMode(service), DesignFormModeEditObject);
  EXPECT_FALSE(CCDeverir->designFormFetch(service)) << "not open yet";

  CCDeverir->openFormService(service);
  ASSERT_TRUE(CCDeverir->designFormFetch(service));
  const TDeverirHandle dirty = CCDeverir->designFormGetDirtyObjectRef(service);
  ASSERT_NE(dirty, 0u);
  // The editable copy must be an object of its own. If it were the original, each change would
  // take effect before the save.
  EXPECT_NE(dirty, saved);
  EXPECT_EQ(Properties(dirty), Properties(saved));

  Write(dirty, u"renamed"_s, 7);
  EXPECT_EQ(Properties(saved).at(ConfigName), TPropertyValue(u"first"_s)) << "the original waits for the save";
  EXPECT_EQ(CCDeverir->designFormSave(service, false), CC_DESIGN_FORM_SAVE_OK);
  // The dirty object survives the save and still equals the original, so editing can continue on
  // the same copy.
  EXPECT_EQ(Properties(saved), Properties(dirty));
  EXPECT_EQ(CCDeverir->designFormGetContextObjectRef(service), saved);
  EXPECT_EQ(Children(FOptions, OptionsAIConfigs), TObjectList{saved});

  // Save as makes a second object and designs it from then on.
  EXPECT_EQ(CCDeverir->designFormSave(service, true), CC_DESIGN_FORM_SAVE_OK);
  const TDeverirHandle copy = CCDeverir->designFormGetContextObjectRef(service);
  // The second object follows the first in the list, and the first stays where it was.
  EXPECT_EQ(Children(FOptions, OptionsAIConfigs), (TObjectList{saved, copy}));
  CCDeverir->deleteFormService(service);
}

TEST_F(CCDeverirFormServices, ADuplicateIsSavedAsANewSibling)
{
  const TDeverirHandle saved = SavedConfig(u"original"_s);
  const TDeverirHandle service = CCDeverir->createFormService(GenericKind);
  CCDeverir->openFormService(service);
  // Here the form is opened before the preparation, the reverse of the test above; both orders
  // have to work.
  CCDeverir->designFormPrepareDuplicateObject(service, saved);
  EXPECT_EQ(CCDeverir->designFormObtainDesignFormMode(service), DesignFormModeDuplicateObject);
  ASSERT_TRUE(CCDeverir->designFormFetch(service));
  Write(CCDeverir->designFormGetDirtyObjectRef(service), u"original (copy)"_s, 100);

  EXPECT_EQ(CCDeverir->designFormSave(service, false), CC_DESIGN_FORM_SAVE_OK);
  const TDeverirHandle duplicate = CCDeverir->designFormGetContextObjectRef(service);
  // The duplicate lands in the list of the original's parent, although no parent was named when it
  // was prepared.
  EXPECT_EQ(Children(FOptions, OptionsAIConfigs), (TObjectList{saved, duplicate}));
  EXPECT_EQ(Properties(saved).at(ConfigName), TPropertyValue(u"original"_s));
  EXPECT_EQ(Properties(duplicate).at(ConfigName), TPropertyValue(u"original (copy)"_s));
  CCDeverir->deleteFormService(service);
}

// The failure codes of a save, one situation each.
struct TSaveFailure {
  const char* Label;
  // Receives a service that is already open, the options object and a freshly saved configuration,
  // and brings about the one condition that prevents the save.
  std::function<void(TDeverirHandle service, TDeverirHandle options, TDeverirHandle saved)> Arrange;
  int32_t Expected;
};

TEST_F(CCDeverirFormServices, ASaveThatCannotHappenSaysWhy)
{
  const std::vector<TSaveFailure> cases{
    {"closed again",
     [](TDeverirHandle service, TDeverirHandle, TDeverirHandle saved) {
       // Prepared and fetched like a working edit, so that the closed form is the only thing
       // wrong.
       CCDeverir->designFormPrepareExistingObject(service, saved);
       CCDeverir->designFormFetch(service);
       CCDeverir->closeFormService(service);
     },
     CC_DESIGN_FORM_SAVE_NOT_OPEN},
    {"nothing fetched",
     [](TDeverirHandle service, TDeverirHandle, TDeverirHandle saved) {
       // Without a fetch there is no editable copy of an existing object, so the save has nothing
       // to write.
       CCDeverir->designFormPrepareExistingObject(service, saved);
     },
     CC_DESIGN_FORM_SAVE_NOT_PREPARED},
    {"a new object of a type the store does not build",
     [](TDeverirHandle service, TDeverirHandle options, TDeverirHandle) {
       CCDeverir->designFormPrepareNewObject(service, options, 999999);
     },
     CC_DESIGN_FORM_SAVE_NOT_PREPARED},
    {"the edited object removed meanwhile",
     [](TDeverirHandle service, TDeverirHandle options, TDeverirHandle saved) {
       CCDeverir->designFormPrepareExistingObject(service, saved);
       CCDeverir->designFormFetch(service);
       // Empties the options object's list behind the service's back, after the service has made
       // its copy. The save then finds the copy but no longer the original it belongs to.
       const TDeverirHandle accessor = CCDeverir->beginReadWriteAccess(options);
       LibCC::removeAllObjects(CCDeverir->FCCHandle, accessor, OptionsAIConfigs, 0);
       CCDeverir->endAccess(accessor);
     },
     CC_DESIGN_FORM_SAVE_OBJECT_GONE},
    {"a parent without a list of that type",
     [](TDeverirHandle service, TDeverirHandle, TDeverirHandle saved) {
       // The parent is itself a configuration, which has no list for further ones. The new object
       // can be built, but there is no place to save it.
       CCDeverir->designFormPrepareNewObject(service, saved, int32_t(TCMObjectType::AIAssistantConfig));
     },
     CC_DESIGN_FORM_SAVE_NOT_AVAILABLE},
  };
  for (const TSaveFailure& failure : cases) {
    // Each case starts with a saved object and a service of its own, but the options object is
    // shared: configurations of earlier cases stay in its list until the case that clears it. No
    // case may therefore rely on the length of that list.
    const TDeverirHandle saved = SavedConfig(u"kept"_s);
    const TDeverirHandle service = CCDeverir->createFormService(GenericKind);
    CCDeverir->openFormService(service);
    failure.Arrange(service, FOptions, saved);
    EXPECT_EQ(CCDeverir->designFormSave(service, false), failure.Expected) << failure.Label;
    CCDeverir->deleteFormService(service);
  }
}

TEST_F(CCDeverirFormServices, DeletingKillsTheHandleAndItsDirtyObject)
{
  const TDeverirHandle service = CCDeverir->createFormService(GenericKind);
  // Sets a holder first, so that the 0 expected after the deletion shows a dead handle and not a
  // holder that was never set.
  CCDeverir->setFormServiceUsingHolder(service, FOptions);
  CCDeverir->designFormPrepareNewObject(service, FOptions, int32_t(TCMObjectType::AIAssistantConfig));
  const TDeverirHandle dirty = CCDeverir->designFormGetDirtyObjectRef(service);
  // Shows that the dirty object can be read before the deletion; otherwise the opposite check
  // below would prove nothing.
  ASSERT_TRUE(Engine::ReadObjectContents(dirty));

  CCDeverir->closeFormService(service);
  CCDeverir->deleteFormService(service);
  EXPECT_FALSE(Engine::ReadObjectContents(dirty));
  EXPECT_EQ(CCDeverir->getFormServiceUsingHolder(service), 0u);
  EXPECT_EQ(CCDeverir->designFormGetDirtyObjectRef(service), 0u);
  EXPECT_EQ(CCDeverir->designFormSave(service, false), CC_DESIGN_FORM_SAVE_UNKNOWN_SERVICE);
}

TEST_F(CCDeverirFormServices, DeletingAHandleOfAnotherKindLeavesItAlone)
{
  // The handle is alive but belongs to the options object. Deleting must look at the kind of the
  // object, or a wrong handle would destroy data of the context.
  CCDeverir->deleteFormService(FOptions);
  EXPECT_TRUE(Engine::ReadObjectContents(FOptions));
}

TEST_F(CCDeverirFormServices, TheUsingHolderAndTheHoldersAboveIt)
{
  const TDeverirHandle config = SavedConfig(u"holder"_s);
  const TDeverirHandle service = CCDeverir->createFormService(GenericKind);
  EXPECT_EQ(CCDeverir->getFormServiceUsingHolder(service), 0u);
  CCDeverir->setFormServiceUsingHolder(service, config);
  EXPECT_EQ(CCDeverir->getFormServiceUsingHolder(service), config);

  // A holder counts as being under itself, and the parent of the holder counts as well. A sibling
  // with the same parent does not, and neither does nil.
  EXPECT_TRUE(CCDeverir->obtainFormServiceIsUsingUnderHolder(service, config));
  EXPECT_TRUE(CCDeverir->obtainFormServiceIsUsingUnderHolder(service, FOptions));
  EXPECT_FALSE(CCDeverir->obtainFormServiceIsUsingUnderHolder(service, SavedConfig(u"sibling"_s)));
  EXPECT_FALSE(CCDeverir->obtainFormServiceIsUsingUnderHolder(service, 0));

  // Each form service has a form object of its own to observe.
  const TDeverirHandle other = CCDeverir->createFormService(GenericKind);
  // The form object is a handle distinct from that of its service, and two services of the same
  // kind do not share one.
  const TDeverirHandle formRef = CCDeverir->obtainFormServiceCMFormRef(service);
  EXPECT_NE(formRef, 0u);
  EXPECT_NE(formRef, service);
  EXPECT_NE(formRef, CCDeverir->obtainFormServiceCMFormRef(other));
  CCDeverir->deleteFormService(service);
  CCDeverir->deleteFormService(other);
}

TEST_F(CCDeverirFormServices, AKindAnswersTheDesignersQuestionsOrNothing)
{
  const TDeverirHandle answering = CCDeverir->createFormService(AnsweringKind);
  const TDeverirHandle generic = CCDeverir->createFormService(GenericKind);

  TCCSet expected;
  for (const int member : {1, 5, 7})
    expected.Include(member);
  // The answering kind's text is " 1, 5 ,\"7\" 300,-1", and just its first three numbers become
  // members.
  EXPECT_EQ(CCDeverir->designFormObtainProperties_General(answering, 3), expected);
  EXPECT_EQ(CCDeverir->designFormObtainProperties_General(generic, 3), TCCSet());
  EXPECT_EQ(CCDeverir->designFormObtainProperties_ObjectRelated(generic, 0), TCCSet());

  // The stale item must disappear: the call replaces what the list holds, in contrast to a
  // function that appends.
  TStringItems items{{u"stale"_s, 9}};
  CCDeverir->designFormObtainMiscList(answering, 4, false, nullptr, items);
  EXPECT_EQ(items, (TStringItems{{u"Ascending"_s, 1}, {u"Descending"_s, 2}, {u"a:b"_s, -1}}));
  // Passes the list filled by the call before, so an empty result shows that it is also cleared
  // when the kind has no answer.
  CCDeverir->designFormObtainMiscList(generic, 4, false, nullptr, items);
  EXPECT_TRUE(items.isEmpty());

  // The statements a save would run: the kind's own bytes, and none from a kind that runs none.
  Engine::ForgetUnavailableCalls();
  EXPECT_EQ(CCDeverir->designFormObtainSQL(answering, true, u"Ré"_s), QByteArray("CREATE VIEW \"R\xC3\xA9\" AS SELECT 1"));
  EXPECT_EQ(CCDeverir->designFormObtainSQL(answering, false, QString()), QByteArray("ALTER VIEW v"));
  EXPECT_EQ(CCDeverir->designFormObtainSQLForPreviewType(answering, 2), QByteArray("SELECT '\xC3\xA9' -- after"));
  EXPECT_TRUE(CCDeverir->designFormObtainSQLForPreviewType(answering, 0).isEmpty());
  EXPECT_TRUE(CCDeverir->designFormObtainSQL(generic, false, u"name"_s).isEmpty());
  EXPECT_TRUE(CCDeverir->designFormObtainSQLForPreviewType(generic, 0).isEmpty());
  // A designer asks at each save whether its object belongs to a model; none does here.
  EXPECT_FALSE(CCDeverir->isStructureObjectInModel(CCDeverir->obtainFormServiceCMFormRef(answering)));
  // An empty statement from the generic kind is a proper answer, so none of the calls since the
  // notes were cleared may appear as unavailable.
  EXPECT_TRUE(Engine::UnavailableCallsNoted().empty());

  // What no kind of the engine does yet.
  EXPECT_FALSE(CCDeverir->designFormSQLtoDirtyObject(generic, u"SELECT 1"_s, true));
  EXPECT_FALSE(CCDeverir->designFormIsNameAvailable(generic, u"name"_s)) << "nothing prepared to name";
  EXPECT_FALSE(CCDeverir->formSaveProfile(generic));
  EXPECT_EQ(CCDeverir->designFormGetControlService(generic, 0), 0u);
  EXPECT_EQ(CCDeverir->designFormGetShortcutVariant(generic), 0u);
  // Expects a null pointer here, not an empty text.
  EXPECT_EQ(CCDeverir->designFormObtainClipboardText(generic, {}), nullptr);
  CCDeverir->deleteFormService(answering);
  CCDeverir->deleteFormService(generic);
}

// A name is free when no other object of the designed type below the same parent holds it,
// letter case and surrounding blanks aside; the object being edited keeps its own name.
TEST_F(CCDeverirFormServices, ANameIsAvailableUnlessASiblingOfTheSameTypeHoldsIt)
{
  const TDeverirHandle first = SavedConfig(u"Reports"_s);
  // Its handle is not needed; the configuration only has to exist so that its name is taken.
  SavedConfig(u"Drafts"_s);
  const TDeverirHandle fresh = CCDeverir->createFormService(GenericKind);
  CCDeverir->openFormService(fresh);
  CCDeverir->designFormPrepareNewObject(fresh, FOptions, int32_t(TCMObjectType::AIAssistantConfig));
  const TDeverirHandle edited = CCDeverir->createFormService(GenericKind);
  CCDeverir->openFormService(edited);
  CCDeverir->designFormPrepareExistingObject(edited, first);
  ASSERT_TRUE(CCDeverir->designFormFetch(edited));

  // The two services differ in one respect: the edited object is "Reports" itself. So " reports "
  // is taken for the new object but free for the edited one, "DRAFTS" is taken for both, and an
  // empty or blank name is refused to both even though nobody holds it.
  const struct {
    const char* Name;
    bool ForNew;
    bool ForEdited;
  } cases[] = {
    {"Summaries", true, true}, {"Reports", false, true}, {" reports ", false, true},
    {"DRAFTS", false, false},  {"", false, false},       {"   ", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(CCDeverir->designFormIsNameAvailable(fresh, QString::fromUtf8(c.Name)), c.ForNew);
    EXPECT_EQ(CCDeverir->designFormIsNameAvailable(edited, QString::fromUtf8(c.Name)), c.ForEdited);
  }
  CCDeverir->deleteFormService(fresh);
  CCDeverir->deleteFormService(edited);
}

// The statements of a save come back as the core library's bytes, not decoded.
void StatementBytes(TDeverirHandle, TDeverirHandle, uint8_t, const char*, char** sql)
{
  *sql = Engine::DuplicateText(QByteArray("SELECT '\xC3\xA9\xFF' FROM t"));
}

TEST_F(CCDeverirFormServices, TheStatementsOfASaveKeepTheirBytes)
{
  // Replaces the entry by hand, so the line after the call has to put it back before anything is
  // checked.
  const auto real = std::exchange(LibCC::designFormObtainSQL, StatementBytes);
  // No service is needed, since the replaced entry ignores its arguments. The byte FF can never
  // occur in valid UTF-8, so a detour through QString would lose it.
  const QByteArray sql = CCDeverir->designFormObtainSQL(0, false, QString());
  LibCC::designFormObtainSQL = real;
  EXPECT_EQ(sql, QByteArray("SELECT '\xC3\xA9\xFF' FROM t"));
}

// Lists of choices of objects and groups.
class CCDeverirMiscLists : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FContext.IsOpen()); }
  // Also runs after tests that registered nothing, so unregistering an unknown list has to be
  // harmless.
  void TearDown() override { Engine::UnregisterMiscList(Engine::TMiscListFamily::List, ServedList); }

  static constexpr TCMMiscInfo ServedList = 70100;
  TFacadeContext FContext;
};

TEST_F(CCDeverirMiscLists, AnUnknownListIsEmptyAndNotAvailable)
{
  TStringItems items{{u"stale"_s, 1}};
  EXPECT_FALSE(CCDeverir->obtainMiscList(0, ServedList, nullptr, false, true, &items));
  EXPECT_TRUE(items.isEmpty());
  // Filled again because the call above has emptied it; otherwise the second check would pass
  // without the call doing anything.
  items = {{u"stale"_s, 1}};
  EXPECT_FALSE(CCDeverir->obtainMiscListForEnumGroup(0, MiscTable, nullptr, false, true, &items));
  EXPECT_TRUE(items.isEmpty());
  // The caller may pass no list at all and still gets the answer whether the list exists.
  EXPECT_FALSE(CCDeverir->obtainMiscList(0, ServedList, nullptr, false, true, nullptr));
}

TEST_F(CCDeverirMiscLists, AServedListArrivesInOrderWithItsValues)
{
  const int parameters = 0;
  TDeverirHandle askedFor = 0;
  const void* paramsSeen = nullptr;
  // The function captures local variables of this test by reference, and it stays registered until
  // TearDown. Nothing may ask for this list once the test body has ended.
  Engine::RegisterMiscList(Engine::TMiscListFamily::List, ServedList,
                           [&](TDeverirHandle object, const void* miscParams, bool) {
                             askedFor = object;
                             paramsSeen = miscParams;
                             // Covers the awkward items: a null caption, a negative value, and 1LL
                             // << 40, which is 1099511627776 and would be cut off if a value
                             // passed through 32 bits on its way.
                             return Engine::TMiscItems{{u"Größe"_s, 3}, {QString(), -7}, {u"last"_s, 1LL << 40}};
                           });

  TStringItems items;
  EXPECT_TRUE(CCDeverir->obtainMiscList(42, ServedList, &parameters, true, false, &items));
  EXPECT_EQ(items, (TStringItems{{u"Größe"_s, 3}, {QString(), -7}, {u"last"_s, 1LL << 40}}));
  EXPECT_EQ(askedFor, 42u);
  // Compares addresses, not contents: the parameters must reach the function as the pointer the
  // caller gave.
  EXPECT_EQ(paramsSeen, &parameters);
  // The same number as a group is another list.
  EXPECT_FALSE(CCDeverir->obtainMiscListForEnumGroup(42, TCMMiscInfoGroup(ServedList), nullptr, false, false, &items));
}

// A dashboard's automatic refresh: the interval types and the units of a custom interval arrive
// with the values the dashboard's refresh settings store.
TEST_F(CCDeverirMiscLists, TheDashboardRefreshListsCarryTheRefreshSettingsValues)
{
  // The test registers neither list, so both must be served by the engine itself. The values are
  // written as enumerators because a dashboard stores them; a list with the right captions but
  // other values would select a wrong interval.
  const std::pair<TCMMiscInfo, TStringItems> lists[] = {
    {647,
     {{u"None"_s, ChartsIntervalRefreshTypeNone},
      {u"Every 1 Minute"_s, ChartsIntervalRefreshTypeMin1},
      {u"Every 5 Minutes"_s, ChartsIntervalRefreshTypeMins5},
      {u"Every 15 Minutes"_s, ChartsIntervalRefreshTypeMins15},
      {u"Every 30 Minutes"_s, ChartsIntervalRefreshTypeMins30},
      {u"Every 1 Hour"_s, ChartsIntervalRefreshTypeHour1},
      {u"Custom..."_s, ChartsIntervalRefreshTypeCustom}}},
    {648,
     {{u"Hours"_s, ChartsIntervalRefreshTimeUnitHour},
      {u"Minutes"_s, ChartsIntervalRefreshTimeUnitMinute},
      {u"Seconds"_s, ChartsIntervalRefreshTimeUnitSecond}}},
  };
  for (const auto& [number, expected] : lists) {
    // A new list for each round, so that items of the first list cannot hide a missing answer for
    // the second.
    TStringItems items;
    EXPECT_TRUE(CCDeverir->obtainMiscList(0, number, nullptr, false, false, &items)) << number;
    EXPECT_EQ(items, expected) << number;
  }
}

} // namespace
