// Types that cross the boundary of the core library (libcc.so).
#pragma once

#include "DeverirAbi.h"
#include <stddef.h>

// Delivers one notification to a registration: both names are UTF-8. The observer, the target
// and the user information are the program's own pointers, handed back as they were registered.
typedef void (*TCCNotificationCallback)(void* observer, void* methodObject, const char* methodName,
                                        const char* notificationName, TDeverirHandle subject, void* ccUserInfo,
                                        void* uiUserInfo);

// Every text buffer the program fills for the engine (callbacks 12, 18 and 21) holds this many
// bytes; the program writes at most one less, cut on a UTF-8 boundary, then a NUL.
#define CC_CALLBACK_TEXT_CAPACITY 4096

// The buffers of the encrypt and decrypt callbacks (9 and 10) are sized from the text handed in,
// of that many bytes before its NUL, so that no secret is cut: the enciphered text of a secret
// (hexadecimal, two digits a byte) and the secret of an enciphered text fit whole. The program
// writes at most one byte less than the capacity, then a NUL.
#define CC_ENCRYPT_TEXT_CAPACITY(plainBytes) (2 * (plainBytes) + CC_CALLBACK_TEXT_CAPACITY)
#define CC_DECRYPT_TEXT_CAPACITY(hexBytes) ((hexBytes) / 2 + CC_CALLBACK_TEXT_CAPACITY)

// The callback set the program hands the engine once at start-up, in this order. Texts are
// UTF-8. Dialog callbacks (1-6) and callback 8 block the calling thread until the main thread
// has answered; callback 7 returns at once. Blocks are handles the program hands back to the
// engine's run-block entry on the main thread.
typedef struct TCCCallbackSet {
  void (*PopMessage)(void* reserved, const char* message);
  void (*PopError)(void* reserved, int32_t reservedValue, const char* message);
  void (*PopCrashError)(void* reserved, int32_t reservedValue, const char* message);
  uint8_t (*PopWarningDialog)(void* reserved, const char* title, const char* message, const char* okCaption,
                              const char* cancelCaption, uint8_t isDefaultCancel);
  uint8_t (*PopAskConnPasswordDialog)(TDeverirHandle generalInfo, TDeverirHandle passwordInfos);
  void (*PopURLDialog)(void* reserved, const char* title, const char* message, const char* urlCaption, const char* url);
  void (*QueueInMainThread)(TDeverirHandle block);
  void (*RunInMainThreadBlocking)(TDeverirHandle block);
  void (*EncryptString)(const char* plain, char* buffer);
  void (*DecryptString)(const char* hexText, char* buffer);
  void* Reserved11;
  void (*LocaliseText)(const char* text, char* buffer);
  int32_t (*ReturnZero13)(void);
  void* Reserved14;
  void* Reserved15;
  void* Reserved16;
  void* Reserved17;
  void (*ProductVersion)(char* buffer);
  int32_t (*ReturnZero19)(void);
  void* Reserved20;
  void (*DateTimeFormats)(char* shortDateBuffer, char* longTimeBuffer);
} TCCCallbackSet;

// Adds one item to the program's string list while a list-filling entry runs: context is the
// list the program passed, text a UTF-8 text read only during the call, data the item's value.
typedef void (*TCCAddItemCallback)(void* context, const char* text, int64_t data);

// Called by a form service when its dirty object is replaced (prepared, fetched or saved), on
// the thread of the entry that replaced it, with no engine lock held.
typedef void (*TCCDirtyObjectUpdatedCallback)(TDeverirHandle formService, TDeverirHandle dirtyObject);

// Asked by aggregationPipelineFormImportScript with the number of stages a script holds, on the
// entry's thread: 1 inserts them after the pipeline's stages, 0 replaces the stages, -1 cancels.
typedef int32_t (*TCCPipelineImportCallback)(void* context, int32_t stageCount);

// Asked by a pipeline designer's form service to lay out the script it hands out
// (aggregationPipelineFormSetFormatScriptCallback), on the thread that asks for the script, with
// the window object and form identity given at registration. script is UTF-8 and never empty; the
// callback writes the laid-out script into formattedScript, UTF-8 ending in a NUL, within
// CC_FORMATTED_SCRIPT_CAPACITY(strlen(script)) bytes. A buffer left empty keeps the script as it is.
typedef void (*TCCFormatScriptCallback)(void* uiForm, int64_t formID, const char* script, char* formattedScript);
#define CC_FORMATTED_SCRIPT_CAPACITY(scriptBytes) (4 * (scriptBytes) + 4096)

// What designFormSave answers: 0 when the object was saved, otherwise why it was not.
enum {
  CC_DESIGN_FORM_SAVE_OK = 0,
  CC_DESIGN_FORM_SAVE_UNKNOWN_SERVICE = 1, // the handle is no live form service
  CC_DESIGN_FORM_SAVE_NOT_OPEN = 2,        // the form service is not open
  CC_DESIGN_FORM_SAVE_NOT_PREPARED = 3,    // no object was prepared or fetched
  CC_DESIGN_FORM_SAVE_OBJECT_GONE = 4,     // the designed object or its parent was removed
  CC_DESIGN_FORM_SAVE_NOT_AVAILABLE = 5,   // the kind cannot store an object of this type there
  CC_DESIGN_FORM_SAVE_FAILED = 6           // refused or not written; the error callback said why
};

