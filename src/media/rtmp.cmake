# RTMP publishing and playback, their codecs, the ring buffer and the media log.
pkg_check_modules(RC_RTMP_DEPS REQUIRED IMPORTED_TARGET librtmp x264 libavcodec libavutil libswscale)
find_library(RC_FAAD_LIBRARY faad REQUIRED)
find_path(RC_FAAD_INCLUDE neaacdec.h REQUIRED)

target_sources(rc_media PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/aac_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aac_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/circular_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flv_tags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/h264_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lib_rtmp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rtmp_live.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rtmp_publish.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rtmp_work_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x264_encoder.cpp
)
target_include_directories(rc_media PRIVATE ${RC_FAAD_INCLUDE})
target_link_libraries(rc_media PUBLIC PkgConfig::RC_RTMP_DEPS ${RC_FAAD_LIBRARY})
