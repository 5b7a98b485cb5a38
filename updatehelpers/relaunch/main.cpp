/*
 * Passes the arguments to vtRelaunchToolMain and exits with its code.
 */
#include "updatehelpers/relaunch/VTRelaunchTool.h"

int main(int argc, char** argv) { return vtRelaunchToolMain(argc, argv); }
