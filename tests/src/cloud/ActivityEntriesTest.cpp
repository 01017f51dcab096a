// The activity log's entries as the user reads them: sentences filled from the cloud's templates
// (users as bold links, rights texts, objects as links with hints), every text from the service
// escaped, bad entries left out without stopping the rest, newer entries above older ones, the
// times relative to now, and the member avatars in their order with their hints.
#include "cloud/DeverirSyncActivityLog.h"
#include "cloud/DeverirSyncActivityLogActivityFrame.h"
#include "cloud/DeverirSyncActivityLogMemberFrame.h"
#include "core/MessageBoxes.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A user tag as the service sends it: its name is "u", so it fills [u]. The default UUID matters
// to the case with no names and no id, which expects its first eight characters, 0f1e2d3c, as the
// sentence's text and the whole UUID as the hint.
QJsonObject EntryUserTag(const QString& first, const QString& last, const QString& id, const QString& uuid = u"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"_s)
{
  return {{u"t"_s, u"ui"_s}, {u"tn"_s, u"u"_s}, {u"v"_s, uuid}, {u"first_name"_s, first}, {u"last_name"_s, last},
          {u"user_id"_s, id}};
}

// A tag that becomes a link to an object: name is the placeholder it fills, value the link's text,
// and action the fields that tell the object's kind and where it lies. Both the hint and the event
// a click raises are drawn from action.
QJsonObject EntryObjectTag(const QString& name, const QString& value, const QJsonObject& action)
{
  return {{u"t"_s, u"o"_s}, {u"tn"_s, name}, {u"v"_s, value}, {u"ap"_s, action}};
}

// Has Qt parse the HTML and gives back the text that would be displayed. Escaped markup comes back
// as literal characters, while markup that slipped through unescaped would be taken as formatting
// and vanish, so comparing with the expected sentence catches a missed escape.
QString EntryText(const QString& html)
{
  QTextDocument document;
  document.setHtml(html);
  return document.toPlainText();
}

// The rights placeholder reads the three rights a member can be given; any other number the
// service sends, also one that wraps round a byte, reads as nothing.
TEST(ActivityEntries, TheRightsPlaceholderNamesOnlyTheRightsAMemberCanHave)
{
  // 257 and -255 both leave 1 when cut to a byte (257 - 256 and -255 + 256), so a narrowing read
  // would wrongly give Can View. The "3" shows that a number sent as text counts, while "many",
  // which holds no number, reads as nothing.
  const QList<std::pair<QJsonValue, QString>> cases{
    {1, u"Can View"_s}, {2, u"Can Edit"_s},    {u"3"_s, u"Can Manage & Edit"_s},
    {0, QString()},     {4, QString()},        {257, QString()},
    {-255, QString()},  {u"many"_s, QString()}};
  for (const auto& [rights, text] : cases) {
    // A QJsonDocument holds an array or an object and not a bare value, so the value is wrapped in
    // an array to print it. The trace then also tells the text "3" from a number.
    SCOPED_TRACE(QJsonDocument(QJsonArray{rights}).toJson(QJsonDocument::Compact).toStdString());
    const QJsonArray tags{QJsonObject{{u"t"_s, u"x"_s}, {u"tn"_s, u"r"_s}, {u"v"_s, u""_s}, {u"rights"_s, rights}}};
    const TActivityContent content =
      FillActivityTemplate({{u"ti"_s, u"t"_s}, {u"ts"_s, 1000}, {u"tg"_s, tags}}, u"as [r]."_s);
    // The text around the placeholder must survive whatever the rights are: 2 gives "as Can Edit."
    // and 0 gives "as ." with the space kept.
    EXPECT_EQ(EntryText(content.Html), u"as "_s + text + u'.');
  }
}

