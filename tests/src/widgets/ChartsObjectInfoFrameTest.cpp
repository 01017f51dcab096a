// The object information pane: a caption and a value per line ("--" for an empty value), status
// rows with their icon beside the text and no caption, groups with their caption and each name
// beside its value, the title panel, the multiple selection, the reuse of row controls, and the
// empty states.
#include "widgets/ChartsObjectInfoFrame.h"

#include "model/CMCloud.h"
#include "theme/CopyToClipboardButton.h"
#include "theme/ThemePalette.h"

#include "support/ContrastShots.h"
#include "support/ImageChecks.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextDocument>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TCMInfoLines Lines(const QStringList& texts)
{
  TCMInfoLines lines;
  for (const QString& text : texts)
    lines.append(TCMInfoLine{text, 0, std::nullopt});
  return lines;
}

class ChartsObjectInfoFrameTest : public testing::Test {
protected:
  void SetUp() override
  {
    FPane.resize(280, 506);
    FPane.PrepareShow();
    FPane.show();
  }

  TChartsObjectInfoFrame FPane;
};

TEST_F(ChartsObjectInfoFrameTest, ShowsEveryKindOfLine)
{
  EXPECT_EQ(FPane.EmptyText(), u"No Object Selected"_s);
  EXPECT_FALSE(FPane.IsShowingRows());

  const TCMInfoLines lines = {
    {u"Name=Sales"_s, 0, std::nullopt},
    {u"Remarks="_s, 0, std::nullopt},
    {u"167=The query failed"_s, 0, std::nullopt},
    {u"Comment=A long comment"_s, 0, std::nullopt},
    {u"Lines=first\r\nsecond"_s, 0, std::nullopt},
    {u"Connection"_s, 0, QStringList{u"Host=localhost"_s, u"Port=5432"_s}},
    {u"Empty group=value"_s, 0, QStringList{}},
  };
  FPane.SetObject(u"Sales"_s, QString(), u"Data Source"_s, lines);
  EXPECT_TRUE(FPane.IsShowingRows());
  EXPECT_EQ(FPane.Captions(),
            (QStringList{u"Name"_s, u"Remarks"_s, u"Comment"_s, u"Lines"_s, u"Connection"_s, u"Empty group"_s}));
  EXPECT_EQ(FPane.Values(),
            (QStringList{u"Sales"_s, u"--"_s, u"The query failed"_s, u"A long comment"_s, u"first\nsecond"_s, u"Host"_s,
                         u"localhost"_s, u"Port"_s, u"5432"_s, u"value"_s}));
  EXPECT_EQ(FPane.StatusRowCount(), 1);

  FPane.SetEmptyObject();
  EXPECT_FALSE(FPane.IsShowingRows());
  EXPECT_EQ(FPane.EmptyText(), u"No object information available."_s);
}

TEST_F(ChartsObjectInfoFrameTest, PlacesStatusTextBesideItsIconAndGroupValuesBesideTheirNames)
{
  FPane.SetObject(
    QString(), QString(), QString(),
    {{u"371=Pending changes"_s, 0, std::nullopt}, {u"Server"_s, 0, QStringList{u"Host=localhost"_s, u"Port=5432"_s}}});
  const QList<QWidget*> boxes = FPane.ValueBoxes();
  ASSERT_EQ(boxes.size(), 5);
  const QLabel* icon = FPane.StatusIcons().first();
  EXPECT_EQ(boxes[0]->y(), icon->y()); // the icon does not move the row down
  EXPECT_GT(boxes[0]->x(), icon->geometry().right());
  EXPECT_TRUE(qobject_cast<QLineEdit*>(boxes[1])->font().italic());
  EXPECT_EQ(boxes[2]->x(), boxes[1]->geometry().right() + 1);
  EXPECT_EQ(boxes[3]->x(), boxes[1]->x());
  EXPECT_GT(boxes[3]->y(), boxes[1]->y());
}

