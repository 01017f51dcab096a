/*
 * Puts one connection's login into two pointer-based records, passes them to the caller's callback
 * and turns its reply into an optional text. The records hold only raw pointers into local
 * buffers, so those buffers must outlive the callback. The callback writes the password into a
 * buffer lent to it, which is decoded and then zeroed.
 */
#include "store/EngineAskPassword.h"

#include "store/EngineCallbacks.h"

#include <algorithm>
#include <cstddef>
#include <vector>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The records of the program's password dialog (its general information and one entry per
// secret); texts are NUL-terminated UTF-8 that the caller keeps alive.
struct TAskPasswordGeneralInfo {
  int32_t DialogType = 0; // AskPasswordDialogTypeLogin
  const char* DialogTitle = nullptr;
  const char* DialogTopMessage = nullptr;
  const char* DialogBottomMessage = nullptr;
  uint8_t* SavePasswords = nullptr; // nil: the passwords are not offered for saving
  uint8_t AllowUsernameInput = 0;
};
// With 8-byte pointers, the 4-byte DialogType is padded to 8 and four pointers follow, so the flag
// lands at 40 and tail padding gives 48.
static_assert(sizeof(TAskPasswordGeneralInfo) == 48 && offsetof(TAskPasswordGeneralInfo, AllowUsernameInput) == 40);

struct TAskPasswordInfo {
  int32_t LoginType = 1; // AskPasswordLoginTypeDB
  const char* HostTitle = nullptr;
  const char* HostValue = nullptr;
  const char* UsernameTitle = nullptr;
  const char* UsernameValue = nullptr;
  const char* PasswordTitle = nullptr;
  char* PasswordValue = nullptr;
  const char* Others[8] = {};
};
// PasswordValue follows the padded LoginType and five pointers: 8 + 5 * 8 = 48; Others then fills
// 56 to 120.
static_assert(sizeof(TAskPasswordInfo) == 120 && offsetof(TAskPasswordInfo, PasswordValue) == 48);

} // namespace

std::optional<QString> AskConnectionPassword(TCCChartsAskPasswordCallback ask, const QString& name, const QString& host,
                                             int port, const QString& user)
{
  if (ask == nullptr)
    return std::nullopt;
  const QByteArray title = LocaliseText(u"Connection Password"_s).toUtf8();
  const QByteArray message = name.toUtf8();
  const QByteArray hostTitle = LocaliseText(u"Host"_s).toUtf8();
  // Host "db" with port 5432 shows as "db:5432"; with port 0 or below it shows as "db".
  const QByteArray address = (port > 0 ? host + u':' + QString::number(port) : host).toUtf8();
  const QByteArray userTitle = LocaliseText(u"User Name"_s).toUtf8();
  const QByteArray userName = user.toUtf8();
  const QByteArray passwordTitle = LocaliseText(u"Password"_s).toUtf8();
  std::vector<char> password(CC_CALLBACK_TEXT_CAPACITY, '\0');

  TAskPasswordGeneralInfo general;
  general.DialogTitle = title.constData();
  general.DialogTopMessage = message.constData();
  TAskPasswordInfo info;
  info.HostTitle = hostTitle.constData();
  info.HostValue = address.constData();
  info.UsernameTitle = userTitle.constData();
  info.UsernameValue = userName.constData();
  info.PasswordTitle = passwordTitle.constData();
  info.PasswordValue = password.data();
  const TDeverirHandle infos = PtrVectorCreate();
  PtrVectorAppend(infos, reinterpret_cast<TDeverirHandle>(&info));
  const bool confirmed = ask(reinterpret_cast<TDeverirHandle>(&general), infos) != 0;
  PtrVectorFree(infos);
  // Ends the text inside the buffer even if the callback filled it completely.
  password.back() = '\0';
  // Confirming with nothing typed gives an empty text, which differs from the nullopt of a cancel.
  std::optional<QString> answer = confirmed ? std::optional<QString>(QString::fromUtf8(password.data())) : std::nullopt;
  std::fill(password.begin(), password.end(), '\0');
  return answer;
}

} // namespace Engine
