# Helpers shared by every folder's CMakeLists.txt.

set(SV_WARNINGS -Wall -Wextra)
if(SV_WERROR)
  list(APPEND SV_WARNINGS -Werror)
endif()

if(SV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(SV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(SV_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Collects every .cpp below the given folders (relative to the calling CMakeLists.txt).
# Sources are globbed so that adding a file needs no CMake edit; target folders never nest.
function(sv_collect_sources out)
  set(sources "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# sv_library(<name> DIRS <folders...> [DEPS <targets...>])
# A static library of the folders' sources; an interface library while they hold none.
function(sv_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  sv_collect_sources(sources ${ARG_DIRS})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${SV_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# How long a test may run before ctest calls it hung. The sanitizer builds run the corpus and
# hostile-input tests (8-28 s in the plain build) many times slower, the end-to-end test too.
if(SV_TSAN OR SV_SANITIZE)
  set(SV_TEST_TIMEOUT 1500)
else()
  set(SV_TEST_TIMEOUT 300)
endif()

# sv_test(<name> DIRS <folders...> [DEPS <targets...>] [SOURCES <files...>] [DISPLAY])
# One GoogleTest executable per library, registered with CTest test by test. SOURCES adds test
# helpers kept in another test folder (such as the test-side Guitar Pro writer). DISPLAY marks
# tests that show windows on the X server: they hold the resource lock "display", so ctest never
# runs two of them at once (their windows and screenshots would overlap).
function(sv_test name)
  cmake_parse_arguments(ARG "DISPLAY" "" "DIRS;DEPS;SOURCES" ${ARGN})
  sv_collect_sources(sources ${ARG_DIRS})
  if(NOT sources)
    return()
  endif()
  list(APPEND sources ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${SV_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    SV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SV_TESTDATA_DIR="${SV_TESTDATA_PATH}")
  # tests/support/TestMain.cpp is the entry: it settles the time zone (foundation) first.
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} foundation GTest::gtest GTest::gmock)
  if(ARG_DISPLAY)
    gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${SV_TEST_TIMEOUT} RESOURCE_LOCK display)
  else()
    gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${SV_TEST_TIMEOUT})
  endif()
endfunction()

# sv_bench(<name> SOURCES <files...> DEPS <targets...>)
function(sv_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${SV_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    SV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SV_TESTDATA_DIR="${SV_TESTDATA_PATH}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# sv_fuzz(<name> SOURCES <files...> DEPS <targets...>): a libFuzzer target (clang only).
function(sv_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()
