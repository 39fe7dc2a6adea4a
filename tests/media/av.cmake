rc_add_test(NAME media_dsp_test SOURCES dsp_test.cpp LIBS rc_media)
rc_add_test(NAME media_video_test SOURCES video_test.cpp LIBS rc_media)
rc_add_test(NAME media_audio_play_manage_test SOURCES audio_play_manage_test.cpp LIBS rc_media)

# A private PulseAudio daemon with a null sink for every test that plays or records sound.
# Its socket is always ${RC_PULSE_DIR}/native: tests set PULSE_SERVER=unix:<that path>.
# Tests that record from its monitor take RESOURCE_LOCK pulse_sink so that they do not hear
# each other, and add alsa_leak_suppressions.cpp to their sources.
set(RC_PULSE_DIR ${PROJECT_BINARY_DIR}/pulse-fixture)
add_test(NAME pulse_start COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/pulse_fixture.sh start ${RC_PULSE_DIR})
add_test(NAME pulse_stop COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/pulse_fixture.sh stop ${RC_PULSE_DIR})
set_tests_properties(pulse_start PROPERTIES FIXTURES_SETUP pulse LABELS e2e TIMEOUT 30)
set_tests_properties(pulse_stop PROPERTIES FIXTURES_CLEANUP pulse LABELS e2e TIMEOUT 30)

rc_add_test(NAME media_audio_e2e_test LABEL e2e
  SOURCES audio_e2e_test.cpp alsa_leak_suppressions.cpp LIBS rc_media
  PROPERTIES FIXTURES_REQUIRED pulse ENVIRONMENT PULSE_SERVER=unix:${RC_PULSE_DIR}/native
             RESOURCE_LOCK pulse_sink)
rc_add_test(NAME media_video_capture_test SOURCES video_capture_test.cpp LIBS rc_media)
rc_add_test(NAME media_audio_config_test
  SOURCES audio_config_test.cpp alsa_leak_suppressions.cpp LIBS rc_media)

# Volumes and recording inputs: without a sound server (unit), and on the null sink.
rc_add_test(NAME media_audio_mixer_test SOURCES audio_mixer_test.cpp LIBS rc_media)
rc_add_test(NAME media_audio_mixer_e2e_test LABEL e2e
  SOURCES audio_mixer_e2e_test.cpp alsa_leak_suppressions.cpp LIBS rc_media
  PROPERTIES FIXTURES_REQUIRED pulse ENVIRONMENT PULSE_SERVER=unix:${RC_PULSE_DIR}/native
             RESOURCE_LOCK pulse_sink)
