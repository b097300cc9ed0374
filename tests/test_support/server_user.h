// What the throwaway servers of the tests share (POSIX): the unprivileged
// user their programs run as when the tests run as root, and a free port.
// Defined in PostgresServer.cpp.
#ifndef CORVANT_TESTS_TEST_SUPPORT_SERVER_USER_H
#define CORVANT_TESTS_TEST_SUPPORT_SERVER_USER_H

#include <string>

namespace CorvantSpace {
namespace testing {

// A TCP port of 127.0.0.1 that nothing listens on at this moment.
int freeLoopbackPort();
// Hands `path` to the servers' user (when the process runs as root);
// throws std::runtime_error when it cannot.
void handToServerUser(const std::string& path);
// In a child between fork and exec: becomes the servers' user (when the
// process runs as root). Async-signal-safe; false when it failed.
bool becomeServerUser();

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_TEST_SUPPORT_SERVER_USER_H
