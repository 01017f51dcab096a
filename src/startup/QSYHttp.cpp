/*
 * Wraps libcurl's easy interface for blocking HTTP requests and collects the answer in a memory
 * stream. A caller fills the request fields, calls Init, which builds the headers from them, and
 * then Perform, which sets the options, runs the transfer and checks the status. The block readers
 * take length-prefixed pieces from the stream at its current position. Failures come back as
 * false, with a number and a message kept in the object. Handles made here share cookies and TLS
 * sessions under one lock.
 */
#include "startup/QSYHttp.h"

#include "core/DeverirFolders.h"
#include "core/DeverirOptions.h"
#include "core/StoredSecrets.h"
#include "engine/LibCF.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <type_traits>

#include <sys/socket.h>

using namespace LibCurl;

namespace {

// Every authentication method libcurl knows: all 32 bits set.
constexpr long CurlAuthEveryMethod = 0xFFFFFFFFL;
constexpr long ConnectTimeoutSeconds = 20;
// A block length byte that announces a four-byte length; 255 marks a nil block.
constexpr uint8_t LongBlockMark = 254;
constexpr uint8_t NilBlockMark = 255;

// Null until a first client has loaded libcurl, and null again after FinalizeQSYHttp.
CURLSH* Share = nullptr;

// One lock for every kind of shared data; libcurl may take it again on the thread that holds it.
std::recursive_mutex& ShareLock()
{
  static std::recursive_mutex lock;
  return lock;
}

void LockShare(CURL*, curl_lock_data, curl_lock_access, void*) { ShareLock().lock(); }

void UnlockShare(CURL*, curl_lock_data, void*) { ShareLock().unlock(); }

} // namespace

