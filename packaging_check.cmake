# Read by cpack before it packs. A Debian package without the Depends that dpkg-shlibdeps
# computes would install and then fail to start, so cpack -G DEB stops instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(PC98_FILE_PROGRAM file)
  find_program(PC98_SHLIBDEPS_PROGRAM dpkg-shlibdeps)
  if(NOT PC98_FILE_PROGRAM OR NOT PC98_SHLIBDEPS_PROGRAM)
    message(FATAL_ERROR "cpack -G DEB needs `file' and `dpkg-shlibdeps' to compute the \
package's Depends: apt-get install file dpkg-dev (PC98_SETUP=package scripts/setup does)")
  endif()
endif()
