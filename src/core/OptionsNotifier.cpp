/*
 * Creates the notifier on the first call and returns that same object afterwards.
 */
#include "core/OptionsNotifier.h"

TOptionsNotifier& OptionsNotifier()
{
  static TOptionsNotifier notifier;
  return notifier;
}
