# An optimised build (Release, and RelWithDebInfo, which the tests use) is hardened the way Debian
# builds its packages: the flags come from dpkg-buildflags with every hardening feature on
# (fortify, stack protector, relro, bind-now, and control-flow protection where this Debian's
# dpkg knows it), so the .deb is built as the distribution's own would be, and the tests run what
# ships. Its -O2 and -g are left out: the build type says how to optimise, and cpack strips the
# binary anyway.
option(TREVAN_HARDENING "Optimised builds with Debian's hardening flags (dpkg-buildflags)" ON)

if(TREVAN_HARDENING AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$" AND NOT TREVAN_SANITIZE)
  find_program(TREVAN_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT TREVAN_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "An optimised build takes its hardening flags from dpkg-buildflags: install "
                        "dpkg-dev (scripts/deps does), or configure with -DTREVAN_HARDENING=OFF")
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all "DEB_CXXFLAGS_MAINT_STRIP=-g -O2"
              ${TREVAN_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE trevan_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(trevan_${kind} UNIX_COMMAND "${trevan_${kind}}")
  endforeach()
  # Debian 12's dpkg has no control-flow protection feature yet; its compiler has the flag.
  include(CheckCXXCompilerFlag)
  if(NOT "-fcf-protection" IN_LIST trevan_CXXFLAGS)
    check_cxx_compiler_flag(-fcf-protection TREVAN_HAS_CF_PROTECTION)
    if(TREVAN_HAS_CF_PROTECTION)
      list(APPEND trevan_CXXFLAGS -fcf-protection)
    endif()
  endif()
  add_compile_options(${trevan_CPPFLAGS} ${trevan_CXXFLAGS})
  add_link_options(${trevan_LDFLAGS})
  list(JOIN trevan_CXXFLAGS " " trevan_shown)
  message(STATUS "Hardening from dpkg-buildflags: ${trevan_CPPFLAGS} ${trevan_shown} ${trevan_LDFLAGS}")
endif()
