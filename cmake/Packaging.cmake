# The Debian packages (CPack's DEB generator; scripts/package builds and checks them):
#   roomclient  RoomClient with its shipped data, desktop entry, icons, AppStream metainfo
#               and man page. Installed, it keeps /usr/share/roomclient read-only and works
#               in the user's $XDG_DATA_HOME/roomclient (base/user_folder.h).
#   roomserver  RoomServer and roomcli, the systemd service with its own system user, the
#               default configuration in /etc/roomserver/ with nginx snippets, man pages.
# A package is made only for the programs this build has (roomclient needs ROOMCLIENT_GUI).

include(GNUInstallDirs)
set(rc_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(rc_pkg_out ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${rc_pkg_out})

# Man pages and changelogs go in compressed without a timestamp, as Debian asks.
function(rc_gzip_for_package source output)
  configure_file(${source} ${rc_pkg_out}/${output} @ONLY)
  add_custom_command(OUTPUT ${rc_pkg_out}/${output}.gz
    COMMAND gzip -9nfk ${rc_pkg_out}/${output}
    DEPENDS ${source} VERBATIM)
  set_property(GLOBAL APPEND PROPERTY RC_PACKAGE_DOCS ${rc_pkg_out}/${output}.gz)
endfunction()

# Each package's doc folder: copyright and changelog.
function(rc_package_doc component)
  file(READ ${rc_pkg}/copyright-common.txt text)
  foreach(extra ${ARGN})
    file(READ ${extra} more)
    string(APPEND text "${more}")
  endforeach()
  file(WRITE ${rc_pkg_out}/copyright-${component} "${text}")
  install(FILES ${rc_pkg_out}/copyright-${component} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${component}
    RENAME copyright COMPONENT ${component})
  install(FILES ${rc_pkg_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${component}
    COMPONENT ${component})
endfunction()

rc_gzip_for_package(${rc_pkg}/changelog changelog)
set(rc_components)
set(rc_data_perms OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(rc_dir_perms OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(TARGET RoomClient)
  list(APPEND rc_components roomclient)
  install(TARGETS RoomClient RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT roomclient)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/roomclient
    COMPONENT roomclient FILE_PERMISSIONS ${rc_data_perms} DIRECTORY_PERMISSIONS ${rc_dir_perms}
    PATTERN Bots EXCLUDE PATTERN Web EXCLUDE PATTERN RuvuRarov EXCLUDE)
  # The IP-location database scripts/ip-data made, when it could (CC BY-SA 4.0, see copyright).
  install(FILES ${PROJECT_BINARY_DIR}/ip.mmdb DESTINATION ${CMAKE_INSTALL_DATADIR}/roomclient
    COMPONENT roomclient PERMISSIONS ${rc_data_perms} OPTIONAL)
  # The gift players live in the library folder, with the card configurations GiftPlayer reads
  # beside itself; the shipped program folder links to them, and the user's folder gets the
  # same links when it is seeded.
  if(TARGET GiftPlayer)
    install(TARGETS GiftPlayer RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/roomclient/RuvuRarov COMPONENT roomclient)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/RuvuRarov/ DESTINATION ${CMAKE_INSTALL_LIBDIR}/roomclient/RuvuRarov
      COMPONENT roomclient FILE_PERMISSIONS ${rc_data_perms} DIRECTORY_PERMISSIONS ${rc_dir_perms})
    install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/roomclient\")
      file(CREATE_LINK ../../${CMAKE_INSTALL_LIBDIR}/roomclient/RuvuRarov
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/roomclient/RuvuRarov\" SYMBOLIC)"
      COMPONENT roomclient)
  endif()
  if(TARGET EffectPlayer)
    install(TARGETS EffectPlayer RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/roomclient COMPONENT roomclient)
    install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/roomclient\")
      file(CREATE_LINK ../../${CMAKE_INSTALL_LIBDIR}/roomclient/EffectPlayer
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/roomclient/EffectPlayer\" SYMBOLIC)"
      COMPONENT roomclient)
  endif()
  install(FILES ${rc_pkg}/client/net.roomclient.RoomClient.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT roomclient)
  configure_file(${rc_pkg}/client/net.roomclient.RoomClient.metainfo.xml
    ${rc_pkg_out}/net.roomclient.RoomClient.metainfo.xml @ONLY)
  install(FILES ${rc_pkg_out}/net.roomclient.RoomClient.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT roomclient)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${rc_pkg}/client/icons/roomclient-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME roomclient.png
      COMPONENT roomclient)
  endforeach()
  rc_gzip_for_package(${rc_pkg}/client/RoomClient.1 RoomClient.1)
  install(FILES ${rc_pkg_out}/RoomClient.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT roomclient)
  rc_package_doc(roomclient ${rc_pkg}/copyright-client.txt)
endif()

if(TARGET RoomServer AND TARGET roomcli)
  list(APPEND rc_components roomserver)
  install(TARGETS RoomServer RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT roomserver)
  install(TARGETS roomcli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT roomserver)
  install(FILES ${rc_pkg}/server/roomserver.ini ${rc_pkg}/server/nginx-rtmp.conf ${rc_pkg}/server/nginx-site.conf
    DESTINATION /etc/roomserver COMPONENT roomserver)
  install(FILES ${rc_pkg}/server/roomserver.service DESTINATION /lib/systemd/system COMPONENT roomserver)
  install(FILES ${rc_pkg}/server/roomserver.sysusers DESTINATION /usr/lib/sysusers.d
    RENAME roomserver.conf COMPONENT roomserver)
  # The demo hall pages, for a first look at the site (nginx-site.conf).
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/Web/ DESTINATION ${CMAKE_INSTALL_DATADIR}/roomserver/www
    COMPONENT roomserver FILE_PERMISSIONS ${rc_data_perms} DIRECTORY_PERMISSIONS ${rc_dir_perms})
  rc_gzip_for_package(${rc_pkg}/server/RoomServer.8 RoomServer.8)
  rc_gzip_for_package(${rc_pkg}/server/roomcli.1 roomcli.1)
  install(FILES ${rc_pkg_out}/RoomServer.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT roomserver)
  install(FILES ${rc_pkg_out}/roomcli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT roomserver)
  rc_package_doc(roomserver)
  file(WRITE ${rc_pkg_out}/conffiles
    "/etc/roomserver/roomserver.ini\n/etc/roomserver/nginx-rtmp.conf\n/etc/roomserver/nginx-site.conf\n")
