// The file a presenter shares its pixels through: memory only, shared by whoever maps it, and
// on huge pages wherever the kernel lets an ordinary user have namespaces of its own; and the
// child that makes such a file runs none of the process's fork handlers.

#include "present/PixelFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mount.h>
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

// The huge page size, as the kernel has it; 2 MiB, the size on x86-64, where it does not say.
std::size_t KernelHugePage() {
  std::ifstream size("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
  std::size_t bytes = 0;
  return size >> bytes && bytes != 0 ? bytes : std::size_t{2} << 20;
}

// Empty if this system gives an ordinary process a tmpfs of its own on huge pages, as the pixel
// file needs, else why not: a child of ours tries the same namespaces and mount.
std::string WhyNoHugePages() {
  std::ifstream shmem("/sys/kernel/mm/transparent_hugepage/shmem_enabled");
  std::string policy;
  if (!std::getline(shmem, policy)) {
    return "this kernel has no transparent huge pages";
  }
  if (policy.find("[deny]") != std::string::npos) {
    return "huge pages are denied to all shared memory (shmem_enabled: deny)";
  }
  const std::string uidMap = std::to_string(getuid()) + " " + std::to_string(getuid()) + " 1";
  const std::string gidMap = std::to_string(getgid()) + " " + std::to_string(getgid()) + " 1";
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      _exit(1);
    }
    const auto write = [](const char* path, const std::string& text) {
      const int fd = open(path, O_WRONLY);
      const bool done = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      if (fd >= 0) {
        close(fd);
      }
      return done;
    };
    write("/proc/self/setgroups", "deny");
    if (!write("/proc/self/uid_map", uidMap) || !write("/proc/self/gid_map", gidMap)) {
      _exit(2);
    }
    _exit(mount("test", "/tmp", "tmpfs", 0, "huge=always,size=4m") == 0 ? 0 : 3);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return "the probe for namespaces did not finish";
  }
  switch (WEXITSTATUS(status)) {
  case 0:
    return "";
  case 1:
    return "this kernel gives an unprivileged process no user and mount namespaces of its own";
  case 2:
    return "this user cannot be mapped into a user namespace of its own";
  default:
    return "a user namespace of its own may not mount a tmpfs with huge pages here";
  }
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
    EXPECT_LT(static_cast<std::size_t>(file.st_size), bytes + KernelHugePage());
    // tmpfs, memfd's own included: nothing the kernel would ever write back to a disk.
    struct statfs system {};
    ASSERT_EQ(fstatfs(fd, &system), 0);
    EXPECT_EQ(system.f_type, TMPFS_MAGIC);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    close(fd);
  }
  EXPECT_EQ(raster::CreatePixelFile(0), -1);
}

TEST_F(PixelFile, OnSmallPagesItIsAMemfdOfTheNameGivenAndOfTheSizeAskedFor) {
  const int fd = raster::CreatePixelFile(kCanvasBytes, raster::PixelPages::Small, "trevan-test-frame");
  ASSERT_GE(fd, 0);
  char target[128] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target).rfind("/memfd:trevan-test-frame", 0), 0U) << target;
  struct stat file {};
  ASSERT_EQ(fstat(fd, &file), 0);
  EXPECT_EQ(static_cast<std::size_t>(file.st_size), kCanvasBytes);
  close(fd);
}

TEST_F(PixelFile, IsNamedAsAskedOnPagesOfEitherSize) {
  for (const auto pages : {raster::PixelPages::Huge, raster::PixelPages::Small}) {
    SCOPED_TRACE(pages == raster::PixelPages::Huge ? "huge" : "small");
    const int fd = raster::CreatePixelFile(kCanvasBytes, pages, "trevan-named-frame");
    ASSERT_GE(fd, 0);
    char target[128] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_NE(std::string(target).find("trevan-named-frame"), std::string::npos) << target;
    close(fd);
  }
}

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
// Counts, across the fork, the children in which the process's fork handlers ran.
std::uint32_t* childHandlersRun = nullptr;

TEST_F(PixelFile, TheChildThatMakesAHugePageFileRunsNoForkHandlers) {
  void* shared = mmap(nullptr, sizeof(std::uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  childHandlersRun = static_cast<std::uint32_t*>(shared);
  ASSERT_EQ(pthread_atfork(nullptr, nullptr, [] { __atomic_add_fetch(childHandlersRun, 1, __ATOMIC_SEQ_CST); }), 0);
  // Large enough for a huge page file, so a child is forked whether or not it can make one.
  const int fd = raster::CreatePixelFile(kCanvasBytes);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(__atomic_load_n(childHandlersRun, __ATOMIC_SEQ_CST), 0U);
  // The handler itself works: a plain fork runs it.
  const pid_t child = fork();
  if (child == 0) {
    _exit(0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(__atomic_load_n(childHandlersRun, __ATOMIC_SEQ_CST), 1U);
  munmap(shared, sizeof(std::uint32_t));
}
#endif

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
  if (const std::string why = WhyNoHugePages(); !why.empty()) {
    GTEST_SKIP() << why << ", so the pixels stay on small pages";
  }
  const std::size_t huge = KernelHugePage();
  const std::size_t rounded = (kCanvasBytes + huge - 1) / huge * huge;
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
