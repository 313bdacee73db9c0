target_link_libraries(${name} PRIVATE fiskalna_desktop_harness fiskalna_test_support printer_simulator)
target_compile_definitions(${name} PRIVATE FISKALNA_BUILT_PROGRAM="$<TARGET_FILE:fiskalna>")
add_dependencies(${name} fiskalna)
