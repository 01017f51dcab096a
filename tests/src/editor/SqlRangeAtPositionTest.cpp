// The statement under the caret, found by the core library's splitter for each database kind.
#include "editor/EEMemo.h"
#include "editor/EditorCallbacks.h"
#include "editor/EditorSetup.h"
#include "engine/LibEE.h"
#include "support/FacadeContext.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// Puts one script after another into a single editor and asks for the statement at the caret. Each
// case marks the caret with a bar, which is taken out before the text is set, and names the
// database kind, since that decides how comments, quotes and DELIMITER are read. The range that
// comes back is compared as text, so a case needs no offsets of its own.
TEST(SqlRangeAtPositionTest, TheStatementUnderTheCaretForEachKind)
{
  TFacadeContext facade;
  ASSERT_TRUE(facade.IsOpen());
  // Unloaded again when loaded here, after the editor has gone, so that the tests that follow in
  // the same process find the library as at start.
  const bool loadedHere = LibEELoadState() != lsLoaded;
  if (loadedHere)
    LoadLibEE();
  // Declared ahead of host, so it runs after host has been destroyed.
  const auto unload = qScopeGuard([loadedHere] {
    if (loadedHere)
      UnloadLibEE();
  });
  ASSERT_EQ(LibEELoadState(), lsLoaded);
  QWidget host;
  auto* memo = new TEEMemo;
  memo->InitEditor(&host);
  struct Case {
    const char* name;
    TCCConnType kind;
    QByteArray script;   // | marks the caret
    QByteArray expected; // empty: no statement there
  };
  const Case cases[] = {
    {"second of two", ccSQLITE, "select 1;\n  select |2;", "select 2"},
    {"right after a semicolon", ccSQLITE, "select 1;| select 2", "select 1"},
    {"blank lines between", ccSQLITE, "select 1;\n\n|\nselect 2;", ""},
    {"semicolon in a string", ccPGSQL, "select ';' as x|; select 2", "select ';' as x"},
    {"semicolon in a quoted name", ccSQLITE, "select \"a;b\" from t|;", "select \"a;b\" from t"},
    {"semicolon in a comment", ccMYSQL, "select 1 -- a;b\n, 2|; select 3", "select 1 -- a;b\n, 2"},
    {"hash comment in MySQL", ccMARIADB, "select 1 # ;\n|;", "select 1 # ;"},
    {"dollar quotes", ccPGSQL, "create function f() returns int as $$ begin; return 1; end $$ language plpgsql|;",
     "create function f() returns int as $$ begin; return 1; end $$ language plpgsql"},
    {"trigger body", ccSQLITE, "create trigger t after insert on a begin insert into b values (1); end|; select 1",
     "create trigger t after insert on a begin insert into b values (1); end"},
    {"DELIMITER", ccMYSQL, "DELIMITER $$\ncreate procedure p() begin select 1; end$$\nDELIMITER ;\nselect |2;",
     "select 2"},
    {"body under DELIMITER", ccMYSQL, "DELIMITER $$\ncreate procedure p() begin select |1; end$$",
     "create procedure p() begin select 1; end"},
    {"multibyte text before", ccSQLITE, "select 'é漢';\nselect '😀'|", "select '😀'"},
    {"last without a semicolon", ccPGSQL, "select 1;\nselect| 2\n", "select 2"},
  };
  for (const Case& c : cases) {
    // The position counts bytes, as the editor does. In the first case "select 1;" and the line
    // break take 10, the two spaces and "select " another 9, so the caret is at 19.
    const qsizetype caret = c.script.indexOf('|');
    QByteArray script = c.script;
    script.remove(caret, 1);
    memo->SetText(script);
    // -7 can be no real start or length. Where no statement is found, both must come back
    // untouched, which a result of 0 would not show.
    int64_t start = -7, length = -7;
    ObtainSQLRangeAtPosition(memo, c.kind, caret, start, length);
    if (c.expected.isEmpty()) {
      EXPECT_EQ(start, -7) << c.name;
      EXPECT_EQ(length, -7) << c.name;
    } else {
      EXPECT_EQ(memo->GetTextInRange(start, length), c.expected) << c.name;
    }
  }
}

} // namespace
