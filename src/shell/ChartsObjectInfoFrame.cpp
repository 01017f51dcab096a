/*
 * Shows one of three views: rows for one object, a title for several, or a centred text. The two
 * show flags choose the view, and UpdatePanels turns them into widget visibility, so it has to run
 * after each change to them. Both SetObject overloads set the flags, refresh the title and pass
 * their lines to LoadObject, which deletes the old rows and stacks new ones by a running y
 * position. The row widgets are kept in three lists that serve deletion, theming and the read-back
 * methods alike.
 */
#include "shell/ChartsObjectInfoFrame.h"

#include "icons/ImageCollections.h"
#include "icons/ThemeImages.h"
#include "model/CMBase.h"
#include "startup/Localization.h"
#include "theme/ThemePalette.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Names of status rows: the index of their icon in the 16-pixel collection.
const QStringList StatusNames = {u"371"_s, u"167"_s, u"496"_s, u"229"_s};
// Rows with these names get a word-wrapping multi-line box even when their value has no line
// break.
const QStringList WrappedNames = {u"Comment"_s, u"Last Sync Status"_s, u"Description"_s, u"Parameter"_s,
                                  u"Example"_s};

// Gives a single declaration without a closing semicolon, such as "color: #B0B0B0" in the dark
// theme, so a caller that joins two must add the separator itself.
QString ColorSheet(const char* property, const char* dark, const char* light)
{
  return QString::fromLatin1(property) + u": "_s + QString::fromLatin1(IsDarkTheme() ? dark : light);
}

} // namespace

// The initializers rely on the declaration order of the members: plClient must exist before
// sbContent and plTitle take it as parent, and plTitle before its image and texts. plObjectInfo
// starts without a parent because setWidget below hands it to the scroll area, which then owns it.
TChartsObjectInfoFrame::TChartsObjectInfoFrame(QWidget* parent)
  : QFrame(parent),
    plEmpty(new QLabel(this)),
    plClient(new QWidget(this)),
    sbContent(new QScrollArea(plClient)),
    plObjectInfo(new QWidget),
    plTitle(new QWidget(plClient)),
    TitleImage(new QLabel(plTitle)),
    edTitle(new QLineEdit(plTitle)),
    laSubtitle(new QLabel(plTitle))
{
  resize(280, 506);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plEmpty);
  layout->addWidget(plClient);
  plEmpty->setAlignment(Qt::AlignCenter);
  plEmpty->setWordWrap(true);
  auto* clientLayout = new QVBoxLayout(plClient);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  clientLayout->setSpacing(0);
  clientLayout->addWidget(plTitle);
  clientLayout->addWidget(sbContent);
  sbContent->setFrameShape(QFrame::NoFrame);
  sbContent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sbContent->setWidgetResizable(true);
  sbContent->verticalScrollBar()->setSingleStep(80);
  sbContent->setWidget(plObjectInfo);
  plTitle->setFixedHeight(80);
  TitleImage->setGeometry(8, 8, 64, 64);
  edTitle->setGeometry(78, 18, 192, 21);
  edTitle->setFrame(false);
  edTitle->setReadOnly(true);
  edTitle->setFocusPolicy(Qt::ClickFocus);
  QFont titleFont = edTitle->font();
  titleFont.setBold(true);
  edTitle->setFont(titleFont);
  laSubtitle->setGeometry(78, 46, 192, 13);
}

void TChartsObjectInfoFrame::PrepareShow()
{
  QFont emptyFont = plEmpty->font();
  emptyFont.setPointSize(10);
  plEmpty->setFont(emptyFont);
  plEmpty->setText(Translate(u"No Object Selected"_s));
  UpdatePanels();
}

// Row widgets get their colours only here, from the two lists, so this has to run again whenever
// rows are created as well as when the theme changes.
void TChartsObjectInfoFrame::ApplyTheme()
{
  const QString background = ColorSheet("background-color", "#282828", "palette(base)");
  plEmpty->setStyleSheet(background + u"; "_s + ColorSheet("color", "#B0B0B0", "#ACACAC"));
  plObjectInfo->setStyleSheet(background);
  plTitle->setStyleSheet(background);
  edTitle->setStyleSheet(ColorSheet("color", "#B0B0B0", "#555555"));
  laSubtitle->setStyleSheet(ColorSheet("color", "#787878", "#AAAAAA"));
  for (QLabel* label : FLabels)
    label->setStyleSheet(ColorSheet("color", "#808080", "#777777"));
  for (QWidget* value : FValues)
    value->setStyleSheet(ColorSheet("color", "#D0D0D0", "#444444"));
}

