# Removes what "cmake --install" installed from this build tree: every file
# named in its install_manifest.txt (written by the last install, with that
# install's prefix), under $DESTDIR when it is set, as for the install. Run
# by the target "uninstall":
#   cmake --build build/programs --target uninstall
# Folders are left in place: /usr/local/bin and its like hold other files.
# A file that is gone already is named and skipped, and so is a file that a
# Debian package owns (the suite's own package installs the same names under
# /usr): dpkg -r removes those. A file that cannot be removed (no permission)
# stops the uninstall with an error.
if(NOT DEFINED SUITE_INSTALL_MANIFEST)
  message(FATAL_ERROR "Uninstall.cmake: SUITE_INSTALL_MANIFEST is not set")
endif()
if(NOT EXISTS "${SUITE_INSTALL_MANIFEST}")
  message(FATAL_ERROR
    "Nothing to uninstall: ${SUITE_INSTALL_MANIFEST} does not exist, so nothing "
    "has been installed from this build tree (run cmake --install first).")
endif()

find_program(SUITE_DPKG_QUERY dpkg-query)
file(STRINGS "${SUITE_INSTALL_MANIFEST}" suite_installed_files)
foreach(listed IN LISTS suite_installed_files)
  set(installed "$ENV{DESTDIR}${listed}")
  if(NOT IS_SYMLINK "${installed}" AND NOT EXISTS "${installed}")
    message(STATUS "Already gone: ${installed}")
    continue()
  endif()
  if(SUITE_DPKG_QUERY AND "$ENV{DESTDIR}" STREQUAL "")
    execute_process(COMMAND ${SUITE_DPKG_QUERY} -S "${installed}"
                    RESULT_VARIABLE not_owned OUTPUT_VARIABLE owner ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(not_owned EQUAL 0)
      message(STATUS "Kept, a Debian package owns it (${owner}): ${installed}")
      continue()
    endif()
  endif()
  message(STATUS "Removing ${installed}")
  file(REMOVE "${installed}")
  if(IS_SYMLINK "${installed}" OR EXISTS "${installed}")
    message(FATAL_ERROR "Could not remove ${installed} (root can: run the uninstall as root, or with sudo)")
  endif()
endforeach()
