#pragma once

#include <QString>

// A symbol of a module the program loads when first needed (see MapBackend.h, HelpPageModule.h): the module is
// looked for next to the program first (a copied build), then where the build put it (`builtPath`), and stays
// loaded. Null with the reason in `error` when it is missing or lacks the symbol.
using ModuleFunction = void (*)();
ModuleFunction resolveModuleFunction(const QString& builtPath, const char* symbol, QString* error);