TEST(ActivityEntries, PlaceholdersAreFilledFromTheTagsAndEveryServiceTextIsEscaped)
{
  struct TCase {
    const char* Name;
    QString Template;
    QJsonArray Tags;
    QString Sentence;     // as the user reads it
    QStringList Hints;    // one per link
    QStringList Actions;  // the action types of the links, empty for users
  };
  // The fields of a query's action. The hint expected below joins cn, dn and sn to
  // /Sales/db/public, and qi does not show in it.
  const QJsonObject query{{u"action_type"_s, 6}, {u"qi"_s, u"q1"_s}, {u"cn"_s, u"Sales"_s}, {u"dn"_s, u"db"_s},
                          {u"sn"_s, u"public"_s}};
  // Hints and Actions run in the order of the links in the sentence. In the first case the rights
  // text is no link, so [u] and [m] give two hints, and the user's action is an empty string
  // beside the query's 6. A case without links expects both lists empty. In the last case the text
  // entry between the tags stops the reading, so B is never joined to A.
  const QList<TCase> cases{
    {"user, rights, query",
     u"[u] gave [r] rights on [m]"_s,
     {EntryUserTag(u"Test"_s, u"User"_s, u"user@example.com"_s),
      QJsonObject{{u"t"_s, u"x"_s}, {u"tn"_s, u"r"_s}, {u"v"_s, u""_s}, {u"rights"_s, 2}},
      EntryObjectTag(u"m"_s, u"Orders"_s, query)},
     u"Test User gave Can Edit rights on Orders"_s,
     {u"Test User (user@example.com)"_s, u"Orders\r\n\r\nQuery\r\n/Sales/db/public"_s},
     {QString(), u"6"_s}},
    {"two tags of one name are joined in order",
     u"[u] added [c]"_s,
     {EntryUserTag(u""_s, u""_s, u"user@example.com"_s), QJsonObject{{u"t"_s, u"x"_s}, {u"tn"_s, u"c"_s}, {u"v"_s, u"A"_s}},
      QJsonObject{{u"t"_s, u"x"_s}, {u"tn"_s, u"c"_s}, {u"v"_s, u"B"_s}}},
     u"user@example.com added A, B"_s,
     {u"user@example.com"_s},
     {QString()}},
    {"a placeholder without a tag disappears",
     u"[u] removed [gone]."_s,
     {EntryUserTag(u"Test"_s, u"User"_s, QString())},
     u"Test User removed ."_s,
     {u"Test User (N/A)"_s},
     {QString()}},
    {"a user with no names and no id shows the start of the UUID",
     u"[u] left"_s,
     {EntryUserTag(QString(), QString(), QString())},
     u"0f1e2d3c left"_s,
     {u"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"_s},
     {QString()}},
    {"angle brackets and markup from the service stay text",
     u"<b>[w]</b> <script>x</script>"_s,
     {QJsonObject{{u"t"_s, u"x"_s}, {u"tn"_s, u"w"_s}, {u"v"_s, u"<<a href='evil'>W</a>>"_s}}},
     u"<b><<a href='evil'>W</a>></b> <script>x</script>"_s,
     {},
     {}},
    {"a value naming a later placeholder is not filled again",
     u"[a] and [b]"_s,
     {QJsonObject{{u"t"_s, u"x"_s}, {u"tn"_s, u"a"_s}, {u"v"_s, u"[b]"_s}},
      QJsonObject{{u"t"_s, u"x"_s}, {u"tn"_s, u"b"_s}, {u"v"_s, u"B"_s}}},
     u"[b] and B"_s,
     {},
     {}},
    {"a tag that is not an object ends the scan",
     u"[c]"_s,
     {QJsonObject{{u"t"_s, u"x"_s}, {u"tn"_s, u"c"_s}, {u"v"_s, u"A"_s}}, u"broken"_s,
      QJsonObject{{u"t"_s, u"x"_s}, {u"tn"_s, u"c"_s}, {u"v"_s, u"B"_s}}},
     u"A"_s,
     {},
     {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The connection type belongs to the entry and not to the tag, so it is given here for every
    // case. With type 2 the query's hint keeps the database level in its path.
    const TActivityContent content =
      FillActivityTemplate({{u"ti"_s, u"t"_s}, {u"ts"_s, 1000}, {u"conn_type"_s, 2}, {u"tg"_s, c.Tags}}, c.Template);
    EXPECT_EQ(EntryText(content.Html), c.Sentence) << content.Html.toStdString();
    // These two look at the HTML itself, since the plain text alone does not tell how the markup
    // was written. The first guards the template's own text, the second a tag's value: both have
    // to be escaped.
    EXPECT_FALSE(content.Html.contains(u"<script"_s));
    EXPECT_FALSE(content.Html.contains(u"<a href='evil'"_s));
    EXPECT_EQ(content.ActionHints, c.Hints);
    QStringList actions;
    // A user's link has an empty string in place of JSON, which keeps this list the same length as
    // the links. toInt gives 0 for a value that is not a number, so the 6 expected above also
    // shows that the action's number is still stored as a number.
    for (const QString& json : content.ActionJsons)
      actions.append(json.isEmpty() ? QString()
                                    : QString::number(QJsonDocument::fromJson(json.toUtf8())[u"action_type"].toInt()));
    EXPECT_EQ(actions, c.Actions);
  }
}

TEST(ActivityEntries, EachActionTypeNamesItsKindAndPathInTheLinksHint)
{
  struct TCase {
    int ActionType;
    int ConnType;
    QJsonObject Extra;
    QString Hint;
  };
  // Holds every level a path can have here, so a hint that shows fewer proves that the kind left a
  // level out, not that the level was absent.
  const QJsonObject path{{u"cn"_s, u"Sales"_s}, {u"dn"_s, u"db"_s}, {u"sn"_s, u"public"_s}, {u"r1"_s, u"orders"_s}};
  // The connection type decides whether the database level shows: a query with type 1 gives
  // /Sales/public, with type 5 /Sales/db/public. A model without a level reads as Physical Model,
  // but an unknown level, such as 9, or an unknown action or connection type leaves the bare name
  // with no kind line.
  const QList<TCase> cases{
    {1, 0, {}, u"W\r\n\r\nBI Workspace"_s},
    {2, 2, {}, u"W\r\n\r\nPostgreSQL Connection"_s},
    {2, 99, {}, u"W"_s},
    {3, 0, path, u"W\r\n\r\nConnection Profile\r\n/Sales"_s},
    {4, 0, {{u"model_level"_s, 1}}, u"W\r\n\r\nConceptual Model"_s},
    {4, 0, {}, u"W\r\n\r\nPhysical Model"_s},
    {4, 0, {{u"model_level"_s, 9}}, u"W"_s},
    {5, 8, path, u"W\r\n\r\nAggregation Pipeline\r\n/Sales/public"_s},
    {6, 1, path, u"W\r\n\r\nQuery\r\n/Sales/public"_s},
    {6, 5, path, u"W\r\n\r\nQuery\r\n/Sales/db/public"_s},
    {7, 0, {}, u"W\r\n\r\nSnippet"_s},
    {8, 2, path, u"W\r\n\r\nTable Profile\r\n/Sales/db/public/orders"_s},
    {42, 0, {}, u"W"_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ActionType);
    QJsonObject action = c.Extra;
    action.insert(u"action_type"_s, QString::number(c.ActionType)); // numbers may come as text
    // The path is added only where the case brings no fields of its own; otherwise the condition
    // ends the loop before its first step. So the workspace, connection and snippet cases do carry
    // a path, and their expected hints show that those kinds leave it out.
    for (auto it = path.begin(); it != path.end() && c.Extra.isEmpty(); ++it)
      action.insert(it.key(), it.value());
    const TActivityContent content = FillActivityTemplate(
      {{u"ti"_s, u"t"_s}, {u"conn_type"_s, c.ConnType}, {u"tg"_s, QJsonArray{EntryObjectTag(u"w"_s, u"W"_s, action)}}},
      u"[w]"_s);
    // An assertion that ends the test, because first() on the next line must not be called on an
    // empty list.
    ASSERT_EQ(content.ActionHints.size(), 1);
    EXPECT_EQ(content.ActionHints.first(), c.Hint);
  }
}

// GoogleTest builds a new fixture for each test, so every test starts with its own empty log and
// the same two templates. The log itself is not shown in SetUp, so tests ask for a child's
// visibility relative to the list and not on the screen.
class ActivityLog : public testing::Test {
protected:
  void SetUp() override
  {
    FLog.resize(320, 600);
    FLog.PrepareShow();
  }
  TDeverirSyncActivityLogActivityFrame* List() { return FLog.ProjectActivityFrame(); }
  // Reads the stored entries from the top row down, including rows that have no widget because
  // they are out of view. ShownEntry, in contrast, can give null for such a row.
  QStringList Sentences()
  {
    QStringList sentences;
    for (int row = 0; row < List()->EntryCount(); ++row)
      sentences.append(EntryText(List()->Entry(row).Html));
    return sentences;
  }
  // A page as the client hands it over: every entry carries the page's newest and oldest time.
  static QString Page(QJsonArray activities)
  {
    // The stamps are taken by position and nothing is sorted: the caller passes at least one
    // activity, newest first, with objects at both ends. For C at 3000 and D at 2000 every entry
    // gets newest 3000 and oldest 2000.
    const QJsonValue newest = activities.first()[u"ts"];
    const QJsonValue oldest = activities.last()[u"ts"];
    // Entries that are not objects pass through untouched, so a test can put a bare 17 into a page
    // and have it reach the reader as it is.
    for (QJsonValueRef activity : activities)
      if (activity.isObject()) {
        QJsonObject entry = activity.toObject();
        entry.insert(u"newest_timestamp"_s, newest);
        entry.insert(u"oldest_timestamp"_s, oldest);
        // toObject gave a copy, so the changed entry has to be written back through the reference;
        // otherwise the two stamps would be lost.
        activity = entry;
      }
    return QString::fromUtf8(QJsonDocument(activities).toJson());
  }
  // An entry of template "t" whose single tag fills [n], so with FTemplates Named("C") reads "C
  // changed". Without a time it is stamped 0.
  static QJsonObject Named(const QString& name, qint64 ts = 0)
  {
    return {{u"ti"_s, u"t"_s},
            {u"ts"_s, ts},
            {u"tg"_s, QJsonArray{QJsonObject{{u"t"_s, u"x"_s}, {u"tn"_s, u"n"_s}, {u"v"_s, name}}}}};
  }

  TDeverirSyncActivityLog FLog;
  QList<STCloudActivityTemplate> FTemplates{{u"t"_s, u"[n] changed"_s}, {u"other"_s, u"other [n]"_s}};
};

TEST_F(ActivityLog, BadEntriesAreLeftOutAndTheRestOfThePageShows)
{
  // A name of 1,048,576 characters, to show that a text's length is no reason to drop or shorten
  // an entry.
  const QString huge(1024 * 1024, u'x');
  QJsonObject noTemplate = Named(u"no template"_s);
  noTemplate.remove(u"ti"_s);
  QJsonObject unknown = Named(u"unknown"_s);
  unknown.insert(u"ti"_s, u"nope"_s);
  QJsonObject noTags = Named(u"no tags"_s);
  noTags.insert(u"tg"_s, u"not an array"_s);
  QJsonObject wrongKinds = Named(u"wrong kinds"_s);
  wrongKinds.insert(u"ts"_s, QJsonArray{1});
  // Eight entries go in and five rows come out. The one without a template id, the one with an
  // unknown id and the bare 17 are dropped; the one whose tags are no array keeps a blank row, and
  // the one whose time is an array loses only its time. That puts the huge name in row 2 and the
  // markup in row 4.
  List()->LoadJson(Page({Named(u"first"_s), noTemplate, unknown, 17, noTags, Named(huge), wrongKinds,
                         Named(u"<img src=x onerror=alert(1)>"_s)}),
                   FTemplates, TActivityTime::atCurrent);
  const QStringList sentences = Sentences();
  // The message is cut to 300 characters because the huge name would otherwise flood the test's
  // output.
  ASSERT_EQ(sentences.size(), 5) << sentences.join(u'|').left(300).toStdString();
  EXPECT_EQ(sentences[0], u"first changed"_s);
  // No tags: an entry without text, time or avatar.
  EXPECT_EQ(sentences[1], QString());
  EXPECT_EQ(List()->ElapsedTimeText(1), QString());
  EXPECT_EQ(sentences[2], huge + u" changed"_s);
  EXPECT_EQ(sentences[3], u"wrong kinds changed"_s);
  EXPECT_EQ(List()->ElapsedTimeText(3), QString());
  EXPECT_EQ(sentences[4], u"<img src=x onerror=alert(1)> changed"_s);

  // Text that is no page, or a page without templates, changes nothing.
  for (const auto& [json, templates] : {std::pair{u"{\"a\":1}"_s, FTemplates}, {u"not json"_s, FTemplates},
                                        {Page({Named(u"x"_s)}), QList<STCloudActivityTemplate>()}}) {
    List()->LoadJson(json, templates, TActivityTime::atCurrent);
    EXPECT_EQ(Sentences(), sentences);
  }
}

// Each link of an entry, clicked as the user clicks it: an object's link raises the host's event of
// its kind with what names the object; the user's link and the kinds no window of this program
// opens (snippets, table profiles, unknown ones) raise nothing.
TEST_F(ActivityLog, ALinksClickRaisesTheEventOfItsKind)
{
  QStringList raised;
  // Each handler below writes down its kind and the ids it was given, so one list of strings shows
  // which event was raised, how often and with what.
  const auto note = [&raised](const QString& what) { raised.append(what); };
  FLog.OpenChartsWorkspace = [&](const QString&, const QString&, const QString& w) { note(u"workspace "_s + w); };
  FLog.JumpToServer = [&](const QString&, const QString&, const QString& c) { note(u"connection "_s + c); };
  FLog.OpenModel = [&](const QString&, const QString&, const QString& m) { note(u"model "_s + m); };
  FLog.OpenPipeline = [&](const QString&, const QString&, const QString& c, const QString& sn, const QString& p) {
    note(u"pipeline %1 %2 %3"_s.arg(c, sn, p));
  };
  FLog.OpenQuery = [&](const QString&, const QString&, const QString& c, const QString& dn, const QString& sn,
                       const QString& q) { note(u"query %1 %2 %3 %4"_s.arg(c, dn, sn, q)); };
  // Every action carries the ids of all kinds at once, so an event that picked the wrong field
  // would show: a model has to give M1 although W1, C1, P1 and Q1 are there too. The pipeline's
  // event has no place for a database, so db is missing from its expected text.
  const QJsonObject names{{u"wi"_s, u"W1"_s}, {u"ci"_s, u"C1"_s}, {u"mi"_s, u"M1"_s}, {u"pi"_s, u"P1"_s},
                          {u"qi"_s, u"Q1"_s}, {u"cn"_s, u"Sales"_s}, {u"dn"_s, u"db"_s}, {u"sn"_s, u"public"_s}};
  // Kinds with no window here say so instead of raising an event.
  const struct {
    int ActionType;
    QString Raised;
    QString Message;
  } cases[] = {{1, u"workspace W1"_s, {}},
               {2, u"connection C1"_s, {}},
               {3, u"connection C1"_s, {}},
               {4, u"model M1"_s, {}},
               {5, u"pipeline C1 public P1"_s, {}},
               {6, u"query C1 db public Q1"_s, {}},
               {7, QString(), u"Snippets are used"_s},
               {8, QString(), u"Table profiles open"_s},
               {42, QString(), {}}};
  QStringList messages;
  // The presenter is shared by the whole program and the one set here refers to the local list of
  // messages. The guard puts the old one back on every way out, also when an ASSERT returns early,
  // and as it is declared after the list it runs before the list is destroyed.
  const TMessagePresenter kept = MessagePresenter();
  SetMessagePresenter([&messages](const QString& message, int) { messages.append(message); });
  const auto restore = qScopeGuard([&kept] { SetMessagePresenter(kept); });
  const QList<STCloudActivityTemplate> templates{{u"t"_s, u"[u] changed [w]"_s}};
  const QJsonObject user{{u"t"_s, u"ui"_s},           {u"tn"_s, u"u"_s},         {u"v"_s, u"user-uuid"_s},
                         {u"user_id"_s, u"user@example.com"_s}, {u"first_name"_s, u"Test"_s}, {u"last_name"_s, u"User"_s}};
  // The sentence's links carry plain numbers as their targets, not the object's data, so the test
  // collects the numbers from the label's text and sends them back as clicks.
  const QRegularExpression href(u"href=\"(\\d+)\""_s);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ActionType);
    raised.clear();
    messages.clear();
    QJsonObject action = names;
    action.insert(u"action_type"_s, c.ActionType);
    // Without clearing, the entries of the earlier cases would stay, and row 0 would not surely be
    // the entry of this case.
    List()->Clear();
    List()->LoadJson(Page({QJsonObject{{u"ti"_s, u"t"_s},
                                       {u"ts"_s, 1000},
                                       {u"tg"_s, QJsonArray{user, EntryObjectTag(u"w"_s, u"Orders"_s, action)}}}}),
                     templates, TActivityTime::atCurrent);
    ASSERT_TRUE(List()->ShownEntry(0));
    QLabel* sentence = List()->ShownEntry(0)->Sentence();
    QStringList links;
    for (const QRegularExpressionMatch& match : href.globalMatch(sentence->text()))
      links.append(match.captured(1));
    ASSERT_EQ(links.size(), 2) << sentence->text().toStdString();
    // Emits the signal that QLabel sends when a link is clicked, so no mouse position has to be
    // worked out. Both links are followed before anything is checked: exactly one event for the
    // pair means that the user's link raised none.
    for (const QString& link : links)
      emit sentence->linkActivated(link);
    EXPECT_EQ(raised, c.Raised.isEmpty() ? QStringList() : QStringList{c.Raised});
    if (c.Message.isEmpty())
      EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    else
      EXPECT_TRUE(messages.size() == 1 && messages.first().startsWith(c.Message)) << messages.join(u'\n').toStdString();
  }
}