// Charts workspace callbacks. The core library keeps them per form service and calls them from
// any of its threads, handing back the window object and form identity given at registration.
// Asks for the passwords of connections; nonzero when the user entered them.
typedef uint8_t (*TCCChartsAskPasswordCallback)(TDeverirHandle generalInfo, TDeverirHandle passwordInfos);
// Asks whether an SSH server's host key that is not known yet is to be trusted (and remembered);
// nonzero when the user trusts it. Called on the thread that opens the tunnel.
typedef uint8_t (*TCCSshHostKeyQuestionCallback)(const char* host, int32_t port, const char* fingerprint);
// A data source's server starts connecting, or has become closed.
typedef void (*TCCChartsServerStatusCallback)(void* uiForm, int64_t formID, TDeverirHandle hDataSource,
                                              TDeverirHandle hServer);
// A data source's server has ended connecting; connected is nonzero when it succeeded.
typedef void (*TCCChartsServerEndConnectingCallback)(void* uiForm, int64_t formID, TDeverirHandle hDataSource,
                                                     TDeverirHandle hServer, uint8_t connected);
// The file behind a file data source needs a new path; nonzero when the user chose one.
typedef uint8_t (*TCCChartsChangeFilePathCallback)(void* uiForm, int64_t formID, TDeverirHandle hDataSource,
                                                   TDeverirHandle hFileServer);

// Which charts a dashboard's chart list shows; the program fills it, the core library only reads
// it during the call. dataSourceName is nil when isAllDataSource is nonzero.
typedef struct STChartsDashboardChartListFilterInfo {
  int32_t chartKind;       // TCMChartsDashboardChartKind
  uint8_t isAllDataSource; // nonzero: the charts of every data source
  uint8_t padding[3];
  const char* dataSourceName; // UTF-8
  int32_t chartType;          // TCMChartsChartType
  int32_t sortType;           // TCMChartsDashboardSortType
} STChartsDashboardChartListFilterInfo;
static_assert(sizeof(STChartsDashboardChartListFilterInfo) == 24, "the chart-list filter is 24 bytes");
static_assert(offsetof(STChartsDashboardChartListFilterInfo, dataSourceName) == 8, "name at 8");
static_assert(offsetof(STChartsDashboardChartListFilterInfo, chartType) == 16, "chart type at 16");
static_assert(offsetof(STChartsDashboardChartListFilterInfo, sortType) == 20, "sort type at 20");

// A date-time bound of a chart field's range, split into parts. The core library allocates and
// releases it; the program reads and writes only the month, year and quarter.
typedef struct STChartsTimeStructure {
  int32_t reserved[8];
  int32_t month;
  int32_t year;
  int32_t reserved40;
  int32_t quarter;
} STChartsTimeStructure;
static_assert(offsetof(STChartsTimeStructure, month) == 32, "month at 32");
static_assert(offsetof(STChartsTimeStructure, year) == 36, "year at 36");
static_assert(offsetof(STChartsTimeStructure, quarter) == 44, "quarter at 44");

// One request of the engine's cloud client, carried out by the HTTP client the program registers
// (registerCloudHttpTransport), on the calling thread. Every text is UTF-8 and read only during
// the call; authorization and headerLines are secrets that go into the request alone, never into
// a log or a message.
typedef struct STCloudHttpRequest {
  const char* method;        // "GET" or "POST"
  const char* url;
  const char* authorization; // the Authorization header's value; nil for none
  const char* caBundleFile;  // nil: the program's own bundle, else the system's
  const char* body;          // sent with a POST as application/json; nil for none
  int64_t bodyLength;
  int64_t answerCap;    // the most bytes of body the answer may bring
  int32_t stallSeconds; // the transfer fails after this many seconds without a byte
  uint8_t verifyPeer;   // nonzero: the server's certificate and name are checked
  uint8_t streamed;     // nonzero: receive gets the body piece by piece as it arrives, whatever the status
  uint8_t padding[2];
  uint8_t (*isCancelled)(void* cancelToken); // asked while the transfer runs; nonzero stops it
  void* cancelToken;
  void (*receive)(void* sink, const char* data, int64_t length); // the answer's body
  void* sink;
  const char* headerLines; // further header lines, each "Name: value" ended by a line feed; nil for none
} STCloudHttpRequest;
static_assert(offsetof(STCloudHttpRequest, answerCap) == 48, "cap at 48");
static_assert(offsetof(STCloudHttpRequest, isCancelled) == 64, "cancel question at 64");
static_assert(sizeof(STCloudHttpRequest) == 104, "the cloud request is 104 bytes");

// Why a cloud request got no answer (STCloudHttpResult.failure).
enum {
  CC_CLOUD_HTTP_ANSWERED = 0,     // an answer came, whatever its status
  CC_CLOUD_HTTP_NOT_FOUND = 1,    // the host name was not found
  CC_CLOUD_HTTP_REFUSED = 2,      // the connection was refused or could not be made
  CC_CLOUD_HTTP_STALLED = 3,      // nothing arrived for stallSeconds (or no connection in time)
  CC_CLOUD_HTTP_CERTIFICATE = 4,  // the TLS handshake or the certificate check failed
  CC_CLOUD_HTTP_CUT = 5,          // the connection ended before the whole answer arrived
  CC_CLOUD_HTTP_TOO_LARGE = 6,    // the answer passed answerCap
  CC_CLOUD_HTTP_CANCELLED = 7,    // isCancelled stopped it
  CC_CLOUD_HTTP_OTHER = 8         // anything else; message says what
};

typedef struct STCloudHttpResult {
  int32_t status;  // the HTTP status; 0 without an answer
  int32_t failure; // CC_CLOUD_HTTP_*
  char message[512]; // the client's own words for a failure, cut on a character boundary
} STCloudHttpResult;
static_assert(sizeof(STCloudHttpResult) == 520, "the cloud result is 520 bytes");

typedef void (*TCCCloudHttpTransport)(const STCloudHttpRequest* request, STCloudHttpResult* result);

#ifdef __cplusplus
#include "ccrecords.h"
#include "CompletionRecords.h"
#endif
