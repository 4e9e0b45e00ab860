# What `cmake --install` puts where, and the Debian package cpack builds from the same rules.
# Included from the top-level CMakeLists.txt once the trevan target exists.
include(GNUInstallDirs)

set(TREVAN_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/resources/desktop)

# Packages and plain installs alike get world-readable directories, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS trevan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop entry's file name, the icon name, WM_CLASS and the Wayland app id are all
# "trevan": task-bars match a running window to its entry and icon by that one name.
install(FILES ${TREVAN_DESKTOP_DIR}/trevan.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TREVAN_DESKTOP_DIR}/io.github.trevan.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The very file the executable carries as MAINICON, so the launcher and the window show one icon.
install(FILES ${PROJECT_SOURCE_DIR}/resources/trevan.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)

# As a screen saver: xscreensaver's settings dialog reads the program's description from its
# config directory, and the daemon puts its directory of programs first on PATH, so a link there
# lets `~/.xscreensaver` name the program as its own programs are named.
install(FILES ${PROJECT_SOURCE_DIR}/resources/xscreensaver/trevan.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
file(RELATIVE_PATH TREVAN_SAVER_LINK_TARGET /${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver /${CMAKE_INSTALL_BINDIR}/trevan)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/xscreensaver)
file(CREATE_LINK ${TREVAN_SAVER_LINK_TARGET} ${PROJECT_BINARY_DIR}/xscreensaver/trevan SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/xscreensaver/trevan DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)

# Manual pages are installed compressed, as Debian expects; -n keeps the name and time stamp out
# of the gzip header so the package comes out the same on every build.
find_program(TREVAN_GZIP gzip REQUIRED)
set(TREVAN_MAN_PAGE ${PROJECT_BINARY_DIR}/man/trevan.6.gz)
add_custom_command(
  OUTPUT ${TREVAN_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E copy ${TREVAN_DESKTOP_DIR}/trevan.6 ${PROJECT_BINARY_DIR}/man/trevan.6
  COMMAND ${TREVAN_GZIP} -9 -n -f ${PROJECT_BINARY_DIR}/man/trevan.6
  DEPENDS ${TREVAN_DESKTOP_DIR}/trevan.6
  COMMENT "Compressing the manual page trevan.6"
  VERBATIM)
add_custom_target(trevan_man_page ALL DEPENDS ${TREVAN_MAN_PAGE})
install(FILES ${TREVAN_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The licence and the package's changelog, where Debian looks for them. The copyright file is
# the licence in Debian's machine-readable form, made from LICENSE so the two cannot differ.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE TREVAN_LICENSE)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" TREVAN_LICENSE_TERMS "${TREVAN_LICENSE}")
string(REGEX REPLACE "\n+$" "" TREVAN_LICENSE_TERMS "${TREVAN_LICENSE_TERMS}")
string(REPLACE "\n\n" "\n.\n" TREVAN_LICENSE_TERMS "${TREVAN_LICENSE_TERMS}")
string(REPLACE "\n" "\n " TREVAN_LICENSE_TERMS " ${TREVAN_LICENSE_TERMS}")
file(WRITE ${PROJECT_BINARY_DIR}/doc/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: trevan\n"
  "\n"
  "Files: *\n"
  "Copyright: 2026 the trevan developers\n"
  "License: Expat\n"
  "\n"
  "License: Expat\n"
  "${TREVAN_LICENSE_TERMS}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(TREVAN_CHANGELOG ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(
  OUTPUT ${TREVAN_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/debian/changelog ${PROJECT_BINARY_DIR}/doc/changelog
  COMMAND ${TREVAN_GZIP} -9 -n -f ${PROJECT_BINARY_DIR}/doc/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/debian/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(trevan_changelog ALL DEPENDS ${TREVAN_CHANGELOG})
install(FILES ${TREVAN_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# What lintian is told to let pass, each with its reason in the file.
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME trevan)

# `cpack -G DEB`: the dependencies come from dpkg-shlibdeps reading the installed binary (it needs
# dpkg-dev and file). Only the Wayland platform plugin, which Qt loads at run time and no linker
# records, is named by hand, and only as a recommendation: X11 works without it.
set(TREVAN_PACKAGE_CONTACT "the trevan developers <dev@trevan.invalid>" CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trevan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TREVAN_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen fountain of coloured sparks")
# The package's long description, in lines short enough for apt to show; Debian puts the summary
# above it.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A decorative animation: a borderless black window covers the screen and a"
  "spray of coloured particles rises from its bottom centre, drifts, falls and"
  "is launched again, growing slowly to a thousand particles. Escape quits;"
  "Enter and Left arrow show how far the spray has grown.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
include(CPack)
