/*
 * Shows the JSON text of one usage session at a time in a read-only field, chosen in a drop-down
 * list. The list entries are added in the order of FHistoryList, so the chosen index is also the
 * index of the session.
 */
#include "shell/UsageDataForm.h"

#include "core/Localization.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TUsageDataForm::TUsageDataForm(const QList<TUsageJson>& sessions, QWidget* owner)
    : TBaseForm(owner), cbUsageSession(new QComboBox), meUsageData(new QPlainTextEdit),
      btClose(new QPushButton(Translate(u"Close"_s))), FHistoryList(sessions)
{
  setObjectName(u"UsageDataForm"_s);
  setWindowTitle(Translate(u"Usage Data"_s));
  resize(GetScaledValue(624), GetScaledValue(441));
  cbUsageSession->setObjectName(u"cbUsageSession"_s);
  meUsageData->setObjectName(u"meUsageData"_s);
  meUsageData->setReadOnly(true);
  btClose->setObjectName(u"btClose"_s);
  for (const TUsageJson& session : FHistoryList)
    cbUsageSession->addItem(session.Name);
  // The widgets were created without a parent; setting these layouts on the form makes it their
  // owner.
  auto* sessionRow = new QHBoxLayout;
  sessionRow->addWidget(new QLabel(Translate(u"Usage Session"_s) + u":"_s));
  sessionRow->addWidget(cbUsageSession, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(sessionRow);
  layout->addWidget(meUsageData, 1);
  layout->addLayout(buttons);
  connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(cbUsageSession, &QComboBox::currentIndexChanged, this, [this] { cbUsageSessionChange(); });
  cbUsageSession->setCurrentIndex(FHistoryList.isEmpty() ? -1 : 0);
  // The first entry became current when it was added, before the signal was connected, so the text
  // has to be filled in by hand.
  cbUsageSessionChange();
  btClose->setFocus();
}

// The session's JSON as the library gave it.
void TUsageDataForm::cbUsageSessionChange()
{
  const int index = cbUsageSession->currentIndex();
  // With no session the index is -1 and the field is emptied.
  meUsageData->setPlainText(index >= 0 && index < FHistoryList.size() ? FHistoryList[index].Json : QString());
}

void ShowUsageDataForm(QWidget* owner)
{
  TUsageDataForm form(LoadUsageSessions(), owner);
  form.exec();
}
