// Drag and drop and keys of the collection frame over a small host of lists: the distance that
// starts a drag, where a drop lands and which host event it fires, drops that change nothing or
// are refused (next to itself, a full view, data of another process or of a drag that ended), and
// the keys that select and delete chips; what a hovering drag shows (the insert line, the chip it
// would land on, the view's border and its error colour) and the cursors a chip drag shows.
#include "chart/CollectionFrame.h"
#include "chart/CollectionFrameDragCursors.h"
#include "support/ThemePictures.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QLabel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

TEST(CollectionFrameDrag, StartsOnlyBeyondFourPixels)
{
  const struct {
    QPoint To;
    bool Drags;
  } cases[] = {{{4, 0}, false}, {{0, -4}, false}, {{4, 4}, false}, {{5, 0}, true}, {{0, 5}, true}, {{-5, -1}, true}};
  for (const auto& c : cases)
    EXPECT_EQ(TDeverirCollectionFrame::IsDragDistance({10, 10}, QPoint(10, 10) + c.To), c.Drags)
      << c.To.x() << "," << c.To.y();
}

class CollectionFrameDrop : public testing::Test {
protected:
  void SetUp() override
  {
    FWindow.resize(800, 200);
    FFrame = new TDeverirCollectionFrame(&FWindow, cfMetric);
    FFrame->setGeometry(0, 0, 800, 200);
    FFrame->DragDropOptions =
      cfSingleDragDrop | cfInternalCrossDragDrop | cfDragDropInwards | cfDragDropOutwards | cfDragDropOnItem;
    FFrame->OnObtainCollectionSize = [this] { return int(FViews.size()); };
    FFrame->OnObtainCollectionName = [](int index) { return u"Shelf %1"_s.arg(index); };
    FFrame->OnObtainCollectionItemSize = [this](int index) { return int(FViews.at(index).size()); };
    FFrame->OnObtainCollectionItemSizeLimit = [this](int index) { return index == 1 ? 1 : -1; };
    FFrame->OnInitCollectionItem = [this](TDeverirCollectionItem* item, int v, int i) {
      item->SetCaption(FViews.at(v).at(i));
    };
    FFrame->OnMoveCollectionItem = [this](int sv, int si, int tv, int ti) {
      FLog << u"move %1.%2 to %3.%4"_s.arg(sv).arg(si).arg(tv).arg(ti);
    };
    FFrame->OnSwapCollectionItem = [this](int sv, int si, int tv, int ti) {
      FLog << u"swap %1.%2 with %3.%4"_s.arg(sv).arg(si).arg(tv).arg(ti);
    };
    FFrame->OnInsertCollectionItem = [this](void* item, int tv, int ti) {
      FLog << u"insert %1 at %2.%3"_s.arg(*static_cast<QString*>(item)).arg(tv).arg(ti);
    };
    FFrame->OnReplaceCollectionItem = [this](void* item, int tv, int ti) {
      FLog << u"replace %2.%3 by %1"_s.arg(*static_cast<QString*>(item)).arg(tv).arg(ti);
    };
    FViews = {{u"a"_s, u"b"_s, u"c"_s}, {u"x"_s}, {}};
    FWindow.show();
    FFrame->RefreshCollectionFrame();
  }

  TDeverirCollectionItem* Chip(int v, int i) const { return FFrame->ObtainCollectionItem(v, i); }
  // Points of the frame: a chip's middle, the gap before a chip, the empty end of a view.
  QPoint Middle(int v, int i) const { return Chip(v, i)->mapTo(FFrame, Chip(v, i)->rect().center()); }
  QPoint Before(int v, int i) const { return Chip(v, i)->mapTo(FFrame, QPoint(-2, Chip(v, i)->height() / 2)); }
  QPoint EndOf(int v) const
  {
    const TDeverirCollectionView* view = FFrame->CollectionView(v);
    return view->mapTo(FFrame, QPoint(view->width() - 5, view->height() / 2));
  }
  std::unique_ptr<QMimeData> ChipData(int v, int i) { return std::unique_ptr<QMimeData>(FFrame->ItemDragData(Chip(v, i))); }

