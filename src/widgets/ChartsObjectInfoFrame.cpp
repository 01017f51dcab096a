/*
 * Shows the details of one object as rows of captions and read-only values, a title with a count
 * for several objects, or a plain message for none. The SetObject overloads set the mode flags,
 * show the matching panels, refresh the title and pass the object's lines to LoadObject, which
 * stacks the rows from top to bottom and reuses the controls of the previous rows. Row positions
 * are computed by hand, so a change of width has to run the layout again; the event filter does
 * that, and also handles the wheel and the copy buttons that appear over values. FLoading keeps
 * the layout from starting itself anew.
 */
#include "widgets/ChartsObjectInfoFrame.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "icons/ImageCollections.h"
#include "model/CMBase.h"
#include "theme/CopyToClipboardButton.h"
#include "theme/ElidedLabel.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"

#include "ThemeImages.h"

#include <QCursor>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Values under these names get a wrapping box even when they would fit on one line.
const QStringList WrappedNames = {u"Comment"_s, u"Last Sync Status"_s, u"Description"_s, u"Parameter"_s, u"Example"_s};

// Takes from the end of the pool, or gives null when it is empty, which tells the caller to create
// a control.
template <typename T>
T* TakeLast(QList<T*>& pool)
{
  return pool.isEmpty() ? nullptr : pool.takeLast();
}

} // namespace

TChartsObjectInfoFrame::TChartsObjectInfoFrame(QWidget* parent)
    : QFrame(parent), plEmpty(new QLabel(this)), plClient(new QWidget(this)), sbContent(new QScrollArea(plClient)),
      plContent(new QWidget), plMargin(new QWidget(plContent)), plObjectInfo(new QWidget(plContent)),
      plTitle(new QWidget(plClient)), TitleImage(new QLabel(plTitle)), TitleImageOverlap(new QLabel(plTitle)),
      edTitle(new QLineEdit(plTitle)), laSubtitle(new QLabel(plTitle))
{
  resize(280, 506);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plEmpty);
  layout->addWidget(plClient);
  plEmpty->setAlignment(Qt::AlignCenter);
  plEmpty->setWordWrap(true);
  plEmpty->hide();
  auto* clientLayout = new QVBoxLayout(plClient);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  clientLayout->addWidget(sbContent);
  sbContent->setFrameShape(QFrame::NoFrame);
  sbContent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sbContent->setWidgetResizable(true);
  // The wheel handling in eventFilter moves by this single step, so it sets the distance per wheel
  // event.
  sbContent->verticalScrollBar()->setSingleStep(80);
  // The viewport is watched for its resizes, which place the title, and for the wheel.
  sbContent->viewport()->installEventFilter(this);
  auto* contentLayout = NewColumnLayout(plContent);
  contentLayout->addWidget(plMargin);
  contentLayout->addWidget(plObjectInfo);
  contentLayout->addStretch();
  plMargin->setFixedHeight(26);
  plObjectInfo->installEventFilter(this);
  // The scroll area takes ownership of the content, which was created without a parent.
  sbContent->setWidget(plContent);
  // The title panel lies over the top of the rows; the margin keeps the rows below it.
  plTitle->setFixedHeight(80);
  plTitle->raise();
  plTitle->setAttribute(Qt::WA_StyledBackground);
  TitleImage->setGeometry(8, 8, 64, 64);
  // Both labels share one rectangle; the overlay's label was created later, so it lies above the
  // picture.
  TitleImageOverlap->setGeometry(8, 8, 64, 64);
  TitleImage->setScaledContents(true);
  TitleImageOverlap->setScaledContents(true);
  edTitle->setObjectName(u"edTitle"_s);
  edTitle->setGeometry(78, 18, 192, 21);
  edTitle->setFrame(false);
  edTitle->setFocusPolicy(Qt::ClickFocus);
  edTitle->installEventFilter(this);
  laSubtitle->setGeometry(78, 46, 192, 13);
  FTitleCopyPanel = MakeCopyButton(plTitle);
  // The copy button copies the whole title, which the box may show shortened.
  FTitleCopyPanel->SetRefControl(edTitle, [this] { return FShownTitle; });
  // Listing the title here lets the hover code treat it like any value box. Clearing or loading
  // rows removes the other entries but must spare this one, since the title box and its button
  // outlive the rows.
  FCopyButtonOf.insert(edTitle, FTitleCopyPanel);
  // The buttons hold plain colours instead of theme bindings, so a theme change has to set them
  // again.
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this, [this] { ColourCopyButtons(); });
  QFont titleFont = edTitle->font();
  // QFontInfo gives the real pixel size even for a font set in points, where QFont::pixelSize()
  // returns -1 and adding 1 would make no usable size.
  titleFont.setPixelSize(QFontInfo(titleFont).pixelSize() + 1);
  titleFont.setBold(true);
  edTitle->setFont(titleFont);
}

