target_link_libraries(${name} PRIVATE printer printer_simulator)
