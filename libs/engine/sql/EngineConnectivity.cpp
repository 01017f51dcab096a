/*
 * Tests whether web addresses can be reached and downloads https content, using a libcurl that is
 * loaded at run time. Settings live as a typed object in the engine's store;
 * ReadConnectivitySettings turns that object into a plain struct, which the transfer code takes.
 * TestConnectivity and FetchHttps follow the same path: set the common options, add their own
 * limits and callbacks, perform, read the outcome from the handle, then clean it up. The Qws
 * functions wrap this for callers that hold handles and C strings, checking those before anything
 * else runs.
 */
#include "sql/EngineConnectivity.h"

#include "store/EngineCallbacks.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <QStringList>
#include <QUrl>

#include <dlfcn.h>

namespace Engine {

namespace {

// The settings object's type: the core library's number is not known, this one lies in the gap
// that its name sorts into.
constexpr auto ConnectivitySettingsType = TObjectType(736);

// libcurl's published numbers for what the test sets and asks.
namespace CurlNumber {
inline constexpr int OK = 0;
inline constexpr int CouldNotResolveProxy = 5, CouldNotResolveHost = 6, CouldNotConnect = 7, TimedOut = 28,
                     ReceiveError = 56, ProxyHandshake = 97;
// The size of an option's number tells which argument libcurl reads for it: below 10000 a long,
// from 10000 a pointer, from 20000 a function pointer. A new option must be passed with the
// matching type.
inline constexpr int OptUrl = 10002, OptProxy = 10004, OptProxyPort = 59, OptProxyType = 101, OptProxyUserName = 10175,
                     OptProxyPassword = 10176, OptProxyAuth = 111, OptVerifyPeer = 64, OptVerifyHost = 81,
                     OptConnectTimeout = 78, OptTimeout = 13, OptConnectTimeoutMs = 156, OptTimeoutMs = 155,
                     OptNoSignal = 99, OptErrorBuffer = 10010,
                     OptWriteFunction = 20011, OptWriteData = 10001, OptNoProgress = 43,
                     OptXferInfoFunction = 20219, OptXferInfoData = 10057, OptProtocols = 181,
                     OptLowSpeedLimit = 19, OptLowSpeedTime = 20;
inline constexpr long ProtocolHttps = 1L << 1;
// Both answers are written through a pointer to long, so the receiving variable must be a long and
// not an int.
inline constexpr int InfoResponseCode = 0x200002, InfoConnectCode = 0x200016;
inline constexpr long ProxyHttp = 0, ProxySocks5 = 5;
// Every scheme but the one Internet Explorer spoke.
inline constexpr long AuthAny = static_cast<long>(~(1UL << 4));
// libcurl requires an error buffer of at least this size and writes to it without asking for its
// length.
inline constexpr size_t ErrorSize = 256;
} // namespace CurlNumber

// A test gives up on an address that does not connect within this many seconds, or does not
// finish within the second number.
constexpr long ConnectivityConnectSeconds = 10;
// TestConnectivity uses this as the limit for the whole transfer, while FetchHttps uses it as the
// time a download may stall.
constexpr long ConnectivityTransferSeconds = 30;

// libcurl's easy interface, bound once for the process; nil members when libcurl is missing.
struct TCurlEasy {
  void* (*Init)() = nullptr;
  // The compiler converts nothing to fit a variadic parameter, so numbers have to arrive as long
  // (1L, long(port)); a plain int would be read with the wrong width on 64-bit Linux.
  int (*SetOpt)(void* curl, int option, ...) = nullptr;
  int (*Perform)(void* curl) = nullptr;
  int (*GetInfo)(void* curl, int info, ...) = nullptr;
  void (*Cleanup)(void* curl) = nullptr;
  const char* (*StrError)(int code) = nullptr;

