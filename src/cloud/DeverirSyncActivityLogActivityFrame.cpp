/*
 * Turns cloud activities, given as JSON with sentence templates, into rich-text sentences and
 * shows them in a scrolling list that keeps visible widgets only for the rows in view. Data runs
 * from ReadActivityPage through the template filling to LoadPage, which moves the time stamps and
 * changes the model; the model's signals then lead to PlaceShownEntries, which scrolling and
 * resizing call as well. Links in a sentence carry numbers counted from one into two parallel
 * lists of hints and actions. Row heights start as estimates and are corrected once a panel shows
 * the row, and panels that leave the view are reused.
 */
#include "cloud/DeverirSyncActivityLogActivityFrame.h"

#include "cloud/CloudProjectRights.h"
#include "cloud/DeverirSyncActivityLog.h"
#include "core/TextRoutines.h"
#include "core/FormRoutines.h"
#include "core/SizeDateTexts.h"
#include "core/Localization.h"
#include "forms/WDialogs.h"
#include "theme/ThemePalette.h"
#include "engine/CCConnType.h"
#include "model/CMServer.h"

#include "DateTimeFormat.h"

#include <QEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Also enters SentenceWidth, so changing it alters where sentences wrap and with that the row
// heights.
constexpr int EntryMargin = 8;
constexpr int ElapsedRefreshMilliseconds = 15000;

const QString Crlf = u"\r\n"_s;

// Goes through ReadJsonString, so the number 3 and the string "3" both give 3. A missing field, a
// fraction such as 3.5 or a value too large for int gives the fallback.
int ReadJsonInt(const QJsonObject& object, const QString& name, int fallback)
{
  bool ok = false;
  const int value = ReadJsonString(object, name).toInt(&ok);
  return ok ? value : fallback;
}

QString ConnectionKindText(int connType)
{
  switch (connType) {
  case ccMYSQL:
    return Translate(u"MySQL Connection"_s);
  case ccPGSQL:
    return Translate(u"PostgreSQL Connection"_s);
  case ccORA:
    return Translate(u"Oracle Connection"_s);
  case ccSQLITE:
    return Translate(u"SQLite Connection"_s);
  case ccMSSQL:
    return Translate(u"SQL Server Connection"_s);
  case ccMARIADB:
    return Translate(u"MariaDB Connection"_s);
  case ccMONGODB:
    return Translate(u"MongoDB Connection"_s);
  case ccREDIS:
    return Translate(u"Redis Connection"_s);
  case ccDAMENG:
    return Translate(u"Dameng Connection"_s);
  default:
    // An empty text tells ObjectHint that it has no kind to name, so the hint stays the bare
    // object name.
    return QString();
  }
}

// Decides whether ObjectHint puts the dn part into the path of queries and table profiles.
bool KeepsCatalogAndSchema(int connType)
{
  return connType == ccPGSQL || connType == ccMSSQL || connType == ccLogical || connType == ccSNOWFLAKE;
}

QString ModelLevelText(int level)
{
  switch (level) {
  case 0:
    return Translate(u"Model Workspace"_s);
  case 1:
    return Translate(u"Conceptual Model"_s);
  case 2:
    return Translate(u"Logical Model"_s);
  case 3:
    return Translate(u"Physical Model"_s);
  default:
    return QString();
  }
}

// The hint of a link to an object: its name, then what it is and where it lies.
QString ObjectHint(const QString& value, const QJsonObject& action, int connType)
{
  const QString head = value + Crlf + Crlf;
  const QString cn = ReadJsonString(action, u"cn"_s);
  const QString dn = ReadJsonString(action, u"dn"_s);
  const QString sn = ReadJsonString(action, u"sn"_s);
  // The leading slash belongs to this part, so leaving it out leaves no doubled slash: with cn
  // "c", dn "d" and sn "s" a PostgreSQL query reads /c/d/s and a MySQL one /c/s.
  const QString database = KeepsCatalogAndSchema(connType) ? u"/"_s + dn : QString();
  switch (ReadJsonInt(action, u"action_type"_s, 0)) {
  case 1:
    return head + Translate(u"BI Workspace"_s);
  case 2: {
    const QString kind = ConnectionKindText(connType);
    return kind.isEmpty() ? value : head + kind;
  }
  case 3:
    return head + Translate(u"Connection Profile"_s) + Crlf + u"/"_s + cn;
  case 4: {
    // An action without a level counts as level 3, a physical model; a level outside 0 to 3 has no
    // text and leaves just the name.
    const QString level = ModelLevelText(ReadJsonInt(action, u"model_level"_s, 3));
    return level.isEmpty() ? value : head + level;
  }
  case 5:
    return head + Translate(u"Aggregation Pipeline"_s) + Crlf + u"/"_s + cn + u"/"_s + sn;
  case 6:
    return head + Translate(u"Query"_s) + Crlf + u"/"_s + cn + database + u"/"_s + sn;
  case 7:
    return head + Translate(u"Snippet"_s);
  case 8:
    return head + Translate(u"Table Profile"_s) + Crlf + u"/"_s + cn + database + u"/"_s + sn + u"/"_s +
           ReadJsonString(action, u"r1"_s);
  default:
    return value;
  }
}

// The index counts from one, and the html must already be escaped. Both values go into one arg
// call, which fills the places in a single pass, so a "%1" inside a user's text is not taken for a
// place to fill.
QString SentenceLink(int index, const QString& html)
{
  return u"<a href=\"%1\">%2</a>"_s.arg(QString::number(index), html);
}

// A tag of an activity that names its placeholder, its type and its value.
struct TActivityTag {
  QJsonObject Object;
  QString Name;
  QString Type;
  QString Raw;
};

// The activity's tags, read once for all its placeholders; a tag that is not an object ends them.
QList<TActivityTag> ActivityTags(const QJsonArray& elements)
{
  QList<TActivityTag> tags;
  for (const QJsonValue element : elements) {
    // This ends the reading but keeps the tags collected so far; a tag that merely lacks one of
    // the three fields below is skipped and reading goes on.
    if (!element.isObject())
      break;
    const QJsonObject tag = element.toObject();
    if (tag.contains(u"t") && tag.contains(u"tn") && tag.contains(u"v"))
      tags.append({tag, ReadJsonString(tag, u"tn"_s), ReadJsonString(tag, u"t"_s), ReadJsonString(tag, u"v"_s)});
  }
  return tags;
}

