/*
 * Makes runProgram's result the exit status: 0, or 217 after a reported failure.
 */
#include "driver/program.h"

int main(int argc, char** argv) { return diffscrub::runProgram(argc, argv); }
