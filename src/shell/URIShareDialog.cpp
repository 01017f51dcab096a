/*
 * Runs a modal window that shows one object and a share URI for it in a read-only memo, from which
 * a button copies the text to the clipboard. The object has to be set before PrepareShow, because
 * PrepareShow and BuildURI return early without one. A click on either check box runs BuildURI
 * again, which replaces the whole memo text, so the memo holds the one current URI and the copy
 * button reads it from there. A single-shot timer gives the button its first caption back after a
 * copy.
 */
#include "shell/URIShareDialog.h"

#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/LibStat.h"
#include "icons/ImageCollections.h"
#include "icons/ResourceImages.h"
#include "model/CMBase.h"
#include "model/UsageStatistics.h"
#include "theme/BalloonHint.h"
#include "theme/TextHintMemo.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"
#include "theme/ThemedControls.h"


#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int LinkCopiedMilliseconds = 5000;

// Drops the event when the statistics library is not loaded, so callers need no check of their
// own.
void SendFormEvent(QWidget* form, const char* event)
{
  if (LibStatLoadState() == lsLoaded)
    LibStat::statSendEvent(form, event, 0, 0);
}

int CaptionWidth(const QWidget* control, const QString& caption)
{
  // Mnemonic markers take no room on screen, so they are left out of the measured text. The
  // removal works on a copy; the control keeps its caption.
  return control->fontMetrics().horizontalAdvance(QString(caption).remove(u'&'));
}

} // namespace

// The child widgets belong to the dialog, or in the memo's case to its panel, and are freed with
// it. The panel is declared before the memo in the class, so it exists by the time the memo takes
// it as parent.
TURIShareDialogForm::TURIShareDialogForm(QWidget* owner)
    : TBaseForm(owner), imgObject(new QLabel(this)), laObjectName(new QLabel(this)), laObjectType(new QLabel(this)),
      laDescription(new QLabel(this)), plURIMemo(new QWidget(this)), ckIncludeHostsAndPorts(new TCheckBox(this)),
      ckIncludePasswordTemplate(new TCheckBox(this)), imgIncludePasswordTemplate(new QLabel(this)),
      btCopyToClipboard(new QPushButton(this)), tiCopy(new QTimer(this)), FURIMemo(new TTextHintMemo(plURIMemo)),
      hiShowPasswordTemplate(new TDeverirHint(this))
{
  setWindowTitle(Translate(u"Share via Deverir URI"_s));
  setFixedSize(650, 370);
  if (ImageCollection16x16)
    setWindowIcon(ImageCollection16x16->Icon(ImageIndex16x16::OV_Share, IsDarkTheme()));
  imgObject->setGeometry(16, 16, 64, 64);
  imgObject->setAlignment(Qt::AlignCenter);
  QFont nameFont = laObjectName->font();
  nameFont.setPointSize(10);
  nameFont.setBold(true);
  laObjectName->setFont(nameFont);
  laObjectName->move(88, imgObject->y() + 8);
  laObjectName->adjustSize();
  // bottom() is the last pixel row inside the label, so 1 reaches the first free row and 4 is the
  // gap: a name at y 24 that is 16 high ends at row 39, and the type starts at 44.
  laObjectType->move(88, laObjectName->geometry().bottom() + 1 + 4);
  BindThemeColor(laObjectName, QPalette::WindowText, TThemeColor::InfoTitleText);
  BindThemeColor(laObjectType, QPalette::WindowText, TThemeColor::InfoDetailText);
  laDescription->move(16, 88);
  plURIMemo->setGeometry(16, 109, 618, 212);
  plURIMemo->setAutoFillBackground(true);
  auto* memoLayout = new QVBoxLayout(plURIMemo);
  // The margin of one pixel leaves the panel's background visible around the frameless memo, which
  // makes it the border that ApplyTheme colours.
  memoLayout->setContentsMargins(1, 1, 1, 1);
  memoLayout->addWidget(FURIMemo);
  FURIMemo->setFrameShape(QFrame::NoFrame);
  FURIMemo->setReadOnly(true);
  FURIMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The doubled ampersand draws as one; a single one would mark a shortcut key.
  ckIncludeHostsAndPorts->setText(Translate(u"Include hosts && ports"_s));
  ckIncludeHostsAndPorts->setGeometry(16, 329, 120, 17);
  ckIncludeHostsAndPorts->setChecked(true);
  ckIncludePasswordTemplate->setText(Translate(u"Include password template"_s));
  ckIncludePasswordTemplate->setGeometry(144, 329, 120, 17);
  imgIncludePasswordTemplate->resize(16, 16);
  // Sends the picture's mouse events through eventFilter, which shows and hides the hint.
  imgIncludePasswordTemplate->installEventFilter(this);
  hiShowPasswordTemplate->Description =
    Translate(u"You can share passwords for opening or creating connections."_s) + u"\n"_s +
    Translate(u"Deverir will not reveal passwords. Replace <PASSWORD> with your password."_s) + u"\n"_s +
    Translate(u"* Special characters must be percent-encoded (e.g., & is encoded as %26; = is encoded as %3d)."_s);
  btCopyToClipboard->setText(Translate(u"Copy Deverir URI"_s));
  btCopyToClipboard->setGeometry(484, 329, 150, 25);
  tiCopy->setSingleShot(true);
  tiCopy->setInterval(LinkCopiedMilliseconds);
  // clicked comes from the user's action and not from setChecked, so code that sets a box itself
  // has to call BuildURI as well.
  connect(ckIncludeHostsAndPorts, &QCheckBox::clicked, this, &TURIShareDialogForm::BuildURI);
  connect(ckIncludePasswordTemplate, &QCheckBox::clicked, this, [this] {
    BuildURI();
    LayoutBottomRow();
  });
  connect(btCopyToClipboard, &QPushButton::clicked, this, &TURIShareDialogForm::btCopyToClipboardClick);
  connect(tiCopy, &QTimer::timeout, this, &TURIShareDialogForm::tiCopyTimer);
  LayoutBottomRow();
}

