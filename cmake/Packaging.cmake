# The Debian package of the suite, made by CPack: "cpack -G DEB" in the build
# tree of the preset "package" (a Release build linked against the system's
# shared libraries, so that their security updates reach the programs) writes
# radix-suite_<version>-<release>_<architecture>.deb.
#
# The package holds what "cmake --install" installs (the five programs and
# their manual pages) under /usr, and the files that only a Debian package
# needs: usr/share/doc/radix-suite/copyright and changelog.Debian.gz, and
# lintian's overrides. Those belong to the install component "debian",
# which a plain "cmake --install" leaves out (EXCLUDE_FROM_ALL) and which
# CPack adds to the one package it builds from all components.
include(GNUInstallDirs)

set(SUITE_PACKAGE_NAME radix-suite)
set(SUITE_PACKAGE_RELEASE 1)
set(SUITE_PACKAGE_MAINTAINER "Radix Suite developers <developers@radix-suite.invalid>")
set(SUITE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# ---- What goes into the package ------------------------------------------

# The Debian changelog is kept by hand; its newest entry must name the
# version that the package gets.
set(suite_changelog ${SUITE_PACKAGING_DIR}/changelog)
file(STRINGS ${suite_changelog} suite_changelog_head LIMIT_COUNT 1)
set(suite_package_version "${PROJECT_VERSION}-${SUITE_PACKAGE_RELEASE}")
if(NOT suite_changelog_head MATCHES "^${SUITE_PACKAGE_NAME} \\(${suite_package_version}\\) ")
  message(WARNING "packaging/changelog does not begin with an entry for "
                  "${SUITE_PACKAGE_NAME} (${suite_package_version}); add one before "
                  "building the package.")
endif()

# Compressed as Debian wants it: gzip -9n, no name and no time stamp.
find_program(SUITE_GZIP gzip REQUIRED)
set(suite_changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(
  OUTPUT ${suite_changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -E copy ${suite_changelog} ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  COMMAND ${SUITE_GZIP} -9nf ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  DEPENDS ${suite_changelog}
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${suite_changelog_gz})

install(FILES ${SUITE_PACKAGING_DIR}/copyright ${suite_changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${SUITE_PACKAGE_NAME}
        COMPONENT debian
        EXCLUDE_FROM_ALL)
# Lintian's overrides for the package, with the reason for each: those of
# packaging/lintian-overrides and, when the build links the programs
# statically (SUITE_PROGRAM_LINK_OPTIONS holds -static), the one for that.
file(READ ${SUITE_PACKAGING_DIR}/lintian-overrides suite_overrides)
# A package of static programs is for the builder's own machines, not for
# a distribution: the default build links the system's shared libraries.
if("-static" IN_LIST SUITE_PROGRAM_LINK_OPTIONS)
  message(STATUS "Static programs (SUITE_STATIC_PROGRAMS): a package of this build "
                 "carries its own copies of glibc, libstdc++ and (in KORMANTA) ncurses' "
                 "terminfo library, which the system's security updates do not reach; "
                 "its lintian overrides say why.")
  string(APPEND suite_overrides
         "# The programs are linked statically on purpose (SUITE_STATIC_PROGRAMS),\n"
         "# so that they start faster.\n"
         "${SUITE_PACKAGE_NAME}: statically-linked-binary\n"
         "# Linked statically on purpose (SUITE_STATIC_PROGRAMS), KORMANTA carries\n"
         "# its copy of ncurses' terminfo library, the only one it reads the\n"
         "# terminal's capabilities with; the default build links the shared one.\n"
         "${SUITE_PACKAGE_NAME}: embedded-library ncurses [usr/bin/KORMANTA]\n")
endif()
set(suite_overrides_file ${CMAKE_BINARY_DIR}/packaging/lintian-overrides)
file(CONFIGURE OUTPUT ${suite_overrides_file} CONTENT "${suite_overrides}" @ONLY)
install(FILES ${suite_overrides_file}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME ${SUITE_PACKAGE_NAME}
        COMPONENT debian
        EXCLUDE_FROM_ALL)

# ---- CPack ------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${SUITE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Radix Suite developers")
set(CPACK_PACKAGE_CONTACT ${SUITE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# One package from the default component (programs and pages) and the
# component "debian".
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
if(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME)
  set(CPACK_COMPONENTS_ALL ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME} debian)
else()
  set(CPACK_COMPONENTS_ALL Unspecified debian)
endif()

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console programs for integers in number bases 2 to 36")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Five small programs for integers written in number bases 2 to 36, made
for an 80x25 text console and run on any terminal:
 - KORMANTA converts integers from 0 to 2147483647 between any two bases
   from 2 to 36, in a full-screen dialogue with a line editor;
 - TALVESKO, PIRELLAN and SOVANDRI convert one value from the command line:
   hexadecimal to decimal, binary to decimal and decimal to hexadecimal;
 - GELMAR writes the largest common divisor of two 32-bit integers to
   standard output, with a batch mode for scripts.
The four console programs draw on the terminal itself and leave it as they
found it; without a terminal they write plain text to standard output.")

set(CPACK_DEBIAN_PACKAGE_NAME ${SUITE_PACKAGE_NAME})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SUITE_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SUITE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# Depends: computed from the programs' shared libraries (dpkg-shlibdeps,
# from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# As Debian wants them: stripped programs, control files with the modes that
# dpkg gives them (0644, scripts 0755), directories 0755 whatever the umask.
# CPack's archives give every file to root:root.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

include(CPack)
