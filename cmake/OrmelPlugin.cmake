# Plug-in code (frame, kernels, plug-in folders) is freestanding on Windows:
# no C runtime, no exceptions, no RTTI, its own entry point.
set(ORMEL_PLUGIN_COMPILE_OPTIONS -fno-exceptions -fno-rtti -fno-threadsafe-statics)
# Every loop starts a cache line, so a kernel's speed does not hang on where
# the linker happens to place it.
list(APPEND ORMEL_PLUGIN_COMPILE_OPTIONS -falign-loops=64)
if(WIN32)
  list(APPEND ORMEL_PLUGIN_COMPILE_OPTIONS
       -fno-asynchronous-unwind-tables -fno-stack-protector -fno-tree-loop-distribute-patterns)
else()
  list(APPEND ORMEL_PLUGIN_COMPILE_OPTIONS -fvisibility=hidden -fvisibility-inlines-hidden)
endif()

function(ormel_plugin_code target)
  target_compile_options(${target} PRIVATE ${ORMEL_PLUGIN_COMPILE_OPTIONS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# Compiles NAME.rc (UTF-8) into NAME.res; both builds carry these bytes.
# A plug-in's script includes its control IDs (its *_ids.h) by their path
# from the top of the tree. Controls are written by their statements
# (PUSHBUTTON, LTEXT, SCROLLBAR, ...), which windres writes with the system's
# class atoms (0x80 button, 0x82 static, 0x84 scroll bar). A colour swatch, a
# static in a black frame, has no statement and stays a CONTROL with the atom
# 0x82: windres writes a class named in CONTROL ("STATIC") as a string, which
# would change the template's bytes. The scripts read no system header, so
# styles are numbers: left out where they are the statement's own, given
# where they differ (a radio button without the tab stop that
# AUTORADIOBUTTON adds, a sunken readout); OK and Cancel are the system's 1
# and 2.
function(ormel_compile_resources name rc_file out_var)
  set(res ${CMAKE_CURRENT_BINARY_DIR}/${name}.res)
  add_custom_command(
    OUTPUT ${res}
    COMMAND ${ORMEL_WINDRES} -I ${PROJECT_SOURCE_DIR}
            --preprocessor-arg=-MD --preprocessor-arg=-MF --preprocessor-arg=${res}.d
            --preprocessor-arg=-MT --preprocessor-arg=${res}
            -c 65001 -J rc -O res -i ${rc_file} -o ${res}
    DEPENDS ${rc_file}
    DEPFILE ${res}.d
    COMMENT "Compiling resources of ${name}")
  set(${out_var} ${res} PARENT_SCOPE)
endfunction()

# Natively a module carries its .res bytes between the symbols OrmelResources
# and OrmelResourcesEnd, where the stand-in's loader finds them.
function(ormel_embed_resources target res)
  set(res_asm ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.S)
  file(WRITE ${res_asm}.in
    "    .section .rodata\n"
    "    .balign 4\n"
    "    .globl OrmelResources\n"
    "OrmelResources:\n"
    "    .incbin \"${res}\"\n"
    "    .globl OrmelResourcesEnd\n"
    "OrmelResourcesEnd:\n"
    "    .section .note.GNU-stack,\"\",@progbits\n")
  configure_file(${res_asm}.in ${res_asm} COPYONLY)
  set_source_files_properties(${res_asm} PROPERTIES OBJECT_DEPENDS ${res})
  target_sources(${target} PRIVATE ${res_asm})
endfunction()

# ormel_version_resource(TARGET FILE_NAME FILE_TYPE ENGLISH JAPANESE)
#   Links a version resource into a Windows module: the project's version
#   and name, and the module's description in English and Japanese.
#   FILE_TYPE is 1 for a program, 2 for a DLL.
function(ormel_version_resource name file_name file_type english japanese)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.o)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${ORMEL_WINDRES} -c 65001 -J rc -O coff -i ${rc} -o ${object}
    DEPENDS ${rc}
    COMMENT "Compiling the version resource of ${name}")
  target_sources(${name} PRIVATE ${object})
endfunction()

