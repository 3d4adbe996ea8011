// The fixtures are header-only; this file gives the library something to build.
#include "FakeConnection.h"
#include "FakeListener.h"
#include "FakePrompter.h"
#include "ScriptedRandom.h"
#include "TestSettings.h"
