# Capture, audio output, DSP and the video view model of rc_media.
pkg_check_modules(RC_AV REQUIRED IMPORTED_TARGET portaudio-2.0 libpulse libv4l2 kissfft-float)
target_sources(rc_media PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/audio_capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_play.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_play_manage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_volumes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/av_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture_throttle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/equalizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pulse_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reverb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spectrum.cpp
  ${CMAKE_CURRENT_LIST_DIR}/synthetic_camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/volume_control.cpp
)
target_link_libraries(rc_media PUBLIC PkgConfig::RC_AV)
