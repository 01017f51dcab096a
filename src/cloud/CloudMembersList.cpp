/*
 * Ranks members and candidates, finds the place for one member that joins, and turns typed text
 * into addresses and a verdict on them. Sorting gives each member a group number and compares
 * names only inside a group. AddMemberInfo does not sort: it takes members lacking an account or
 * details to stand together at the end of the list.
 */
#include "cloud/CloudMembersList.h"

#include "core/Localization.h"
#include "core/TextRoutines.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Lower numbers sort first. The owner is tested before the signed-in user, so an owner who is
// signed in gets 0, not 1. The 10 added without an account outweighs all groups: an unregistered
// manager gets 12 and follows a registered viewer with 4.
int MemberGroup(const STCloudProjectMemberInfo& member, const QString& selfUserUUID)
{
  int group = 5;
  if (member.rights == CloudProjectRightsFull)
    group = 0;
  else if (!selfUserUUID.isEmpty() && member.userUUID == selfUserUUID)
    group = 1;
  else if (member.rights == CloudProjectRightsManage)
    group = 2;
  else if (member.rights == CloudProjectRightsWrite)
    group = 3;
  else if (member.rights == CloudProjectRightsRead)
    group = 4;
  return member.isRegistered ? group : group + 10;
}

// Natural order of first name, last name and user ID.
template <class TRecord>
int CompareNames(const TRecord& a, const TRecord& b)
{
  if (const int c = CompareTextNatural(a.firstName, b.firstName))
    return c;
  if (const int c = CompareTextNatural(a.lastName, b.lastName))
    return c;
  return CompareTextNatural(a.userID, b.userID);
}

bool IsSeparator(QChar c) { return c.unicode() <= 32; }

} // namespace

void SortCloudProjectMemberInfoList(QList<STCloudProjectMemberInfo>& list, const QString& selfUserUUID)
{
  std::stable_sort(list.begin(), list.end(), [&](const STCloudProjectMemberInfo& a, const STCloudProjectMemberInfo& b) {
    const int ga = MemberGroup(a, selfUserUUID);
    const int gb = MemberGroup(b, selfUserUUID);
    return ga != gb ? ga < gb : CompareNames(a, b) < 0;
  });
}

void SortCloudProjectMemberCandidateInfoList(QList<STCloudProjectMemberCandidateInfo>& list)
{
  std::stable_sort(list.begin(), list.end(),
                   [](const STCloudProjectMemberCandidateInfo& a, const STCloudProjectMemberCandidateInfo& b) {
                     return CompareTextNatural(a.userID, b.userID) < 0;
                   });
}

void AddMemberInfo(QList<STCloudProjectMemberInfo>& list, const STCloudProjectMemberInfo& member)
{
  const auto detailed = [](const STCloudProjectMemberInfo& m) { return m.isRegistered && m.isUserInfoFetched; };
  if (member.rights == CloudProjectRightsFull) {
    list.prepend(member);
    return;
  }
  if (!detailed(member) || list.isEmpty() || detailed(list.last())) {
    list.append(member);
    return;
  }
  // The distance from the end gives the index behind the last detailed member: with five entries,
  // the last two lacking details, it is 2 and the new member goes in at 5 - 2 = 3.
  const auto last = std::find_if(list.rbegin(), list.rend(), detailed);
  // With no detailed member yet, the new one goes right after the owner (or first).
  const qsizetype at = last == list.rend()
                         ? (list.first().rights == CloudProjectRightsFull ? 1 : 0)
                         : list.size() - (last - list.rbegin());
  list.insert(at, member);
}

QStringList SplitCommaText(const QString& text)
{
  QStringList items;
  const qsizetype n = text.size();
  qsizetype i = 0;
  const auto skipSeparators = [&] {
    while (i < n && IsSeparator(text.at(i)))
      ++i;
  };
  skipSeparators();
  // Each pass takes one item and at most one comma, so "a b,,c" gives a, b, an empty item and c.
  while (i < n) {
    QString item;
    if (text.at(i) == u'"') {
      ++i;
      while (i < n) {
        if (text.at(i) == u'"') {
          // A doubled quote inside quotes stands for one quote character, a single one ends the
          // item. Without a closing quote the item runs to the end of the text.
          if (i + 1 < n && text.at(i + 1) == u'"') {
            item += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text.at(i++);
      }
    } else {
      while (i < n && text.at(i) != u',' && text.at(i).unicode() > 32)
        item += text.at(i++);
    }
    items.append(item);
    skipSeparators();
    if (i < n && text.at(i) == u',') {
      ++i;
      skipSeparators();
      // The loop ends here, so the empty item after a last comma has to be added by hand.
      if (i == n)
        items.append(QString());
    }
  }
  return items;
}

bool IsValidEmail(const QString& text)
{
  static const QRegularExpression pattern(u"[A-Z0-9a-z._%+-]+@([A-Za-z0-9-]+\\.)+[A-Za-z]{2,4}"_s);
  return pattern.match(text).hasMatch();
}

QString EnteredUserIDListProblem(const QStringList& userIDs)
{
  // At each position the address is tested before the count: a bad 21st entry gets the address
  // message, a good one the limit message. An empty list is no problem.
  for (qsizetype i = 0; i < userIDs.size(); ++i) {
    if (!IsValidEmail(userIDs.at(i)))
      return Translate(u"You must enter a valid email address."_s);
    if (i >= MaxMembersAddedAtOnce)
      return Translate(u"Only %s project members can be added at once."_s).replace(u"%s"_s, QString::number(MaxMembersAddedAtOnce));
  }
  return QString();
}
