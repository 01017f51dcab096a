/*
 * Binds the system's libcurl and keeps up to two global set-ups, one for the load and one for
 * start-up. Finalizing gives back the start-up one first, then unloading gives back the other and
 * closes the handle.
 */
#include "engine/LibCurl.h"

#include "core/MessageBoxes.h"

using namespace Qt::StringLiterals;

#define DEVERIR_BINDING_NAMESPACE LibCurl
#define DEVERIR_BINDING_TABLE "engine/curl.tbl"
#include "engine/LibraryBinding.inc"

namespace LibCurl {

const char* CurlOptionName(CURLoption option)
{
  switch (option) {
#define DEVERIR_CURL_OPTION_NAME(name, value)                                                                          \
  case name:                                                                                                           \
    return #name;
    // Each listed option becomes one case, so 10002 gives "CURLOPT_URL"; a number outside the list
    // reaches the plain "CURLOPT" below.
    DEVERIR_CURL_OPTIONS(DEVERIR_CURL_OPTION_NAME)
#undef DEVERIR_CURL_OPTION_NAME
  }
  return "CURLOPT";
}

namespace {

TLibraryBinding Binding("libcurl.so.4", "curl", Entries, "CURL function %1 cannot linked", TLibrarySearch::System);

// libcurl counts its global set-ups and releases its global state only when every one has been
// given back; each one that succeeded here is given back before the library is freed.
bool LoadSetUp = false;
bool ModuleSetUp = false;
bool ModuleInitialized = false;

bool Ready() { return Binding.State() == lsLoaded; }

} // namespace
} // namespace LibCurl

void LoadLibCurl()
{
  using namespace LibCurl;
  UnloadLibCurl();
  Binding.Load();
  if (Ready())
    LoadSetUp = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
}

void UnloadLibCurl()
{
  using namespace LibCurl;
  // The clean-up is itself a bound function, so it must be called before the library is unloaded.
  if (LoadSetUp)
    curl_global_cleanup();
  LoadSetUp = false;
  Binding.Unload();
}

TLibraryLoadState LibCurlLoadState() { return LibCurl::Binding.State(); }

void InitializeLibCurl()
{
  using namespace LibCurl;
  if (ModuleInitialized)
    return;
  // Set before the load, so a failed start-up is not tried again until FinalizeLibCurl clears it.
  ModuleInitialized = true;
  LoadLibCurl();
  if (!Ready())
    return;
  ModuleSetUp = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
  if (!ModuleSetUp)
    ShowErrorBox(u"Curl Global Init Failed"_s);
}

void FinalizeLibCurl()
{
  using namespace LibCurl;
  if (!ModuleInitialized)
    return;
  ModuleInitialized = false;
  // Gives back only the start-up set-up; UnloadLibCurl below gives back the load's.
  if (ModuleSetUp)
    curl_global_cleanup();
  ModuleSetUp = false;
  UnloadLibCurl();
}
