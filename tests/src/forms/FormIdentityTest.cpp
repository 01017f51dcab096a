// Form identities: every form holds a live id from construction to destruction, and steps
// coming back from workers find a destroyed (or renewed) form gone and do nothing.
#include "forms/BaseForm.h"
#include "forms/LibccBaseForm.h"

#include "FormsFixture.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

using FormIdentity = FormsFixture;

TEST_F(FormIdentity, EachFormTakesTheNextIdWhichLivesUntilTheFormIsDestroyed)
{
  auto first = std::make_unique<TBaseForm>();
  auto second = std::make_unique<TBaseForm>();
  const uint32_t firstID = first->FormID(), secondID = second->FormID();
  EXPECT_GT(firstID, 0u);
  EXPECT_GT(secondID, firstID);
  EXPECT_TRUE(IsFormIDAlive(firstID));
  EXPECT_TRUE(IsFormIDAlive(secondID));
  EXPECT_FALSE(IsFormIDAlive(0));

  first.reset();
  EXPECT_FALSE(IsFormIDAlive(firstID));
  EXPECT_TRUE(IsFormIDAlive(secondID));
  // Ids are not reused.
  TBaseForm third;
  EXPECT_GT(third.FormID(), secondID);
}

TEST_F(FormIdentity, ARenewedIdLeavesTheOldOneDead)
{
  TBaseForm form;
  const uint32_t old = form.FormID();
  const uint32_t renewed = form.RenewFormIDVirtual();
  EXPECT_EQ(form.FormID(), renewed);
  EXPECT_GT(renewed, old);
  EXPECT_FALSE(IsFormIDAlive(old));
  EXPECT_TRUE(IsFormIDAlive(renewed));
}

// A worker captures the id, the form goes, and the worker's step then arrives: it must find
// the form gone and leave it alone, whether queued or synchronized.
TEST_F(FormIdentity, LateStepsOfAWorkerDoNothingForAFormThatIsGone)
{
  struct TCase {
    const char* Label;
    bool Synchronize;
  };
  for (const TCase& c : {TCase{"queued", false}, TCase{"synchronized", true}}) {
    SCOPED_TRACE(c.Label);
    auto form = std::make_unique<TBaseForm>();
    form->setWindowTitle(QStringLiteral("before"));
    TBaseForm* target = form.get();
    const uint32_t tmpFormID = form->FormID();
    std::atomic<bool> release = false, stepRan = false;
    bool touched = false;
    const auto step = [&, target, tmpFormID] {
      stepRan = true;
      if (!IsFormIDAlive(tmpFormID))
        return;
      target->setWindowTitle(QStringLiteral("after"));
      touched = true;
    };
    FThreads->StartThread([&, step] {
      while (!release)
        std::this_thread::yield();
      if (c.Synchronize)
        DeverirThreadCenter->Synchronize(step);
      else
        DeverirThreadCenter->Queue(step);
    });
    form.reset();
    release = true;
    EXPECT_TRUE(WaitUntil([&] { return stepRan.load(); }));
    EXPECT_FALSE(touched);
  }
}

TEST_F(FormIdentity, AStepForALiveFormRuns)
{
  TBaseForm form;
  const uint32_t tmpFormID = form.FormID();
  bool touched = false;
  FThreads->StartThread([&, tmpFormID] {
    DeverirThreadCenter->Synchronize([&] {
      if (IsFormIDAlive(tmpFormID))
        touched = true;
    });
  });
  EXPECT_TRUE(WaitUntil([&] { return touched; }));
}

// The core library asks from its own thread whether a designer holds unsaved changes; a form
// that is gone answers no without being touched.
TEST_F(FormIdentity, TheModifiedQuestionReadsOnlyALiveForm)
{
  auto form = std::make_unique<TLibccBaseForm>();
  void* handle = form.get();
  const int64_t formID = form->FormID();
  const auto askFromAWorker = [&] {
    std::atomic<int> answer = -1;
    FThreads->StartThread([&] { answer = TLibccBaseForm::IsFormModifiedCallback(handle, formID); });
    EXPECT_TRUE(WaitUntil([&] { return answer >= 0; }));
    return answer.load();
  };
  EXPECT_EQ(askFromAWorker(), 0);
  form->SetCanClose(false);
  EXPECT_EQ(askFromAWorker(), 1);
  form.reset();
  EXPECT_EQ(askFromAWorker(), 0);
}

} // namespace
