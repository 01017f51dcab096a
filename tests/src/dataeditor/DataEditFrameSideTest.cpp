// The side pane and the cached-updates bar inside the data edit frame: the pane follows the grid's
// current cell, its edits stay pending under the bar, Discard drops them and Apply saves them.
#include "dataeditor/CachedUpdatesBar.h"
#include "dataeditor/SideEditorPane.h"
#include "src/dataeditor/DataEditFixture.h"

#include "core/DeverirOptions.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DataEditFrameSideTest : public DataEditFixture {
protected:
  // Rows count from 0 but the names from 1, so row 1 must show "item 2" before it is typed over. A
  // failed ASSERT here leaves only this helper, not the calling test.
  void TypeName(int row, const QString& text)
  {
    Grid()->setCurrentIndex(Grid()->model()->index(row, 1));
    QPlainTextEdit* editor = FFrame->SidePane()->TextEditor();
    ASSERT_EQ(editor->toPlainText(), u"item %1"_s.arg(row + 1));
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // Hands the typed text on at once instead of waiting for the pane's delay.
    FFrame->SidePane()->FlushTextEdit();
  }
};

TEST_F(DataEditFrameSideTest, SideEditsWaitUnderTheBarUntilAppliedOrDiscarded)
{
  const bool autoApply = DeverirOptions.AutoApplyChanges;
  DeverirOptions.AutoApplyChanges = false;
  // The option is global, so the guard puts it back even when an ASSERT ends the test early.
  const auto restore = qScopeGuard([autoApply] { DeverirOptions.AutoApplyChanges = autoApply; });
  TCachedUpdatesBar* bar = FFrame->PostAllBar();
  FFrame->SidePane()->SetShowActiveEditor(aetText);
  EXPECT_TRUE(bar->isHidden());

  TypeName(1, u"changed"_s);
  // The bar may show only after events have run, hence the wait; the click on Discard is checked
  // without one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isHidden(); }, GenerousMs));
  EXPECT_EQ(bar->Message()->text(), u"1 pending record (Update: 1)"_s);
  EXPECT_TRUE(FFrame->IsWaitingForApplyCancel());
  bar->DiscardButton()->click();
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(FFrame->SidePane()->TextEditor()->toPlainText(), u"item 2"_s);

  TypeName(2, u"kept"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isHidden(); }, GenerousMs));
  bar->ApplyButton()->click();
  // The table is read only after both hold: bar hidden, no modified record left.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return bar->isHidden() && Data()->ModifiedRecordCount() == 0; }));
  // Ids 2 and 3 are rows 1 and 2: "item 2" proves that the later Apply did not bring back the
  // discarded text.
  EXPECT_EQ(Exec("SELECT name FROM items WHERE id IN (2, 3) ORDER BY id"), (QStringList{u"item 2"_s, u"kept"_s}));
}

} // namespace
