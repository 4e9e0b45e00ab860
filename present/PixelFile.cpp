#include "present/PixelFile.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace raster {
namespace {

// The size of the huge pages a tmpfs mounted with huge=always is backed by, as the kernel has
// it (2 MiB on x86-64, more on some other machines); 0 where it has no transparent huge pages.
std::size_t ReadHugePageSize() {
  const int fd = open("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return 0;
  }
  char text[32] = {};
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) {
    return 0;
  }
  std::size_t size = 0;
  for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) {
    size = size * 10 + static_cast<std::size_t>(text[i] - '0');
  }
  // A power of two, or nothing that can be trusted.
  return (size & (size - 1)) == 0 ? size : 0;
}

std::size_t HugePageSize() {
  static const std::size_t size = ReadHugePageSize();
  return size;
}

// A child that runs no pthread_atfork handlers: those of other libraries in the process (Qt's,
// a graphics driver's) are not written for a child that only makes a file and exits. _Fork is
// glibc's from 2.34 on.
pid_t ForkBare() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  return _Fork();
#else
  return fork();
#endif
}

// Where the child mounts its tmpfs: any directory that exists will do, since the mount is seen
// in the child's own mount namespace only.
constexpr const char* kMountPoints[] = {"/tmp", "/var/tmp", "/mnt", "/dev/shm", "/run"};

bool WriteAll(const char* path, const char* text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const auto length = static_cast<ssize_t>(std::strlen(text));
  const bool written = write(fd, text, static_cast<std::size_t>(length)) == length;
  close(fd);
  return written;
}

// A message of one byte with room for one descriptor beside it, as sent and as received.
struct DescriptorMessage {
  DescriptorMessage() {
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
  }
  DescriptorMessage(const DescriptorMessage&) = delete;
  DescriptorMessage& operator=(const DescriptorMessage&) = delete;

  char byte = 0;
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
};

bool SendDescriptor(int socket, int fd) {
  DescriptorMessage sent;
  msghdr& message = sent.message;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
  return sendmsg(socket, &message, MSG_NOSIGNAL) == 1;
}

int ReceiveDescriptor(int socket) {
  DescriptorMessage received;
  msghdr& message = received.message;
  ssize_t got = 0;
  do {
    got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  const cmsghdr* header = got == 1 ? CMSG_FIRSTHDR(&message) : nullptr;
  if (header == nullptr || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS ||
      header->cmsg_len != CMSG_LEN(sizeof(int))) {
    return -1;
  }
  int fd = -1;
  std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
  return fd;
}

// The child of HugePageFile: a user and mount namespace of its own, in which it may mount a
// tmpfs, a file there, unlinked at once, the file's descriptor sent back. `paths` are the file's
// path under each of kMountPoints. It was forked from a process with threads, so it keeps to
// system calls and formats nothing.
[[noreturn]] void MakeHugePageFile(int socket, const char* uidMap, const char* gidMap, const char* options,
                                   const char* const* paths) {
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    _exit(1);
  }
  // Mapped to ourselves, so that the file belongs to us outside as well.
  WriteAll("/proc/self/setgroups", "deny");
  if (!WriteAll("/proc/self/uid_map", uidMap) || !WriteAll("/proc/self/gid_map", gidMap)) {
    _exit(1);
  }
  for (std::size_t i = 0; i < std::size(kMountPoints); ++i) {
    if (mount("trevan", kMountPoints[i], "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, options) != 0) {
      continue;
    }
    // Named, unlike a file made with O_TMPFILE, so that the process's maps say whose memory it
    // is ("/NAME (deleted)"), as a memfd's name does; the tmpfs is new, and the name free.
    const int fd = open(paths[i], O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 && unlink(paths[i]) == 0 && SendDescriptor(socket, fd)) {
      _exit(0);
    }
    break;
  }
  _exit(1);
}

int HugePageFile(std::size_t bytes, std::size_t hugePage, const char* name) {
  const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
  // Everything the child needs is formatted before the fork.
  char uidMap[64];
  char gidMap[64];
  char options[96];
  char pathText[std::size(kMountPoints)][96];
  const char* paths[std::size(kMountPoints)];
  for (std::size_t i = 0; i < std::size(kMountPoints); ++i) {
    const int length = std::snprintf(pathText[i], sizeof pathText[i], "%s/%s", kMountPoints[i], name);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof pathText[i] || std::strchr(name, '/') != nullptr) {
      return -1;
    }
    paths[i] = pathText[i];
  }
  std::snprintf(uidMap, sizeof uidMap, "%u %u 1", static_cast<unsigned>(getuid()), static_cast<unsigned>(getuid()));
  std::snprintf(gidMap, sizeof gidMap, "%u %u 1", static_cast<unsigned>(getgid()), static_cast<unsigned>(getgid()));
  // Room for this one file, and no second.
  std::snprintf(options, sizeof options, "huge=always,size=%zu,nr_inodes=2,mode=0700", rounded);
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
    return -1;
  }
  const pid_t child = ForkBare();
  if (child == 0) {
    close(sockets[0]);
    MakeHugePageFile(sockets[1], uidMap, gidMap, options, paths);
  }
  close(sockets[1]);
  const int fd = child > 0 ? ReceiveDescriptor(sockets[0]) : -1;
  close(sockets[0]);
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // The mount went with the child's namespace; the file stays for as long as a descriptor or a
  // mapping holds it.
  if (fd >= 0 && ftruncate(fd, static_cast<off_t>(rounded)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

} // namespace

int CreatePixelFile(std::size_t bytes, PixelPages pages, const char* name) {
  if (bytes == 0) {
    return -1;
  }
  if (const std::size_t hugePage = HugePageSize(); pages == PixelPages::Huge && hugePage != 0 && bytes >= hugePage) {
    const int fd = HugePageFile(bytes, hugePage, name);
    if (fd >= 0) {
      return fd;
    }
  }
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) {
    return -1;
  }
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

} // namespace raster