TEST_F(ActivityLog, NewerEntriesGoAboveAndOlderPagesBelowKeepingTheTimeStamps)
{
  // The starting page: the list's first and last time stamps come from its newest and oldest
  // entries, 3000 and 2000. The newer page then moves only the first, to 5000, and the older page
  // only the last, to 1000.
  List()->LoadJson(Page({Named(u"C"_s, 3000), Named(u"D"_s, 2000)}), FTemplates, TActivityTime::atCurrent);
  EXPECT_EQ(List()->FirstTimeStamp(), 3000);
  EXPECT_EQ(List()->LastTimeStamp(), 2000);
  List()->LoadJson(Page({Named(u"A"_s, 5000), Named(u"B"_s, 4000)}), FTemplates, TActivityTime::atNew);
  // An older page comes in already parsed, with a flag that tells whether the request succeeded.
  // The failed request further down passes an empty page and false.
  List()->LoadMoreDone(ReadActivityPage(Page({Named(u"E"_s, 1000)}), FTemplates), true);
  EXPECT_EQ(Sentences(), (QStringList{u"A changed"_s, u"B changed"_s, u"C changed"_s, u"D changed"_s, u"E changed"_s}));
  EXPECT_EQ(List()->FirstTimeStamp(), 5000);
  EXPECT_EQ(List()->LastTimeStamp(), 1000);
  // The last page: no Load More.
  EXPECT_FALSE(List()->LoadMoreButton()->isVisibleTo(List()));
  // Rows added by the newer page slide in from the left. Until the slide ends the avatar stands
  // left of x = 8, so its final place can be checked only after waiting for both new rows, 0 and
  // 1.
  EXPECT_TRUE(List()->IsSliding(0));
  ASSERT_TRUE(List()->ShownEntry(0));
  EXPECT_LT(List()->ShownEntry(0)->Avatar()->x(), 8) << "drawn left of its place";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !List()->IsSliding(0) && !List()->IsSliding(1); }));
  EXPECT_EQ(List()->ShownEntry(0)->Avatar()->x(), 8);

  // A failed older page offers to try again.
  List()->EnableLoadMore();
  List()->LoadMoreDone(TActivityPage(), false);
  // isVisibleTo asks whether the button would show if the list did. isVisible would be false here
  // in any case, as the log's window is never shown in this test.
  EXPECT_TRUE(List()->LoadMoreButton()->isVisibleTo(List()));
  EXPECT_EQ(List()->LoadMoreButton()->text(), u"Retry"_s);
  List()->Clear();
  EXPECT_TRUE(Sentences().isEmpty());
  // An emptied list has no first entry, and -1 stands for that; 0 would not do, since it can be an
  // entry's own time.
  EXPECT_EQ(List()->FirstTimeStamp(), -1);
}

