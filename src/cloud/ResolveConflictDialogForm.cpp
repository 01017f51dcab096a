/*
 * Shows the local and the server version of one or several conflicting cloud objects and carries
 * out the user's choice. PrepareShow stores the handles, and StartPreparing refreshes the wrappers
 * on a worker while only a waiting text and the two buttons are seen. FillDetails then fills the
 * box through FillOne or FillSeveral. The choice goes through UpdateResolveNow, which guards the
 * button, to ResolveNowClick, which runs the engine call on another worker. FFileHandleList holds
 * more than one handle for several objects; otherwise FFileHandle counts. FExistInCloud turns the
 * box into an offer to upload again.
 */
#include "cloud/ResolveConflictDialogForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "cloud/CloudProjectRights.h"
#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "core/SizeDateTexts.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "model/CMCloud.h"
#include "model/CMFile.h"
#include "model/CMServer.h"
#include "theme/ThemePalette.h"

#include "DateTimeFormat.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// What the box tells of one object's two versions.
struct TConflictFacts {
  // Stays false when there is no object or it is neither a file nor a connection. The other fields
  // mean nothing then.
  bool Found = false;
  bool IsFile = false;
  QString Name;
  TDateTime LocalTime = 0;
  int64_t LocalSize = 0;
  QString ServerUser;
  QString ServerUserUuid;
  int64_t ServerTime = 0;
  int64_t ServerSize = 0;
  bool OnServer = true;
};

// The display name stands in only when the object has no name of its own.
QString NameOf(const TCMBase* object)
{
  return object->FName_Cache.isEmpty() ? object->FDisplayName_Cache : object->FName_Cache;
}

// A null object is allowed: dynamic_cast gives null for it, both tests fail and the empty facts
// come back with Found false. The braces fill TConflictFacts by position, so a field added or
// moved there must be moved here in both lists. A connection has no size and gets 0 for both.
TConflictFacts FactsOf(TCMBase* object)
{
  if (auto* file = dynamic_cast<TCMFile*>(object))
    return {true, true, NameOf(file), file->FModifyTime_Cache, file->FFileSize_Cache,
            file->FCloudModifiedUser_Cache, file->FCloudModifiedUserUUID_Cache, file->FCloudModifiedUnixTimestamp_Cache,
            file->FCloudFileSizeInByte_Cache, file->FCloudExistInServer_Cache};
  if (auto* server = dynamic_cast<TCMServer*>(object))
    return {true, false, NameOf(server), server->FModifyTime_Cache, 0, server->FCloudModifiedUser_Cache,
            server->FCloudModifiedUserUUID_Cache, server->FCloudModifiedUnixTimestamp_Cache, 0,
            server->FCloudExistInServer_Cache};
  return {};
}

// Each "%s" of the translated format takes the next value.
QString FillIn(const QString& format, const QStringList& values)
{
  // With "%s, %s and %s others" and the values Ann, Bob and 3 this gives "Ann, Bob and 3 others".
  // Values beyond the last "%s" are dropped, and a "%s" without a value stays in the text.
  QString text = format;
  for (const QString& value : values) {
    const qsizetype at = text.indexOf(u"%s"_s);
    if (at < 0)
      break;
    text.replace(at, 2, value);
  }
  return text;
}

QString LocalTimeText(TDateTime time) { return FormatDateTime(u"yyyy-mm-dd hh:nn:ss"_s, time); }

