// The list handle of the C interface (corvant_string_list): the texts of a
// splitString result.
//
// Internal to corvant_basicdata.
#ifndef CORVANT_CAPI_STRING_LIST_H
#define CORVANT_CAPI_STRING_LIST_H

#include <string>
#include <vector>

struct corvant_string_list {
  std::vector<std::string> texts;
};

#endif  // CORVANT_CAPI_STRING_LIST_H