# ormel_add_plugin(ORMEL_NN KERNEL <kernel library> SOURCES <files>
#                  [OPTIONS] [SETTINGS <header> <layout>] FILTER <header> <descriptor>)
#   Builds ORMEL_NN.dll (Windows) or ORMEL_NN.so (native) from the frame, the
#   plug-in's own sources, its kernel library, NAME.def and NAME.rc beside them,
#   and enters it in the roster: the global property ORMEL_PLUGINS lists the
#   names, and the target's ORMEL_* properties hold what the roster says of it.
#   OPTIONS: it has an option dialog. SETTINGS: the header beside the sources
#   that defines its settings record, and the RecordLayout constant there.
#   FILTER: the header beside the sources that declares its filter descriptor
#   (frame/filter_descriptor.h), and the descriptor's name.
function(ormel_add_plugin name)
  cmake_parse_arguments(ARG "OPTIONS" "KERNEL" "SOURCES;SETTINGS;FILTER" ${ARGN})
  # Every plug-in names its descriptor: the programs that walk every filter
  # take each one from the roster.
  list(LENGTH ARG_FILTER count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "${name}: name its filter descriptor: FILTER <header> <descriptor>")
  endif()
  list(GET ARG_FILTER 0 filter_header)
  list(GET ARG_FILTER 1 filter_name)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${filter_header})
    message(FATAL_ERROR "${name}: no descriptor header ${CMAKE_CURRENT_SOURCE_DIR}/${filter_header}")
  endif()
  file(RELATIVE_PATH filter_header ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${filter_header})
  set(rc ${CMAKE_CURRENT_SOURCE_DIR}/${name}.rc)
  ormel_compile_resources(${name} ${rc} res)
  set(frame_objects $<TARGET_OBJECTS:ormel_frame_core>)
  if(ARG_OPTIONS)
    list(APPEND frame_objects $<TARGET_OBJECTS:ormel_frame_options>)
  endif()
  # The menu titles, English first, as the plug-in's own .rc has them.
  file(STRINGS ${rc} titles REGEX "^[ \t]+1 \"" ENCODING UTF-8)
  list(TRANSFORM titles REPLACE "^[ \t]+1 \"(.*)\"$" "\\1")
  list(GET titles 0 english)
  list(GET titles 1 japanese)
  if(WIN32)
    set(res_object ${CMAKE_CURRENT_BINARY_DIR}/${name}.res.o)
    add_custom_command(
      OUTPUT ${res_object}
      COMMAND ${ORMEL_WINDRES} -J res -O coff -i ${res} -o ${res_object}
      DEPENDS ${res})
    add_library(${name} SHARED ${ARG_SOURCES} ${frame_objects} ${res_object}
                ${CMAKE_CURRENT_SOURCE_DIR}/${name}.def)
    target_link_options(${name} PRIVATE
      -nostdlib -nostartfiles -static-libgcc
      -Wl,--entry,__DllMainCRTStartup@12 -Wl,--enable-stdcall-fixup
      -Wl,--no-seh -Wl,--dynamicbase -Wl,--nxcompat -Wl,--no-insert-timestamp)
    target_link_libraries(${name} PRIVATE ${ARG_KERNEL} ormel_frame_padded ormel_freestanding
                          kernel32 user32 gdi32 comdlg32 gcc)
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".dll" OUTPUT_NAME ${name})
    ormel_version_resource(${name} ${name}.dll 2 "ORMEL plug-in: ${english}"
                           "ORMEL プラグイン: ${japanese}")
  else()
    add_library(${name} MODULE ${ARG_SOURCES} ${frame_objects})
    ormel_embed_resources(${name} ${res})
    target_link_libraries(${name} PRIVATE ${ARG_KERNEL} ormel_frame_padded ormel_platform)
    # clang's sanitizer runtimes live in the executable that loads the module.
    if(NOT ORMEL_FUZZ)
      target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME ${name}
                          BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  endif()
  ormel_plugin_code(${name})
  add_dependencies(ormel_plugins ${name})
  target_link_libraries(ormel_kernels INTERFACE ${ARG_KERNEL})
  # The roster's entry: the plug-in's folder below filters/, whose first part
  # is its group.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/filters ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" group ${folder})
  set(settings_header "")
  set(settings_layout "")
  if(DEFINED ARG_SETTINGS)
    list(LENGTH ARG_SETTINGS count)
    if(NOT count EQUAL 2)
      message(FATAL_ERROR "${name}: SETTINGS takes the settings header and the layout's name")
    endif()
    list(GET ARG_SETTINGS 0 settings_header)
    list(GET ARG_SETTINGS 1 settings_layout)
    file(RELATIVE_PATH settings_header ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${settings_header})
  endif()
  set_target_properties(${name} PROPERTIES
    ORMEL_GROUP ${group} ORMEL_FOLDER ${folder}
    ORMEL_TITLE "${english}" ORMEL_JAPANESE_TITLE "${japanese}"
    ORMEL_HAS_OPTIONS ${ARG_OPTIONS} ORMEL_RESOURCES ${res}
    ORMEL_SETTINGS_HEADER "${settings_header}" ORMEL_SETTINGS_LAYOUT "${settings_layout}"
    ORMEL_FILTER_HEADER ${filter_header} ORMEL_FILTER ${filter_name})
  set_property(GLOBAL APPEND PROPERTY ORMEL_PLUGINS ${name})
endfunction()

