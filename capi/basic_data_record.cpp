// The C interface's database and record: corvant_open, corvant_close and
// the corvant_basic_data_* functions, on InstanceDataManager and
// BasicDataDAO.
#include <cmath>
#include <string>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "capi/boundary.h"
#include "corvant/corvant.h"
#include "framework/InstanceDataManager.h"
#include "framework/utf8_open.h"
#include "string_helper/StringHelper.h"

using namespace CorvantSpace;

namespace {

// The handle is the record itself; the struct is never defined.
BasicDataDAO* recordOf(corvant_basic_data* handle) { return reinterpret_cast<BasicDataDAO*>(handle); }
const BasicDataDAO* recordOf(const corvant_basic_data* handle) { return reinterpret_cast<const BasicDataDAO*>(handle); }
// The cast checks nothing, so recordOf gives back a usable record only for a pointer that was made
// here and has not been freed since.
corvant_basic_data* handleOf(BasicDataDAO* record) { return reinterpret_cast<corvant_basic_data*>(record); }

// The column named `name`; an unknown name is refused with ResultCode::kError.
const BasicDataColumn& columnNamed(const char* name, const char* function) {
  // Comes first because the lookup and the message below both read the name; a null one ends as
  // ResultCode::kMisuse, not as an unknown column.
  capi::requireNotNull(name, function, "the column name");
  const BasicDataColumn* column = findBasicDataColumn(name);
  if (!column) {
    throw capi::refusal(ResultCode::kError, function,
                        std::string("no column named \"") + name + "\" in " + kBasicDataTableName);
  }
  return *column;
}

// The catalogue's entry at `index`; another index is refused with
// ResultCode::kRange.
const BasicDataColumn& columnAt(int32_t index, const char* function) {
  // The sign is tested before the cast, so the unsigned comparison only ever sees an index of 0 or
  // more. An index equal to the count is refused as well.
  if (index < 0 || static_cast<std::size_t>(index) >= kBasicDataColumnCount) {
    throw capi::refusal(ResultCode::kRange, function,
                        "column index " + std::to_string(index) + " is not from 0 to " +
                            std::to_string(kBasicDataColumnCount - 1));
  }
  return basicDataColumns()[index];
}

// Answers a finder's result: the record handed out in *out (null when none
// was found or the search failed).
template <typename Find>
int32_t answerFind(corvant_basic_data** out, const char* function, Find&& find) {
  // Checked before the first write through `out`. From the next line on, a caller who overlooks
  // the code of a failed search reads null and not a stale handle.
  capi::requireNotNull(out, function, "the out pointer");
  *out = nullptr;
  // `find` fills this pointer by reference. It starts null, so the delete on the failure path is
  // harmless when the search set nothing, and frees the record when it did.
  BasicDataDAO* found = nullptr;
  const ResultMsg result = find(found);
  if (!result.ok()) {
    delete found;
    return capi::recordResult(result);
  }
  *out = handleOf(found);
  // Also reached when the search succeeded without a record, so a caller has to test *out as well
  // as the code.
  return ResultCode::kOk;
}

}  // namespace

