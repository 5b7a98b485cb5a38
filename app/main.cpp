/*
 * Hands the arguments to runMorvane, whose result becomes the exit code.
 */
#include "app/MorvaneMain.h"

int main(int argc, char** argv)
{
    return runMorvane(argc, argv);
}
