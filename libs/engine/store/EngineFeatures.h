// Which of the core library's application features (TCMAppFeature) and connection kinds this
// engine offers. A feature is offered only when the engine really does it; every number the table
// does not list answers false, and a family that builds a feature adds its number here.
#pragma once

#include <cstdint>

namespace Engine {

bool FeatureIsSupported(int32_t appFeature);
// The engine shows what it supports and nothing else.
bool FeatureIsVisible(int32_t appFeature);

// Whether a connection of the kind may be made for the use case (TCMAppFeatureConnUseCase):
// the kind's Qt driver must be there, and the cloud's use case is not served. Every service
// provider connects the same way.
bool ConnectionIsSupported(int32_t connType, int32_t serviceProvider, int32_t connUseCase);

} // namespace Engine
