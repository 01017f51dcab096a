// The script editor as a read-only preview: the text it is given shows, typing changes nothing,
// and it takes typing again once it is no longer read only.
#include "editor/ScriptQueryTextEditor.h"

#include "engine/LibEE.h"
#include "support/EditorLibrarySuite.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ScriptQueryTextEditorTest : public TEditorLibrarySuite {};

TEST_F(ScriptQueryTextEditorTest, AReadOnlyEditorShowsItsTextAndTakesNoTyping)
{
  ASSERT_EQ(LibEELoadState(), lsLoaded);
  QWidget host;
  host.resize(400, 200);
  const std::unique_ptr<TQueryTextEditor> editor = CreateScriptQueryTextEditor(&host);
  host.show();
  editor->SetReadOnly(true);
  editor->SetText(u"id\tname\n1\tbolt"_s);
  EXPECT_EQ(editor->Text(), u"id\tname\n1\tbolt"_s);
  editor->InputWidget()->setFocus();
  QTest::keyClick(editor->InputWidget(), Qt::Key_X);
  EXPECT_EQ(editor->Text(), u"id\tname\n1\tbolt"_s);
  // Another text replaces it while it stays read only.
  editor->SetText(u"a\n2"_s);
  EXPECT_EQ(editor->Text(), u"a\n2"_s);
  QTest::keyClick(editor->InputWidget(), Qt::Key_X);
  EXPECT_EQ(editor->Text(), u"a\n2"_s);
  editor->SetReadOnly(false);
  QTest::keyClick(editor->InputWidget(), Qt::Key_X);
  EXPECT_NE(editor->Text(), u"a\n2"_s);
}

} // namespace
