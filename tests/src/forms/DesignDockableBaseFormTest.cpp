// The designer's prepare-show protocol against the real core-library stand-in: a form-service
// kind registered in the engine for the test records every call the designer makes of it, on
// which thread, and the designer's own steps join the same log.
#include "forms/DesignDockableBaseForm.h"

#include "core/DeverirOptions.h"
#include "core/MainThread.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "forms/SaveDialogWithSQLPreviewForm.h"
#include "forms/WDialogForm.h"
#include "model/CMObjectType.h"

#include "services/EngineFormServices.h"

#include "support/FacadeContext.h"
#include "support/ModalDialogs.h"

#include "FormsFixture.h"

#include <QLineEdit>
#include <QPushButton>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The fixture registers the service factory under this number, TTestDesigner takes it as its form
// type and SavedConfig creates a service of it. The three must agree, or the designer would not
// reach the recording service.
constexpr TCMFormType RecordingKind = 70101;
constexpr int32_t ConfigNameProperty = 1;

// Guards Log, which the main thread and the designer's worker both append to.
std::mutex LogLock;
QStringList Log;

// The suffix is taken from the calling thread, so an expected entry checks the step and its thread
// at once: an open made by the worker is logged as "open (worker)".
void RecordEntry(const QString& entry)
{
  const std::lock_guard lock(LogLock);
  Log << entry + (IsMainThread() ? u" (main)"_s : u" (worker)"_s);
}

// Hands over the entries and leaves the log empty, so a later call sees just what was recorded
// since this one.
QStringList TakeLog()
{
  const std::lock_guard lock(LogLock);
  return std::exchange(Log, {});
}

// These three steer the recording service. A test sets them before it prepares a designer, because
// the service reads them during the preparation, partly from the worker and without the lock.
bool FetchSucceeds = true;
TDeverirHandle SheetVariant = 0;
QByteArray PreviewSQL;

// Open and Fetch record the call and pass it on to the real service, so the designer gets a real
// dirty object. The property and shortcut calls answer with fixed values of the test instead.
class TRecordingFormService final : public Engine::TFormService {
public:
  using TFormService::TFormService;
  void Open() override
  {
    RecordEntry(u"open"_s);
    TFormService::Open();
  }
  bool Fetch() override
  {
    RecordEntry(u"fetch"_s);
    // With FetchSucceeds false the base Fetch is skipped altogether, and the designer sees a plain
    // false.
    return FetchSucceeds && TFormService::Fetch();
  }
  QString PropertiesGeneral(int32_t) override
  {
    RecordEntry(u"properties general"_s);
    // The general set answers "1" and the object-related one "2", so a designer that mixed up the
    // two sets would fail the comparison at the end of the first test.
    return u"1"_s;
  }
  QString PropertiesObjectRelated(TDeverirHandle) override
  {
    RecordEntry(u"properties related"_s);
    return u"2"_s;
  }
  TDeverirHandle ShortcutVariant() override
  {
    RecordEntry(u"shortcut sheet"_s);
    return SheetVariant;
  }
  // Not recorded, so the preview leaves no entry in the log; the preview test watches the dialog
  // instead.
  QByteArray PreviewStatements(int32_t) override { return PreviewSQL; }
};

class TTestDesigner : public TDesignDockableBaseForm {
public:
  TTestDesigner()
  {
    SetFormType(RecordingKind);
    SetFormTypeName(u"Test Designer"_s);
    // Owned by the designer as its child. Its enabled state tells the tests whether the designer's
    // controls are enabled.
    Edit = new QLineEdit(this);
  }
  QLineEdit* Edit;
  QStringList Captions;