TChartsObjectInfoFrame::~TChartsObjectInfoFrame() = default;

// Replaces the constructor's fixed sizes by ones scaled for this widget, then shows the panels and
// binds the colours. The widths set here are provisional: PlaceTitle fits them to the viewport
// when it is resized.
void TChartsObjectInfoFrame::PrepareShow()
{
  QFont emptyFont = plEmpty->font();
  emptyFont.setPointSize(10);
  plEmpty->setFont(emptyFont);
  plTitle->setFixedHeight(ScaleValue(this, 80));
  for (QLabel* image : {TitleImage, TitleImageOverlap})
    image->setGeometry(ScaleValue(this, 8), ScaleValue(this, 8), ScaleValue(this, 64), ScaleValue(this, 64));
  const int left = ScaleValue(this, 80);
  edTitle->setGeometry(left, ScaleValue(this, 20), plTitle->width() - left - ScaleValue(this, 8), ScaleValue(this, 20));
  laSubtitle->setGeometry(left, ScaleValue(this, 44), plTitle->width() - left - ScaleValue(this, 8),
                          ScaleValue(this, 18));
  // The margin has to equal the title's height, or the title panel would cover the first row or
  // leave a gap above it.
  plMargin->setFixedHeight(plTitle->height());
  plEmpty->setText(Translate(u"No Object Selected"_s));
  UpdatePanels();
  ApplyTheme();
}

// Runs after every load too, because rows may contain newly created controls that have no colours
// bound yet.
void TChartsObjectInfoFrame::ApplyTheme()
{
  for (QWidget* panel : {static_cast<QWidget*>(plEmpty), plContent, plMargin, plObjectInfo, plTitle,
                         sbContent->viewport()})
    BindThemeColor(panel, QPalette::Window, TThemeColor::DesignerPane);
  BindThemeColor(plEmpty, QPalette::WindowText, TThemeColor::InfoEmptyText);
  BindThemeColor(edTitle, QPalette::Base, TThemeColor::DesignerPane);
  BindThemeColor(edTitle, QPalette::Text, TThemeColor::InfoTitleText);
  BindThemeColor(laSubtitle, QPalette::WindowText, TThemeColor::InfoSubtitleText);
  for (QLabel* label : FLabels)
    BindThemeColor(label, QPalette::WindowText, TThemeColor::InfoLabelText);
  for (QWidget* value : FValues) {
    BindThemeColor(value, QPalette::Base, TThemeColor::DesignerPane);
    BindThemeColor(value, QPalette::Text, TThemeColor::InfoDetailText);
  }
}

// Two flags make three states: one object shows title and rows, several show the title without
// rows, and neither shows the message. The title panel also depends on FShowTitlePanel.
void TChartsObjectInfoFrame::UpdatePanels()
{
  plClient->setVisible(FShowObjectLog || FShowMultipleObjectLog);
  plObjectInfo->setVisible(FShowObjectLog);
  plEmpty->setVisible(!FShowObjectLog && !FShowMultipleObjectLog);
  plTitle->setVisible(FShowTitlePanel);
  plMargin->setVisible(FShowTitlePanel);
}

void TChartsObjectInfoFrame::SetObject(TCMBase* object)
{
  // A null object leaves the pane as it was; SetEmptyObject is the call that shows the message.
  if (!object)
    return;
  FShowObjectLog = true;
  FShowMultipleObjectLog = false;
  UpdatePanels();
  // Only the pointer is kept, and later resizes read the title through it, so the object must live
  // until another call replaces the pointer or Clear drops it.
  FCMObject = object;
  RefreshTitle();
  LoadObject(object);
}