// The filled value of one placeholder: its tags' values joined, users as bold links, objects with
// an action as links; every text is escaped here.
QString FillPlaceholder(const QString& name, const QList<TActivityTag>& tags, int connType, TActivityContent& content)
{
  // The two lists grow in step: one holds the escaped html, the other the plain text from which
  // the row's height is later estimated. A name without a matching tag leaves both empty, so its
  // placeholder vanishes from the sentence.
  QStringList joined;
  QStringList text;
  int users = 0;
  for (const TActivityTag& entry : tags) {
    if (entry.Name != name)
      continue;
    const QJsonObject& tag = entry.Object;
    const QString& raw = entry.Raw;
    // Only the html side takes the escaped value; hints, actions and the plain text take the raw
    // one.
    const QString value = raw.toHtmlEscaped();
    const QString& type = entry.Type;
    if (name == u"u"_s && type == u"ui"_s) {
      const QString first = ReadJsonString(tag, u"first_name"_s);
      const QString last = ReadJsonString(tag, u"last_name"_s);
      const QString id = ReadJsonString(tag, u"user_id"_s);
      QString shown;
      QString hint;
      // A user is shown by name if there is one, else by user id, else by the first eight
      // characters of the tag's value, with the whole value kept for the hint.
      if (!first.isEmpty() || !last.isEmpty()) {
        shown = first + u' ' + last;
        hint = shown + u" ("_s + (id.isEmpty() ? u"N/A"_s : id) + u')';
      } else if (!id.isEmpty()) {
        shown = hint = id;
      } else {
        shown = raw.left(8);
        hint = raw;
      }
      ++users;
      // The avatar belongs to a single user: the first one sets these three fields and a second
      // one empties them again, so a placeholder filled with several users leaves the entry
      // without an avatar of its own.
      content.AvatarPath = users == 1 ? ReadJsonString(tag, u"avatar_image_path"_s) : QString();
      content.AvatarUserUUID = users == 1 ? raw : QString();
      content.AvatarHint = users == 1 ? hint : QString();
      // A user link has a hint but no action. The empty string still has to be added, because a
      // link's number indexes both lists and they must stay equally long.
      content.ActionJsons.append(QString());
      content.ActionHints.append(hint);
      // The size after the append is the link's number, so the first link of a sentence is 1 and
      // its data lies at index 0.
      joined.append(SentenceLink(int(content.ActionJsons.size()), u"<b>"_s + shown.toHtmlEscaped() + u"</b>"_s));
      text.append(shown);
    } else if (name == u"r"_s) {
      const QString rights = ProjectRightsText(ReadJsonInt(tag, u"rights"_s, 0));
      joined.append(rights.toHtmlEscaped());
      text.append(rights);
    } else if (name != u"u"_s && tag.value(u"ap").isObject()) {
      const QJsonObject action = tag.value(u"ap").toObject();
      // The action is kept as compact text and parsed again when clicked; equal texts can then be
      // shared between entries by the model.
      content.ActionJsons.append(QString::fromUtf8(QJsonDocument(action).toJson(QJsonDocument::Compact)));
      content.ActionHints.append(ObjectHint(raw, action, connType));
      joined.append(SentenceLink(int(content.ActionJsons.size()), value));
      text.append(raw);
    } else {
      joined.append(value);
      text.append(raw);
    }
  }
  // The plain text is added to the content here, while the html is returned for the caller to add.
  // FillActivityTemplate must therefore add the fixed text before the placeholder first.
  content.Text += text.join(u", "_s);
  return joined.join(u", "_s);
}

} // namespace

// The rights a tag names; a number the rights do not hold (also one past the rights' byte) reads
// as nothing.
QString ProjectRightsText(int rights)
{
  // The range is checked on the int, before the cast to the rights' type could shorten the number
  // to one that looks valid.
  if (rights < CloudProjectRightsRead || rights > CloudProjectRightsManage)
    return QString();
  return CloudProjectRightsToText(TCMCloudProjectRights(rights));
}

// Reads strings, numbers and booleans alike as text, so callers need not care how a field was
// sent. A missing field, null, an array or an object gives an empty string.
QString ReadJsonString(const QJsonObject& object, const QString& name)
{
  const QJsonValue value = object.value(name);
  if (value.isString())
    return value.toString();
  if (value.isDouble()) {
    const double number = value.toDouble();
    // Whole numbers are written as integers: 1700000000000 would otherwise become "1.7e+12", which
    // the toLongLong calls on time stamps refuse.
    return number == double(qint64(number)) ? QString::number(qint64(number)) : QString::number(number);
  }
  if (value.isBool())
    return value.toBool() ? u"true"_s : u"false"_s;
  return QString();
}

// Cuts a template into fixed texts and placeholder names. There is always one text more than
// names: "[u] edited [r]" gives the names u and r and the texts "", " edited " and "".
// FillActivityTemplate relies on this when it walks both lists and adds the last text at the end.
TActivityTemplate SplitActivityTemplate(const QString& templateContent)
{
  TActivityTemplate parts;
  // The lazy match ends at the nearest closing bracket, so "[a][b]" is two placeholders rather
  // than one; at least one character is needed between the brackets.
  static const QRegularExpression placeholder(u"\\[.+?\\]"_s);
  qsizetype at = 0;
  for (QRegularExpressionMatchIterator it = placeholder.globalMatch(templateContent); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    parts.Texts.append(templateContent.mid(at, match.capturedStart() - at));
    // Takes off the two brackets, so that the name compares equal to a tag's tn.
    parts.Names.append(match.captured().mid(1, match.capturedLength() - 2));
    at = match.capturedEnd();
  }
  parts.Texts.append(templateContent.mid(at));
  // Escaped once here, as one split template serves every activity of the page that uses it.
  for (const QString& text : std::as_const(parts.Texts))
    parts.Htmls.append(text.toHtmlEscaped());
  return parts;
}

