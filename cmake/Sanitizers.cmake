# Sanitizer builds. UBSan stays recoverable so that suppressions apply; the test scripts make it
# fatal at run time through UBSAN_OPTIONS=halt_on_error=1.
if(ORVANE_SANITIZE AND ORVANE_TSAN)
    message(FATAL_ERROR "ORVANE_SANITIZE and ORVANE_TSAN cannot be combined")
endif()
if(ORVANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(ORVANE_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
if((ORVANE_SANITIZE OR ORVANE_TSAN) AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # clang puts the sanitizer runtimes only into executables while JUCE links the plug-in
    # modules with --no-undefined: use the shared runtimes everywhere.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                    OUTPUT_VARIABLE orvane_runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    add_link_options(-shared-libsan "-Wl,-rpath,${orvane_runtime_dir}")
endif()
