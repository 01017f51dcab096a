// The message boxes as the layers under the forms see them: the library loader, the thread
// center and the editor's callbacks report an error through ShowErrorBox, and the forms layer
// installs the box that shows it (InstallMessageBoxes, WDialogs.h) when the program starts.
// Main thread only.
#pragma once

#include <QString>

#include <functional>

// The system's stock icons a box shows beside its message; 0 shows none.
constexpr int StockIconError = 32513;
constexpr int StockIconQuestion = 32514;
constexpr int StockIconWarning = 32515;
constexpr int StockIconInformation = 32516;

using TMessagePresenter = std::function<void(const QString& message, int iconId)>;

// Start-up shows its boxes before any window exists; its tests capture them instead. While a
// presenter is set, every message box hands it the message and the icon id and shows nothing.
// An empty function restores the real box.
void SetMessagePresenter(TMessagePresenter presenter);
// The presenter that SetMessagePresenter set; empty when none is.
const TMessagePresenter& MessagePresenter();

// The box that shows a message with its icon; the forms layer installs it.
void SetMessageBox(TMessagePresenter box);

// Shows message in an error box: hands it to the presenter when one is set, else to the
// installed box; with neither, the message goes to the log.
void ShowErrorBox(const QString& message);