// Two newer pages asked for from the same first entry (two changes told close together) overlap:
// each activity goes in once, above what the list held.
TEST_F(ActivityLog, OverlappingNewerPagesAddEachActivityOnce)
{
  List()->LoadJson(Page({Named(u"C"_s, 3000)}), FTemplates, TActivityTime::atCurrent);
  List()->LoadJson(Page({Named(u"B"_s, 4000)}), FTemplates, TActivityTime::atNew);
  // This page holds one new activity and one the list already has, so the page can be neither
  // taken nor refused as a whole: A goes in and B is passed over. The next page holds only A and
  // adds nothing.
  List()->LoadJson(Page({Named(u"A"_s, 5000), Named(u"B"_s, 4000)}), FTemplates, TActivityTime::atNew);
  List()->LoadJson(Page({Named(u"A"_s, 5000)}), FTemplates, TActivityTime::atNew);
  EXPECT_EQ(Sentences(), (QStringList{u"A changed"_s, u"B changed"_s, u"C changed"_s}));
  EXPECT_EQ(List()->FirstTimeStamp(), 5000);
}

// Rows out of view take a guessed height; once scrolled into view they are laid out, and a row
// above the view that grows scrolls the view on by as much, so what the user looks at stays put.
TEST_F(ActivityLog, RowsLaidOutAboveTheViewKeepWhatItShowsInPlace)
{
  QScrollArea area;
  // The list gets the width of the viewport, so the sentences wrap to the visible width and only
  // the height scrolls.
  area.setWidgetResizable(true);
  // setWidget hands the list to the scroll area, which deletes it. The log it is given belongs to
  // the fixture and so outlives the area, a local of this test.
  auto* list = new TDeverirSyncActivityLogActivityFrame(&FLog, nullptr);
  area.setWidget(list);
  area.resize(320, 400);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  // Wide letters wrap over more lines than a sentence's length in average letters tells.
  QJsonArray activities;
  // Every name is 24 groups of five W with a space after each, so the lines can break, and the
  // number at the end keeps the names apart. The times fall from 1000 to 801, newest first as Page
  // needs.
  for (int i = 0; i < 200; ++i)
    activities.append(Named(QString(120, u'W').replace(u"WWWWW"_s, u"WWWW "_s) + QString::number(i), 1000 - i));
  list->LoadJson(Page(activities), FTemplates, TActivityTime::atCurrent);
  QScrollBar* bar = area.verticalScrollBar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 4000; }));
  bar->setValue(bar->maximum() / 2);
  // Finds the topmost row that has a widget. The checks follow the row after it, which was laid
  // out with the view, and leave the rows above to be laid out during the scrolling.
  int row = 0;
  while (row < list->EntryCount() && !list->ShownEntry(row))
    ++row;
  ASSERT_TRUE(list->ShownEntry(row + 1));
  const QWidget* viewport = area.viewport();
  const int before = list->ShownEntry(row + 1)->mapTo(viewport, QPoint(0, 0)).y();
  const int measured = list->ShownEntry(row + 1)->height();
  int scrolled = 0;
  // Scrolling up by 10, 30 and 30 moves the content down by 10, 40 and 70 in all, so a row at 50
  // has to stand at 60, 90 and 120. The bar's value is read anew at each step, because a row above
  // that grew may have moved it; a step counted from the old value would undo that.
  for (const int step : {10, 30, 30}) {
    bar->setValue(bar->value() - step);
    scrolled += step;
    ASSERT_TRUE(list->ShownEntry(row + 1));
    EXPECT_EQ(list->ShownEntry(row + 1)->mapTo(viewport, QPoint(0, 0)).y(), before + scrolled) << scrolled;
    EXPECT_EQ(list->ShownEntry(row + 1)->height(), measured);
  }
  ASSERT_TRUE(list->ShownEntry(row - 1)) << "the rows above came into view";
  EXPECT_GT(list->ShownEntry(row - 1)->height(), measured / 2);
  // QRect's bottom is the last pixel row inside the rectangle, y + height - 1, so the 1 added
  // gives the first free pixel. The next row has to start there, with neither gap nor overlap.
  EXPECT_EQ(list->ShownEntry(row - 1)->geometry().bottom() + 1, list->ShownEntry(row)->y());
}

