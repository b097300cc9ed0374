// The C interface when memory runs out: every allocation that a call makes
// is made to fail in turn (0, 1, 2, ... allowed before the failure), and
// each failed call answers its failure form (NULL, code 7, a caller's buffer
// left as it was) with code 7 and "out of memory" as the thread's last
// failure; nothing is thrown. Then the call succeeds with the right result.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "corvant/corvant.h"
#include "tests/test_support/TempDir.h"
#include "tests/test_support/allocation_limit.h"

namespace {

using CorvantSpace::testing::AllocationLimit;

// A call under an allocation limit: answers whether it succeeded, and checks
// what it gave (without allocating: the limit holds).
struct Call {
  const char* name;
  std::function<bool()> run;
};

void expectOutOfMemoryUntilItSucceeds(const Call& call) {
  int failures = 0;
  for (long allowed = 0; allowed < 1000; ++allowed) {
    bool succeeded = false;
    {
      AllocationLimit limit(allowed);
      succeeded = call.run();
    }
    if (succeeded) {
      EXPECT_GT(failures, 0) << call.name << " made no allocation that could fail";
      return;
    }
    ++failures;
    EXPECT_EQ(corvant_last_error_code(), CORVANT_NO_MEMORY) << call.name << ", " << allowed << " allowed";
    EXPECT_STREQ(corvant_last_error(), "out of memory") << call.name;
  }
  ADD_FAILURE() << call.name << " never succeeded";
}

TEST(CInterfaceOutOfMemory, EveryKindOfResultAnswersCodeSeven) {
  const std::string gbk(300, '\xD6');  // 150 times U+4E2D's lead byte and trail byte D6 D6
  const std::string longText(500, 'a');
  const Call calls[] = {
      {"corvant_gbk_to_utf8",
       [&] {
         size_t n = 0;
         char* result = corvant_gbk_to_utf8(gbk.data(), gbk.size(), &n);
         if (!result) return false;
         EXPECT_EQ(n, 450u);
         corvant_free(result);
         return true;
       }},
      {"corvant_str_to_upper",
       [&] {
         size_t n = 0;
         char* result = corvant_str_to_upper(longText.data(), longText.size(), &n);
         if (!result) return false;
         EXPECT_EQ(n, 500u);
         EXPECT_EQ(result[0], 'A');
         corvant_free(result);
         return true;
       }},
      {"corvant_string_replace (the buffer as it was)",
       [&] {
         char buffer[2048];
         std::memcpy(buffer, longText.c_str(), longText.size() + 1);
         size_t n = 0;
         const int32_t code = corvant_string_replace(buffer, longText.size(), sizeof buffer, "a", 1, "bc", 2, &n);
         if (code != CORVANT_OK) {
           EXPECT_EQ(code, CORVANT_NO_MEMORY);
           EXPECT_EQ(std::strcmp(buffer, longText.c_str()), 0);
           return false;
         }
         EXPECT_EQ(n, 1000u);
         return true;
       }},
      {"corvant_gbk_to_utf8_in_place, a buffer smaller than three bytes a byte",
       [&] {
         char buffer[460];
         std::memcpy(buffer, gbk.c_str(), gbk.size() + 1);
         size_t n = 0;
         const int32_t code = corvant_gbk_to_utf8_in_place(buffer, sizeof buffer, &n);
         if (code != CORVANT_OK) {
           EXPECT_EQ(code, CORVANT_NO_MEMORY);
           EXPECT_EQ(std::strcmp(buffer, gbk.c_str()), 0);
           return false;
         }
         EXPECT_EQ(n, 450u);
         return true;
       }},
      {"corvant_split_string",
       [&] {
         corvant_string_list* list = corvant_split_string(longText.data(), longText.size(), "");
         if (!list) return false;
         EXPECT_EQ(corvant_string_list_count(list), 1u);
         corvant_string_list_free(list);
         return true;
       }},
      {"corvant_is_sub_str (-1)",
       [&] {
         const int32_t found = corvant_is_sub_str(longText.data(), longText.size(), "b", 1);
         if (found == -1) return false;
         EXPECT_EQ(found, 0);
         return true;
       }},
      {"corvant_basic_data_new",
       [&] {
         corvant_basic_data* record = corvant_basic_data_new();
         if (!record) return false;
         corvant_basic_data_free(record);
         return true;
       }},
  };
  for (const Call& call : calls) expectOutOfMemoryUntilItSucceeds(call);
}

// A save and a find that run out of memory inside the framework answer
// code 7 and leave the store sound: the save that then succeeds stores the
// record, and the find that then succeeds reads it whole (the store's kept
// statements and column names were once left half-made, and a later find
// answered success with a record of zeros, or a save crashed).
TEST(CInterfaceOutOfMemory, SaveAndFind) {
  CorvantSpace::testing::TempDir dir;
  ASSERT_EQ(corvant_open(dir.file("ship.db").c_str()), CORVANT_OK);
  corvant_basic_data* record = corvant_basic_data_new();
  ASSERT_EQ(corvant_basic_data_set(record, "CLPP_1", 185.0), CORVANT_OK);
  expectOutOfMemoryUntilItSucceeds({"corvant_basic_data_save", [&] {
                                      const int32_t code = corvant_basic_data_save(record);
                                      if (code == CORVANT_OK) return true;
                                      EXPECT_EQ(code, CORVANT_NO_MEMORY);
                                      return false;
                                    }});
  expectOutOfMemoryUntilItSucceeds({"corvant_basic_data_find_all", [&] {
                                      corvant_basic_data* found = nullptr;
                                      const int32_t code = corvant_basic_data_find_all(&found);
                                      if (code != CORVANT_OK) {
                                        EXPECT_EQ(found, nullptr);
                                        return false;
                                      }
                                      double lpp = 0;
                                      EXPECT_EQ(corvant_basic_data_get(found, "CLPP_1", &lpp), CORVANT_OK);
                                      EXPECT_EQ(lpp, 185.0);
                                      corvant_basic_data_free(found);
                                      return true;
                                    }});
  {
    corvant_basic_data* found = nullptr;
    ASSERT_EQ(corvant_basic_data_find_all(&found), CORVANT_OK);
    ASSERT_NE(found, nullptr);
    double lpp = 0;
    EXPECT_EQ(corvant_basic_data_get(found, "CLPP_1", &lpp), CORVANT_OK);
    EXPECT_EQ(lpp, 185.0) << "the failed finds left the reads as they were";
    corvant_basic_data_free(found);
  }
  corvant_basic_data_free(record);
  EXPECT_EQ(corvant_close(), CORVANT_OK);
}

}  // namespace
