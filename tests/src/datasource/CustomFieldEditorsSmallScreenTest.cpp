// The custom-field editors on a small screen at twice the density: each opens for a new field
// inside the screen's available area with its buttons in view.
#include "datasource/CustomChangeTypeFieldForm.h"
#include "datasource/CustomExpressionFieldForm.h"
#include "datasource/CustomMappedFieldForm.h"
#include "datasource/CustomSortedFieldForm.h"

#include "CustomFieldEditorFixture.h"
#include "support/SmallScreen.h"

#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using CustomFieldEditors = TCustomFieldEditorFixture;

// On a screen of 800 x 500 logical pixels each editor, taller than that otherwise, fits it.
TEST_F(CustomFieldEditors, OpensWithinASmallScreenAtTwiceTheDensity)
{
  if (!OnSmallScreen())
    GTEST_SKIP() << "runs in the SmallScreenDialogs run, on a small screen at twice the density";
  const TDeverirHandle workspace = Service(), orders = FOrders;
  const struct {
    const char* What;
    std::function<std::unique_ptr<TCustomFieldEditorForm>()> Open;
  } editors[] = {
    {"calculated field",
     [&] {
       auto editor = std::make_unique<TChartsDataSourceCustomCalculatedFieldForm>(nullptr, nullptr, FCalls);
       editor->PrepareShow(workspace, orders, 0, u"region"_s, {u"region"_s});
       return std::unique_ptr<TCustomFieldEditorForm>(std::move(editor));
     }},
    {"concatenated field",
     [&] {
       auto editor = std::make_unique<TChartsDataSourceCustomConcatFieldForm>(nullptr, nullptr, FCalls);
       editor->PrepareShow(workspace, orders, 0, u"region"_s, {u"region"_s});
       return std::unique_ptr<TCustomFieldEditorForm>(std::move(editor));
     }},
    {"mapped field",
     [&] {
       auto editor = std::make_unique<TChartsDataSourceCustomMappedFieldForm>(nullptr, FCalls);
       editor->PrepareShow(workspace, orders, 0, u"region"_s, false);
       return std::unique_ptr<TCustomFieldEditorForm>(std::move(editor));
     }},
    {"sorted field",
     [&] {
       auto editor = std::make_unique<TChartsDataSourceCustomSortedFieldForm>(nullptr, FCalls);
       editor->PrepareShow(workspace, orders, 0, u"region"_s);
       return std::unique_ptr<TCustomFieldEditorForm>(std::move(editor));
     }},
    {"changed type",
     [&] {
       auto editor = std::make_unique<TChartsDataSourceCustomChangeTypeFieldForm>(nullptr, FCalls);
       editor->PrepareShow(workspace, orders, 0, u"quantity"_s, false);
       return std::unique_ptr<TCustomFieldEditorForm>(std::move(editor));
     }},
  };
  for (const auto& each : editors) {
    SCOPED_TRACE(each.What);
    std::unique_ptr<TCustomFieldEditorForm> editor = each.Open();
    // The editor is disabled until its working field has come from its queue.
    ASSERT_TRUE(WaitUntil([&] { return editor->isEnabled(); }));
    ExpectFitsTheSmallScreen(editor.get(), each.What);
    editor.reset();
    DeverirThreadCenter->WaitThreadsTerminate();
  }
}

} // namespace