extern "C" {

int32_t corvant_open(const char* target) {
  return capi::guardCode(__func__, [&](const char* fn) {
    capi::requireNotNull(target, fn, "the target");
    return capi::recordResult(internal::openWithUtf8Path(target));
  });
}

int32_t corvant_close(void) {
  return capi::guardCode(__func__,
                         [&](const char*) { return capi::recordResult(InstanceDataManager::instance()->close()); });
}

corvant_basic_data* corvant_basic_data_new(void) {
  // The cast on nullptr gives guardValue its result type. When memory runs out the answer is NULL,
  // with ResultCode::kNoMemory recorded.
  return capi::guardValue(__func__, static_cast<corvant_basic_data*>(nullptr),
                          [&](const char*) { return handleOf(new BasicDataDAO()); });
}

void corvant_basic_data_free(corvant_basic_data* record) {
  // A destructor never throws; the guard is for the rule, not the case.
  capi::guardCode(__func__, [&](const char*) {
    // The handle's struct is incomplete, so the delete must go through recordOf for the destructor
    // to run. A null handle is accepted, as deleting null does nothing.
    delete recordOf(record);
    return ResultCode::kOk;
  });
}

// Runs without a guard: a null record answers 0 and leaves the thread's last failure as it was.
int32_t corvant_basic_data_id(const corvant_basic_data* record) { return record ? recordOf(record)->id : 0; }

int32_t corvant_basic_data_get(const corvant_basic_data* record, const char* column, double* value) {
  return capi::guardCode(__func__, [&](const char* fn) {
    capi::requireNotNull(record, fn, "the record");
    capi::requireNotNull(value, fn, "the value pointer");
    // Looked up before anything is stored, so a refused name leaves *value untouched.
    const BasicDataColumn& entry = columnNamed(column, fn);
    const BasicDataDAO& data = *recordOf(record);
    *value = entry.isInteger() ? static_cast<double>(data.*entry.intMember) : data.*entry.realMember;
    return ResultCode::kOk;
  });
}

int32_t corvant_basic_data_set(corvant_basic_data* record, const char* column, double value) {
  return capi::guardCode(__func__, [&](const char* fn) {
    capi::requireNotNull(record, fn, "the record");
    const BasicDataColumn& entry = columnNamed(column, fn);
    BasicDataDAO& data = *recordOf(record);
    // A real column takes the double as it comes, NaN and infinities included; the checks below
    // concern integer columns only.
    if (!entry.isInteger()) {
      data.*entry.realMember = value;
      return ResultCode::kOk;
    }
    // NaN fails both comparisons.
    if (!(value >= -2147483648.0 && value <= 2147483647.0) || std::trunc(value) != value) {
      // For example, 2.5 lies in the range but truncates to 2 and is refused, 2147483648 fails the
      // upper bound, and -3.0 passes. The throw leaves the record unchanged.
      throw capi::refusal(ResultCode::kRange, fn,
                          std::string(entry.name) + " is an integer column; " + StringHelper::doubleTostring(value) +
                              " is not an integer from -2147483648 to 2147483647");
    }
    // The checks above must stay ahead of this cast, because converting a double outside the range
    // of int is undefined behaviour.
    data.*entry.intMember = static_cast<int>(value);
    return ResultCode::kOk;
  });
}

int32_t corvant_basic_data_find_all(corvant_basic_data** out) {
  return capi::guardCode(__func__, [&](const char* fn) {
    return answerFind(out, fn, [](BasicDataDAO*& found) { return BasicDataDAO::FindAll(found); });
  });
}

int32_t corvant_basic_data_find_by_id(int32_t id, corvant_basic_data** out) {
  return capi::guardCode(__func__, [&](const char* fn) {
    // `id` is captured by value while the finder's pointer stays a reference, which is how the
    // record gets back to answerFind.
    return answerFind(out, fn, [id](BasicDataDAO*& found) { return BasicDataDAO::FindByID(id, found); });
  });
}

int32_t corvant_basic_data_save(corvant_basic_data* record) {
  return capi::guardCode(__func__, [&](const char* fn) {
    capi::requireNotNull(record, fn, "the record");
    return capi::recordResult(recordOf(record)->save(0));
  });
}

int32_t corvant_basic_data_column_count(void) { return static_cast<int32_t>(kBasicDataColumnCount); }

// The name belongs to the catalogue and must not be passed to corvant_free. A refused index
// answers NULL with ResultCode::kRange recorded.
const char* corvant_basic_data_column_name(int32_t index) {
  return capi::guardValue(__func__, static_cast<const char*>(nullptr),
                          [&](const char* fn) { return columnAt(index, fn).name; });
}

int32_t corvant_basic_data_column_type(int32_t index) {
  // A refused index answers 0 here, and the reason is left in corvant_last_error.
  return capi::guardValue(__func__, int32_t{0}, [&](const char* fn) { return int32_t{columnAt(index, fn).typeCode}; });
}

}  // extern "C"
