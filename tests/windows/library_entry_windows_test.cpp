// The DLLs as Windows loads them: loading runs the entry point, which must
// report success; the exported members can be called at once, from any
// thread; both DLLs carry a version resource with the project's version.
// This program does not link the libraries, so that LoadLibrary really loads
// them (from the program's own folder, where the build puts them).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The exported static member StringHelper::int2String(int).
using Int2String = std::string (*)(int);
constexpr const char* kInt2StringName = "_ZN12CorvantSpace12StringHelper10int2StringB5cxx11Ei";

std::string moduleFileName(HMODULE module) {
  char path[MAX_PATH * 2] = {};
  const DWORD n = GetModuleFileNameA(module, path, sizeof path);
  return std::string(path, n);
}

// The version resource of the file at `path`: its fixed version and two of
// its texts.
struct VersionInfo {
  bool found = false;
  DWORD fileVersionMS = 0, fileVersionLS = 0, productVersionMS = 0, fileType = 0;
  std::string fileVersion, originalFilename;
};

std::string versionText(const std::vector<char>& data, const char* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueA(data.data(), key.c_str(), &value, &length) || length == 0) {
    return "";
  }
  return std::string(static_cast<const char*>(value));
}

VersionInfo versionOf(const std::string& path) {
  VersionInfo info;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return info;
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return info;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed) return info;
  info.found = true;
  info.fileVersionMS = fixed->dwFileVersionMS;
  info.fileVersionLS = fixed->dwFileVersionLS;
  info.productVersionMS = fixed->dwProductVersionMS;
  info.fileType = fixed->dwFileType;
  info.fileVersion = versionText(data, "FileVersion");
  info.originalFilename = versionText(data, "OriginalFilename");
  return info;
}

void expectVersion(HMODULE module, const std::string& fileName) {
  ASSERT_NE(module, nullptr) << fileName;
  const VersionInfo info = versionOf(moduleFileName(module));
  ASSERT_TRUE(info.found) << "no version resource in " << fileName;
  EXPECT_EQ(info.fileVersionMS, static_cast<DWORD>((CORVANT_VERSION_MAJOR << 16) | CORVANT_VERSION_MINOR));
  EXPECT_EQ(info.fileVersionLS, static_cast<DWORD>(CORVANT_VERSION_PATCH << 16));
  EXPECT_EQ(info.productVersionMS, info.fileVersionMS);
  EXPECT_EQ(info.fileType, static_cast<DWORD>(VFT_DLL));
  EXPECT_EQ(info.fileVersion, CORVANT_VERSION_TEXT);
  EXPECT_EQ(info.originalFilename, fileName);
}

TEST(LibraryEntry, LoadsCallsFromThreadsAndUnloads) {
  ASSERT_EQ(GetModuleHandleA("corvant_basicdata.dll"), nullptr) << "loaded before LoadLibrary";
  HMODULE library = LoadLibraryA("corvant_basicdata.dll");
  ASSERT_NE(library, nullptr) << "LoadLibrary failed, error " << GetLastError();

  const auto int2String = reinterpret_cast<Int2String>(reinterpret_cast<void*>(GetProcAddress(library, kInt2StringName)));
  ASSERT_NE(int2String, nullptr) << kInt2StringName << " is not exported";
  EXPECT_EQ(int2String(-2147483647 - 1), "-2147483648");

  // Threads started and ended while the DLL is loaded: the entry point has
  // turned their notifications off, and the members work on every thread.
  std::vector<std::thread> threads;
  std::vector<std::string> results(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&results, int2String, i] { results[static_cast<std::size_t>(i)] = int2String(i * 1000); });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(results[static_cast<std::size_t>(i)], std::to_string(i * 1000));
  }

  EXPECT_NE(GetModuleHandleA("corvant_persistence.dll"), nullptr) << "the framework DLL is loaded with it";
  ASSERT_TRUE(FreeLibrary(library));
  EXPECT_EQ(GetModuleHandleA("corvant_basicdata.dll"), nullptr) << "still loaded after FreeLibrary";
}

TEST(LibraryEntry, VersionResources) {
  HMODULE library = LoadLibraryA("corvant_basicdata.dll");
  ASSERT_NE(library, nullptr) << "LoadLibrary failed, error " << GetLastError();
  expectVersion(library, "corvant_basicdata.dll");
  expectVersion(GetModuleHandleA("corvant_persistence.dll"), "corvant_persistence.dll");
  FreeLibrary(library);
}

// scripts/test-windows runs the suite with the ANSI code page 936 and says so
// in CORVANT_EXPECT_ANSI_CODE_PAGE; the code-page results are only meaningful
// when the system really has it.
TEST(LibraryEntry, AnsiCodePageIsTheOneAskedFor) {
  const char* expected = std::getenv("CORVANT_EXPECT_ANSI_CODE_PAGE");
  if (expected == nullptr || *expected == '\0') {
    GTEST_SKIP() << "CORVANT_EXPECT_ANSI_CODE_PAGE is not set";
  }
  EXPECT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)));
}

}  // namespace
