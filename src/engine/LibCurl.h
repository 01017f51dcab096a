// libcurl, the system's library, bound by name at run time for the program's own HTTP client.
// The types and numbers the program uses are declared here with libcurl's published values, so
// that building needs no libcurl development files.
//
// Loading, unloading and the global initialization run on the main thread at start-up and
// shut-down; the bound functions may then be called from any thread, as libcurl allows.
#pragma once

#include "core/ProxyTypes.h"
#include "engine/LibraryLoader.h"

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

namespace LibCurl {

struct CURL;
struct CURLSH;
struct curl_slist;
struct curl_httppost;

using CURLcode = int;
using CURLFORMcode = int;
using CURLSHcode = int;
using CURLSHoption = int;
using CURLINFO = int;
using curl_socket_t = int;
using curl_lock_data = int;
using curl_lock_access = int;

// What libcurl hands the open-socket routine.
struct curl_sockaddr {
  int family;
  int socktype;
  int protocol;
  unsigned int addrlen;
  struct sockaddr addr;
};

using curl_formget_callback = size_t (*)(void* arg, const char* buffer, size_t length);
using curl_write_callback = size_t (*)(char* data, size_t size, size_t count, void* userData);
using curl_progress_callback = int (*)(void* userData, double downloadTotal, double downloadNow, double uploadTotal,
                                       double uploadNow);
using curl_opensocket_callback = curl_socket_t (*)(void* userData, int purpose, curl_sockaddr* address);
using curl_lock_function = void (*)(CURL* curl, curl_lock_data data, curl_lock_access access, void* userData);
using curl_unlock_function = void (*)(CURL* curl, curl_lock_data data, void* userData);

inline constexpr CURLcode CURLE_OK = 0;
inline constexpr curl_socket_t CURL_SOCKET_BAD = -1;
// Every part of libcurl's global set-up (TLS included).
inline constexpr long CURL_GLOBAL_ALL = 3;
inline constexpr CURLINFO CURLINFO_RESPONSE_CODE = 0x200002;
// The size of the buffer that CURLOPT_ERRORBUFFER names.
inline constexpr int CURL_ERROR_SIZE = 256;

inline constexpr int CURLFORM_COPYNAME = 1;
inline constexpr int CURLFORM_COPYCONTENTS = 4;
inline constexpr int CURLFORM_END = 17;

inline constexpr CURLSHoption CURLSHOPT_SHARE = 1;
inline constexpr CURLSHoption CURLSHOPT_LOCKFUNC = 3;
inline constexpr CURLSHoption CURLSHOPT_UNLOCKFUNC = 4;
inline constexpr int CURL_LOCK_DATA_COOKIE = 2;
inline constexpr int CURL_LOCK_DATA_SSL_SESSION = 4;

// The options the program sets, with libcurl's numbers: below 10000 a long, from 10000 a data
// pointer, from 20000 a function pointer.
#define DEVERIR_CURL_OPTIONS(X)                                                                                        \
  X(CURLOPT_WRITEDATA, 10001)                                                                                          \
  X(CURLOPT_URL, 10002)                                                                                                \
  X(CURLOPT_ERRORBUFFER, 10010)                                                                                        \
  X(CURLOPT_PROXY, 10004)                                                                                              \
  X(CURLOPT_TIMEOUT, 13)                                                                                               \
  X(CURLOPT_LOW_SPEED_LIMIT, 19)                                                                                       \
  X(CURLOPT_LOW_SPEED_TIME, 20)                                                                                        \
  X(CURLOPT_POSTFIELDS, 10015)                                                                                         \
  X(CURLOPT_HTTPHEADER, 10023)                                                                                         \
  X(CURLOPT_HTTPPOST, 10024)                                                                                           \
  X(CURLOPT_SSLCERT, 10025)                                                                                            \
  X(CURLOPT_KEYPASSWD, 10026)                                                                                          \
  X(CURLOPT_COOKIEFILE, 10031)                                                                                         \
  X(CURLOPT_NOPROGRESS, 43)                                                                                            \
  X(CURLOPT_POST, 47)                                                                                                  \
  X(CURLOPT_PROGRESSDATA, 10057)                                                                                       \
  X(CURLOPT_PROXYPORT, 59)                                                                                             \
  X(CURLOPT_POSTFIELDSIZE, 60)                                                                                         \
  X(CURLOPT_SSL_VERIFYPEER, 64)                                                                                        \
  X(CURLOPT_CAINFO, 10065)                                                                                             \
  X(CURLOPT_CONNECTTIMEOUT, 78)                                                                                        \
  X(CURLOPT_HTTPGET, 80)                                                                                               \
  X(CURLOPT_SSL_VERIFYHOST, 81)                                                                                        \
  X(CURLOPT_COOKIEJAR, 10082)                                                                                          \
  X(CURLOPT_SSLKEY, 10087)                                                                                             \
  X(CURLOPT_SHARE, 10100)                                                                                              \
  X(CURLOPT_PROXYTYPE, 101)                                                                                            \
  X(CURLOPT_ACCEPT_ENCODING, 10102)                                                                                    \
  X(CURLOPT_HTTPAUTH, 107)                                                                                             \
  X(CURLOPT_PROXYAUTH, 111)                                                                                            \
  X(CURLOPT_OPENSOCKETFUNCTION, 20163)                                                                                 \
  X(CURLOPT_OPENSOCKETDATA, 10164)                                                                                     \
  X(CURLOPT_USERNAME, 10173)                                                                                           \
  X(CURLOPT_PASSWORD, 10174)                                                                                           \
  X(CURLOPT_PROXYUSERNAME, 10175)                                                                                      \
  X(CURLOPT_PROXYPASSWORD, 10176)                                                                                      \
  X(CURLOPT_WRITEFUNCTION, 20011)                                                                                      \
  X(CURLOPT_PROGRESSFUNCTION, 20056)

#define DEVERIR_CURL_OPTION_VALUE(name, value) name = value,
enum CURLoption : int { DEVERIR_CURL_OPTIONS(DEVERIR_CURL_OPTION_VALUE) };
#undef DEVERIR_CURL_OPTION_VALUE

// The option's libcurl name ("CURLOPT_URL"), for error texts.
const char* CurlOptionName(CURLoption option);

#define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
#include "engine/curl.tbl"
#undef DEVERIR_ENTRY

} // namespace LibCurl

// Loads libcurl.so.4 by the system's search, binds its functions and asks for its global
// set-up; a failure shows the error box and leaves its load state.
void LoadLibCurl();
// Undoes the load's global set-up and frees the library.
void UnloadLibCurl();
TLibraryLoadState LibCurlLoadState();

// The start-up step of the binding (once until finalized): loads libcurl and asks once more for
// its global set-up, showing "Curl Global Init Failed" when that fails.
void InitializeLibCurl();
// The shut-down step: gives the set-up back and frees the library.
void FinalizeLibCurl();
