# What an installation puts beside the programs, and the Debian package made of it (scripts/package).
# `cmake --install <build> --prefix <prefix>` and the package give the same layout under their prefix:
#   bin/                                  the application and the browsers' native-messaging host
#   share/applications/larchwise.desktop  the menu entry, which also claims larchwise:// links
#   share/icons/hicolor/<size>/apps/      the icon, at the sizes desktops ask for
#   share/metainfo/                       the software centre's description
#   share/larchwise/                      the companion, the release notes' media, licence texts
#   lib/mozilla/native-messaging-hosts/   Firefox's system-wide manifest naming the installed host
#   share/larchwise/sync-server-setup     the sync server's setup script, with sync-schema.sql
# The package installs to /usr, where Firefox reads /usr/lib/mozilla/native-messaging-hosts.

include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/resources/larchwise.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/app.larchwise.larchwise.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/larchwise.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The PNGs are rendered from larchwise.svg (rsvg-convert -w N -h N); panels and trays that cannot
# draw SVG pick the nearest size.
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/hicolor/larchwise-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME larchwise.png)
endforeach()

# The sync server's administrator prepares a database with the setup script, which reads the schema
# beside it: the same text the application carries, taken from its header when the tree is configured.
file(READ ${PROJECT_SOURCE_DIR}/src/platform/cloud/postgres/postgres_schema.h larchwise_schema_header)
string(REGEX MATCH "R\"sql\\((.*)\\)sql\"" larchwise_schema_match "${larchwise_schema_header}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "cannot read the sync schema from postgres_schema.h")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/sync-schema.sql "${CMAKE_MATCH_1}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/platform/cloud/postgres/postgres_schema.h)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/sync-server-setup DESTINATION ${CMAKE_INSTALL_DATADIR}/larchwise
  COMPONENT sync-server)
install(FILES ${CMAKE_BINARY_DIR}/sync-schema.sql DESTINATION ${CMAKE_INSTALL_DATADIR}/larchwise COMPONENT sync-server)

# Native-messaging manifests in the browsers' system folders, each naming the host installed in
# bin/. They are written at install time, since only then is the prefix known (cmake --install
# --prefix, or the package's /usr). A FOLDER under /etc stays there for the prefix /usr and moves
# under any other prefix, like the rest of the tree. Every manifest installed is listed in
# native-messaging-manifests.txt in the build folder, which the package check reads.
set(LARCHWISE_NATIVE_MESSAGING_LIST ${CMAKE_BINARY_DIR}/native-messaging-manifests.txt)
file(WRITE ${LARCHWISE_NATIVE_MESSAGING_LIST} "")
function(larchwise_install_native_messaging_manifest)
  cmake_parse_arguments(ARG "" "NAME;FOLDER;KEY;DESCRIPTION;HOST" "ALLOWED" ${ARGN})
  install(CODE "include(\"${PROJECT_SOURCE_DIR}/cmake/NativeMessagingManifest.cmake\")
larchwise_write_native_messaging_manifest(
  NAME \"${ARG_NAME}\" FOLDER \"${ARG_FOLDER}\" KEY \"${ARG_KEY}\" DESCRIPTION \"${ARG_DESCRIPTION}\"
  HOST \"${CMAKE_INSTALL_BINDIR}/${ARG_HOST}\" ALLOWED \"${ARG_ALLOWED}\"
  STAGING \"${CMAKE_BINARY_DIR}/native-messaging\")")
  string(REGEX REPLACE "^/" "" folder "${ARG_FOLDER}")
  file(APPEND ${LARCHWISE_NATIVE_MESSAGING_LIST} "${folder}/${ARG_NAME}.json\n")
endfunction()

# One call a browser family. The Firefox manifest says what the one the application writes into
# ~/.mozilla/native-messaging-hosts says, with the installed host.
larchwise_install_native_messaging_manifest(
  NAME app.larchwise.firefox FOLDER lib/mozilla/native-messaging-hosts HOST larchwise-firefox-host
  DESCRIPTION "Larchwise Firefox tab capture" KEY allowed_extensions ALLOWED ${LARCHWISE_FIREFOX_ADDON_ID})
# Chromium's manifest admits the companion by its extension id, which exists once the companion
# is built for Chromium too.
if(LARCHWISE_CHROMIUM_COMPANION_ID)
  larchwise_install_native_messaging_manifest(
    NAME app.larchwise.firefox FOLDER /etc/chromium/native-messaging-hosts HOST larchwise-firefox-host
    DESCRIPTION "Larchwise tab capture" KEY allowed_origins
    ALLOWED "chrome-extension://${LARCHWISE_CHROMIUM_COMPANION_ID}/")
endif()

# The Debian package: scripts/package runs cpack on a built tree.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME larchwise)
set(CPACK_PACKAGE_VENDOR "The Larchwise developers")
set(CPACK_PACKAGE_CONTACT "The Larchwise developers <maintainers@larchwise.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Named workspaces: bring a whole working setup back with one action")
set(CPACK_PACKAGE_DESCRIPTION "larchwise keeps named workspaces (browsers with their profiles and web pages,
applications, folders, links, window arrangements, monitors and virtual desktops) and
brings a whole working setup back with one action. It needs an X11 session with an
EWMH window manager.")
# Installing through DESTDIR keeps CMAKE_INSTALL_PREFIX at /usr while the package is staged, so
# the manifests name /usr/bin/larchwise-firefox-host and /etc stays /etc.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A run time need that is not a linked library: files are revealed and links opened through xdg-open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
# The release notes' videos play through GStreamer; workspace icons use colour emoji.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-good, gstreamer1.0-libav, fonts-noto-color-emoji")
# The sync server's setup script runs psql.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firefox-esr | firefox, postgresql-client")
include(CPack)
