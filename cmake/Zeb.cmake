# The runtime that the program and every server share: one shared library, libzebrt.so, made of
# the folders base, platform, platform/gui, common and xp (with their subfolders). It lies in the
# installation folder beside the program; the program finds it through an RPATH of $ORIGIN and the
# servers in its System folder through $ORIGIN/.., so the folder can be moved as a whole.
add_library(zebrt SHARED)
target_include_directories(zebrt PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zebrt PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
# Calls inside the runtime bind inside it; nothing outside replaces a runtime function.
target_compile_options(zebrt PRIVATE -fno-semantic-interposition)
target_link_options(zebrt PRIVATE -Wl,-Bsymbolic-functions -Wl,--no-undefined)
set_target_properties(zebrt PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/install)

# Precompiled headers: the standard headers nearly every file reads, parsed once per target instead
# of once per file; above the windowing layer also its class library's three main headers, which
# most control, bar and window files read (they define no macro of their own). Test binaries compile
# in batches (below) and gain little from it.
set(ZEB_PCH_STD <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <functional> <map> <memory>
    <mutex> <optional> <set> <sstream> <string> <string_view> <unordered_map> <utility> <vector>)
set(ZEB_PCH_GUI ${ZEB_PCH_STD} "${PROJECT_SOURCE_DIR}/platform/gui/Controls.h"
    "${PROJECT_SOURCE_DIR}/platform/gui/Forms.h" "${PROJECT_SOURCE_DIR}/platform/gui/Graphics.h")

# A folder's part of the runtime: its *.cpp compiled as an object library zeb_<name>_objects and
# linked into zebrt; PRIVATE_DEPS are the outside libraries the part is compiled and linked with.
# zeb_runtime_part(<name> [PRIVATE_DEPS libs...])
function(zeb_runtime_part name)
  cmake_parse_arguments(ARG "" "" "PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(zeb_${name}_objects OBJECT ${sources})
  target_include_directories(zeb_${name}_objects PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(zeb_${name}_objects PRIVATE -fno-semantic-interposition)
  target_link_libraries(zeb_${name}_objects PRIVATE Threads::Threads ${ARG_PRIVATE_DEPS})
  # The windowing layer chooses its own precompiled header (its back-end's Qt header).
  if(name MATCHES "^xp")
    target_precompile_headers(zeb_${name}_objects PRIVATE ${ZEB_PCH_GUI})
  elseif(NOT name STREQUAL "platform_gui")
    target_precompile_headers(zeb_${name}_objects PRIVATE ${ZEB_PCH_STD})
  endif()
  target_sources(zebrt PRIVATE $<TARGET_OBJECTS:zeb_${name}_objects>)
  target_link_libraries(zebrt PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# A system library that the runtime loads when it first calls one of its functions
# (platform/OnDemandLibrary.h), found by pkg-config under <prefix>: the part is compiled with the
# library's headers and told its file name (its soname) as <definition>; the library is not linked,
# so no program start loads it (or what it needs) before it is used.
# zeb_on_demand_library(<part> <prefix> <definition>)
function(zeb_on_demand_library part prefix definition)
  target_include_directories(zeb_${part}_objects PRIVATE ${${prefix}_INCLUDE_DIRS})
  target_compile_options(zeb_${part}_objects PRIVATE ${${prefix}_CFLAGS_OTHER})
  list(GET ${prefix}_LINK_LIBRARIES 0 library)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump RESULT_VARIABLE failed ERROR_QUIET)
  string(REGEX MATCH "SONAME +([^ \n]+)" found "${dump}")
  if(failed OR NOT found)
    message(FATAL_ERROR "Cannot read the soname of ${library}")
  endif()
  target_compile_definitions(zeb_${part}_objects PRIVATE ${definition}="${CMAKE_MATCH_1}")
endfunction()

# Sets where a module finds the runtime, relative to its own folder ("$ORIGIN" for the program
# beside it, "$ORIGIN/.." for a server in the System folder), in the build tree as installed.
function(zeb_runtime_rpath target origin_path)
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "${origin_path}")
endfunction()

# One static library per host folder: zeb_<folder>, made from the folder's *.cpp.
# zeb_folder_library(<folder> [DEPS libs...] [PRIVATE_DEPS libs...])
function(zeb_folder_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(zeb_${folder} STATIC ${sources})
  target_include_directories(zeb_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  # The contract header is read by nearly every host file: parsed once per library.
  target_precompile_headers(zeb_${folder} PRIVATE "${PROJECT_SOURCE_DIR}/common/RT_ClientServerInterface.h" ${ZEB_PCH_GUI})
  target_link_libraries(zeb_${folder} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# One GoogleTest binary per folder of tests/: test_<folder>, from its *.cpp.
# zeb_folder_tests(<folder> [DEPS libs...])
function(zeb_folder_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(deps)
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep})
      list(APPEND deps ${dep})
    endif()
  endforeach()
  add_executable(test_${folder} ${sources})
  # Test files share most of their headers: compiled a few at a time in one unit, each test binary
  # builds in a fraction of the time. Helpers of a test file stay in its own named namespace or
  # carry names of their own, since neighbours in a batch see each other's file-level names.
  set_target_properties(test_${folder} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
  # In a batch only the first file is the main file, so fixtures of a file's anonymous namespace
  # would be reported as used "in a header" by the tests derived from them.
  target_compile_options(test_${folder} PRIVATE -Wno-subobject-linkage)
  set_target_properties(test_${folder} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE
                        "#include \"tests/support/UnityPrelude.h\"")
  target_link_libraries(test_${folder} PRIVATE ${deps} GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(test_${folder} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Puts the stand-in late-binding libraries into a "System" folder beside a test binary, where the
# loader looks first. Call it in the folder that defines the test binary.
function(zeb_copy_sdk_stand_ins target)
  get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    set(dir ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(copies)
  foreach(lib ZebSDK OrdanSDK)
    list(APPEND copies ${dir}/System/${lib}${CMAKE_SHARED_LIBRARY_SUFFIX})
  endforeach()
  add_custom_command(OUTPUT ${copies}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/System
                     COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ZebSDK> $<TARGET_FILE:OrdanSDK> ${dir}/System/
                     DEPENDS ZebSDK OrdanSDK
                     COMMENT "Copying the late-binding stand-ins beside ${target}")
  add_custom_target(${target}_sdk_stand_ins DEPENDS ${copies})
  add_dependencies(${target} ${target}_sdk_stand_ins)
endfunction()

# A program that loads plug-ins offers them the VFSAPI_ functions: it links the export object
# directly and exports its symbols by name.
function(zeb_export_vfs_api target)
  target_link_libraries(${target} PRIVATE zeb_vfs_exports)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# The runnable demonstration installation laid out in the build tree: the program in
# ZEB_INSTALLATION_DIR, the installation files, the server libraries beside their INS files and the
# late-binding stand-ins in its System folder (install/CMakeLists.txt fills it).
set(ZEB_INSTALLATION_DIR ${CMAKE_BINARY_DIR}/install)
set(ZEB_INSTALLATION_SYSTEM_DIR ${ZEB_INSTALLATION_DIR}/System)

# Builds the program target into the installation folder.
function(zeb_installation_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZEB_INSTALLATION_DIR})
endfunction()

# Builds a server library into the installation's System folder, named as its INS file's
# "EditorExePath" maps (Foo.dll is found as Foo.so).
function(zeb_installation_server target)
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZEB_INSTALLATION_SYSTEM_DIR})
endfunction()