void TChartsObjectInfoFrame::SetObject(const QString& title, const QString& titleImageResourceName,
                                       const QString& subtitle, const TCMInfoLines& objectInfos)
{
  FShowObjectLog = true;
  FShowMultipleObjectLog = false;
  UpdatePanels();
  // With no object, RefreshTitle falls back to the title, picture and subtitle stored below, so
  // this has to precede that call.
  FCMObject = nullptr;
  FTitle = title;
  FTitleImageResourceName = titleImageResourceName;
  FSubtitle = subtitle;
  RefreshTitle();
  LoadObject(objectInfos);
}

void TChartsObjectInfoFrame::SetMultipleObject(const QList<TCMBase*>& objects)
{
  if (objects.isEmpty())
    return;
  FShowObjectLog = false;
  FShowMultipleObjectLog = true;
  UpdatePanels();
  // The title is set directly here, since RefreshTitle does nothing while several objects are
  // shown. The first object lends its picture to the whole selection.
  LoadTitleImages(objects.first()->GetImage64Str(), objects.first()->GetImage64OverlayStr());
  ShowTitle(Translate(u"%s items selected"_s).replace(u"%s"_s, QString::number(objects.size())));
  laSubtitle->clear();
  Clear();
}

void TChartsObjectInfoFrame::SetEmptyObject()
{
  // The rows and FCMObject are hidden, not released; Clear is what lets them go.
  FShowObjectLog = false;
  FShowMultipleObjectLog = false;
  plEmpty->setText(Translate(u"No object information available."_s));
  UpdatePanels();
}

void TChartsObjectInfoFrame::LoadTitleImages(const QString& image, const QString& overlay)
{
  // Each follows the theme; an empty name leaves its label without a picture.
  BindThemePicture(TitleImage, image);
  BindThemePicture(TitleImageOverlap, overlay);
}

void TChartsObjectInfoFrame::RefreshTitle()
{
  if (!FShowTitlePanel || FShowMultipleObjectLog)
    return;
  // A live object goes before the stored texts for picture and subtitle. For the title its cached
  // name is used when not empty, then FTitle, then the word for untitled.
  if (FCMObject)
    LoadTitleImages(FCMObject->GetImage64Str(), FCMObject->GetImage64OverlayStr());
  else
    LoadTitleImages(FTitleImageResourceName, QString());
  if (FCMObject && !FCMObject->FName_Cache.isEmpty())
    ShowTitle(FCMObject->FName_Cache);
  else
    ShowTitle(FTitle.isEmpty() ? Translate(u"Untitled"_s) : FTitle);
  laSubtitle->setText(FCMObject ? FCMObject->GetObjectTypeString() : FSubtitle);
}

void TChartsObjectInfoFrame::Clear()
{
  // Deletes at once, unlike LoadObject, so it must not be called from an event of one of these row
  // controls.
  qDeleteAll(FImages);
  qDeleteAll(FLabels);
  qDeleteAll(FValues);
  qDeleteAll(FCopyPanels);
  FImages.clear();
  FLabels.clear();
  FValues.clear();
  FCopyPanels.clear();
  FCopyButtonOf.removeIf([this](const auto& entry) { return entry.key() != edTitle; });
  // The object and lines are dropped before the height changes: that change can send a resize, and
  // eventFilter would otherwise lay out the rows being cleared.
  FCMObject = nullptr;
  FLines.clear();
  plObjectInfo->setFixedHeight(0);
}

void TChartsObjectInfoFrame::LoadObject(TCMBase* object)
{
  TCMInfoLines lines;
  object->getObjectInfo(lines);
  LoadObject(lines);
}

