# Builds tamro's example the way a user would and runs it on piped input.
# Run with cmake -P; MODE is one of
#   package           cmake --install into a fresh prefix, then find_package
#   add_subdirectory  a project that adds tamro's source tree
#   FetchContent      a project that fetches tamro from its local path
#   pkg-config        cmake --install, then the README's pkg-config commands
#   no-googletest     tamro configured afresh as if GoogleTest were missing,
#                     built and installed into a fresh prefix, then find_package
#   C                 cmake --install, then a C99 program (tests/consumer_c)
#                     built by a C-only CMake project and through pkg-config
# Other inputs: SOURCE_DIR, BUILD_DIR (tamro's build), WORK_DIR (wiped first),
# GENERATOR, CXX, CC, CONFIG, LIBDIR, PKG_CONFIG, SHARED; for a cross build also
# TOOLCHAIN, EMULATOR (items separated by |), EXE_SUFFIX and LINK_FLAGS.
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " cmd)
    message(FATAL_ERROR "failed (${rc}): ${cmd}\n${out}")
  endif()
endfunction()

# The first block fenced with `fence` (as "```sh") after `heading` in the
# README, as it stands.
function(readme_block heading fence out)
  file(READ ${SOURCE_DIR}/README.md readme)
  string(FIND "${readme}" "${heading}" at)
  if(at LESS 0)
    message(FATAL_ERROR "README.md has no section \"${heading}\"")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 readme)
  string(FIND "${readme}" "${fence}\n" begin)
  string(LENGTH "${fence}\n" skip)
  math(EXPR begin "${begin} + ${skip}")
  string(SUBSTRING "${readme}" ${begin} -1 readme)
  string(FIND "${readme}" "```" end)
  string(SUBSTRING "${readme}" 0 ${end} block)
  set(${out} "${block}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
set(example_build ${WORK_DIR}/build)
set(configure_args -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${CONFIG}
                   -DBUILD_SHARED_LIBS=${SHARED})
if(TOOLCHAIN)
  list(APPEND configure_args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
string(REPLACE "|" ";" emulator "${EMULATOR}")
list(FILTER emulator EXCLUDE REGEX "^WINEPATH=")  # tamro's own build; see below
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")
set(windows_dll OFF)
set(runtime_path "")
if(SHARED AND EXE_SUFFIX STREQUAL ".exe")
  set(windows_dll ON)
endif()

if(MODE STREQUAL "package" OR MODE STREQUAL "pkg-config" OR MODE STREQUAL "C")
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})
endif()

# A C program links the static library with no step of its own for the C++
# runtime: a project with only C enabled through the CMake target, and the C
# compiler through pkg-config (--static, and plain --libs as the static
# library is all that is installed). Each program reads the same lines.
if(MODE STREQUAL "C")
  string(REPLACE "|" ";" emulator "${EMULATOR}")
  list(FILTER emulator EXCLUDE REGEX "^WINEPATH=")
  separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")
  string(ASCII 27 esc)
  string(ASCII 8 bs)
  file(WRITE ${WORK_DIR}/input "ab${esc}[Dc\nxyz\n${esc}[A\n")
  set(expected "> ab${bs}cb${bs}\nread: acb\n> xyz\nread: xyz\n> xyz\nread: xyz\n> \n")
  function(check_c_program exe how)
    execute_process(COMMAND ${emulator} ${exe} --version OUTPUT_VARIABLE version RESULT_VARIABLE rc)
    string(REPLACE "\r" "" version "${version}")
    if(NOT rc EQUAL 0 OR NOT version STREQUAL "${VERSION}\n")
      message(FATAL_ERROR "${how}: --version: exit ${rc}, printed '${version}', expected '${VERSION}'")
    endif()
    execute_process(COMMAND ${emulator} ${exe} INPUT_FILE ${WORK_DIR}/input OUTPUT_VARIABLE out RESULT_VARIABLE rc)
    string(REPLACE "\r" "" out "${out}")
    if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
      message(FATAL_ERROR "${how}: exit ${rc}\nprinted:\n${out}\nexpected:\n${expected}")
    endif()
    message(STATUS "C: ${how}: built and ran as expected")
  endfunction()

  set(c_args -G ${GENERATOR} -DCMAKE_C_COMPILER=${CC} -DCMAKE_BUILD_TYPE=${CONFIG})
  if(TOOLCHAIN)
    list(APPEND c_args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
  endif()
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer_c -B ${example_build} ${c_args} -DCMAKE_PREFIX_PATH=${prefix})
  run(${CMAKE_COMMAND} --build ${example_build} --config ${CONFIG})
  file(GLOB_RECURSE exe ${example_build}/tamro-c-example${EXE_SUFFIX})
  check_c_program("${exe}" "a LANGUAGES C project")

  if(NOT PKG_CONFIG)
    message(FATAL_ERROR "pkg-config is not installed (Debian: apt-get install pkgconf)")
  endif()
  foreach(libs --libs "--libs;--static")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
                            ${PKG_CONFIG} --cflags ${libs} tamro
                    OUTPUT_VARIABLE flags RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "pkg-config --cflags ${libs} tamro failed (${rc})")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    string(REPLACE ";" "" name "app${libs}")
    set(exe ${WORK_DIR}/${name}${EXE_SUFFIX})
    run(${CC} -std=c99 -o ${exe} ${SOURCE_DIR}/tests/consumer_c/main.c ${flags} ${link_flags})
    string(REPLACE ";" " " libs "${libs}")
    check_c_program(${exe} "cc -std=c99 main.c `pkg-config --cflags ${libs} tamro`")
  endforeach()
  return()
