/*
 * Lends out idle chat controls, hands out numbers that tell whether a chat panel still lives, and
 * answers small lookups and measurements for the chat. Released controls wait in one list per
 * kind, and a new widget is built only when that list has none left. The pool and the panel
 * numbers are program-wide state without locks, both created on first use. A button goes from
 * AcquirePngSpeedButton through SetUpChatButton to ReleasePooledChatButton, which strips it before
 * it rests.
 */
#include "ai/AIChatRoutines.h"

#include "core/DeverirOptions.h"
#include "core/SizeDateTexts.h"
#include "editor/EEMemo.h"
#include "model/AIAssistantOptions.h"
#include "theme/ThemePictureBinding.h"

#include "DateTimeFormat.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimeZone>
#include <QToolButton>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

TAIAssistantChatRichEdit::TAIAssistantChatRichEdit(QWidget* parent) : QTextBrowser(parent)
{
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (!IsOpenableLink(url))
      return;
    QDesktopServices::openUrl(url);
    emit LinkOpened(url);
  });
}

bool TAIAssistantChatRichEdit::IsOpenableLink(const QUrl& url)
{
  const QString scheme = url.scheme().toLower();
  // The host check turns away links such as mailto, which have none; a file link to a server has a
  // host but fails on the scheme.
  return url.isValid() && !url.host().isEmpty() && (scheme == u"http"_s || scheme == u"https"_s);
}

QVariant TAIAssistantChatRichEdit::loadResource(int, const QUrl&) { return {}; }

void TAIAssistantChatRichEdit::keyPressEvent(QKeyEvent* event)
{
  QTextBrowser::keyPressEvent(event);
  // Escape and Enter reach the dialog around a chat text, so that its buttons answer them.
  const bool dialogKey = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
                         event->key() == Qt::Key_Enter;
  // Ignoring the event after the base class has had it makes Qt pass it on to the parent widget.
  if (dialogKey && event->modifiers() == Qt::NoModifier)
    event->ignore();
}

namespace {

template <typename T>
T* TakeLast(std::vector<QPointer<T>>& list)
{
  // An idle control may have been deleted elsewhere, which clears its QPointer; such entries are
  // dropped on the way. From A followed by two dead entries this returns A and leaves the list
  // empty.
  while (!list.empty()) {
    QPointer<T> control = list.back();
    list.pop_back();
    if (control)
      return control.data();
  }
  return nullptr;
}

template <typename T>
void DeleteAll(std::vector<QPointer<T>>& list)
{
  for (const QPointer<T>& control : list)
    delete control.data();
  list.clear();
}

} // namespace

TAIAssistantControlPool::~TAIAssistantControlPool()
{
  DeleteAll(FEEMemoList);
  DeleteAll(FLabelList);
  DeleteAll(FMemoList);
  DeleteAll(FPngSpeedButtonList);
  DeleteAll(FRichEditList);
}

TEEMemo* TAIAssistantControlPool::AcquireEEMemo()
{
  if (TEEMemo* memo = TakeLast(FEEMemoList))
    return memo;
  return new TEEMemo;
}

QLabel* TAIAssistantControlPool::AcquireLabel()
{
  if (QLabel* label = TakeLast(FLabelList))
    return label;
  return new QLabel;
}

QPlainTextEdit* TAIAssistantControlPool::AcquireMemo()
{
  if (QPlainTextEdit* memo = TakeLast(FMemoList))
    return memo;
  return new QPlainTextEdit;
}

QToolButton* TAIAssistantControlPool::AcquirePngSpeedButton()
{
  if (QToolButton* button = TakeLast(FPngSpeedButtonList))
    return button;
  auto* button = new QToolButton;
  button->setAutoRaise(true);
  return button;
}

TAIAssistantChatRichEdit* TAIAssistantControlPool::AcquireRichEdit()
{
  if (TAIAssistantChatRichEdit* edit = TakeLast(FRichEditList))
    return edit;
  return new TAIAssistantChatRichEdit;
}

// The pool owns a control from here on and deletes it if it is still idle at the end. Release a
// control only once: the lists are not checked for duplicates, and a second entry would reach a
// second taker.
void TAIAssistantControlPool::ReleaseControl(QWidget* control)
{
  if (!control)
    return;
  if (auto* memo = qobject_cast<TEEMemo*>(control))
    FEEMemoList.emplace_back(memo);
  else if (auto* label = qobject_cast<QLabel*>(control))
    FLabelList.emplace_back(label);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
    FMemoList.emplace_back(plain);
  else if (auto* button = qobject_cast<QToolButton*>(control))
    FPngSpeedButtonList.emplace_back(button);
  else if (auto* edit = qobject_cast<TAIAssistantChatRichEdit*>(control))
    FRichEditList.emplace_back(edit);
}

int TAIAssistantControlPool::IdleCount() const
{
  return int(FEEMemoList.size() + FLabelList.size() + FMemoList.size() + FPngSpeedButtonList.size() +
             FRichEditList.size());
}

namespace {

TAIAssistantControlPool* Pool = nullptr;

void FreePool()
{
  delete Pool;
  Pool = nullptr;
}

struct TChatPanelIDs {
  uint32_t Last = 0;
  QList<uint32_t> Live;
};

TChatPanelIDs& ChatPanelIDs()
{
  static TChatPanelIDs ids;
  return ids;
}

} // namespace

