# Tests of the RTMP half of rc_media: units without sockets, and end-to-end runs through a
# private nginx with the RTMP module (fixture nginx_rtmp).
rc_add_test(NAME media_circular_buffer_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/circular_buffer_test.cpp LIBS rc_media)
rc_add_test(NAME media_flv_tags_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/flv_tags_test.cpp LIBS rc_media)
rc_add_test(NAME media_codec_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_codec_test.cpp LIBS rc_media)
rc_add_test(NAME media_log_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_log_test.cpp LIBS rc_media)

set(RC_NGINX_RTMP_DIR ${CMAKE_CURRENT_BINARY_DIR}/nginx_rtmp)
add_test(NAME nginx_rtmp_start
  COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/nginx_rtmp.sh start ${RC_NGINX_RTMP_DIR})
set_tests_properties(nginx_rtmp_start PROPERTIES FIXTURES_SETUP nginx_rtmp LABELS e2e)
add_test(NAME nginx_rtmp_stop
  COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/nginx_rtmp.sh stop ${RC_NGINX_RTMP_DIR})
set_tests_properties(nginx_rtmp_stop PROPERTIES FIXTURES_CLEANUP nginx_rtmp LABELS e2e)

# The cases share one server and its stream names, and one restarts a server of its own:
# they run one at a time.
rc_add_test(NAME media_rtmp_e2e_test LABEL e2e TIMEOUT 180
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtmp_e2e_test.cpp LIBS rc_media
  PROPERTIES FIXTURES_REQUIRED nginx_rtmp RESOURCE_LOCK nginx_rtmp)

# The real capture path: the synthetic camera's thread and the recording of the PulseAudio
# null sink's monitor, through the fixture pulse of the audio tests (its socket is
# ${PROJECT_BINARY_DIR}/pulse-fixture/native, as av.cmake sets it up). rc_add_test passes
# one value per property, so the second fixture and lock are added once the cases are
# discovered, by a script CTest reads after the discovered list.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/pulse_fixture.sh)
  rc_add_test(NAME media_rtmp_av_e2e_test LABEL e2e TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtmp_av_e2e_test.cpp ${CMAKE_CURRENT_LIST_DIR}/alsa_leak_suppressions.cpp
    LIBS rc_media
    PROPERTIES FIXTURES_REQUIRED nginx_rtmp RESOURCE_LOCK pulse_sink
               ENVIRONMENT PULSE_SERVER=unix:${PROJECT_BINARY_DIR}/pulse-fixture/native)
  set(RC_RTMP_AV_PROPS ${CMAKE_CURRENT_BINARY_DIR}/media_rtmp_av_e2e_props.cmake)
  file(WRITE ${RC_RTMP_AV_PROPS}
    "if(EXISTS \"${CMAKE_CURRENT_BINARY_DIR}/media_rtmp_av_e2e_test[1]_tests.cmake\")\n"
    "  set_tests_properties(RtmpAvE2e.SyntheticCameraAndRecordedToneArriveAtThePlayer PROPERTIES\n"
    "    FIXTURES_REQUIRED \"nginx_rtmp;pulse\" RESOURCE_LOCK \"nginx_rtmp;pulse_sink\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${RC_RTMP_AV_PROPS})
endif()
