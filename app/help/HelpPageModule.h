#pragma once

#include "app/help/HelpPage.h"

#include <memory>

// The help page in a web engine view, from a module loaded the first time help is shown. Linked into the program,
// the web engine's libraries were loaded and relocated at every start, before anything else could run; most starts
// never show help. When the module cannot be loaded, the page is one that only says so.
std::unique_ptr<HelpPage> makeWebEngineHelpPage();
