/*
 * Lets the user type a refresh interval and passes it to the core library's timer. PrepareShow
 * must run before the pop-up is used: it stores the two handles and the starting value and unit,
 * which btOKClick later sends or falls back on. The button and both Enter keys lead to btOKClick,
 * which closes the pop-up on acceptance or when no edit event is set.
 */
#include "workspace/ChartsDashboardIntervalPopup.h"

#include "engine/CCDeverir.h"
#include "startup/Localization.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TCustomIntervalRefreshPopupEditForm::TCustomIntervalRefreshPopupEditForm(QWidget* owner)
  : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint)
{
  setObjectName(u"CustomIntervalRefreshPopupEditForm"_s);
  // Closing also deletes the pop-up, so each use needs a new object and a caller must not keep the
  // pointer after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 8);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  seCustomIntervalValue = new QLineEdit(this);
  seCustomIntervalValue->setFixedWidth(80);
  cbCustomIntervalUnit = new QComboBox(this);
  cbCustomIntervalUnit->setFixedWidth(100);
  row->addWidget(seCustomIntervalValue);
  row->addWidget(cbCustomIntervalUnit);
  layout->addLayout(row);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  btOK = new QPushButton(Translate(u"OK"_s), this);
  btOK->setDefault(true);
  connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
  bottom->addWidget(btOK);
  layout->addLayout(bottom);
}

TCustomIntervalUnitList TCustomIntervalRefreshPopupEditForm::DefaultUnitList()
{
  return {{Translate(u"Hours"_s), ChartsIntervalRefreshTimeUnitHour},
          {Translate(u"Minutes"_s), ChartsIntervalRefreshTimeUnitMinute},
          {Translate(u"Seconds"_s), ChartsIntervalRefreshTimeUnitSecond}};
}

void TCustomIntervalRefreshPopupEditForm::PrepareShow(TDeverirHandle WorkspaceDesignFormHandle,
                                                      TDeverirHandle ChartsObjectHandle, int64_t CustomIntervalValue,
                                                      TCMChartsIntervalRefreshTimeUnit CustomIntervalUnitType,
                                                      const TCustomIntervalUnitList& CustomIntervalUnitList)
{
  FWorkspaceDesignFormHandle = WorkspaceDesignFormHandle;
  FChartsObjectHandle = ChartsObjectHandle;
  FCustomIntervalValue = CustomIntervalValue;
  FCustomIntervalUnitType = CustomIntervalUnitType;
  seCustomIntervalValue->setText(QString::number(CustomIntervalValue));
  cbCustomIntervalUnit->clear();
  for (const auto& [caption, unit] : CustomIntervalUnitList)
    cbCustomIntervalUnit->addItem(caption, int(unit));
  // findData gives -1 for a unit missing from the list, which leaves the box without a selection;
  // btOKClick then sends FCustomIntervalUnitType.
  cbCustomIntervalUnit->setCurrentIndex(cbCustomIntervalUnit->findData(int(CustomIntervalUnitType)));
  adjustSize();
}

void TCustomIntervalRefreshPopupEditForm::btOKClick()
{
  // With nobody to receive the result, the timer is left alone and OK only closes.
  if (!CustomIntervalEditEvent) {
    close();
    return;
  }
  // Letters in the value box send the previous value.
  bool ok = false;
  // Blanks around the number are dropped, so " 15 " gives 15. Empty text, "1.5" or a number too
  // large for 64 bits fails to parse and sends the value from PrepareShow. No range is checked
  // here: 0 or -5 goes to the core library as typed.
  const int64_t typed = seCustomIntervalValue->text().trimmed().toLongLong(&ok);
  const int64_t value = ok ? typed : FCustomIntervalValue;
  const TCMChartsIntervalRefreshTimeUnit unit =
    cbCustomIntervalUnit->currentIndex() >= 0
      ? TCMChartsIntervalRefreshTimeUnit(cbCustomIntervalUnit->currentData().toInt())
      : FCustomIntervalUnitType;
  if (CCDeverir->chartsWorkspaceFormUpdateIntervalRefreshTimer(FWorkspaceDesignFormHandle, FChartsObjectHandle,
                                                               ChartsIntervalRefreshTypeCustom, value, unit)) {
    CustomIntervalEditEvent(value, unit);
    close();
    return;
  }
  seCustomIntervalValue->selectAll();
  seCustomIntervalValue->setFocus();
}

void TCustomIntervalRefreshPopupEditForm::keyPressEvent(QKeyEvent* event)
{
  // A default button answers Enter only inside a QDialog, so this QFrame turns both keys into OK
  // itself.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    btOKClick();
    return;
  }
  QFrame::keyPressEvent(event);
}
