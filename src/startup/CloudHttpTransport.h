// The HTTP client that carries the engine's cloud requests: TQSYHttp with the proxy of the
// options, the program's CA bundle (or the one a cloud names) while the certificate is checked, a
// 20 s connect time-out, the request's stall time and answer cap, and its cancel question.
#pragma once

#include "cc.h"

#include <QString>

// Carries one request (TCCCloudHttpTransport); the engine calls it on the request's thread.
void PerformCloudHttpRequest(const STCloudHttpRequest* request, STCloudHttpResult* result);
// Hands it to the engine; start-up calls it once the core library is loaded.
void RegisterCloudHttpTransport();
// Cancels the requests now running and fails every later one as cancelled, for the program's end:
// no worker then waits for a slow service.
void StopCloudHttpRequests();

// The public cloud's address: the value PublicCloudAddress of the settings key Cloud, empty by
// default (no public cloud service).
inline constexpr char PublicCloudAddressValue[] = "PublicCloudAddress";
QString PublicCloudAddressSetting();
// Hands the setting to the engine through the facade.
void ApplyPublicCloudAddressSetting();
