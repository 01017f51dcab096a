// The facade's context, command-manager and automation members: what they hand the core
// library, what they make of its answers, and what the stand-in answers today.
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"

#include "support/CommandLogCapture.h"
#include "support/FacadeContext.h"
#include "support/ScopedEntry.h"

#include "store/EngineTexts.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What the replaced entries of a test received and released.
struct TSeen {
  // Each text is copied into a QByteArray, so it can be compared after the call has returned and
  // its buffer is gone. The order is the order of the calls.
  static inline QList<QByteArray> Texts;
  static inline QStringList Arguments;
  // Holds addresses only. By the time a test looks, the texts behind them are freed, so count them
  // or compare them with nullptr but never read through them.
  static inline std::vector<char*> Released;
  // Free goes on to this pointer. It has to be taken before a test replaces LibCC::freeString,
  // otherwise Free would call itself without end.
  static inline void (*RealFree)(char*) = nullptr;

  // The members are static and outlive a test, so what one test recorded would show up in the
  // counts of the next. RealFree is left alone, as SetUp sets it right afterwards.
  static void Reset()
  {
    Texts.clear();
    Arguments.clear();
    Released.clear();
  }
  // Fits all five command-manager entries, which share one signature. It answers 1 every time, so
  // a true result from the facade shows that the answer was passed back.
  static uint8_t TakeText(TDeverirHandle, const char* text)
  {
    Texts.append(QByteArray(text));
    return 1;
  }
  // Records first and then really frees, so replacing the entry does not leak the texts. A null
  // pointer is recorded like any other, which lets a test count releases of nil as well.
  static void Free(char* text)
  {
    Released.push_back(text);
    RealFree(text);
  }
};

class CCDeverirCommandManager : public testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so the tests can use CCDeverir without
  // checking the context again. RealFree is read while the real entry is still in place.
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    TSeen::Reset();
    TSeen::RealFree = LibCC::freeString;
  }

  // googletest builds a new fixture for each test, so the context is set up before SetUp and lasts
  // until the test is over.
  TFacadeContext FContext;
};

// The first argument is the program itself and is dropped. A QCoreApplication must exist, since Qt
// takes the list from it.
QStringList ProgramArguments() { return QCoreApplication::arguments().mid(1); }

struct TCommandJoinCase {
  QStringList Arguments;
  QByteArray Text;
};

// An argument with a space, tab, line break or quote is put in quotes and its inner quotes are
// doubled: a"b becomes "a""b". An empty argument is written as "" only when it stands alone.
// Between others it leaves just its separators, so a, empty, b gives a, two spaces, b. No
// arguments give an empty text.
TEST_F(CCDeverirCommandManager, JoinsTheArgumentsIntoOneText)
{
  const TCommandJoinCase cases[] = {
    {{}, ""},
    {{u"/home/u/Sales.qbi"_s}, "/home/u/Sales.qbi"},
    {{u"/home/u/a b/Sales.qbi"_s}, "\"/home/u/a b/Sales.qbi\""},
    {{u"-uri"_s, u"deverir://bi@host/x"_s}, "-uri deverir://bi@host/x"},
    {{u"say \"hi\""_s}, "\"say \"\"hi\"\"\""},
    {{u"a\"b"_s}, "\"a\"\"b\""},
    {{u"tab\there"_s, u"line\nbreak"_s}, "\"tab\there\" \"line\nbreak\""},
    {{u""_s}, "\"\""},
    {{u"a"_s, u""_s, u"b"_s}, "a  b"},
    {{u"Größe.qbi"_s},
     "Gr\xC3\xB6\xC3\x9F"
     "e.qbi"},
  };
  const TScopedEntry valid(LibCC::commandManagerIsValidCommand, &TSeen::TakeText);
  for (const TCommandJoinCase& c : cases) {
    TSeen::Texts.clear();
    EXPECT_TRUE(CCDeverir->commandManagerIsValidCommand(&c.Arguments));
    // The bar in the failure message shows where one argument ends and the next begins, which a
    // space would hide.
    EXPECT_EQ(TSeen::Texts, QList<QByteArray>{c.Text}) << c.Arguments.join(u'|').toStdString();
  }
}

