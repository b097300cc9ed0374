// Power cuts: the operating system and the disk lose whatever was not synced.
//
// The library saves through PowerCutVfs, registered as the default VFS. At a
// random point of a save, of an automatic checkpoint or of close, the power
// fails; what was written since the last sync is then lost, written, or torn
// sector by sector with garbage. The library opens the file again as after a
// reboot, and the test checks that
//   - PRAGMA integrity_check says "ok" and the table holds one row (or,
//     before any save reached the disk, none);
//   - the row's 44 values come from one save that was made;
//   - no save is missing that returned before the last completed sync (with
//     synchronous=FULL: no save that returned at all).
// Then it saves on from there, so that one run crosses many checkpoints.
//
// Each run prints its random start value; CORVANT_POWER_CUT_START=<value>
// replays it, CORVANT_POWER_CUTS=<n> changes the number of cuts (1000).
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/faults/fault_support.h"
#include "tests/faults/PowerCutVfs.h"
#include "tests/test_support/TempDir.h"

using namespace CorvantSpace::testing;
using CorvantSpace::testing::PowerCutVfs;

namespace {

long cutsWanted() {
  const char* text = std::getenv("CORVANT_POWER_CUTS");
  long n = text ? std::atol(text) : 0;
  return n > 0 ? n : 1000;
}

// One random start value for the whole process, so that one value replays
// both runs.
std::uint64_t startValue() {
  static const std::uint64_t value = []() -> std::uint64_t {
    if (const char* text = std::getenv("CORVANT_POWER_CUT_START")) return std::strtoull(text, nullptr, 10);
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  return value;
}

// Where in the work a cut falls.
enum Place { kInSaves, kInCheckpoint, kInClose, kPlaces };
const char* const kPlaceNames[kPlaces] = {"during saves", "during a checkpoint", "during close"};

struct Figures {
  long cuts[kPlaces] = {};
  long saves = 0;             // saves that returned success
  long syncs = 0;             // syncs that completed
  long keptLastSave = 0;      // cuts after which the last returned save was found
  long lostSaves = 0;         // cuts after which returned saves were missing
  long lostTotal = 0;         // returned saves missing, all cuts together
  long lostMost = 0;          // the most returned saves missing after one cut
  long foundInFlight = 0;     // the save the power failed in was found complete
  long noRowYet = 0;          // nothing had reached the disk yet
  PowerCutVfs::Outcome pending;  // unsynced operations lost, done, torn
};

// Opens the file through the plain VFS underneath, as a second program.
struct OutsideView {
  std::string integrity;
  std::string rows;
};
OutsideView lookFromOutside(const std::string& path, const char* baseVfs) {
  OutsideView view;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, baseVfs) != SQLITE_OK) {
    view.integrity = std::string("<cannot open: ") + sqlite3_errmsg(db) + ">";
    sqlite3_close(db);
    return view;
  }
  auto scalar = [db](const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
      value = std::string("<error: ") + sqlite3_errmsg(db) + ">";
    } else if (sqlite3_step(statement) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      value = text ? reinterpret_cast<const char*>(text) : "";
    } else {
      value = std::string("<error: ") + sqlite3_errmsg(db) + ">";
    }
    sqlite3_finalize(statement);
    return value;
  };
  view.integrity = scalar("PRAGMA integrity_check");
  view.rows = scalar("SELECT count(*) FROM sqlite_master WHERE name='T_BasicData_1'") == "1"
                  ? scalar("SELECT count(*) FROM T_BasicData_1")
                  : "no table";
  sqlite3_close(db);
  return view;
}

