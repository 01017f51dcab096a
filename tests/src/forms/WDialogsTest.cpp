// The message, question and confirmation boxes, run for real: each test acts on the modal box
// once it is shown, as a person would, and checks what the routine answers.
#include "forms/WDialogAdvOptions.h"
#include "theme/CopyToClipboardButton.h"
#include "forms/WDialogForm.h"
#include "forms/WDialogs.h"
#include "core/DeverirOptions.h"
#include "theme/ThemeStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include "support/ModalDialogs.h"
#include "support/ImageChecks.h"
#include "support/OpenedUrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using TBoxAction = std::function<void(TWDialogForm&)>;

// Has to be called before the routine that opens the box, because that routine blocks in the modal
// loop until the box closes. The action runs inside that call and must close the box itself, by a
// button, a key or reject(); otherwise the routine does not return and the test hangs.
void OnBox(TBoxAction act) { OnModalDialog<TWDialogForm>(std::move(act)); }

// A key pressed where the keyboard focus is.
void PressKey(TWDialogForm& form, int key)
{
  // The focused widget gets the key first, as from a keyboard, and Qt hands it on to the parents,
  // up to the form, while nobody accepts it. Without a focused widget the form gets it directly.
  QWidget* focus = QApplication::focusWidget();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(focus ? focus : &form, &press);
}

