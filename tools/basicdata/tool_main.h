// The basicdata program's entry point behind the platform's own: every
// platform hands it the command line as UTF-8 text.
//
// entry_posix.cpp's main() passes argv as it is (bytes, UTF-8 in a UTF-8
// locale); entry_windows.cpp's wmain() converts the UTF-16 command line to
// UTF-8 first, so that file names in any script reach the tool intact.
#ifndef CORVANT_TOOLS_BASICDATA_TOOL_MAIN_H
#define CORVANT_TOOLS_BASICDATA_TOOL_MAIN_H

namespace CorvantSpace {
namespace tool {

// Runs the tool on argv[0..argc) (argv[argc] is null) and answers its exit
// status.
[[nodiscard]] int toolMain(int argc, char** argv);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_TOOL_MAIN_H
