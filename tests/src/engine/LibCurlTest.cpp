/*
 * Checks two ways of loading libcurl: InitializeLibCurl and FinalizeLibCurl take effect once when
 * called twice, while a second LoadLibCurl replaces the module loaded before. The load and unload
 * lines collected in LogLines tell the two apart, and an empty Boxes shows that no failure was
 * reported. The bindings are global to the process, so each test ends by unloading.
 */
#include "support/LibraryFolderFixture.h"

#include "engine/LibCurl.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace {

using LibCurlTest = TLibraryFolderFixture;

// Copies the pointers as they stand at the moment of the call, so it has to run after the load
// whose result is checked.
std::vector<void*> BoundFunctions()
{
  using namespace LibCurl;
  return {reinterpret_cast<void*>(curl_easy_init),    reinterpret_cast<void*>(curl_easy_setopt),
          reinterpret_cast<void*>(curl_easy_perform), reinterpret_cast<void*>(curl_easy_cleanup),
          reinterpret_cast<void*>(curl_easy_reset),   reinterpret_cast<void*>(curl_easy_strerror),
          reinterpret_cast<void*>(curl_easy_getinfo), reinterpret_cast<void*>(curl_formadd),
          reinterpret_cast<void*>(curl_formget),      reinterpret_cast<void*>(curl_formfree),
          reinterpret_cast<void*>(curl_slist_append), reinterpret_cast<void*>(curl_slist_free_all),
          reinterpret_cast<void*>(curl_global_init),  reinterpret_cast<void*>(curl_global_cleanup),
          reinterpret_cast<void*>(curl_share_init),   reinterpret_cast<void*>(curl_share_setopt),
          reinterpret_cast<void*>(curl_share_cleanup)};
}

TEST_F(LibCurlTest, StartUpLoadsTheSystemsLibcurlOnceAndShutDownFreesIt)
{
  InitializeLibCurl();
  InitializeLibCurl();

  EXPECT_EQ(LibCurlLoadState(), lsLoaded);
  for (void* function : BoundFunctions())
    EXPECT_NE(function, nullptr);
  EXPECT_EQ(LogLines, QStringList{u"loaded libcurl.so.4"_s});
  EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'\n').toStdString();

  FinalizeLibCurl();
  FinalizeLibCurl();

  EXPECT_EQ(LibCurlLoadState(), lsNotLoaded);
  EXPECT_EQ(LogLines, QStringList({u"loaded libcurl.so.4"_s, u"unloaded libcurl.so.4"_s}));
}

TEST_F(LibCurlTest, LoadingTwiceFreesTheFirstModuleAndStartsLibcurlAgain)
{
  LoadLibCurl();
  LoadLibCurl();

  // An assertion, because the lines below call through the bound pointers and cannot run without
  // them.
  ASSERT_EQ(LibCurlLoadState(), lsLoaded);
  EXPECT_EQ(LogLines, QStringList({u"loaded libcurl.so.4"_s, u"unloaded libcurl.so.4"_s, u"loaded libcurl.so.4"_s}));
  EXPECT_STREQ(LibCurl::curl_easy_strerror(LibCurl::CURLE_OK), "No error");
  LibCurl::CURL* curl = LibCurl::curl_easy_init();
  EXPECT_NE(curl, nullptr);
  LibCurl::curl_easy_cleanup(curl);

  // The second unload finds nothing loaded and must leave the state unchanged.
  UnloadLibCurl();
  EXPECT_EQ(LibCurlLoadState(), lsNotLoaded);
  UnloadLibCurl();
  EXPECT_EQ(LibCurlLoadState(), lsNotLoaded);
  EXPECT_TRUE(Boxes.isEmpty());
}

} // namespace
