/*
 * Lets the user type a number and pick a unit, and hands both to the core library when OK or Enter
 * is pressed. PrepareShow has to run before Popup, because it stores the handles and the fallback
 * value and unit that btOKClick reads. CustomIntervalEditEvent is called only after the core
 * library has accepted the interval. The controls are placed by hand in UpdateLayout, scaled to
 * the screen's logical DPI.
 */
#include "workspace/CustomIntervalRefreshPopupEditForm.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

TCustomIntervalRefreshPopupEditForm::TCustomIntervalRefreshPopupEditForm(QWidget* owner) : QFrame(owner, Qt::Popup)
{
  setFrameShape(QFrame::StyledPanel);
  seCustomIntervalValue = new TSpinEdit(this);
  seCustomIntervalValue->setObjectName(u"seCustomIntervalValue"_s);
  seCustomIntervalValue->setRange(0, std::numeric_limits<int>::max());
  cbCustomIntervalUnit = new TComboBox(this);
  cbCustomIntervalUnit->setObjectName(u"cbCustomIntervalUnit"_s);
  cbCustomIntervalUnit->setEditable(false);
  PanelBottom = NewNamedPanel(this, u"PanelBottom"_s);
  btOK = new TButton(Translate(u"OK"_s), PanelBottom);
  btOK->setObjectName(u"btOK"_s);
  btOK->setDefault(true);
  auto* bottom = new QHBoxLayout(PanelBottom);
  bottom->addStretch(1);
  bottom->addWidget(btOK);
  connect(btOK, &QPushButton::clicked, this, &TCustomIntervalRefreshPopupEditForm::btOKClick);
  UpdateLayout();
}

void TCustomIntervalRefreshPopupEditForm::UpdateLayout()
{
  // Sizes are given for 96 DPI; at 120 DPI a margin of 16 becomes 20 and a height of 21 becomes 26
  // (26.25 rounded).
  const auto scale = [this](int value) { return int(std::lround(value * logicalDpiX() / 96.0)); };
  seCustomIntervalValue->setGeometry(scale(16), scale(16), scale(80), scale(21));
  // QRect's right() and bottom() name the last pixel inside, hence the + 1. At 96 DPI the number
  // box ends at 96, the unit list spans 104 to 204, and the popup measures 220 by 94.
  cbCustomIntervalUnit->setGeometry(seCustomIntervalValue->geometry().right() + 1 + scale(8), scale(16), scale(100),
                                    scale(21));
  const int clientWidth = cbCustomIntervalUnit->geometry().right() + 1 + scale(16);
  const int bottomHeight = scale(41);
  const int clientHeight = seCustomIntervalValue->geometry().bottom() + 1 + scale(16) + bottomHeight;
  PanelBottom->setGeometry(0, clientHeight - bottomHeight, clientWidth, bottomHeight);
  setMinimumSize(clientWidth, clientHeight);
  resize(clientWidth, clientHeight);
}

void TCustomIntervalRefreshPopupEditForm::PrepareShow(TDeverirHandle workspaceDesignFormHandle,
                                                      TDeverirHandle chartsObjectHandle, int64_t value,
                                                      TCMChartsIntervalRefreshTimeUnit unit,
                                                      const QList<TUnitItem>& units)
{
  FWorkspaceDesignFormHandle = workspaceDesignFormHandle;
  FChartsObjectHandle = chartsObjectHandle;
  FCustomIntervalValue = value;
  FCustomIntervalUnitType = unit;
  // Written as text rather than through the spin box's int range, since the value has 64 bits;
  // btOKClick reads the same line edit back.
  seCustomIntervalValue->findChild<QLineEdit*>()->setText(QString::number(value));
  cbCustomIntervalUnit->clear();
  // If the unit is not listed, -1 leaves the box without a selection, and btOKClick then falls
  // back to the stored unit. Of duplicates the first is selected.
  int selected = -1;
  for (const TUnitItem& item : units) {
    if (selected == -1 && item.second == unit)
      selected = cbCustomIntervalUnit->count();
    cbCustomIntervalUnit->addItem(item.first, int(item.second));
  }
  cbCustomIntervalUnit->setCurrentIndex(selected);
  // Laid out again for each showing, as the logical DPI may differ from the one at construction.
  UpdateLayout();
}

void TCustomIntervalRefreshPopupEditForm::Popup(QPoint globalTopLeft)
{
  move(globalTopLeft);
  show();
  seCustomIntervalValue->setFocus();
}

void TCustomIntervalRefreshPopupEditForm::btOKClick()
{
  // With no handler set, OK just closes the popup and the core library is not asked.
  if (!CustomIntervalEditEvent) {
    close();
    return;
  }
  // A text that is no number keeps the previous value; no unit chosen keeps the previous unit.
  bool isNumber = false;
  // isNumber is also false for an empty text and for a number too large for 64 bits.
  const qlonglong typed = seCustomIntervalValue->findChild<QLineEdit*>()->text().trimmed().toLongLong(&isNumber);
  const int64_t value = isNumber ? typed : FCustomIntervalValue;
  const TCMChartsIntervalRefreshTimeUnit unit =
    cbCustomIntervalUnit->currentIndex() >= 0
      ? TCMChartsIntervalRefreshTimeUnit(cbCustomIntervalUnit->currentData().toInt())
      : FCustomIntervalUnitType;
  // The call runs directly on the main thread because its result decides whether the popup closes.
  if (CCDeverir->chartsWorkspaceFormUpdateIntervalRefreshTimer(FWorkspaceDesignFormHandle, FChartsObjectHandle,
                                                               ChartsIntervalRefreshTypeCustom, value, unit)) {
    CustomIntervalEditEvent(value, unit);
    close();
    return;
  }
  // After a refusal the whole entry is selected, so typing replaces it at once.
  if (seCustomIntervalValue->isEnabled()) {
    seCustomIntervalValue->selectAll();
    seCustomIntervalValue->setFocus();
  }
}

void TCustomIntervalRefreshPopupEditForm::keyPressEvent(QKeyEvent* event)
{
  // Key_Return is the main key and Key_Enter the one on the keypad. Other keys go to the base
  // class, where Escape closes a popup.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    btOKClick();
    return;
  }
  QFrame::keyPressEvent(event);
}