QString ServerTimeText(int64_t unixSeconds)
{
  // Converted to local time, so that it can be compared by eye with the local version's date. The
  // pattern looks different from the one above only because Qt writes the month as MM and the
  // minutes as mm.
  return QDateTime::fromSecsSinceEpoch(unixSeconds).toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QString UserLine(const QString& name) { return Translate(u"Modified User"_s) + u": "_s + name; }
QString DateLine(const QString& date) { return Translate(u"Modified Date"_s) + u": "_s + date; }
QString SizeLine(const QString& size) { return Translate(u"Size"_s) + u": "_s + size; }

TCMCloud* CloudOf(TCMBase* object)
{
  return object ? dynamic_cast<TCMCloud*>(ObtainCMBase(object->GetCCCloud(), true)) : nullptr;
}

// The signed-in user of the cloud account, as the account's wrapper or else its session knows it:
// the full name and the avatar file.
std::pair<QString, QString> LocalUser(TCMCloud* cloud)
{
  // Without a cloud both texts are empty, and the box shows a user line with no name and an avatar
  // view with no path.
  if (!cloud)
    return {};
  if (!cloud->FUserFullName_Cache.trimmed().isEmpty())
    return {cloud->FUserFullName_Cache.trimmed(), cloud->FUserAvatarPath_Cache};
  TCloudUserInfo user;
  if (!CCDeverir->deverirSyncObtainSignedInUser(cloud->FCloudInstanceUUID_Cache, user))
    return {};
  // The trim removes the joining space when one part is missing: an empty first name and "Lee"
  // give "Lee" and not " Lee".
  return {(user.firstName + u' ' + user.lastName).trimmed(),
          CCDeverir->deverirSyncObtainUserAvatarImagePathWithUUID(cloud->FCloudInstanceUUID_Cache, user.userUUID)};
}

// Fetches each object's information and refreshes its wrapper's caches.
void RefreshObjects(const QList<TDeverirHandle>& handles)
{
  // Runs on the worker. For each handle the engine's fetch comes first, as the wrapper's refresh
  // is to pick up what it brought. The result of the fetch isn't looked at, so after a failed one
  // the box shows what the wrapper then holds. The access object lives to the end of its block and
  // so covers the whole refresh.
  for (const TDeverirHandle handle : handles) {
    CCDeverir->deverirSyncFetchObjectInfo(handle);
    if (TCMBase* object = ObtainCMBase(handle, false)) {
      const TCMReadAccess access(*object);
      object->fetchProperties();
    }
  }
}

} // namespace

