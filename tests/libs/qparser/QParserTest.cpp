/*
 * Checks how the parser library splits scripts into statements, who owns the results, and how it
 * takes quotes off a text. A parser handle goes into NewSplitter, which gives a vector handle, and
 * Items copies that vector's texts out for comparing. The library is loaded before each test and
 * unloaded after it, so no handle or text may be kept from one test to the next.
 */
#include "support/LibraryFolderFixture.h"

#include "engine/LibQParser.h"

#include <string>
#include <thread>
#include <vector>

namespace {

// The parser library as the sibling libraries reach it: loaded from the library folder.
class QParserTest : public TLibraryFolderFixture {
protected:
  // The base fixture goes first, as the library is loaded from the folder it provides. A failed
  // assertion here skips the test's body, but TearDown still runs.
  void SetUp() override
  {
    TLibraryFolderFixture::SetUp();
    LoadQParser();
    ASSERT_EQ(QParserLoadState(), lsLoaded);
  }
  void TearDown() override
  {
    UnloadQParser();
    TLibraryFolderFixture::TearDown();
  }

  // Copies each text into a std::string, so the result outlives the vector. A vector of size 0,
  // such as a released one, gives an empty list.
  static std::vector<std::string> Items(TDeverirHandle vector)
  {
    std::vector<std::string> items;
    for (int64_t i = 0; i < LibQParser::getVectorSize(vector); ++i)
      items.emplace_back(LibQParser::getVectorItem(vector, i));
    return items;
  }
};

TEST_F(QParserTest, SplitterHandsOutTheStatementsOfAScript)
{
  const TDeverirHandle parser = LibQParser::NewParser();

  // With // as the delimiter, the semicolon after "@a = 1" stays inside the trigger; after the
  // switch back, the one in 'x;y' is kept by its quotes. The DELIMITER lines themselves are not
  // handed out, which leaves two items and makes 2 the first index past the end.
  const TDeverirHandle statements = LibQParser::NewSplitter(
    parser, "DELIMITER //\nCREATE TRIGGER t BEGIN SET @a = 1; END//\nDELIMITER ;\nSELECT 'x;y';");

  EXPECT_EQ(Items(statements), (std::vector<std::string>{"CREATE TRIGGER t BEGIN SET @a = 1; END", "SELECT 'x;y'"}));
  EXPECT_EQ(LibQParser::getVectorItem(statements, 2), nullptr);
  EXPECT_EQ(LibQParser::getVectorItem(statements, -1), nullptr);
}

TEST_F(QParserTest, SplittingAgainReleasesOnlyThatParsersPreviousStatements)
{
  const TDeverirHandle parser = LibQParser::NewParser();
  const TDeverirHandle other = LibQParser::NewParser();
  const TDeverirHandle first = LibQParser::NewSplitter(parser, "SELECT 1; SELECT 2");
  const TDeverirHandle kept = LibQParser::NewSplitter(other, "SELECT 3");

  const TDeverirHandle second = LibQParser::NewSplitter(parser, "SELECT 4");

  // The new vector must not reuse the old handle's number, or the checks on the released one would
  // read the new statements.
  EXPECT_NE(second, first);
  EXPECT_EQ(LibQParser::getVectorSize(first), 0);
  EXPECT_EQ(LibQParser::getVectorItem(first, 0), nullptr);
  EXPECT_EQ(Items(second), std::vector<std::string>{"SELECT 4"});
  EXPECT_EQ(Items(kept), std::vector<std::string>{"SELECT 3"});
}

TEST_F(QParserTest, RefusesWhatIsNoParserOrNoScript)
{
  const TDeverirHandle parser = LibQParser::NewParser();
  const TDeverirHandle statements = LibQParser::NewSplitter(parser, "SELECT 1");

  EXPECT_EQ(LibQParser::NewSplitter(0, "SELECT 1"), 0u);
  // A live handle of the wrong kind must be refused just as 0 is.
  EXPECT_EQ(LibQParser::NewSplitter(statements, "SELECT 1"), 0u);
  EXPECT_EQ(LibQParser::NewSplitter(parser, nullptr), 0u);
  // The refused calls, including the one with this parser and a null script, must not have
  // released its earlier statements.
  EXPECT_EQ(Items(statements), std::vector<std::string>{"SELECT 1"});
  EXPECT_EQ(LibQParser::getVectorSize(parser), 0);
  EXPECT_EQ(LibQParser::getVectorSize(0), 0);
  EXPECT_EQ(LibQParser::iDequote(nullptr), nullptr);
}

TEST_F(QParserTest, DequotedTextBelongsToTheCallingThread)
{
  const char* mine = LibQParser::iDequote("'it''s'");
  std::string theirs;

  // The text is copied inside the thread, while its owner still runs. Were the buffer shared
  // between threads, this call would overwrite the text that mine points to.
  std::thread([&theirs] { theirs = LibQParser::iDequote("[a]]b]"); }).join();

  // Checked before this thread dequotes again, since nothing here promises that mine outlasts
  // another call.
  EXPECT_STREQ(mine, "it's");
  EXPECT_EQ(theirs, "a]b");
  EXPECT_STREQ(LibQParser::iDequote("plain"), "plain");
}

} // namespace