TEST_F(ChartsObjectInfoFrameTest, WrapsLongCommentsAndKeepsLineBreaksOfOtherValues)
{
  const QString words = QStringList(40, u"word"_s).join(u' ');
  FPane.SetObject(QString(), QString(), QString(), Lines({u"Comment="_s + words, u"Lines=a\r\nb\r\nc"_s}));
  const auto* comment = qobject_cast<QPlainTextEdit*>(FPane.ValueBoxes()[0]);
  const auto* lines = qobject_cast<QPlainTextEdit*>(FPane.ValueBoxes()[1]);
  ASSERT_NE(comment, nullptr);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(comment->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(lines->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_GT(comment->height(), 3 * comment->fontMetrics().height());
  EXPECT_GE(lines->height(), 3 * lines->fontMetrics().height());
}

// A single-line value wider than the pane, such as a long remark, wraps and shows whole.
TEST_F(ChartsObjectInfoFrameTest, WrapsAValueWiderThanThePane)
{
  const QString remark = QStringList(30, u"remark"_s).join(u' ');
  FPane.SetObject(QString(), QString(), QString(), Lines({u"Remarks="_s + remark, u"Name=short"_s}));
  const auto* memo = qobject_cast<QPlainTextEdit*>(FPane.ValueBoxes()[0]);
  ASSERT_NE(memo, nullptr) << "a one-line box would cut the remark";
  EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(memo->toPlainText(), remark);
  EXPECT_LE(memo->document()->size().height() * memo->fontMetrics().lineSpacing(), memo->height() + 2)
    << "every wrapped line shows";
  EXPECT_LE(memo->geometry().right(), FPane.width());
  EXPECT_NE(qobject_cast<QLineEdit*>(FPane.ValueBoxes()[1]), nullptr);
}

TEST_F(ChartsObjectInfoFrameTest, ReusesTheRowControlsOfThePreviousObject)
{
  FPane.SetObject(QString(), QString(), QString(), Lines({u"Name=a"_s, u"Path=b"_s}));
  const QList<QWidget*> before = FPane.ValueBoxes();
  FPane.SetObject(QString(), QString(), QString(), Lines({u"Name=c"_s}));
  ASSERT_EQ(FPane.ValueBoxes().size(), 1);
  EXPECT_TRUE(before.contains(FPane.ValueBoxes().first()));
  EXPECT_EQ(FPane.Values(), QStringList{u"c"_s});
}

// Whether a value box shows its whole text: a one-line box as wide as its text, every line of a
// wrapped box within its height.
bool ShowsWhole(const QWidget* box)
{
  if (const auto* edit = qobject_cast<const QLineEdit*>(box))
    return edit->fontMetrics().horizontalAdvance(edit->text()) <= edit->width() - 4;
  const auto* memo = qobject_cast<const QPlainTextEdit*>(box);
  return memo && memo->document()->size().height() * memo->fontMetrics().lineSpacing() <= memo->height() + 2 &&
         memo->horizontalScrollBar()->maximum() == 0;
}

TEST_F(ChartsObjectInfoFrameTest, StretchesValuesOrRewrapsThemWithTheWidth)
{
  const QString words = QStringList(40, u"word"_s).join(u' ');
  FPane.SetObject(QString(), QString(), QString(), Lines({u"Comment="_s + words}));
  QWidget* box = FPane.ValueBoxes().first();
  const int height = box->height();
  FPane.resize(560, 506);
  EXPECT_GT(box->width(), 280);
  // Wider, the comment takes fewer lines, and shows every one of them.
  EXPECT_LT(box->height(), height);
  EXPECT_TRUE(ShowsWhole(box));
}

// A pane narrowed or widened after its rows were laid out (a splitter dragged, a window made
// smaller, a screen of another scale) shows every value whole: a remark that fitted its line
// wraps once it no longer fits, and the rows below it move down to make room.
TEST_F(ChartsObjectInfoFrameTest, NoValueIsCutWhenThePaneChangesWidth)
{
  const QString remark = u"Where the money comes from, and when."_s;
  FPane.resize(420, 506);
  FPane.SetObject(QString(), QString(), QString(),
                  Lines({u"Created Date=2026-01-02 10:00"_s, u"Remarks="_s + remark, u"Page Note=see the first page"_s}));
  for (const int width : {420, 260, 200, 150, 330, 560}) {
    SCOPED_TRACE(width);
    FPane.resize(width, 506);
    const QList<QWidget*> boxes = FPane.ValueBoxes();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(FPane.Values().at(1), remark);
    for (const QWidget* box : boxes) {
      EXPECT_TRUE(ShowsWhole(box)) << FPane.Values().at(int(boxes.indexOf(box))).toStdString();
      EXPECT_LE(box->geometry().right(), width);
    }
    for (qsizetype i = 1; i < boxes.size(); ++i)
      EXPECT_GT(boxes.at(i)->y(), boxes.at(i - 1)->geometry().bottom());
  }
}

TEST(ChartsObjectInfoFrame, TitlesAnUntitledListWhenTheTitlePanelShows)
{
  TChartsObjectInfoFrame pane;
  pane.SetShowTitlePanel(true);
  pane.PrepareShow();
  pane.SetObject(QString(), QString(), u"Chart"_s, {});
  EXPECT_TRUE(pane.IsTitleShown());
  EXPECT_TRUE(pane.MarginPanel()->isVisibleTo(&pane));
  EXPECT_EQ(pane.TitleText(), u"Untitled"_s);
  EXPECT_EQ(pane.SubtitleText(), u"Chart"_s);
  pane.SetMultipleObject({});
  EXPECT_EQ(pane.TitleText(), u"Untitled"_s);

  TCMPublicCloud first, second, third;
  pane.SetMultipleObject({&first, &second, &third});
  EXPECT_EQ(pane.TitleText(), u"3 items selected"_s);
  EXPECT_FALSE(pane.IsShowingRows());
  EXPECT_TRUE(pane.Values().isEmpty());
}

// The start page's pane is sized while it shows no object; the title of the object selected
// later still spans the pane instead of showing its first letter only.
TEST(ChartsObjectInfoFrame, TheTitleSpansAPaneSizedWhileEmpty)
{
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  auto* pane = new TChartsObjectInfoFrame;
  layout->addWidget(pane);
  pane->SetShowTitlePanel(true);
  pane->PrepareShow();
  pane->SetEmptyObject();
  host.resize(320, 500);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  pane->SetObject(u"Quarterly Sales"_s, QString(), u"Workspace"_s, Lines({u"Name=Quarterly Sales"_s}));
  QCoreApplication::processEvents();
  const auto* title = pane->findChild<QLineEdit*>();
  ASSERT_NE(title, nullptr);
  ASSERT_EQ(title->text(), u"Quarterly Sales"_s);
  EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()) + 4);
  EXPECT_LE(title->mapTo(&host, QPoint(title->width(), 0)).x(), host.width());
}