// Sizes both check boxes to their translated captions and lines up what follows. With a caption
// 110 wide, the first box is 134 wide and spans 16 to 149, so the second starts at 149 + 1 + 8 =
// 158. The fixed widths and left edges given in the constructor serve only until this runs.
void TURIShareDialogForm::LayoutBottomRow()
{
  ckIncludeHostsAndPorts->setFixedWidth(CaptionWidth(ckIncludeHostsAndPorts, ckIncludeHostsAndPorts->text()) + 24);
  ckIncludePasswordTemplate->setFixedWidth(CaptionWidth(ckIncludePasswordTemplate, ckIncludePasswordTemplate->text()) +
                                           24);
  ckIncludePasswordTemplate->move(ckIncludeHostsAndPorts->geometry().right() + 1 + 8, ckIncludePasswordTemplate->y());
  imgIncludePasswordTemplate->move(ckIncludePasswordTemplate->geometry().right() + 1,
                                   ckIncludePasswordTemplate->y() +
                                     (ckIncludePasswordTemplate->height() - imgIncludePasswordTemplate->height()) / 2);
}

void TURIShareDialogForm::PrepareShow()
{
  // Without an object the labels stay empty and no URI is built.
  if (!FCMBase)
    return;
  // Pictures get the device pixels of the dialog's screen, so that they stay sharp on a dense one.
  const qreal ratio = devicePixelRatioF();
  // The object's picture is the program's own or, as a workspace's, a resource library's.
  const QImage picture = FormPicture(DarkResourceName(FCMBase->GetImage64Str(), IsDarkTheme()), ratio);
  imgObject->setPixmap(PixmapFittedAtRatio(picture, QSize(64, 64), ratio));
  laObjectName->setText(FCMBase->FName_Cache);
  // The labels stand in no layout, so each has to be resized after its text changes or a longer
  // text would be cut off.
  laObjectName->adjustSize();
  laObjectType->setText(FCMBase->GetObjectTypeString());
  laObjectType->adjustSize();
  laDescription->setText(
    Translate(u"You can copy this Deverir URI to share \"%s\":"_s).replace(u"%s"_s, FCMBase->FName_Cache));
  laDescription->adjustSize();
  if (ImageCollection16x16)
    imgIncludePasswordTemplate->setPixmap(QPixmap::fromImage(
      ImageCollection16x16->DrawForScreen(ImageIndex16x16::OV_Information, 16, ratio, IsDarkTheme())));
  BuildURI();
}