  int32_t ObjectTypeIndex() override { return int32_t(TCMObjectType::AIAssistantConfig); }
  bool ShouldShowShortCutOverlay() override { return true; }
  void SetupControls() override { RecordEntry(u"setup controls"_s); }
  // The returned procedure is what runs on the worker, between the fetch and the reading of the
  // object-related properties; the request for it is not logged.
  TWorkerProc ObtainWorkerProc(TDeverirHandle, uint32_t) override
  {
    return [] { RecordEntry(u"worker procedure"_s); };
  }
  void AfterObjectRelatedProperties() override { RecordEntry(u"object loaded"_s); }
  // Gathers one entry for a finished save. A save cancelled in the preview adds none, which is how
  // the tests tell the two apart.
  void SaveCompleted(int32_t result) override { SaveResults << result; }
  QList<int32_t> SaveResults;
  void PrepareShowCompleted() override { RecordEntry(u"completed"_s); }
  // The base class goes first, so that the title noted is the new one. The history keeps
  // short-lived captions such as "Preparing - " or "* Saving - ", which are gone by the time a
  // test looks.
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
    Engine::RegisterFormServiceKind(RecordingKind,
                                    [](int32_t kind) { return std::make_unique<TRecordingFormService>(kind); });
    FOptions = CCDeverir->getOptions();
    // The switches are globals and outlive a test, so values left by the previous one are reset
    // here.
    FetchSucceeds = true;
    SheetVariant = 0;
    PreviewSQL.clear();
  }
  void TearDown() override
  {
    FormsFixture::TearDown();
    Engine::UnregisterFormServiceKind(RecordingKind);
    // Comes last, so that entries recorded while the base fixture shuts down do not turn up in the
    // next test's log.
    TakeLog();
  }

  // An AI configuration saved below the options through a form service of the test's kind.
  TDeverirHandle SavedConfig()
  {
    // Goes through the service's whole life without a designer: open it, prepare a new object
    // below the options, name it, save it and delete the service.
    const TDeverirHandle service = CCDeverir->createFormService(RecordingKind);
    CCDeverir->openFormService(service);
    CCDeverir->designFormPrepareNewObject(service, FOptions, int32_t(TCMObjectType::AIAssistantConfig));
    // The name is written to the dirty copy, and the access is ended before the save.
    const TDeverirHandle accessor = CCDeverir->beginReadWriteAccess(CCDeverir->designFormGetDirtyObjectRef(service));
    LibCC::writeString(accessor, ConfigNameProperty, "kept", -1);
    CCDeverir->endAccess(accessor);
    // An EXPECT, since googletest's ASSERT macros need a function that returns void and this one
    // returns the handle.
    EXPECT_EQ(CCDeverir->designFormSave(service, false), CC_DESIGN_FORM_SAVE_OK);
    // Asked of the service, so it has to be read before the service is deleted two lines below.
    const TDeverirHandle saved = CCDeverir->designFormGetContextObjectRef(service);
    CCDeverir->deleteFormService(service);
    // Opening the service above was logged too; dropping that lets a test start from an empty log.
    TakeLog();
    return saved;
  }

  // A designer of the saved configuration, ready for editing.
  void PrepareReady(TTestDesigner& designer, TDeverirHandle saved)
  {
    // The ready callback runs on the main thread, the one that waits below, so a plain bool is
    // enough.
    bool ready = false;
    designer.PrepareShowLibCC(ccUnknown, saved, 0, false, 0, [&](TDesignDockableBaseForm*) { ready = true; });
    // The worker waits for the first showing; without this call ready would stay false and the
    // wait would fail.
    designer.show();
    ASSERT_TRUE(WaitUntil([&] { return ready; }));
    // Drops the captions of the preparation, so that Captions.first() in a test is the first
    // caption of what the test itself does.
    designer.Captions.clear();
    TakeLog();
  }

  // As a member it is opened before SetUp and closed after TearDown, so the handles a test saves
  // stay within one open context.
  TFacadeContext FContext;
  TDeverirHandle FOptions = 0;
};