// libcurl is loaded for the first client, not at start-up: the program's first window does not
// wait for it. The engine's libraries get it at the same moment.
void InitializeQSYHttp()
{
  // Clients starting at once on several threads create the share only once. A failed attempt
  // leaves Share null, so the next client comes through here again.
  static std::mutex lock;
  const std::lock_guard guard(lock);
  if (Share)
    return;
  InitializeLibCurl();
  if (LibCurlLoadState() != lsLoaded)
    return;
  if (LibCFLoadState() == lsLoaded)
    LibCF::cfLoadCurlLibrary();
  Share = curl_share_init();
  if (!Share)
    return;
  curl_share_setopt(Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  // libcurl does no locking of its own on a share; without these two callbacks, clients on
  // different threads would corrupt the shared data.
  curl_share_setopt(Share, CURLSHOPT_LOCKFUNC, &LockShare);
  curl_share_setopt(Share, CURLSHOPT_UNLOCKFUNC, &UnlockShare);
}

void FinalizeQSYHttp()
{
  if (!Share)
    return;
  // Needs libcurl still loaded, which the module list ensures by finalizing this before libcurl.
  // Clients attached to the share must be gone by now, since libcurl refuses to free a share in
  // use.
  curl_share_cleanup(Share);
  Share = nullptr;
}

// libcurl reads each option's value by its kind: a long or a pointer, never an int.
template <typename TValue>
bool TQSYHttp::SetOption(CURLoption option, TValue value)
{
  static_assert(std::is_same_v<TValue, long> || std::is_pointer_v<TValue>);
  return Succeeded(curl_easy_setopt(FCurl, option, value), CurlOptionName(option));
}

// Without a handle the object makes its own and frees it at the end; a given handle stays the
// caller's and is not attached to the share. If libcurl cannot be loaded FCurl stays null, which
// Init and Perform report as error 500.
TQSYHttp::TQSYHttp(CURL* curl) : FCurl(curl), FCurlOwner(curl == nullptr)
{
  FReceiveStream.open(QIODevice::ReadWrite);
  if (!FCurlOwner)
    return;
  InitializeQSYHttp();
  if (LibCurlLoadState() != lsLoaded)
    return;
  FCurl = curl_easy_init();
  if (FCurl && Share)
    curl_easy_setopt(FCurl, CURLOPT_SHARE, Share);
}

TQSYHttp::~TQSYHttp()
{
  if (FCurlOwner && FCurl)
    curl_easy_cleanup(FCurl);
  // A borrowed handle outlives this object: it must not keep writing into its error buffer.
  else if (FCurl)
    curl_easy_setopt(FCurl, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
  FreeRequestParts();
}

QIODevice* TQSYHttp::GetReceiveStream() { return &FReceiveStream; }

// Call it after the request fields are set, because the header list is built from them here.
// AddFormContent belongs between Init and Perform, since Init frees earlier form parts; so do
// options set on a borrowed handle, which the reset would drop.
bool TQSYHttp::Init()
{
  ResetReceiveStream();
  FreeRequestParts();
  FErrorNo = 0;
  FErrorMsg.clear();
  if (!FCurl)
    return Fail(500, "Can not initializes curl");
  // A borrowed handle carries no option of its earlier users; an owned one keeps its share.
  if (!FCurlOwner)
    curl_easy_reset(FCurl);
  BuildHeaderList();
  return true;
}

void TQSYHttp::ResetReceiveStream()
{
  // Qt's buffer takes new data only while closed; reopening it puts the position back to 0.
  FReceiveStream.close();
  FReceiveStream.setData(QByteArray());
  FReceiveStream.open(QIODevice::ReadWrite);
}

void TQSYHttp::BuildHeaderList()
{
  // A header without a value removes libcurl's own, so a larger POST does not wait for the
  // server's "100 Continue".
  AppendHeader("Expect:");
  AppendHeader("User-Agent: " + FUserAgent);
  AppendHeader("Pragma: no-cache");
  AppendHeader("Cache-Control: no-cache, no-store, must-revalidate");
  AppendHeader("Connection: Keep-Alive");
  AppendHeader("Proxy-Connection: Keep-Alive");
  // For a POST the type is left to libcurl, which alone knows the boundary it puts between form
  // parts.
  if (FHTTPMethod != "POST" && !FContentType.isEmpty())
    AppendHeader("Content-Type: " + FContentType);
  for (const QByteArray& line : FHeaderLines)
    AppendHeader(line);
}

void TQSYHttp::AppendHeader(const QByteArray& line) { FSList = curl_slist_append(FSList, line.constData()); }

bool TQSYHttp::AddFormContent(const QByteArray& name, const QByteArray& content)
{
  // libcurl copies both strings, so the arguments may be temporaries. The content is taken up to
  // its first zero byte.
  const CURLFORMcode code = curl_formadd(&FFirstPost, &FLastPost, CURLFORM_COPYNAME, name.constData(),
                                         CURLFORM_COPYCONTENTS, content.constData(), CURLFORM_END);
  if (code != 0)
    return Fail(600 + code, "curl_formadd error");
  return true;
}

// The address, the credentials, the received bytes and the last error stay as they are.
void TQSYHttp::CleanUp()
{
  FHTTPMethod.clear();
  FContentType.clear();
  FResponseCode = 0;
  FreeRequestParts();
}

void TQSYHttp::FreeRequestParts()
{
  if (FSList)
    curl_slist_free_all(FSList);
  if (FFirstPost)
    curl_formfree(FFirstPost);
  // Cleared so that Init, CleanUp and the destructor can each free again without harm. FLastPost
  // points into the chain of FFirstPost and is not freed by itself.
  FSList = nullptr;
  FFirstPost = nullptr;
  FLastPost = nullptr;
}

void TQSYHttp::SetupCookies(const QByteArray& filePath)
{
  // The jar is where libcurl writes the cookies when the handle is cleaned up, the file where it
  // reads them from. A failure shows only in the error fields.
  if (SetOption(CURLOPT_COOKIEJAR, filePath.constData()))
    SetOption(CURLOPT_COOKIEFILE, filePath.constData());
}

bool TQSYHttp::Perform()
{
  if (!FCurl)
    return Fail(500, "Can not initializes curl");
  // A request that lacks one of its options (its proxy, its checks) is not sent at all.
  if (!SetupRequest())
    return false;
  // Emptied so that text from an earlier transfer is not reported for this one.
  FTransferError[0] = 0;
  const CURLcode code = curl_easy_perform(FCurl);
  // From here libcurl may close the socket and the system reuse its number, so a late Stop must
  // not shut it down.
  ForgetSocket();
  // The cap's own error stands for the write error that stopping the transfer gave.
  if (code != CURLE_OK && FErrorNo == 704)
    return false;
  // libcurl's detailed text is preferred to the general one for the code: a refused connection,
  // code 7, becomes error 507.
  if (code != CURLE_OK && FTransferError[0])
    return Fail(500 + static_cast<uint32_t>(code), QByteArray("curl_easy_perform: ") + FTransferError);
  return Succeeded(code, "curl_easy_perform") && CheckResponseCode() && CheckReceived();
}

bool TQSYHttp::SetupRequest()
{
  // The order matters: a body set in SetupTransfer switches the request to POST by itself, after
  // SetupMethod has chosen. The first option that fails ends the chain.
  return SetupMethod() && SetupTransfer() && SetupAuthentication() && SetupCertificateChecks() && SetupProxy();
}

bool TQSYHttp::SetupMethod()
{
  if (FHTTPMethod == "POST")
    return SetOption(CURLOPT_POST, 1L) && SetOption(CURLOPT_HTTPPOST, FFirstPost);
  return SetOption(CURLOPT_POST, 0L) && SetOption(CURLOPT_HTTPGET, 1L);
}

bool TQSYHttp::SetupTransfer()
{
  // libcurl keeps bare pointers to the body, the header list, the error buffer and this object, so
  // they must stay in place until the transfer ends. The whole transfer has no time limit, but
  // with FStallSeconds at 30, under one byte a second for 30 seconds ends it with code 28,
  // reported as 528; 0 turns that off. ProgressRoutine is called only because NOPROGRESS is 0.
  return SetOption(CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds) && SetOption(CURLOPT_URL, FURL.constData()) &&
         SetOption(CURLOPT_ERRORBUFFER, static_cast<char*>(FTransferError)) &&
         SetOption(CURLOPT_OPENSOCKETFUNCTION, &SocketRoutine) && SetOption(CURLOPT_OPENSOCKETDATA, this) &&
         SetOption(CURLOPT_WRITEFUNCTION, &WriteRoutine) && SetOption(CURLOPT_WRITEDATA, this) &&
         SetOption(CURLOPT_NOPROGRESS, 0L) && SetOption(CURLOPT_PROGRESSDATA, this) &&
         SetOption(CURLOPT_PROGRESSFUNCTION, &ProgressRoutine) &&
         (FHTTPBody.isEmpty() || (SetOption(CURLOPT_POSTFIELDSIZE, long(FHTTPBody.size())) &&
                                  SetOption(CURLOPT_POSTFIELDS, FHTTPBody.constData()))) &&
         SetOption(CURLOPT_LOW_SPEED_LIMIT, FStallSeconds > 0 ? 1L : 0L) &&
         SetOption(CURLOPT_LOW_SPEED_TIME, long{FStallSeconds}) &&
         SetOption(CURLOPT_ACCEPT_ENCODING, "gzip,deflate") && SetOption(CURLOPT_HTTPHEADER, FSList) &&
         SetOption(CURLOPT_TIMEOUT, 0L);
}

bool TQSYHttp::SetupAuthentication()
{
  if (FUse_PasswordAuth &&
      !(SetOption(CURLOPT_HTTPAUTH, CurlAuthEveryMethod) && SetOption(CURLOPT_USERNAME, FAuth_username.constData()) &&
        SetOption(CURLOPT_PASSWORD, FAuth_password.constData())))
    return false;
  // Independent of the password: a request may use both.
  return !FUse_CertAuth ||
         (SetOption(CURLOPT_SSLCERT, FClientCert.constData()) && SetOption(CURLOPT_SSLKEY, FClientKey.constData()) &&
          SetOption(CURLOPT_KEYPASSWD, FPassphrase.constData()));
}

bool TQSYHttp::SetupCertificateChecks()
{
  if (!FVerifyCACert)
    return SetOption(CURLOPT_SSL_VERIFYPEER, 0L) && SetOption(CURLOPT_SSL_VERIFYHOST, 0L);
  return SetOption(CURLOPT_SSL_VERIFYPEER, 1L) && SetOption(CURLOPT_SSL_VERIFYHOST, 2L) &&
         (FCACert.isEmpty() || SetOption(CURLOPT_CAINFO, FCACert.constData()));
}

bool TQSYHttp::SetupProxy()
{
  // Without FUse_Proxy nothing is set here, so libcurl still follows proxy environment variables
  // such as https_proxy.
  return !FUse_Proxy ||
         (SetOption(CURLOPT_PROXYTYPE, long{FProxy_type}) && SetOption(CURLOPT_PROXY, FProxy_host.constData()) &&
          SetOption(CURLOPT_PROXYPORT, long{FProxy_port}) && SetOption(CURLOPT_PROXYAUTH, CurlAuthEveryMethod) &&
          SetOption(CURLOPT_PROXYUSERNAME, FProxy_username.constData()) &&
          SetOption(CURLOPT_PROXYPASSWORD, FProxy_password.constData()));
}

bool TQSYHttp::CheckResponseCode()
{
  long status = 0;
  if (!Succeeded(curl_easy_getinfo(FCurl, CURLINFO_RESPONSE_CODE, &status), "curl_easy_getinfo"))
    return false;
  FResponseCode = static_cast<int32_t>(status);
  // The message stays empty for a status, which tells a server's 503 from curl code 3, also
  // numbered 503. The body of such an answer is still in the stream.
  if (FResponseCode >= 400)
    return Fail(static_cast<uint32_t>(FResponseCode), QByteArray());
  return true;
}

bool TQSYHttp::CheckReceived() { return true; }

void TQSYHttp::Stop()
{
  // Set first, so that ProgressRoutine ends the transfer even when no socket is open yet.
  FCancel = true;
  // Shut down, not closed: the socket stays libcurl's to close, so no other file can take its
  // number in between; the transfer blocked on it wakes at once.
  std::lock_guard lock(FSocketLock);
  if (FCurlSocket != CURL_SOCKET_BAD)
    shutdown(FCurlSocket, SHUT_RDWR);
}

void TQSYHttp::ForgetSocket()
{
  std::lock_guard lock(FSocketLock);
  FCurlSocket = CURL_SOCKET_BAD;
}

curl_socket_t TQSYHttp::SocketRoutine(void* object, int, curl_sockaddr* address)
{
  auto* http = static_cast<TQSYHttp*>(object);
  // Opens the socket in libcurl's place just to learn its number for Stop. When several addresses
  // are tried, the last one opened is remembered; a failed call gives -1, which libcurl takes as
  // CURL_SOCKET_BAD.
  const curl_socket_t result = socket(address->family, address->socktype, address->protocol);
  std::lock_guard lock(http->FSocketLock);
  http->FCurlSocket = result;
  return result;
}

size_t TQSYHttp::WriteRoutine(char* data, size_t size, size_t count, void* object)
{
  auto* http = static_cast<TQSYHttp*>(object);
  const qint64 wanted = static_cast<qint64>(size * count);
  QIODevice* stream = http->GetReceiveStream();
  // The cap counts unpacked bytes, as libcurl decodes before calling. With a cap of 1000 and 900
  // received, a piece of 200 is refused whole; returning 0 makes libcurl stop.
  if (http->FAnswerCap > 0 && stream->pos() + wanted > http->FAnswerCap) {
    http->Fail(704, "Answer larger than allowed");
    return 0;
  }
  const qint64 written = std::max<qint64>(stream->write(data, wanted), 0);
  if (written < wanted)
    http->Fail(701, "WriteCallBack error");
  return static_cast<size_t>(written);
}

int TQSYHttp::ProgressRoutine(void* object, double, double, double, double)
{
  auto* http = static_cast<TQSYHttp*>(object);
  if (http->FIsCancelled && http->FIsCancelled())
    http->FCancel = true;
  // Any value but 0 makes libcurl abort with code 42, which Perform reports as 542.
  return http->FCancel ? 1 : 0;
}

bool TQSYHttp::Read(char* buffer, int64_t count)
{
  QIODevice* stream = GetReceiveStream();
  const qint64 received = stream->read(buffer, count);
  if (received < 0)
    return Fail(702, "Read error on received stream: " + stream->errorString().toUtf8());
  // A short read counts as failure, though the bytes that did arrive are already consumed.
  if (received < count)
    return Fail(703, "Received stream is not complete");
  return true;
}

bool TQSYHttp::ReadBlockLength(uint8_t& mark, uint32_t& length)
{
  if (!Read(reinterpret_cast<char*>(&mark), 1))
    return false;
  // A byte of 5 is the length 5 itself; 254 followed by 00 00 01 00 gives 256. The mark is
  // returned as well, so that ReadBlockPChar can tell a nil block.
  length = mark;
  if (mark != LongBlockMark)
    return true;
  uchar bytes[4];
  if (!Read(reinterpret_cast<char*>(bytes), sizeof bytes))
    return false;
  length = qFromBigEndian<quint32>(bytes);
  return true;
}

bool TQSYHttp::ReadBlockStr(QByteArray& text)
{
  uint8_t mark = 0;
  uint32_t length = 0;
  if (!ReadBlockLength(mark, length))
    return false;
  // A length beyond what arrived is a cut block; nothing is allocated for it.
  if (GetReceiveStream()->bytesAvailable() < length)
    return Fail(703, "Received stream is not complete");
  text.resize(length);
  return Read(text.data(), length);
}

bool TQSYHttp::ReadBlockPChar(std::unique_ptr<char[]>& data, uint32_t& length)
{
  uint8_t mark = 0;
  if (!ReadBlockLength(mark, length))
    return false;
  if (mark == NilBlockMark) {
    data.reset();
    // ReadBlockLength left the mark's 255 here.
    length = 0;
    return true;
  }
  if (GetReceiveStream()->bytesAvailable() < length)
    return Fail(703, "Received stream is not complete");
  // The extra byte is zero, so the data also ends as a C string; length does not count it.
  data = std::make_unique<char[]>(length + 1);
  return Read(data.get(), length);
}

bool TQSYHttp::Succeeded(CURLcode code, const char* what)
{
  if (code == CURLE_OK)
    return true;
  return Fail(500 + static_cast<uint32_t>(code), QByteArray(what) + ": " + curl_easy_strerror(code));
}

// Returns false so that callers can fail and return in one statement. A later failure replaces an
// earlier one.
bool TQSYHttp::Fail(uint32_t errorNo, const QByteArray& message)
{
  FErrorNo = errorNo;
  FErrorMsg = message;
  return false;
}

// Blocks the calling thread until the transfer ends. Any failure gives nullopt and its error text
// is lost with the client; an empty answer gives an empty array.
std::optional<QByteArray> QSYHttpDownload(const QString& url)
{
  const TDeverirOptions& options = DeverirOptions;
  TQSYHttp http;
  http.FHTTPMethod = "GET";
  http.FURL = url.toUtf8();
  http.FVerifyCACert = options.DeverirVerifyCA;
  // If the file is missing the checks stay on, with libcurl's default certificates.
  if (options.DeverirVerifyCA && QFileInfo::exists(CACertFile()))
    http.FCACert = QFile::encodeName(CACertFile());
  http.FUse_Proxy = options.DeverirUseProxy;
  if (http.FUse_Proxy) {
    http.FProxy_type = options.DeverirProxyType;
    http.FProxy_host = options.DeverirProxyHost.toUtf8();
    http.FProxy_port = options.DeverirProxyPort;
    http.FProxy_username = options.DeverirProxyUsername.toUtf8();
    http.FProxy_password = DecryptUserSecret(options.DeverirProxyPassword).toUtf8();
  }
  if (!http.Init() || !http.Perform())
    return std::nullopt;
  QIODevice* body = http.GetReceiveStream();
  // Writing left the position at the end, where readAll would return nothing.
  body->seek(0);
  return body->readAll();
}
