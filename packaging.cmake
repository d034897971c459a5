# `cpack -G DEB` in a build folder: one package with everything `cmake --install` puts in place,
# its Depends computed by dpkg-shlibdeps from the shared libraries the installed files link.
set(CPACK_PACKAGE_NAME kolva-vintra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kolva and vintra developers <kolva-vintra@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "KiSS palette editor and filter on a software PC-9801")
# The long description in lines that fit a terminal of 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "kolva is a mouse-driven editor for the colour palettes of KiSS paper dolls,"
       "running over the picture of a software PC-9801; vintra rotates and converts"
       "KCF palette files; pc98 prepares the machine (pictures, the resident palette"
       "driver, snapshots).")
set(CPACK_STRIP_FILES ON)
# The package installs under /usr whatever prefix the build was configured with.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/packaging_check.cmake)

include(CPack)