TEST_F(DesignDockableBaseFormTest, AnExistingObjectIsPreparedOnTheMainThreadAndFetchedOnceShown)
{
  const TDeverirHandle saved = SavedConfig();
  ASSERT_NE(saved, 0u);
  TTestDesigner designer;
  int procRuns = 0;
  // An existing object is passed as the second argument with no parent in the third. The test of a
  // new object does the reverse: 0 and then FOptions.
  designer.PrepareShowLibCC(ccUnknown, saved, 0, false, 0, [&](TDesignDockableBaseForm* form) {
    EXPECT_EQ(form, &designer);
    RecordEntry(u"designer ready"_s);
    ++procRuns;
  });

  // Up to the start of the worker everything runs at once on the main thread; the worker then
  // waits for the tab to be shown.
  EXPECT_EQ(TakeLog(), (QStringList{u"properties general (main)"_s, u"setup controls (main)"_s}));
  EXPECT_TRUE(designer.windowTitle().startsWith(u"Preparing - "_s)) << designer.windowTitle().toStdString();
  EXPECT_FALSE(designer.Edit->isEnabled());
  EXPECT_TRUE(designer.ThreadOpened());
  EXPECT_FALSE(designer.CloseForm()) << "a designer refuses to close while its worker runs";
  // Gives a worker that did not wait for the showing time to log something, and lets events queued
  // for the main thread run as well.
  QTest::qWait(50);
  EXPECT_TRUE(TakeLog().isEmpty()) << "nothing before the form is shown";

  designer.show();
  ASSERT_TRUE(WaitUntil([&] { return procRuns == 1; }));
  // The exact order is compared. The shortcut sheet is read on the main thread between two worker
  // steps, so the worker has to wait for that step before it fetches.
  EXPECT_EQ(TakeLog(), (QStringList{u"open (worker)"_s, u"shortcut sheet (main)"_s, u"fetch (worker)"_s,
                                    u"worker procedure (worker)"_s, u"properties related (worker)"_s,
                                    u"object loaded (main)"_s, u"completed (main)"_s, u"designer ready (main)"_s}));
  EXPECT_TRUE(designer.Edit->isEnabled());
  EXPECT_FALSE(designer.ThreadOpened());
  EXPECT_TRUE(designer.CanClose());
  EXPECT_FALSE(designer.windowTitle().startsWith(u"Preparing"_s));
  EXPECT_TRUE(designer.windowTitle().endsWith(u" - Test Designer"_s)) << designer.windowTitle().toStdString();
  EXPECT_NE(designer.GetDirtyObjectHandle(), 0u) << "the fetch's dirty object reached the wrapper";
  // The designer edits a copy: its dirty object must be another object than the saved one.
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
  // Waits for the worker's end and not for ready, since the ready callback does not run after a
  // failed fetch.
  ASSERT_TRUE(WaitUntil([&] { return !designer.ThreadOpened(); }));
  EXPECT_TRUE(designer.windowTitle().startsWith(u"Error - "_s)) << designer.windowTitle().toStdString();
  EXPECT_FALSE(designer.Edit->isEnabled());
  EXPECT_TRUE(designer.CanClose());
  EXPECT_FALSE(ready);
  const QStringList log = TakeLog();
  // The worker stops at the failed fetch and does not go on to the object-related properties.
  EXPECT_FALSE(log.contains(u"properties related (worker)"_s));
  EXPECT_TRUE(designer.CloseForm()) << "a failed designer closes without a question";
}

TEST_F(DesignDockableBaseFormTest, ANewObjectGetsItsDirtyCopyAtOnceAndAnUntitledTitle)
{
  TTestDesigner designer;
  bool ready = false;
  designer.PrepareShowLibCC(ccUnknown, 0, FOptions, false, 0, [&](TDesignDockableBaseForm*) { ready = true; });
  // Read before the form is shown, so the dirty copy cannot come from a worker step that waits for
  // the showing.
  EXPECT_NE(designer.GetDirtyObjectHandle(), 0u) << "reported while the preparation ran on the main thread";
  EXPECT_TRUE(designer.IsNewDesignForm());
  designer.show();
  ASSERT_TRUE(WaitUntil([&] { return ready; }));
  const QStringList log = TakeLog();
  EXPECT_FALSE(log.contains(u"fetch (worker)"_s)) << "a new object is not fetched";
  // "Preparing - " is 12 characters long, so the comparison covers exactly the prefix and leaves
  // the rest of the title open.
  EXPECT_EQ(designer.Captions.first().left(12), u"Preparing - "_s);
  EXPECT_EQ(designer.Captions.last(), designer.TitleCap());
}