TActivityContent FillActivityTemplate(const QJsonObject& activity, const TActivityTemplate& parts)
{
  TActivityContent content;
  // Nothing to show: there is no placeholder and no text. Using value instead of at also covers
  // parts whose lists are empty.
  if (parts.Names.isEmpty() && parts.Texts.value(0).isEmpty())
    return content;
  // Without a tag array the whole entry stays empty, its time included, rather than showing a
  // sentence with gaps.
  const QJsonValue tagsValue = activity.value(u"tg");
  if (!tagsValue.isArray())
    return content;
  const QList<TActivityTag> tags = ActivityTags(tagsValue.toArray());
  bool timeRead = false;
  // Milliseconds are rounded down to whole seconds, also before 1970: -1500 divides to -1 with
  // remainder -500, so one more is taken off and the result is -2.
  const qint64 milliseconds = ReadJsonString(activity, u"ts"_s).toLongLong(&timeRead);
  if (timeRead)
    content.Timestamp = QDateTime::fromSecsSinceEpoch(milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0), Qt::UTC);
  const int connType = ReadJsonInt(activity, u"conn_type"_s, 0);
  // The sentence is built from left to right, so a filled value never meets a placeholder again.
  for (qsizetype i = 0; i < parts.Names.size(); ++i) {
    content.Html += parts.Htmls.at(i);
    content.Text += parts.Texts.at(i);
    content.Html += FillPlaceholder(parts.Names.at(i), tags, connType, content);
  }
  // The text after the last placeholder, or the whole sentence if the template has none.
  content.Html += parts.Htmls.last();
  content.Text += parts.Texts.last();
  return content;
}

TActivityContent FillActivityTemplate(const QJsonObject& activity, const QString& templateContent)
{
  return FillActivityTemplate(activity, SplitActivityTemplate(templateContent));
}

// Both times are taken from UTC to local time in the same way, so their difference holds in any
// time zone. An invalid time stamp gives an empty text.
QString ActivityElapsedText(const QDateTime& timestamp, const QDateTime& now)
{
  return timestamp.isValid() ? FormatRelativeTime(UtcToLocalDateTime(QDateTimeToDateTime(timestamp)),
                                                  UtcToLocalDateTime(QDateTimeToDateTime(now.toUTC())))
                             : QString();
}

TActivityPage ReadActivityPage(const QString& json, const QList<STCloudActivityTemplate>& templates)
{
  const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
  // Text that does not parse, or parses to something other than an array, gives a page not marked
  // as read, which LoadPage leaves out and LoadMoreDone answers with Retry.
  return document.isArray() ? ReadActivityPage(document.array(), templates) : TActivityPage();
}

TActivityPage ReadActivityPage(const QJsonArray& activities, const QList<STCloudActivityTemplate>& templates)
{
  TActivityPage page;
  // Without templates no sentence can be built. The page is returned before it is marked as read,
  // so the list's stamps do not move past activities that were not shown.
  if (templates.isEmpty())
    return page;
  page.Read = true;
  // Each template is split once per page. Of several with the same id the first one with content
  // counts.
  QHash<QString, TActivityTemplate> contents;
  for (const STCloudActivityTemplate& entry : templates)
    if (!entry.templateID.isEmpty() && !contents.contains(entry.templateID) && !entry.templateContent.isEmpty())
      contents.insert(entry.templateID, SplitActivityTemplate(entry.templateContent));
  for (const QJsonValue value : activities) {
    const QJsonObject activity = value.toObject();
    // Gives -1 for a field that is missing or not a whole number; LoadPage takes negative stamps
    // as unknown.
    const auto stamp = [&](const QString& name) {
      bool ok = false;
      const qint64 number = ReadJsonString(activity, name).toLongLong(&ok);
      return ok ? number : -1;
    };
    // Set before the template is looked up: an activity with an unknown template adds no entry,
    // but its stamps still count, so paging can move past it.
    page.HasActivities = true;
    // Overwritten by each activity, so after the loop these two hold the values of the page's last
    // activity, while MostNewest holds the largest one met.
    page.LastNewest = stamp(u"newest_timestamp"_s);
    page.LastOldest = stamp(u"oldest_timestamp"_s);
    page.MostNewest = std::max<int64_t>(page.MostNewest, page.LastNewest);
    const auto content = contents.constFind(ReadJsonString(activity, u"ti"_s));
    if (content != contents.cend()) {
      page.Entries.append(FillActivityTemplate(activity, *content));
      page.Entries.last().Stamp = stamp(u"ts"_s);
    }
  }
  return page;
}

// The model.

int TActivityListModel::rowCount(const QModelIndex& parent) const
{
  // The list is flat: an entry has no children, so a valid parent has no rows.
  return parent.isValid() ? 0 : int(FEntries.size());
}

QVariant TActivityListModel::data(const QModelIndex& index, int role) const
{
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  switch (role) {
  case Qt::DisplayRole:
    return FEntries.at(index.row()).Html;
  case Qt::ToolTipRole:
    return PlainToolTip(FEntries.at(index.row()).AvatarHint);
  default:
    return {};
  }
}

// The entries of one user or object repeat the same hints, paths and actions: each text is kept
// once, however many entries name it. Of the plain sentence only its measures are kept.
QList<TActivityContent> TActivityListModel::Shared(QList<TActivityContent> entries)
{
  // Inserting into the set gives back the text already there if an equal one exists. Assigning
  // that makes the entry share its data, and the duplicate is freed.
  const auto share = [this](QString& text) { text = *FTexts.insert(text); };
  const auto shareList = [this](QStringList& list) { list = *FLists.insert(list); };
  for (TActivityContent& entry : entries) {
    share(entry.AvatarPath);
    share(entry.AvatarUserUUID);
    share(entry.AvatarHint);
    for (QString& hint : entry.ActionHints)
      share(hint);
    for (QString& action : entry.ActionJsons)
      share(action);
    // The lists are shared only after their texts, so that a list kept in the set holds the shared
    // texts itself.
    shareList(entry.ActionHints);
    shareList(entry.ActionJsons);
    entry.Html.squeeze();
    // The two measures must be taken before the text is dropped below; EstimatedHeight has nothing
    // else to judge an entry's length by.
    entry.TextSize = entry.Text.size();
    entry.TextBreaks = entry.Text.count(u'\n');
    entry.Text = QString();
  }
  return entries;
}

void TActivityListModel::Replace(const QList<TActivityContent>& entries)
{
  beginResetModel();
  // The old entries are going away, so their shared texts go too. Prepend and Append keep the
  // sets, which therefore grow until the next Replace.
  FTexts.clear();
  FLists.clear();
  FEntries = Shared(entries);
  endResetModel();
}

void TActivityListModel::Prepend(const QList<TActivityContent>& entries)
{
  // The model's insert calls need a last row not before the first, which an empty list could not
  // give.
  if (entries.isEmpty())
    return;
  beginInsertRows(QModelIndex(), 0, int(entries.size()) - 1);
  FEntries = Shared(entries) + FEntries;
  endInsertRows();
}

