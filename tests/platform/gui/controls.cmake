# The kit's controls that need a real X server (the text edit's focus and keys, the splash
# screen over the window), and the demo picture of a small editor built from the controls.
add_executable(gui_controls_test
  ${CMAKE_CURRENT_LIST_DIR}/ControlsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DemoPictureTest.cpp)
target_link_libraries(gui_controls_test PRIVATE tarvello_gui tarvello_gui_testhost
  tarvello_gui_testdraw GTest::gtest_main)
target_compile_definitions(gui_controls_test PRIVATE
  TARVELLO_DEMO_PNG="${CMAKE_BINARY_DIR}/gui-kit-demo.png")
tarvello_add_resources(gui_controls_test
  TYPE PNG ID 100 FILE ${CMAKE_CURRENT_LIST_DIR}/data/background.png)
tarvello_test_target(gui_controls_test)
tarvello_x_test(gui_controls_test)
gtest_discover_tests(gui_controls_test DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS gui ${gui_test_environment})
