/*
 * Defines the process-wide fetch facade pointer, nil until start-up sets it.
 */
#include "engine/CCDeverirFetchObjects.h"

TCCDeverirFetchObjects* CCDeverirFetchObjects = nullptr;
