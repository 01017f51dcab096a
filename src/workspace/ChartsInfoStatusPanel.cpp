/*
 * Builds a one-row strip whose buttons call the event fields that the owner fills in. The
 * constructor leaves the buttons without captions; SetupControls sets them and hides the
 * pending-changes group until UpdatePendingApplyStatus gets a message. The calls that show a
 * filter or sort bar go through ShowToggle, which clicks the button so that its checked state and
 * its event change together.
 */
#include "workspace/ChartsInfoStatusPanel.h"

#include "startup/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

TChartsInfoStatusPanel::TChartsInfoStatusPanel(QWidget* parent) : QWidget(parent)
{
  setObjectName(u"FInfoStatusPanel"_s);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 0, 4, 0);
  layout->setSpacing(4);
  FStatusLabel = new QLabel(this);
  FStatusLabel->setTextFormat(Qt::PlainText);
  FWarningLabel = new QLabel(this);
  FWarningLabel->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  FPendingLabel = new QLabel(this);
  FPendingLabel->setTextFormat(Qt::PlainText);
  // The events are still empty here; only their addresses are passed, so the owner can set them
  // after construction.
  FApplyButton = NewButton(u"FApplyButton"_s, false, &OnApply);
  FDiscardButton = NewButton(u"FDiscardButton"_s, false, &OnDiscard);
  FRefreshPanel = new QWidget(this);
  FRefreshPanel->setObjectName(u"FRefreshPanel"_s);
  auto* refresh = new QHBoxLayout(FRefreshPanel);
  refresh->setContentsMargins(0, 0, 0, 0);
  FRefreshButton = NewButton(u"FRefreshButton"_s, false, &OnRefresh);
  // The button moves into a panel of its own, so hiding that panel hides the button and its place
  // in the row.
  FRefreshButton->setParent(FRefreshPanel);
  refresh->addWidget(FRefreshButton);
  ToggleDataFilterButton = NewButton(u"ToggleDataFilterButton"_s, true, &OnToggleDataFilter);
  ToggleDisplayFilterButton = NewButton(u"ToggleDisplayFilterButton"_s, true, &OnToggleDisplayFilter);
  ToggleSortButton = NewButton(u"ToggleSortButton"_s, true, &OnToggleSort);
  FPresentButton = NewButton(u"FPresentButton"_s, false, &OnPresent);
  FFocusModeButton = NewButton(u"FFocusModeButton"_s, true, &OnFocusMode);
  layout->addWidget(FStatusLabel);
  layout->addWidget(FWarningLabel);
  layout->addStretch(1);
  layout->addWidget(FPendingLabel);
  layout->addWidget(FApplyButton);
  layout->addWidget(FDiscardButton);
  layout->addWidget(ToggleDataFilterButton);
  layout->addWidget(ToggleDisplayFilterButton);
  layout->addWidget(ToggleSortButton);
  layout->addWidget(FRefreshPanel);
  layout->addWidget(FPresentButton);
  layout->addWidget(FFocusModeButton);
}

QToolButton* TChartsInfoStatusPanel::NewButton(const QString& name, bool checkable, TEvent* event)
{
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setCheckable(checkable);
  // The lambda keeps the pointer and reads the event at each click, so a replaced handler takes
  // effect at once and an empty one is skipped. The pointer must therefore refer to a lasting
  // field, not a temporary. A checkable button has already changed its state when the event runs.
  connect(button, &QToolButton::clicked, this, [event] {
    if (*event)
      (*event)();
  });
  return button;
}

void TChartsInfoStatusPanel::SetupControls()
{
  FApplyButton->setText(Translate(u"Apply"_s));
  FDiscardButton->setText(Translate(u"Discard"_s));
  FRefreshButton->setText(Translate(u"Refresh"_s));
  ToggleDataFilterButton->setText(Translate(u"Data Filter"_s));
  ToggleDisplayFilterButton->setText(Translate(u"Display Filter"_s));
  ToggleSortButton->setText(Translate(u"Sort"_s));
  FPresentButton->setText(Translate(u"Present"_s));
  FFocusModeButton->setText(Translate(u"Focus Mode"_s));
  // Starts without a message; calling SetupControls again also clears a message that is showing.
  UpdatePendingApplyStatus(QString(), false, false);
}

void TChartsInfoStatusPanel::ApplyTheme(bool dark)
{
  QPalette palette = this->palette();
  // Only the Window role is replaced, so Base keeps its colour and can be read again when the
  // theme goes back from dark to light.
  palette.setColor(QPalette::Window, dark ? QColor(0x28, 0x28, 0x28) : palette.color(QPalette::Base));
  setPalette(palette);
  setAutoFillBackground(true);
}

void TChartsInfoStatusPanel::ShowStatus(bool show)
{
  FStatusLabel->setVisible(show);
}

void TChartsInfoStatusPanel::ShowWarning(bool show)
{
  FWarningLabel->setVisible(show);
}

void TChartsInfoStatusPanel::SetStatusText(const QString& text)
{
  FStatusLabel->setText(text);
}

void TChartsInfoStatusPanel::UpdatePendingApplyStatus(const QString& message, bool hasToApply, bool hasToDiscard)
{
  FPendingLabel->setText(message);
  // The message alone decides visibility, the flags only enable: a message with true and false
  // shows both buttons, with Discard greyed out.
  FPendingLabel->setVisible(!message.isEmpty());
  FApplyButton->setVisible(!message.isEmpty());
  FDiscardButton->setVisible(!message.isEmpty());
  FApplyButton->setEnabled(hasToApply);
  FDiscardButton->setEnabled(hasToDiscard);
}

void TChartsInfoStatusPanel::UpdateFocusModeButtonState(bool isFocus)
{
  // setChecked does not emit clicked, so showing the state here does not run OnFocusMode.
  FFocusModeButton->setChecked(isFocus);
}

void TChartsInfoStatusPanel::ShowToggle(QToolButton* button, const TEvent& event, bool show)
{
  // click() flips the check mark and runs the event, as a user's click would; when the state
  // already matches, nothing runs.
  if (event && button->isChecked() != show)
    button->click();
}

void TChartsInfoStatusPanel::ShowDataFilter(bool show)
{
  ShowToggle(ToggleDataFilterButton, OnToggleDataFilter, show);
}

void TChartsInfoStatusPanel::ShowDisplayFilter(bool show)
{
  ShowToggle(ToggleDisplayFilterButton, OnToggleDisplayFilter, show);
}

void TChartsInfoStatusPanel::ShowSort(bool show)
{
  ShowToggle(ToggleSortButton, OnToggleSort, show);
}

void TChartsInfoStatusPanel::EnableSort(bool enable)
{
  // A disabled button ignores click(), so ShowSort changes nothing while sorting is disabled.
  ToggleSortButton->setEnabled(enable);
}
