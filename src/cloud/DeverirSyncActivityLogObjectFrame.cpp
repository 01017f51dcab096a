/*
 * Shows what is known about one object: rows for its avatars and its locations, then a caption and
 * a value for each property. LoadObject runs the whole cycle: the old rows' controls go to a spare
 * store, the Add methods take them from there while passing the next free y along, and what is
 * left over is freed. The values are read-only, with a copy button on hover. A cloud's rows also
 * carry links, whose clicks go through the log's handlers to the host. When the width changes, the
 * rows are either stretched or loaded anew.
 */
#include "cloud/DeverirSyncActivityLogObjectFrame.h"

#include "cloud/CloudLinks.h"
#include "cloud/CloudMembersAvatar.h"
#include "cloud/DeverirSyncActivityLog.h"
#include "core/TextRoutines.h"
#include "theme/CopyToClipboardButton.h"
#include "core/DeverirTheme.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "icons/ImageCollections.h"
#include "icons/ImageRoutines.h"
#include "model/CMCloud.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Indexes into ImageCollection16x16, used by AddStatusIcon.
constexpr int PendingImage = 372, ConflictImage = 127;

// Captions whose value is a wrapped block of text.
bool IsTextCaption(const QString& caption)
{
  return caption == u"Comment"_s || caption == u"Last Sync Status"_s || caption == u"Remarks"_s || caption == u"Text"_s;
}

void UseCaptionFont(QLabel* label)
{
  QFont font = label->font();
  font.setPointSize(10);
  label->setFont(font);
  BindThemeColor(label, QPalette::WindowText, TThemeColor::CloudSecondaryText);
}

} // namespace

TDeverirSyncActivityLogObjectFrame::TDeverirSyncActivityLogObjectFrame(TDeverirSyncActivityLog* log, QWidget* parent)
    : QFrame(parent), FLog(log)
{
  setObjectName(u"DeverirSyncActivityLogObjectFrame"_s);
  auto* layout = NewColumnLayout(this);
  plContent = NewNamedPanel(this, u"plContent"_s);
  plSeperatorBottom = NewNamedPanel(this, u"plSeperatorBottom"_s);
  plSeperatorBottom->setFixedHeight(1);
  // Its own background, not the list's base it lies on.
  plSeperatorBottom->setBackgroundRole(QPalette::Window);
  plSeperatorBottom->setAutoFillBackground(true);
  BindThemeColor(plSeperatorBottom, QPalette::Window, TThemeColor::CloudLogSeparator);
  layout->addWidget(plContent, 1);
  layout->addWidget(plSeperatorBottom);
  // The frame takes no room until an object is loaded.
  setFixedHeight(0);
}

QStringList TDeverirSyncActivityLogObjectFrame::Captions() const
{
  QStringList captions;
  // The "Uploading..." label sits in FLabels only to be recycled with the captions, so it is left
  // out. A status row whose label holds an icon gives an empty text here.
  for (const QLabel* label : FLabels)
    if (label != FUploading)
      captions.append(label->text());
  return captions;
}

QStringList TDeverirSyncActivityLogObjectFrame::Values() const { return EditTexts(FValues); }

QToolButton* TDeverirSyncActivityLogObjectFrame::CopyButtonOf(QWidget* valueBox) const
{
  return FCopyButtonOf.value(valueBox);
}

