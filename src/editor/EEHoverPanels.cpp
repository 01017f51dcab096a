/*
 * Builds the panels that fill the hover window, one kind for issues and one for identifiers, out
 * of labels and small picture-and-caption links. SetupControls lays a panel out from top to bottom
 * and ends by fixing its size, so theme, event handler and styles have to be set before it. Clicks
 * on the AI fix, the path and the object actions are queued as events for the handler. The DDL
 * request goes out at once instead, and its answer comes back through callbacks that first check
 * whether the panel still exists. The editor remembers whether the DDL section is open, so the
 * next window can open it again.
 */
#include "editor/EEHoverPanels.h"

#include "core/DeverirOptions.h"
#include "core/FormIdentities.h"
#include "editor/EEAutoCompleteMemo.h"
#include "editor/EEHoverInfo.h"
#include "editor/EditorSetup.h"
#include "engine/CCDeverir.h"
#include "icons/ImageCollections.h"
#include "model/AIAssistantOptions.h"
#include "theme/ThemePictureBinding.h"

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int HoverPanelWidth = 460;
constexpr int HoverPanelMaxWidth = 800;
constexpr int HoverImageSize = 16;
constexpr int HoverCommentMaxLines = 10;
constexpr int HoverCopiedMs = 2000;

QPixmap HoverListPixmap(int imageIndex, bool dark)
{
  // A missing collection or a negative index, such as the -1 of ObtainTypeImageIndex for an
  // unknown type, gives an empty pixmap.
  if (!ImageCollection16x16 || imageIndex < 0)
    return {};
  return ImageCollection16x16->Icon(imageIndex, dark).pixmap(HoverImageSize, HoverImageSize);
}

QLabel* NewHoverImage(QWidget* parent, int imageIndex, bool dark)
{
  auto* image = new QLabel(parent);
  image->setGeometry(16, 16, HoverImageSize, HoverImageSize);
  image->setPixmap(HoverListPixmap(imageIndex, dark));
  return image;
}

// The first pixel past the control, unlike QRect::right(), which is one less. Gaps can therefore
// be added directly: an image at x 16 and 16 wide ends at 32.
int RightOf(const QWidget* control) { return control->x() + control->width(); }
int BottomOf(const QWidget* control) { return control->y() + control->height(); }

} // namespace

// ---- The link ----

TImageLabel::TImageLabel(QWidget* parent) : QWidget(parent)
{
  FImage = new QLabel(this);
  FImage->hide();
  FLabel = new TLabel(this);
  FLabel->hide();
  // Picture and caption let mouse events through, so clicks and hovering reach TImageLabel as a
  // whole whichever part is under the mouse.
  for (QWidget* part : {static_cast<QWidget*>(FImage), static_cast<QWidget*>(FLabel)})
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
  UpdateLayout();
}

void TImageLabel::SetImageFromList(int imageIndex, bool dark)
{
  FImageIndex = imageIndex;
  FResourceName.clear();
  BindThemePicture(FImage, QString());
  FImage->setPixmap(HoverListPixmap(imageIndex, dark));
  FImage->show();
  UpdateLayout();
}

void TImageLabel::SetImageFromResource(const QString& resourceName)
{
  FImageIndex = -1;
  FResourceName = resourceName;
  // The link pictures are drawn at the image's 16 pixels and follow the theme.
  BindThemePicture(FImage, resourceName);
  FImage->show();
  UpdateLayout();
}

void TImageLabel::SetCaption(const QString& caption)
{
  FLabel->setText(caption);
  FLabel->setVisible(!caption.isEmpty());
  UpdateLayout();
}

QString TImageLabel::Caption() const { return FLabel->text(); }

void TImageLabel::SetTextColor(const QColor& color)
{
  QPalette palette = FLabel->palette();
  palette.setColor(QPalette::WindowText, color);
  FLabel->setPalette(palette);
}

void TImageLabel::SetBold(bool bold)
{
  QFont font = FLabel->font();
  font.setBold(bold);
  FLabel->setFont(font);
  // Bold text is wider, so the link has to be measured again.
  UpdateLayout();
}