void TActivityListModel::Append(const QList<TActivityContent>& entries)
{
  if (entries.isEmpty())
    return;
  beginInsertRows(QModelIndex(), int(FEntries.size()), int(FEntries.size() + entries.size()) - 1);
  FEntries += Shared(entries);
  endInsertRows();
}

// One entry.

TDeverirSyncActivityLogActivityPanel::TDeverirSyncActivityLogActivityPanel(TDeverirSyncActivityLog* log,
                                                                           QWidget* parent)
    : QFrame(parent), FActivityLogMain(log)
{
  setObjectName(u"ActivityPanel"_s);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  FAvatar = new QLabel(this);
  FActivity = new QLabel(this);
  FActivity->setObjectName(u"ActivitySentence"_s);
  FActivity->setTextFormat(Qt::RichText);
  FActivity->setWordWrap(true);
  FActivity->setForegroundRole(QPalette::Text);
  // The label's link colour does not reach the sentence by itself: ShowSentence writes it into the
  // html, and the event filter below has that done again when the palette changes.
  BindThemeColor(FActivity, QPalette::Link, TThemeColor::CloudLinkText);
  FActivity->installEventFilter(this);
  FActivity->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  FElapsedTime = new QLabel(this);
  FElapsedTime->setObjectName(u"ActivityTime"_s);
  BindThemeColor(FElapsedTime, QPalette::WindowText, TThemeColor::CloudSecondaryText);
  QFont small = FElapsedTime->font();
  // The lower bound of 7 also covers a font sized in pixels, whose point size reads as -1.
  small.setPointSizeF(std::max(7.0, small.pointSizeF() - 2));
  FElapsedTime->setFont(small);
  // Link numbers count from one and list indexes from zero. A link that is no number reads as 0
  // and becomes -1, which the range checks here and in ActivityLinkClicked turn away.
  connect(FActivity, &QLabel::linkActivated, this, [this](const QString& link) { ActivityLinkClicked(link.toInt() - 1); });
  connect(FActivity, &QLabel::linkHovered, this, [this](const QString& link) {
    const int index = link.toInt() - 1;
    if (index >= 0 && index < FContent.ActionHints.size())
      QToolTip::showText(QCursor::pos(), PlainToolTip(FContent.ActionHints.at(index)), FActivity);
    else
      QToolTip::hideText();
  });
}

// Fills the panel for a new row, also when it showed another one before. The panel should already
// have its final width, because the arranging at the end breaks the sentence at the present one
// and sets the panel's height.
void TDeverirSyncActivityLogActivityPanel::LoadContent(const TActivityContent& content)
{
  FContent = content;
  ShowSentence();
  FAvatar->setToolTip(PlainToolTip(FContent.AvatarHint));
  ReloadAvatar();
  RefreshElapsedTime();
  ArrangeControls();
}

// The links take the palette's link colour, without underline; service texts were escaped, so the
// only links in the sentence are its own.
void TDeverirSyncActivityLogActivityPanel::ShowSentence()
{
  QString html = FContent.Html;
  FActivity->setText(html.replace(u"<a href=\""_s, u"<a style=\"color:%1;text-decoration:none\" href=\""_s.arg(
                                                      FActivity->palette().color(QPalette::Link).name())));
}

bool TDeverirSyncActivityLogActivityPanel::eventFilter(QObject* watched, QEvent* event)
{
  // The colour is fixed in the label's text, so after a theme change the sentence has to be
  // written anew. The event is passed on, as the label still needs it.
  if (watched == FActivity && event->type() == QEvent::PaletteChange)
    ShowSentence();
  return QFrame::eventFilter(watched, event);
}

void TDeverirSyncActivityLogActivityPanel::RefreshElapsedTime()
{
  FElapsedTime->setText(ActivityElapsedText(FContent.Timestamp, FActivityLogMain->Now()));
}

void TDeverirSyncActivityLogActivityPanel::ReloadAvatar()
{
  TDeverirSyncActivityAvatarPool& pool = FActivityLogMain->AvatarPool();
  // The pool may know another path for this user than the one the activity brought; the answer is
  // kept in this panel's copy of the content, not in the model.
  FContent.AvatarPath = pool.AvatarPathOf(FContent.AvatarUserUUID, FContent.AvatarPath);
  FAvatar->setPixmap(pool.Avatar(FContent.AvatarPath));
}

// Takes the index from zero. User links have an empty action and end at the first check, so a
// click on a name does nothing. The handlers of the log are optional, and an action whose handler
// is not set is passed over.
void TDeverirSyncActivityLogActivityPanel::ActivityLinkClicked(int link)
{
  if (link < 0 || link >= FContent.ActionJsons.size() || FContent.ActionJsons.at(link).isEmpty())
    return;
  const QJsonDocument document = QJsonDocument::fromJson(FContent.ActionJsons.at(link).toUtf8());
  if (!document.isObject())
    return;
  const QJsonObject action = document.object();
  const QString cloud = FActivityLogMain->CloudInstanceUUID();
  const QString project = FActivityLogMain->QSYProjectUUID();
  const auto text = [&](const char16_t* name) { return ReadJsonString(action, QString::fromUtf16(name)); };
  switch (ReadJsonInt(action, u"action_type"_s, 0)) {
  case 1:
    if (FActivityLogMain->OpenChartsWorkspace)
      FActivityLogMain->OpenChartsWorkspace(cloud, project, text(u"wi"));
    break;
  // A connection profile leads to its connection: both kinds hand over just the ci value.
  case 2:
  case 3:
    if (FActivityLogMain->JumpToServer)
      FActivityLogMain->JumpToServer(cloud, project, text(u"ci"));
    break;
  case 4:
    if (FActivityLogMain->OpenModel)
      FActivityLogMain->OpenModel(cloud, project, text(u"mi"));
    break;
  case 5:
    if (FActivityLogMain->OpenPipeline)
      FActivityLogMain->OpenPipeline(cloud, project, text(u"ci"), text(u"sn"), text(u"pi"));
    break;
  case 6:
    if (FActivityLogMain->OpenQuery)
      FActivityLogMain->OpenQuery(cloud, project, text(u"ci"), text(u"dn"), text(u"sn"), text(u"qi"));
    break;
  // Snippets and table profiles have no window of their own here: the link says so rather than
  // doing nothing.
  case 7:
    WShowMessage(Translate(u"Snippets are used from the snippet list of the query and pipeline editors; this link does not open them."_s),
                 StockIconWarning);
    break;
  case 8:
    WShowMessage(Translate(u"Table profiles open in the database program; this program does not open them."_s),
                 StockIconWarning);
    break;
  default:
    break;
  }
}

