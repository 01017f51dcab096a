// The quota notice of a dialog's save to the cloud: the cloud says with a notice of its own that a
// save went past the account's quota, before the save's call fails. The dialog shows the notice
// and tells no more of the failure of the call that runs, so the user hears of it once. Main
// thread only.
#pragma once

#include <QString>

class TCloudQuotaNotice {
public:
  // The text of the notice's user information (UTF-8, may be nil).
  static QString MessageOf(const void* ccUserInfo);

  // A save call starts: its failure is still to be told.
  void Begin()
  {
    FRunning = true;
    FShown = false;
  }
  void End() { FRunning = false; }
  bool Running() const { return FRunning; }
  // Shows the notice's message in the cloud's message box; while a call runs, that call's failure
  // counts as told.
  void Show(const QString& message);
  // Whether the failure of the call that ran last is still to be told.
  bool FailureUntold() const { return !FShown; }

private:
  bool FRunning = false;
  bool FShown = false;
};