// The sheet of the service's keyboard shortcuts, read while the designer prepares, is what
// the overlay shows.
TEST_F(DesignDockableBaseFormTest, TheShortcutSheetComesFromTheFormService)
{
  // Builds a map of string entries and returns its handle. The sheet is put together from the
  // inside out: shortcut items, a section holding their list, the list of sections, then the sheet
  // with its title.
  const auto map = [](std::initializer_list<std::pair<QString, QString>> texts) {
    const TDeverirHandle m = CCDeverir->variantMapCreate();
    for (const auto& [key, value] : texts)
      CCDeverir->variantMapSetString(m, key, value);
    return m;
  };
  const TDeverirHandle items = CCDeverir->variantListCreate();
  CCDeverir->variantListAdd(items,
                            CCDeverir->variantCreateMap(map({{u"Action"_s, u"Save"_s}, {u"Key"_s, u"Ctrl+S"_s}})), -1);
  CCDeverir->variantListAdd(items,
                            CCDeverir->variantCreateMap(map({{u"Action"_s, u"Close"_s}, {u"Key"_s, u"Ctrl+W"_s}})), -1);
  const TDeverirHandle section = map({{u"Title"_s, u"File"_s}});
  CCDeverir->variantMapSet(section, u"Shortcuts"_s, CCDeverir->variantCreateList(items));
  const TDeverirHandle sections = CCDeverir->variantListCreate();
  CCDeverir->variantListAdd(sections, CCDeverir->variantCreateMap(section), -1);
  const TDeverirHandle sheet = map({{u"Title"_s, u"Designer Shortcuts"_s}});
  CCDeverir->variantMapSet(sheet, u"Sections"_s, CCDeverir->variantCreateList(sections));
  // Set before the preparation, because the designer asks the service for the sheet while it
  // prepares.
  SheetVariant = CCDeverir->variantCreateMap(sheet);

  TTestDesigner designer;
  PrepareReady(designer, SavedConfig());
  EXPECT_EQ(designer.GetShortCutSheetTitle(), u"Designer Shortcuts"_s);
  ASSERT_EQ(designer.GetShortCutSectionCount(), 1);
  EXPECT_EQ(designer.GetShortCutSectionTitle(0), u"File"_s);
  ASSERT_EQ(designer.GetShortCutItemCount(0), 2);
  // Item 1 is the second one added. An item's key is its Action text and its value the Key text,
  // so "Close" is the key here and "Ctrl+W" the value.
  EXPECT_EQ(designer.GetShortCutItemKey(0, 1), u"Close"_s);
  EXPECT_EQ(designer.GetShortCutItemValue(0, 1), u"Ctrl+W"_s);
  // The test made the variant and deletes it once the designer's texts are checked; SetUp zeroes
  // the handle before the next test.
  CCDeverir->variantDelete(SheetVariant);
}

TEST_F(DesignDockableBaseFormTest, ASaveRunsOnAWorkerWithTheControlsDisabled)
{
  // With the option on, the save could stop at the preview dialog, for which this test has no
  // answer ready. The old value is put back at the end, as the options are shared by the whole
  // program.
  const bool preview = std::exchange(DeverirOptions.ShowSQLPreviewOnSave, false);
  const TDeverirHandle saved = SavedConfig();
  TTestDesigner designer;
  PrepareReady(designer, saved);
  // Marks the designer as having unsaved changes; a successful save turns CanClose back to true.
  designer.SetCanClose(false);
  designer.SaveObject(false, true);
  // Checked straight after SaveObject returns, so the save must still be under way at this point.
  EXPECT_FALSE(designer.Edit->isEnabled());
  EXPECT_TRUE(designer.ThreadOpened());
  ASSERT_TRUE(WaitUntil([&] { return !designer.ThreadOpened(); }));
  EXPECT_EQ(designer.SaveResults, QList<int32_t>{CC_DESIGN_FORM_SAVE_OK});
  EXPECT_TRUE(designer.Edit->isEnabled());
  EXPECT_TRUE(designer.CanClose());
  ASSERT_FALSE(designer.Captions.isEmpty());
  EXPECT_EQ(designer.Captions.first(), u"* Saving - "_s + designer.TitleCap());
  EXPECT_EQ(designer.Captions.last(), designer.TitleCap());
  // After a save these properties are read on the main thread, while in a preparation the worker
  // reads them.
  EXPECT_TRUE(TakeLog().contains(u"properties related (main)"_s)) << "the saved object's properties are read again";
  DeverirOptions.ShowSQLPreviewOnSave = preview;
}

