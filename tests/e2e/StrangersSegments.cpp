// Fills an IPC namespace with other people's memory, then becomes the given command:
//
//   trevan_strangers_segments COUNT BYTES COMMAND...
//
// makes COUNT System V segments of BYTES each, every byte 0x80 (grey on the screen), and leaves
// them for the namespace to free when its last process ends. In a namespace made fresh, the
// kernel hands out ids from 0 up, as it does in the program's own fresh namespace, so each of
// the program's first COUNT ids names one of these segments here.

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: trevan_strangers_segments COUNT BYTES COMMAND...\n");
    return 2;
  }
  const int count = std::atoi(argv[1]);
  const auto bytes = static_cast<std::size_t>(std::stoull(argv[2]));
  for (int i = 0; i < count; ++i) {
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0666);
    void* memory = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (memory == reinterpret_cast<void*>(-1)) {
      std::perror("trevan_strangers_segments: shared memory");
      return 1;
    }
    std::memset(memory, 0x80, bytes);
    shmdt(memory);
  }
  execvp(argv[3], argv + 3);
  std::perror("trevan_strangers_segments: exec");
  return 1;
}