// The rows of the previous object lend their controls to the new rows, so showing the next
// object of a list does not flicker; what is left over is hidden at the end, also on failure,
// and freed once control is back in the event loop: a new width lays the rows out from inside a
// resize, which a change of style sends while it walks every widget of the program.
void TChartsObjectInfoFrame::LoadObject(const TCMInfoLines& lines)
{
  FLines = lines;
  // The guard holds until the end of finish, because setting the height there resizes
  // plObjectInfo, and eventFilter would answer with another load.
  FLoading = true;
  plClient->setUpdatesEnabled(false);
  TRowPools pools;
  pools.Images = FImages;
  pools.Labels = FLabels;
  // Controls are handed out from the end of a pool, so reversing the captions gives the first row
  // its former label back, with less visible change. The copy buttons are reversed for the same
  // reason.
  std::reverse(pools.Labels.begin(), pools.Labels.end());
  // FValues mixes single-line and multi-line boxes, which cannot stand in for each other, so they
  // go into separate pools.
  for (QWidget* value : FValues) {
    if (auto* edit = qobject_cast<QLineEdit*>(value))
      pools.Edits.append(edit);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(value))
      pools.Memos.append(memo);
  }
  pools.CopyButtons = FCopyPanels;
  std::reverse(pools.CopyButtons.begin(), pools.CopyButtons.end());
  FImages.clear();
  FLabels.clear();
  FValues.clear();
  FCopyPanels.clear();
  // The buttons are about to be paired with other boxes, so the old pairs must not survive.
  FCopyButtonOf.removeIf([this](const auto& entry) { return entry.key() != edTitle; });
  int y = 0;
  const auto discard = [](const auto& widgets) {
    for (QWidget* widget : widgets) {
      widget->hide();
      widget->deleteLater();
    }
  };
  const auto finish = [&] {
    // Taking a control removes it from its pool, so what the pools still hold here is what no new
    // row needed.
    discard(pools.Images);
    discard(pools.Labels);
    discard(pools.Edits);
    discard(pools.Memos);
    discard(pools.CopyButtons);
    // After a failure y is still the end of the last completed row, as the assignment of the
    // failing one never took place.
    plObjectInfo->setFixedHeight(y);
    ApplyTheme();
    plClient->setUpdatesEnabled(true);
    FLoading = false;
  };
  try {
    // Each row function gets the top of its row and returns the top of the next. A line whose list
    // is empty is shown as a plain name and value.
    for (const TCMInfoLine& line : lines)
      y = line.List && !line.List->isEmpty() ? AddGroupRow(pools, y, line.Text, *line.List)
                                             : AddPairRow(pools, y, line.Name(), line.Value());
  } catch (...) {
    finish();
    throw;
  }
  finish();
  // Reached only when all rows were laid out; after an exception the signal is not sent.
  emit RowsLaidOut();
}

QLabel* TChartsObjectInfoFrame::TakeLabel(QList<QLabel*>& pool)
{
  QLabel* label = TakeLast(pool);
  if (!label)
    label = new QLabel(plObjectInfo);
  // A reused label still carries its old text or picture; this removes either one, as icons and
  // captions both come through here.
  label->clear();
  // A child created after its parent became visible stays hidden until shown explicitly.
  label->show();
  return label;
}

QLineEdit* TChartsObjectInfoFrame::TakeEdit(TRowPools& pools)
{
  QLineEdit* edit = TakeLast(pools.Edits);
  if (!edit) {
    edit = new QLineEdit(plObjectInfo);
    edit->setFrame(false);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
  }
  // Set on reused boxes too, since the last use may have been a group's name in italics.
  edit->setFont(font());
  edit->show();
  return edit;
}

QPlainTextEdit* TChartsObjectInfoFrame::TakeMemo(TRowPools& pools, bool wrapped, const QString& value)
{
  QPlainTextEdit* memo = TakeLast(pools.Memos);
  if (!memo) {
    memo = new QPlainTextEdit(plObjectInfo);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::ClickFocus);
    // No scroll bars are needed, as the caller gives the box the height measured for its whole
    // text.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->document()->setDocumentMargin(0);
  }
  // The mode is set at each use, because a pooled box may have served a row of the other kind.
  memo->setLineWrapMode(wrapped ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  memo->setPlainText(QString(value).replace(u"\r\n"_s, u"\n"_s));
  memo->show();
  return memo;
}

// Lays the text out in a scratch document with the same margin, font and line-break replacement as
// the memo, so that the result matches what the memo will show. A width of -1 turns wrapping off.
// A height of 30.4 rounds up to 31 and becomes 33 with the two spare pixels.
int TChartsObjectInfoFrame::MeasureHeight(const QString& value, bool wrapped, int width) const
{
  QTextDocument measure;
  measure.setDocumentMargin(0);
  measure.setDefaultFont(font());
  measure.setPlainText(QString(value).replace(u"\r\n"_s, u"\n"_s));
  measure.setTextWidth(wrapped ? width : -1);
  return int(std::ceil(measure.size().height())) + 2;
}

