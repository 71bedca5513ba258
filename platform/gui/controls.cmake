# The kit's controls, part of tarvello_gui.
target_sources(tarvello_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CAnimKnob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CContinuousControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CDefaultSplashScreenView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CHorizontalSlider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CKickButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CKnob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/COnOffButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CParamDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSlider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSplashScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTextEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CVerticalSlider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CVuMeter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextEditField.cpp
)