TEST_F(ActivityLog, TimesReadRelativeToNow)
{
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // Half past midnight by the local clock, since the day that "Today" means is the local one, then
  // turned into UTC like the other times.
  const QDateTime earlierToday = QDateTime(now.toLocalTime().date(), QTime(0, 30)).toUTC();
  const QDateTime yesterday = now.addDays(-1);
  struct TCase {
    QDateTime When;
    QString Text;
  };
  // Minutes are cut, not rounded: 90 seconds give 1 minute. A time 90 seconds ahead, as from a
  // clock that runs fast, reads as "Just now". The offsets keep away from the limits so a slow run
  // does not tip them over: 59 minutes and 10 seconds are 3550 seconds, 50 short of the hour.
  QList<TCase> cases{{now.addSecs(-20), u"Just now"_s},
                     {now.addSecs(90), u"Just now"_s},
                     {now.addSecs(-90), u"1 minute ago"_s},
                     {now.addSecs(-59 * 60 - 10), u"59 minutes ago"_s},
                     {yesterday, yesterday.toLocalTime().toString(u"yyyy-MM-dd hh:mm"_s)}};
  // Half past midnight reads as "Today 0:30" only once it is more than an hour old; before that it
  // would be given in minutes or still lie ahead. After 1:45 at least 75 minutes have gone by.
  if (now.toLocalTime().time() > QTime(1, 45))
    cases.append({earlierToday, u"Today 0:30"_s});
  QJsonArray page;
  for (const TCase& c : cases)
    page.append(Named(c.Text, c.When.toMSecsSinceEpoch()));
  List()->LoadJson(Page(page), FTemplates, TActivityTime::atCurrent);
  ASSERT_EQ(List()->EntryCount(), cases.size());
  for (int i = 0; i < cases.size(); ++i)
    EXPECT_EQ(List()->ElapsedTimeText(i), cases[i].Text) << i;
}