// An empty handler turns the link back into plain content with the arrow cursor, and presses on it
// do nothing.
void TImageLabel::SetOnLinkClicked(std::function<void(TImageLabel*)> handler)
{
  FOnLinkClicked = std::move(handler);
  setCursor(FOnLinkClicked ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TImageLabel::UpdateLayout()
{
  FLabel->adjustSize();
  int width = 0;
  // isHidden asks for the part's own state. isVisible would be false for as long as the window is
  // not on screen, and layout happens before that.
  const bool captionShown = !FLabel->isHidden();
  if (!FImage->isHidden()) {
    FImage->setGeometry(0, 0, HoverImageSize, HoverImageSize);
    // The gap of 4 is added when a caption follows: a picture with a caption 40 wide makes the
    // link 16 + 4 + 40 = 60 wide, a picture alone 16.
    width = HoverImageSize + (captionShown ? 4 : 0);
  }
  if (captionShown) {
    // Centres the caption on the picture's height; a caption taller than 16 gets a negative y.
    FLabel->move(width, (HoverImageSize - FLabel->height()) / 2);
    width += FLabel->width();
  }
  resize(width, std::max(HoverImageSize, captionShown ? FLabel->height() : 0));
}

void TImageLabel::mousePressEvent(QMouseEvent* event)
{
  if (event->button() == Qt::LeftButton && FOnLinkClicked)
    FOnLinkClicked(this);
}

// Qt sends a double-click event in place of the second press, so forwarding it makes two quick
// clicks count as two.
void TImageLabel::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TImageLabel::enterEvent(QEnterEvent*) { SetUnderlined(IsLink()); }

void TImageLabel::leaveEvent(QEvent*) { SetUnderlined(false); }

void TImageLabel::SetUnderlined(bool underlined)
{
  QFont font = FLabel->font();
  font.setUnderline(underlined);
  FLabel->setFont(font);
}

// ---- What both panels share ----

TEEHoverPanel::TEEHoverPanel(QWidget* parent, TEEAutoCompleteMemo* memo) : QWidget(parent), FEEMemo(memo)
{
  // The height stays 0 until SetupControls has placed the controls and knows where the last one
  // ends.
  resize(HoverPanelWidth, 0);
}

QColor TEEHoverPanel::Color(TThemeColor role) const { return ThemeQColor(role, FDarkTheme ? themeDark : themeWindows); }

QColor TEEHoverPanel::Background() const { return Color(FBackRole); }

// Sets WindowText for labels as well as Text and Base for text editors, so the same call serves
// both sorts of control.
void TEEHoverPanel::Paint(QWidget* label, TThemeColor role) const
{
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Color(role));
  palette.setColor(QPalette::Text, Color(role));
  palette.setColor(QPalette::Base, Background());
  label->setPalette(palette);
}

// The panel paints its own background, but the border belongs to the surrounding window. With
// several panels in one window the last one set up decides the border colour.
void TEEHoverPanel::SetColors(TThemeColor back, TThemeColor border)
{
  FBackRole = back;
  if (auto* window = qobject_cast<TEEHoverInfoMainPanel*>(parentWidget()))
    window->SetBorderColor(Color(border));
  update();
}

void TEEHoverPanel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), Background());
}

// Delivers the event after the current mouse handler has returned, because handling it may hide or
// destroy this panel. The info is copied into the queued call, and Qt drops that call if the panel
// is destroyed first.
template <typename Info>
void TEEHoverPanel::QueueEvent(TEEEvent event, Info info)
{
  QMetaObject::invokeMethod(
    this,
    [this, event, info]() mutable {
      if (FEventHandler)
        FEventHandler(event, &info);
    },
    Qt::QueuedConnection);
}

// ---- Issues ----

TEEHoverInfoIssuePanel::TEEHoverInfoIssuePanel(QWidget* parent, TEEAutoCompleteMemo* memo) : TEEHoverPanel(parent, memo)
{
  FCopyTimer = new QTimer(this);
  FCopyTimer->setInterval(HoverCopiedMs);
  connect(FCopyTimer, &QTimer::timeout, this, [this] { FCopyLabel->SetImageFromResource(u"BTN_COPY_TO_CLIPBOARD"_s); });
  FMessageLabel = new TLabel(this);
  FMessageLabel->setWordWrap(true);
  // Message text is shown literally; with automatic detection, a message containing tags could be
  // rendered as rich text.
  FMessageLabel->setTextFormat(Qt::PlainText);
  FInfoLabel = new TLabel(this);
  FCopyLabel = new TImageLabel(this);
  FFixWithAILabel = new TImageLabel(this);
}

