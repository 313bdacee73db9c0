target_link_libraries(${name} PRIVATE server_core fiskalna_fakes fiskalna_test_support
  printer_simulator)
