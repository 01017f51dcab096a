// The proxy kinds of the program's network options. They are libcurl's own numbers, so that the
// options hand them to libcurl unchanged.
#pragma once

#include <cstdint>

// libcurl's proxy kinds, as the options keep them by member name. 2 and 3 hold libcurl's places
// and are no kinds of the program's.
enum CURLPROXYTYPE : int32_t {
  CURLPROXY_HTTP = 0,
  CURLPROXY_HTTP_1_0 = 1,
  CURLPROXY_DUMMY2 = 2,
  CURLPROXY_DUMMY3 = 3,
  CURLPROXY_SOCKS4 = 4,
  CURLPROXY_SOCKS5 = 5,
  CURLPROXY_SOCKS4A = 6,
  CURLPROXY_SOCKS5_HOSTNAME = 7,
};