  // One missing symbol counts as no libcurl at all, so code past this check can call the members
  // without testing them one by one.
  bool Loaded() const { return Init && SetOpt && Perform && GetInfo && Cleanup && StrError; }
};

// dlsym answers null for an unknown name, which leaves the slot null and makes Loaded() false.
template <class T>
void BindCurl(void* library, const char* name, T& slot)
{
  slot = reinterpret_cast<T>(dlsym(library, name));
}

const TCurlEasy& CurlEasy()
{
  // A static local is initialised once even when several threads arrive together. A failed load is
  // remembered too, so a libcurl installed later is not noticed until the process restarts.
  static const TCurlEasy easy = [] {
    TCurlEasy bound;
    // The library is not closed after a successful load, because the bound pointers lead into it.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library)
      return bound;
    BindCurl(library, "curl_easy_init", bound.Init);
    BindCurl(library, "curl_easy_setopt", bound.SetOpt);
    BindCurl(library, "curl_easy_perform", bound.Perform);
    BindCurl(library, "curl_easy_getinfo", bound.GetInfo);
    BindCurl(library, "curl_easy_cleanup", bound.Cleanup);
    BindCurl(library, "curl_easy_strerror", bound.StrError);
    return bound;
  }();
  return easy;
}

// Claiming the full size tells libcurl that the data was taken; a smaller count would end the
// transfer with a write error. Without a write function libcurl would print the body to standard
// output.
size_t DiscardReceived(char*, size_t size, size_t count, void*) { return size * count; }

void RegisterConnectivitySettingsType()
{
  static const bool registered = [] {
    using enum TPropertyKind;
    namespace P = ConnectivityProp;
    RegisterObjectType(int32_t(ConnectivitySettingsType), {{P::UseProxy, {Bool}},
                                                           {P::ProxyType, {Int32}},
                                                           {P::ProxyHost, {Text}},
                                                           {P::ProxyPort, {UInt32}},
                                                           {P::ProxyUserName, {Text}},
                                                           {P::ProxyPassword, {Text}},
                                                           {P::VerifyCA, {Bool}}});
    return true;
  }();
  (void)registered;
}

// A property that is missing, or that holds another type than T, gives the fallback, so a caller
// cannot tell these cases from a stored value equal to it.
template <class T>
T ConnectivityValue(TDeverirHandle settings, int32_t property, T fallback = T{})
{
  const std::optional<TPropertyValue> value = ReadObjectProperty(settings, property);
  const T* held = value ? std::get_if<T>(&*value) : nullptr;
  return held ? *held : fallback;
}

bool IsConnectivitySettings(TDeverirHandle settings)
{
  return settings && ObjectTypeOf(settings) == int32_t(ConnectivitySettingsType);
}

// A group as the entries hand it out: its name and its addresses one per line.
void HandOutGroup(const QString& name, const QStringList& urls, char** nameOut, char** urlsOut)
{
  // Either output pointer may be null, and that part is then skipped.
  if (nameOut)
    *nameOut = DuplicateText(name.toUtf8());
  if (urlsOut)
    *urlsOut = DuplicateText(urls.join(QLatin1Char('\n')).toUtf8());
}

// Why a transfer that libcurl finished did not reach the address; empty when it did. A server's
// error status still shows it was reached, unless the proxy refused to pass the request on.
QString HttpStatusProblem(long status, long connectStatus)
{
  // This comes before the check for 300 and above, which would otherwise catch a CONNECT answer of
  // 407 and hide that credentials are the cause. connectStatus stays 0 when no tunnel was asked
  // for. For example, 404 from the server with 200 from the proxy gives no problem, while 503 from
  // the server gives one.
  if (status == 407 || connectStatus == 407)
    return QStringLiteral("The proxy server requires valid credentials (HTTP 407).");
  if (connectStatus >= 300)
    return QStringLiteral("The proxy server refused the connection (HTTP %1).").arg(connectStatus);
  if (status >= 500)
    return QStringLiteral("The server answered with an error (HTTP %1).").arg(status);
  return QString();
}

QString HostOf(const QString& url) { return QUrl(url).host(); }

// What a failed transfer means to a user, libcurl's own words after it.
QString TransferProblem(const TConnectivitySettings& settings, const QString& url, int result, const QString& reason)
{
  namespace C = CurlNumber;
  // A port of 0 means none was set, so the text is then the host alone instead of "host:0".
  const QString proxy = settings.ProxyPort ? QStringLiteral("%1:%2").arg(settings.ProxyHost).arg(settings.ProxyPort)
                                           : settings.ProxyHost;
  QString meaning;
  switch (result) {
  case C::CouldNotResolveProxy:
    meaning = QStringLiteral("The proxy server's name %1 was not found.").arg(settings.ProxyHost);
    break;
  case C::CouldNotResolveHost:
    meaning = QStringLiteral("The name %1 was not found.").arg(HostOf(url));
    break;
  case C::CouldNotConnect:
    meaning = settings.UseProxy ? QStringLiteral("The proxy server %1 refused the connection.").arg(proxy)
                                : QStringLiteral("%1 refused the connection.").arg(HostOf(url));
    break;
  case C::TimedOut:
    meaning = QStringLiteral("No answer came in time.");
    break;
  // These codes are blamed on the proxy when one is in use. Without one they fall through to
  // libcurl's own text, since a broken connection then says nothing about a proxy.
  case C::ProxyHandshake:
  case C::ReceiveError:
    if (settings.UseProxy) {
      meaning = QStringLiteral("The proxy server %1 refused to pass the request on.").arg(proxy);
      break;
    }
    [[fallthrough]];
  default:
    return reason;
  }
  return reason.isEmpty() ? meaning : QStringLiteral("%1 (%2)").arg(meaning, reason);
}

} // namespace

TConnectivitySettings ReadConnectivitySettings(TDeverirHandle settings)
{
  namespace P = ConnectivityProp;
  TConnectivitySettings read;
  read.UseProxy = ConnectivityValue<bool>(settings, P::UseProxy);
  read.ProxyType = ConnectivityValue<int32_t>(settings, P::ProxyType);
  read.ProxyHost = ConnectivityValue<QString>(settings, P::ProxyHost);
  read.ProxyPort = ConnectivityValue<uint32_t>(settings, P::ProxyPort);
  read.ProxyUserName = ConnectivityValue<QString>(settings, P::ProxyUserName);
  // The store holds the password enciphered and the returned struct holds it in plain text. An
  // empty value means no password and is not passed to the decryption.
  const QString enciphered = ConnectivityValue<QString>(settings, P::ProxyPassword);
  read.ProxyPassword = enciphered.isEmpty() ? QString() : QString::fromUtf8(DecryptText(enciphered.toUtf8()));
  // The fallback is true, so settings that hold no value for this property still have certificates
  // checked.
  read.VerifyCA = ConnectivityValue<bool>(settings, P::VerifyCA, true);
  return read;
}

namespace {

// The options every transfer takes: the address, the proxy (none of the environment's when the
// settings name none) and the certificate checks.
void SetTransferOptions(const TCurlEasy& curl, void* handle, const TConnectivitySettings& settings, const QString& url,
                        char* error)
{
  namespace C = CurlNumber;
  // libcurl keeps copies of the texts it is given.
  curl.SetOpt(handle, C::OptUrl, url.toUtf8().constData());
  // The temporary byte array lives until the end of this statement, which is long enough for
  // libcurl to copy the text.
  curl.SetOpt(handle, C::OptProxy, settings.UseProxy ? settings.ProxyHost.toUtf8().constData() : "");
  if (settings.UseProxy) {
    // Any type other than SOCKS5 is treated as an HTTP proxy.
    curl.SetOpt(handle, C::OptProxyType, settings.ProxyType == ConnectivityProxySocks5 ? C::ProxySocks5 : C::ProxyHttp);
    if (settings.ProxyPort != 0)
      curl.SetOpt(handle, C::OptProxyPort, long(settings.ProxyPort));
    // The user name decides whether credentials are sent; a password without a user name is
    // ignored.
    if (!settings.ProxyUserName.isEmpty()) {
      curl.SetOpt(handle, C::OptProxyUserName, settings.ProxyUserName.toUtf8().constData());
      curl.SetOpt(handle, C::OptProxyPassword, settings.ProxyPassword.toUtf8().constData());
      curl.SetOpt(handle, C::OptProxyAuth, C::AuthAny);
    }
  }
  curl.SetOpt(handle, C::OptVerifyPeer, settings.VerifyCA ? 1L : 0L);
  // 2 asks libcurl to match the certificate's name against the host. It is switched together with
  // the check of the issuer above.
  curl.SetOpt(handle, C::OptVerifyHost, settings.VerifyCA ? 2L : 0L);
  // Keeps libcurl from using signals for its timeouts, which would disturb a process with several
  // threads.
  curl.SetOpt(handle, C::OptNoSignal, 1L);
  // libcurl keeps this pointer instead of a copy, so the caller's buffer must stay alive until the
  // transfer is over.
  curl.SetOpt(handle, C::OptErrorBuffer, error);
}

// What a finished transfer means: empty when the address was reached.
QString FinishedTransferProblem(const TCurlEasy& curl, void* handle, const TConnectivitySettings& settings,
                                const QString& url, int result, const char* error, long& status)
{
  namespace C = CurlNumber;
  long connectStatus = 0;
  status = 0;
  curl.GetInfo(handle, C::InfoResponseCode, &status);
  curl.GetInfo(handle, C::InfoConnectCode, &connectStatus);
  // The HTTP status is asked before libcurl's result because it says more. A proxy that answers
  // CONNECT with 407 makes the transfer fail as well, and the user then reads about credentials
  // instead of a general refusal.
  QString problem = HttpStatusProblem(status, connectStatus);
  if (problem.isEmpty() && result != C::OK)
    problem = TransferProblem(settings, url, result, QString::fromUtf8(error[0] ? error : curl.StrError(result)));
  return problem;
}

size_t ReceiveInto(char* data, size_t size, size_t count, void* callbacks)
{
  const auto& receive = static_cast<const TFetchCallbacks*>(callbacks)->Receive;
  // Returning 0 for a non-empty chunk makes libcurl abort, which is how Receive stops a download
  // by answering false. Without a Receive the data is dropped and the transfer goes on.
  return !receive || receive(data, size * count) ? size * count : 0;
}

int ReportProgress(void* callbacks, int64_t total, int64_t received, int64_t, int64_t)
{
  const auto& progress = static_cast<const TFetchCallbacks*>(callbacks)->Progress;
  // A non-zero return aborts the transfer. The callback takes received before total, the reverse
  // of libcurl's order, and total is 0 while the size is unknown.
  return !progress || progress(received, total) ? 0 : 1;
}

} // namespace

bool TestConnectivity(const TConnectivitySettings& settings, const QString& url, QString& diagnosis)
{
  namespace C = CurlNumber;
  diagnosis.clear();
  const TCurlEasy& curl = CurlEasy();
  if (!curl.Loaded()) {
    diagnosis = QStringLiteral("%1: libcurl (libcurl.so.4) is not available.").arg(url);
    return false;
  }
  void* handle = curl.Init();
  if (!handle) {
    diagnosis = QStringLiteral("%1: libcurl could not start a transfer.").arg(url);
    return false;
  }
  // Zeroed so that an empty first character later means libcurl wrote no message and its general
  // text for the code is used.
  char error[C::ErrorSize] = {};
  SetTransferOptions(curl, handle, settings, url, error);
  // A limit set by the caller serves for connecting and for the whole transfer alike: 5000 allows
  // five seconds in all. Otherwise the limits are 10 seconds to connect and 30 in total.
  if (settings.TimeoutMilliseconds > 0) {
    curl.SetOpt(handle, C::OptConnectTimeoutMs, long(settings.TimeoutMilliseconds));
    curl.SetOpt(handle, C::OptTimeoutMs, long(settings.TimeoutMilliseconds));
  } else {
    curl.SetOpt(handle, C::OptConnectTimeout, ConnectivityConnectSeconds);
    curl.SetOpt(handle, C::OptTimeout, ConnectivityTransferSeconds);
  }
  curl.SetOpt(handle, C::OptWriteFunction, &DiscardReceived);
  const int result = curl.Perform(handle);
  long status = 0;
  // Must run before Cleanup, since the status codes are read from the handle that Cleanup frees.
  const QString problem = FinishedTransferProblem(curl, handle, settings, url, result, error, status);
  curl.Cleanup(handle);
  if (problem.isEmpty())
    return true;
  diagnosis = QStringLiteral("%1: %2").arg(url, problem);
  return false;
}

// True means that the transfer completed, whatever the server answered: a 404 or 503 returns true
// with that number in status. On false, Receive may already have taken part of the body, so the
// caller must not treat what it collected as complete.
bool FetchHttps(const TConnectivitySettings& settings, const QString& url, const TFetchCallbacks& callbacks,
                long& status, QString& problem)
{
  namespace C = CurlNumber;
  status = 0;
  problem.clear();
  if (QUrl(url).scheme() != u"https") {
    problem = QStringLiteral("%1: only https addresses are fetched.").arg(url);
    return false;
  }
  const TCurlEasy& curl = CurlEasy();
  void* handle = curl.Loaded() ? curl.Init() : nullptr;
  if (!handle) {
    problem = QStringLiteral("%1: libcurl (libcurl.so.4) is not available.").arg(url);
    return false;
  }
  char error[C::ErrorSize] = {};
  SetTransferOptions(curl, handle, settings, url, error);
  // Redirects are not followed, and nothing but https is spoken.
  curl.SetOpt(handle, C::OptProtocols, C::ProtocolHttps);
  curl.SetOpt(handle, C::OptConnectTimeout, ConnectivityConnectSeconds);
  // No limit is set on the total time, so a large download may take as long as it needs. It ends
  // when less than one byte per second arrives for 30 seconds.
  curl.SetOpt(handle, C::OptLowSpeedLimit, 1L);
  curl.SetOpt(handle, C::OptLowSpeedTime, ConnectivityTransferSeconds);
  curl.SetOpt(handle, C::OptWriteFunction, &ReceiveInto);
  // Passing the address of the caller's object is enough because Perform returns after the last
  // callback has run.
  curl.SetOpt(handle, C::OptWriteData, static_cast<const void*>(&callbacks));
  // libcurl leaves progress reports off by default and would not call ReportProgress without this.
  curl.SetOpt(handle, C::OptNoProgress, 0L);
  curl.SetOpt(handle, C::OptXferInfoFunction, &ReportProgress);
  curl.SetOpt(handle, C::OptXferInfoData, static_cast<const void*>(&callbacks));
  const int result = curl.Perform(handle);
  // Called after a success too, because it also fills status; its text is used for a failed
  // transfer.
  const QString finished = FinishedTransferProblem(curl, handle, settings, url, result, error, status);
  curl.Cleanup(handle);
  // A server's error status is the caller's to judge.
  if (result == C::OK)
    return true;
  problem = QStringLiteral("%1: %2").arg(url, finished);
  return false;
}

void QwsObtainConnectivityTestingURLsPublicWebsite(TDeverirHandle context, uint8_t isLanguageCS, char** name,
                                                   char** urls)
{
  (void)context;
  (void)isLanguageCS;
  HandOutGroup(QStringLiteral("Public Websites"),
               {QStringLiteral("https://www.example.org/"), QStringLiteral("https://www.example.com/")}, name, urls);
}

void QwsObtainConnectivityTestingURLsDeverirWebsite(TDeverirHandle context, char** name, char** urls)
{
  (void)context;
  // The group has a name but no addresses, so the joined text is empty.
  HandOutGroup(QStringLiteral("Deverir Website"), {}, name, urls);
}

void QwsObtainConnectivityTestingURLsDeverirWebService(TDeverirHandle context, char** name, char** urls)
{
  (void)context;
  HandOutGroup(QStringLiteral("Deverir Web Service"), {}, name, urls);
}

TDeverirHandle QwsCreateConnectivitySettings(TDeverirHandle context)
{
  if (!ContextObject(context))
    return 0;
  // The type has to be registered before an object of it is created; repeated calls do nothing.
  RegisterConnectivitySettingsType();
  return CreateObject(ConnectivitySettingsType, 0);
}

uint8_t QwsTestConnectivity(TDeverirHandle context, TDeverirHandle settings, const char* serviceURL,
                            char** diagnosticInfo)
{
  QString diagnosis;
  bool reached = false;
  // The handles are checked before anything is read from them, so a zero handle or an object of
  // another type ends as a diagnosis.
  if (!ContextObject(context) || !IsConnectivitySettings(settings))
    diagnosis = QStringLiteral("The connectivity settings are not valid.");
  else if (!serviceURL || !*serviceURL)
    diagnosis = QStringLiteral("No address was given to test.");
  else
    reached = TestConnectivity(ReadConnectivitySettings(settings), QString::fromUtf8(serviceURL), diagnosis);
  // The caller gets null when the address was reached and a text otherwise.
  if (diagnosticInfo)
    *diagnosticInfo = diagnosis.isEmpty() ? nullptr : DuplicateText(diagnosis.toUtf8());
  return reached ? 1 : 0;
}

void QwsFreeConnectivitySettings(TDeverirHandle context, TDeverirHandle settings)
{
  (void)context;
  // A zero handle or an object of another type is ignored, so this call cannot destroy something
  // else in the store.
  if (IsConnectivitySettings(settings))
    DestroyObject(settings);
}

} // namespace Engine
