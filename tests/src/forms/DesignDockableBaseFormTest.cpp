// The designer's prepare-show protocol against the real core-library stand-in: a form-service
// kind registered in the engine for the test records every call the designer makes of it, on
// which thread, and the designer's own steps join the same log.
#include "forms/DesignDockableBaseForm.h"

#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "startup/MainThread.h"

#include "EngineFormServices.h"

#include "FormsFixture.h"
#include "support/FacadeContext.h"

#include <QLineEdit>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

constexpr TCMFormType RecordingKind = 70101;
constexpr int32_t AIAssistantConfigType = 15;
constexpr int32_t ConfigName = 1;

std::mutex LogLock;
QStringList Log;

void Record(const QString& entry)
{
  const std::lock_guard lock(LogLock);
  Log << entry + (IsMainThread() ? u" (main)"_s : u" (worker)"_s);
}

QStringList TakeLog()
{
  const std::lock_guard lock(LogLock);
  return std::exchange(Log, {});
}

bool FetchSucceeds = true;

class TRecordingFormService final : public Engine::TFormService {
public:
  using TFormService::TFormService;
  void Open() override
  {
    Record(u"open"_s);
    TFormService::Open();
  }
  bool Fetch() override
  {
    Record(u"fetch"_s);
    return FetchSucceeds && TFormService::Fetch();
  }
  QString PropertiesGeneral(int32_t) override
  {
    Record(u"properties general"_s);
    return u"1"_s;
  }
  QString PropertiesObjectRelated(TDeverirHandle) override
  {
    Record(u"properties related"_s);
    return u"2"_s;
  }
  TDeverirHandle ShortcutVariant() override
  {
    Record(u"shortcut sheet"_s);
    return 0;
  }
};

class TTestDesigner : public TDesignDockableBaseForm {
public:
  TTestDesigner()
  {
    SetFormType(RecordingKind);
    SetFormTypeName(u"Test Designer"_s);
    Edit = new QLineEdit(this);
  }
  QLineEdit* Edit;
  QStringList Captions;

  int32_t ObjectTypeIndex() override { return AIAssistantConfigType; }
  bool ShouldShowShortCutOverlay() override { return true; }
  void SetupControls() override { Record(u"setup controls"_s); }
  TWorkerProc ObtainWorkerProc(TDeverirHandle, uint32_t) override
  {
    return [] { Record(u"worker procedure"_s); };
  }
  void AfterObjectRelatedProperties() override { Record(u"object loaded"_s); }
  void PrepareShowCompleted() override { Record(u"completed"_s); }
  void RefreshCaption() override
  {
    TDesignDockableBaseForm::RefreshCaption();
    Captions << windowTitle();
  }
};

class DesignDockableBaseFormTest : public FormsFixture {
protected:
  void SetUp() override
  {
    FormsFixture::SetUp();
    ASSERT_TRUE(FContext.IsOpen());
    Engine::RegisterFormServiceKind(RecordingKind, [](int32_t kind) { return std::make_unique<TRecordingFormService>(kind); });
    FOptions = CCDeverir->getOptions();
    FetchSucceeds = true;
  }
  void TearDown() override
  {
    FormsFixture::TearDown();
    Engine::UnregisterFormServiceKind(RecordingKind);
    TakeLog();
  }

  // An AI configuration saved below the options through a form service of the test's kind.
  TDeverirHandle SavedConfig()
  {
    const TDeverirHandle service = CCDeverir->createFormService(RecordingKind);
    CCDeverir->openFormService(service);
    CCDeverir->designFormPrepareNewObject(service, FOptions, AIAssistantConfigType);
    const TDeverirHandle accessor = CCDeverir->beginReadWriteAccess(CCDeverir->designFormGetDirtyObjectRef(service));
    LibCC::writeString(accessor, ConfigName, "kept", -1);
    CCDeverir->endAccess(accessor);
    EXPECT_EQ(CCDeverir->designFormSave(service, false), CC_DESIGN_FORM_SAVE_OK);
    const TDeverirHandle saved = CCDeverir->designFormGetContextObjectRef(service);
    CCDeverir->deleteFormService(service);
    TakeLog();
    return saved;
  }

  TFacadeContext FContext;
  TDeverirHandle FOptions = 0;
};

