# Installation and the Debian package.
#
# `cmake --install` puts the program, its manual page (gzipped), the bash completion,
# the README, the examples, the copyright file and the changelog where a Debian system
# keeps them; CPack's DEB generator (tools/package.sh) turns the same tree into
# zembra_VERSION_ARCH.deb. The version is the project's, the one `zembra -v` prints.

include(GNUInstallDirs)
set(ZEMBRA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(ZEMBRA_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
# Installing (and CPack, which installs into its staging folder) copies what was built
# and builds nothing: tools/package.sh builds the program alone, and the package test
# packs a tree whose tests may be running.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# The banner printed by -v is built from the project's version.
target_compile_definitions(zembra_shell PRIVATE ZEMBRA_VERSION="${PROJECT_VERSION}")

set(ZEMBRA_MAINTAINER "ZEMBRA maintainers <maintainers@users.noreply.c-seed-07cbb9af.example>")

# The changelog's one entry carries the project's version; its date is SOURCE_DATE_EPOCH
# when that is set (tools/package.sh sets it to the last commit's time), so that two
# packages of one commit are the same.
string(TIMESTAMP ZEMBRA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${ZEMBRA_PACKAGING_DIR}/changelog.in ${ZEMBRA_PACKAGING_OUT}/changelog @ONLY)

# Manual page and changelog are installed compressed with gzip -9n (no name, no time
# stamp), as Debian keeps them.
find_program(ZEMBRA_GZIP gzip REQUIRED)
set(ZEMBRA_MANPAGE_GZ ${ZEMBRA_PACKAGING_OUT}/zembra.1.gz)
set(ZEMBRA_CHANGELOG_GZ ${ZEMBRA_PACKAGING_OUT}/changelog.gz)
add_custom_command(OUTPUT ${ZEMBRA_MANPAGE_GZ}
                   COMMAND ${ZEMBRA_GZIP} -9nc ${CMAKE_SOURCE_DIR}/docs/zembra.1 > ${ZEMBRA_MANPAGE_GZ}
                   DEPENDS ${CMAKE_SOURCE_DIR}/docs/zembra.1 VERBATIM)
add_custom_command(OUTPUT ${ZEMBRA_CHANGELOG_GZ}
                   COMMAND ${ZEMBRA_GZIP} -9nc ${ZEMBRA_PACKAGING_OUT}/changelog > ${ZEMBRA_CHANGELOG_GZ}
                   DEPENDS ${ZEMBRA_PACKAGING_OUT}/changelog VERBATIM)
add_custom_target(zembra_docs ALL DEPENDS ${ZEMBRA_MANPAGE_GZ} ${ZEMBRA_CHANGELOG_GZ})

# The installed program is `zembra` linked as Debian wants it: libpng and zlib from
# their shared libraries (the development build takes their static archives, which
# start faster). Same objects, same pictures; built beside it as packaging/zembra.
add_executable(zembra_packaged src/shell/main.cpp)
target_link_libraries(zembra_packaged PRIVATE zembra_core)
get_target_property(ZEMBRA_LINK_OPTIONS zembra LINK_OPTIONS)
if(ZEMBRA_LINK_OPTIONS)
  target_link_options(zembra_packaged PRIVATE ${ZEMBRA_LINK_OPTIONS})
endif()
# Relocations read-only and bound at start, as Debian's hardened programs are.
target_link_options(zembra_packaged PRIVATE -Wl,-z,relro -Wl,-z,now)
set_target_properties(zembra_packaged PROPERTIES OUTPUT_NAME zembra ZEMBRA_SHARED_PNG ON
                      RUNTIME_OUTPUT_DIRECTORY ${ZEMBRA_PACKAGING_OUT})

install(TARGETS zembra_packaged RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ZEMBRA_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ZEMBRA_PACKAGING_DIR}/bash-completion/zembra
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES README.md ${ZEMBRA_PACKAGING_DIR}/copyright ${ZEMBRA_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# ---- CPack: the .deb ----
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "zembra")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${ZEMBRA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bar, scatter and line charts from plain-text chart files")
set(CPACK_PACKAGE_DESCRIPTION
    "ZEMBRA draws business and scientific charts from a plain-text chart description
file: vertical bar, scatter and line charts (optionally 3-D) with axes, ticks,
number labels, titles, a key, hatch patterns, markers, and per-series mean and
regression lines. Data cells are numbers or expressions with statistical
operators.

Charts are drawn in a window, in a terminal (sixel, kitty or braille text) or
without any display into MSP and PNG pictures, so that they can be made from
scripts, make files and CI jobs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Depends: worked out by dpkg-shlibdeps from what the program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window library, libsixel and the vector output's cairo and font are opened only
# when a window, a sixel terminal picture or an SVG/PDF picture is asked for.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-2.0-0, libcairo2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libsixel1")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
include(CPack)

# ---- The package test: builds the .deb from this tree into a temporary folder and
# inspects it (dpkg-deb, lintian). Only where dpkg-deb exists; not in sanitizer or fuzz
# builds, whose program is not the one a package ships.
find_program(ZEMBRA_DPKG_DEB dpkg-deb)
if(ZEMBRA_DPKG_DEB AND NOT ZEMBRA_SANITIZE AND NOT ZEMBRA_FUZZ)
  enable_testing()
  add_test(NAME package.deb
           COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/package/deb_test.py ${CMAKE_CPACK_COMMAND}
                   ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION} $<TARGET_FILE:zembra>)
  # Status 77: lintian or dpkg-shlibdeps is missing, the test is skipped.
  set_tests_properties(package.deb PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
