// The feature-tour hooks of the base form: when a tour is made, replaced or dropped, how it
// pops up, and how Enter, Escape and the arrow keys typed in the form move through its cards
// while it shows. A recording tour stands in for the shell's.
#include "forms/BaseForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Replaces the shared table of feature-tour services with lambdas that log their calls, then
// checks which calls the form's hooks make and in what order. The lambdas and the recording tour
// both write to this one list, so tests clear it before each step whose calls they compare. The
// fixture's two flags decide whether cards exist and whether the tour counts as finished. Because
// the table outlives a test, the fixture saves it first and puts it back at the end.
QStringList HookCalls;

// Has two bases because the form holds its tour as a TBaseForm pointer, while the popup and card
// calls belong to the separate TFeatureTourPopup interface.
class TRecordingTour : public TBaseForm, public TFeatureTourPopup {
public:
  explicit TRecordingTour(QWidget* parent, TFeatureTourType type) : TBaseForm(parent), FType(type)
  {
    setWindowFlags(Qt::Tool);
  }
  TFeatureTourType TourType() const override { return FType; }
  void Popup() override
  {
    HookCalls << u"popup"_s;
    // Really shows the window, since replaying the popup and handling keys both depend on the tour
    // being visible. The delayed variant just logs.
    show();
  }
  void PopupWithDelay(int milliseconds) override { HookCalls << u"popup after %1"_s.arg(milliseconds); }
  void GoNextCard(bool canFinish) override { HookCalls << (canFinish ? u"next, may finish"_s : u"next"_s); }
  void GoPreviousCard() override { HookCalls << u"previous"_s; }

private:
  TFeatureTourType FType;
};

class TTouredForm : public TBaseForm {
public:
  TTouredForm() { Edit = new QLineEdit(this); }
  TFeatureTourType Type = 3;
  TFeatureTourType GetFeatureTourType() override { return Type; }
  QLineEdit* Edit;
};

class FeatureTourHooksTest : public testing::Test {
protected:
  void SetUp() override
  {
    HookCalls.clear();
    TFeatureTourServices& services = FeatureTourServices();
    // Copied before any entry is replaced. The lambdas below capture this fixture, so leaving them
    // in the table after the test would leave calls into a destroyed object.
    FSaved = services;
    services.HasVisibleFeatureCard = [this](TFeatureTourType) { return FHasCards; };
    services.AlreadyFinish = [this](TFeatureTourType) { return FFinished; };
    services.CreateFeatureTour = [](TBaseForm*, QWidget* parent, TFeatureTourType type) -> TBaseForm* {
      HookCalls << u"create %1"_s.arg(type);
      // The tour becomes a child of the given parent, which destroys it if nothing else has done
      // so earlier.
      return new TRecordingTour(parent, type);
    };
    services.UpdateFeatureTourAICards = [](TBaseForm*) { HookCalls << u"AI cards"_s; };
  }
  void TearDown() override { FeatureTourServices() = FSaved; }
  static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  TFeatureTourServices FSaved;
  bool FHasCards = true;
  bool FFinished = false;
};

