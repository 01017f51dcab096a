/*
 * Keeps the set of tabs and database objects attached to a chat and draws it as a strip of
 * bubbles. Two permanent bubbles carry the suggestions and two lists hold the attached ones; a
 * click on a suggestion copies its content into a new checked bubble. Changes of the set pass
 * through NotifyChanged, which rebuilds the strip before Changed is emitted, so listeners see a
 * panel already laid out. A bubble measures itself in its own SetupControls, and LayoutBubbles
 * relies on those sizes and on which bubbles are shown. For a request, Attachments asks the tabs
 * again and gathers the handles of both lists.
 */
#include "ai/AIChatAttachmentPanel.h"

#include "ai/AIChatRoutines.h"
#include "core/DeverirTheme.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/TextRoutines.h"
#include "engine/CCDeverir.h"
#include "icons/ImageCollections.h"
#include "model/CMCatalogSchema.h"
#include "model/CMDbObjects.h"
#include "model/GroupObjectLists.h"
#include "theme/ThemePalette.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The side in pixels of the picture, the detach button and the plus sign. The bubble's height
// follows from it: 4 + 16 + 4 = 24.
constexpr int BubbleIconSize = 16;
// The width in pixels the caption may claim; paintEvent elides what is longer.
constexpr int BubbleMaxTextWidth = 200;
// The horizontal distance between neighbours in a row, kept free at the panel's left and right
// edges too.
constexpr int BubbleGap = 6;

// Schemas lead, then tables, views and materialized views; other kinds by their group's order.
int BubbleGroupRank(TCMBase* object)
{
  const TGroupName group = ObjectTypeToGroupName(object->GetObjectType());
  switch (group) {
  case gnSchema:
    return 0;
  case gnTable:
    return 1;
  case gnView:
    return 2;
  case gnMView:
    return 3;
  default:
    // The enum's own value serves as the rank here; AttachObjects settles equal ranks by the text
    // of the kind.
    return int(group);
  }
}

// The cast accepts classes derived from TCMTable as well, so a group led by one of them is
// captioned as tables whatever its type string says.
bool BubbleIsTable(TCMBase* object) { return dynamic_cast<TCMTable*>(object) != nullptr; }

} // namespace

// The button is a child widget, so Qt deletes it with the bubble. Its click is only passed on; the
// panel decides what detaching means.
TAIAssistantChatAttachmentBubble::TAIAssistantChatAttachmentBubble(QWidget* parent) : QWidget(parent)
{
  setObjectName(u"bbAttachment"_s);
  FDetach = new QToolButton(this);
  FDetach->setObjectName(u"btDetach"_s);
  FDetach->setAutoRaise(true);
  FDetach->setFixedSize(BubbleIconSize, BubbleIconSize);
  FDetach->setToolTip(u"Detach"_s);
  connect(FDetach, &QToolButton::clicked, this, &TAIAssistantChatAttachmentBubble::DetachClicked);
}

// The content has to be set before this call, because SetupControls measures what the bubble holds
// at that moment. That is why the callers of NewBubble fill the bubble and then call SetChecked
// again.
void TAIAssistantChatAttachmentBubble::SetChecked(bool checked)
{
  FChecked = checked;
  SetupControls();
  update();
}