// A definition the user did not write (an AI answer) is saved only through the statements'
// preview, also with the preview option off: Cancel there saves nothing and keeps the review
// for the next try; OK saves, and the save after it asks no more.
TEST_F(DesignDockableBaseFormTest, ADefinitionTheUserDidNotWriteIsSavedOnlyAfterItsStatementsWereShown)
{
  const bool preview = std::exchange(DeverirOptions.ShowSQLPreviewOnSave, false);
  PreviewSQL = "ALTER TABLE orders ADD note text;";
  const TDeverirHandle saved = SavedConfig();
  TTestDesigner designer;
  PrepareReady(designer, saved);
  designer.SetCanClose(false);
  designer.RequireSQLReviewOnSave();
  // Both rounds use the same designer, Cancel first, so the demand for a review has to outlast a
  // cancelled save. After Cancel there are no results and the review is still due; after OK there
  // is one result and it is not.
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "OK" : "Cancel");
    QString shown;
    // Arranged before SaveObject, because the dialog is modal and has to be answered while that
    // call is still running.
    OnModalDialog<TSaveDialogWithSQLPreviewForm>([&](TSaveDialogWithSQLPreviewForm& dialog) {
      shown = dialog.windowTitle();
      EXPECT_TRUE(dialog.ckPreviewOption->isChecked()) << "the box tells the option as it stands";
      (accept ? dialog.btOK : dialog.btCancel)->click();
    });
    designer.SaveObject(false, true);
    // The string starts out null and stays so if no preview dialog came up.
    EXPECT_FALSE(shown.isNull()) << "the statements were shown before the save";
    ASSERT_TRUE(WaitUntil([&] { return !designer.ThreadOpened(); }));
    EXPECT_EQ(designer.SaveResults, accept ? QList<int32_t>{CC_DESIGN_FORM_SAVE_OK} : QList<int32_t>{});
    EXPECT_EQ(designer.SQLReviewOnSave(), !accept);
  }
  // The user's own next change saves as the option says, without the preview.
  designer.SetCanClose(false);
  // No dialog answer is arranged this time. The second entry in SaveResults shows that the save
  // went through without one.
  designer.SaveObject(false, true);
  ASSERT_TRUE(WaitUntil([&] { return !designer.ThreadOpened(); }));
  EXPECT_EQ(designer.SaveResults.size(), 2);
  EXPECT_FALSE(DeverirOptions.ShowSQLPreviewOnSave) << "the review left the user's option as it was";
  DeverirOptions.ShowSQLPreviewOnSave = preview;
}

// The close question of a designer with unsaved changes: Cancel keeps it, Don't Save closes
// it, Save saves and then closes.
TEST_F(DesignDockableBaseFormTest, TheCloseQuestionDecidesWhatHappensToUnsavedChanges)
{
  const bool preview = std::exchange(DeverirOptions.ShowSQLPreviewOnSave, false);
  const TDeverirHandle saved = SavedConfig();
  struct TCase {
    const char* Answer;
    TCloseFormStatus Status;
  };
  // A fresh designer for each answer. Cancel gives cfAbort and leaves it visible, Don't Save gives
  // cfClosed and hides it at once, and Save gives cfClosing, because the form can close only after
  // the worker has saved.
  for (const TCase& c : {TCase{"Cancel", cfAbort}, TCase{"Don't Save", cfClosed}, TCase{"Save", cfClosing}}) {
    SCOPED_TRACE(c.Answer);
    TTestDesigner designer;
    PrepareReady(designer, saved);
    designer.SetCanClose(false);
    designer.RefreshCaption();
    EXPECT_TRUE(designer.windowTitle().startsWith(u"* "_s));
    const QString answer = QString::fromUtf8(c.Answer);
    OnModalDialog<TWDialogForm>([answer](TWDialogForm& box) {
      // The button is found by its visible text and not by its role, so the wording the user reads
      // is tested along with the result.
      for (QPushButton* button : {box.btYes, box.btNo, box.btCancel})
        if (button->isVisible() && button->text() == answer)
          button->click();
    });
    EXPECT_EQ(designer.CloseDockableForm(), c.Status);
    if (c.Status == cfClosing) {
      ASSERT_TRUE(WaitUntil([&] { return !designer.isVisible(); })) << "closed once the save succeeded";
      EXPECT_EQ(designer.SaveResults, QList<int32_t>{CC_DESIGN_FORM_SAVE_OK});
    } else {
      EXPECT_EQ(designer.isVisible(), c.Status == cfAbort);
    }
  }
  DeverirOptions.ShowSQLPreviewOnSave = preview;
}

// Freed while the worker waits for the first showing, or just after the showing woke it: the
// worker ends without touching the form.
TEST_F(DesignDockableBaseFormTest, ADesignerFreedWhileItsWorkerRunsIsNotTouched)
{
  const TDeverirHandle saved = SavedConfig();
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "never shown");
    auto designer = std::make_unique<TTestDesigner>();
    designer->PrepareShowLibCC(ccUnknown, saved, 0, false, 0,
                               [](TDesignDockableBaseForm*) { ADD_FAILURE() << "a step ran for a freed designer"; });
    if (shown)
      designer->show();
    // The test runs no event loop between the showing and this reset, so in the "shown" round the
    // worker may have been woken while its ready callback must still not arrive.
    designer.reset();
    // Lets the worker end before the next round, so that a step run too late is reported under the
    // right trace.
    FThreads->WaitThreadsTerminate();
  }
}

} // namespace