// Shifts avatar, sentence and time sideways inside the panel, while the panel itself stays at its
// row's place. PanelFor also calls this with 0, which takes back the shift a reused panel may have
// kept.
void TDeverirSyncActivityLogActivityPanel::SetDisplacement(int displacement)
{
  if (FAnimationDisplacement == displacement)
    return;
  FAnimationDisplacement = displacement;
  ArrangeControls();
}

int TDeverirSyncActivityLogActivityPanel::SentenceWidth(int entryWidth) const
{
  // The displacement is left out on purpose of this sum, so the sentence wraps the same and the
  // row keeps its height while it slides. With an avatar of 24 and an entry 300 wide, 300 - (8 +
  // 24 + 8) - 8 leaves 252.
  return std::max(40, entryWidth - (EntryMargin + FActivityLogMain->AvatarPool().AvatarSize() + EntryMargin) - EntryMargin);
}

QFont TDeverirSyncActivityLogActivityPanel::BoldSentenceFont() const
{
  QFont bold = FActivity->font();
  bold.setBold(true);
  return bold;
}

void TDeverirSyncActivityLogActivityPanel::resizeEvent(QResizeEvent* event)
{
  QFrame::resizeEvent(event);
  ArrangeControls();
}

// Avatar at the left, the sentence beside it, the time under the sentence; the entry is as high
// as its content.
void TDeverirSyncActivityLogActivityPanel::ArrangeControls()
{
  const int avatar = FActivityLogMain->AvatarPool().AvatarSize();
  const int left = EntryMargin + FAnimationDisplacement;
  FAvatar->setGeometry(left, EntryMargin, avatar, avatar);
  const int textLeft = left + avatar + EntryMargin;
  const int textWidth = SentenceWidth(width());
  const int textHeight = FActivity->heightForWidth(textWidth);
  // At least one line of the font, so that an empty sentence still has a height and the time does
  // not move up.
  FActivity->setGeometry(textLeft, 6, textWidth, std::max(textHeight, FActivity->fontMetrics().height()));
  const int timeTop = FActivity->geometry().bottom() + 4;
  FElapsedTime->setGeometry(textLeft, timeTop, textWidth, FElapsedTime->sizeHint().height());
  // The taller of the text column and the avatar with its margins decides the height.
  const int height = std::max(FElapsedTime->geometry().bottom() + EntryMargin, EntryMargin + avatar + EntryMargin);
  // Setting the height resizes the panel, and the resize event can lead back here; the check ends
  // that once the height is settled.
  if (minimumHeight() != height)
    setFixedHeight(height);
}

// One list.

TDeverirSyncActivityLogActivityFrame::TDeverirSyncActivityLogActivityFrame(TDeverirSyncActivityLog* log,
                                                                           QWidget* parent)
    : QFrame(parent), FActivityLogMain(log), FModel(new TActivityListModel(this))
{
  setObjectName(u"ActivityList"_s);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  auto* layout = NewColumnLayout(this);
  laTitle = new QLabel(Translate(u"Activities"_s), this);
  laTitle->setObjectName(u"laActivityTitle"_s);
  BindThemeColor(laTitle, QPalette::WindowText, TThemeColor::CloudActivityListTitleText);
  QFont bold = laTitle->font();
  bold.setBold(true);
  laTitle->setFont(bold);
  laTitle->setContentsMargins(EntryMargin, EntryMargin, EntryMargin, 4);
  layout->addWidget(laTitle);
  // The entries' panels stand where their rows lie; the content is as high as all rows.
  plContent = NewNamedPanel(this, u"plContent"_s);
  // Fixed from the start, since the panels in it are placed by hand and no layout gives it a
  // height; PlaceShownEntries sets the real one.
  plContent->setFixedHeight(0);
  plContent->installEventFilter(this);
  // Tells Qt that the contents stay at the top left when the size changes, so growing at the
  // bottom repaints only the new area and not the entries already drawn.
  setAttribute(Qt::WA_StaticContents);
  plContent->setAttribute(Qt::WA_StaticContents);
  layout->addWidget(plContent);
  plLoadMore = new QWidget(this);
  auto* loadMoreLayout = new QHBoxLayout(plLoadMore);
  loadMoreLayout->setContentsMargins(EntryMargin, 4, EntryMargin, EntryMargin);
  plLoadMoreButton = new QPushButton(Translate(u"Load More"_s), plLoadMore);
  plLoadMoreButton->setObjectName(u"plLoadMoreButton"_s);
  plLoadMoreButton->setFlat(true);
  plLoadMoreLoading = new QLabel(Translate(u"Loading"_s), plLoadMore);
  plLoadMoreLoading->setObjectName(u"plLoadMoreLoading"_s);
  BindThemeColor(plLoadMoreLoading, QPalette::WindowText, TThemeColor::CloudSecondaryText);
  plLoadMoreLoading->hide();
  loadMoreLayout->addWidget(plLoadMoreButton);
  loadMoreLayout->addWidget(plLoadMoreLoading);
  loadMoreLayout->addStretch();
  layout->addWidget(plLoadMore);
  connect(plLoadMoreButton, &QPushButton::clicked, this, &TDeverirSyncActivityLogActivityFrame::DoLoadMore);
  // The model has finished its change when these signals arrive, so the handlers already see the
  // new row count.
  connect(FModel, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { RowsInserted(first, last); });
  connect(FModel, &QAbstractItemModel::modelReset, this, &TDeverirSyncActivityLogActivityFrame::ModelReset);
  // The timers are only set up here. Loading a page starts the elapsed one, DoLoadMore the loading
  // one and newer entries the slide one.
  FElapsedTimer.setInterval(ElapsedRefreshMilliseconds);
  connect(&FElapsedTimer, &QTimer::timeout, this, &TDeverirSyncActivityLogActivityFrame::ElapsedTimerTimer);
  FLoadingTimer.setInterval(400);
  connect(&FLoadingTimer, &QTimer::timeout, this, &TDeverirSyncActivityLogActivityFrame::LoadingTimerTimer);
  FSlideTimer.setInterval(10);
  connect(&FSlideTimer, &QTimer::timeout, this, &TDeverirSyncActivityLogActivityFrame::SlideTimerTimer);
}

