# quillmoor_add_test(<source> <libraries...>): one Qt Test executable per tst_*.cpp file,
# registered with CTest. Every test runs without a display and with a private settings store.
function(quillmoor_add_test src)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${ARGN} Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUILLMOOR_TEST_DATA=${CMAKE_SOURCE_DIR}/data;QUILLMOOR_BINARY_DIR=${CMAKE_BINARY_DIR};UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