QString TAIAssistantChatAttachmentBubble::ObjectHint() const
{
  if (!FChecked) {
    // A suggestion stands for exactly one schema; an empty one gets no hint.
    if (FAttachObjectList.size() != 1)
      return {};
    TCMBase* object = FAttachObjectList.front();
    const QString name = object->FDisplayName_Cache.isEmpty() ? object->FName_Cache : object->FDisplayName_Cache;
    // The same kind of holder is called a schema where the connection type has both levels, and a
    // database where it has not.
    return ConnTypeHasCatalogAndSchema(object->GetConnType()) ? u"Attach Schema \"%1\""_s.arg(name)
                                                              : u"Attach Database \"%1\""_s.arg(name);
  }
  QStringList lines;
  for (TCMBase* object : FAttachObjectList) {
    // The holders above it, up to the context: cloud, project, connection, database, schema.
    QStringList path;
    // Climbs the engine's handles from the parent upwards and stops at the context or at a null
    // handle. Names are prepended, so the outermost holder ends up first. The display name is
    // preferred, then the plain name; a holder with neither is left out of the path.
    for (TDeverirHandle ancestor = TCCDeverir::getParent(object->CCHandle());
         ancestor && GetObjectTypeOfHandle(ancestor) != TCMObjectType::Context; ancestor = TCCDeverir::getParent(ancestor))
      if (QString name = FetchDisplayNameOfHandle(ancestor); !name.isEmpty() || !(name = FetchNameOfHandle(ancestor, false)).isEmpty())
        path.prepend(name);
    path.append(object->FDisplayName_Cache.isEmpty() ? object->FName_Cache : object->FDisplayName_Cache);
    lines.append(path.join(u'/'));
  }
  return lines.join(u"\r\n"_s);
}

void TAIAssistantChatAttachmentBubble::SetupControls()
{
  const bool dark = IsDarkTheme();
  setCursor(FChecked ? Qt::ArrowCursor : Qt::PointingHandCursor);
  FCaption.clear();
  FImageIndex = -1;
  QString hint;
  // The form service handle decides the kind, so form info wins over objects. A bubble with
  // neither takes no branch and keeps an empty caption and no picture.
  if (IsFormBubble()) {
    FCaption = FAttachFormInfo.BubbleCaption;
    hint = FChecked ? FAttachFormInfo.BubbleHintAttached : FAttachFormInfo.BubbleHintAttach;
    FImageIndex = FAttachFormInfo.BubbleImageIndex;
  } else if (!FAttachObjectList.isEmpty()) {
    TCMBase* first = FAttachObjectList.front();
    // A single object goes by its name, several by count and kind: three tables read "3 Table".
    if (FAttachObjectList.size() == 1)
      FCaption = first->FDisplayName_Cache.isEmpty() ? first->FName_Cache : first->FDisplayName_Cache;
    else
      FCaption = u"%1 %2"_s.arg(FAttachObjectList.size()).arg(BubbleIsTable(first) ? u"Table"_s : first->GetObjectTypeString());
    hint = ObjectHint();
    auto* schema = dynamic_cast<TCMSchema*>(first);
    FImageIndex = schema ? schema->ImageIndexOpened() : first->GetImageIndex();
  }
  setToolTip(hint);
  if (ImageCollection16x16)
    FDetach->setIcon(ImageCollection16x16->Icon(ImageIndex16x16::TB_Search_Close, dark));
  // Only an attached bubble has the button; a suggestion paints a plus sign at the same place.
  FDetach->setVisible(FChecked);
  const int textWidth = std::min(fontMetrics().horizontalAdvance(FCaption), BubbleMaxTextWidth);
  // Left margin 8, picture 16 + 2 if there is one, text, gap 2, button 16, right margin 4. A 60
  // pixel caption with a picture gives 8 + 18 + 60 + 2 + 16 + 4 = 108, and the button then stands
  // at 108 - 4 - 16 = 88.
  const int width = 8 + (FImageIndex >= 0 ? BubbleIconSize + 2 : 0) + textWidth + 2 + BubbleIconSize + 4;
  setFixedSize(width, 4 + BubbleIconSize + 4);
  FDetach->move(width - 4 - BubbleIconSize, 4);
}

