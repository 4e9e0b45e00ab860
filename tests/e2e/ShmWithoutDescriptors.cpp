// Preloaded into the program, makes every MIT-SHM server look like version 1.1, which takes
// memory by System V id only, never by file descriptor: the old servers (and those built
// without descriptor passing) the program must still be safe with. With
// TREVAN_TEST_SHM_WITHOUT_PIXMAPS=1 the server also seems to make no pixmaps of shared memory,
// as a server may say: clients can then only put images from their segments and get images into
// them.

#include <dlfcn.h>
#include <xcb/shm.h>

#include <cstdlib>
#include <string_view>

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
  if (const char* pixmaps = std::getenv("TREVAN_TEST_SHM_WITHOUT_PIXMAPS");
      reply != nullptr && pixmaps != nullptr && std::string_view(pixmaps) == "1") {
    reply->shared_pixmaps = 0;
  }
  return reply;
}
