// The queue of the cloud service's error messages: a failure files its text and is reported by
// the ticket it got, which the program reads once on the main thread. Every function may run on
// any thread.
#pragma once

#include <QString>

#include <cstdint>

namespace Engine {

// The ticket of the filed text, above zero.
int32_t FileCloudError(const QString& message);
// Takes the text out of the queue; empty for a ticket that holds none (any more).
QString RetrieveCloudError(int32_t ticket);
// Reads the text and leaves it in the queue.
QString PeekCloudError(int32_t ticket);
void DiscardCloudError(int32_t ticket);

// The ticket of the last failure of a cloud request made on this thread; 0 after a success. A
// request that answers only true or false leaves its reason here.
int32_t LastCloudErrorTicket();
void SetLastCloudErrorTicket(int32_t ticket);

} // namespace Engine