void TAIAssistantChatAttachmentBubble::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), ThemeQColor(TThemeColor::ChatBack));
  // The half pixel inset puts the one pixel outline on pixel centres; on whole coordinates
  // antialiasing would smear it over two pixels.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // Tabs get slightly rounded corners and objects a pill shape: a height of 24 leaves a frame of
  // 23 and a radius of 11.5.
  const qreal radius = IsFormBubble() ? 3 : frame.height() / 2;
  QPen pen(ThemeQColor(FChecked ? TThemeColor::ChatAttachBorder : TThemeColor::ChatAttachSuggestBorder));
  pen.setStyle(FChecked ? Qt::SolidLine : Qt::DashLine);
  painter.setPen(pen);
  painter.setBrush(ThemeQColor(FChecked ? TThemeColor::ChatAttachBack : TThemeColor::ChatBack));
  painter.drawRoundedRect(frame, radius, radius);
  const bool dark = IsDarkTheme();
  int x = 8;
  if (FImageIndex >= 0 && ImageCollection16x16) {
    ImageCollection16x16->Icon(FImageIndex, dark).paint(&painter, x, (height() - BubbleIconSize) / 2, BubbleIconSize, BubbleIconSize);
    x += BubbleIconSize + 2;
  }
  // The button keeps its position while hidden, so the same bound serves suggestions. With the 108
  // pixel bubble, x is 26 and right is 86, which leaves exactly the 60 pixels measured in
  // SetupControls.
  const int right = FDetach->x() - 2;
  painter.setPen(FChecked ? ThemeQColor(TThemeColor::ChatResponseText) : ThemeQColor(TThemeColor::ChatModelText));
  const QString shown = fontMetrics().elidedText(FCaption, Qt::ElideRight, right - x);
  painter.drawText(QRect(x, 0, right - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  if (!FChecked && ImageCollection16x16)
    ImageCollection16x16->Icon(ImageIndex16x16::TB_Manager_Add, dark)
      .paint(&painter, FDetach->x(), (height() - BubbleIconSize) / 2, BubbleIconSize, BubbleIconSize);
}

// Acts on release, and only with the pointer still inside, so a press can be taken back by
// dragging away. The whole area of a suggestion is clickable; an attached bubble reacts only
// through its button.
void TAIAssistantChatAttachmentBubble::mouseReleaseEvent(QMouseEvent* event)
{
  QWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !FChecked)
    emit AttachClicked();
}

// The two suggestion bubbles live as long as the panel and never enter the lists, so only their
// content and visibility change later.
TAIAssistantChatAttachmentPanel::TAIAssistantChatAttachmentPanel(QWidget* parent) : QWidget(parent)
{
  setObjectName(u"plAttachment"_s);
  FActiveFormBubble = NewBubble(false);
  FActiveFormBubble->setObjectName(u"bbActiveForm"_s);
  FActiveSchemaBubble = NewBubble(false);
  FActiveSchemaBubble->setObjectName(u"bbActiveSchema"_s);
  FSeparator = NewNamedPanel(this, u"plSeparator"_s);
  BindThemeColor(FSeparator, QPalette::Window, TThemeColor::ChatSeparator);
  FSeparator->setFixedWidth(1);
  FSeparator->hide();
}

// The bubble starts hidden and stays so until SetupControls shows it, after it has content and a
// place in a list. Both lambdas carry the bubble's pointer, which is how the click handlers know
// which one was meant.
TAIAssistantChatAttachmentBubble* TAIAssistantChatAttachmentPanel::NewBubble(bool checked)
{
  auto* bubble = new TAIAssistantChatAttachmentBubble(this);
  bubble->hide();
  connect(bubble, &TAIAssistantChatAttachmentBubble::AttachClicked, this,
          [this, bubble] { BubbleAttachClick(bubble); });
  connect(bubble, &TAIAssistantChatAttachmentBubble::DetachClicked, this,
          [this, bubble] { BubbleDetachClick(bubble); });
  bubble->SetChecked(checked);
  return bubble;
}

void TAIAssistantChatAttachmentPanel::AttachForms(const QList<TBaseForm*>& forms)
{
  bool added = false;
  for (TBaseForm* form : forms) {
    // A tab is recognised by its form pointer, so attaching it twice leaves one bubble.
    const bool held = std::any_of(FFormBubbleList.cbegin(), FFormBubbleList.cend(),
                                  [form](auto* bubble) { return bubble->AttachFormInfo().Form == form; });
    if (!form || held)
      continue;
    STAIChatAttachFormInfo info = form->ObtainAIChatAttachmentInfo(true);
    info.Form = form;
    // The ID is kept beside the pointer so that RefreshAttachedForms can ask whether the form is
    // alive before it calls into it.
    info.FormID = form->FormID();
    TAIAssistantChatAttachmentBubble* bubble = NewBubble(false);
    bubble->SetAttachFormInfo(info);
    bubble->SetChecked(true);
    FFormBubbleList.append(bubble);
    added = true;
  }
  // One notification covers the whole batch, and none is sent when every form was skipped.
  if (added)
    NotifyChanged();
}

