# Fuzz targets: one libFuzzer program per parser of outside input, beside the code it reads with (`<folder>/fuzz/`),
# and its seed corpus replayed as an ordinary test in every build.
#
# The programs build only when configured with -DMORVANE_FUZZ=ON by a compiler that has libFuzzer (clang);
# `./morvane fuzz` keeps such a build in build-fuzz. There every library is compiled with the address and
# undefined-behaviour sanitizers and libFuzzer's coverage, and the target `fuzzers` builds the programs only.
option(MORVANE_FUZZ "Build the libFuzzer programs, with sanitizers in every library (needs clang)" OFF)
set(MORVANE_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(MORVANE_FUZZ_LIST ${CMAKE_BINARY_DIR}/fuzz/targets.txt)

# Whether the compiler has libFuzzer (clang does; GCC does not).
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
check_cxx_source_compiles(
  "#include <cstddef>\nextern \"C\" int LLVMFuzzerTestOneInput(const unsigned char*, std::size_t) { return 0; }"
  MORVANE_HAS_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)

if(MORVANE_FUZZ)
  if(MORVANE_HAS_LIBFUZZER)
    add_compile_options(-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    add_custom_target(fuzzers)
  else()
    message(WARNING "MORVANE_FUZZ needs a compiler with libFuzzer (clang); the fuzz programs are left out")
  endif()
endif()

# Lists a fuzz program made elsewhere (its folder builds it) with its seed corpus.
function(morvane_register_fuzzer name corpus)
  if(MORVANE_FUZZ AND MORVANE_HAS_LIBFUZZER)
    add_dependencies(fuzzers ${name})
    set_property(GLOBAL APPEND_STRING PROPERTY MORVANE_FUZZ_PROGRAMS "${name}\t${corpus}\n")
  endif()
endfunction()

# Writes the name and seed corpus of every program, for `./morvane fuzz`, once every folder is in. The list is
# replaced in one step and only when it changed, so that a run reading it while a program is added (configuring
# again) sees the old list or the new one, never an emptied one.
function(morvane_write_fuzz_list)
  if(MORVANE_FUZZ AND MORVANE_HAS_LIBFUZZER)
    get_property(programs GLOBAL PROPERTY MORVANE_FUZZ_PROGRAMS)
    if(EXISTS ${MORVANE_FUZZ_LIST})
      file(READ ${MORVANE_FUZZ_LIST} listed)
      if(listed STREQUAL programs)
        return()
      endif()
    endif()
    file(WRITE ${MORVANE_FUZZ_LIST}.new "${programs}")
    file(RENAME ${MORVANE_FUZZ_LIST}.new ${MORVANE_FUZZ_LIST})
  endif()
endfunction()

# morvane_fuzz_target(name ENTRY function SOURCES ... LIBS ... [CORPUS folder])
# `function(const std::uint8_t* data, std::size_t size)` reads one input and aborts on a broken invariant. The
# corpus folder (default: corpus) holds the seeds; `<name>_corpus_replay` runs every seed through the function.
function(morvane_fuzz_target name)
  cmake_parse_arguments(A "" "ENTRY;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT A_CORPUS)
    set(A_CORPUS corpus)
  endif()
  get_filename_component(corpus ${A_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})

  morvane_test(${name}_corpus_replay NOQT SOURCES ${MORVANE_FUZZ_DIR}/CorpusReplayTest.cpp ${A_SOURCES} LIBS ${A_LIBS})
  target_compile_definitions(${name}_corpus_replay PRIVATE
    MORVANE_FUZZ_ENTRY=${A_ENTRY} MORVANE_FUZZ_CORPUS="${corpus}")

  if(MORVANE_FUZZ AND MORVANE_HAS_LIBFUZZER)
    add_executable(${name} EXCLUDE_FROM_ALL ${MORVANE_FUZZ_DIR}/FuzzerMain.cpp ${A_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_compile_definitions(${name} PRIVATE MORVANE_FUZZ_ENTRY=${A_ENTRY})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    morvane_register_fuzzer(${name} ${corpus})
  endif()
endfunction()
