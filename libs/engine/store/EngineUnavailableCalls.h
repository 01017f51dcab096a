// The record of calls that reached an entry without behaviour in this port: every generated
// export of an UNAVAILABLE row notes itself here before it answers "not available", so that a
// test can tell which of the actions it drove ended in one. A process-wide set of names, kept
// until forgotten; a call costs one short lock.
//
// Threads: any.
#pragma once

#include <string>
#include <vector>

namespace Engine {

// Notes a call of the entry named "<library>:<entry>" ("cc:jumpTo"); the text lives as long as
// the process (the generated exports pass literals).
void NoteUnavailableCall(const char* entry) noexcept;
// The entries called since the last ForgetUnavailableCalls, sorted.
std::vector<std::string> UnavailableCallsNoted();
void ForgetUnavailableCalls();

} // namespace Engine