void TAIAssistantChatAttachmentPanel::AttachObjects(const QList<TCMBase*>& objects)
{
  if (objects.isEmpty())
    return;
  // Only a call with a single object is checked against what is attached, and lists are compared
  // whole: a table that is part of a group of three still gets a bubble of its own.
  if (objects.size() == 1 && std::any_of(FObjectBubbleList.cbegin(), FObjectBubbleList.cend(), [&](auto* bubble) {
        return bubble->AttachObjectList() == objects;
      }))
    return;
  // One group per kind, the objects in their order; the kinds in the order they first come.
  QStringList kinds;
  std::map<QString, QList<TCMBase*>> groups;
  for (TCMBase* object : objects) {
    const QString kind = object->GetObjectTypeString();
    if (!groups.contains(kind))
      kinds.append(kind);
    groups[kind].append(object);
  }
  // A view, a table and a schema given in that order have the ranks 2, 1 and 0 and come out as
  // schema, table, view. The rank of a kind is taken from its first object, which exists because a
  // kind is listed only when an object of it was met.
  std::stable_sort(kinds.begin(), kinds.end(), [&](const QString& a, const QString& b) {
    const int rankA = BubbleGroupRank(groups[a].front()), rankB = BubbleGroupRank(groups[b].front());
    return rankA != rankB ? rankA < rankB : CompareTextNatural(a, b) < 0;
  });
  for (const QString& kind : std::as_const(kinds)) {
    TAIAssistantChatAttachmentBubble* bubble = NewBubble(false);
    bubble->SetAttachObjectList(groups[kind]);
    bubble->SetChecked(true);
    FObjectBubbleList.append(bubble);
  }
  NotifyChanged();
}

void TAIAssistantChatAttachmentPanel::DetachForm(TBaseForm* form)
{
  for (TAIAssistantChatAttachmentBubble* bubble : std::as_const(FFormBubbleList))
    if (bubble->AttachFormInfo().Form == form) {
      // Detaching takes the bubble out of the list this loop walks, so the loop has to be left at
      // once.
      BubbleDetachClick(bubble);
      return;
    }
}

void TAIAssistantChatAttachmentPanel::RefreshAttachedForms(bool forDisplayOnly)
{
  // Bubbles of closed tabs are collected first and detached after the loop, because detaching
  // changes the list being walked.
  QList<TAIAssistantChatAttachmentBubble*> gone;
  for (TAIAssistantChatAttachmentBubble* bubble : std::as_const(FFormBubbleList)) {
    const STAIChatAttachFormInfo& old = bubble->AttachFormInfo();
    if (!old.Form || !IsFormIDAlive(old.FormID)) {
      gone.append(bubble);
      continue;
    }
    // The reference points into the bubble itself, so form and ID are copied into the fresh info
    // before SetAttachFormInfo overwrites them. Without them the next refresh could not test the
    // form.
    STAIChatAttachFormInfo info = old.Form->ObtainAIChatAttachmentInfo(forDisplayOnly);
    info.Form = old.Form;
    info.FormID = old.FormID;
    bubble->SetAttachFormInfo(info);
  }
  // A bubble of a tab that closed goes; its form may be gone, so it is found by the bubble.
  for (TAIAssistantChatAttachmentBubble* bubble : std::as_const(gone))
    BubbleDetachClick(bubble);
  // Needed even when no tab closed, as the fresh info may bring another caption, picture and
  // width.
  SetupControls();
}

