#pragma once
// The engine's own version. The engine is linked into the client rather than installed as a
// file of its own, so the version window asks it for its version instead of reading a file.
#include "platform/VersionInfo.h"

// The engine's version words (it is built with the client, from the same project version).
platform::VersionWords EngineVersion();