  QWidget FWindow;
  TDeverirCollectionFrame* FFrame = nullptr;
  QList<QStringList> FViews;
  QStringList FLog;
};

TEST_F(CollectionFrameDrop, ADropFiresTheEventOfWhereItLands)
{
  QString field = u"amount"_s;
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<QMimeData>()> Data;
    std::function<QPoint()> At;
    QString Event; // empty: nothing happens and the drop is refused
  };
  const TCase cases[] = {
    {"a chip to the end of its view", [&] { return ChipData(0, 0); }, [&] { return EndOf(0); }, u"move 0.0 to 0.3"_s},
    {"a chip before another", [&] { return ChipData(0, 2); }, [&] { return Before(0, 0); }, u"move 0.2 to 0.0"_s},
    {"a chip onto another", [&] { return ChipData(0, 0); }, [&] { return Middle(0, 2); }, u"swap 0.0 with 0.2"_s},
    {"a chip onto the full view's chip", [&] { return ChipData(0, 1); }, [&] { return Middle(1, 0); },
     u"swap 0.1 with 1.0"_s},
    {"a chip to an empty view", [&] { return ChipData(0, 1); }, [&] { return EndOf(2); }, u"move 0.1 to 2.0"_s},
    {"a chip next to itself", [&] { return ChipData(0, 1); }, [&] { return Before(0, 2); }, QString()},
    {"a chip just before itself", [&] { return ChipData(0, 1); }, [&] { return Before(0, 1); }, QString()},
    {"a chip onto itself", [&] { return ChipData(0, 1); }, [&] { return Middle(0, 1); }, QString()},
    {"a chip beside the chip of a full view", [&] { return ChipData(0, 0); }, [&] { return EndOf(1); }, QString()},
    {"the host's field between chips",
     [&] { return std::unique_ptr<QMimeData>(FFrame->BeginDrag(&field)); }, [&] { return Before(0, 1); },
     u"insert amount at 0.1"_s},
    {"the host's field onto a chip",
     [&] { return std::unique_ptr<QMimeData>(FFrame->BeginDrag(&field)); }, [&] { return Middle(0, 1); },
     u"replace 0.1 by amount"_s},
    {"the host's field on the full view", [&] { return std::unique_ptr<QMimeData>(FFrame->BeginDrag(&field)); },
     [&] { return EndOf(1); }, QString()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FLog.clear();
    const std::unique_ptr<QMimeData> data = c.Data();
    EXPECT_TRUE(FFrame->AcceptsDragData(data.get()));
    EXPECT_EQ(FFrame->DropAt(data.get(), c.At()), !c.Event.isEmpty());
    EXPECT_EQ(FLog, c.Event.isEmpty() ? QStringList() : QStringList{c.Event});
  }
}

TEST_F(CollectionFrameDrop, DataItDidNotMakeIsRefused)
{
  QString field = u"amount"_s;
  const std::unique_ptr<QMimeData> made(FFrame->BeginDrag(&field));
  const QByteArray format = TDeverirCollectionFrame::DragMimeType;
  const QByteArray own = made->data(QString::fromLatin1(format));
  const QByteArray id = own.mid(own.indexOf(':') + 1);
  struct TCase {
    const char* Name;
    QByteArray Format;
    QByteArray Payload;
  };
  const TCase cases[] = {
    {"another process", format, QByteArray::number(QCoreApplication::applicationPid() + 1) + ':' + id},
    {"an unknown drag", format, QByteArray::number(QCoreApplication::applicationPid()) + ":999999"},
    {"no number", format, "garbage"},
    {"plain text", "text/plain", own},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QMimeData data;
    data.setData(QString::fromLatin1(c.Format), c.Payload);
    EXPECT_FALSE(FFrame->AcceptsDragData(&data));
    EXPECT_FALSE(FFrame->DropAt(&data, Before(0, 0)));
  }
  // The host's drag that ended is refused too, and so is a drag of another frame's chips.
  FFrame->EndDrag();
  EXPECT_FALSE(FFrame->AcceptsDragData(made.get()));
  TDeverirCollectionFrame other(&FWindow, cfMetric);
  other.DragDropOptions = FFrame->DragDropOptions;
  const std::unique_ptr<QMimeData> foreign(other.BeginDrag(&field));
  EXPECT_FALSE(FFrame->AcceptsDragData(foreign.get()));
  EXPECT_TRUE(FLog.isEmpty());
  // Without drag and drop the frame takes nothing.
  const std::unique_ptr<QMimeData> chip = ChipData(0, 0);
  FFrame->DragDropOptions = {};
  EXPECT_FALSE(FFrame->AcceptsDragData(chip.get()));
}

