// The engine's command manager: which command lines are commands, how their jobs run, and
// running them. The language has three commands (option names and extensions in any case):
//
//   <path>.qbi  or  <path>.qcharts       open a workspace file (the only argument)
//   -uri deverir://bi@...                open the object that a URI of this program names
//   -opentable [arguments...]            open a table
//
// Every command's job runs in the foreground: with a window, after the context's set-up, and
// in the instance that already runs when there is one.
//
// A command line reaches the engine as one argument text: the arguments separated by blanks,
// an argument in double quotes where it holds a blank, a control character or a double quote
// (a doubled double quote inside stands for one).
//
// Nothing here can carry a command out yet: opening workspaces, objects and tables belongs to
// windows and connections that the engine does not drive. Executing a valid command records it
// in the log (category "deverir.engine.commands") and answers False.
//
// All of it may run on any thread.
#pragma once

#include "cc_engine.h"

#include <QString>
#include <QStringList>

namespace Engine {

enum class TCommandKind { None, OpenWorkspace, OpenObject, OpenTable };

struct TCommand {
  TCommandKind Kind = TCommandKind::None;
  QStringList Arguments;
  bool RunsInBackground = false;
  bool RunsInSetupContext = false;
  bool RunsWithNewInstance = false;
};

// The arguments of an argument text. Blanks (codes 1 to 32) separate them and are dropped, so
// an empty argument survives only in quotes; a quote left open runs to the end of the text.
QStringList SplitArgumentText(const QString& text);

// The command of the arguments; kind None for anything else.
TCommand ClassifyCommand(const QStringList& arguments);
// The command of an argument text; kind None too when context is not a live context.
TCommand ParseCommand(TDeverirHandle context, const char* argumentText);

// Whether uri is a "deverir://" URI that names this program ("deverir://bi@...").
bool IsOwnProgramUri(const QString& uri);
// Whether the URI is one of another program of the family: a "deverir://" URI whose product,
// the part up to the first "@", is not "bi" (letter case aside; no "@", no product).
bool IsOtherProgramUri(const QString& uri);

} // namespace Engine
