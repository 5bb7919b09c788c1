# Where `cmake --install` puts the program, and the Debian package CPack makes
# of it. The help file and the sample files go to share/skydrift, where the
# program looks for its help when the working directory has none.
include(GNUInstallDirs)

target_compile_definitions(skydrift_appwiring PRIVATE SKYDRIFT_VERSION="${PROJECT_VERSION}")
target_compile_definitions(skydrift_core PRIVATE
                           SKYDRIFT_DATADIR="${CMAKE_INSTALL_FULL_DATADIR}/skydrift")

install(TARGETS skydrift skydrift-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Manual pages go in compressed, as Debian has them. They name the folders the
# help, the samples and the documents are installed in, which are known only
# when installing (cmake --install's /usr/local, the package's /usr): the
# pages are made then.
foreach(page skydrift.1 skydrift-sim.1)
  install(CODE "
    file(READ \"${CMAKE_SOURCE_DIR}/man/${page}\" text)
    string(REPLACE @DATADIR@ \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/skydrift\" text \"\${text}\")
    string(REPLACE @DOCDIR@ \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\" text \"\${text}\")
    file(WRITE \"${CMAKE_BINARY_DIR}/man/${page}\" \"\${text}\")
    execute_process(COMMAND gzip -9nf \"${CMAKE_BINARY_DIR}/man/${page}\" COMMAND_ERROR_IS_FATAL ANY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\"
         TYPE FILE FILES \"${CMAKE_BINARY_DIR}/man/${page}.gz\")
  ")
endforeach()
file(GLOB sample_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sim/demo/*)
install(FILES ${sample_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/skydrift)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES sim/README.md RENAME skydrift-sim.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skydrift)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "SKYDRIFT developers <skydrift@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "packet-radio terminal for TNC2 and KISS TNCs, with YAPP")
set(CPACK_PACKAGE_DESCRIPTION
    "SKYDRIFT drives a TNC on a serial port or over TCP, shows a packet connection in a\n windowed text screen with mouse and keyboard, moves files to and from BBSs with\n YAPP (with the FBB extensions and resume), answers BBS password challenges and\n runs an unattended download job. skydrift-sim is a simulated station to try it\n without a radio.")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