TEST_F(CollectionFrameDrop, PageHomeAndEndSelectAChipOfTheViewAndReportItAsSelected)
{
  QStringList selected;
  FFrame->OnSelectCollectionItem = [&](int v, int i, bool isSelected) {
    selected << u"%1.%2 %3"_s.arg(v).arg(i).arg(isSelected);
  };
  struct TCase {
    const char* Name;
    int From;
    int Key;
    QString Reported; // empty: nothing
  };
  const TCase cases[] = {
    {"page up", 1, Qt::Key_PageUp, u"0.0 1"_s},   {"page up on the first", 0, Qt::Key_PageUp, QString()},
    {"page down", 1, Qt::Key_PageDown, u"0.2 1"_s}, {"page down on the last", 2, Qt::Key_PageDown, QString()},
    {"home", 2, Qt::Key_Home, u"0.0 1"_s},          {"end", 0, Qt::Key_End, u"0.2 1"_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FFrame->SetSelection(0, c.From);
    selected.clear();
    QKeyEvent press(QEvent::KeyPress, c.Key, Qt::NoModifier);
    QCoreApplication::sendEvent(Chip(0, c.From), &press);
    EXPECT_EQ(selected, c.Reported.isEmpty() ? QStringList() : QStringList{c.Reported});
    if (!c.Reported.isEmpty())
      EXPECT_EQ(FFrame->ObtainSelectedCollectionItemIndexList(),
                (QList<STCollectionItemIndex>{{0, c.Reported.mid(2, 1).toInt()}}));
  }
  // The host's select key action takes the key first; Delete asks the host to delete.
  FFrame->OnSelectCollectionItemByKeyAction = [](int, int, int, Qt::KeyboardModifiers) { return true; };
  selected.clear();
  QKeyEvent home(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QCoreApplication::sendEvent(Chip(0, 0), &home);
  EXPECT_TRUE(selected.isEmpty());
  QObject* deleted = nullptr;
  FFrame->OnDeleteCollectionItem = [&](QObject* sender) { deleted = sender; };
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(Chip(0, 1), &del);
  EXPECT_EQ(deleted, Chip(0, 1));
}

// What a hovering drag shows, as the system's drag moves report it: the insert line in the gap it
// would drop into, the chip it would land on, the border of the view that takes it, in the error
// colour on a full view that refuses it; leaving the frame takes everything away. The host's drag
// shows the frame's own border until it is over a view.
TEST_F(CollectionFrameDrop, AHoveringDragShowsWhereItWouldLand)
{
  FFrame->FCanShowDragCollectionItemBorderIndicator = true;
  FFrame->PrepareShow();
  FFrame->RefreshCollectionFrame();
  QString field = u"amount"_s;
  enum TLine { NoLine, Before2, AfterLast };
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<QMimeData>()> Data;
    std::function<QPoint()> At;
    bool Taken;
    TLine Line;
    int BorderView; // -1: none
    bool Error;
    int OnChip; // index in view 0 of the highlighted chip, -1 none
  };
  const TCase cases[] = {
    {"between chips", [&] { return ChipData(0, 0); }, [&] { return Before(0, 2); }, true, Before2, 0, false, -1},
    {"onto a chip", [&] { return ChipData(0, 0); }, [&] { return Middle(0, 2); }, true, NoLine, -1, false, 2},
    {"beside the chip of a full view", [&] { return ChipData(0, 0); }, [&] { return EndOf(1); }, false, NoLine, 1,
     true, -1},
    {"the host's field after the last chip", [&] { return std::unique_ptr<QMimeData>(FFrame->BeginDrag(&field)); },
     [&] { return EndOf(0); }, true, AfterLast, 0, false, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<QMimeData> data = c.Data();
    // The system's drag enters the frame, then moves over it.
    QDragEnterEvent enter(c.At(), Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FFrame, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(c.At(), Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FFrame, &move);
    EXPECT_EQ(move.isAccepted(), c.Taken);
    QLabel* line = FFrame->InsertIndicator();
    EXPECT_EQ(line->isVisible(), c.Line != NoLine);
    if (c.Line != NoLine) {
      EXPECT_EQ(line->parentWidget(), FFrame->CollectionScrollBox(0)->Content());
      const int x = line->x();
      if (c.Line == Before2) {
        EXPECT_GE(x, Chip(0, 1)->geometry().right());
        EXPECT_LE(x, Chip(0, 2)->x());
      } else {
        EXPECT_GT(x, Chip(0, 2)->geometry().right());
      }
    }
    for (int v = 0; v < 3; ++v) {
      EXPECT_EQ(FFrame->CollectionView(v)->ShowBorder, v == c.BorderView) << v;
      EXPECT_EQ(FFrame->CollectionView(v)->IsError, v == c.BorderView && c.Error) << v;
    }
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Chip(0, i)->FIsDragOver, i == c.OnChip) << i;
    EXPECT_FALSE(FFrame->ShowBorder) << "over a view the frame's own border goes";
    QDragLeaveEvent leave;
    QApplication::sendEvent(FFrame, &leave);
    EXPECT_FALSE(line->isVisible());
    EXPECT_FALSE(FFrame->CollectionView(c.BorderView < 0 ? 0 : c.BorderView)->ShowBorder);
    EXPECT_FALSE(Chip(0, 2)->FIsDragOver);
  }
  // The host's drag shows the frame's border from its start to its end.
  const std::unique_ptr<QMimeData> data(FFrame->BeginDrag(&field));
  EXPECT_TRUE(FFrame->ShowBorder);
  FFrame->EndDrag();
  EXPECT_FALSE(FFrame->ShowBorder);
}

// A drag held near the right edge of a shelf whose row overflows scrolls it a step at a time
// until the end; moved off the edge it stops; near the start it scrolls back; a shelf that does
// not overflow never scrolls, and leaving the frame stops the scrolling.
TEST_F(CollectionFrameDrop, ADragNearAShelfsEdgeScrollsItWhileItStaysThere)
{
  FViews[0].clear();
  for (int i = 0; i < 60; ++i)
    FViews[0] << u"field %1"_s.arg(i);
  FFrame->RefreshCollectionFrame();
  TDeverirCollectionScrollBox* shelf = FFrame->CollectionScrollBox(0);
  // The shelf's row scrolls sideways, by its scroll buttons: it shows no bar.
  QScrollBar* bar = shelf->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "sixty chips overflow the shelf";
  ASSERT_EQ(bar->value(), 0);
  const std::unique_ptr<QMimeData> data = ChipData(0, 0);
  const auto moveTo = [&](const QPoint& at) {
    QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FFrame, &move);
  };
  const auto shelfPoint = [&](TDeverirCollectionScrollBox* box, int x) {
    return box->mapTo(FFrame, QPoint(x, box->height() / 2));
  };
  QDragEnterEvent enter(shelfPoint(shelf, shelf->width() / 2), Qt::MoveAction | Qt::CopyAction, data.get(),
                        Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(FFrame, &enter);
  moveTo(shelfPoint(shelf, shelf->width() / 2));
  EXPECT_FALSE(FFrame->IsDragScrolling()) << "away from the edges";

  moveTo(shelfPoint(shelf, shelf->width() - 2));
  EXPECT_TRUE(FFrame->IsDragScrolling());
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }, 10000));
  EXPECT_EQ(bar->value() % bar->singleStep(), 0) << "a line at a time";
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 20000));

  moveTo(shelfPoint(shelf, shelf->width() / 2));
  EXPECT_FALSE(FFrame->IsDragScrolling());
  moveTo(shelfPoint(shelf, 1));
  EXPECT_TRUE(FFrame->IsDragScrolling());
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }, 20000));

  // The shelf of one chip has no scroll bar.
  TDeverirCollectionScrollBox* small = FFrame->CollectionScrollBox(1);
  moveTo(shelfPoint(small, small->width() - 2));
  EXPECT_FALSE(FFrame->IsDragScrolling());

  moveTo(shelfPoint(shelf, shelf->width() - 2));
  EXPECT_TRUE(FFrame->IsDragScrolling());
  QDragLeaveEvent leave;
  QApplication::sendEvent(FFrame, &leave);
  EXPECT_FALSE(FFrame->IsDragScrolling());
}