TEST_F(CCDeverirCommandManager, EveryMemberPassesTheTextAndWithoutAListTheProgramsArguments)
{
  const TScopedEntry valid(LibCC::commandManagerIsValidCommand, &TSeen::TakeText);
  const TScopedEntry background(LibCC::commandManagerShouldRunJobInBackground, &TSeen::TakeText);
  const TScopedEntry setup(LibCC::commandManagerShouldRunJobInSetupContext, &TSeen::TakeText);
  const TScopedEntry newInstance(LibCC::commandManagerShouldRunJobWithNewInstance, &TSeen::TakeText);
  const TScopedEntry execute(LibCC::commandManagerExecuteCommand, &TSeen::TakeText);
  const QStringList list{u"x y"_s};
  EXPECT_TRUE(CCDeverir->commandManagerIsValidCommand(&list));
  EXPECT_TRUE(CCDeverir->commandManagerShouldRunJobInBackground(&list));
  EXPECT_TRUE(CCDeverir->commandManagerShouldRunJobInSetupContext(&list));
  EXPECT_TRUE(CCDeverir->commandManagerShouldRunJobWithNewInstance(&list));
  EXPECT_TRUE(CCDeverir->commandManagerExecuteCommand(&list));
  // Five equal entries mean that each member passed its text on exactly once.
  EXPECT_EQ(TSeen::Texts, QList<QByteArray>(5, "\"x y\""));

  TSeen::Texts.clear();
  const QStringList own = ProgramArguments();
  // The explicit list comes first and supplies the reference text. The five calls without a list
  // must then produce the same text, whatever arguments the test program was started with.
  CCDeverir->commandManagerIsValidCommand(&own);
  CCDeverir->commandManagerIsValidCommand();
  CCDeverir->commandManagerShouldRunJobInBackground();
  CCDeverir->commandManagerShouldRunJobInSetupContext();
  CCDeverir->commandManagerShouldRunJobWithNewInstance();
  CCDeverir->commandManagerExecuteCommand();
  // value(0) gives an empty text instead of failing on an empty list. If nothing was recorded, the
  // comparison still fails, because six entries are expected.
  EXPECT_EQ(TSeen::Texts, QList<QByteArray>(6, TSeen::Texts.value(0)));
}

// The path holds both a space and quotes, so it travels as "/home/u/""Q1"" and Q2/Größe.qbi". The
// log line shows the inner quotes single again, which proves that the doubling was undone.
TEST_F(CCDeverirCommandManager, TheStandInTakesTheTextApartAgain)
{
  const TCommandLogCapture log;
  const QStringList workspace{u"/home/u/\"Q1\" and Q2/Größe.qbi"_s};
  const QStringList two{u"a.qbi"_s, u"b.qbi"_s};
  EXPECT_TRUE(CCDeverir->commandManagerIsValidCommand(&workspace));
  EXPECT_FALSE(CCDeverir->commandManagerShouldRunJobInBackground(&workspace));
  EXPECT_FALSE(CCDeverir->commandManagerShouldRunJobInSetupContext(&workspace));
  EXPECT_FALSE(CCDeverir->commandManagerShouldRunJobWithNewInstance(&workspace));
  EXPECT_FALSE(CCDeverir->commandManagerIsValidCommand(&two));
  // The command is understood and logged but not carried out, hence false although the same text
  // counts as valid above.
  EXPECT_FALSE(CCDeverir->commandManagerExecuteCommand(&workspace));
  EXPECT_EQ(log.Recorded(),
            QStringList{u"open workspace \"/home/u/\"Q1\" and Q2/Größe.qbi\": recorded, not carried out"_s});
  EXPECT_EQ(CCDeverir->commandManagerGenerateCommand(1, CCDeverir->getContext()), QString());
}

// Set-up receives the program's own arguments, one text each, in a vector even when empty.
struct TSetupSeen {
  static inline TDeverirHandle Vector = 0;
  static inline QStringList Arguments;
  static inline bool Background = false;
  static inline bool FirstInstance = false;

