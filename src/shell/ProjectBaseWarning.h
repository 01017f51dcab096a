// When the add-data-source wizard's bar "Workspace is project based, it is only allowed to use
// connections within the same project." shows: at most once per filling of the linkable tree,
// and only when that tree shows every cloud (a workspace without owner). It becomes due on
// filling when nothing is checked, shows at the first check, is remembered while the user makes
// a new connection instead and comes back, is forgotten when the page is left, and stays away
// for good once the user closed it.
#pragma once

class TProjectBaseWarning {
public:
  // The linkable tree was filled again; the bar hides.
  void Filled(bool fullCloudTree, bool anyChecked)
  {
    FVisible = false;
    FDue = fullCloudTree && !FDismissed && !anyChecked;
  }
  void ChecksChanged(bool anyChecked)
  {
    if (FDue && !FVisible && anyChecked) {
      FVisible = true;
      FDue = false;
    }
  }
  // A double-click links its connection at once: nothing left to warn about.
  void LinkedAtOnce() { FDue = false; }
  // Laying the page out again while the new connection shows keeps what was remembered.
  void SwitchedToNewConnection()
  {
    FShowBack = FShowBack || FVisible;
    FVisible = false;
  }
  void SwitchedToLinking()
  {
    if (FShowBack)
      FVisible = true;
  }
  void PageLeft() { FShowBack = false; }
  void Dismissed()
  {
    FDismissed = true;
    FVisible = false;
    FDue = false;
    FShowBack = false;
  }
  bool Visible() const { return FVisible; }

private:
  bool FDue = false;
  bool FVisible = false;
  bool FShowBack = false;
  bool FDismissed = false;
};