// A QLabel has no click(), so a press and a release are sent to it. sendEvent delivers at once, so
// the label's handlers have run when this returns.
void ClickLabel(QLabel* label)
{
  const QPointF at(2, 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // A release names the button that caused it, but that button is no longer held, hence NoButton
  // as the set of pressed buttons.
  QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(label, &press);
  QApplication::sendEvent(label, &release);
}

// Links are told from the message and other labels by their hand cursor. They come in the order of
// the form's child list, which the tests compare with the order of the addresses in the text.
QList<QLabel*> LinkLabels(const TWDialogForm& form)
{
  QList<QLabel*> links;
  for (QLabel* label : form.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (label->cursor().shape() == Qt::PointingHandCursor)
      links.append(label);
  return links;
}

QList<QPushButton*> VisibleButtonsLeftToRight(const TWDialogForm& form)
{
  QList<QPushButton*> buttons;
  for (QPushButton* button : {form.btOK, form.btYes, form.btNo, form.btCancel, form.btAdvanced})
    if (button->isVisible())
      buttons.append(button);
  // The list above has a fixed order that says nothing about the layout; sorting by x gives the
  // order in which a user reads the buttons.
  std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
  return buttons;
}

bool ShowsStockIcon(const TWDialogForm& form, QStyle::StandardPixmap pixmap)
{
  // Rendered from the form's own style at the size and pixel ratio of the form's icon label,
  // because the images are compared pixel by pixel and another scale would not be equal.
  const QImage expected =
    form.style()->standardIcon(pixmap).pixmap(form.Image1->size(), form.devicePixelRatio()).toImage();
  return form.Image1->isVisible() && form.Image1->pixmap().toImage() == expected;
}

// The full width of the primary screen in device-independent pixels, including space taken by
// panels.
int ScreenWidth() { return QGuiApplication::primaryScreen()->geometry().width(); }

} // namespace

TEST(WDialogsTest, PresenterTakesTheMessageBoxesInsteadOfShowingThem)
{
  QList<std::pair<QString, int>> shown;
  SetMessagePresenter([&shown](const QString& message, int iconId) { shown.append({message, iconId}); });
  WShowError(u"Missing required library libcc.so"_s);
  WShowWarning(u"warning"_s);
  WShowMessage(u"information"_s, StockIconInformation);
  WMessageBox(u"see https://example.com"_s, true, StockIconQuestion);
  // The presenter stays installed beyond this test and writes to the local list by reference. It
  // is removed here so that later tests get real boxes and nothing is written to a list that no
  // longer exists.
  SetMessagePresenter({});

  const QList<std::pair<QString, int>> expected = {{u"Missing required library libcc.so"_s, StockIconError},
                                                   {u"warning"_s, StockIconWarning},
                                                   {u"information"_s, StockIconInformation},
                                                   {u"see https://example.com"_s, StockIconQuestion}};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(WDialogsTest, EachBoxShowsItsCaptionIconAndButtonsInACentredBottomRow)
{
  // One row for each box: Run opens it, the other fields say how it must look. An empty Caption
  // expects an empty window title.
  struct TCase {
    const char* Name;
    std::function<void()> Run;
    QString Caption;
    QStyle::StandardPixmap Icon;
    QStringList Buttons;
  };
  // Declared outside the table because the last row's closure keeps a reference to it and runs
  // only in the loop below.
  bool ticked = false;
  const std::vector<TCase> cases = {
    {"WShowError", [] { WShowError(u"Failed."_s); }, QString(), QStyle::SP_MessageBoxCritical, {u"OK"_s}},
    {"WShowWarning", [] { WShowWarning(u"Careful."_s); }, QString(), QStyle::SP_MessageBoxWarning, {u"OK"_s}},
    {"WAskSaveChanges",
     [] { WAskSaveChanges(u"Save changes?"_s); },
     u"Confirm"_s,
     QStyle::SP_MessageBoxQuestion,
     {u"Save"_s, u"Don't Save"_s, u"Cancel"_s}},
    {"WAskCustomEx",
     [] { WAskCustomEx(u"Reload"_s, u"Reload the file?"_s, u"Reload all"_s, u"Keep"_s, true, true, false); },
     u"Reload"_s,
     QStyle::SP_MessageBoxQuestion,
     {u"Reload all"_s, u"Keep"_s, u"Cancel"_s}},
    {"WAskYesNo",
     [] { WAskYesNo(u"Change Type"_s, u"Change it?"_s, u"Yes"_s, u"No"_s, false, true, StockIconInformation); },
     u"Change Type"_s,
     QStyle::SP_MessageBoxInformation,
     {u"Yes"_s, u"No"_s}},
    {"WConfirmQuestion",
     [] { WConfirmQuestion(u"Continue?"_s); },
     QString(),
     QStyle::SP_MessageBoxQuestion,
     {u"OK"_s, u"Cancel"_s}},
    {"WConfirmDelete",
     [] { WConfirmDelete(u"Delete it?"_s); },
     u"Confirm Delete"_s,
     QStyle::SP_MessageBoxWarning,
     {u"Delete"_s, u"Cancel"_s}},
    {"WConfirmWarning",
     [] { WConfirmWarning(u"Confirm Reload"_s, u"Reload"_s, u"Reload?"_s, false); },
     u"Confirm Reload"_s,
     QStyle::SP_MessageBoxWarning,
     {u"Reload"_s, u"Cancel"_s}},
    {"WConfirm with Advanced",
     [] { WConfirm(u"Go?"_s, nullptr, u"Go"_s, QString(), true, StockIconQuestion, false); },
     u"Go"_s,
     QStyle::SP_MessageBoxQuestion,
     {u"OK"_s, u"Cancel"_s, u"Advanced"_s}},
    {"WConfirmWithCheckBox",
     [&ticked] { WConfirmWithCheckBox(u"Copy?"_s, u"Copy"_s, u"With data"_s, ticked, false); },
     u"Confirm"_s,
     QStyle::SP_MessageBoxQuestion,
     {u"Copy"_s, u"Cancel"_s}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OnBox([&c](TWDialogForm& form) {
      EXPECT_EQ(form.windowTitle(), c.Caption);
      EXPECT_TRUE(ShowsStockIcon(form, c.Icon));
      const QList<QPushButton*> buttons = VisibleButtonsLeftToRight(form);
      QStringList captions;
      for (const QPushButton* button : buttons)
        captions.append(button->text());
      EXPECT_EQ(captions, c.Buttons);
      for (qsizetype i = 0; i < buttons.size(); ++i) {
        // A caption that needs more room widens its button, but 75 is the least width. The next
        // check keeps 16 pixels free between the row and the lower edge of the box.
        EXPECT_GE(buttons[i]->width(), 75);
        EXPECT_EQ(buttons[i]->y(), form.height() - buttons[i]->height() - 16);
        // Neighbours stand exactly 5 pixels apart; the first button has no left neighbour to
        // measure from.
        if (i > 0) {
          EXPECT_EQ(buttons[i]->x(), buttons[i - 1]->x() + buttons[i - 1]->width() + 5);
        }
      }
      // Compares the free space on both sides of the row. Two buttons 75 wide with their gap take
      // 155, which leaves 72 and 73 in a box 300 wide; a difference of up to 6 is accepted.
      const int rightMargin = form.width() - buttons.last()->x() - buttons.last()->width();
      EXPECT_LE(std::abs(buttons.first()->x() - rightMargin), 6);
      EXPECT_FALSE(form.edUserInput->isVisible());
      form.reject();
    });
    c.Run();
  }
}

TEST(WDialogsTest, KeysAndButtonsGiveTheModalResults)
{
  // Run opens the box and returns its modal result, Act is what the user does in it, and Expected
  // is the answer that must come back.
  struct TCase {
    const char* Name;
    std::function<int()> Run;
    TBoxAction Act;
    int Expected;
  };
  const auto enter = [](TWDialogForm& form) { PressKey(form, Qt::Key_Return); };
  const auto escape = [](TWDialogForm& form) { PressKey(form, Qt::Key_Escape); };
  const auto closeBox = [](TWDialogForm& form) { form.close(); };
  // The focus is moved to the check box first. Enter there has to act as the default button, which
  // the last two rows check once with OK and once with Cancel as the default.
  const auto enterOnCheckBox = [](TWDialogForm& form) {
    form.ckMessage->setFocus();
    PressKey(form, Qt::Key_Enter);
  };
  // Cancel is the default in this box, so a careless Enter answers mrCancel and deleting takes a
  // press on the Delete button itself.
  const auto confirmDelete = [] { return WConfirmDelete(u"Delete \"Sales\"?"_s); };
  const auto confirmQuestion = [] { return WConfirmQuestion(u"Continue?"_s); };
  const auto saveChanges = [] { return WAskSaveChanges(u"Save changes?"_s); };
  // With these flags Enter answers yes and Escape no. The next closure swaps both flags, and both
  // answers swap with them.
  const auto yesDefault = [] {
    return WAskYesNo(QString(), u"Sure?"_s, u"Yes"_s, u"No"_s, false, true, StockIconQuestion);
  };
  const auto escapeYes = [] {
    return WAskYesNo(QString(), u"Sure?"_s, u"Yes"_s, u"No"_s, true, false, StockIconQuestion);
  };
  // Returns a closure that runs later, when the parameter is gone, so the flag is captured by
  // value. Each run has its own tick state, which these rows do not look at.
  const auto withCheckBox = [](bool cancelIsDefault) {
    return [cancelIsDefault] {
      bool ticked = false;
      return WConfirmWithCheckBox(u"Copy?"_s, u"Copy"_s, u"With data"_s, ticked, cancelIsDefault);
    };
  };
  const std::vector<TCase> cases = {
    {"delete: Enter", confirmDelete, enter, mrCancel},
    {"delete: Escape", confirmDelete, escape, mrCancel},
    {"delete: Delete", confirmDelete, [](TWDialogForm& form) { form.btOK->click(); }, mrOk},
    {"question: Enter", confirmQuestion, enter, mrOk},
    {"question: Escape", confirmQuestion, escape, mrCancel},
    {"question: close box", confirmQuestion, closeBox, mrCancel},
    {"save: Enter", saveChanges, enter, mrYes},
    {"save: Don't Save", saveChanges, [](TWDialogForm& form) { form.btNo->click(); }, mrNo},
    {"save: Escape", saveChanges, escape, mrCancel},
    {"save: close box", saveChanges, closeBox, mrCancel},
    {"yes default: Enter", yesDefault, enter, mrYes},
    {"yes default: Escape", yesDefault, escape, mrNo},
    {"escape answers yes: Enter", escapeYes, enter, mrNo},
    {"escape answers yes: Escape", escapeYes, escape, mrYes},
    {"custom, Yes disabled, focus on Cancel: Enter",
     [] { return WAskCustomEx(u"C"_s, u"M"_s, u"Y"_s, u"N"_s, false, true, true); }, enter, mrCancel},
    {"check box, OK default: Enter on the check box", withCheckBox(false), enterOnCheckBox, mrOk},
    {"check box, Cancel default: Enter on the check box", withCheckBox(true), enterOnCheckBox, mrCancel},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OnBox(c.Act);
    EXPECT_EQ(c.Run(), c.Expected);
  }
}

TEST(WDialogsTest, MessageWrapsAtHalfTheScreenWidthAndSizesTheBox)
{
  // Six copies are too wide for half the screen, so the text has to wrap; a label more than three
  // lines high shows that it did.
  const QString longMessage = u"The connection could not be opened because the server refused it. "_s.repeated(6);
  OnBox([&](TWDialogForm& form) {
    EXPECT_LE(form.laMessage->width(), ScreenWidth() / 2);
    EXPECT_GT(form.laMessage->height(), 3 * form.laMessage->fontMetrics().height());
    // The message sets the width: its right edge plus 16, but never below 200. A label at x 48
    // that is 400 wide gives a box of 464, with the single button, if 75 wide, at 194.
    EXPECT_EQ(form.width(), std::max(200, form.laMessage->x() + form.laMessage->width() + 16));
    EXPECT_EQ(form.btOK->x(), (form.width() - form.btOK->width()) / 2);
    form.btOK->click();
  });
  WShowError(longMessage);

  OnBox([](TWDialogForm& form) {
    EXPECT_EQ(form.width(), 300) << "a question box is at least 300 wide";
    form.reject();
  });
  WAskSaveChanges(u"Close?"_s);

  const QString yes = u"Save the workspace and all open windows"_s;
  OnBox([&yes](TWDialogForm& form) {
    // The button grows with its caption, 16 pixels wider than the text, while the short "No" stays
    // at the least width.
    EXPECT_EQ(form.btYes->width(), form.fontMetrics().horizontalAdvance(yes) + 16);
    EXPECT_EQ(form.btNo->width(), 75);
    // Here the buttons set the width, not the short message: 25 pixels for each end, two gaps of 5
    // and the three button widths.
    EXPECT_EQ(form.width(), 25 + form.btYes->width() + 5 + form.btNo->width() + 5 + form.btCancel->width() + 25);
    EXPECT_EQ(form.btNo->x(), (form.width() - form.btNo->width()) / 2) << "No sits in the middle";
    form.reject();
  });
  WAskYesNoCancel(u"Close?"_s, yes, u"No"_s);
}

TEST(WDialogsTest, ConfirmCentresAOneLineMessageOnTheIconAndStartsWithoutIconAtTheLeft)
{
  struct TCase {
    const char* Name;
    QString Message;
    int IconId;
  };
  // The second message mixes the three kinds of line break, \r\n, \n and \r, for a label taller
  // than the icon. An icon id of 0 means that no icon is shown.
  const std::vector<TCase> cases = {
    {"one line", u"Remove it?"_s, StockIconWarning},
    {"several lines", u"First line\r\nSecond line\nThird line\rFourth line"_s, StockIconWarning},
    {"no icon", u"Remove it?"_s, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OnBox([&c](TWDialogForm& form) {
      const int height = form.laMessage->height();
      // The icon is 32 high and starts at 8, and the label is centred on it: a label 16 high
      // starts at 16. At a height of 48 the formula reaches 0; a label 64 high would give -8, so
      // max keeps it from starting above the box.
      EXPECT_EQ(form.laMessage->y(), std::max(0, 8 + (32 - height) / 2));
      if (height > 48) {
        EXPECT_EQ(form.laMessage->y(), 0);
      }
      EXPECT_EQ(form.Image1->isVisible(), c.IconId != 0);
      // Without an icon the message moves left into the free space, from 48 to 16.
      EXPECT_EQ(form.laMessage->x(), c.IconId != 0 ? 48 : 16);
      form.reject();
    });
    WConfirm(c.Message, nullptr, QString(), QString(), false, c.IconId, false);
  }
}

TEST(WDialogsTest, MessageBoxLinksLieOverTheirAddressesAndOpenOnlyWebAndMailAddresses)
{
  TOpenedUrls opened;
  // The addresses end in different ways: at a comma, a closing bracket, a blank inside quotes and
  // a semicolon. The file address stands among them as one that must not become a link.
  const QString message = u"Visit https://example.com/a, now\r\nor see (http://example.org). Or "
                          "\"https://q.example/x y\" or file:///etc/passwd or mailto:desk@example.com;"_s;
  OnBox([](TWDialogForm& form) {
    EXPECT_TRUE(LinkLabels(form).isEmpty()) << "links were not asked for";
    form.btOK->click();
  });
  WMessageBox(message, false, StockIconInformation);

  OnBox([&opened](TWDialogForm& form) {
    const QList<QLabel*> links = LinkLabels(form);
    QStringList texts;
    for (const QLabel* link : links)
      texts.append(link->text());
    EXPECT_EQ(texts, QStringList({u"https://example.com/a"_s, u"http://example.org"_s, u"https://q.example/x"_s,
                                  u"mailto:desk@example.com"_s}))
      << "a link is the address alone, without the punctuation around it; a file address is no link";
    // The links are used by index below, so a wrong count has to stop the action here.
    ASSERT_EQ(links.size(), 4);
    const QFontMetrics metrics = form.laMessage->fontMetrics();
    const int space = metrics.horizontalAdvance(u' ');
    // The link must cover the address as drawn in the message, so its x is the message's x plus
    // the measured width of "Visit" and one blank.
    EXPECT_EQ(links[0]->pos(), form.laMessage->pos() + QPoint(metrics.horizontalAdvance(u"Visit"_s) + space, 0));
    // The line break in the message puts the second address one line spacing lower. Before it
    // stand "or", "see", a blank after each, and the opening bracket, whose widths are added up
    // below.
    const int secondLine = form.laMessage->y() + metrics.lineSpacing();
    EXPECT_EQ(links[1]->pos(), QPoint(form.laMessage->x() + metrics.horizontalAdvance(u"or"_s) + space +
                                        metrics.horizontalAdvance(u"see"_s) + space + metrics.horizontalAdvance(u"("_s),
                                      secondLine))
      << "the label lies over the address inside its word";
    for (QLabel* link : links) {
      EXPECT_TRUE(link->font().underline());
      EXPECT_EQ(link->palette().color(link->foregroundRole()), QColor(Qt::blue)) << "the light theme's link colour";
      EXPECT_TRUE(form.laMessage->geometry().contains(link->geometry().topLeft()));
      // The clicks are delivered at once and in text order, so the recorded addresses can be
      // compared in that order right after the loop.
      ClickLabel(link);
    }
    EXPECT_EQ(opened.Urls, QList<QUrl>({QUrl(u"https://example.com/a"_s), QUrl(u"http://example.org"_s),
                                        QUrl(u"https://q.example/x"_s), QUrl(u"mailto:desk@example.com"_s)}));
    form.btOK->click();
  });
  WMessageBox(message, true, StockIconInformation);
}

// In the dark theme a link drawn in plain blue on the dark form could hardly be read; its ink
// stands out from the form as well as body text must.
TEST(WDialogsTest, MessageBoxLinksAreReadableInTheDarkTheme)
{
  DeverirOptions.DeverirTheme = themeDark;
  ApplyDarkStyle(false);
  // The theme option and the application's style are set separately and outlast the test, so both
  // are put back, even when an assertion leaves the test early.
  const auto backToLight = qScopeGuard([] {
    DeverirOptions.DeverirTheme = themeWindows;
    ApplyLightStyle(false);
  });
  OnBox([](TWDialogForm& form) {
    const QList<QLabel*> links = LinkLabels(form);
    ASSERT_EQ(links.size(), 1);
    // On a scaled screen grab() returns more pixels than the form's size: at ratio 2 a form 300
    // wide is grabbed 600 wide. Scaling back lets the label's geometry serve as pixel positions.
    QImage image = form.grab().toImage().scaled(form.size());
    const QRect area = links[0]->geometry();
    // The colour just right of the link, at half its height, is taken as the background. Checking
    // that it is dark first shows that the theme took effect; otherwise the contrast would be
    // measured on a light form.
    const QColor background = image.pixelColor(area.right() + 8, area.center().y());
    EXPECT_LT(background.lightness(), 100) << "the form is dark";
    EXPECT_GE(InkContrast(image, area, background), 4.5) << background.name().toStdString();
    form.btOK->click();
  });
  WMessageBox(u"Read https://example.com/help please"_s, true, StockIconInformation);
}

TEST(WDialogsTest, LinksOfAWrappedMessageFollowTheWrapping)
{
  // A thousand characters before the address make the message wrap, so the link's line follows
  // from the wrapping and not from line breaks in the text.
  const QString filler = u"word "_s.repeated(200);
  const QString message = filler + u"https://wrapped.example/end"_s;
  OnBox([](TWDialogForm& form) {
    const QList<QLabel*> links = LinkLabels(form);
    ASSERT_EQ(links.size(), 1);
    const int lineSpacing = form.laMessage->fontMetrics().lineSpacing();
    EXPECT_GT(links[0]->y(), form.laMessage->y());
    // The link must sit on a text line, a whole number of line spacings below the top: with a
    // spacing of 17 an offset of 51 passes and 50 does not.
    EXPECT_EQ((links[0]->y() - form.laMessage->y()) % lineSpacing, 0);
    EXPECT_LE(links[0]->y() + lineSpacing, form.laMessage->y() + form.laMessage->height());
    // The link may reach one pixel past the message's right edge, but no further.
    EXPECT_LE(links[0]->x() + links[0]->width(), form.laMessage->x() + form.laMessage->width() + 1);
    form.btOK->click();
  });
  WMessageBox(message, true, StockIconInformation);
}

TEST(WDialogsTest, MessageWithLinkLineOpensItsAddressOnly)
{
  TOpenedUrls opened;
  // One web address and two of other kinds. The link line is shown for all three, but a click on
  // the last two must open nothing.
  const QStringList urls = {u"https://example.com/help"_s, u"file:///bin/sh"_s, u"javascript:alert(1)"_s};
  for (const QString& url : urls) {
    OnBox([&url](TWDialogForm& form) {
      EXPECT_EQ(form.windowTitle(), u"Deverir Cloud"_s);
      const QList<QLabel*> links = LinkLabels(form);
      ASSERT_EQ(links.size(), 1);
      EXPECT_EQ(links[0]->text(), u"Learn more"_s);
      // The link is a line of its own, at the message's left edge and directly below its last
      // line, so no place inside the text has to be measured.
      EXPECT_EQ(links[0]->pos(), QPoint(form.laMessage->x(), form.laMessage->y() + form.laMessage->height()));
      EXPECT_EQ(form.Image1->y(), form.laMessage->y());
      // The link line takes height of its own, so the button row must start below it and not just
      // below the message.
      EXPECT_GE(form.btOK->y(), links[0]->y() + links[0]->height());
      ClickLabel(links[0]);
      form.btOK->click();
    });
    WShowMessageWithLink(u"Deverir Cloud"_s, u"Your plan has ended."_s, u"Learn more"_s, url, StockIconWarning);
  }
  // The recorder lives through all three boxes, so a single entry shows that the other two clicks
  // were ignored.
  EXPECT_EQ(opened.Urls, QList<QUrl>({QUrl(u"https://example.com/help"_s)}));
}

TEST(WDialogsTest, CopyButtonShowsOverTheMessageAndCopiesIt)
{
  const QString message = u"Error 42: the table \"Orders\" is locked."_s;
  // The button's pictures are the program's own: a desktop without an icon theme shows them too.
  const QString iconTheme = QIcon::themeName();
  QIcon::setThemeName(u"no-such-icon-theme"_s);
  // The icon theme's name belongs to the whole application, so the guard puts it back even when an
  // assertion ends the test early.
  const auto restoreTheme = qScopeGuard([&iconTheme] { QIcon::setThemeName(iconTheme); });
  const auto picture = [](const TCopyToClipboardButton* button) { return button->icon().pixmap(16, 16).toImage(); };
  OnBox([&message, &picture](TWDialogForm& form) {
    auto* button = form.findChild<TCopyToClipboardButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
    // Kept from before the click, to be compared with the picture the button shows afterwards.
    const QImage copy = picture(button);
    EXPECT_FALSE(copy.isNull());

    // The cursor is moved and the enter event is sent by hand as well, so the handler runs without
    // waiting for the window system to report the move.
    QCursor::setPos(form.laMessage->mapToGlobal(QPoint(1, 1)));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), form.laMessage->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(form.laMessage, &enter);
    EXPECT_TRUE(button->isVisible());
    EXPECT_LE(button->x() + button->width(), form.laMessage->x() + form.laMessage->width());

    button->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), message);
    EXPECT_EQ(button->toolTip(), u"Copied"_s);
    EXPECT_FALSE(picture(button).isNull());
    EXPECT_NE(picture(button), copy) << "the button shows that it copied";

    // The form's lower right corner lies outside the message and the button. The cursor goes there
    // before the leave event, so that its position and the event agree.
    QCursor::setPos(form.mapToGlobal(QPoint(form.width() - 1, form.height() - 1)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form.laMessage, &leave);
    EXPECT_FALSE(button->isVisible());
    form.btOK->click();
  });
  WShowMessage(message, StockIconError);
}

TEST(WDialogsTest, ConfirmCaptionGatesOK)
{
  TWDialogAdvOptions options;
  // This caption becomes the text of a check box between the message and the buttons, and OK stays
  // disabled until the box is ticked.
  options.SetConfirmCaption(u"I understand that the data will be lost"_s);
  OnBox([](TWDialogForm& form) {
    EXPECT_TRUE(form.ckMessage->isVisible());
    EXPECT_FALSE(form.btOK->isEnabled());
    EXPECT_LT(form.ckMessage->y() + form.ckMessage->height(), form.btOK->y());
    form.ckMessage->setFocus();
    PressKey(form, Qt::Key_Return);
    ASSERT_TRUE(form.isVisible()) << "Enter does not click a disabled default button";
    // Ticked, unticked and ticked again: OK follows the check box in both directions and ends
    // enabled, so the last click closes the box with mrOk.
    form.ckMessage->click();
    EXPECT_TRUE(form.btOK->isEnabled());
    form.ckMessage->click();
    EXPECT_FALSE(form.btOK->isEnabled());
    form.ckMessage->click();
    form.btOK->click();
  });
  EXPECT_EQ(WConfirm(u"Drop the table?"_s, &options, u"Drop"_s, u"Drop"_s, false, StockIconWarning, false), mrOk);
}

TEST(WDialogsTest, AdvancedOptionsOpenWithTheAdvancedButtonOrAtOnce)
{
  TWDialogAdvOptions options;
  options.Add(u"Also remove the saved queries"_s, false);
  OnBox([](TWDialogForm& form) {
    EXPECT_FALSE(form.gbAdvanced->isVisible());
    ASSERT_TRUE(form.btAdvanced->isEnabled());
    // Taken before the group opens. The box must then grow by the group's height and 8 more: with
    // a group 120 high, from 150 to 278.
    const int height = form.height();
    form.btAdvanced->click();
    EXPECT_TRUE(form.gbAdvanced->isVisible());
    EXPECT_FALSE(form.btAdvanced->isEnabled());
    EXPECT_EQ(form.height(), height + form.gbAdvanced->height() + 8);
    EXPECT_GE(form.btOK->y(), form.gbAdvanced->y() + form.gbAdvanced->height());
    EXPECT_EQ(form.btCancel->y(), form.btOK->y());
    const auto boxes = form.gbAdvanced->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0]->isVisible());
    // The caption may have been broken into lines to fit the group, so line breaks are turned back
    // into blanks before the comparison.
    EXPECT_EQ(boxes[0]->text().replace(u'\n', u' '), u"Also remove the saved queries"_s);
    EXPECT_LE(boxes[0]->x() + boxes[0]->width(), form.gbAdvanced->width());
    form.reject();
  });
  WConfirm(u"Remove?"_s, &options, u"Remove"_s, u"Remove"_s, true, StockIconWarning, false);

  // The same options are used again, but the call below passes false where the first passed true:
  // the group is open from the start and there is no Advanced button.
  OnBox([](TWDialogForm& form) {
    EXPECT_TRUE(form.gbAdvanced->isVisible());
    EXPECT_FALSE(form.btAdvanced->isVisible());
    EXPECT_GE(form.btOK->y(), form.gbAdvanced->y() + form.gbAdvanced->height());
    form.reject();
  });
  WConfirm(u"Remove?"_s, &options, u"Remove"_s, u"Remove"_s, false, StockIconWarning, false);
}

