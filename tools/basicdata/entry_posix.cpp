// The basicdata program on POSIX systems: the command line is passed on as
// it is.
#include "tools/basicdata/tool_main.h"

int main(int argc, char** argv) { return CorvantSpace::tool::toolMain(argc, argv); }