void TURIShareDialogForm::BuildURI()
{
  // Leaves the memo's text as it is when there is no object or no core library to ask.
  if (!FCMBase || !CCDeverir)
    return;
  FURIMemo->setPlainText(CCDeverir->generateURI(FCMBase->CCHandle(), QString(), ckIncludeHostsAndPorts->isChecked(),
                                                ckIncludePasswordTemplate->isChecked(), u"deverir"_s));
  // setPlainText puts the cursor at the start; moving it to the end brings the last part of a long
  // URI into view.
  FURIMemo->moveCursor(QTextCursor::End);
}

void TURIShareDialogForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  // Works on a copy of the palette and changes only the window colour, so the panel's other
  // colours stay as they were.
  QPalette palette = plURIMemo->palette();
  palette.setColor(QPalette::Window, ThemeQColor(TThemeColor::MemoPanelBorder));
  plURIMemo->setPalette(palette);
}

void TURIShareDialogForm::btCopyToClipboardClick()
{
  QGuiApplication::clipboard()->setText(FURIMemo->toPlainText());
  SendFormEvent(this, "Event:URIShareForm:CopyURI");
  // Starting a running timer begins its interval anew: after clicks at 0 and 3 seconds the caption
  // changes back at 8.
  tiCopy->start();
  btCopyToClipboard->setText(Translate(u"Copied"_s));
}

void TURIShareDialogForm::tiCopyTimer()
{
  tiCopy->stop();
  btCopyToClipboard->setText(Translate(u"Copy Deverir URI"_s));
}

void TURIShareDialogForm::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    // Ends exec() with the rejected result; the return keeps the base class from handling the same
    // key again.
    reject();
    return;
  }
  TBaseForm::keyPressEvent(event);
}

// The hint shows at the middle of the info picture's top edge while the mouse is on it.
bool TURIShareDialogForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == imgIncludePasswordTemplate && event->type() == QEvent::Enter)
    hiShowPasswordTemplate->ShowHint(
      imgIncludePasswordTemplate->mapToGlobal(QPoint(imgIncludePasswordTemplate->width() / 2, 0)));
  else if (watched == imgIncludePasswordTemplate && event->type() == QEvent::Leave)
    hiShowPasswordTemplate->HideHint();
  // The filter only watches: the events it reacts to still go on to the base class.
  return TBaseForm::eventFilter(watched, event);
}

void ShowURIShareDialog(QWidget* owner, TCMBase* object)
{
  if (!object)
    return;
  TURIShareDialogForm dialog(owner);
  dialog.SetCMBase(object);
  dialog.PrepareShow();
  // Read once, so that the opened and closed reports come as a pair even if the load state changes
  // while the dialog is up.
  const bool statLoaded = LibStatLoadState() == lsLoaded;
  if (statLoaded)
    LibStat::statFormOpened(&dialog);
  SendFormEvent(&dialog, "Event:URIShareForm:OpenForm");
  // Blocks until the dialog closes. The object must live that long, since each click on a check
  // box asks for its URI again.
  dialog.exec();
  SendFormEvent(&dialog, "Event:URIShareForm:CloseForm");
  if (statLoaded)
    LibStat::statFormClosed(&dialog);
}
