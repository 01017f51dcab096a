// The program's entry after the module initializations. It decides from the command line and
// from a running instance what this process does: end at once, open a URI that belongs to
// another program, hand the command line to the running instance, run a command of the core
// library's command manager without any window, or start the user interface (with the command
// running beside it). It then runs the message loop and, after it, sends the quit events and
// starts the program again when an update asked for it.
#pragma once

#include <QString>
#include <QStringList>

// What the command manager says of the command line. All false unless there are arguments and
// they form a valid command.
struct TCommandFlags {
  bool isValid = false;
  bool isBackground = false;
  bool isSetupContext = false;
  bool isNewInstance = false;

  bool operator==(const TCommandFlags&) const = default;
};

enum class TStartOutcome {
  // The command line has gone to the running instance; this process ends.
  HandOff,
  // The command runs inside the context's set-up; the program ends after it.
  EndAfterSetup,
  // Set-up; the command runs on a worker without any window; the program ends when it is done.
  BackgroundJob,
  // Set-up; the first workspace window and the message loop.
  UserInterface,
  // The same, with the command running on a worker beside it.
  UserInterfaceWithForegroundJob,
};

// Whether the command line is offered to a running instance: when it is no command, or a command
// that needs neither the set-up context nor a new instance.
bool OffersToRunningInstance(const TCommandFlags& flags);
// What the process does, given that the command line was offered to a running instance and
// instanceFound tells whether one took it.
TStartOutcome DecideStartOutcome(const QStringList& arguments, const TCommandFlags& flags, bool instanceFound);

// Whether a running instance of the program receives hand-offs; with handOff, the command line
// is handed to it. Found means taken: an instance that then fails to handle it loses it.
bool FindRunningInstance(bool handOff);

// Runs the main block on the main thread after InitializeModules; the process's exit code:
// 1 when start-up failed or the context could not be set up, 0 otherwise.
int RunMainBlock();
