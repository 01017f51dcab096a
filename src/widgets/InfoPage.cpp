/*
 * Stacks a centred text label and a control in one column and shows one in place of the other.
 */
#include "widgets/InfoPage.h"

#include <QLabel>
#include <QVBoxLayout>

TInfoPage::TInfoPage(QWidget* parent, QWidget* control, const QString& caption, bool showTitle, bool showSectionHeader)
    : QWidget(parent), FControl(control), FTextLabel(new QLabel(this)), FCaption(caption), FShowTitle(showTitle),
      FShowSectionHeader(showSectionHeader)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FTextLabel->setTextFormat(Qt::PlainText);
  FTextLabel->setAlignment(Qt::AlignCenter);
  FTextLabel->setWordWrap(true);
  FTextLabel->hide();
  // Label and control have the same stretch, so whichever is visible fills the page.
  layout->addWidget(FTextLabel, 1);
  if (control) {
    control->setParent(this);
    layout->addWidget(control, 1);
  }
}

QString TInfoPage::Text() const { return FTextLabel->text(); }

void TInfoPage::SetText(const QString& text) { FTextLabel->setText(text); }

// A page without a control just shows or hides its text.
void TInfoPage::SetControlVisible(bool visible)
{
  if (FControl)
    FControl->setVisible(visible);
  FTextLabel->setVisible(!visible);
}
