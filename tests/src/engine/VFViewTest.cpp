// The diagram view: events cross to the view library as records, the library's messages repaint
// the view and answer its questions, deferred handlers run later on the main thread and never
// for a view that is gone, and with the real library a chart is drawn, hovered, right-clicked
// and zoomed.
#include "VFLibraryFixture.h"

#include "scene/EngineChartScene.h"
#include "scene/EngineDiagramPainter.h"
#include "scene/EngineDiagrams.h"
#include "engine/VFContext.h"
#include "engine/VFView.h"
#include "support/ModalDialogs.h"
#include "support/QtPrinters.h"
#include "support/ScopedEntry.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTest>
#include <QWheelEvent>

#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What the stubbed message entry received, and what it answers.
struct TMessageRecorder {
  // Records are kept as copies, since the library call hands over just the address of an event. A
  // painter pointer in a copy may be compared with null but must not be used after the paint has
  // ended.
  static inline std::vector<TVFEvent> Records;
  static inline std::vector<uint64_t> Windows;
  static inline int32_t Answer = 1;

  // Has the signature of the library's message entry. The address of the event record travels in
  // wParam, and the record repeats the message number as its kind, so the two must agree.
  static int32_t HandleMessage(TDeverirHandle, uint64_t window, int32_t message, uint64_t wParam, int64_t)
  {
    const auto* record = reinterpret_cast<const TVFEvent*>(wParam);
    EXPECT_EQ(record->kind, message);
    Records.push_back(*record);
    Windows.push_back(window);
    return Answer;
  }

  // Counts by kind, so that a test can ignore other events that the window system sends in
  // between.
  static int Count(int32_t kind)
  {
    return static_cast<int>(
      std::count_if(Records.begin(), Records.end(), [kind](const TVFEvent& r) { return r.kind == kind; }));
  }
};

class VFViewTest : public TVFLibraryFixture {
protected:
  // The recorder is static and outlives a single test, so what an earlier test left in it is
  // removed here.
  void SetUp() override
  {
    TVFLibraryFixture::SetUp();
    TMessageRecorder::Records.clear();
    TMessageRecorder::Windows.clear();
    TMessageRecorder::Answer = 1;
  }

  // The library's handling replaced by the recorder while the object lives.
  std::unique_ptr<TScopedEntry<decltype(LibVF::vf_controlHandleMessage)>> RecordMessages()
  {
    // The caller must keep the returned object in a variable: once it is destroyed, messages go to
    // the real library again.
    return std::make_unique<TScopedEntry<decltype(LibVF::vf_controlHandleMessage)>>(LibVF::vf_controlHandleMessage,
                                                                                    TMessageRecorder::HandleMessage);
  }
};

// The fields of a record that an event fills.
struct TRecordFields {
  // Fields start at zero, so a case names just what its event fills, and the comparison also
  // demands that the others stayed zero.
  int32_t Kind = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Button = 0;
  int32_t Buttons = 0;
  int32_t Modifiers = 0;
  int32_t Key = 0;
  std::string Text{};
  int32_t WheelDelta = 0;
  int32_t Width = 0;
  int32_t Height = 0;

  // The defaulted comparison covers the declared fields, so a field added later takes part without
  // a change here.
  bool operator==(const TRecordFields&) const = default;

  static TRecordFields Of(const TVFEvent& r)
  {
    // The values are matched by position and must follow the order in which the fields are
    // declared; most are int32_t, so two swapped ones would still compile.
    return {r.kind, r.x, r.y, r.button, r.buttons, r.modifiers, r.key, r.text, r.wheelDelta, r.width, r.height};
  }
};

// googletest finds this function through the argument's namespace and uses it to show both records
// in readable form when a comparison fails.
void PrintTo(const TRecordFields& f, std::ostream* out)
{
  *out << "{kind " << f.Kind << ", at " << f.X << ',' << f.Y << ", button " << f.Button << ", buttons " << f.Buttons
       << ", modifiers " << f.Modifiers << ", key " << f.Key << ", text \"" << f.Text << "\", wheel " << f.WheelDelta
       << ", size " << f.Width << 'x' << f.Height << '}';
}

struct TEventCase {
  const char* Name;
  // A factory instead of an event, because a QEvent cannot be copied freely and the table is
  // shared; a fresh event is made for each delivery.
  std::function<std::unique_ptr<QEvent>()> Make;
  TRecordFields Expected;
};

std::unique_ptr<QEvent> Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                              Qt::KeyboardModifiers modifiers)
{
  // Local and global position are the same point, which is enough for events that are sent
  // straight to the viewport.
  return std::make_unique<QMouseEvent>(type, QPointF(at), QPointF(at), button, buttons, modifiers);
}