void TEEHoverInfoIssuePanel::SetupControls(const TEEIssue& issue)
{
  FStatementStart = issue.statementStart;
  FStatementLength = issue.statementLength;
  resize(HoverPanelWidth, height());
  // Level 1 is a warning, level 2 an error, and other values are shown as information.
  switch (issue.level) {
  case 1:
    FImageIndex = ImageIndex16x16::OV_Warning;
    SetColors(TThemeColor::HoverWarningBack, TThemeColor::HoverWarningBorder);
    break;
  case 2:
    FImageIndex = ImageIndex16x16::OV_Error;
    SetColors(TThemeColor::HoverErrorBack, TThemeColor::HoverErrorBorder);
    break;
  default:
    FImageIndex = ImageIndex16x16::OV_Information;
    SetColors(TThemeColor::HoverBack, TThemeColor::HoverBorder);
    break;
  }
  FImage = NewHoverImage(this, FImageIndex, FDarkTheme);

  // The text column starts right of the picture: 16 + 16 + 8 = 40. On a panel 460 wide that leaves
  // 460 - 40 - 16 = 404 for the message.
  const int left = RightOf(FImage) + 8;
  const int textWidth = width() - left - 16;
  FMessageLabel->setText(QString::fromUtf8(issue.msg_tmp ? issue.msg_tmp : ""));
  Paint(FMessageLabel, TThemeColor::HoverText);
  // The height of 100000 is just room to measure in; the result is the height the message needs
  // when wrapped at textWidth.
  const QRect wrapped =
    FMessageLabel->fontMetrics().boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, FMessageLabel->text());
  FMessageLabel->setGeometry(left, FImage->y(), textWidth, wrapped.height());

  int64_t line = 0, column = 0;
  if (FEEMemo) {
    line = FEEMemo->GetLineOfPos(issue.start);
    column = FEEMemo->GetColumn(issue.start);
  }
  FInfoLabel->setText(u"[ln:%1 col:%2 len:%3]"_s.arg(line + 1).arg(column + 1).arg(issue.length));
  Paint(FInfoLabel, TThemeColor::HoverPositionText);
  FInfoLabel->adjustSize();
  FInfoLabel->move(left, BottomOf(FMessageLabel) + 8);

  FCopyLabel->SetTextColor(Color(TThemeColor::HoverLink));
  FCopyLabel->SetImageFromResource(u"BTN_COPY_TO_CLIPBOARD"_s);
  FCopyLabel->SetCaption(tr("Copy"));
  FCopyLabel->SetOnLinkClicked([this](TImageLabel*) { OnCopyClicked(); });
  // Placed after the info label, whose position depends on how many lines the message wrapped to.
  FCopyLabel->move(FImage->x(), BottomOf(FInfoLabel) + 12);

  FFixWithAILabel->SetTextColor(Color(TThemeColor::HoverLink));
  FFixWithAILabel->SetImageFromList(ImageIndex16x16::TB_AI, FDarkTheme);
  FFixWithAILabel->SetCaption(tr("Fix with AI"));
  FFixWithAILabel->SetOnLinkClicked([this](TImageLabel*) { OnFixWithAI(); });
  FFixWithAILabel->move(RightOf(FCopyLabel) + 12, FCopyLabel->y());
  // Offered when the assistant is switched on and the editor has a host handler, since the default
  // handling does not take this event.
  FFixWithAILabel->setVisible(AIAssistantOptions.AIAssistantShow && FEEMemo && FEEMemo->EventsHandler());

  resize(width(), BottomOf(FCopyLabel) + 16);
}

void TEEHoverInfoIssuePanel::OnCopyClicked()
{
  // Copies the message alone, without the position line.
  QGuiApplication::clipboard()->setText(FMessageLabel->text());
  FCopyLabel->SetImageFromResource(u"BTN_COPIED"_s);
  // Starting a running timer begins its interval again, so a second click keeps the "copied"
  // picture for the full 2000 ms.
  FCopyTimer->start();
}

void TEEHoverInfoIssuePanel::OnFixWithAI()
{
  if (FEventHandler)
    QueueEvent(TEEEvent::eeFixWithAIClicked,
               TEEEventFixWithAI{FMessageLabel->text(), FStatementStart, FStatementLength});
}

