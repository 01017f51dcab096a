// What a chat's next request carries besides its text: the strip of bubbles above the input box.
// A bubble stands for an attached tab (its form service) or for a group of attached database
// objects of one kind; a dashed bubble is a one-click suggestion (the host's active tab or active
// schema). The panel lays its bubbles out in rows at its width and says when the attached set
// changed; the session panel hands the set to the chat service.
#pragma once

#include "ai/AIChatService.h"
#include "forms/BaseForm.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QToolButton;
class TCMBase;
class TCMHolder;

class TAIAssistantChatAttachmentBubble : public QWidget {
  Q_OBJECT
public:
  explicit TAIAssistantChatAttachmentBubble(QWidget* parent);

  const STAIChatAttachFormInfo& AttachFormInfo() const { return FAttachFormInfo; }
  void SetAttachFormInfo(const STAIChatAttachFormInfo& info) { FAttachFormInfo = info; }
  const QList<TCMBase*>& AttachObjectList() const { return FAttachObjectList; }
  void SetAttachObjectList(const QList<TCMBase*>& objects) { FAttachObjectList = objects; }
  bool IsFormBubble() const { return FAttachFormInfo.FormServiceHandle != nullptr; }
  bool Checked() const { return FChecked; }
  // Attached (true) or a suggestion to attach; the bubble is built again and repainted.
  void SetChecked(bool checked);
  // Caption, hint, picture and size from what the bubble holds.
  void SetupControls();
  QString Caption() const { return FCaption; }
  QToolButton* DetachButton() const { return FDetach; }

signals:
  // A click on a suggestion.
  void AttachClicked();
  void DetachClicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QString ObjectHint() const;

  STAIChatAttachFormInfo FAttachFormInfo;
  QList<TCMBase*> FAttachObjectList;
  bool FChecked = false;
  int FImageIndex = -1;
  QString FCaption;
  QToolButton* FDetach = nullptr;
};

class TAIAssistantChatAttachmentPanel : public QWidget {
  Q_OBJECT
public:
  explicit TAIAssistantChatAttachmentPanel(QWidget* parent);

  // Where the suggestions come from: the host's active tab and the holder it works on.
  void SetActiveForm(TBaseForm* form) { FActiveForm = form; }
  void SetActiveHolder(TCMHolder* holder) { FActiveHolder = holder; }
  TCMHolder* ActiveHolder() const { return FActiveHolder; }

  // Each form without a bubble gets one, attached.
  void AttachForms(const QList<TBaseForm*>& forms);
  // The objects, one bubble per kind, schemas first, then tables, views and the other kinds;
  // nothing for one object already attached alone.
  void AttachObjects(const QList<TCMBase*>& objects);
  void DetachForm(TBaseForm* form);
  // The attached tabs, asked again first; a tab that closed meanwhile is detached.
  QList<TBaseForm*> ObtainAttachedForms(bool forDisplayOnly);
  QList<TDeverirHandle> ObtainAttachedFormServiceHandles(bool forDisplayOnly);
  QList<TDeverirHandle> ObtainAttachedObjectHandles() const;
  void RefreshAttachedForms(bool forDisplayOnly);
  // Everything the next request carries, for the chat service.
  TAIChatAttachments Attachments();

  bool IncludeFieldTypes = true;
  bool IncludeForeignKeys = true;
  bool IncludePrimaryKeys = true;

  // Recomputes the suggestions and lays the bubbles out at the panel's width; the panel's height
  // follows (0, hidden, when there is nothing to show).
  void SetupControls();

  const QList<TAIAssistantChatAttachmentBubble*>& FormBubbles() const { return FFormBubbleList; }
  const QList<TAIAssistantChatAttachmentBubble*>& ObjectBubbles() const { return FObjectBubbleList; }
  TAIAssistantChatAttachmentBubble* ActiveFormBubble() const { return FActiveFormBubble; }
  TAIAssistantChatAttachmentBubble* ActiveSchemaBubble() const { return FActiveSchemaBubble; }
  QWidget* Separator() const { return FSeparator; }

signals:
  // After every change of the attached set.
  void Changed();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  TAIAssistantChatAttachmentBubble* NewBubble(bool checked);
  void BubbleAttachClick(TAIAssistantChatAttachmentBubble* bubble);
  void BubbleDetachClick(TAIAssistantChatAttachmentBubble* bubble);
  void NotifyChanged();
  // Places the visible bubbles in rows; the height the rows take.
  int LayoutBubbles();

  QPointer<TBaseForm> FActiveForm;
  TCMHolder* FActiveHolder = nullptr;
  TAIAssistantChatAttachmentBubble* FActiveFormBubble = nullptr;
  TAIAssistantChatAttachmentBubble* FActiveSchemaBubble = nullptr;
  QWidget* FSeparator = nullptr;
  QList<TAIAssistantChatAttachmentBubble*> FFormBubbleList;
  QList<TAIAssistantChatAttachmentBubble*> FObjectBubbleList;
  bool FLayingOut = false;
};
