# The generator of the sample pictures in samples/, built with the test
# encoders; the tests check that it still makes exactly the committed files.
add_executable(make_samples ${CMAKE_SOURCE_DIR}/samples/make_samples.cpp)
target_link_libraries(make_samples PRIVATE hg_test_support)