// One run of `cuts` power cuts on one file. With `full`, the connection is
// kept at synchronous=FULL.
Figures runPowerCuts(PowerCutVfs& vfs, bool full, long cuts, std::uint64_t start) {
  CorvantSpace::testing::TempDir dir;
  const std::string path = dir.file("ship.db");
  vfs.forgetFiles();
  vfs.keepDefaultSynchronous(full);
  const long pragmasBefore = vfs.synchronousPragmasAnswered();
  std::mt19937_64 random(start);
  Figures figures;

  int nextStamp = 1;
  int durable = 0;  // the stamp found after the last recovery: on disk for sure
  const long syncsAtStart = vfs.syncs();
  ResultMsg opened = idm().open(path);
  if (!opened.ok()) {
    ADD_FAILURE() << "open: " << opened.msg;
    return figures;
  }

  for (long cut = 1; cut <= cuts && !::testing::Test::HasFailure(); ++cut) {
    const Place place = static_cast<Place>(random() % 4 == 0 ? kInClose : random() % 3 == 0 ? kInCheckpoint : kInSaves);
    ++figures.cuts[place];
    const std::string where = "cut " + std::to_string(cut) + " (" + kPlaceNames[place] + ", start value " +
                              std::to_string(start) + (full ? ", FULL" : ", NORMAL") + ")";

    // Saves made in this round: stamp and the count of completed syncs when
    // it returned.
    std::vector<std::pair<int, long>> returned;
    int inFlight = 0;
    auto saveOne = [&]() -> bool {
      BasicDataDAO d;
      const int stamp = nextStamp++;
      stampValues(d, stamp);
      ResultMsg r = d.save(0);
      if (r.ok()) {
        returned.emplace_back(stamp, vfs.syncs());
        ++figures.saves;
        return true;
      }
      if (!vfs.powerIsDown()) ADD_FAILURE() << where << ": a save failed with the power on: " << r.msg;
      inFlight = stamp;
      return false;
    };

    if (place == kInSaves) {
      vfs.cutAtOperation(1 + static_cast<long>(random() % 40));
      while (!vfs.powerIsDown() && saveOne()) {
      }
    } else if (place == kInCheckpoint) {
      vfs.cutInNextSync(1 + static_cast<long>(random() % 8));
      for (int i = 0; i < 5000 && !vfs.powerIsDown() && saveOne(); ++i) {
      }
      if (!vfs.powerIsDown()) {
        ADD_FAILURE() << where << ": 5000 saves made no checkpoint";
        vfs.cutNow();
      }
    } else {
      const long before = static_cast<long>(random() % 4);
      for (long i = 0; i < before && saveOne(); ++i) {
      }
      vfs.cutAtOperation(1 + static_cast<long>(random() % 10));
      closeDatabase();
      if (!vfs.powerIsDown()) vfs.cutNow();  // close ended before the cut point
    }
    const long syncsAtCut = vfs.syncs();
    closeDatabase();  // the connection dies with the power
    const PowerCutVfs::Outcome outcome = vfs.powerOn(random);
    figures.pending.lost += outcome.lost;
    figures.pending.done += outcome.done;
    figures.pending.torn += outcome.torn;

    // What must be there: every save that returned before the last
    // completed sync (FULL: every save that returned).
    int mustHave = durable;
    int lastReturned = durable;
    for (const auto& save : returned) {
      lastReturned = save.first;
      if (full || save.second < syncsAtCut) mustHave = save.first;
    }
    const int mayHave = inFlight ? inFlight : lastReturned;

    opened = idm().open(path);
    if (!opened.ok()) {
      ADD_FAILURE() << where << ": open after the cut: " << opened.msg;
      break;
    }
    BasicDataDAO* found = nullptr;
    ResultMsg r = BasicDataDAO::FindAll(found);
    std::unique_ptr<BasicDataDAO> owned(found);
    const OutsideView outside = lookFromOutside(path, vfs.baseName());
    EXPECT_TRUE(r.ok()) << where << ": FindAll: " << r.msg;
    EXPECT_EQ(outside.integrity, "ok") << where;
    if (!found) {
      EXPECT_EQ(mustHave, 0) << where << ": the row is gone";
      EXPECT_TRUE(outside.rows == "no table" || outside.rows == "0") << where << ": " << outside.rows;
      ++figures.noRowYet;
      durable = 0;
      continue;
    }
    EXPECT_EQ(outside.rows, "1") << where;
    const int stamp = stampOf(*found);
    EXPECT_NE(stamp, -1) << where << ": the row mixes values of several saves";
    EXPECT_GE(stamp, mustHave) << where << ": a save that had been synced is missing";
    EXPECT_LE(stamp, mayHave) << where << ": the row holds a save that was never made";
    if (stamp >= lastReturned) {
      ++figures.keptLastSave;
    } else {
      const long lost = lastReturned - stamp;
      ++figures.lostSaves;
      figures.lostTotal += lost;
      if (lost > figures.lostMost) figures.lostMost = lost;
    }
    if (inFlight && stamp == inFlight) ++figures.foundInFlight;
    durable = stamp;
  }
  closeDatabase();
  figures.syncs = vfs.syncs() - syncsAtStart;
  if (full) {
    EXPECT_GT(vfs.synchronousPragmasAnswered(), pragmasBefore) << "the library set no synchronous mode";
  }
  vfs.keepDefaultSynchronous(false);
  return figures;
}

void print(const char* mode, long cuts, std::uint64_t start, const Figures& f, double seconds) {
  std::printf("[power cuts] WAL, synchronous=%s: %ld cuts (%ld during saves, %ld during a checkpoint, %ld during close), "
              "random start value %" PRIu64 ", %.1f s\n",
              mode, cuts, f.cuts[kInSaves], f.cuts[kInCheckpoint], f.cuts[kInClose], start, seconds);
  std::printf("[power cuts]   %ld saves returned, %ld syncs; integrity ok and one whole row after every cut\n",
              f.saves, f.syncs);
  std::printf("[power cuts]   last returned save found after %ld cuts; returned saves missing after %ld cuts "
              "(%ld saves in all, at most %ld at once); the save in flight found complete %ld times; "
              "no row yet %ld times\n",
              f.keptLastSave, f.lostSaves, f.lostTotal, f.lostMost, f.foundInFlight, f.noRowYet);
  std::printf("[power cuts]   unsynced operations at the cuts: %ld lost, %ld written, %ld torn\n", f.pending.lost,
              f.pending.done, f.pending.torn);
  std::fflush(stdout);
}

class PowerCut : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vfs = &PowerCutVfs::install(); }

  // The run of power cuts with synchronous=FULL or NORMAL (`mode`), its
  // start value and figures printed.
  static Figures cutAndReport(const char* mode, bool fullSync) {
    const long cuts = cutsWanted();
    const std::uint64_t start = startValue();
    std::printf("[power cuts] random start value %" PRIu64 " (CORVANT_POWER_CUT_START=%" PRIu64 " replays it)\n",
                start, start);
    const auto began = std::chrono::steady_clock::now();
    const Figures f = runPowerCuts(*vfs, fullSync, cuts, start);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    print(mode, cuts, start, f, seconds);
    return f;
  }

  static PowerCutVfs* vfs;
};
PowerCutVfs* PowerCut::vfs = nullptr;

TEST_F(PowerCut, NormalSyncLosesOnlyUnsyncedSaves) {
  const Figures f = cutAndReport("NORMAL", false);
  // The library's own setting: a save does not wait for a sync.
  EXPECT_LT(f.syncs, f.saves) << "synchronous=NORMAL should not sync on every save";
}

TEST_F(PowerCut, FullSyncLosesNoReturnedSave) {
  const Figures f = cutAndReport("FULL", true);
  EXPECT_EQ(f.lostSaves, 0);
  EXPECT_GE(f.syncs, f.saves) << "synchronous=FULL syncs every save";
}

}  // namespace