// A chip drag's cursors: the chip's picture with white left out and its colours at opacity 150,
// under the arrow where the drop is taken and the no-drop sign where it is refused (unless the
// frame keeps the arrow), the hot spot at the picture's centre where Qt puts it.
TEST_F(CollectionFrameDrop, AChipDragShowsTheChipInItsCursors)
{
  QImage chip(20, 10, QImage::Format_RGB32);
  chip.fill(Qt::white);
  for (int y = 0; y < 10; ++y)
    for (int x = 10; x < 20; ++x)
      chip.setPixel(x, y, qRgb(200, 0, 0));
  const QImage arrow = DragCursorImage(chip, TDragCursorBase::Arrow, {5, 5}, 150, 32);
  const QImage refusing = DragCursorImage(chip, TDragCursorBase::NoDrop, {5, 5}, 150, 32);
  ASSERT_EQ(arrow.size(), QSize(64, 64)) << "the whole cursor fits, the hot spot in the middle";
  const QPoint hot(32, 32);
  const auto at = [&](const QImage& image, QPoint offset) { return image.pixelColor(hot + offset); };
  EXPECT_EQ(at(arrow, {-4, -4}).alpha(), 0) << "white chip pixels are transparent";
  EXPECT_EQ(at(arrow, {12, -4}).alpha(), 150) << "coloured chip pixels faded";
  EXPECT_NEAR(at(arrow, {12, -4}).toRgb().red(), 200, 2);
  EXPECT_EQ(at(arrow, {2, 8}), QColor(Qt::black)) << "the arrow's body";
  EXPECT_EQ(at(refusing, {8, 2}), QColor(Qt::black)) << "the no-drop sign's ring";
  EXPECT_EQ(at(arrow, {8, 2}).alpha(), 150) << "no sign under the arrow";
  // A hot spot beyond the chip's corner still holds the whole cursor and the whole chip.
  const QImage far = DragCursorImage(chip, TDragCursorBase::Arrow, {30, 20}, 150, 32);
  EXPECT_GE(far.width(), 2 * 32);
  EXPECT_EQ(far.pixelColor(far.width() / 2 - 30 + 15, far.height() / 2 - 20 + 5).alpha(), 150);
  // The host's picture left of the hot spot moves the chip right instead of cutting it off.
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(Qt::green);
  const QImage custom = CustomDragCursorImage(chip, picture, {-40, 0}, true, {5, 5}, 32);
  const QPoint centre(custom.width() / 2, custom.height() / 2);
  EXPECT_EQ(custom.pixelColor(centre + QPoint(-40, 0)), QColor(Qt::green));
  EXPECT_EQ(custom.pixelColor(centre + QPoint(12, -4)).alpha(), 150);

  // The frame's own chips: a refused place shows the sign, unless the frame keeps the arrow; a
  // target that removes the chip shows it faint, with opacity 30 where it otherwise has 150.
  const QPoint press(4, 4);
  const QImage taken = FFrame->DragCursor(Chip(0, 0), press, Qt::MoveAction).toImage();
  const QImage removing = FFrame->DragCursor(Chip(0, 0), press, Qt::LinkAction).toImage();
  ASSERT_EQ(removing.size(), taken.size());
  int faded = 0;
  for (int y = 0; y < taken.height(); ++y)
    for (int x = 0; x < taken.width(); ++x)
      if (taken.pixelColor(x, y).alpha() == 150) {
        EXPECT_NEAR(removing.pixelColor(x, y).alpha(), 30, 1) << x << "," << y;
        ++faded;
      }
  EXPECT_GT(faded, 0) << "the chip has coloured pixels";
  EXPECT_NE(FFrame->DragCursor(Chip(0, 0), press, Qt::IgnoreAction).toImage(), taken);
  FFrame->DragDropOptions |= cfAlwaysShowDraggableCursor;
  EXPECT_EQ(FFrame->DragCursor(Chip(0, 0), press, Qt::IgnoreAction).toImage(), taken);
}

