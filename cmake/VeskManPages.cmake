# Manual pages: written in Markdown (docs/man/NAME.SECTION.md), turned into
# roff by pandoc at build time. Without pandoc the pages are left out.
find_program(VESK_PANDOC pandoc)
if(NOT VESK_PANDOC)
  message(STATUS "pandoc not found: manual pages are not built")
  return()
endif()

set(VESK_MAN_DIR ${PROJECT_BINARY_DIR}/man)
set(vesk_man_outputs)
# page:component
foreach(entry ov.1:main tidewatch.1:main vesksys.1:main veskclip.1:main veskmsg.1:gui)
  string(REPLACE ":" ";" pair ${entry})
  list(GET pair 0 page)
  list(GET pair 1 component)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.md)
  set(output ${VESK_MAN_DIR}/${page})
  add_custom_command(OUTPUT ${output}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VESK_MAN_DIR}
    COMMAND ${VESK_PANDOC} -s -f markdown -t man ${source} -o ${output}
    COMMAND gzip -9 -n -f -k ${output}
    DEPENDS ${source} VERBATIM)
  list(APPEND vesk_man_outputs ${output}.gz)
  install(FILES ${output}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endforeach()
add_custom_target(vesk_man_pages ALL DEPENDS ${vesk_man_outputs})