TEST(ActivityMembers, TheOwnerLeadsThenTheUserThenByRightsAndThoseWithoutAnAccountLast)
{
  // Unless a UUID is given, the first name serves as one, so members differ from each other and
  // from "self" by default.
  const auto member = [](const QString& first, TCMCloudProjectRights rights, bool registered = true,
                         const QString& uuid = QString()) {
    STCloudProjectMemberInfo info;
    info.userUUID = uuid.isEmpty() ? first : uuid;
    info.firstName = first;
    info.userID = first + u"@example.com"_s;
    info.rights = rights;
    info.isRegistered = registered;
    return info;
  };
  // The list is shuffled so that each rule has to move someone. The owner and "me" share the
  // user's UUID, so ownership must win over being the user; "me" may only read, yet goes before
  // the boss; and the invited one has Manage rights, yet goes last for want of an account. anna2
  // before anna10 needs the digits compared as numbers.
  QList<STCloudProjectMemberInfo> members{
    member(u"invited"_s, CloudProjectRightsManage, false), member(u"anna10"_s, CloudProjectRightsRead),
    member(u"anna2"_s, CloudProjectRightsRead),            member(u"me"_s, CloudProjectRightsRead, true, u"self"_s),
    member(u"editor"_s, CloudProjectRightsWrite),          member(u"owner"_s, CloudProjectRightsFull, true, u"self"_s),
    member(u"boss"_s, CloudProjectRightsManage)};
  SortMembers(members, u"self"_s);
  QStringList order;
  for (const STCloudProjectMemberInfo& info : members)
    order.append(info.firstName);
  EXPECT_EQ(order, (QStringList{u"owner"_s, u"me"_s, u"boss"_s, u"editor"_s, u"anna2"_s, u"anna10"_s, u"invited"_s}));
  EXPECT_EQ(MemberSortRank(members.last(), u"self"_s), 12);

  // With no name the hint begins with the id alone, without brackets. The owner, first after the
  // sorting, has a first name but no last name, and the hint then has two spaces before the
  // bracket.
  STCloudProjectMemberInfo nameless;
  nameless.userID = u"user@example.com"_s;
  nameless.rights = CloudProjectRightsWrite;
  EXPECT_EQ(MemberHint(nameless), u"user@example.com\r\nCan Edit"_s);
  EXPECT_EQ(MemberHint(members.first()), u"owner  (owner@example.com)\r\nOwner"_s);
}