const std::vector<TEventCase>& EventCases()
{
  // The table is built on the first call and then lives until the program ends, so the returned
  // reference stays valid.
  static const std::vector<TEventCase> cases = {
    {"right press with Shift",
     [] {
       return Mouse(QEvent::MouseButtonPress, {12, 34}, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
     },
     {.Kind = vfEventMousePress,
      .X = 12,
      .Y = 34,
      .Button = vfButtonRight,
      .Buttons = vfButtonRight,
      .Modifiers = vfModifierShift}},
    {"left release",
     [] {
       // On release Qt names the released button in button, while buttons holds those still down,
       // so the expected Buttons stays 0.
       return Mouse(QEvent::MouseButtonRelease, {5, 6}, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
     },
     {.Kind = vfEventMouseRelease, .X = 5, .Y = 6, .Button = vfButtonLeft}},
    {"middle double click with Ctrl",
     [] {
       return Mouse(QEvent::MouseButtonDblClick, {7, 8}, Qt::MiddleButton, Qt::MiddleButton, Qt::ControlModifier);
     },
     {.Kind = vfEventMouseDoubleClick,
      .X = 7,
      .Y = 8,
      .Button = vfButtonMiddle,
      .Buttons = vfButtonMiddle,
      .Modifiers = vfModifierCtrl}},
    {"move with the left button held",
     [] {
       // A move has no button of its own; the held one appears in buttons, so the expected Button
       // stays 0.
       return Mouse(QEvent::MouseMove, {40, 2}, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
     },
     {.Kind = vfEventMouseMove, .X = 40, .Y = 2, .Buttons = vfButtonLeft}},
    {"wheel away with Ctrl",
     [] {
       // Qt counts the wheel angle in eighths of a degree, so 120 is one notch of 15 degrees on a
       // common mouse.
       return std::make_unique<QWheelEvent>(QPointF(9, 10), QPointF(9, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                                            Qt::ControlModifier, Qt::NoScrollPhase, false);
     },
     {.Kind = vfEventWheel, .X = 9, .Y = 10, .Modifiers = vfModifierCtrl, .WheelDelta = 120}},
    {"key press with a text beyond ASCII and Alt",
     [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Eacute, Qt::AltModifier, u"é"_s); },
     {.Kind = vfEventKeyPress, .Modifiers = vfModifierAlt, .Key = Qt::Key_Eacute, .Text = "é"}},
    {"key release",
     [] { return std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_s); },
     {.Kind = vfEventKeyRelease, .Key = Qt::Key_A, .Text = "a"}},
    {"resize",
     [] { return std::make_unique<QResizeEvent>(QSize(200, 100), QSize(10, 10)); },
     {.Kind = vfEventResize, .Width = 200, .Height = 100}},
    {"leave", [] { return std::make_unique<QEvent>(QEvent::Leave); }, {.Kind = vfEventLeave}},
  };
  return cases;
}

TEST_F(VFViewTest, EachEventCrossesAsOneRecordWithTheViewsToken)
{
  TVFView view(nullptr, nullptr);
  // Without this the mouse presses in the table could move the focus, which is not what this test
  // is about.
  view.SetAllowFocus(false);
  const auto recording = RecordMessages();
  for (const TEventCase& c : EventCases()) {
    TMessageRecorder::Records.clear();
    TMessageRecorder::Windows.clear();
    const auto event = c.Make();
    // The view takes the keys (it has the focus); its viewport the mouse, its size and leaving.
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    // sendEvent returns after the event was handled, so the record can be checked at once without
    // running an event loop.
    QCoreApplication::sendEvent(key ? static_cast<QWidget*>(&view) : view.viewport(), event.get());
    ASSERT_EQ(TMessageRecorder::Records.size(), 1u) << c.Name;
    EXPECT_EQ(TRecordFields::Of(TMessageRecorder::Records.front()), c.Expected) << c.Name;
    EXPECT_EQ(TMessageRecorder::Windows.front(), view.WindowToken()) << c.Name;
  }
}

TEST_F(VFViewTest, AKeyTextLongerThanTheRecordIsCutOnACharacterBoundary)
{
  TVFView view(nullptr, nullptr);
  const auto recording = RecordMessages();
  // Each é takes two bytes in UTF-8, so the text has 40 bytes and the 15 characters that remain
  // have 30. A cut inside the next pair would leave a lone lead byte, which fromUtf8 would turn
  // into a replacement character, and the comparison would fail.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(20, u'é'));
  QCoreApplication::sendEvent(&view, &key);
  ASSERT_EQ(TMessageRecorder::Records.size(), 1u);
  EXPECT_EQ(QString::fromUtf8(TMessageRecorder::Records.front().text), QString(15, u'é'));
}

TEST_F(VFViewTest, AClickFocusesTheViewOnlyWhenAllowedAndReachesTheLibraryEitherWay)
{
  QWidget parent;
  // The line edit is there to hold the focus, so that a click on the view has something to take it
  // from.
  auto* other = new QLineEdit(&parent);
  auto* view = new TVFView(&parent, nullptr);
  view->setGeometry(0, 30, 100, 50);
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
  const auto recording = RecordMessages();
  for (const bool allow : {false, true}) {
    // The focus goes back to the line edit in each pass, so a view that has it afterwards got it
    // from the click.
    other->setFocus();
    view->SetAllowFocus(allow);
    TMessageRecorder::Records.clear();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(view->hasFocus(), allow);
    EXPECT_EQ(TMessageRecorder::Count(vfEventMousePress), 1);
  }
}

TEST_F(VFViewTest, TheRepaintAndDirtyRectangleMessagesRepaintTheView)
{
  QWidget parent;
  parent.resize(200, 150);
  auto* view = new TVFView(&parent, nullptr);
  view->setGeometry(0, 0, 200, 150);
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  const auto recording = RecordMessages();
  view->HandleCallback(vfMessageNotifyRepaint, 0, 0);
  // The repaint is not done inside the callback but comes with the event loop, so the test waits
  // up to five seconds for a paint record.
  ASSERT_TRUE(QTest::qWaitFor([] { return TMessageRecorder::Count(vfEventPaint) > 0; }, 5000));
  // This reference points into the vector and is valid until the records are cleared below, so its
  // checks must stay above that step.
  const TVFEvent& whole = TMessageRecorder::Records.back();
  EXPECT_EQ(QRect(whole.left, whole.top, whole.width, whole.height), view->rect());
  EXPECT_NE(whole.painter, nullptr);

  TMessageRecorder::Records.clear();
  TVFControlRect dirty;
  dirty.origin.x = 20;
  dirty.origin.y = 30;
  dirty.size.width = 10;
  dirty.size.height = 5;
  view->HandleCallback(vfMessageNotifyDirtyRect, reinterpret_cast<uint64_t>(&dirty), 0);
  ASSERT_TRUE(QTest::qWaitFor([] { return TMessageRecorder::Count(vfEventPaint) > 0; }, 5000));
  const TVFEvent& part = TMessageRecorder::Records.back();
  // Qt may join the rectangle with other areas that are due, so the painted part has to contain it
  // and need not equal it.
  EXPECT_TRUE(QRect(part.left, part.top, part.width, part.height).contains(QRect(20, 30, 10, 5)));
}

TEST_F(VFViewTest, SizeAndWindowAnswersNeedAParent)
{
  TVFView alone(nullptr, nullptr);
  alone.resize(80, 60);
  TVFControlSize size;
  // The sizes start at 5 so that the expected 0 shows an answer was written. Without a parent the
  // size request answers 0 by 0, while the window request leaves its slot alone, so 77 remains.
  size.width = 5;
  size.height = 5;
  uint64_t window = 77;
  alone.HandleCallback(vfMessageGetControlSize, reinterpret_cast<uint64_t>(&size), 0);
  alone.HandleCallback(vfMessageGetWin32Handle, reinterpret_cast<uint64_t>(&window), 0);
  EXPECT_EQ(size.width, 0);
  EXPECT_EQ(size.height, 0);
  EXPECT_EQ(window, 77u);

  QWidget parent;
  auto* view = new TVFView(&parent, nullptr);
  view->setGeometry(0, 0, 80, 60);
  for (const int32_t message : {vfMessageGetControlSize, vfMessageGetDisplaySize}) {
    view->HandleCallback(message, reinterpret_cast<uint64_t>(&size), 0);
    EXPECT_EQ(size.width, 80);
    EXPECT_EQ(size.height, 60);
  }
  view->HandleCallback(vfMessageGetWin32Handle, reinterpret_cast<uint64_t>(&window), 0);
  EXPECT_EQ(window, view->WindowToken());
  EXPECT_NE(window, 0u);
}

TEST_F(VFViewTest, TheViewFillsItsParentsClientArea)
{
  QWidget parent;
  parent.setContentsMargins(3, 4, 5, 6);
  parent.resize(300, 200);
  auto* view = new TVFView(&parent, nullptr);
  // The view takes this geometry in its constructor, before any resize event has been delivered.
  EXPECT_EQ(view->geometry(), parent.contentsRect());
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  // The parent must be visible here, because Qt holds back the resize event of a hidden widget
  // until it is shown. The margins 3, 4, 5 and 6 leave 420 - 3 - 5 = 412 by 260 - 4 - 6 = 250.
  parent.resize(420, 260);
  EXPECT_EQ(view->geometry(), QRect(3, 4, 412, 250));
}

TEST_F(VFViewTest, CursorKindsMapToQtCursorsAndOthersToTheFormsMapping)
{
  TVFView view(nullptr, nullptr);
  struct TCursorCase {
    int32_t Kind;
    bool Mapped;
    Qt::CursorShape Expected;
  };
  // The handler answers with the size-all cursor for whatever it is asked. The first four kinds
  // must therefore be settled without it, kind 42 must go through it, and without a handler 42
  // falls back to the arrow.
  const TCursorCase cases[] = {
    {vfCursorDefault, true, Qt::ArrowCursor},
    {vfCursorText, true, Qt::IBeamCursor},
    {vfCursorCross, true, Qt::CrossCursor},
    {vfCursorHand, true, Qt::PointingHandCursor},
    {42, true, Qt::SizeAllCursor},
    {42, false, Qt::ArrowCursor},
  };
  for (const TCursorCase& c : cases) {
    view.OnVFCursorToCursor =
      c.Mapped ? TVFControl::TVFCursorToCursor([](int32_t) { return QCursor(Qt::SizeAllCursor); }) : nullptr;
    // The cursor kind is passed as a plain number in the last argument, unlike the messages that
    // pass an address in the one before.
    view.HandleCallback(vfMessageNotifyCursorChanged, 0, c.Kind);
    EXPECT_EQ(view.cursor().shape(), c.Expected) << "kind " << c.Kind;
  }
}

TEST_F(VFViewTest, TheKeyMaskIsAnsweredOnlyIntoASlot)
{
  TVFView view(nullptr, nullptr);
  // Starts with the low 16 bits set, so that bit 0 reads as 0 only if the view has really written
  // its answer.
  uint32_t mask = 0xFFFF;
  view.HandleCallback(vfMessageGetKeyMask, reinterpret_cast<uint64_t>(&mask), 0);
  EXPECT_EQ(mask & 1u, 0u) << "bit 0 is never set";
  EXPECT_EQ(mask, VFKeyMask());
  // A zero address means there is no slot. The check is that the call returns without trying to
  // write through it.
  view.HandleCallback(vfMessageGetKeyMask, 0, 0);
}

// The right-click and input handlers: never inside the library's call, later on the main
// thread, and never for a view destroyed in between.
TEST_F(VFViewTest, DeferredHandlersRunLaterAndNeverForADestroyedView)
{
  for (const bool destroyed : {false, true}) {
    auto view = std::make_unique<TVFView>(nullptr, nullptr);
    // The counter is shared with the handlers and so outlives the view, which lets the test read
    // it after the view was destroyed.
    auto calls = std::make_shared<int>(0);
    view->OnRightClickMenu = [calls](TVFControl*, const TVFDiagramRightClickParam&) { ++*calls; };
    view->OnInputValue = [calls](const QString&, const QString&, const QStringList&, const QStringList&, int32_t) {
      ++*calls;
      // An empty optional means there is no input to send back, so this test needs no stub for the
      // library's receiving entries.
      return std::optional<QStringList>();
    };
    TVFDiagramRightClickParam param{};
    TVFInputRequest request{};
    request.count = 1;
    view->HandleCallback(vfMessageNotifyRightClickMenu, reinterpret_cast<uint64_t>(&param), 0);
    view->HandleCallback(vfMessageNotifyInput, reinterpret_cast<uint64_t>(&request), 0);
    EXPECT_EQ(*calls, 0) << "nothing runs inside the library's call";
    if (destroyed)
      view.reset();
    // Runs the queued calls right here instead of waiting for an event loop. With the view alive
    // both handlers count, which gives 2; with the view destroyed the count must stay 0.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(*calls, destroyed ? 0 : 2);
  }
}

// The view library may report from a worker thread (a workspace freed there repaints the views
// of its diagrams): the view changes later on the main thread, never on the worker, and not at
// all once it is destroyed.
TEST_F(VFViewTest, NotificationsFromAWorkerChangeTheViewOnlyOnTheMainThread)
{
  for (const bool destroyed : {false, true}) {
    auto view = std::make_unique<TVFView>(nullptr, nullptr);
    // The library holds the control as the user of its callback.
    TVFControl* user = view.get();
    // The pointer has to be a TVFControl pointer, because the callback gets it as void* and the
    // conversion loses the type; a view's own address may differ from that of its base class. The
    // join makes sure the report was delivered before the cursor is looked at.
    std::thread([user] { VFControlCallback(user, vfMessageNotifyCursorChanged, 0, vfCursorHand); }).join();
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor) << "nothing changes on the worker";
    if (destroyed)
      view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (!destroyed) {
      EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    }
  }
}

TEST_F(VFViewTest, ARightClickIsWantedOnlyWithAHandler)
{
  // The replacement entry must be a lambda without captures to become a function pointer, and such
  // a lambda can still reach a static variable.
  static int wanted = 0;
  wanted = 0;
  // Adds up the flags instead of counting calls, so a call that says no menu is wanted leaves the
  // sum as it is.
  TScopedEntry<decltype(LibVF::vf_controlSetHasContextMenu)> setHas(LibVF::vf_controlSetHasContextMenu,
                                                                    [](TDeverirHandle, uint8_t has) { wanted += has; });
  TVFView view(nullptr, nullptr);
  TVFDiagramRightClickParam param{};
  param.clientContextType = 3;
  param.popupPoint.x = 11;
  param.popupPoint.y = 12;
  view.HandleCallback(vfMessageNotifyRightClickMenu, reinterpret_cast<uint64_t>(&param), 0);
  EXPECT_EQ(wanted, 0);

  TVFDiagramRightClickParam seen{};
  TVFControl* from = nullptr;
  view.OnRightClickMenu = [&](TVFControl* control, const TVFDiagramRightClickParam& copy) {
    from = control;
    seen = copy;
  };
  view.HandleCallback(vfMessageNotifyRightClickMenu, reinterpret_cast<uint64_t>(&param), 0);
  EXPECT_EQ(wanted, 1) << "said at once";
  // Changed between the library's call and the deferred handler: a handler that was given the
  // original structure would see 99 instead of 11.
  param.popupPoint.x = 99;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  EXPECT_EQ(from, static_cast<TVFControl*>(&view));
  EXPECT_EQ(seen.clientContextType, 3);
  EXPECT_EQ(seen.popupPoint.x, 11) << "the handler gets a copy";
  EXPECT_EQ(seen.popupPoint.y, 12);
}

// The values that went back to the library, by the entry that took them.
struct TReturnedValues {
  // Entry is the number of values the called entry takes, from 1 to 4, and 0 as long as nothing
  // was sent back.
  static inline int Entry = 0;
  static inline QStringList Values;
  static inline void* Receiver = nullptr;
  static inline void* Context = nullptr;

  // Called by the stubs below, and with entry 0 by the test itself to wipe the previous result
  // before the next request.
  static void Take(int entry, void* receiver, void* context, QStringList values)
  {
    Entry = entry;
    Receiver = receiver;
    Context = context;
    Values = std::move(values);
  }
};

TEST_F(VFViewTest, InputRequestsGiveTheFormAtMostFourValuesAndSendBackOneToFour)
{
  using R = TReturnedValues;
  // Each stub passes its own number on, which shows the entry that was chosen as well as the
  // values. The texts are copied into QStrings, so they can be compared after the call has ended.
  TScopedEntry<decltype(LibVF::vf_controlReceiveInputValue)> one(
    LibVF::vf_controlReceiveInputValue,
    [](TDeverirHandle, void* r, const char* a, void* c) { R::Take(1, r, c, {QString::fromUtf8(a)}); });
  TScopedEntry<decltype(LibVF::vf_controlReceiveInputValue2)> two(
    LibVF::vf_controlReceiveInputValue2, [](TDeverirHandle, void* r, const char* a, const char* b, void* c) {
      R::Take(2, r, c, {QString::fromUtf8(a), QString::fromUtf8(b)});
    });
  TScopedEntry<decltype(LibVF::vf_controlReceiveInputValue3)> three(
    LibVF::vf_controlReceiveInputValue3,
    [](TDeverirHandle, void* r, const char* a, const char* b, const char* d, void* c) {
      R::Take(3, r, c, {QString::fromUtf8(a), QString::fromUtf8(b), QString::fromUtf8(d)});
    });
  TScopedEntry<decltype(LibVF::vf_controlReceiveInputValue4)> four(
    LibVF::vf_controlReceiveInputValue4,
    [](TDeverirHandle, void* r, const char* a, const char* b, const char* d, const char* e, void* c) {
      R::Take(4, r, c, {QString::fromUtf8(a), QString::fromUtf8(b), QString::fromUtf8(d), QString::fromUtf8(e)});
    });

  int receiver = 0;
  int context = 0;
  TVFInputRequest request{};
  request.inputReceiver = &receiver;
  request.clientContext = &context;
  request.title = "Rename";
  request.promptMessage = nullptr;
  // Claims more values than the four labels and defaults set below, so the form must be given four
  // and no slot beyond them may be read.
  request.count = 6;
  const char* labels[] = {"a", "b", "c", "d"};
  const char* defaults[] = {"1", "2", "3", "4"};
  for (int i = 0; i < 4; ++i) {
    request.labels[i] = labels[i];
    request.defaultValues[i] = defaults[i];
  }
  request.focusIndex = 2;

  struct TAnswerCase {
    QStringList Answer;
    int Entry;
  };
  // One to four answers go to the entry for that number of values. Five answers fit none of them
  // and an empty list has nothing to send, so in both cases Entry must stay 0.
  const TAnswerCase cases[] = {{{u"x"_s}, 1},
                               {{u"x"_s, u"y"_s}, 2},
                               {{u"x"_s, u"y"_s, u"z"_s}, 3},
                               {{u"w"_s, u"x"_s, u"y"_s, u"z"_s}, 4},
                               {{u"v"_s, u"w"_s, u"x"_s, u"y"_s, u"z"_s}, 0},
                               {{}, 0}};
  TVFView view(nullptr, nullptr);
  for (const TAnswerCase& c : cases) {
    R::Take(0, nullptr, nullptr, {});
    // The handler refers to the case of this pass, which is sound because the queued call is run
    // before the loop moves on.
    view.OnInputValue = [&c](const QString& title, const QString& message, const QStringList& labelList,
                             const QStringList& defaultValueList, int32_t focusIndex) {
      EXPECT_EQ(title, u"Rename"_s);
      EXPECT_EQ(message, QString());
      EXPECT_EQ(labelList, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
      EXPECT_EQ(defaultValueList, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
      EXPECT_EQ(focusIndex, 2);
      return std::optional<QStringList>(c.Answer);
    };
    view.HandleCallback(vfMessageNotifyInput, reinterpret_cast<uint64_t>(&request), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(R::Entry, c.Entry) << c.Answer.size() << " values";
    if (c.Entry > 0) {
      EXPECT_EQ(R::Values, c.Answer);
      EXPECT_EQ(R::Receiver, &receiver);
      EXPECT_EQ(R::Context, &context);
    }
  }

  // Without a form handler: an input box for the first value, none without values.
  view.OnInputValue = nullptr;
  R::Take(0, nullptr, nullptr, {});
  // Without a form handler and without values there is nothing to ask, so no box may open; if one
  // did, the next sendPostedEvents would block in it.
  request.count = 0;
  view.HandleCallback(vfMessageNotifyInput, reinterpret_cast<uint64_t>(&request), 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  request.count = 1;
  // The box blocks inside sendPostedEvents until it is closed, so the code that fills and accepts
  // it has to be set up beforehand.
  OnModalDialog<QInputDialog>([](QInputDialog& box) {
    EXPECT_EQ(box.windowTitle(), u"Rename"_s);
    EXPECT_EQ(box.textValue(), u"1"_s);
    box.setTextValue(u"edited"_s);
    box.accept();
  });
  view.HandleCallback(vfMessageNotifyInput, reinterpret_cast<uint64_t>(&request), 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  EXPECT_EQ(R::Entry, 1);
  EXPECT_EQ(R::Values, QStringList{u"edited"_s});
}

TEST_F(VFViewTest, ZoomGoesThroughTheLibraryAndReportsItsChange)
{
  TVFView view(nullptr, nullptr);
  int changes = 0;
  view.OnZoomRatioChanged = [&changes, &view](TVFView* changed) {
    EXPECT_EQ(changed, &view);
    ++changes;
  };
  // Zoom takes percent while the ratio is a factor, so 150 becomes 1.5. The step in and out is
  // 1.25: 1.5 grows to 1.875, and after the reset 1 shrinks to 0.8.
  view.Zoom(150);
  EXPECT_DOUBLE_EQ(view.GetZoomRatio(), 1.5);
  view.ZoomIn();
  EXPECT_DOUBLE_EQ(view.GetZoomRatio(), 1.5 * 1.25);
  view.ZoomReset();
  EXPECT_DOUBLE_EQ(view.GetZoomRatio(), 1.0);
  view.ZoomOut();
  EXPECT_DOUBLE_EQ(view.GetZoomRatio(), 0.8);
  view.SetZoomRatio(1000);
  EXPECT_DOUBLE_EQ(view.GetZoomRatio(), 8.0) << "the library bounds the zoom";
  // The five calls each end in a different ratio from the one before (1.5, 1.875, 1, 0.8 and 8),
  // and the handler must hear of each once.
  EXPECT_EQ(changes, 5);
}

// A context, a view in a window and a diagram with a bar chart, all through the real library.
class VFViewChartTest : public VFViewTest {
protected:
  // The scene is built here but not given to the diagram, so each test decides when the diagram is
  // made active and when the scene is set.
  void SetUp() override
  {
    VFViewTest::SetUp();
    FContext = std::make_unique<TVFContext>(nullptr);
    FWindow = std::make_unique<QWidget>();
    FWindow->resize(480, 320);
    FView = new TVFView(FWindow.get(), FContext.get());
    FView->setGeometry(0, 0, 480, 320);
    FDiagram = std::make_unique<TVFDiagram>(FContext.get(), Engine::VfDiagramCreate());
    Engine::TChartData data;
    data.DimensionNames = {u"region"_s};
    data.MeasureNames = {u"amount"_s};
    data.Rows = {{u"North"_s, 10}, {u"South"_s, 30}, {u"East"_s, 20}};
    FScene = Engine::BuildChartScene(Engine::ChartsChartVerticalBar, u"Sales"_s, data);
    FWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
  }
  void TearDown() override
  {
    // The diagram goes first, then the window together with its view, then the context that both
    // were created with. The base class unloads the library, so it must come last.
    FDiagram.reset();
    FWindow.reset();
    FContext.reset();
    VFViewTest::TearDown();
  }

  // Asks the painter itself where a bar lies, so the tests hold no pixel positions. The result
  // fits the screen at zoom 1 without scrolling, because the scene is laid out over the view's
  // whole rectangle.
  QPoint BarCentre(int index) const
  {
    return Engine::DiagramPainter::MarkBounds(FScene, QRectF(FView->rect()), index).center().toPoint();
  }

  std::unique_ptr<TVFContext> FContext;
  std::unique_ptr<QWidget> FWindow;
  // Owned by FWindow as its child widget, so it must not be deleted separately and is gone once
  // the window is reset.
  TVFView* FView = nullptr;
  std::unique_ptr<TVFDiagram> FDiagram;
  Engine::TChartScene FScene;
};

TEST_F(VFViewChartTest, TheActiveDiagramsSceneIsDrawnIntoTheView)
{
  int changes = 0;
  FContext->OnActiveDiagramChange = [&changes] { ++changes; };
  FContext->setActiveDiagram(FView, FDiagram.get());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(LibVF::vf_controlGetActiveDiagram(FView->VFControlHandle()), FDiagram->VFDiagramHandle);
  ASSERT_TRUE(Engine::SetDiagramScene(FDiagram->VFDiagramHandle, FScene));

  // grab renders the widget at once, so the new scene is in the image without waiting for a paint
  // event.
  const QImage image = FView->grab().toImage();
  // Keeps the picture for looking at by eye. The result of save is not checked, so a folder that
  // does not exist does not fail the test.
  image.save(QCoreApplication::applicationDirPath() + u"/../test-output/chart-renders/view-bar.png"_s);
  const QColor bar = Engine::DiagramPainter::SeriesColour(0, false);
  // Bar 1 is South with the value 30, the tallest of the three, so its centre is well inside the
  // coloured area.
  const QPoint centre = BarCentre(1);
  EXPECT_EQ(image.pixelColor(centre).rgb(), bar.rgb());
  EXPECT_EQ(Engine::DiagramSceneJson(FDiagram->VFDiagramHandle), Engine::SceneToJson(FScene));
}

TEST_F(VFViewChartTest, HoverRightClickAndDoubleClickReachTheForm)
{
  FContext->setActiveDiagram(FView, FDiagram.get());
  Engine::SetDiagramScene(FDiagram->VFDiagramHandle, FScene);

  QTest::mouseMove(FView->viewport(), BarCentre(0));
  EXPECT_EQ(FView->cursor().shape(), Qt::PointingHandCursor);
  // The point near the corner lies on no bar, so the hand cursor must change back to the arrow.
  QTest::mouseMove(FView->viewport(), QPoint(2, 2));
  EXPECT_EQ(FView->cursor().shape(), Qt::ArrowCursor);

  std::optional<TVFDiagramRightClickParam> menu;
  FView->OnRightClickMenu = [&menu](TVFControl*, const TVFDiagramRightClickParam& param) { menu = param; };
  QTest::mouseMove(FView->viewport(), BarCentre(2));
  QTest::mousePress(FView->viewport(), Qt::RightButton, Qt::NoModifier, BarCentre(2));
  QTest::mouseRelease(FView->viewport(), Qt::RightButton, Qt::NoModifier, BarCentre(2));
  // The menu handler is deferred until after the library's call, so the event loop has to run
  // before the parameter arrives.
  ASSERT_TRUE(QTest::qWaitFor([&menu] { return menu.has_value(); }, 5000));
  EXPECT_EQ(menu->clientContextType, 1) << "over a mark";
  EXPECT_EQ(QPoint(menu->popupPoint.x, menu->popupPoint.y), BarCentre(2));

  // The library's texts go through the program's translation; one without a translation stays.
  TScopedEntry<TVFLocalizeStringHook> localize(VFLocalizeStringHook, [](const char* source, char* buffer) {
    // Only the exact text "Zoom" is translated. The prompt "Zoom (%):" leaves the buffer untouched
    // and must come through unchanged, as the check on the asked texts shows.
    if (std::strcmp(source, "Zoom") == 0)
      std::strcpy(buffer, "Vergrößerung");
  });
  QStringList asked;
  FView->OnInputValue = [&asked](const QString& title, const QString& prompt, const QStringList&,
                                 const QStringList& defaults, int32_t) {
    asked = QStringList{title, prompt} + defaults;
    // The answer is in percent like the default of 100, so 200 must lead to a ratio of 2.
    return std::optional<QStringList>(QStringList{u"200"_s});
  };
  int zoomChanges = 0;
  FView->OnZoomRatioChanged = [&zoomChanges](TVFView*) { ++zoomChanges; };
  // Away from the bars a double click makes the library ask for a zoom value. The question and the
  // answer are both handled later, which is why the next step waits for the zoom to change.
  QTest::mouseDClick(FView->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor([&zoomChanges] { return zoomChanges > 0; }, 5000));
  EXPECT_EQ(asked, (QStringList{u"Vergrößerung"_s, u"Zoom (%):"_s, u"100"_s}));
  EXPECT_DOUBLE_EQ(FView->GetZoomRatio(), 2.0);

  // A notch towards the user with Ctrl held zooms out by one step, from 2 to 2 / 1.25 = 1.6.
  QWheelEvent wheel(QPointF(5, 5), FView->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(FView->viewport(), &wheel);
  EXPECT_DOUBLE_EQ(FView->GetZoomRatio(), 2.0 / 1.25);
}

// Tells which point of the diagram shows at a position in the view. The library converts the point
// in place, so for the position (0, 0) the result is the current scroll offset in diagram units.
TVFControlPoint DiagramPoint(const TVFView& view, int x, int y)
{
  TVFControlPoint point;
  point.x = x;
  point.y = y;
  LibVF::vf_controlSpaceToDiagramSpacePoint(view.VFControlHandle(), &point);
  return point;
}

TEST_F(VFViewChartTest, AZoomedDiagramScrollsByWheelAndDragWithinItsBounds)
{
  FContext->setActiveDiagram(FView, FDiagram.get());
  Engine::SetDiagramScene(FDiagram->VFDiagramHandle, FScene);
  // Takes temporary events; each lives until sendEvent has returned, and by then the view has
  // dealt with it.
  const auto send = [this](QEvent&& event) { QCoreApplication::sendEvent(FView->viewport(), &event); };
  const auto wheel = [](int delta, Qt::KeyboardModifiers modifiers) {
    return QWheelEvent(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                       Qt::NoScrollPhase, false);
  };

  // At zoom 1 the diagram is as large as the view, 480 by 320, so there is nowhere to scroll and
  // the offset must stay 0.
  send(wheel(-120, Qt::NoModifier));
  EXPECT_EQ(DiagramPoint(*FView, 0, 0).y, 0) << "a diagram that fits does not scroll";

  FView->Zoom(200);
  // One notch moves the picture by 48 pixels. At zoom 2 that is 48 / 2 = 24 diagram units.
  send(wheel(-120, Qt::NoModifier));
  EXPECT_EQ(DiagramPoint(*FView, 0, 0).y, 24) << "48 pixels at zoom 2";
  send(QMouseEvent(QEvent::MouseButtonPress, QPointF(100, 100), QPointF(100, 100), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier));
  // The pointer goes from x 100 to 60, so the picture follows 40 pixels to the left and the offset
  // grows by 40 / 2 = 20 units. The y stays at 100, so just the horizontal offset is affected.
  send(
    QMouseEvent(QEvent::MouseMove, QPointF(60, 100), QPointF(60, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
  send(QMouseEvent(QEvent::MouseButtonRelease, QPointF(60, 100), QPointF(60, 100), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier));
  EXPECT_EQ(DiagramPoint(*FView, 0, 0).x, 20);
  // The far move to (0, 0) has no button held. A drag that was still going on would shift the
  // offset by another 30 units.
  send(QMouseEvent(QEvent::MouseMove, QPointF(0, 0), QPointF(0, 0), Qt::NoButton, Qt::NoButton, Qt::NoModifier));
  EXPECT_EQ(DiagramPoint(*FView, 0, 0).x, 20) << "no drag after the release";

  // Shift turns the wheel sideways. From 20 on, 40 notches of 24 units would reach 980, but the
  // view shows 480 / 2 = 240 units of the 480, so the offset ends at 240.
  for (int i = 0; i < 40; ++i)
    send(wheel(-120, Qt::ShiftModifier));
  EXPECT_EQ(DiagramPoint(*FView, 0, 0).x, 240) << "no further than the diagram's right edge";
  TVFControlRect shown;
  LibVF::vf_controlGetDiagramRectInControlSpace(FView->VFControlHandle(), &shown);
  // In view pixels the diagram starts at -240 * 2 = -480 and -24 * 2 = -48, and measures 480 * 2 =
  // 960 by 320 * 2 = 640.
  EXPECT_EQ(QRect(shown.origin.x, shown.origin.y, shown.size.width, shown.size.height), QRect(-480, -48, 960, 640));

  TVFControlRect wanted;
  // The view now shows x from 240 to 480 and y from 24 to 184. The wanted rectangle lies to the
  // left of that and below it, so both offsets must change: x to its left edge at 10, y until its
  // bottom at 300 + 10 = 310 meets the lower edge of the view.
  wanted.origin.x = 10;
  wanted.origin.y = 300;
  wanted.size.width = 20;
  wanted.size.height = 10;
  LibVF::vf_controlScrollToVisible(FView->VFControlHandle(), &wanted);
  EXPECT_EQ(DiagramPoint(*FView, 0, 0).x, 10);
  EXPECT_EQ(DiagramPoint(*FView, 0, 320).y, 310) << "the rectangle's bottom at the view's bottom";

  FView->ZoomReset();
  EXPECT_EQ(DiagramPoint(*FView, 0, 0).x, 0) << "at zoom 1 everything shows";
  EXPECT_EQ(DiagramPoint(*FView, 0, 0).y, 0);
}

TEST_F(VFViewChartTest, ADiagramLeavingTheContextLeavesTheViewEmpty)
{
  FContext->setActiveDiagram(FView, FDiagram.get());
  Engine::SetDiagramScene(FDiagram->VFDiagramHandle, FScene);
  // Destroys the diagram while the view still shows it. The context must drop it, so that the view
  // reports handle 0 instead of one that no longer exists.
  FDiagram.reset();
  EXPECT_EQ(LibVF::vf_controlGetActiveDiagram(FView->VFControlHandle()), 0u);
  const QImage image = FView->grab().toImage();
  // FScene is the fixture's own copy, so the place of the bar can still be worked out after the
  // diagram is gone; the bar's colour must no longer be there.
  EXPECT_NE(image.pixelColor(BarCentre(1)).rgb(), Engine::DiagramPainter::SeriesColour(0, false).rgb());
}

} // namespace