// The host's drag named by a caption shows a chip of the frame's style with that caption, the
// hot spot in its middle; the removal action is offered only while a target removes chips and the
// frame drags chips out.
TEST_F(CollectionFrameDrop, TheHostsDragShowsItsCaptionAsAChipAndARemoveTargetIsOfferedTheRemoval)
{
  QString field = u"amount"_s;
  const std::unique_ptr<QMimeData> bare(FFrame->BeginDrag(&field));
  EXPECT_TRUE(FFrame->ExternalDragCursor(Qt::CopyAction).isNull()) << "no caption, no chip";
  const std::unique_ptr<QMimeData> named(FFrame->BeginDrag(&field, u"amount"_s));
  const QImage taken = FFrame->ExternalDragCursor(Qt::CopyAction).toImage();
  const QImage refused = FFrame->ExternalDragCursor(Qt::IgnoreAction).toImage();
  ASSERT_FALSE(taken.isNull());
  EXPECT_NE(taken, refused);
  // The chip lies centred on the hot spot, which Qt puts in the middle of the picture: coloured
  // pixels (the caption, the chip's fill) lie left and right of the middle.
  const QPoint middle(taken.width() / 2, taken.height() / 2);
  const auto colouredAlong = [&](int from, int to) {
    for (int x = from; x < to; ++x)
      if (taken.pixelColor(x, middle.y()).alpha() == 150)
        return true;
    return false;
  };
  const int half = FFrame->CollectionItemWidth / 2;
  EXPECT_TRUE(colouredAlong(middle.x() - half, middle.x() - 2));
  EXPECT_TRUE(colouredAlong(middle.x() + 2, middle.x() + half));
  FFrame->EndDrag();
  EXPECT_TRUE(FFrame->ExternalDragCursor(Qt::CopyAction).isNull());

  QWidget target(&FWindow);
  EXPECT_FALSE(FFrame->ItemDragActions().testFlag(Qt::LinkAction));
  FFrame->AddDropTarget(&target, true, dtMove, {}, {}, {}, {}, {});
  EXPECT_TRUE(FFrame->ItemDragActions().testFlag(Qt::LinkAction));
  EXPECT_FALSE(FFrame->ItemDragActions().testFlag(Qt::CopyAction));
  FFrame->DragDropOptions &= ~TCFDragDropOptions(cfDragDropOutwards);
  EXPECT_FALSE(FFrame->ItemDragActions().testFlag(Qt::LinkAction));

  // The cursors in both themes: the field's chip where it is taken, a chip faint over a target
  // that removes it; each holds pixels of the chip at the opacity of its kind.
  const QString folder = TestOutputFolder(u"completion"_s);
  DrawInBothThemes([&](bool dark) {
    const QString theme = dark ? u"-dark.png"_s : u"-light.png"_s;
    const std::unique_ptr<QMimeData> data(FFrame->BeginDrag(&field, u"amount"_s));
    const QImage fieldCursor = FFrame->ExternalDragCursor(Qt::CopyAction).toImage();
    FFrame->EndDrag();
    const QImage removal = FFrame->DragCursor(Chip(0, 0), {4, 4}, Qt::LinkAction).toImage();
    fieldCursor.save(folder + u"/shelf-field-drag-cursor"_s + theme);
    removal.save(folder + u"/shelf-removal-drag-cursor"_s + theme);
    const auto alphas = [](const QImage& image) {
      QSet<int> seen;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          seen.insert(image.pixelColor(x, y).alpha());
      return seen;
    };
    EXPECT_TRUE(alphas(fieldCursor).contains(150)) << dark;
    EXPECT_FALSE(alphas(removal).contains(150)) << dark;
    EXPECT_TRUE(alphas(removal).contains(30) || alphas(removal).contains(31)) << dark;
    return fieldCursor;
  });
}

} // namespace