// Captions, values, the title and the subtitle all stand out from the pane in both themes.
TEST(ChartsObjectInfoFrame, EveryTextIsLegibleInBothThemes)
{
  TChartsObjectInfoFrame pane;
  pane.resize(300, 400);
  pane.SetShowTitlePanel(true);
  pane.PrepareShow();
  pane.SetObject(u"Amount by Region"_s, QString(), u"Vertical Bar Chart"_s,
                 Lines({u"Category=Chart"_s, u"Modified Date=2024-05-01"_s, u"Remarks=Drawn for the weekly review"_s}));
  pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  QList<QWidget*> texts = pane.ValueBoxes();
  for (QLabel* label : pane.findChildren<QLabel*>())
    if (label->isVisible() && !label->text().isEmpty())
      texts << label;
  texts << pane.findChild<QLineEdit*>();
  for (const TMendShot& shot : ShootMend(&pane, u"information-pane"_s, [&](bool) { pane.ApplyTheme(); }))
    for (QWidget* text : texts) {
      const QRect area(text->mapTo(&pane, QPoint(0, 0)), text->size());
      EXPECT_GE(AreaContrast(shot.Image, area), TextContrastMinimum) << ShotName(shot) << " " << text->metaObject()->className();
    }
}

TEST(ChartsObjectInfoFrame, ShowsNoTitlePanelUnlessAsked)
{
  TChartsObjectInfoFrame pane;
  pane.PrepareShow();
  pane.SetObject(u"Sales"_s, QString(), QString(), Lines({u"Name=Sales"_s}));
  EXPECT_FALSE(pane.IsTitleShown());
  EXPECT_FALSE(pane.MarginPanel()->isVisibleTo(&pane));
}

} // namespace

