// The file a presenter shares its pixels through: memory only, shared by whoever maps it, and
// on 2 MiB pages wherever the kernel lets an ordinary user have namespaces of its own.

#include "raster/PixelFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr std::size_t kCanvasBytes = std::size_t{1920} * 1080 * 4;

// Whether a child of ours may have the user and mount namespaces the huge pages need.
bool NamespacesAllowed() {
  const pid_t child = fork();
  if (child == 0) {
    _exit(unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Kilobytes of the mapping at `address` that sit on huge pages of shared memory, from smaps.
long HugeKilobytes(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto wanted = reinterpret_cast<std::uintptr_t>(address);
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> from >> dash >> to && dash == '-') {
      inside = from <= wanted && wanted < to;
    } else if (inside && line.rfind("ShmemPmdMapped:", 0) == 0) {
      return std::stol(line.substr(15));
    }
  }
  return -1;
}

class PixelFile : public testing::Test {
protected:
  void TearDown() override {
    if (memory_ != nullptr) {
      munmap(memory_, bytes_);
    }
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  std::uint32_t* Map(std::size_t bytes) {
    bytes_ = bytes;
    fd_ = raster::CreatePixelFile(bytes);
    EXPECT_GE(fd_, 0);
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    EXPECT_NE(memory, MAP_FAILED);
    memory_ = memory == MAP_FAILED ? nullptr : memory;
    return static_cast<std::uint32_t*>(memory_);
  }

  int fd_ = -1;
  void* memory_ = nullptr;
  std::size_t bytes_ = 0;
};

TEST_F(PixelFile, HoldsTheBytesAskedForInMemoryOnlyAndClosesOnExec) {
  for (const std::size_t bytes : {std::size_t{256}, kCanvasBytes}) {
    SCOPED_TRACE(bytes);
    const int fd = raster::CreatePixelFile(bytes);
    ASSERT_GE(fd, 0);
    struct stat file {};
    ASSERT_EQ(fstat(fd, &file), 0);
    EXPECT_GE(static_cast<std::size_t>(file.st_size), bytes);
    EXPECT_LT(static_cast<std::size_t>(file.st_size), bytes + (std::size_t{2} << 20));
    // tmpfs, memfd's own included: nothing the kernel would ever write back to a disk.
    struct statfs system {};
    ASSERT_EQ(fstatfs(fd, &system), 0);
    EXPECT_EQ(system.f_type, TMPFS_MAGIC);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    close(fd);
  }
  EXPECT_EQ(raster::CreatePixelFile(0), -1);
}

TEST_F(PixelFile, WhatOneMappingWritesAnotherReads) {
  std::uint32_t* pixels = Map(kCanvasBytes);
  ASSERT_NE(pixels, nullptr);
  // Another process maps the file through the descriptor, as the X server does.
  void* other = mmap(nullptr, kCanvasBytes, PROT_READ, MAP_SHARED, fd_, 0);
  ASSERT_NE(other, MAP_FAILED);
  const std::size_t last = kCanvasBytes / 4 - 1;
  pixels[0] = 0x00FF8040;
  pixels[last] = 0x00123456;
  EXPECT_EQ(static_cast<const std::uint32_t*>(other)[0], 0x00FF8040U);
  EXPECT_EQ(static_cast<const std::uint32_t*>(other)[last], 0x00123456U);
  munmap(other, kCanvasBytes);
}

TEST_F(PixelFile, ACanvasSitsOnHugePagesWhereNamespacesAreAllowed) {
  if (!NamespacesAllowed()) {
    GTEST_SKIP() << "this kernel gives an unprivileged process no user and mount namespaces of its own, "
                    "so the pixels stay on small pages";
  }
  const std::size_t rounded = (kCanvasBytes + (std::size_t{2} << 20) - 1) / (std::size_t{2} << 20) * (std::size_t{2} << 20);
  std::uint32_t* pixels = Map(rounded);
  ASSERT_NE(pixels, nullptr);
  struct stat file {};
  ASSERT_EQ(fstat(fd_, &file), 0);
  EXPECT_EQ(static_cast<std::size_t>(file.st_size), rounded) << "rounded up to whole huge pages";
  std::memset(pixels, 0, rounded);
  // All of it, to the bottom rows, where the spray is thickest.
  EXPECT_EQ(HugeKilobytes(pixels), static_cast<long>(rounded / 1024));
}

} // namespace