TResolveConflictDialogForm::TResolveConflictDialogForm(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(u"ResolveConflictDialogForm"_s);
  setWindowTitle(Translate(u"Resolve Conflict"_s));
  setFixedSize(GetScaledValue(520), GetScaledValue(520));
  const auto S = [this](int n) { return GetScaledValue(n); };
  const auto label = [this](const QString& name, int x, int y) {
    // Names and users come from the service: the labels show them as they are, never as markup.
    auto* made = new QLabel(this);
    made->setObjectName(name);
    made->setTextFormat(Qt::PlainText);
    made->move(GetScaledValue(x), GetScaledValue(y));
    return made;
  };
  const auto avatar = [this](const QString& name, int y) {
    auto* made = new TCloudAvatarView(this);
    made->setObjectName(name);
    made->setGeometry(GetScaledValue(48), GetScaledValue(y), GetScaledValue(36), GetScaledValue(36));
    return made;
  };
  const auto radio = [&](const QString& name, const QString& text, int y) {
    auto* made = new QRadioButton(Translate(text), this);
    made->setObjectName(name);
    made->setGeometry(S(32), S(y), S(300), S(24));
    QFont font = made->font();
    font.setPointSize(12);
    made->setFont(font);
    return made;
  };
  laDescription = label(u"laDescription"_s, 32, 24);
  laDescription->setWordWrap(true);
  laDescription->setFixedSize(S(456), S(48));
  rbKeepLocal = radio(u"rbKeepLocal"_s, u"Keep my version"_s, 96);
  laKeepLocal = label(u"laKeepLocal"_s, 48, 124);
  laKeepLocal->setText(Translate(u"Replace the file on the server with my version."_s));
  imKeepLocal = avatar(u"imKeepLocal"_s, 144);
  laKeepLocalInfo = label(u"laKeepLocalInfo"_s, 92, 144);
  rbKeepServer = radio(u"rbKeepServer"_s, u"Keep the server version"_s, 220);
  laKeepServer = label(u"laKeepServer"_s, 48, 248);
  laKeepServer->setText(Translate(u"Discard my change and replace it with the server version."_s));
  imKeepServer = avatar(u"imKeepServer"_s, 268);
  laKeepServerInfo = label(u"laKeepServerInfo"_s, 92, 268);
  rbKeepBoth = radio(u"rbKeepBoth"_s, u"Keep both versions"_s, 344);
  laKeepBoth = label(u"laKeepBoth"_s, 48, 372);
  laKeepBoth->setText(Translate(u"Rename my version to"_s) + u':');
  laKeepBoth->adjustSize();
  edNewName = new QLineEdit(this);
  edNewName->setObjectName(u"edNewName"_s);
  // The field starts where the translated caption ends, hence the adjustSize before it. At scale 1
  // a caption 130 wide puts it at 48 + 130 + 8 = 186.
  edNewName->setGeometry(laKeepBoth->x() + laKeepBoth->width() + S(8), S(369), S(200), S(21));
  edNewName->setEnabled(false);
  laPreparing = label(u"laPreparing"_s, 8, 220);
  laPreparing->setFixedSize(S(504), S(30));
  laPreparing->setAlignment(Qt::AlignCenter);
  laPreparing->setText(Translate(u"Preparing"_s) + u"..."_s);
  laPreparing->hide();
  btResolveNow = new QPushButton(Translate(u"Resolve Now"_s), this);
  btResolveNow->setObjectName(u"btResolveNow"_s);
  btResolveNow->setDefault(true);
  // No choice is made in advance, so the button waits for UpdateResolveNow to find one.
  btResolveNow->setEnabled(false);
  btResolveLater = new QPushButton(Translate(u"Resolve Later"_s), this);
  btResolveLater->setObjectName(u"btResolveLater"_s);
  // Push buttons in a dialog become the default when they get the focus. Turning that off here
  // keeps Enter with btResolveNow.
  btResolveLater->setAutoDefault(false);
  setTabOrder(rbKeepLocal, rbKeepServer);
  setTabOrder(rbKeepServer, rbKeepBoth);
  setTabOrder(rbKeepBoth, edNewName);
  setTabOrder(edNewName, btResolveNow);
  setTabOrder(btResolveNow, btResolveLater);
  // A switch from one choice to another raises toggled twice, once for each of the two buttons.
  // That does no harm, since UpdateResolveNow reads the state afresh each time.
  for (QRadioButton* choice : {rbKeepLocal, rbKeepServer, rbKeepBoth})
    connect(choice, &QRadioButton::toggled, this, [this] { UpdateResolveNow(); });
  // The button raises toggled before clicked, so UpdateResolveNow has already enabled the field
  // when the focus is to move there.
  connect(rbKeepBoth, &QRadioButton::clicked, this, [this] {
    if (edNewName->isEnabled())
      edNewName->setFocus();
  });
  connect(edNewName, &QLineEdit::textChanged, this, [this] { UpdateResolveNow(); });
  connect(btResolveNow, &QPushButton::clicked, this, &TResolveConflictDialogForm::ResolveNowClick);
  connect(btResolveLater, &QPushButton::clicked, this, &TResolveConflictDialogForm::reject);
  // The info lines are the theme's secondary text.
  for (QLabel* info : {laKeepLocalInfo, laKeepServerInfo})
    BindThemeColor(info, QPalette::WindowText, TThemeColor::CloudSecondaryText);
}

// The buttons keep to the bottom right of whatever height the box takes.
void TResolveConflictDialogForm::resizeEvent(QResizeEvent* event)
{
  TBaseForm::resizeEvent(event);
  // At scale 1 and a width of 520 the buttons span 304 to 404 and 412 to 512, with 8 between them,
  // 8 to the right edge and 8 below. ShowGoneObject and FillSeveral change the height, and the
  // buttons follow through this event.
  const int top = height() - GetScaledValue(33);
  btResolveNow->setGeometry(width() - GetScaledValue(216), top, GetScaledValue(100), GetScaledValue(25));
  btResolveLater->setGeometry(width() - GetScaledValue(108), top, GetScaledValue(100), GetScaledValue(25));
}