TAIAssistantControlPool& AIAssistantChatControlPool()
{
  if (!Pool) {
    Pool = new TAIAssistantControlPool;
    // The idle controls go before the application does, while widgets may still be deleted.
    qAddPostRoutine(FreePool);
  }
  return *Pool;
}

void ReleasePooledChatButton(QPointer<QToolButton>& button)
{
  if (!button)
    return;
  QToolButton* released = button.data();
  button = nullptr;
  BindThemePicture(released, {});
  released->disconnect();
  released->hide();
  // Without this the old parent would delete the pooled button along with itself.
  released->setParent(nullptr);
  AIAssistantChatControlPool().ReleaseControl(released);
}

uint32_t NewChatPanelID()
{
  TChatPanelIDs& ids = ChatPanelIDs();
  // Numbers go up and a released one is not reused: after 1, 2 and 3, releasing 2 still makes the
  // next one 4, so late work holding 2 finds its panel gone.
  ids.Live.append(++ids.Last);
  return ids.Last;
}

void ReleaseChatPanelID(uint32_t id) { ChatPanelIDs().Live.removeOne(id); }

bool IsChatPanelIDAlive(uint32_t id) { return ChatPanelIDs().Live.contains(id); }

QString ObtainAIAssistantRegistryKey() { return ProductKey + u"\\AIAssistant"_s; }

namespace {

// Indexed by the provider's value, so the order must follow the provider enumeration; entry 0 is a
// filler that KnownProvider rejects. Value 2 gives AI_PROFILE_GEMINI, and 12 is out of range.
constexpr std::array<const char*, 12> ProviderImageStems = {
  "",     "CHATGPT", "GEMINI", "DEEPSEEK",          "OLLAMA",   "GROK",
  "CLAUDE", "QWEN",  "DOUBAO", "KIMI", "OPENAI_COMPATIBLE", "LM_STUDIO"};

bool KnownProvider(int32_t provider) { return provider > 0 && provider < int32_t(ProviderImageStems.size()); }

} // namespace

QString ObtainAIProviderImageName(int32_t provider)
{
  if (!KnownProvider(provider))
    return u"OV_UNKNOWN_CIRCLE"_s;
  return u"AI_PROFILE_"_s + QLatin1StringView(ProviderImageStems[size_t(provider)]);
}

QString ObtainAIProviderImageName32(int32_t provider)
{
  // Checked before the suffix is added, because the small unknown picture's name follows another
  // pattern.
  if (!KnownProvider(provider))
    return u"AI_PROFILE_UNKNOWN_32"_s;
  return ObtainAIProviderImageName(provider) + u"_32"_s;
}

TCMAIAssistantProvider ObtainChatSessionProvider(const QString& configUuid)
{
  if (configUuid.isEmpty())
    return AIAssistantProviderUnknown;
  for (const TCMAIAssistantConfig* config : VisibleAIAssistantConfigs)
    if (config->FUUID_Cache == configUuid)
      return config->FProvider_Cache;
  return AIAssistantProviderUnknown;
}

// This test excludes kinds and the one below includes them, so a connection kind added later can
// be attached by default but counts as having no catalogs.
bool CanAttachSchemaOfConnType(TCCConnType connType) { return connType != ccMONGODB && connType != ccREDIS; }

bool ConnTypeHasCatalogAndSchema(TCCConnType connType)
{
  return connType == ccPGSQL || connType == ccMSSQL || connType == ccLogical || connType == ccSNOWFLAKE;
}

int ObtainTextHintMemoLineCount(const QPlainTextEdit& memo, int minLines, int maxLines)
{
  const QString text = memo.toPlainText();
  // Empty text counts as 0 lines. The maximum is applied last and wins over a larger minimum: one
  // line with a minimum of 5 and a maximum of 3 gives 3.
  int lines = text.isEmpty() ? 0 : int(text.count(u'\n')) + 1;
  if (minLines > 0)
    lines = std::max(lines, minLines);
  if (maxLines > 0)
    lines = std::min(lines, maxLines);
  return lines;
}

QRect MeasureTextHintMemo(const QPlainTextEdit& memo, int minLines, int maxLines)
{
  const QFontMetrics metrics(memo.font());
  int widest = 0;
  // The width covers every line, also those beyond maxLines, and assumes no wrapping. Ten lines
  // with a maximum of 6 and a 15-pixel line box give a height of 90.
  for (const QString& line : memo.toPlainText().split(u'\n'))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  const int lines = ObtainTextHintMemoLineCount(memo, minLines, maxLines);
  return {0, 0, widest, lines * metrics.boundingRect(u"Wp"_s).height()};
}

QString ObtainChatRelativeTime(int64_t unixTimestamp)
{
  if (unixTimestamp <= 0)
    return {};
  const QDateTime then = QDateTime::fromSecsSinceEpoch(unixTimestamp, QTimeZone::utc());
  // Both times go from UTC to local in the same way, so the day boundary follows the user's clock.
  return FormatRelativeTime(UtcToLocalDateTime(QDateTimeToDateTime(then)),
                            UtcToLocalDateTime(QDateTimeToDateTime(QDateTime::currentDateTimeUtc())));
}

// A pooled button still carries its former name, hint and size, so each taker must call this or
// set them itself.
QToolButton* SetUpChatButton(QToolButton* button, const QString& name, const QString& hint, const QString& picture)
{
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setAutoRaise(true);
  button->setFixedSize(23, 22);
  BindThemePicture(button, picture);
  return button;
}
