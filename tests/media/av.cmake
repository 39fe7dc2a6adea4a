rc_add_test(NAME media_dsp_test SOURCES dsp_test.cpp LIBS rc_media)
rc_add_test(NAME media_video_test SOURCES video_test.cpp LIBS rc_media)