void TDeverirSyncActivityLogObjectFrame::RecycleRows()
{
  // Everything is hidden first; LoadObject shows again what the new rows use.
  for (QWidget* control : plContent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    control->hide();
  FSpare.Images.append(FImages);
  FSpare.Labels.append(FLabels);
  FSpare.StatusIcons.append(FLabelImages);
  FSpare.Links.append(FLinks);
  FSpare.Reveals.append(FRevealLabels);
  FSpare.CopyButtons.append(FCopyPanels);
  // FValues holds line edits from NewValueEdit and memos from AddPropertyRow, so what is no memo
  // can be cast to a line edit without a check.
  for (QWidget* value : FValues)
    if (auto* memo = qobject_cast<QPlainTextEdit*>(value))
      FSpare.Memos.append(memo);
    else
      FSpare.Edits.append(static_cast<QLineEdit*>(value));
  FImages.clear();
  FLabels.clear();
  FLabelImages.clear();
  FValues.clear();
  FLinks.clear();
  // A recycled link has no action until AddLink gives it a new one; a click meanwhile finds
  // nothing in RaiseLink.
  FLinkActions.clear();
  FRevealLabels.clear();
  FCopyPanels.clear();
  FCopyButtonOf.clear();
  FStretched.clear();
  FUploading = nullptr;
  FHasMemo = false;
  FHasCloudLinks = false;
  // LoadObject sets this again only before the property rows, so a resize in between starts no
  // second load.
  FObject = nullptr;
}

void TDeverirSyncActivityLogObjectFrame::FreeSpareControls(bool revealsToo)
{
  // An image leaves the theme's pictures first.
  for (QLabel* image : FSpare.Images)
    BindThemePicture(image, QString());
  QList<QWidget*> spare;
  spare << QList<QWidget*>(FSpare.Images.begin(), FSpare.Images.end())
        << QList<QWidget*>(FSpare.Labels.begin(), FSpare.Labels.end())
        << QList<QWidget*>(FSpare.StatusIcons.begin(), FSpare.StatusIcons.end())
        << QList<QWidget*>(FSpare.Links.begin(), FSpare.Links.end())
        << QList<QWidget*>(FSpare.Edits.begin(), FSpare.Edits.end())
        << QList<QWidget*>(FSpare.Memos.begin(), FSpare.Memos.end())
        << QList<QWidget*>(FSpare.CopyButtons.begin(), FSpare.CopyButtons.end());
  if (revealsToo)
    spare << QList<QWidget*>(FSpare.Reveals.begin(), FSpare.Reveals.end());
  // The spare reveal labels are saved before the store is emptied and put back after it: a load
  // keeps them for the next one, while Clear frees them too.
  const QList<QLabel*> reveals = revealsToo ? QList<QLabel*>() : FSpare.Reveals;
  FSpare = {};
  FSpare.Reveals = reveals;
  // Freed once control is back in the event loop: a load may run inside a resize.
  for (QWidget* control : spare) {
    // Leaving plContent at once matters, as the deletion comes later: LoadObject next shows the
    // direct children of plContent and would otherwise bring these back.
    control->setParent(nullptr);
    control->deleteLater();
  }
}

void TDeverirSyncActivityLogObjectFrame::Clear()
{
  RecycleRows();
  FreeSpareControls(true);
  setFixedHeight(0);
}

// A spare label reset to plain text, or a new one.
QLabel* TDeverirSyncActivityLogObjectFrame::TakeLabel(QList<QLabel*>& spare)
{
  if (spare.isEmpty())
    return new QLabel(plContent);
  QLabel* label = spare.takeFirst();
  // What the last row left behind is undone here, such as the underline of a hovered name. Text,
  // picture and colour are left for the caller to set.
  label->setObjectName(QString());
  // Back to the font it inherits.
  label->setFont(QFont());
  label->setToolTip(QString());
  return label;
}

// The rows take the last load's controls again, drawing suspended meanwhile; the frame then takes
// the height they need.
void TDeverirSyncActivityLogObjectFrame::LoadObject(TCMBase* object)
{
  plContent->setUpdatesEnabled(false);
  // The object comes in as a copy of the pointer, so a reload with FObject itself survives the
  // clearing of that member here.
  RecycleRows();
  // Noted before the height is set below, so that the resize this causes finds its width already
  // laid out and does not load again.
  FLaidOutWidth = width();
  int y = 8;
  TCMInfoLines avatars, locations, properties;
  if (object) {
    object->getImageIconInfo(avatars);
    object->getResourceIconInfo(locations);
    object->getObjectInfo(properties);
  }
  // For an avatar the line's name is the image path; for a location, below, it is the icon text.
  // One avatar row takes y from 8 to 8 + 25 + 4 = 37, and the gap after the group makes it 51.
  for (const TCMInfoLine& line : avatars)
    y = AddHeaderRow(y, line.Name(), QString(), line.Value(), int64_t(line.Object), true);
  if (!avatars.isEmpty())
    y += 14;
  for (const TCMInfoLine& line : locations)
    y = AddHeaderRow(y, QString(), line.Name(), line.Value(), int64_t(line.Object), false);
  if (!locations.isEmpty())
    y += 14;
  // Must be set before the property rows, which look at the object to tell whether it is a cloud.
  FObject = object;
  for (const TCMInfoLine& line : properties)
    y = AddPropertyRow(y, line.Name(), line.Value());
  // Must come before the loop below, which shows the children still in plContent.
  FreeSpareControls(false);
  // Copy buttons wait for the mouse, and the spare reveal labels belong to no row, so both stay
  // hidden.
  for (QWidget* control : plContent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    control->setVisible(!qobject_cast<TCopyToClipboardButton*>(control) && !FSpare.Reveals.contains(qobject_cast<QLabel*>(control)));
  plContent->setUpdatesEnabled(true);
  plSeperatorBottom->setVisible(FLog->ObjectActivityFrame() && FLog->HasObjectActivity(object));
  // Asks whether the line would show once the frame does; isVisible would be false while the frame
  // itself is hidden, and the height would lack the line.
  setFixedHeight(y + (plSeperatorBottom->isVisibleTo(this) ? plSeperatorBottom->height() : 0));
}

int TDeverirSyncActivityLogObjectFrame::AddHeaderRow(int y, const QString& imagePath, const QString& iconLine,
                                                     const QString& text, int64_t object, bool avatar)
{
  int x = 16;
  QLabel* image = TakeLabel(FSpare.Images);
  // The label may have shown a location's icon last time, so its theme picture, pixmap and scaling
  // are undone before it is used for either kind of row.
  BindThemePicture(image, QString());
  image->setPixmap(QPixmap());
  image->setScaledContents(false);
  int side = 16;
  if (avatar) {
    side = 25;
    const qreal ratio = devicePixelRatioF();
    TCloudAvatarCache cache;
    QPixmap round = ClearPixmap(QSize(side, side), ratio);
    QPainter painter(&round);
    DrawCloudAvatar(painter, QRect(0, 0, side, side), cache.Avatar(imagePath, side, ratio), false);
    painter.end();
    image->setPixmap(round);
  } else if (!iconLine.isEmpty()) {
    QString picture = iconLine;
    // Each leading dash indents the row by one icon and its gap, and the text after the first bar
    // is the tool tip. "--folder|Shared" gives x = 16 + 48 = 64, the picture "folder", the hint
    // "Shared" and the text at 88.
    while (picture.startsWith(u'-')) {
      picture.remove(0, 1);
      x += (16 + 8);
    }
    image->setScaledContents(true);
    BindThemePicture(image, picture.section(u'|', 0, 0));
    if (picture.contains(u'|'))
      image->setToolTip(PlainToolTip(picture.section(u'|', 1)));
  }
  image->setGeometry(x, y, side, side);
  FImages.append(image);
  const int textX = x + side + 8;
  const int textY = avatar ? y + 4 : y;
  QWidget* textControl = nullptr;
  // A line with an object gets a label that can be clicked, one without gets a read-only edit.
  // Both can be copied from.
  if (object) {
    QLabel* reveal = TakeLabel(FSpare.Reveals);
    reveal->setText(text);
    reveal->setTextFormat(Qt::PlainText);
    reveal->setObjectName(u"RevealLabel"_s);
    // A recycled label may still carry the hand cursor and the object of its last row; both go, so
    // that without a host handler it is plain text.
    reveal->unsetCursor();
    reveal->setProperty("deverirRevealObject", QVariant());
    if (FLog->RevealObject) {
      reveal->setCursor(Qt::PointingHandCursor);
      reveal->setToolTip(Translate(u"Reveal in Navigation Pane"_s));
      reveal->setProperty("deverirRevealObject", QVariant::fromValue<qlonglong>(object));
    }
    // Installing the same filter again on a recycled control does not make it run twice; Qt only
    // moves it to the front.
    reveal->installEventFilter(this);
    FRevealLabels.append(reveal);
    textControl = reveal;
    AddCopyButton(reveal, [reveal] { return reveal->text(); });
  } else {
    QLineEdit* edit = NewValueEdit(text);
    textControl = edit;
    AddCopyButton(edit, [edit] { return edit->text(); });
  }
  // Leaves 8 pixels free at the right. In a frame 300 wide, a location without indent has its text
  // at 40 and 252 pixels for it; a frame too narrow gives 0, not a negative width.
  textControl->setGeometry(textX, textY, std::max(0, width() - textX - 8),
                           textControl->sizeHint().height());
  Stretch(textControl);
  return y + side + 4;
}

QLineEdit* TDeverirSyncActivityLogObjectFrame::NewValueEdit(const QString& text)
{
  QLineEdit* edit = FSpare.Edits.isEmpty() ? new QLineEdit(plContent) : FSpare.Edits.takeFirst();
  edit->setText(text);
  // A recycled edit may still have the fixed width that a cloud row or resizeEvent gave it, which
  // would override the geometry set by the caller.
  edit->setMinimumWidth(0);
  edit->setMaximumWidth(QWIDGETSIZE_MAX);
  edit->setReadOnly(true);
  edit->setFrame(false);
  edit->setFocusPolicy(Qt::ClickFocus);
  // A value longer than the edit then shows its beginning.
  edit->setCursorPosition(0);
  edit->installEventFilter(this);
  // AddLink centres a link on the last entry of this list, so the edit must be in it before the
  // row's links are added.
  FValues.append(edit);
  return edit;
}

int TDeverirSyncActivityLogObjectFrame::AddPropertyRow(int y, const QString& caption, const QString& value)
{
  const int x = 16;
  QLabel* label = TakeLabel(FSpare.Labels);
  // A status line shows its icon where other lines show their caption, its text below.
  const int32_t statusIcon = StatusInfoLineImageIndex(caption);
  // A negative index means an ordinary caption. Without the image collection a status line shows
  // its caption as text, yet its value is still laid out as a wrapped block.
  if (statusIcon >= 0 && ImageCollection16x16) {
    label->setPixmap(
      QPixmap::fromImage(ImageCollection16x16->DrawForScreen(statusIcon, 16, devicePixelRatioF(), IsDarkTheme())));
    label->resize(16, 16);
  } else {
    label->setText(caption);
    label->setTextFormat(Qt::PlainText);
    UseCaptionFont(label);
    label->adjustSize();
  }
  label->move(x, y);
  FLabels.append(label);
  y += label->height() + 2;
  const bool text = statusIcon >= 0 || IsTextCaption(caption);
  // A single line goes into a line edit. All else goes into a memo, which wraps for the text
  // captions and status lines and keeps its own line breaks for other values with several lines.
  if (!text && !value.contains(u'\n')) {
    QLineEdit* edit = NewValueEdit(value);
    edit->setGeometry(x, y, std::max(0, width() - x - 8), edit->sizeHint().height());
    // Nil for an object that is no cloud; its row is then laid out like the others.
    auto* cloud = dynamic_cast<TCMCloud*>(FObject);
    const bool pendingRow = caption == Translate(u"Pending File Upload"_s);
    if (cloud && (pendingRow || caption == Translate(u"Conflict Files"_s))) {
      // Only as wide as its text, so that the links can follow on the same line. This edit is not
      // stretched and has no copy button.
      edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(value) + 8);
      return AddCloudLinks(y, edit, label, pendingRow) + 10;
    }
    Stretch(edit);
    AddCopyButton(edit, [edit] { return edit->text(); });
    return y + edit->height() + 10;
  }
  QPlainTextEdit* memo = FSpare.Memos.isEmpty() ? new QPlainTextEdit(plContent) : FSpare.Memos.takeFirst();
  memo->setPlainText(value);
  memo->setReadOnly(true);
  memo->setFrameShape(QFrame::NoFrame);
  memo->setFocusPolicy(Qt::ClickFocus);
  // Without scroll bars the memo must be high enough for its whole text, hence the measuring
  // below.
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setLineWrapMode(text ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  const int memoWidth = std::max(0, width() - x - 8);
  // The height the text takes at that width, wrapped or not.
  QTextDocument measure;
  // The font and margin must be the memo's own, or the measured height would not match what it
  // shows.
  measure.setDefaultFont(memo->font());
  measure.setDocumentMargin(memo->document()->documentMargin());
  measure.setPlainText(value);
  // Without a text width the document breaks only at the value's own line breaks, as the unwrapped
  // memo does.
  if (text)
    measure.setTextWidth(memoWidth);
  const int height = int(std::ceil(measure.size().height())) + 2 * memo->frameWidth();
  memo->setGeometry(x, y, memoWidth, height);
  memo->installEventFilter(this);
  FValues.append(memo);
  Stretch(memo);
  AddCopyButton(memo, [memo] { return memo->toPlainText(); });
  // Tells resizeEvent that a new width needs a new load, as the height of wrapped text depends on
  // it.
  FHasMemo = true;
  return y + height + 10;
}

// A cloud's pending row: the pending icon, "Upload Now" and "Last Upload Result", or
// "Uploading..." while its upload runs; its conflict row: the conflict icon and "Details". A link
// that would pass the frame's right edge goes to a line of its own under the value. Answers the
// bottom of the row.
int TDeverirSyncActivityLogObjectFrame::AddCloudLinks(int y, QLineEdit* edit, QLabel* caption, bool pendingRow)
{
  // Not nil here: AddPropertyRow calls this only after the same cast succeeded.
  auto* cloud = dynamic_cast<TCMCloud*>(FObject);
  int x = edit->x() + edit->width();
  int bottom = y + edit->height();
  FHasCloudLinks = true;
  const auto addLink = [&](const QString& text, void (TDeverirSyncActivityLogObjectFrame::*raise)()) {
    QLabel* link = AddLink(x, y, text, raise);
    // With the value at 16 and x at 164 in a frame 220 wide, a link of 90 would end at 253, past
    // 212, so it moves to 16 on the next line. Since y and bottom change with it, later links
    // follow on that line.
    if (x != edit->x() && link->geometry().right() > width() - 8) {
      y = bottom + 2;
      link->move(edit->x(), y + std::max(0, (edit->height() - link->height()) / 2));
      bottom = y + edit->height();
    }
    // right() is the last pixel inside the link, so 1 more is its edge and 8 the gap: a link at 76
    // that is 80 wide ends at 155, and the next starts at 164.
    x = link->geometry().right() + 1 + 8;
  };
  if (!pendingRow) {
    if (cloud->FConflictCount_Cache > 0) {
      AddStatusIcon(caption, ConflictImage);
      addLink(Translate(u"Details"_s), &TDeverirSyncActivityLogObjectFrame::RaiseShowConflictDetails);
    }
    return bottom;
  }
  // The icon depends on the count alone, so it also shows while an upload runs.
  if (cloud->FPendingCount_Cache > 0)
    AddStatusIcon(caption, PendingImage);
  if (CCDeverir->queryNamedOperationID(u"UploadPending"_s, cloud->CCHandle()) < 1) {
    // The two links are independent: with nothing pending, a cloud that has a last result still
    // offers that one.
    if (cloud->FPendingCount_Cache > 0)
      addLink(Translate(u"Upload Now"_s), &TDeverirSyncActivityLogObjectFrame::RaisePendingSyncNow);
    if (cloud->FLastUploadResultUnixTimestamp_Cache > 0)
      addLink(Translate(u"Last Upload Result"_s), &TDeverirSyncActivityLogObjectFrame::RaiseShowLastUploadResult);
    return bottom;
  }
  FUploading = TakeLabel(FSpare.Labels);
  FUploading->setText(Translate(u"Uploading"_s) + u"..."_s);
  FUploading->setObjectName(u"laUploading"_s);
  BindThemeColor(FUploading, QPalette::WindowText, TThemeColor::CloudSecondaryText);
  FUploading->adjustSize();
  FUploading->move(x, y + (edit->height() - FUploading->height()) / 2);
  // Kept with the captions so that RecycleRows takes it back; Captions tells it apart by
  // FUploading.
  FLabels.append(FUploading);
  return bottom;
}

QLabel* TDeverirSyncActivityLogObjectFrame::AddStatusIcon(QLabel* caption, int imageIndex)
{
  QLabel* icon = TakeLabel(FSpare.StatusIcons);
  const int side = 16;
  icon->setPixmap(ImageCollection16x16->Icon(imageIndex, IsDarkTheme()).pixmap(side, side));
  // Four pixels right of the caption and centred on it: beside a caption 20 high the icon starts 2
  // pixels below its top.
  icon->setGeometry(caption->geometry().right() + 1 + 4,
                    caption->y() + (caption->height() - side) / 2, side, side);
  FLabelImages.append(icon);
  return icon;
}

QLabel* TDeverirSyncActivityLogObjectFrame::AddLink(int x, int y, const QString& text,
                                                    void (TDeverirSyncActivityLogObjectFrame::*raise)())
{
  QLabel* link = nullptr;
  if (FSpare.Links.isEmpty()) {
    // The link raises what the row it stands in asks for now.
    auto made = std::make_shared<QLabel*>(nullptr);
    // The click handler is needed before the label exists, so it holds a shared slot that is
    // filled right after. It is connected once and finds the action through FLinkActions, which
    // lets a recycled link serve another row.
    link = NewLink(plContent, text, [this, made] { RaiseLink(*made); });
    *made = link;
  } else {
    link = FSpare.Links.takeFirst();
  }
  link->setObjectName(text);
  FLinkActions.insert(link, raise);
  link->setText(text);
  link->adjustSize();
  link->move(x, y + std::max(0, (FValues.last()->height() - link->height()) / 2));
  FLinks.append(link);
  return link;
}

void TDeverirSyncActivityLogObjectFrame::AddCopyButton(QWidget* valueBox, std::function<QString()> text)
{
  TCopyToClipboardButton* button =
    FSpare.CopyButtons.isEmpty() ? new TCopyToClipboardButton(plContent) : FSpare.CopyButtons.takeFirst();
  // The text comes from a function that reads the control itself, not from a copy made at load
  // time.
  button->SetRefControl(valueBox, std::move(text));
  button->hide();
  FCopyPanels.append(button);
  FCopyButtonOf.insert(valueBox, button);
}

void TDeverirSyncActivityLogObjectFrame::Stretch(QWidget* control) { FStretched.append(control); }

void TDeverirSyncActivityLogObjectFrame::RaiseLink(QLabel* link)
{
  // A link without an entry yields a null member pointer, and the click does nothing.
  if (const auto action = FLinkActions.value(link))
    (this->*action)();
}

void TDeverirSyncActivityLogObjectFrame::RaisePendingSyncNow()
{
  // The cloud handed over is the log's own at the time of the click, not FObject. Without a
  // handler or a cloud nothing happens; the two methods below work alike.
  if (FLog->PendingSyncNow && FLog->CMCloud())
    FLog->PendingSyncNow(FLog->CMCloud());
}

void TDeverirSyncActivityLogObjectFrame::RaiseShowLastUploadResult()
{
  if (FLog->ShowLastUploadResult && FLog->CMCloud())
    FLog->ShowLastUploadResult(FLog->CMCloud());
}

void TDeverirSyncActivityLogObjectFrame::RaiseShowConflictDetails()
{
  if (FLog->ShowConflictDetails && FLog->CMCloud())
    FLog->ShowConflictDetails(FLog->CMCloud());
}

// Hovering a value shows its copy button; leaving it for anything but the button hides it. A
// location name reveals its object on a click when the host can.
bool TDeverirSyncActivityLogObjectFrame::eventFilter(QObject* watched, QEvent* event)
{
  auto* control = qobject_cast<QWidget*>(watched);
  TCopyToClipboardButton* button = control ? FCopyButtonOf.value(control) : nullptr;
  auto* reveal = qobject_cast<QLabel*>(watched);
  const bool isReveal = reveal && FRevealLabels.contains(reveal);
  switch (event->type()) {
  case QEvent::Enter:
    if (isReveal) {
      QFont font = reveal->font();
      font.setUnderline(true);
      reveal->setFont(font);
    }
    if (button) {
      button->UpdatePosition();
      button->show();
      button->raise();
    }
    break;
  case QEvent::Leave:
    if (isReveal) {
      QFont font = reveal->font();
      font.setUnderline(false);
      reveal->setFont(font);
    }
    // The button lies in plContent, so the mouse position is mapped there before comparing. Hiding
    // the button as the mouse moves onto it would make it impossible to click.
    if (button && !button->geometry().contains(plContent->mapFromGlobal(QCursor::pos())))
      button->hide();
    break;
  case QEvent::MouseButtonRelease:
    // The property is valid only when a handler was set as the row was built. Should the host load
    // another object during this call, the label still exists afterwards, as spare controls are
    // freed by deleteLater.
    if (isReveal && FLog->RevealObject && reveal->property("deverirRevealObject").isValid())
      FLog->RevealObject(TDeverirHandle(reveal->property("deverirRevealObject").toLongLong()));
    break;
  default:
    break;
  }
  return QFrame::eventFilter(watched, event);
}

// The rows follow the width; blocks of text and a cloud's links wrap anew, so a load lays them out
// again.
void TDeverirSyncActivityLogObjectFrame::resizeEvent(QResizeEvent* event)
{
  QFrame::resizeEvent(event);
  // A change of height alone, such as LoadObject's own, needs no new layout.
  if (event->size().width() == FLaidOutWidth)
    return;
  if ((FHasMemo || FHasCloudLinks) && FObject) {
    LoadObject(FObject);
    return;
  }
  FLaidOutWidth = event->size().width();
  // Each control keeps its left edge and ends 8 pixels before the frame's right one: an edit at 16
  // becomes 376 wide in a frame of 400.
  for (QWidget* control : FStretched)
    control->setFixedWidth(std::max(0, width() - control->x() - 8));
}