// Only direct children are switched, as anything deeper follows its parent. Showing brings back
// every such control, also those that a fill has hidden, so a fill has to come after
// ShowDetails(true).
void TResolveConflictDialogForm::ShowDetails(bool show)
{
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (control != btResolveNow && control != btResolveLater && control != laPreparing)
      control->setVisible(show);
  laPreparing->setVisible(!show);
}

void TResolveConflictDialogForm::PrepareShow(TDeverirHandle fileHandle)
{
  FFileHandle = fileHandle;
  StartPreparing({fileHandle});
}

void TResolveConflictDialogForm::PrepareShow(const QList<TDeverirHandle>& fileHandles)
{
  // A list of one is treated as a single object. FFileHandleList is left alone, so the box offers
  // Keep both and uses the engine's calls for one object.
  if (fileHandles.size() == 1) {
    PrepareShow(fileHandles.first());
    return;
  }
  FFileHandleList = fileHandles;
  // This first fill works from the caches as they are and already gives a box for several objects
  // its lower height. StartPreparing then hides the details, and they are filled again after the
  // refresh.
  FillDetails();
  StartPreparing(fileHandles);
}

void TResolveConflictDialogForm::StartPreparing(const QList<TDeverirHandle>& handles)
{
  setWindowTitle(Translate(u"Preparing"_s) + u" - "_s + Translate(u"Resolve Conflict"_s));
  FBusy = true;
  DisableUIOwn();
  // Everything was just disabled, but the user must be able to put the conflict off without
  // waiting for the refresh.
  btResolveLater->setEnabled(true);
  ShowDetails(false);
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([this, formID, handles] {
    RefreshObjects(handles);
    DeverirThreadCenter->Queue([this, formID] {
      if (!IsFormIDAlive(formID))
        return;
      setWindowTitle(Translate(u"Resolve Conflict"_s));
      // The order matters: the fill hides the controls that don't fit the case and sets the state
      // of btResolveNow, and both would be undone if showing or enabling came after it. The fill
      // also replaces the plain title set above.
      ShowDetails(true);
      EnableUIOwn();
      FBusy = false;
      FillDetails();
    });
  });
}

void TResolveConflictDialogForm::FillDetails()
{
  if (FFileHandleList.size() > 1) {
    FillSeveral();
    return;
  }
  // The object may have gone away or be of another kind by now. The title then shows the handle in
  // place of a name, and the details are not filled.
  if (TCMBase* object = ObtainCMBase(FFileHandle, false); object && FactsOf(object).Found)
    FillOne(object);
  else
    setWindowTitle(Translate(u"Resolve Conflict"_s) + u" - ("_s + QString::number(FFileHandle) + u')');
  UpdateResolveNow();
}

