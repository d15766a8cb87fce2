# `cpack -G DEB` in the release build folder makes the Debian package of the program, its
# tools and its desktop files; dpkg-shlibdeps finds the library packages it depends on.
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VENDOR "${KELVANE_CONTACT_NAME}")
set(CPACK_PACKAGE_CONTACT "${KELVANE_CONTACT_NAME} <${KELVANE_CONTACT_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wander the web and lay the pictures it meets into a collage")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KELVANE_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Certificates for the modern web mode's https, and the X11 platform plugin without which Qt opens
# no window (libqt6gui6 only recommends it).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates, qt6-qpa-plugins")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvane wanders the World Wide Web by itself: it fetches pages, follows links chosen at random, collects the addresses of the pictures it meets, downloads random ones and lays them edge to edge into a collage that keeps growing and changing. Double-clicking a picture opens the page it came from.")
include(CPack)
