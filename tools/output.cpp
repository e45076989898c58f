/*
 * Wraps strerror and write(2), so that an error number from WriteAll can go to Reason.
 */
#include "tools/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>


namespace misadose::data {

std::string Reason(int error) { return std::strerror(error); }

int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // After 3 of 10 bytes, the next pass writes the remaining 7.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace misadose::data
