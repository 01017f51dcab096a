// The HTTP client that carries the engine's cloud requests: TQSYHttp with the proxy of the
// options, the program's CA bundle (or the one a cloud names) while the certificate is checked, a
// 20 s connect time-out, the request's stall time and answer cap, and its cancel question.
#pragma once

#include "cc.h"

// Carries one request (TCCCloudHttpTransport); the engine calls it on the request's thread.
void PerformCloudHttpRequest(const STCloudHttpRequest* request, STCloudHttpResult* result);
// Hands it to the engine; start-up calls it once the core library is loaded.
void RegisterCloudHttpTransport();