int TChartsObjectInfoFrame::AddPairRow(TRowPools& pools, int y, const QString& name, const QString& value)
{
  const int left = ScaleValue(this, 16);
  const int clientWidth = plObjectInfo->width();
  // A negative index means an ordinary row with a caption above its value; otherwise an icon
  // replaces the caption and the value stands beside it.
  const int32_t statusIcon = StatusInfoLineImageIndex(name);
  const bool status = statusIcon >= 0;
  int valueLeft = left;
  if (status) {
    QLabel* icon = TakeLabel(pools.Images);
    if (ImageCollection16x16)
      icon->setPixmap(
        QPixmap::fromImage(ImageCollection16x16->DrawForScreen(statusIcon, 16, devicePixelRatioF(), IsDarkTheme())));
    icon->setGeometry(left, y, 16, 16);
    FImages.append(icon);
    // At a scale of 1 the value starts at 16 + 16 + 4 = 36 instead of 16. The top y stays
    // unchanged, so icon and value share a line.
    valueLeft = icon->x() + icon->width() + ScaleValue(this, 4);
  } else {
    QLabel* caption = TakeLabel(pools.Labels);
    QFont captionFont = font();
    captionFont.setPixelSize(ScaleValue(this, 14));
    caption->setFont(captionFont);
    caption->setText(name);
    caption->move(left, y);
    caption->adjustSize();
    FLabels.append(caption);
    y += caption->height() + ScaleValue(this, 2);
  }
  // A value wider than its box wraps instead of being cut at the pane's edge.
  const int boxWidth = clientWidth - left - ScaleValue(this, 8);
  // The 6 pixels allow for the inner margins of a line edit. In a pane 280 wide at a scale of 1
  // the box is 280 - 16 - 8 = 256 wide, so text over 250 wraps.
  const bool wrapped = status || WrappedNames.contains(name) || fontMetrics().horizontalAdvance(value) > boxWidth - 6;
  // A line edit shows a single line, so a value with line breaks goes to the multi-line box even
  // when each line would fit.
  if (!wrapped && !value.contains(u"\r\n"_s)) {
    QLineEdit* edit = TakeEdit(pools);
    edit->setText(value.isEmpty() ? u"--"_s : value);
    // Setting text leaves the cursor at its end; moving it back shows the start of a long value.
    edit->setCursorPosition(0);
    edit->setGeometry(left, y, boxWidth, edit->sizeHint().height());
    FValues.append(edit);
    AttachCopyButton(pools, edit);
    return y + edit->height() + ScaleValue(this, 10);
  }
  // Measures for a width one margin smaller than the box gets: 248 against 256 in the example
  // above. Text may thus be given a line too many, but not one too few.
  const int height = MeasureHeight(value, wrapped, plObjectInfo->width() - valueLeft - 2 * ScaleValue(this, 8));
  QPlainTextEdit* memo = TakeMemo(pools, wrapped, value);
  memo->setGeometry(valueLeft, y, clientWidth - valueLeft - ScaleValue(this, 8), height);
  FValues.append(memo);
  AttachCopyButton(pools, memo);
  return y + height + ScaleValue(this, 10);
}

// A group: its caption, then each name in italics beside its wrapped value.
int TChartsObjectInfoFrame::AddGroupRow(TRowPools& pools, int y, const QString& caption, const QStringList& lines)
{
  const int left = ScaleValue(this, 16);
  QLabel* label = TakeLabel(pools.Labels);
  QFont captionFont = font();
  captionFont.setPixelSize(ScaleValue(this, 14));
  label->setFont(captionFont);
  label->setText(caption);
  label->move(left, y);
  label->adjustSize();
  FLabels.append(label);
  y += label->height() + ScaleValue(this, 2);
  // The names show in italics in boxes with a small inner margin: measured so, none is cut.
  QFont italic = font();
  italic.setItalic(true);
  const QFontMetrics metrics(italic);
  int nameWidth = 0;
  // One width for all names aligns the values in a column. The lines hold name and value in one
  // text, which TCMInfoLine splits; the 6 pixels are for the box's inner margins.
  for (const QString& text : lines)
    nameWidth = std::max(nameWidth, metrics.horizontalAdvance(TCMInfoLine{text, 0, std::nullopt}.Name()) + 6);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const TCMInfoLine line{lines[i], 0, std::nullopt};
    QLineEdit* name = TakeEdit(pools);
    name->setFont(italic);
    name->setText(line.Name());
    name->setCursorPosition(0);
    name->setGeometry(left, y, nameWidth, name->sizeHint().height());
    FValues.append(name);
    const int valueLeft = left + nameWidth;
    // The value gets what the name column leaves. Its height also sets the distance to the next
    // line, as it may wrap while the name does not.
    const int height = MeasureHeight(line.Value(), true, plObjectInfo->width() - valueLeft - 2 * ScaleValue(this, 8));
    QPlainTextEdit* memo = TakeMemo(pools, true, line.Value());
    memo->setGeometry(valueLeft, y, plObjectInfo->width() - valueLeft - ScaleValue(this, 8), height);
    FValues.append(memo);
    AttachCopyButton(pools, memo);
    y += height;
    // The small gap goes between lines only; the larger one below the group is added on return.
    if (i + 1 < lines.size())
      y += ScaleValue(this, 4);
  }
  return y + ScaleValue(this, 10);
}

