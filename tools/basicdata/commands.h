// The basicdata tool's command handlers, the rows of the command table
// (Command.h): for each command its options (declare...), its input check
// (check...) and its work (run...).
#ifndef CORVANT_TOOLS_BASICDATA_COMMANDS_H
#define CORVANT_TOOLS_BASICDATA_COMMANDS_H

#include <initializer_list>
#include <string>

#include "tools/basicdata/Command.h"

namespace CorvantSpace {
namespace tool {

// Reading (commands_read.cpp).
void declareShow(CLI::App& command, Invocation& invocation);
int checkShow(Invocation& invocation, const Project& project);
int runShow(Invocation& invocation, Project& project);
void declareGet(CLI::App& command, Invocation& invocation);
int checkGet(Invocation& invocation, const Project& project);
int runGet(Invocation& invocation, Project& project);
void declareExport(CLI::App& command, Invocation& invocation);
int checkExport(Invocation& invocation, const Project& project);
int runExport(Invocation& invocation, Project& project);
void declareFields(CLI::App& command, Invocation& invocation);
int runFields(Invocation& invocation, Project& project);
void declareHelp(CLI::App& command, Invocation& invocation);
int runHelp(Invocation& invocation, Project& project);

// What the values mean (commands_sheet.cpp): check, rules, sketch, report.
void declareCheck(CLI::App& command, Invocation& invocation);
int runCheck(Invocation& invocation, Project& project);
void declareRules(CLI::App& command, Invocation& invocation);
int runRules(Invocation& invocation, Project& project);
void declareSketch(CLI::App& command, Invocation& invocation);
int checkOutput(Invocation& invocation, const Project& project);
int runSketch(Invocation& invocation, Project& project);
void declareReport(CLI::App& command, Invocation& invocation);
int runReport(Invocation& invocation, Project& project);

// Writing (commands_write.cpp).
void declareSet(CLI::App& command, Invocation& invocation);
int checkSet(Invocation& invocation, const Project& project);
int runSet(Invocation& invocation, Project& project);
void declareImport(CLI::App& command, Invocation& invocation);
int checkImport(Invocation& invocation, const Project& project);
int runImport(Invocation& invocation, Project& project);
void declareDelete(CLI::App& command, Invocation& invocation);
int runDelete(Invocation& invocation, Project& project);

// Options that several commands share: --format (one of `formats`, into
// invocation.format) and --layout (into invocation.layout).
void addFormatOption(CLI::App& command, Invocation& invocation, std::initializer_list<RecordFormat> formats,
                     const std::string& description);
void addLayoutOption(CLI::App& command, Invocation& invocation);

// Whether the paths name one file: the same file when both exist (links
// included), otherwise the same path once made absolute and normal.
bool sameFile(const std::string& a, const std::string& b);

// "no basic data stored in PATH".
std::string noDataMessage(const std::string& path);

// The member named `name`, or null with a message in `error` that says why
// and suggests the nearest name.
const BasicDataColumn* memberNamed(const std::string& name, std::string& error);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_COMMANDS_H
