// The engine's command language: how an argument text splits, which argument lists are
// commands, which URIs belong to other programs, and what executing a command does.
#include "store/EngineCommandManager.h"
#include "store/EngineContext.h"

#include "support/CommandLogCapture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Engine::TCommandKind;

namespace {

// An argument text and the list that it must split into.
struct TCommandSplitCase {
  QString Text;
  QStringList Arguments;
};

// The rules that the rows fix: blanks, tabs and line ends separate arguments outside quotes, and a
// quoted argument may be empty where an unquoted one cannot.
TEST(EngineCommandManager, SplitsAnArgumentTextAtBlanksOutsideQuotes)
{
  // In "say ""hi""" a doubled quote inside quotes stands for one quote, so the last three quotes
  // are one literal quote and the closing one. A closing quote ends the argument even without a
  // blank, which makes "a b"c two arguments. A quote that is never closed runs to the end of the
  // text.
  const TCommandSplitCase cases[] = {
    {u""_s, {}},
    {u"   "_s, {}},
    {u"a"_s, {u"a"_s}},
    {u"-uri deverir://bi@host/x"_s, {u"-uri"_s, u"deverir://bi@host/x"_s}},
    {u"\"/home/a b/w.qbi\""_s, {u"/home/a b/w.qbi"_s}},
    {u"\"say \"\"hi\"\"\""_s, {u"say \"hi\""_s}},
    {u"\"\""_s, {u""_s}},
    // A run of blanks is one separator, so an unquoted empty argument is lost.
    {u"a  b"_s, {u"a"_s, u"b"_s}},
    {u" \ta\r\nb "_s, {u"a"_s, u"b"_s}},
    {u"\"a b\"c"_s, {u"a b"_s, u"c"_s}},
    {u"\"open to the end"_s, {u"open to the end"_s}},
    {u"Größe.qbi 東京"_s, {u"Größe.qbi"_s, u"東京"_s}},
  };
  for (const TCommandSplitCase& c : cases)
    EXPECT_EQ(Engine::SplitArgumentText(c.Text), c.Arguments) << c.Text.toStdString();
}

// An argument list, already split, and the kind of command it must be taken for.
struct TClassifyCase {
  QStringList Arguments;
  TCommandKind Kind;
};

TEST(EngineCommandManager, KnowsItsThreeCommands)
{
  // The rows work in pairs. A workspace is one path with a known ending, in any case of letters; a
  // second path or a further ending such as .bak makes it no command. -uri takes exactly one URI,
  // with "bi" before the "@". -opentable takes any number of arguments, even none, but has to come
  // first.
  const TClassifyCase cases[] = {
    {{}, TCommandKind::None},
    {{u"/home/u/Sales.qbi"_s}, TCommandKind::OpenWorkspace},
    {{u"/home/u/SALES.QCHARTS"_s}, TCommandKind::OpenWorkspace},
    {{u"a.qbi"_s, u"b.qbi"_s}, TCommandKind::None},
    {{u"/home/u/Sales.qbi.bak"_s}, TCommandKind::None},
    {{u"/home/u/model.qmodel"_s}, TCommandKind::None},
    {{u"-uri"_s, u"deverir://bi@host/ws"_s}, TCommandKind::OpenObject},
    {{u"-URI"_s, u"DEVERIR://BI@host/ws"_s}, TCommandKind::OpenObject},
    {{u"-uri"_s, u"deverir://user@host/ws"_s}, TCommandKind::None},
    {{u"-uri"_s, u"deverir://bi"_s}, TCommandKind::None},
    {{u"-uri"_s, u"https://bi@example.com"_s}, TCommandKind::None},
    {{u"-uri"_s, u"deverir://bi@host/ws"_s, u"more"_s}, TCommandKind::None},
    {{u"-uri"_s}, TCommandKind::None},
    {{u"-opentable"_s}, TCommandKind::OpenTable},
    {{u"-OpenTable"_s, u"conn"_s, u"db"_s, u"table"_s}, TCommandKind::OpenTable},
    {{u"conn"_s, u"-opentable"_s}, TCommandKind::None},
    {{u""_s}, TCommandKind::None},
  };
  for (const TClassifyCase& c : cases) {
    const Engine::TCommand command = Engine::ClassifyCommand(c.Arguments);
    EXPECT_EQ(command.Kind, c.Kind) << c.Arguments.join(u'|').toStdString();
    // Every job runs in the foreground, after the set-up, in the running instance.
    EXPECT_FALSE(command.RunsInBackground || command.RunsInSetupContext || command.RunsWithNewInstance);
  }
}

// This is not the opposite of being a command: an https address is neither a command here nor a
// URI of another program.
TEST(EngineCommandManager, TellsTheUrisOfOtherPrograms)
{
  // The whole scheme must be "deverir", so "deverirbi" does not count. After that the part before
  // the "@" decides: "bi" in any case of letters is this program, another name is a different one.
  const std::pair<QString, bool> cases[] = {
    {u"deverir://user@host/x"_s, true},
    {u"Deverir://Other@host"_s, true},
    {u"deverir://bi@host/x"_s, false},
    {u"deverir://BI@host/x"_s, false},
    // Without "@" the URI names no product, so none of this program.
    {u"deverir://bi"_s, true},
    {u"deverir://"_s, true},
    {u"https://example.com/@x"_s, false},
    {u"deverirbi://bi@host"_s, false},
    {u""_s, false},
  };
  for (const auto& [uri, other] : cases)
    EXPECT_EQ(Engine::IsOtherProgramUri(uri), other) << uri.toStdString();
}

class EngineCommandManagerContext : public testing::Test {
protected:
  void SetUp() override { FContext = Engine::ContextCreate(112); }
  void TearDown() override { Engine::ContextRelease(FContext); }