TCopyToClipboardButton* TChartsObjectInfoFrame::MakeCopyButton(QWidget* parent)
{
  auto* button = new TCopyToClipboardButton(parent);
  button->SetNormalColor(ThemeQColor(TThemeColor::RefButtonFace));
  // The filter sits on the button as well as on the box, since leaving either one may have to hide
  // the button.
  button->installEventFilter(this);
  button->hide();
  return button;
}

void TChartsObjectInfoFrame::AttachCopyButton(TRowPools& pools, QWidget* valueBox)
{
  TCopyToClipboardButton* button = TakeLast(pools.CopyButtons);
  if (!button)
    button = MakeCopyButton(plObjectInfo);
  // A reused button may still be showing over its former row.
  button->hide();
  button->SetRefControl(valueBox);
  FCopyButtonOf.insert(valueBox, button);
  // Installing the filter again on a reused box is harmless: Qt keeps one entry per filter object
  // and only moves it to the front.
  valueBox->installEventFilter(this);
  button->UpdatePosition();
  FCopyPanels.append(button);
}

void TChartsObjectInfoFrame::ColourCopyButtons()
{
  FTitleCopyPanel->SetNormalColor(ThemeQColor(TThemeColor::RefButtonFace));
  FTitleCopyPanel->SetBorderColor(ThemeQColor(TThemeColor::RefButtonBorder));
  for (TCopyToClipboardButton* button : std::as_const(FCopyPanels)) {
    button->SetNormalColor(ThemeQColor(TThemeColor::RefButtonFace));
    button->SetBorderColor(ThemeQColor(TThemeColor::RefButtonBorder));
  }
}

void TChartsObjectInfoFrame::resizeEvent(QResizeEvent* event)
{
  QFrame::resizeEvent(event);
  // During a load the rows are still being placed.
  if (FLoading)
    return;
  // The title box needs its new width before the text is shortened to fit it.
  PlaceTitle();
  RefreshTitle();
}

// The title panel spans the rows' viewport; the viewport takes its width only once the rows are
// shown, which may be long after the pane itself was sized.
void TChartsObjectInfoFrame::PlaceTitle()
{
  // The viewport is narrower than the pane when the vertical scroll bar takes up room, so the
  // title panel leaves the bar uncovered.
  plTitle->setGeometry(0, 0, sbContent->viewport()->width(), plTitle->height());
  edTitle->resize(plTitle->width() - edTitle->x() - ScaleValue(this, 8), edTitle->height());
  laSubtitle->resize(plTitle->width() - laSubtitle->x() - ScaleValue(this, 8), laSubtitle->height());
  ElideTitle();
}

void TChartsObjectInfoFrame::ShowTitle(const QString& title)
{
  // The full text is stored apart from the box, so a wider pane can show more of it again and the
  // copy button still has it whole.
  FShownTitle = title;
  ElideTitle();
}

// The copy button copies the whole title, which the box may show shortened.
void TChartsObjectInfoFrame::ElideTitle() { ShowElidedFromStart(edTitle, FShownTitle); }

