# The native button through a real X server (scripts/test runs ctest under xvfb-run).
add_executable(test_native_button ${CMAKE_CURRENT_LIST_DIR}/NativeButtonTest.cpp)
target_link_libraries(test_native_button PRIVATE tarvello_controls tarvello_gui_testhost
  GTest::gtest_main)
tarvello_test_target(test_native_button)
# One pointer and one screen: tests that move the pointer or read pixels back take turns.
gtest_discover_tests(test_native_button DISCOVERY_TIMEOUT 60
  PROPERTIES RESOURCE_LOCK tarvello_x_display LABELS gui ${controls_test_environment})
