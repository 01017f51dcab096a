// The hidden main form: created by the main block when the program starts its user interface,
// never shown, alive until the message loop has ended. It receives the command lines that later
// starts of the program hand over, under its window class name "TVexmoreMainForm".
#pragma once

#include <QByteArray>
#include <QWidget>

class TInstanceChannelServer;

class TVexmoreMainForm : public QWidget {
  Q_OBJECT
public:
  // Starts receiving hand-offs at once, unless another instance already receives them.
  explicit TVexmoreMainForm(QWidget* parent = nullptr);

  // A handed-over command line (the payload of BuildCopyDataPayload): runs it on a worker when
  // the command manager takes it for a command, drops it otherwise. Main thread.
  void WMCopyData(const QByteArray& payload);

private:
  TInstanceChannelServer* FHandOffChannel;
};

// Turns automatic update checks on ("AutoCheckUpdate" = 1 under the program's key) unless the
// user decided already; a program key that is not there stays away.
void DefaultAutoCheckUpdate();

// The tasks that follow the first workspace window. Only a start without arguments, while no
// other process runs the program's executable, turns automatic update checks on where the user
// has not decided, and registers the program for its workspace files and URL schemes, without
// replacing what is registered. Main thread, once.
void AfterFirstShowStartUp();
