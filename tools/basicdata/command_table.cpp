#include "tools/basicdata/Command.h"

#include <cstring>

#include "tools/basicdata/commands.h"

namespace CorvantSpace {
namespace tool {

namespace {

constexpr unsigned kReads = kNeedsDatabase;
constexpr unsigned kSaves = kNeedsDatabase | kWrites | kCreatesDatabase;

const Command kCommands[] = {
    {"show", "Print the stored record", declareShow, nullptr, runShow, kReads},
    {"set", "Set members of the stored record (or of a new one) and save it; all or nothing", declareSet,
     checkSet, runSet, kSaves},
    {"get", "Print one stored value", declareGet, checkGet, runGet, kReads},
    {"export", "Write the stored record as JSON or CSV", declareExport, checkExport, runExport, kReads},
    {"import", "Replace the stored record by one read from a JSON or CSV file with all 44 members",
     declareImport, checkImport, runImport, kSaves},
    {"fields", "List the 44 members and their types, in order", declareFields, nullptr, runFields,
     kNoDatabase},
    // Deletes, but never creates a file to delete from.
    {"delete", "Remove the stored record", declareDelete, nullptr, runDelete, kNeedsDatabase | kWrites},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

}  // namespace

const Command* commandTable() { return kCommands; }

const Command* findCommand(const std::string& name) {
  for (const Command* command = kCommands; command->name != nullptr; ++command) {
    if (name == command->name) return command;
  }
  return nullptr;
}

}  // namespace tool
}  // namespace CorvantSpace
