# The release ZIP, ORMEL-<version>-win32.zip: the plug-in DLLs, ormel-host.exe,
# the install note and README.txt, made by `cmake --build --preset win32 --target package`.
get_property(ormel_plugin_targets GLOBAL PROPERTY ORMEL_PLUGINS)
foreach(plugin IN LISTS ormel_plugin_targets)
  install(FILES $<TARGET_FILE:${plugin}> DESTINATION .)
endforeach()
install(TARGETS ormel-host RUNTIME DESTINATION .)
# The note, in UTF-8 with Windows line ends, for Notepad.
set(VERSION ${PROJECT_VERSION})
configure_file(${PROJECT_SOURCE_DIR}/packaging/INSTALL.txt.in ${PROJECT_BINARY_DIR}/INSTALL.txt
               @ONLY NEWLINE_STYLE WIN32)
install(FILES ${PROJECT_BINARY_DIR}/INSTALL.txt DESTINATION .)
# The README's part on the plug-ins and ormel-host, made again whenever the
# README changes.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/README.txt
                   COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/README.md
                           -DOUT=${PROJECT_BINARY_DIR}/README.txt
                           -P ${PROJECT_SOURCE_DIR}/packaging/readme_txt.cmake
                   DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/readme_txt.cmake
                   COMMENT "README.txt from README.md")
add_custom_target(ormel_readme_txt ALL DEPENDS ${PROJECT_BINARY_DIR}/README.txt)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
include(CPack)