TEST_F(FeatureTourHooksTest, ATourIsMadeOncePerTypeAndDroppedWhenFinishedOrWithoutCards)
{
  TTouredForm form;
  form.ShowFeatureTour(false, false);
  QPointer<TBaseForm> tour = form.FeatureTour();
  ASSERT_NE(tour, nullptr);
  EXPECT_EQ(HookCalls, (QStringList{u"create 3"_s, u"AI cards"_s}));
  form.ShowFeatureTour(false, false);
  EXPECT_EQ(form.FeatureTour(), tour.data()) << "the same type keeps its tour";

  form.Type = 4;
  form.ShowFeatureTour(false, false);
  // Checked without a flush, so replacing a tour has to destroy the old one at once. Closing it,
  // or handing in another, is checked after a flush.
  EXPECT_TRUE(tour.isNull()) << "a tour of another type is replaced";
  ASSERT_NE(form.FeatureTour(), nullptr);
  // A cast across to the second base, which works because the object behind the pointer is a
  // TRecordingTour.
  EXPECT_EQ(dynamic_cast<TFeatureTourPopup*>(form.FeatureTour())->TourType(), 4);

  FFinished = true;
  // With the first argument true the finished flag is not consulted; the same call with false then
  // drops the tour.
  form.ShowFeatureTour(true, false);
  EXPECT_NE(form.FeatureTour(), nullptr) << "skipping the finished check keeps it";
  form.ShowFeatureTour(false, false);
  EXPECT_EQ(form.FeatureTour(), nullptr) << "a finished tour is dropped";

  FFinished = false;
  FHasCards = false;
  HookCalls.clear();
  form.ShowFeatureTour(false, false);
  EXPECT_EQ(form.FeatureTour(), nullptr);
  // The conditions are swapped: cards exist again but the type is unknown. The empty list at the
  // end covers both calls, so neither may even try to create a tour.
  form.Type = FeatureTourTypeUnknown;
  FHasCards = true;
  form.ShowFeatureTour(false, false);
  EXPECT_EQ(form.FeatureTour(), nullptr);
  EXPECT_TRUE(HookCalls.isEmpty());
}

TEST_F(FeatureTourHooksTest, TheTourPopsUpAtOnceOrAfterASecondAndClosingFreesIt)
{
  TTouredForm form;
  form.PopupFeatureTour(false);
  EXPECT_TRUE(HookCalls.isEmpty()) << "no tour, no popup";
  // Null asks the form to make its own tour, so creation and the AI card update are logged ahead
  // of the popup.
  form.ShowHelpFeatureTour(nullptr);
  EXPECT_EQ(HookCalls, (QStringList{u"create 3"_s, u"AI cards"_s, u"popup"_s}));
  HookCalls.clear();
  form.PopupFeatureTour(true);
  // Works here because the earlier popup really showed the tour. After HideFeatureTour the same
  // call logs nothing, though the tour still exists.
  form.RepopupFeatureTour();
  EXPECT_EQ(HookCalls, (QStringList{u"popup after 1000"_s, u"popup"_s}));

  form.HideFeatureTour();
  HookCalls.clear();
  form.RepopupFeatureTour();
  EXPECT_TRUE(HookCalls.isEmpty()) << "only a visible tour pops up again";

  // A tour handed in replaces the current one.
  QPointer<TBaseForm> first = form.FeatureTour();
  auto* given = new TRecordingTour(&form, 9);
  form.ShowHelpFeatureTour(given);
  Flush();
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(form.FeatureTour(), given);

  form.CloseFeatureTour();
  Flush();
  EXPECT_EQ(form.FeatureTour(), nullptr);
}

TEST_F(FeatureTourHooksTest, KeysTypedInTheFormMoveThroughTheVisibleTourUnlessAModifierIsHeld)
{
  TTouredForm form;
  form.show();
  form.ShowHelpFeatureTour(nullptr);
  HookCalls.clear();
  struct TCase {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    // Empty means the key must not reach the tour at all.
    QString Call;
  };
  for (const TCase& c :
       {TCase{Qt::Key_Return, Qt::NoModifier, u"next, may finish"_s},
        TCase{Qt::Key_Escape, Qt::NoModifier, u"next, may finish"_s}, TCase{Qt::Key_Right, Qt::NoModifier, u"next"_s},
        TCase{Qt::Key_Left, Qt::NoModifier, u"previous"_s}, TCase{Qt::Key_Right, Qt::ControlModifier, QString()},
        TCase{Qt::Key_A, Qt::NoModifier, QString()}}) {
    HookCalls.clear();
    QKeyEvent key(QEvent::KeyPress, c.Key, c.Modifiers);
    // Sent to the edit and not to the form, so the form has to catch keys typed in its child
    // controls.
    QApplication::sendEvent(form.Edit, &key);
    EXPECT_EQ(HookCalls, c.Call.isEmpty() ? QStringList() : QStringList{c.Call}) << c.Key;
  }
  form.HideFeatureTour();
  HookCalls.clear();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(form.Edit, &enter);
  EXPECT_TRUE(HookCalls.isEmpty()) << "a hidden tour takes no keys";
}

} // namespace