// plTitle and sbContent sit inside plClient and show only while it does. A multiple selection
// hides the rows and shows the title even when the title panel is switched off; a single object
// shows the title only when it is switched on.
void TChartsObjectInfoFrame::UpdatePanels()
{
  plClient->setVisible(FShowObjectLog || FShowMultipleObjectLog);
  sbContent->setVisible(FShowObjectLog);
  plEmpty->setVisible(!FShowObjectLog && !FShowMultipleObjectLog);
  plTitle->setVisible(FShowTitlePanel || FShowMultipleObjectLog);
}

void TChartsObjectInfoFrame::SetObject(TCMBase* object)
{
  if (!object)
    return;
  FShowObjectLog = true;
  FShowMultipleObjectLog = false;
  UpdatePanels();
  // Set before RefreshTitle, which takes the image, name and type from this object when there is
  // one and from the host's texts otherwise.
  FCMObject = object;
  RefreshTitle();
  TCMInfoLines lines;
  object->getObjectInfo(lines);
  LoadObject(lines);
}

void TChartsObjectInfoFrame::SetObject(const QString& title, const QString& titleImageResourceName,
                                       const QString& subtitle, const TCMInfoLines& objectInfos)
{
  FShowObjectLog = true;
  FShowMultipleObjectLog = false;
  UpdatePanels();
  // With no object set, RefreshTitle falls back to the three values stored below.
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
  // The rows of an earlier object are only hidden, not deleted; LoadObject or Clear removes them.
  FShowObjectLog = false;
  FShowMultipleObjectLog = true;
  UpdatePanels();
  TitleImage->setPixmap(QPixmap::fromImage(
    ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, objects.first()->GetImage64Str())));
  // The text is translated with its placeholder still in it, so one entry serves every count;
  // three objects give "3 items selected" in English.
  edTitle->setText(Translate(u"%s items selected"_s).replace(u"%s"_s, QString::number(objects.size())));
  laSubtitle->clear();
}

void TChartsObjectInfoFrame::SetEmptyObject()
{
  FShowObjectLog = false;
  FShowMultipleObjectLog = false;
  plEmpty->setText(Translate(u"No object information available."_s));
  UpdatePanels();
}

void TChartsObjectInfoFrame::RefreshTitle()
{
  // A multiple selection writes its own title, which must not be overwritten here.
  if (!FShowTitlePanel || FShowMultipleObjectLog)
    return;
  TitleImage->clear();
  const QString image = FCMObject ? FCMObject->GetImage64Str() : FTitleImageResourceName;
  if (!image.isEmpty())
    TitleImage->setPixmap(QPixmap::fromImage(ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, image)));
  if (FCMObject && !FCMObject->FName_Cache.isEmpty())
    edTitle->setText(FCMObject->FName_Cache);
  else
    edTitle->setText(FTitle.isEmpty() ? Translate(u"Untitled"_s) : FTitle);
  laSubtitle->setText(FCMObject ? FCMObject->GetObjectTypeString() : FSubtitle);
}

// Deletes the row widgets at once, which also takes them out of plObjectInfo. The lists must be
// emptied along with them, or ApplyTheme and the read-back methods would follow dangling pointers.
void TChartsObjectInfoFrame::Clear()
{
  qDeleteAll(FImages);
  qDeleteAll(FLabels);
  qDeleteAll(FValues);
  FImages.clear();
  FLabels.clear();
  FValues.clear();
  FCMObject = nullptr;
  plObjectInfo->setMinimumHeight(0);
}

void TChartsObjectInfoFrame::LoadObject(const TCMInfoLines& lines)
{
  // Clear resets FCMObject, so the object is saved first and put back afterwards; without this
  // CMObject would return null once the rows are loaded.
  const TCMBase* object = FCMObject;
  Clear();
  FCMObject = const_cast<TCMBase*>(object);
  int y = 0;
  // Each call returns the top of the next row. A line whose list is missing or empty is laid out
  // as an ordinary name and value pair.
  for (const TCMInfoLine& line : lines)
    y = line.List && !line.List->isEmpty() ? AddGroupRow(y, line.Text, *line.List)
                                           : AddPairRow(y, line.Name(), line.Value());
  // The rows are placed by hand without a layout, so the scroll area learns their total height
  // only from this minimum.
  plObjectInfo->setMinimumHeight(y);
  ApplyTheme();
}

