// The records the core library hands to the ask-password dialog: one general record and, in
// a pointer vector, one record per login to ask for. Texts are NUL-terminated UTF-8 owned by
// the core library; the dialog writes typed values into the buffers of the value pointers,
// each CC_CALLBACK_TEXT_CAPACITY bytes.
#pragma once

#include "cc.h"

#include <cstddef>
#include <cstdint>

enum TCMAskPasswordDialogType : int32_t {
  AskPasswordDialogTypeLogin = 0,
  AskPasswordDialogTypeLoginWithCloudMsg = 1,
  AskPasswordDialogTypeChangePassword_MySQL = 2,
  AskPasswordDialogTypeChangePassword_ORA = 3,
  AskPasswordDialogTypeTestConnection = 4,
  AskPasswordDialogTypeChangeServerPassword = 5,
};

struct STAskPasswordDialogGeneralInfo {
  int32_t dialogType;
  const char* dialogTitle;
  const char* dialogTopMessage;
  const char* dialogBottomMessage;
  uint8_t* savePasswords;
  uint8_t allowUsernameInput;
};
static_assert(sizeof(STAskPasswordDialogGeneralInfo) == 48);
static_assert(offsetof(STAskPasswordDialogGeneralInfo, savePasswords) == 32);
static_assert(offsetof(STAskPasswordDialogGeneralInfo, allowUsernameInput) == 40);

struct STAskPasswordDialogPasswordInfo {
  int32_t loginType;
  const char* hostTitle;
  const char* hostValue;
  const char* usernameTitle;
  char* usernameValue;
  const char* passwordTitle;
  char* passwordValue;
  const char* keyTitle;
  char* keyValue;
  const char* passphraseTitle;
  char* passphraseValue;
  const char* newPasswordTitle;
  char* newPasswordValue;
  const char* normalInputTitle;
  char* normalInputValue;
};
static_assert(sizeof(STAskPasswordDialogPasswordInfo) == 120);
static_assert(offsetof(STAskPasswordDialogPasswordInfo, hostTitle) == 8);
static_assert(offsetof(STAskPasswordDialogPasswordInfo, normalInputValue) == 112);

using PSTAskPasswordDialogGeneralInfo = STAskPasswordDialogGeneralInfo*;
using PSTAskPasswordDialogPasswordInfo = STAskPasswordDialogPasswordInfo*;