void TResolveConflictDialogForm::FillOne(TCMBase* object)
{
  const TConflictFacts facts = FactsOf(object);
  TCMCloud* cloud = CloudOf(object);
  setWindowTitle(Translate(u"Resolve Conflict"_s) + u": "_s + facts.Name);
  edNewName->setText(facts.Name);
  // Decides later between resolving and uploading again, here through ShowGoneObject and at the
  // click through existInCloud.
  FExistInCloud = facts.OnServer;
  // Picked by kind and then by presence on the server: a file that is still there has IsFile 1 and
  // OnServer 1 and gets the last text. The text is translated before the name goes in, as the
  // lookup needs the fixed wording.
  const char* const descriptions[2][2] = {
    {"Your connection \"%s\" does not exist in server anymore. Do you want to upload your version?",
     "Your connection \"%s\" conflicts with the one stored in the server. Choose the way you want to resolve it."},
    {"Your file \"%s\" does not exist in server anymore. Do you want to upload your version?",
     "Your local file \"%s\" conflicts with the one stored in the server. Choose the way you want to resolve it."}};
  laDescription->setText(
    FillIn(Translate(QString::fromLatin1(descriptions[facts.IsFile][facts.OnServer])), {facts.Name}));
  const auto [localName, localAvatar] = LocalUser(cloud);
  QStringList local{UserLine(localName), DateLine(LocalTimeText(facts.LocalTime))};
  QStringList server{UserLine(facts.ServerUser), DateLine(ServerTimeText(facts.ServerTime))};
  if (facts.IsFile) {
    local.append(SizeLine(FormatByteSizeWithBytes(facts.LocalSize)));
    server.append(SizeLine(FormatByteSizeWithBytes(facts.ServerSize)));
  } else {
    laKeepLocal->setText(Translate(u"Replace the connection on the server with my version."_s));
  }
  imKeepLocal->SetPath(localAvatar);
  // An empty path is set when the cloud is unknown or the object is gone from the server, so that
  // no avatar of an earlier fill remains.
  imKeepServer->SetPath(cloud && facts.OnServer ? CCDeverir->deverirSyncObtainUserAvatarImagePathWithUUID(
                                                    cloud->FCloudInstanceUUID_Cache, facts.ServerUserUuid)
                                                : QString());
  laKeepLocalInfo->setText(local.join(u'\n'));
  laKeepServerInfo->setText(facts.OnServer ? server.join(u'\n') : QString());
  // The labels must have their new heights before CentreAvatar, which reckons with them.
  for (QLabel* label : {laKeepLocal, laKeepServer, laKeepLocalInfo, laKeepServerInfo})
    label->adjustSize();
  CentreAvatar(imKeepLocal, laKeepLocalInfo);
  CentreAvatar(imKeepServer, laKeepServerInfo);
  if (!facts.OnServer)
    ShowGoneObject();
}

// Only the local part stays: the button uploads the local version again.
void TResolveConflictDialogForm::ShowGoneObject()
{
  // The description, the local avatar and its info lines are what remains, moved up and to the
  // left into the space of the hidden choices.
  for (QWidget* control : std::initializer_list<QWidget*>{rbKeepLocal, laKeepLocal, rbKeepServer, laKeepServer,
                                                          imKeepServer, laKeepServerInfo, rbKeepBoth, laKeepBoth,
                                                          edNewName})
    control->hide();
  laKeepLocalInfo->move(GetScaledValue(76), GetScaledValue(80));
  imKeepLocal->move(GetScaledValue(32), imKeepLocal->y());
  CentreAvatar(imKeepLocal, laKeepLocalInfo);
  btResolveNow->setText(Translate(u"Upload Now"_s));
  // No choice can be checked any more, so the button is enabled directly. UpdateResolveNow leaves
  // it that way by returning early for such an object.
  btResolveNow->setEnabled(true);
  setFixedSize(width(), GetScaledValue(220));
}