  // The arguments are poured out during the call, because the vector is gone once the facade
  // returns. Only its handle is kept, for the check afterwards.
  static uint8_t Setup(TDeverirHandle, uint8_t isBackgroundCommand, uint8_t isFirstInstance, TDeverirHandle arguments)
  {
    Vector = arguments;
    Arguments.clear();
    PourStrVector(arguments, Arguments, TCCNilText::Empty);
    Background = isBackgroundCommand;
    FirstInstance = isFirstInstance;
    return 1;
  }
};

TEST_F(CCDeverirCommandManager, SetupContextHandsOverEveryArgumentInAVector)
{
  {
    // The inner block ends the replacement, so the later setupContext calls reach the regular
    // entry.
    const TScopedEntry setup(LibCC::setupContext, &TSetupSeen::Setup);
    EXPECT_TRUE(CCDeverir->setupContext(true, false));
  }
  // A handle other than 0 is required even if the program was started without arguments.
  EXPECT_NE(TSetupSeen::Vector, 0u);
  EXPECT_EQ(TSetupSeen::Arguments, ProgramArguments());
  EXPECT_TRUE(TSetupSeen::Background);
  EXPECT_FALSE(TSetupSeen::FirstInstance);
  // The vector was the call's own.
  EXPECT_EQ(LibCC::strVectorCount(TSetupSeen::Vector), 0);

  EXPECT_TRUE(CCDeverir->setupContext(false, true));
  TCCDeverir noContext;
  EXPECT_FALSE(noContext.setupContext(false, true));
}

// An entry that puts a text of its own, or nil, in place of the caller's URI.
struct TRedirectTo {
  static inline QByteArray Replacement;
  static inline bool LeaveNil = false;

  // Overwrites the caller's pointer without freeing the old text, which still belongs to the
  // caller. The new text comes from Engine::DuplicateText and is the facade's to release.
  static uint8_t Redirect(TDeverirHandle, char** uri)
  {
    *uri = LeaveNil ? nullptr : Engine::DuplicateText(Replacement);
    return 1;
  }
};

// Covers three outcomes: the pointer left as it was, replaced by a new text, and replaced by nil.
// Only a changed pointer may lead to a release.
TEST_F(CCDeverirCommandManager, RedirectReleasesOnlyTheLibrarysOwnText)
{
  const TScopedEntry free(LibCC::freeString, &TSeen::Free);
  QString other = u"deverir://user@host/x"_s;
  EXPECT_TRUE(CCDeverir->needToRedirectURI(other));
  EXPECT_EQ(other, u"deverir://user@host/x"_s);
  QString own = u"deverir://bi@host/x"_s;
  EXPECT_FALSE(CCDeverir->needToRedirectURI(own));
  EXPECT_EQ(own, u"deverir://bi@host/x"_s);
  // Neither call changed the pointer, so nothing was handed out. A release here would free the
  // facade's own buffer.
  EXPECT_TRUE(TSeen::Released.empty());

  const TScopedEntry redirect(LibCC::needToRedirectURI, &TRedirectTo::Redirect);
  TRedirectTo::Replacement = "https://example.com/Größe";
  TRedirectTo::LeaveNil = false;
  EXPECT_TRUE(CCDeverir->needToRedirectURI(other));
  EXPECT_EQ(other, u"https://example.com/Größe"_s);
  // Fatal on purpose, because the next line reads element 0.
  ASSERT_EQ(TSeen::Released.size(), 1u);
  EXPECT_NE(TSeen::Released[0], nullptr);

  TRedirectTo::LeaveNil = true;
  EXPECT_TRUE(CCDeverir->needToRedirectURI(other));
  EXPECT_EQ(other, QString());
  // The count goes from 1 to 2: nil also goes through freeString, and the URI becomes empty
  // instead of keeping its former value.
  EXPECT_EQ(TSeen::Released.size(), 2u);
}

// Two texts handed out, script first.
void DDLAndError(TDeverirHandle, TDeverirHandle, char** ddl, char** errMsg)
{
  *ddl = Engine::DuplicateText("CREATE TABLE t (a int)");
  *errMsg = Engine::DuplicateText("privileges missing");
}

