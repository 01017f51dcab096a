// What every chat panel of the AI assistant shares: the pool of idle controls that the message
// values borrow while they are on screen, the identities of the live chat panels that work coming
// back from a worker checks, the registry key of the chat's settings, the pictures of the
// providers and the small measures of the input box. Main thread only.
#pragma once

#include "engine/CCConnType.h"
#include "model/CMAIAssistantConfig.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTextBrowser>

#include <cstdint>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QToolButton;
class TEEMemo;

// The read-only rich text of a chat value. Its document never loads a resource (no picture or
// style sheet of a file or of the network is fetched while a text is shown), and a link opens
// only when the user clicks it, and only for http and https.
class TAIAssistantChatRichEdit : public QTextBrowser {
  Q_OBJECT
public:
  explicit TAIAssistantChatRichEdit(QWidget* parent = nullptr);

  // Whether a clicked link may be handed to the desktop.
  static bool IsOpenableLink(const QUrl& url);

signals:
  // A link the user clicked that the desktop was asked to open.
  void LinkOpened(const QUrl& url);

protected:
  QVariant loadResource(int type, const QUrl& name) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// Idle controls by kind, the most recently released handed out first. A pooled control has no
// parent; the taker sets up everything it relies on and resets what it set before it gives the
// control back.
class TAIAssistantControlPool {
public:
  TAIAssistantControlPool() = default;
  ~TAIAssistantControlPool();
  TAIAssistantControlPool(const TAIAssistantControlPool&) = delete;
  TAIAssistantControlPool& operator=(const TAIAssistantControlPool&) = delete;

  TEEMemo* AcquireEEMemo();
  QLabel* AcquireLabel();
  QPlainTextEdit* AcquireMemo();
  QToolButton* AcquirePngSpeedButton();
  TAIAssistantChatRichEdit* AcquireRichEdit();
  // Keeps the control for its kind; nothing for nil, and a control of another kind stays with
  // the caller.
  void ReleaseControl(QWidget* control);

  int IdleCount() const;

private:
  std::vector<QPointer<TEEMemo>> FEEMemoList;
  std::vector<QPointer<QLabel>> FLabelList;
  std::vector<QPointer<QPlainTextEdit>> FMemoList;
  std::vector<QPointer<QToolButton>> FPngSpeedButtonList;
  std::vector<QPointer<TAIAssistantChatRichEdit>> FRichEditList;
};

// The program's one pool.
TAIAssistantControlPool& AIAssistantChatControlPool();
// Gives a chat button back to the pool, its picture, connections and parent dropped, and clears
// the pointer; nothing for nil.
void ReleasePooledChatButton(QPointer<QToolButton>& button);

// Identities of chat panels: the first is 1 and none is handed out twice in a run.
uint32_t NewChatPanelID();
void ReleaseChatPanelID(uint32_t id);
bool IsChatPanelIDAlive(uint32_t id);

// The settings key of the chat ("AIAssistantChatZoom", "AlreadyShowForkHint", "LastSession").
QString ObtainAIAssistantRegistryKey();

// The picture names of a provider; a value outside the providers gives the unknown one.
QString ObtainAIProviderImageName(int32_t provider);
QString ObtainAIProviderImageName32(int32_t provider);

// The time of the message or chat (seconds since 1970, UTC) relative to now, in local time:
// "Just now", "5 minutes ago", "Today 9:05" or the date; empty for 0 or less.
QString ObtainChatRelativeTime(int64_t unixTimestamp);

// Sets a chat bar's flat 23 by 22 button up: its name, hint and themed picture; returns it.
QToolButton* SetUpChatButton(QToolButton* button, const QString& name, const QString& hint, const QString& picture);

// The provider of the visible configuration with that UUID; Unknown for none.
TCMAIAssistantProvider ObtainChatSessionProvider(const QString& configUuid);

// A schema of every kind of connection but MongoDB and Redis can be attached to a chat.
bool CanAttachSchemaOfConnType(TCCConnType connType);
// The kinds that keep databases above their schemas: PostgreSQL, SQL Server, Logical, Snowflake.
bool ConnTypeHasCatalogAndSchema(TCCConnType connType);

// The lines a memo's text takes: its lines, an ending line feed counting as one more, raised to
// minLines and lowered to maxLines where those are above 0.
int ObtainTextHintMemoLineCount(const QPlainTextEdit& memo, int minLines, int maxLines);
// The size the memo's text needs: the widest line by the line count in lines of "Wp".
QRect MeasureTextHintMemo(const QPlainTextEdit& memo, int minLines, int maxLines);