// The panels go with the content; the model, going too, must no longer ask for placing.
TDeverirSyncActivityLogActivityFrame::~TDeverirSyncActivityLogActivityFrame() { FModel->disconnect(this); }

void TDeverirSyncActivityLogActivityFrame::LoadJson(const QString& json, const QList<STCloudActivityTemplate>& templates,
                                                    TActivityTime time)
{
  LoadPage(ReadActivityPage(json, templates), time);
}

void TDeverirSyncActivityLogActivityFrame::LoadPage(const TActivityPage& page, TActivityTime time)
{
  if (!page.Read) {
    qCDebug(lcActivity) << objectName() << "page left out: not read";
    return;
  }
  // Two newer pages asked for from the same first entry (changes told close together) bring the
  // same activities: only those newer than the list's first entry go in.
  QList<TActivityContent> entries = page.Entries;
  // Must run before the first stamp is moved on below, or the page would be measured against
  // itself and lose its new entries. With a first stamp of 500, entries stamped 700, 500 and 300
  // leave just 700; an entry without a stamp is kept.
  if (time == TActivityTime::atNew && FFirstTimeStamp >= 0)
    entries.removeIf([this](const TActivityContent& entry) { return entry.Stamp >= 0 && entry.Stamp <= FFirstTimeStamp; });
  // For newer pages the larger value wins, so a late answer cannot move the stamp back; a current
  // page replaces it outright. An older page does not touch it, just as a newer page does not
  // touch the last stamp below.
  if (page.HasActivities && time != TActivityTime::atOld)
    FFirstTimeStamp = time == TActivityTime::atNew ? std::max<int64_t>(FFirstTimeStamp, page.MostNewest) : page.LastNewest;
  if (page.HasActivities && time != TActivityTime::atNew)
    FLastTimeStamp = page.LastOldest;
  if (time == TActivityTime::atCurrent)
    FModel->Replace(entries);
  else if (time == TActivityTime::atNew)
    FModel->Prepend(entries);
  else
    FModel->Append(entries);
  // Newer entries slide in from the left.
  if (time == TActivityTime::atNew && !entries.isEmpty()) {
    // Done after Prepend, whose signal has already moved the slides of older rows down; entries
    // added before it would be moved along with them.
    for (int row = 0; row < entries.size(); ++row) {
      // One content width to the left, so the row starts out of sight. The minimum of 1 keeps the
      // value below zero while the content has no width.
      FSliding.insert(row, -std::max(1, plContent->width()));
      if (TDeverirSyncActivityLogActivityPanel* panel = FShown.value(row))
        panel->SetDisplacement(FSliding.value(row));
    }
    FSlideTimer.start();
  }
  FElapsedTimer.start();
}

void TDeverirSyncActivityLogActivityFrame::RowsInserted(int first, int last)
{
  const int count = last - first + 1;
  // Rows already measured keep their heights, and -1 marks the new ones as still to be estimated.
  FHeights.insert(first, count, -1);
  // The rows below the new ones moved down, with their panels and slides.
  QHash<int, TDeverirSyncActivityLogActivityPanel*> shown;
  // With three rows put in at 0, the panel of row 5 becomes that of row 8. Rows added at the end
  // lie past all keys, so nothing moves then.
  for (auto it = FShown.cbegin(); it != FShown.cend(); ++it)
    shown.insert(it.key() >= first ? it.key() + count : it.key(), it.value());
  FShown = shown;
  QHash<int, int> sliding;
  for (auto it = FSliding.cbegin(); it != FSliding.cend(); ++it)
    sliding.insert(it.key() >= first ? it.key() + count : it.key(), it.value());
  FSliding = sliding;
  // An empty list of tops makes PlaceShownEntries compute them again; it compares the size with
  // the row count plus one.
  FTops.clear();
  PlaceShownEntries();
}

void TDeverirSyncActivityLogActivityFrame::ModelReset()
{
  // The panels must be given up first: PanelFor hands out the panel already kept for a row without
  // filling it again, so it would go on showing the old entry.
  ReleaseShownEntries();
  FSliding.clear();
  FSlideTimer.stop();
  FHeights = QList<int>(FModel->rowCount(), -1);
  FTops.clear();
  PlaceShownEntries();
}

// Lays out a short sample in the hidden measuring panel and keeps the result until the list's
// width changes. PlaceShownEntries creates that panel before it asks for any height.
int TDeverirSyncActivityLogActivityFrame::OneLineHeight(int width)
{
  if (FOneLineHeight > 0)
    return FOneLineHeight;
  TActivityContent oneLine;
  oneLine.Html = u"Wp"_s;
  // The width comes first, because LoadContent lays the panel out at the width it finds; a hidden
  // widget gets its resize event only when it is shown.
  FMeasure->resize(width, FMeasure->height());
  FMeasure->LoadContent(oneLine);
  FOneLineHeight = FMeasure->height();
  return FOneLineHeight;
}

// A row out of view is not laid out: its height is guessed from the length of its sentence, in
// lines of the bold font's average width, until its panel shows it.
int TDeverirSyncActivityLogActivityFrame::EstimatedHeight(int row, int width)
{
  const int oneLine = OneLineHeight(width);
  if (FCharactersPerLine <= 0) {
    const QFontMetrics bold(FMeasure->BoldSentenceFont());
    // Both bounds of 1 keep the divisions here and below from dividing by zero.
    FCharactersPerLine = std::max(1, FMeasure->SentenceWidth(width) / std::max(1, bold.averageCharWidth()));
    FLineSpacing = bold.lineSpacing();
  }
  const TActivityContent& entry = FModel->Entry(row);
  // Counts the lines beyond the first. At 36 characters a line, 100 characters give 100 / 36 = 2
  // further lines, and each line break in the text adds one more.
  const qsizetype lines = entry.TextSize / FCharactersPerLine + entry.TextBreaks;
  // The cap of 1000 lines keeps the product within int however long a sentence is.
  return oneLine + int(std::min<qsizetype>(lines, 1000)) * FLineSpacing;
}