TEST(ActivityMembers, AvatarsFillRowsAndTheAddButtonTakesTheNextPlace)
{
  TDeverirSyncActivityLog log;
  log.PrepareShow();
  TDeverirSyncActivityLogMemberFrame* frame = log.MemberFrame();
  frame->resize(300, frame->height());
  // With no members the add button takes the place of the first avatar, so the frame still has one
  // row.
  frame->LoadMemberList({});
  EXPECT_EQ(frame->AddMemberButton()->geometry().topLeft(), QPoint(8, 8));
  // Below the rows, the 1 px line under the members.
  EXPECT_EQ(frame->height(), 8 + 28 + 8 + 1);
  QList<STCloudProjectMemberInfo> three(3);
  for (qsizetype i = 0; i < three.size(); ++i)
    three[i].userID = QString::number(i);
  // Too narrow for two avatars side by side: one a row, the button alone in the last.
  frame->resize(60, frame->height());
  // The width is set before loading because the rows are worked out from it. Places are 36 pixels
  // apart, so the avatars stand at y = 8, 44 and 80; a second one in a row would start at x = 44,
  // leaving only 16 of the 60 pixels.
  frame->LoadMemberList(three);
  ASSERT_EQ(frame->Avatars().size(), 3);
  for (qsizetype i = 0; i < 3; ++i)
    EXPECT_EQ(frame->Avatars()[i]->geometry().topLeft(), QPoint(8, 8 + int(i) * 36));
  // The button takes the fourth place, at y = 116. Four rows of 36, the 8 above them and the line
  // of 1 pixel make the height of 153.
  EXPECT_EQ(frame->AddMemberButton()->geometry().topLeft(), QPoint(8, 8 + 3 * 36));
  EXPECT_EQ(frame->height(), 8 + 36 * 4 + 1);
}