TEST(WDialogsTest, OptionControlsFollowTheirParentsAndExcludeTheirSiblings)
{
  // Two branches are built: Export holds With data, which holds Compressed, and an entry without a
  // caption holds the siblings Overwrite and Append.
  TWDialogAdvOptions options;
  TWDialogAdvOption* parent = options.Add(u"Export"_s, false);
  TWDialogAdvOption* child = parent->Options().Add(u"With data"_s, true);
  TWDialogAdvOption* grandchild = child->Options().Add(u"Compressed"_s, false);
  TWDialogAdvOptions& group = options.Add()->Options();
  TWDialogAdvOption* first = group.Add(u"Overwrite"_s, false);
  TWDialogAdvOption* second = group.Add(u"Append"_s, true);
  OnBox([&](TWDialogForm& form) {
    // Control() gives the widget made for an option and is usable only while the box is up, so it
    // is read inside the action. The casts are checked together before any of them is used.
    auto* parentBox = qobject_cast<QCheckBox*>(parent->Control());
    auto* childBox = qobject_cast<QCheckBox*>(child->Control());
    auto* grandchildBox = qobject_cast<QCheckBox*>(grandchild->Control());
    auto* firstBox = qobject_cast<QCheckBox*>(first->Control());
    auto* secondBox = qobject_cast<QCheckBox*>(second->Control());
    ASSERT_TRUE(parentBox && childBox && grandchildBox && firstBox && secondBox);
    EXPECT_GT(childBox->x(), parentBox->x()) << "children are indented under their parent";
    // With data starts ticked although it is disabled, because its initial value is shown as
    // given. The tick is lost only when Export is switched off after having been on.
    EXPECT_FALSE(childBox->isEnabled());
    EXPECT_TRUE(childBox->isChecked());
    EXPECT_TRUE(firstBox->isEnabled() && secondBox->isEnabled()) << "a top-level group enables its members";

    parentBox->click();
    EXPECT_TRUE(childBox->isEnabled());
    EXPECT_TRUE(grandchildBox->isEnabled()) << "the ticked child allows its own child";
    // Unticking Export works down the branch: With data is disabled and loses its tick, and
    // Compressed is disabled with it.
    parentBox->click();
    EXPECT_FALSE(childBox->isEnabled());
    EXPECT_FALSE(childBox->isChecked()) << "a disabled child loses its tick";
    EXPECT_FALSE(grandchildBox->isEnabled());

    // Ticking Overwrite disables and unticks Append; unticking it again makes Append available.
    firstBox->click();
    EXPECT_FALSE(secondBox->isEnabled());
    EXPECT_FALSE(secondBox->isChecked());
    firstBox->click();
    EXPECT_TRUE(secondBox->isEnabled());
    form.reject();
  });
  WConfirm(u"Export?"_s, &options, u"Export"_s, QString(), false, StockIconQuestion, false);
  // The options outlive the box, so an option must not keep a pointer to a widget that was
  // destroyed with it.
  EXPECT_EQ(parent->Control(), nullptr) << "controls are gone with the box";
}