endif()

# Whether the installed package's version file, as find_package reads it,
# takes a request for version `want` (major.minor).
function(package_takes want out)
  file(GLOB_RECURSE version_file ${prefix}/*/tamroConfigVersion.cmake)
  set(PACKAGE_FIND_VERSION ${want})
  string(REPLACE "." ";" parts ${want})
  list(GET parts 0 PACKAGE_FIND_VERSION_MAJOR)
  list(GET parts 1 PACKAGE_FIND_VERSION_MINOR)
  include(${version_file})
  set(${out} ${PACKAGE_VERSION_COMPATIBLE} PARENT_SCOPE)
endfunction()

# It takes a request for its own major.minor; while the major version is 0
# each minor version may change the ABI, so not one for the minor before.
if(MODE STREQUAL "package")
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" own "${VERSION}")
  set(major ${CMAKE_MATCH_1})
  set(minor ${CMAKE_MATCH_2})
  package_takes(${own} takes)
  if(NOT takes)
    message(FATAL_ERROR "the installed package ${VERSION} refuses find_package(tamro ${own})")
  endif()
  if(major EQUAL 0 AND minor GREATER 0)
    math(EXPR before "${minor} - 1")
    package_takes(0.${before} takes)
    if(takes)
      message(FATAL_ERROR "the installed package ${VERSION} takes find_package(tamro 0.${before})")
    endif()
  endif()
endif()

if(MODE STREQUAL "no-googletest")
  # Neither GoogleTest's package nor its sources are found: the tests are
  # left out, and the build says so.
  set(tamro_build ${WORK_DIR}/tamro)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${tamro_build} ${configure_args}
                          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DTAMRO_GOOGLETEST_SOURCE=${WORK_DIR}/none
                          -DTAMRO_BUILD_DEMO=OFF -DTAMRO_BUILD_EXAMPLES=OFF
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "GoogleTest not found: tamro's tests are not built")
    message(FATAL_ERROR "configuring tamro without GoogleTest: exit ${rc}\n${out}")
  endif()
  run(${CMAKE_COMMAND} --build ${tamro_build} --config ${CONFIG} --parallel 4)
  if(EXISTS ${tamro_build}/tests)
    message(FATAL_ERROR "the tests were configured although GoogleTest was not found")
  endif()
  run(${CMAKE_COMMAND} --install ${tamro_build} --prefix ${prefix} --config ${CONFIG})
endif()

if(MODE STREQUAL "package" OR MODE STREQUAL "no-googletest")
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${example_build} ${configure_args}
      -DCMAKE_PREFIX_PATH=${prefix})
  run(${CMAKE_COMMAND} --build ${example_build} --config ${CONFIG} --parallel 4)
  set(exe ${example_build}/tamro-example${EXE_SUFFIX})
elseif(MODE STREQUAL "add_subdirectory" OR MODE STREQUAL "FetchContent")
  # Under CI=true, as a consumer's CI would build it: tamro is not the
  # top-level project, so its warnings must not become errors there.
  run(${CMAKE_COMMAND} -E env CI=true
      ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${example_build} ${configure_args}
      -DTAMRO_TREE=${SOURCE_DIR} -DTAMRO_VIA=${MODE})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env CI=true
                          ${CMAKE_COMMAND} --build ${example_build} --config ${CONFIG} --parallel 4 --verbose
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building the consumer failed (${rc}):\n${out}")
  endif()
  string(FIND "${out}" "readline_keys.cpp" compiled)
  if(compiled LESS 0)
    message(FATAL_ERROR "the consumer's build did not show tamro's compile commands:\n${out}")
  endif()
  if(out MATCHES "[-/]Werror|/WX")
    message(FATAL_ERROR "tamro was compiled with warnings as errors inside a consumer's build:\n${out}")
  endif()
  set(exe ${example_build}/example/tamro-example${EXE_SUFFIX})
elseif(MODE STREQUAL "pkg-config")
  if(NOT PKG_CONFIG)
    message(FATAL_ERROR "pkg-config is not installed (Debian: apt-get install pkgconf)")
  endif()
  # The README's commands as they stand, with only <prefix> filled in, run by
  # the shell on the example saved as app.cpp. c++ and pkg-config come first
  # on PATH as the compiler and pkg-config of this build.
  readme_block("Without CMake, through pkg-config" "```sh" commands)
  string(REPLACE "<prefix>" "${prefix}" commands "${commands}")
  set(wrapper_flags "${LINK_FLAGS}")
  if(windows_dll)
    # Linked as a program using DLLs usually is: without -static (which would
    # refuse the import library), so with the compiler's runtime DLLs, which
    # go on Wine's path beside tamro.dll.
    set(wrapper_flags "")
    foreach(runtime libstdc++-6.dll libwinpthread-1.dll)
      execute_process(COMMAND ${CXX} -print-file-name=${runtime} OUTPUT_VARIABLE file
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      cmake_path(GET file PARENT_PATH dir)
      list(APPEND runtime_path ${dir})
    endforeach()
  endif()
  set(bin ${WORK_DIR}/bin)
  file(MAKE_DIRECTORY ${bin})
  file(WRITE ${bin}/c++ "#!/bin/sh\nexec '${CXX}' \"$@\" ${wrapper_flags}\n")
  file(WRITE ${bin}/pkg-config "#!/bin/sh\nexec '${PKG_CONFIG}' \"$@\"\n")
  file(CHMOD ${bin}/c++ ${bin}/pkg-config PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  file(COPY_FILE ${SOURCE_DIR}/examples/main.cpp ${WORK_DIR}/app.cpp)
  file(WRITE ${WORK_DIR}/readme.sh "set -e\n${commands}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PKG_CONFIG_PATH "PATH=${bin}:$ENV{PATH}"
                          sh ${WORK_DIR}/readme.sh
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the README's pkg-config commands failed (${rc}):\n${commands}\n${out}")
  endif()
  if(EXE_SUFFIX)
    set(exe ${WORK_DIR}/a${EXE_SUFFIX})
  else()
    set(exe ${WORK_DIR}/a.out)
  endif()
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()

# A shared library is found through the example's run path, except when
# pkg-config's plain -L flag linked it.
set(run_env ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/${LIBDIR} ${emulator})

# Under Wine the example finds tamro.dll on WINEPATH: the one this test built
# or installed, never the one of tamro's own build. Without it the example
# must not start, which shows that it uses the DLL.
if(windows_dll)
  set(dll_dir ${WORK_DIR})
  if(MODE STREQUAL "no-googletest")
    set(dll_dir ${prefix})  # not the one in the build it was installed from
  endif()
  file(GLOB_RECURSE dll ${dll_dir}/tamro.dll)
  list(LENGTH dll count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one tamro.dll under ${dll_dir}, found: ${dll}")
  endif()
  set(ENV{WINEPATH} "${runtime_path}")
  execute_process(COMMAND ${run_env} ${exe} --version RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    message(FATAL_ERROR "tamro-example started without tamro.dll on its path: it does not use the DLL")
  endif()
  cmake_path(GET dll PARENT_PATH dll_dir)
  list(PREPEND runtime_path ${dll_dir})
  set(ENV{WINEPATH} "${runtime_path}")
endif()

execute_process(COMMAND ${run_env} ${exe} --version OUTPUT_VARIABLE version RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT version STREQUAL "${VERSION}\n")
  message(FATAL_ERROR "tamro-example --version: exit ${rc}, printed '${version}', expected '${VERSION}'")
endif()

# Tab ends the first name (the example rebinds it: with a DLL, in the table
# the DLL reads), line feed the second, the Up arrow in between does nothing;
# then input ends.
string(ASCII 27 esc)
file(WRITE ${WORK_DIR}/input "ab${esc}[Ac\tdef\n")
execute_process(COMMAND ${run_env} ${exe} INPUT_FILE ${WORK_DIR}/input OUTPUT_VARIABLE out RESULT_VARIABLE rc)
set(expected "name> abc\nhello, abc\nname> def\nhello, def\nname> \n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "tamro-example: exit ${rc}\nprinted:\n${out}\nexpected:\n${expected}")
endif()
message(STATUS "${MODE}: tamro-example built and ran as expected")

# The README's Quick start, its main.cpp and CMakeLists.txt copied as they
# stand, built against the install that has no test tools, and run on piped
# input; the quick_start test then types into it in tmux.
if(MODE STREQUAL "no-googletest" AND NOT TOOLCHAIN)
  set(app ${WORK_DIR}/quick-start)
  readme_block("## Quick start" "```cpp" main_cpp)
  readme_block("and `CMakeLists.txt`:" "```cmake" lists)
  file(WRITE ${app}/main.cpp "${main_cpp}")
  file(WRITE ${app}/CMakeLists.txt "${lists}")
  run(${CMAKE_COMMAND} -S ${app} -B ${app}/build ${configure_args} -DCMAKE_PREFIX_PATH=${prefix})
  run(${CMAKE_COMMAND} --build ${app}/build --config ${CONFIG})
  file(WRITE ${app}/input "café\nquit\n")
  execute_process(COMMAND ${run_env} ${app}/build/app INPUT_FILE ${app}/input WORKING_DIRECTORY ${app}
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  set(expected "> café\nyou said: café\n> quit\n")
  if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
    message(FATAL_ERROR "the Quick start: exit ${rc}\nprinted:\n${out}\nexpected:\n${expected}")
  endif()
  message(STATUS "${MODE}: the README's Quick start built and ran as expected")
endif()
