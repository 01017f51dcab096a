// The UI responses a charts-workspace service posts: what a response says as the window reads it
// on the posting thread, who may run its action, and which completion takes it away.
#include "services/EngineChartsUIResponses.h"

#include "model/EngineChartsWorkspace.h"
#include "store/EngineContext.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Qt::StringLiterals;
namespace Engine {
namespace {

// What an observer copies of a delivery while it lasts.
struct TSeenResponse {
  std::string Name;
  TDeverirHandle Subject = 0;
  int32_t Type = -1;
  QString Message;
  TDeverirHandle Object = 0;
  QStringList Actions;
  TObjectList ActionHandles;
  TChartsUIResponseCompletedInfo Completed;
};

std::vector<TSeenResponse>& Seen()
{
  static std::vector<TSeenResponse> seen;
  return seen;
}

void ReceiveResponseNotification(void*, void*, const char*, const char* name, TDeverirHandle subject, void* userInfo,
                                 void*)
{
  TSeenResponse seen;
  seen.Name = name;
  seen.Subject = subject;
  if (seen.Name == "ChartsUIResponseRequired") {
    const auto response = TDeverirHandle(reinterpret_cast<uintptr_t>(userInfo));
    seen.Type = ReadPlain<int32_t>(response, UIResponseProp::ResponseType).value_or(-1);
    seen.Message = ReadText(response, UIResponseProp::Message);
    seen.Object = ReadHandle(response, UIResponseProp::ChartObj);
    seen.ActionHandles = ReadPlain<THandleList>(response, UIResponseProp::Actions).value_or(THandleList()).Items;
    for (const TDeverirHandle action : seen.ActionHandles)
      seen.Actions << ReadText(action, UIResponseActionProp::Description);
  } else if (userInfo) {
    std::memcpy(&seen.Completed, userInfo, sizeof(seen.Completed));
  }
  Seen().push_back(seen);
}

class EngineChartsUIResponses : public testing::Test {
protected:
  void SetUp() override
  {
    RegisterChartsObjectTypes();
    Seen().clear();
    FContext = ContextCreate(0);
    FCenter = NotificationCenterCreate(FContext, ReceiveResponseNotification);
    for (const char* name : {"ChartsUIResponseRequired", "ChartsUIResponseCompleted"})
      NotificationAddObserver(FCenter, {this, this, std::string("On") + name, name, 0, nullptr});
    FCharts = CreateObject(TObjectType(ChartsType::Charts), 0);
    FChart = CreateObject(TObjectType(ChartsType::Chart), 0);
    ASSERT_NE(FCharts, 0u);
  }
  void TearDown() override
  {
    ForgetUIResponses(this);
    NotificationCenterFree(FCenter);
    ContextRelease(FContext);
  }

  void PostErrorBar(const QString& message, std::function<void()> retry)
  {
    TUIResponse response;
    response.Object = FChart;
    response.Message = message;
    response.Actions.push_back({u"Retry"_s, std::move(retry)});
    PostUIResponse(FContext, this, FCharts, std::move(response));
  }

  TDeverirHandle FContext = 0;
  TDeverirHandle FCenter = 0;
  TDeverirHandle FCharts = 0;
  TDeverirHandle FChart = 0;
};

TEST_F(EngineChartsUIResponses, AnErrorBarResponseNamesItsObjectOffersRetryAndRunsItForItsOwnerOnly)
{
  int retries = 0;
  PostErrorBar(u"No such table"_s, [&retries] { ++retries; });
  ASSERT_EQ(Seen().size(), 1u);
  const TSeenResponse required = Seen().front();
  EXPECT_EQ(required.Subject, FCharts);
  EXPECT_EQ(required.Type, UIResponseTypeErrorBar);
  EXPECT_EQ(required.Message, u"No such table"_s);
  EXPECT_EQ(required.Object, FChart);
  ASSERT_EQ(required.Actions, QStringList{u"Retry"_s});

  // The response object went with the delivery; its action stays known by its handle.
  const TDeverirHandle action = required.ActionHandles.front();
  const int owner = 0;
  EXPECT_FALSE(RunUIResponseAction(&owner, action));
  EXPECT_FALSE(RunUIResponseAction(this, 0));
  EXPECT_TRUE(RunUIResponseAction(this, action));
  EXPECT_EQ(retries, 1);

  // The bar just replaced may be clicked before the window shows the new one: its Retry still
  // runs; the response after the new one forgets it.
  PostErrorBar(u"Still no table"_s, [] {});
  EXPECT_TRUE(RunUIResponseAction(this, action));
  EXPECT_EQ(retries, 2);
  PostErrorBar(u"Table gone"_s, [] {});
  EXPECT_FALSE(RunUIResponseAction(this, action));
  EXPECT_TRUE(RunUIResponseAction(this, Seen().back().ActionHandles.front()));
}

TEST_F(EngineChartsUIResponses, OnlyAFlagOfItsKindCompletesAnOutstandingResponseAndItsActionsGo)
{
  PostErrorBar(u"No such table"_s, [] {});
  const TDeverirHandle action = Seen().front().ActionHandles.front();
  Seen().clear();
  // An overlay's flag leaves an error bar alone; another owner completes nothing of this one.
  CompleteUIResponse(FContext, this, FCharts, FChart, UIResponseCloseOverlay);
  const int owner = 0;
  CompleteUIResponse(FContext, &owner, FCharts, FChart, UIResponseCloseErrorBar);
  EXPECT_TRUE(Seen().empty());

  CompleteUIResponse(FContext, this, FCharts, FChart, UIResponseCloseErrorBar);
  ASSERT_EQ(Seen().size(), 1u);
  EXPECT_EQ(Seen().front().Name, "ChartsUIResponseCompleted");
  EXPECT_EQ(Seen().front().Completed.Object, FChart);
  EXPECT_EQ(Seen().front().Completed.ControlTypeFlags, UIResponseCloseErrorBar);
  EXPECT_FALSE(RunUIResponseAction(this, action));
  // Nothing is outstanding any more: a second completion is not posted.
  CompleteUIResponse(FContext, this, FCharts, FChart, UIResponseCloseErrorBar);
  EXPECT_EQ(Seen().size(), 1u);
}

TEST_F(EngineChartsUIResponses, AnOwnerThatForgetsItsResponsesRunsNoneOfTheirActions)
{
  PostErrorBar(u"No such table"_s, [] {});
  const TDeverirHandle action = Seen().front().ActionHandles.front();
  ForgetUIResponses(this);
  EXPECT_FALSE(RunUIResponseAction(this, action));
}

} // namespace
} // namespace Engine
