#include "store/EngineFeatures.h"

#include "store/EngineConnKinds.h"

namespace Engine {

namespace {

// TCMAppFeature numbers.
constexpr int32_t AppFeatureMySQL = 1;

// TCMAppFeatureConnUseCase numbers.
enum TConnUseCase : int32_t {
  NewDeverirConnection = 0,
  NewDeverirConnectionInCloud = 1,
  UseDeverirConnection = 2,
  NewBIConnection = 3,
  UseBIConnection = 4
};

} // namespace

bool FeatureIsSupported(int32_t appFeature)
{
  // The only feature number known to the engine so far; the others come with their families.
  return appFeature == AppFeatureMySQL && ConnKindDriverAvailable(TConnKind::MySql);
}

bool FeatureIsVisible(int32_t appFeature) { return FeatureIsSupported(appFeature); }

bool ConnectionIsSupported(int32_t connType, int32_t /*serviceProvider*/, int32_t connUseCase)
{
  const std::optional<TConnKind> kind = ServedConnKind(connType);
  switch (TConnUseCase(connUseCase)) {
  case NewDeverirConnection:
  case UseDeverirConnection:
  case NewBIConnection:
  case UseBIConnection:
    return kind && ConnKindDriverAvailable(*kind);
  case NewDeverirConnectionInCloud:
    return false;
  }
  return false;
}

} // namespace Engine
