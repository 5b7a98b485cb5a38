/*
 * Passes the command line unchanged to vtInstallerMain, whose return value becomes the exit
 * status.
 */
#include "updatehelpers/installer/VTInstallerMain.h"

int main(int argc, char** argv) { return vtInstallerMain(argc, argv); }
