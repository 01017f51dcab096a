// The panels of the hover window: an issue with its place and links to copy it or have it fixed,
// and an identifier with its type, comment, the path of its owners and a section that loads its
// DDL on demand. Main thread only.
#pragma once

#include "editor/EEHoverEvents.h"
#include "engine/CCConnType.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"

#include "ee.h"

#include <QPointer>
#include <QTimer>

class QLabel;
class TEEAutoCompleteMemo;
class TEEMemo;

// An optional 16 by 16 image followed by an optional caption, used as a link.
class TImageLabel : public QWidget {
  Q_OBJECT

public:
  explicit TImageLabel(QWidget* parent);

  void SetImageFromList(int imageIndex, bool dark);
  void SetImageFromResource(const QString& resourceName);
  void SetCaption(const QString& caption);
  QString Caption() const;
  // The image shown: a collection index, -1 for a resource picture or none.
  int ImageIndex() const { return FImageIndex; }
  QString ResourceName() const { return FResourceName; }
  void SetTextColor(const QColor& color);
  void SetBold(bool bold);
  // The hand-point cursor while a handler is set.
  void SetOnLinkClicked(std::function<void(TImageLabel*)> handler);
  bool IsLink() const { return bool(FOnLinkClicked); }
  // What the object stands for, as a path element's object.
  TDeverirHandle Tag = 0;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  void UpdateLayout();
  void SetUnderlined(bool underlined);

  QLabel* FImage = nullptr;
  TLabel* FLabel = nullptr;
  int FImageIndex = -1;
  QString FResourceName;
  std::function<void(TImageLabel*)> FOnLinkClicked;
};

// A panel painted in the hover window's colours of its theme.
class TEEHoverPanel : public QWidget {
  Q_OBJECT

public:
  TEEHoverPanel(QWidget* parent, TEEAutoCompleteMemo* memo);

  bool DarkTheme() const { return FDarkTheme; }
  void SetDarkTheme(bool value) { FDarkTheme = value; }
  void SetEventHandler(TEEPanelEventHandler handler) { FEventHandler = std::move(handler); }
  QColor Background() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  QColor Color(TThemeColor role) const;
  // Gives a label the colour of a role.
  void Paint(QWidget* label, TThemeColor role) const;
  // The panel's colours: its background and the frame of the window around it.
  void SetColors(TThemeColor back, TThemeColor border);
  // Queues the event after the current message, dropped when the panel went away.
  template <typename Info>
  void QueueEvent(TEEEvent event, Info info);

  QPointer<TEEAutoCompleteMemo> FEEMemo;
  bool FDarkTheme = false;
  TEEPanelEventHandler FEventHandler;
  TThemeColor FBackRole = TThemeColor::HoverBack;
};

class TEEHoverInfoIssuePanel : public TEEHoverPanel {
  Q_OBJECT

public:
  TEEHoverInfoIssuePanel(QWidget* parent, TEEAutoCompleteMemo* memo);

  void SetupControls(const TEEIssue& issue);

  int ImageIndex() const { return FImageIndex; }
  TLabel* MessageLabel() const { return FMessageLabel; }
  TLabel* InfoLabel() const { return FInfoLabel; }
  TImageLabel* CopyLabel() const { return FCopyLabel; }
  TImageLabel* FixWithAILabel() const { return FFixWithAILabel; }
  QTimer* CopyTimer() const { return FCopyTimer; }

private:
  void OnCopyClicked();
  void OnFixWithAI();

  int64_t FStatementStart = 0;
  int64_t FStatementLength = 0;
  int FImageIndex = -1;
  QTimer* FCopyTimer = nullptr;
  QLabel* FImage = nullptr;
  TLabel* FMessageLabel = nullptr;
  TLabel* FInfoLabel = nullptr;
  TImageLabel* FCopyLabel = nullptr;
  TImageLabel* FFixWithAILabel = nullptr;
};

class TEEHoverInfoIdentifierPanel : public TEEHoverPanel {
  Q_OBJECT

public:
  TEEHoverInfoIdentifierPanel(QWidget* parent, TEEAutoCompleteMemo* memo);

  void SetPanelStyles(THoveredInfoPanelStyles styles) { FPanelStyles = styles; }
  void SetupControls(const TEEIdentifier& identifier, bool ddlExpanded);

  // The image and display name of an identifier's type text in a connection of that kind.
  static int ObtainTypeImageIndex(const QByteArray& type, TCCConnType kind);
  static QString ObtainTypeDisplayName(const QByteArray& type, TCCConnType kind);

  int ImageIndex() const { return FImageIndex; }
  TLabel* NameLabel() const { return FNameLabel; }
  TLabel* TypeLabel() const { return FTypeLabel; }
  TMemo* CommentMemo() const { return FCommentMemo; }
  QList<TImageLabel*> PathLabels() const { return FPathLabels; }
  int SlashCount() const { return FSlashCount; }
  TImageLabel* DDLLabel() const { return FDDLLabel; }
  QWidget* DDLPanel() const { return FDDLPanel; }
  TEEMemo* DDLMemo() const { return FDDLMemo; }
  TImageLabel* ObjectActionLabel() const { return FObjectActionLabel; }
  void OnDDLLabelClicked(TImageLabel* sender);

private:
  int SetupComment(const QString& comment, int y);
  int SetupPath(const TEEIdentifier& identifier, int y);
  int SetupDDLSection(const TEEIdentifier& identifier, int y);
  void Widen(const QWidget* control);
  void OnPathLabelClicked(TImageLabel* sender);
  void OnMainObjectActionClicked(TImageLabel* sender);
  void OnObjectActionDropDownClicked(TImageLabel* sender);
  void ShowDDL(const QString& ddl);
  void ShowDDLFailure(const QString& reason);

  TDeverirHandle FObjectHandle = 0;
  // A table or view known by name only (no object): its schema as written, its name, its kind.
  QString FNamedSchema;
  QString FNamedObject;
  bool FNamedIsView = false;
  int64_t FIdentStartPos = 0;
  int FImageIndex = -1;
  QLabel* FImage = nullptr;
  TLabel* FNameLabel = nullptr;
  TLabel* FTypeLabel = nullptr;
  TMemo* FCommentMemo = nullptr;
  QList<TImageLabel*> FPathLabels;
  int FSlashCount = 0;
  TImageLabel* FDDLLabel = nullptr;
  TLabel* FDDLPanel = nullptr;
  TEEMemo* FDDLMemo = nullptr;
  TImageLabel* FObjectActionLabel = nullptr;
  QWidget* FSeparater = nullptr;
  TImageLabel* FObjectActionButton = nullptr;
  int FSuggestedWidth = 460;
  THoveredInfoPanelStyles FPanelStyles = hipsPathLabelClickable;
};
