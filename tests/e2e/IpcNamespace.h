#pragma once

#include <cstddef>
#include <string>

namespace e2e {

// Puts this process, and everything it starts from now on (the X server, the window manager,
// the program), in an IPC namespace of its own, whose limits it may set: a user namespace of
// its own maps it to root there. "" on success, else why it could not.
std::string EnterIpcNamespaceOfOurOwn();

// The largest System V segment a process of this IPC namespace may create from now on.
bool LimitSharedSegments(std::size_t bytes);

// Whether the process has a System V segment mapped: the MIT-SHM presenter's canvas.
bool MapsSharedSegment(long pid);

} // namespace e2e
