/*
 * Holds the view library's request callback in an atomic, so threads may set and read it.
 */
#include "EngineViews.h"

#include <atomic>

namespace Engine {

namespace {

std::atomic<TVFRequestCallback> RequestCallback{nullptr};

} // namespace

void RegisterViewRequestCallback(TVFRequestCallback callback) { RequestCallback = callback; }

TVFRequestCallback ViewRequestCallback() { return RequestCallback; }

} // namespace Engine