void TResolveConflictDialogForm::FillSeveral()
{
  // Counts the handles handed in, while the ranges and users below come only from the objects that
  // are found.
  const QString count = QString::number(FFileHandleList.size());
  setWindowTitle(Translate(u"Resolve Conflict"_s) + u": "_s + FillIn(Translate(u"%s selected items"_s), {count}));
  laDescription->setText(FillIn(
    Translate(u"Your %s local files conflict with the ones stored in the server. Choose the way you want to resolve them."_s),
    {count}));
  TDateTime localFirst = 0, localLast = 0;
  int64_t serverFirst = 0, serverLast = 0, localSmall = 0, localLarge = 0, serverSmall = 0, serverLarge = 0;
  std::set<QString> users;
  bool any = false;
  QString oneUserUuid;
  for (const TDeverirHandle handle : FFileHandleList) {
    const TConflictFacts facts = FactsOf(ObtainCMBase(handle, false));
    if (!facts.Found)
      continue;
    // The first object found sets both ends of each range, because the starting zeros would
    // otherwise win every minimum. Sizes of 300, 100 and 200 leave localSmall at 300, 100, 100 and
    // localLarge at 300 throughout, shown as 100 to 300.
    localFirst = any ? std::min(localFirst, facts.LocalTime) : facts.LocalTime;
    localLast = any ? std::max(localLast, facts.LocalTime) : facts.LocalTime;
    serverFirst = any ? std::min(serverFirst, facts.ServerTime) : facts.ServerTime;
    serverLast = any ? std::max(serverLast, facts.ServerTime) : facts.ServerTime;
    localSmall = any ? std::min(localSmall, facts.LocalSize) : facts.LocalSize;
    localLarge = any ? std::max(localLarge, facts.LocalSize) : facts.LocalSize;
    serverSmall = any ? std::min(serverSmall, facts.ServerSize) : facts.ServerSize;
    serverLarge = any ? std::max(serverLarge, facts.ServerSize) : facts.ServerSize;
    any = true;
    // insert reports true only for a name not seen before, so the UUID is taken from the first
    // named user and not changed after that. It is used below only if that user stayed the only
    // one; objects without a user name don't count.
    if (!facts.ServerUser.isEmpty() && users.insert(facts.ServerUser).second && users.size() == 1)
      oneUserUuid = facts.ServerUserUuid;
  }
  // The first object stands for all of them: its cloud gives the signed-in user and the avatars,
  // and its kind decides whether sizes are shown.
  TCMBase* first = ObtainCMBase(FFileHandleList.first(), false);
  TCMCloud* cloud = CloudOf(first);
  const bool files = FactsOf(first).IsFile;
  const auto [localName, localAvatar] = LocalUser(cloud);
  QStringList local{UserLine(localName), DateLine(LocalTimeText(localFirst) + u" - "_s + LocalTimeText(localLast))};
  const QStringList names(users.begin(), users.end());
  // The names come out of the set sorted and without duplicates, not in the order of the files.
  // Two users are both named; five become the first two and "3 others".
  const QString userText = names.size() <= 2 ? names.join(u", "_s)
                                             : FillIn(Translate(u"%s, %s and %s others"_s),
                                                      {names[0], names[1], QString::number(names.size() - 2)});
  QStringList server{UserLine(userText), DateLine(ServerTimeText(serverFirst) + u" - "_s + ServerTimeText(serverLast))};
  if (files) {
    local.append(SizeLine(FormatByteSizeWithBytes(localSmall) + u" - "_s + FormatByteSizeWithBytes(localLarge)));
    server.append(SizeLine(FormatByteSizeWithBytes(serverSmall) + u" - "_s + FormatByteSizeWithBytes(serverLarge)));
  }
  laKeepLocal->setText(FillIn(Translate(u"Replace %s files on the server with my version."_s), {count}));
  laKeepServer->setText(Translate(u"Discard my changes and replace them with the server version."_s));
  laKeepLocalInfo->setText(local.join(u'\n'));
  laKeepServerInfo->setText(server.join(u'\n'));
  for (QLabel* label : {laKeepLocal, laKeepServer, laKeepLocalInfo, laKeepServerInfo})
    label->adjustSize();
  imKeepLocal->SetPath(localAvatar);
  imKeepServer->SetPath(cloud && users.size() == 1 ? CCDeverir->deverirSyncObtainUserAvatarImagePathWithUUID(
                                                       cloud->FCloudInstanceUUID_Cache, oneUserUuid)
                                                   : QString());
  CentreAvatar(imKeepLocal, laKeepLocalInfo);
  CentreAvatar(imKeepServer, laKeepServerInfo);
  // Keeping both needs a new name for each object, and the box has only one name field. Hiding the
  // choice also means ResolveNowClick reaches its Keep both branch only for a single object.
  for (QWidget* control : std::initializer_list<QWidget*>{rbKeepBoth, laKeepBoth, edNewName})
    control->hide();
  setFixedSize(width(), GetScaledValue(400));
}

