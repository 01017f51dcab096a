/*
 * Turns SIGTERM and SIGINT into an ordinary call on the event loop: NoteSignal writes a byte to
 * the pipe, the notifier wakes, and Drain empties the pipe and calls FHandler. The pipe and the
 * saved actions belong to the module, so only one object may live at a time.
 */
#include "startup/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int HandledSignals[] = {SIGTERM, SIGINT};

// The signal handler only writes to this pipe: nothing else is safe inside it.
int SignalPipe[2] = {-1, -1};
struct sigaction PreviousActions[std::size(HandledSignals)];

void NoteSignal(int)
{
  // The interrupted code may be about to read errno, which write can change.
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(SignalPipe[1], &byte, 1);
  errno = savedErrno;
}

} // namespace

TTerminationSignals::TTerminationSignals(std::function<void()> handler, QObject* parent)
    : QObject(parent), FHandler(std::move(handler))
{
  // Non-blocking, so a full pipe cannot hang the signal handler and Drain's loop ends once the
  // pipe is empty.
  if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  FNotifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::Drain);
  struct sigaction action = {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(HandledSignals); ++i)
    sigaction(HandledSignals[i], &action, &PreviousActions[i]);
}

TTerminationSignals::~TTerminationSignals()
{
  if (!FNotifier)
    return;
  // The old actions return before the pipe closes, so no later signal writes to a closed
  // descriptor.
  for (std::size_t i = 0; i < std::size(HandledSignals); ++i)
    sigaction(HandledSignals[i], &PreviousActions[i], nullptr);
  delete FNotifier;
  close(SignalPipe[0]);
  close(SignalPipe[1]);
  SignalPipe[0] = SignalPipe[1] = -1;
}

// Several signals before the loop came round count as one request.
void TTerminationSignals::Drain()
{
  char bytes[16];
  while (read(SignalPipe[0], bytes, sizeof bytes) > 0) {
  }
  FHandler();
}