// ---- Identifiers ----

TEEHoverInfoIdentifierPanel::TEEHoverInfoIdentifierPanel(QWidget* parent, TEEAutoCompleteMemo* memo)
    : TEEHoverPanel(parent, memo)
{
  FNameLabel = new TLabel(this);
  FTypeLabel = new TLabel(this);
  FCommentMemo = new TMemo(this);
  FCommentMemo->hide();
  FDDLLabel = new TImageLabel(this);
  FDDLLabel->hide();
  FDDLPanel = new TLabel(this);
  FDDLPanel->hide();
  FObjectActionLabel = new TImageLabel(this);
  FSeparater = new QWidget(this);
  FObjectActionButton = new TImageLabel(this);
}

// Maps the library's type name to a picture. -1 stands for an unknown type and ends up as an empty
// picture.
int TEEHoverInfoIdentifierPanel::ObtainTypeImageIndex(const QByteArray& type, TCCConnType kind)
{
  using namespace ImageIndex16x16;
  if (type == "CATALOG ID")
    return OV_Database_On;
  if (type == "SCHEMA ID") {
    // For these connection kinds a schema is presented as a database; ObtainTypeDisplayName relies
    // on the same choice, so picture and word agree.
    const bool database =
      kind == ccMYSQL || kind == ccSQLITE || kind == ccMARIADB || kind == ccMONGODB || kind == ccREDIS;
    return database ? OV_Database_On : OV_Schema_On;
  }
  if (type == "ENTITY LEVEL ID" || type == "TABLE ID")
    return OV_Table;
  if (type == "VIEW ID")
    return OV_View;
  if (type == "MATERIALIZED VIEW ID")
    return OV_Materialized_View;
  if (type == "COLUMN ID")
    return OV_Field;
  if (type == "ALIAS")
    return OV_Alias;
  return -1;
}

QString TEEHoverInfoIdentifierPanel::ObtainTypeDisplayName(const QByteArray& type, TCCConnType kind)
{
  if (type == "CATALOG ID")
    return tr("Catalog");
  if (type == "SCHEMA ID")
    return ObtainTypeImageIndex(type, kind) == ImageIndex16x16::OV_Database_On ? tr("Database") : tr("Schema");
  if (type == "ENTITY LEVEL ID" || type == "TABLE ID")
    return tr("Table");
  if (type == "VIEW ID")
    return tr("View");
  if (type == "MATERIALIZED VIEW ID")
    return tr("Materialized View");
  if (type == "COLUMN ID")
    return tr("Field");
  if (type == "ALIAS")
    return tr("Alias");
  return {};
}

void TEEHoverInfoIdentifierPanel::Widen(const QWidget* control)
{
  // The panel grows with its widest control plus a margin of 16, within 460 to 800: a control
  // ending at 500 asks for 516, one ending at 790 is cut to 800.
  FSuggestedWidth = std::min(HoverPanelMaxWidth, std::max(FSuggestedWidth, RightOf(control) + 16));
}

