// The UI responses the engine keeps under a charts object: what a response says, the choice of
// its action, and its removal.
#include "EngineChartsUIResponses.h"

#include "EngineChartsWorkspace.h"
#include "EngineContext.h"
#include "EngineObjectStore.h"
#include "EngineObjectTypes.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Engine;

namespace {

class EngineChartsUIResponses : public testing::Test {
protected:
  void SetUp() override
  {
    RegisterChartsObjectTypes();
    FContext = ContextCreate(0);
    FCharts = CreateObject(TObjectType(ChartsType::Charts), 0);
    FChart = CreateObject(TObjectType(ChartsType::Chart), 0);
    ASSERT_NE(FCharts, 0u);
  }
  void TearDown() override { ContextRelease(FContext); }

  TDeverirHandle FContext = 0;
  TDeverirHandle FCharts = 0;
  TDeverirHandle FChart = 0;
};

TEST_F(EngineChartsUIResponses, AnErrorBarResponseNamesItsObjectAndOffersRetry)
{
  const TDeverirHandle response = AddErrorBarResponse(FCharts, FChart, u"No such table"_s);
  ASSERT_NE(response, 0u);
  EXPECT_EQ(ReadPlain<int32_t>(response, UIResponseProp::ResponseType), UIResponseErrorBar);
  EXPECT_EQ(ReadText(response, UIResponseProp::Message), u"No such table"_s);
  EXPECT_EQ(ReadHandle(response, UIResponseProp::ChartObj), FChart);
  const TObjectList actions = ReadChildren(response, UIResponseProp::Actions);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(ReadText(actions.front(), UIResponseActionProp::Description), u"Retry"_s);
  EXPECT_EQ(ResponseAbout(FCharts, FChart), response);

  const std::optional<TUIResponseChoice> choice = ChoiceOf(FCharts, actions.front());
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->Command, TUIResponseCommand::RefreshData);
  EXPECT_EQ(choice->Object, FChart);
  // Handles that are no action of a response choose nothing.
  EXPECT_FALSE(ChoiceOf(FCharts, response));
  EXPECT_FALSE(ChoiceOf(FCharts, 0));

  RemoveResponse(FContext, FCharts, response);
  EXPECT_EQ(ResponseAbout(FCharts, FChart), 0u);
  EXPECT_FALSE(ChoiceOf(FCharts, actions.front()));
}

} // namespace