TEST_F(DesignDockableBaseFormTest, AnExistingObjectIsPreparedOnTheMainThreadAndFetchedOnceShown)
{
  const TDeverirHandle saved = SavedConfig();
  ASSERT_NE(saved, 0u);
  TTestDesigner designer;
  int procRuns = 0;
  designer.PrepareShowLibCC(ccUnknown, saved, 0, false, 0, [&](TDesignDockableBaseForm* form) {
    EXPECT_EQ(form, &designer);
    Record(u"designer ready"_s);
    ++procRuns;
  });

  // Up to the start of the worker everything runs at once on the main thread; the worker then
  // waits for the tab to be shown.
  EXPECT_EQ(TakeLog(), (QStringList{u"properties general (main)"_s, u"setup controls (main)"_s}));
  EXPECT_TRUE(designer.windowTitle().startsWith(u"Preparing - "_s)) << designer.windowTitle().toStdString();
  EXPECT_FALSE(designer.Edit->isEnabled());
  EXPECT_TRUE(designer.ThreadOpened());
  EXPECT_FALSE(designer.CloseForm()) << "a designer refuses to close while its worker runs";
  QTest::qWait(50);
  EXPECT_TRUE(TakeLog().isEmpty()) << "nothing before the form is shown";

  designer.show();
  ASSERT_TRUE(WaitUntil([&] { return procRuns == 1; }));
  EXPECT_EQ(TakeLog(), (QStringList{u"open (worker)"_s, u"shortcut sheet (main)"_s, u"fetch (worker)"_s,
                                    u"worker procedure (worker)"_s, u"properties related (worker)"_s,
                                    u"object loaded (main)"_s, u"completed (main)"_s, u"designer ready (main)"_s}));
  EXPECT_TRUE(designer.Edit->isEnabled());
  EXPECT_FALSE(designer.ThreadOpened());
  EXPECT_TRUE(designer.CanClose());
  EXPECT_FALSE(designer.windowTitle().startsWith(u"Preparing"_s));
  EXPECT_TRUE(designer.windowTitle().endsWith(u" - Test Designer"_s)) << designer.windowTitle().toStdString();
  EXPECT_NE(designer.GetDirtyObjectHandle(), 0u) << "the fetch's dirty object reached the wrapper";
  EXPECT_NE(designer.GetDirtyObjectHandle(), saved);
  EXPECT_EQ(designer.PropertySetObjectRelated(), CommaTextToSet(u"2"_s));
  EXPECT_EQ(designer.PropertySetGeneral(), CommaTextToSet(u"1"_s));

  // A second preparation of the ready designer starts a worker again, which waits for the
  // next showing.
  designer.hide();
  designer.PrepareShowLibCC(ccUnknown, saved, 0, false, 0, nullptr);
  EXPECT_TRUE(designer.ThreadOpened());
}

TEST_F(DesignDockableBaseFormTest, AFailedFetchLeavesTheControlsDisabledAndTheCaptionSaysError)
{
  const TDeverirHandle saved = SavedConfig();
  FetchSucceeds = false;
  TTestDesigner designer;
  bool ready = false;
  designer.PrepareShowLibCC(ccUnknown, saved, 0, false, 0, [&](TDesignDockableBaseForm*) { ready = true; });
  designer.show();
  ASSERT_TRUE(WaitUntil([&] { return !designer.ThreadOpened(); }));
  EXPECT_TRUE(designer.windowTitle().startsWith(u"Error - "_s)) << designer.windowTitle().toStdString();
  EXPECT_FALSE(designer.Edit->isEnabled());
  EXPECT_TRUE(designer.CanClose());
  EXPECT_FALSE(ready);
  const QStringList log = TakeLog();
  EXPECT_FALSE(log.contains(u"properties related (worker)"_s));
  EXPECT_TRUE(designer.CloseForm()) << "a failed designer closes without a question";
}

TEST_F(DesignDockableBaseFormTest, ANewObjectGetsItsDirtyCopyAtOnceAndAnUntitledTitle)
{
  TTestDesigner designer;
  bool ready = false;
  designer.PrepareShowLibCC(ccUnknown, 0, FOptions, false, 0, [&](TDesignDockableBaseForm*) { ready = true; });
  EXPECT_NE(designer.GetDirtyObjectHandle(), 0u) << "reported while the preparation ran on the main thread";
  EXPECT_TRUE(designer.IsNewDesignForm());
  designer.show();
  ASSERT_TRUE(WaitUntil([&] { return ready; }));
  const QStringList log = TakeLog();
  EXPECT_FALSE(log.contains(u"fetch (worker)"_s)) << "a new object is not fetched";
  EXPECT_EQ(designer.Captions.first().left(12), u"Preparing - "_s);
  EXPECT_EQ(designer.Captions.last(), designer.TitleCap());
}

TEST_F(DesignDockableBaseFormTest, ADesignerFreedWhileItsWorkerWaitsIsNotTouched)
{
  const TDeverirHandle saved = SavedConfig();
  auto designer = std::make_unique<TTestDesigner>();
  // Shown with the worker still to come: the form is freed before any step comes back.
  designer->PrepareShowLibCC(ccUnknown, saved, 0, false, 0, [](TDesignDockableBaseForm*) {
    ADD_FAILURE() << "a step ran for a freed designer";
  });
  designer->show();
  designer.reset();
  FThreads->WaitThreadsTerminate();
}

} // namespace