TEST_F(CCDeverirCommandManager, DDLWithErrorMessageAlwaysAssignsTheError)
{
  const TScopedEntry free(LibCC::freeString, &TSeen::Free);
  // Starts with a text so that an error left unassigned would be noticed.
  QString error = u"stale"_s;
  // Not an object with a script: no script, and the reason.
  EXPECT_EQ(CCDeverir->obtainDDLWithErrorMessage(1, error), QString());
  EXPECT_EQ(error, u"This object has no definition script."_s);
  // Script and error are both released, even though the script came back empty. The counts add up,
  // so the second call brings them to 4.
  EXPECT_EQ(TSeen::Released.size(), 2u);

  const TScopedEntry entry(LibCC::obtainDDLWithErrorMessage, &DDLAndError);
  EXPECT_EQ(CCDeverir->obtainDDLWithErrorMessage(1, error), u"CREATE TABLE t (a int)"_s);
  EXPECT_EQ(error, u"privileges missing"_s);
  EXPECT_EQ(TSeen::Released.size(), 4u);
}

TEST_F(CCDeverirCommandManager, ObjectQuestionsOfTheContext)
{
  const TDeverirHandle object = CCDeverir->getContext();
  // The second context and the context's own folder are answered; the rest is not the context's.
  EXPECT_NE(CCDeverir->getDeverirContext(), 0u);
  // Only the end is compared, since the folder above it depends on the machine and user.
  EXPECT_TRUE(CCDeverir->obtainFilePath(object).endsWith(u"/deverir-dravent"_s));
  EXPECT_EQ(CCDeverir->obtainRegKey(object), QString());
  EXPECT_EQ(CCDeverir->obtainSnapshotPath(object, FileSnapshotTypeThumbnail), QString());
  EXPECT_EQ(CCDeverir->obtainDDL(object, false), QString());
  EXPECT_EQ(CCDeverir->obtainUsing(object, nullptr), 0u);
  EXPECT_EQ(CCDeverir->obtainUsedBy(object, nullptr), 0u);
  EXPECT_EQ(CCDeverir->obtainTablespaceObjects(object), 0u);
  EXPECT_EQ(CCDeverir->obtainInitialDatabase(object), 0u);
  EXPECT_FALSE(CCDeverir->isStructureObjectInModel(object));
  EXPECT_FALSE(CCDeverir->setFunctionBasicInfoWithFullDefinition(object));
}

// The lists start with contents to show what each call does to them. Handles and values stay
// untouched when nothing is available, while the list of keys is emptied.
TEST_F(CCDeverirCommandManager, AutomationFormIsNotAvailable)
{
  const TDeverirHandle form = 1;
  const TDeverirHandle job = 2;
  QList<TDeverirHandle> handles{9};
  QList<int32_t> values{9};
  QStringList keys{u"stale"_s};
  EXPECT_EQ(CCDeverir->automationFormCopyMailSettings(form), QString());
  EXPECT_FALSE(CCDeverir->automationFormSendTestMail(form));
  EXPECT_FALSE(CCDeverir->automationFormStartBatchJob(form));
  EXPECT_FALSE(CCDeverir->automationFormSetTaskSchedule(form));
  EXPECT_FALSE(CCDeverir->automationFormDeleteTaskSchedule(form));
  EXPECT_FALSE(CCDeverir->automationFormPrepareBatchJobBeforeStart(form, handles));
  CCDeverir->automationFormObtainAvailableJobs(1, 2, 3, handles);
  CCDeverir->automationFormObtainAvailableJobTypes(form, values);
  CCDeverir->automationFormObtainAvailableConnTypes(1, 2, values);
  EXPECT_EQ(handles, QList<TDeverirHandle>{9});
  EXPECT_EQ(values, QList<int32_t>{9});
  EXPECT_EQ(CCDeverir->automationFormAddJobToSelectedJobs(form, job, 0), 0u);
  CCDeverir->automationFormGetJobExtraParamsKeys(form, job, keys);
  EXPECT_TRUE(keys.isEmpty());
  EXPECT_EQ(CCDeverir->automationFormGetJobExtraParamValueByKey(form, job, u"key"_s), QString());
  EXPECT_FALSE(CCDeverir->automationFormShouldSetupJobParameterControls(form, job));
  EXPECT_FALSE(CCDeverir->automationFormApplyJobParameterControlsToJobInfo(form, job));
  EXPECT_EQ(CCDeverir->automationFormObtainJobParameterControls(form, job), 0u);
  EXPECT_FALSE(CCDeverir->automationFormIsSupportUseAttachment(form, job));
}

