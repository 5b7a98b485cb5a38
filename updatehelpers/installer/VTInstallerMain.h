#pragma once

// VTInstaller's command line: "install" prepares an update and exits; "xpc" runs the installer service.
int vtInstallerMain(int argc, const char* const* argv);
