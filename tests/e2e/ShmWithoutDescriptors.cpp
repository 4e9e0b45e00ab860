// Preloaded into the program, makes every MIT-SHM server look like version 1.1, which takes
// memory by System V id only, never by file descriptor: the old servers (and those built
// without descriptor passing) the program must still be safe with.

#include <dlfcn.h>
#include <xcb/shm.h>

extern "C" xcb_shm_query_version_reply_t* xcb_shm_query_version_reply(xcb_connection_t* connection,
                                                                      xcb_shm_query_version_cookie_t cookie,
                                                                      xcb_generic_error_t** error) {
  using Reply = xcb_shm_query_version_reply_t* (*)(xcb_connection_t*, xcb_shm_query_version_cookie_t,
                                                   xcb_generic_error_t**);
  static const auto real = reinterpret_cast<Reply>(dlsym(RTLD_NEXT, "xcb_shm_query_version_reply"));
  xcb_shm_query_version_reply_t* reply = real(connection, cookie, error);
  if (reply != nullptr && reply->major_version == 1 && reply->minor_version > 1) {
    reply->minor_version = 1;
  }
  return reply;
}
