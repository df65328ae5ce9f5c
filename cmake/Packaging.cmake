# The Debian binary package, made by CPack's DEB generator from the install rules:
#
#   cpack --config BUILD/CPackConfig.cmake -B FOLDER   writes FOLDER/quorvane_VERSION_ARCH.deb
#
# scripts/package.sh makes it from a Release build; the test command makes it from its
# own build tree and checks it (scripts/check-package.sh). The package's prefix is /usr,
# and the tree must be configured for it (-DCMAKE_INSTALL_PREFIX=/usr): the library
# folder follows the prefix (lib/<multiarch>/ for /usr on Debian), and the programs are
# built with the path from bin/ to the Tesseract module in it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quorvane_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QV_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pen-driven command launcher for Linux desktops")
set(CPACK_PACKAGE_DESCRIPTION
    "Write a word with a pen or the mouse on a small window that stays on
top; the ink is recognized offline, and the word starts a program, opens
a document or address, runs a built-in command, types keystrokes into
the window you were working in, or runs a small VBScript or JScript
script. Your own words are kept in a shortcut editor.

The package also holds quorvane-run, which runs words from a terminal,
quorvane-keys, which types key sequences, quorvane-script, which runs
script files as shortcuts run them, and quorvane-ink, which reads ink
files.")

# The libraries the programs link are found by dpkg-shlibdeps (Qt, libcurl, libcanberra,
# X11, and Tesseract for its engine module). What they start or read at run time is named
# here: Tesseract's English data for the engine, xdg-open for documents and addresses.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tesseract-ocr-eng, xdg-utils")
# Helps without being needed: SVG icons of the icon theme on the window's buttons, the
# error sound through PulseAudio or PipeWire.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6svg6, libcanberra-pulse")

# Debian's permissions whatever the builder's umask, and stripped programs (their debug
# information stays in the build tree).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# cpack refuses a tree configured for another prefix (see above).
configure_file(${CMAKE_CURRENT_LIST_DIR}/PackagePrefixCheck.cmake.in ${CMAKE_BINARY_DIR}/CPackPrefixCheck.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackPrefixCheck.cmake)

include(CPack)
