// The code-insight options that the script editor's hover menu opens ("Options..."). The dialog
// belongs to the shell, which the editor cannot include: start-up hands in the presenter; without
// one nothing opens. Main thread only.
#pragma once

#include <functional>

class QWidget;

void SetCodeInsightOptionsPresenter(std::function<void(QWidget* owner)> presenter);