  // Created and released around each test, so the tests share no context.
  TDeverirHandle FContext = 0;
};

TEST_F(EngineCommandManagerContext, ParsesOnlyForALiveContext)
{
  EXPECT_EQ(Engine::ParseCommand(FContext, "\"/a b/w.qbi\"").Kind, TCommandKind::OpenWorkspace);
  EXPECT_EQ(Engine::ParseCommand(FContext, "\"/a b/w.qbi\"").Arguments, QStringList{u"/a b/w.qbi"_s});
  // A null text is allowed and gives no command.
  EXPECT_EQ(Engine::ParseCommand(FContext, nullptr).Kind, TCommandKind::None);
  EXPECT_EQ(Engine::ParseCommand(0, "w.qbi").Kind, TCommandKind::None);
  // A released handle is tested apart from 0: it was valid once, so only a check that the context
  // still lives can turn it down.
  const TDeverirHandle released = Engine::ContextCreate(112);
  Engine::ContextRelease(released);
  EXPECT_EQ(Engine::ParseCommand(released, "w.qbi").Kind, TCommandKind::None);
}

TEST_F(EngineCommandManagerContext, RecordsAValidCommandWithoutClaimingItRan)
{
  // The capture is made before the first command, so that the comparison at the end covers every
  // call of this test.
  const TCommandLogCapture log;
  // False even for the first three, which are valid commands: the return value tells whether the
  // command was carried out, and the log says that it was only recorded.
  EXPECT_FALSE(Engine::CommandManagerExecuteCommand(FContext, "\"/home/u/a b/Größe.qbi\""));
  EXPECT_FALSE(Engine::CommandManagerExecuteCommand(FContext, "-uri deverir://bi@host/ws"));
  EXPECT_FALSE(Engine::CommandManagerExecuteCommand(FContext, "-opentable conn table"));
  EXPECT_FALSE(Engine::CommandManagerExecuteCommand(FContext, "no command"));
  EXPECT_FALSE(Engine::CommandManagerExecuteCommand(0, "w.qbi"));
  // The whole list is compared, so "no command" and the call with context 0 must leave no entry at
  // all. The arguments are quoted one by one in the log, which keeps a path with a blank readable
  // as one argument.
  EXPECT_EQ(log.Recorded(), QStringList({u"open workspace \"/home/u/a b/Größe.qbi\": recorded, not carried out"_s,
                                         u"open object \"deverir://bi@host/ws\": recorded, not carried out"_s,
                                         u"open table \"conn\" \"table\": recorded, not carried out"_s}));
}

} // namespace