// Lays out name, type, comment, path and DDL link in that order. The helper steps return the y at
// which the next part starts, and a part that is left out returns the y it was given.
void TEEHoverInfoIdentifierPanel::SetupControls(const TEEIdentifier& identifier, bool ddlExpanded)
{
  FSuggestedWidth = HoverPanelWidth;
  resize(HoverPanelWidth, height());
  // Without a scope the connection kind is unknown, and schemas are then shown as schemas, not
  // databases.
  const TCCConnType kind = FEEMemo && FEEMemo->ScopeHolderHandle()
                             ? TCCConnType(TCCDeverir::getConnType(FEEMemo->ScopeHolderHandle()))
                             : ccUnknown;
  SetColors(TThemeColor::HoverBack, TThemeColor::HoverBorder);
  const QByteArray type = identifier.type_tmp ? QByteArray(identifier.type_tmp) : QByteArray();
  FImageIndex = ObtainTypeImageIndex(type, kind);
  FImage = NewHoverImage(this, FImageIndex, FDarkTheme);

  QFont bold = FNameLabel->font();
  bold.setBold(true);
  FNameLabel->setFont(bold);
  FNameLabel->setText(QString::fromUtf8(identifier.name_tmp ? identifier.name_tmp : ""));
  Paint(FNameLabel, TThemeColor::HoverText);
  FNameLabel->adjustSize();
  FNameLabel->move(RightOf(FImage) + 8, FImage->y());
  int y = BottomOf(FNameLabel) + 12;
  Widen(FNameLabel);

  FTypeLabel->setText(u" - "_s + ObtainTypeDisplayName(type, kind));
  Paint(FTypeLabel, TThemeColor::HoverDetailText);
  FTypeLabel->adjustSize();
  FTypeLabel->move(RightOf(FNameLabel), FImage->y());
  Widen(FTypeLabel);

  y = SetupComment(QString::fromUtf8(identifier.comment_tmp ? identifier.comment_tmp : ""), y);
  y = SetupPath(identifier, y);
  y = SetupDDLSection(identifier, y);
  for (QWidget* control :
       {static_cast<QWidget*>(FObjectActionLabel), FSeparater, static_cast<QWidget*>(FObjectActionButton)})
    control->hide();
  // The width is applied at the end because the parts above may have widened it through Widen.
  resize(FSuggestedWidth, y);
  // isVisibleTo tells whether the link would show together with its panel; the window is not on
  // screen yet. Going through the click handler opens the section and requests the DDL just as a
  // real click does.
  if (ddlExpanded && FDDLLabel->isVisibleTo(this))
    OnDDLLabelClicked(FDDLLabel);
}