TEST(WDialogsTest, OptionResultsAndTheCheckBoxStateComeBackEvenAfterCancel)
{
  TWDialogAdvOptions options;
  TWDialogAdvOption* keep = options.Add(u"Keep a backup"_s, true);
  TWDialogAdvOption* notify = options.Add(u"Notify the owner"_s, false);
  TWDialogAdvOption* label = options.Add(u"Pick one:"_s, TWDialogAdvControlClass::Label, false);
  TWDialogAdvOption* now = options.Add(u"Now"_s, TWDialogAdvControlClass::RadioButton, true);
  TWDialogAdvOption* later = options.Add(u"Later"_s, TWDialogAdvControlClass::RadioButton, false);
  OnBox([&](TWDialogForm& form) {
    EXPECT_TRUE(qobject_cast<QLabel*>(label->Control()));
    // Each click turns an initial value round: Keep a backup goes from true to false and Notify
    // the owner from false to true. Later takes the choice away from Now, since radio buttons
    // exclude each other.
    qobject_cast<QCheckBox*>(keep->Control())->click();
    qobject_cast<QCheckBox*>(notify->Control())->click();
    qobject_cast<QRadioButton*>(later->Control())->click();
    // Escape cancels the box, yet the results read below are those of the clicks. A caller has to
    // look at the modal result before acting on them.
    PressKey(form, Qt::Key_Escape);
  });
  EXPECT_EQ(WConfirm(u"Move?"_s, &options, u"Move"_s, QString(), false, StockIconQuestion, false), mrCancel);
  EXPECT_FALSE(keep->Result());
  EXPECT_TRUE(notify->Result());
  EXPECT_FALSE(now->Result());
  EXPECT_TRUE(later->Result());

  // The variable goes in as the initial state of the check box and comes back as its last one:
  // true, then one click, gives false, although the box is cancelled.
  bool ticked = true;
  OnBox([](TWDialogForm& form) {
    EXPECT_TRUE(form.ckMessage->isChecked());
    EXPECT_EQ(form.ckMessage->text(), u"Include sub-objects"_s);
    form.ckMessage->click();
    form.btCancel->click();
  });
  EXPECT_EQ(WConfirmWithCheckBox(u"Copy?"_s, u"Copy"_s, u"Include sub-objects"_s, ticked, false), mrCancel);
  EXPECT_FALSE(ticked);
}
