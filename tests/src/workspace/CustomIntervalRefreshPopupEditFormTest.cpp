// The custom refresh interval popup: what it sends to the core library and when it closes.
#include "workspace/CustomIntervalRefreshPopupEditForm.h"

#include "engine/LibCC.h"
#include "theme/ThemedControls.h"

#include "support/FacadeContext.h"
#include "support/ScopedEntry.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Replaces the core library's timer call with a recorder and drives the popup through its edit,
// unit box and OK button. RecordTimer stores the arguments in Sent and answers with Accept, so a
// case can choose between acceptance and refusal and then check what was sent, what the event
// reported and whether the popup stayed open.
struct TSent {
  TDeverirHandle Object;
  int32_t Type;
  int64_t Value;
  int32_t Unit;
};
// Empty means the library was not called, which a zeroed record could not tell apart from a call.
std::optional<TSent> Sent;
bool Accept = true;

// A plain function put in a function entry can't capture the fixture, hence the file-level state.
uint8_t RecordTimer(TDeverirHandle, TDeverirHandle, TDeverirHandle object, int32_t type, int64_t value, int32_t unit)
{
  Sent = TSent{object, type, value, unit};
  return Accept;
}

// Seconds are left out, which the second case relies on; Hours stands at index 0.
const QList<TCustomIntervalRefreshPopupEditForm::TUnitItem> Units = {
  {u"Hours"_s, ChartsIntervalRefreshTimeUnitHour},
  {u"Minutes"_s, ChartsIntervalRefreshTimeUnitMinute},
};

class CustomIntervalPopup : public testing::Test {
protected:
  void SetUp() override
  {
    // Both variables outlive a case, so each case starts with no call recorded and acceptance on.
    Sent.reset();
    Accept = true;
  }
  TFacadeContext FContext;
  TScopedEntry<decltype(LibCC::chartsWorkspaceFormUpdateIntervalRefreshTimer)> FEntry{
    LibCC::chartsWorkspaceFormUpdateIntervalRefreshTimer, RecordTimer};
};

TEST_F(CustomIntervalPopup, AnAcceptedIntervalIsReportedAndClosesThePopup)
{
  TCustomIntervalRefreshPopupEditForm popup;
  popup.PrepareShow(5, 9, 10, ChartsIntervalRefreshTimeUnitMinute, Units);
  EXPECT_EQ(popup.seCustomIntervalValue->findChild<QLineEdit*>()->text(), u"10"_s);
  EXPECT_EQ(popup.cbCustomIntervalUnit->currentText(), u"Minutes"_s);
  std::optional<std::pair<int64_t, int>> reported;
  popup.CustomIntervalEditEvent = [&reported](int64_t value, TCMChartsIntervalRefreshTimeUnit unit) {
    reported = std::pair<int64_t, int>(value, unit);
  };
  popup.Popup(QPoint(0, 0));
  popup.seCustomIntervalValue->findChild<QLineEdit*>()->setText(u"25"_s);
  // Index 0 is Hours, so 10 minutes becomes 25 hours in both the call and the event.
  popup.cbCustomIntervalUnit->setCurrentIndex(0);
  popup.btOK->click();
  ASSERT_TRUE(Sent);
  EXPECT_EQ(Sent->Object, 9u);
  EXPECT_EQ(Sent->Type, ChartsIntervalRefreshTypeCustom);
  EXPECT_EQ(Sent->Value, 25);
  EXPECT_EQ(Sent->Unit, ChartsIntervalRefreshTimeUnitHour);
  EXPECT_EQ(reported, (std::pair<int64_t, int>(25, ChartsIntervalRefreshTimeUnitHour)));
  EXPECT_FALSE(popup.isVisible());
}

TEST_F(CustomIntervalPopup, NoNumberAndNoUnitSendThePreviousOnesAndARefusalKeepsThePopupOpen)
{
  TCustomIntervalRefreshPopupEditForm popup;
  popup.PrepareShow(5, 9, 7, ChartsIntervalRefreshTimeUnitSecond, Units);
  EXPECT_EQ(popup.cbCustomIntervalUnit->currentIndex(), -1) << "the unit is not in the list";
  bool reported = false;
  popup.CustomIntervalEditEvent = [&reported](int64_t, TCMChartsIntervalRefreshTimeUnit) { reported = true; };
  popup.Popup(QPoint(0, 0));
  // With the text empty and no unit selected, OK falls back on the 7 and the seconds given to
  // PrepareShow.
  popup.seCustomIntervalValue->findChild<QLineEdit*>()->setText(QString());
  Accept = false;
  popup.btOK->click();
  ASSERT_TRUE(Sent);
  EXPECT_EQ(Sent->Value, 7);
  EXPECT_EQ(Sent->Unit, ChartsIntervalRefreshTimeUnitSecond);
  EXPECT_FALSE(reported);
  EXPECT_TRUE(popup.isVisible());
}

TEST_F(CustomIntervalPopup, WithoutAnEventOKOnlyCloses)
{
  TCustomIntervalRefreshPopupEditForm popup;
  popup.PrepareShow(5, 9, 7, ChartsIntervalRefreshTimeUnitHour, Units);
  popup.Popup(QPoint(0, 0));
  popup.btOK->click();
  // Without an event the library isn't called either, yet the popup still closes.
  EXPECT_FALSE(Sent);
  EXPECT_FALSE(popup.isVisible());
}

} // namespace
