# The native button through a real X server (ctest gives it its own, tests/xvfb-launcher).
add_executable(test_native_button ${CMAKE_CURRENT_LIST_DIR}/NativeButtonTest.cpp)
target_link_libraries(test_native_button PRIVATE tarvello_controls tarvello_gui_testhost
  GTest::gtest_main)
tarvello_test_target(test_native_button)
tarvello_x_test(test_native_button)
gtest_discover_tests(test_native_button DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS gui ${controls_test_environment})
