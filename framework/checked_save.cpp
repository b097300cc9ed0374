#include "framework/checked_save.h"

#include <charconv>
#include <system_error>

#include "framework/failure.h"
#include "framework/real_text.h"

namespace CorvantSpace {
namespace internal {

namespace {

// A number's value, when `text` is wholly one.
bool numberOf(const std::string& text, double& value) {
  return !text.empty() && readRealText(text.data(), text.data() + text.size(), value);
}

bool wholeNumberOf(const std::string& text, long long& value) {
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(text.data(), last, value);
  return !text.empty() && ec == std::errc() && end == last;
}

// Whether the value read back (`readType`, `read`) is the value written
// (`writtenType`, `written`). A number may come back in another form of
// the same value ("1.0" written into an INTEGER column reads "1"); an
// empty number is a NULL; text and blobs come back byte for byte.
bool sameValue(int writtenType, const std::string& written, int readType, const std::string& read) {
  const bool writtenNumber = writtenType == kColumnInteger || writtenType == kColumnReal;
  if (writtenNumber && written.empty()) return readType == kColumnNull;
  if (readType == kColumnNull) return false;
  if (!writtenNumber) return written == read && (readType == kColumnBlob) == (writtenType == kColumnBlob);
  if (written == read) return true;
  long long x = 0;
  long long y = 0;
  double b = 0;
  if (wholeNumberOf(written, x)) {
    if (wholeNumberOf(read, y)) return x == y;
    // A whole number that came back as a REAL must be that number exactly
    // (beyond 2^53 a REAL column rounds it).
    constexpr double kTwoTo63 = 9223372036854775808.0;
    return numberOf(read, b) && b >= -kTwoTo63 && b < kTwoTo63 && static_cast<long long>(b) == x &&
           static_cast<double>(x) == b;
  }
  double a = 0;
  if (!numberOf(written, a) || !numberOf(read, b)) return false;
  return a == b || (a != a && b != b);
}

std::string shown(int type, const std::string& text) {
  if (type == kColumnNull) return "NULL";
  if (type == kColumnBlob) return "a blob of " + std::to_string(text.size()) + " bytes";
  constexpr std::size_t kShownBytes = 40;
  if (text.size() <= kShownBytes) return "'" + text + "'";
  return "'" + text.substr(0, kShownBytes) + "...'";
}

// " (trigger "a" on TABLE)", " (triggers "a", "b" on TABLE)", or "".
std::string triggerNote(Store& store, const std::string& table) {
  const std::vector<std::string> names = store.triggersOn(table);
  if (names.empty()) return std::string();
  std::string note = names.size() == 1 ? " (trigger " : " (triggers ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) note += ", ";
    note += '"' + names[i] + '"';
  }
  return note + " on " + table + ")";
}

// What the row read back from `store` differs in from `row`, "" when
// nothing. The stored row is looked at in the written row's column order,
// in the same places first (a table the store made itself).
std::string difference(const Store& store, const TableRecord& row, const TableRecord& stored) {
  for (int i = 0; i < row.columnCount; ++i) {
    const std::string& name = row.columnNames[i];
    int found = i + 1 < stored.columnCount && stored.columnNames[i + 1] == name ? i + 1 : -1;
    for (int j = 0; j < stored.columnCount && found < 0; ++j) {
      // Names match as the database matches them.
      if (store.namesOneColumn(stored.columnNames[j], name)) found = j;
    }
    if (found < 0) return "the stored row has no column " + name;
    if (!sameValue(row.columnTypes[i], row.columnValues[i], stored.columnTypes[found], stored.columnValues[found])) {
      return "column " + name + " holds " + shown(stored.columnTypes[found], stored.columnValues[found]) +
             " instead of the " + shown(row.columnTypes[i], row.columnValues[i]) + " written";
    }
  }
  return std::string();
}

}  // namespace

ResultMsg saveCheckedRow(Store& store, const TableRecord& row, int& id, TableRecord& readBack) {
  int savedId = id;
  ResultMsg result = store.runInTransaction([&]() -> ResultMsg {
    long long changed = -1;
    ResultMsg saved = store.saveRow(row, savedId, changed);
    if (!saved.ok()) return saved;
    auto refused = [&](const std::string& what) {
      return failure(ResultCode::kError, "cannot save into " + row.tableName,
                     what + triggerNote(store, row.tableName) + "; nothing was saved", store.path());
    };
    if (changed != 1) {
      return refused("the save changed " + std::to_string(changed) + " rows instead of the one row");
    }
    if (savedId == kNewRowId) return refused("the store gave the new row no id");
    int rows = 0;
    ResultMsg read = store.selectRows(row.tableName, &savedId, nullptr, readBack, [&](TableRecord&) -> ResultMsg {
      ++rows;
      return ResultMsg{};
    });
    if (!read.ok()) return read;
    if (rows != 1) {
      return refused("the row with id " + std::to_string(savedId) + " is not there after the save");
    }
    const std::string differs = difference(store, row, readBack);
    if (!differs.empty()) return refused(differs);
    return ResultMsg{};
  });
  if (result.ok()) id = savedId;
  return result;
}

}  // namespace internal
}  // namespace CorvantSpace
