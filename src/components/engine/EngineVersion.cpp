/*
 * Returns the engine's version words as the platform's build version.
 */
#include "components/engine/EngineVersion.h"

platform::VersionWords EngineVersion() {
    return platform::BuildVersion();
}
