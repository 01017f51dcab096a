// One call of the cloud protocol (docs/cloud-protocol.md) to a cloud instance, on the calling
// thread: the address checked, the bearer token sent, the answer capped and read as JSON, and
// every failure put in words for the user.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <cstdint>

namespace Engine {

// A cloud instance: its UUID and where its service answers.
// The public cloud's instance UUID; its address is the program's setting (SetPublicCloudAddress).
inline constexpr char PublicCloudInstanceUuid[] = "public";

struct TCloudInstance {
  QString Uuid;
  // "https://host:port"; plain http only on a loopback host.
  QString Address;
  bool VerifyCertificate = true;
  // A CA bundle that the service's certificate is checked against; empty for the program's.
  QString CaBundleFile;
};

inline constexpr int64_t CloudJsonAnswerCap = 4 * 1024 * 1024;
inline constexpr int64_t CloudImageAnswerCap = 16 * 1024 * 1024;

struct TCloudCall {
  QByteArray Method = "GET";
  // Under /api/v1: "/projects".
  QString Path;
  QList<QPair<QString, QString>> Query;
  QJsonObject Body;
  // The answer is an image, kept as bytes, instead of a JSON object.
  bool Download = false;
};

struct TCloudAnswer {
  bool Ok = false;
  QJsonObject Json;
  QByteArray Bytes;
  int32_t Status = 0;
  // The protocol's error code, or the client's own for a failure without an answer:
  // "address", "unreachable", "stalled", "certificate", "cut", "too_large", "malformed",
  // "cancelled", "client".
  QString ErrorCode;
  // What the user reads.
  QString Message;
};

TCloudAnswer CallCloud(const TCloudInstance& instance, const QByteArray& token, const TCloudCall& call,
                       const std::atomic<bool>* cancel = nullptr);

// How long a transfer may go without receiving a byte; 60 s until set.
void SetCloudStallSeconds(int32_t seconds);
int32_t CloudStallSeconds();

} // namespace Engine
