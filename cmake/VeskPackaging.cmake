# Debian packages through CPack: `orvandel` (engine, scheduler, command-line
# programs, data) and `orvandel-gui` (the Qt editor, dialogs and veskmsg).
# tools/package configures a tree with CMAKE_INSTALL_PREFIX=/usr and runs it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvandel)
set(CPACK_PACKAGE_VENDOR "Orvandel developers")
set(CPACK_PACKAGE_CONTACT "Orvandel developers <maintainers@orvandel.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL main gui)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The suite's own libraries are in the packages themselves, not in the system.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${PROJECT_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")

set(CPACK_DEBIAN_MAIN_PACKAGE_NAME orvandel)
set(CPACK_DEBIAN_MAIN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_MAIN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers)
# Libraries the suite opens only when a command needs them (the X server,
# HTTP/FTP/mail, ODBC, printing, sound, logind, PAM, the cipher): without one
# that command reports the facility missing, everything else works.
set(CPACK_DEBIAN_MAIN_PACKAGE_RECOMMENDS
  "libxcb1, libxcb-xtest0, libxcb-xkb1, libxcb-screensaver0, libxkbcommon0, libcurl4, \
libodbc2, libodbcinst2, libcups2, libasound2, libsystemd0, libpam0g, libssl3, xdg-utils")
set(CPACK_COMPONENT_MAIN_DESCRIPTION
  "desktop automation with plain-text macros\n\
Macros are plain .ov text files, one command per line, run by the macro\n\
engine with `ov FILE /r`; tidewatch runs them on a schedule or when an event\n\
happens. This package holds the engine, the scheduler and the command-line\n\
programs; it needs no window toolkit.")
set(CPACK_DEBIAN_GUI_PACKAGE_NAME orvandel-gui)
set(CPACK_DEBIAN_GUI_PACKAGE_SECTION x11)
set(CPACK_COMPONENT_GUI_DEPENDS main)
set(CPACK_COMPONENT_GUI_DESCRIPTION
  "desktop automation with plain-text macros (editor and dialogs)\n\
The macro editor window, the dialogs that macros show (message and input\n\
boxes, choosers, progress) and the veskmsg message window, built on Qt.")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

include(CPack)
