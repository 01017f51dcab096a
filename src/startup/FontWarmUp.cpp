/*
 * Reads the font families on one worker, which must be joined before exit: destroying a joinable
 * std::thread terminates the program.
 */
#include "startup/FontWarmUp.h"

#include <QFontDatabase>
#include <QStringList>

#include <thread>

namespace {

std::thread FontWorker;

} // namespace

void StartFontWarmUp()
{
  if (!FontWorker.joinable())
    FontWorker = std::thread([] { QFontDatabase::families(); });
}

void WaitFontWarmUp()
{
  if (FontWorker.joinable())
    FontWorker.join();
}
