// One value of a chat message: a code block in a read-only script editor under a bar that names
// its language, or a text in a borderless read-only rich text (Markdown made rich, or plain). It
// takes the size its content needs, shows its code-block buttons while the mouse is over it, a
// retry button on an error, a menu of copy commands, and marks the matches of the chat's find.
// Its text control comes from the chat's control pool while the value is on screen and goes back
// when it is not (NeedShow); a code block's editor stays with its panel.
#pragma once

#include "ai/AIChatMessageValues.h"
#include "forms/BaseForm.h"
#include "model/CMAIAssistantChat.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QTextDocument;
class QToolButton;
class TAIAssistantChatRichEdit;
class TChatTextDocument;
class TEEMemo;

class TAIAssistantChatMessageValuePanel : public QWidget {
  Q_OBJECT
public:
  explicit TAIAssistantChatMessageValuePanel(QWidget* parent);
  ~TAIAssistantChatMessageValuePanel() override;

  void SetMessageType(TCMAIAssistantChatMessageType type) { FMessageType = type; }
  TCMAIAssistantChatMessageType MessageType() const { return FMessageType; }
  // Binds the value; the same value again changes nothing.
  void SetMessageValue(const TAIChatValue& value);
  const TAIChatValue& MessageValue() const { return FValue; }
  // A request of a chat whose configuration is gone or hidden is drawn greyed.
  void SetConfigMissing(bool missing) { FConfigMissing = missing; }
  // The retry button is enabled while the message's configuration exists.
  void SetRetryEnabled(bool enabled);
  // A system message that leads to another chat: a click on its text raises JumpClicked.
  void SetLeadsAway(bool value) { FLeadsAway = value; }
  // The chat's zoom, per cent.
  void SetZoom(int zoom) { FZoom = zoom; }
  // The actions of the host (its own, else the active form's) offered in the More menu of a code
  // block.
  void SetCodeBlockActions(std::function<QList<STAICodeBlockAction>()> actions) { FObtainActions = std::move(actions); }

  // Lays the value out at the panel's width; with fitSize the panel narrows to what its content
  // needs, with forceUpdate the content is built again.
  void SetupControls(bool fitSize, bool forceUpdate);
  bool NeedShow() const { return FNeedShow; }
  // Shows or releases the value control; a panel whose control has the focus or the selected find
  // match stays shown.
  void SetNeedShow(bool value);

  void ClearSelection();
  QString ObtainSelectedText() const;
  // Marks every match; with selection selects the next one after the current (from the start
  // with restart, backwards unless forward). True when the text occurs.
  bool FindText(const QString& text, bool selection, bool forward, bool restart);
  bool FindTextFound() const { return FFindTextFound; }

  // The control that shows the value; nil while not shown.
  QWidget* ValueControl() const;
  QToolButton* RetryButton() const { return FRetryButton; }
  QList<QToolButton*> CodeBlockButtons() const;
  QRect MetaRect() const { return FMetaRect; }
  QRect MemoRect() const { return FMemoRect; }
  QColor PanelColor() const { return FPanelColor; }
  // The menu of the value's text (Copy, Select All, Copy Raw Message), made on first use.
  QMenu* ValueMenu();

signals:
  void Entered();
  void RetryClicked();
  void JumpClicked();
  void CopyToNewQueryClicked(const QString& text);
  void CopyRawMessageClicked();
  // The rectangle of the current match, in this panel's coordinates, to keep in view.
  void ScrollRectIntoView(const QRect& rect);

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool IsCodeBlock() const { return FValue.Type == AIAssistantChatMessageValueTypeCodeBlock; }
  bool IsMarkdown() const;
  // Whether the code block creates database objects in the dialect of its language tag.
  bool CodeBlockContainsCreateSQL();
  QFont ChatFont() const;
  void LayoutCodeBlock(bool fitSize);
  void LayoutText(bool fitSize);
  void TextColours();
  void UpdateValueControl();
  void ShowCodeBlockEditor();
  void ShowTextEditor();
  void HandOverMeasuredDocument();
  void FillTextDocument(QTextDocument& document) const;
  void UpdateButtons();
  QToolButton* CreateButton(QWidget* parent, const QString& hint, const QString& picture);
  void ReleaseValueControl();
  void ShowValueMenu(const QPoint& at);
  void ShowMoreMenu();
  bool HighlightFindText();
  void ClearFindHighlight();
  bool FindNext(bool fromStart, int offset);
  bool FindPrevious(bool fromEnd, int offset);
  bool HoldsFocusOrMatch() const;

  TCMAIAssistantChatMessageType FMessageType = AIAssistantChatMessageTypeUnknown;
  TAIChatValue FValue;
  bool FConfigMissing = false;
  bool FRetryEnabled = false;
  bool FLeadsAway = false;
  int FZoom = 100;
  std::function<QList<STAICodeBlockAction>()> FObtainActions;
  std::optional<bool> FContainsCreateSQL;

  QPointer<TAIAssistantChatRichEdit> FRichEdit;
  QWidget* FEditorHolder = nullptr;
  TEEMemo* FEditor = nullptr;
  QWidget* FCodeBlockButtons = nullptr;
  QPointer<QToolButton> FCopyButton;
  QPointer<QToolButton> FCopyToNewQueryButton;
  QPointer<QToolButton> FNewModelWorkspaceButton;
  QPointer<QToolButton> FMoreButton;
  QPointer<QToolButton> FRetryButton;
  QMenu* FValueMenu = nullptr;

  QColor FPanelColor;
  QColor FFontColor;
  QColor FCodeBackground;
  QColor FCodeColor;
  QColor FMetaBackground;
  QColor FMetaFontColor;
  int FIndent = 0;
  QRect FMetaRect;
  QRect FMemoRect;
  QRect FRetryRect;
  QRect FValueRect;
  qreal FOldFontSize = 0;
  // The last measure of the text: a layout with the same text, room and font takes it again, so
  // that an answer growing at its end measures only its last value.
  struct TTextMeasure {
    QString Text;
    TCMAIAssistantChatMessageType Type = AIAssistantChatMessageTypeUnknown;
    int Available = -1;
    QFont Font;
    bool Fit = false;
    int Width = 0;
    int Height = 0;
  } FTextMeasure;
  // The document laid out for the last measure, handed to the rich edit when it is shown so that
  // the text is not read again; dropped when the text's look changes after it was measured.
  std::unique_ptr<TChatTextDocument> FMeasuredDocument;
  bool FNeedShow = false;
  bool FNeedUpdate = true;

  QString FFindText;
  QString FFindTextSelected;
  bool FFindTextFound = false;
};