QList<TBaseForm*> TAIAssistantChatAttachmentPanel::ObtainAttachedForms(bool forDisplayOnly)
{
  // When a tab has closed this detaches its bubble and emits Changed, so listeners may run in the
  // middle of what looks like a plain read.
  RefreshAttachedForms(forDisplayOnly);
  QList<TBaseForm*> forms;
  for (TAIAssistantChatAttachmentBubble* bubble : std::as_const(FFormBubbleList))
    if (bubble->Checked())
      forms.append(bubble->AttachFormInfo().Form);
  return forms;
}

QList<TDeverirHandle> TAIAssistantChatAttachmentPanel::ObtainAttachedFormServiceHandles(bool forDisplayOnly)
{
  RefreshAttachedForms(forDisplayOnly);
  QList<TDeverirHandle> handles;
  for (TAIAssistantChatAttachmentBubble* bubble : std::as_const(FFormBubbleList))
    if (bubble->Checked())
      handles.append(TDeverirHandle(reinterpret_cast<uintptr_t>(bubble->AttachFormInfo().FormServiceHandle)));
  return handles;
}

QList<TDeverirHandle> TAIAssistantChatAttachmentPanel::ObtainAttachedObjectHandles() const
{
  QList<TDeverirHandle> handles;
  for (TAIAssistantChatAttachmentBubble* bubble : FObjectBubbleList)
    if (bubble->Checked())
      for (TCMBase* object : bubble->AttachObjectList())
        handles.append(object->CCHandle());
  return handles;
}

TAIChatAttachments TAIAssistantChatAttachmentPanel::Attachments()
{
  TAIChatAttachments attachments;
  // Asks with false, as this is the real request; the strip itself asks with true.
  attachments.Forms = ObtainAttachedFormServiceHandles(false);
  attachments.Objects = ObtainAttachedObjectHandles();
  attachments.IncludeFieldTypes = IncludeFieldTypes;
  attachments.IncludePrimaryKeys = IncludePrimaryKeys;
  attachments.IncludeForeignKeys = IncludeForeignKeys;
  return attachments;
}

// The suggestion is copied, not moved. The SetupControls that follows finds the copy in the list
// and hides the suggestion. The copy goes to the front, whereas AttachForms and AttachObjects
// append.
void TAIAssistantChatAttachmentPanel::BubbleAttachClick(TAIAssistantChatAttachmentBubble* bubble)
{
  TAIAssistantChatAttachmentBubble* attached = nullptr;
  if (bubble == FActiveFormBubble) {
    attached = NewBubble(false);
    attached->SetAttachFormInfo(bubble->AttachFormInfo());
    FFormBubbleList.prepend(attached);
  } else if (bubble == FActiveSchemaBubble) {
    attached = NewBubble(false);
    attached->SetAttachObjectList(bubble->AttachObjectList());
    FObjectBubbleList.prepend(attached);
  } else {
    return;
  }
  attached->SetChecked(true);
  NotifyChanged();
}

void TAIAssistantChatAttachmentPanel::BubbleDetachClick(TAIAssistantChatAttachmentBubble* bubble)
{
  // A bubble sits in one list at most. If it is in neither, as with a second click before its
  // deletion, nothing happens and no change is announced.
  if (!FFormBubbleList.removeOne(bubble) && !FObjectBubbleList.removeOne(bubble))
    return;
  // Once out of the lists the bubble is no longer touched by SetupControls, so it has to be hidden
  // here or it would stay on screen until deleted.
  bubble->hide();
  NotifyChanged();
  // The click that detaches it is still being delivered to its button.
  bubble->deleteLater();
}

void TAIAssistantChatAttachmentPanel::NotifyChanged()
{
  SetupControls();
  emit Changed();
}