// The part of the content the list's scroll area shows (all of it outside one).
QRect TDeverirSyncActivityLogActivityFrame::ShownBand()
{
  // Looked up when first needed, by walking up the parents, since the list may be put into a
  // scroll area after it was built. Once found it is kept, so the connection and the filter are
  // made just once.
  if (!FScrollArea) {
    for (QWidget* up = parentWidget(); up && !FScrollArea; up = up->parentWidget())
      FScrollArea = qobject_cast<QScrollArea*>(up);
    if (FScrollArea) {
      connect(FScrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
              &TDeverirSyncActivityLogActivityFrame::PlaceShownEntries);
      FScrollArea->viewport()->installEventFilter(this);
    }
  }
  if (!FScrollArea)
    return plContent->rect();
  const QWidget* viewport = FScrollArea->viewport();
  // In the content's own coordinates, so the top is the distance scrolled into the list. It is
  // negative while the list begins below the upper edge of the view.
  return QRect(plContent->mapFrom(viewport, QPoint(0, 0)), viewport->size());
}

// The row's panel: the one showing it already, else a spare one (or a new one) filled with it.
TDeverirSyncActivityLogActivityPanel* TDeverirSyncActivityLogActivityFrame::PanelFor(int row, int width)
{
  if (TDeverirSyncActivityLogActivityPanel* panel = FShown.value(row))
    return panel;
  TDeverirSyncActivityLogActivityPanel* panel =
    FSpare.isEmpty() ? new TDeverirSyncActivityLogActivityPanel(FActivityLogMain, plContent) : FSpare.takeLast();
  // Width and displacement are set before the content is loaded, as a spare panel may still have
  // those of another row, and loading lays it out with what it has.
  panel->resize(width, panel->height());
  panel->SetDisplacement(FSliding.value(row, 0));
  panel->LoadContent(FModel->Entry(row));
  FShown.insert(row, panel);
  return panel;
}

// Hides the panels and keeps them for PanelFor instead of deleting them, so scrolling soon needs
// no new widgets.
void TDeverirSyncActivityLogActivityFrame::ReleaseShownEntries()
{
  for (TDeverirSyncActivityLogActivityPanel* panel : std::as_const(FShown)) {
    panel->hide();
    FSpare.append(panel);
  }
  FShown.clear();
}

// Measures the rows not measured yet at the list's width, gives the rows in view a panel each at
// their place, takes the panels of the rows gone out of view back, and makes the content as high
// as all rows.
void TDeverirSyncActivityLogActivityFrame::PlaceShownEntries()
{
  // Setting the content's height below sends a resize event that leads back here through the event
  // filter; the flag stops that inner call while the lists are half changed.
  if (FPlacing)
    return;
  FPlacing = true;
  const int width = std::max(plContent->width(), 1);
  // Another width wraps every sentence anew, so all heights, measured ones too, and the figures
  // behind the estimates are void.
  if (width != FLaidOutWidth) {
    FLaidOutWidth = width;
    FOneLineHeight = 0;
    FCharactersPerLine = 0;
    FHeights.fill(-1);
    FTops.clear();
  }
  const int rows = FModel->rowCount();
  if (FTops.size() != rows + 1) {
    if (!FMeasure && rows > 0) {
      FMeasure = new TDeverirSyncActivityLogActivityPanel(FActivityLogMain, plContent);
      FMeasure->hide();
    }
    // One element more than rows: the top of row n is element n, and the last element is the
    // height of the whole list. Heights of 50, 60 and 40 give 0, 50, 110 and 150.
    FTops = QList<int>(rows + 1, 0);
    for (int row = 0; row < rows; ++row) {
      if (FHeights[row] < 0)
        FHeights[row] = EstimatedHeight(row, width);
      FTops[row + 1] = FTops[row] + FHeights[row];
    }
  }
  const QRect band = ShownBand();
  // What rows above the view's top grow by once laid out: the view scrolls on by as much, so that
  // what it shows stays where it was.
  int grownAbove = 0;
  QHash<int, TDeverirSyncActivityLogActivityPanel*> kept;
  // Finds the first row whose bottom lies below the top of the view. With tops 0, 50, 110 and 150
  // and a view from 70, the first bottom above 70 is 110 at index 2, so row 1 is the first one
  // shown. Past the last row the result equals the row count and the loop does not run.
  int row = int(std::upper_bound(FTops.cbegin() + 1, FTops.cend(), band.top()) - FTops.cbegin()) - 1;
  for (; row >= 0 && row < rows && FTops[row] <= band.bottom(); ++row) {
    TDeverirSyncActivityLogActivityPanel* panel = PanelFor(row, width);
    // Moved from the shown rows to the kept ones, so what is left after the loop are the panels of
    // rows that went out of view.
    FShown.remove(row);
    kept.insert(row, panel);
    if (panel->width() != width)
      panel->resize(width, panel->height());
    if (const int height = panel->height(); FHeights[row] != height) {
      // A row estimated at 50 that turns out 66 high pushes every top after it down by 16 at once,
      // so the loop's condition already uses corrected places. If the row began above the view,
      // the 16 also count for the scroll correction.
      const int moved = height - (FTops[row + 1] - FTops[row]);
      grownAbove += FTops[row] < band.top() ? moved : 0;
      FHeights[row] = height;
      for (int below = row + 1; below <= rows; ++below)
        FTops[below] += moved;
    }
    panel->move(0, FTops[row]);
    panel->show();
  }
  ReleaseShownEntries();
  FShown = kept;
  plContent->setFixedHeight(FTops.value(rows, 0));
  // Cleared before the scroll bar is moved: its signal calls this method again, and that call has
  // to do its work.
  FPlacing = false;
  // The scroll places the rows of the band it leads to.
  if (grownAbove != 0 && FScrollArea)
    FScrollArea->verticalScrollBar()->setValue(FScrollArea->verticalScrollBar()->value() + grownAbove);
}

bool TDeverirSyncActivityLogActivityFrame::eventFilter(QObject* watched, QEvent* event)
{
  // The content's filter is in place before a scroll area is known, hence the check before its
  // viewport is asked for. A taller view can uncover further rows even if the content keeps its
  // size.
  if (event->type() == QEvent::Resize && (watched == plContent || (FScrollArea && watched == FScrollArea->viewport())))
    PlaceShownEntries();
  return QFrame::eventFilter(watched, event);
}

