// The program's entry on POSIX: the arguments are the bytes the shell gave.
#include "cli/commands.h"

int main(int argc, char** argv) { return tool::commandLineMain(argc, argv); }