// Places one row at y and returns the y for the next. With ScaleValue leaving numbers unchanged
// and a panel 280 wide, left is 16 and width is 280 - 16 - 8 = 256; a status value then starts at
// 16 + 16 + 4 = 36 and is 256 - 20 = 236 wide.
int TChartsObjectInfoFrame::AddPairRow(int y, const QString& name, const QString& value)
{
  const int left = ScaleValue(this, 16);
  const int width = qMax(plObjectInfo->width(), sbContent->viewport()->width()) - left - ScaleValue(this, 8);
  const bool status = StatusNames.contains(name);
  int valueLeft = left;
  // A status row shows an icon beside its value instead of a caption above it, so its name never
  // appears in Captions. The name itself is the icon's number.
  if (status) {
    auto* icon = new QLabel(plObjectInfo);
    if (ImageCollection16x16)
      icon->setPixmap(QPixmap::fromImage(ImageCollection16x16->Draw(name.toInt(), 16, IsDarkTheme())));
    icon->setGeometry(left, y, 16, 16);
    icon->show();
    FImages.append(icon);
    valueLeft += 16 + ScaleValue(this, 4);
  } else {
    auto* caption = new QLabel(name, plObjectInfo);
    caption->move(left, y);
    caption->adjustSize();
    caption->show();
    FLabels.append(caption);
    y += caption->height() + ScaleValue(this, 2);
  }
  const bool wrapped = status || WrappedNames.contains(name);
  // Only a value that needs neither wrapping nor several lines fits a line edit. An empty one is
  // shown as "--", and Values returns that text too.
  if (!wrapped && !value.contains(u"\r\n"_s)) {
    auto* edit = new QLineEdit(value.isEmpty() ? u"--"_s : value, plObjectInfo);
    edit->setFrame(false);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setGeometry(left, y, width, edit->sizeHint().height());
    edit->show();
    FValues.append(edit);
    return y + edit->height() + ScaleValue(this, 10);
  }
  auto* memo = new QPlainTextEdit(QString(value).replace(u"\r\n"_s, u"\n"_s), plObjectInfo);
  memo->setFrameShape(QFrame::NoFrame);
  memo->setReadOnly(true);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setLineWrapMode(wrapped ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  const int memoWidth = width - (valueLeft - left);
  // The height is measured in a separate document with the same font and text, because both scroll
  // bars are off and a box that is too low would cut the text. A width of -1 means no wrapping, so
  // only the value's own line breaks count; the 4 extra pixels leave some slack.
  QTextDocument measure;
  measure.setDefaultFont(memo->font());
  measure.setPlainText(memo->toPlainText());
  measure.setTextWidth(wrapped ? memoWidth : -1);
  const int height = int(measure.size().height()) + 4;
  memo->setGeometry(valueLeft, y, memoWidth, height);
  memo->show();
  FValues.append(memo);
  return y + height + ScaleValue(this, 10);
}

// The group caption joins FLabels like a pair's caption, so Captions lists it just before those of
// its own lines.
int TChartsObjectInfoFrame::AddGroupRow(int y, const QString& caption, const QStringList& lines)
{
  auto* label = new QLabel(caption, plObjectInfo);
  label->move(ScaleValue(this, 16), y);
  label->adjustSize();
  label->show();
  FLabels.append(label);
  y += label->height() + ScaleValue(this, 2);
  for (const QString& text : lines) {
    // Wrapped in an information line so that Name and Value split the text as they do for a
    // top-level row.
    const TCMInfoLine line{text, 0, std::nullopt};
    y = AddPairRow(y, line.Name(), line.Value());
  }
  return y;
}

QStringList TChartsObjectInfoFrame::Captions() const
{
  QStringList captions;
  for (const QLabel* label : FLabels)
    captions.append(label->text());
  return captions;
}

// Returns the texts in row order, from both kinds of value box. Line breaks come back as \n, since
// AddPairRow replaced \r\n.
QStringList TChartsObjectInfoFrame::Values() const
{
  QStringList values;
  for (const QWidget* value : FValues) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(value))
      values.append(edit->text());
    else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(value))
      values.append(memo->toPlainText());
  }
  return values;
}

QString TChartsObjectInfoFrame::EmptyText() const
{
  return plEmpty->text();
}

QString TChartsObjectInfoFrame::TitleText() const
{
  return edTitle->text();
}