namespace {

// Hovering a value box shows its copy button, which copies the box's text; leaving the box
// elsewhere hides it. A group's names have no copy button. The button's picture is the
// program's own, so a desktop without an icon theme shows it too.
TEST_F(ChartsObjectInfoFrameTest, OffersACopyButtonWhileTheMouseIsOverAValue)
{
  const QString iconTheme = QIcon::themeName();
  QIcon::setThemeName(u"no-such-icon-theme"_s);
  const auto restoreTheme = qScopeGuard([&iconTheme] { QIcon::setThemeName(iconTheme); });
  FPane.SetObject(QString(), QString(), QString(),
                  {{u"Path=/data/sales.qbi"_s, 0, std::nullopt}, {u"Server"_s, 0, QStringList{u"Host=localhost"_s}}});
  const QList<QWidget*> boxes = FPane.ValueBoxes();
  ASSERT_EQ(boxes.size(), 3);
  TCopyToClipboardButton* button = FPane.CopyButtonOf(boxes[0]);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(FPane.CopyButtonOf(boxes[1]), nullptr);
  EXPECT_NE(FPane.CopyButtonOf(boxes[2]), nullptr);
  EXPECT_FALSE(button->isVisible());

  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(boxes[0], &enter);
  EXPECT_TRUE(button->isVisible());
  EXPECT_TRUE(boxes[0]->geometry().contains(button->geometry().center()));
  EXPECT_TRUE(HasPaintedPixel(button->icon().pixmap(16, 16).toImage()));
  button->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"/data/sales.qbi"_s);

  QCursor::setPos(FPane.mapToGlobal(QPoint(-500, -500)));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(boxes[0], &leave);
  EXPECT_FALSE(button->isVisible());
}

// The copy button sits just right of the value's text. It has the pane's face, a hover colour ten
// steps off it (lighter in the dark theme, darker in the light one) and the theme's border
// colour; a click shows the copied picture and tip and keeps the hover colour after the mouse
// left, until the button shows again. In both themes; pictures in test-output/completion.
TEST_F(ChartsObjectInfoFrameTest, TheCopyButtonShowsItsHoverAndCopiedLookInBothThemes)
{
  FPane.SetObject(QString(), QString(), QString(), Lines({u"Path=/data/sales.qbi"_s}));
  QWidget* box = FPane.ValueBoxes().first();
  TCopyToClipboardButton* button = FPane.CopyButtonOf(box);
  ASSERT_NE(button, nullptr);
  const QString folder = TestOutputFolder(u"completion"_s);
  const auto moveAway = [this] { QCursor::setPos(FPane.mapToGlobal(QPoint(-500, -500))); };
  const auto picture = [button] { return button->grab().toImage(); };
  const auto corner = [&picture] { return picture().pixelColor(1, 1).toRgb(); };
  const auto shownPicture = [button] { return button->icon().pixmap(16, 16).toImage(); };
  DrawInBothThemes([&](bool dark) -> QImage {
    SCOPED_TRACE(dark ? "dark" : "light");
    const QColor face = ThemeQColor(TThemeColor::RefButtonFace);
    if (dark)
      EXPECT_EQ(face, QColor(0x28, 0x28, 0x28));
    const int step = dark ? 10 : -10;
    const auto channel = [step](int value) { return std::clamp(value + step, 0, 255); };
    const QColor hover(channel(face.red()), channel(face.green()), channel(face.blue()));
    EXPECT_EQ(button->BorderColor(), dark ? QColor(0x1E, 0x50, 0x78) : QColor(0x96, 0xD2, 0xFF));

    moveAway();
    QEvent enterBox(QEvent::Enter);
    QCoreApplication::sendEvent(box, &enterBox);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->x(), box->x() + box->fontMetrics().horizontalAdvance(u"/data/sales.qbi"_s) + 4);
    EXPECT_EQ(corner(), face);
    const QImage copyPicture = shownPicture();
    EXPECT_TRUE(HasPaintedPixel(copyPicture));
    EXPECT_EQ(button->toolTip(), u"Copy to Clipboard"_s);

    QEnterEvent enterButton(QPointF(2, 2), QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(button, &enterButton);
    EXPECT_EQ(corner(), hover);
    button->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"/data/sales.qbi"_s);
    EXPECT_EQ(button->toolTip(), u"Copied"_s);
    const QImage copied = picture();
    copied.save(folder + (dark ? u"/information-pane-copied-dark.png"_s : u"/information-pane-copied-light.png"_s));
    EXPECT_TRUE(HasPaintedPixel(shownPicture()));
    EXPECT_NE(shownPicture(), copyPicture) << "the copied picture";

    moveAway();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(corner(), hover) << "the copied state keeps the hover colour";
    return copied;
  });
}

} // namespace
