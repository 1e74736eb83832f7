# The release ZIP, ORMEL-<version>-win32.zip: the plug-in DLLs, ormel-host.exe,
# the install note and README.txt, made by `cmake --build --preset win32 --target package`.
get_property(ormel_plugin_targets GLOBAL PROPERTY ORMEL_PLUGINS)
foreach(plugin IN LISTS ormel_plugin_targets)
  install(FILES $<TARGET_FILE:${plugin}> DESTINATION .)
endforeach()
install(TARGETS ormel-host RUNTIME DESTINATION .)
# The note, in UTF-8 with Windows line ends, for Notepad. It names the roster:
# the first and last DLL, the first and last settings file, and every title,
# in English and Japanese, wrapped as the rest of the note is.
set(VERSION ${PROJECT_VERSION})

# The columns a text takes in the note: two for each character outside ASCII
# (all three bytes long in the titles).
function(ormel_text_width text out_var)
  string(LENGTH "${text}" bytes)
  string(REGEX REPLACE "[^ -~]" "" ascii "${text}")
  string(LENGTH "${ascii}" ascii_bytes)
  math(EXPR width "${bytes} - (${bytes} - ${ascii_bytes}) / 3")
  set(${out_var} ${width} PARENT_SCOPE)
endfunction()

# ormel_wrap_words(OUT SEPARATOR WORDS...): the words joined by SEPARATOR,
# a new line before each word that would pass column 76.
function(ormel_wrap_words out_var separator)
  set(text "")
  set(line "")
  foreach(word IN LISTS ARGN)
    if(line STREQUAL "")
      set(line "${word}")
      continue()
    endif()
    ormel_text_width("${line}${separator}${word}" width)
    if(width GREATER 76)
      string(APPEND text "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line "${separator}${word}")
    endif()
  endforeach()
  set(${out_var} "${text}${line}" PARENT_SCOPE)
endfunction()

set(titles "")
set(japanese_words "")
set(with_options "")
foreach(plugin IN LISTS ormel_plugin_targets)
  get_target_property(title ${plugin} ORMEL_TITLE)
  get_target_property(japanese ${plugin} ORMEL_JAPANESE_TITLE)
  list(APPEND titles "${title}")
  list(APPEND japanese_words "${japanese}、")
  get_target_property(options ${plugin} ORMEL_HAS_OPTIONS)
  if(options)
    list(APPEND with_options ${plugin})
  endif()
endforeach()
list(GET ormel_plugin_targets 0 ORMEL_FIRST)
list(GET ormel_plugin_targets -1 ORMEL_LAST)
# The settings files are named as roster/roster.h's rule names them.
list(GET with_options 0 ORMEL_FIRST_SETTINGS)
list(GET with_options -1 ORMEL_LAST_SETTINGS)
string(TOLOWER "${ORMEL_FIRST_SETTINGS}.dat" ORMEL_FIRST_SETTINGS)
string(TOLOWER "${ORMEL_LAST_SETTINGS}.dat" ORMEL_LAST_SETTINGS)
list(JOIN titles ", " english)
string(REPLACE " " ";" english_words "under their titles (${english}).")
ormel_wrap_words(ORMEL_TITLES " " ${english_words})
list(TRANSFORM japanese_words PREPEND "（" AT 0)
list(TRANSFORM japanese_words REPLACE "、$" "）が表示されます。" AT -1)
ormel_wrap_words(ORMEL_JAPANESE_TITLES "" ${japanese_words})
# configure_file gives Windows line ends to the note's own lines, not to those
# inside a value.
string(REPLACE "\n" "\r\n" ORMEL_TITLES "${ORMEL_TITLES}")
string(REPLACE "\n" "\r\n" ORMEL_JAPANESE_TITLES "${ORMEL_JAPANESE_TITLES}")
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
