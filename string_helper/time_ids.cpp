// StringHelper: time stamps and identifiers (createGUID, currTimeStr,
// dateTo). The clock and the GUID come through the platform seam; the texts
// are shaped here from one reading each.
#include "string_helper/time_ids.h"

#include <cstdio>

#include "string_helper/StringHelper.h"

namespace CorvantSpace {
namespace internal {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// `local` formatted by strftime into a 64-byte buffer. The formats used here
// are numeric only, so the locale does not change them.
std::string formatLocal(const std::tm& local, const char* format) {
  char buffer[64];
  const std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, n);
}

// Appends `value`'s low `digits` nibbles as hexadecimal digits of `alphabet`.
void appendHex(std::string& out, std::uint32_t value, int digits, const char* alphabet) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out.push_back(alphabet[(value >> shift) & 0xFu]);
  }
}

}  // namespace

std::string shapeTimeText(int selector, const std::tm& local, int milliseconds) {
  switch (selector) {
    case 3:
      return formatLocal(local, "%Y%m%d");
    case 5:
      return formatLocal(local, "%m%d%H%M%S");
    case 6: {
      std::string text = StringHelper::int2String(local.tm_min);
      text += StringHelper::int2String(local.tm_sec);
      text += StringHelper::int2String(milliseconds);
      return text;
    }
    default:
      break;
  }
  std::string text = formatLocal(local, "%Y-%m-%d %H:%M:%S");
  switch (selector) {
    case 1:
    case 4:
      StringHelper::string_replace(text, "-", "");
      StringHelper::string_replace(text, ":", "");
      StringHelper::string_replace(text, " ", "");
      if (selector == 4) {
        text.erase(0, 2);
      }
      break;
    case 2:
      StringHelper::string_replace(text, ":", "-");
      StringHelper::string_replace(text, " ", "-");
      break;
    case 7:
      text += '.';
      text += StringHelper::int2String(milliseconds);
      break;
    default:
      break;
  }
  return text;
}

std::string dateFrom(std::int64_t now, int days) {
  std::tm local{};
  if (!platform::toLocalTime(now, local)) {
    return std::string();
  }
  std::int64_t base = 0;
  if (!platform::fromLocalTime(local, base)) {
    return std::string();
  }
  // At most 2^31 days of 86,400 seconds: far inside 64 bits.
  const std::int64_t target = base + static_cast<std::int64_t>(days) * kSecondsPerDay;
  if (!platform::toLocalTime(target, local)) {
    return std::string();
  }
  return formatLocal(local, "%Y%m%d");
}

std::string guidText(const platform::GuidFields& guid) {
  static const char kUpper[] = "0123456789ABCDEF";
  static const char kLower[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  appendHex(text, guid.data1, 8, kUpper);
  text.push_back('-');
  appendHex(text, guid.data2, 4, kUpper);
  text.push_back('-');
  appendHex(text, guid.data3, 4, kLower);
  text.push_back('-');
  appendHex(text, guid.data4[0], 2, kUpper);
  appendHex(text, guid.data4[1], 2, kUpper);
  text.push_back('-');
  for (int i = 2; i < 8; ++i) {
    appendHex(text, guid.data4[i], 2, kUpper);
  }
  return text;
}

std::string createGuidFrom(GuidSource source) {
  platform::GuidFields guid{};
  if (!source(guid)) {
    std::fputs("create guid error\n", stderr);
    return "error";
  }
  std::string text = guidText(guid);
  // The whole line in one write, "guid: %s\n".
  std::string line;
  line.reserve(6 + text.size() + 1);
  line += "guid: ";
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  return text;
}

std::string currTimeFrom(int selector, ClockSource clock) {
  const platform::ClockReading now = clock();
  std::tm local{};
  if (!platform::toLocalTime(now.seconds, local)) {
    return std::string();  // a clock outside what the platform can break down
  }
  return shapeTimeText(selector, local, now.milliseconds);
}

}  // namespace internal

std::string StringHelper::createGUID() {
  return internal::createGuidFrom(&internal::platform::newGuid);
}

std::string StringHelper::currTimeStr(int selector) {
  return internal::currTimeFrom(selector, &internal::platform::readClock);
}

std::string StringHelper::dateTo(int days) {
  return internal::dateFrom(internal::platform::readClock().seconds, days);
}

}  // namespace CorvantSpace
