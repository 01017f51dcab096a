// The application features a cloud instance may offer, generated from the one table
// CloudFeatures.tbl: the constants both sides name them by and the name the service gives each.
#pragma once

#include <cstdint>
#include <string_view>

struct TCloudFeatureRow {
  int32_t Number;
  std::string_view ServiceName;
};

inline constexpr TCloudFeatureRow CloudFeatures[] = {
#define DEVERIR_CLOUD_FEATURE(number, name, serviceName) {number, serviceName},
#include "CloudFeatures.tbl"
#undef DEVERIR_CLOUD_FEATURE
};
