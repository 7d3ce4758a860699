# Where an installed suite puts its parts: libraries in the multiarch library
# directory (found by the dynamic loader, no rpath), the modules that `ov`
# loads on demand in a private directory beside them, programs in bin, the
# shipped data in share/orvandel. Two install components: "main" (engine,
# scheduler, command-line programs) and "gui" (everything that needs Qt), so
# that a server installs the first alone.
include(GNUInstallDirs)

set(VESK_DATA_DIR ${CMAKE_INSTALL_DATADIR}/orvandel)
set(VESK_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/orvandel)

set_target_properties(VeskCmn VeskSched VeskOV PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})

install(TARGETS VeskCmn VeskSched VeskOV
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT main NAMELINK_SKIP)
install(TARGETS ov tidewatch vesksys veskclip
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT main)
install(TARGETS VeskOVEditor VeskOVDialogs
  LIBRARY DESTINATION ${VESK_MODULE_DIR} COMPONENT gui)
install(TARGETS veskmsg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gui)

install(FILES ${PROJECT_SOURCE_DIR}/editor/data/Templates.txt
  DESTINATION ${VESK_DATA_DIR} COMPONENT main)
install(FILES ${PROJECT_SOURCE_DIR}/examples/welcome.ov ${PROJECT_SOURCE_DIR}/examples/hello.ov
  DESTINATION ${VESK_DATA_DIR}/Samples COMPONENT main)

# The scheduler's user unit, pointed at the installed daemon. Until the user
# has a schedule it is skipped rather than failed (and restarted in a loop).
file(READ ${PROJECT_SOURCE_DIR}/hosts/tidewatch/tidewatch.service vesk_unit)
string(REPLACE "%h/.local/bin/tidewatch" "${CMAKE_INSTALL_FULL_BINDIR}/tidewatch" vesk_unit "${vesk_unit}")
string(REGEX REPLACE "^(#[^\n]*\n)+"
  "# The suite's task scheduler for this user, running ~/.config/orvandel/main.tdw\n# (make it with `tidewatch ~/.config/orvandel/main.tdw --add ...`):\n#   systemctl --user enable --now tidewatch\n"
  vesk_unit "${vesk_unit}")
string(REPLACE "[Unit]\n" "[Unit]\nConditionPathExists=%h/.config/orvandel/main.tdw\n" vesk_unit "${vesk_unit}")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/tidewatch.service "${vesk_unit}")
install(FILES ${PROJECT_BINARY_DIR}/packaging/tidewatch.service
  DESTINATION lib/systemd/user COMPONENT main)

install(FILES ${PROJECT_SOURCE_DIR}/data/completion/ov ${PROJECT_SOURCE_DIR}/data/completion/tidewatch
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT main)
install(FILES ${PROJECT_SOURCE_DIR}/data/mime/orvandel.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT main)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/orvandel.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gui)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/orvandel.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT gui)

# copyright and changelog for each package, as Debian wants them.
set(vesk_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${vesk_changelog}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${vesk_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(vesk_changelog ALL DEPENDS ${vesk_changelog})
foreach(component_package main:orvandel gui:orvandel-gui)
  string(REPLACE ":" ";" pair ${component_package})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${vesk_changelog}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

include(VeskManPages)