void TResolveConflictDialogForm::CentreAvatar(QWidget* image, const QLabel* info)
{
  // Only the vertical place changes. Info lines at 144 with a height of 48 put an avatar of 36 at
  // 144 + 6 = 150; if the text is lower than the picture the offset is negative and the picture
  // starts above it.
  image->move(image->x(), info->y() + (info->height() - image->height()) / 2);
}

void TResolveConflictDialogForm::UpdateResolveNow()
{
  // An object gone from the server has no choices to check, and going on would disable its upload
  // button. The size test is there because FExistInCloud is set only by the fill for one object
  // and says nothing about several.
  if (!FExistInCloud && FFileHandleList.size() <= 1)
    return;
  edNewName->setEnabled(rbKeepBoth->isChecked());
  // Keep both also needs a name that isn't empty. Whether the name can be used is left to the
  // engine at the click.
  btResolveNow->setEnabled(rbKeepServer->isChecked() || rbKeepLocal->isChecked() ||
                           (rbKeepBoth->isChecked() && !edNewName->text().isEmpty()));
}

void TResolveConflictDialogForm::ResolveNowClick()
{
  // For an object gone from the server no button needs to be checked, and this falls through to
  // scmKeepBoth. The value isn't used then, because the worker tests existInCloud first.
  const TSolveConflictMethod method = rbKeepServer->isChecked() ? scmKeepServer
                                      : rbKeepLocal->isChecked() ? scmKeepLocal
                                                                 : scmKeepBoth;
  // Copies for the worker, which must not read the controls or members that the main thread may
  // change.
  const TDeverirHandle handle = FFileHandle;
  const QList<TDeverirHandle> list = FFileHandleList;
  const QString newName = edNewName->text();
  const bool existInCloud = FExistInCloud || list.size() > 1;
  const uint32_t formID = FormID();
  FBusy = true;
  DisableUIOwn();
  DeverirThreadCenter->StartThread([this, formID, method, handle, list, newName, existInCloud] {
    bool ok = false;
    TDeverirHandle made = 0;
    if (!existInCloud)
      ok = CCDeverir->deverirSyncConflictReUpload(handle, nullptr);
    else if (method == scmKeepServer)
      ok = list.size() < 2 ? CCDeverir->deverirSyncConflictKeepServer(handle, nullptr)
                           : CCDeverir->deverirSyncConflictKeepServerMultiple(list, nullptr);
    else if (method == scmKeepLocal)
      ok = list.size() < 2 ? CCDeverir->deverirSyncConflictKeepLocal(handle, nullptr)
                           : CCDeverir->deverirSyncConflictKeepLocalMultiple(list, nullptr);
    else
      ok = CCDeverir->deverirSyncConflictKeepBoth(handle, newName, made, nullptr);
    // Asked for on the worker, straight after the call that failed, before the answer goes back to
    // the main thread.
    const QString reason = ok ? QString() : TakeLastCloudError();
    DeverirThreadCenter->Queue([this, formID, ok, made, list, method, reason] {
      if (!IsFormIDAlive(formID))
        return;
      EnableUIOwn();
      FBusy = false;
      // A box for several objects closes whatever came of the call and drops the reason, so
      // Accepted alone doesn't tell its caller that every conflict is resolved. A single object
      // closes the box only on success.
      if (ok || list.size() > 1) {
        // Only Keep both passes made to the engine. After the other choices this is 0.
        FNewObjectHandle = made;
        done(QDialog::Accepted);
        return;
      }
      // The box stays for another choice and says why this one failed.
      if (!reason.isEmpty())
        WShowMessage(reason, StockIconWarning);
      // The name is what the user can change after a failed Keep both, so the focus returns there,
      // which works only now that EnableUIOwn has run.
      if (method == scmKeepBoth && edNewName->isEnabled())
        edNewName->setFocus();
    });
  });
}
