// The offer of a cloud's upgrade plan, made by a form when the service refused it for want of
// room or rights.
#pragma once

#include "DeverirAbi.h"

#include <QString>

#include <cstdint>

// Asks the service for the cloud's upgrade page on a worker, then, while the form of formID
// lives, the box offers it with message; OK opens the page in the browser.
void OfferCloudUpgrade(uint32_t formID, TDeverirHandle cloud, const QString& message);
