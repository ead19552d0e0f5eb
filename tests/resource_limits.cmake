# The resource limit tests also run the command-line host on huge claims.
target_compile_definitions(hg_tests PRIVATE HG_TRANSLATE_PATH="$<TARGET_FILE:halvorengraphe>")
add_dependencies(hg_tests halvorengraphe)