bool TChartsObjectInfoFrame::eventFilter(QObject* watched, QEvent* event)
{
  // A separate test, not part of the chain below, so the event still goes on to the base class.
  if (watched == sbContent->viewport() && event->type() == QEvent::Resize)
    PlaceTitle();
  if (watched == plObjectInfo && event->type() == QEvent::Resize && !FLoading) {
    // A new width lays the rows out again: a value that no longer fits its line wraps, and a
    // wrapped one takes the height its lines now need, so no text is cut at the pane's edge.
    const auto* resize = static_cast<QResizeEvent*>(event);
    // With FResizeInfo the object is asked for its lines anew at any resize. Otherwise the stored
    // lines are laid out again only for a new width, and as a copy, because LoadObject assigns its
    // argument to FLines.
    if (FResizeInfo && FCMObject)
      LoadObject(FCMObject);
    else if (resize->size().width() != resize->oldSize().width())
      LoadObject(TCMInfoLines(FLines));
  } else if (watched == sbContent->viewport() && event->type() == QEvent::Wheel) {
    // One line of the scroll box per wheel step.
    const auto* wheel = static_cast<QWheelEvent*>(event);
    sbContent->verticalScrollBar()->triggerAction(wheel->angleDelta().y() < 0 ? QAbstractSlider::SliderSingleStepAdd
                                                                              : QAbstractSlider::SliderSingleStepSub);
    // The event ends here, so the scroll area does not scroll a second time on its own.
    return true;
  } else if (auto* box = qobject_cast<QWidget*>(watched);
             event->type() == QEvent::Enter && FCopyButtonOf.contains(box)) {
    TCopyToClipboardButton* button = FCopyButtonOf.value(box);
    // The box may have moved or changed size since the button was attached, so the position is
    // worked out at each entry.
    button->UpdatePosition();
    if (box == edTitle)
      button->move(button->x(), button->y() - ScaleValue(this, 1));
    button->show();
    button->raise();
  } else if (event->type() == QEvent::Leave) {
    // Moving from a box onto its button, or back, keeps the button; leaving both hides it.
    for (auto it = FCopyButtonOf.cbegin(); it != FCopyButtonOf.cend(); ++it)
      if (watched == it.key() || watched == it.value()) {
        // The leave event does not say where the pointer went, so its present place is tested
        // against both rectangles, each in its own coordinates.
        const QPoint cursor = QCursor::pos();
        if (!it.key()->rect().contains(it.key()->mapFromGlobal(cursor)) &&
            !it.value()->rect().contains(it.value()->mapFromGlobal(cursor)))
          it.value()->hide();
        // A box or button belongs to one pair, so the search can end here.
        break;
      }
  }
  // Losing the focus removes the selection and brings the start of the title back into view after
  // the user has moved along it.
  if (watched == edTitle && event->type() == QEvent::FocusOut) {
    edTitle->setSelection(0, 0);
    edTitle->setCursorPosition(0);
  }
  return QFrame::eventFilter(watched, event);
}

// Rows with a status icon have no caption and are missing here, so these texts do not match Values
// one to one.
QStringList TChartsObjectInfoFrame::Captions() const
{
  QStringList captions;
  for (const QLabel* label : FLabels)
    captions.append(label->text());
  return captions;
}

// The names inside groups are boxes too and appear among the values, each before its own value.
QStringList TChartsObjectInfoFrame::Values() const { return EditTexts(FValues); }

int TChartsObjectInfoFrame::RowsHeight() const
{
  // isVisibleTo asks whether the panel would show once this frame does, so the height is right
  // even before the frame is on screen.
  if (!plClient->isVisibleTo(this))
    return plEmpty->sizeHint().height();
  return (plMargin->isVisibleTo(plContent) ? plMargin->height() : 0) + plObjectInfo->height();
}

QString TChartsObjectInfoFrame::EmptyText() const { return plEmpty->text(); }

// Returns the whole title, not the shortened text in the box.
QString TChartsObjectInfoFrame::TitleText() const { return FShownTitle; }

QString TChartsObjectInfoFrame::SubtitleText() const { return laSubtitle->text(); }

bool TChartsObjectInfoFrame::IsShowingRows() const { return FShowObjectLog; }

// Also false while the surrounding plClient is hidden, as with the empty message, even when
// FShowTitlePanel is set.
bool TChartsObjectInfoFrame::IsTitleShown() const { return plTitle->isVisibleTo(this); }