// Vectors as the library hands them out: nil handles among the jobs, a nil job type, keys.
struct THandOut {
  // Remembers the last vector handed out, so that a test can ask for its count after the facade is
  // done with it.
  static inline TDeverirHandle LastVector = 0;

  // The vector passes to the caller and is not freed here. Zero items are appended too, as the
  // tests depend on them.
  static TDeverirHandle Pointers(std::initializer_list<TDeverirHandle> items)
  {
    LastVector = LibCC::ptrVectorCreate();
    for (TDeverirHandle item : items)
      LibCC::ptrVectorAppend(LastVector, item);
    return LastVector;
  }
  static uint8_t Subjects(TDeverirHandle, TDeverirHandle, TDeverirHandle* vector)
  {
    *vector = Pointers({11, 0, 12});
    return 1;
  }
  static void Jobs(TDeverirHandle, int32_t, int32_t, int32_t, TDeverirHandle* vector) { *vector = Pointers({0, 21}); }
  static void JobTypes(TDeverirHandle, TDeverirHandle, TDeverirHandle* vector) { *vector = Pointers({3, 0, 9}); }
  static void Keys(TDeverirHandle, TDeverirHandle, TDeverirHandle, TDeverirHandle* vector)
  {
    LastVector = LibCC::strVectorCreate();
    LibCC::strVectorAppend(LastVector, "Größe");
    LibCC::strVectorAppend(LastVector, "b");
    *vector = LastVector;
  }
};

// Handles and job types are added behind what the list already holds, whereas keys replace it. Nil
// handles are skipped: 11, 0, 12 appended to 1 gives 1, 11, 12.
TEST_F(CCDeverirCommandManager, AutomationListsAreAppendedAndTheirVectorsFreed)
{
  QList<TDeverirHandle> subjects{1};
  {
    const TScopedEntry entry(LibCC::automationFormPrepareBatchJobBeforeStart, &THandOut::Subjects);
    EXPECT_TRUE(CCDeverir->automationFormPrepareBatchJobBeforeStart(1, subjects));
  }
  EXPECT_EQ(subjects, (QList<TDeverirHandle>{1, 11, 12}));
  // Three items went in, so a count of 0 shows that the vector was freed by the facade.
  EXPECT_EQ(LibCC::ptrVectorCount(THandOut::LastVector), 0);

  QList<TDeverirHandle> jobs;
  {
    const TScopedEntry entry(LibCC::automationFormObtainAvailableJobs, &THandOut::Jobs);
    CCDeverir->automationFormObtainAvailableJobs(1, 2, 3, jobs);
  }
  EXPECT_EQ(jobs, QList<TDeverirHandle>{21});

  QList<TCMJobType> jobTypes{1};
  {
    const TScopedEntry entry(LibCC::automationFormObtainAvailableJobTypes, &THandOut::JobTypes);
    CCDeverir->automationFormObtainAvailableJobTypes(1, jobTypes);
  }
  // Here 0 is kept, unlike among the handles, because it is a job type value and not a missing
  // object.
  EXPECT_EQ(jobTypes, (QList<TCMJobType>{1, 3, 0, 9}));

  QStringList keys{u"stale"_s};
  {
    const TScopedEntry entry(LibCC::automationFormGetJobExtraParamsKeys, &THandOut::Keys);
    CCDeverir->automationFormGetJobExtraParamsKeys(1, 2, keys);
  }
  // The stale entry is gone, and the non-ASCII key arrives intact.
  EXPECT_EQ(keys, (QStringList{u"Größe"_s, u"b"_s}));
  EXPECT_EQ(LibCC::strVectorCount(THandOut::LastVector), 0);
}

} // namespace
