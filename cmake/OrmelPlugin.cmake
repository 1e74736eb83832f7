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
function(ormel_compile_resources name rc_file out_var)
  set(res ${CMAKE_CURRENT_BINARY_DIR}/${name}.res)
  add_custom_command(
    OUTPUT ${res}
    COMMAND ${ORMEL_WINDRES} -c 65001 -J rc -O res -i ${rc_file} -o ${res}
    DEPENDS ${rc_file}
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

# The menu titles, English and Japanese, as the plug-in's own .rc has them
# (string 1 of each language, English first).
function(ormel_plugin_titles rc english_var japanese_var)
  file(STRINGS ${rc} titles REGEX "^[ \t]+1 \"" ENCODING UTF-8)
  list(TRANSFORM titles REPLACE "^[ \t]+1 \"(.*)\"$" "\\1")
  list(GET titles 0 english)
  list(GET titles 1 japanese)
  set(${english_var} ${english} PARENT_SCOPE)
  set(${japanese_var} ${japanese} PARENT_SCOPE)
endfunction()

# ormel_add_plugin(ORMEL_NN KERNEL <kernel library> SOURCES <files> [OPTIONS])
#   Builds ORMEL_NN.dll (Windows) or ORMEL_NN.so (native) from the frame, the
#   plug-in's own sources, its kernel library, NAME.def and NAME.rc beside them,
#   and adds NAME to the global property ORMEL_PLUGINS.
function(ormel_add_plugin name)
  cmake_parse_arguments(ARG "OPTIONS" "KERNEL" "SOURCES" ${ARGN})
  set(rc ${CMAKE_CURRENT_SOURCE_DIR}/${name}.rc)
  ormel_compile_resources(${name} ${rc} res)
  set(frame_objects $<TARGET_OBJECTS:ormel_frame_core>)
  if(ARG_OPTIONS)
    list(APPEND frame_objects $<TARGET_OBJECTS:ormel_frame_options>)
  endif()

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
    ormel_plugin_titles(${rc} english japanese)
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
  set_property(GLOBAL APPEND PROPERTY ORMEL_PLUGINS ${name})
endfunction()

add_custom_target(ormel_plugins)
