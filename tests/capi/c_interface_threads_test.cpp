// The C interface on several threads at once: each thread's last failure is
// its own, and saves through the C interface from every thread keep the one
// row (each takes over its id). Label "threaded": run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "corvant/corvant.h"
#include "tests/test_support/TempDir.h"

namespace {

TEST(CInterfaceThreads, EachThreadKeepsItsOwnLastFailureAndTheTableOneRow) {
  CorvantSpace::testing::TempDir dir;
  ASSERT_EQ(corvant_open(dir.file("ship.db").c_str()), CORVANT_OK) << corvant_last_error();
  constexpr int kThreads = 6;
  constexpr int kRounds = 40;
  std::vector<int> wrongMessages(kThreads, 0);
  std::vector<int> failedSaves(kThreads, 0);
  std::vector<int32_t> ids(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrongMessages, &failedSaves, &ids] {
      corvant_basic_data* record = corvant_basic_data_new();
      const std::string unknown = "CUnknown_" + std::to_string(t);
      for (int round = 0; round < kRounds; ++round) {
        double value = 0;
        if (corvant_basic_data_get(record, unknown.c_str(), &value) != CORVANT_ERROR ||
            std::string(corvant_last_error()).find("\"" + unknown + "\"") == std::string::npos) {
          ++wrongMessages[t];
        }
        corvant_basic_data_set(record, "CLPP_1", 100.0 + t);
        if (corvant_basic_data_save(record) != CORVANT_OK) ++failedSaves[t];
        // The failure of before is still this thread's, whatever the others did.
        if (std::string(corvant_last_error()).find("\"" + unknown + "\"") == std::string::npos) ++wrongMessages[t];
      }
      ids[t] = corvant_basic_data_id(record);
      corvant_basic_data_free(record);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(wrongMessages[t], 0) << "thread " << t;
    EXPECT_EQ(failedSaves[t], 0) << "thread " << t;
    EXPECT_EQ(ids[t], ids[0]) << "every save took over the one stored row";
  }
  corvant_basic_data* found = nullptr;
  ASSERT_EQ(corvant_basic_data_find_all(&found), CORVANT_OK);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(corvant_basic_data_id(found), ids[0]);
  corvant_basic_data* other = nullptr;
  ASSERT_EQ(corvant_basic_data_find_by_id(ids[0] + 1, &other), CORVANT_OK);
  EXPECT_EQ(other, nullptr) << "a second row";
  corvant_basic_data_free(found);
  EXPECT_EQ(corvant_close(), CORVANT_OK);
}

}  // namespace