// Ends what DoLoadMore began. A page that was not read changes neither entries nor stamps, and the
// button then offers Retry for the same step.
void TDeverirSyncActivityLogActivityFrame::LoadMoreDone(const TActivityPage& page, bool noMore)
{
  const bool failed = !page.Read;
  LoadPage(page, TActivityTime::atOld);
  FLoadingTimer.stop();
  // The row's enabled state records whether there may be more to load; DoLoadMore and
  // CancelLoading read it back.
  plLoadMore->setEnabled(!noMore);
  plLoadMoreButton->setText(Translate(failed ? u"Retry"_s : u"Load More"_s));
  plLoadMoreButton->setVisible(!noMore);
  plLoadMoreLoading->hide();
  FLoadMoreLoading = false;
}

void TDeverirSyncActivityLogActivityFrame::DoLoadMore()
{
  // A second request while one is running, or one after the last page, is ignored.
  if (FLoadMoreLoading || !plLoadMore->isEnabled())
    return;
  FLoadMoreLoading = true;
  FLoadingIndex = 0;
  // Called once by hand so that the text without dots shows at once and not after the first 400
  // milliseconds.
  LoadingTimerTimer();
  FLoadingTimer.start();
  // The Loading row takes the button's height: a row that kept its size changes nothing the
  // list's layouts see, so the entries in view are not painted again at each page.
  plLoadMoreLoading->setMinimumHeight(plLoadMoreButton->sizeHint().height());
  plLoadMoreLoading->show();
  plLoadMoreButton->hide();
  // Comes last, when flag, timer and Loading row are all set, so an answer given within this very
  // call would be undone properly by LoadMoreDone.
  FActivityLogMain->LoadMoreActivities();
}

void TDeverirSyncActivityLogActivityFrame::CancelLoading()
{
  if (!FLoadMoreLoading)
    return;
  FLoadingTimer.stop();
  FLoadMoreLoading = false;
  plLoadMoreLoading->hide();
  // The button returns only if the row is still enabled, that is, if more pages had not been ruled
  // out meanwhile.
  plLoadMoreButton->setVisible(plLoadMore->isEnabled());
}

void TDeverirSyncActivityLogActivityFrame::EnableLoadMore()
{
  plLoadMore->setEnabled(true);
  plLoadMoreButton->show();
}

void TDeverirSyncActivityLogActivityFrame::DisableLoadMore()
{
  plLoadMore->setEnabled(false);
  plLoadMoreButton->hide();
}

// Brings the list back to its state before any page. With the stamps at -1, LoadPage does not
// filter the next newer page.
void TDeverirSyncActivityLogActivityFrame::Clear()
{
  FFirstTimeStamp = -1;
  FLastTimeStamp = -1;
  FElapsedTimer.stop();
  FLoadingTimer.stop();
  // The model's reset leads to ModelReset, which takes back the panels and stops the slide timer,
  // so neither is done here.
  FModel->Replace({});
  plLoadMoreButton->setText(Translate(u"Load More"_s));
  plLoadMoreButton->show();
  plLoadMoreLoading->hide();
  plLoadMore->setEnabled(true);
  FLoadMoreLoading = false;
}

// Project activities come before any selected object. Among objects a connection is told by its
// class and the others by their object type; one without a title of its own keeps the general
// title.
void TDeverirSyncActivityLogActivityFrame::RefreshTitle()
{
  QString title = Translate(u"Activities"_s);
  if (FActivityLogMain->ForProjectActivity()) {
    title = Translate(u"Project Activities"_s);
  } else if (TCMBase* object = FActivityLogMain->CMObject()) {
    if (dynamic_cast<TCMServer*>(object)) {
      title = Translate(u"Connection Activities"_s);
    } else {
      switch (object->GetObjectType()) {
      case TCMObjectType::ModelWorkspaceFile:
        title = Translate(u"Model Workspace Activities"_s);
        break;
      case TCMObjectType::Query:
        title = Translate(u"Query Activities"_s);
        break;
      case TCMObjectType::AggregationPipelineFile_MONGODB:
        title = Translate(u"Aggregation Pipeline Activities"_s);
        break;
      case TCMObjectType::ChartsWorkspace:
        title = Translate(u"BI Workspace Activities"_s);
        break;
      case TCMObjectType::ProfileTable:
        title = Translate(u"Table Profile Activities"_s);
        break;
      default:
        break;
      }
    }
  }
  laTitle->setText(title);
}

// Only rows in view are told. A row that comes into view later asks the pool itself when its panel
// is filled.
void TDeverirSyncActivityLogActivityFrame::ReloadAvatar()
{
  for (TDeverirSyncActivityLogActivityPanel* entry : std::as_const(FShown))
    entry->ReloadAvatar();
}

QString TDeverirSyncActivityLogActivityFrame::ElapsedTimeText(int row) const
{
  return ActivityElapsedText(Entry(row).Timestamp, FActivityLogMain->Now());
}

void TDeverirSyncActivityLogActivityFrame::ElapsedTimerTimer()
{
  // Rows out of view need no refresh, as LoadContent computes their time when they are shown.
  for (TDeverirSyncActivityLogActivityPanel* entry : std::as_const(FShown))
    entry->RefreshElapsedTime();
}

void TDeverirSyncActivityLogActivityFrame::LoadingTimerTimer()
{
  plLoadMoreLoading->setText(Translate(u"Loading"_s) + QString(FLoadingIndex, u'.'));
  // The dots run 0, 1, 2, 3 and then start again at 0.
  FLoadingIndex = FLoadingIndex >= 3 ? 0 : FLoadingIndex + 1;
}

// Each sliding row moves right by a twentieth of the width a tick, until it stands in its place.
void TDeverirSyncActivityLogActivityFrame::SlideTimerTimer()
{
  // At a width of 400 the step is 20, so a row starting at -400 arrives after 20 ticks of 10
  // milliseconds. The minimum of 1 keeps narrow lists moving.
  const int step = std::max(1, plContent->width() / 20);
  for (auto it = FSliding.begin(); it != FSliding.end();) {
    // The last step is cut short: from -15 a step of 20 would pass the place, so the value becomes
    // 0, which also marks the row as arrived.
    it.value() = it.value() + step < 0 ? it.value() + step : 0;
    // A row out of view slides on without a panel; PanelFor gives it the displacement reached when
    // it comes into view.
    if (TDeverirSyncActivityLogActivityPanel* panel = FShown.value(it.key()))
      panel->SetDisplacement(it.value());
    // Erasing gives back the next element, so the loop must not advance a second time.
    it = it.value() == 0 ? FSliding.erase(it) : std::next(it);
  }
  if (FSliding.isEmpty())
    FSlideTimer.stop();
}