// Moved to a screen of twice the density, the log draws its avatars anew at that density: the
// member avatars and an entry's show pictures of the new screen's ratio. Needs two screens of
// unlike density (the run on two offscreen screens); skips elsewhere.
TEST(ActivityMembers, AvatarsAreDrawnAnewOnAScreenOfAnotherDensity)
{
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.size() < 2 || screens[0]->devicePixelRatio() == screens[1]->devicePixelRatio())
    GTEST_SKIP() << "needs two screens of unlike density";
  QWidget window;
  window.setGeometry(QRect(screens[0]->geometry().topLeft() + QPoint(50, 50), QSize(320, 400)));
  // The window owns the log and deletes it at the end of the test.
  auto* log = new TDeverirSyncActivityLog(&window);
  log->resize(320, 400);
  log->PrepareShow();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QList<STCloudProjectMemberInfo> members(2);
  for (qsizetype i = 0; i < members.size(); ++i)
    members[i].userID = QString::number(i);
  log->MemberFrame()->LoadMemberList(members);
  // Reads the ratios from the pictures the labels hold at the moment of the call, so the same
  // function serves before the move and while waiting for the redraw.
  const auto ratios = [&] {
    QList<qreal> shown;
    for (const QLabel* avatar : log->MemberFrame()->Avatars())
      shown.append(avatar->pixmap().devicePixelRatio());
    return shown;
  };
  const qreal before = screens[0]->devicePixelRatio(), after = screens[1]->devicePixelRatio();
  // The round brackets matter: they make a list of two equal values, while braces would make one
  // of the values 2 and before.
  EXPECT_EQ(ratios(), QList<qreal>(2, before));
  window.move(screens[1]->geometry().topLeft() + QPoint(50, 50));
  // The move may take effect only after events have run, and the redraw may follow later still, so
  // each is waited for in turn.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.screen() == screens[1]; }));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ratios() == QList<qreal>(2, after); })) << ratios().first();
}

} // namespace