# ormel_use_roster(TARGET)
#   Gives a test or benchmark the roster: ormel_roster.h, and for each plug-in
#   ORMEL_NN_PATH (its module) and ORMEL_NN_RES (its compiled .res); builds
#   the plug-ins first.
function(ormel_use_roster target)
  get_property(plugins GLOBAL PROPERTY ORMEL_PLUGINS)
  target_link_libraries(${target} PRIVATE ormel_roster)
  foreach(plugin IN LISTS plugins)
    get_target_property(res ${plugin} ORMEL_RESOURCES)
    target_compile_definitions(${target} PRIVATE ${plugin}_PATH="$<TARGET_FILE:${plugin}>" ${plugin}_RES="${res}")
  endforeach()
  add_dependencies(${target} ormel_plugins)
endfunction()

# ormel_write_roster()
#   Once every plug-in is added: writes ormel_roster.h into the build tree
#   (roster/ there, on the include path of the target ormel_roster), listing
#   them in the order of their names, and checks there that each layout's file
#   is the one its plug-in's name gives. Beside it ormel_filters.h includes
#   every descriptor and lists them in the same order (ORMEL_FILTERS), and
#   checks that each reads the record its plug-in's SETTINGS names. From then
#   on ORMEL_PLUGINS is in that order too.
function(ormel_write_roster)
  get_property(plugins GLOBAL PROPERTY ORMEL_PLUGINS)
  list(SORT plugins)
  set_property(GLOBAL PROPERTY ORMEL_PLUGINS ${plugins})
  set(headers "")
  set(layouts "")
  set(entries "")
  set(checks "")
  set(filter_headers "")
  set(filters "")
  set(filter_checks "")
  set(index 0)
  foreach(plugin IN LISTS plugins)
    foreach(field GROUP FOLDER TITLE JAPANESE_TITLE HAS_OPTIONS RESOURCES SETTINGS_HEADER SETTINGS_LAYOUT
                  FILTER_HEADER FILTER)
      get_target_property(${field} ${plugin} ORMEL_${field})
    endforeach()
    if(HAS_OPTIONS)
      set(options true)
    else()
      set(options false)
    endif()
    if(SETTINGS_LAYOUT)
      list(APPEND headers ${SETTINGS_HEADER})
      set(layout "&${SETTINGS_LAYOUT}")
      string(APPEND layouts "    ${layout},\n")
      string(APPEND checks "static_assert(IsSettingsFileOf(${SETTINGS_LAYOUT}.settingsFileName, \"${plugin}\"),\n"
                           "              \"${SETTINGS_LAYOUT} names another file than ${plugin} keeps\");\n")
    else()
      set(layout nullptr)
    endif()
    string(APPEND entries
      "    {\"${plugin}\", \"${GROUP}\", \"${FOLDER}\", \"${TITLE}\", \"${JAPANESE_TITLE}\", ${options}, ${layout},\n"
      "     \"$<TARGET_FILE:${plugin}>\", \"${RESOURCES}\"},\n")
    list(APPEND filter_headers ${FILTER_HEADER})
    list(APPEND filters "    X(\"${plugin}\", ${index}, ${FILTER})")
    string(APPEND filter_checks "static_assert(${FILTER}.layout == kRoster[${index}].layout,\n"
                                "              \"${FILTER} reads another record than ${plugin} keeps\");\n")
    math(EXPR index "${index} + 1")
  endforeach()
  list(REMOVE_DUPLICATES headers)
  list(TRANSFORM headers REPLACE "(.+)" "#include \"\\1\"\n")
  list(JOIN headers "" includes)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/roster/ormel_roster.h CONTENT
"// Every plug-in that this build makes, in the order of their names. Written
// by ormel_write_roster (cmake/OrmelPlugin.cmake) from each ormel_add_plugin.
#pragma once

#include \"roster/roster.h\"
${includes}
inline constexpr RosterPlugin kRoster[] = {
${entries}};

// The layouts of those that keep settings, in the same order.
inline constexpr const RecordLayout* kRosterLayouts[] = {
${layouts}};

${checks}")
  list(REMOVE_DUPLICATES filter_headers)
  list(TRANSFORM filter_headers REPLACE "(.+)" "#include \"\\1\"\n")
  list(JOIN filter_headers "" filter_includes)
  list(JOIN filters " \\\n" filters)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/roster/ormel_filters.h CONTENT
"// Every plug-in's filter descriptor, in the roster's order, for the programs
// that link every kernel (a plug-in includes its own descriptor alone).
// Written by ormel_write_roster (cmake/OrmelPlugin.cmake) from each
// ormel_add_plugin's FILTER.
#pragma once

#include \"roster/ormel_roster.h\"
${filter_includes}
// X(NAME, INDEX, DESCRIPTOR) for each plug-in: its name (\"ORMEL_04\"), its
// entry's index in kRoster and its descriptor object (PosterizeFilter). Row
// and padded filters are of different types, so each use is a macro or a
// template that takes the descriptor as it is.
#define ORMEL_FILTERS(X) \\
${filters}

${filter_checks}")
endfunction()

add_custom_target(ormel_plugins)
# Every plug-in's kernel library, for the tests and benchmarks of the kernels.
add_library(ormel_kernels INTERFACE)