void TAIAssistantChatAttachmentPanel::SetupControls()
{
  STAIChatAttachFormInfo formInfo;
  // The QPointer turns null when the tab is destroyed, and the suggestion then stays empty.
  if (FActiveForm) {
    formInfo = FActiveForm->ObtainAIChatAttachmentInfo(true);
    formInfo.Form = FActiveForm;
    formInfo.FormID = FActiveForm->FormID();
  }
  auto* schema = dynamic_cast<TCMSchema*>(FActiveHolder);
  if (schema && !CanAttachSchemaOfConnType(schema->GetConnType()))
    schema = nullptr;
  for (TAIAssistantChatAttachmentBubble* bubble : std::as_const(FFormBubbleList)) {
    bubble->SetupControls();
    // Tabs are matched by service handle here; one that is attached already is not suggested
    // again.
    if (formInfo.FormServiceHandle && bubble->AttachFormInfo().FormServiceHandle == formInfo.FormServiceHandle)
      formInfo.Init();
  }
  for (TAIAssistantChatAttachmentBubble* bubble : std::as_const(FObjectBubbleList)) {
    bubble->SetupControls();
    // Only a bubble holding just this schema counts; a group of several schemas does not match the
    // one-element list.
    if (schema && bubble->AttachObjectList() == QList<TCMBase*>{schema})
      schema = nullptr;
  }
  FActiveFormBubble->SetAttachFormInfo(formInfo);
  FActiveFormBubble->SetupControls();
  FActiveSchemaBubble->SetAttachObjectList(schema ? QList<TCMBase*>{schema} : QList<TCMBase*>{});
  FActiveSchemaBubble->SetupControls();
  FActiveFormBubble->setVisible(formInfo.FormServiceHandle != nullptr);
  FActiveSchemaBubble->setVisible(schema != nullptr);
  for (TAIAssistantChatAttachmentBubble* bubble : std::as_const(FFormBubbleList))
    bubble->show();
  for (TAIAssistantChatAttachmentBubble* bubble : std::as_const(FObjectBubbleList))
    bubble->show();
  // Visibility is asked relative to the panel, because isVisible would be false for each child
  // while the panel itself is hidden, and the panel could then never reappear.
  const bool tabs = FActiveFormBubble->isVisibleTo(this) || !FFormBubbleList.isEmpty();
  const bool objects = FActiveSchemaBubble->isVisibleTo(this) || !FObjectBubbleList.isEmpty();
  FSeparator->setFixedHeight(FActiveFormBubble->height());
  FSeparator->setVisible(tabs && objects);
  // Has to come after all visibility changes, since hidden items take no room. A result of 0 hides
  // the panel.
  const int height = LayoutBubbles();
  setFixedHeight(height);
  setVisible(height > 0);
}

int TAIAssistantChatAttachmentPanel::LayoutBubbles()
{
  QList<QWidget*> items{FActiveFormBubble};
  items += QList<QWidget*>(FFormBubbleList.cbegin(), FFormBubbleList.cend());
  items += FSeparator;
  items += FActiveSchemaBubble;
  items += QList<QWidget*>(FObjectBubbleList.cbegin(), FObjectBubbleList.cend());
  QRect previous;
  for (QWidget* item : std::as_const(items)) {
    if (!item->isVisibleTo(this))
      continue;
    QPoint at(BubbleGap, 4);
    if (previous.isValid()) {
      // QRect's right is the last pixel inside, hence the + 1. In a panel 200 wide a bubble of 108
      // at x 6 ends at 113, so the next starts at 120; if that one is 80 wide it reaches 200,
      // beyond 194, and wraps to x 6, y 27 + 1 + 4 = 32. The first item is never wrapped, and one
      // wider than the panel gets a row of its own.
      at = QPoint(previous.right() + 1 + BubbleGap, previous.top());
      if (at.x() + item->width() > width() - BubbleGap)
        at = QPoint(BubbleGap, previous.bottom() + 1 + 4);
    }
    item->move(at);
    previous = item->geometry();
  }
  return previous.isValid() ? previous.bottom() + 1 + 4 : 0;
}

void TAIAssistantChatAttachmentPanel::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  // Setting the height below resizes the panel again, and the unchanged width and the flag stop
  // that from recurring. A hidden panel is skipped; SetupControls lays it out when there is
  // something to show.
  if (FLayingOut || isHidden() || event->size().width() == event->oldSize().width())
    return;
  FLayingOut = true;
  setFixedHeight(LayoutBubbles());
  FLayingOut = false;
}
