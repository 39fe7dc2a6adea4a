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
