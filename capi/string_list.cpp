// The C interface's lists of texts: corvant_string_list_count, _get, _free.
#include "capi/string_list.h"

#include "capi/boundary.h"
#include "corvant/corvant.h"

using namespace CorvantSpace;

extern "C" {

// A null list counts as 0 without going through the guard, so no error is recorded for it; nothing
// here can throw.
size_t corvant_string_list_count(const corvant_string_list* list) { return list ? list->texts.size() : 0; }

const char* corvant_string_list_get(const corvant_string_list* list, size_t index, size_t* length) {
  return capi::guardValue(__func__, static_cast<const char*>(nullptr), [&](const char* fn) {
    capi::requireNotNull(list, fn, "the list");
    // The index is unsigned, so one bound is enough: with three texts, 2 is the last index
    // accepted and 3 is refused.
    if (index >= list->texts.size()) {
      throw capi::refusal(ResultCode::kRange, fn,
                          "index " + std::to_string(index) + " is past the list's " +
                              std::to_string(list->texts.size()) + " texts");
    }
    // A reference, not a copy: the pointer returned must outlive this call.
    const std::string& text = list->texts[index];
    if (length) *length = text.size();
    return text.c_str();
  });
}

// Pairs with the new in corvant_split_string.
void corvant_string_list_free(corvant_string_list* list) { delete list; }

}  // extern "C"