int TEEHoverInfoIdentifierPanel::SetupComment(const QString& comment, int y)
{
  if (comment.isEmpty()) {
    FCommentMemo->hide();
    return y;
  }
  FCommentMemo->setReadOnly(true);
  FCommentMemo->setFrameShape(QFrame::NoFrame);
  Paint(FCommentMemo, TThemeColor::HoverDetailText);
  FCommentMemo->setPlainText(comment);
  const int left = RightOf(FImage) + 8;
  const QFontMetrics metrics(FCommentMemo->font());
  // Wide enough for the comment's text, and at least as wide as the space right of the picture.
  int width = std::max(metrics.horizontalAdvance(comment), FSuggestedWidth - FNameLabel->x() - 16);
  bool wrap = false;
  // With left at 40, a comment 900 wide would end at 956, so it is cut to 800 - 40 - 16 = 744 and
  // wrapped.
  if (left + width + 16 > HoverPanelMaxWidth) {
    width = HoverPanelMaxWidth - left - 16;
    wrap = true;
  }
  FCommentMemo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // Frame and document margin lie on both sides and take room from the text, so they are left out
  // when measuring and added to the height afterwards.
  const int frame = 2 * FCommentMemo->frameWidth() + 2 * int(FCommentMemo->document()->documentMargin());
  const QRect wrapped = metrics.boundingRect(QRect(0, 0, width - frame, 1000000), wrap ? Qt::TextWordWrap : 0, comment);
  const int lineHeight = metrics.height() + metrics.leading();
  // Rounds up to whole lines, with at least one: a height of 50 at 16 per line gives (50 + 15) /
  // 16 = 4.
  const int lines = std::max(1, (wrapped.height() + lineHeight - 1) / lineHeight);
  const bool tooHigh = lines > HoverCommentMaxLines;
  // Longer comments are cut to ten lines and scrolled; for shorter ones the bar is switched off so
  // that it takes no width from the text.
  FCommentMemo->setVerticalScrollBarPolicy(tooHigh ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  FCommentMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FCommentMemo->setGeometry(left, BottomOf(FNameLabel) + 8, width,
                            std::min(lines, HoverCommentMaxLines) * lineHeight + frame);
  FCommentMemo->show();
  Widen(FCommentMemo);
  return BottomOf(FCommentMemo) + 12;
}

int TEEHoverInfoIdentifierPanel::SetupPath(const TEEIdentifier& identifier, int y)
{
  // The path starts under the name and runs in one row, with a slash before the second and later
  // elements.
  int x = FNameLabel->x();
  const TCCConnType kind = FEEMemo && FEEMemo->ScopeHolderHandle()
                             ? TCCConnType(TCCDeverir::getConnType(FEEMemo->ScopeHolderHandle()))
                             : ccUnknown;
  for (int64_t i = 0; i < identifier.pathCount; ++i) {
    if (i > 0) {
      auto* slash = new TLabel(u"/"_s, this);
      Paint(slash, TThemeColor::HoverPositionText);
      slash->adjustSize();
      slash->move(x, y);
      x = RightOf(slash) + 6;
      ++FSlashCount;
    }
    auto* element = new TImageLabel(this);
    element->SetTextColor(Color(TThemeColor::HoverText));
    element->SetCaption(QString::fromUtf8(identifier.pathNames_tmp[i] ? identifier.pathNames_tmp[i] : ""));
    element->SetImageFromList(ObtainTypeImageIndex(identifier.pathTypes_tmp[i], kind), FDarkTheme);
    // The object's handle rides along in Tag, where OnPathLabelClicked picks it up; 0 means that
    // the element has no object.
    element->Tag = identifier.pathRefs ? identifier.pathRefs[i] : 0;
    element->move(x, y);
    // Without this style the elements stay plain text, with no click handler.
    if (FPanelStyles & hipsPathLabelClickable)
      element->SetOnLinkClicked([this](TImageLabel* sender) { OnPathLabelClicked(sender); });
    FPathLabels.append(element);
    x = RightOf(element) + 6;
    Widen(element);
  }
  return FPathLabels.isEmpty() ? y : BottomOf(FPathLabels.last()) + 12;
}

// Prepares the DDL section in its closed state. It is left out when there is no path, or when the
// object has neither a handle nor a usable name.
int TEEHoverInfoIdentifierPanel::SetupDDLSection(const TEEIdentifier& identifier, int y)
{
  if (identifier.pathCount < 1) {
    FDDLLabel->hide();
    return y;
  }
  FObjectHandle = identifier.pathRefs ? identifier.pathRefs[identifier.pathCount - 1] : 0;
  // A table or view the editor knows by name only: its DDL is read by that name.
  const QByteArray type = identifier.type_tmp ? QByteArray(identifier.type_tmp) : QByteArray();
  FNamedIsView = type == "VIEW ID";
  // A name is kept when there is no handle and the type is a table or view. A path of "sales" and
  // "orders" of type "TABLE ID" gives the object "orders" and, from the element before it, the
  // schema "sales".
  FNamedObject = FObjectHandle || (type != "TABLE ID" && !FNamedIsView) || !identifier.pathNames_tmp
                   ? QString()
                   : QString::fromUtf8(identifier.pathNames_tmp[identifier.pathCount - 1]);
  FNamedSchema = FNamedObject.isEmpty() || identifier.pathCount < 2
                   ? QString()
                   : QString::fromUtf8(identifier.pathNames_tmp[identifier.pathCount - 2]);
  if (!FObjectHandle && FNamedObject.isEmpty()) {
    FDDLLabel->hide();
    return y;
  }
  FIdentStartPos = identifier.start;
  FDDLLabel->SetBold(true);
  FDDLLabel->SetTextColor(Color(TThemeColor::HoverText));
  FDDLLabel->SetImageFromResource(u"ARROW_COLLAPSE"_s);
  FDDLLabel->SetCaption(tr("DDL"));
  FDDLLabel->SetOnLinkClicked([this](TImageLabel* sender) { OnDDLLabelClicked(sender); });
  FDDLLabel->move(FImage->x(), y);
  // A name without an object is of the connection the editor reads its names in.
  const TDeverirHandle kindOf = FObjectHandle || !FEEMemo ? FObjectHandle : FEEMemo->ScopeHolderHandle();
  const TCCConnType objectKind = TCCConnType(TCCDeverir::getConnType(kindOf));
  // For a schema the DDL link appears on these five connection kinds; objects of other kinds are
  // not restricted here.
  const bool schemaWithoutDDL = HoverObjectKindOf(FObjectHandle) == THoverObjectKind::Schema && objectKind != ccMYSQL &&
                                objectKind != ccPGSQL && objectKind != ccMSSQL && objectKind != ccMARIADB &&
                                objectKind != ccSNOWFLAKE;
  FDDLLabel->setVisible(!schemaWithoutDDL);

  FDDLPanel->setText(tr("Loading") + u"..."_s);
  FDDLPanel->setAlignment(Qt::AlignCenter);
  FDDLPanel->setAutoFillBackground(true);
  QPalette palette = FDDLPanel->palette();
  palette.setColor(QPalette::Window, Color(TThemeColor::HoverCodeBack));
  palette.setColor(QPalette::WindowText, Color(TThemeColor::HoverCodeCaption));
  FDDLPanel->setPalette(palette);
  QFont font = FDDLPanel->font();
  font.setPointSize(10);
  FDDLPanel->setFont(font);
  // Equal margins on both sides: with the link at x 16 and a panel 460 wide the box is 428 wide.
  // OnDDLLabelClicked adapts the width when the section opens.
  FDDLPanel->setGeometry(FDDLLabel->x(), BottomOf(FDDLLabel) + 12, width() - 2 * FDDLLabel->x(), 300);
  FDDLPanel->hide();

  FDDLMemo = new TEEMemo;
  FDDLMemo->InitEditor(FDDLPanel);
  ApplyEditorOptions(FDDLMemo, objectKind);
  FDDLMemo->SetShowLineNumber(false);
  FDDLMemo->SetWordWrap(false);
  FDDLMemo->SetUseFolding(false);
  FDDLMemo->SetReadOnly(true);
  FDDLMemo->hide();

  FObjectActionButton->SetImageFromResource(u"SORT_ARROW"_s);
  FObjectActionButton->SetOnLinkClicked([this](TImageLabel* sender) { OnObjectActionDropDownClicked(sender); });
  // Button, separator and action label are placed from the right edge inwards, each position
  // depending on the one before.
  FObjectActionButton->move(width() - 16 - FObjectActionButton->width(), FDDLLabel->y());
  FSeparater->setAutoFillBackground(true);
  QPalette separator = FSeparater->palette();
  separator.setColor(QPalette::Window, Color(TThemeColor::HoverSeparator));
  FSeparater->setPalette(separator);
  FSeparater->setGeometry(FObjectActionButton->x() - 8 - 1, FDDLLabel->y(), 1, FObjectActionButton->height());
  FObjectActionLabel->SetTextColor(Color(TThemeColor::HoverLink));
  FObjectActionLabel->SetOnLinkClicked([this](TImageLabel* sender) { OnMainObjectActionClicked(sender); });
  // The host may answer later, when the panel could be gone. The label is a child of this panel,
  // so a label that still exists also vouches for the this pointer used below.
  const QPointer<TImageLabel> label = FObjectActionLabel;
  TEEEventStringRequest request{.ObjectHandle = FObjectHandle, .Callback = [label, this](const QString& name) {
                                  if (!label)
                                    return;
                                  label->SetCaption(name);
                                  // The label is anchored at its right end, next to the separator,
                                  // so a longer name grows to the left.
                                  label->move(FSeparater->x() - 8 - label->width(), label->y());
                                }};
  // Set before the request goes out, because the callback keeps this y and changes just the x.
  FObjectActionLabel->move(FSeparater->x() - 8, FDDLLabel->y());
  // Actions act on an object: a name known without one offers none.
  if (!FObjectHandle)
    for (QWidget* action : {static_cast<QWidget*>(FObjectActionButton), FSeparater, static_cast<QWidget*>(FObjectActionLabel)})
      action->hide();
  if (FEventHandler && FObjectHandle)
    FEventHandler(TEEEvent::eeMainObjectActionNameNeeded, &request);
  return BottomOf(FDDLLabel) + 12;
}

void TEEHoverInfoIdentifierPanel::OnPathLabelClicked(TImageLabel* sender)
{
  if (FEventHandler && sender)
    QueueEvent(TEEEvent::eeDBObjectClicked, TEEEventDBObject{sender->Tag});
}

void TEEHoverInfoIdentifierPanel::OnMainObjectActionClicked(TImageLabel* sender)
{
  if (FEventHandler && sender == FObjectActionLabel)
    QueueEvent(TEEEvent::eeMainObjectActionClicked,
               TEEEventObjectActionMenu{FObjectHandle, QPoint(0, 0), FIdentStartPos});
}

void TEEHoverInfoIdentifierPanel::OnObjectActionDropDownClicked(TImageLabel* sender)
{
  if (!FEventHandler || sender != FObjectActionButton)
    return;
  // The menu opens at the lower edge of the action label, 16 pixels to its left. The point is
  // taken now, in screen coordinates, because the event is handled later.
  const QPoint at = FObjectActionLabel->mapToGlobal(QPoint(-16, FObjectActionLabel->height()));
  QueueEvent(TEEEvent::eeObjectActionMenuClicked, TEEEventObjectActionMenu{FObjectHandle, at, FIdentStartPos});
}

// Opens or closes the DDL section. Without an event handler nothing happens, as nobody could
// supply the DDL.
void TEEHoverInfoIdentifierPanel::OnDDLLabelClicked(TImageLabel* sender)
{
  if (!FEventHandler || sender != FDDLLabel)
    return;
  // The override cursor and the paused painting have to be undone at the end of the method, so a
  // return added in between would leave both in place.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  setUpdatesEnabled(false);
  auto* window = qobject_cast<TEEHoverInfoMainPanel*>(parentWidget());
  if (FDDLPanel->isVisibleTo(this)) {
    FDDLLabel->SetImageFromResource(u"ARROW_COLLAPSE"_s);
    // Closing shrinks the panel but leaves the window at the size it has.
    resize(FSuggestedWidth, BottomOf(FDDLLabel) + 16);
    FDDLPanel->hide();
    FDDLPanel->resize(width() - 2 * FDDLPanel->x(), FDDLPanel->height());
    FDDLMemo->hide();
    if (FEEMemo)
      FEEMemo->SetHoveredInfoPanelDDLExpanded(false);
  } else {
    FDDLLabel->SetImageFromResource(u"ARROW_EXPAND"_s);
    // Opening takes the full 800 pixels for the code, whatever width the other parts asked for.
    resize(HoverPanelMaxWidth, BottomOf(FDDLPanel) + 16);
    FDDLPanel->resize(width() - 2 * FDDLPanel->x(), FDDLPanel->height());
    FDDLPanel->show();
    if (window) {
      // The window grows where needed and does not shrink. A panel at x 1 and 800 wide needs 1 +
      // 800 + 1 = 802, which includes the border on the right.
      window->resize(std::max(window->width(), x() + width() + 1), std::max(window->height(), y() + height() + 2));
      // The larger window may now stick out of the screen. A line height of 0 moves it up by its
      // own height, without room for a text line.
      window->KeepInWorkArea(0);
    }
    if (FEEMemo)
      FEEMemo->SetHoveredInfoPanelDDLExpanded(true);
    const uint32_t windowID = window ? window->FormID() : 0;
    const QPointer<TEEHoverInfoIdentifierPanel> self = this;
    // The answer may come after the window was replaced, so both the panel and its form must still
    // exist. A windowID of 0 means that there is no window to check.
    const auto alive = [self, windowID] { return self && (!windowID || IsFormIDAlive(windowID)); };
    TEEEventStringRequest request{FObjectHandle,
                                  [self, alive](const QString& ddl) {
                                    if (alive())
                                      self->ShowDDL(ddl);
                                  },
                                  FNamedSchema,
                                  FNamedObject,
                                  FNamedIsView,
                                  [self, alive](const QString& reason) {
                                    if (alive())
                                      self->ShowDDLFailure(reason);
                                  }};
    // Raised directly and not queued. The request is a local variable, so a handler that answers
    // later has to copy it, as the default handling does.
    FEventHandler(TEEEvent::eeDDLClicked, &request);
  }
  setUpdatesEnabled(true);
  update();
  QApplication::restoreOverrideCursor();
}

// The section says why there is no DDL in place of its "Loading..." caption.
void TEEHoverInfoIdentifierPanel::ShowDDLFailure(const QString& reason)
{
  // The section may have been closed while the DDL was being read; a late answer is then dropped.
  // Opening it again sends a new request.
  if (!FDDLMemo || !FDDLPanel->isVisibleTo(this))
    return;
  FDDLMemo->hide();
  FDDLPanel->setWordWrap(true);
  // The reason can be empty, for instance when there was neither an object nor a scope to read
  // from, so a general text stands in.
  FDDLPanel->setText(reason.isEmpty() ? tr("The DDL could not be read.") : reason);
}

void TEEHoverInfoIdentifierPanel::ShowDDL(const QString& ddl)
{
  if (!FDDLMemo || !FDDLPanel->isVisibleTo(this))
    return;
  // Read-only is lifted just while the text is replaced, and set again before the memo is shown.
  FDDLMemo->SetReadOnly(false);
  FDDLMemo->SetText(ddl.toUtf8());
  FDDLMemo->SetReadOnly(true);
  FDDLMemo->show();
}
