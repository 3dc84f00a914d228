# Precompiled headers for the heavy third-party headers, parsed once per build instead of once per source
# file. A precompiled header is loaded whole by every source that uses it, which costs more than it saves
# in small sources that need none of it: the engine's libraries, whose sources are small and use neither
# JSON nor GoogleTest, keep none; the app's and the tools' libraries share one with nlohmann-json; the
# test suites share one with GoogleTest and gmock. GCC takes a precompiled header only where the code-generation flags it was made with match
# (-fPIC for libraries, -fPIE for executables), so there is one carrier target of each kind with nothing
# but the header, and every other target reuses one of them. The carriers depend on nothing, so reusing
# them costs one header compile at the start of the build and no loss of parallelism.

# Standard headers most sources include.
set(PODIUM_PCH_STANDARD_HEADERS
    <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <filesystem> <functional> <map> <memory>
    <mutex> <optional> <string> <string_view> <thread> <unordered_map> <vector>)
# Asio, for the few targets whose sources mostly speak to sockets.
set(PODIUM_PCH_ASIO_HEADERS
    <asio/awaitable.hpp> <asio/co_spawn.hpp> <asio/detached.hpp> <asio/experimental/as_tuple.hpp>
    <asio/io_context.hpp> <asio/ip/tcp.hpp> <asio/ip/udp.hpp> <asio/steady_timer.hpp> <asio/use_awaitable.hpp>)
set(PODIUM_PCH_LIBRARY_HEADERS ${PODIUM_PCH_STANDARD_HEADERS} <nlohmann/json.hpp>)
set(PODIUM_PCH_TEST_HEADERS ${PODIUM_PCH_STANDARD_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# SDL2's pkg-config module defines _REENTRANT for the code that uses it, which glibc's headers test; every
# target defines it, as a header compiled without it cannot serve the targets that have it. glibc is
# reentrant either way.
add_compile_definitions(_REENTRANT)

set(pch_dir ${CMAKE_CURRENT_LIST_DIR}/pch)
add_library(podium_pch_library STATIC ${pch_dir}/Carrier.cpp)
target_link_libraries(podium_pch_library PRIVATE nlohmann_json::nlohmann_json)
target_precompile_headers(podium_pch_library PRIVATE ${PODIUM_PCH_LIBRARY_HEADERS})

add_executable(podium_pch_tests ${pch_dir}/Carrier.cpp)
target_link_libraries(podium_pch_tests PRIVATE GTest::gmock GTest::gtest_main)
target_precompile_headers(podium_pch_tests PRIVATE ${PODIUM_PCH_TEST_HEADERS})

# Gives every library (kind "libraries") or every test suite (kind "suites") under `dir` and its
# sub-folders a precompiled header: its own, with Asio added, if it is named in PODIUM_PCH_ASIO_TARGETS,
# otherwise the carrier's of its kind. Programs other than the test suites
# have a handful of sources each and keep none.
function(podium_apply_precompiled_headers dir kind)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(existing ${target} PRECOMPILE_HEADERS)
        get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        if(target MATCHES "^podium_pch_" OR existing OR reused)
            continue()
        endif()
        get_target_property(suite ${target} PODIUM_TEST_SUITE)
        if(kind STREQUAL "libraries" AND type STREQUAL "STATIC_LIBRARY")
            set(carrier podium_pch_library)
            set(headers ${PODIUM_PCH_LIBRARY_HEADERS})
        elseif(kind STREQUAL "suites" AND type STREQUAL "EXECUTABLE" AND suite)
            set(carrier podium_pch_tests)
            set(headers ${PODIUM_PCH_TEST_HEADERS})
        else()
            continue()
        endif()
        if(target IN_LIST PODIUM_PCH_ASIO_TARGETS)
            target_precompile_headers(${target} PRIVATE ${headers} ${PODIUM_PCH_ASIO_HEADERS})
        else()
            target_precompile_headers(${target} REUSE_FROM ${carrier})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        podium_apply_precompiled_headers(${subdir} ${kind})
    endforeach()
endfunction()