endif()

get_property(rc_docs GLOBAL PROPERTY RC_PACKAGE_DOCS)
add_custom_target(rc_package_docs ALL DEPENDS ${rc_docs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME roomclient)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The RoomClient developers")
set(CPACK_PACKAGE_CONTACT "The RoomClient developers <maintainers@roomclient.example.net>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${rc_components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# gzip: a test packs and checks the packages on every CI run; xz would triple that time.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://roomclient.example.net/")
set(CPACK_DEBIAN_ROOMCLIENT_PACKAGE_NAME roomclient)
set(CPACK_DEBIAN_ROOMSERVER_PACKAGE_NAME roomserver)
set(CPACK_DEBIAN_ROOMSERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_ROOMSERVER_PACKAGE_RECOMMENDS "nginx-light | nginx, libnginx-mod-rtmp")
set(CPACK_DEBIAN_ROOMSERVER_PACKAGE_CONTROL_EXTRA
  "${rc_pkg}/server/postinst;${rc_pkg}/server/prerm;${rc_pkg}/server/postrm;${rc_pkg_out}/conffiles")
# The first line is the synopsis; CPack indents the others as Debian wants them.
set(CPACK_COMPONENT_ROOMCLIENT_DESCRIPTION "live audio and video chat-room client
RoomClient logs in to a chat-room service and shows its hall, from which
rooms open, each in its own window. In a room the user chats publicly and
privately, takes a microphone to publish camera and sound, watches the
others on the microphones and sends gifts that play their effects in
every client of the room.")
set(CPACK_COMPONENT_ROOMSERVER_DESCRIPTION "reference hall and room server of the chat-room service
RoomServer serves login, the hall and the rooms of the chat-room service
over UDP and keeps accounts and rooms in SQLite; it answers the RTMP
server's publish and play callbacks and serves the users'
personal-details page on loopback for nginx to proxy. The package runs
it as a hardened systemd service under its own system user and carries
roomcli, the headless client and bot tool.")
include(CPack)
